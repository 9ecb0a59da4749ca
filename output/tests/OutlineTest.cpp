// The outlines the compositor draws: where each type's stroke lies for an object drawn at
// twice its page size, the text variants kept inside or outside the glyphs, the turn about
// the object's own centre, the page border and the mirrored path.
#include "support/OutputFixtures.h"

#include "COutLineData.h"
#include "CPaintShape.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void paintBlack(COutLineData& outline)
{
    auto solid = std::make_unique<CSolidFillPattern>();
    solid->setSolidColor(QColor(Qt::black));
    outline.setFillPattern(std::move(solid));
}

// The fully inked columns of row y left of x = 60: first and last.
std::pair<int, int> inkBand(const QImage& image, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < 60; ++x)
        if (qAlpha(image.pixel(x, y)) > 200) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

struct StrokeCase {
    const char* what;
    bool text;
    unsigned type;
    int first, last;  // fully inked columns of the left edge
};

TEST(OutlineDrawing, StrokesEachTypeWhereTheTableSays)
{
    EnsureGuiApplication();
    // A 50 x 50 outline path drawn into (10, 10, 100, 100) for an object 50 page pixels
    // wide: s = 2, thickness 4, so o = 8; the line is as wide as the page view strokes it,
    // 4 + 5 page pixels, so 18 (36 for text outside the centre).
    const StrokeCase cases[] = {
        {"inner: shrunk by 8, moved by 4, 18 wide", false, CExportManager::kInner, 5, 22},
        {"outer: grown by 8, moved back by 4", false, CExportManager::kOuter, 0, 14},
        {"centre: on the rectangle", false, CExportManager::kCentre, 1, 18},
        {"text inner: 36 wide, inside the glyph", true, CExportManager::kInner, 10, 27},
        {"text outer: 36 wide, outside the glyph", true, CExportManager::kOuter, 0, 9},
        {"text centre: 18 wide", true, CExportManager::kCentre, 1, 18},
    };
    QPainterPath path;
    path.addRect(0, 0, 50, 50);
    for (const StrokeCase& c : cases) {
        COutLineData outline(c.type == CExportManager::kInner ? 2 : c.type == CExportManager::kOuter ? 3 : 1);
        outline.m_iOutline = 4;
        paintBlack(outline);
        QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);  // as the compositions draw
            CExportManager manager;
            const CExportManager::OutlineObject object{c.text, 50, 50, 50, 0};
            manager.drawOutline(painter, path, object, FOLMakeRect(10, 10, 100, 100), outline, c.type, false);
        }
        const auto [first, last] = inkBand(image, 60);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
}

TEST(OutlineDrawing, TurnsAboutTheCentreOfTheOutputRectangle)
{
    EnsureGuiApplication();
    // A short bar along the top of the path, turned half round: it lies along the bottom
    // of the rectangle (200, 200, 100, 100), not somewhere round the page's origin.
    QPainterPath bar;
    bar.addRect(0, 0, 50, 5);
    COutLineData outline(1);
    outline.m_iOutline = 1;
    paintBlack(outline);
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        CExportManager manager;
        manager.drawOutline(painter, bar, {false, 50, 50, 50, 180}, FOLMakeRect(200, 200, 100, 100), outline,
                            CExportManager::kInner, true);
    }
    EXPECT_GT(qAlpha(image.pixel(250, 295)), 200) << "bar at the bottom of the rectangle";
    EXPECT_EQ(qAlpha(image.pixel(250, 205)), 0) << "nothing left at its top";
}

TEST(OutlineDrawing, PageBorderIsTheInnerTypeOnly)
{
    EnsureGuiApplication();
    CPaintShape background(FOLMakeRect(-50, -50, 100, 100), true);
    COutLineData outline(2);
    outline.m_iOutline = 3;
    paintBlack(outline);
    for (unsigned type : {CExportManager::kInner, CExportManager::kOuter, CExportManager::kCentre}) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            CExportManager::drawOutLineForCanvas(painter, FOLMakeRect(0, 0, 100, 100), background, outline, type,
                                                 true, 2);
        }
        if (type != CExportManager::kInner) {
            EXPECT_EQ(qAlpha(image.pixel(0, 50)), 0) << type;
            continue;
        }
        // The band the page view shows, 3 / 2 + (3 + 5) / 2 = 5.5 page pixels in from the
        // edge, at 2 output pixels a page pixel: 11.
        const auto [first, last] = inkBand(image, 50);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 10);
        EXPECT_EQ(qAlpha(image.pixel(12, 50)), 0);
        EXPECT_GT(qAlpha(image.pixel(50, 1)), 200) << "top edge";
        EXPECT_GT(qAlpha(image.pixel(98, 50)), 200) << "right edge";
    }
}

TEST(OutlineDrawing, MirrorsAPathWithinItsWidth)
{
    QPainterPath path;
    path.moveTo(10, 5);
    path.lineTo(30, 40);
    const QPainterPath flipped = CExportManager::flipGraphicsHorizontalPath(path, 100);
    EXPECT_EQ(flipped.elementAt(0).x, 90);
    EXPECT_EQ(flipped.elementAt(0).y, 5);
    EXPECT_EQ(flipped.elementAt(1).x, 70);
    EXPECT_EQ(path.elementAt(0).x, 10) << "the given path is not changed";
}

} // namespace

namespace {

class MaskedOutline : public ShippedRenderersTest {};

// How far out the green ends along the ray from centre at angle a: where the red sample,
// read bilinearly, rises through the middle on the way out (the last such place).
double outerEdge(const QImage& image, QPointF centre, double a)
{
    auto red = [&](double x, double y) {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        if (x0 < 0 || y0 < 0 || x0 + 1 >= image.width() || y0 + 1 >= image.height())
            return 255.0;
        const double fx = x - x0, fy = y - y0;
        auto r = [&](int px, int py) { return double(qRed(image.pixel(px, py))); };
        return (r(x0, y0) * (1 - fx) + r(x0 + 1, y0) * fx) * (1 - fy) + (r(x0, y0 + 1) * (1 - fx) + r(x0 + 1, y0 + 1) * fx) * fy;
    };
    const QPointF d(std::cos(a), std::sin(a));
    double edge = 0, previous = red(centre.x(), centre.y());
    for (double t = 0.25; t < 1200; t += 0.25) {
        const QPointF p = centre + d * t;
        const double v = red(p.x(), p.y());
        if (previous < 127.5 && v >= 127.5)
            edge = t - 0.25 + 0.25 * (127.5 - previous) / (v - previous);
        previous = v;
    }
    return edge;
}

// A small photo drawn large under an oval mask, turned and outlined thickly: exported for
// print, its outline's outer edge is one smooth curve, not steps of the photo's pixels.
TEST_F(MaskedOutline, FollowsTheMasksEdgeSmoothlyAtPrintResolution)
{
    auto canvas = page(600, 450, 100, Qt::white);
    QImage oval(400, 300, QImage::Format_RGB888);
    oval.fill(Qt::black);
    {
        QPainter painter(&oval);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(10, 10, 380, 280));
    }
    // 100 x 75 pixels shown 300 x 225 page pixels: 9 output pixels a pixel at 300 dpi.
    auto p = photo(FOLMakeRect(-150, -112.5f, 300, 225), solidPicture(Qt::blue, "blue.png", 100, 75));
    p->setProperty(PROP_ALPHA_MASK_FILE, picture(oval, "oval.png"));
    p->setProperty(PROP_ROTATION_ANGLE, 15);
    p->setProperty(PROP_OUTER_OUTLINE_SIZE, 60);
    p->setPatternArgumentForOutline(PROP_OUTER_OUTLINE, QColor(Qt::green));
    std::vector<std::unique_ptr<CPaintObj>> objects;
    objects.push_back(std::move(p));

    const QImage image = composed(objects, *canvas, 300).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(1800, 1350));
    QPointF centre;
    double count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) < 128) {
                centre += QPointF(x + 0.5, y + 0.5);
                ++count;
            }
    ASSERT_GT(count, 0);
    centre /= count;
    EXPECT_TRUE(nearColour(image.pixel(centre.toPoint()), Qt::blue)) << "the photo in the middle";

    // Measured every quarter degree; each radius against the parabola fitted through its
    // neighbours within three degrees either side (about 30 pixels along the edge).
    constexpr int kRays = 1440, kHalf = 12;
    std::vector<double> r(kRays);
    for (int i = 0; i < kRays; ++i)
        r[i] = outerEdge(image, centre, 2 * M_PI * i / kRays);
    double worst = 0;
    int worstAt = 0;
    for (int i = 0; i < kRays; ++i) {
        // Least squares in t = -kHalf..kHalf: the fit at t = 0.
        double s0 = 0, s2 = 0, s4 = 0, y0 = 0, y2 = 0;
        for (int t = -kHalf; t <= kHalf; ++t) {
            const double v = r[(i + t + kRays) % kRays];
            s0 += 1, s2 += t * t, s4 += double(t) * t * t * t, y0 += v, y2 += v * t * t;
        }
        const double c = (y0 * s4 - y2 * s2) / (s0 * s4 - s2 * s2);
        if (std::abs(r[i] - c) > worst) {
            worst = std::abs(r[i] - c);
            worstAt = i;
        }
    }
    EXPECT_GT(*std::min_element(r.begin(), r.end()), 450) << "the outline surrounds the oval";
    // Written under grabs/ to be looked at.
    QDir().mkpath(QStringLiteral("grabs"));
    image.save(QStringLiteral("grabs/masked-outline-300dpi.png"));
    EXPECT_LE(worst, 1.0) << "at " << worstAt / 4.0 << " degrees";
}

} // namespace
