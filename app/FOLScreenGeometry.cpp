#include "FOLScreenGeometry.h"

#include "FOLXAtom.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QThread>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {
QRect mainScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// How long a window manager may take to estimate a frame before the window is placed without
// it (and placed again once it is framed).
constexpr int kEstimatePatience = 200;

struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

bool wmSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t what)
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, FOLXAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + n, what) != atoms + n;
}

// The frame an X window manager will give the (unmapped) window, as it answers the
// standard request for an estimate; none without an X server or a window manager that
// answers in time.
std::optional<QMargins> estimatedDecorations(QWidget* window)
{
    xcb_connection_t* c = FOLXConnection();
    if (!c)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry)
        return std::nullopt;
    if (auto known = FOLXFrameExtents(c, id))
        return known;
    const xcb_atom_t request = FOLXAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !wmSupports(c, geometry->root, request))
        return std::nullopt;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    QElapsedTimer timer;
    timer.start();
    do {
        if (auto answer = FOLXFrameExtents(c, id))
            return answer;
        QThread::msleep(1);
    } while (timer.elapsed() < kEstimatePatience);
    return std::nullopt;
}

// The frame as Qt last read it.
QMargins qtDecorations(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(), outer.bottom() - inner.bottom()};
}
} // namespace

FOLScreenRect FOLFlipScreenRect(const FOLScreenRect& r)
{
    const QRect main = mainScreenGeometry();
    const double axis = double(main.y()) + double(main.height());  // the line y = 0 of the other system
    return FOLScreenRect{r.x, axis - (r.y + r.height), r.width, r.height};
}

QRect FOLToQtRect(const FOLScreenRect& rect)
{
    const FOLScreenRect f = FOLFlipScreenRect(rect);
    // Whole points: the origin is truncated as window positions are, the size rounded.
    return QRect(int(std::floor(f.x)), int(std::floor(f.y)), int(std::lround(f.width)), int(std::lround(f.height)));
}

FOLScreenRect FOLFromQtRect(const QRect& rect)
{
    return FOLFlipScreenRect(FOLScreenRect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())});
}

FOLScreenRect FOLMainScreenFrame() { return FOLFromQtRect(mainScreenGeometry()); }

FOLScreenRect FOLMainScreenAvailableFrame()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return FOLFromQtRect(screen ? screen->availableGeometry() : QRect());
}

QMargins FOLShownDecorations(const QWidget* window)
{
    const std::optional<QMargins> stated = FOLWindowManagerFrame(window->windowHandle());
    return stated ? *stated : qtDecorations(window);
}

QMargins FOLWindowDecorations(const QWidget* window)
{
    if (!window)
        return {};
    const std::optional<QMargins> stated = FOLWindowManagerFrame(window->windowHandle());
    const QMargins known = stated ? *stated : qtDecorations(window);
    // The window manager frames windows of the same flags alike: what one of them shows is
    // the frame another gets while the window manager has not answered for it yet.
    static QHash<int, QMargins> seen;
    const int kind = int(window->windowFlags());
    // Kept per native window: a window whose flags change gets a new one.
    static const char* const kFramed = "folFrameShown";
    static const char* const kEstimate = "folFrameEstimate";
    auto* w = const_cast<QWidget*>(window);
    const auto keep = [w](const char* name, const QMargins& m) {
        w->setProperty(name, QVariantList{quint64(w->winId()), m.left(), m.top(), m.right(), m.bottom()});
    };
    const auto kept = [w](const char* name) -> std::optional<QMargins> {
        const QVariantList v = w->property(name).toList();
        if (v.size() != 5 || v[0].toULongLong() != quint64(w->winId()))
            return std::nullopt;
        return QMargins(v[1].toInt(), v[2].toInt(), v[3].toInt(), v[4].toInt());
    };
    if (!known.isNull())
        seen.insert(kind, known);
    // Only the window manager's own word on a window in its usual state: Qt's copy may be older,
    // and a maximised window is drawn without its border.
    if (stated && !stated->isNull() && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        keep(kFramed, *stated);
    if (!known.isNull() || QGuiApplication::platformName() != QLatin1String("xcb") ||
        window->testAttribute(Qt::WA_DontShowOnScreen) || window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
        return known;
    // A window shown again that the window manager has not framed again yet gets the frame it
    // had: placed without one, it would show its border past the screen's edge and its title
    // bar over its neighbour until the next placement.
    if (const std::optional<QMargins> before = kept(kFramed);
        before && !FOLXIsViewable(FOLXConnection(), xcb_window_t(w->winId())))
        return *before;
    // One estimate per native window.
    if (const std::optional<QMargins> cached = kept(kEstimate))
        return *cached;
    // Without an answer (a busy window manager) the window is placed in the frame its kind
    // showed before, or as it is, and placed again once framed.
    QMargins m = seen.value(kind, known);
    if (const std::optional<QMargins> estimate = estimatedDecorations(w)) {
        // The window manager counts in device pixels.
        const qreal ratio = w->devicePixelRatioF();
        m = QMargins(qRound(estimate->left() / ratio), qRound(estimate->top() / ratio), qRound(estimate->right() / ratio),
                     qRound(estimate->bottom() / ratio));
    }
    keep(kEstimate, m);
    return m;
}

FOLScreenRect FOLWindowFrame(const QWidget* window)
{
    if (!window)
        return {};
    return FOLFromQtRect(window->geometry().marginsAdded(FOLWindowDecorations(window)));
}

void FOLSetWindowFrame(QWidget* window, const FOLScreenRect& frame, bool display, const std::optional<QMargins>& decorations)
{
    if (!window)
        return;
    const QRect target = FOLToQtRect(frame);
    // The decoration the window system adds around the client area (none offscreen).
    const QMargins d = decorations ? *decorations : FOLWindowDecorations(window);
    const QRect client(target.x() + d.left(), target.y() + d.top(), std::max(0, target.width() - d.left() - d.right()),
                       std::max(0, target.height() - d.top() - d.bottom()));
    FOLSetClientGeometry(window, client);
    if (display && !window->isVisible())
        window->show();
}

bool FOLIsMinimised(const QWidget* window)
{
    return window && window->isWindow() && (window->windowState() & Qt::WindowMinimized);
}

bool FOLRestoreMinimisedWindows()
{
    bool any = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !FOLIsMinimised(w))
            continue;
        // Only the minimised state goes: a window the user maximised stays so.
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        any = true;
    }
    return any;
}

void FOLKeepWindowInside(QWidget* window, const FOLScreenRect& area)
{
    if (!window)
        return;
    const QRect a = FOLToQtRect(area);
    const QMargins d = FOLWindowDecorations(window);
    QRect frame = window->geometry().marginsAdded(d);
    if (frame.width() > a.width())
        frame.setWidth(std::max(a.width(), window->minimumWidth() + d.left() + d.right()));
    if (frame.height() > a.height())
        frame.setHeight(std::max(a.height(), window->minimumHeight() + d.top() + d.bottom()));
    frame.moveLeft(std::max(a.left(), std::min(frame.left(), a.left() + a.width() - frame.width())));
    frame.moveTop(std::max(a.top(), std::min(frame.top(), a.top() + a.height() - frame.height())));
    const QRect client = frame.marginsRemoved(d);
    if (client != window->geometry())
        window->setGeometry(client);
}

void FOLRestateTransientParent(QWidget* window)
{
    xcb_connection_t* c = FOLXConnection();
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!c || !handle || !handle->transientParent())
        return;
    FOLXSetTransientFor(c, xcb_window_t(handle->winId()), xcb_window_t(handle->transientParent()->winId()));
}

QList<quint64> FOLClientStacking()
{
    QList<quint64> out;
    xcb_connection_t* c = FOLXConnection();
    const xcb_screen_t* screen = c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data : nullptr;
    if (!screen)
        return out;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, FOLXAtom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 65536), nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32)
        return out;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << ids[i];
    return out;
}

bool FOLIsStackingChange(const QByteArray& eventType, const void* message)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    xcb_connection_t* c = FOLXConnection();
    return c && FOLXIsPropertyChange(c, message, "_NET_CLIENT_LIST_STACKING");
}
