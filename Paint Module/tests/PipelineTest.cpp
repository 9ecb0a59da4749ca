/*
 * Runs page objects through their whole bitmap life: bare bitmap, effects, layered canvas bitmap,
 * drawing, paint rectangle and side-file record. The renderers are fakes that write to a log and
 * answer bitmaps one pixel wider, so order and data flow can be read from strings such as "blur
 * w10 e1". An object's getBitmap supplies the pixels, createBitmapOfObject applies the effects,
 * and Burn does this when needed, builds the layer and paints it. The tests share a log and a
 * globally installed renderer set, which the fixture fills before each test and empties
 * afterwards. Export keeps its results in a separate rendering so that the page view's caches stay
 * valid.
 */
#include "CEffectRenderers.h"
#include "CHeadlessApplicationContext.h"
#include "support/TestContext.h"
#include "CCommonInterface.h"
#include "CPaintObj.h"
#include "CxFile.h"
#include "FOLQImageBridge.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;

// Builds an 8-bit-per-sample bitmap: 24 bits give three samples and no alpha, 32 give four with
// alpha. A row takes width * samples + padding bytes, so width 3 at 32 bits with padding 4 makes
// 16. Several tests count on the fresh pixels being zero.
FOLBitmapPtr makeBitmap(int width, int height, int bpp, int padding = 0)
{
    auto bitmap = std::make_shared<FOLMacCMBitmap>();
    const int samples = bpp / 8;
    bitmap->createBitmapImageRep(nullptr, width, height, 8, samples, samples == 4, width * samples + padding, bpp);
    return bitmap;
}

// Every effect step logs what it was handed and answers a bitmap one pixel wider, so the
// log shows both the order and that each step works on the previous step's result.
struct LoggingRenderers : CMaskRenderer, CBlurSharpRenderer, CFrameRenderer, CSkewRenderer, CRotationRenderer,
                          COutlineRenderer, CGlowRenderer, CShadowRenderer {
    explicit LoggingRenderers(Log& log) : log(log) {}
    // Held by reference, so the log has to outlive the renderers, which may still sit in the
    // global set.
    Log& log;
    // The fixed answer of getShadowRect. It reaches past the object's upper left corner, which
    // makes its share in a united rectangle easy to see.
    FOLRect shadowRect = FOLMakeRect(-10, -10, 5, 5);

    static std::string w(const FOLMacCMBitmap& b) { return std::to_string(b.pixelsWide()); }
    // The answer is 32 bits deep whatever came in, and the height is kept, so a width in the log
    // counts how many steps ran before.
    static FOLBitmapPtr wider(const FOLMacCMBitmap& b) { return makeBitmap(b.pixelsWide() + 1, b.pixelsHigh(), 32); }

    FOLBitmapPtr processAlpha(CAlphaData& r, const FOLBitmapPtr& b, bool e) const override
    {
        log.push_back("mask w" + w(*b) + " photo" + std::to_string(r.m_bIsForPhoto) + " e" + std::to_string(e));
        return wider(*b);
    }
    void applyOpacity(const CAlphaData& r, FOLBitmapPtr& b) const override
    {
        // Logs whether colours were already multiplied by alpha at this point, since fading works
        // on different numbers in the two states. The bitmap itself is left alone.
        log.push_back("opacity " + std::to_string(r.m_iOpacity) + " pm" + std::to_string(b->isPremultiplied()));
    }
    FOLBitmapPtr applyBlurSharp(const CBlurSharpData& r, const FOLBitmapPtr& b, bool e, double) const override
    {
        log.push_back("blur w" + w(*b) + " e" + std::to_string(e));
        return wider(*b);
    }
    FOLBitmapPtr applyFrame(CPaintFrameData& r, const FOLBitmapPtr& b, bool e) const override
    {
        log.push_back("frame w" + w(*b) + " photo" + std::to_string(r.m_bIsForPhoto) + " e" + std::to_string(e));
        return wider(*b);
    }
    FOLBitmapPtr applySkewPerspective(CSkewPerspective&, const FOLBitmapPtr& b, const FOLRect&, const FOLRect&,
                                      std::optional<QPainterPath>& path, bool text, bool photo) const override
    {
        log.push_back("skew w" + w(*b) + " path" + std::to_string(path.has_value()) + " t" + std::to_string(text) +
                      " p" + std::to_string(photo));
        return nullptr;  // no result: the bitmap stays
    }
    FOLBitmapPtr applyRotation(const CRotationData& r, const FOLBitmapPtr& b, FOLRect& position,
                               const FOLRect&) const override
    {
        log.push_back("rotate w" + w(*b) + " photo" + std::to_string(r.m_bIsForPhoto));
        // Widening the position as well lets a test tell whether a turn changed the page view's
        // geometry or only the export's.
        position.size.width += 1;
        return wider(*b);
    }
    FOLBitmapPtr applyRotationForText(const CRotationData&, const FOLBitmapPtr& b, FOLRect&,
                                      const FOLRect&) const override
    {
        // Unlike applyRotation, this leaves the position alone.
        log.push_back("rotateText w" + w(*b));
        return wider(*b);
    }
    std::optional<QPainterPath> prepareOutlinePath(const FOLMacCMBitmap& b, const CPaintObj&, int width,
                                                   int height) const override
    {
        log.push_back("outline " + std::to_string(width) + "x" + std::to_string(height));
        // The path is just the border of the size handed in, so its bounding rectangle later
        // reveals which bitmap was traced.
        QPainterPath path;
        path.addRect(0, 0, width, height);
        return path;
    }
    void applyGlow(CGlowData& r, CEffectLayers& layers, const FOLMacCMBitmap& b, const CPaintObj&,
                   const std::optional<QPainterPath>&, int h, int wd, bool e) const override
    {
        log.push_back("glow " + std::to_string(wd) + "x" + std::to_string(h));
        // Marks the glow as done but sets no layer, so a test that needs a glow bitmap has to put
        // one in itself.
        r.m_bGlowValueChanged = false;
    }
    FOLRect getOuterGlowRect(const CGlowData&, const CEffectLayers&, const FOLRect& p,
                             const FOLMacCMBitmap&) const override
    {
        // Four pixels on each side: (0, 0, 100, 50) becomes (-4, -4, 108, 58).
        return FOLMakeRect(p.origin.x - 4, p.origin.y - 4, p.size.width + 8, p.size.height + 8);
    }
    bool applyShadow(CShadowData& r, CEffectLayers& layers, const FOLBitmapPtr& b, const FOLRect&, const CPaintObj&,
                     bool drawImage, const std::optional<QPainterPath>&, int rotation) const override
    {
        log.push_back("shadow draw" + std::to_string(drawImage) + " rot" + std::to_string(rotation));
        // The 2 by 2 size is what getShadowImageSize is later expected to report.
        layers.shadow = makeBitmap(2, 2, 32);
        r.m_bShadowValueChanged = false;
        return true;
    }
    FOLRect getShadowRect(const CShadowData&, const CEffectLayers&, const FOLRect&,
                          const FOLMacCMBitmap&) const override
    {
        return shadowRect;
    }
};

// A page object whose bare bitmap is a plain w × h picture, of the kind the test asks.
class LoggingObject : public CPaintObj {
public:
    // The position is 100 by 50 while getBitmap makes 10 by 8 pixels, so page units and bitmap
    // pixels cannot be confused in an expectation.
    LoggingObject(PaintObjectKind kind, Log& log, int bpp = 24)
        : CPaintObj(FOLMakeRect(0, 0, 100, 50)), m_kind(kind), m_log(log), m_bpp(bpp) {}
    PaintObjectKind objectKind() const override { return m_kind; }
    bool getBitmap(bool bExport, int iMapMode) override
    {
        m_log.push_back("getBitmap e" + std::to_string(bExport) + " m" + std::to_string(iMapMode));
        // Two ways to end up without pixels: answer false, or answer true and set nothing. The
        // pipeline has to treat both as failure.
        if (m_fail)
            return false;
        if (!m_answerWithoutBitmap) {
            FOLBitmapPtr bitmap = makeBitmap(10, 8, m_bpp);
            bitmap->bitmapData()[0] = 200;  // marks the first pixel of the first row
            setBmpImage(bitmap);
        }
        return true;
    }
    // These log only when the pipeline flips the glyph path, which it does for text; a photo has
    // its pixels mirrored instead.
    void flipGraphicsHorizontalPath() override { m_log.push_back("flipTextH"); }
    void flipGraphicsPath() override { m_log.push_back("flipTextV"); }
    bool m_fail = false;
    bool m_answerWithoutBitmap = false;

private:
    PaintObjectKind m_kind;
    Log& m_log;
    int m_bpp;
};

class Pipeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One object implements all eight renderer interfaces, so every step writes into the same
        // log and their relative order is preserved.
        m_renderers = std::make_shared<LoggingRenderers>(m_log);
        CEffectRenderers set;
        set.mask = m_renderers;
        set.blurSharp = m_renderers;
        set.frame = m_renderers;
        set.skew = m_renderers;
        set.rotation = m_renderers;
        set.outline = m_renderers;
        set.glow = m_renderers;
        set.shadow = m_renderers;
        CEffectRenderers::install(set);
    }
    void TearDown() override
    {
        // The set is global. Left installed, it would carry a reference to this test's log into
        // the next test. The shared context is cleared too, since a test may have pointed it at a
        // local.
        CEffectRenderers::install({});
        CApplicationContext::setShared(nullptr);
    }
    // Declared before the renderers so that it is destroyed after them.
    Log m_log;
    std::shared_ptr<LoggingRenderers> m_renderers;
};

// --- the order of the rebuild ------------------------------------------------------------

struct RebuildCase {
    const char* name;
    PaintObjectKind kind;
    bool bExport;
    // A plain function pointer, so the setups in the tables must be lambdas without captures.
    void (*setup)(CPaintObj&);
    Log expected;
};

// Each expected list is the complete log, so a step too many fails just like one left out. The
// widths tie the steps together: w12 at the frame means that blur and mask both ran before it.
TEST_F(Pipeline, RebuildRunsTheStepsInOrderWithTheirArguments)
{
    const RebuildCase cases[] = {
        {"plain object, export", PaintObjectKind::Shape, true, [](CPaintObj&) {}, {"getBitmap e1 m3"}},
        {"photo with every bitmap effect", PaintObjectKind::Photo, true,
         [](CPaintObj& o) {
             o.setProperty(PROP_BLUR_SHARP_AMOUNT, -4);
             o.setProperty(PROP_ALPHA_FEATHER, 3);
             o.setProperty(PROP_FRAME_FILE, std::string("frame.png"));
             o.setProperty(PROP_OUTER_OUTLINE_SIZE, 2);
             o.setProperty(PROP_SKEW_DELTA_X, 10);
             o.setProperty(PROP_ROTATION_ANGLE, 30);
         },
         // Blur, mask and frame each hand on a wider bitmap; the outline is traced after
         // the frame (size 13 × 8); skew answers nothing, so rotation gets the frame's bitmap.
         {"getBitmap e1 m3", "blur w10 e1", "mask w11 photo1 e1", "frame w12 photo1 e1", "outline 13x8",
          "skew w13 path1 t0 p1", "rotate w13 photo1"}},
        {"shape with outline and glow traces early", PaintObjectKind::Shape, false,
         [](CPaintObj& o) {
             // Opacity brings in the mask step, but no fading is logged: a shape is faded later,
             // when its layer is built. Outline and glow share one trace, taken at 11 x 8 because
             // the mask widened the bitmap from 10.
             o.setProperty(PROP_ALPHA_OPACITY, 50);
             o.setProperty(PROP_CENTER_OUTLINE_SIZE, 3);
             o.setProperty(PROP_OUTER_GLOW_SIZE, 4);
         },
         {"getBitmap e0 m3", "mask w10 photo0 e0", "outline 11x8"}},
        {"flipped transparent text", PaintObjectKind::Text, false,
         [](CPaintObj& o) {
             // Text is faded during the rebuild, before it turns, and pm0 shows its colours still
             // straight then. The flips go to the glyph path, and the turn gets width 11 because
             // fading answers no new bitmap.
             o.setProperty(PROP_ALPHA_OPACITY, 60);
             o.setProperty(PROP_ROTATION_ANGLE, 15);
             o.m_iFlipH = true;
             o.m_iFlipV = true;
         },
         {"getBitmap e0 m3", "mask w10 photo1 e0", "opacity 60 pm0", "flipTextH", "flipTextV", "rotateText w11"}},
        // Traced once warped, so that the outline follows the warped shape.
        {"shape with skew: text-outline flag", PaintObjectKind::Shape, false,
         [](CPaintObj& o) {
             // path0 says that nothing was traced before the skew. The skew renderer answers null,
             // so the trace afterwards still sees 10 x 8.
             o.setProperty(PROP_INNER_OUTLINE_SIZE, 2);
             o.setProperty(PROP_SKEW_DELTA_Y, 5);
         },
         {"getBitmap e0 m3", "skew w10 path0 t1 p0", "outline 10x8"}},
        // A text read from a page or cloned has no path and no change flag: traced anyway.
        {"text with a glow and no path", PaintObjectKind::Text, false,
         [](CPaintObj& o) {
             o.setProperty(PROP_OUTER_GLOW_SIZE, 4);
             // Without the change flag, only the absent path can cause the trace. This is the
             // state of an object that was loaded or copied but never drawn.
             o.m_bOutlineValueChanged = false;
         },
         {"getBitmap e0 m3", "outline 10x8"}},
        {"shape with an outline and no path, on export", PaintObjectKind::Shape, true,
         [](CPaintObj& o) {
             o.setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
             o.m_bOutlineValueChanged = false;
         },
         {"getBitmap e1 m3", "outline 10x8"}},
    };
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        LoggingObject object(c.kind, m_log);
        c.setup(object);
        // Drops anything the setup may have logged, so that the list holds the rebuild alone.
        m_log.clear();
        ASSERT_TRUE(object.createBitmapOfObject(c.bExport, 3));
        EXPECT_EQ(m_log, c.expected);
        EXPECT_EQ(bool(object.m_pBmpImage), !c.bExport) << "an export keeps to its own bitmap";
        EXPECT_EQ(bool(object.exportRendering().bitmap), c.bExport);
        // Records the depth of the bare bitmap: it stays 24 even in the cases where the mask
        // answered a 32-bit one. An export leaves this screen value untouched at 0.
        EXPECT_EQ(object.iImageBPP, c.bExport ? 0 : 24);
        // The layered bitmap belongs to a later stage; the rebuild alone must not create it.
        EXPECT_FALSE(object.m_pBmpCanvasImage);
    }
}

TEST_F(Pipeline, AnEffectWithoutRendererIsAnErrorOnExportNamingTheEffect)
{
    // The effect text is the exact wording expected between "The " and " effect" in the error
    // message, so renaming an effect there breaks this table.
    struct Case {
        const char* effect;
        void (*setup)(CPaintObj&);
    };
    const Case cases[] = {
        {"blur or sharpen", [](CPaintObj& o) { o.setProperty(PROP_BLUR_SHARP_AMOUNT, 3); }},
        {"mask and opacity", [](CPaintObj& o) { o.setProperty(PROP_ALPHA_FEATHER, 3); }},
        {"frame", [](CPaintObj& o) { o.setProperty(PROP_FRAME_FILE, std::string("frame.png")); }},
        {"skew and perspective", [](CPaintObj& o) { o.setProperty(PROP_SKEW_DELTA_X, 4); }},
        {"rotation", [](CPaintObj& o) { o.setProperty(PROP_ROTATION_ANGLE, 45); }},
        {"glow", [](CPaintObj& o) { o.setProperty(PROP_INNER_GLOW_SIZE, 5); }},
        {"outline", [](CPaintObj& o) { o.setProperty(PROP_OUTER_OUTLINE_SIZE, 2); }},
        {"shadow", [](CPaintObj& o) { o.setProperty(PROP_SHADOW_DEPTH, 4); }},
    };
    // From here on no slot has a renderer, so each case rests on the single effect its setup
    // switches on.
    CEffectRenderers::install({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        LoggingObject object(PaintObjectKind::Photo, m_log);
        c.setup(object);
        m_log.clear();
        // Glow and shadow never show up as steps of the rebuild, yet the export is refused here
        // already, before a caller could draw an incomplete picture.
        EXPECT_FALSE(object.createBitmapOfObject(true, 8));
        EXPECT_NE(object.lastError().find(std::string("The ") + c.effect + " effect"), std::string::npos)
            << object.lastError();
        EXPECT_FALSE(object.exportRendering().bitmap);
        // The page view still shows the object, without that effect.
        EXPECT_TRUE(object.createBitmapOfObject(false, 8));
        // A successful rebuild also clears the error left by the failed export.
        EXPECT_TRUE(object.lastError().empty());
    }
    // Records that ask for nothing need no renderer: a glow or shadow switched off, a
    // neutral mask a shape keeps.
    LoggingObject quiet(PaintObjectKind::Shape, m_log);
    // Setting a size and then 0 leaves a record that exists but asks for nothing. The shadow
    // colour below does the same, as it comes without a depth.
    quiet.setProperty(PROP_INNER_GLOW_SIZE, 5);
    quiet.setProperty(PROP_INNER_GLOW_SIZE, 0);
    quiet.setProperty(PROP_SHADOW_COLOR, QColor(Qt::red));
    quiet.setProperty(PROP_ALPHA_OPACITY, 100);
    // Makes sure the mask record really exists; otherwise the export could pass merely because
    // there was nothing to check.
    ASSERT_TRUE(quiet.alphaData());
    EXPECT_TRUE(quiet.createBitmapOfObject(true, 8)) << quiet.lastError();
}

TEST_F(Pipeline, AnEffectWithoutRendererIsSkipped)
{
    CEffectRenderers onlyBlur;
    onlyBlur.blurSharp = m_renderers;
    CEffectRenderers::install(onlyBlur);
    LoggingObject object(PaintObjectKind::Photo, m_log);
    object.setProperty(PROP_BLUR_SHARP_AMOUNT, 2);
    object.setProperty(PROP_FRAME_FILE, std::string("frame.png"));
    object.setProperty(PROP_ROTATION_ANGLE, 90);
    ASSERT_TRUE(object.createBitmapOfObject(false, 8));
    // Frame and rotation are left out without stopping the rebuild, and the blur's result becomes
    // the final bitmap, 10 + 1 = 11 wide.
    EXPECT_EQ(m_log, (Log{"getBitmap e0 m8", "blur w10 e0"}));
    EXPECT_EQ(object.m_pBmpImage->pixelsWide(), 11);
}

TEST_F(Pipeline, AFailedBitmapReachesTheCallerOnBothPaths)
{
    // Four combinations: screen and export, each with a refusal and with a success that brings no
    // bitmap. The blur is set only so that a step would be logged if the pipeline carried on.
    for (bool bExport : {false, true}) {
        for (bool withoutBitmap : {false, true}) {
            m_log.clear();
            LoggingObject object(PaintObjectKind::Photo, m_log);
            object.setProperty(PROP_BLUR_SHARP_AMOUNT, 2);
            object.m_fail = !withoutBitmap;
            object.m_answerWithoutBitmap = withoutBitmap;
            m_log.clear();
            EXPECT_FALSE(object.createBitmapOfObject(bExport, 8));
            EXPECT_EQ(m_log.size(), 1u) << "no effect may run without the object's bitmap";
            EXPECT_FALSE(object.m_pBmpImage);
        }
    }
}

TEST_F(Pipeline, ExportRendersIntoItsOwnBitmapsAndLeavesThePageViewsCaches)
{
    // Screen bitmaps are a third of the export's, as the working copies are.
    class SizedObject : public LoggingObject {
    public:
        using LoggingObject::LoggingObject;
        bool getBitmap(bool bExport, int) override
        {
            // The two sizes differ so that any mix-up between the screen's and the export's data
            // shows in a width.
            setBmpImage(makeBitmap(bExport ? 30 : 10, bExport ? 24 : 8, 32));
            return true;
        }
    } object(PaintObjectKind::Photo, m_log);
    object.setProperty(PROP_ROTATION_ANGLE, 30);  // the rotation widens the position by 1
    object.setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
    QImage page(100, 100, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&page);
    // Fills the screen caches first. What follows compares them with the state after an export, by
    // pointer where the object holds one.
    ASSERT_TRUE(object.Burn(painter, 8));
    const FOLBitmapPtr screenBitmap = object.m_pBmpImage;
    const FOLBitmapPtr screenLayer = object.m_pBmpCanvasImage;
    const std::optional<QPainterPath> screenPath = object.getPath();
    const FOLRect screenPosition = object.getPosition();
    const FOLRect screenBase = object.getBaseRect();
    // 10 pixels from getBitmap plus 1 from the turn, while the size kept from before the rotation
    // is still 10.
    ASSERT_EQ(screenBitmap->pixelsWide(), 11);
    ASSERT_EQ(object.getBmpWdB4Rotation(), 10);

    // An export swaps in its own working state and must put everything back: bitmap, layer,
    // wrapped image, path, sizes and rectangles. If one of them kept an export value, the next
    // repaint would mix sizes from two resolutions.
    ASSERT_TRUE(object.createBitmapOfObject(true, 8)) << object.lastError();
    EXPECT_EQ(object.m_pBmpImage, screenBitmap);
    EXPECT_EQ(object.m_pBmpCanvasImage, screenLayer);
    EXPECT_EQ(object.pImage.width(), 11);
    EXPECT_EQ(object.getPath(), screenPath);
    EXPECT_EQ(object.getBmpWdB4Rotation(), 10);
    EXPECT_EQ(object.getPosition(), screenPosition);
    EXPECT_EQ(object.getBaseRect(), screenBase);
    EXPECT_FALSE(object.m_bValueChanged) << "the page view has nothing to rebuild";

    const CObjectRendering& exported = object.exportRendering();
    ASSERT_TRUE(exported.bitmap);
    EXPECT_NE(exported.bitmap, screenBitmap);
    // The export's bare 30 pixels plus 1 from its own turn; the width before rotation stays 30 and
    // the path is traced at 30 x 24, before the turn.
    EXPECT_EQ(exported.bitmap->pixelsWide(), 31);
    EXPECT_TRUE(exported.bitmap->isPremultiplied());
    EXPECT_EQ(exported.image.width(), 31);
    EXPECT_EQ(exported.iBmpWidth_B4_Rotation, 30);
    ASSERT_TRUE(exported.path) << "the export traces its own outline";
    EXPECT_EQ(exported.path->boundingRect(), QRectF(0, 0, 30, 24));
    EXPECT_EQ(exported.position.size.width, screenPosition.size.width + 1) << "the export's own turn";

    // Drawing the page again uses the cached screen bitmap: nothing is rebuilt.
    m_log.clear();
    ASSERT_TRUE(object.Burn(painter, 8));
    EXPECT_EQ(object.m_pBmpImage, screenBitmap);
    // The rotation is always part of a rebuild of this object, so its absence from the log shows
    // that the cached bitmap was drawn.
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "rotate w10 photo1"), 0);
}

TEST_F(Pipeline, FlipsMirrorTheBitmapUnlessAPhotoTurnsBeforeCrop)
{
    struct TurnedPhoto : LoggingObject {
        using LoggingObject::LoggingObject;
        // Reports a quarter turn made before cropping, the case in which the pipeline leaves the
        // pixels unmirrored.
        int getRotationBeforeCrop() const override { return 90; }
    };
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned before crop" : "not turned");
        std::unique_ptr<LoggingObject> object =
            turned ? std::make_unique<TurnedPhoto>(PaintObjectKind::Photo, m_log)
                   : std::make_unique<LoggingObject>(PaintObjectKind::Photo, m_log);
        object->m_iFlipH = true;
        ASSERT_TRUE(object->createBitmapOfObject(false, 8));
        const uint8_t* row = object->m_pBmpImage->bitmapData();
        // getBitmap marks the first byte with 200. In a row of 10 pixels with 3 bytes each, the
        // last pixel starts at 9 * 3 = 27, so a mirrored row carries the mark there and an
        // unmirrored one keeps it at 0.
        EXPECT_EQ(row[0], turned ? 200 : 0);
        EXPECT_EQ(row[9 * 3], turned ? 0 : 200);
    }
}

// --- screen drawing ----------------------------------------------------------------------

TEST_F(Pipeline, BurnDrawsAnObjectWithoutEffectsIntoItsPositionFromItsOwnBitmap)
{
    class RedObject : public CPaintObj {
    public:
        // Covers page pixels x 2 to 5 and y 3 to 4, which is why (3, 4) is red while (1, 4) to its
        // left and (3, 6) below it stay white.
        RedObject() : CPaintObj(FOLMakeRect(2, 3, 4, 2)) {}
        bool getBitmap(bool, int) override
        {
            FOLBitmapPtr b = makeBitmap(4, 2, 24);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    b->bitmapData()[y * b->bytesPerRow() + 3 * x] = 255;
            setBmpImage(b);
            return true;
        }
    } object;
    QImage page(10, 10, QImage::Format_RGBA8888);
    page.fill(Qt::white);
    QPainter painter(&page);
    ASSERT_TRUE(object.Burn(painter, 8));
    // A paint device takes one active painter at a time, so this one has to end before the second
    // starts on the same page.
    painter.end();
    // With no effects the layer is the object's own bitmap, shared and not copied. Code that
    // writes into the layer therefore has to make sure first that it is a separate bitmap.
    EXPECT_EQ(object.m_pBmpCanvasImage, object.m_pBmpImage);
    EXPECT_EQ(page.pixelColor(3, 4), QColor(255, 0, 0));
    EXPECT_EQ(page.pixelColor(1, 4), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(3, 6), QColor(Qt::white));

    // A repaint of the unchanged object draws the platform image it has; a bitmap put in
    // its place is wrapped anew.
    const qint64 wrapped = object.pImage.cacheKey();
    QPainter again(&page);
    ASSERT_TRUE(object.Burn(again, 8));
    EXPECT_EQ(object.pImage.cacheKey(), wrapped);
    // Replacing the bitmap must invalidate the wrapped image even though no property changed;
    // otherwise the old 4-pixel picture would be drawn again.
    object.setBmpImage(makeBitmap(8, 2, 24));
    ASSERT_TRUE(object.Burn(again, 8));
    EXPECT_EQ(object.pImage.width(), 8);
    EXPECT_NE(object.pImage.cacheKey(), wrapped);
}

TEST_F(Pipeline, BurnAnswersNoAndDrawsNothingWithoutABitmap)
{
    LoggingObject object(PaintObjectKind::Shape, m_log);
    object.m_fail = true;
    QImage page(10, 10, QImage::Format_RGBA8888);
    page.fill(Qt::white);
    QPainter painter(&page);
    // Burn passes on the failure of getBitmap, and Draw also answers false when there is nothing
    // to draw.
    EXPECT_FALSE(object.Burn(painter, 8));
    EXPECT_FALSE(object.Draw(painter));
}

TEST_F(Pipeline, ShadowIsBuiltWithTheDrawImageFlagAndDeletedAtDepthZero)
{
    QImage page(20, 20, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&page);
    LoggingObject plain(PaintObjectKind::Shape, m_log);
    plain.setProperty(PROP_SHADOW_DEPTH, 5);
    plain.setProperty(PROP_ROTATION_ANGLE, 20);
    LoggingObject outlined(PaintObjectKind::Photo, m_log);
    outlined.setProperty(PROP_SHADOW_DEPTH, 5);
    outlined.setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
    m_log.clear();
    ASSERT_TRUE(plain.Burn(painter, 8));
    ASSERT_TRUE(outlined.Burn(painter, 8));
    // The bare shape has the object's image drawn into its shadow, draw1, and hands over its
    // angle. The outlined photo gets draw0, and rot0 as it has no rotation.
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "shadow draw1 rot20"), m_log.end());
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "shadow draw0 rot0"), m_log.end());
    ASSERT_TRUE(plain.effectLayers().shadow);

    // Depth 0 must remove the layer built earlier, without calling the renderer, or the old shadow
    // would go on being drawn.
    plain.setProperty(PROP_SHADOW_DEPTH, 0);
    m_log.clear();
    ASSERT_TRUE(plain.Burn(painter, 8));
    EXPECT_FALSE(plain.effectLayers().shadow);
    EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(), [](const std::string& s) { return s.rfind("shadow", 0) == 0; }),
              0);
}

TEST_F(Pipeline, OuterGlowPlacesTheObjectAtHalfItsSmallerSideRoundedUp)
{
    struct GlowRenderer : LoggingRenderers {
        using LoggingRenderers::LoggingRenderers;
        void applyGlow(CGlowData& r, CEffectLayers& layers, const FOLMacCMBitmap&, const CPaintObj&,
                       const std::optional<QPainterPath>&, int, int, bool) const override
        {
            // The object is 61 by 120. Half of 61 rounded up is 31, so a margin of 31 on both
            // sides adds 62 and the layer becomes 123 by 182.
            layers.outerGlow = makeBitmap(61 + 62, 120 + 62, 32);  // transparent
            r.m_bGlowValueChanged = false;
        }
    };
    auto glow = std::make_shared<GlowRenderer>(m_log);
    CEffectRenderers set;
    set.glow = glow;
    CEffectRenderers::install(set);
    class Opaque : public CPaintObj {
    public:
        bool getBitmap(bool, int) override
        {
            FOLBitmapPtr b = makeBitmap(61, 120, 24);
            // All bytes 255 and no alpha channel, so in the layer the object shows as alpha 255
            // and the glow around it as 0.
            std::fill(b->bitmapData(), b->bitmapData() + b->dataSize(), 255);
            setBmpImage(b);
            return true;
        }
    } object;
    object.setProperty(PROP_FRAME_FILE, std::string("frame.png"));  // frame: full opacity in the layer
    object.setProperty(PROP_ALPHA_OPACITY, 40);
    object.setProperty(PROP_OUTER_GLOW_SIZE, 6);
    ASSERT_TRUE(object.createBitmapOfObject(false, 8));
    object.setBmpWdB4Rotation(61);
    object.setBmpHtB4Rotation(120);
    ASSERT_TRUE(object.constructLayeredCanvasBitmapOfObject(false, 8));
    const FOLMacCMBitmap& layer = *object.m_pBmpCanvasImage;
    ASSERT_EQ(layer.pixelsWide(), 123);
    // Alpha is the fourth byte of a pixel. Rows are stepped by the stride, not by width * 4.
    auto alphaAt = [&](int x, int y) { return layer.bitmapData()[y * layer.bytesPerRow() + 4 * x + 3]; };
    EXPECT_EQ(alphaAt(31, 31), 255);  // full opacity: a frame makes the factor 1.0
    EXPECT_EQ(alphaAt(30, 31), 0);
    EXPECT_EQ(alphaAt(31, 30), 0);
    // The last covered pixel is 31 + 61 - 1 = 91 across and 31 + 120 - 1 = 150 down, so x 92
    // already lies in the margin. Rounding 30.5 down would shift these edges by one.
    EXPECT_EQ(alphaAt(91, 150), 255);
    EXPECT_EQ(alphaAt(92, 150), 0);
}

TEST_F(Pipeline, LayerOpacityFadesACopyAndNeverTheObjectBitmapTwice)
{
    class Opaque : public CPaintObj {
    public:
        bool getBitmap(bool, int) override
        {
            FOLBitmapPtr b = makeBitmap(4, 4, 32);
            // Colour and alpha are both 200, so one premultiplication gives 200 * 200 / 255 = 156
            // and a second would give 122. That gap is what the last check relies on.
            std::fill(b->bitmapData(), b->bitmapData() + b->dataSize(), 200);
            setBmpImage(b);
            return true;
        }
    } object;
    object.setProperty(PROP_ALPHA_OPACITY, 50);
    // With no renderers the rebuild only premultiplies, which leaves the opacity to the layer step
    // alone.
    CEffectRenderers none;
    CEffectRenderers::install(none);
    ASSERT_TRUE(object.createBitmapOfObject(false, 8));
    EXPECT_TRUE(object.isBmpPremultiplied());
    EXPECT_EQ(object.m_pBmpImage->bitmapData()[0], 200 * 200 / 255);
    CEffectRenderers onlyMask;
    onlyMask.mask = m_renderers;
    CEffectRenderers::install(onlyMask);
    m_log.clear();
    // Built twice on purpose. Each pass has to start from the object's unfaded bitmap; fading in
    // place would make the object paler with every repaint.
    ASSERT_TRUE(object.constructLayeredCanvasBitmapOfObject(false, 8));
    ASSERT_TRUE(object.constructLayeredCanvasBitmapOfObject(false, 8));
    EXPECT_EQ(m_log, (Log{"opacity 50 pm1", "opacity 50 pm1"}));
    // With an opacity to apply, the layer has to be a copy, unlike the case without effects, where
    // both pointers are equal.
    EXPECT_NE(object.m_pBmpCanvasImage, object.m_pBmpImage);
    EXPECT_EQ(object.m_pBmpCanvasImage->bitmapData()[0], 200 * 200 / 255) << "premultiplied twice";
}

// --- outlines ---------------------------------------------------------------------------------

// An object at (10, 10, 40, 20) whose outline path is its bitmap's border (40 × 20 pixels
// before rotation), stroked into a transparent 80 × 60 page.
struct OutlineScene {
    OutlineScene(Log& log, PaintObjectKind kind) : object(kind, log)
    {
        object.setBaseRect(FOLMakeRect(10, 10, 40, 20));
        // Base rectangle and unrotated bitmap have the same size, so path units map to page pixels
        // one to one, shifted by (10, 10).
        object.setBmpWdB4Rotation(40);
        object.setBmpHtB4Rotation(20);
        border.addRect(0, 0, 40, 20);
        // A new QImage has undefined pixels, so it must be cleared before painted() can mean
        // anything.
        page.fill(Qt::transparent);
    }
    void draw(const QPainterPath& path, PaintPropertyId sizeId, int size, int type, int angle = 0)
    {
        // Setting the size creates the outline record that is looked up and dereferenced below, so
        // it has to come first.
        object.setProperty(sizeId, size);
        // With angle 0 the property is not touched at all, which keeps the unturned cases free of
        // a rotation record.
        if (angle)
            object.setProperty(PROP_ROTATION_ANGLE, angle);
        const std::shared_ptr<COutLineData>& record = sizeId == PROP_INNER_OUTLINE_SIZE ? object.innerOutlineData()
                                                      : sizeId == PROP_OUTER_OUTLINE_SIZE ? object.outerOutlineData()
                                                                                          : object.centerOutlineData();
        QPainter painter(&page);
        object.drawOutline(painter, path, *record, type, false);
    }
    // Any coverage counts, even a partly covered edge pixel, so the clear samples in the tables
    // keep some distance from the stroke's edge.
    bool painted(int x, int y) const { return page.pixelColor(x, y).alpha() > 0; }

    LoggingObject object;
    QPainterPath border;
    QImage page{80, 60, QImage::Format_RGBA8888_Premultiplied};
};

TEST_F(Pipeline, OutlineStrokesHaveTheirWidthSideAndTurn)
{
    struct Case {
        const char* name;
        PaintObjectKind kind;
        PaintPropertyId sizeId;
        // The type always matches the property: 101 goes with the inner outline, 102 with the
        // outer and 103 with the centre.
        int size, type, angle;
        std::vector<int> paintedX, clearX;  // along the row y = 20, through the left edge
        std::vector<QPoint> paintedAt, clearAt;
    };
    // The samples bracket the stroke on the left edge. Centre 3 covers x 6 to 14, outer 4 covers
    // 3.5 to 12.5 and inner 4 covers 7.5 to 16.5. For text of size 3, the inner half covers 10 to
    // 18 and the outer half 2 to 10; turned, the outer half moves to 12 to 20. The row y = 20 runs
    // through the middle of the box, away from the joins.
    const Case cases[] = {
        // Centre 3: width 8 about x = 10; a mitre fills the outer corner, bevel and round
        // joins would leave (6, 6) empty.
        {"centre", PaintObjectKind::Photo, PROP_CENTER_OUTLINE_SIZE, 3, 103, 0, {7, 13}, {4, 15}, {{6, 6}}, {}},
        // Outer 4: width 9 about the border grown to (8, 8, 44, 24).
        {"outer", PaintObjectKind::Photo, PROP_OUTER_OUTLINE_SIZE, 4, 102, 0, {4, 11}, {2, 14}, {{51, 31}}, {}},
        // Inner 4: width 9 about the border shrunk to (12, 12, 36, 16).
        {"inner", PaintObjectKind::Photo, PROP_INNER_OUTLINE_SIZE, 4, 101, 0, {9, 15}, {6, 18}, {}, {}},
        // Turned 90 degrees about (30, 20): the border spans x 20 to 40 and y 0 to 40.
        {"centre turned", PaintObjectKind::Photo, PROP_CENTER_OUTLINE_SIZE, 3, 103, 90, {18, 22}, {10, 14},
         {{30, 1}, {30, 39}}, {{30, 10}}},
        // Text: no scaling; centre width 3 + 5 with round joins, so the corner stays clear.
        {"text centre", PaintObjectKind::Text, PROP_CENTER_OUTLINE_SIZE, 3, 103, 0, {7, 13}, {4, 15}, {{7, 7}},
         {{6, 6}}},
        // Text inner and outer: width 2 × 3 + 10, only the half inside or outside the glyphs.
        {"text inner", PaintObjectKind::Text, PROP_INNER_OUTLINE_SIZE, 3, 101, 0, {11, 16}, {8, 19}, {}, {}},
        {"text outer", PaintObjectKind::Text, PROP_OUTER_OUTLINE_SIZE, 3, 102, 0, {3, 8}, {0, 11}, {}, {}},
        {"text outer turned", PaintObjectKind::Text, PROP_OUTER_OUTLINE_SIZE, 3, 102, 90, {13, 18}, {21, 8}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, since strokes and properties left from the last one would
        // falsify the clear samples.
        OutlineScene scene(m_log, c.kind);
        scene.draw(scene.border, c.sizeId, c.size, c.type, c.angle);
        for (int x : c.paintedX)
            EXPECT_TRUE(scene.painted(x, 20)) << "x " << x;
        for (int x : c.clearX)
            EXPECT_FALSE(scene.painted(x, 20)) << "x " << x;
        for (QPoint p : c.paintedAt)
            EXPECT_TRUE(scene.painted(p.x(), p.y())) << p.x() << "," << p.y();
        for (QPoint p : c.clearAt)
            EXPECT_FALSE(scene.painted(p.x(), p.y())) << p.x() << "," << p.y();
    }
}

TEST_F(Pipeline, OutlineMitresReachAsFarAsThePathDefaultAllows)
{
    // A spike whose join is at (15, 30) on the page, pointing right, stroked 8 wide. The
    // path default allows a mitre up to 10 stroke widths from tip to inner corner: a
    // 20-degree spike keeps its full point (23 pixels past the join), an 8-degree one
    // (57 pixels) does not.
    auto spike = [](double degrees) {
        // Half the opening angle in radians: degrees / 2 * pi / 180. The two arms are 40 long and
        // run back to the left from the join.
        const double half = degrees * M_PI / 360;
        QPainterPath path;
        path.moveTo(5 - 40 * std::cos(half), 20 - 40 * std::sin(half));
        path.lineTo(5, 20);
        path.lineTo(5 - 40 * std::cos(half), 20 + 40 * std::sin(half));
        return path;
    };
    OutlineScene wide(m_log, PaintObjectKind::Photo);
    wide.draw(spike(20), PROP_CENTER_OUTLINE_SIZE, 3, 103);
    // The mitre ratio is 1 / sin(half angle): about 5.8 for 20 degrees, under the limit of 10, so
    // the point is kept. This sample lies 18 pixels past the join, inside the 23-pixel tip.
    EXPECT_TRUE(wide.painted(33, 30));
    OutlineScene narrow(m_log, PaintObjectKind::Photo);
    narrow.draw(spike(8), PROP_CENTER_OUTLINE_SIZE, 3, 103);
    // For 8 degrees the ratio is about 14.3, over the limit, so the join is cut off. The sample,
    // 45 pixels past it, would be painted if the full point of 57 were drawn.
    EXPECT_FALSE(narrow.painted(60, 30));
}

TEST_F(Pipeline, OutlineStrokesEndFlatAtAnOpenPathsEnds)
{
    OutlineScene scene(m_log, PaintObjectKind::Photo);
    QPainterPath line;
    line.moveTo(0, 10);
    line.lineTo(40, 10);  // (10, 20) to (50, 20) on the page
    scene.draw(line, PROP_CENTER_OUTLINE_SIZE, 3, 103);
    EXPECT_TRUE(scene.painted(11, 20));
    // The stroke is 8 wide about y = 20 and so covers 16 to 24; this sample shows full width
    // almost up to the end of the line.
    EXPECT_TRUE(scene.painted(48, 17));
    EXPECT_FALSE(scene.painted(8, 20)) << "a square end would reach 4 pixels past the end";
    EXPECT_FALSE(scene.painted(51, 20));
}

// --- premultiplication -------------------------------------------------------------------

TEST_F(Pipeline, PreMultiplyStepsByTheStrideAndRunsOnce)
{
    LoggingObject object(PaintObjectKind::Shape, m_log);
    // Three pixels take 12 bytes and the padding makes the row 16, so a loop that stepped by width
    // * 4 would hit the padding and shift the second row.
    FOLBitmapPtr b = makeBitmap(3, 2, 32, 4);
    for (int y = 0; y < 2; ++y) {
        uint8_t* row = b->bitmapData() + y * b->bytesPerRow();
        for (int x = 0; x < 3; ++x) {
            row[4 * x] = 200, row[4 * x + 1] = 100, row[4 * x + 2] = 51, row[4 * x + 3] = 128;
        }
        // A recognisable pattern in the padding shows up any write past the last pixel.
        std::fill(row + 12, row + 16, 0xEE);
    }
    object.setBmpImage(b);
    object.preMultiply();
    // The second call must do nothing. One pass turns 200 at alpha 128 into 100; another would
    // darken it to 50.
    object.preMultiply();
    for (int y = 0; y < 2; ++y) {
        const uint8_t* row = b->bitmapData() + y * b->bytesPerRow();
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(row[4 * x], 200 * 128 / 255);
            EXPECT_EQ(row[4 * x + 1], 100 * 128 / 255);
            EXPECT_EQ(row[4 * x + 2], 51 * 128 / 255);
            EXPECT_EQ(row[4 * x + 3], 128);
        }
        for (int i = 12; i < 16; ++i)
            EXPECT_EQ(row[i], 0xEE) << "padding touched";
    }
    EXPECT_EQ(object.pImage.format(), QImage::Format_RGBA8888_Premultiplied);

    // Without an alpha channel there is nothing to multiply by, so 24-bit pixels pass through
    // unchanged.
    FOLBitmapPtr rgb = makeBitmap(2, 2, 24);
    rgb->bitmapData()[0] = 77;
    object.setBmpImage(rgb);
    object.preMultiply();
    EXPECT_EQ(rgb->bitmapData()[0], 77);
}

TEST_F(Pipeline, ThePremultipliedStateTravelsWithTheBitmap)
{
    // The flag is the bitmap's: a copy keeps it, a new geometry clears it, and the one
    // conversion to QImage reads it.
    FOLBitmapPtr b = makeBitmap(2, 1, 32);
    FOLPremultiplyOnce(*b);
    EXPECT_TRUE(b->isPremultiplied());
    EXPECT_TRUE(FOLMacCMBitmap(*b).isPremultiplied());
    EXPECT_EQ(FOLImageFromBitmap(*b).format(), QImage::Format_RGBA8888_Premultiplied);
    // New geometry means new pixels, and a flag left over from the old ones would make straight
    // colours be drawn as premultiplied.
    b->createBitmapImageRep(nullptr, 2, 1, 8, 4, true, 8, 32);
    EXPECT_FALSE(b->isPremultiplied());
    FOLBitmapPtr rgb = makeBitmap(2, 1, 24);
    rgb->setPremultiplied(true);
    EXPECT_FALSE(rgb->isPremultiplied()) << "24-bit pixels have no alpha to carry";

    // A text bitmap is premultiplied before it turns; the turned copy the rotation hands
    // back is still premultiplied and is drawn so, neither darkened twice nor as straight.
    struct CopyingRotation : LoggingRenderers {
        using LoggingRenderers::LoggingRenderers;
        FOLBitmapPtr applyRotationForText(const CRotationData&, const FOLBitmapPtr& bitmap, FOLRect&,
                                          const FOLRect&) const override
        {
            // The copy carries the flag along, which is how the state survives the turn without
            // the renderer dealing with it.
            return std::make_shared<FOLMacCMBitmap>(*bitmap);
        }
    };
    CEffectRenderers set;
    set.rotation = std::make_shared<CopyingRotation>(m_log);
    CEffectRenderers::install(set);
    class HalfWhiteText : public CPaintObj {
    public:
        HalfWhiteText() : CPaintObj(FOLMakeRect(0, 0, 2, 2)) {}
        PaintObjectKind objectKind() const override { return PaintObjectKind::Text; }
        bool getBitmap(bool, int) override
        {
            FOLBitmapPtr bitmap = makeBitmap(2, 2, 32);
            // Fills everything with 128 first and then raises the three colour bytes to 255, which
            // leaves straight white at half alpha.
            std::fill(bitmap->bitmapData(), bitmap->bitmapData() + bitmap->dataSize(), 128);
            for (size_t i = 0; i < bitmap->dataSize(); i += 4)
                bitmap->bitmapData()[i] = bitmap->bitmapData()[i + 1] = bitmap->bitmapData()[i + 2] = 255;
            setBmpImage(bitmap);
            return true;
        }
    } text;
    text.setProperty(PROP_ROTATION_ANGLE, 10);
    QImage page(2, 2, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::black);
    QPainter painter(&page);
    ASSERT_TRUE(text.Burn(painter, 8));
    painter.end();
    EXPECT_TRUE(text.isBmpPremultiplied());
    EXPECT_EQ(text.m_pBmpImage->bitmapData()[0], 128);
    // Premultiplied once, white is 255 * 128 / 255 = 128 and shows as 128 over black. Multiplying
    // twice, or drawing the result as straight, would both give about 64.
    EXPECT_NEAR(page.pixelColor(0, 0).red(), 128, 2) << "white at half alpha over black";
}

// --- paint rectangle and redraw ------------------------------------------------------------

TEST_F(Pipeline, PaintRectGrowsForOutlinesShadowAndGlow)
{
    struct Case {
        const char* name;
        void (*setup)(CPaintObj&);
        FOLRect expected;
    };
    // The outline margins equal half a stroke in whole pixels: (6 + 5) / 2 = 5 for centre 6 and (2
    // * 6 + 10) / 2 = 11 for outer 6. With centre 9 and outer 1 the larger of 7 and 6 counts, not
    // their sum. An inner outline stays within the object and adds nothing.
    const Case cases[] = {
        {"no effects", [](CPaintObj&) {}, FOLMakeRect(0, 0, 100, 50)},
        {"centre 6", [](CPaintObj& o) { o.setProperty(PROP_CENTER_OUTLINE_SIZE, 6); }, FOLMakeRect(-5, -5, 110, 60)},
        {"outer 6", [](CPaintObj& o) { o.setProperty(PROP_OUTER_OUTLINE_SIZE, 6); }, FOLMakeRect(-11, -11, 122, 72)},
        {"centre 9 and outer 1",
         [](CPaintObj& o) {
             o.setProperty(PROP_CENTER_OUTLINE_SIZE, 9);
             o.setProperty(PROP_OUTER_OUTLINE_SIZE, 1);
         },
         FOLMakeRect(-7, -7, 114, 64)},
        {"inner outline only", [](CPaintObj& o) { o.setProperty(PROP_INNER_OUTLINE_SIZE, 6); },
         FOLMakeRect(0, 0, 100, 50)},
        {"shadow bitmap", [](CPaintObj& o) {
             o.setProperty(PROP_SHADOW_DEPTH, 3);
             // Nothing is rebuilt here, so the layer is put in by hand. The object's (0, 0, 100,
             // 50) united with the shadow's (-10, -10, 5, 5) gives (-10, -10, 110, 60).
             o.effectLayers().shadow = makeBitmap(2, 2, 32);
         },
         FOLMakeRect(-10, -10, 110, 60)},
        {"outer glow and centre 6", [](CPaintObj& o) {
             o.setProperty(PROP_OUTER_GLOW_SIZE, 3);
             o.setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
             // The expected rectangle is that of the glow, 4 on each side, which is more than the
             // 3 that (2 + 5) / 2 gives for the outline.
             o.effectLayers().outerGlow = makeBitmap(2, 2, 32);
         },
         FOLMakeRect(-4, -4, 108, 58)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggingObject object(PaintObjectKind::Shape, m_log);
        object.setBmpImage(makeBitmap(10, 8, 24));
        c.setup(object);
        const FOLRect r = object.getObjPaintRect();
        EXPECT_EQ(r, c.expected) << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height;
    }
}

TEST_F(Pipeline, InvalObjAsksTheViewToRedrawThePaintRect)
{
    QTemporaryDir dir;
    CHeadlessApplicationContext::Options options = TestContextOptions(dir);
    CHeadlessApplicationContext context(options);
    // The shared pointer refers to a local context, which is why the fixture resets it after the
    // test.
    CApplicationContext::setShared(&context);
    context.setZoomScale(2.0f);
    LoggingObject object(PaintObjectKind::Shape, m_log);
    object.setProperty(PROP_CENTER_OUTLINE_SIZE, 6);  // paint rect (-5, -5, 110, 60)

    g_CommonInterface().InvalObj(&object);
    context.setViewActive(true);
    context.setSelected(&object, true);
    g_CommonInterface().InvalObj(&object);
    const std::vector<FOLRect> rects = context.invalidatedRects();
    // The two requests together yield two rectangles. For the first, -5 - 9.5 = -14.5 and 110 + 2
    // * 9.5 = 129; the second starts 10 further out and is 10 larger, so its far edges stay the
    // same. Halves are exact in float, so plain equality works.
    ASSERT_EQ(rects.size(), 2u);
    // Grown by int(zoom) + 15 / zoom = 9.5 on every side; selected: first 10 more at x, y.
    EXPECT_EQ(rects[0], FOLMakeRect(-14.5f, -14.5f, 129, 79));
    EXPECT_EQ(rects[1], FOLMakeRect(-24.5f, -24.5f, 139, 89));
}

// --- the side-file record ---------------------------------------------------------------------

std::vector<uint8_t> written(CPaintObj& object)
{
    CxMemFile file;
    EXPECT_TRUE(object.readWriteImageData(file, true));
    return file.TakeBuffer();
}

TEST_F(Pipeline, SideFileRecordRoundTripsAndAnEmptyRecordIsTwentyZeros)
{
    LoggingObject empty(PaintObjectKind::Photo, m_log);
    EXPECT_EQ(written(empty), std::vector<uint8_t>(20, 0));

    LoggingObject source(PaintObjectKind::Photo, m_log);
    // Rows of 12 pixel bytes plus 4 of padding. The record stores the rows with their padding,
    // hence 16 * 2 bytes in the size check below.
    FOLBitmapPtr b = makeBitmap(3, 2, 32, 4);
    for (size_t i = 0; i < b->dataSize(); ++i)
        b->bitmapData()[i] = static_cast<uint8_t>(i * 7);
    b->setPremultiplied(true);  // as the pipeline keeps a 32-bit object bitmap
    source.setBmpImage(b);
    source.setProperty(PROP_OUTER_GLOW_SIZE, 2);
    std::vector<uint8_t> data = written(source);
    ASSERT_EQ(data.size(), 20u + 16 * 2 + 20);  // header, rows, the outer glow's empty block
    // The 20-byte header holds, low byte first, the width at 0, the height at 4, the bytes per row
    // at 8, the bits per pixel at 12 and an alpha flag at 16.
    EXPECT_EQ(data[0], 3);
    EXPECT_EQ(data[8], 16);
    EXPECT_EQ(data[12], 32);
    EXPECT_EQ(data[16], 1);
    // A second object's empty record follows directly.
    const std::vector<uint8_t> second = written(empty);
    data.insert(data.end(), second.begin(), second.end());

    CxMemFile file(data.data(), data.size());
    LoggingObject target(PaintObjectKind::Photo, m_log);
    // The reader needs the same glow setting as the writer, because the glow block in the stream
    // goes with that setting.
    target.setProperty(PROP_OUTER_GLOW_SIZE, 2);
    target.setProperty(PROP_INNER_OUTLINE_SIZE, 1);
    // Both flags start out cleared, so finding them set afterwards proves that reading asks for
    // glow and outline to be built again.
    target.glowData()->m_bGlowValueChanged = false;
    target.m_bOutlineValueChanged = false;
    ASSERT_TRUE(target.readWriteImageData(file, false));
    ASSERT_TRUE(target.m_pBmpImage);
    EXPECT_EQ(target.m_pBmpImage->bytesPerRow(), 16);
    EXPECT_TRUE(std::equal(b->bitmapData(), b->bitmapData() + 32, target.m_pBmpImage->bitmapData()));
    EXPECT_TRUE(target.isBmpPremultiplied()) << "a stored 32-bit bitmap is already premultiplied";
    EXPECT_TRUE(target.glowData()->m_bGlowValueChanged);
    EXPECT_TRUE(target.m_bOutlineValueChanged);

    LoggingObject next(PaintObjectKind::Photo, m_log);
    FOLBitmapPtr kept = makeBitmap(1, 1, 24);
    next.setBmpImage(kept);
    // Reads on from where the last object stopped. If the first record had consumed a byte too
    // many or too few, this one would fail or leave bytes over.
    ASSERT_TRUE(next.readWriteImageData(file, false));
    EXPECT_EQ(next.m_pBmpImage, kept) << "a record of width 0 leaves the cache alone";
    EXPECT_EQ(file.Remaining(), 0);
}

TEST_F(Pipeline, TheSideFileHoldsPremultipliedColoursAsItsReaderAssumes)
{
    // A straight 32-bit bitmap (one the pipeline did not premultiply) is stored premultiplied,
    // and the object's own bitmap is left as it was.
    LoggingObject source(PaintObjectKind::Photo, m_log);
    FOLBitmapPtr b = makeBitmap(1, 1, 32);
    // Stored as 100, 50, 25 and 128. The conversion has to work on a copy, because the object may
    // still need its straight colours.
    const uint8_t straight[] = {200, 100, 50, 128};
    std::copy(straight, straight + 4, b->bitmapData());
    source.setBmpImage(b);
    const std::vector<uint8_t> data = written(source);
    ASSERT_EQ(data.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 20, data.end()),
              (std::vector<uint8_t>{200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255, 128}));
    EXPECT_TRUE(std::equal(straight, straight + 4, b->bitmapData()));
    EXPECT_FALSE(b->isPremultiplied());
}

TEST_F(Pipeline, GlowBlocksKeepTheSideFileInStepWithOrWithoutAGlowRenderer)
{
    // An inner glow with output and an outer glow without: the inner block, then an
    // empty outer block, whatever renderers the writing and the reading builds have.
    CEffectRenderers withGlow;
    withGlow.glow = m_renderers;
    for (bool writerRendersGlows : {false, true}) {
        SCOPED_TRACE(writerRendersGlows ? "written with a glow renderer" : "read with a glow renderer");
        // One side has a glow renderer and the other has none, then the roles change. The stream
        // layout may depend only on the object's settings, or files would become unreadable
        // between the two.
        CEffectRenderers::install(writerRendersGlows ? withGlow : CEffectRenderers{});
        LoggingObject source(PaintObjectKind::Photo, m_log);
        source.setBmpImage(makeBitmap(2, 1, 24));
        source.setProperty(PROP_INNER_GLOW_SIZE, 3);
        source.setProperty(PROP_OUTER_GLOW_SIZE, 4);
        FOLBitmapPtr inner = makeBitmap(2, 2, 32);
        for (size_t i = 0; i < inner->dataSize(); ++i)
            inner->bitmapData()[i] = static_cast<uint8_t>(i);
        inner->setPremultiplied(true);
        source.effectLayers().innerGlow = inner;
        std::vector<uint8_t> data = written(source);
        // The main record is a header plus 2 * 3 bytes, the inner glow a header plus 2 * 2 * 4,
        // and the outer glow a bare header of zeros: 82 bytes in all.
        ASSERT_EQ(data.size(), (20u + 6) + (20 + 16) + 20);
        EXPECT_EQ(data[26], 2);   // the inner block's width
        // The inner block starts at byte 26 and is laid out like the main header, so its bits per
        // pixel sit 12 further on, at 38.
        EXPECT_EQ(data[38], 32);  // and bits per pixel
        EXPECT_TRUE(std::all_of(data.end() - 20, data.end(), [](uint8_t b) { return b == 0; }));
        LoggingObject empty(PaintObjectKind::Photo, m_log);
        const std::vector<uint8_t> next = written(empty);
        data.insert(data.end(), next.begin(), next.end());

        CEffectRenderers::install(writerRendersGlows ? CEffectRenderers{} : withGlow);
        CxMemFile file(data.data(), data.size());
        LoggingObject target(PaintObjectKind::Photo, m_log);
        target.setProperty(PROP_INNER_GLOW_SIZE, 3);
        target.setProperty(PROP_OUTER_GLOW_SIZE, 4);
        // A layer that is already there shows whether an empty block is skipped or wrongly clears
        // it.
        FOLBitmapPtr keptOuter = makeBitmap(1, 1, 32);
        target.effectLayers().outerGlow = keptOuter;
        ASSERT_TRUE(target.readWriteImageData(file, false));
        ASSERT_TRUE(target.effectLayers().innerGlow);
        EXPECT_TRUE(std::equal(inner->bitmapData(), inner->bitmapData() + 16,
                               target.effectLayers().innerGlow->bitmapData()));
        EXPECT_TRUE(target.effectLayers().innerGlow->isPremultiplied());
        EXPECT_EQ(target.effectLayers().outerGlow, keptOuter) << "an empty block leaves the layer";
        EXPECT_TRUE(target.glowData()->m_bGlowValueChanged);
        LoggingObject after(PaintObjectKind::Photo, m_log);
        // The following object's record must begin exactly where the outer glow's empty block
        // ended.
        ASSERT_TRUE(after.readWriteImageData(file, false));
        EXPECT_EQ(file.Remaining(), 0);

        // A glow block cut short is refused and the object keeps its bitmap.
        std::vector<uint8_t> cut(data.begin(), data.begin() + 26 + 30);
        CxMemFile cutFile(cut.data(), cut.size());
        LoggingObject refused(PaintObjectKind::Photo, m_log);
        refused.setProperty(PROP_INNER_GLOW_SIZE, 3);
        EXPECT_FALSE(refused.readWriteImageData(cutFile, false));
        EXPECT_FALSE(refused.m_pBmpImage);
    }
}

TEST_F(Pipeline, ShadowImageSizeIsThatOfTheBuiltShadow)
{
    LoggingObject object(PaintObjectKind::Shape, m_log);
    EXPECT_EQ(object.getShadowImageSize(), FOLSize{});
    object.setProperty(PROP_SHADOW_DEPTH, 5);
    // The size comes from the shadow layer and not from the depth setting, so it stays zero until
    // Burn has built the layer.
    EXPECT_EQ(object.getShadowImageSize(), FOLSize{}) << "not built yet";
    QImage page(20, 20, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&page);
    ASSERT_TRUE(object.Burn(painter, 8));
    EXPECT_EQ(object.getShadowImageSize(), (FOLSize{2, 2}));
}

TEST_F(Pipeline, DamagedSideFileRecordsAreRefused)
{
    LoggingObject source(PaintObjectKind::Photo, m_log);
    // 4 by 3 pixels at 24 bits give rows of 12 bytes and a record of 20 + 36 = 56, the valid base
    // that each case alters in one byte, in length or both.
    source.setBmpImage(makeBitmap(4, 3, 24));
    const std::vector<uint8_t> good = written(source);
    struct Damage {
        const char* name;
        size_t offset;
        uint8_t value;
        size_t cut;  // bytes taken off the end
    };
    // Offsets 3, 7 and 11 are the top bytes of width, height and row length, so one value there
    // makes the number negative or huge. A row of 11 is one byte short of 4 * 3. For "rows cut
    // short", width 3 still fits a 12-byte row, so only the lost byte can cause the refusal. The
    // last case leaves 19 bytes, one less than a header.
    const Damage damages[] = {
        {"negative width", 3, 0x80, 0},   {"zero height", 4, 0, 0},       {"huge height", 7, 0x7f, 0},
        {"bits per pixel 16", 12, 16, 0}, {"row shorter than width", 8, 11, 0},
        {"huge row", 11, 0x40, 0},        {"alpha flag for 24 bits", 16, 1, 0},
        {"nonzero reserved", 18, 1, 0},   {"rows cut short", 0, 3, 1},    {"header cut short", 0, 4, good.size() - 19},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> data = good;
        data[d.offset] = d.value;
        data.resize(data.size() - d.cut);
        CxMemFile file(data.data(), data.size());
        LoggingObject target(PaintObjectKind::Photo, m_log);
        FOLBitmapPtr kept = makeBitmap(1, 1, 24);
        target.setBmpImage(kept);
        EXPECT_FALSE(target.readWriteImageData(file, false));
        // A refused record must leave the object as it was, so the old bitmap is compared by
        // pointer.
        EXPECT_EQ(target.m_pBmpImage, kept);
    }
}

TEST_F(Pipeline, ShapesStoreTheirBitmapOnlyWhenItCannotBeRedrawnCheaply)
{
    LoggingObject shape(PaintObjectKind::Shape, m_log);
    shape.setBmpImage(makeBitmap(2, 2, 24));
    // A plain shape writes just the empty header although it holds a bitmap, since it can be
    // redrawn. Feathering makes the redraw costly enough to store the two 6-byte rows.
    EXPECT_EQ(written(shape).size(), 20u);
    shape.setProperty(PROP_ALPHA_FEATHER, 4);
    EXPECT_EQ(written(shape).size(), 20u + 6 * 2);
}

// --- revalidating a loaded cache ---------------------------------------------------------------

TEST_F(Pipeline, ChangedFrameFileDropsTheLoadedBitmap)
{
    QTemporaryDir dir;
    const std::string frame = dir.filePath("frame.png").toStdString();
    { std::ofstream(frame) << "x"; }
    LoggingObject object(PaintObjectKind::Photo, m_log);
    object.setProperty(PROP_FRAME_FILE, frame);
    // The remembered time equals the file's, which is what marks the loaded bitmap as current.
    object.setFrameModifiedTime(fs::last_write_time(frame));
    object.setBmpImage(makeBitmap(2, 2, 24));
    object.m_bValueChanged = true;
    // With an unchanged frame file the check also takes back the change flag, so an object just
    // loaded is not rebuilt without need.
    object.checkForAlphaFrameModifiedFlag();
    EXPECT_TRUE(object.m_pBmpImage);
    EXPECT_FALSE(object.m_bValueChanged);

    // The time is moved by hand, so the test needs no waiting, and by whole seconds, so a file
    // system with coarse times still shows a difference.
    fs::last_write_time(frame, fs::last_write_time(frame) + std::chrono::seconds(5));
    object.checkForAlphaFrameModifiedFlag();
    // Dropping the bitmap and setting the flag go together: the flag asks for the rebuild, and
    // without the old bitmap the outdated frame cannot be shown.
    EXPECT_FALSE(object.m_pBmpImage);
    EXPECT_TRUE(object.m_bValueChanged);
}

} // namespace
