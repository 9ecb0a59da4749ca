#pragma once
#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

// Window layout works in the screen coordinates the layout rules are written in: points
// with the origin at the bottom left of the main screen and y growing upwards, a frame
// being (x, y, width, height) of the window with its title bar. Qt places windows from
// the top left with y growing downwards; the two meet only in these functions.
struct FOLScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const FOLScreenRect&) const = default;
};

// Turns a rectangle upside down about the main screen: y-up to Qt's y-down and back.
FOLScreenRect FOLFlipScreenRect(const FOLScreenRect& rect);

QRect FOLToQtRect(const FOLScreenRect& rect);
FOLScreenRect FOLFromQtRect(const QRect& rect);

// The main screen's whole frame and the part windows may use (without the panels of the
// desktop), both y-up.
FOLScreenRect FOLMainScreenFrame();
FOLScreenRect FOLMainScreenAvailableFrame();

// The decorations the window has now (none before it is framed): for a shown window those the
// window manager says it draws, which Qt's own frame may not show yet.
QMargins FOLShownDecorations(const QWidget* window);

// The decorations (title bar and border) the window system draws around the window's client
// area: those it has now, or, for a window not framed yet, those the window manager says it
// will add, so that a window is placed right before it is first framed.
QMargins FOLWindowDecorations(const QWidget* window);

// A window's frame (title bar and border included where the window system draws them).
FOLScreenRect FOLWindowFrame(const QWidget* window);
// Gives the window that frame; with display it is shown too. The frame is measured with the
// decorations given, where the window is about to get others than it shows now.
void FOLSetWindowFrame(QWidget* window, const FOLScreenRect& frame, bool display = true,
                       const std::optional<QMargins>& decorations = std::nullopt);
// Tells an X window manager again which window the (shown) window belongs to, as it is
// now: one that came up before its owner is taken as the owner's only once told again.
void FOLRestateTransientParent(QWidget* window);

// The X windows the window manager manages, from the bottom of its stack to the top; empty
// off X11 or without a window manager that says.
QList<quint64> FOLClientStacking();
// The window system's event (as a native event filter sees it) announces a new stacking.
bool FOLIsStackingChange(const QByteArray& eventType, const void* message);

// Gives every shown window of the program that is minimised its place on the screen back. A
// window manager minimises a window with every window that belongs to the same owner, and
// the program's windows all belong to the backdrop: one minimise button takes them all away.
// True when a window was minimised.
bool FOLRestoreMinimisedWindows();
// The window is minimised (by the window manager's button, or its own Hide command).
bool FOLIsMinimised(const QWidget* window);

// Moves the window, where it reaches out of the area, so that its frame lies inside, made
// narrower or shorter where it is larger than the area and may be; a window wider or taller than that
// keeps the area's left or top edge.
void FOLKeepWindowInside(QWidget* window, const FOLScreenRect& area);
