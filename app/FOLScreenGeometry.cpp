#include "FOLScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {
QRect mainScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}
} // namespace

FOLScreenRect FOLFlipScreenRect(const FOLScreenRect& r)
{
    const QRect main = mainScreenGeometry();
    const double axis = double(main.y()) + double(main.height());  // the line y = 0 of the other system
    return FOLScreenRect{r.x, axis - (r.y + r.height), r.width, r.height};
}

QRect FOLToQtRect(const FOLScreenRect& rect)
{
    const FOLScreenRect f = FOLFlipScreenRect(rect);
    // Whole points: the origin is truncated as window positions are, the size rounded.
    return QRect(int(std::floor(f.x)), int(std::floor(f.y)), int(std::lround(f.width)), int(std::lround(f.height)));
}

FOLScreenRect FOLFromQtRect(const QRect& rect)
{
    return FOLFlipScreenRect(FOLScreenRect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())});
}

FOLScreenRect FOLMainScreenFrame() { return FOLFromQtRect(mainScreenGeometry()); }

FOLScreenRect FOLMainScreenAvailableFrame()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return FOLFromQtRect(screen ? screen->availableGeometry() : QRect());
}

FOLScreenRect FOLWindowFrame(const QWidget* window)
{
    if (!window)
        return {};
    return FOLFromQtRect(window->frameGeometry());
}

void FOLSetWindowFrame(QWidget* window, const FOLScreenRect& frame, bool display)
{
    if (!window)
        return;
    const QRect target = FOLToQtRect(frame);
    // The decoration the window system adds around the client area (none offscreen).
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const int left = inner.x() - outer.x();
    const int top = inner.y() - outer.y();
    const int extraWidth = outer.width() - inner.width();
    const int extraHeight = outer.height() - inner.height();
    window->setGeometry(target.x() + left, target.y() + top, std::max(0, target.width() - extraWidth),
                        std::max(0, target.height() - extraHeight));
    if (display && !window->isVisible())
        window->show();
}
