#include "FOLXAtom.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

xcb_atom_t FOLXAtom(xcb_connection_t* c, const char* name)
{
    if (!c || !name)
        return XCB_ATOM_NONE;
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    const std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool FOLXWindowHasState(xcb_connection_t* c, xcb_window_t window, const char* state)
{
    const xcb_atom_t wanted = FOLXAtom(c, state);
    if (wanted == XCB_ATOM_NONE)
        return false;
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    const std::unique_ptr<xcb_get_property_reply_t, Free> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, FOLXAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + n, wanted) != atoms + n;
}
