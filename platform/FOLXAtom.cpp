#include "FOLXAtom.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {
struct Free {
    void operator()(void* p) const { std::free(p); }
};
} // namespace

xcb_atom_t FOLXAtom(xcb_connection_t* c, const char* name)
{
    if (!c || !name)
        return XCB_ATOM_NONE;
    // A name's number holds for the life of the server, and the window events ask for the same
    // few names again and again: each is asked of the server once per connection.
    static std::mutex guard;
    static std::map<std::pair<xcb_connection_t*, std::string>, xcb_atom_t> known;
    std::pair<xcb_connection_t*, std::string> key(c, name);
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (const auto it = known.find(key); it != known.end())
            return it->second;
    }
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
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, FOLXAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + n, wanted) != atoms + n;
}

void FOLXSetTransientFor(xcb_connection_t* c, xcb_window_t window, xcb_window_t owner)
{
    if (!c || !window)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
    xcb_flush(c);
}

bool FOLXIsPropertyChange(xcb_connection_t* c, const void* event, const char* property)
{
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if (!c || !generic || (generic->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const xcb_atom_t wanted = FOLXAtom(c, property);
    return wanted != XCB_ATOM_NONE && static_cast<const xcb_property_notify_event_t*>(event)->atom == wanted;
}
