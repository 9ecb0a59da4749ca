#pragma once
// A real X11 desktop for the window tests that need a window manager: an X server of its
// own (Xvfb) with a small window manager (openbox), both started by the test and ended by
// their process ids. Clicks go through the X server (xdotool), so the window manager sees
// and answers them as it would a user's.
#include <QAbstractNativeEventFilter>
#include <QDebug>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>

#include <csignal>
#include <cstdlib>

#include <unistd.h>
#include <xcb/xcb.h>

namespace XDesktop {

inline bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

// How long a test waits for the window manager to show what it expects: generous, since a
// loaded machine can keep the server, the window manager and xprop from the processor for
// seconds. A condition met returns at once.
constexpr int kPatience = 30000;

// Lets the window manager and the program answer what just happened.
inline void settle()
{
    waitFor([] { return false; }, 250);
}

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts the desktops started in this process: each test starts an X server of its own.
inline int& desktopsStarted()
{
    static int started = 0;
    return started;
}

// Ends a program the test started: asked to stop, killed when it does not.
inline void stopProcess(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(1000);
}

// The X server and the window manager of one test run.
class Desktop {
public:
    ~Desktop()
    {
        resumeWindowManager();
        for (QProcess* p : {&m_wm, &m_server})
            if (p->state() != QProcess::NotRunning)
                stopProcess(*p);
    }

    // Empty when it works; otherwise why not. Sets DISPLAY for the process.
    QString start(const QString& screen = QStringLiteral("1280x1024x24"))
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (xvfb.isEmpty() || openbox.isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()
            || QStandardPaths::findExecutable("xprop").isEmpty())
            return "Xvfb, openbox, xdotool or xprop missing";
        // The server takes a free display itself and names it on its output: desktop tests run
        // side by side, and a number chosen here from the lock files could be taken meanwhile.
        // Without a reset when its last client goes: a probe between the server's start and the
        // window manager's would otherwise have the window manager meet a server resetting.
        m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
        // A loaded machine can keep the server and the window manager from starting for many
        // seconds; a desktop that is late is waited for, not skipped.
        if (!m_server.waitForStarted(kPatience)
            || !waitFor([&] { return m_server.canReadLine() || (m_server.waitForReadyRead(50) && m_server.canReadLine()); }, kPatience))
            return "Xvfb did not start";
        const int n = QString::fromLatin1(m_server.readLine()).trimmed().toInt();
        m_display = QString(":%1").arg(n);
        if (!waitFor([&] { return QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); }, kPatience))
            return "Xvfb did not start";
        qputenv("DISPLAY", m_display.toUtf8());
        ++desktopsStarted();
        m_wm.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        m_wm.setProcessChannelMode(QProcess::MergedChannels);
        // An openbox that ended is not waited for, and says why it did not start.
        const auto wmUp = [&] {
            return m_wm.waitForFinished(10) || m_wm.state() != QProcess::Running
                   || run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        };
        // In a full parallel run openbox now and then cannot open a display the server has
        // just announced, which alone never happens: while the server runs, openbox is started
        // again, and each try says whether the server answers another client.
        for (int attempt = 1;; ++attempt) {
            m_wm.start(openbox, {"--sm-disable"});
            if (m_wm.waitForStarted(kPatience) && waitFor(wmUp, kPatience) && m_wm.state() == QProcess::Running)
                break;
            const QString said = QString::fromLocal8Bit(m_wm.readAll()).trimmed();
            const bool noDisplay = m_wm.state() != QProcess::Running && said.contains(QLatin1String("open the display"));
            if (noDisplay && attempt < 5 && m_server.state() == QProcess::Running) {
                QThread::msleep(200 * attempt);
                qWarning().noquote() << "openbox could not open" << m_display << "(attempt" << attempt
                                     << "); the server answers xprop:"
                                     << !run("xprop", {"-root", "_NET_SUPPORTED"}).isEmpty();
                continue;
            }
            return QStringLiteral("openbox did not start (%1): %2")
                .arg(m_wm.state() == QProcess::Running ? QStringLiteral("still waited for")
                                                       : QStringLiteral("exit %1").arg(m_wm.exitCode()),
                     said + (m_server.state() == QProcess::Running ? QString() : QStringLiteral("; Xvfb ended")));
        }
        return QString();
    }

    // Holds the window manager still, as a window manager busy elsewhere is: the program's
    // requests wait until it goes on.
    void pauseWindowManager()
    {
        if (m_wm.state() == QProcess::Running)
            ::kill(pid_t(m_wm.processId()), SIGSTOP);
    }
    void resumeWindowManager()
    {
        if (m_wm.state() == QProcess::Running)
            ::kill(pid_t(m_wm.processId()), SIGCONT);
    }

private:
    QProcess m_server, m_wm;
    QString m_display;
};

// Client windows from the bottom of the stack to the top, as the window manager keeps them.
inline QList<quint64> stacking()
{
    QList<quint64> ids;
    const QString out = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    const qsizetype hash = out.indexOf('#');
    if (hash < 0)
        return ids;
    for (const QString& part : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// The window the window manager holds active (0 when none).
inline quint64 activeWindow()
{
    const QString out = run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    const qsizetype hash = out.indexOf('#');
    return hash < 0 ? 0 : out.mid(hash + 1).trimmed().toULongLong(nullptr, 16);
}

// The X window of a top-level widget now: the widget's own id goes stale when changing its
// window flags made Qt create the window anew.
inline quint64 xid(const QWidget* w)
{
    return w->windowHandle() ? w->windowHandle()->winId() : w->winId();
}

// Both windows are managed and upper lies above lower.
inline bool isAbove(const QWidget* upper, const QWidget* lower)
{
    const QList<quint64> ids = stacking();
    const quint64 u = xid(upper), l = xid(lower);
    return ids.contains(u) && ids.contains(l) && ids.indexOf(u) > ids.indexOf(l);
}

// Runs xdotool with the steps given while the program goes on answering the X server (a drag
// or a context menu runs a loop of its own until it ends); false when it failed or hung.
inline bool pointer(const QStringList& steps)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), steps);
    if (!xdotool.waitForStarted(5000))
        return false;
    const bool done = waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kPatience);
    if (!done)
        xdotool.kill();
    xdotool.waitForFinished(1000);
    settle();
    return done && xdotool.exitCode() == 0;
}

inline QStringList moveTo(QPoint p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }

// The buttons at the right end of openbox's stock title bar (theme Clearlooks, layout
// "NLIMC"): iconify, maximise and close, 16 points apart, the close button 11 points in
// from the frame's right edge. The value is the distance from the frame's right edge.
enum class FrameButton { Close = 11, Maximise = 27, Iconify = 43 };

// A point of a title bar, `fromRight` points in from the right edge of the frame, given the
// frame and where the window's inside begins, on the screen.
inline QPoint titleBarPoint(const QRect& frame, int insideTop, int fromRight)
{
    return {frame.right() + 1 - fromRight, frame.top() + (insideTop - frame.top()) / 2};
}

// No --sync: xdotool then waits for a pointer motion that never comes when the pointer is
// already there. The server takes the move and the click in order without it.
inline void click(QWidget* w, QPoint local)
{
    const QPoint at = w->mapToGlobal(local);
    run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// Notes when the program has taken a release of a mouse button in, wherever it went.
class ReleaseSeen : public QObject {
public:
    ReleaseSeen() { qApp->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            seen = true;
        return false;
    }
};

// A click on the window, then a wait until the window manager and the program have answered
// it: the program has taken the click in, and the clicked window has the focus (a while at
// most: a program may hand it on at once, so any change of the active window is the answer
// too); then the program has its turn. What the window manager activates is the top-level
// window: a control inside it has no X window to compare (asking a child widget for its id
// would only make it a native window of its own).
inline void clickAndSettle(QWidget* w, QPoint local)
{
    const quint64 target = xid(w->window());
    const quint64 before = activeWindow();
    const ReleaseSeen release;
    click(w, local);
    waitFor([&] {
        if (!release.seen)
            return false;
        const quint64 now = activeWindow();
        return now == target || now != before;
    }, 2000);
    settle();
}

// A point of the window (in its own coordinates), away from its edges, that none of the
// program's windows lying above it covers; none when it is covered whole.
inline std::optional<QPoint> uncoveredPoint(const QWidget* w)
{
    const QList<quint64> ids = stacking();
    const qsizetype own = ids.indexOf(xid(w));
    QList<QRect> above;
    for (const QWidget* other : QApplication::topLevelWidgets())
        // A window the window manager does not manage (one that bypasses it) lies above.
        if (other != w && other->isVisible() && other->windowHandle() &&
            (ids.indexOf(xid(other)) > own || !ids.contains(xid(other))))
            above << other->frameGeometry();
    constexpr int kMargin = 8, kStep = 16;
    for (int y = w->height() - kMargin; y >= kMargin; y -= kStep)
        for (int x = w->width() - kMargin; x >= kMargin; x -= kStep) {
            const QPoint at = w->mapToGlobal(QPoint(x, y));
            if (std::none_of(above.cbegin(), above.cend(), [&](const QRect& r) { return r.contains(at); }))
                return QPoint(x, y);
        }
    return std::nullopt;
}

// The top-level window the X server has under a point of the screen: the window manager's
// frame around a client (0 when none).
inline quint64 windowUnder(QPoint global)
{
    const QString out = run("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()),
                                        "getmouselocation", "--shell"});
    for (const QString& line : out.split('\n'))
        if (line.startsWith("WINDOW="))
            return line.mid(7).trimmed().toULongLong();
    return 0;
}

// The test's own connection to the X server, for questions asked many times a test: a program
// started for each (xdotool, xwininfo) costs far more than the answer. Null when there is none.
// A connection goes with its server: the next test's desktop gets one of its own.
inline xcb_connection_t* xConnection()
{
    static xcb_connection_t* connection = nullptr;
    static int madeFor = -1;
    if (!connection || madeFor != desktopsStarted()) {
        if (connection)
            xcb_disconnect(connection);
        connection = xcb_connect(nullptr, nullptr);
        madeFor = desktopsStarted();
    }
    return xcb_connection_has_error(connection) ? nullptr : connection;
}

// The top-level window the X server has under a point of the screen, the pointer moved there
// as xdotool moves it: the window manager's frame around a client, or a window it does not
// manage (0 when none).
inline quint64 topLevelUnder(QPoint global)
{
    xcb_connection_t* c = xConnection();
    if (!c)
        return 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_warp_pointer(c, XCB_NONE, root, 0, 0, 0, 0, int16_t(global.x()), int16_t(global.y()));
    // Asked after the move on the same connection, so answered for the new place.
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    const quint64 child = reply ? reply->child : 0;
    free(reply);
    return child;
}

// Whether the X window `inner` is `outer` or lies inside it.
inline bool liesWithin(quint64 inner, quint64 outer)
{
    xcb_connection_t* c = xConnection();
    if (!c || !outer)
        return false;
    for (xcb_window_t w = xcb_window_t(inner); w != XCB_NONE;) {
        if (w == outer)
            return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        const xcb_window_t parent = tree && tree->root != w ? tree->parent : XCB_NONE;
        free(tree);
        w = parent;
    }
    return false;
}

// A click on a part of the window that no other window covers (waiting a while for the
// windows above to settle where they leave one), made only when the X server has that window
// under the pointer; then a wait as in clickAndSettle. Empty when it was made; otherwise why
// not.
inline QString clickUncovered(QWidget* w)
{
    std::optional<QPoint> free;
    if (!waitFor([&] { return (free = uncoveredPoint(w)).has_value(); }, kPatience))
        return "every part of the window is covered";
    const QPoint at = w->mapToGlobal(*free);
    const quint64 under = windowUnder(at);
    if (under != xid(w) && !run("xwininfo", {"-tree", "-id", QString::number(under)}).contains(QString("0x%1 ").arg(xid(w), 0, 16)))
        return QString("window %1 is under (%2, %3), not %4").arg(under, 0, 16).arg(at.x()).arg(at.y()).arg(xid(w), 0, 16);
    clickAndSettle(w, *free);
    return QString();
}

// A window's frame as the X server shows it now, title bar and borders included as the
// window manager states them; none before the window manager has framed it.
inline std::optional<QRect> serverFrameOf(quint64 window)
{
    xcb_connection_t* c = xConnection();
    if (!c)
        return std::nullopt;
    const xcb_window_t w = xcb_window_t(window);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    const xcb_atom_t extentsAtom = atom ? atom->atom : XCB_ATOM_NONE;
    free(atom);
    if (extentsAtom == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    xcb_get_property_reply_t* extents =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QRect> out;
    if (size && at && extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents));
        out = QRect(at->dst_x, at->dst_y, size->width, size->height).adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    }
    free(size);
    free(at);
    free(extents);
    return out;
}

// The program's shown windows that the window manager manages.
inline QList<const QWidget*> managedWindows()
{
    QList<const QWidget*> out;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
            !w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            out << w;
    return out;
}

// Where the program's shown windows lie wrong on the desktop: a frame (title bar and border
// included) reaching out of the screen's available area (in the directions asked), or over
// the menu bar of a main window (the window carrying it aside). Empty when every window lies
// right. With `shownOnly`, a window not yet shown on the screen is passed over: until the window
// manager has mapped it, Qt may still give it the place (0, 0) it never takes.
inline QString misplacedFrames(Qt::Orientations within = Qt::Horizontal | Qt::Vertical, bool shownOnly = false)
{
    const QList<const QWidget*> windows = managedWindows();
    QList<std::pair<const QWidget*, QRect>> menuBars;
    for (const QWidget* w : windows)
        if (const auto* main = qobject_cast<const QMainWindow*>(w); main && main->menuWidget() && main->menuWidget()->isVisible())
            menuBars.append({w, QRect(main->menuWidget()->mapToGlobal(QPoint(0, 0)), main->menuWidget()->size())});
    QStringList out;
    for (const QWidget* w : windows) {
        if (shownOnly && !w->windowHandle()->isExposed())
            continue;
        QRect frame = w->frameGeometry();
        const QRect area = w->screen()->availableGeometry();
        // Qt takes a frame's size from the window manager's answer and its place from the
        // server as the answer is read: while a second placement is on its way, Qt may hold a
        // mix of the two that the screen never showed. A frame out of place is the server's.
        if (!area.contains(frame))
            if (const std::optional<QRect> shown = serverFrameOf(xid(w)))
                frame = *shown;
        const QString name = (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
                             QStringLiteral(" frame (%1, %2, %3 x %4)").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        const bool across = frame.left() >= area.left() && frame.right() <= area.right();
        const bool down = frame.top() >= area.top() && frame.bottom() <= area.bottom();
        if ((within.testFlag(Qt::Horizontal) && !across) || (within.testFlag(Qt::Vertical) && !down))
            out << name + QStringLiteral(" out of the available area (%1, %2, %3 x %4)")
                              .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        for (const auto& [owner, bar] : menuBars)
            if (owner != w && frame.intersects(bar))
                out << name + QStringLiteral(" over the menu bar, which ends at y %1").arg(bar.bottom());
    }
    return out.join(QStringLiteral("; "));
}

// Records every misplaced frame (as misplacedFrames says) that the program's windows show
// while it lives: checked after each move, resize or show of a window and each frame the
// window manager announces, so that a frame wrong only for a moment is caught too.
class FrameRecorder : public QObject, public QAbstractNativeEventFilter {
public:
    explicit FrameRecorder(Qt::Orientations within = Qt::Horizontal | Qt::Vertical) : m_within(within)
    {
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
    }
    ~FrameRecorder() override { qApp->removeNativeEventFilter(this); }

    // Each misplacement seen, once, in the order seen.
    const QStringList& seen() const { return m_seen; }
    QString report() const { return m_seen.join(QStringLiteral("\n")); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            queueCheck();
        return false;
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t" &&
            ((static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_PROPERTY_NOTIFY ||
             (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY))
            queueCheck();
        return false;
    }

private:
    void queueCheck()
    {
        if (m_queued)
            return;
        m_queued = true;
        // After Qt has taken the event in.
        QMetaObject::invokeMethod(this, [this] {
            m_queued = false;
            const QString now = misplacedFrames(m_within, true);
            if (!now.isEmpty() && !m_seen.contains(now))
                m_seen << now;
        }, Qt::QueuedConnection);
    }

    Qt::Orientations m_within;
    QStringList m_seen;
    bool m_queued = false;
};

// Another program's window (a plain X client) with the title, place and text given, started
// and ended by its process id.
class OtherProgram {
public:
    OtherProgram(const QString& title, const QString& geometry, const QString& text)
    {
        m_process.start("xmessage", {"-title", title, "-geometry", geometry, text});
        waitFor([&] {
            const QString out = run("xdotool", {"search", "--name", "^" + title + "$"});
            m_id = out.split('\n', Qt::SkipEmptyParts).value(0).toULongLong();
            return m_id != 0 && stacking().contains(m_id);
        }, kPatience);
    }
    ~OtherProgram() { stopProcess(m_process); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    quint64 id() const { return m_id; }
    // The user goes back to it (its task bar button, a click on it): it comes to the front.
    bool toFront() const
    {
        run("xdotool", {"windowactivate", "--sync", QString::number(m_id)});
        return waitFor([&] { return stacking().endsWith(m_id) || activeWindow() == m_id; }, kPatience);
    }

private:
    QProcess m_process;
    quint64 m_id = 0;
};

} // namespace XDesktop
