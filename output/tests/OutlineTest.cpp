// The outlines the compositor draws: where each type's stroke lies for an object drawn at
// twice its page size, the text variants kept inside or outside the glyphs, the turn about
// the object's own centre, the page border and the mirrored path.
#include "support/BandCheck.h"
#include "support/OutputFixtures.h"
#include "../../Paint Module/tests/support/PagePicture.h"

#include "COutLineData.h"
#include "CPaintShape.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <functional>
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

// A 400 x 300 mask, white inside the ellipse, black outside.
QImage ovalMask(const QRectF& ellipse)
{
    QImage mask(400, 300, QImage::Format_RGB888);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(ellipse);
    return mask;
}

// How far along the ray from centre at angle a the channel, read bilinearly, rises through
// the middle on the way out (the last such place), in steps of step.
double risingEdge(const QImage& image, QPointF centre, double a, int (*channel)(QRgb), double step = 0.25)
{
    auto at = [&](double x, double y) {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        if (x0 < 0 || y0 < 0 || x0 + 1 >= image.width() || y0 + 1 >= image.height())
            return 255.0;
        const double fx = x - x0, fy = y - y0;
        auto v = [&](int px, int py) { return double(channel(image.pixel(px, py))); };
        return (v(x0, y0) * (1 - fx) + v(x0 + 1, y0) * fx) * (1 - fy) + (v(x0, y0 + 1) * (1 - fx) + v(x0 + 1, y0 + 1) * fx) * fy;
    };
    const QPointF d(std::cos(a), std::sin(a));
    const double reach = std::hypot(image.width(), image.height()) / 2 + 2;
    double edge = 0, previous = at(centre.x(), centre.y());
    for (double t = step; t < reach; t += step) {
        const QPointF p = centre + d * t;
        const double v = at(p.x(), p.y());
        if (previous < 127.5 && v >= 127.5)
            edge = t - step + step * (127.5 - previous) / (v - previous);
        previous = v;
    }
    return edge;
}


// A small photo drawn large under an oval mask, turned and outlined thickly: exported for
// print, its outline's outer edge is one smooth curve, not steps of the photo's pixels.
TEST_F(MaskedOutline, FollowsTheMasksEdgeSmoothlyAtPrintResolution)
{
    auto canvas = page(600, 450, 100, Qt::white);
    const QImage oval = ovalMask(QRectF(10, 10, 380, 280));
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
        r[i] = risingEdge(image, centre, 2 * M_PI * i / kRays, qRed);  // where the green ends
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

namespace {

// What a page picture shows of a blue photo outlined in green on white: where the photo
// is more than half seen (green below the middle, over the page as over the outline),
// and along rays from its middle, the outer edges of the outline and of the photo.
struct OvalReading {
    long photoArea = 0;
    std::vector<QPointF> outer;  // the outline's outer edge, a point a ray
    std::vector<QPointF> photo;  // the photo's edge
};

constexpr int kOvalRays = 720;  // every half degree

OvalReading readOval(const QImage& image)
{
    OvalReading reading;
    QPointF centre;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGreen(image.pixel(x, y)) < 128) {
                centre += QPointF(x + 0.5, y + 0.5);
                ++reading.photoArea;
            }
    if (reading.photoArea == 0)
        return reading;
    centre /= double(reading.photoArea);
    auto edge = [&](double a, int (*channel)(QRgb)) {
        return centre + QPointF(std::cos(a), std::sin(a)) * risingEdge(image, centre, a, channel, 0.5);
    };
    for (int i = 0; i < kOvalRays; ++i) {
        const double a = 2 * M_PI * i / kOvalRays;
        reading.outer.push_back(edge(a, qRed));
        reading.photo.push_back(edge(a, qGreen));
    }
    return reading;
}

// How far each point of the outline's outer edge lies from the photo's edge.
std::vector<double> bandWidths(const OvalReading& r)
{
    std::vector<double> widths;
    for (const QPointF& o : r.outer) {
        double nearest = 1e9;
        for (const QPointF& p : r.photo)
            nearest = std::min(nearest, std::hypot(o.x() - p.x(), o.y() - p.y()));
        widths.push_back(nearest);
    }
    return widths;
}

// The largest distance of a radius from the parabola fitted through its neighbours within
// three degrees either side: 1 pixel for a smooth curve, more at a step, a point or the
// ends of a flat cut.
double roughness(const OvalReading& r)
{
    QPointF centre;
    for (const QPointF& p : r.outer)
        centre += p;
    centre /= double(r.outer.size());
    const int n = int(r.outer.size()), half = 6;
    std::vector<double> radius;
    for (const QPointF& p : r.outer)
        radius.push_back(std::hypot(p.x() - centre.x(), p.y() - centre.y()));
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        double s0 = 0, s2 = 0, s4 = 0, y0 = 0, y2 = 0;
        for (int t = -half; t <= half; ++t) {
            const double v = radius[size_t((i + t + n) % n)];
            s0 += 1, s2 += t * t, s4 += double(t) * t * t * t, y0 += v, y2 += v * t * t;
        }
        worst = std::max(worst, std::abs(radius[size_t(i)] - (y0 * s4 - y2 * s2) / (s0 * s4 - s2 * s2)));
    }
    return worst;
}

struct OvalCase {
    int thickness;
    int dpi;  // of the export; the page is at 300 DPI
};

// The demo lab's oval photo on a page of a 300-DPI book, turned 15 degrees, with a thick
// outer outline: exported and on the page view, the outline lies outside the photo, as
// wide all round, its outer edge one smooth curve, and the photo shows as much of itself
// as without the outline.
TEST_F(MaskedOutline, AnOuterOutlineLiesOutsideTheOvalAllRound)
{
    auto canvas = page(1000, 800, 300, Qt::white);
    m_context->setCurrentCanvas(canvas.get());  // the page view draws within its page
    // The demo lab's oval mask: the ellipse inset by 20 and 15.
    const std::string mask = picture(ovalMask(QRectF(20, 15, 360, 270)), "Oval mask.png");
    const std::string blue = solidPicture(Qt::blue, "blue.png", 660, 500);
    auto oval = [&](int thickness) {
        std::vector<std::unique_ptr<CPaintObj>> objects;
        auto p = photo(FOLMakeRect(-330, -250, 660, 500), blue);
        p->setProperty(PROP_ALPHA_MASK_FILE, mask);
        p->setProperty(PROP_ALPHA_SOFTNESS, 8);
        p->setProperty(PROP_ALPHA_FEATHER, 4);
        p->setProperty(PROP_ROTATION_ANGLE, 15);
        if (thickness) {
            p->setProperty(PROP_OUTER_OUTLINE_SIZE, thickness);
            p->setPatternArgumentForOutline(PROP_OUTER_OUTLINE, QColor(Qt::green));
        }
        objects.push_back(std::move(p));
        return objects;
    };
    QDir().mkpath(QStringLiteral("grabs"));
    for (const OvalCase& c : {OvalCase{60, 300}, OvalCase{20, 100}}) {
        const std::string what = std::to_string(c.thickness) + " px at " + std::to_string(c.dpi) + " DPI";
        const float scale = c.dpi / 300.0f;
        const long bare = readOval(composed(oval(0), *canvas, c.dpi)).photoArea;
        ASSERT_GT(bare, 0) << what;
        const QImage exported = composed(oval(c.thickness), *canvas, c.dpi).convertToFormat(QImage::Format_RGB32);
        // As the page window draws the page, antialiased, at the zoom of the export's scale.
        const auto objects = oval(c.thickness);
        const QImage viewed = pagePicture(1000, 800, scale, [&](QPainter& painter) {
                                  painter.setRenderHint(QPainter::Antialiasing);
                                  EXPECT_TRUE(objects.front()->Draw(painter));
                              }).convertToFormat(QImage::Format_RGB32);
        const QString name = QStringLiteral("grabs/oval-outline-%1px-%2dpi-").arg(c.thickness).arg(c.dpi);
        exported.save(name + "export.png");
        viewed.save(name + "view.png");
        const float band = (c.thickness + 2.5f) * scale;  // as far out as a rectangle's outline reaches
        for (const auto& [where, image] : {std::pair{"export", &exported}, std::pair{"page view", &viewed}}) {
            const OvalReading r = readOval(*image);
            ASSERT_GT(r.photoArea, 0) << what << ", " << where;
            // The page view draws the photo reduced at the smaller zoom, its soft edge a
            // little otherwise over the outline than over the page.
            const double areaTolerance = image == &exported ? 0.01 : 0.015;
            EXPECT_NEAR(double(r.photoArea), double(bare), areaTolerance * bare)
                << what << ", " << where << ": the photo's area";
            const std::vector<double> widths = bandWidths(r);
            const auto [narrowest, widest] = std::minmax_element(widths.begin(), widths.end());
            // The photo's soft edge lies within the traced shape: the band reaches a little
            // further from where the photo is half seen, by a pixel more on one side than
            // the other where the turned picture lands on whole pixels.
            EXPECT_GE(*narrowest, band - 1.5) << what << ", " << where;
            EXPECT_LE(*widest - *narrowest, 3.5) << what << ", " << where << ": as wide all round";
            EXPECT_LE(roughness(r), 1.0) << what << ", " << where << ": a smooth outer edge";
        }
    }
    m_context->setCurrentCanvas(nullptr);
}

} // namespace

namespace {

// How far from either edge of the band its colour is required: half a pixel of smoothing,
// and the mask traced where it covers half lies up to a pixel within where the photo's
// first tint shows.
constexpr double kBandSlack = 1.5;

// Where the photo is seen at all on a white page, faintly as it may be at its soft edge: the
// band runs along the traced mask, outside the photo's soft edge.
bool photoSeen(QRgb pixel) { return qRed(pixel) < 250; }

// The parts of the picture that are not the band: 4-connected runs of pixels that are not
// black, counted.
int piecesBesideTheBand(const QImage& image)
{
    const int W = image.width(), H = image.height();
    std::vector<char> seen(size_t(W) * size_t(H), 0);
    auto band = [&](int x, int y) { return BandCheck::isBlack(image.pixel(x, y)); };
    int pieces = 0;
    std::vector<QPoint> stack;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (seen[size_t(y) * W + x] || band(x, y))
                continue;
            ++pieces;
            stack.assign(1, QPoint(x, y));
            seen[size_t(y) * W + x] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= W || q.y() >= H || seen[size_t(q.y()) * W + q.x()] ||
                        band(q.x(), q.y()))
                        continue;
                    seen[size_t(q.y()) * W + q.x()] = 1;
                    stack.push_back(q);
                }
            }
        }
    return pieces;
}

struct BandCase {
    const char* type;
    PaintPropertyId outline, size;
    int thickness;
    BandCheck::Band band;
    // How much of the thickness the band reaches from the edge: an inside band's inner edge
    // follows a shrunk copy of the traced edge, not its true offset, and lies a little short
    // where the oval turns fastest.
    double reach;
};

// What ctest names the case by.
void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << c.type << ", " << c.thickness << " px";
}

// Each band its own test: at print resolution every one takes long enough to want a core of
// its own.
class MaskedOutlineBand : public MaskedOutline, public ::testing::WithParamInterface<BandCase> {};

} // namespace

// A photo of a 300-DPI book under the demo lab's soft oval mask (its oval, with the softness
// and feather the demo gives it), turned 15 degrees and outlined in black outside, inside and
// on its edge, 20, 60 and 100 thick, exported at 300 DPI. In the middle of the page the band
// parts the page from the photo and nothing else: no piece of the page or the photo inside
// it, its outer edge one smooth curve. Running past the page's edge, the page shows of it
// what a larger page shows, not a band thinned along the edge.
TEST_P(MaskedOutlineBand, AThickBandIsWholeAtPrintResolution)
{
    const BandCase& c = GetParam();
    const int thickness = c.thickness;
    const std::string mask = picture(ovalMask(QRectF(20, 15, 360, 270)), "Soft oval.png");
    // A camera's picture, larger than it is shown.
    const std::string blue = solidPicture(Qt::blue, "camera.png", 1600, 1200);
    auto oval = [&](float left, int band = 0) {
        std::vector<std::unique_ptr<CPaintObj>> objects;
        auto p = photo(FOLMakeRect(left, -300, 800, 600), blue);
        p->setProperty(PROP_ALPHA_MASK_FILE, mask);
        p->setProperty(PROP_ALPHA_SOFTNESS, 8);
        p->setProperty(PROP_ALPHA_FEATHER, 4);
        p->setProperty(PROP_ROTATION_ANGLE, 15);
        if (band) {
            p->setProperty(c.size, band);
            p->setPatternArgumentForOutline(c.outline, QColor(Qt::black));
        }
        objects.push_back(std::move(p));
        return objects;
    };
    auto canvas = page(1400, 1100, 300, Qt::white);
    QDir().mkpath(QStringLiteral("grabs"));
    const QImage image = composed(oval(-400, thickness), *canvas, 300).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(1400, 1100));
    image.save(QStringLiteral("grabs/soft-oval-%1-%2px-300dpi.png").arg(c.type).arg(thickness));
    EXPECT_EQ(piecesBesideTheBand(image), 2) << "the page around and the photo within, and no hole in the band";
    // Every pixel the band's width from the photo's edge is the band's, also where a gap
    // would open onto the page or the photo.
    const QImage bare = composed(oval(-400), *canvas, 300).convertToFormat(QImage::Format_RGB32);
    const BandCheck::Gaps gaps = BandCheck::gapsInBand(
        image, [&](int x, int y) { return photoSeen(bare.pixel(x, y)); }, c.band, int(thickness * c.reach), kBandSlack, BandCheck::isBlack);
    EXPECT_GT(gaps.required, 0);
    EXPECT_EQ(gaps.missing, 0) << "of " << gaps.required << " pixels within the band, the first at " << gaps.first.x()
                               << ", " << gaps.first.y();
    EXPECT_LE(roughness(readOval(image)), 1.0) << "a smooth outer edge";

    // Across the page's right edge, where the widest band reaches furthest.
    if (thickness != 100)
        return;
    // The same page with 500 pixels more on every side, its centre where the page's is.
    auto larger = page(2400, 2100, 300, Qt::white);
    const QImage cut = composed(oval(100, thickness), *canvas, 300).convertToFormat(QImage::Format_RGB32);
    const QImage whole =
        composed(oval(100, thickness), *larger, 300).convertToFormat(QImage::Format_RGB32).copy(500, 500, 1400, 1100);
    ASSERT_EQ(cut.size(), whole.size());
    cut.save(QStringLiteral("grabs/soft-oval-%1-%2px-300dpi-at-the-edge.png").arg(c.type).arg(thickness));
    long differ = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            if (!nearColour(cut.pixel(x, y), QColor(whole.pixel(x, y)), 8) && differ++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(differ, 0) << "pixels otherwise than on a larger page, the first at " << first.x() << ", "
                         << first.y();
}

INSTANTIATE_TEST_SUITE_P(
    Bands, MaskedOutlineBand,
    ::testing::Values(BandCase{"outside", PROP_OUTER_OUTLINE, PROP_OUTER_OUTLINE_SIZE, 20, BandCheck::Band::Outside, 1.0},
                      BandCase{"outside", PROP_OUTER_OUTLINE, PROP_OUTER_OUTLINE_SIZE, 60, BandCheck::Band::Outside, 1.0},
                      BandCase{"outside", PROP_OUTER_OUTLINE, PROP_OUTER_OUTLINE_SIZE, 100, BandCheck::Band::Outside, 1.0},
                      BandCase{"inside", PROP_INNER_OUTLINE, PROP_INNER_OUTLINE_SIZE, 20, BandCheck::Band::Inside, 0.97},
                      BandCase{"inside", PROP_INNER_OUTLINE, PROP_INNER_OUTLINE_SIZE, 60, BandCheck::Band::Inside, 0.97},
                      BandCase{"inside", PROP_INNER_OUTLINE, PROP_INNER_OUTLINE_SIZE, 100, BandCheck::Band::Inside, 0.97},
                      BandCase{"centre", PROP_CENTER_OUTLINE, PROP_CENTER_OUTLINE_SIZE, 20, BandCheck::Band::Centre, 1.0},
                      BandCase{"centre", PROP_CENTER_OUTLINE, PROP_CENTER_OUTLINE_SIZE, 60, BandCheck::Band::Centre, 1.0},
                      BandCase{"centre", PROP_CENTER_OUTLINE, PROP_CENTER_OUTLINE_SIZE, 100, BandCheck::Band::Centre, 1.0}),
    [](const ::testing::TestParamInfo<BandCase>& info) {
        return std::string(info.param.type) + "_" + std::to_string(info.param.thickness);
    });
