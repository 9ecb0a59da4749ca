// Draws the demo lab's pictures that are made at build time into an application folder:
// the cameo cover's picture with its two transparent windows, the product pictures of the
// cameo photo book and the parent album, and the photo books' accessory pictures (a gift
// box and a protective sleeve).
//   make_demo_lab_pictures <application folder>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QRectF>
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

// The accessory pictures: square, on the light ground of the accessory list, with a soft
// shadow so that the object stands on something.
QImage accessoryCanvas()
{
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(QColor(236, 236, 236));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(30, 160, 140, 22));
    return picture;
}

// A linen-coloured box seen from the front and a little from above, tied with a ribbon.
QImage giftBoxPicture()
{
    QImage picture = accessoryCanvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor linen(196, 178, 146);
    const QColor ribbon(150, 36, 52);
    // The top face, then the front.
    const QPointF top[] = {{40, 62}, {150, 62}, {172, 44}, {62, 44}};
    p.setPen(QPen(linen.darker(130), 2));
    p.setBrush(linen.lighter(112));
    p.drawPolygon(top, 4);
    const QPointF side[] = {{150, 62}, {172, 44}, {172, 150}, {150, 170}};
    p.setBrush(linen.darker(112));
    p.drawPolygon(side, 4);
    p.setBrush(linen);
    p.drawRect(QRectF(40, 62, 110, 108));
    // The ribbon round the front and over the top, and its bow.
    p.setPen(Qt::NoPen);
    p.setBrush(ribbon);
    p.drawRect(QRectF(88, 62, 14, 108));
    const QPointF band[] = {{88, 62}, {102, 62}, {124, 44}, {110, 44}};
    p.drawPolygon(band, 4);
    p.setBrush(ribbon.lighter(120));
    p.drawEllipse(QRectF(72, 38, 28, 18));
    p.drawEllipse(QRectF(100, 34, 28, 18));
    p.setBrush(ribbon.darker(120));
    p.drawEllipse(QRectF(94, 42, 12, 10));
    return picture;
}

// A clear sleeve over a book: the book shows through, the sleeve's edges and a shine on
// it are drawn in white.
QImage sleevePicture()
{
    QImage picture = accessoryCanvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cover(40, 96, 150);
    p.setPen(Qt::NoPen);
    p.setBrush(cover);
    p.drawRect(QRectF(58, 40, 84, 120));
    p.setBrush(cover.darker(150));
    p.drawRect(QRectF(58, 40, 9, 120));
    p.setBrush(cover.lighter(160));
    p.drawRect(QRectF(78, 62, 52, 44));
    // The sleeve: a little larger than the book, open at the top.
    p.setBrush(QColor(255, 255, 255, 70));
    p.setPen(QPen(QColor(255, 255, 255, 230), 2));
    p.drawRoundedRect(QRectF(50, 46, 100, 120), 4, 4);
    p.setPen(QPen(QColor(255, 255, 255, 140), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(70, 150), QPointF(130, 60));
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
    ok = save(giftBoxPicture(), config + QStringLiteral("/Photobook/Accessories/giftbox.png")) && ok;
    ok = save(sleevePicture(), config + QStringLiteral("/Photobook/Accessories/sleeve.png")) && ok;
    return ok ? 0 : 1;
}
