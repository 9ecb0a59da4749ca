// The controller's edit, alignment and view commands, which go to the active page's canvas,
// the canvas's own items of the menu bar, and the album commands that open dialogs of the
// windows above.
#include "FOLMainWindows.h"

#include "CAppInfo.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"

#include <QAction>

namespace {

// The controller's commands and the canvas command each one sends.
constexpr std::pair<const char*, const char*> kForwarded[] = {
    {"copy:", "onEditCopy:"},
    {"cut:", "onEditCut:"},
    {"paste:", "onEditPaste:"},
    {"onDeleteObjectClick:", "onEditDelete:"},
    {"onObjectLeftAlign:", "onObjectLeftAlign:"},
    {"onObjectTopAlign:", "onObjectTopAlign:"},
    {"onObjectRightAlign:", "onObjectRightAlign:"},
    {"onObjectBottomAlign:", "onObjectBottomAlign:"},
    {"onAlignObCenter:", "onAlignObCenter:"},
    {"onAlignHorCen:", "onAlignHorCen:"},
    {"onAlignVerCen:", "onAlignVerCen:"},
    // The menu item does what the gallery's crop button does.
    {"onCropMenuClk:", "onCrop:"},
};

// Items of the menu bar whose target is the canvas itself: it decides whether they are
// enabled.
constexpr const char* kCanvasItems[] = {
    "CustomMoveFront:", "CustomMoveBack:", "CustomMoveForward:", "CustomMoveBackward:",
    "onObjectSizeSameWidth:", "onObjectSizeSameHeight:", "onObjectSizeSameBoth:",
    "onEqualHorizontalSpace:", "onEqualVerticalSpace:", "onEqualSpacingHorizontalWSafeArea:",
    "onEqualSpacingHorizontalWhSafeArea:", "onEqualSpacingVerticalWSafeArea:", "onEqualSpacingVerticalWhSafeArea:",
    "pgLeft:", "pgRight:", "pgTop:", "pgBottom:", "pgTopLeft:", "pgTopRight:", "pgBottomLeft:", "pgBottomRight:",
    "pgCenterHV:", "onPgLeftCenter:", "onPgRightCenter:", "onPgTopCenter:", "onPgBottomCenter:",
    "onObjectVerticalCenter:", "onObjectHorizontalCenter:", "onAlignMenuWithinSafeArea:",
    "onProByWidth:", "onEditSwapPhotos:", "onObjectResetRotation:",
};

} // namespace

void FOLMainWindows::registerEditCommands()
{
    for (const auto& [selector, command] : kForwarded) {
        const std::string sent = command;
        m_menus.registerCommand(selector, [this, sent](QAction*) {
            if (FOLDocumentView* view = m_controller.activeView())
                view->performCommand(sent);
        });
    }
    // The slideshow is made from the page in front's album; without one the user is told why.
    m_menus.registerCommand("onPrepareSlides:", [this](QAction*) {
        if (!m_controller.tellWhenNoPageInFront("IDS_SLIDESHOW_NO_ALBUM", "IDS_SLIDESHOW_NO_PAGE"))
            return;
        if (FOLDocumentView* view = m_controller.activeView())
            view->performCommand("onPrepareSlides:");
    });
    for (const char* selector : kCanvasItems) {
        const std::string s = selector;
        m_menus.registerCommand(
            selector,
            [this, s](QAction*) {
                if (FOLDocumentView* view = m_controller.activeView())
                    view->performCommand(s);
            },
            [this, s](const FOLMenuState&) {
                FOLDocumentView* view = m_controller.activeView();
                FOLMenuAnswer answer{false, std::nullopt};
                if (view)
                    answer.enabled = view->validateCommand(s, &answer.checked);
                return answer;
            });
    }
}

void FOLMainWindows::onShowTracker()
{
    FOLDocumentView* view = m_controller.activeView();
    if (!m_controller.getActiveDoc())
        return;
    m_controller.m_blShowTracker = !m_controller.m_blShowTracker;
    m_controller.appInfo().setPrefrenceInfo(QStringLiteral("Show Tracker"), m_controller.m_blShowTracker ? 2 : 1);
    if (view)
        view->onUpdate(0, nullptr);
}

void FOLMainWindows::onShowCurCursorPos()
{
    CLastRulerInfo& ruler = m_controller.appInfo().lastRuler();
    ruler.m_bCutCurrentPos = !ruler.m_bCutCurrentPos;
    m_controller.writeProfileInt("Preferences", "Current Cursor Position", ruler.m_bCutCurrentPos ? 1 : 0);
    if (FOLDocumentView* view = m_controller.activeView())
        view->onUpdate(0, nullptr);
}

void FOLMainWindows::onToggleRuler()
{
    if (!m_controller.getActiveDoc())
        return;
    CLastRulerInfo& ruler = m_controller.appInfo().lastRuler();
    ruler.blVisible = !ruler.blVisible;
    redrawPages();
}

void FOLMainWindows::onScaleZeroAtCenter()
{
    if (!m_controller.getActiveDoc())
        return;
    CLastRulerInfo& ruler = m_controller.appInfo().lastRuler();
    ruler.bl0FromCenter = !ruler.bl0FromCenter;
    if (FOLInfoPanelRole* panel = m_roles.infoPanel(); panel && panel->isInfoPanelOpen())
        panel->refreshInfoPanel();
    redrawPages();
}

void FOLMainWindows::redrawPages()
{
    // Every loaded page: its rulers follow the settings, and the grid and guides show or
    // go at once.
    for (const auto& document : m_controller.documentController().documents())
        if (FOLDocumentView* view = document->drawView()) {
            view->redrawRulerMarkers();
            view->onUpdate(0, nullptr);
        }
}

// --- album commands through the dialogs' role ------------------------------------------------------------

void FOLMainWindows::setAlbumDialogs(FOLAlbumDialogsRole* dialogs)
{
    m_roles.setAlbumDialogs(dialogs);
    const char* selectors[] = {"onOpenAlbumMenuClick:", "onSSPlay:", "onImportTemplate:"};
    if (!dialogs) {
        for (const char* s : selectors)
            m_menus.unregisterCommand(s);
        return;
    }
    m_menus.registerCommand("onOpenAlbumMenuClick:", [this](QAction*) { onOpenAlbumClick(); });
    m_menus.registerCommand("onSSPlay:", [this](QAction*) {
        if (FOLAlbumDialogsRole* d = m_roles.albumDialogs())
            d->runSlideShowPlayer();
    });
    m_menus.registerCommand("onImportTemplate:", [this](QAction*) {
        if (FOLAlbumDialogsRole* d = m_roles.albumDialogs())
            d->runImportTemplateDialog();
    });
}

void FOLMainWindows::onOpenAlbumClick()
{
    m_controller.m_bSaveAs = true;
    if (m_controller.m_layoutFlags.m_bFullScreenMode)
        return;
    m_controller.m_blIsTemplateMode = false;
    if (m_controller.albumData()) {
        m_controller.closeAlbum(true);
        if (!m_controller.m_blShouldClosealbum)
            return;
    }
    m_controller.appInfo().setPrefrenceInfo(QStringLiteral("Show GridLine"), 1);
    if (!m_controller.m_bSaveAs)
        return;  // a Save As was cancelled while the album closed
    if (FOLAlbumDialogsRole* d = m_roles.albumDialogs())
        d->runOpenAlbumDialog();
}

void FOLMainWindows::setEmailDialog(FOLEmailDialogRole* dialog)
{
    m_roles.setEmailDialog(dialog);
    if (dialog)
        m_menus.registerCommand("onEmailPagesClick:", [this](QAction*) { onEmailPagesClick(); });
    else
        m_menus.unregisterCommand("onEmailPagesClick:");
}

void FOLMainWindows::onEmailPagesClick()
{
    // The pages are e-mailed from the page in front's album; without one the user is told why.
    FOLEmailDialogRole* d = m_roles.emailDialog();
    if (!d || !m_controller.tellWhenNoPageInFront("IDS_EMAIL_NO_ALBUM", "IDS_EMAIL_NO_PAGE"))
        return;
    m_controller.oFlagEmailPage = true;
    d->runEmailPagesDialog();
    m_controller.oFlagEmailPage = false;
    if (FOLDocumentView* view = m_controller.activeView())
        view->makeKeyWindow();
}
