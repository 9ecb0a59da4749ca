// Draws the demo lab's pictures that are made at build time into an application folder:
// the cameo cover's picture with its two transparent windows, and the product pictures of
// the cameo photo book and the parent album.
//   make_demo_lab_pictures <application folder>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdio>

namespace {

// The cameo picture: an opaque cover with a gold rule, and two windows through which the
// photos show. One is wider than high, the other higher than wide, so that the cover gets
// one landscape and one portrait placeholder. No antialiasing: a window's alpha is exactly 0.
constexpr QRect kWideWindow(120, 140, 480, 300);
constexpr QRect kTallWindow(660, 420, 220, 440);

QImage cameoPicture()
{
    QImage picture(1000, 1000, QImage::Format_ARGB32);
    picture.fill(QColor(112, 28, 40));
    QPainter p(&picture);
    p.setPen(QPen(QColor(214, 176, 92), 12));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(40, 40, 920, 920));
    p.fillRect(QRect(120, 520, 440, 24), QColor(214, 176, 92));
    p.fillRect(QRect(120, 580, 320, 24), QColor(214, 176, 92));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& window : {kWideWindow, kTallWindow})
        p.fillRect(window, Qt::transparent);
    return picture;
}

// A product picture in the style of the other demo products: a book on a grey ground.
QImage bookPicture(const QColor& cover, const QImage& face)
{
    QImage picture(220, 150, QImage::Format_RGB32);
    picture.fill(QColor(192, 192, 192));
    QPainter p(&picture);
    p.fillRect(QRect(55, 15, 110, 120), cover);
    p.fillRect(QRect(55, 15, 10, 120), cover.darker(150));
    if (!face.isNull())
        p.drawImage(QRect(70, 20, 95, 110), face);
    else
        p.fillRect(QRect(78, 32, 72, 72), cover.lighter(160));
    return picture;
}

bool save(const QImage& image, const QString& path)
{
    if (!QDir().mkpath(path.section(QLatin1Char('/'), 0, -2)) || !image.save(path, "PNG")) {
        std::fprintf(stderr, "make_demo_lab_pictures: %s could not be written\n", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_lab_pictures <application folder>\n");
        return 2;
    }
    const QString config = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Config");
    const QImage cameo = cameoPicture();
    QImage face = cameo.copy();
    {
        // Behind the windows of the product picture the buyer sees photos, here plain sky.
        QPainter p(&face);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.fillRect(face.rect(), QColor(150, 196, 232));
    }
    bool ok = save(cameo, config + QStringLiteral("/Photobook/images/cameo7.png"));
    ok = save(bookPicture(QColor(112, 28, 40), face), config + QStringLiteral("/Photobook/images/cover7.png")) && ok;
    ok = save(bookPicture(QColor(40, 96, 150), QImage()), config + QStringLiteral("/Parent_Album/images/cover8.png")) && ok;
    return ok ? 0 : 1;
}
