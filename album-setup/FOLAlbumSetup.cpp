#include "FOLAlbumSetup.h"

#include "CAlbumManager.h"
#include "DlgAlbumPageController.h"
#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLMainWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLThumbListCtrl.h"

#include <QTimer>

void FOLNewAlbumCommand(FOLController& controller)
{
    DlgAlbumPageController* wizard = DlgAlbumPageController::sharedInstance();
    wizard->setController(&controller);
    controller.m_bSaveAs = true;
    wizard->hasParentAlbums = false;
    if (controller.m_layoutFlags.m_bFullScreenMode)
        return;
    controller.m_blIsTemplateMode = false;
    if (controller.albumData()) {
        controller.closeAlbum();
        if (!controller.m_blShouldClosealbum)
            return;
    }
    if (!controller.m_bSaveAs)
        return;
    controller.m_blModifyPageInfo = false;
    FOLStoryBoardController* storyBoard = FOLStoryBoardController::sharedStoryBoardController();
    storyBoard->setController(&controller);
    storyBoard->m_LstCtrlAlbumPages->clear();
    wizard->intialDisplayedView();
    if (!wizard->runModal() || !controller.albumData())
        return;
    CAlbumManager& album = *controller.albumData();
    controller.m_blIsNew = true;
    controller.m_nCurrentAlbIdx = album.getNoOfAlbumPages();
    if (album.getNoOfAlbumPages() > 0) {
        controller.openPage(0);
    } else {
        // An album of a size the user defined starts without pages: its first page is made now.
        controller.m_nCurrentAlbIdx = 0;
        controller.documentController().newDocument();
    }
    if (controller.albumData())
        storyBoard->fillFromAlbum(*controller.albumData());
}

void FOLInstallAlbumSetup(FOLMainWindows& windows)
{
    FOLStoryBoardController* storyBoard = FOLStoryBoardController::sharedStoryBoardController();
    windows.registerPanel(FOLPanel::Storyboard, storyBoard);
    windows.roles().setStoryBoard(storyBoard);
    DlgAlbumPageController::sharedInstance()->setOpenAlbumCommand([&windows] { windows.onOpenAlbumClick(); });
    windows.menus().registerCommand("newDocument:", [](QAction*) {
        if (FOLController* controller = FOLController::sharedController())
            FOLNewAlbumCommand(*controller);
    });
    // The windows are made before their controller starts: the end of start-up's command is
    // given to it once it runs (before its first queued call).
    const auto attach = [] {
        if (FOLController* controller = FOLController::sharedController())
            controller->setNewAlbumCommand([controller] { FOLNewAlbumCommand(*controller); });
    };
    if (FOLController::sharedController())
        attach();
    else
        QTimer::singleShot(0, attach);
}
