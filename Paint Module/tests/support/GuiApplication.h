#pragma once
#include <QGuiApplication>

// Fonts and text layout need a GUI application object; tests make one (offscreen) the
// first time they ask.
inline void EnsureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "paint-tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// The smallest rectangle holding every pixel darker than mid grey; null when none is.
inline QRect InkBounds(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}
