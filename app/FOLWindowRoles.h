#pragma once
#include "CApplicationContext.h"
#include "FOLDragSources.h"
#include "FOLOrderSideRole.h"

#include <QApplication>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

// The application controller reaches the windows above it (toolbar, storyboard, gallery
// and template panels, effects box, page windows) only through these roles, which each
// window registers when it exists. A role nobody registered answers as a missing
// controller does: its window is not moved, its buttons are not set, its commands do
// nothing.

// The tool windows the layout moves.
enum class FOLPanel {
    Backdrop,      // the grey backdrop behind everything (its area below the menu bar)
    Toolbar,
    Storyboard,
    Gallery,       // the small gallery panel
    BigGallery,
    Template,      // the small template panel
    BigTemplate,
    EffectsBox,
    DualBackdrop,  // stands in for a missing page of the dual-page view
    SizePanel,     // the album's size and position panel
    Count
};

class CPaintObj;
class FOLDocument;

// The toolbar's buttons the layout sets.
enum class FOLToolbarButton { ShowHideGallery, ShowHideStoryBoard, ShowHideTemplateBox, ActualSize, FullScreen, LockUnlock };

class FOLToolbarRole {
public:
    virtual ~FOLToolbarRole() = default;
    virtual bool viewModeSelected() const = 0;  // the dual-page view is selected
    virtual bool buttonState(FOLToolbarButton button) const = 0;
    virtual void setButtonState(FOLToolbarButton button, bool on) = 0;
    // Lays the current page's pair out again (switchOnToDualPageMode).
    virtual void switchOnToDualPageMode() = 0;
    // Back to single pages without laying anything out (switchOfDualPageMode).
    virtual void leaveDualPageMode() {}
    // While a photo is cropped only the zoom buttons work; afterwards the buttons come
    // back, but for the gallery and template switches beside the big gallery window and
    // the album and output commands in full screen.
    virtual void setCropMode(bool cropping, bool bigGallery, bool fullScreen) {}
    // The windows that run the buttons' commands are going: the toolbar may outlive them.
    virtual void commandsGone() {}
    // The export and order dialog closed: the pending-order button follows the pending
    // orders again.
    virtual void orderDialogClosed() {}
    // The information bar shows or hides as the preference "Showinfobar" says now.
    virtual void showInfobar() {}
    // An object became the selected one (its lock, the clipboard buttons); the selection was left.
    virtual void setValue(CPaintObj* object) {}
    virtual void deselect() {}
    // The album closed: the switches that work on a page go off and grey.
    virtual void albumClosed() {}
    // Each command button enabled as its command's rules say now.
    virtual void refreshFromCommands() {}
};

// A window whose title names the open album and its description (each page window does).
// Save As renames the album under open windows, and the page properties change its
// description; every top-level window with this role then titles itself afresh.
class FOLAlbumTitleRole {
public:
    virtual ~FOLAlbumTitleRole() = default;
    virtual void albumTitleChanged() = 0;
};

inline void FOLRetitleAlbumWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* titled = dynamic_cast<FOLAlbumTitleRole*>(window))
            titled->albumTitleChanged();
}

// The open album's page windows.
class FOLPageWindowsRole {
public:
    virtual ~FOLPageWindowsRole() = default;
    // The current page document's window; when there is none and exactly one page is
    // loaded, that of page 0; null otherwise.
    virtual QWidget* currentPageWindow() = 0;
    virtual int currentEditMode() const = 0;  // 0 without a current page
    virtual int pageCount() const = 0;
    virtual int currentAlbumIndex() const = 0;
    // The window of a loaded page; null when the page is not loaded.
    virtual QWidget* loadedPageWindow(int index) = 0;
    // Opens a page as a page document for the dual-page view and answers the current
    // document's window afterwards (getDocPointerForDualPages).
    virtual QWidget* openPageForDualView(int index) = 0;
    virtual void zoomToFit(QWidget* pageWindow) = 0;
    virtual void updateFrame(QWidget* pageWindow) = 0;
};

// The gallery's remove-texture, remove-mask and remove-border buttons, each in the small
// panel and the big window; none: the button keeps its state.
struct FOLRemoveButtons {
    std::optional<bool> texture;
    std::optional<bool> mask;
    std::optional<bool> border;
};

// What the layout asks of the gallery and template controllers and of the storyboard.
class FOLLibraryPanelsRole {
public:
    virtual ~FOLLibraryPanelsRole() = default;
    virtual void setBigGalleryButtonEnabled(bool enabled) = 0;
    virtual void setDualPageIndex(int index) = 0;  // the gallery's setPgIndex
    virtual void refreshStoryBoard() = 0;
    virtual void setSmallTemplateMode() = 0;       // m_iTmpGallery := 0
    virtual int viewMode() const = 0;               // m_nViewMode
    virtual void showBigGallery(bool big) = 0;      // onShowBigGallery: / onShowSmallGallery:
    virtual void showBigTemplate(bool big) = 0;     // onShowBigTemplate: / onShowSmallTemplate:
    // The canvas sets the gallery's remove buttons (setButtonStates).
    virtual void setRemoveButtons(const FOLRemoveButtons& buttons) {}
    // The template panel's page position: -1 the left page, 0 both, 1 the right page.
    virtual int templatePagePosition() const { return 0; }
};

// The album commands' dialogs, which the windows that own them register: the open-album
// dialog, the slideshow player and generator, and the import of content packages. Until
// one is registered its menu items stay disabled.
class FOLAlbumDialogsRole {
public:
    virtual ~FOLAlbumDialogsRole() = default;
    virtual void runOpenAlbumDialog() = 0;        // CDlgOpenAlbum runModal
    virtual void runSlideShowPlayer() {}          // CDlgSlideShowPlay
    virtual void runImportTemplateDialog() {}     // ImportTemplateDlgController
};

// The e-mail dialog for pages (the page document's onEmailImage): a new dialog for the
// current page, run modally until its window closes. Its menu item stays disabled until
// one is registered.
class FOLEmailDialogRole {
public:
    virtual ~FOLEmailDialogRole() = default;
    virtual void runEmailPagesDialog() = 0;
};

// The slideshow generator dialog (CDlgSlideShow): a new dialog each time, run modally until
// its window closes.
class FOLSlideShowDialogRole {
public:
    virtual ~FOLSlideShowDialogRole() = default;
    virtual void runSlideShowDialog() = 0;
};

// The gallery panel as the canvas, the used-file marks and the page selection reach it.
class FOLGalleryRole {
public:
    virtual ~FOLGalleryRole() = default;
    // The gallery content view's own key equivalents; true when one was taken.
    virtual bool performKeyEquivalent(int macKeyCode, unsigned long flags) = 0;
    // The small gallery's item count (nListCount).
    virtual int itemCount() const = 0;
    // The file of an item of the big gallery window's list (big) or of the small panel's.
    virtual QString itemText(bool big, int index) const = 0;
    // The item's border mark (width in pixels).
    virtual void setBorderColor(bool big, int index, const QColor& colour, unsigned size) = 0;
    // An object became the selected one; the selection was left.
    virtual void setValue(CPaintObj* object) {}
    virtual void deselect() {}
    // The photo editor is back with the files of the selected thumbnails: the visible
    // gallery makes their thumbnails again.
    virtual void refreshSelectedItems() {}
    // The visible gallery lists its selected category's folder again (the viewer or an
    // editor may have added files); false, with nothing done, without such a category.
    virtual bool reloadCategoryFolder() { return false; }
    // The galleries' library kind becomes again that of the library chosen last
    // ("Last Library"); without a stored choice it stays.
    virtual void restoreLastLibrary() {}
    // The page entered or left crop mode (its keys, its menu, its closing, or the gallery's
    // own crop button): the other windows follow as the crop button switches them.
    virtual void cropModeChanged(bool cropping) {}
    // The album closed: no page number any more.
    virtual void albumClosed() {}
    // The album's page count changed: the page label counts the pages there are now.
    virtual void pageCountChanged() {}
    // The effects box came or went, by whatever means: the Effects button follows it.
    virtual void effectsBoxShown(bool shown) {}
    // The previous (step -1) or next (step 1) page, or spread in the dual view, as the
    // panel's "<" and ">" go.
    virtual void navigatePages(int step) {}
};

// The storyboard as the canvas reaches it.
class FOLStoryBoardRole {
public:
    virtual ~FOLStoryBoardRole() = default;
    // The storyboard content view's own key equivalents; true when one was taken.
    virtual bool performKeyEquivalent(int macKeyCode, unsigned long flags) = 0;
    // The page strip shows the page file at index again and marks it as the open page.
    virtual void refreshStoryBoardPage(const QString& path, int index, bool bMakeNewThumb) {}
    // Every page thumbnail drawn again from its file, with its border.
    virtual void refreshPages() {}
    // The open album's pages now live in another folder (Save As): the page strip lets go
    // of the old folder, its thumbnail writes there ended, and shows the new files.
    virtual void albumFolderChanged() {}
    // An album opened by its file: the page strip shows its pages, the open one marked.
    virtual void albumOpened() {}
    // The album closed: its pages and favourites leave the strips.
    virtual void albumClosed() {}
    // The border of one page in the page strip (the open page's is red).
    virtual void setPageBorder(int index, const QColor& colour, unsigned size) {}
    // The page at index came to the front: its cell is the strip's chosen one, as a click on
    // it would leave it, and marked as the open page.
    virtual void pageInFront(int index) {}
    // The favourites strip: a photo appended at its end, or every item drawn again.
    virtual void addFavourite(const QString& path) {}
    virtual void refreshFavourites() {}
    // The favourites strip empties (the album's favourites are then added again).
    virtual void clearFavourites() {}
    // A saved page's thumbnail for the page strip's cache (onUpdateprjCatalog), with the
    // album facts the strip is told first.
    virtual void onUpdateprjCatalog(const catalogdata_type& record, bool templateMode) {}
    // The favourites button's border: shown while the favourites strip has items, taken
    // away when the album closes.
    virtual void setFavouritesBorder(bool border) {}
    // The album's page count changed: the page labels follow it.
    virtual void albumFactsChanged() {}
    // The page's look changed in its window and is not saved (a template laid out on it):
    // its strip cell shows the page as it is now until the page is saved or closed.
    virtual void showUnsavedPage(const FOLDocument& page) {}
    // The page changed again (an undo or a redo): a cell that shows its unsaved look takes
    // it anew, and shows its file again once the page is back as saved.
    virtual void unsavedPageChanged(const FOLDocument& page) {}
};

// The template panel in use (the big template window or the small panel) as the gallery
// reaches it: its flip-composition button follows what the gallery puts on the page.
class FOLTemplatePanelRole {
public:
    virtual ~FOLTemplatePanelRole() = default;
    virtual void setFlipTemplatesEnabled(bool enabled) = 0;
    // Where templates and fills go on a spread: -1 the left page, 0 both, 1 the right page.
    virtual int pagePosition() const { return 0; }
    // A page document was opened or made: the buttons that work on a page follow it.
    virtual void pageOpened(FOLDocument& page) {}
    // The album closed: the buttons that work on a page go grey.
    virtual void albumClosed() {}
    // The pixel-quality indicator: 0 no photo selected, 1 best to 5 worst.
    virtual void showQualityLevel(int level) {}
    // The tab shown in the small panel and in the big template window, which the menu
    // rules read: 0 favourites, 1 templates.
    virtual int templateMode() const { return 0; }
    virtual int bigTemplateMode() const { return 0; }
    // The template lists' used marks: the small panel's item count, whether the big
    // template window's list is the one in use (and whether it exists), the file of an item
    // of the big list (big) or of the small one, and that item's border.
    virtual int templateItemCount() const { return 0; }
    virtual bool bigTemplateListInUse() const { return false; }
    virtual bool hasBigTemplateList() const { return false; }
    virtual QString templateItemText(bool big, int index) const { return {}; }
    virtual void setTemplateBorderColor(bool big, int index, const QColor& colour, unsigned size) {}
};

// The size and position panel as the page canvas and the View menu reach it.
class FOLInfoPanelRole {
public:
    virtual ~FOLInfoPanelRole() = default;
    virtual bool isInfoPanelOpen() const = 0;
    // Shows a guide line's point (0, 0: the selection or the current guide line again).
    virtual void showPointInInfoPanel(float x, float y) = 0;
    virtual void refreshInfoPanel() = 0;
    virtual void toggle() = 0;
    // Its fields and buttons on or off; its four fields showing zero; hidden (closed).
    virtual void enableControls(bool enable) {}
    virtual void setEditToZero() {}
    virtual void onCancel() {}
    // Its switch that keeps the proportions is on.
    virtual bool getProportionCheck() const { return false; }
    // Placed again on the storyboard's corner, clear of the effects box (setControlPosition).
    virtual void placeOnTheStoryboard() {}
    // The album closed: nothing left to show or change.
    virtual void albumClosed() {}
};

class I_UI_Object_Info_Updater;

// The effects box's side of a selection: an object selected or deselected hands its effect
// flags here, and a text block has the box reset and disabled.
class FOLEffectsBoxRole {
public:
    virtual ~FOLEffectsBoxRole() = default;
    virtual void On_Object_Enter(const I_UI_Object_Info_Updater& updater, CPaintObj* object) = 0;
    virtual void On_Object_Leave(const I_UI_Object_Info_Updater& updater, CPaintObj* object) = 0;
    virtual void deselect() = 0;
    // The gallery's effects switch: shows or hides the box; answers its new visibility.
    virtual bool toggleEffectsWindow() = 0;
    // The box's effect windows on or off together (enableChildWindows).
    virtual void setChildWindowsEnabled(bool enabled) {}
};

class FOLWindowRoles {
public:
    void setWindow(FOLPanel panel, QWidget* window) { m_windows[size_t(panel)] = window; }
    QWidget* window(FOLPanel panel) const { return m_windows[size_t(panel)]; }
    // The window exists and is on screen now.
    bool isOnScreen(FOLPanel panel) const
    {
        QWidget* w = window(panel);
        return w && w->isVisible();
    }

    void setToolbar(FOLToolbarRole* toolbar) { m_toolbar = toolbar; }
    FOLToolbarRole* toolbar() const { return m_toolbar; }
    void setPageWindows(FOLPageWindowsRole* pages) { m_pages = pages; }
    FOLPageWindowsRole* pageWindows() const { return m_pages; }
    void setLibraryPanels(FOLLibraryPanelsRole* panels) { m_libraries = panels; }
    FOLLibraryPanelsRole* libraryPanels() const { return m_libraries; }
    void setAlbumDialogs(FOLAlbumDialogsRole* dialogs) { m_albumDialogs = dialogs; }
    FOLAlbumDialogsRole* albumDialogs() const { return m_albumDialogs; }
    void setEmailDialog(FOLEmailDialogRole* dialog) { m_emailDialog = dialog; }
    FOLEmailDialogRole* emailDialog() const { return m_emailDialog; }
    void setOrderSide(FOLOrderSideRole* orderSide) { m_orderSide = orderSide; }
    FOLOrderSideRole* orderSide() const { return m_orderSide; }
    void setDragSource(FOLDragSource source, FOLThumbListRole* list) { m_dragSources[size_t(source)] = list; }
    FOLThumbListRole* dragSource(FOLDragSource source) const { return m_dragSources[size_t(source)]; }
    void setSlideShowDialog(FOLSlideShowDialogRole* dialog) { m_slideShowDialog = dialog; }
    FOLSlideShowDialogRole* slideShowDialog() const { return m_slideShowDialog; }
    void setGallery(FOLGalleryRole* gallery) { m_gallery = gallery; }
    FOLGalleryRole* gallery() const { return m_gallery; }
    void setStoryBoard(FOLStoryBoardRole* storyBoard) { m_storyBoard = storyBoard; }
    FOLStoryBoardRole* storyBoard() const { return m_storyBoard; }
    void setTemplatePanel(FOLTemplatePanelRole* panel) { m_templatePanel = panel; }
    FOLTemplatePanelRole* templatePanel() const { return m_templatePanel; }
    void setEffectsBox(FOLEffectsBoxRole* box) { m_effectsBox = box; }
    FOLEffectsBoxRole* effectsBox() const { return m_effectsBox; }
    void setInfoPanel(FOLInfoPanelRole* panel) { m_infoPanel = panel; }
    FOLInfoPanelRole* infoPanel() const { return m_infoPanel; }

private:
    std::array<QPointer<QWidget>, size_t(FOLPanel::Count)> m_windows;
    FOLToolbarRole* m_toolbar = nullptr;
    FOLPageWindowsRole* m_pages = nullptr;
    FOLLibraryPanelsRole* m_libraries = nullptr;
    FOLAlbumDialogsRole* m_albumDialogs = nullptr;
    FOLEmailDialogRole* m_emailDialog = nullptr;
    FOLOrderSideRole* m_orderSide = nullptr;
    FOLSlideShowDialogRole* m_slideShowDialog = nullptr;
    std::array<FOLThumbListRole*, size_t(FOLDragSource::Count)> m_dragSources{};
    FOLGalleryRole* m_gallery = nullptr;
    FOLStoryBoardRole* m_storyBoard = nullptr;
    FOLEffectsBoxRole* m_effectsBox = nullptr;
    FOLTemplatePanelRole* m_templatePanel = nullptr;
    FOLInfoPanelRole* m_infoPanel = nullptr;
};
