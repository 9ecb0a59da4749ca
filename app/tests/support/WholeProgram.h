#pragma once
// Pieces the whole-program tests share: the program's run, the page in front, and an order
// of one album.
#include "support/AppTestSupport.h"

#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLExportRequester.h"
#include "FOLProgramWindows.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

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

} // namespace AppTestSupport
