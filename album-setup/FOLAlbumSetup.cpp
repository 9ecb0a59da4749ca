#include "FOLAlbumSetup.h"

#include "CAlbumManager.h"
#include "DlgAlbumPageController.h"
#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLMainWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLThumbListCtrl.h"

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
    FOLController* controller = FOLController::sharedController();
    if (!controller)
        return;
    DlgAlbumPageController* wizard = DlgAlbumPageController::sharedInstance();
    wizard->setController(controller);
    wizard->setOpenAlbumCommand([&windows] { windows.onOpenAlbumClick(); });
    controller->setNewAlbumCommand([controller] { FOLNewAlbumCommand(*controller); });
    FOLStoryBoardController* storyBoard = FOLStoryBoardController::sharedStoryBoardController();
    storyBoard->setController(controller);
    windows.registerPanel(FOLPanel::Storyboard, storyBoard);
    windows.roles().setStoryBoard(storyBoard);
    windows.menus().registerCommand("newDocument:", [controller](QAction*) { FOLNewAlbumCommand(*controller); });
}
