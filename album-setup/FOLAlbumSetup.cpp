#include "FOLAlbumSetup.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CDlgOpenAlbum.h"
#include "DlgAlbumPageController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacInfoPanelController.h"
#include "FOLMainWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlUnarchiver.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace {

// The wizard's run for a new album, the page strip emptied first: the storyboard when it
// made one, else null.
FOLStoryBoardController* runWizardForNewAlbum(FOLController& controller, DlgAlbumPageController& wizard)
{
    FOLStoryBoardController* storyBoard = FOLStoryBoardController::sharedStoryBoardController();
    storyBoard->setController(&controller);
    // The strip lets go of the last album's folder first: the new album may replace an
    // untitled one there, and the strip's cache writes would land in it while it goes.
    storyBoard->m_LstCtrlAlbumPages->clearAndWaitForWrites();
    wizard.intialDisplayedView();
    if (!wizard.runModal() || !controller.albumData())
        return nullptr;
    return storyBoard;
}

// The new album the wizard made opens at its first page and fills the page strip.
void openCreatedAlbum(FOLController& controller, FOLStoryBoardController& storyBoard)
{
    CAlbumManager& album = *controller.albumData();
    controller.m_blIsNew = true;
    controller.m_nCurrentAlbIdx = album.getNoOfAlbumPages();
    if (album.getNoOfAlbumPages() > 0)
        controller.openPage(0);
    else
        // An album of a size the user defined starts without pages: its first page is made now.
        controller.makeFirstPage();
    if (controller.albumData())
        storyBoard.fillFromAlbum(*controller.albumData());
}

} // namespace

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
        controller.closeAlbum(true);
        if (!controller.m_blShouldClosealbum)
            return;
    }
    if (!controller.m_bSaveAs)
        return;
    controller.m_blModifyPageInfo = false;
    if (FOLStoryBoardController* storyBoard = runWizardForNewAlbum(controller, *wizard))
        openCreatedAlbum(controller, *storyBoard);
}

void FOLShowParentAlbumCommand(FOLController& controller)
{
    // However it ends, the mode and the source album end with this command.
    struct EndMode {
        FOLController& c;
        ~EndMode()
        {
            c.m_parentAlbumMode = false;
            c.setBackupAlbumData(nullptr);
        }
    } endMode{controller};
    if (!controller.m_parentAlbumMode)
        return;
    if (controller.albumData()) {
        controller.closeAlbum(true);
        if (!controller.m_blShouldClosealbum)
            return;
    }
    // Read in parent-album mode, the source album's product goes to the backup records.
    FOLUnarchiver reader;
    const QFileInfo file(controller.m_sBackupProjectPath);
    std::unique_ptr<CAlbumManager> source = file.isFile() ? reader.unarchiveAlbum(file.absoluteFilePath()) : nullptr;
    if (!source) {
        FOLMac_Edtr_Alert::run(nullptr,
                               FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PARENT_ALBUM_UNREADABLE")) + QLatin1Char(' ') +
                                   controller.m_sBackupProjectPath,
                               {QStringLiteral("OK")}, QStringLiteral("Error"));
        return;
    }
    source->setProjPath(file.absolutePath());
    source->setProjName(file.completeBaseName());
    controller.setBackupAlbumData(std::move(source));

    DlgAlbumPageController* wizard = DlgAlbumPageController::sharedInstance();
    wizard->setController(&controller);
    controller.m_blModifyPageInfo = false;
    controller.m_nCurrentAlbIdx = 0;
    FOLStoryBoardController* storyBoard = runWizardForNewAlbum(controller, *wizard);
    if (!storyBoard)
        return;
    CAlbumSetupState::sharedInstance().m_blUserDefined = CAlbumConfigData::sharedInstance().GetProductMode() == 5;
    controller.m_parentAlbumMode = false;
    openCreatedAlbum(controller, *storyBoard);
}

void FOLPageChangePropertiesCommand(FOLController& controller)
{
    // The view shows and changes the open album through the page in front.
    if (!controller.albumData() || !controller.getActiveDoc())
        return;
    DlgAlbumPageController* wizard = DlgAlbumPageController::sharedInstance();
    wizard->setController(&controller);
    controller.m_blModifyPageInfo = true;
    wizard->runModal();
    // However the window closed, the mode ends with it.
    controller.m_blModifyPageInfo = false;
}

namespace {

// File > Open runs the open-album window once the open album has closed.
class OpenAlbumDialogs : public FOLAlbumDialogsRole {
public:
    void runOpenAlbumDialog() override
    {
        FOLController* controller = FOLController::sharedController();
        if (!controller)
            return;
        FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->clear();
        CDlgOpenAlbum* dialog = CDlgOpenAlbum::sharedDlgOpenAlbum();
        dialog->setController(controller);
        dialog->runModal();
    }
};

} // namespace

void FOLImportPagesCommand(FOLController& controller)
{
    std::string error;
    if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier))
        if (FOLDocument* active = controller.getActiveDoc(); active && !active->onFileSave(error))
            return;  // the page's own save has said why
    if (!controller.albumData())
        return;
    controller.m_blImportPages = true;
    CDlgOpenAlbum* dialog = CDlgOpenAlbum::sharedDlgOpenAlbum();
    dialog->setController(&controller);
    dialog->runModal();
    controller.m_blImportPages = false;
    if (FOLDocument* active = controller.getActiveDoc()) {
        const int index = controller.albumData()->getIndex(active);
        const QString path =
            controller.albumData()->getPagePath(index, QString::fromStdString(controller.getPageExt()));
        if (!path.isEmpty() && !active->customSave(path, error))
            FOLMac_Edtr_Alert::run(nullptr, QString::fromStdString(error), {QStringLiteral("OK")},
                                   QStringLiteral("Error"));
        if (QWidget* window = controller.documentController().windowOf(active)) {
            window->raise();
            window->activateWindow();
        }
    }
}

void FOLInstallAlbumSetup(FOLMainWindows& windows)
{
    FOLMacInfoPanelController* sizePanel = FOLMacInfoPanelController::sharedInfoPanelController();
    windows.registerPanel(FOLPanel::SizePanel, sizePanel);
    windows.roles().setInfoPanel(sizePanel);
    windows.menus().registerCommand("onViewInfoWindowONOFF:", [sizePanel](QAction*) { sizePanel->toggle(); });
    static OpenAlbumDialogs openAlbum;
    windows.roles().setAlbumDialogs(&openAlbum);
    windows.menus().registerCommand("onOpenAlbumMenuClick:", [&windows](QAction*) { windows.onOpenAlbumClick(); });
    windows.menus().registerCommand("importPages:", [](QAction*) {
        if (FOLController* controller = FOLController::sharedController())
            FOLImportPagesCommand(*controller);
    });
    FOLStoryBoardController* storyBoard = FOLStoryBoardController::sharedStoryBoardController();
    windows.registerPanel(FOLPanel::Storyboard, storyBoard);
    windows.roles().setStoryBoard(storyBoard);
    windows.roles().setDragSource(FOLDragSource::Favourites, storyBoard->favouritesDragSource());
    // Until an album opens the strip's tabs have nothing to show.
    if (FOLController* controller = FOLController::sharedController(); !controller || !controller->albumData())
        for (QPushButton* tab : {storyBoard->m_THUMB_BTN_ALBUM, storyBoard->m_THUMB_BTN_FAVORITE})
            tab->setEnabled(false);
    // Page > Delete Page deletes the page selected in the strip, as its own delete does.
    windows.menus().registerCommand(
        "deletePage:", [storyBoard](QAction*) { storyBoard->onMenuDelClk(); },
        [storyBoard](const FOLMenuState& state) {
            // The strip deletes the cell chosen in the strip it shows: without one the
            // command would do nothing, so it is grey. Crop mode keeps the page as it is,
            // whichever strip is shown.
            if (state.hasDocument && state.editMode == 1)
                return FOLMenuAnswer{false, std::nullopt};
            if (storyBoard->m_nMode != 1)
                return FOLMenuAnswer{storyBoard->m_LstCtrlFavPhotos->getNextSelectedItem(-1) >= 0, std::nullopt};
            FOLMenuState s = state;
            s.storyboardSelectedIndex = storyBoard->m_LstCtrlAlbumPages->getNextSelectedItem(-1);
            if (s.storyboardSelectedIndex < 0)
                return FOLMenuAnswer{false, std::nullopt};
            return FOLValidateMenuItem("deletePage:", s);
        });
    DlgAlbumPageController* pageDialog = DlgAlbumPageController::sharedInstance();
    pageDialog->setOpenAlbumCommand([&windows] { windows.onOpenAlbumClick(); });
    // The dialog serves these windows and their controller, and goes with them: kept past
    // its application, its fields would be drawn with that application's fonts, gone.
    QObject::connect(&windows, &QObject::destroyed, pageDialog, [pageDialog] { delete pageDialog; });
    windows.menus().registerCommand("onPageChangeProperties:", [](QAction*) {
        if (FOLController* controller = FOLController::sharedController())
            FOLPageChangePropertiesCommand(*controller);
    });
    windows.menus().registerCommand("newDocument:", [](QAction*) {
        if (FOLController* controller = FOLController::sharedController())
            FOLNewAlbumCommand(*controller);
    });
    // The windows are made before their controller starts: the end of start-up's command is
    // given to it once it runs (before its first queued call).
    const auto attach = [] {
        if (FOLController* controller = FOLController::sharedController()) {
            controller->setNewAlbumCommand([controller] { FOLNewAlbumCommand(*controller); });
            controller->setParentAlbumCommand([controller] { FOLShowParentAlbumCommand(*controller); });
        }
    };
    if (FOLController::sharedController())
        attach();
    else
        QTimer::singleShot(0, attach);
}
