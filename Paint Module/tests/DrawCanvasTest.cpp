/*
 * Paints fills into small transparent images and reads single pixels back, to check outlines,
 * gradient directions, texture placement and clipping. The helpers build an image or a brush; a
 * test hands the brush and a painter on the image to FOLMac_DrawCanvas, lets the painter finish,
 * and then probes with near and empty. The path tests compare the elements and radii of a rounded
 * rectangle directly. The last group starts one step earlier: a pattern goes through
 * CPatternManager to become a brush, which needs the shared application context that the fixture
 * installs and removes around each test.
 */
#include "CFillPattern.h"
#include "CHeadlessApplicationContext.h"
#include "support/TestContext.h"
#include "CPaintObj.h"
#include "CPatternManager.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_DrawCanvas.h"
#include "FOLQImageBridge.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);
const QColor kBlue = QColor::fromRgbF(0, 0, 1, 1);

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels. Without this fill, empty would read random alpha
    // wherever a fill painted nothing.
    image.fill(Qt::transparent);
    return image;
}

// Within a small tolerance of the expected colour (antialiasing, interpolation).
::testing::AssertionResult near(const QImage& image, int x, int y, const QColor& expected, int tolerance = 12)
{
    const QColor c = image.pixelColor(x, y);
    // The distance is the largest difference of the four channels, not their sum: (250, 8, 0)
    // against pure red differs by 5, 8 and 0, so d is 8 and passes at 12. Alpha counts too, so an
    // unpainted pixel cannot pass for opaque black.
    const int d = std::max({std::abs(c.red() - expected.red()), std::abs(c.green() - expected.green()),
                            std::abs(c.blue() - expected.blue()), std::abs(c.alpha() - expected.alpha())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << c.name(QColor::HexArgb).toStdString()
                                         << ", expected " << expected.name(QColor::HexArgb).toStdString();
}

bool empty(const QImage& image, int x, int y)
{
    // Alpha must be exactly zero, so even a faint antialiased edge counts as painted. Probes for
    // emptiness therefore have to lie clear of the outline.
    return image.pixelColor(x, y).alpha() == 0;
}

std::unique_ptr<Brush> solid(const QColor& colour)
{
    auto brush = std::make_unique<SolidBrush>();
    brush->setColor(colour);
    return brush;
}

std::unique_ptr<Brush> gradientBrush(bool linear, int drawingMode)
{
    // Both kinds get an empty rectangle here. The gradient tests still expect the colours to span
    // the painted shape, so the extent has to come from the rectangle given to the fill call.
    if (linear) {
        auto brush = std::make_unique<LinearGradientBrush>();
        brush->linGrBrush(kRed, kBlue, FOLRect{}, drawingMode);
        return brush;
    }
    auto brush = std::make_unique<PathGradientBrush>();
    brush->pathGrBrush(kRed, kBlue, FOLRect{}, drawingMode);
    return brush;
}

// A picture with its top-left quarter red and the rest green, as the page view shows it.
std::shared_ptr<FOLMacCMBitmap> markedTexture()
{
    // The picture is 16 × 12 with a red block of 8 × 6. Its sides differ, so a square target
    // stretches the two axes by different factors, and the single marked quarter tells mirroring
    // from turning.
    QImage image(16, 12, QImage::Format_RGB888);
    image.fill(Qt::green);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, y, Qt::red);
    return FOLBitmapFromImage(image);
}

std::unique_ptr<Brush> textureBrush(std::shared_ptr<FOLMacCMBitmap> bitmap)
{
    auto brush = std::make_unique<TextureBrush>();
    // Despite the setter's name this passes a bitmap, and it may be null: one test uses that to
    // get a texture brush with nothing to paint.
    brush->setTexturePath(std::move(bitmap));
    return brush;
}

// Holds a path element with float coordinates, so that points computed in double precision are
// compared at the precision of the expected values.
struct Element {
    QPainterPath::ElementType type;
    float x, y;
};

std::vector<Element> elements(const QPainterPath& path)
{
    std::vector<Element> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        out.push_back({e.type, static_cast<float>(e.x), static_cast<float>(e.y)});
    }
    return out;
}

} // namespace

// --- the rounded-rectangle path ---------------------------------------------------------------

TEST(RoundRectPath, ElementsRunClockwiseFromTheMinimumYEdge)
{
    // The sides and radii all differ, so a swapped axis shows. The straight edges run between x 30
    // and 90 and between y 30 and 70. k places the control points of a quarter ellipse: the first
    // corner has them at about (101.05, 20) and (110, 24.48) and ends at (110, 30).
    const float x = 10, y = 20, w = 100, h = 60, xr = 20, yr = 10, k = 0.5522848f;
    const float ix = x + xr, ix2 = x + w - xr, iy = y + yr, iy2 = y + h - yr;
    using T = QPainterPath::ElementType;
    // Prototypes that carry the element type; at() fills in the coordinates. QPainterPath stores
    // one cubic curve as a CurveToElement followed by two CurveToDataElements, so a corner takes
    // three entries.
    const Element M = {T::MoveToElement, 0, 0}, L = {T::LineToElement, 0, 0}, C = {T::CurveToElement, 0, 0},
                  D = {T::CurveToDataElement, 0, 0};
    auto at = [](Element e, float px, float py) { return Element{e.type, px, py}; };
    // One move, four lines and four curves make 1 + 4 + 4 × 3 = 17 elements. The last curve ends
    // on the starting point, so no closing line follows.
    const std::vector<Element> expected = {
        at(M, ix, y),
        at(L, ix2, y),
        at(C, ix2 + k * xr, y), at(D, x + w, iy - k * yr), at(D, x + w, iy),
        at(L, x + w, iy2),
        at(C, x + w, iy2 + k * yr), at(D, ix2 + k * xr, y + h), at(D, ix2, y + h),
        at(L, ix, y + h),
        at(C, ix - k * xr, y + h), at(D, x, iy2 + k * yr), at(D, x, iy2),
        at(L, x, iy),
        at(C, x, iy - k * yr), at(D, ix - k * xr, y), at(D, ix, y),
    };
    const auto got = elements(bezierPathWithRoundRect(QRectF(x, y, w, h), xr, yr));
    // This must stop the test on a mismatch, because the loop indexes expected with the positions
    // of got.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, expected[i].type) << i;
        EXPECT_FLOAT_EQ(got[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(got[i].y, expected[i].y) << i;
    }
    // The copy for painting has the same elements; an empty path has none to copy.
    const auto copy = FOLMac_DrawCanvas::quartzPath(bezierPathWithRoundRect(QRectF(x, y, w, h), xr, yr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, bezierPathWithRoundRect(QRectF(x, y, w, h), xr, yr));
    EXPECT_FALSE(FOLMac_DrawCanvas::quartzPath(QPainterPath()));
}

TEST(RoundRectPath, RadiiAreCutToHalfTheSides)
{
    const QRectF rect(0, 0, 100, 60);
    // The limits are 50 and 30, half of 100 and 60. Each axis is cut by itself: 80 becomes 50
    // while the vertical radius stays 10, and below 45 becomes 30 while the horizontal one stays
    // 20.
    EXPECT_EQ(bezierPathWithRoundRect(rect, 80, 10), bezierPathWithRoundRect(rect, 50, 10));
    EXPECT_EQ(bezierPathWithRoundRect(rect, 20, 45), bezierPathWithRoundRect(rect, 20, 30));
    // Half the sides: an ellipse's outline, whose straight parts have length zero.
    const QPainterPath oval = bezierPathWithRoundRect(rect, 1000, 1000);
    EXPECT_EQ(oval.boundingRect(), rect);
    EXPECT_TRUE(oval.contains(QPointF(50, 30)));
    // The point (3, 3) is inside the rectangle but outside the ellipse: (47/50)² + (27/30)² is
    // about 1.69, above 1.
    EXPECT_FALSE(oval.contains(QPointF(3, 3)));
    // No radius (and a negative one) is a plain rectangle.
    for (float r : {0.0f, -15.0f}) {
        const QPainterPath square = bezierPathWithRoundRect(rect, r, r);
        EXPECT_EQ(square.boundingRect(), rect) << r;
        // Points half a unit from opposite corners would fall outside if even a modest rounding
        // were left.
        EXPECT_TRUE(square.contains(QPointF(0.5, 0.5))) << r;
        EXPECT_TRUE(square.contains(QPointF(99.5, 59.5))) << r;
    }
}

TEST(RoundRectPath, CornerRadiiFollowTheBitmapScale)
{
    // Roundness 40 × 20 puts the handle at (maxX − 20, minY + 10): radii 20 and 10.
    CPaintObj shape(FOLMakeRect(-50, -30, 100, 60));
    const QPointF handle(30, -20);
    const QPointF full = FOLMac_DrawCanvas::cornerRadii(QRectF(0, 0, 100, 60), handle, shape);
    EXPECT_DOUBLE_EQ(full.x(), 20);
    EXPECT_DOUBLE_EQ(full.y(), 10);
    // Each axis scales by bitmap side over shape side: 20 × 33/100 = 6.6 and 10 × 20/60 = 3.33.
    // The two factors differ slightly because 33 is not exactly a third of 100.
    const QPointF third = FOLMac_DrawCanvas::cornerRadii(QRectF(0, 0, 33, 20), handle, shape);
    EXPECT_NEAR(third.x(), 6.6, 1e-4);
    EXPECT_NEAR(third.y(), 10.0 / 3, 1e-4);

    // The screen bitmap (a third) shows the corner the print (full size) shows.
    FOLMac_DrawCanvas painter;
    auto brush = solid(kRed);
    QImage print = canvas(100, 60), screen = canvas(33, 20);
    {
        // The inner block destroys the painter, which ends painting before the image is read
        // below.
        QPainter p(&print);
        EXPECT_TRUE(painter.fillRoundRectPath(p, brush.get(), QRectF(0, 0, 100, 60), handle, shape));
    }
    {
        QPainter p(&screen);
        EXPECT_TRUE(painter.fillRoundRectPath(p, brush.get(), QRectF(0, 0, 33, 20), handle, shape));
    }
    EXPECT_TRUE(near(print, 7, 7, kRed));
    // With radii 6.6 × 3.33 the centre of this pixel, (2.5, 2.5), lies inside the corner curve.
    // With the unscaled 20 × 10, cut to 16.5 × 10, it would lie outside: (14/16.5)² + (7.5/10)² is
    // about 1.28, and the pixel would stay empty.
    EXPECT_TRUE(near(screen, 2, 2, kRed)) << "corner radii applied unscaled to the reduced bitmap";
    EXPECT_TRUE(empty(print, 0, 0));
    EXPECT_TRUE(empty(screen, 0, 0));
    EXPECT_TRUE(near(screen, 16, 10, kRed));
}

// --- fills --------------------------------------------------------------------------------

TEST(DrawCanvas, SolidFillsPaintTheirOutlineOnly)
{
    FOLMac_DrawCanvas painter;
    auto brush = solid(kRed);
    QImage image = canvas(80, 40);
    QPainter p(&image);
    // The rectangle covers columns 4 to 33 and rows 6 to 25. The probes below take its first and
    // last pixel and the neighbours just beyond.
    EXPECT_TRUE(painter.fillRectangle(p, brush.get(), QRectF(4, 6, 30, 20)));
    EXPECT_TRUE(painter.fillEllipse(p, brush.get(), QRectF(40, 0, 40, 40)));
    EXPECT_EQ(p.brush().color(), kRed) << "a solid fill leaves its colour as the painter's brush";
    EXPECT_FALSE(p.hasClipping());
    // Painting has to end before the pixels are read; the painter's brush and clip state can be
    // asked only before this.
    p.end();
    EXPECT_TRUE(near(image, 4, 6, kRed));
    EXPECT_TRUE(near(image, 33, 25, kRed));
    EXPECT_TRUE(empty(image, 3, 6));
    EXPECT_TRUE(empty(image, 34, 26));
    EXPECT_TRUE(empty(image, 4, 26));
    EXPECT_TRUE(near(image, 60, 20, kRed));
    EXPECT_TRUE(near(image, 41, 20, kRed));
    EXPECT_TRUE(empty(image, 42, 2));  // the rectangle's corner lies outside the ellipse
}

TEST(DrawCanvas, GradientModesPlaceTheirColours)
{
    // Colour 1 red, colour 2 blue; y grows downward, as the page view shows it.
    struct Probe {
        int x, y;
        QColor colour;
    };
    struct Case {
        bool linear;
        int mode;
        bool ellipse;
        std::vector<Probe> probes;
    };
    // Modes 0 to 3 run left to right, top to bottom, and along the two diagonals. Modes 4 and 5
    // put colour 1 or colour 2 in the centre. The ellipse probes sit one pixel further in, where
    // the shape covers the pixel fully.
    const Case cases[] = {
        {true, 0, false, {{0, 20, kRed}, {99, 20, kBlue}}},
        {true, 1, false, {{50, 0, kRed}, {50, 39, kBlue}}},
        {true, 2, false, {{0, 0, kRed}, {99, 39, kBlue}}},
        {true, 3, false, {{99, 0, kRed}, {0, 39, kBlue}}},
        {false, 4, false, {{50, 20, kRed}, {0, 20, kBlue}, {50, 0, kBlue}}},
        {false, 5, false, {{50, 20, kBlue}, {99, 20, kRed}, {50, 39, kRed}}},
        {true, 0, true, {{1, 20, kRed}, {98, 20, kBlue}}},
        {true, 1, true, {{50, 1, kRed}, {50, 38, kBlue}}},
        {false, 4, true, {{50, 20, kRed}, {1, 20, kBlue}}},
        {false, 5, true, {{50, 20, kBlue}, {50, 1, kRed}}},
    };
    FOLMac_DrawCanvas painter;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.ellipse ? " ellipse" : " rectangle"));
        auto brush = gradientBrush(c.linear, c.mode);
        QImage image = canvas(100, 40);
        QPainter p(&image);
        const QRectF rect(0, 0, 100, 40);
        EXPECT_TRUE(c.ellipse ? painter.fillEllipse(p, brush.get(), rect) : painter.fillRectangle(p, brush.get(), rect));
        p.end();
        // The wider tolerance allows for probes short of the gradient's end. Row 1 of 40 has its
        // centre at 1.5/40 of the way, which already shifts a linear blend by about 10 of 255.
        for (const Probe& probe : c.probes)
            EXPECT_TRUE(near(image, probe.x, probe.y, probe.colour, 30));
        if (c.ellipse) {
            EXPECT_TRUE(empty(image, 2, 2));
        }
    }
    // Unknown drawing modes draw nothing.
    for (int mode : {-1, 6}) {
        auto brush = gradientBrush(false, mode);
        QImage image = canvas(10, 10);
        QPainter p(&image);
        // The result is true although nothing is painted: it tells whether the brush's class was
        // recognised, not whether pixels changed. A null or bare brush gives false in the texture
        // test.
        EXPECT_TRUE(painter.fillRectangle(p, brush.get(), QRectF(0, 0, 10, 10)));
        p.end();
        EXPECT_TRUE(empty(image, 5, 5)) << mode;
    }
}

TEST(DrawCanvas, TextureIsStretchedUprightAndClipped)
{
    FOLMac_DrawCanvas painter;
    auto brush = textureBrush(markedTexture());
    CPaintObj shape(FOLMakeRect(0, 0, 40, 40));
    const QColor green = QColor::fromRgbF(0, 1, 0, 1);
    // Outline 0 is the rectangle, 1 the ellipse and 2 the rounded rectangle. Stretched to 40 × 40,
    // the red block reaches 20 on both axes, so probes at 10 and 30 hit the middle of each
    // quarter, away from the interpolated seam.
    for (int outline = 0; outline < 3; ++outline) {
        SCOPED_TRACE(outline);
        QImage image = canvas(40, 40);
        QPainter p(&image);
        const QRectF rect(0, 0, 40, 40);
        const QRegion clipBefore = p.clipRegion();
        switch (outline) {
        case 0: EXPECT_TRUE(painter.fillRectangle(p, brush.get(), rect)); break;
        case 1: EXPECT_TRUE(painter.fillEllipse(p, brush.get(), rect)); break;
        default:
            // Radii 12 × 12.
            EXPECT_TRUE(painter.fillRoundRectPath(p, brush.get(), rect, QPointF(28, 12), shape));
        }
        // Confining the texture to an outline may need a clip, but it must not outlast the call,
        // or the caller's next drawing would be cut as well.
        EXPECT_FALSE(p.hasClipping());
        EXPECT_EQ(p.clipRegion(), clipBefore);
        p.end();
        EXPECT_TRUE(near(image, 10, 10, kRed));  // the marked quarter stays top left
        EXPECT_TRUE(near(image, 30, 10, green));
        EXPECT_TRUE(near(image, 10, 30, green));
        EXPECT_TRUE(near(image, 30, 30, green));
        // The corner pixel is painted for the plain rectangle alone; the other two outlines must
        // leave it transparent.
        EXPECT_EQ(empty(image, 0, 0), outline != 0);
    }
    // A texture brush without a bitmap paints nothing; a bare brush is no known class.
    auto bare = textureBrush(nullptr);
    Brush unknown;
    QImage image = canvas(10, 10);
    QPainter p(&image);
    EXPECT_TRUE(painter.fillRectangle(p, bare.get(), QRectF(0, 0, 10, 10)));
    EXPECT_FALSE(painter.fillRectangle(p, &unknown, QRectF(0, 0, 10, 10)));
    EXPECT_FALSE(painter.fillEllipse(p, nullptr, QRectF(0, 0, 10, 10)));
    p.end();
    EXPECT_TRUE(empty(image, 5, 5));
}

TEST(DrawCanvas, GradientInARoundedRectangleIsClippedToIt)
{
    FOLMac_DrawCanvas painter;
    auto brush = gradientBrush(true, 0);
    CPaintObj shape(FOLMakeRect(0, 0, 60, 40));
    QImage image = canvas(60, 40);
    QPainter p(&image);
    // The handle at (45, 15) gives radii of 15 × 15. The colour probes at row 20 lie on the
    // straight part of the sides, between rows 15 and 25.
    EXPECT_TRUE(painter.fillRoundRectPath(p, brush.get(), QRectF(0, 0, 60, 40), QPointF(45, 15), shape));
    EXPECT_FALSE(p.hasClipping());
    p.end();
    EXPECT_TRUE(empty(image, 0, 0));
    EXPECT_TRUE(empty(image, 59, 39));
    EXPECT_TRUE(near(image, 1, 20, kRed, 30));
    EXPECT_TRUE(near(image, 58, 20, kBlue, 30));
}

// --- from the pattern to the pixels ------------------------------------------------------------

class FlippedFills : public ::testing::Test {
protected:
    // Records every preference write: drawing must never change the user's preferences.
    class Application : public CHeadlessApplicationContext {
    public:
        using CHeadlessApplicationContext::CHeadlessApplicationContext;
        void setPrefrenceInfo(const std::string& key, const QVariant& value) override
        {
            // Counts the write and still forwards it, so the context behaves as usual. The count
            // covers the fixture's whole life, including SetUp.
            ++writes;
            CHeadlessApplicationContext::setPrefrenceInfo(key, value);
        }
        int writes = 0;
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const fs::path root = m_dir.path().toStdString();
        CHeadlessApplicationContext::Options options = TestContextOptions(m_dir);
        m_app = std::make_unique<Application>(options);
        // The context is shared as a raw pointer while the fixture keeps ownership, so m_app must
        // live until TearDown withdraws it.
        CApplicationContext::setShared(m_app.get());
        m_texture = (root / "marked.png").string();
        ASSERT_TRUE(markedTexture()->saveImageToFile(m_texture, 4, 100));
    }
    // Runs before the members are destroyed, so the shared pointer never refers to a deleted
    // application.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    QImage paint(CFillPattern& pattern, bool ellipse)
    {
        CPatternManager manager;
        // Takes the same way for each pattern class: the manager turns the pattern into a brush,
        // and the canvas fills with it. The pattern's flip flag can thus show its effect in the
        // pixels.
        auto brush = manager.GetPatternBrush(FOLMakeRect(0, 0, 40, 40), &pattern, pattern.fillType(), true, 8);
        EXPECT_TRUE(brush);
        QImage image = canvas(40, 40);
        QPainter p(&image);
        FOLMac_DrawCanvas painter;
        const QRectF rect(0, 0, 40, 40);
        ellipse ? painter.fillEllipse(p, brush.get(), rect) : painter.fillRectangle(p, brush.get(), rect);
        return image;
    }

    // Declared before m_app and so destroyed after it: the directory that the options were built
    // from outlives the application.
    QTemporaryDir m_dir;
    std::unique_ptr<Application> m_app;
    std::string m_texture;
};

TEST_F(FlippedFills, AMirroredPageMirrorsTexturesAndLeftToRightGradients)
{
    CTextureFillPattern texture;
    texture.setTextureFileName(m_texture);
    CGradientFillPattern gradient;
    gradient.m_iFillMode = 9002;
    gradient.setGradientColors({kRed, kBlue});
    CSolidFillPattern solidFill;
    solidFill.setSolidColor(kBlue);

    const QColor green = QColor::fromRgbF(0, 1, 0, 1);
    for (bool ellipse : {false, true}) {
        SCOPED_TRACE(ellipse ? "ellipse" : "rectangle");
        QImage plain = paint(texture, ellipse);
        EXPECT_TRUE(near(plain, 10, 10, kRed));
        EXPECT_TRUE(near(plain, 30, 10, green));
        QImage left = paint(gradient, ellipse);
        EXPECT_TRUE(near(left, 2, 20, kRed, 30));
        EXPECT_TRUE(near(left, 37, 20, kBlue, 30));
        EXPECT_TRUE(near(paint(solidFill, ellipse), 20, 20, kBlue));

        // The call toggles the flag. The second pair of calls at the end of the loop body restores
        // it, so the ellipse round starts unmirrored again.
        texture.UpdateFlipShapeFillingFlag();
        gradient.UpdateFlipShapeFillingFlag();
        QImage mirrored = paint(texture, ellipse);
        EXPECT_TRUE(near(mirrored, 30, 10, kRed));
        EXPECT_TRUE(near(mirrored, 10, 10, green));
        // Red belongs in the top right quarter only. A half turn instead of a mirroring would put
        // red here, at the bottom right.
        EXPECT_TRUE(near(mirrored, 30, 30, green)) << "turned upside down instead of mirrored";
        QImage right = paint(gradient, ellipse);
        EXPECT_TRUE(near(right, 2, 20, kBlue, 30));
        EXPECT_TRUE(near(right, 37, 20, kRed, 30));
        texture.UpdateFlipShapeFillingFlag();
        gradient.UpdateFlipShapeFillingFlag();
    }
    // Mirroring must show in the painted result alone. If it swapped the stored mode or colours,
    // repeated painting or saving would alter the user's pattern.
    EXPECT_EQ(gradient.m_iFillMode, 9002);
    EXPECT_EQ(gradient.getGradientColors(), (std::vector<QColor>{kRed, kBlue}));
    EXPECT_EQ(m_app->writes, 0) << "drawing a fill wrote the user's preferences";
}
