// Draws the album designer's own pictures into Resources/: the splash, the two
// placeholder photos and the cursors (the enhancement editor's selection, pen and clone
// cursors too). Run once by hand when a picture changes:
//   g++ -std=c++20 -fPIC scripts/make_app_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_app_pictures
//   QT_QPA_PLATFORM=offscreen ./make_app_pictures Resources
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// An uncompressed RGBA TIFF (little-endian, one strip): the cursor files are TIFFs.
bool writeTiff(const QImage& source, const QString& path)
{
    const QImage img = source.convertToFormat(QImage::Format_RGBA8888);
    const quint32 w = img.width(), h = img.height();
    const quint32 dataSize = w * h * 4;
    QByteArray out;
    auto u16 = [&out](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&out](quint32 v) { for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff)); };
    out.append("II", 2);
    u16(42);
    u32(8);  // the directory follows the header
    const int entries = 11;
    const quint32 after = 8 + 2 + entries * 12 + 4;
    const quint32 bitsAt = after, dataAt = after + 8;
    u16(entries);
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) { u16(tag); u16(type); u32(count); u32(value); };
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    entry(258, 3, 4, bitsAt);
    entry(259, 3, 1, 1);        // no compression
    entry(262, 3, 1, 2);        // RGB
    entry(273, 4, 1, dataAt);
    entry(277, 3, 1, 4);
    entry(278, 4, 1, h);
    entry(279, 4, 1, dataSize);
    entry(284, 3, 1, 1);
    entry(338, 3, 1, 2);        // unassociated alpha
    u32(0);
    for (int i = 0; i < 4; ++i)
        u16(8);
    for (quint32 y = 0; y < h; ++y)
        out.append(reinterpret_cast<const char*>(img.constScanLine(int(y))), int(w * 4));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

void outlined(QPainter& p, const QPainterPath& path)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// A double arrow through the centre of a 24 x 24 cursor, at an angle in degrees.
QImage arrowCursor(double angle)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.translate(12, 12);
    p.rotate(angle);
    QPainterPath path;
    path.moveTo(-9, 0);
    path.lineTo(9, 0);
    path.moveTo(-5, -4);
    path.lineTo(-9, 0);
    path.lineTo(-5, 4);
    path.moveTo(5, -4);
    path.lineTo(9, 0);
    path.lineTo(5, 4);
    outlined(p, path);
    return img;
}

// A quarter-circle arrow, turned to one of the four corners.
QImage rotateCursor(int quarter)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.translate(12, 12);
    p.rotate(90.0 * quarter);
    QPainterPath path;
    path.arcMoveTo(-8, -8, 16, 16, 10);
    path.arcTo(-8, -8, 16, 16, 10, 160);
    const QPointF end = path.currentPosition();
    path.moveTo(end + QPointF(-1, -5));
    path.lineTo(end);
    path.lineTo(end + QPointF(5, -1));
    outlined(p, path);
    return img;
}

QImage denyCursor()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath path;
    path.addEllipse(QPointF(12, 12), 8, 8);
    path.moveTo(6.5, 17.5);
    path.lineTo(17.5, 6.5);
    outlined(p, path);
    return img;
}

// The small plus or minus of the selection tools' add and remove cursors, bottom right.
void modeBadge(QPainter& p, int mode)
{
    if (mode == 0)
        return;
    QPainterPath badge;
    badge.moveTo(15, 20);
    badge.lineTo(21, 20);
    if (mode == 1) {
        badge.moveTo(18, 17);
        badge.lineTo(18, 23);
    }
    outlined(p, badge);
}

// The lasso loop with its tail; the hot spot (8, 16) is the tail's end.
QImage freehandCursor(int mode)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath path;
    path.addEllipse(QPointF(13, 8), 8, 5);
    path.moveTo(9, 12.5);
    path.cubicTo(7, 14, 10, 15, 8, 16);
    outlined(p, path);
    modeBadge(p, mode);
    return img;
}

// A sparkle at the centre (the hot spot) with the wand's stick to the lower left.
QImage magicwandCursor(int mode)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath path;
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 4;
        path.moveTo(12 + 4 * std::cos(a), 12 + 4 * std::sin(a));
        path.lineTo(12 - 4 * std::cos(a), 12 - 4 * std::sin(a));
    }
    path.moveTo(9.5, 14.5);
    path.lineTo(3, 21);
    outlined(p, path);
    modeBadge(p, mode);
    return img;
}

// A rubber stamp whose tip is the hot spot (12, 4).
QImage cloneCursor()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath path;
    path.moveTo(12, 4);
    path.lineTo(12, 9);
    path.addRoundedRect(QRectF(7, 9, 10, 5), 2, 2);
    path.addRect(QRectF(4, 14, 16, 5));
    outlined(p, path);
    return img;
}

// The pen's nib, its tip the hot spot (12, 5). Variant 1: the colour-correction pen; 2 the
// cut-out pen (a small square beside it); 3 and 4 the same over node 0 of an open path (a
// small circle: a press closes the path).
QImage penCursor(int variant)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath nib;
    nib.moveTo(12, 5);
    nib.lineTo(8, 12);
    nib.lineTo(10, 17);
    nib.lineTo(14, 17);
    nib.lineTo(16, 12);
    nib.closeSubpath();
    nib.moveTo(12, 5);
    nib.lineTo(12, 11);
    nib.addRect(QRectF(9, 17, 6, 4));
    outlined(p, nib);
    QPainterPath badge;
    if (variant == 2 || variant == 4)
        badge.addRect(QRectF(17.5, 17.5, 4, 4));
    if (variant == 3 || variant == 4)
        badge.addEllipse(QPointF(4.5, 19.5), 2.5, 2.5);
    if (!badge.isEmpty())
        outlined(p, badge);
    return img;
}

// Editing a path's points: a node's square with its tangent through the centre (the hot spot).
QImage nodeEditCursor()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath path;
    path.addRect(QRectF(9, 9, 6, 6));
    path.moveTo(2, 18);
    path.lineTo(9, 12);
    path.moveTo(15, 12);
    path.lineTo(22, 6);
    path.addEllipse(QPointF(2.5, 18.5), 1.5, 1.5);
    path.addEllipse(QPointF(21.5, 5.5), 1.5, 1.5);
    outlined(p, path);
    return img;
}

// The open hand that drags the picture (space bar held): palm, four fingers and the thumb,
// its centre the hot spot.
QImage openHandCursor()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(6.5, 10, 12, 10), 4, 4);
    for (int i = 0; i < 4; ++i)
        hand.addRoundedRect(QRectF(6.5 + i * 3, 3 + (i == 0 || i == 3 ? 2 : 0), 3, 10), 1.5, 1.5);
    hand.addRoundedRect(QRectF(2.5, 11, 7, 3), 1.5, 1.5);
    hand = hand.simplified();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(hand, Qt::white);
    p.strokePath(hand, QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The gaps between the fingers.
    p.setPen(QPen(Qt::black, 0.8));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(6.5 + i * 3, 6 + (i == 3 ? 1 : 0)), QPointF(6.5 + i * 3, 11));
    return img;
}

QImage ninthHandleCursor()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath path;
    path.addRoundedRect(QRectF(5, 5, 14, 14), 5, 5);
    path.moveTo(12, 9);
    path.lineTo(12, 15);
    path.moveTo(9, 12);
    path.lineTo(15, 12);
    outlined(p, path);
    return img;
}

QImage lockCursor()
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath shackle;
    shackle.moveTo(8, 11);
    shackle.lineTo(8, 8);
    shackle.arcTo(8, 4, 8, 8, 180, -180);
    shackle.lineTo(16, 11);
    outlined(p, shackle);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(230, 190, 60));
    p.drawRoundedRect(QRectF(6, 11, 12, 9), 2, 2);
    return img;
}

QImage guideCursor(bool horizontal)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    if (!horizontal) {
        p.translate(12, 12);
        p.rotate(90);
        p.translate(-12, -12);
    }
    QPainterPath path;
    path.moveTo(3, 12);
    path.lineTo(21, 12);
    path.moveTo(12, 4);
    path.lineTo(12, 9);
    path.moveTo(9.5, 6.5);
    path.lineTo(12, 4);
    path.lineTo(14.5, 6.5);
    path.moveTo(12, 20);
    path.lineTo(12, 15);
    path.moveTo(9.5, 17.5);
    path.lineTo(12, 20);
    path.lineTo(14.5, 17.5);
    outlined(p, path);
    return img;
}

// The shape tools' cursors: a crosshair whose centre is the hot spot, with the shape the
// tool draws beside it (kind 0 none, 1 line, 2 rectangle, 3 rounded rectangle, 4 ellipse).
QImage shapeCursor(int kind)
{
    QImage img = canvas(24, 24);
    QPainter p(&img);
    QPainterPath cross;
    cross.moveTo(12, 3);
    cross.lineTo(12, 21);
    cross.moveTo(3, 12);
    cross.lineTo(21, 12);
    outlined(p, cross);
    QPainterPath shape;
    const QRectF box(15, 15, 8, 7);
    switch (kind) {
    case 1:
        shape.moveTo(15, 22);
        shape.lineTo(23, 15);
        break;
    case 2: shape.addRect(box); break;
    case 3: shape.addRoundedRect(box, 2.5, 2.5); break;
    case 4: shape.addEllipse(box); break;
    default: return img;
    }
    outlined(p, shape);
    return img;
}

// A placeholder photo: a soft landscape of hills under a sky, with a frame that says
// "put a photo here".
QImage placeholder(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(170, 200, 225));
    sky.setColorAt(1, QColor(225, 235, 240));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 215, 120));
    p.drawEllipse(QPointF(w * 0.75, h * 0.28), w * 0.07, w * 0.07);
    QPainterPath back;
    back.moveTo(0, h * 0.72);
    back.cubicTo(w * 0.25, h * 0.5, w * 0.45, h * 0.62, w * 0.6, h * 0.58);
    back.cubicTo(w * 0.75, h * 0.54, w * 0.9, h * 0.62, w, h * 0.6);
    back.lineTo(w, h);
    back.lineTo(0, h);
    p.setBrush(QColor(140, 170, 140));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(0, h * 0.85);
    front.cubicTo(w * 0.3, h * 0.7, w * 0.6, h * 0.9, w, h * 0.78);
    front.lineTo(w, h);
    front.lineTo(0, h);
    p.setBrush(QColor(105, 140, 110));
    p.drawPath(front);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), std::max(2.0, w / 120.0), Qt::DashLine));
    const double m = w / 16.0;
    p.drawRect(QRectF(m, m, w - 2 * m, h - 2 * m));
    return img;
}

// The splash: a book opening over a warm background, the program's name and room for the
// version text, which the program draws at (w/2 + 100, h/2 + 24) from the bottom left.
QImage splash()
{
    const int w = 520, h = 320;
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, QColor(62, 84, 120));
    bg.setColorAt(1, QColor(28, 40, 66));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(0, 0, w, h), 18, 18);
    // Two open pages, each with a photo on it.
    for (int side : {-1, 1}) {
        QPainterPath page;
        const double cx = w / 2.0;
        page.moveTo(cx, 70);
        page.cubicTo(cx + side * 60, 55, cx + side * 120, 60, cx + side * 170, 66);
        page.lineTo(cx + side * 170, 196);
        page.cubicTo(cx + side * 120, 190, cx + side * 60, 186, cx, 200);
        page.closeSubpath();
        p.setBrush(QColor(248, 244, 234));
        p.drawPath(page);
        // The right page keeps its lower half free for the version text.
        const QRectF photo = side < 0 ? QRectF(cx - 150, 84, 110, 80) : QRectF(cx + 40, 80, 100, 40);
        p.drawImage(photo, placeholder(220, 160));
    }
    p.setPen(QColor(250, 230, 180));
    QFont title("DejaVu Sans", 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRectF(0, 212, w, 44), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Folianto"));
    p.setPen(QColor(200, 210, 230));
    QFont sub("DejaVu Sans", 11);
    p.setFont(sub);
    p.drawText(QRectF(0, 252, w, 24), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Photo albums, page by page"));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Resources");
    bool ok = true;
    auto tiff = [&](const QImage& img, const char* name) { ok = writeTiff(img, dir + u'/' + QLatin1String(name)) && ok; };
    tiff(arrowCursor(45), "Arrow_Left-Dg.tif");
    tiff(arrowCursor(-45), "Arrow_Right-Dg.tif");
    tiff(arrowCursor(90), "Arrow_Ver.tif");
    tiff(arrowCursor(0), "Arrow_Hori.tif");
    // The enhancement editor's diagonal handles (its canvas is y-down too): bottom-left and
    // top-right resize along "/", bottom-right and top-left along "\".
    tiff(arrowCursor(-45), "Arrow_Left_Dg.tif");
    tiff(arrowCursor(45), "Arrow_Right_Dg.tif");
    tiff(rotateCursor(0), "Arrow_Rotate1.tif");
    tiff(rotateCursor(1), "Arrow_Rotate2.tif");
    tiff(rotateCursor(2), "Arrow_Rotate3.tif");
    tiff(rotateCursor(3), "Arrow_Rotate4.tif");
    tiff(denyCursor(), "Cursor_Deny.tif");
    tiff(ninthHandleCursor(), "roundrectcursor.tif");
    tiff(lockCursor(), "Lock.tif");
    tiff(guideCursor(true), "ruler_Horizontal.tif");
    tiff(guideCursor(false), "ruler_Verticle.tif");
    tiff(shapeCursor(0), "Cross.tif");
    tiff(shapeCursor(1), "Linecursor.tif");
    tiff(shapeCursor(2), "Squre1.tif");
    tiff(shapeCursor(3), "round-racy.tif");
    tiff(shapeCursor(4), "Circlecursor.tif");
    tiff(freehandCursor(0), "Free_Hand.tif");
    tiff(freehandCursor(1), "Free_Hand_Add.tif");
    tiff(freehandCursor(2), "Free_Hand_Del.tif");
    tiff(magicwandCursor(0), "Magicwand.tif");
    tiff(magicwandCursor(1), "Magicwand_Add.tif");
    tiff(magicwandCursor(2), "Magicwand_Del.tif");
    tiff(cloneCursor(), "Clone.tif");
    for (int variant = 1; variant <= 4; ++variant)
        tiff(penCursor(variant), ("Pen_" + std::to_string(variant) + ".tif").c_str());
    tiff(nodeEditCursor(), "Lasso_Edit.tif");
    tiff(openHandCursor(), "Open_hand.tif");
    ok = placeholder(1200, 800).save(dir + QStringLiteral("/H.jpg"), "JPEG", 88) && ok;
    ok = placeholder(800, 1200).save(dir + QStringLiteral("/V.jpg"), "JPEG", 88) && ok;
    ok = splash().save(dir + QStringLiteral("/FoliantoSplash.png")) && ok;
    std::printf("%s\n", ok ? "pictures written" : "a picture could not be written");
    return ok ? 0 : 1;
}
