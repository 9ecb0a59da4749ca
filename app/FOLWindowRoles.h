#pragma once
#include <QPointer>
#include <QWidget>

#include <array>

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

// The toolbar's buttons the layout sets.
enum class FOLToolbarButton { ShowHideGallery, ShowHideStoryBoard, ShowHideTemplateBox, ActualSize, FullScreen };

class FOLToolbarRole {
public:
    virtual ~FOLToolbarRole() = default;
    virtual bool viewModeSelected() const = 0;  // the dual-page view is selected
    virtual bool buttonState(FOLToolbarButton button) const = 0;
    virtual void setButtonState(FOLToolbarButton button, bool on) = 0;
    // Lays the current page's pair out again (switchOnToDualPageMode).
    virtual void switchOnToDualPageMode() = 0;
};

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
};

class CPaintObj;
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
    void setEffectsBox(FOLEffectsBoxRole* box) { m_effectsBox = box; }
    FOLEffectsBoxRole* effectsBox() const { return m_effectsBox; }

private:
    std::array<QPointer<QWidget>, size_t(FOLPanel::Count)> m_windows;
    FOLToolbarRole* m_toolbar = nullptr;
    FOLPageWindowsRole* m_pages = nullptr;
    FOLLibraryPanelsRole* m_libraries = nullptr;
    FOLEffectsBoxRole* m_effectsBox = nullptr;
};
