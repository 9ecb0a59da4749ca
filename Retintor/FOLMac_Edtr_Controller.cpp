#include "FOLMac_Edtr_Controller.h"
#include "FOLDesktopOpener.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Bitmap.h"
#include "FOLMac_Edtr_Controls.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_DrawWindowCtrller.h"
#include "FOLMac_Edtr_Geometry.h"
#include "FOLMac_Edtr_ImageView.h"
#include "FOLMac_Edtr_Toolbar.h"
#include "FOLMac_Edtr_WindowManager.h"
#include "FOLMac_PCConfigObj.h"
#include "FOLuBitmapButton.h"

#include "FOLApplicationFolder.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLInstanceBusName.h"
#include "FOLThreadPool.h"
#include "FOLXAtom.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <QMouseEvent>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <algorithm>

namespace {
QString appFolder() { return QString::fromStdString(FOLApplicationFolder().string()); }
const char* const kInstancePath = "/org/folianto/Retintor/Instance";

QSettings editorSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("dov.UVEDUVAVA"));
}

// Places a window so that its frame, title bar included, fills `frame`. A window's position
// is its frame's; the decorations the window manager adds are known once it was shown, so
// the place is kept to be taken again when they become known (placeAgainWhenFramed).
void placeFrame(QWidget* w, const QRect& frame)
{
    const QSize extra = w->frameGeometry().size() - w->geometry().size();
    w->setProperty("retintorFrame", frame);
    w->setProperty("retintorDecorations", extra);
    w->resize(frame.size() - extra);
    w->setProperty("retintorSize", w->size());
    w->move(frame.topLeft());
}

// A window placed before the window manager framed it was sized without its title bar and
// may have been pushed up under the toolbar to fit the screen: once the decorations are
// known, the frame takes its place again. A window the user moved since keeps his place.
void placeAgainWhenFramed(QWidget* w)
{
    const QVariant frame = w->property("retintorFrame");
    // A maximised window loses its borders: that is the user's choice, not a framing.
    if (!frame.isValid() || !w->isVisible() || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    // Resized since by someone else (the user, the program): that size stays.
    if (w->size() != w->property("retintorSize").toSize())
        return;
    const QSize extra = w->frameGeometry().size() - w->geometry().size();
    const QSize placedWith = w->property("retintorDecorations").toSize();
    if (extra == placedWith)
        return;
    // Moved since by more than the decorations or the screen's edge account for: the user's
    // place stays.
    const QPoint off = w->frameGeometry().topLeft() - frame.toRect().topLeft();
    const QSize grown = extra - placedWith;
    if (std::abs(off.x()) > std::abs(grown.width()) + 1 || std::abs(off.y()) > std::abs(grown.height()) + 1)
        return;
    placeFrame(w, frame.toRect());
}

// The background window, which tells when the window manager changes its state: a maximise
// in one direction changes nothing else the program hears of.
class BackgroundWindow : public QWidget {
public:
    explicit BackgroundWindow(std::function<void()> stateChanged) : m_stateChanged(std::move(stateChanged)) {}

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (FOLMac_Edtr_Controller::isWindowStateNotify(eventType, message))
            m_stateChanged();
        return QWidget::nativeEvent(eventType, message, result);
    }

private:
    std::function<void()> m_stateChanged;
};

// Tells when the window manager changed its stacking, for whatever reason.
class StackingWatch : public QAbstractNativeEventFilter {
public:
    explicit StackingWatch(std::function<void()> changed) : m_changed(std::move(changed)) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t" && FOLMac_Edtr_WindowManager::isStackingChange(message))
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

FOLuBitmapButton* navButton(const char* strip, const char* tip, QWidget* parent)
{
    auto* b = new FOLuBitmapButton(QString::fromLatin1(strip), parent);
    b->setToolTip(FOLMac_Edtr_Alert::text(QString::fromLatin1(tip)));
    b->setFixedSize(b->sizeHint());
    return b;
}
} // namespace

// A preset's run on the shared pool: the photo read again from its file and corrected there,
// handed to the main thread when done.
struct FOLMac_Edtr_Controller::PresetRun {
    FOLMac_Edtr_Document* document = nullptr;
    int index = 0;
    std::atomic<bool> cancel{false};
    std::unique_ptr<FOLMacCMBitmap> result;
};

namespace {
std::function<void(int)>& presetWorkHook()
{
    static std::function<void(int)> hook;
    return hook;
}
} // namespace

void FOLMac_Edtr_Controller::setPresetWorkHook(std::function<void(int stage)> hook) { presetWorkHook() = std::move(hook); }

FOLMac_Edtr_Controller::FOLMac_Edtr_Controller()
{
    m_launcher = [](const QString& program) { return QProcess::startDetached(program, {}); };
}

FOLMac_Edtr_Controller::~FOLMac_Edtr_Controller()
{
    writeRecent();
    cancelPreset();
    m_presetJob.wait();
    giveUpInstance();
    if (!m_busConnection.isEmpty())
        QDBusConnection::disconnectFromBus(m_busConnection);
    m_instance.reset();
    m_documents.clear();
    m_toolbar.reset();
    m_bkGnd.reset();
}

void FOLMac_Edtr_Controller::giveUpInstance()
{
    if (m_instance && !m_instanceName.isEmpty() && !m_busConnection.isEmpty()) {
        QDBusConnection bus(m_busConnection);
        bus.unregisterObject(QString::fromLatin1(kInstancePath));
        bus.interface()->unregisterService(m_instanceName);
    }
    m_instanceName.clear();
}

QString FOLMac_Edtr_Controller::instanceServiceName()
{
    return FOLInstanceBusName(appFolder(), QStringLiteral("Retintor"));
}

bool FOLMac_Edtr_Controller::takeInstance(const QStringList& files)
{
    // A connection of its own, so that the name goes with this controller.
    static int serial = 0;
    m_busConnection = QStringLiteral("retintor-%1").arg(++serial);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_busConnection);
    if (!bus.isConnected() || !bus.interface())
        return true;
    const QString name = instanceServiceName();
    const auto reply = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_instanceName = name;
        m_instance = std::make_unique<FOLMac_Edtr_Instance>([this](const QStringList& handed) { activate(handed); });
        bus.registerObject(QString::fromLatin1(kInstancePath), m_instance.get(), QDBusConnection::ExportAllSlots);
        return true;
    }
    if (!reply.isValid())
        return true;  // the bus would not say: run rather than refuse to start
    QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(kInstancePath),
                                                       QStringLiteral("org.folianto.Retintor.Instance"),
                                                       QStringLiteral("activate"));
    call << files;
    // Waits with the events running: the running editor may be this very process.
    const QDBusMessage answer = bus.call(call, QDBus::BlockWithGui, 5000);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qWarning().noquote() << "Retintor: the running editor did not answer:" << answer.errorMessage();
    return false;
}

void FOLMac_Edtr_Controller::activate(const QStringList& files)
{
    takeHandOver();
    for (const QString& file : files)
        openFile(file);
    // Every hand-over, the first or a later one: the photo alone in front would leave the
    // menus and the pages under the album designer's windows.
    bringEditorForward();
}

void FOLMac_Edtr_Controller::bringEditorForward()
{
    if (!m_bkGnd)
        return;
    // Show desktop put every window aside without minimising any: they come back.
    if (FOLMac_Edtr_WindowManager::isShowingDesktop())
        FOLMac_Edtr_WindowManager::stopShowingDesktop();
    // In their stacking order: the background, the photos, the toolbar over all.
    restoreBackground();
    m_bkGnd->raise();
    FOLMac_Edtr_Document* current = m_documents.empty() ? nullptr : currentDocument();
    QWidget* photo = current ? current->windowController() : nullptr;
    if (photo && photo->isMinimized())
        showNormally(photo);
    raisePhotos(current);
    showToolbar();
    if (m_toolbar)
        m_toolbar->raise();
    // The user asked for the editor in another program: the window manager, which saw the
    // user work there last, would keep the keys with it.
    activateNow(photo && photo->isVisible() ? photo : m_bkGnd.get());
}

void FOLMac_Edtr_Controller::activateNow(QWidget* window)
{
    // A dialog that waits keeps the keys and stays in front; the editor comes forward once it
    // is answered (see eventFilter).
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != window) {
        m_forwardAfterDialog = true;
        dialog->raise();
        window = dialog;
    }
    // One request, at once: the window system's own waits until a new window is mapped and
    // would then take the keys back from wherever the user went meanwhile (another program,
    // the menus).
    if (!FOLXActivateForUser(window->windowHandle()))
        window->activateWindow();
}

void FOLMac_Edtr_Controller::raisePhotos(FOLMac_Edtr_Document* top)
{
    const QList<xcb_window_t> order = FOLMac_Edtr_WindowManager::stackingOrder();
    std::vector<QWidget*> photos;
    for (const auto& d : m_documents)
        if (QWidget* w = d->windowController(); d.get() != top && w->isVisible() && !w->isMinimized())
            photos.push_back(w);
    std::stable_sort(photos.begin(), photos.end(), [&](const QWidget* a, const QWidget* b) {
        return order.indexOf(FOLMac_Edtr_WindowManager::windowId(a)) < order.indexOf(FOLMac_Edtr_WindowManager::windowId(b));
    });
    for (QWidget* w : photos)
        w->raise();
    if (QWidget* w = top ? top->windowController() : nullptr; w && w->isVisible() && !w->isMinimized()) {
        w->raise();
        m_raisingPhoto = FOLMac_Edtr_WindowManager::windowId(w);
    }
}

FOLMac_Edtr_Document* FOLMac_Edtr_Controller::photoOnTop(const QList<quint32>& order) const
{
    FOLMac_Edtr_Document* top = nullptr;
    qsizetype highest = -1;
    for (const auto& d : m_documents) {
        const xcb_window_t id = FOLMac_Edtr_WindowManager::windowId(d->windowController());
        if (id && id == m_raisingPhoto)
            return d.get();
        if (const qsizetype at = order.indexOf(id); at > highest && d->windowController()->isVisible()) {
            highest = at;
            top = d.get();
        }
    }
    return top ? top : (m_documents.empty() ? nullptr : currentDocument());
}

bool FOLMac_Edtr_Controller::restoreBackground()
{
    if (!m_bkGnd)
        return false;
    if ((m_bkGnd->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        || maximisedDirections(m_bkGnd.get())) {
        showNormally(m_bkGnd.get());
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            placeFrame(m_bkGnd.get(), FOLMac_Edtr_Geometry::backgroundFrame(screen->availableGeometry(), toolbarFrameHeight()));
        return true;
    }
    if (!m_bkGnd->isVisible()) {
        m_bkGnd->show();
        return true;
    }
    return false;
}

void FOLMac_Edtr_Controller::showToolbar()
{
    if (!m_toolbar)
        return;
    using FOLMac_Edtr_WindowManager::Held;
    QWidget* bar = m_toolbar.get();
    // What the window manager did with it, in its own word: the window system's account keeps
    // only what the program asked for.
    const Held held = m_toolbarMapped ? FOLMac_Edtr_WindowManager::heldAs(bar) : Held::Normal;
    // Shown anew and not yet taken by the window manager: withdrawn once more, it could be let
    // go of again while the window manager takes it, and stay off the screen. The map is asked
    // for again instead, until the window manager holds the toolbar in some state.
    if (held != Held::NotHeld)
        m_toolbarAskedBack = false;
    if (held == Held::NotHeld && m_toolbarAskedBack && bar->isVisible()) {
        if (xcb_connection_t* c = FOLXConnection(); c && bar->windowHandle()) {
            xcb_map_window(c, static_cast<xcb_window_t>(bar->windowHandle()->winId()));
            xcb_flush(c);
        }
        return;
    }
    // Held in its normal state and still put aside: while the desktop is shown, the window
    // manager is asked to stop; otherwise (openbox keeps the toolbar aside when a window
    // brought forward ends show desktop) it is shown anew, as one let go of.
    bool showAnew = held == Held::NotHeld;
    if (held == Held::Normal && m_toolbarMapped && bar->isVisible() && !FOLMac_Edtr_WindowManager::isViewable(bar)) {
        if (FOLMac_Edtr_WindowManager::isShowingDesktop())
            FOLMac_Edtr_WindowManager::stopShowingDesktop();
        else
            showAnew = true;
    }
    const bool given = bar->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (!given && bar->isVisible() && !showAnew && held == Held::Normal)
        return;
    // Let go of by the window manager (another program unmapped it): shown anew, which the
    // window manager takes as a new window.
    if (showAnew && bar->isVisible()) {
        bar->hide();
        m_toolbarAskedBack = true;
    }
    showNormally(bar);
    // Minimised by the window manager while the window system still says otherwise: a map asks
    // it back.
    if (held == Held::Iconic)
        if (xcb_connection_t* c = FOLXConnection(); c && bar->windowHandle()) {
            xcb_map_window(c, static_cast<xcb_window_t>(bar->windowHandle()->winId()));
            xcb_flush(c);
        }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        placeFrame(bar, FOLMac_Edtr_Geometry::toolbarFrame(screen->availableGeometry(), toolbarFrameHeight()));
    bar->raise();
}

void FOLMac_Edtr_Controller::keepWindowsTogether()
{
    m_stackingCheckQueued = false;
    const QList<xcb_window_t> order = FOLMac_Edtr_WindowManager::stackingOrder();
    const QList<xcb_window_t> before = std::exchange(m_lastStacking, order);
    if (!m_bkGnd || m_quitting || order.isEmpty())
        return;
    QSet<xcb_window_t> own;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            own << FOLMac_Edtr_WindowManager::windowId(w);
    noteWindowsMappedInFront(before, order, own);
    // A waiting dialog stays above the windows it belongs to; whatever was raised meanwhile (a
    // click beside it, a hand-over) is put together once it is answered.
    if (QApplication::activeModalWidget()) {
        m_regroupAfterDialog = true;
        return;
    }
    auto at = [&](const QWidget* w) -> qsizetype {
        if (!w || !w->isVisible() || w->isMinimized())
            return -1;
        return order.indexOf(FOLMac_Edtr_WindowManager::windowId(w));
    };
    // The program's own raise of a photo not yet carried out: the stacking is the one before it.
    if (m_raisingPhoto) {
        const FOLMac_Edtr_Document* highestPhoto = nullptr;
        qsizetype highest = -1;
        bool shown = false;
        for (const auto& d : m_documents) {
            const qsizetype i = at(d->windowController());
            shown = shown || (i >= 0 && FOLMac_Edtr_WindowManager::windowId(d->windowController()) == m_raisingPhoto);
            if (i > highest) {
                highest = i;
                highestPhoto = d.get();
            }
        }
        if (shown && FOLMac_Edtr_WindowManager::windowId(highestPhoto->windowController()) != m_raisingPhoto)
            return;
        m_raisingPhoto = 0;
    }
    const bool afterDialog = std::exchange(m_regroupAfterDialog, false);
    const bool answering = std::exchange(m_answerActivation, false);
    const xcb_window_t activated = std::exchange(m_activatedWindow, 0);
    const qsizetype background = at(m_bkGnd.get());
    const qsizetype toolbar = at(m_toolbar.get());
    bool up = false;
    const xcb_window_t moved = FOLMac_Edtr_WindowManager::movedWindow(before, order, &up);
    // A photo the user lowered stays down until it is raised or activated again.
    if (moved && !up)
        m_loweredPhotos.insert(moved);
    m_loweredPhotos.remove(activated);
    if (moved && up)
        m_loweredPhotos.remove(moved);
    QList<qsizetype> photos;
    std::vector<QWidget*> keptPhotos;
    for (const auto& d : m_documents) {
        QWidget* w = d->windowController();
        if (const qsizetype i = at(w); i >= 0 && !m_loweredPhotos.contains(FOLMac_Edtr_WindowManager::windowId(w))) {
            photos << i;
            keptPhotos.push_back(w);
        }
    }
    QList<qsizetype> editor = photos;
    for (qsizetype i : {background, toolbar})
        if (i >= 0)
            editor << i;
    if (editor.size() < 2)
        return;
    // What brought the editor forward: the window manager's raise of one of its windows, its
    // activation of a photo, or a dialog answered.
    xcb_window_t raised = up ? moved : 0;
    if (!raised && activated)
        raised = activated;
    if (!raised && afterDialog)
        raised = order[*std::max_element(editor.begin(), editor.end())];
    // The program's answer to its activation, nothing moved since: the window raised at an
    // earlier look, which the window manager has activated since (its own word).
    const xcb_window_t active = FOLMac_Edtr_WindowManager::activeWindow();
    if (!raised && answering && active && active == m_raisedUnderOther)
        raised = active;
    if (raised || answering)
        m_raisedUnderOther = 0;
    if (!raised || !std::any_of(editor.begin(), editor.end(), [&](qsizetype i) { return order[i] == raised; }))
        return;
    auto other = [&](qsizetype i) { return !own.contains(order[i]) && !FOLMac_Edtr_WindowManager::isInOtherLayer(order[i]); };
    // Raised in front of the user, above every other program's window: a raise that left
    // another program's window over it was not the user bringing the editor forward. Unless the
    // window manager gave it the keys as well (its task bar entry, a pager): openbox may activate
    // a window and raise it only over the editor's own, under the program the user left.
    const bool givenTheKeys = active == raised && FOLMac_Edtr_WindowManager::focusIsOwn();
    bool covered = false;
    for (qsizetype i = order.indexOf(raised) + 1; i < order.size(); ++i)
        if (other(i)) {
            if (m_windowsMappedInFront.contains(order[i]))
                return;
            if (!givenTheKeys) {
                m_raisedUnderOther = raised;
                return;
            }
            covered = true;
        }
    // Another program's window mapped since the last look stays where the window manager put
    // it, among the editor's windows too (a dialog of that program's, a notice).
    const auto [lowest, highest] = std::minmax_element(editor.begin(), editor.end());
    bool between = false;
    bool mappedAmong = false;
    for (qsizetype i = *lowest + 1; i < *highest; ++i) {
        between = between || (other(i) && before.contains(order[i]) && !m_windowsMappedInFront.contains(order[i]));
        mappedAmong = mappedAmong || (other(i) && !before.contains(order[i]));
    }
    if (mappedAmong)
        return;
    const bool photoUnder = background >= 0 && std::any_of(photos.begin(), photos.end(), [&](qsizetype i) { return i < background; });
    const bool toolbarUnder = toolbar >= 0 && *highest != toolbar;
    if (!between && !photoUnder && !toolbarUnder && !covered)
        return;
    if (between || covered)
        m_bkGnd->raise();
    if (between || photoUnder || covered) {
        // In the order the window manager has them, the one on top last.
        std::stable_sort(keptPhotos.begin(), keptPhotos.end(), [&](const QWidget* a, const QWidget* b) {
            return order.indexOf(FOLMac_Edtr_WindowManager::windowId(a)) < order.indexOf(FOLMac_Edtr_WindowManager::windowId(b));
        });
        for (QWidget* w : keptPhotos)
            w->raise();
    }
    if (m_toolbar && toolbar >= 0)
        m_toolbar->raise();
}

void FOLMac_Edtr_Controller::noteWindowsMappedInFront(const QList<xcb_window_t>& before, const QList<xcb_window_t>& order,
                                                      const QSet<xcb_window_t>& own)
{
    for (auto it = m_windowsMappedInFront.begin(); it != m_windowsMappedInFront.end();)
        it = order.contains(*it) ? std::next(it) : m_windowsMappedInFront.erase(it);
    auto foreign = [&](xcb_window_t w) { return !own.contains(w) && !FOLMac_Edtr_WindowManager::isInOtherLayer(w); };
    // In front at the last look: no other program's window lay above the editor's top one.
    qsizetype top = -1;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (own.contains(before[i]))
            top = i;
    if (top < 0)
        return;
    for (qsizetype i = top + 1; i < before.size(); ++i)
        if (foreign(before[i]))
            return;
    for (xcb_window_t w : order)
        if (!before.contains(w) && foreign(w))
            m_windowsMappedInFront.insert(w);
}

bool FOLMac_Edtr_Controller::start(bool checkScreen)
{
    FOLMac_Edtr_RegisterStrips();
    if (checkScreen) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || screen->geometry().width() < 1024 || screen->geometry().height() < 768) {
            FOLMac_Edtr_Alert::run(nullptr, FOLMac_Edtr_Alert::text("IDS_RESTRIC_800x600"), {"Ok"});
            return false;
        }
    }
    m_toolbar = std::make_unique<FOLMac_Edtr_ToolbarController>(this);
    m_toolbar->installEventFilter(this);
    buildBackgroundWindow();
    setConfigData();
    resetConfigEnable(false);
    setControlsEnabled(false);
    reArrangeWindows();
    m_bkGnd->show();
    // A click anywhere in the background window (its menu bar included) raises it: the
    // photos go back above it.
    qApp->installEventFilter(this);
    m_toolbar->show();
    if (QWindow* handle = m_toolbar->windowHandle())
        handle->installEventFilter(this);
    m_stackingWatch = std::make_unique<StackingWatch>([this] { queueStackingCheck(); });
    qApp->installNativeEventFilter(m_stackingWatch.get());
    // Queued: the window the user brought forward is the active one by then.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Taken in late (a loaded machine): the window manager may have given the focus
        // elsewhere meanwhile, above all shown the desktop, which bringing the windows back
        // would undo. Only a focus the program holds now is an activation to answer.
        if (state != Qt::ApplicationActive || !FOLMac_Edtr_WindowManager::focusIsOwn())
            return;
        // Whatever the window manager minimised comes back with the program, the photo at work
        // too, unless the user brought another photo forward: that one is at work now, and the
        // minimised one shown again would take the keys from it.
        // The photo the window manager activated, in its own word: the window system may not
        // have told the program yet.
        auto* active = qobject_cast<FOLMac_Edtr_DrawWindowCtrller*>(QApplication::activeWindow());
        const xcb_window_t activated = FOLMac_Edtr_WindowManager::activeWindow();
        for (const auto& d : m_documents)
            if (activated && FOLMac_Edtr_WindowManager::windowId(d->windowController()) == activated)
                active = d->windowController();
        // A window the window manager gives back is activated by it (after show desktop, the
        // background): the photo the user picked takes the keys and the top back.
        if (restoreBackground() && active && active->isVisible())
            activateNow(active);
        const bool anotherPhoto = active && !active->isMinimized() && active->document() != currentDocument();
        if (!m_documents.empty() && !anotherPhoto)
            if (QWidget* photo = currentDocument()->windowController(); photo->isMinimized())
                showNormally(photo);
        showToolbar();
        takeHandOver();
        // The windows as the activation left them, looked at once more: openbox may have
        // raised the activated window before the program heard of it, and only over its own.
        m_answerActivation = true;
        queueStackingCheck();
    }, Qt::QueuedConnection);
    // A screen of another size, or a panel that takes or gives back a part of it, lays the
    // windows out again.
    auto follow = [this](QScreen* screen) {
        if (screen)
            connect(screen, &QScreen::availableGeometryChanged, this, [this] { reArrangeWindows(); });
    };
    follow(QGuiApplication::primaryScreen());
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this, follow](QScreen* screen) {
        follow(screen);
        reArrangeWindows();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // Ended another way than Quit (the session ends): the results still go back.
        if (!m_quitting && isFoliantoRunning()) {
            giveUpInstance();
            onFOL();
        }
    });
    takeHandOver();
    return true;
}

void FOLMac_Edtr_Controller::buildBackgroundWindow()
{
    // Maximised in one direction only, the background would lay its menu bar under the
    // toolbar as a full maximise does: it goes back too. (A minimise waits for the next
    // activation.)
    m_bkGnd = std::make_unique<BackgroundWindow>([this] {
        QMetaObject::invokeMethod(this, [this] {
            if (m_bkGnd && maximisedDirections(m_bkGnd.get()))
                restoreBackground();
        }, Qt::QueuedConnection);
    });
    m_bkGnd->setWindowTitle(QStringLiteral("Retintor"));
    m_bkGnd->installEventFilter(this);
    QPalette palette = m_bkGnd->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.69f, 0.69f, 0.69f));
    m_bkGnd->setPalette(palette);
    m_bkGnd->setAutoFillBackground(true);

    m_menuBar = new QMenuBar(m_bkGnd.get());
    QMenu* file = m_menuBar->addMenu(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_FILE"));
    file->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_OPEN"), QKeySequence::Open, this, [this] { onOpen(); });
    QMenu* recent = file->addMenu(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_OPENRECENT"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        const QStringList paths = recentDocuments();
        const QStringList titles = recentTitles(paths);
        for (int i = 0; i < paths.size(); ++i)
            recent->addAction(titles[i], this, [this, p = paths[i]] { openFile(p); });
        if (!paths.isEmpty())
            recent->addSeparator();
        QAction* clear = recent->addAction(FOLMac_Edtr_Alert::text("Clear Menu"), this, [this] { clearRecent(); });
        clear->setEnabled(!paths.isEmpty());
    });
    file->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_SAVE"), QKeySequence::Save, this, [this] {
        if (auto* d = currentDocument())
            d->onSave();
    });
    file->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_SAVEAS"), QKeySequence::SaveAs, this, [this] {
        if (auto* d = currentDocument())
            d->onSaveAs();
    });
    m_closeAction = file->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_CLOSE"), QKeySequence::Close, this, [this] { onClose(); });
    file->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_CLOSEALL"), this, [this] { onCloseAll(); });
    file->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_RESET"), this, [this] { onResetImage(); });
    file->addSeparator();
    file->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_QITRTN"), QKeySequence::Quit, this, [this] { onQuit(); });
    // The menu bar lives in the background window; its keys work from the photo windows too.
    for (QAction* action : file->actions())
        action->setShortcutContext(Qt::ApplicationShortcut);
    // The keyboard's zoom, from whichever of the editor's windows has the keys.
    const std::pair<Zoom, QList<QKeySequence>> zoomKeys[] = {
        {Zoom::In, {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(QKeySequence::ZoomIn)}},
        {Zoom::Out, {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)}}};
    for (const auto& [zoom, keys] : zoomKeys) {
        auto* action = new QAction(m_bkGnd.get());
        // The platform's own zoom keys may be these very keys: each once, or neither works.
        QList<QKeySequence> unique;
        for (const QKeySequence& key : keys)
            if (!key.isEmpty() && !unique.contains(key))
                unique << key;
        action->setShortcuts(unique);
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, [this, zoom = zoom] { zoomPhoto(zoom); });
        m_bkGnd->addAction(action);
    }
    QMenu* modules = m_menuBar->addMenu(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_MODULES"));
    modules->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_MODFOLIANTO"), this, [this] { onFOL(); });
    modules->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_MODVIEWER"), this, [this] { onViewer(); });
    QMenu* window = m_menuBar->addMenu(FOLMac_Edtr_Alert::text("Window"));
    window->addAction(FOLMac_Edtr_Alert::text("Levels"), this, [this] { onClickLevel(); });
    window->addAction(FOLMac_Edtr_Alert::text("Curve"), this, [this] { onClickCurve(); });
    window->addAction(FOLMac_Edtr_Alert::text("Color"), this, [this] { onClickColor(); });
    window->addSeparator();
    window->addAction(FOLMac_Edtr_Alert::text("Cascade"), this, [this] { onCascade(); });
    window->addAction(FOLMac_Edtr_Alert::text("Tile"), this, [this] { onTile(); });
    window->addSeparator();
    m_otlStatusBar = window->addAction(FOLMac_Edtr_Alert::text("Status Bar"), this, [this] { onStatusBar(); });
    m_otlStatusBar->setCheckable(true);
    // Every command of the Window menu brings back a toolbar the window manager took away.
    connect(window, &QMenu::triggered, this, [this] { showToolbar(); });
    // Escape stops a running preset from whichever of the editor's windows has the keys.
    m_cancelAction = new QAction(m_bkGnd.get());
    m_cancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
    m_cancelAction->setShortcutContext(Qt::ApplicationShortcut);
    m_cancelAction->setEnabled(false);
    connect(m_cancelAction, &QAction::triggered, this, [this] { cancelPreset(); });
    m_bkGnd->addAction(m_cancelAction);
    QMenu* help = m_menuBar->addMenu(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_HELP"));
    help->addAction(FOLMac_Edtr_Alert::text("ID_MENU_EDIT_RTNTORHELP"), this, [this] { onShowHelp(); });
    help->addAction(FOLMac_Edtr_Alert::text("About"), this, [this] { onAbout(); });

    // A menu closed, the keys go back to the photo at work: its arrows step through the photos,
    // and would otherwise reach the pages' controls (the preset pop-up among them). Asked as the
    // program's own request: the window manager refuses it where the user has meanwhile gone
    // to another program.
    for (QAction* title : m_menuBar->actions())
        connect(title->menu(), &QMenu::aboutToHide, this, [this] {
            QMetaObject::invokeMethod(this, [this] {
                FOLMac_Edtr_Document* d = m_documents.empty() ? nullptr : currentDocument();
                QWidget* photo = d ? d->windowController() : nullptr;
                if (photo && photo->isVisible() && !photo->isMinimized() && !QApplication::activeModalWidget()
                    && !QApplication::activePopupWidget() && QApplication::activeWindow() != photo)
                    photo->activateWindow();
            }, Qt::QueuedConnection);
        });
    auto* layout = new QVBoxLayout(m_bkGnd.get());
    layout->setMenuBar(m_menuBar);
    auto* column = new QWidget;
    column->setFixedWidth(300);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);

    m_otlTabView = new QTabWidget;
    auto* autoPage = new QWidget;
    auto* autoLayout = new QVBoxLayout(autoPage);
    m_otlConfigSelection = new QComboBox;
    autoLayout->addWidget(m_otlConfigSelection);
    auto* autoRow = new QHBoxLayout;
    m_otlResetAutoMode = navButton("Reset", "Reset", autoPage);
    m_otlResetAutoMode->setObjectName(QStringLiteral("otlResetAutoMode"));
    m_otlGetOriginal = navButton("GetOriginal", "GetOriginal", autoPage);
    m_otlGetOriginal->setObjectName(QStringLiteral("otlGetOriginal"));
    autoRow->addWidget(m_otlResetAutoMode);
    autoRow->addWidget(m_otlGetOriginal);
    autoRow->addStretch();
    autoLayout->addLayout(autoRow);
    auto* autoButtons = new QHBoxLayout;
    const struct {
        const char* strip;
        const char* tip;
        int which;
    } autos[] = {{"AutoColor", "Auto-Color", 0}, {"AutoContrast", "Auto-Contrast", 1}, {"AutoLevels", "Auto-Levels", 2}};
    for (const auto& a : autos) {
        auto* b = navButton(a.strip, a.tip, autoPage);
        b->setObjectName(QString::fromLatin1(a.strip));
        m_autoButtons[a.which] = b;
        connect(b, &QAbstractButton::clicked, this, [this, which = a.which] {
            FOLMac_Edtr_Document* d = currentDocument();
            if (!d || !d->windowController())
                return;
            if (which == 0) d->windowController()->onAutoColor();
            if (which == 1) d->windowController()->onAutoContrast();
            if (which == 2) d->windowController()->onAutoLevels();
        });
        autoButtons->addWidget(b);
    }
    autoButtons->addStretch();
    autoLayout->addLayout(autoButtons);
    autoLayout->addStretch();
    connect(m_otlConfigSelection, &QComboBox::activated, this, [this](int index) { onModeSelectionChanged(index); });
    connect(m_otlResetAutoMode, &QAbstractButton::clicked, this, [this] { onResetAutoMode(); });
    connect(m_otlGetOriginal, &QAbstractButton::clicked, this, [this] { onGetOriginal(); });

    m_otlTTabview = new QTabWidget;
    m_pLevelControl = new FOLMac_Edtr_LevelControl(this);
    m_pCurveControl = new FOLMac_Edtr_CurveControl(this);
    m_pRGBControl = new FOLMac_Edtr_RGBControl(this);
    m_otlTTabview->addTab(m_pLevelControl, FOLMac_Edtr_Alert::text("Levels"));
    m_otlTTabview->addTab(m_pCurveControl, FOLMac_Edtr_Alert::text("Curve"));
    m_otlTTabview->addTab(m_pRGBControl, FOLMac_Edtr_Alert::text("Color"));
    m_otlTabView->addTab(autoPage, FOLMac_Edtr_Alert::text("Auto"));
    m_otlTabView->addTab(m_otlTTabview, FOLMac_Edtr_Alert::text("Manual"));
    connect(m_otlTabView, &QTabWidget::currentChanged, this, [this](int index) { selectManualPage(index == 1); });
    columnLayout->addWidget(m_otlTabView, 1);

    auto* navRow = new QHBoxLayout;
    const char* navStrips[] = {"First", "Previous", "Next", "Last"};
    for (int i = 0; i < 4; ++i) {
        m_nav[i] = navButton(navStrips[i], navStrips[i], column);
        navRow->addWidget(m_nav[i]);
    }
    connect(m_nav[0], &QAbstractButton::clicked, this, [this] { onFirst(); });
    connect(m_nav[1], &QAbstractButton::clicked, this, [this] { onPrevious(); });
    connect(m_nav[2], &QAbstractButton::clicked, this, [this] { onNext(); });
    connect(m_nav[3], &QAbstractButton::clicked, this, [this] { onLast(); });
    columnLayout->addLayout(navRow);
    setNavigationEnabled(false);

    auto* row = new QHBoxLayout;
    row->addWidget(column);
    row->addStretch();
    layout->addLayout(row);
}

// --- hand-over -------------------------------------------------------------------------------

void FOLMac_Edtr_Controller::takeHandOver()
{
    const QString path = appFolder() + QStringLiteral("/EdtrTempfile");
    QFile file(path);
    if (!file.exists())
        return;
    QStringList paths;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            QString p = QString::fromUtf8(line);
            if (p.endsWith(QLatin1Char('\r')))
                p.chop(1);
            if (!p.isEmpty())
                paths.append(p);
        }
        file.close();
    }
    QFile::remove(path);
    if (paths.isEmpty())
        return;
    m_arrOriginalFilesPath += paths;
    m_arrSavedFilesPath += paths;
    openLastFileInArray(paths, false);
}

void FOLMac_Edtr_Controller::writeEditorFileList(const QStringList& lines)
{
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + '\n';
    // Written beside the target and renamed over it only when complete.
    QSaveFile file(appFolder() + QStringLiteral("/EditorfileList"));
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    if (!ok)
        FOLMac_Edtr_Alert::run(nullptr, FOLMac_Edtr_Alert::text("IDS_MSG_LIST_NOT_WRITTEN"), {"OK"});
}

void FOLMac_Edtr_Controller::postNotification(const QString& name)
{
    FOLDistributedNotificationCenter::defaultCenter().postNotificationName(name, QStringLiteral("myObj"));
}

void FOLMac_Edtr_Controller::onFOL()
{
    QStringList lines;
    for (int i = 0; i < m_arrOriginalFilesPath.size(); ++i) {
        lines << m_arrOriginalFilesPath[i];
        lines << (i < m_arrSavedFilesPath.size() ? m_arrSavedFilesPath[i] : m_arrOriginalFilesPath[i]);
    }
    lines << QStringLiteral("EOF");
    writeEditorFileList(lines);
    // A running album designer comes forward on the notification; a second one on the same
    // album would fight the first over its files.
    if (!isFoliantoRunning())
        m_launcher(appFolder() + QStringLiteral("/Folianto"));
    postNotification(QStringLiteral("SwitchToFOLFromEditor"));
}

bool FOLMac_Edtr_Controller::isFoliantoRunning() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(FOLInstanceBusName(appFolder(), QStringLiteral("Folianto"))).value();
}

bool FOLMac_Edtr_Controller::onQuit()
{
    // Every photo with changes asks once; a Cancel keeps the program and all its photos.
    for (const auto& d : m_documents)
        if (!d->canCloseDocument())
            return false;
    m_quitting = true;
    if (isFoliantoRunning()) {
        // Gone from the bus before the album designer hears of it: it tells a quit from Back so.
        giveUpInstance();
        onFOL();
    }
    QCoreApplication::exit(0);
    return true;
}

bool FOLMac_Edtr_Controller::eventFilter(QObject* watched, QEvent* event)
{
    // The window manager raised the background window over the photos: a click in it, its
    // menu bar's too (which may reach an open menu first), or its activation (its title bar, its
    // task bar entry). The photos come up as after a photo's activation, a photo the user
    // lowered excepted (the window manager gives the background the keys then).
    if (m_bkGnd && watched == m_bkGnd.get() && event->type() == QEvent::WindowActivate) {
        m_activatedWindow = FOLMac_Edtr_WindowManager::windowId(m_bkGnd.get());
        queueStackingCheck();
    }
    if (m_bkGnd && event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint at = press->globalPosition().toPoint();
        bool onPhoto = false;
        for (const auto& d : m_documents)
            onPhoto = onPhoto || (d->windowController()->isVisible() && d->windowController()->frameGeometry().contains(at));
        // Only the background window's own clicks: a dialog of its own (File > Open) lies in its
        // area too, and photos raised over it would hide it; nor while any dialog waits.
        QWindow* top = static_cast<QWindow*>(watched);
        while (top->parent())
            top = top->parent(); // a native child of the background (its menu bar) counts as it
        const bool inBackground = top == m_bkGnd->windowHandle()
            || (QApplication::activePopupWidget() && m_menuBar && m_menuBar->isVisible()
                && m_menuBar->rect().contains(m_menuBar->mapFromGlobal(at)));
        if (inBackground && !QApplication::activeModalWidget() && press->timestamp() != m_lastPressRaised
            && m_bkGnd->isVisible() && m_bkGnd->frameGeometry().contains(at) && !onPhoto
            && !(m_toolbar && m_toolbar->frameGeometry().contains(at))) {
            m_lastPressRaised = press->timestamp();
            raisePhotos(photoOnTop(FOLMac_Edtr_WindowManager::stackingOrder()));
        }
    }
    // The dialog that waited during a hand-over is answered: the editor comes forward, the photo
    // with the keys (after the dialog's own ending, which hands the keys to its parent).
    if (m_forwardAfterDialog && m_bkGnd && event->type() == QEvent::WindowUnblocked
        && (watched == m_bkGnd.get() || watched == m_bkGnd->windowHandle()))
        QMetaObject::invokeMethod(this, [this] {
            if (!m_forwardAfterDialog || QApplication::activeModalWidget())
                return;
            m_forwardAfterDialog = false;
            bringEditorForward();
        }, Qt::QueuedConnection);
    // A maximised toolbar would cover the screen from above everything, and a maximised
    // background would put its menu bar under the toolbar: both go back at once. The toolbar
    // offers no minimise: minimised all the same (a window manager that shows one window alone
    // minimises the others), it comes back too.
    if (event->type() == QEvent::WindowStateChange) {
        if (m_toolbar && watched == m_toolbar.get()
            && (m_toolbar->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            QMetaObject::invokeMethod(this, [this] { showToolbar(); }, Qt::QueuedConnection);
        if (m_bkGnd && watched == m_bkGnd.get() && (m_bkGnd->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            QMetaObject::invokeMethod(this, [this] { restoreBackground(); }, Qt::QueuedConnection);
    }
    // Once the window manager has framed the toolbar, the windows below it move under its frame.
    if (m_toolbar && watched == m_toolbar.get() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && toolbarFrameHeight() != m_arrangedToolbarHeight)
        QMetaObject::invokeMethod(this, [this] { reArrangeWindows(); }, Qt::QueuedConnection);
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        if (watched == m_bkGnd.get() || qobject_cast<FOLMac_Edtr_DrawWindowCtrller*>(watched))
            QMetaObject::invokeMethod(this, [window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
                if (window)
                    placeAgainWhenFramed(window);
            }, Qt::QueuedConnection);
    // Once shown, a toolbar that another program took off the screen is a toolbar to show again.
    if (m_toolbar && watched == m_toolbar->windowHandle() && event->type() == QEvent::Expose
        && m_toolbar->windowHandle()->isExposed()) {
        m_toolbarMapped = true;
        // A toolbar framed without a title bar is not moved by the window manager: its frame is
        // known once it shows.
        if (toolbarFrameHeight() != m_arrangedToolbarHeight)
            QMetaObject::invokeMethod(this, [this] { reArrangeWindows(); }, Qt::QueuedConnection);
    }
    // Closing the background window is quitting the program.
    if (watched == m_bkGnd.get() && event->type() == QEvent::Close && !m_quitting) {
        event->ignore();
        onQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QString FOLMac_Edtr_Controller::savedPathFor(const QString& original) const
{
    const qsizetype i = m_arrOriginalFilesPath.indexOf(original);
    return i >= 0 && i < m_arrSavedFilesPath.size() ? m_arrSavedFilesPath[i] : m_lastSaved.value(original);
}

bool FOLMac_Edtr_Controller::isOriginalPhoto(const QString& absolutePath) const
{
    // A photo reached through a link is the same photo as its target.
    const QString target = QFileInfo(absolutePath).canonicalFilePath();
    auto same = [&](const QString& p) {
        const QFileInfo info(p);
        return info.absoluteFilePath() == absolutePath || (!target.isEmpty() && info.canonicalFilePath() == target);
    };
    // The open photos count too: Close All empties the list before it asks about them.
    return std::any_of(m_arrOriginalFilesPath.begin(), m_arrOriginalFilesPath.end(), same)
        || std::any_of(m_fileList.begin(), m_fileList.end(), same)
        || std::any_of(m_documents.begin(), m_documents.end(), [&](const auto& d) { return same(d->fileName()); });
}

void FOLMac_Edtr_Controller::documentSaved(const QString& original, const QString& written)
{
    m_lastSaved.insert(original, written);
    const qsizetype i = m_arrOriginalFilesPath.indexOf(original);
    if (i >= 0 && i < m_arrSavedFilesPath.size()) {
        // Every entry of a photo handed over twice follows its save.
        for (qsizetype k = 0; k < m_arrOriginalFilesPath.size(); ++k)
            if (m_arrOriginalFilesPath[k] == original)
                m_arrSavedFilesPath[k] = written;
    }
    writeEditorFileList({original, written});
    postNotification(QStringLiteral("FileUpdatedInEditor"));
}

// --- photos --------------------------------------------------------------------------------------

FOLMac_Edtr_Document* FOLMac_Edtr_Controller::findDocument(const QString& path, Qt::CaseSensitivity cs) const
{
    for (const auto& d : m_documents)
        if (d->fileName().compare(path, cs) == 0)
            return d.get();
    return nullptr;
}

bool FOLMac_Edtr_Controller::isOpen(const FOLMac_Edtr_Document* document) const
{
    return std::any_of(m_documents.begin(), m_documents.end(), [&](const auto& d) { return d.get() == document; });
}

FOLMac_Edtr_Document* FOLMac_Edtr_Controller::currentDocument() const
{
    for (const auto& d : m_documents)
        if (d.get() == m_currentDocument)
            return d.get();
    return m_documents.empty() ? nullptr : m_documents.front().get();
}

void FOLMac_Edtr_Controller::openLastFileInArray(const QStringList& paths, bool fromMenu)
{
    if (paths.isEmpty())
        return;
    QStringList fresh;
    for (const QString& p : paths)
        if (m_fileList.isEmpty() || !m_fileList.contains(p))
            fresh << p;
    // The handed path is the photo's identity, links included: the saved path is reported
    // back against it.
    for (const QString& p : fresh)
        m_fileList << p;
    std::sort(m_fileList.begin(), m_fileList.end());
    if (fromMenu && fresh.size() > 1)
        FOLMac_Edtr_Alert::inform(nullptr, FOLMac_Edtr_Alert::text("ViewFiles2"), {"Ok"});
    openPhotoFile(paths.front());
    if (!fromMenu && fresh.size() > 1)
        FOLMac_Edtr_Alert::inform(nullptr, FOLMac_Edtr_Alert::text("ViewFiles1"), {"Ok"});
    updateForCount();
}

FOLMac_Edtr_Document* FOLMac_Edtr_Controller::openPhotoFile(const QString& path)
{
    if (m_toolbar)
        m_toolbar->setBusy(true);
    FOLMac_Edtr_Document* document = findDocument(path, Qt::CaseSensitive);
    if (!document) {
        auto fresh = std::make_unique<FOLMac_Edtr_Document>(this, path);
        if (!fresh->LoadBackgroundImage()) {
            if (m_toolbar)
                m_toolbar->setBusy(false);
            return nullptr;
        }
        fresh->makeWindowControllers();
        fresh->windowController()->installEventFilter(this);
        document = fresh.get();
        m_documents.push_back(std::move(fresh));
        addRecent(path);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            placeFrame(document->windowController(),
                       FOLMac_Edtr_Geometry::photoWindowFrame(screen->availableGeometry(), toolbarFrameHeight()));
    }
    if (m_otlConfigSelection)
        m_otlConfigSelection->setCurrentIndex(0);
    bringForward(document);
    document->windowController()->onFitToScreenLeftImage();
    document->windowController()->onFitToScreenRightImage();
    resetControls();
    if (m_toolbar)
        m_toolbar->setBusy(false);
    return document;
}

bool FOLMac_Edtr_Controller::openFile(const QString& path)
{
    bool known = false;
    for (const QString& p : m_fileList)
        known = known || p.compare(path, Qt::CaseInsensitive) == 0;
    if (!known)
        m_fileList << path;
    const bool ok = openPhotoFile(path) != nullptr;
    updateForCount();
    return ok;
}

void FOLMac_Edtr_Controller::bringForward(FOLMac_Edtr_Document* document)
{
    if (document != currentDocument())
        resetControls();
    m_currentDocument = document;
    // The menus, the pages and the toolbar come with the photo, wherever the window manager
    // put them.
    restoreBackground();
    showToolbar();
    QWidget* window = document->windowController();
    showNormally(window);
    // In their stacking order, above whatever another program laid over them meanwhile. Asked
    // for from within the editor (the arrows, a photo closed or opened), the background stays
    // where it is: another program's window that came up beside the photos stays in sight.
    if (m_bkGnd && !FOLMac_Edtr_WindowManager::focusIsOwn())
        m_bkGnd->raise();
    raisePhotos(document);
    if (m_toolbar)
        m_toolbar->raise();
    activateNow(window);
    documentBecameMain(document);
}

// Brings the listed photo's window forward, opening the photo when it is not open yet.
void FOLMac_Edtr_Controller::showListedPhoto(QString path)
{
    FOLMac_Edtr_Document* previous = m_documents.empty() ? nullptr : currentDocument();
    if (FOLMac_Edtr_Document* d = findDocument(path, Qt::CaseInsensitive))
        bringForward(d);
    else
        openPhotoFile(path);
    // Only the photos in view stay in memory: one stepped away from, unchanged and never
    // saved, reopens from its file when stepped back to.
    if (previous && previous != currentDocument() && !previous->isDocumentEdited() && !previous->isSavedOnce())
        releaseDocument(previous);
}

void FOLMac_Edtr_Controller::releaseDocument(FOLMac_Edtr_Document* document)
{
    cancelPresetOf(document);
    auto it = std::find_if(m_documents.begin(), m_documents.end(), [&](const auto& d) { return d.get() == document; });
    if (it == m_documents.end())
        return;
    std::unique_ptr<FOLMac_Edtr_Document> released = std::move(*it);
    m_documents.erase(it);
    if (m_currentDocument == document)
        m_currentDocument = nullptr;
    released->windowController()->hide();
    released.release()->deleteLater();
}

void FOLMac_Edtr_Controller::onFirst()
{
    resetControls();
    if (m_documents.empty() || m_fileList.isEmpty())
        return;
    showListedPhoto(m_fileList.front());
}

void FOLMac_Edtr_Controller::onLast()
{
    resetControls();
    if (m_documents.empty() || m_fileList.isEmpty())
        return;
    showListedPhoto(m_fileList.back());
}

void FOLMac_Edtr_Controller::onNext()
{
    showNeighbour(1);
}

void FOLMac_Edtr_Controller::onPrevious()
{
    showNeighbour(-1);
}

bool FOLMac_Edtr_Controller::stepThroughPhotos(int key)
{
    switch (key) {
    case Qt::Key_Home: onFirst(); return true;
    case Qt::Key_End: onLast(); return true;
    case Qt::Key_Left: onPrevious(); return true;
    case Qt::Key_Right: onNext(); return true;
    default: return false;
    }
}

// The photo step places after the current one in the list, wrapping at both ends.
void FOLMac_Edtr_Controller::showNeighbour(int step)
{
    resetControls();
    FOLMac_Edtr_Document* current = currentDocument();
    if (!current)
        return;
    const qsizetype i = m_fileList.indexOf(current->fileName());
    if (i < 0)
        return;
    const qsizetype n = m_fileList.size();
    showListedPhoto(m_fileList[((i + step) % n + n) % n]);
}

void FOLMac_Edtr_Controller::onClose()
{
    if (FOLMac_Edtr_Document* d = currentDocument())
        d->windowController()->close();
}

void FOLMac_Edtr_Controller::onCloseAll()
{
    // The list goes first: a closing window then has no next photo to read in.
    const QStringList listed = m_fileList;
    m_fileList.clear();
    std::vector<FOLMac_Edtr_Document*> open;
    for (const auto& d : m_documents)
        open.push_back(d.get());
    QStringList closed;
    FOLMac_Edtr_Document* cancelled = nullptr;
    for (FOLMac_Edtr_Document* d : open) {
        const QString path = d->fileName();
        d->windowController()->close();
        // A Cancel ends Close All, as it ends Quit: that photo and the ones not yet asked
        // about stay open, and stay listed so they can still be stepped to.
        if (isOpen(d)) {
            cancelled = d;
            break;
        }
        closed << path;
    }
    if (cancelled) {
        for (const QString& path : listed)
            if (!closed.contains(path))
                m_fileList << path;
        // The photo the user kept is the one in front, with its own preset shown.
        bringForward(cancelled);
    }
    updateForCount();
}

void FOLMac_Edtr_Controller::documentWillClose(FOLMac_Edtr_Document* document)
{
    const QString path = document->fileName();
    QString next;
    if (m_fileList.size() == 1) {
        m_fileList.clear();
    } else if (const qsizetype i = m_fileList.indexOf(path); i >= 0) {
        next = m_fileList[i + 1 < m_fileList.size() ? i + 1 : 0];
        m_fileList.removeAt(i);
    }
    document->windowController()->hide();
    auto it = std::find_if(m_documents.begin(), m_documents.end(), [&](const auto& d) { return d.get() == document; });
    std::unique_ptr<FOLMac_Edtr_Document> closing;
    if (it != m_documents.end()) {
        closing = std::move(*it);
        m_documents.erase(it);
    }
    if (m_currentDocument == document)
        m_currentDocument = nullptr;
    if (!next.isEmpty()) {
        showListedPhoto(next);
    }
    updateForCount();
    // Destroyed once its close event has returned.
    if (closing)
        closing.release()->deleteLater();
}

void FOLMac_Edtr_Controller::photoActivated(FOLMac_Edtr_Document* document)
{
    // The window manager activates in the order it was asked: the program's own raise before
    // is done by now. The activated photo brings the editor's other windows with it.
    m_raisingPhoto = 0;
    m_activatedWindow = FOLMac_Edtr_WindowManager::windowId(document->windowController());
    queueStackingCheck();
    documentBecameMain(document);
}

void FOLMac_Edtr_Controller::queueStackingCheck()
{
    if (m_stackingCheckQueued)
        return;
    m_stackingCheckQueued = true;
    QMetaObject::invokeMethod(this, [this] { keepWindowsTogether(); }, Qt::QueuedConnection);
}

void FOLMac_Edtr_Controller::documentBecameMain(FOLMac_Edtr_Document* document)
{
    // The pages' values belong to the photo they were set on.
    if (document != currentDocument())
        resetControls();
    m_currentDocument = document;
    if (m_otlStatusBar)
        m_otlStatusBar->setChecked(document->windowController() && document->windowController()->isStatusBarVisible());
    if (m_otlConfigSelection && document->getConfig() < m_otlConfigSelection->count())
        m_otlConfigSelection->setCurrentIndex(document->getConfig());
    updateForCount();
}

void FOLMac_Edtr_Controller::updateForCount()
{
    const qsizetype n = m_fileList.size();
    const bool any = n > 0 && !m_documents.empty();
    resetConfigEnable(any);
    setControlsEnabled(any);
    if (m_toolbar) {
        m_toolbar->setEditingEnabled(any);
        m_toolbar->setZoomingEnabled(any);
        m_toolbar->setSaveEnabled(any);
        m_toolbar->getCloseBtn()->setEnabled(n > 1);
        m_toolbar->setNavigationEnabled(n > 1);
    }
    setNavigationEnabled(n > 1);
    for (FOLuBitmapButton* b : m_autoButtons)
        if (b)
            b->setEnabled(any);
    // Close is disabled while exactly one photo is open, however many are listed to step
    // through (a hand-over of several opens only the first).
    if (m_closeAction)
        m_closeAction->setEnabled(m_documents.size() != 1);
    if (!any && m_otlConfigSelection)
        m_otlConfigSelection->setCurrentIndex(0);
}

void FOLMac_Edtr_Controller::setNavigationEnabled(bool enable)
{
    for (FOLuBitmapButton* b : m_nav)
        if (b)
            b->setEnabled(enable);
}

void FOLMac_Edtr_Controller::onOpen()
{
    const QStringList filters = openFilters();
    int index = 1;
    if (hasPreferences())
        index = preference(QStringLiteral("FormatIndex")).toInt();
    index = std::clamp(index, 0, static_cast<int>(filters.size()) - 1);
    QString selected = filters[index];
    const QStringList chosen = QFileDialog::getOpenFileNames(m_bkGnd.get(), FOLMac_Edtr_Alert::text("ID_MENU_EDIT_OPEN"),
                                                             QString(), filters.join(QStringLiteral(";;")), &selected);
    if (chosen.isEmpty())
        return;
    openLastFileInArray(chosen, true);
    storePreference(QStringLiteral("FormatIndex"), QString::number(std::max<qsizetype>(0, filters.indexOf(selected))));
}

QStringList FOLMac_Edtr_Controller::openFilters()
{
    const QStringList titles = openFormatTitles();
    QStringList filters;
    for (int i = 0; i < titles.size(); ++i) {
        QStringList patterns;
        for (const QString& ext : openFormatExtensions(i))
            patterns << QStringLiteral("*.") + ext;
        // The titles name their pattern already; the filter states the patterns once.
        QString title = titles[i];
        if (const qsizetype open = title.lastIndexOf(QStringLiteral(" (")); open > 0 && title.endsWith(QLatin1Char(')')))
            title.truncate(open);
        filters << title + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

QStringList FOLMac_Edtr_Controller::openFormatTitles()
{
    QStringList titles;
    for (const char* key : {"Talbrook Graphic File (*.tlb)", "JPEG (*.jpg)", "CompuServe GIF (*.gif)", "Bitmap (*.bmp)",
                            "PNG (*.png)", "Targa (*.tga)", "TIFF (*.tif)", "All Supported Files (*.*)"})
        titles << FOLMac_Edtr_Alert::text(QString::fromLatin1(key));
    return titles;
}

QStringList FOLMac_Edtr_Controller::openFormatExtensions(int index)
{
    switch (index) {
    case 0: return {"tlb"};
    case 1: return {"jpg", "JPG", "jpeg", "JPEG"};
    case 2: return {"gif"};
    case 3: return {"bmp"};
    case 4: return {"png"};
    case 5: return {"tga"};
    case 6: return {"tif", "tiff"};
    default: // every type the editor reads
        return {"tlb", "jpg", "JPG", "jpeg", "JPEG", "gif", "bmp", "png", "tga", "tif", "tiff"};
    }
}

QStringList FOLMac_Edtr_Controller::recentTitles(const QStringList& paths)
{
    QStringList titles;
    for (int i = 0; i < paths.size(); ++i) {
        const QStringList parts = paths[i].split(QLatin1Char('/'), Qt::SkipEmptyParts);
        int best = 0;
        for (int j = 0; j < paths.size(); ++j) {
            if (j == i)
                continue;
            const QStringList other = paths[j].split(QLatin1Char('/'), Qt::SkipEmptyParts);
            int n = 0;
            while (n < parts.size() && n < other.size()
                   && parts[parts.size() - 1 - n].compare(other[other.size() - 1 - n], Qt::CaseInsensitive) == 0)
                ++n;
            best = std::max(best, n);
        }
        QString title = parts.isEmpty() ? paths[i] : parts.back();
        const int folders = std::min(best, static_cast<int>(parts.size()) - 1);
        if (best > 0 && folders > 0) {
            title += QStringLiteral(" - ... ");
            for (int k = parts.size() - 1 - folders; k < parts.size() - 1; ++k)
                title += QLatin1Char('/') + parts[k];
        }
        titles << title;
    }
    return titles;
}

void FOLMac_Edtr_Controller::addRecent(const QString& path)
{
    QStringList recent = recentDocuments();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > 10)
        recent.removeLast();
    if (!m_unwrittenRecent)
        QTimer::singleShot(0, this, [this] { writeRecent(); });
    m_unwrittenRecent = recent;
}

void FOLMac_Edtr_Controller::writeRecent()
{
    if (!m_unwrittenRecent)
        return;
    editorSettings().setValue(QStringLiteral("OSTRELEditor/Recent"), *m_unwrittenRecent);
    m_unwrittenRecent.reset();
}

QStringList FOLMac_Edtr_Controller::recentDocuments() const
{
    if (m_unwrittenRecent)
        return *m_unwrittenRecent;
    return editorSettings().value(QStringLiteral("OSTRELEditor/Recent")).toStringList();
}

void FOLMac_Edtr_Controller::clearRecent()
{
    m_unwrittenRecent.reset();
    editorSettings().remove(QStringLiteral("OSTRELEditor/Recent"));
}

void FOLMac_Edtr_Controller::storePreference(const QString& key, const QString& value)
{
    QSettings settings = editorSettings();
    settings.setValue(QStringLiteral("OSTRELEditor/") + key, value);
    settings.sync();
}

QString FOLMac_Edtr_Controller::preference(const QString& key) const
{
    return editorSettings().value(QStringLiteral("OSTRELEditor/") + key).toString();
}

bool FOLMac_Edtr_Controller::hasPreferences() const
{
    QSettings settings = editorSettings();
    settings.beginGroup(QStringLiteral("OSTRELEditor"));
    return !settings.childKeys().isEmpty();
}

// --- adjustments -----------------------------------------------------------------------------------

void FOLMac_Edtr_Controller::applyManualAdjustments()
{
    FOLMac_Edtr_Document* d = currentDocument();
    if (!d || !m_pLevelControl || !m_pCurveControl || !m_pRGBControl)
        return;
    BSPCurveModel curves[4];
    for (int c = 0; c < 4; ++c)
        curves[c] = m_pCurveControl->curve(c)->model();
    // The tables as the values stand now, whatever each page last computed.
    FOLMac_Edtr_Histogramdata levels = m_pLevelControl->HistogramData();
    levels.CalculateLUT();
    FOLMac_Edtr_ColorBalance balance = m_pRGBControl->balance();
    balance.CreateRGBLUT();
    d->applyAdjustments(FOLEdtrCombine(levels, curves, balance));
}

void FOLMac_Edtr_Controller::resetControls()
{
    // What the pages applied stays in the photo; their values start again from neutral.
    if (FOLMac_Edtr_Document* d = currentDocument())
        d->setRefereceImage();
    if (m_pLevelControl)
        m_pLevelControl->doReset();
    if (m_pRGBControl)
        m_pRGBControl->doReset();
    if (m_pCurveControl)
        m_pCurveControl->doReset();
}

void FOLMac_Edtr_Controller::resetConfigEnable(bool enable)
{
    if (m_otlConfigSelection)
        m_otlConfigSelection->setEnabled(enable);
    if (m_otlResetAutoMode)
        m_otlResetAutoMode->setEnabled(enable);
    if (m_otlGetOriginal)
        m_otlGetOriginal->setEnabled(enable);
}

void FOLMac_Edtr_Controller::setControlsEnabled(bool enable)
{
    if (m_pLevelControl)
        m_pLevelControl->setControls(enable);
    if (m_pCurveControl)
        m_pCurveControl->setControls(enable);
    if (m_pRGBControl)
        m_pRGBControl->setControls(enable);
}

void FOLMac_Edtr_Controller::onClickLevel()
{
    m_otlTabView->setCurrentIndex(1);
    m_otlTTabview->setCurrentIndex(0);
}

void FOLMac_Edtr_Controller::onClickCurve()
{
    m_otlTabView->setCurrentIndex(1);
    m_otlTTabview->setCurrentIndex(1);
}

void FOLMac_Edtr_Controller::onClickColor()
{
    m_otlTabView->setCurrentIndex(1);
    m_otlTTabview->setCurrentIndex(2);
}

void FOLMac_Edtr_Controller::selectManualPage(bool manual)
{
    FOLMac_Edtr_Document* d = currentDocument();
    if (!manual || !d)
        return;
    // The pages keep their values: they stand on the reference, which only a change made
    // outside them replaces.
    m_pLevelControl->CalcHistData();
}

void FOLMac_Edtr_Controller::onResetImage()
{
    FOLMac_Edtr_Document* d = currentDocument();
    if (!d)
        return;
    // The photo goes back to its file: a preset still working on it would change it again.
    if (!d->isDocumentEdited()) {
        cancelPresetOf(d);
        return;
    }
    if (FOLMac_Edtr_Alert::ask(d->windowController(), FOLMac_Edtr_Alert::text("4100:Reset"), {"Yes", "No"}) != 0)
        return;
    cancelPresetOf(d);
    resetControls();
    if (d->LoadBackgroundImage()) {
        d->updateChangeCount(2);
        m_bAutoLevel = m_bAutoColor = m_bAutoContrast = true;
    }
}

void FOLMac_Edtr_Controller::onGetOriginal()
{
    FOLMac_Edtr_Document* d = currentDocument();
    if (!d)
        return;
    d->windowController()->onResetAll();
    if (m_otlConfigSelection)
        m_otlConfigSelection->setCurrentIndex(0);
}

void FOLMac_Edtr_Controller::setConfigData()
{
    m_arrConfigObj = FOLMac_PCConfigObj::readConfigFile(appFolder() + QStringLiteral("/OSTREL_EDITOR_PC_CONFIG.txt"));
    if (!m_otlConfigSelection)
        return;
    m_otlConfigSelection->clear();
    m_otlConfigSelection->addItem(FOLMac_Edtr_Alert::text("Choose_Config"));
    for (const auto& preset : m_arrConfigObj)
        m_otlConfigSelection->addItem(preset->getConfigName());
}

void FOLMac_Edtr_Controller::onModeSelectionChanged(int index)
{
    if (index <= 0) {
        onResetAutoMode();
        return;
    }
    FOLMac_Edtr_Document* d = currentDocument();
    if (!d || index - 1 >= static_cast<int>(m_arrConfigObj.size()))
        return;
    // A preset starts from the file: changes made by hand go only when the user says so.
    if (d->isChangedByHand()
        && FOLMac_Edtr_Alert::ask(d->windowController(), FOLMac_Edtr_Alert::text("4100:Reset"), {"Yes", "No"}) != 0) {
        if (m_otlConfigSelection)
            m_otlConfigSelection->setCurrentIndex(d->getConfig());
        return;
    }
    cancelPreset();
    auto run = std::make_shared<PresetRun>();
    run->document = d;
    run->index = index;
    const std::string path = d->fileName().toStdString();
    // The preset is copied: the list may be read again while the work runs.
    auto preset = std::make_shared<FOLMac_PCConfigObj>(*m_arrConfigObj[index - 1]);
    m_presetRun = run;
    setPresetWorking(true);
    m_presetJob = FOLThreadPool::shared().submit(1, [this, run, path, preset, hook = presetWorkHook()](size_t) {
        if (hook)
            hook(0);
        // Every preset starts from the photo on disk, so presets never stack.
        auto fresh = run->cancel ? nullptr : FOLMac_Edtr_Bitmap::fromFile(path);
        if (fresh && !run->cancel) {
            if (fresh->getBitsPerPixel() == 32) {
                uint8_t* data = fresh->bitmapData();
                for (int y = 0; y < fresh->pixelsHigh(); ++y)
                    for (int x = 0; x < fresh->pixelsWide(); ++x)
                        data[static_cast<size_t>(y) * fresh->bytesPerRow() + x * 4 + 3] = 255;
            }
            FOLMac_PerfectlyClearCall::PerfectlyClearFuctionCall(*preset, *fresh);
            run->result = std::move(fresh);
        }
        QMetaObject::invokeMethod(this, [this, run] { finishPreset(run); }, Qt::QueuedConnection);
        if (hook)
            hook(1);
    });
}

void FOLMac_Edtr_Controller::finishPreset(const std::shared_ptr<PresetRun>& run)
{
    if (run != m_presetRun)
        return; // cancelled, or replaced by a later choice
    m_presetRun.reset();
    setPresetWorking(false);
    if (run->cancel || !run->result || !isOpen(run->document))
        return;
    if (run->document == currentDocument())
        resetControls();
    run->document->setActiveImage(std::move(run->result));
    run->document->updateChangeCount(0);
    run->document->setconfig(run->index);
}

void FOLMac_Edtr_Controller::cancelPreset()
{
    if (!m_presetRun)
        return;
    m_presetRun->cancel = true;
    m_presetRun.reset();
    m_presetJob.cancel();
    setPresetWorking(false);
    // The pop-up shows the preset the photo carries.
    if (FOLMac_Edtr_Document* d = currentDocument(); d && m_otlConfigSelection)
        m_otlConfigSelection->setCurrentIndex(d->getConfig());
}

void FOLMac_Edtr_Controller::cancelPresetOf(const FOLMac_Edtr_Document* document)
{
    if (m_presetRun && m_presetRun->document == document)
        cancelPreset();
}

bool FOLMac_Edtr_Controller::presetRunning() const { return static_cast<bool>(m_presetRun); }

void FOLMac_Edtr_Controller::setPresetWorking(bool working)
{
    if (m_toolbar) {
        // Its Cancel is only there: the toolbar is shown wherever the window manager put it.
        if (working)
            showToolbar();
        m_toolbar->setWorking(working);
    }
    if (m_cancelAction)
        m_cancelAction->setEnabled(working);
}

void FOLMac_Edtr_Controller::onResetAutoMode()
{
    FOLMac_Edtr_Document* d = currentDocument();
    // Unsaved changes go only when the user says so; a No keeps the photo and its preset.
    if (d && d->isDocumentEdited()
        && FOLMac_Edtr_Alert::ask(d->windowController(), FOLMac_Edtr_Alert::text("4100:Reset"), {"Yes", "No"}) != 0) {
        if (m_otlConfigSelection)
            m_otlConfigSelection->setCurrentIndex(d->getConfig());
        return;
    }
    if (!d) {
        if (m_otlConfigSelection)
            m_otlConfigSelection->setCurrentIndex(0);
        return;
    }
    cancelPresetOf(d);
    if (m_otlConfigSelection)
        m_otlConfigSelection->setCurrentIndex(0);
    d->setconfig(0);
    resetControls();
    // A photo that could not be read again keeps its changes, and stays unsaved.
    if (d->LoadBackgroundImage())
        d->updateChangeCount(2);
}

// --- windows -----------------------------------------------------------------------------------------

void FOLMac_Edtr_Controller::reArrangeWindows()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !m_toolbar || !m_bkGnd)
        return;
    const QRect v = screen->availableGeometry();
    const int t = toolbarFrameHeight();
    m_arrangedToolbarHeight = t;
    placeFrame(m_toolbar.get(), FOLMac_Edtr_Geometry::toolbarFrame(v, t));
    placeFrame(m_bkGnd.get(), FOLMac_Edtr_Geometry::backgroundFrame(v, t));
    for (const auto& d : m_documents)
        placeFrame(d->windowController(), FOLMac_Edtr_Geometry::photoWindowFrame(v, t));
}

void FOLMac_Edtr_Controller::placeWindowFrame(QWidget* window, const QRect& frame) { placeFrame(window, frame); }

void FOLMac_Edtr_Controller::windowDecorationsChanged(QWidget* window)
{
    // A move or resize the window manager made may have been told before the decorations it
    // came with, and then looked like no framing at all.
    QMetaObject::invokeMethod(this, [window = QPointer<QWidget>(window)] {
        if (window)
            placeAgainWhenFramed(window);
    }, Qt::QueuedConnection);
}

Qt::Orientations FOLMac_Edtr_Controller::maximisedDirections(const QWidget* window)
{
    xcb_connection_t* c = FOLXConnection();
    // The window manager's own word where there is one: the window system's state follows it
    // a moment later, and never for one direction alone.
    if (!c || !window->windowHandle())
        return window->windowState() & Qt::WindowMaximized ? Qt::Horizontal | Qt::Vertical : Qt::Orientations();
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    Qt::Orientations directions;
    if (FOLXWindowHasState(c, id, "_NET_WM_STATE_MAXIMIZED_VERT"))
        directions |= Qt::Vertical;
    if (FOLXWindowHasState(c, id, "_NET_WM_STATE_MAXIMIZED_HORZ"))
        directions |= Qt::Horizontal;
    return directions;
}

bool FOLMac_Edtr_Controller::isWindowStateNotify(const QByteArray& eventType, const void* message)
{
    return eventType == "xcb_generic_event_t" && FOLXIsPropertyChange(FOLXConnection(), message, "_NET_WM_STATE");
}

void FOLMac_Edtr_Controller::showNormally(QWidget* window)
{
    Qt::WindowStates given = window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    xcb_connection_t* c = FOLXConnection();
    const auto id = window->windowHandle() ? static_cast<xcb_window_t>(window->windowHandle()->winId()) : xcb_window_t(0);
    // A maximise in one direction only is the window manager's alone: the window system
    // reports no state.
    if (maximisedDirections(window))
        given |= Qt::WindowMaximized;
    window->setWindowState(Qt::WindowNoState);
    window->show();
    // The window system keeps the last state the program asked for, not the one the window
    // manager gave, and so may think there is nothing to take back: the window manager is
    // told itself.
    if (!c || !given || !id)
        return;
    if (given & Qt::WindowMinimized)
        xcb_map_window(c, id);
    if (given & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = FOLXAtom(c, "_NET_WM_STATE");
        const bool full = given & Qt::WindowFullScreen;
        event.data.data32[0] = 0; // remove
        event.data.data32[1] = FOLXAtom(c, full ? "_NET_WM_STATE_FULLSCREEN" : "_NET_WM_STATE_MAXIMIZED_HORZ");
        event.data.data32[2] = full ? 0 : FOLXAtom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
        event.data.data32[3] = 1; // an application asks
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

QRect FOLMac_Edtr_Controller::zoomedPhotoFrame() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? FOLMac_Edtr_Geometry::zoomedFrame(screen->availableGeometry(), toolbarFrameHeight()) : QRect();
}

int FOLMac_Edtr_Controller::toolbarFrameHeight() const
{
    if (!m_toolbar)
        return 60;
    // The toolbar's frame, title bar included, once the window manager has framed it.
    return m_toolbar->sizeHint().height() + m_toolbar->frameGeometry().height() - m_toolbar->geometry().height();
}

void FOLMac_Edtr_Controller::onCascade()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || m_documents.empty())
        return;
    std::vector<FOLMac_Edtr_Document*> order;
    FOLMac_Edtr_Document* current = currentDocument();
    for (const auto& d : m_documents)
        if (d.get() != current)
            order.push_back(d.get());
    order.push_back(current);
    const auto frames = FOLMac_Edtr_Geometry::cascadeFrames(static_cast<int>(order.size()), screen->availableGeometry(),
                                                            toolbarFrameHeight());
    for (size_t i = 0; i < order.size(); ++i) {
        QWidget* w = order[i]->windowController();
        // A minimised photo is laid out with the others, and so shown again.
        if (w->isMinimized())
            showNormally(w);
        placeFrame(w, frames[i]);
        w->raise();
        order[i]->windowController()->onFitToScreenRightImage();
    }
}

void FOLMac_Edtr_Controller::onTile()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || m_documents.empty())
        return;
    // A photo window's least frame: its least size and the decorations the window manager adds.
    const QWidget* first = m_documents.front()->windowController();
    const QSize least = first->minimumSize() + (first->frameGeometry().size() - first->geometry().size());
    const auto frames = FOLMac_Edtr_Geometry::tileFrames(static_cast<int>(m_documents.size()),
                                                         screen->availableGeometry(), toolbarFrameHeight(), least);
    for (size_t i = 0; i < m_documents.size(); ++i) {
        // A minimised photo is laid out with the others, and so shown again.
        if (m_documents[i]->windowController()->isMinimized())
            showNormally(m_documents[i]->windowController());
        placeFrame(m_documents[i]->windowController(), frames[i]);
        // In order, so that windows cascaded over the tiles lie above them.
        m_documents[i]->windowController()->raise();
        m_documents[i]->windowController()->onFitToScreenRightImage();
    }
}

void FOLMac_Edtr_Controller::onShowHelp()
{
    const QString help = appFolder() + QStringLiteral("/Help/Retintor.pdf");
    if (!QFileInfo::exists(help)) {
        FOLMac_Edtr_Alert::run(nullptr, FOLMac_Edtr_Alert::text("IDS_MSG_HELP"), {"OK"}, QStringLiteral("Error"));
        return;
    }
    // The desktop's opener, watched to its end: a desktop with no program for PDF documents
    // is said so, as the album designer says it.
    FOLOpenWithDesktopProgram(QUrl::fromLocalFile(help).toString(), help, nullptr, "IDS_HELP_NO_PDF_PROGRAM",
                              "IDS_HELP_NOT_SHOWN");
}

void FOLMac_Edtr_Controller::onViewer()
{
    const QString viewer = appFolder() + QStringLiteral("/OSTREL Viewer");
    // The viewer is a program of its own beside the editor; without it the user is told.
    if (!QFileInfo(viewer).isExecutable() || !m_launcher(viewer))
        FOLMac_Edtr_Alert::run(nullptr, FOLMac_Edtr_Alert::text("IDS_MSG_VIEWER"), {"OK"}, QStringLiteral("Error"));
}

void FOLMac_Edtr_Controller::zoomPhoto(Zoom zoom)
{
    FOLMac_Edtr_Document* d = currentDocument();
    FOLMac_Edtr_DrawWindowCtrller* w = d ? d->windowController() : nullptr;
    if (!w)
        return;
    FOLMac_Edtr_ImageView* view = w->graphicView();
    switch (zoom) {
    case Zoom::In: view->DoZoomIn(1.25f); break;
    case Zoom::Out: view->DoZoomOut(1.25f); break;
    case Zoom::ActualSize: view->DoZoomActualSize(1.001f); break;
    case Zoom::Fit: view->DoZoomFitToScreen(1.0f); break;
    }
    w->updateZoomScale();
}

void FOLMac_Edtr_Controller::onStatusBar()
{
    if (FOLMac_Edtr_Document* d = currentDocument(); d && d->windowController())
        d->windowController()->setStatusBarVisible();
}

void FOLMac_Edtr_Controller::onAbout()
{
    if (!m_otlAbout) {
        m_otlAbout = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
        m_otlAbout->setWindowTitle(FOLMac_Edtr_Alert::text("IDS_TITLEMENU_ABOUT"));
        auto* layout = new QVBoxLayout(m_otlAbout.get());
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("otlAboutImage"));
        layout->addWidget(picture, 0, Qt::AlignHCenter);
        auto* version = new QLabel;
        version->setObjectName(QStringLiteral("otlVersion"));
        layout->addWidget(version, 0, Qt::AlignHCenter);
    }
    // Read each time: the picture and version belong to the installed program.
    if (QPixmap picture(appFolder() + FOLMac_Edtr_Alert::text("ABT_FILE_PATH")); !picture.isNull())
        m_otlAbout->findChild<QLabel*>(QStringLiteral("otlAboutImage"))->setPixmap(picture);
    m_otlAbout->findChild<QLabel*>(QStringLiteral("otlVersion"))->setText(QStringLiteral("Ver " FOL_PROGRAM_VERSION));
    m_otlAbout->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_otlAbout->move(screen->availableGeometry().center() - m_otlAbout->rect().center());
    m_otlAbout->show();
    m_otlAbout->raise();
    m_otlAbout->activateWindow();
}
