// The outline paths of page objects: which path each object gets, and the path traced from
// a bitmap's alpha.
#include "CDefaultEffectRenderers.h"
#include "COutLineData.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLQImageBridge.h"
#include "support/GuiApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// 20 x 10, opaque only at x 2..7, y 1..3 counted from the picture's top.
std::unique_ptr<FOLMacCMBitmap> cornerBlock(int alpha = 255)
{
    // The constructor leaves the pixels uninitialised, so the fill with transparent must come
    // before the block is drawn.
    QImage image(20, 10, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    for (int y = 1; y < 4; ++y)
        for (int x = 2; x < 8; ++x)
            image.setPixelColor(x, y, QColor(10, 20, 30, alpha));
    return FOLBitmapFromImage(image);
}

// The two boxes tell the results apart: a path built from the object's size fills kFull, while one
// traced from cornerBlock's alpha ends at kBlock.
const QRectF kFull(0, 0, 20, 10);
const QRectF kBlock(2, 1, 6, 3);

} // namespace

// Each case builds one object and asks for its path over the same bitmap. The opaque block covers
// only part of the 20 x 10 area, so the bounding box alone shows whether the object's geometry or
// the bitmap's alpha was used.
TEST(OutlinePath, EachObjectGetsThePathItsKindAndEffectsChoose)
{
    EnsureGuiApplication();
    const std::unique_ptr<FOLMacCMBitmap> bitmap = cornerBlock();
    using Make = std::function<std::unique_ptr<CPaintObj>()>;
    // Returns a factory rather than an object, so the table holds only recipes and each case
    // builds its object inside its own trace scope. The captures are by value because the factory
    // outlives this call's parameters.
    auto photo = [](PaintPropertyId id, int value) -> Make {
        return [=] {
            auto p = std::make_unique<CPaintPhoto>(FOLMakeRect(0, 0, 20, 10));
            p->setProperty(id, value);
            return p;
        };
    };
    auto text = [](int skew) -> Make {
        return [=] {
            auto t = std::make_unique<CPaintText>(FOLMakeRect(0, 0, 20, 10));
            t->setTextString("F");
            t->setFontSize(20);
            t->setPageDPI(72);
            if (skew)
                t->setProperty(PROP_SKEW_DELTA_X, skew);
            return t;
        };
    };
    auto shape = [](int kind, std::function<void(CPaintShape&)> more = {}) -> Make {
        return [=] {
            auto s = std::make_unique<CPaintShape>(FOLMakeRect(0, 0, 20, 10), false);
            s->setEnumShape(kind);
            // Calling an empty std::function throws, so plain shapes, which pass no extra setup,
            // must skip the call.
            if (more)
                more(*s);
            return s;
        };
    };
    enum Expect { Rect, Traced, Glyphs, Ellipse, RoundRect, Nothing };
    const struct { const char* name; Make make; Expect expect; } cases[] = {
        {"photo with a centre outline", photo(PROP_CENTER_OUTLINE_SIZE, 2), Rect},
        {"photo with an inner outline", photo(PROP_INNER_OUTLINE_SIZE, 3), Rect},
        {"photo with an outer outline", photo(PROP_OUTER_OUTLINE_SIZE, 1), Rect},
        {"photo with a glow only", photo(PROP_INNER_GLOW_SIZE, 10), Traced},
        {"masked photo with an inner outline", [] {
             auto p = std::make_unique<CPaintPhoto>(FOLMakeRect(0, 0, 20, 10));
             p->setProperty(PROP_INNER_OUTLINE_SIZE, 3);
             // Apart from this mask the photo equals the inner outline case above, which gets the
             // rectangle. The mask takes precedence over the outline and forces a trace.
             p->setProperty(PROP_ALPHA_MASK_FILE, std::string("mask.png"));
             return p; }, Traced},
        {"text", text(0), Glyphs},
        {"skewed text", text(10), Traced},
        {"rectangle", shape(SHAPE_RECTANGLE), Rect},
        {"ellipse", shape(SHAPE_ELLIPSE), Ellipse},
        {"rounded rectangle", shape(SHAPE_ROUND_RECTANGLE), RoundRect},
        {"masked shape", shape(SHAPE_ELLIPSE, [](CPaintShape& s) {
             s.setProperty(PROP_ALPHA_MASK_FILE, std::string("mask.png")); }), Traced},
        {"framed shape", shape(SHAPE_RECTANGLE, [](CPaintShape& s) {
             s.setProperty(PROP_FRAME_FILE, std::string("frame.png")); }), Traced},
        {"skewed shape", shape(SHAPE_RECTANGLE, [](CPaintShape& s) { s.setProperty(PROP_SKEW_DELTA_Y, -4); }), Traced},
        {"line", [] { return std::make_unique<CPaintLine>(); }, Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CPaintObj> object = c.make();
        const std::optional<QPainterPath> path = COutLineData::prepareOutlinePath(*bitmap, *object, 20, 10);
        // A line must yield no path at all, not an empty one. The check comes before the assertion
        // below, which would end the whole test, remaining cases included.
        if (c.expect == Nothing) {
            EXPECT_FALSE(path);
            continue;
        }
        ASSERT_TRUE(path);
        switch (c.expect) {
        // The point (0.5, 0.5) lies in the full rectangle but outside the opaque block, which
        // starts at (2, 1).
        case Rect: EXPECT_EQ(path->boundingRect(), kFull); EXPECT_TRUE(path->contains(QPointF(0.5, 0.5))); break;
        case Traced: EXPECT_EQ(path->boundingRect(), kBlock); break;
        case Ellipse:
        case RoundRect:
            EXPECT_EQ(path->boundingRect(), kFull);
            EXPECT_TRUE(path->contains(QPointF(10, 5)));
            // A point just inside the box's corner separates both curved shapes from a plain
            // rectangle. For the ellipse, (9.7/10)² + (4.7/5)² is about 1.82, above 1 and so
            // outside; a rounded corner leaves the point out once its radius exceeds about 1.02.
            EXPECT_FALSE(path->contains(QPointF(0.3, 0.3)));
            break;
        case Glyphs: {
            const auto& t = static_cast<const CPaintText&>(*object);
            ASSERT_TRUE(t.layoutGlyphs().path);
            EXPECT_FALSE(path->isEmpty());
            // The text must hand over the very path of its glyph layout, element for element, not
            // merely one of similar extent.
            EXPECT_EQ(*path, *t.layoutGlyphs().path);
            break;
        }
        case Nothing: break;
        }
    }
}

// A flipped text's bitmap is mirrored before its outline path is made; the path must show
// the same mirrored letter, however often the text's own path has been mirrored since.
TEST(OutlinePath, AFlippedTextsOutlineCoversItsMirroredLetter)
{
    EnsureGuiApplication();
    FOLInstallDefaultEffectRenderers();
    const struct { bool h, v; } flips[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& flip : flips) {
        // The trace reads as two digits, horizontal then vertical: "10" is a text flipped only
        // horizontally.
        SCOPED_TRACE(std::to_string(flip.h) + std::to_string(flip.v));
        CPaintText text(FOLMakeRect(0, 0, 20, 10));
        text.setTextString("F");
        text.setFontSize(40);
        text.setPageDPI(72);
        text.setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
        text.m_iFlipH = flip.h;
        text.m_iFlipV = flip.v;
        // The second run renders the same object again. A flip applied on top of the first run's
        // result would cancel it, and the path would then miss the mirrored pixels.
        for (int run = 0; run < 2; ++run) {
            text.m_bValueChanged = true;
            text.notifyOutline();
            ASSERT_TRUE(text.createBitmapOfObject(false, 8));
            ASSERT_TRUE(text.getPath());
            // Where the letter's pixels are solid, the path must be; where they are
            // empty, it must not.
            const FOLMacCMBitmap& bitmap = *text.m_pBmpImage;
            const QPainterPath outline = *text.getPath();
            const int h = bitmap.pixelsHigh();
            int solid = 0, wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < bitmap.pixelsWide(); ++x) {
                    // The bitmap's first row is the picture's bottom row.
                    const uint8_t alpha = bitmap.bitmapData()[(h - 1 - y) * bitmap.bytesPerRow() + 4 * x + 3];
                    // Sampling at the pixel's centre keeps the test point off the pixel borders.
                    // Partly transparent edge pixels count neither way, since the path may pass on
                    // either side of their centres.
                    const bool inside = outline.contains(QPointF(x + 0.5, y + 0.5));
                    solid += alpha == 255;
                    wrong += (alpha == 255 && !inside) || (alpha == 0 && inside);
                }
            // Without a minimum of solid pixels, a blank bitmap with an empty path would pass with
            // no wrong pixels.
            EXPECT_GT(solid, 100);
            EXPECT_EQ(wrong, 0) << "run " << run;
        }
    }
    // The renderer set is shared by the whole program, so an empty one is put back to keep later
    // tests from inheriting this one.
    CEffectRenderers::install(CEffectRenderers{});
}

TEST(OutlinePath, TheTracedPathStandsUprightAndFollowsTheAlpha)
{
    // The block near the picture's top left stays there: the bitmap's first row is the
    // picture's bottom row, and the path runs downward from the top.
    const QPainterPath block = COutLineData::prepareOutlinePathBasedOnAlphaLayer(*cornerBlock());
    EXPECT_EQ(block.boundingRect(), kBlock);
    EXPECT_TRUE(block.contains(QPointF(3, 2)));
    // Upside down, rows 1 to 3 of 10 would become rows 6 to 8, and this point would fall inside
    // the block.
    EXPECT_FALSE(block.contains(QPointF(3, 8)));
    // These two lines pin the opacity cut: alpha 13 (about 5.1 percent) is still traced as solid,
    // alpha 12 (about 4.7 percent) counts as empty.
    EXPECT_TRUE(COutLineData::prepareOutlinePathBasedOnAlphaLayer(*cornerBlock(13)).boundingRect() == kBlock);
    EXPECT_TRUE(COutLineData::prepareOutlinePathBasedOnAlphaLayer(*cornerBlock(12)).isEmpty());

    // A 24-bit bitmap has no alpha to trace: its rectangle. A grey one gives nothing.
    FOLMacCMBitmap rgb, grey;
    ASSERT_TRUE(rgb.createBitmapImageRep(nullptr, 7, 5, 8, 3, false, 21, 24));
    EXPECT_EQ(COutLineData::prepareOutlinePathBasedOnAlphaLayer(rgb).boundingRect(), QRectF(0, 0, 7, 5));
    ASSERT_TRUE(grey.initWithGeometry(nullptr, 7, 5, 8, 1, false, 7, 8, BitmapImageRep::ColorSpace::CalibratedWhite));
    // All 7 x 5 = 35 bytes are set to full value, so the empty path below comes from the bitmap's
    // format and not from dark or zero pixels.
    std::fill(grey.bitmapData(), grey.bitmapData() + 35, 255);
    EXPECT_TRUE(COutLineData::prepareOutlinePathBasedOnAlphaLayer(grey).isEmpty());
}

TEST(OutlinePath, ARingTracesToTwoClosedChainsThatLeaveItsHoleOut)
{
    QImage image(9, 9, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x)
            if (x < 3 || x > 5 || y < 3 || y > 5)
                image.setPixelColor(x, y, Qt::black);
    const QPainterPath ring = COutLineData::prepareOutlinePathBasedOnAlphaLayer(*FOLBitmapFromImage(image));
    const QList<QPolygonF> chains = ring.toSubpathPolygons();
    // One chain runs round the 7 x 7 outside, the other round the 3 x 3 hole.
    ASSERT_EQ(chains.size(), 2);
    for (const QPolygonF& chain : chains)
        EXPECT_EQ(chain.first(), chain.last());
    EXPECT_TRUE(ring.contains(QPointF(1.5, 1.5)));
    // The hole's centre is enclosed by both chains, so it stays out only if the inner one cancels
    // the outer when the path is filled.
    EXPECT_FALSE(ring.contains(QPointF(4.5, 4.5)));
    EXPECT_FALSE(ring.contains(QPointF(0.5, 0.5)));
}

// Smoothed, as an export that draws the bitmap enlarged asks: a block keeps its corners,
// and a disk's pixel steps become one gently turning curve within a pixel of its edge.
TEST(OutlinePath, ASmoothedTraceKeepsTrueCornersAndRoundsPixelSteps)
{
    const QPainterPath block = COutLineData::prepareOutlinePathBasedOnAlphaLayer(*cornerBlock(), true);
    EXPECT_EQ(block.boundingRect(), kBlock);
    // Each point sits 0.1 pixel in from a corner on both axes; rounding a corner by a radius of
    // more than about 0.34 would already leave it out.
    for (const QPointF inside : {QPointF(2.1, 1.1), QPointF(7.9, 1.1), QPointF(2.1, 3.9), QPointF(7.9, 3.9)})
        EXPECT_TRUE(block.contains(inside)) << inside.x() << ", " << inside.y();

    QImage image(60, 60, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (std::hypot(x + 0.5 - 30, y + 0.5 - 30) <= 20)
                image.setPixelColor(x, y, Qt::black);
    const std::unique_ptr<FOLMacCMBitmap> disk = FOLBitmapFromImage(image);
    const struct {
        bool smooth;
        double sharpestTurn;  // degrees, at least (stepped) or at most (smoothed)
    } cases[] = {{false, 89}, {true, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.smooth);
        const QPainterPath path = COutLineData::prepareOutlinePathBasedOnAlphaLayer(*disk, c.smooth);
        ASSERT_EQ(path.toSubpathPolygons().size(), 1);
        double sharpest = 0, farthest = 0;
        constexpr int kSamples = 720;
        QPointF previous = path.pointAtPercent(0), direction;
        // Runs one step past the full circuit: sample 720 wraps to the start and 721 repeats
        // sample 1, so the turn where the path closes is measured too.
        for (int i = 1; i <= kSamples + 1; ++i) {
            const QPointF p = path.pointAtPercent(double(i % kSamples) / kSamples);
            const QPointF d = p - previous;
            // A turn needs two real steps. The first has no predecessor, and a step of almost no
            // length has no usable direction.
            if (i > 1 && std::hypot(d.x(), d.y()) > 1e-6 && std::hypot(direction.x(), direction.y()) > 1e-6) {
                // The cross product over the dot product gives the angle between successive steps:
                // from (1, 0) to (0, 1) they are 1 and 0, so 90 degrees. The absolute value makes
                // left and right turns count alike.
                const double turn = std::abs(std::atan2(direction.x() * d.y() - direction.y() * d.x(),
                                                        direction.x() * d.x() + direction.y() * d.y()));
                sharpest = std::max(sharpest, turn * 180 / M_PI);
            }
            farthest = std::max(farthest, std::abs(std::hypot(p.x() - 30, p.y() - 30) - 20));
            // A negligible step keeps the last real direction, so a corner reached after it is
            // still compared with the way the path was heading.
            if (std::hypot(d.x(), d.y()) > 1e-6)
                direction = d;
            previous = p;
        }
        if (c.smooth)
            EXPECT_LE(sharpest, c.sharpestTurn);
        else
            EXPECT_GE(sharpest, c.sharpestTurn);
        // Holds for both variants: smoothing may not buy its gentle turns by shrinking the disk or
        // bulging out of it.
        EXPECT_LT(farthest, 1.0);
    }
}

// A masked photo's alpha easily has thousands of boundary segments; its outline and glow
// must not vanish for it.
TEST(OutlinePath, ABoundaryOfThousandsOfSegmentsStillGivesAPath)
{
    QImage image(120, 120, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if ((x / 2 + y / 2) % 2)
                image.setPixelColor(x, y, Qt::black);
    const QPainterPath path = COutLineData::prepareOutlinePathBasedOnAlphaLayer(*FOLBitmapFromImage(image));
    // The 2 x 2 checks form 60 x 60 cells, half of them opaque, so 1800 x 4 = 7200 cell sides have
    // to be traced.
    EXPECT_GT(path.elementCount(), 5000);
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 120, 120));
    EXPECT_TRUE(path.contains(QPointF(3, 1)));
    EXPECT_FALSE(path.contains(QPointF(1, 1)));
}

TEST(OutlinePath, TheAlphaMaskIsReadByTheStride)
{
    FOLMacCMBitmap padded;
    ASSERT_TRUE(padded.createBitmapImageRep(nullptr, 3, 2, 8, 4, true, 3 * 4 + 8, 32));
    // The filler differs from every alpha written below, so a byte wrongly taken from a colour or
    // from the 8 bytes of row padding shows up as 238.
    std::fill(padded.bitmapData(), padded.bitmapData() + padded.dataSize(), 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            padded.bitmapData()[y * padded.bytesPerRow() + 4 * x + 3] = static_cast<uint8_t>(10 * (3 * y + x));
    const std::unique_ptr<FOLMacCMBitmap> mask = COutLineData::maskImageFromImage(padded);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->bitsPerPixel(), 8);
    // The mask is packed without padding. Its fourth byte must be 30, the first alpha of the
    // second row, which sits 20 bytes after the first row's; stepping by 3 x 4 = 12 would land in
    // the padding.
    EXPECT_EQ(mask->bytesPerRow(), 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mask->bitmapData()[i], 10 * i) << i;
    FOLMacCMBitmap rgb;
    ASSERT_TRUE(rgb.createBitmapImageRep(nullptr, 3, 2, 8, 3, false, 9, 24));
    // With no alpha channel there is no mask to take, and the result is null rather than a blank
    // mask.
    EXPECT_FALSE(COutLineData::maskImageFromImage(rgb));
}

TEST(OutlinePath, TheProgramsRenderersBuildOutlinePaths)
{
    FOLInstallDefaultEffectRenderers();
    const std::shared_ptr<const CEffectRenderers> set = CEffectRenderers::current();
    ASSERT_TRUE(set->outline);
    CPaintPhoto photo(FOLMakeRect(0, 0, 20, 10));
    // The photo has no outline set, so the installed renderer must reach the tracing branch and
    // return the block, not the photo's full rectangle.
    EXPECT_EQ(set->outline->prepareOutlinePath(*cornerBlock(), photo, 20, 10)->boundingRect(), kBlock);
    CEffectRenderers::install(CEffectRenderers{});
}
