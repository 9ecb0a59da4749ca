#pragma once
#include <xcb/xcb.h>

// The X server's number for a window manager's property or message name (interned, made
// when missing); XCB_ATOM_NONE when the server does not answer.
xcb_atom_t FOLXAtom(xcb_connection_t* c, const char* name);

// Whether the window manager holds the window in the state named ("_NET_WM_STATE_…" of its
// _NET_WM_STATE).
bool FOLXWindowHasState(xcb_connection_t* c, xcb_window_t window, const char* state);

// Tells the window manager that the window belongs to the owner given (its WM_TRANSIENT_FOR),
// also while the window is on the screen: hiding and showing a window to have the link read
// again would withdraw it while the window manager may still be taking it.
void FOLXSetTransientFor(xcb_connection_t* c, xcb_window_t window, xcb_window_t owner);

// Whether the X event given tells of a change to the property named (a PropertyNotify).
bool FOLXIsPropertyChange(xcb_connection_t* c, const void* event, const char* property);
