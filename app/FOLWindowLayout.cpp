#include "FOLWindowLayout.h"

#include "FOLKeyFocus.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
// Page windows get this much more height than the area left for them: the title bar
// the rules count in (21 in the normal arrangement, 22 in the toggles), cut again where a bar
// lies above the pages.
constexpr double kTitleAllowance = 21;
constexpr double kFullScreenAllowance = 22;
// "About half the screen": the least share of the screen's width the page keeps beside the
// effects box before the box moves over the storyboard instead.
constexpr double kPageShareBesideTheBox = 0.45;

double wholeHalf(double width) { return double(static_cast<long long>(std::trunc(width)) / 2); }

// A window whose contents changed has its least size only once its layout has run, which Qt
// posts for later: a window placed by its old least size grows past the place given as that
// runs, out of the screen at its right edge. Its layout runs now, before it is measured.
void takeLeastSize(QWidget* w)
{
    if (QLayout* layout = w ? w->layout() : nullptr)
        layout->activate();
}

// The height of the backdrop's menu bar, which takes the top of the backdrop.
double menuBarHeight(QWidget* backdrop)
{
    auto* main = qobject_cast<QMainWindow*>(backdrop);
    if (!main || !main->menuWidget() || main->menuWidget()->isHidden())
        return 0;
    return main->menuWidget()->sizeHint().height();
}
} // namespace

FOLScreenRect FOLWindowLayout::visibleFrame() const
{
    FOLScreenRect s = FOLMainScreenAvailableFrame();
    s.height -= menuBarHeight(window(FOLPanel::Backdrop));
    return s;
}

FOLScreenRect FOLWindowLayout::backdropFrame() const
{
    QWidget* backdrop = window(FOLPanel::Backdrop);
    if (!backdrop)
        return visibleFrame();
    FOLScreenRect f = FOLWindowFrame(backdrop);
    f.height -= menuBarHeight(backdrop);
    return f;
}

void FOLWindowLayout::setBackdropFrame(const FOLScreenRect& frame, bool display)
{
    QWidget* backdrop = window(FOLPanel::Backdrop);
    if (!backdrop)
        return;
    FOLScreenRect f = frame;
    f.height += menuBarHeight(backdrop);
    setFrame(backdrop, f, display);
}

void FOLWindowLayout::setFrame(QWidget* w, const FOLScreenRect& frame, bool display)
{
    if (!w)
        return;
    // A window the window manager maximised keeps its maximised frame whatever it is asked
    // for: the layout takes it back to the place it allows. The window manager frames it again
    // as before (openbox draws a maximised window without its border), so it is measured with
    // the decorations it had then, not those of the moment, or it would come back larger by
    // them each time.
    std::optional<QMargins> decorations;
    const bool maximised = w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (maximised) {
        w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        if (const auto normal = m_normalDecorations.constFind(w); normal != m_normalDecorations.cend())
            decorations = *normal;
    }
    // The frame the window shows as it is placed, not the estimate a window not yet framed
    // is placed with: the watch then sees the frame come, and a window the window manager
    // leaves without a frame does not differ from its estimate at every event.
    const QMargins placedWith = FOLShownDecorations(w);
    if (!maximised && !placedWith.isNull())
        m_normalDecorations.insert(w, placedWith);
    takeLeastSize(w);
    const FOLScreenRect onScreen = keptOnScreen(w, frame, decorations);
    FOLSetWindowFrame(w, onScreen, display, decorations);
    // A window whose least height follows its width (the effects box, whose buttons scroll
    // sideways only while it is narrow) is held to the least height of its old width: laid out
    // at the new width, it takes the frame asked for.
    if (QLayout* layout = w->layout(); layout && w->isVisible() && FOLWindowFrame(w).height > onScreen.height + 0.5) {
        layout->activate();
        FOLSetWindowFrame(w, onScreen, display, decorations);
    }
    if (!m_placedSizes.contains(w))
        QObject::connect(w, &QObject::destroyed, &m_frames, [this, w] {
            m_placedSizes.remove(w);
            m_normalDecorations.remove(w);
        });
    m_placedSizes.insert(w, {onScreen.width, onScreen.height});
    m_frames.watch(w, placedWith);
}

FOLScreenRect FOLWindowLayout::keptOnScreen(const QWidget* w, FOLScreenRect f, const std::optional<QMargins>& decorations) const
{
    // The available area, or the whole screen for the full-screen layout; a window that cannot
    // be as narrow or as low as asked is moved in by what it takes more, never out of it.
    const FOLScreenRect a = m_flags.m_bFullScreenMode || m_bPlacingFullScreen ? FOLMainScreenFrame() : FOLMainScreenAvailableFrame();
    if (a.width <= 0 || a.height <= 0)
        return f;
    const QMargins d = decorations ? *decorations : FOLWindowDecorations(w);
    f.width = std::min(f.width, a.width);
    f.height = std::min(f.height, a.height);
    const double wide = std::min(a.width, std::max(f.width, double(w->minimumWidth() + d.left() + d.right())));
    const double high = std::min(a.height, std::max(f.height, double(w->minimumHeight() + d.top() + d.bottom())));
    f.x = std::clamp(f.x, a.x, a.x + a.width - wide);
    f.y = std::clamp(f.y, a.y, a.y + a.height - high);
    return f;
}

FOLScreenRect FOLWindowLayout::bounded(FOLPanel panel) const
{
    QWidget* w = window(panel);
    FOLScreenRect f = FOLWindowFrame(w);
    if (!w)
        return f;
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        if (const auto placed = m_placedSizes.constFind(w); placed != m_placedSizes.cend()) {
            f.width = placed->first;
            f.height = placed->second;
        }
    }
    // However large a panel was made, the page keeps at least half the room it shares with
    // it: the panels on the left (the big gallery too) and the effects box at most half the
    // width, the gallery panel at most half the height under the bars, the bars themselves a
    // quarter of the screen's height each; no panel reaches over the menu bar.
    const FOLScreenRect s = visibleFrame();
    const auto minimumFrame = [w](bool across) {
        const QMargins d = FOLWindowDecorations(w);
        return across ? double(w->minimumWidth() + d.left() + d.right()) : double(w->minimumHeight() + d.top() + d.bottom());
    };
    const auto atMost = [&](double& v, double limit, bool across) { v = std::min(v, std::max(limit, minimumFrame(across))); };
    switch (panel) {
    case FOLPanel::Template:
    case FOLPanel::BigTemplate:
        atMost(f.width, std::floor(s.width / 2), true);
        break;
    case FOLPanel::EffectsBox:
        atMost(f.width, std::floor(s.width / 2), true);
        atMost(f.height, s.height - height(FOLPanel::Toolbar), false);
        break;
    case FOLPanel::Gallery:
        atMost(f.height, std::floor((s.height - height(FOLPanel::Toolbar) - height(FOLPanel::Storyboard)) / 2), false);
        break;
    case FOLPanel::Toolbar:
    case FOLPanel::Storyboard:
        atMost(f.height, std::floor(s.height / 4), false);
        break;
    case FOLPanel::BigGallery:
        atMost(f.width, std::floor(s.width / 2), true);
        break;
    default:
        break;
    }
    return f;
}

void FOLWindowLayout::onFramed()
{
    // In full screen too: a page window framed late (one just opened) is placed again.
    reArrangeWindows();
}

FOLScreenRect FOLWindowLayout::belowTheBars(FOLScreenRect r) const
{
    const FOLScreenRect b = toggleArea();
    double ceiling = b.y + b.height;
    for (FOLPanel bar : {FOLPanel::Toolbar, FOLPanel::Storyboard}) {
        if (onScreen(bar))
            ceiling = std::min(ceiling, FOLWindowFrame(window(bar)).y);
    }
    // Without the storyboard the size panel keeps the storyboard's corner, and kept above the
    // others it would hide the page's title bar and its buttons: the pages begin below it.
    if (!onScreen(FOLPanel::Storyboard) && onScreen(FOLPanel::SizePanel)) {
        const FOLScreenRect p = FOLWindowFrame(window(FOLPanel::SizePanel));
        if (p.x < r.x + r.width && p.x + p.width > r.x)
            ceiling = std::min(ceiling, p.y);
    }
    if (r.y + r.height > ceiling)
        r.height = std::max(0.0, ceiling - r.y);
    return r;
}

void FOLWindowLayout::setButton(FOLToolbarButton button, bool on)
{
    if (FOLToolbarRole* toolbar = m_roles.toolbar())
        toolbar->setButtonState(button, on);
}

bool FOLWindowLayout::dualView() const
{
    FOLToolbarRole* toolbar = m_roles.toolbar();
    return toolbar && toolbar->viewModeSelected();
}

QWidget* FOLWindowLayout::currentPage() const
{
    FOLPageWindowsRole* pages = m_roles.pageWindows();
    return pages ? pages->currentPageWindow() : nullptr;
}

int FOLWindowLayout::editMode() const
{
    FOLPageWindowsRole* pages = m_roles.pageWindows();
    return pages ? pages->currentEditMode() : 0;
}

void FOLWindowLayout::bringToFront(QWidget* w, bool key)
{
    if (!w)
        return;
    // A window the layout brings forward while minimised (the page a strip double click
    // opened in it) comes back with the others minimised with it.
    if (FOLIsMinimised(w))
        FOLRestoreMinimisedWindows();
    w->show();
    w->raise();
    // A dialog that asks stays in front of what the layout raises, and keeps the focus.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != w && modal->isVisible()) {
        modal->raise();
        return;
    }
    // A window that is already key is not asked again: the layout runs when a page window
    // becomes key, and each request is answered by one more activation later. With other
    // requests still queued, the windows would hand the activation round without end.
    // A palette takes no keys: the page in front keeps them.
    if (key && !w->isActiveWindow() && FOLTakesKeys(w))
        w->activateWindow();
}

QWidget* FOLWindowLayout::dualPageWindow(int index) const
{
    FOLPageWindowsRole* pages = m_roles.pageWindows();
    if (!pages || index < 0 || index > pages->pageCount() - 1)
        return nullptr;
    if (QWidget* loaded = pages->loadedPageWindow(index))
        return loaded;
    return pages->openPageForDualView(index);
}

QWidget* FOLWindowLayout::loadedDualPage(int index) const
{
    FOLPageWindowsRole* pages = m_roles.pageWindows();
    return pages && index >= 0 && index < pages->pageCount() ? pages->loadedPageWindow(index) : nullptr;
}

std::pair<FOLScreenRect, FOLScreenRect> FOLWindowLayout::dualHalves(const FOLScreenRect& r)
{
    const double half = wholeHalf(r.width);
    return {{r.x, r.y, half, r.height}, {std::trunc(r.x) + half, r.y, half, r.height}};
}

FOLScreenRect FOLWindowLayout::getClientRect() const
{
    // In full screen the pages measure from the whole screen, as the toggles and the
    // full-screen arrangement do.
    FOLScreenRect r = toggleArea();
    if (onScreen(FOLPanel::BigGallery)) {
        const FOLScreenRect bg = bounded(FOLPanel::BigGallery);
        r.x += bg.width;
        r.width -= bg.width;
        r.height = bg.height + kTitleAllowance;
        return belowTheBars(r);
    }
    r.height = r.height - height(FOLPanel::Toolbar) + kTitleAllowance;
    if (onScreen(FOLPanel::Storyboard))
        r.height -= height(FOLPanel::Storyboard);
    if (const FOLPanel left = pagesLeftPanel(); left != FOLPanel::Count) {
        // The page begins where the panel's frame ends as it stands, so that the two agree
        // also before the layout has held the panel to its share; only a panel the window
        // manager maximised counts at the size the layout takes it back to.
        const QWidget* panel = window(left);
        const bool maximised = panel->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        const FOLScreenRect t = maximised ? bounded(left) : FOLWindowFrame(panel);
        const double right = r.x + r.width;
        r.x = t.x + t.width;
        r.width = right - r.x;
    }
    if (onScreen(FOLPanel::Gallery)) {
        const FOLScreenRect g = bounded(FOLPanel::Gallery);
        r.y = g.y + g.height;
        r.height -= g.height;
    }
    r = belowTheBars(r);
    // The effects box stands at the right edge: the page goes beside it, not under it. A box
    // over the storyboard's end ends where the pages begin (to the point, give or take one).
    if (m_flags.m_bIsEffectsBoxVisible && onScreen(FOLPanel::EffectsBox)) {
        const FOLScreenRect e = bounded(FOLPanel::EffectsBox);
        if (e.x > r.x && e.x < r.x + r.width && e.y < r.y + r.height - 1 && e.y + e.height > r.y + 1)
            r.width = e.x - r.x;
    }
    return r;
}

bool FOLWindowLayout::currentPageOutsidePair() const
{
    FOLPageWindowsRole* pages = m_roles.pageWindows();
    QWidget* current = currentPage();
    if (!pages || !current || !current->isVisible())
        return false;
    return current != loadedDualPage(m_nDualLeftIndex) && current != loadedDualPage(m_nDualRightIndex);
}

void FOLWindowLayout::reArrangeWindows()
{
    if (m_bLayingOut)
        return;
    // In the dual-page view a page brought forward outside the pair (Page Down, a page of the
    // strip) comes with its own pair, not as a third window.
    if (dualView() && m_roles.toolbar() && currentPageOutsidePair()) {
        m_roles.toolbar()->switchOnToDualPageMode();
        return;
    }
    const QScopedValueRollback<bool> laying(m_bLayingOut, true);
    // Full screen lasts until the user leaves it: a page brought forward (a page step, a click
    // on its title bar) takes the full-screen place, and the panels stay away.
    if (m_flags.m_bFullScreenMode) {
        placeFullScreen(false);
        return;
    }
    const FOLScreenRect s = visibleFrame();
    const double tb = height(FOLPanel::Toolbar);
    const double sb = height(FOLPanel::Storyboard);
    setFrame(window(FOLPanel::Toolbar), {s.x, s.y + s.height - tb, s.width, tb});
    m_rcStoryboardRect = {s.x, s.y + s.height - (tb + sb), s.width, sb};
    setBackdropFrame(s, false);

    auto placeStoryboard = [&] {
        if (!m_flags.m_bIsStoryboardVisible)
            return;
        setFrame(window(FOLPanel::Storyboard), m_rcStoryboardRect);
        bringToFront(window(FOLPanel::Storyboard));
        setButton(FOLToolbarButton::ShowHideStoryBoard, true);
    };
    if (m_flags.m_bIsBigGalleryVisible) {
        const double h = s.height - tb - (m_flags.m_bIsStoryboardVisible ? sb : 0);
        setFrame(window(FOLPanel::BigGallery), {s.x, s.y, width(FOLPanel::BigGallery), h});
        bringToFront(window(FOLPanel::BigGallery));
        placeStoryboard();
    } else {
        const double g = m_flags.m_bIsGalleryVisible ? height(FOLPanel::Gallery) : 0;
        const double st = m_flags.m_bIsStoryboardVisible ? sb : 0;
        const double leftHeight = s.height - tb - st - g;
        if (m_flags.m_bIsTemplateVisible) {
            setFrame(window(FOLPanel::Template), {s.x, s.y + g, width(FOLPanel::Template), leftHeight});
            bringToFront(window(FOLPanel::Template));
            setButton(FOLToolbarButton::ShowHideTemplateBox, true);
        } else if (m_flags.m_bIsBigTemplateVisible) {
            setFrame(window(FOLPanel::BigTemplate), {s.x, s.y + g, width(FOLPanel::BigTemplate), leftHeight});
            bringToFront(window(FOLPanel::BigTemplate));
        }
        placeStoryboard();
        if (m_flags.m_bIsGalleryVisible) {
            setFrame(window(FOLPanel::Gallery), {s.x, s.y, s.width, height(FOLPanel::Gallery)});
            bringToFront(window(FOLPanel::Gallery));
            setButton(FOLToolbarButton::ShowHideGallery, true);
        }
        placeEffectsBox(s, m_flags.m_bIsGalleryVisible ? height(FOLPanel::Gallery) : 0, tb);
    }
    // The pages go below the size panel where it stands in the storyboard's place.
    placeSizePanel();

    const FOLScreenRect r = getClientRect();
    if (dualView()) {
        // Placing opens no page: one of the pair the user closed leaves the grey stand-in.
        QWidget* left = loadedDualPage(m_nDualLeftIndex);
        QWidget* right = loadedDualPage(m_nDualRightIndex);
        if (!left)
            left = window(FOLPanel::DualBackdrop);
        if (!right)
            right = window(FOLPanel::DualBackdrop);
        const auto [leftFrame, rightFrame] = dualHalves(r);
        setFrame(left, leftFrame);
        setFrame(right, rightFrame);
    } else if (QWidget* page = currentPage()) {
        FOLToolbarRole* toolbar = m_roles.toolbar();
        if (!m_bKeepZoom && toolbar && toolbar->buttonState(FOLToolbarButton::ActualSize))
            toolbar->setButtonState(FOLToolbarButton::ActualSize, false);
        setFrame(page, r);
        if (!m_bKeepZoom)
            m_roles.pageWindows()->zoomToFit(page);
        bringToFront(page, true);
    }
    if (m_flags.m_bIsEffectsBoxVisible)
        bringToFront(window(FOLPanel::EffectsBox));
    if (onScreen(FOLPanel::SizePanel))
        window(FOLPanel::SizePanel)->raise();
}

void FOLWindowLayout::sizePanelShownOrHidden()
{
    const QScopedValueRollback<bool> keep(m_bKeepZoom, true);
    reArrangeWindows();
}

void FOLWindowLayout::placeSizePanel()
{
    FOLInfoPanelRole* panel = m_roles.infoPanel();
    QWidget* sizePanel = window(FOLPanel::SizePanel);
    if (!panel || !sizePanel || !onScreen(FOLPanel::SizePanel))
        return;
    // The panel stands on the storyboard's corner, also while the storyboard is away: it is
    // measured from where the storyboard would stand.
    QWidget* storyboard = window(FOLPanel::Storyboard);
    if (storyboard && !onScreen(FOLPanel::Storyboard) && m_rcStoryboardRect.width > 0)
        FOLSetWindowFrame(storyboard, m_rcStoryboardRect, false);
    panel->placeOnTheStoryboard();
    // Kept above the others, the panel would hide the strip's end and its scroll bar: the
    // storyboard ends where the panel begins, its strip wrapping to the width left.
    if (!m_flags.m_bIsStoryboardVisible || !storyboard || !onScreen(FOLPanel::Storyboard))
        return;
    const FOLScreenRect sb = FOLWindowFrame(storyboard);
    const FOLScreenRect p = FOLWindowFrame(sizePanel);
    if (p.x > sb.x && p.x < sb.x + sb.width && p.y < sb.y + sb.height && p.y + p.height > sb.y)
        setFrame(storyboard, {sb.x, sb.y, p.x - sb.x, sb.height});
}

void FOLWindowLayout::followEffectsBox()
{
    if (m_flags.m_bIsEffectsBoxVisible && onScreen(FOLPanel::EffectsBox) && !m_flags.m_bFullScreenMode)
        reArrangeWindows();
}

void FOLWindowLayout::placePageWindowBeforeShow(QWidget* page)
{
    if (!page || page != currentPage())
        return;
    // In full screen and in the dual view too: a page window mapped with no place of its own
    // is placed by the window manager's rule, and the layout that follows may not move it back.
    const FOLScreenRect r = getClientRect();
    if (!dualView()) {
        FOLSetWindowFrame(page, r, false);
        return;
    }
    // Pairs keep their parity: the page goes to the half its index shares with the pair's.
    FOLPageWindowsRole* pages = m_roles.pageWindows();
    const int index = pages ? pages->currentAlbumIndex() : -1;
    bool onLeft = true;
    if (m_nDualLeftIndex >= 0 || m_nDualRightIndex >= 0)
        onLeft = m_nDualLeftIndex >= 0 ? (index - m_nDualLeftIndex) % 2 == 0 : (index - m_nDualRightIndex) % 2 != 0;
    const auto [leftFrame, rightFrame] = dualHalves(r);
    FOLSetWindowFrame(page, onLeft ? leftFrame : rightFrame, false);
}

void FOLWindowLayout::placeEffectsBox(const FOLScreenRect& s, double galleryHeight, double toolbarHeight)
{
    QWidget* box = window(FOLPanel::EffectsBox);
    if (!m_flags.m_bIsEffectsBoxVisible || !box || !onScreen(FOLPanel::EffectsBox))
        return;
    // The box's own size, given back when it no longer lies over the storyboard.
    FOLScreenRect e = bounded(FOLPanel::EffectsBox);
    if (m_effectsBoxOwnSize) {
        e.width = m_effectsBoxOwnSize->first;
        e.height = m_effectsBoxOwnSize->second;
        m_effectsBoxOwnSize.reset();
    }
    // Where standing beside the page would leave the page less than about half the screen,
    // the box lies over the storyboard's end instead, below the storyboard's title bar, and
    // scrolls its panels in that height (a little wider, for its scroll bar).
    const FOLPanel left = pagesLeftPanel();
    const double leftWidth = left == FOLPanel::Count ? 0 : width(left);
    QWidget* storyboard = window(FOLPanel::Storyboard);
    if (s.width - leftWidth - e.width < kPageShareBesideTheBox * s.width && m_flags.m_bIsStoryboardVisible && storyboard &&
        onScreen(FOLPanel::Storyboard)) {
        const FOLScreenRect sb = FOLWindowFrame(storyboard);
        const double band = sb.height - (storyboard->geometry().top() - storyboard->frameGeometry().top());
        if (band > 0 && band < e.height) {
            m_effectsBoxOwnSize = {e.width, e.height};
            const double wide = e.width + box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
            setFrame(box, {s.x + s.width - wide, sb.y, wide, band});
            // The storyboard ends where the box begins: its strip wraps to the width left free,
            // every spread and the strip's scroll bar within reach.
            setFrame(storyboard, {sb.x, sb.y, s.x + s.width - wide - sb.x, sb.height});
            return;
        }
    }
    // Beside the page, the box takes at most half the width the left panel leaves, so that the
    // page keeps the other half; a narrower box scrolls its buttons and panels. Its own size
    // comes back with the next layout that has room for it.
    const double freeHalf = std::floor((s.width - leftWidth) / 2);
    const QMargins d = FOLWindowDecorations(box);
    takeLeastSize(box);
    const double least = double(box->minimumWidth() + d.left() + d.right());
    if (e.width > std::max(freeHalf, least)) {
        m_effectsBoxOwnSize = {e.width, e.height};
        e.width = std::max(freeHalf, least);
    }
    // At the right edge, standing on the gallery panel and never over it, so that the panel's
    // title bar, tabs and list stay free whichever of the two is raised. A box taller than the
    // room beside the page reaches over the storyboard's end; it stays below the toolbar.
    const double top = s.y + s.height - toolbarHeight;
    const double bottom = std::min(s.y + galleryHeight, top - e.height);
    setFrame(box, {s.x + s.width - e.width, bottom, e.width, e.height});
}

void FOLWindowLayout::arrangeWindowsAsDualPage(int left, int right)
{
    if (m_bLayingOut)
        return;
    const QScopedValueRollback<bool> laying(m_bLayingOut, true);
    m_nDualLeftIndex = left;
    m_nDualRightIndex = right;
    const FOLScreenRect r = getClientRect();
    FOLPageWindowsRole* pages = m_roles.pageWindows();
    if (pages) {
        // Only the windows that leave the pair go: one of the pair unmapped and mapped again
        // in the same pass may be placed by the window manager after the layout has placed it.
        for (int i = 0; i < pages->pageCount(); ++i) {
            if (i == left || i == right)
                continue;
            if (QWidget* w = pages->loadedPageWindow(i))
                w->hide();
        }
    }
    if (m_flags.m_bFullScreenMode) {
        // The next pair in full screen, opened, then placed on the two halves of the whole screen.
        const auto [leftWindow, rightWindow] = dualPairWindows();
        placeFullScreen(false);
        for (QWidget* w : {rightWindow, leftWindow}) {
            bringToFront(w, true);
            if (w != window(FOLPanel::DualBackdrop) && pages)
                pages->zoomToFit(w);
        }
        raisePanelsOverPages();
        if (FOLLibraryPanelsRole* libraries = m_roles.libraryPanels()) {
            const bool rightValid = pages && right >= 0 && right < pages->pageCount();
            libraries->setDualPageIndex(rightValid ? right : left);
            libraries->refreshStoryBoard();
        }
        return;
    }
    const auto [leftFrame, rightFrame] = dualHalves(r);
    QWidget* dualBackdrop = window(FOLPanel::DualBackdrop);
    QWidget* leftPage = dualPageWindow(left);
    if (leftPage) {
        setFrame(leftPage, leftFrame);
        bringToFront(leftPage, true);
        pages->zoomToFit(leftPage);
    } else {
        setFrame(dualBackdrop, leftFrame);
        bringToFront(dualBackdrop, true);
    }
    QWidget* rightPage = dualPageWindow(right);
    if (rightPage) {
        setFrame(rightPage, rightFrame);
        bringToFront(rightPage, true);
        pages->zoomToFit(rightPage);
    } else {
        setFrame(dualBackdrop, rightFrame);
        bringToFront(dualBackdrop, true);
        bringToFront(leftPage, true);
    }
    if (FOLLibraryPanelsRole* libraries = m_roles.libraryPanels()) {
        const bool rightValid = pages && right >= 0 && right < pages->pageCount();
        libraries->setDualPageIndex(rightValid ? right : left);
        libraries->refreshStoryBoard();
    }
}

void FOLWindowLayout::fullScreenModeOn()
{
    if (editMode() != 0)
        return;
    m_flags.m_bIsStoryboardVisible = m_flags.m_bIsTemplateVisible = m_flags.m_bIsBigTemplateVisible = false;
    m_flags.m_bIsGalleryVisible = m_flags.m_bIsBigGalleryVisible = false;
    m_flags.tm_bIsStoryboardVisible = m_flags.tm_bIsStoryboardVisible || onScreen(FOLPanel::Storyboard);
    m_flags.tm_bIsTemplateVisible = m_flags.tm_bIsTemplateVisible || onScreen(FOLPanel::Template);
    m_flags.tm_bIsBigTemplateVisible = m_flags.tm_bIsBigTemplateVisible || onScreen(FOLPanel::BigTemplate);
    m_flags.tm_bIsGalleryVisible = m_flags.tm_bIsGalleryVisible || onScreen(FOLPanel::Gallery);
    m_flags.tm_bIsBigGalleryVisible = m_flags.tm_bIsBigGalleryVisible || onScreen(FOLPanel::BigGallery);
    m_flags.tm_bIsEffectsBoxVisible = m_flags.m_bIsEffectsBoxVisible && onScreen(FOLPanel::EffectsBox);
    setButton(FOLToolbarButton::ShowHideGallery, false);
    setButton(FOLToolbarButton::ShowHideStoryBoard, false);
    setButton(FOLToolbarButton::ShowHideTemplateBox, false);

    // All of the system's interface hidden: here the backdrop's menu bar.
    if (auto* main = qobject_cast<QMainWindow*>(window(FOLPanel::Backdrop)); main && main->menuWidget())
        main->menuWidget()->hide();
    placeFullScreen(true);
    if (FOLLibraryPanelsRole* libraries = m_roles.libraryPanels())
        libraries->setBigGalleryButtonEnabled(false);
}

void FOLWindowLayout::placeFullScreen(bool entering)
{
    const QScopedValueRollback<bool> placing(m_bPlacingFullScreen, true);
    const FOLScreenRect f = FOLMainScreenFrame();
    const double t = height(FOLPanel::Toolbar);
    setFrame(window(FOLPanel::Toolbar), {f.x, f.y + f.height - t, f.width, t});
    // The pages end where the toolbar begins: their title bars, brought to the front with
    // them, would cover the toolbar's buttons. A panel the user brought back while full screen
    // lasts keeps its place beside them; as full screen begins the panels are going.
    if (!entering) {
        // The size panel the user opened meanwhile stands where the storyboard would, below
        // the toolbar.
        m_rcStoryboardRect = {f.x, f.y + f.height - t - height(FOLPanel::Storyboard), f.width, height(FOLPanel::Storyboard)};
        placeSizePanel();
    }
    const FOLScreenRect pages = entering ? FOLScreenRect{f.x, f.y, f.width, f.height - t} : getClientRect();
    if (!dualView()) {
        if (QWidget* page = currentPage()) {
            setFrame(page, pages);
            m_roles.pageWindows()->updateFrame(page);
            bringToFront(page, true);
        }
    } else {
        QWidget* left = loadedDualPage(m_nDualLeftIndex);
        QWidget* right = loadedDualPage(m_nDualRightIndex);
        FOLPageWindowsRole* pageWindows = m_roles.pageWindows();
        const bool hidden = (left && !left->isVisible()) || (right && !right->isVisible());
        if (entering && hidden && pageWindows && pageWindows->currentAlbumIndex() != pageWindows->pageCount() - 1 &&
            m_roles.toolbar()) {
            m_roles.toolbar()->switchOnToDualPageMode();
            left = loadedDualPage(m_nDualLeftIndex);
            right = loadedDualPage(m_nDualRightIndex);
        }
        if (!left)
            left = window(FOLPanel::DualBackdrop);
        if (!right)
            right = window(FOLPanel::DualBackdrop);
        const auto [leftFrame, rightFrame] = dualHalves(pages);
        setFrame(left, leftFrame);
        setFrame(right, rightFrame);
    }
    setBackdropFrame(f, false);
    if (!entering)
        raisePanelsOverPages();
}

void FOLWindowLayout::raisePanelsOverPages()
{
    // The pages brought forward (a page step, the next pair) would bury the panels the user
    // brought back while full screen lasts.
    for (FOLPanel panel : {FOLPanel::Template, FOLPanel::BigTemplate, FOLPanel::Gallery, FOLPanel::BigGallery,
                           FOLPanel::Storyboard, FOLPanel::EffectsBox, FOLPanel::SizePanel})
        if (onScreen(panel))
            window(panel)->raise();
}

void FOLWindowLayout::fullScreenModeOff()
{
    auto restore = [this](FOLPanel panel, bool& visible, bool& was) {
        if (onScreen(panel) || was) {
            visible = true;
            was = false;
            return true;
        }
        return false;
    };
    restore(FOLPanel::Storyboard, m_flags.m_bIsStoryboardVisible, m_flags.tm_bIsStoryboardVisible);
    restore(FOLPanel::Template, m_flags.m_bIsTemplateVisible, m_flags.tm_bIsTemplateVisible);
    if (!restore(FOLPanel::Gallery, m_flags.m_bIsGalleryVisible, m_flags.tm_bIsGalleryVisible))
        restore(FOLPanel::BigGallery, m_flags.m_bIsBigGalleryVisible, m_flags.tm_bIsBigGalleryVisible);
    if (onScreen(FOLPanel::BigTemplate) || m_flags.tm_bIsBigTemplateVisible) {
        m_flags.m_bIsBigTemplateVisible = true;
        m_flags.tm_bIsBigTemplateVisible = false;
        if (QWidget* w = window(FOLPanel::BigTemplate))
            w->hide();
        if (FOLLibraryPanelsRole* libraries = m_roles.libraryPanels())
            libraries->setSmallTemplateMode();
    }
    // The effects box full screen put away comes back, unless the user closed it meanwhile.
    m_flags.m_bIsEffectsBoxVisible = onScreen(FOLPanel::EffectsBox) || m_flags.tm_bIsEffectsBoxVisible;
    m_flags.tm_bIsEffectsBoxVisible = false;
    if (auto* main = qobject_cast<QMainWindow*>(window(FOLPanel::Backdrop)); main && main->menuWidget())
        main->menuWidget()->show();
    // The arrangement measures from the backdrop again, and so does the pairing below.
    m_flags.m_bFullScreenMode = false;
    reArrangeWindows();
    // The size panel full screen put away, still open for the user, comes back on its corner.
    if (FOLInfoPanelRole* panel = m_roles.infoPanel(); panel && panel->isInfoPanelOpen() && !onScreen(FOLPanel::SizePanel)) {
        if (QWidget* w = window(FOLPanel::SizePanel)) {
            w->show();
            panel->placeOnTheStoryboard();
        }
    }
    if (FOLLibraryPanelsRole* libraries = m_roles.libraryPanels())
        libraries->setBigGalleryButtonEnabled(true);
    // Pairing again opens no page: the one the user just closed (full screen ends with the
    // last page window) stays closed.
    FOLPageWindowsRole* pages = m_roles.pageWindows();
    if (dualView() && pages && m_roles.toolbar() && pages->currentPageWindow()) {
        QWidget* left = loadedDualPage(m_nDualLeftIndex);
        QWidget* right = loadedDualPage(m_nDualRightIndex);
        const bool hidden = (left && !left->isVisible()) || (right && !right->isVisible());
        if (hidden && pages->currentAlbumIndex() + 1 != pages->pageCount())
            m_roles.toolbar()->switchOnToDualPageMode();
    }
}

FOLScreenRect FOLWindowLayout::toggleArea() const
{
    return m_flags.m_bFullScreenMode ? FOLMainScreenFrame() : backdropFrame();
}

FOLPanel FOLWindowLayout::pagesLeftPanel() const
{
    // While the big template window stands in for the small panel, the pages go beside it,
    // whatever the small panel's window still reports.
    const bool bigInPlace = m_flags.m_bIsBigTemplateVisible && !m_flags.m_bIsTemplateVisible && onScreen(FOLPanel::BigTemplate);
    return bigInPlace                        ? FOLPanel::BigTemplate
           : onScreen(FOLPanel::Template)    ? FOLPanel::Template
           : onScreen(FOLPanel::BigTemplate) ? FOLPanel::BigTemplate
                                              : FOLPanel::Count;
}

QWidget* FOLWindowLayout::leftPanel() const
{
    if (onScreen(FOLPanel::Template))
        return window(FOLPanel::Template);
    if (onScreen(FOLPanel::BigTemplate))
        return window(FOLPanel::BigTemplate);
    return nullptr;
}

// The dual-page pair with its left window at `left` and each window w2 wide.
std::pair<QWidget*, QWidget*> FOLWindowLayout::dualPairWindows() const
{
    QWidget* l = dualPageWindow(m_nDualLeftIndex);
    QWidget* r = dualPageWindow(m_nDualRightIndex);
    return {l ? l : window(FOLPanel::DualBackdrop), r ? r : window(FOLPanel::DualBackdrop)};
}

std::pair<FOLScreenRect, FOLScreenRect> FOLWindowLayout::dualPairFrames() const
{
    const auto [l, r] = dualPairWindows();
    return {FOLWindowFrame(l), FOLWindowFrame(r)};
}

void FOLWindowLayout::placeDualPair(const FOLScreenRect& frame, double w2)
{
    const auto [l, r] = dualPairWindows();
    const FOLScreenRect left = belowTheBars(frame);
    setFrame(l, {left.x, left.y, w2, left.height});
    setFrame(r, {left.x + w2, left.y, w2, left.height});
}

void FOLWindowLayout::onViewShowGallery()
{
    if (onScreen(FOLPanel::BigGallery))
        return;
    const FOLScreenRect a = toggleArea();
    QWidget* gallery = window(FOLPanel::Gallery);
    const double gh = height(FOLPanel::Gallery);
    QWidget* left = leftPanel();
    QWidget* page = currentPage();
    const bool dual = dualView();
    FOLScreenRect L, Rt;
    if (dual)
        std::tie(L, Rt) = dualPairFrames();
    const double w2 = wholeHalf(L.width + Rt.width);
    if (!onScreen(FOLPanel::Gallery)) {
        setFrame(gallery, {a.x, a.y, a.width, gh});
        bringToFront(gallery, true);
        m_flags.m_bIsGalleryVisible = true;
        if (left) {
            const FOLScreenRect f = FOLWindowFrame(left);
            setFrame(left, {f.x, a.y + gh, f.width, f.height - gh});
        }
        if (page && !dual) {
            const FOLScreenRect p = FOLWindowFrame(page);
            setFrame(page, belowTheBars({p.x, p.y + gh, p.width, p.height - gh}));
        } else if (page) {
            placeDualPair({L.x, L.y + gh, w2, L.height - gh}, w2);
        }
        // The effects box stands on the gallery panel: it moves up with it.
        followEffectsBox();
        return;
    }
    double x = a.x;
    if (left) {
        const FOLScreenRect f = FOLWindowFrame(left);
        setFrame(left, {a.x, a.y, f.width, f.height + gh});
        x = a.x + f.width;
    }
    if (page && !dual) {
        const FOLScreenRect p = FOLWindowFrame(page);
        setFrame(page, belowTheBars({x, a.y, p.width, p.height + gh}));
    } else if (page) {
        placeDualPair({x, a.y, w2, L.height + gh}, w2);
    }
    if (gallery)
        gallery->hide();
    m_flags.m_bIsGalleryVisible = false;
    followEffectsBox();
}

void FOLWindowLayout::onViewShowTemplates()
{
    if (onScreen(FOLPanel::BigGallery))
        return;
    const FOLScreenRect a = toggleArea();
    const bool galleryShown = onScreen(FOLPanel::Gallery);
    const double h = a.height - height(FOLPanel::Toolbar) - (onScreen(FOLPanel::Storyboard) ? height(FOLPanel::Storyboard) : 0) -
                     (galleryShown ? height(FOLPanel::Gallery) : 0);
    const double y = a.y + (galleryShown ? height(FOLPanel::Gallery) : 0);
    QWidget* page = currentPage();
    const bool dual = dualView();
    FOLScreenRect L, Rt;
    if (dual)
        std::tie(L, Rt) = dualPairFrames();
    const bool templateShown = onScreen(FOLPanel::Template);
    if (templateShown || onScreen(FOLPanel::BigTemplate)) {
        if (page && !dual) {
            const FOLScreenRect p = FOLWindowFrame(page);
            setFrame(page, belowTheBars({a.x, p.y, a.width, p.height}));
        } else if (page) {
            placeDualPair({a.x, L.y, 0, L.height}, wholeHalf(a.width));
        }
        if (templateShown) {
            window(FOLPanel::Template)->hide();
            m_flags.m_bIsTemplateVisible = false;
        } else {
            window(FOLPanel::BigTemplate)->hide();
            m_flags.m_bIsBigTemplateVisible = false;
        }
        // The room the page has beside the effects box changed.
        followEffectsBox();
        return;
    }
    QWidget* tmpl = window(FOLPanel::Template);
    const double tw = width(FOLPanel::Template);
    setFrame(tmpl, {a.x, y, tw, h});
    bringToFront(tmpl, true);
    m_flags.m_bIsTemplateVisible = true;
    if (page && !dual) {
        const FOLScreenRect p = FOLWindowFrame(page);
        setFrame(page, belowTheBars({a.x + tw, y, p.width - tw, h + kFullScreenAllowance}));
    } else if (page) {
        const double w3 = wholeHalf(L.width + Rt.width - tw);
        placeDualPair({a.x + tw, y, w3, h + kFullScreenAllowance}, w3);
    }
    followEffectsBox();
}

void FOLWindowLayout::onViewShowStoryBoard()
{
    const FOLScreenRect a = toggleArea();
    const double top = a.y + a.height;
    const double sb = height(FOLPanel::Storyboard);
    QWidget* storyboard = window(FOLPanel::Storyboard);
    QWidget* page = currentPage();
    const bool dual = dualView();
    FOLScreenRect L, Rt;
    if (dual)
        std::tie(L, Rt) = dualPairFrames();
    const double w2 = wholeHalf(L.width + Rt.width);
    // The big gallery stands in for the panels on the left, which may still be on the screen
    // under it: it is the one to grow or shrink.
    QWidget* firstPanel = nullptr;
    for (FOLPanel p : {FOLPanel::BigGallery, FOLPanel::Template, FOLPanel::BigTemplate}) {
        if (onScreen(p)) {
            firstPanel = window(p);
            break;
        }
    }
    const double change = onScreen(FOLPanel::Storyboard) ? sb : -sb;
    if (change < 0) {
        setFrame(storyboard, {a.x, top - height(FOLPanel::Toolbar) - sb, a.width, sb});
        bringToFront(storyboard, true);
        m_flags.m_bIsStoryboardVisible = true;
    } else {
        // Gone first, so that the pages may take its place.
        if (storyboard)
            storyboard->hide();
        m_flags.m_bIsStoryboardVisible = false;
    }
    if (firstPanel) {
        const FOLScreenRect f = FOLWindowFrame(firstPanel);
        setFrame(firstPanel, {f.x, f.y, f.width, f.height + change});
    }
    if (page && !dual) {
        const FOLScreenRect p = FOLWindowFrame(page);
        setFrame(page, belowTheBars({p.x, p.y, p.width, p.height + change}));
    } else if (page) {
        placeDualPair({L.x, L.y, w2, L.height + change}, w2);
    }
    // The size panel floats on the storyboard's corner: placed on it again, in front.
    if (change < 0 && page)
        placeSizePanel();
    // An open effects box may lie over the storyboard's end, or may have to now: the box and
    // the page are laid out again.
    followEffectsBox();
}

void FOLWindowLayout::showHideGallery()
{
    const bool shown = onScreen(FOLPanel::Gallery);
    setButton(FOLToolbarButton::ShowHideGallery, !shown);
    m_flags.m_bIsGalleryVisible = !shown;
    onViewShowGallery();
}

void FOLWindowLayout::showHideTemplate()
{
    setButton(FOLToolbarButton::ShowHideTemplateBox, !onScreen(FOLPanel::Template));
    onViewShowTemplates();
}

void FOLWindowLayout::showHideStoryboard()
{
    setButton(FOLToolbarButton::ShowHideStoryBoard, !onScreen(FOLPanel::Storyboard));
    onViewShowStoryBoard();
}

void FOLWindowLayout::onMinMaxGallery()
{
    FOLLibraryPanelsRole* libraries = m_roles.libraryPanels();
    if (!libraries || editMode() != 0 || m_flags.m_bFullScreenMode)
        return;
    if (libraries->viewMode() == 0)
        libraries->showBigGallery(true);
    else if (libraries->viewMode() == 1)
        libraries->showBigGallery(false);
}

void FOLWindowLayout::onMinMaxTempGallery()
{
    FOLLibraryPanelsRole* libraries = m_roles.libraryPanels();
    if (!libraries || editMode() == 2)
        return;
    if ((libraries->viewMode() == 1 || editMode() == 1) && m_flags.m_bFullScreenMode)
        return;
    libraries->showBigTemplate(onScreen(FOLPanel::Template));
}
