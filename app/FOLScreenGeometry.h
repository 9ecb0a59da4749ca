#pragma once
#include <QRect>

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

// A window's frame (title bar and border included where the window system draws them).
FOLScreenRect FOLWindowFrame(const QWidget* window);
// Gives the window that frame; with display it is shown too.
void FOLSetWindowFrame(QWidget* window, const FOLScreenRect& frame, bool display = true);
