/*
 * Reads window properties from the X server and sends the window manager requests, over the
 * connection Qt already holds. The lower functions take a connection and an X window id; the ones
 * that take a QWindow fetch both themselves and give up early where Qt has no X11 connection or
 * the window has no platform window yet. Property and message names become numbers through
 * FOLXAtom, whose cache is shared by the whole process under a mutex. Queries wait for the
 * server's reply, and a missing or unexpected one reads as false or no value. Requests are only
 * sent and flushed, so their outcome is not known here.
 */
#include "FOLXAtom.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {
// xcb hands out each reply as a malloc'ed block the caller must free, so the unique_ptrs below
// need free() in place of delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
} // namespace

xcb_connection_t* FOLXConnection()
{
    // The interface is null when Qt runs on another platform, which is how the callers learn that
    // there is no X server to talk to.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t FOLXAtom(xcb_connection_t* c, const char* name)
{
    if (!c || !name)
        return XCB_ATOM_NONE;
    // A name's number holds for the life of the server, and the window events ask for the same
    // few names again and again: each is asked of the server once per connection. The numbers
    // go with the application's connection: a later one, perhaps at the same address, may talk
    // to another server.
    // Kept for the whole run, never destroyed: an application object that outlives main()
    // (a static one) tells of its end after the other statics are gone.
    struct Cache {
        std::mutex guard;
        // The key owns a copy of the name, so the caller's text need not outlive the call. Only
        // numbers the server really gave are stored.
        std::map<std::pair<xcb_connection_t*, std::string>, xcb_atom_t> known;
        // The application object whose end is already being listened for, so that each one is
        // connected to once. It is compared, never dereferenced.
        QObject* forgetsWith = nullptr;
    };
    static Cache* const cache = new Cache;
    // The names refer to the members of the lasting cache, not to copies. The lambda below goes
    // through cache instead: a static needs no capture.
    auto& [guard, known, forgetsWith] = *cache;
    std::pair<xcb_connection_t*, std::string> key(c, name);
    {
        const std::lock_guard<std::mutex> lock(guard);
        // Any application object, not only a GUI one: a tool without windows asks too.
        if (QCoreApplication* app = QCoreApplication::instance(); app && forgetsWith != app) {
            forgetsWith = app;
            QObject::connect(app, &QObject::destroyed, [] {
                const std::lock_guard<std::mutex> lock(cache->guard);
                cache->known.clear();
                cache->forgetsWith = nullptr;
            });
        }
        if (const auto it = known.find(key); it != known.end())
            return it->second;
    }
    // The lock is not held while waiting for the server, so a slow answer does not stop threads
    // that only need a known name. Two threads may then ask for the same name at once; both get
    // the same number, and the second emplace changes nothing. With null for the error argument,
    // an X error shows up as a null reply.
    const std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    if (!reply || reply->atom == XCB_ATOM_NONE)
        return XCB_ATOM_NONE; // asked again next time: the server may answer then
    const std::lock_guard<std::mutex> lock(guard);
    known.emplace(std::move(key), reply->atom);
    return reply->atom;
}

bool FOLXWindowHasState(xcb_connection_t* c, xcb_window_t window, const char* state)
{
    const xcb_atom_t wanted = FOLXAtom(c, state);
    if (wanted == XCB_ATOM_NONE)
        return false;
    // The length is counted in 32-bit units, so up to 64 states are read. A window without the
    // property gives a reply of type none and format 0, which the next test turns away.
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, FOLXAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length comes in bytes and an atom takes four: 12 bytes are 3 states.
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + n, wanted) != atoms + n;
}

bool FOLXIsInOtherLayer(xcb_connection_t* c, xcb_window_t window)
{
    if (!c || !window)
        return false;
    // Each state is a question of its own to the server, so an ordinary window costs all three
    // before its type is looked at.
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW", "_NET_WM_STATE_FULLSCREEN"})
        if (FOLXWindowHasState(c, window, state))
            return true;
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, FOLXAtom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 16), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    // A window may list several types in order of preference; a match at any place in the list
    // counts.
    for (const char* type : {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_NOTIFICATION"})
        if (const xcb_atom_t wanted = FOLXAtom(c, type); wanted != XCB_ATOM_NONE && std::find(types, types + n, wanted) != types + n)
            return true;
    return false;
}

void FOLXSetTransientFor(xcb_connection_t* c, xcb_window_t window, xcb_window_t owner)
{
    if (!c || !window)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
    // xcb keeps requests in a buffer, and nothing here waits for a reply that would push them out;
    // without the flush the change could sit there unsent.
    xcb_flush(c);
}

bool FOLXIsPropertyChange(xcb_connection_t* c, const void* event, const char* property)
{
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // The top bit marks an event sent by another client, so it is masked off: 28 and 156 both
    // count as a PropertyNotify. Testing the kind first also spares other events the name lookup.
    if (!c || !generic || (generic->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const xcb_atom_t wanted = FOLXAtom(c, property);
    return wanted != XCB_ATOM_NONE && static_cast<const xcb_property_notify_event_t*>(event)->atom == wanted;
}

std::optional<QMargins> FOLXFrameExtents(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_atom_t extents = FOLXAtom(c, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE)
        return std::nullopt;
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Exactly 16 bytes, four values of four bytes, so that v[0] to v[3] below all exist.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 30, 4 from
    // the server becomes left 1, top 30, right 2, bottom 4.
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

bool FOLXIsViewable(xcb_connection_t* c, xcb_window_t window)
{
    if (!c || !window)
        return false;
    const std::unique_ptr<xcb_get_window_attributes_reply_t, Free> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // A window that is gone gives an error and thus a null reply, which counts as not viewable.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<QMargins> FOLWindowManagerFrame(const QWindow* window)
{
    xcb_connection_t* c = FOLXConnection();
    // Only a window that has its X window already: asking for the id would make one.
    if (!c || !window || !window->handle() || !window->isVisible())
        return std::nullopt;
    const std::optional<QMargins> device = FOLXFrameExtents(c, xcb_window_t(window->winId()));
    if (!device)
        return std::nullopt;
    // The server counts device pixels. Each side is rounded by itself: at ratio 2, a top of 57
    // becomes 28.5 and then 29.
    const qreal ratio = window->devicePixelRatio();
    return QMargins(qRound(device->left() / ratio), qRound(device->top() / ratio), qRound(device->right() / ratio),
                    qRound(device->bottom() / ratio));
}

void FOLXRequestGeometry(const QWindow* window, const QRect& geometry)
{
    xcb_connection_t* c = FOLXConnection();
    if (!c || !window || !window->handle() || !window->isVisible())
        return;
    // The window's own place, not its frame's: Qt tells the window manager so (static gravity).
    const qreal ratio = window->devicePixelRatio();
    // The values must stand in the order of the mask's bits: x, y, width, height. At ratio 1.5 a
    // width of 333 becomes 499.5 and is sent as 500. A negative place keeps its low bits in the
    // unsigned value, and the server reads them as signed.
    const uint32_t values[] = {uint32_t(qRound(geometry.x() * ratio)), uint32_t(qRound(geometry.y() * ratio)),
                               uint32_t(qRound(geometry.width() * ratio)), uint32_t(qRound(geometry.height() * ratio))};
    xcb_configure_window(c, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(c);
}

void FOLXLeaveOutOfTaskBar(const QWindow* window, bool shown)
{
    xcb_connection_t* c = FOLXConnection();
    if (!c || !window || !window->handle())
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t property = FOLXAtom(c, "_NET_WM_STATE");
    const char* const names[] = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    // Runs parallel to names: the loop below tests names[i] and writes states[i].
    const xcb_atom_t states[] = {FOLXAtom(c, names[0]), FOLXAtom(c, names[1])};
    if (shown) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = property;
        event.data.data32[0] = 1; // add
        event.data.data32[1] = states[0];
        event.data.data32[2] = states[1];
        event.data.data32[3] = 1; // asked by an application
        // The message goes to the root window, with the event masks a window manager listens on
        // there; event.window says which window is meant.
        xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    } else {
        // Appending keeps the states already written on the window, which a replace would wipe
        // out. The test before it keeps a second call from listing a state twice.
        for (int i = 0; i < 2; ++i)
            if (!FOLXWindowHasState(c, id, names[i]))
                xcb_change_property(c, XCB_PROP_MODE_APPEND, id, property, XCB_ATOM_ATOM, 32, 1, &states[i]);
    }
    xcb_flush(c);
}

namespace {
// Sends the window manager a request about the shown window, with source 2: one that stands
// for the user's own action.
bool askForUser(const QWindow* window, const char* request, uint32_t second, uint32_t third)
{
    xcb_connection_t* c = FOLXConnection();
    if (!c || !window || !window->handle())
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = FOLXAtom(c, request);
    event.data.data32[0] = 2;
    // What these two values mean depends on the request: a sibling and a stacking mode for a
    // restack, a time and the asker's active window for an activation.
    event.data.data32[1] = second;
    event.data.data32[2] = third;
    xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    // Tells that the request was sent, not that the window manager followed it.
    return true;
}
} // namespace

bool FOLXRaiseForUser(const QWindow* window)
{
    // No sibling: on top of its layer.
    return askForUser(window, "_NET_RESTACK_WINDOW", XCB_NONE, XCB_STACK_MODE_ABOVE);
}

bool FOLXActivateForUser(const QWindow* window)
{
    // At the current time.
    return askForUser(window, "_NET_ACTIVE_WINDOW", XCB_CURRENT_TIME, 0);
}
