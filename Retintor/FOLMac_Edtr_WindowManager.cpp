/*
 * Answers questions about the window manager's view of the screen by reading X properties, and
 * sends it one request as a client message. Most queries take the connection from FOLXConnection,
 * wait for the server's reply, and give a neutral answer (empty, 0, false or NotHeld) when there
 * is none. Such an answer is a snapshot and may be outdated by the next event. movedWindow makes
 * no X call: it compares two lists such as stackingOrder returns, and isStackingChange tells when
 * a new list is worth fetching.
 */
#include "FOLMac_Edtr_WindowManager.h"

#include "FOLXAtom.h"

#include <QApplication>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace FOLMac_Edtr_WindowManager {

namespace {
// xcb allocates its replies with malloc and leaves them to the caller, so they must go back
// through free, not delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, Free>;

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Waits for a round trip to the server. The length is counted in 32-bit units, so 4096 allows
// 16384 bytes. An X error is dropped and gives a null reply; a property that isn't set gives a
// reply of format 0, which is why callers test both.
PropertyReply property(xcb_connection_t* c, xcb_window_t window, const char* name, xcb_atom_t type, uint32_t longs)
{
    return PropertyReply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, FOLXAtom(c, name), type, 0, longs), nullptr));
}

void sendToRoot(xcb_connection_t* c, xcb_window_t window, const char* type, const uint32_t (&data)[5])
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = FOLXAtom(c, type);
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[i];
    // The event goes to the root window with the two substructure masks because that is where a
    // window manager listens for requests.
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // No reply is awaited here, so without the flush the request could stay in xcb's output
    // buffer.
    xcb_flush(c);
}
} // namespace

QList<xcb_window_t> stackingOrder()
{
    QList<xcb_window_t> ids;
    xcb_connection_t* c = FOLXConnection();
    if (!c)
        return ids;
    const PropertyReply reply = property(c, rootOf(c), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, 4096);
    if (!reply || reply->format != 32)
        return ids;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and each id takes four: 12 bytes are 3 windows.
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < n; ++i)
        ids << windows[i];
    return ids;
}

xcb_window_t activeWindow()
{
    xcb_connection_t* c = FOLXConnection();
    if (!c)
        return 0;
    const PropertyReply reply = property(c, rootOf(c), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 1);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

bool focusIsOwn()
{
    xcb_connection_t* c = FOLXConnection();
    if (!c)
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    QSet<xcb_window_t> own;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (const xcb_window_t id = windowId(w))
            own << id;
    // Asks the server directly and climbs from the focused window to its parents until one is the
    // program's own. With focus in child 30 of top-level window 20, 30 isn't in the set, its
    // parent 20 is, and the answer is true. Reaching the root, or no window at all, means the
    // focus is elsewhere.
    const std::unique_ptr<xcb_get_input_focus_reply_t, Free> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const xcb_window_t root = rootOf(c);
    // The focus may lie in a window inside one of the program's top-level windows.
    for (xcb_window_t w = focus ? focus->focus : XCB_NONE; w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != root;) {
        if (own.contains(w))
            return true;
        const std::unique_ptr<xcb_query_tree_reply_t, Free> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        // A window destroyed meanwhile gives no reply; XCB_NONE then ends the climb.
        w = tree ? tree->parent : XCB_NONE;
    }
    return false;
}

xcb_window_t windowId(const QWidget* w)
{
    // Going through windowHandle() avoids QWidget::winId(), which would create a native window for
    // a widget that has none.
    return w && w->windowHandle() ? static_cast<xcb_window_t>(w->windowHandle()->winId()) : 0;
}

Held heldAs(const QWidget* w)
{
    xcb_connection_t* c = FOLXConnection();
    const xcb_window_t id = windowId(w);
    if (!c || !id)
        return Held::NotHeld;
    // The property's type is the atom WM_STATE too, so the same atom serves as name and type.
    const xcb_atom_t type = FOLXAtom(c, "WM_STATE");
    const PropertyReply reply = property(c, id, "WM_STATE", type, 2);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return Held::NotHeld;
    switch (*static_cast<const uint32_t*>(xcb_get_property_value(reply.get()))) {
    case 1: return Held::Normal;
    case 3: return Held::Iconic;
    // Withdrawn (0) also ends here: the window manager doesn't manage such a window.
    default: return Held::NotHeld;
    }
}

bool isViewable(const QWidget* w)
{
    xcb_connection_t* c = FOLXConnection();
    const xcb_window_t id = windowId(w);
    if (!c || !id)
        return false;
    const std::unique_ptr<xcb_get_window_attributes_reply_t, Free> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool isShowingDesktop()
{
    xcb_connection_t* c = FOLXConnection();
    if (!c)
        return false;
    const PropertyReply reply = property(c, rootOf(c), "_NET_SHOWING_DESKTOP", XCB_ATOM_CARDINAL, 1);
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4
        && *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) != 0;
}

void stopShowingDesktop()
{
    if (xcb_connection_t* c = FOLXConnection())
        sendToRoot(c, rootOf(c), "_NET_SHOWING_DESKTOP", {0, 0, 0, 0, 0});
}

bool isInOtherLayer(xcb_window_t window) { return FOLXIsInOtherLayer(FOLXConnection(), window); }

xcb_window_t movedWindow(const QList<xcb_window_t>& before, const QList<xcb_window_t>& after, bool* raised)
{
    // Both lists are cut down to the windows they share, so windows opened or closed in between
    // don't count as moves, and every indexOf below finds its window.
    QList<xcb_window_t> was, now;
    for (xcb_window_t w : before)
        if (after.contains(w))
            was << w;
    for (xcb_window_t w : after)
        if (before.contains(w))
            now << w;
    if (was == now)
        return 0;
    // Two neighbours that changed places could be either moved: a raise is the likelier.
    for (const bool up : {true, false})
        for (qsizetype i = 0; i < now.size(); ++i) {
            const qsizetype from = was.indexOf(now[i]);
            if (up ? from >= i : from <= i)
                continue;
            // A window is the one that moved if the lists agree once it is taken out of both. From
            // A B C to B C A, the upward pass skips B and C, whose old index is higher, then
            // removes A and finds B C on both sides: A was raised.
            QList<xcb_window_t> restWas = was, restNow = now;
            restWas.removeAt(from);
            restNow.removeAt(i);
            if (restWas == restNow) {
                *raised = up;
                return now[i];
            }
        }
    return 0;
}

bool isStackingChange(const void* event)
{
    xcb_connection_t* c = FOLXConnection();
    if (!FOLXIsPropertyChange(c, event, "_NET_CLIENT_LIST_STACKING"))
        return false;
    // Checked only after the call above has recognised a property change, since the cast relies on
    // it.
    return static_cast<const xcb_property_notify_event_t*>(event)->window == rootOf(c);
}

} // namespace FOLMac_Edtr_WindowManager
