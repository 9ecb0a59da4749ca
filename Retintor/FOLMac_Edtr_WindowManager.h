#pragma once
// What the editor asks of an X window manager, and what it reads of the window manager's word,
// beyond what Qt asks and reads for it.
#include <QList>

#include <xcb/xcb.h>

class QWidget;

namespace FOLMac_Edtr_WindowManager {

// The managed windows from the bottom of the stack to the top, as the window manager keeps
// them (its _NET_CLIENT_LIST_STACKING); empty off X11.
QList<xcb_window_t> stackingOrder();

// The window the window manager holds active (its _NET_ACTIVE_WINDOW; 0 when none).
xcb_window_t activeWindow();

// Whether the X server's keyboard focus lies in one of the program's windows now. Qt learns of
// a focus change only from the event that follows it, and notes one going away a moment later
// still: the program may count itself active while the window manager has meanwhile taken
// the focus elsewhere (show desktop, another program). Off X11, what Qt says.
bool focusIsOwn();

// The window's X id as the server knows it now (0 while it has none).
xcb_window_t windowId(const QWidget* w);

// How the window manager holds the window (its ICCCM WM_STATE).
enum class Held { NotHeld, Normal, Iconic };
Held heldAs(const QWidget* w);

// Whether the server shows the window (it and every window around it are mapped).
bool isViewable(const QWidget* w);

// Whether the window manager is showing the desktop (every window put aside, none minimised).
bool isShowingDesktop();
// Asks the window manager to stop showing the desktop: the windows it put aside come back.
void stopShowingDesktop();

// Whether the window manager keeps the window in a layer of its own above or below the
// ordinary windows (a panel, the desktop, a window kept above the others).
bool isInOtherLayer(xcb_window_t window);

// The one window the window manager moved from one stacking list to the next (raised by an
// activation, a click on it, its task bar entry; or lowered): the windows in both lists keep
// their order but for it. 0 when none moved, or several did (windows mapped or gone alone
// change nothing); `raised` tells which way it went.
xcb_window_t movedWindow(const QList<xcb_window_t>& before, const QList<xcb_window_t>& after, bool* raised);

// Whether an X event is a change of the window manager's stacking list.
bool isStackingChange(const void* event);

} // namespace FOLMac_Edtr_WindowManager
