#pragma once
#include "FOLFrameWatch.h"
#include "FOLLayoutFlags.h"
#include "FOLScreenGeometry.h"
#include "FOLWindowRoles.h"

#include <QHash>

#include <optional>
#include <utility>

// The tiling of the album designer's windows over the main screen: the backdrop, the
// toolbar along the top, the storyboard under it, the gallery panel along the bottom, a
// panel on the left and the page window (or two, in the dual-page view) in the rest; the
// full-screen layout; and the panel toggles that move only the windows next to a panel.
// Nothing is stored: every frame is computed from the screen and the panels' own sizes.
// A window that the window manager frames after it was placed has the normal arrangement
// made again, measured with its frame.
class FOLWindowLayout {
public:
    FOLWindowLayout(FOLWindowRoles& roles, FOLLayoutFlags& flags)
        : m_roles(roles), m_flags(flags), m_frames([this] { onFramed(); })
    {
    }

    // The panel and full-screen flags, owned by the application controller.
    FOLLayoutFlags& flags() { return m_flags; }

    FOLScreenRect m_rcStoryboardRect;
    int m_nDualLeftIndex = -1;
    int m_nDualRightIndex = -1;

    // The main screen's visible frame: the available area below the backdrop's menu bar
    // (which stands for the system's).
    FOLScreenRect visibleFrame() const;
    // The backdrop's frame: its area below the menu bar.
    FOLScreenRect backdropFrame() const;
    void setBackdropFrame(const FOLScreenRect& frame, bool display);

    // The area left for page windows; outside full-screen mode it never reaches above the
    // menu bar, the toolbar or the storyboard, which would hide the pages' title bars.
    FOLScreenRect getClientRect() const;
    // The two halves of the dual-page view in a client rectangle: each trunc(width) / 2
    // wide in whole points, the right one starting that far from the left edge.
    static std::pair<FOLScreenRect, FOLScreenRect> dualHalves(const FOLScreenRect& client);
    void reArrangeWindows();
    // The size and position panel shown or put away: the storyboard's end makes room for it
    // or takes the room back, and the page keeps the zoom the user chose.
    void sizePanelShownOrHidden();
    // Gives the current page's window, about to show, the client rectangle, so that it never
    // stands where the window manager puts a new window, at its own size; the arrangement that
    // follows does the rest.
    void placePageWindowBeforeShow(QWidget* page);
    void arrangeWindowsAsDualPage(int left, int right);
    void fullScreenModeOn();
    void fullScreenModeOff();

    // Panel toggles.
    void onViewShowGallery();
    void onViewShowTemplates();
    void onViewShowStoryBoard();
    void showHideGallery();
    void showHideTemplate();
    void showHideStoryboard();
    void onMinMaxGallery();
    void onMinMaxTempGallery();

    // The page window of an album index for the dual-page view: loaded, or opened now;
    // null when the index is outside the album or the page does not open.
    QWidget* dualPageWindow(int index) const;
    // The pair's page at `index` if its window is loaded; opens none.
    QWidget* loadedDualPage(int index) const;

private:
    QWidget* window(FOLPanel panel) const { return m_roles.window(panel); }
    bool onScreen(FOLPanel panel) const { return m_roles.isOnScreen(panel); }
    // A panel's own height or width as the layout keeps it: the size it had before the window
    // manager's maximise button took the screen, and never more than the layout allows it
    // (see bounded).
    double height(FOLPanel panel) const { return bounded(panel).height; }
    double width(FOLPanel panel) const { return bounded(panel).width; }
    // The panel's frame with its own size as above.
    FOLScreenRect bounded(FOLPanel panel) const;
    void setButton(FOLToolbarButton button, bool on);
    bool dualView() const;
    QWidget* currentPage() const;
    int editMode() const;
    // The area the toggles measure against: the backdrop, or the whole screen in full-screen mode.
    FOLScreenRect toggleArea() const;
    // The left panel: the template panel if on screen, else the big template window if on screen.
    QWidget* leftPanel() const;
    // The panel the pages stand beside on the left (Count for none), the big template window
    // while it stands in for the small panel.
    FOLPanel pagesLeftPanel() const;
    // The two windows of the dual-page view (the dual backdrop where a page is missing).
    std::pair<QWidget*, QWidget*> dualPairWindows() const;
    std::pair<FOLScreenRect, FOLScreenRect> dualPairFrames() const;
    void placeDualPair(const FOLScreenRect& frame, double w2);
    void bringToFront(QWidget* w, bool key = false);
    // The effects box at the screen's right edge on the gallery panel (of that height), or over
    // the storyboard's end where beside the page it would leave the page too little room.
    void placeEffectsBox(const FOLScreenRect& screen, double galleryHeight, double toolbarHeight);
    // Places a window and watches it for a late frame.
    void setFrame(QWidget* w, const FOLScreenRect& frame, bool display = true);
    // The frame moved and cut to lie on the screen: the available area, or the whole screen
    // in full-screen mode.
    FOLScreenRect keptOnScreen(const QWidget* w, FOLScreenRect frame, const std::optional<QMargins>& decorations) const;
    // A page frame trimmed to the bottom of the bars above the pages.
    FOLScreenRect belowTheBars(FOLScreenRect frame) const;
    void onFramed();
    // The pages and the toolbar over the whole screen, beside the panels the user brought back
    // meanwhile. As full screen begins (`entering`) the panels do not count, and a dual pair
    // whose windows are not on the screen is paired again first.
    void placeFullScreen(bool entering);
    // The panels on screen in full screen raised over the pages just brought forward.
    void raisePanelsOverPages();
    // The size and position panel, when shown, on the storyboard's corner again, the
    // storyboard ending where it begins.
    void placeSizePanel();
    // The current page's window is shown and is neither of the dual-page pair's.
    bool currentPageOutsidePair() const;
    // The windows laid out again around an open effects box, outside full screen.
    void followEffectsBox();

    FOLWindowRoles& m_roles;
    FOLLayoutFlags& m_flags;
    // A page window opened for the layout becomes key, which asks for the layout again.
    bool m_bLayingOut = false;
    bool m_bKeepZoom = false;
    // The effects box's own width and height while it lies, lower, over the storyboard.
    std::optional<std::pair<double, double>> m_effectsBoxOwnSize;
    // The size each window had when the layout last placed it: what a maximised window goes
    // back to.
    QHash<const QWidget*, std::pair<double, double>> m_placedSizes;
    // The decorations each window showed when the layout last placed it outside a maximise.
    QHash<const QWidget*, QMargins> m_normalDecorations;
    // The full-screen layout is being made (before its flag is set).
    bool m_bPlacingFullScreen = false;
    FOLFrameWatch m_frames;
};
