// The album designer's pages as a user changes them, offscreen, with the program's own
// windows: a hard cover whose spine follows the pages added and deleted, a deleted spread
// that takes its photo and template marks along, the Page menu's template items as the
// template windows' tabs say, and a double click on a placeholder.
#include "../../libraries/tests/support/DemoCategory.h"
#include "support/AppTestSupport.h"
#include "support/OpenAlbumDialog.h"
#include "support/ListDrop.h"
#include "support/LocalHttpServer.h"
#include "support/OrderLab.h"
#include "support/WholeProgram.h"

#include "MagnataWriter.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "CCover.h"
#include "CDlgOpenAlbum.h"
#include "CCanvasData.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSaving.h"
#include "FOLBigTemplateController.h"
#include "FOLCanvasDrawing.h"
#include "FOLController.h"
#include "FOLDlgText.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDummyWindowController.h"
#include "FOLDrawView.h"
#include "FOLExportRequester.h"
#include "FOLGalleryController.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacDlgExportController.h"
#include "FOLMainWindows.h"
#include "FOLBasketView.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderSide.h"
#include "FOLOrderSignIn.h"
#include "FOLOrderUploadView.h"
#include "FOLOrderSummaryView.h"
#include "FOLMenuBars.h"
#include "FOLProgramWindows.h"
#include "FOLSmallControls.h"
#include "FOLStoryBoardController.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLThumbTypes.h"
#include "FOLUnits.h"
#include "FOLXmlUnarchiver.h"
#include "FOLuBitmapButton.h"
#include "support/TestEventLoop.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QRadioButton>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using G = FOLGalleryController;
using T = FOLTemplateController;

bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    return done();
}

FOLMainWindows& windowsOf(FOLController& controller) { return *dynamic_cast<FOLMainWindows*>(controller.windows()); }

// The installed menu bar's items as a user finds them: each menu validated as it opens.
QAction* menuItem(FOLController& controller, const char* selector)
{
    FOLMainWindows& windows = windowsOf(controller);
    for (QAction* a : windows.backdrop()->menuBar()->actions())
        if (a->menu())
            windows.menus().validateMenu(a->menu());
    return windows.menus().commandAction(selector);
}

// Chooses a menu item of the installed menu bar; false when it is greyed.
bool choose(FOLController& controller, const char* selector)
{
    QAction* action = menuItem(controller, selector);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

// Ctrl and a key pressed and let go on the focused window as a keyboard does it: the window
// system reports each key with the modifiers as they are after it, so Ctrl's own release
// carries none and the application no longer reads Ctrl as held (a QTest click reports
// them as before the release).
void pressCtrl(QWidget* window) { QTest::simulateEvent(window, true, Qt::Key_Control, Qt::ControlModifier, QString(), false); }
void releaseCtrl(QWidget* window) { QTest::simulateEvent(window, false, Qt::Key_Control, Qt::NoModifier, QString(), false); }
// The key table's Control (Meta), as Add Blank Page reads it.
void pressControl(QWidget* window) { QTest::simulateEvent(window, true, Qt::Key_Meta, Qt::MetaModifier, QString(), false); }
void releaseControl(QWidget* window) { QTest::simulateEvent(window, false, Qt::Key_Meta, Qt::NoModifier, QString(), false); }
void ctrlKeyClick(QWidget* window, Qt::Key key)
{
    QPointer<QWidget> guard(window);
    pressCtrl(window);
    QTest::simulateEvent(window, true, key, Qt::ControlModifier, QString(), false);
    if (guard)
        QTest::simulateEvent(window, false, key, Qt::ControlModifier, QString(), false);
    if (guard)
        releaseCtrl(window);
}

FOLStoryBoardController& strip() { return *FOLStoryBoardController::sharedStoryBoardController(); }

// The strip's item double-clicked: its page comes to the front.
void showFromStrip(int index) { doubleClickCell(strip().m_LstCtrlAlbumPages->getThumbnailMatrix(), index); }

// A number the album file holds, as written.
int savedNumber(const QString& albumFile, const char* name)
{
    QFile file(albumFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression re(QStringLiteral("<%1>\\s*(\\d+)\\s*<").arg(QLatin1String(name)));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(file.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The width of the cover page as its file holds it.
int coverFileWidth(const CAlbumManager& album)
{
    FOLDocument read;
    read.setCanvasData(std::make_unique<CCanvasData>());
    return FOLUnarchiver().unarchivePage(album.getAbsolutePathOfPage(0).toUtf8().constData(), &read)
               ? read.getCanvasData()->getWidth()
               : -1;
}

// The cover's width for a page count, in whole page pixels, as the chosen product gives it.
int coverWidthFor(int count)
{
    CAlbumConfigData& product = CAlbumConfigData::sharedInstance();
    const auto cover = product.getSelectedCoverObject();
    return cover ? int(convert_Units(cover->getUnit(), PAGE_UNIT_PIXELS, product.GetCoverWidth(count),
                                     float(cover->getDPI()), false))
                 : -1;
}

// The lab catalogue the program reads at its start, changed by `edit` before it starts.
void changeCatalogue(AppTestSupport::FoliantoSession& session, const std::function<void(QString&)>& edit)
{
    QFile config(session.appPath(QStringLiteral("Config/software_config.xml")));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(config.readAll());
    config.close();
    edit(text);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(text.toUtf8());
}

// The program started without an album: the wizard's first product (a hard-cover photo
// book of 20 pages) made, and `drive` run on it; the run ends after it.
void onNewBook(AppTestSupport::FoliantoSession& session, const std::function<void(FOLController&)>& drive)
{
    FOLInstallProgramWindows();
    const bool ran = session.run({}, [&](FOLController& controller) {
        auto* wizard = qobject_cast<DlgAlbumPageController*>(QApplication::activeModalWidget());
        ASSERT_TRUE(wizard) << "no new-album wizard at the start";
        wizard->otlNext->click();
        QTimer::singleShot(0, &controller, [&] {
            drive(controller);
            session.application().exit(::testing::Test::HasFailure() ? 1 : 0);
        });
    });
    EXPECT_TRUE(ran);
}

// Hard-cover 30 x 30 book of 20 pages: three spreads added from the Page menu and Ctrl+S,
// a spread deleted from the strip, one from Page > Delete Page, each time without the cover
// in front: the album file, the cover's page file and the order's cover take the spine of
// the pages there are.
TEST(FoliantoPages, TheHardCoverFollowsThePageCountWithoutBeingShown)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    // The renderer reads its settings: 100 DPI keeps the order quick.
    QFile settings(session.appPath(QStringLiteral("Settings/Default_Settings.xml")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<defaultsettings><ExportDPI>100</ExportDPI>"
                   "</defaultsettings>");
    settings.close();
    const QString albumFile = session.scratchPath(QStringLiteral("Book.xlb"));
    AppTestSupport::OneAlbumOrder order;
    order.name = QStringLiteral("Book");
    order.album = albumFile;
    order.folder = session.scratchPath(QStringLiteral("order"));
    ASSERT_TRUE(QDir().mkpath(order.folder));
    std::string password;
    onNewBook(session, [&](FOLController& controller) {
        CAlbumManager* album = controller.albumData();
        ASSERT_TRUE(album && album->hasCoverPage());
        ASSERT_EQ(CAlbumConfigData::sharedInstance().GetProductType(), 1);
        ASSERT_EQ(album->noOfPages(), 20);
        controller.setSaveAsPanel([&](CAlbumManager&) { return FOLAlbumSaveAs(controller, albumFile); });
        // The first spread in front; the cover is not shown again until the end.
        showFromStrip(1);
        ASSERT_NE(album->getIndex(controller.getActiveDoc()), 0);
        const auto saveWithKeys = [&] {
            QWidget* page = controller.documentController().windowOf(controller.getActiveDoc());
            ASSERT_TRUE(page);
            ctrlKeyClick(page, Qt::Key_S);
            ASSERT_TRUE(waitUntil([&] { return QFile::exists(albumFile); }));
        };
        struct Step {
            int pages;
            int saved;      // CoverPageWidth in the album file
            int coverFile;  // the cover page's own width
        };
        std::vector<Step> steps;
        const auto record = [&] {
            saveWithKeys();
            steps.push_back({album->noOfPages(), savedNumber(albumFile, "CoverPageWidth"), coverFileWidth(*album)});
        };
        record();

        for (int spread = 0; spread < 3; ++spread)
            ASSERT_TRUE(choose(controller, "newPage:"));
        ASSERT_EQ(album->noOfPages(), 26);
        record();

        // A photo on the cover whose file then goes away: the cover laid out again unseen keeps
        // it, and the user, busy with other pages, is asked nothing about it.
        const QString seaside = session.scratchPath(QStringLiteral("Cover photos/Seaside.png"));
        const QString away = session.scratchPath(QStringLiteral("Seaside away.png"));
        {
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(seaside).path()));
            ASSERT_TRUE(picture.save(seaside));
            showFromStrip(0);
            FOLDocument* cover = controller.getActiveDoc();
            ASSERT_EQ(album->getIndex(cover), 0);
            auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-30, -20, 60, 40));
            photo->setPhotoFileName(seaside.toStdString());
            cover->Add(photo, false);
            cover->setModifiedFlag(true);
            saveWithKeys();
            showFromStrip(1);
        }
        // The cover photo's file is away while a step changes the page count.
        const auto whileAway = [&](const std::function<void()>& step) {
            ASSERT_TRUE(QFile::rename(seaside, away));
            step();
            ASSERT_TRUE(QFile::rename(away, seaside));
        };
        int panels = 0;
        QTimer refuse;
        QObject::connect(&refuse, &QTimer::timeout, [&panels] {
            if (auto* panel = qobject_cast<FOL_Mac_OpenPanel*>(QApplication::activeModalWidget())) {
                ++panels;
                panel->reject();
            }
        });
        refuse.start(10);

        // With the cover's page closed, a spread deleted from the strip's own menu.
        if (auto* cover = dynamic_cast<FOLDocument*>(album->getDocPtr(0)))
            controller.documentController().closeDocument(cover);
        ASSERT_EQ(album->getDocPtr(0), nullptr);
        FOLThumbListCtrl* pages = strip().m_LstCtrlAlbumPages;
        pages->selectItem(3, 3, true);
        strip().m_nSelIdx = 3;
        whileAway([&] { strip().otlmenudelete->trigger(); });
        ASSERT_EQ(album->noOfPages(), 24);
        record();

        // And one from Page > Delete Page.
        showFromStrip(2);
        whileAway([&] { ASSERT_TRUE(choose(controller, "deletePage:")); });
        ASSERT_EQ(album->noOfPages(), 22);
        record();
        EXPECT_EQ(panels, 0) << "asked about the cover's photo";
        EXPECT_EQ(session.alerts().filter(QStringLiteral("cannot be found")).join(QLatin1Char('\n')).toStdString(), "");
        {
            QFile coverFile(album->getAbsolutePathOfPage(0));
            ASSERT_TRUE(coverFile.open(QIODevice::ReadOnly));
            EXPECT_TRUE(coverFile.readAll().contains(seaside.toUtf8())) << "the cover lost its photo";
        }
        refuse.stop();

        ASSERT_EQ(steps.size(), 4u);
        EXPECT_EQ(steps[0].saved, 7251);
        EXPECT_EQ(steps[1].saved, 7266);  // six pages of 0.2 mm at 300 DPI more
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps[i].pages);
            EXPECT_EQ(steps[i].coverFile, steps[i].saved);
            if (i >= 2) {
                // A spread (two pages of 0.2 mm at 300 DPI) less: about 4.7 pixels narrower.
                EXPECT_GE(steps[i - 1].saved - steps[i].saved, 4);
                EXPECT_LE(steps[i - 1].saved - steps[i].saved, 5);
            }
        }
        // The cover shown at last keeps the width it was given.
        showFromStrip(0);
        auto* cover = dynamic_cast<FOLDocument*>(album->getDocPtr(0));
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->getCanvasData()->getWidth(), steps.back().saved);

        password = controller.GetLMCPassword();
        controller.BeginExport(&order);
        ASSERT_TRUE(controller.waitForExportWorkers(300000));
        const int width = steps.back().saved;
        QStringList rendered = QDir(order.folder).entryList({QStringLiteral("*.qvz")}, QDir::Files, QDir::Name);
        ASSERT_FALSE(rendered.isEmpty());
        const std::unique_ptr<FOLMacCMBitmap> first =
            FOLMacCMBitmap::fromFile((order.folder + QLatin1Char('/') + rendered.first()).toStdString(),
                                     password.c_str(), false);
        ASSERT_TRUE(first) << rendered.first().toStdString();
        // The cover at a third of its page pixels: the renderer's 100 DPI of the page's 300.
        EXPECT_NEAR(first->pixelsWide(), width / 3.0, 1.0) << rendered.join(' ').toStdString();
    });
}

// The template panel showing the title's templates; answers the index of the named one
// in the category that holds it.
int listedTemplate(T& panel, const QString& title, const QString& name)
{
    panel.titleList()->setCurrentIndex(panel.titleList()->findText(title));
    panel.onSelchangeCatTitle();
    for (int c = 0; c < panel.categoryList()->count(); ++c) {
        panel.categoryList()->setCurrentIndex(c);
        FOLThumbListCtrl& list = *panel.currentList();
        QSignalSpy listed(&list, &FOLThumbListCtrl::listingDone);
        panel.onSelchangeCat();
        if (list.getTotalCount() == 0)
            listed.wait(20000);
        for (int i = 0; i < list.getTotalCount(); ++i)
            if (T::getItemTextOf(&list, i).endsWith(QLatin1Char('/') + name + QStringLiteral(".xtp")))
                return i;
    }
    return -1;
}

void chooseTemplate(T& panel, int index)
{
    FOLMacThumbnailMatrix* grid = panel.currentList()->getThumbnailMatrix();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(index).center());
}

// The demo album's first page imported through Page > Import Pages and the open-album
// dialog's own OK, appended, or inserted after the page in front.
void importDemoPage(FOLController& controller, AppTestSupport::FoliantoSession& session, bool insert)
{
    AppTestSupport::importDemoPage(controller, session, 0, true, insert);
}

// The lab the order dialog talks to: its service on 127.0.0.1, named in the lab configuration
// the program reads at its start.
bool serveTheLab(AppTestSupport::FoliantoSession& session, LocalHttpServer& lab)
{
    return lab.listen() &&
           WriteMagnataFile(session.app() / "Magnata.sys",
                            MagnataRecordsFor({{0, "Demo Lab"}, {1, "7"}, {16, (lab.base() + "/svc/").toStdString()}, {44, "12"}}));
}

// The open album ordered for upload through the export and order dialog's own buttons: the
// check-out, the sign-in and the summary's prices from the lab; with `declare`, I agree: the
// pages are rendered and the lab declares the order with nothing to pay online, and the order
// stops before its pages go up (the lab names no upload access). Answers the order folder.
QString orderAtTheLab(FOLController& controller, AppTestSupport::FoliantoSession& session, LocalHttpServer& lab,
                      bool declare)
{
    const auto reply = [&](const char* body) { lab.queue(QStringLiteral("/svc/"), QByteArray(body)); };
    QString orderFolder;
    QTimer up;
    up.setInterval(50);
    // Driven once the dialog runs, from inside its own loop.
    QObject::connect(&up, &QTimer::timeout, &controller, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<FOLMacDlgExportController*>(modal);
        if (!dialog || !dialog->isVisible())
            return;
        up.stop();
        // However the steps end, the dialog's loop ends with them.
        const auto closing = qScopeGuard([&] { AppTestSupport::endModal(*dialog, controller); });
        auto* side = dynamic_cast<FOLOrderSide*>(windowsOf(controller).roles().orderSide());
        FOLOrderDialog* order = side ? side->dialog() : nullptr;
        ASSERT_TRUE(order);
        const auto alerts = [&] { return session.alerts().join(" | ").toStdString(); };
        order->otlOrderButton->click();
        for (QRadioButton* b : order->checkout()->cellArray)
            if (b->text() == FOLMac_Edtr_Alert::text(QStringLiteral("Internet")))
                b->click();
        reply("<html>lab</html>");
        reply("<r><s><c>0</c></s><content><ocsid>S1</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl>"
              "<upload_type>F</upload_type><online_payment>Y</online_payment><Discount_Coupon>Y</Discount_Coupon>"
              "</content></r>");
        order->basketView()->otlv7Ccheckout->click();
        ASSERT_TRUE(waitUntil([&] { return dialog->isViewShown(FOLMacDlgExportController::view05); }, 60000)) << alerts();
        FOLOrderSignIn* signIn = order->signIn();
        signIn->otlSignInUserName->clear();
        signIn->otlSignInPassword->clear();
        QTest::keyClicks(signIn->otlSignInUserName, "anna@example.com");
        QTest::keyClicks(signIn->otlSignInPassword, "Kennwort-77");
        if (signIn->otlSignInRemPass->isChecked())
            signIn->otlSignInRemPass->click();
        for (const QByteArray& r : OrderLab::signInReplies())
            lab.queue(QStringLiteral("/svc/"), r);
        signIn->otlSignIn->click();
        ASSERT_TRUE(waitUntil([&] { return dialog->isViewShown(FOLMacDlgExportController::view02); }, 60000)) << alerts();
        if (!declare)
            return;
        reply("<r><s><c>23</c></s><content><order_id>4711</order_id></content></r>");
        order->summaryView()->otlIAgree->click();
        // Declared, the order goes up: without an upload access from the lab it stops there
        // with its alert and Retry.
        ASSERT_TRUE(waitUntil(
            [&] {
                FOLOrderUploadView* upload = order->uploadView();
                return upload && upload->otlUploadRetry->isVisibleTo(upload) && !order->isBusy();
            },
            240000))
            << alerts();
        orderFolder = session.appPath("Order/" + dialog->m_strOrderFolderName);
    });
    up.start();
    windowsOf(controller).menus().perform(windowsOf(controller).menus().commandAction("onExportClick:"));
    up.stop();
    return orderFolder;
}

// The numbers of the named attribute of the named element in the lab's last request of that
// kind, in their order.
QStringList labAttributes(const LocalHttpServer& lab, const char* request, const char* element, const char* attribute)
{
    QString last;
    for (const LocalHttpServer::Request& r : lab.received())
        if (r.body.contains(request))
            last = QString::fromUtf8(r.body);
    QStringList values;
    const QRegularExpression tag(QStringLiteral("<%1\\b[^>]*>").arg(QLatin1String(element)));
    const QRegularExpression value(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(QLatin1String(attribute)));
    for (auto it = tag.globalMatch(last); it.hasNext();)
        if (const QRegularExpressionMatch m = value.match(it.next().captured(0)); m.hasMatch())
            values << m.captured(1);
    return values;
}

// Every road by which a page enters or leaves a hard-cover book of 20 pages, walked in one
// run: after each, and Ctrl+S, the page count, the strip's labels, the front window's title,
// the gallery's label, the album file's page count and cover width and the cover page's own
// width agree with the pages there are. The lab the order goes to is asked to price the
// pages there are once the book has grown most, and at the end, after the deleting roads,
// gets the cover width of the pages there are and a page file for each strip item.
TEST(FoliantoPages, EveryRoadOfAPageCountsItInTheBookTheSpineAndTheFiles)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    ASSERT_TRUE(AppTestSupport::renderLabPagesAt(session.app()));
    LocalHttpServer lab;
    ASSERT_TRUE(serveTheLab(session, lab));
    const QString albumFile = session.scratchPath(QStringLiteral("Roads.xlb"));
    onNewBook(session, [&](FOLController& controller) {
        CAlbumManager* album = controller.albumData();
        ASSERT_TRUE(album && album->hasCoverPage() && album->isPanaromic());
        ASSERT_EQ(album->noOfPages(), 20);
        controller.setSaveAsPanel([&](CAlbumManager&) { return FOLAlbumSaveAs(controller, albumFile); });
        T& panel = *T::sharedTemplateController();
        FOLBigTemplateController& big = *panel.bigController();
        FOLThumbListCtrl& pages = *strip().m_LstCtrlAlbumPages;
        showFromStrip(1);

        int expected = 20;
        const auto check = [&](const char* road, int change) {
            SCOPED_TRACE(road);
            expected += change;
            FOLDocument* front = controller.getActiveDoc();
            ASSERT_TRUE(front);
            QWidget* window = controller.documentController().windowOf(front);
            ASSERT_TRUE(window);
            ctrlKeyClick(window, Qt::Key_S);
            EXPECT_FALSE(QApplication::keyboardModifiers() & Qt::ControlModifier) << "Ctrl let go reads as held";
            EXPECT_EQ(album->noOfPages(), expected);
            EXPECT_EQ(savedNumber(albumFile, "NoOfPages"), expected);
            const int width = coverWidthFor(expected);
            EXPECT_EQ(savedNumber(albumFile, "CoverPageWidth"), width);
            EXPECT_EQ(coverFileWidth(*album), width);
            // The strip: a cover and a spread for every two pages, as the user sees it once
            // the window has drawn, the last one labelled with the last page.
            EXPECT_TRUE(waitUntil([&] { return pages.getTotalCount() == expected / 2 + 1; }, 5000))
                << pages.getTotalCount() << " items";
            // Each cell shows its own page, in the album's order.
            for (int i = 0; i < std::min(pages.getTotalCount(), album->getNoOfAlbumPages()); ++i) {
                QString cell;
                pages.getItemText(i, &cell);
                EXPECT_EQ(QFileInfo(cell), QFileInfo(album->getAbsolutePathOfPage(i))) << i;
            }
            const auto last = FOLThumbPageLabels(pages.getAlbDict(), pages.getTotalCount() - 1, QRectF(0, 0, 60, 60));
            ASSERT_FALSE(last.empty());
            EXPECT_EQ(last.back().text, QString::number(expected));
            // Every open page names its pages in its window's title, the front one in the
            // gallery's label too.
            for (int i = 0; i < album->getNoOfAlbumPages(); ++i) {
                auto* open = dynamic_cast<FOLDocument*>(album->getDocPtr(i));
                QWidget* pageWindow = open ? controller.documentController().windowOf(open) : nullptr;
                if (!pageWindow)
                    continue;
                const QString name = album->getPageNameForDisplay(i);
                EXPECT_FALSE(name.isEmpty()) << i;
                EXPECT_TRUE(pageWindow->windowTitle().contains(name + QStringLiteral(" --")))
                    << i << ": " << pageWindow->windowTitle().toStdString();
            }
            // The page window taken to the front, as a click on it does.
            window->activateWindow();
            if (FOLDocumentView* view = front->drawView())
                static_cast<FOLDrawView*>(view)->setFocus();
            QApplication::processEvents();
            const int at = album->getIndex(front);
            if (at > 0)
                EXPECT_EQ(G::sharedGalleryController()->btmParentButtonEditDisp()->text(),
                          QStringLiteral("%1-%2/%3").arg(2 * at - 1).arg(2 * at).arg(expected));
        };
        check("as made", 0);
        // The pages the lab is asked to price: the product's pages and the additional ones.
        const auto labCounts = [&](const char* when) {
            SCOPED_TRACE(when);
            const QStringList pagesAsked = labAttributes(lab, "priceupdate_request", "orderproduct", "pages");
            const QStringList added = labAttributes(lab, "priceupdate_request", "orderproduct", "Addpage");
            ASSERT_EQ(pagesAsked.size(), 1) << "the lab was asked no price of the book";
            ASSERT_EQ(added.size(), 1);
            EXPECT_EQ(pagesAsked[0].toInt() + added[0].toInt(), expected) << pagesAsked[0].toStdString() << " + "
                                                                          << added[0].toStdString();
        };

        const int t = listedTemplate(panel, QStringLiteral("Travel"), QStringLiteral("Two photos"));
        ASSERT_GE(t, 0);
        chooseTemplate(panel, t);
        QTest::mouseClick(panel.button(T::kAppend), Qt::LeftButton);
        check("the template panel's Append", 2);

        QTest::mouseClick(panel.button(T::kBig), Qt::LeftButton);
        ASSERT_EQ(panel.iTemplateType(), 1);
        ASSERT_TRUE(waitUntil([&] { return big.thumbList()->getTotalCount() > 0; }));
        {
            auto* view = static_cast<FOLDrawView*>(controller.getActiveDoc()->drawView());
            ASSERT_TRUE(view);
            const std::unique_ptr<QMimeData> data = ListDrop::dragDataOf(*big.thumbList(), 0);
            ASSERT_TRUE(data);
            ASSERT_TRUE(ListDrop::dropAtPixel(*view, *data, QPointF(view->rect().center())));
        }
        check("a drop from the big template window", 2);
        doubleClickCell(big.thumbList()->getThumbnailMatrix(), 0);
        check("a double click in the big template window", 2);
        QTest::mouseClick(big.button(T::kBig), Qt::LeftButton);
        ASSERT_EQ(panel.iTemplateType(), 0);

        // The demo album's first page, through Page > Import Pages, appended and inserted.
        const auto importFirstDemoPage = [&](bool insert) { importDemoPage(controller, session, insert); };
        // The demo page carries a block of running text as well.
        {
            const QString file = session.appPath(QStringLiteral("Demo Album/Demo/Page001.xpg"));
            FOLDocument demo;
            demo.setCanvasData(std::make_unique<CCanvasData>());
            ASSERT_TRUE(FOLUnarchiver().unarchivePage(file.toUtf8().constData(), &demo));
            auto block = std::make_shared<CPaintMultiLineText>(FOLMakeRect(-150, -60, 300, 120));
            block->setTextString("A block of running text, wrapped in its box");
            block->setFontSize(14);
            demo.Add(block, false);
            std::string error;
            ASSERT_TRUE(demo.saveDocument(file.toStdString(), error)) << error;
        }
        importFirstDemoPage(false);
        check("Import pages", 2);
        {
            // Its texts keep their printed size: a title's height over its page's width as on
            // the demo page of 100 DPI (in its pixels), on the book's page of 300.
            FOLDocument* imported = controller.getActiveDoc();
            FOLDocument source;
            source.setCanvasData(std::make_unique<CCanvasData>());
            ASSERT_TRUE(FOLUnarchiver().unarchivePage(
                session.appPath(QStringLiteral("Demo Album/Demo/Page001.xpg")).toUtf8().constData(), &source));
            // The point sizes of the page's texts and blocks of text, in their order.
            const auto texts = [](const FOLDocument& page) {
                std::vector<float> found;
                for (const auto& object : page.getObjects())
                    if (const auto* text = dynamic_cast<const CPaintText*>(object.get()))
                        found.push_back(text->m_fFontSize);
                    else if (const auto* block = dynamic_cast<const CPaintMultiLineText*>(object.get()))
                        found.push_back(block->getFontSize());
                return found;
            };
            const auto ours = texts(*imported), theirs = texts(source);
            ASSERT_EQ(ours.size(), theirs.size());
            ASSERT_FALSE(ours.empty());
            const CCanvasData& to = *imported->getCanvasData();
            const CCanvasData& from = *source.getCanvasData();
            EXPECT_NE(to.getDPI(), from.getDPI());
            for (size_t i = 0; i < ours.size(); ++i) {
                const double theirHeight = theirs[i] * from.getDPI() / 72.0;
                const double ourHeight = ours[i] * to.getDPI() / 72.0 * from.getWidth() / to.getWidth();
                EXPECT_NEAR(ourHeight, theirHeight, 1.0) << theirs[i] << " pt became " << ours[i] << " pt";
            }
            imported->drawView()->onUpdate(0, nullptr);
            QApplication::processEvents();
            QDir().mkpath(QStringLiteral("grabs"));
            controller.documentController().windowOf(imported)->grab().save(QStringLiteral("grabs/imported-page.png"));
        }
        showFromStrip(2);
        importFirstDemoPage(true);
        EXPECT_EQ(album->getIndex(controller.getActiveDoc()), 3) << "inserted after the page in front";
        check("Import pages after the current page", 2);

        // Add Blank Page: at the end of the book; with Ctrl held, after the page in front.
        {
            const int front = album->getIndex(controller.getActiveDoc());
            ASSERT_GT(front, 0);
            ASSERT_LT(front, album->getNoOfAlbumPages() - 1);
            ASSERT_TRUE(choose(controller, "newPage:"));
            EXPECT_EQ(album->getIndex(controller.getActiveDoc()), album->getNoOfAlbumPages() - 1) << "not at the end";
            check("Add Blank Page", 2);
            showFromStrip(2);
            QWidget* window = controller.documentController().windowOf(controller.getActiveDoc());
            ASSERT_TRUE(window);
            pressControl(window);
            const bool chosen = choose(controller, "newPage:");
            releaseControl(window);
            ASSERT_TRUE(chosen);
            EXPECT_EQ(album->getIndex(controller.getActiveDoc()), 3) << "not after the page in front";
            check("Add Blank Page with Ctrl held", 2);
        }
        // The most pages the book gets: the lab prices them all.
        orderAtTheLab(controller, session, lab, false);
        labCounts("grown");

        pages.selectItem(4, 4, true);
        strip().m_nSelIdx = 4;
        strip().otlmenudelete->trigger();
        check("the strip's Delete", -2);

        showFromStrip(5);
        ASSERT_TRUE(choose(controller, "deletePage:"));
        check("Page > Delete Page", -2);

        // A template laid out on the spread in front by the panel's Replace, then by a drop of
        // the panel's list on the page: the strip's cell shows the spread as it is now,
        // before it is saved, also after a page activation has drawn the cells from their
        // files again; an undo takes it back to its file's look, a redo to the new one. Once
        // saved the file has that look; closed with Don't Save, the file's look is back.
        {
            SCOPED_TRACE("a template laid out on the spread in front");
            showFromStrip(2);
            FOLDocument* page = controller.getActiveDoc();
            ASSERT_TRUE(page);
            const int at = album->getIndex(page);
            ASSERT_TRUE(waitUntil([&] { return pages.hasThumbnail(at); }));
            const QImage asSaved = pages.cellImage(at);
            const auto changedFrom = [&](const QImage& before) {
                return waitUntil([&] { return !pages.cellImage(at).isNull() && pages.cellImage(at) != before; }, 5000);
            };
            const auto showing = [&](const QImage& look) {
                return waitUntil([&] { return pages.cellImage(at) == look; }, 5000);
            };
            const int three = listedTemplate(panel, QStringLiteral("Travel"), QStringLiteral("Three photos"));
            ASSERT_GE(three, 0);
            chooseTemplate(panel, three);
            QTest::mouseClick(panel.button(T::kReplace), Qt::LeftButton);
            ASSERT_TRUE(page->isDocumentEdited()) << "no template laid out";
            EXPECT_TRUE(changedFrom(asSaved)) << "the strip's thumbnail of spread " << at << " stays as it was";
            const QImage replaced = pages.cellImage(at);
            QWidget* window = controller.documentController().windowOf(page);
            ASSERT_TRUE(window);
            window->activateWindow();
            AppTestSupport::frontView(controller)->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(pages.cellImage(at), replaced) << "a page activation showed the file's look again";
            ASSERT_TRUE(choose(controller, "undoClicked:"));
            EXPECT_TRUE(showing(asSaved)) << "undone, the cell keeps the template";
            ASSERT_TRUE(choose(controller, "redoClicked:"));
            EXPECT_TRUE(showing(replaced)) << "redone, the cell does not show the template again";
            check("Replace", 0);
            EXPECT_TRUE(showing(replaced)) << "saved, the file's look differs from the one shown before";

            auto* view = AppTestSupport::frontView(controller);
            ASSERT_TRUE(view);
            const int two = listedTemplate(panel, QStringLiteral("Travel"), QStringLiteral("Two photos"));
            ASSERT_GE(two, 0);
            const std::unique_ptr<QMimeData> data = ListDrop::dragDataOf(*panel.currentList(), two);
            ASSERT_TRUE(data);
            ASSERT_TRUE(ListDrop::dropAtPixel(*view, *data, QPointF(view->rect().center())));
            ASSERT_TRUE(page->isDocumentEdited()) << "the drop laid no template out";
            EXPECT_TRUE(changedFrom(replaced)) << "the strip's thumbnail of spread " << at << " stays as it was";

            // File > Close: Yes, then Don't Save; the album opened again shows its files.
            session.answerNext({0, 1});
            ASSERT_TRUE(choose(controller, "closeAlbum:"));
            ASSERT_EQ(controller.albumData(), nullptr);
            ASSERT_TRUE(controller.openAlbumFile(albumFile));
            album = controller.albumData();
            ASSERT_TRUE(album);
            ASSERT_EQ(album->noOfPages(), expected);
            EXPECT_TRUE(showing(replaced)) << "closed with Don't Save, the strip keeps the look never saved";
        }

        // Ordered for upload through the export and order dialog's own buttons: the lab
        // prices the pages there are, and the order it is declared names the cover width of
        // these pages and a page file for every strip item, the cover rendered at a third of
        // its page pixels (100 DPI of the page's 300).
        const QString orderFolder = orderAtTheLab(controller, session, lab, true);
        ASSERT_FALSE(orderFolder.isEmpty()) << session.alerts().join(" | ").toStdString();
        labCounts("ordered at the end");
        EXPECT_EQ(labAttributes(lab, "orderdeclaration_request", "orderproduct", "Cover_Width"),
                  QStringList{QString::asprintf("%.2f", double(CAlbumConfigData::sharedInstance().GetCoverWidth(expected)))});
        EXPECT_EQ(labAttributes(lab, "orderdeclaration_request", "filepart", "position_page").size(), expected / 2 + 1);
        QFile xml(orderFolder + "/Order.xml");
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        const QString orderXml = QString::fromUtf8(xml.readAll());
        EXPECT_TRUE(orderXml.contains(QStringLiteral("Cover_Width=\"%1\"")
                                          .arg(QString::asprintf("%.2f", double(CAlbumConfigData::sharedInstance().GetCoverWidth(expected))))))
            << orderXml.toStdString();
        EXPECT_EQ(orderXml.count(QStringLiteral("<filepart ")), expected / 2 + 1);
        QStringList rendered;
        for (QDirIterator it(orderFolder, {QStringLiteral("*.qvz")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            rendered << it.next();
        rendered.sort();
        ASSERT_FALSE(rendered.isEmpty());
        const std::unique_ptr<FOLMacCMBitmap> first =
            FOLMacCMBitmap::fromFile(rendered.first().toStdString(), controller.GetLMCPassword().c_str(), false);
        ASSERT_TRUE(first) << rendered.first().toStdString();
        EXPECT_NEAR(first->pixelsWide(), coverWidthFor(expected) / 3.0, 1.0) << rendered.join(' ').toStdString();
    });
}

// A book whose first page stands alone on the right ends with a single page too. Every road
// that adds a spread puts it in before that closing page: the closing page stays the book's
// last and the strip's last cell, the new spread can be deleted again, and the cover and
// the single first page keep their places, Ctrl held or not.
TEST(FoliantoPages, ABookStartingOnTheRightKeepsItsClosingPageLastOnEveryRoad)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    // The wizard's first product binds its first page on the right.
    ASSERT_NO_FATAL_FAILURE(changeCatalogue(session, [](QString& text) {
        const QString first = QStringLiteral("<Album_Representation>1</Album_Representation>");
        const qsizetype at = text.indexOf(first);
        ASSERT_GE(at, 0);
        text.replace(at, first.size(), QStringLiteral("<Album_Representation>3</Album_Representation>"));
    }));
    const QString albumFile = session.scratchPath(QStringLiteral("Right.xlb"));
    onNewBook(session, [&](FOLController& controller) {
        CAlbumManager* album = controller.albumData();
        ASSERT_TRUE(album && album->hasCoverPage() && album->isPanaromic() && album->isFirstPagePosInRight());
        ASSERT_EQ(album->noOfPages(), 20);
        // The cover, the single first page, nine spreads and the single last page.
        ASSERT_EQ(album->getNoOfAlbumPages(), 12);
        controller.setSaveAsPanel([&](CAlbumManager&) { return FOLAlbumSaveAs(controller, albumFile); });
        T& panel = *T::sharedTemplateController();
        FOLBigTemplateController& big = *panel.bigController();
        FOLThumbListCtrl& pages = *strip().m_LstCtrlAlbumPages;
        // The album moves to its own folder when first saved: its pages keep their names.
        const auto fileOf = [&](int i) { return QFileInfo(album->getAbsolutePathOfPage(i)).fileName().toStdString(); };
        const std::string firstPage = fileOf(1), closing = fileOf(11);
        const int t = listedTemplate(panel, QStringLiteral("Travel"), QStringLiteral("Two photos"));
        ASSERT_GE(t, 0);
        const auto bigWindow = [&](bool open) {
            if ((panel.iTemplateType() == 1) != open)
                QTest::mouseClick(open ? panel.button(T::kBig) : big.button(T::kBig), Qt::LeftButton);
            ASSERT_EQ(panel.iTemplateType(), open ? 1 : 0);
            if (open)
                ASSERT_TRUE(waitUntil([&] { return big.thumbList()->getTotalCount() > 0; }));
        };
        const auto blankPage = [&](bool ctrl) {
            QWidget* window = controller.documentController().windowOf(controller.getActiveDoc());
            ASSERT_TRUE(window);
            if (ctrl)
                pressControl(window);
            const bool chosen = choose(controller, "newPage:");
            if (ctrl)
                releaseControl(window);
            ASSERT_TRUE(chosen);
        };
        constexpr int kLast = -1, kBeforeClosing = -1;
        struct Road {
            const char* name;
            int front;  // the page in front before it; kLast: the closing page
            std::function<void()> add;
            int at;  // where the new spread goes; kBeforeClosing: just before the closing page
        };
        const std::vector<Road> roads = {
            {"the template panel's Append", 3,
             [&] {
                 chooseTemplate(panel, t);
                 QTest::mouseClick(panel.button(T::kAppend), Qt::LeftButton);
             },
             kBeforeClosing},
            {"a drop from the big template window", 3,
             [&] {
                 bigWindow(true);
                 auto* view = AppTestSupport::frontView(controller);
                 ASSERT_TRUE(view);
                 const std::unique_ptr<QMimeData> data = ListDrop::dragDataOf(*big.thumbList(), 0);
                 ASSERT_TRUE(data);
                 ASSERT_TRUE(ListDrop::dropAtPixel(*view, *data, QPointF(view->rect().center())));
             },
             kBeforeClosing},
            {"a double click in the big template window", kLast,
             [&] {
                 bigWindow(true);
                 doubleClickCell(big.thumbList()->getThumbnailMatrix(), 0);
                 bigWindow(false);
             },
             kBeforeClosing},
            {"Import Pages", 3, [&] { importDemoPage(controller, session, false); }, kBeforeClosing},
            {"Import Pages after the closing page in front", kLast, [&] { importDemoPage(controller, session, true); },
             kBeforeClosing},
            {"Import Pages after the cover in front", 0, [&] { importDemoPage(controller, session, true); }, 2},
            {"Add Blank Page", 3, [&] { blankPage(false); }, kBeforeClosing},
            {"Add Blank Page with Ctrl, the closing page in front", kLast, [&] { blankPage(true); }, kBeforeClosing},
            {"Add Blank Page with Ctrl, the cover in front", 0, [&] { blankPage(true); }, 2},
        };
        int expected = 20;
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            const int entries = album->getNoOfAlbumPages();
            showFromStrip(road.front == kLast ? entries - 1 : road.front);
            road.add();
            if (::testing::Test::HasFatalFailure())
                return;
            expected += 2;
            ASSERT_EQ(album->getNoOfAlbumPages(), entries + 1) << "no spread added";
            const int last = entries;
            EXPECT_EQ(fileOf(last), closing) << "the closing page is no longer last";
            EXPECT_EQ(fileOf(1), firstPage) << "the single first page moved";
            FOLDocument* added = controller.getActiveDoc();
            ASSERT_TRUE(added);
            EXPECT_EQ(album->getIndex(added), road.at == kBeforeClosing ? last - 1 : road.at);
            // Its cell chosen in the strip, Page > Delete Page would take it out again.
            showFromStrip(album->getIndex(added));
            ASSERT_EQ(controller.getActiveDoc(), added);
            QAction* remove = menuItem(controller, "deletePage:");
            ASSERT_TRUE(remove);
            EXPECT_TRUE(remove->isEnabled()) << "the new spread cannot be deleted";
            // Saved: the page count and the spine as every road gives them.
            QWidget* window = controller.documentController().windowOf(added);
            ASSERT_TRUE(window);
            ctrlKeyClick(window, Qt::Key_S);
            EXPECT_EQ(album->noOfPages(), expected);
            EXPECT_EQ(savedNumber(albumFile, "NoOfPages"), expected);
            EXPECT_EQ(savedNumber(albumFile, "CoverPageWidth"), coverWidthFor(expected));
            // The strip: each cell its own page in the album's order, the last the closing
            // page alone.
            EXPECT_TRUE(waitUntil([&] { return pages.getTotalCount() == entries + 1; }, 5000));
            for (int i = 0; i < std::min(pages.getTotalCount(), album->getNoOfAlbumPages()); ++i) {
                QString cell;
                pages.getItemText(i, &cell);
                EXPECT_EQ(QFileInfo(cell), QFileInfo(album->getAbsolutePathOfPage(i))) << i;
            }
            const auto labels = FOLThumbPageLabels(pages.getAlbDict(), pages.getTotalCount() - 1, QRectF(0, 0, 60, 60));
            ASSERT_EQ(labels.size(), 1u);
            EXPECT_EQ(labels.front().text, QString::number(expected));
        }
    });
}

// A book at its product's largest page quantity takes no more pages by any road: the
// template panel's Append, a drop from the big template window, Import Pages and Add Blank
// Page each refuse with the notice, and the page count and the strip stay as they are.
TEST(FoliantoPages, ABookAtItsLastPageQuantityTakesNoMorePagesByAnyRoad)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    // The product's page quantities end at 24: two spreads above the wizard's 20 pages.
    ASSERT_NO_FATAL_FAILURE(changeCatalogue(session, [](QString& text) {
        ASSERT_TRUE(text.contains(QStringLiteral("<Page_Quantity>20,40,60</Page_Quantity>")));
        text.replace(QStringLiteral("<Page_Quantity>20,40,60</Page_Quantity>"), QStringLiteral("<Page_Quantity>20,22,24</Page_Quantity>"));
        text.replace(QStringLiteral("20 / 40 / 60 pages"), QStringLiteral("20 / 22 / 24 pages"));
    }));
    const QString albumFile = session.scratchPath(QStringLiteral("Full.xlb"));
    onNewBook(session, [&](FOLController& controller) {
        CAlbumManager* album = controller.albumData();
        ASSERT_TRUE(album);
        ASSERT_EQ(album->noOfPages(), 20);
        controller.setSaveAsPanel([&](CAlbumManager&) { return FOLAlbumSaveAs(controller, albumFile); });
        T& panel = *T::sharedTemplateController();
        FOLThumbListCtrl& cells = *strip().m_LstCtrlAlbumPages;
        showFromStrip(1);
        const int t = listedTemplate(panel, QStringLiteral("Travel"), QStringLiteral("Two photos"));
        ASSERT_GE(t, 0);
        for (int spread = 0; spread < 2; ++spread) {
            chooseTemplate(panel, t);
            QTest::mouseClick(panel.button(T::kAppend), Qt::LeftButton);
        }
        ASSERT_EQ(album->noOfPages(), 24) << "the last quantity not reached";
        const int entries = album->getNoOfAlbumPages();
        ASSERT_TRUE(waitUntil([&] { return cells.getTotalCount() == entries; }));
        const QString notice = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_TEMPLATE_PAGESCANT"));
        const auto refused = [&](const char* road) {
            SCOPED_TRACE(road);
            EXPECT_EQ(album->noOfPages(), 24);
            EXPECT_EQ(album->getNoOfAlbumPages(), entries);
            QApplication::processEvents();
            EXPECT_EQ(cells.getTotalCount(), entries);
            EXPECT_TRUE(session.alerts().join(QLatin1Char('\n')).contains(notice)) << session.alerts().join(" | ").toStdString();
        };
        chooseTemplate(panel, t);
        QTest::mouseClick(panel.button(T::kAppend), Qt::LeftButton);
        refused("the template panel's Append");

        FOLBigTemplateController& big = *panel.bigController();
        QTest::mouseClick(panel.button(T::kBig), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return big.thumbList()->getTotalCount() > 0; }));
        {
            auto* view = static_cast<FOLDrawView*>(controller.getActiveDoc()->drawView());
            ASSERT_TRUE(view);
            const std::unique_ptr<QMimeData> data = ListDrop::dragDataOf(*big.thumbList(), 0);
            ASSERT_TRUE(data);
            ListDrop::dropAtPixel(*view, *data, QPointF(view->rect().center()));
        }
        refused("a drop from the big template window");
        QTest::mouseClick(big.button(T::kBig), Qt::LeftButton);

        importDemoPage(controller, session, false);
        refused("Import pages");
        ASSERT_TRUE(choose(controller, "newPage:"));
        refused("Add Blank Page");
    });
}

// A photo from the gallery and a template from the template panel (its Replace button) on
// spread 5, the spread deleted by Page > Delete Page; the same on another spread (the
// template dropped from the panel's list), deleted from the strip's menu: each time the
// photo's and the template's red marks go at once and stay gone once the album is saved,
// closed and opened again.
TEST(FoliantoPages, ADeletedSpreadTakesItsPhotoAndTemplateMarksAlong)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const QString albumFile = session.scratchPath(QStringLiteral("Marks.xlb"));
    onNewBook(session, [&](FOLController& controller) {
        controller.setSaveAsPanel([&](CAlbumManager&) { return FOLAlbumSaveAs(controller, albumFile); });
        G& gallery = *G::sharedGalleryController();
        T& templates = *T::sharedTemplateController();
        // Above the product's smallest page count, so that spreads may be deleted.
        for (int spread = 0; spread < 2; ++spread)
            ASSERT_TRUE(choose(controller, "newPage:"));
        struct Use {
            int spread;
            const char* photo;
            const char* templateName;
            bool byMenu;  // deleted by Page > Delete Page, laid out by the Replace button
        };
        const Use uses[] = {{5, "blobs.jpg", "Two photos", true}, {4, "adwaita-dark.jpg", "Three photos", false}};
        for (const Use& use : uses) {
            SCOPED_TRACE(use.byMenu ? "deleted by Page > Delete Page" : "deleted from the strip");
            CAlbumManager* album = controller.albumData();
            ASSERT_TRUE(album);
            showFromStrip(use.spread);
            ASSERT_TRUE(AppTestSupport::frontView(controller));
            FOLDocument* page = controller.getActiveDoc();
            ASSERT_EQ(album->getIndex(page), use.spread);

            const int t = listedTemplate(templates, QStringLiteral("Travel"), QLatin1String(use.templateName));
            ASSERT_GE(t, 0);
            if (use.byMenu) {
                chooseTemplate(templates, t);
                QTest::mouseClick(templates.button(T::kReplace), Qt::LeftButton);
            } else {
                auto* view = AppTestSupport::frontView(controller);
                const std::unique_ptr<QMimeData> data = ListDrop::dragDataOf(*templates.currentList(), t);
                ASSERT_TRUE(data);
                ASSERT_TRUE(ListDrop::dropAtPixel(*view, *data, QPointF(view->rect().center())));
            }
            ASSERT_FALSE(page->getObjects().empty()) << "no template laid out";
            EXPECT_EQ(controller.getActiveDoc(), page);
            const int p = listedIndex(gallery, G::kPhotos, demoCategoryOf(G::kPhotos), QLatin1String(use.photo));
            ASSERT_GE(p, 0);
            FOLThumbListCtrl& photos = *gallery.dlgGallery()->thumbList();
            doubleClickCell(photos.getThumbnailMatrix(), p);
            ASSERT_TRUE(AppTestSupport::photoShowing(*page, QLatin1String(use.photo)));
            const QString photoFile = gallery.dlgGallery()->getItemText(p);
            const QString templateFile = T::getItemTextOf(templates.currentList(), t);
            FOLThumbListCtrl& templateList = *templates.currentList();
            ASSERT_EQ(photos.getBorderColor(p), QColor(Qt::red));
            ASSERT_EQ(templateList.getBorderColor(t), QColor(Qt::red));

            if (use.byMenu) {
                ASSERT_TRUE(choose(controller, "deletePage:"));
            } else {
                strip().m_LstCtrlAlbumPages->selectItem(use.spread, use.spread, true);
                strip().m_nSelIdx = use.spread;
                strip().otlmenudelete->trigger();
            }
            ASSERT_EQ(album->getNoOfAlbumPages(), use.byMenu ? 12 : 11);
            const auto unmarked = [&](const char* when) {
                SCOPED_TRACE(when);
                CAlbumManager* now = controller.albumData();
                ASSERT_TRUE(now);
                EXPECT_FALSE(now->isFileUsedInAlbum(photoFile));
                for (int i = 0; i < now->getSizeForTemplateIndication(true); ++i)
                    EXPECT_NE(now->getAtForTemplateIndication(true, i).compare(templateFile, Qt::CaseInsensitive), 0);
                EXPECT_EQ(photos.getBorderColor(p), QColor(Qt::gray));
                EXPECT_EQ(templateList.getBorderColor(t), QColor(Qt::gray));
            };
            unmarked("at once");
            ASSERT_TRUE(choose(controller, "onFileSave:"));
            controller.m_bSaveAs = true;
            ASSERT_TRUE(choose(controller, "closeAlbum:"));
            ASSERT_TRUE(controller.openAlbumFile(albumFile));
            unmarked("saved and opened again");
        }
    });
}

// With a page in front, the Page menu's template items in each tab of the small template
// panel and of the big template window: Add to Favourites only where favourites are
// shown, Replace once a template is chosen, Append never, the others always.
TEST(FoliantoPages, TheTemplateItemsFollowTheTabOfEitherTemplateWindow)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_TRUE(AppTestSupport::frontView(controller));
        T& panel = *T::sharedTemplateController();
        FOLBigTemplateController& big = *panel.bigController();
        struct Tab {
            bool big;
            bool favourites;
        };
        for (const Tab tab : {Tab{false, false}, Tab{false, true}, Tab{true, false}, Tab{true, true}}) {
            SCOPED_TRACE(std::string(tab.big ? "big window, " : "small panel, ") + (tab.favourites ? "favourites" : "templates"));
            if (tab.big != (panel.iTemplateType() == 1))
                QTest::mouseClick(tab.big ? panel.button(T::kBig) : big.button(T::kBig), Qt::LeftButton);
            ASSERT_EQ(panel.iTemplateType() == 1, tab.big);
            const int tag = tab.favourites ? T::kFavourites : T::kTemplates;
            QTest::mouseClick(tab.big ? big.button(tag) : panel.button(tag), Qt::LeftButton);
            const auto enabled = [&](const char* selector) { return menuItem(controller, selector)->isEnabled(); };
            EXPECT_EQ(enabled("addTemplateToFavourite:"), tab.favourites);
            EXPECT_FALSE(enabled("appendPage:"));
            for (const char* always : {"newPage:", "fillBackground:", "flipTemplates:", "onImportTemplate:"})
                EXPECT_TRUE(enabled(always)) << always;
            panel.currentList()->deSelectAll();
            EXPECT_FALSE(enabled("replacePage:"));
            if (!tab.favourites) {
                ASSERT_TRUE(waitUntil([&] { return panel.currentList()->getTotalCount() > 0; }));
                chooseTemplate(panel, 0);
                EXPECT_TRUE(enabled("replacePage:"));
            }
        }
        if (panel.iTemplateType() == 1)
            QTest::mouseClick(big.button(T::kBig), Qt::LeftButton);
    });
    ASSERT_TRUE(ran);
}

// A blank page laid out from a template shows its placeholder pictures: a double click on
// one adds nothing to the favourites, a double click on a photo put in its place does.
TEST(FoliantoPages, ADoubleClickedPlaceholderIsNoFavourite)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_TRUE(choose(controller, "newPage:"));
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument& page = *view->folDocument();
        T& panel = *T::sharedTemplateController();
        const int t = listedTemplate(panel, QStringLiteral("Travel"), QStringLiteral("Two photos"));
        ASSERT_GE(t, 0);
        chooseTemplate(panel, t);
        ASSERT_TRUE(choose(controller, "replacePage:"));
        std::vector<const CPaintPhoto*> places;
        for (const auto& object : page.getObjects())
            if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()); photo && FOLCanvasDrawing::isPlaceholder(*photo))
                places.push_back(photo);
        ASSERT_EQ(places.size(), 2u);
        const auto doubleClick = [&](const CPaintPhoto& photo) {
            const FOLRect r = photo.getPosition();
            const QPoint at = view->pageTransform()
                                  .map(QPointF(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2))
                                  .toPoint();
            view->select(nullptr, false);
            QTest::mouseDClick(view, Qt::LeftButton, {}, at);
            QApplication::processEvents();
        };
        CAlbumManager& album = *controller.albumData();
        const int favourites = album.getNoFavPhotosInAlbum();
        doubleClick(*places[0]);
        EXPECT_EQ(album.getNoFavPhotosInAlbum(), favourites);
        EXPECT_EQ(strip().m_LstCtrlFavPhotos->getTotalCount(), favourites);

        G& gallery = *G::sharedGalleryController();
        const int p = listedIndex(gallery, G::kPhotos, demoCategoryOf(G::kPhotos), QStringLiteral("blobs.jpg"));
        ASSERT_GE(p, 0);
        view->select(nullptr, false);
        doubleClickCell(gallery.dlgGallery()->thumbList()->getThumbnailMatrix(), p);
        const CPaintPhoto* photo = AppTestSupport::photoShowing(page, QStringLiteral("blobs.jpg"));
        ASSERT_TRUE(photo);
        doubleClick(*photo);
        EXPECT_EQ(album.getNoFavPhotosInAlbum(), favourites + 1);
    });
    ASSERT_TRUE(ran);
}

// A text typed in the Text box and ended with Return leaves an empty next line behind,
// which draws nothing: it leaves the page once its editing ends, when Tab selects another
// object, as one step of Edit > Undo; brought back, it leaves when another page comes to
// the front.
TEST(FoliantoPages, ATextLeftWithoutWordingLeavesThePage)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = AppTestSupport::runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_TRUE(view);
        FOLDocument& page = *view->folDocument();
        const auto texts = [&] {
            QStringList words;
            for (const auto& object : page.getObjects())
                if (const auto* text = dynamic_cast<const CPaintText*>(object.get()))
                    words << QString::fromStdString(text->getTextString().value_or(std::string()));
            return words;
        };
        const QStringList before = texts();
        view->select(nullptr, false);
        ASSERT_TRUE(choose(controller, "onTextMenuClick:"));
        auto* box = G::sharedGalleryController()->otlTextBox()->findChild<FOLDlgText*>();
        ASSERT_TRUE(box);
        QTest::keyClicks(box->otlEditText(), QStringLiteral("Hi"));
        QTest::keyClick(box->otlEditText(), Qt::Key_Return);
        ASSERT_EQ(texts(), before + QStringList({"Hi", ""}));

        // The page window takes the keys again, as after a click on its title.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(texts(), before + QStringList{"Hi"});
        ASSERT_TRUE(choose(controller, "undoClicked:"));
        EXPECT_EQ(texts(), before + QStringList({"Hi", ""}));

        ASSERT_TRUE(choose(controller, "viewNextPage:"));
        ASSERT_NE(controller.getActiveDoc(), &page);
        FOLDrawView* next = AppTestSupport::frontView(controller);
        ASSERT_TRUE(next);
        EXPECT_EQ(texts(), before + QStringList{"Hi"});
        EXPECT_TRUE(page.isDocumentEdited());

        // A text of spaces only shows nothing either: it leaves as an empty one does.
        FOLDocument& other = *next->folDocument();
        const auto count = [&] {
            return std::count_if(other.getObjects().begin(), other.getObjects().end(),
                                 [](const auto& o) { return dynamic_cast<const CPaintText*>(o.get()) != nullptr; });
        };
        const auto textsBefore = count();
        next->select(nullptr, false);
        ASSERT_TRUE(choose(controller, "onTextMenuClick:"));
        QTest::keyClicks(box->otlEditText(), QStringLiteral("   "));
        QTest::keyClick(box->otlEditText(), Qt::Key_Return);
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(count(), textsBefore);
    });
    ASSERT_TRUE(ran);
}

} // namespace
