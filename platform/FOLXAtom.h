#pragma once
#include <QMargins>
#include <QRect>

#include <xcb/xcb.h>

#include <optional>

class QWindow;

// The program's own connection to the X server; none off X11.
xcb_connection_t* FOLXConnection();

// The X server's number for a window manager's property or message name (interned, made
// when missing); XCB_ATOM_NONE when the server does not answer.
xcb_atom_t FOLXAtom(xcb_connection_t* c, const char* name);

// Whether the window manager holds the window in the state named ("_NET_WM_STATE_…" of its
// _NET_WM_STATE).
bool FOLXWindowHasState(xcb_connection_t* c, xcb_window_t window, const char* state);

// Whether the window manager keeps the window in a layer of its own above or below the
// ordinary windows (a panel, the desktop, a notice, a window kept above or below the others):
// it never lies among the ordinary windows of one program or another.
bool FOLXIsInOtherLayer(xcb_connection_t* c, xcb_window_t window);

// Tells the window manager that the window belongs to the owner given (its WM_TRANSIENT_FOR),
// also while the window is on the screen: hiding and showing a window to have the link read
// again would withdraw it while the window manager may still be taking it.
void FOLXSetTransientFor(xcb_connection_t* c, xcb_window_t window, xcb_window_t owner);

// Whether the X event given tells of a change to the property named (a PropertyNotify).
bool FOLXIsPropertyChange(xcb_connection_t* c, const void* event, const char* property);

// The frame the window manager says it draws around the window (its _NET_FRAME_EXTENTS), as
// the server holds it now; none before the window manager set one.
std::optional<QMargins> FOLXFrameExtents(xcb_connection_t* c, xcb_window_t window);

// Whether the X server shows the window now (mapped, and every window around it mapped).
bool FOLXIsViewable(xcb_connection_t* c, xcb_window_t window);

// The same for a shown window of this program, in its own (device independent) pixels; none
// off X11. Qt keeps a frame it read and reads it again only on some later events, so a frame
// changed mid-change (a window taken back from maximised) is read here from the server. A
// window shown anew carries what the window manager left of its last frame (openbox leaves no
// margins) until the window manager has taken it again.
std::optional<QMargins> FOLWindowManagerFrame(const QWindow* window);

// Asks the window manager to give the shown window this client area (in the window's own
// pixels), as Qt asks it. Qt sends nothing for the geometry it believes the window has, and
// a window manager may have moved the window since (openbox puts a window taken back from
// maximised where it was before, and only then takes the request that took it back).
void FOLXRequestGeometry(const QWindow* window, const QRect& geometry);

// Asks the window manager to bring the shown window forward and give it the keys, as for the
// user's own action: for a request the user made in another program of the suite, which the
// window manager, having seen the user work there last, would otherwise refuse. False off X11.
bool FOLXActivateForUser(const QWindow* window);

// Asks the window manager to put the shown window on top of its layer, as a pager asks for the
// user: openbox takes no raise of the program's own for a window transient to another that
// asked to stay on top (it stays just above its owner). False off X11.
bool FOLXRaiseForUser(const QWindow* window);

// Tells the window manager and the task bar to leave the window out of the task bar and the
// pager: a palette that floats with its program's main window. Written on the window before
// it is shown (the window system keeps it when it maps the window), asked of the window
// manager while it is shown.
void FOLXLeaveOutOfTaskBar(const QWindow* window, bool shown);

// Gives a top-level widget of this program the client area given (in its own pixels): a
// shown window that stands there by Qt's account is asked for it from the window manager,
// which Qt would not do; any other is given it by Qt. A template so that platform/ stays
// without widgets.
template <class Widget>
void FOLSetClientGeometry(Widget* window, const QRect& client)
{
    if (window->isVisible() && window->geometry() == client)
        FOLXRequestGeometry(window->windowHandle(), client);
    else
        window->setGeometry(client);
}
