#pragma once
// Pieces the whole-program tests share: the program's run, the page in front, and an order
// of one album.
#include "support/AppTestSupport.h"
#include "support/ProgramWait.h"

#include "CAppInfo.h"
#include "FOLBasketView.h"
#include "CCategoryInfo.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDummyWindowController.h"
#include "FOLDrawView.h"
#include "FOLExportRequester.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderSide.h"
#include "FOLProgramWindows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace AppTestSupport {

// The program with its own windows run on `album` (or none), and drive called once its
// event loop runs; the run ends when drive returns, failed when the test has failed.
inline bool runProgram(FoliantoSession& session, const QString& album, const std::function<void(FOLController&)>& drive)
{
    FOLInstallProgramWindows();
    return session.run(album, [&](FOLController& controller) {
        drive(controller);
        session.application().exit(::testing::Test::HasFailure() ? 1 : 0);
    });
}

// The page in front, shown and active as after a click on its window.
inline FOLDrawView* frontView(FOLController& controller)
{
    FOLDocument* page = controller.getActiveDoc();
    // Offscreen no window becomes active by itself: the first page opened is the one in front.
    if (!page && controller.documentController().documentCount() > 0)
        page = controller.documentController().documents().front().get();
    auto* view = page ? dynamic_cast<FOLDrawView*>(page->drawView()) : nullptr;
    if (!view)
        return nullptr;
    view->window()->show();
    view->onActivateView(true);
    QApplication::processEvents();
    return view;
}

// Where the screen shows a page point of the canvas `view`.
inline QPoint onScreen(const FOLDrawView* view, const FOLPoint& p)
{
    return view->mapToGlobal(view->pageTransform().map(QPointF(p.x, p.y))).toPoint();
}

// A page rectangle as a failure message shows it.
inline std::string rectText(const FOLRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.origin.x).arg(r.origin.y).arg(r.size.width).arg(r.size.height).toStdString();
}

// Chooses an item of the installed menu bar, each menu validated as it opens; false when
// the item is missing or greyed.
inline bool chooseFromMenuBar(FOLController& controller, const char* selector)
{
    auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
    if (!windows)
        return false;
    for (QAction* a : windows->backdrop()->menuBar()->actions())
        if (a->menu())
            windows->menus().validateMenu(a->menu());
    QAction* action = windows->menus().commandAction(selector);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

// Chooses an item of the installed menu bar that runs a modal dialog of type Dialog; while
// the dialog is up, act works it (and it is closed after, if still shown). False when the
// item is missing or greyed, or no such dialog came.
template <typename Dialog>
bool chooseDialogFromMenuBar(FOLController& controller, const char* selector, const std::function<void(Dialog&)>& act)
{
    auto came = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, came, act] {
        if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            *came = true;
            act(*dialog);
            if (dialog->isVisible())
                dialog->close();
        }
    });
    poll->start(20);
    const bool chosen = chooseFromMenuBar(controller, selector);
    if (!chosen || !*came) {
        poll->stop();
        poll->deleteLater();
    }
    return chosen && *came;
}

// Ends a modal dialog a test has driven, whatever state a failed wait left it in. Its own
// close comes first; the export and order dialog refuses that while an export or an order is
// under way (it asks the export to stop), so the program's export workers get up to `ms` to
// stop, and a dialog still up after a second close is ended with done(), a failure naming it:
// a test that gives up never leaves the dialog's loop running for ever.
inline void endModal(QDialog& dialog, FOLController& controller, int ms = 60000)
{
    dialog.close();
    if (!dialog.isVisible())
        return;
    if (!controller.waitForExportWorkers(ms))
        ADD_FAILURE() << "the export still ran " << ms << " ms after " << dialog.metaObject()->className()
                      << " was closed";
    dialog.close();
    if (!dialog.isVisible())
        return;
    ADD_FAILURE() << dialog.metaObject()->className() << " refused its close; ended";
    dialog.done(QDialog::Rejected);
}

// In the export and order dialog, the album ordered for delivery into a folder: the order
// side's Order, the folder among the deliveries, no payment online, and Checkout. Answers the
// order side's dialog, or null (a failure noted) where the side or the folder is missing.
inline FOLOrderDialog* checkOutIntoAFolder(FOLController& controller)
{
    auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
    auto* side = windows ? dynamic_cast<FOLOrderSide*>(windows->roles().orderSide()) : nullptr;
    FOLOrderDialog* order = side ? side->dialog() : nullptr;
    if (!order) {
        ADD_FAILURE() << "the order side is not installed";
        return nullptr;
    }
    order->otlOrderButton->click();
    QRadioButton* folder = nullptr;
    for (QRadioButton* b : order->checkout()->cellArray)
        if (b->text() == FOLMac_Edtr_Alert::text("IDS_STR_SAVE_TO"))
            folder = b;
    if (!folder) {
        ADD_FAILURE() << "no folder delivery offered";
        return nullptr;
    }
    folder->setChecked(true);
    // The folder delivery lets the customer choose to pay online: not now.
    order->checkout()->askPayment = [] { return false; };
    order->basketView()->otlv7Ccheckout->click();
    return order;
}

// The export of one album, listed under `name`, into an order folder of its own.
class OneAlbumOrder : public FOLOrderExportRequester {
public:
    QStringList arrAddName() const override { return {name}; }
    QStringList arrAddPath() const override { return {album}; }
    QStringList arrAddOrderPath() const override { return {folder}; }
    int deliveryMode() const override { return 0; }
    void startProgress(int, int) override {}
    void advanceProgress(double) override {}
    void hideProgress() override {}
    void setPageDisplay(const QString&) override {}
    void hidePageDisplay() override {}
    void setStatusText(const QString&) override {}
    void enableCloseButton() override {}
    bool createOrderXml() override { return true; }
    void orderProcess() override {}

    QString name, album, folder;
};

// The open-album dialog comes up on the demo album: its folder is a category of the albums'
// drawer, and the drawer and album last chosen are the demo's.
inline void chooseDemoAlbumNext(FOLController& controller, FoliantoSession& session)
{
    CCategoryInfoGrp* projects = controller.appInfo().getCategoryGrp(CAppInfo::kProjects);
    ASSERT_TRUE(projects);
    if (!projects->getCatInfoFromName(QStringLiteral("Demo Album")))
        projects->insertCatInfo(QStringLiteral("Demo Album"), session.appPath(QStringLiteral("Demo Album")),
                                QStringLiteral("*.xlb"), false, false);
    int drawer = 0;
    while (drawer < projects->count() &&
           projects->getCatInfoFromIdx(drawer) != projects->getCatInfoFromName(QStringLiteral("Demo Album")))
        ++drawer;
    controller.appInfo().setPrefrenceInfo(QStringLiteral("Last Album Drawer"), drawer);
    controller.appInfo().setPrefrenceInfo(QStringLiteral("Last Album Name"), QStringLiteral("Demo"));
}

} // namespace AppTestSupport
