// The glow and shadow renderers on small fixtures: which glow renders again, the sizes the
// parameters give, where the layers go on the page, and what the pixels show.
#include "CGlowEffectRenderer.h"
#include "CInnerGlow.h"
#include "COuterGlow.h"
#include "CPaintObj.h"
#include "CShadowEffectRenderer.h"
#include "FOLArchiver.h"
#include "FOLQImageBridge.h"
#include "support/GuiApplication.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A page object of the asked kind whose outline the test gives.
class GlowObject : public CPaintObj {
public:
    // The position starts at the origin, so for an object as large as its bitmap, path coordinates
    // and bitmap pixels are the same numbers. The default of 200 × 200 suits the pixel tests,
    // where half the shorter side is a round 100.
    explicit GlowObject(PaintObjectKind kind, int width = 200, int height = 200)
        : CPaintObj(FOLMakeRect(0, 0, static_cast<float>(width), static_cast<float>(height))), m_kind(kind)
    {
        // The base rectangle is made equal to the position here, so the object starts with one
        // consistent size for both.
        m_rcBaseRect = m_rcPosition;
    }
    // The kind comes from the test because results depend on it: a text's shadow margin is half
    // that of a photo of equal depth and size, and a photo with 32 bits per pixel gets an inner
    // glow along its own transparency.
    PaintObjectKind objectKind() const override { return m_kind; }

private:
    PaintObjectKind m_kind;
};

// An opaque grey picture, or one transparent outside the inner rectangle.
FOLBitmapPtr picture(int width, int height, const QRect& opaque = QRect())
{
    // The image has an alpha channel even when it is grey throughout, so the bitmap has four
    // samples per pixel. Tests that need a picture without alpha must build it from an RGB888
    // image instead.
    QImage image(width, height, QImage::Format_RGBA8888);
    // A null rectangle stands for "opaque everywhere". Otherwise the image starts fully
    // transparent and the rectangle is painted in afterwards.
    image.fill(opaque.isNull() ? QColor(128, 128, 128) : QColor(Qt::transparent));
    if (!opaque.isNull()) {
        // The painter lives in this block so that it has finished with the image before the bitmap
        // is made from it.
        QPainter painter(&image);
        painter.fillRect(opaque, QColor(128, 128, 128));
    }
    return FOLBitmapFromImage(image);
}

QPainterPath rectPath(double x, double y, double w, double h)
{
    QPainterPath path;
    path.addRect(x, y, w, h);
    return path;
}

// The layer as the page view shows it, top row first.
QImage shown(const FOLBitmapPtr& layer)
{
    // A missing layer becomes a null image of size 0 × 0, so a size assertion reports the absence
    // before any pixel is read.
    return layer ? FOLImageFromBitmap(*layer) : QImage();
}

int alphaAt(const QImage& image, int x, int y)
{
    // The alpha is the same in straight and premultiplied formats, so this helper suits both. The
    // colour channels are not: pixel() hands back the stored, premultiplied values, while
    // pixelColor() divides the alpha out again.
    return qAlpha(image.pixel(x, y));
}

// Builds a parameter set without going through a record's setters. Size stays a plain int, so a
// test can pass values such as -5 or 1000 and see how the size calculation bounds them; spread and
// opacity are percentages and fit the byte they are cast to.
tagINNERGLOWPARAMETERS glowSet(int size, int spread, int opacity = 100, QColor colour = Qt::red)
{
    tagINNERGLOWPARAMETERS set;
    set.Size = size;
    set.Spread = static_cast<uint8_t>(spread);
    set.Opacity = static_cast<uint8_t>(opacity);
    set.GlowColor = colour;
    return set;
}

class Glow : public ::testing::Test {
protected:
    // The fixture also gives each test its own renderer. The size tests above the fixture's use
    // only compute numbers and are plain tests without it.
    void SetUp() override { EnsureGuiApplication(); }
    CGlowEffectRenderer m_renderer;
};

} // namespace

// --- parameters ----------------------------------------------------------------------------

TEST(GlowSizes, InnerGlowSizeBandAndBlur)
{
    // Size 250 stands for half the shorter side. In the second row that half is 100, so size 100
    // gives an internal size of 100 × 100 / 250 = 40. Spread 50 splits it: t = 20 goes to the
    // band, 20 + 3 = 23, and the other 20 is the blur. When t is not above 1 the band is 5, which
    // is why t = 1 gives a wider band than t = 1.5.
    struct Case {
        int w, h, size, spread;
        int internal;
        float band;
        int sigma;
    } cases[] = {
        {400, 300, 250, 100, 150, 5, 150},
        {200, 200, 100, 50, 40, 23, 20},
        {200, 200, 100, 0, 40, 43, 0},
        {200, 200, 1, 100, 0, 5, 0},
        {200, 200, 3, 0, 1, 5, 0},      // t = 1: not above 1
        {60, 60, 25, 50, 3, 4.5f, 1},    // t = 1.5
        {200, 200, 5, 0, 2, 5, 0},      // t = 2
        {200, 200, 1000, 0, 100, 103, 0},  // a size beyond the panel's range acts as 250
        {200, 200, -5, 0, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " size " + std::to_string(c.size) +
                     " spread " + std::to_string(c.spread));
        const FOLGlowSizes s = CInnerGlow::sizesFor(c.w, c.h, glowSet(c.size, c.spread));
        EXPECT_EQ(s.sizeInternal, c.internal);
        // The inner band is a float and keeps the half in 4.5, whereas the blur of the same row,
        // 1.5, is cut to 1.
        EXPECT_FLOAT_EQ(s.outlineSize, c.band);
        EXPECT_EQ(s.sigma, c.sigma);
    }
}

TEST(GlowSizes, OuterGlowSizeBandAndBlurCappedByTheMargin)
{
    // The sizes come from the bitmap with its margin added, not from the object. For 200 × 200 the
    // margin is 100, the enlarged side 400 and its half 200, so size 100 gives 200 × 100 / 250 =
    // 80. Spread 50 leaves o = 40, hence a band of 40 + 3 = 43 and a blur of 40.
    struct Case {
        int w, h, size, spread;  // the object bitmap
        int margin, internal, band, sigma;
    } cases[] = {
        {300, 200, 250, 100, 100, 200, 5, 100},  // the margin caps a blur of 200
        {200, 200, 100, 50, 100, 80, 43, 40},
        {200, 200, 250, 0, 100, 200, 203, 0},
        {200, 200, 3, 50, 100, 2, 5, 1},   // o = 1
        {200, 200, 5, 50, 100, 4, 5, 2},   // o = 2
        {200, 200, 7, 50, 100, 5, 5, 2},   // o = 2 (integers)
        {200, 200, 8, 50, 100, 6, 6, 3},   // o = 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " size " + std::to_string(c.size));
        // The height goes in before the width here, while the size functions take the width first.
        // The margin is half the shorter side, so swapping them would not show in this result.
        const int margin = COuterGlow::marginFor(c.h, c.w);
        EXPECT_EQ(margin, c.margin);
        // The margin is added on both sides of each dimension and is also passed on its own,
        // because it is the upper limit of the blur: the first row would give 200 but stops at
        // 100.
        const FOLGlowSizes s = COuterGlow::sizesFor(c.w + 2 * margin, c.h + 2 * margin, glowSet(c.size, c.spread),
                                                    margin);
        EXPECT_EQ(s.sizeInternal, c.internal);
        EXPECT_EQ(s.outlineSize, c.band);
        EXPECT_EQ(s.sigma, c.sigma);
    }
    // An odd shorter side rounds up: half of 201 is 100.5, so the margin is 101. A side of zero
    // gives no margin at all.
    EXPECT_EQ(COuterGlow::marginFor(201, 301), 101);
    EXPECT_EQ(COuterGlow::marginFor(0, 301), 0);
}

// An export bitmap four times the page view's: the proportional part of the band grows
// with the bitmap, the fixed part is scaled to it, so both bands cover the same page.
TEST(GlowSizes, TheBandsFixedPartIsScaledToTheExportBitmap)
{
    // The margin is worked out anew for each side, so the enlarged bitmap stays in proportion:
    // side 200 gives 400 with a margin of 100, side 800 gives 1600 with a margin of 400. The last
    // argument is the scale for the fixed part of the band.
    const auto outer = [](int side, int spread, double edge) {
        const int margin = COuterGlow::marginFor(side, side);
        return COuterGlow::sizesFor(side + 2 * margin, side + 2 * margin, glowSet(100, spread), margin, edge);
    };
    EXPECT_EQ(outer(200, 100, 1.0).outlineSize, 5);
    EXPECT_EQ(outer(800, 100, 4.0).outlineSize, 20);
    EXPECT_EQ(outer(200, 50, 1.0).outlineSize, 43);
    // Internal size 800 × 100 / 250 = 320, of which spread 50 leaves 160; the fixed 3 becomes 3 ×
    // 4 = 12, and 160 + 12 = 172 is exactly four times the 43 of the small bitmap. Without the
    // scale the band would be 163 and look thinner on the page.
    EXPECT_EQ(outer(800, 50, 4.0).outlineSize, 172);
    EXPECT_FLOAT_EQ(CInnerGlow::sizesFor(200, 200, glowSet(100, 100), 1.0).outlineSize, 5);
    EXPECT_FLOAT_EQ(CInnerGlow::sizesFor(800, 800, glowSet(100, 100), 4.0).outlineSize, 20);
    // The inner glow has no margin, so the same arithmetic starts from half of 800: 400 × 100 /
    // 250 = 160, plus 12.
    EXPECT_FLOAT_EQ(CInnerGlow::sizesFor(800, 800, glowSet(100, 0), 4.0).outlineSize, 172);
}

// --- which glow renders ------------------------------------------------------------------------

TEST_F(Glow, OnlyTheChangedSetRendersAgain)
{
    GlowObject object(PaintObjectKind::Shape, 40, 30);
    object.setPath(rectPath(0, 0, 40, 30));
    const FOLBitmapPtr bitmap = picture(40, 30);
    CGlowData record;
    CEffectLayers layers;

    // The two numbers are the height and then the width of the object before rotation. With both
    // sizes 0 there is nothing to draw, yet the call still counts as done and clears the changed
    // flag.
    m_renderer.applyGlow(record, layers, *bitmap, object, object.getPath(), 30, 40, false);
    EXPECT_FALSE(layers.innerGlow || layers.outerGlow) << "both sizes 0: nothing";
    EXPECT_FALSE(record.m_bGlowValueChanged);

    // Both glows are rendered once here so that the steps below have an earlier output and earlier
    // parameters to be compared with.
    record.setProperty(PROP_INNER_GLOW_SIZE, 50);
    record.setProperty(PROP_OUTER_GLOW_SIZE, 50);
    m_renderer.applyGlow(record, layers, *bitmap, object, object.getPath(), 30, 40, false);
    ASSERT_TRUE(layers.innerGlow && layers.outerGlow);

    // The steps share one record and build on each other, so their order matters. Repeating a
    // colour leaves neither set different from its last rendering, and both glows render, just as
    // when the flag is raised by hand. The reset renders the inner glow alone because the step
    // before it has set the outer size to 0.
    struct Step {
        const char* what;
        std::function<void(CGlowData&)> change;
        bool inner, outer;  // rendered again
    } steps[] = {
        {"inner opacity", [](CGlowData& r) { r.setProperty(PROP_INNER_GLOW_OPACITY, 80); }, true, false},
        {"outer spread", [](CGlowData& r) { r.setProperty(PROP_OUTER_GLOW_SPREAD, 20); }, false, true},
        {"inner colour", [](CGlowData& r) { r.setProperty(PROP_INNER_GLOW_COLOR, QColor(Qt::green)); }, true, false},
        {"the same colour again", [](CGlowData& r) { r.setProperty(PROP_INNER_GLOW_COLOR, QColor(Qt::green)); },
         true, true},
        {"the object changed", [](CGlowData& r) { r.m_bGlowValueChanged = true; }, true, true},
        {"outer size to 0", [](CGlowData& r) { r.setProperty(PROP_OUTER_GLOW_SIZE, 0); }, false, false},
        {"reset request", [](CGlowData& r) { r.setProperty(PROP_GLOW_RESET, 1); }, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Holding the old bitmaps keeps them alive during the call. A new bitmap therefore cannot
        // land at the old address, and a changed pointer reliably means a new rendering.
        const FOLBitmapPtr inner = layers.innerGlow, outer = layers.outerGlow;
        step.change(record);
        m_renderer.applyGlow(record, layers, *bitmap, object, object.getPath(), 30, 40, false);
        // Pointers are compared, not pixels: rendering again may give an identical picture and
        // must still be noticed.
        EXPECT_EQ(layers.innerGlow != inner, step.inner);
        EXPECT_EQ(layers.outerGlow != outer, step.outer);
        EXPECT_TRUE(layers.outerGlow) << "a glow switched off keeps its last output";
        EXPECT_FALSE(record.m_bGlowValueChanged);
    }
}

TEST_F(Glow, NoOutlinePathRendersNothingAndKeepsTheLayers)
{
    // No path is set on this object, so getPath() has none to offer although both glows are
    // switched on.
    GlowObject object(PaintObjectKind::Shape, 40, 30);
    CGlowData record;
    record.setProperty(PROP_INNER_GLOW_SIZE, 50);
    record.setProperty(PROP_OUTER_GLOW_SIZE, 50);
    CEffectLayers layers;
    // A tiny bitmap serves as a marker for an earlier output; its identity is what counts, not its
    // content.
    const FOLBitmapPtr kept = picture(2, 2);
    layers.innerGlow = kept;
    m_renderer.applyGlow(record, layers, *picture(40, 30), object, object.getPath(), 30, 40, false);
    EXPECT_EQ(layers.innerGlow, kept);
    EXPECT_FALSE(layers.outerGlow);
    // The flag is cleared even though nothing was drawn, so a cleared flag does not prove that the
    // layers match the parameters.
    EXPECT_FALSE(record.m_bGlowValueChanged);
}

TEST_F(Glow, RenderersGuardAgainstAMissingColourAndAHugeSize)
{
    GlowObject object(PaintObjectKind::Shape, 40, 30);
    object.setPath(rectPath(0, 0, 40, 30));
    CGlowData record;
    // The fields are written directly because setProperty would not let such values through
    // unchecked. The renderer has to bound the size itself before it calculates with it.
    record.m_stInnerGlowParameters.Size = 2000000000;  // past the setters' and the archive's checks
    record.m_stOuterGlowParameters.Size = 100;
    record.m_stOuterGlowParameters.GlowColor = QColor();
    CEffectLayers layers;
    // A leftover outer glow is planted so that the test can tell "dropped" from "was never there".
    // This differs from a missing outline path, where the earlier layers stay.
    layers.outerGlow = picture(2, 2);
    m_renderer.applyGlow(record, layers, *picture(40, 30), object, object.getPath(), 30, 40, false);
    ASSERT_TRUE(layers.innerGlow) << "rendered as the largest size";
    EXPECT_EQ(shown(layers.innerGlow).size(), QSize(40, 30));
    EXPECT_FALSE(layers.outerGlow) << "no colour: no glow, and no stale one";
}

// --- placement -----------------------------------------------------------------------------------

TEST_F(Glow, OuterGlowBitmapIsTheObjectPlusTheMarginOnEachSide)
{
    // The middle case shows the rounding: the shorter side 201 gives a margin of 101, so the glow
    // is 301 + 202 = 503 wide and 201 + 202 = 403 high. The last case swaps the sides of the first
    // to show that the shorter one decides, whichever it is.
    struct Case {
        int w, h;
        QSize glow;
    } cases[] = {{300, 200, {500, 400}}, {301, 201, {503, 403}}, {200, 300, {400, 500}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        GlowObject object(PaintObjectKind::Shape, c.w, c.h);
        object.setPath(rectPath(0, 0, c.w, c.h));
        CGlowData record;
        record.setProperty(PROP_OUTER_GLOW_SIZE, 20);
        CEffectLayers layers;
        m_renderer.applyGlow(record, layers, *picture(c.w, c.h), object, object.getPath(), c.h, c.w, false);
        EXPECT_EQ(shown(layers.outerGlow).size(), c.glow);
    }
}

TEST_F(Glow, OuterGlowRectSharesTheObjectsCentre)
{
    CGlowData record;
    CEffectLayers layers;
    // The object's 200 × 100 bitmap covers 100 × 50 on the page, a scale of one half, so this glow
    // covers 200 × 150. Centred on (60, 35), it starts at 60 - 100 = -40 and 35 - 75 = -40.
    layers.outerGlow = picture(400, 300);
    const FOLRect rect = m_renderer.getOuterGlowRect(record, layers, FOLMakeRect(10, 10, 100, 50), *picture(200, 100));
    EXPECT_EQ(rect, FOLMakeRect(-40, -40, 200, 150));
    layers.outerGlow.reset();
    EXPECT_EQ(m_renderer.getOuterGlowRect(record, layers, FOLMakeRect(10, 10, 100, 50), *picture(200, 100)),
              FOLMakeRect(60, 35, 0, 0))
        << "without a glow bitmap: an empty rectangle at the centre";
}

TEST_F(Glow, ExpandedInputHasTheObjectInTheMiddleOfATransparentBorder)
{
    QImage marked(3, 2, QImage::Format_RGBA8888);
    marked.fill(Qt::blue);
    // A single differently coloured corner reveals a flip in either direction, which a plain blue
    // picture would hide.
    marked.setPixelColor(0, 0, Qt::red);  // top left
    const FOLBitmapPtr enlarged =
        CGlowEffectRenderer::constructExpandedInputBitmapForOuterGlow(*FOLBitmapFromImage(marked), 2, 2);
    const QImage image = shown(enlarged);
    // Three columns and two rows, each with a border of 2 on both sides: 3 + 4 by 2 + 4.
    ASSERT_EQ(image.size(), QSize(7, 6));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(4, 3), QColor(Qt::blue));
    // These two points lie directly left and right of the object, so the border must begin at the
    // very next pixel and may not be smeared.
    EXPECT_EQ(alphaAt(image, 1, 2), 0);
    EXPECT_EQ(alphaAt(image, 5, 3), 0);
}

// --- what the inner glow shows --------------------------------------------------------------------

TEST_F(Glow, InnerGlowWithoutSpreadIsAHardBandInsideTheEdge)
{
    GlowObject object(PaintObjectKind::Shape);
    object.setPath(rectPath(0, 0, 200, 200));
    CEffectLayers layers;
    // Spread 0 means no blur, so the band's edge can be checked to within a few pixels. Size 100
    // on this bitmap gives 40 + 3 = 43.
    CGlowEffectRenderer::applyInnerGlow(glowSet(100, 0, 50), layers, *picture(200, 200), object, object.getPath(), 200, 200, false);
    const QImage glow = shown(layers.innerGlow);
    ASSERT_EQ(glow.size(), QSize(200, 200));
    ASSERT_EQ(glow.format(), QImage::Format_RGBA8888_Premultiplied);
    // Band 43 pixels wide at half opacity, on every side; nothing in the middle.
    for (QPoint p : {QPoint(1, 100), QPoint(41, 100), QPoint(100, 2), QPoint(198, 100), QPoint(100, 158)}) {
        // Packs the point into one number for the trace: (41, 100) shows as 41100.
        SCOPED_TRACE(p.x() * 1000 + p.y());
        // Half of 255 is 127.5, and the renderer is expected to cut it to 127, not round it up.
        EXPECT_EQ(alphaAt(glow, p.x(), p.y()), 127);
        // pixelColor() undoes the premultiplication and gives the full red, while the raw pixel on
        // the next line holds red already multiplied by the alpha.
        EXPECT_EQ(glow.pixelColor(p).red(), 255);
        EXPECT_EQ(qRed(glow.pixel(p)), 127) << "premultiplied";
    }
    // The points 46 and 154 are both 46 pixels from an edge, just past the band of 43.
    for (QPoint p : {QPoint(46, 100), QPoint(100, 100), QPoint(100, 154)})
        EXPECT_EQ(alphaAt(glow, p.x(), p.y()), 0);
}

TEST_F(Glow, InnerGlowWithSpreadFadesInward)
{
    GlowObject object(PaintObjectKind::Shape);
    object.setPath(rectPath(0, 0, 200, 200));
    CEffectLayers layers;
    // With full spread the solid band shrinks to 5 and all of the internal size, 40, becomes blur,
    // so the alpha is checked by its order and rough limits instead of exact values.
    CGlowEffectRenderer::applyInnerGlow(glowSet(100, 100), layers, *picture(200, 200), object, object.getPath(), 200, 200, false);
    const QImage glow = shown(layers.innerGlow);
    const int edge = alphaAt(glow, 2, 100), near = alphaAt(glow, 20, 100), far = alphaAt(glow, 60, 100);
    EXPECT_GT(edge, near);
    EXPECT_GT(near, far);
    EXPECT_GT(edge, 150);
    EXPECT_LT(alphaAt(glow, 100, 100), 20);
    // Column 197 is the mirror image of column 2 in a picture 200 wide. A glow shifted sideways
    // would make the two differ.
    EXPECT_NEAR(alphaAt(glow, 197, 100), edge, 8) << "alike on the far side";
}

TEST_F(Glow, InnerGlowKeepsInsideTheOutlineOrTheObjectsAlpha)
{
    const FOLBitmapPtr half = picture(200, 200, QRect(0, 0, 100, 200));  // left half opaque
    {
        SCOPED_TRACE("outlined: nothing outside the outline");
        GlowObject object(PaintObjectKind::Shape);
        object.setProperty(PROP_OUTER_OUTLINE_SIZE, 2);
        object.setPath(rectPath(20, 20, 160, 160));
        CEffectLayers layers;
        // The picture is opaque everywhere, so the empty point at x = 10 can only come from the
        // outline, which starts at 20. The band then reaches from 20 to about 63: x = 30 lies in
        // it, x = 100 does not.
        CGlowEffectRenderer::applyInnerGlow(glowSet(100, 0), layers, *picture(200, 200), object, object.getPath(), 200, 200, false);
        const QImage glow = shown(layers.innerGlow);
        EXPECT_EQ(alphaAt(glow, 10, 100), 0);
        EXPECT_EQ(alphaAt(glow, 30, 100), 255);
        EXPECT_EQ(alphaAt(glow, 100, 100), 0);
    }
    {
        SCOPED_TRACE("not outlined: never more than the object's own alpha");
        GlowObject object(PaintObjectKind::Shape);
        object.setPath(rectPath(0, 0, 200, 200));
        CEffectLayers layers;
        // The path covers the whole bitmap, so its right-hand band would reach x = 190. The
        // picture is transparent from x = 100 on, and that is what must keep the glow away there.
        CGlowEffectRenderer::applyInnerGlow(glowSet(100, 0), layers, *half, object, object.getPath(), 200, 200, false);
        const QImage glow = shown(layers.innerGlow);
        EXPECT_EQ(alphaAt(glow, 10, 100), 255);
        EXPECT_EQ(alphaAt(glow, 190, 100), 0) << "the object is transparent there";
    }
    {
        SCOPED_TRACE("a photo with its own transparency follows it");
        GlowObject object(PaintObjectKind::Photo);
        // The path again covers the full bitmap, but the picture is opaque from 50 to 150. A glow
        // built from the path would start at x = 0; the checks need it to be strongest just inside
        // x = 50.
        object.iImageBPP = 32;
        object.setPath(rectPath(0, 0, 200, 200));
        CEffectLayers layers;
        CGlowEffectRenderer::applyInnerGlow(glowSet(100, 100), layers, *picture(200, 200, QRect(50, 50, 100, 100)),
                                            object, object.getPath(), 200, 200, false);
        const QImage glow = shown(layers.innerGlow);
        const int edge = alphaAt(glow, 51, 100), mid = alphaAt(glow, 57, 100), centre = alphaAt(glow, 100, 100);
        EXPECT_GT(edge, 60) << "the glow runs along the picture's own edge";
        EXPECT_GT(edge, mid);
        EXPECT_GT(mid, centre);
        EXPECT_EQ(alphaAt(glow, 30, 100), 0) << "nothing where the picture is transparent";
    }
}

TEST_F(Glow, TurnedObjectFitsItsOutlineIntoTheTurnedBitmap)
{
    GlowObject object(PaintObjectKind::Shape, 100, 50);
    object.setProperty(PROP_ROTATION_ANGLE, 90);
    QPainterPath path = rectPath(0, 0, 100, 50);
    // Turning by 90 degrees alone would push the rectangle off the origin. The path also has to be
    // moved back so that its bounds fit the turned bitmap, 50 wide and 100 high.
    CInnerGlow::applyRotation(path, object, 90, 100, 50);
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 50, 100));
    // The glow of the turned bitmap (50 × 100) follows the turned outline.
    object.setPath(rectPath(0, 0, 100, 50));
    CEffectLayers layers;
    // The path is passed in unturned, the bitmap is already turned, and the two numbers are the
    // unturned height 50 and width 100. The angle itself comes from the object's property.
    CGlowEffectRenderer::applyInnerGlow(glowSet(100, 0), layers, *picture(50, 100), object, object.getPath(), 50, 100, false);
    const QImage glow = shown(layers.innerGlow);
    ASSERT_EQ(glow.size(), QSize(50, 100));
    // The internal size comes from the unturned 100 × 50: 40 % of 25, a band of 13.
    EXPECT_EQ(alphaAt(glow, 25, 5), 255);
    EXPECT_EQ(alphaAt(glow, 5, 50), 255);
    // The centre is 25 pixels from the nearest side, well outside a band of 13.
    EXPECT_EQ(alphaAt(glow, 25, 50), 0);
}

// --- what the outer glow shows ------------------------------------------------------------------

TEST_F(Glow, OuterGlowWithoutSpreadReachesHalfItsBandOutside)
{
    // The object fills 100 to 300 of the 400 × 400 glow bitmap. The cases differ in what happens
    // beneath it: a glow there would shine through a half transparent object, while a plain one
    // hides it.
    struct Case {
        const char* what;
        bool outlined;
        int opacity;
        int inside;  // glow alpha in the middle of the object
    } cases[] = {
        {"plain", false, 100, 255},        // under the whole object, which covers it
        {"outlined", true, 100, 0},        // nothing inside the outline
        {"half transparent", false, 50, 0},  // the object's own alpha hides it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlowObject object(PaintObjectKind::Shape);
        // The property is set for the outlined case alone, so the other cases keep the object's
        // own default and count as not outlined.
        if (c.outlined)
            object.setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
        if (c.opacity != 100)
            object.setProperty(PROP_ALPHA_OPACITY, c.opacity);
        object.setPath(rectPath(0, 0, 200, 200));
        CEffectLayers layers;
        CGlowEffectRenderer::applyOuterGlow(glowSet(100, 0, 100, Qt::blue), layers, *picture(200, 200), object, object.getPath(), 200,
                                            200, false);
        const QImage glow = shown(layers.outerGlow);
        ASSERT_EQ(glow.size(), QSize(400, 400));
        // Band 83 centred on the edge at x = 300: 41 pixels outside.
        EXPECT_EQ(alphaAt(glow, 338, 200), 255);
        EXPECT_EQ(alphaAt(glow, 200, 62), 255);
        EXPECT_EQ(alphaAt(glow, 345, 200), 0);
        EXPECT_EQ(alphaAt(glow, 200, 200), c.inside);
        EXPECT_EQ(glow.pixelColor(338, 200), QColor(Qt::blue));
    }
}

TEST_F(Glow, OuterGlowWithSpreadFadesOutwardWithinTheMargin)
{
    GlowObject object(PaintObjectKind::Shape);
    object.setPath(rectPath(0, 0, 200, 200));
    CEffectLayers layers;
    // This is the largest size with full spread: the blur would be 200 and is held at the margin
    // of 100, which lets the glow fade out before the bitmap ends.
    CGlowEffectRenderer::applyOuterGlow(glowSet(250, 100, 60), layers, *picture(200, 200), object, object.getPath(), 200, 200, false);
    const QImage glow = shown(layers.outerGlow);
    const int near = alphaAt(glow, 305, 200), mid = alphaAt(glow, 340, 200), far = alphaAt(glow, 390, 200);
    EXPECT_GT(near, mid);
    EXPECT_GT(mid, far);
    // Opacity 60 allows at most 0.6 × 255 = 153, however close to the edge the point is.
    EXPECT_LE(near, 153) << "at most the opacity";
    // x = 95 and x = 305 are both 5 pixels outside the object, and so is y = 95 above it.
    EXPECT_NEAR(alphaAt(glow, 95, 200), near, 8) << "alike on the far side";
    EXPECT_NEAR(alphaAt(glow, 200, 95), near, 8);
}

// --- shadow --------------------------------------------------------------------------------------

namespace {

class Shadow : public ::testing::Test {
protected:
    void SetUp() override { EnsureGuiApplication(); }

    // The built shadow, shown top row first.
    QImage build(CShadowData& record, const CPaintObj& object, const FOLBitmapPtr& bitmap, bool drawImage,
                 const std::optional<QPainterPath>& path = {}, int rotation = 0)
    {
        // The layers are emptied first, so the image returned cannot be a leftover from an earlier
        // build in the same test.
        m_layers = {};
        EXPECT_TRUE(m_renderer.applyShadow(record, m_layers, bitmap, object.getPosition(), object, drawImage, path,
                                           rotation));
        return shown(m_layers.shadow);
    }
    CShadowEffectRenderer m_renderer;
    CEffectLayers m_layers;
};

} // namespace

TEST_F(Shadow, MarginAndBlurFromDepthAndSoftness)
{
    // The depth is halved in integers and taken as a percentage of the width 400; text gets half
    // of that. For the photo of depth 25, 25 / 2 = 12 and 12 % of 400 is 48. For the text of depth
    // 10, 5 % is 20, halved to 10. The blur is the margin times the softness: 20 × 50 % = 10.
    struct Case {
        PaintObjectKind kind;
        int depth, softness;
        int margin, blur;
    } cases[] = {
        {PaintObjectKind::Photo, 10, 50, 20, 10},
        {PaintObjectKind::Text, 10, 50, 10, 5},
        {PaintObjectKind::Shape, 1, 100, 0, 0},  // halved to 0 first
        {PaintObjectKind::Photo, 25, 0, 48, 0},
        {PaintObjectKind::Text, 2000000000, 0, 100, 0},  // a damaged depth acts as the largest
        {PaintObjectKind::Text, -30, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.softness));
        const bool text = c.kind == PaintObjectKind::Text;
        // The helper receives a depth already limited to 0 to 100, while the record below receives
        // the raw one. The size check therefore also shows that a built shadow comes out as if its
        // depth had been limited.
        const int margin = CShadowEffectRenderer::shadowMargin(std::clamp(c.depth, 0, 100), 400, text);
        EXPECT_EQ(margin, c.margin);
        EXPECT_EQ(CShadowEffectRenderer::blurAmount(margin, c.softness), c.blur);
        GlowObject object(c.kind, 400, 300);
        CShadowData record;
        record.setProperty(PROP_SHADOW_DEPTH, c.depth);
        record.setProperty(PROP_SHADOW_SOFTNESS, c.softness);
        EXPECT_EQ(build(record, object, picture(400, 300), true).size(), QSize(400 + 2 * c.margin, 300 + 2 * c.margin));
        EXPECT_FALSE(record.m_bShadowValueChanged);
    }
}

TEST_F(Shadow, DirectionMovesTheShadowRectangle)
{
    CShadowData record;
    CEffectLayers layers;
    // The shadow is 40 pixels larger than the object's bitmap each way, and the page shows it at
    // half scale: 220 × 170 against 200 × 150. The spare 20 is what the direction distributes,
    // with 10 on each side when centred and 0 or 20 when pushed to an edge.
    layers.shadow = picture(440, 340);
    const FOLBitmapPtr bitmap = picture(400, 300);
    const QPointF expected[] = {{90, 90}, {80, 100}, {90, 100}, {100, 100}, {80, 90},
                                {100, 90}, {80, 80}, {90, 80}, {100, 80}};
    for (int direction = 0; direction <= 9; ++direction) {
        SCOPED_TRACE(direction);
        record.m_iShadowDirection = direction;
        const FOLRect rect = m_renderer.getShadowRect(record, layers, FOLMakeRect(100, 100, 200, 150), *bitmap);
        const QPointF origin = expected[direction == 9 ? 0 : direction];  // unknown codes centre
        EXPECT_EQ(rect, FOLMakeRect(origin.x(), origin.y(), 220, 170));
    }
    // dw = 21: direction 2 halves exactly, 7 in integers.
    layers.shadow = picture(421, 300);
    // Here the page and the bitmap have the same size, so the spare width is the full 21 - an odd
    // number, which shows whether the half is kept.
    const FOLBitmapPtr square = picture(400, 300);
    record.m_iShadowDirection = 2;
    EXPECT_FLOAT_EQ(m_renderer.getShadowRect(record, layers, FOLMakeRect(0, 0, 400, 300), *square).origin.x, -10.5f);
    record.m_iShadowDirection = 7;
    EXPECT_FLOAT_EQ(m_renderer.getShadowRect(record, layers, FOLMakeRect(0, 0, 400, 300), *square).origin.x, -10.0f);
    // A negative width counts from the other edge; without a shadow the object's own size.
    layers.shadow = picture(440, 340);
    // The rectangle from 300 with width -200 covers 100 to 300. Direction 3 aligns the shadow with
    // its top-left corner, so it starts at 100 and its width comes out positive.
    record.m_iShadowDirection = 3;
    EXPECT_EQ(m_renderer.getShadowRect(record, layers, FOLMakeRect(300, 0, -200, 150), *bitmap),
              FOLMakeRect(100, 0, 220, 170));
    layers.shadow.reset();
    // With no shadow bitmap there is no spare size to distribute, so the direction, still 3, has
    // no effect.
    EXPECT_EQ(m_renderer.getShadowRect(record, layers, FOLMakeRect(0, 0, 200, 150), *picture(200, 150)),
              FOLMakeRect(0, 0, 200, 150));
}

TEST_F(Shadow, SilhouetteOfImagePathOrRectangleAtTheOpacity)
{
    // The picture is opaque only in its left half; the path covers its top half.
    const FOLBitmapPtr bitmap = picture(40, 20, QRect(0, 0, 20, 20));
    GlowObject object(PaintObjectKind::Photo, 40, 20);
    const QPainterPath top = rectPath(0, 0, 40, 10);
    struct Case {
        const char* what;
        bool drawImage;
        std::optional<QPainterPath> path;
        int opacity;
        int leftTop, rightTop, rightBottom;  // alpha at (5, 5), (35, 5), (35, 15)
    } cases[] = {
        {"image", true, std::nullopt, 100, 255, 0, 0},
        {"image, opacity 0", true, std::nullopt, 0, 0, 0, 0},
        {"path", false, top, 100, 255, 255, 0},
        {"path, opacity 0", false, top, 0, 0, 0, 0},
        {"rectangle", false, std::nullopt, 100, 255, 255, 255},
        {"rectangle, half opacity", false, std::nullopt, 50, 128, 128, 128},
        {"rectangle, opacity 0", false, std::nullopt, 0, 0, 0, 0},
        {"damaged opacity above 100", false, top, 250, 255, 255, 0},
        {"damaged opacity below 0", true, std::nullopt, -40, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShadowData record;
        // The raw value goes to the record, so the last two cases need 250 to act like 100 and -40
        // like 0 instead of wrapping round.
        record.setProperty(PROP_SHADOW_OPACITY, c.opacity);
        record.setProperty(PROP_SHADOW_COLOR, QColor(0, 0, 255));
        const QImage shadow = build(record, object, bitmap, c.drawImage, c.path);
        ASSERT_EQ(shadow.size(), QSize(40, 20));  // depth 0: no margin
        // One step of tolerance allows for rounding: half opacity is 127.5.
        EXPECT_NEAR(alphaAt(shadow, 5, 5), c.leftTop, 1);
        EXPECT_NEAR(alphaAt(shadow, 35, 5), c.rightTop, 1);
        EXPECT_NEAR(alphaAt(shadow, 35, 15), c.rightBottom, 1);
        // The colour is compared where the alpha is 255, since there the premultiplied and
        // straight values are identical.
        if (c.leftTop == 255)
            EXPECT_EQ(shadow.pixel(5, 5), qRgba(0, 0, 255, 255)) << "the shadow colour";
    }
}

// A photo without alpha casts the shadow of its rectangle: the same layer, byte for byte,
// as the same photo with an alpha channel that is opaque everywhere.
TEST_F(Shadow, OpaquePhotoCastsTheShadowOfTheSamePictureWithOpaqueAlpha)
{
    GlowObject object(PaintObjectKind::Photo, 90, 50);
    QImage rgb(90, 50, QImage::Format_RGB888);
    rgb.fill(QColor(20, 200, 90));
    const FOLBitmapPtr opaque = FOLBitmapFromImage(rgb);
    const FOLBitmapPtr withAlpha = FOLBitmapFromImage(rgb.convertToFormat(QImage::Format_RGBA8888));
    // These two checks guard the premise: if both bitmaps had the same number of samples, the
    // comparison below would compare a thing with itself.
    ASSERT_EQ(opaque->samplesPerPixel(), 3);
    ASSERT_EQ(withAlpha->samplesPerPixel(), 4);
    for (int opacity : {0, 1, 37, 60, 99, 100})
        for (int softness : {0, 30, 100}) {
            SCOPED_TRACE(std::to_string(opacity) + " / " + std::to_string(softness));
            CShadowData record;
            // A depth is needed for the softness to matter, because a margin of 0 gives a blur of
            // 0. Depth 16 gives 8 % of 90, which is 7.
            record.setProperty(PROP_SHADOW_DEPTH, 16);
            record.setProperty(PROP_SHADOW_SOFTNESS, softness);
            record.setProperty(PROP_SHADOW_OPACITY, opacity);
            record.setProperty(PROP_SHADOW_COLOR, QColor(60, 10, 200));
            const QImage fromOpaque = build(record, object, opaque, true);
            const QImage fromAlpha = build(record, object, withAlpha, true);
            ASSERT_EQ(fromOpaque.size(), fromAlpha.size());
            // The images must match exactly, with no tolerance, so rounding has to agree at every
            // opacity, blurred or not.
            EXPECT_EQ(fromOpaque, fromAlpha);
        }
}

// The silhouette of a picture is its alpha as the painter draws the picture at the
// opacity, for every alpha value, from straight and premultiplied bitmaps.
TEST_F(Shadow, SilhouetteIsThePicturesAlphaAsThePainterDrawsIt)
{
    GlowObject object(PaintObjectKind::Photo, 256, 2);
    QImage ramp(256, 2, QImage::Format_RGBA8888);
    // Row 0 rises from alpha 0 to 255 and row 1 falls back, so each alpha value occurs in both
    // rows and a picture flipped in one direction would not match.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x)
            ramp.setPixelColor(x, y, QColor(200, 100, 50, y == 0 ? x : 255 - x));
    for (bool premultiplied : {false, true})
        for (int opacity : {0, 13, 37, 60, 99, 100}) {
            SCOPED_TRACE(std::to_string(opacity) + (premultiplied ? " premultiplied" : " straight"));
            // A new bitmap is made for each round because premultiplying changes it in place and
            // would otherwise carry over into later rounds.
            const FOLBitmapPtr bitmap = FOLBitmapFromImage(ramp);
            if (premultiplied)
                FOLPremultiplyOnce(*bitmap);
            ASSERT_EQ(bitmap->isPremultiplied(), premultiplied);
            // What the painter makes of the picture at the opacity over transparency.
            QImage painted(256, 2, QImage::Format_RGBA8888_Premultiplied);
            painted.fill(Qt::transparent);
            {
                // The painter must be finished before the painted image is read, hence the block
                // of its own.
                QPainter painter(&painted);
                painter.setOpacity(opacity / 100.0f);
                painter.drawImage(QPointF(0, 0), FOLImageFromBitmap(*bitmap));
            }
            CShadowData record;
            record.setProperty(PROP_SHADOW_OPACITY, opacity);
            record.setProperty(PROP_SHADOW_SOFTNESS, 0);
            const QImage shadow = build(record, object, bitmap, true);
            ASSERT_EQ(shadow.size(), QSize(256, 2));  // depth 0: no margin
            // An assertion inside the loops ends the test at the first wrong pixel and names it,
            // instead of reporting up to 512 of them for each combination.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 256; ++x)
                    ASSERT_EQ(alphaAt(shadow, x, y), alphaAt(painted, x, y)) << x << "," << y;
        }
}

TEST_F(Shadow, SoftnessBlursAndItsAbsenceKeepsAHardEdge)
{
    GlowObject object(PaintObjectKind::Photo, 100, 60);
    for (int softness : {0, 100}) {
        SCOPED_TRACE(softness);
        CShadowData record;
        // Half of 20 is 10 % of the width 100, so the object fills x from 10 to 109 and y from 10
        // to 69 of the shadow bitmap.
        record.setProperty(PROP_SHADOW_DEPTH, 20);  // margin 10
        record.setProperty(PROP_SHADOW_SOFTNESS, softness);
        const QImage shadow = build(record, object, picture(100, 60), true);
        ASSERT_EQ(shadow.size(), QSize(120, 80));
        if (softness == 0) {
            // Without softness the step from 0 to 255 falls exactly between columns 9 and 10. With
            // full softness the blur is 10, so some alpha spills out to column 7, column 12 loses
            // some, and the middle stays almost solid.
            EXPECT_EQ(alphaAt(shadow, 9, 40), 0);
            EXPECT_EQ(alphaAt(shadow, 10, 40), 255);
            EXPECT_EQ(alphaAt(shadow, 10, 9), 0);
        } else {
            EXPECT_GT(alphaAt(shadow, 7, 40), 10);
            EXPECT_LT(alphaAt(shadow, 12, 40), 250);
            EXPECT_GT(alphaAt(shadow, 60, 40), 250);
        }
    }
}

TEST_F(Shadow, TurnedPathIsCentredByItsBounds)
{
    // A path whose bounds do not start at (0, 0): turned a quarter, it stays in the middle.
    GlowObject object(PaintObjectKind::Shape, 40, 40);
    CShadowData record;
    // The quarter turn is given as an argument; the object itself has no angle. As the image is
    // not drawn, the opaque picture merely sets the bitmap size.
    const QImage shadow = build(record, object, picture(40, 40), false, rectPath(10, 10, 20, 10), 90);
    ASSERT_EQ(shadow.size(), QSize(40, 40));
    // Turned, the 20 × 10 bar stands 10 wide and 20 high about the centre (20, 20).
    EXPECT_EQ(alphaAt(shadow, 20, 12), 255);
    EXPECT_EQ(alphaAt(shadow, 20, 28), 255);
    EXPECT_EQ(alphaAt(shadow, 12, 20), 0);
    EXPECT_EQ(alphaAt(shadow, 28, 20), 0);
    EXPECT_EQ(alphaAt(shadow, 35, 35), 0);
}

TEST_F(Shadow, NoObjectBitmapKeepsNoShadow)
{
    GlowObject object(PaintObjectKind::Photo, 40, 40);
    CShadowData record;
    CEffectLayers layers;
    // An earlier shadow is planted to show that a failed build removes it. The changed flag stays
    // raised, unlike in the glow renderer, which clears it even when it has drawn nothing.
    layers.shadow = picture(2, 2);
    EXPECT_FALSE(m_renderer.applyShadow(record, layers, nullptr, object.getPosition(), object, true, {}, 0));
    EXPECT_FALSE(layers.shadow);
    EXPECT_TRUE(record.m_bShadowValueChanged);
}

// --- the glow record's archive ---------------------------------------------------------------------

TEST(GlowRecord, ArchiveRefusesASizeOutOfRangeOrAMissingColour)
{
    // The damage is written straight into the parameter fields, past the setters, so that the
    // archive really contains the bad value. 250 and 251 mark the two sides of the upper limit.
    struct Case {
        const char* what;
        std::function<void(CGlowData&)> damage;
        bool read;
    } cases[] = {
        {"plain", [](CGlowData&) {}, true},
        {"largest size", [](CGlowData& g) { g.m_stOuterGlowParameters.Size = 250; }, true},
        {"inner size too large", [](CGlowData& g) { g.m_stInnerGlowParameters.Size = 251; }, false},
        {"outer size negative", [](CGlowData& g) { g.m_stOuterGlowParameters.Size = -1; }, false},
        {"no inner colour", [](CGlowData& g) { g.m_stInnerGlowParameters.GlowColor = QColor(); }, false},
        {"no outer colour", [](CGlowData& g) { g.m_stOuterGlowParameters.GlowColor = QColor(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGlowData glow;
        glow.setProperty(PROP_INNER_GLOW_SIZE, 120);
        c.damage(glow);
        std::string error;
        // A refused record comes back as a null pointer together with a message. Reading does not
        // repair the value, whereas the renderer draws an oversized glow as the largest one.
        const std::unique_ptr<CEffectRecord> read = CEffectRecord::unarchive(PROP_GLOW, glow.archivedData(), &error);
        EXPECT_EQ(read != nullptr, c.read) << error;
        if (!read)
            EXPECT_FALSE(error.empty());
    }
    // An invalid colour never enters the record, so its archive stays readable.
    CGlowData glow;
    const QColor before = glow.getColorPropertyValue(PROP_OUTER_GLOW_COLOR);
    glow.m_bGlowValueChanged = false;
    // The setter ignores the invalid colour and leaves the earlier one in place. Storing it would
    // produce an archive that unarchive refuses, as the colour cases above show.
    glow.setProperty(PROP_OUTER_GLOW_COLOR, QColor());
    EXPECT_EQ(glow.getColorPropertyValue(PROP_OUTER_GLOW_COLOR), before);
    EXPECT_TRUE(CEffectRecord::unarchive(PROP_GLOW, glow.archivedData()));
}
