#pragma once
#include <QGuiApplication>
#include <QTemporaryDir>

// Fonts and text layout need a GUI application object; tests make one (offscreen) the
// first time they ask.
inline void EnsureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application's runtime folder is the test's own and goes when the test ends (it is
    // made before the application, so it is removed after it).
    static QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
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
