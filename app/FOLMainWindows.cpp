#include "FOLMainWindows.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CCover.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLAlbumSaving.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDummyWindowController.h"
#include "FOLInformationCommands.h"
#include "FOLKeyFocus.h"
#include "FOLWindowMenuPages.h"
#include "FOLMacAboutDlg.h"
#include "FOLProjectWindows.h"
#include "FOLBackupWindows.h"
#include "FOLOpenPanelFilter.h"
#include "FOLSmallControls.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacInfoPanels.h"
#include "FOLMacPreferencesController.h"
#include "FOLPagePrinting.h"
#include "FOLScreenGeometry.h"
#include "FOLDesktopOpener.h"
#include "FOLSplashScreen.h"
#include "FOLStringTable.h"
#include "FOLUnits.h"
#include "FOLXAtom.h"
#include "PaintPropertyId.h"

#include <QAbstractNativeEventFilter>
#include <QWindowStateChangeEvent>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {
template <class Panel>
void centre(Panel& panel)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        panel.move(screen->geometry().center() - panel.rect().center());
}

// The open pages' windows as the layout asks for them: those the document controller
// holds for its documents.
class FOLControllerPageWindows : public FOLPageWindowsRole {
public:
    explicit FOLControllerPageWindows(FOLController& controller) : m_controller(controller) {}

    QWidget* currentPageWindow() override
    {
        FOLDocumentController& documents = m_controller.documentController();
        if (QWidget* w = documents.windowOf(documents.currentDocument()))
            return w;
        return documents.documentCount() == 1 ? loadedPageWindow(0) : nullptr;
    }
    int currentEditMode() const override { return m_controller.editMode(); }
    int pageCount() const override
    {
        const CAlbumManager* album = m_controller.albumData();
        return album ? album->getNoOfAlbumPages() : 0;
    }
    int currentAlbumIndex() const override { return m_controller.m_nCurrentAlbIdx; }
    QWidget* loadedPageWindow(int index) override
    {
        const CAlbumManager* album = m_controller.albumData();
        const auto* document = album ? dynamic_cast<const FOLDocument*>(album->getDocPtr(index)) : nullptr;
        return document ? m_controller.documentController().windowOf(document) : nullptr;
    }
    QWidget* openPageForDualView(int index) override
    {
        if (!loadedPageWindow(index))
            m_controller.openPage(index);
        return currentPageWindow();
    }
    void zoomToFit(QWidget* pageWindow) override
    {
        if (FOLDocumentView* view = viewOf(pageWindow))
            view->doZoomFitToScreen();
    }
    void updateFrame(QWidget* pageWindow) override
    {
        if (FOLDocumentView* view = viewOf(pageWindow))
            view->updateFrame();
    }

private:
    FOLDocumentView* viewOf(QWidget* pageWindow) const
    {
        for (const auto& document : m_controller.documentController().documents()) {
            if (m_controller.documentController().windowOf(document.get()) == pageWindow)
                return document->drawView();
        }
        return nullptr;
    }

    FOLController& m_controller;
};
} // namespace

namespace {
// Another program's window coming up while a dialog asks (the keyring's prompt) makes the
// window manager restack the program's windows, and it may put the dialog below the panels and
// the page window, where it stays hidden once the other window is gone. While another
// program has the focus, each restack is answered: the program's windows lying above the
// dialog go below it. They are lowered rather than the dialog raised, so that the other
// program's window stays on top.
class ModalBelowOwnWindowsWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit ModalBelowOwnWindowsWatch(QObject* parent) : QObject(parent)
    {
        qApp->installNativeEventFilter(this);
        // Qt takes the focus as gone a moment after the window manager moved it, often after
        // the restack: the program's state changing is a restack's answer too.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                answerRestack();
        });
    }
    ~ModalBelowOwnWindowsWatch() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }
    ModalBelowOwnWindowsWatch(const ModalBelowOwnWindowsWatch&) = delete;
    ModalBelowOwnWindowsWatch& operator=(const ModalBelowOwnWindowsWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (FOLIsStackingChange(type, message))
            answerRestack();
        return false;
    }

private:
    void answerRestack()
    {
        if (m_pending || QGuiApplication::applicationState() == Qt::ApplicationActive || !QApplication::activeModalWidget())
            return;
        // After the event at hand, once Qt has taken it in.
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            lowerWindowsAboveModal();
        });
    }

    static void lowerWindowsAboveModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->windowHandle() || QApplication::activePopupWidget() ||
            QGuiApplication::applicationState() == Qt::ApplicationActive)
            return;
        const QList<quint64> order = FOLClientStacking();
        const qsizetype at = order.indexOf(modal->windowHandle()->winId());
        if (at < 0)
            return;
        std::vector<std::pair<qsizetype, QWidget*>> above;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == modal || !w->isVisible() || !w->windowHandle())
                continue;
            if (const qsizetype i = order.indexOf(w->windowHandle()->winId()); i > at)
                above.emplace_back(i, w);
        }
        // The top one first: each goes to the bottom in turn, so they keep their order.
        std::sort(above.begin(), above.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [index, window] : above)
            window->lower();
    }

    bool m_pending = false;
};

// Raises the program whole above the other programs' windows: the backdrop with the menu bar,
// and above it every other shown window of the program in the order the window manager keeps
// them, a dialog waiting for an answer above them all.
void raiseTogether(QWidget* backdrop)
{
    const QList<quint64> order = FOLClientStacking();
    QWidget* modal = QApplication::activeModalWidget();
    std::vector<std::pair<qsizetype, QWidget*>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != backdrop && w != modal && w->isVisible() && w->windowHandle() && w->windowType() != Qt::Popup
            && w->windowType() != Qt::ToolTip && !FOLIsMinimised(w))
            windows.emplace_back(order.indexOf(w->windowHandle()->winId()), w);
    std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (backdrop->isVisible())
        backdrop->raise();
    for (const auto& [index, window] : windows)
        window->raise();
    if (modal && modal->isVisible())
        modal->raise();
}

// The window manager raises one of the program's windows alone when the user brings it forward
// by its task-bar entry, a pager or a click on it (the gallery, which takes no keys, without
// activating it): the backdrop with the menu bar, the panels and the page stay under the other
// program. Once one of its windows has come up over another program's window that still lies
// above the program's others, the others follow it. Only then: another program's window mapped
// among them, or one of its own windows the user lowered, stays where it is; and once the
// program's windows all lie above the other program's, their own restacks ask for nothing.
// Its windows kept above the others (Preferences, the splash) tell nothing of the user's raise;
// one the window manager left under the others is put back on top.
class OwnWindowsTogetherWatch : public QObject, public QAbstractNativeEventFilter {
public:
    OwnWindowsTogetherWatch(QObject* parent, std::function<void()> raiseTogether)
        : QObject(parent), m_raiseTogether(std::move(raiseTogether)), m_last(FOLClientStacking())
    {
        qApp->installNativeEventFilter(this);
    }
    ~OwnWindowsTogetherWatch() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }
    OwnWindowsTogetherWatch(const OwnWindowsTogetherWatch&) = delete;
    OwnWindowsTogetherWatch& operator=(const OwnWindowsTogetherWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (FOLIsStackingChange(type, message) && !m_pending) {
            // After the event at hand, once Qt has taken it in.
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                look();
            });
        }
        return false;
    }

private:
    void look()
    {
        const QList<quint64> order = FOLClientStacking();
        const QList<quint64> before = std::exchange(m_last, order);
        // An open menu or list keeps the pointer; it is closed before anything moves.
        if (QApplication::activePopupWidget())
            return;
        xcb_connection_t* c = FOLXConnection();
        QList<qsizetype> own;
        std::vector<std::pair<qsizetype, QWidget*>> keptWindows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip
                && !FOLIsMinimised(w))
                if (const qsizetype i = order.indexOf(w->windowHandle()->winId()); i >= 0) {
                    if (FOLXIsInOtherLayer(c, xcb_window_t(order[i]))) {
                        keptWindows.emplace_back(i, w);
                        continue;
                    }
                    own << i;
                }
        if (own.isEmpty())
            return;
        const auto [lowest, highest] = std::minmax_element(own.cbegin(), own.cend());
        const quint64 top = order[*highest];
        auto other = [&](qsizetype i) { return !own.contains(i) && !FOLXIsInOtherLayer(c, xcb_window_t(order[i])); };
        // The program is in front: no other program's window lies above its top one.
        for (qsizetype i = *highest + 1; i < order.size(); ++i)
            if (other(i))
                return;
        // A window kept on top that the window manager left under the program's others: openbox
        // raises a window transient to the backdrop (the panels, the page, Preferences) with the
        // backdrop and all its other transients, and puts the one kept on top just above the
        // backdrop. A dialog waiting for an answer stays above it.
        if (!QApplication::activeModalWidget()) {
            std::sort(keptWindows.begin(), keptWindows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [index, window] : keptWindows)
                if (index < *highest)
                    FOLXRaiseForUser(window->windowHandle());
        }
        if (own.size() < 2)
            return;
        // Its top window came up over a window of another program's that lies above others of
        // its own windows.
        const qsizetype topBefore = before.indexOf(top);
        for (qsizetype i = *lowest + 1; i < *highest; ++i)
            if (other(i) && topBefore >= 0 && before.indexOf(order[i]) > topBefore) {
                m_raiseTogether();
                return;
            }
    }

    std::function<void()> m_raiseTogether;
    QList<quint64> m_last;
    bool m_pending = false;
};

// Qt's disabled text is a light grey that the panels' own grey (0.74) swallows whole: a
// disabled caption on a palette could not be read. The program's disabled text is a darker
// grey, still well apart from its black text, that reads on the panels' grey and on a
// field's white alike.
void makeDisabledTextReadable()
{
    QPalette palette = QApplication::palette();
    const QColor readable(100, 100, 100);
    bool changed = false;
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        changed = changed || palette.color(QPalette::Disabled, role) != readable;
        palette.setColor(QPalette::Disabled, role, readable);
    }
    if (changed)
        QApplication::setPalette(palette);
}

FOLMainWindows::PanelInstaller& panelInstaller()
{
    static FOLMainWindows::PanelInstaller installer;
    return installer;
}
} // namespace

void FOLMainWindows::setPanelInstaller(PanelInstaller installer) { panelInstaller() = std::move(installer); }

FOLMainWindows::FOLMainWindows(FOLController& controller) : m_controller(controller)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        makeDisabledTextReadable();
    m_backdrop = FOLDummyWindowController::sharedDummyWindowController();
    m_roles.setWindow(FOLPanel::Backdrop, m_backdrop);
    m_menus.attach(m_backdrop->menuBar());
    m_menus.setStateSource([this] { return menuState(); });
    m_backdrop->setClickHandler([this] {
        // The current page's window comes to the front (and takes the keys back, see FOLKeyFocus).
        if (FOLPageWindowsRole* pages = m_roles.pageWindows()) {
            if (QWidget* page = pages->currentPageWindow())
                page->raise();
        }
    });
    registerCommands();
    if (QMenu* window = m_menus.menu("otl_menuWindow"))
        FOLListPageWindows(*window, m_controller);
    m_pageWindows = std::make_unique<FOLControllerPageWindows>(m_controller);
    m_roles.setPageWindows(m_pageWindows.get());
    // The page in front keeps the keys whichever palette, button or menu was used.
    new FOLKeyFocus(
        [this]() -> QWidget* {
            FOLPageWindowsRole* pages = m_roles.pageWindows();
            return pages ? pages->currentPageWindow() : nullptr;
        },
        m_backdrop, this);
    m_cursors.createCursors(m_controller.getApplicationPath());
    // Watching before the panels install: a panel that shows at once (the toolbar) must be
    // kept above the backdrop too, or the backdrop covers it.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        new ModalBelowOwnWindowsWatch(this);
        new OwnWindowsTogetherWatch(this, [this] { raiseTogether(m_backdrop); });
    }
    // A screen of another size, or a task bar that takes a strip of it or gives it back, lays
    // the windows out again; full-screen mode covers the whole screen whatever its free area.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const auto followScreen = [this] {
            if (!m_layout.flags().m_bFullScreenMode)
                reArrangeWindows();
        };
        const auto follow = [this, followScreen](QScreen* screen) {
            if (screen)
                connect(screen, &QScreen::availableGeometryChanged, this, followScreen);
        };
        follow(QGuiApplication::primaryScreen());
        connect(gui, &QGuiApplication::primaryScreenChanged, this, [follow, followScreen](QScreen* screen) {
            follow(screen);
            followScreen();
        });
    }
    if (panelInstaller())
        panelInstaller()(*this);
}

bool FOLMainWindows::eventFilter(QObject* watched, QEvent* event)
{
    // A panel closed with its frame's close button goes as its toggle hides it, so that its
    // neighbours take its room, its toolbar button and its menu check go off and a big window
    // gives its place back to the small one. Only the window manager's close (a spontaneous
    // one): the program's own closes on its way down leave the layout alone. A toggle that
    // refuses now (a big window while a photo is cropped) leaves the window where it is.
    if (event->type() == QEvent::Close && event->spontaneous() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isVisible()) {
        using Step = void (FOLWindowLayout::*)();
        const std::pair<FOLPanel, Step> toggles[] = {{FOLPanel::Gallery, &FOLWindowLayout::showHideGallery},
                                                     {FOLPanel::Template, &FOLWindowLayout::showHideTemplate},
                                                     {FOLPanel::Storyboard, &FOLWindowLayout::showHideStoryboard},
                                                     {FOLPanel::BigGallery, &FOLWindowLayout::onMinMaxGallery},
                                                     {FOLPanel::BigTemplate, &FOLWindowLayout::onMinMaxTempGallery}};
        for (const auto& [panel, step] : toggles) {
            if (watched != m_roles.window(panel))
                continue;
            event->ignore();
            (m_layout.*step)();
            return true;
        }
    }
    // However the effects box comes or goes (the gallery's button, the menu, its own close
    // button), the page makes room for it or takes the room back, once the box has its place.
    // Not when the window manager minimises or restores it with the program's other windows
    // (a spontaneous hide or show): the layout would bring them all straight back.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous() &&
        watched->isWidgetType() && watched == m_roles.window(FOLPanel::EffectsBox)) {
        // Shown again during full screen, the box is the user's to close from now on: a hide
        // handled before the posted call runs would otherwise leave it to come back after.
        if (event->type() == QEvent::Show && m_controller.m_layoutFlags.m_bFullScreenMode)
            m_controller.m_layoutFlags.tm_bIsEffectsBoxVisible = false;
        QTimer::singleShot(0, this, [this] { effectsBoxShownOrHidden(); });
    }
    // The size and position panel stands where the storyboard's end was: the storyboard makes
    // room for it, and takes the room back.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous() &&
        watched->isWidgetType() && watched == m_roles.window(FOLPanel::SizePanel))
        QTimer::singleShot(0, this, [this] { m_layout.sizePanelShownOrHidden(); });
    // Sent before the window is mapped, so the window manager reads the hint with the window.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        keepAboveBackdrop(widget);
        // A page's window takes its place before it is mapped.
        if (!event->spontaneous() && widget->isWindow())
            m_layout.placePageWindowBeforeShow(widget);
        // Another window coming up while a dialog asks (a panel the layout shows) would cover it.
        const Qt::WindowType type = widget->windowType();
        // A window a command shows comes back with the program's others that were minimised
        // (all of them, with their owner, the backdrop), or it would stand alone on an empty
        // screen, or stay hidden with its owner. Not for the show Qt sends a window the screen
        // uncovers just after it was minimised (where a menu closed): that would undo the hide.
        if (!event->spontaneous() && widget->isWindow() &&
            (type == Qt::Window || type == Qt::Tool || type == Qt::Dialog || type == Qt::Sheet))
            FOLRestoreMinimisedWindows();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Tool || type == Qt::Dialog) &&
            widget != QApplication::activeModalWidget())
            keepModalInFront();
    } else if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->isWindow()) {
        // A click on a panel or the backdrop while a dialog asks: the window manager raised and
        // activated the clicked window, which takes no input now.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && watched != modal)
            keepModalInFront();
    } else if (event->type() == QEvent::ApplicationStateChange && QGuiApplication::applicationState() == Qt::ApplicationActive) {
        // Back from another program's window (the keyring's prompt), or one of the program's
        // windows given back by the window manager: what is still minimised comes back too.
        FOLRestoreMinimisedWindows();
        keepModalInFront();
    } else if (event->type() == QEvent::WindowStateChange && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->isWindow() &&
               (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) &&
               !FOLIsMinimised(static_cast<QWidget*>(watched))) {
        // One window given back: the others minimised with it come back with it.
        QTimer::singleShot(0, this, [] { FOLRestoreMinimisedWindows(); });
    } else if (event->type() == QEvent::Show && watched->isWindowType()) {
        // The window's own show: after a dialog has placed itself over its parent, before
        // the window is mapped.
        if (QWidget* widget = QWidget::find(static_cast<QWindow*>(watched)->winId()))
            keepBelowMenuBar(widget);
    }
    return QObject::eventFilter(watched, event);
}

// A window manager keeps a window transient for the backdrop above it, also when the
// backdrop, which covers the screen, is clicked or raised. A window without a parent that Qt
// shows as a panel or dialog is made transient for a hidden window of Qt's own instead, which
// a window manager stacks as an unrelated window: the backdrop then covered the panels.
void FOLMainWindows::keepAboveBackdrop(QWidget* window)
{
    if (!m_backdrop || window == m_backdrop || !window->isWindow() || window->parentWidget())
        return;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    default:
        return;  // menus, tooltips and the splash are not stacked by the window manager's rules
    }
    QWindow* handle = window->windowHandle();
    if (!handle || handle->transientParent())
        return;
    m_backdrop->winId();
    handle->setTransientParent(m_backdrop->windowHandle());
}

void FOLMainWindows::keepModalInFront()
{
    if (m_modalFrontPending || !QApplication::activeModalWidget())
        return;
    // After the event at hand: the window that showed is mapped and the window manager has
    // stacked it by then.
    m_modalFrontPending = true;
    QTimer::singleShot(0, this, [this] {
        m_modalFrontPending = false;
        QWidget* modal = QApplication::activeModalWidget();
        // An open menu or list of the dialog stays over it.
        if (!modal || !modal->isVisible() || QApplication::activePopupWidget())
            return;
        modal->raise();
        if (QApplication::activeWindow() != modal)
            modal->activateWindow();
    });
}

// Qt centres a dialog over the window it belongs to, which on a small screen or over a tall
// window puts its title bar over the menu bar or off the screen, out of the user's reach.
void FOLMainWindows::keepBelowMenuBar(QWidget* window)
{
    if (!window->isWindow() || m_controller.m_layoutFlags.m_bFullScreenMode)
        return;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Dialog || type == Qt::Sheet)
        FOLKeepWindowInside(window, m_layout.visibleFrame());
}

FOLMainWindows::~FOLMainWindows()
{
    if (m_roles.toolbar())
        m_roles.toolbar()->commandsGone();
    if (m_controller.windows() == this)
        m_controller.setWindows(nullptr);
    m_controller.setLocateFilePanel({});
    m_preferences.reset();
    m_about.reset();
    m_refresh.reset();
    m_validation.reset();
    m_backupProgress.reset();
    m_restore.reset();
    m_splash.reset();
    FOLDummyWindowController::releaseShared();
    m_backdrop = nullptr;
}

void FOLMainWindows::showSplashScreen()
{
    m_splash = FOLShowSplashScreen(m_controller.getApplicationPath(),
                                   QString::fromStdString(m_controller.applicationVersion()));
}

void FOLMainWindows::closeSplashScreen() { m_splash.reset(); }

namespace {

// The empty album model of the start (no name, no page) is no album: the lab's name shows
// and nothing can be saved until an album is made or opened.
bool isAlbumShown(const FOLController& controller)
{
    const CAlbumManager* album = controller.albumData();
    return album && (album->getNoOfAlbumPages() > 0 || !album->getProjectName().isEmpty());
}

} // namespace

void FOLMainWindows::showBackdrop()
{
    m_backdrop->showLabNameOnWindow(isAlbumShown(m_controller));
    const bool first = !m_backdrop->isVisible();
    m_backdrop->showWindow();
    if (!first)
        return;
    // A window manager takes a window as the backdrop's own only when the backdrop is on the
    // screen as it comes up: the windows already up (the toolbar) say so again, or the
    // backdrop would cover them.
    const QWindow* backdrop = m_backdrop->windowHandle();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != m_backdrop && w->isVisible() && w->windowHandle() && w->windowHandle()->transientParent() == backdrop) {
            FOLRestateTransientParent(w);
            w->raise();
        }
    }
    keepModalInFront();
}

void FOLMainWindows::showLabNameOnWindow() { m_backdrop->showLabNameOnWindow(isAlbumShown(m_controller)); }

void FOLMainWindows::installMenuBar(bool albumOpen)
{
    if (albumOpen)
        m_menus.installMainMenu();
    else
        m_menus.installNoAlbumMenu();
}

void FOLMainWindows::setAllMenuTitle() { m_menus.setAllMenuTitle(); }

void FOLMainWindows::reArrangeWindows()
{
    withLayout([](FOLWindowLayout& layout) { layout.reArrangeWindows(); });
}

void FOLMainWindows::fullScreenModeOn()
{
    withLayout([](FOLWindowLayout& layout) { layout.fullScreenModeOn(); });
}

void FOLMainWindows::fullScreenModeOff()
{
    // Every way out of full screen (its command, Quit, an album handed over, the last page
    // closed) comes back to the same state: the panels that were up, the menu bar, and the
    // toolbar's album commands and full-screen switch.
    const bool wasOn = m_controller.m_layoutFlags.m_bFullScreenMode;
    withLayout([](FOLWindowLayout& layout) { layout.fullScreenModeOff(); });
    m_controller.m_layoutFlags.m_bFullScreenMode = false;
    FOLToolbarRole* toolbar = m_roles.toolbar();
    if (!toolbar)
        return;
    toolbar->setButtonState(FOLToolbarButton::FullScreen, false);
    if (!wasOn)
        return;
    // The buttons come back as they are for the page in front; a crop still open keeps its
    // own, and without a page the command rules say which work.
    if (!m_controller.getActiveDoc()) {
        toolbar->refreshFromCommands();
    } else if (m_controller.editMode() == 0) {
        const FOLLibraryPanelsRole* libraries = m_roles.libraryPanels();
        toolbar->setCropMode(false, libraries && libraries->viewMode() == 1, false);
    }
}

void FOLMainWindows::bringForward()
{
    // Minimised windows are shown again first: showing and raising a minimised window
    // leaves it minimised.
    FOLRestoreMinimisedWindows();
    QWidget* front = m_roles.pageWindows() ? m_roles.pageWindows()->currentPageWindow() : nullptr;
    if (!front)
        front = m_backdrop;
    front->show();
    // Which windows come with the one raised is the window manager's choice (with a task bar,
    // openbox raised the page alone and left the menus and panels under the editor's windows).
    raiseTogether(m_backdrop);
    // Asked for in another program, by the user: the window manager gives the keys as it would
    // for a click of the user's own; to a dialog waiting for an answer, which stays in front.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* keys = modal && modal->isVisible() ? modal : front;
    if (!FOLXActivateForUser(keys->windowHandle()))
        keys->activateWindow();
}

void FOLMainWindows::bringGalleryForward()
{
    bringForward();
    const bool big = m_roles.libraryPanels() && m_roles.libraryPanels()->viewMode() != 0;
    QWidget* gallery = m_roles.window(big ? FOLPanel::BigGallery : FOLPanel::Gallery);
    // A gallery the user put away stays away; a gallery that takes no keys leaves them where
    // they are; a dialog waiting for an answer stays above it with the keys.
    if (gallery && gallery->isVisible() && !QApplication::activeModalWidget()) {
        gallery->raise();
        if (FOLTakesKeys(gallery))
            gallery->activateWindow();
    }
}

// These windows are transient to the backdrop, so that a click on the backdrop never buries
// them.
void FOLMainWindows::showAboutDlg()
{
    if (!m_about)
        m_about = std::make_unique<FOLMacAboutDlg>(m_backdrop);
    m_about->showAbout(m_controller.getApplicationPath(), QString::fromStdString(m_controller.applicationVersion()));
}

void FOLMainWindows::showRefreshWindow()
{
    if (!m_refresh)
        m_refresh = std::make_unique<FOLRefreshProjectWindow>(
            [this](const FOLController::FOLProgress& progress) { m_controller.StartRefreshprojectprocess(progress); },
            m_backdrop);
    m_refresh->onRefreshProject();
}

void FOLMainWindows::showValidation(const QString& logPath)
{
    if (!m_validation)
        m_validation = std::make_unique<FOLValidationWindow>(m_backdrop);
    m_validation->ShowValidation(logPath);
}

QString FOLMainWindows::runBackupSavePanel(const QString& folder)
{
    FOL_Mac_AskingSavePanel panel(nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("ID_MENU_FBackupProject")), folder);
    panel.setNameFilter(QStringLiteral("*.xlb"));
    panel.setDefaultSuffix(QStringLiteral("xlb"));
    // The archive is written under the name chosen with ".dat".
    panel.setWritten([](const QString& chosen) { return FOL_Mac_SavePanel::withRequiredType(chosen, QStringLiteral("dat")); });
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().constFirst();
}

void FOLMainWindows::showBackupProgress(int value, int maximum)
{
    if (!m_backupProgress)
        m_backupProgress = std::make_unique<FOLBackupProgressWindow>(m_backdrop);
    m_backupProgress->showProgress(value, maximum);
}

void FOLMainWindows::hideBackupProgress()
{
    if (m_backupProgress)
        m_backupProgress->hide();
}

void FOLMainWindows::showRestoreWindow()
{
    if (!m_restore)
        m_restore = std::make_unique<FOLRestoreProjectWindow>(
            QString::fromStdString((m_controller.getApplicationPath() / "Projects").string()),
            [this](const QString& archive, const QString& project, const FOLController::FOLProgress& progress) {
                m_controller.RestoreProcessClk(archive, progress, project);
            },
            m_backdrop);
    m_restore->onRestoreBackupClk();
}

void FOLMainWindows::registerPanel(FOLPanel panel, QWidget* window)
{
    m_roles.setWindow(panel, window);
    auto toggle = [this](const char* selector, void (FOLWindowLayout::*step)()) {
        m_menus.registerCommand(selector, [this, step](QAction*) { withLayout([step](FOLWindowLayout& l) { (l.*step)(); }); });
    };
    // The toolbar's switches toggle the panel itself; their own state is the toolbar's.
    const auto button = [this](const char* selector, void (FOLWindowLayout::*step)()) {
        m_menus.registerCommand(
            selector, [this, step](QAction*) { withLayout([step](FOLWindowLayout& l) { (l.*step)(); }); },
            [](const FOLMenuState&) { return FOLMenuAnswer{true, std::nullopt}; });
    };
    switch (panel) {
    case FOLPanel::Gallery:
        toggle("showHideGallery:", &FOLWindowLayout::showHideGallery);
        button("onViewShowGallery:", &FOLWindowLayout::onViewShowGallery);
        break;
    case FOLPanel::Template:
        toggle("showHideTemplate:", &FOLWindowLayout::showHideTemplate);
        button("onViewShowTemplates:", &FOLWindowLayout::onViewShowTemplates);
        break;
    case FOLPanel::Storyboard:
        toggle("showHideStoryboard:", &FOLWindowLayout::showHideStoryboard);
        button("onViewShowStoryBoard:", &FOLWindowLayout::onViewShowStoryBoard);
        break;
    default:
        break;
    }
}

void FOLMainWindows::setToolbar(FOLToolbarRole* toolbar) { m_roles.setToolbar(toolbar); }

void FOLMainWindows::effectsBoxShownOrHidden()
{
    QWidget* box = m_roles.window(FOLPanel::EffectsBox);
    if (!box)
        return;
    FOLLayoutFlags& flags = m_controller.m_layoutFlags;
    if (flags.m_bFullScreenMode) {
        // Put away by full screen, the box is still the user's open box: it comes back after.
        // Once the user has shown it again, whether it comes back is the user's close.
        if (!box->isVisible() && flags.tm_bIsEffectsBoxVisible)
            return;
        flags.tm_bIsEffectsBoxVisible = false;
    }
    flags.m_bIsEffectsBoxVisible = box->isVisible();
    if (FOLGalleryRole* gallery = m_roles.gallery())
        gallery->effectsBoxShown(box->isVisible());
    // In full screen too: the pages make room for a box the user opened meanwhile.
    m_layout.reArrangeWindows();
}

void FOLMainWindows::setEffectsBox(FOLEffectsBoxRole* box, QWidget* window)
{
    m_roles.setEffectsBox(box);
    m_roles.setWindow(FOLPanel::EffectsBox, box ? window : nullptr);
    if (!box) {
        m_menus.unregisterCommand("onEffectsMenuClk:");
        return;
    }
    m_menus.registerCommand("onEffectsMenuClk:", [this](QAction*) {
        if (FOLEffectsBoxRole* effects = m_roles.effectsBox()) {
            m_controller.m_layoutFlags.m_bIsEffectsBoxVisible = effects->toggleEffectsWindow();
            // The page window makes room for the box, or takes the room back.
            m_layout.reArrangeWindows();
        }
    });
}

void FOLMainWindows::objectInfoEnter(const I_UI_Object_Info_Updater& updater, CPaintObj* object)
{
    if (FOLEffectsBoxRole* box = m_roles.effectsBox())
        box->On_Object_Enter(updater, object);
    if (FOLGalleryRole* gallery = m_roles.gallery())
        gallery->setValue(object);
    if (FOLToolbarRole* toolbar = m_roles.toolbar())
        toolbar->setValue(object);
}

void FOLMainWindows::objectInfoLeave(const I_UI_Object_Info_Updater& updater, CPaintObj* object)
{
    if (FOLEffectsBoxRole* box = m_roles.effectsBox())
        box->On_Object_Leave(updater, object);
    if (FOLGalleryRole* gallery = m_roles.gallery())
        gallery->deselect();
    if (FOLToolbarRole* toolbar = m_roles.toolbar())
        toolbar->deselect();
    // Nothing selected: the size and position panel has nothing to show or change.
    if (FOLInfoPanelRole* panel = m_roles.infoPanel(); panel && panel->isInfoPanelOpen()) {
        panel->setEditToZero();
        panel->enableControls(false);
    }
}

void FOLMainWindows::effectsBoxDeselect()
{
    if (FOLEffectsBoxRole* box = m_roles.effectsBox())
        box->deselect();
}

void FOLMainWindows::setPageWindows(FOLPageWindowsRole* pages) { m_roles.setPageWindows(pages); }

void FOLMainWindows::setLibraryPanels(FOLLibraryPanelsRole* panels)
{
    m_roles.setLibraryPanels(panels);
    if (!panels) {
        m_menus.unregisterCommand("onMinMaxGallery:");
        m_menus.unregisterCommand("onMinMaxTempGallery:");
        return;
    }
    m_menus.registerCommand("onMinMaxGallery:", [this](QAction*) {
        withLayout([](FOLWindowLayout& l) { l.onMinMaxGallery(); });
    });
    m_menus.registerCommand("onMinMaxTempGallery:", [this](QAction*) {
        withLayout([](FOLWindowLayout& l) { l.onMinMaxTempGallery(); });
    });
}

namespace {

// What the menu rules read of one selected object.
FOLMenuObject menuObject(const CPaintObj& object)
{
    using Kind = FOLMenuObject::Kind;
    Kind kind = Kind::Other;
    if (dynamic_cast<const CPaintPhoto*>(&object))
        kind = Kind::Photo;
    else if (dynamic_cast<const CPaintShape*>(&object))
        kind = Kind::Shape;
    else if (dynamic_cast<const CPaintText*>(&object))
        kind = Kind::Text;
    else if (dynamic_cast<const CPaintMultiLineText*>(&object))
        kind = Kind::MultiLineText;
    else if (dynamic_cast<const CPaintLine*>(&object))
        kind = Kind::Line;
    return FOLMenuObject{kind, object.getFillType(), object.getIntPropertyValue(PROP_ROTATION_ANGLE)};
}

} // namespace

FOLMenuState FOLMainWindows::menuState() const
{
    FOLMenuState s;
    const FOLController& c = m_controller;
    FOLDocument* doc = c.getActiveDoc();
    s.hasDocument = doc != nullptr;
    s.hasAlbum = c.isAlbumOpen();
    s.editMode = doc ? const_cast<FOLController&>(c).editMode() : 0;
    const FOLDocumentView* view = doc ? doc->drawView() : nullptr;
    s.hasView = view != nullptr;
    if (m_roles.effectsBox())
        s.effectsButton = m_roles.isOnScreen(FOLPanel::EffectsBox);
    if (FOLToolbarRole* toolbar = m_roles.toolbar())
        s.lockButton = toolbar->buttonState(FOLToolbarButton::LockUnlock);
    if (view) {
        s.canUndo = view->canUndoStep();
        s.canRedo = view->canRedoStep();
        s.viewUpdateEditSelectAll = view->onUpdateEditSelectAll();
        s.viewUpdateEditCopy = view->validateCommand("onEditCopy:", nullptr);
        s.viewUpdateEditCut = view->validateCommand("onEditCut:", nullptr);
        s.viewUpdateEditPaste = view->validateCommand("onEditPaste:", nullptr);
        s.viewUpdateEditDelete = view->validateCommand("onEditDelete:", nullptr);
        s.viewUpdateCrop = view->validateCommand("onCrop:", nullptr);
        s.viewUpdateLassoMode = view->validateCommand("onLassoMode:", nullptr);
        for (const CPaintObj* object : view->selection())
            s.selection.push_back(menuObject(*object));
    }
    if (doc) {
        s.documentObjectCount = int(doc->getObjects().size());
        if (CCanvasData* canvas = doc->getCanvasData())
            s.canvasFillType = canvas->getFillType();
    }
    s.appMode = int(CCommonInterface::GetAppMode());
    s.userDefined = CAlbumSetupState::sharedInstance().m_blUserDefined;
    CAlbumConfigData& product = CAlbumConfigData::sharedInstance();
    s.albumRepresentation = product.GetAlbumReprestation();
    if (const CAlbumManager* album = c.albumData()) {
        s.albumPageCount = album->getNoOfAlbumPages();
        s.projectPageCount = album->noOfPages();
        s.hasCoverPage = album->hasCoverPage();
        s.firstPageOnRight = album->isFirstPagePosInRight();
        s.panoramic = album->isPanaromic();
        if (std::shared_ptr<CCover> cover = product.getSelectedCoverObject(); cover && !cover->getPageQty().isEmpty())
            s.minimumPageQuantity = cover->getPageQty().first().toInt();
    }
    s.showGridLine = c.m_blShowGridLine;
    s.infoWindowOpen = c.oFlagOpen;
    s.showSafeArea = c.m_blShowSafeArea;
    s.showTracker = c.m_blShowTracker;
    s.storyboardVisible = c.m_layoutFlags.m_bIsStoryboardVisible;
    s.templateVisible = c.m_layoutFlags.m_bIsTemplateVisible;
    s.galleryVisible = c.m_layoutFlags.m_bIsGalleryVisible;
    s.bigGalleryVisible = c.m_layoutFlags.m_bIsBigGalleryVisible;
    s.bigTemplateVisible = c.m_layoutFlags.m_bIsBigTemplateVisible;
    CAppInfo& settings = const_cast<FOLController&>(c).appInfo();
    s.gridShow = settings.blGridShow;
    s.snapToGrid = settings.blSnapToGrid;
    const CLastRulerInfo& ruler = settings.lastRuler();
    s.rulersVisible = ruler.blVisible;
    s.rulerZeroFromCenter = ruler.bl0FromCenter;
    s.rulerMode = int(ruler.nMode);
    s.showCursorPosition = ruler.m_bCutCurrentPos;
    // The canvas's answer: a page outside crop mode with the rulers shown.
    s.viewUpdateCurCursorPos = s.hasView && s.editMode != 1 && ruler.blVisible;
    s.gridOnOff = ruler.blGridOnOff;
    if (FOLLibraryPanelsRole* panels = m_roles.libraryPanels())
        s.viewMode = panels->viewMode();
    if (FOLTemplatePanelRole* templates = m_roles.templatePanel()) {
        s.templateMode = templates->templateMode();
        s.bigTemplateMode = templates->bigTemplateMode();
    }
    return s;
}

void FOLMainWindows::registerCommands()
{
    FOLMenuBars& m = m_menus;
    m.registerCommand("onQuitFOL:", [this](QAction*) { m_controller.onQuitFOL(); });
    m.registerCommand("closeAlbum:", [this](QAction*) {
        m_controller.m_bSaveAs = true;
        m_controller.closeAlbum(true);
    });
    m.registerCommand("onFileSave:", [this](QAction*) {
        if (isAlbumShown(m_controller))
            m_controller.saveAlbum();
    });
    m.registerCommand("onFileSaveAs:", [this](QAction*) {
        if (isAlbumShown(m_controller))
            FOLSaveAsCommand(m_controller);
    });
    m.registerCommand("onExportClick:", [this](QAction*) { m_controller.onExportClick(); });
    m.registerCommand("onPrintBtnClick:", [this](QAction*) {
        if (FOLDocument* page = m_controller.getActiveDoc())
            FOLPrintDocument(m_controller, *page, m_roles.pageWindows() ? m_roles.pageWindows()->currentPageWindow() : nullptr);
    });
    m_controller.setSaveAsPanel([this](CAlbumManager& album) { return runSaveAsPanel(album); });
    m.registerCommand("showPrefsDlg:", [this](QAction*) { showPrefsDlg(); });
    m.registerCommand("onViewProjectInfo:", [this](QAction*) { onViewProjectInfo(); });
    m.registerCommand("onViewPageInfo:", [this](QAction*) { onViewPageInfo(); });
    m.registerCommand("onClkImageInformation:", [this](QAction*) { onClkImageInformation(); });
    m.registerCommand("onScaleRulerInInches:", [this](QAction*) { onScaleRulerInUnit(0); });
    m.registerCommand("onScaleRulerInCms:", [this](QAction*) { onScaleRulerInUnit(1); });
    m.registerCommand("onSnapToGrid:", [this](QAction*) { onSnapToGrid(); });
    m.registerCommand("onGridOnOff:", [this](QAction*) { onGridOnOff(); });
    m.registerCommand("onGridShow:", [this](QAction*) { onGridShow(); });
    m.registerCommand("onShowSafeArea:", [this](QAction*) { onShowSafeArea(); });
    m.registerCommand("onShowGridLine:", [this](QAction*) { onShowGridLine(); });
    m.registerCommand("onShowHelp:", [this](QAction*) { onShowHelp(); });
    m.registerCommand("onShowTracker:", [this](QAction*) { onShowTracker(); });
    m.registerCommand("onShowCurCursorPos:", [this](QAction*) { onShowCurCursorPos(); });
    m.registerCommand("onToggleRuler:", [this](QAction*) { onToggleRuler(); });
    m.registerCommand("onScaleZeroAtCenter:", [this](QAction*) { onScaleZeroAtCenter(); });
    registerEditCommands();
    m.registerCommand("showAboutDlg:", [this](QAction*) { showAboutDlg(); });
    m.registerCommand("onRefreshProject:", [this](QAction*) { m_controller.onRefreshProject(); });
    m.registerCommand("onBackUpPro:", [this](QAction*) { m_controller.onBackUpPro(); });
    m.registerCommand("onRestoreBackupClk:", [this](QAction*) { m_controller.onRestoreBackupClk(); });
    // A missing image file is asked for in the shared open panel.
    m_controller.setLocateFilePanel([](const QString& missing, const QStringList& types) {
        FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
        panel->setCanChooseFiles(true);
        panel->setCanChooseDirectories(false);
        const QFileInfo file(missing);
        panel->setAccessory([ext = file.suffix()](QFileDialog& p) { FOLSetupFormatAccessory(p, ext); });
        return panel->runModalForDirectory(file.absolutePath(), QString(), types) ? panel->filename() : QString();
    });
    m.registerCommand("onlaunchSoftwareUpdate:", [this](QAction*) { m_controller.onlaunchSoftwareUpdate(); });
    m.registerCommand("onlaunchProductUpdate:", [this](QAction*) { m_controller.onlaunchProductUpdate(); });
    m.registerCommand("launchNVXEditor:", [this](QAction*) { m_controller.launchNVXEditor(); });
    m.registerCommand("launchNVXEnhancement:", [this](QAction*) { m_controller.launchNVXEnhancement(); });
    m.registerCommand("launchNVXFTP:", [this](QAction*) { m_controller.launchNVXFTP(); });
    m.registerCommand("launchNVXVellumo:", [this](QAction*) { m_controller.launchNVXVellumo(); });
    m.registerCommand("launchNVXConverter:", [this](QAction*) { m_controller.launchNVXConverter(); });
    m.registerCommand("launchNVXViewer:", [this](QAction*) { m_controller.launchNVXViewer(); });
    m.registerCommand("launchNVXMailer:", [this](QAction*) { m_controller.launchNVXMailer(); });
    m.registerCommand("onSystemReportBtnClk:", [this](QAction*) { m_controller.onSystemReportBtnClk(); });
    registerViewCommand("undoClicked:", [](FOLDocumentView& v) { v.onEditUndo(); });
    registerViewCommand("redoClicked:", [](FOLDocumentView& v) { v.onEditRedo(); });
    registerViewCommand("selectAll:", [](FOLDocumentView& v) { v.onEditSelectAll(); });
    registerViewCommand("onZoomIn:", [](FOLDocumentView& v) { v.doZoomIn(); });
    registerViewCommand("onZoomOut:", [](FOLDocumentView& v) { v.doZoomOut(); });
    registerViewCommand("onZoomActual:", [](FOLDocumentView& v) { v.doZoomActualSize(); });
    registerViewCommand("onZoomFitToScreen:", [](FOLDocumentView& v) { v.doZoomFitToScreen(); });
    registerViewCommand("onFullScreen:", [](FOLDocumentView& v) { v.processCommand(17); });
    m.registerCommand("hide:", [](QAction*) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->isWindow())
                w->showMinimized();
        }
    });
}

void FOLMainWindows::registerViewCommand(const char* selector, void (*command)(FOLDocumentView&))
{
    m_menus.registerCommand(selector, [this, command](QAction*) {
        if (FOLDocumentView* view = m_controller.activeView())
            command(*view);
    });
}

bool FOLMainWindows::runSaveAsPanel(CAlbumManager& album)
{
    QFileDialog panel(nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_TITLEMENU_SAVEAS")), album.get_LBM_ParentPath());
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setNameFilter(FOLMac_Edtr_Alert::text(QStringLiteral("Folianto Files(*.xlb)")));
    panel.setDefaultSuffix(QStringLiteral("xlb"));
    // Save As asks itself, knowing whether the name is an album's or something else's.
    panel.setOption(QFileDialog::DontConfirmOverwrite);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return false;
    return FOLAlbumSaveAs(m_controller, panel.selectedFiles().constFirst());
}

void FOLMainWindows::showPrefsDlg()
{
    if (!m_preferences) {
        // Transient to the backdrop, so that a click on the backdrop never buries it.
        m_preferences = std::make_unique<FOLMacPreferencesController>(m_controller.profileStore(),
                                                                      m_controller.getApplicationPath(), m_backdrop);
        m_preferences->setSystemReportHandler([this] { m_controller.onClickSystemReport(); });
        // The information bar follows the switch at once.
        m_preferences->setInfobarHandler([this](bool) {
            if (FOLToolbarRole* toolbar = m_roles.toolbar())
                toolbar->showInfobar();
        });
    }
    m_preferences->showPreferences();
}

void FOLMainWindows::onViewProjectInfo()
{
    FOLProjectInfoTexts texts;
    QString version;
    if (const CAlbumManager* album = m_controller.albumData()) {
        texts = projectInformation(*album);
        version = album->getPrevoiusProjVersion();
    }
    FOLMacProjectInfoPanel panel(m_backdrop);
    panel.setWindowModality(Qt::ApplicationModal);
    panel.setAlbumVersion(version);
    panel.showWindow();
    centre(panel);
    panel.showProjectInfo(texts.name, texts.path, texts.pages, texts.photos, texts.size, texts.dimensions, texts.dpi);
}

void FOLMainWindows::onViewPageInfo()
{
    FOLPageInfoTexts texts;
    const CAlbumManager* album = m_controller.albumData();
    const FOLDocument* page = m_controller.getActiveDoc();
    if (album && page)
        texts = pageInformation(*album, *page);
    FOLMacPageInfoPanel panel(m_backdrop);
    panel.setWindowModality(Qt::ApplicationModal);
    panel.showWindow();
    centre(panel);
    panel.showPageInfo(texts.name, texts.path, texts.pageNumber, texts.photos, texts.dimensions, texts.dpi);
}

void FOLMainWindows::onClkImageInformation()
{
    const std::string password = m_controller.GetLMCPassword();
    const std::optional<FOLSelectedImageInfo> info = selectedImageInformation(m_controller.getActiveDoc(), password.c_str());
    if (!info)
        return;  // nothing selected, not a photo, or a file that does not open
    FOLMacImageInfoPanel panel(m_backdrop);
    panel.setWindowModality(Qt::ApplicationModal);
    panel.showWindow();
    centre(panel);
    if (!info->mask.isEmpty())
        panel.setAlpha(info->mask);
    if (!info->frame.isEmpty())
        panel.setFrameData(info->frame);
    panel.showImageInfo(info->texts.path, info->texts.dimensions, info->texts.dpi.value_or(QString()));
}

void FOLMainWindows::onScaleRulerInUnit(unsigned mode)
{
    CLastRulerInfo& ruler = m_controller.appInfo().lastRuler();
    if (ruler.nMode == mode)
        return;  // already counted in that unit
    ruler.nMode = mode;
    m_controller.writeProfileInt("Talbrook", "RulerIsInchesCms", int(mode));
    redrawPages();
    if (FOLInfoPanelRole* panel = m_roles.infoPanel(); panel && panel->isInfoPanelOpen())
        panel->refreshInfoPanel();
    CAlbumManager* album = m_controller.albumData();
    if (!album)
        return;
    const FOLSize size = album->getAlbumSize();
    const int dpi = album->getDPI();
    const int unit = mode == 0 ? 1 : 3;
    const float width = convert_Units(0, unit, size.width, float(dpi), false);
    const float height = convert_Units(0, unit, size.height, float(dpi), false);
    const QString label = QString::fromStdString(FOLLocalizedString(mode == 0 ? "Inches" : "Cms"));
    const QString description = QString::asprintf("%1.2f X %1.2f ( %d ) - ", double(width), double(height), dpi) + label;
    m_controller.setProjectDescription(description);
    // The page in front names its size in the new unit.
    FOLDocument* page = m_controller.getActiveDoc();
    if (QWidget* window = page ? m_controller.documentController().windowOf(page) : nullptr)
        window->setWindowTitle(QStringLiteral("%1 : %2 -- %3")
                                   .arg(album->getProjectName(), album->getPageNameForDisplay(album->getIndex(page)),
                                        description));
}

void FOLMainWindows::onSnapToGrid()
{
    CAppInfo& settings = m_controller.appInfo();
    settings.blSnapToGrid = !settings.blSnapToGrid;
    m_controller.writeProfileInt("Preferences", "Snap To Grid", settings.blSnapToGrid ? 1 : 0);
}

void FOLMainWindows::onGridOnOff()
{
    CLastRulerInfo& ruler = m_controller.appInfo().lastRuler();
    ruler.blGridOnOff = !ruler.blGridOnOff;
    m_controller.writeProfileInt("Preferences", "Grid On/Off", ruler.blGridOnOff ? 1 : 0);
    redrawPages();
}

void FOLMainWindows::onGridShow()
{
    CAppInfo& settings = m_controller.appInfo();
    settings.blGridShow = !settings.blGridShow;
    m_controller.writeProfileInt("Preferences", "Grid Show/Hide", settings.blGridShow ? 1 : 0);
    redrawPages();
}

void FOLMainWindows::onShowSafeArea()
{
    if (!m_controller.getActiveDoc())
        return;
    m_controller.m_blShowSafeArea = !m_controller.m_blShowSafeArea;
    m_controller.appInfo().setPrefrenceInfo(QStringLiteral("Show SafeArea"), m_controller.m_blShowSafeArea ? 2 : 1);
}

void FOLMainWindows::onShowGridLine()
{
    if (!m_controller.getActiveDoc())
        return;
    m_controller.m_blShowGridLine = !m_controller.m_blShowGridLine;
    m_controller.appInfo().setPrefrenceInfo(QStringLiteral("Show GridLine"), m_controller.m_blShowGridLine ? 2 : 1);
}

void FOLMainWindows::onShowHelp()
{
    const QString help = QString::fromStdString((m_controller.getApplicationPath() / "Help" / "Folianto.pdf").string());
    if (!QFileInfo::exists(help)) {
        FOLMac_Edtr_Alert::runError(nullptr, QStringLiteral("IDS_HELP"));
        return;
    }
    // The desktop's opener, started directly: it is there whatever Qt's platform plugin
    // offers. A desktop with no program for PDF documents is said so.
    FOLOpenWithDesktopProgram(QUrl::fromLocalFile(help).toString(), help, nullptr, "IDS_HELP_NO_PDF_PROGRAM",
                              "IDS_HELP_NOT_SHOWN");
}
