#pragma once
#include <xcb/xcb.h>

// The X server's number for a window manager's property or message name (interned, made
// when missing); XCB_ATOM_NONE when the server does not answer.
xcb_atom_t FOLXAtom(xcb_connection_t* c, const char* name);

// Whether the window manager holds the window in the state named ("_NET_WM_STATE_…" of its
// _NET_WM_STATE).
bool FOLXWindowHasState(xcb_connection_t* c, xcb_window_t window, const char* state);
