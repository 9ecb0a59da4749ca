#include "FOLSplashScreen.h"

#include "FOLStringTable.h"

#include <QBitmap>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QtDebug>

QImage FOLSplashImage(const std::filesystem::path& applicationFolder, const QString& version)
{
    const std::filesystem::path file = applicationFolder / FOLLocalizedString("SPLASH_FILE_PATH");
    QImage image(QString::fromStdString(file.string()));
    if (image.isNull() || version.isEmpty())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Arial, or the font fontconfig gives for it (Liberation Sans has its metrics).
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    const QString found = QFontInfo(arial).family();
    if (found.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
        found.compare(QLatin1String("Liberation Sans"), Qt::CaseInsensitive) == 0)
        painter.setFont(arial);
    else
        qWarning("Arial font is missing in system");
    painter.setPen(QColor(60, 60, 70));
    // The point is given from the picture's bottom left, as the text's baseline origin.
    const QPointF at(image.width() / 2.0 + 100, image.height() - (image.height() / 2.0 + 24));
    painter.drawText(at, QStringLiteral("Ver.") + version);
    return image;
}

std::unique_ptr<QWidget> FOLShowSplashScreen(const std::filesystem::path& applicationFolder, const QString& version)
{
    const QImage image = FOLSplashImage(applicationFolder, version);
    auto window = std::make_unique<QLabel>();
    window->setObjectName(QStringLiteral("splashWindow"));
    window->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setPixmap(QPixmap::fromImage(image));
    // Without a compositing window manager the transparent corners would show black: the
    // window takes the picture's shape instead.
    if (image.hasAlphaChannel())
        window->setMask(QBitmap::fromImage(image.createAlphaMask()));
    window->setScaledContents(true);
    window->resize(image.size());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window->move(area.center() - QPoint(image.width() / 2, image.height() / 2));
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
