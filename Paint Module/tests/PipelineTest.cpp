#include "CEffectRenderers.h"
#include "CHeadlessApplicationContext.h"
#include "support/TestContext.h"
#include "CCommonInterfacePage.h"
#include "CPaintObj.h"
#include "CxFile.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;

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
    Log& log;
    FOLRect shadowRect = FOLMakeRect(-10, -10, 5, 5);

    static std::string w(const FOLMacCMBitmap& b) { return std::to_string(b.pixelsWide()); }
    static FOLBitmapPtr wider(const FOLMacCMBitmap& b) { return makeBitmap(b.pixelsWide() + 1, b.pixelsHigh(), 32); }

    FOLBitmapPtr processAlpha(CAlphaData& r, const FOLBitmapPtr& b, bool e) const override
    {
        log.push_back("mask w" + w(*b) + " photo" + std::to_string(r.m_bIsForPhoto) + " e" + std::to_string(e));
        return wider(*b);
    }
    void applyOpacity(const CAlphaData& r, FOLBitmapPtr& b, bool premultiplied) const override
    {
        log.push_back("opacity " + std::to_string(r.m_iOpacity) + " pm" + std::to_string(premultiplied));
    }
    FOLBitmapPtr applyBlurSharp(const CBlurSharpData& r, const FOLBitmapPtr& b, bool e) const override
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
        position.size.width += 1;
        return wider(*b);
    }
    FOLBitmapPtr applyRotationForText(const CRotationData&, const FOLBitmapPtr& b, FOLRect&,
                                      const FOLRect&) const override
    {
        log.push_back("rotateText w" + w(*b));
        return wider(*b);
    }
    std::optional<QPainterPath> prepareOutlinePath(const FOLMacCMBitmap& b, const CPaintObj&, int width,
                                                   int height) const override
    {
        log.push_back("outline " + std::to_string(width) + "x" + std::to_string(height));
        QPainterPath path;
        path.addRect(0, 0, width, height);
        return path;
    }
    void applyGlow(CGlowData& r, CEffectLayers& layers, const FOLMacCMBitmap& b, const CPaintObj&, int h, int wd,
                   bool e) const override
    {
        log.push_back("glow " + std::to_string(wd) + "x" + std::to_string(h));
        r.m_bGlowValueChanged = false;
    }
    FOLRect getOuterGlowRect(const CGlowData&, const CEffectLayers&, const FOLRect& p,
                             const FOLMacCMBitmap&) const override
    {
        return FOLMakeRect(p.origin.x - 4, p.origin.y - 4, p.size.width + 8, p.size.height + 8);
    }
    bool readWriteImageData(CGlowData&, CEffectLayers&, CxFile& file, bool bStore) const override
    {
        uint8_t tag = 0x47;
        return bStore ? file.WriteExact(&tag, 1) : file.ReadExact(&tag, 1) && tag == 0x47;
    }
    bool applyShadow(CShadowData& r, CEffectLayers& layers, const FOLBitmapPtr& b, const FOLRect&, const CPaintObj&,
                     bool drawImage, const std::optional<QPainterPath>&, int rotation) const override
    {
        log.push_back("shadow draw" + std::to_string(drawImage) + " rot" + std::to_string(rotation));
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
    LoggingObject(PaintObjectKind kind, Log& log, int bpp = 24)
        : CPaintObj(FOLMakeRect(0, 0, 100, 50)), m_kind(kind), m_log(log), m_bpp(bpp) {}
    PaintObjectKind objectKind() const override { return m_kind; }
    bool getBitmap(bool bExport, int iMapMode) override
    {
        m_log.push_back("getBitmap e" + std::to_string(bExport) + " m" + std::to_string(iMapMode));
        if (m_fail)
            return false;
        if (!m_answerWithoutBitmap) {
            FOLBitmapPtr bitmap = makeBitmap(10, 8, m_bpp);
            bitmap->bitmapData()[0] = 200;  // marks the first pixel of the first row
            setBmpImage(bitmap);
        }
        return true;
    }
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
        CEffectRenderers::install({});
        CApplicationContext::setShared(nullptr);
    }
    Log m_log;
    std::shared_ptr<LoggingRenderers> m_renderers;
};

// --- the order of the rebuild ------------------------------------------------------------

struct RebuildCase {
    const char* name;
    PaintObjectKind kind;
    bool bExport;
    void (*setup)(CPaintObj&);
    Log expected;
};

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
             o.setProperty(PROP_ALPHA_OPACITY, 50);
             o.setProperty(PROP_CENTER_OUTLINE_SIZE, 3);
             o.setProperty(PROP_OUTER_GLOW_SIZE, 4);
         },
         {"getBitmap e0 m3", "mask w10 photo0 e0", "outline 11x8"}},
        {"flipped transparent text", PaintObjectKind::Text, false,
         [](CPaintObj& o) {
             o.setProperty(PROP_ALPHA_OPACITY, 60);
             o.setProperty(PROP_ROTATION_ANGLE, 15);
             o.m_iFlipH = true;
             o.m_iFlipV = true;
         },
         {"getBitmap e0 m3", "mask w10 photo1 e0", "opacity 60 pm0", "flipTextH", "flipTextV", "rotateText w11"}},
        {"shape with skew: text-outline flag", PaintObjectKind::Shape, false,
         [](CPaintObj& o) {
             o.setProperty(PROP_INNER_OUTLINE_SIZE, 2);
             o.setProperty(PROP_SKEW_DELTA_Y, 5);
         },
         {"getBitmap e0 m3", "outline 10x8", "skew w10 path1 t1 p0"}},
    };
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        LoggingObject object(c.kind, m_log);
        c.setup(object);
        m_log.clear();
        ASSERT_TRUE(object.createBitmapOfObject(c.bExport, 3));
        EXPECT_EQ(m_log, c.expected);
        ASSERT_TRUE(object.m_pBmpImage);
        EXPECT_EQ(object.iImageBPP, 24);
        EXPECT_FALSE(object.m_pBmpCanvasImage);
    }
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
    EXPECT_EQ(m_log, (Log{"getBitmap e0 m8", "blur w10 e0"}));
    EXPECT_EQ(object.m_pBmpImage->pixelsWide(), 11);
}

TEST_F(Pipeline, AFailedBitmapReachesTheCallerOnBothPaths)
{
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

TEST_F(Pipeline, FlipsMirrorTheBitmapUnlessAPhotoTurnsBeforeCrop)
{
    struct TurnedPhoto : LoggingObject {
        using LoggingObject::LoggingObject;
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
        EXPECT_EQ(row[0], turned ? 200 : 0);
        EXPECT_EQ(row[9 * 3], turned ? 0 : 200);
    }
}

// --- screen drawing ----------------------------------------------------------------------

TEST_F(Pipeline, BurnDrawsAnObjectWithoutEffectsIntoItsPositionFromItsOwnBitmap)
{
    class RedObject : public CPaintObj {
    public:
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
    painter.end();
    EXPECT_EQ(object.m_pBmpCanvasImage, object.m_pBmpImage);
    EXPECT_EQ(page.pixelColor(3, 4), QColor(255, 0, 0));
    EXPECT_EQ(page.pixelColor(1, 4), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(3, 6), QColor(Qt::white));
}

TEST_F(Pipeline, BurnAnswersNoAndDrawsNothingWithoutABitmap)
{
    LoggingObject object(PaintObjectKind::Shape, m_log);
    object.m_fail = true;
    QImage page(10, 10, QImage::Format_RGBA8888);
    page.fill(Qt::white);
    QPainter painter(&page);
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
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "shadow draw1 rot20"), m_log.end());
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "shadow draw0 rot0"), m_log.end());
    ASSERT_TRUE(plain.effectLayers().shadow);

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
        void applyGlow(CGlowData& r, CEffectLayers& layers, const FOLMacCMBitmap&, const CPaintObj&, int, int,
                       bool) const override
        {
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
    auto alphaAt = [&](int x, int y) { return layer.bitmapData()[y * layer.bytesPerRow() + 4 * x + 3]; };
    EXPECT_EQ(alphaAt(31, 31), 255);  // full opacity: a frame makes the factor 1.0
    EXPECT_EQ(alphaAt(30, 31), 0);
    EXPECT_EQ(alphaAt(31, 30), 0);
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
            std::fill(b->bitmapData(), b->bitmapData() + b->dataSize(), 200);
            setBmpImage(b);
            return true;
        }
    } object;
    object.setProperty(PROP_ALPHA_OPACITY, 50);
    CEffectRenderers none;
    CEffectRenderers::install(none);
    ASSERT_TRUE(object.createBitmapOfObject(false, 8));
    EXPECT_TRUE(object.isBmpPremultiplied());
    EXPECT_EQ(object.m_pBmpImage->bitmapData()[0], 200 * 200 / 255);
    CEffectRenderers onlyMask;
    onlyMask.mask = m_renderers;
    CEffectRenderers::install(onlyMask);
    m_log.clear();
    ASSERT_TRUE(object.constructLayeredCanvasBitmapOfObject(false, 8));
    ASSERT_TRUE(object.constructLayeredCanvasBitmapOfObject(false, 8));
    EXPECT_EQ(m_log, (Log{"opacity 50 pm1", "opacity 50 pm1"}));
    EXPECT_NE(object.m_pBmpCanvasImage, object.m_pBmpImage);
    EXPECT_EQ(object.m_pBmpCanvasImage->bitmapData()[0], 200 * 200 / 255) << "premultiplied twice";
}

// --- premultiplication -------------------------------------------------------------------

TEST_F(Pipeline, PreMultiplyStepsByTheStrideAndRunsOnce)
{
    LoggingObject object(PaintObjectKind::Shape, m_log);
    FOLBitmapPtr b = makeBitmap(3, 2, 32, 4);
    for (int y = 0; y < 2; ++y) {
        uint8_t* row = b->bitmapData() + y * b->bytesPerRow();
        for (int x = 0; x < 3; ++x) {
            row[4 * x] = 200, row[4 * x + 1] = 100, row[4 * x + 2] = 51, row[4 * x + 3] = 128;
        }
        std::fill(row + 12, row + 16, 0xEE);
    }
    object.setBmpImage(b);
    object.preMultiply();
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

    FOLBitmapPtr rgb = makeBitmap(2, 2, 24);
    rgb->bitmapData()[0] = 77;
    object.setBmpImage(rgb);
    object.preMultiply();
    EXPECT_EQ(rgb->bitmapData()[0], 77);
}

// --- paint rectangle and redraw ------------------------------------------------------------

TEST_F(Pipeline, PaintRectGrowsForOutlinesShadowAndGlow)
{
    struct Case {
        const char* name;
        void (*setup)(CPaintObj&);
        FOLRect expected;
    };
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
             o.effectLayers().shadow = makeBitmap(2, 2, 32);
         },
         FOLMakeRect(-10, -10, 110, 60)},
        {"outer glow and centre 6", [](CPaintObj& o) {
             o.setProperty(PROP_OUTER_GLOW_SIZE, 3);
             o.setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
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
    CApplicationContext::setShared(&context);
    context.setZoomScale(2.0f);
    LoggingObject object(PaintObjectKind::Shape, m_log);
    object.setProperty(PROP_CENTER_OUTLINE_SIZE, 6);  // paint rect (-5, -5, 110, 60)

    CCommonInterfacePage::InvalObj(&object);
    context.setViewActive(true);
    context.setSelected(&object, true);
    CCommonInterfacePage::InvalObj(&object);
    const std::vector<FOLRect> rects = context.invalidatedRects();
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
    FOLBitmapPtr b = makeBitmap(3, 2, 32, 4);
    for (size_t i = 0; i < b->dataSize(); ++i)
        b->bitmapData()[i] = static_cast<uint8_t>(i * 7);
    source.setBmpImage(b);
    source.setProperty(PROP_OUTER_GLOW_SIZE, 2);
    std::vector<uint8_t> data = written(source);
    ASSERT_EQ(data.size(), 20u + 16 * 2 + 1);  // header, rows, the glow renderer's byte
    EXPECT_EQ(data[0], 3);
    EXPECT_EQ(data[8], 16);
    EXPECT_EQ(data[12], 32);
    EXPECT_EQ(data[16], 1);
    // A second object's empty record follows directly.
    const std::vector<uint8_t> second = written(empty);
    data.insert(data.end(), second.begin(), second.end());

    CxMemFile file(data.data(), data.size());
    LoggingObject target(PaintObjectKind::Photo, m_log);
    target.setProperty(PROP_OUTER_GLOW_SIZE, 2);
    target.setProperty(PROP_INNER_OUTLINE_SIZE, 1);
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
    ASSERT_TRUE(next.readWriteImageData(file, false));
    EXPECT_EQ(next.m_pBmpImage, kept) << "a record of width 0 leaves the cache alone";
    EXPECT_EQ(file.Remaining(), 0);
}

TEST_F(Pipeline, DamagedSideFileRecordsAreRefused)
{
    LoggingObject source(PaintObjectKind::Photo, m_log);
    source.setBmpImage(makeBitmap(4, 3, 24));
    const std::vector<uint8_t> good = written(source);
    struct Damage {
        const char* name;
        size_t offset;
        uint8_t value;
        size_t cut;  // bytes taken off the end
    };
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
        EXPECT_EQ(target.m_pBmpImage, kept);
    }
}

TEST_F(Pipeline, ShapesStoreTheirBitmapOnlyWhenItCannotBeRedrawnCheaply)
{
    LoggingObject shape(PaintObjectKind::Shape, m_log);
    shape.setBmpImage(makeBitmap(2, 2, 24));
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
    object.setFrameModifiedTime(fs::last_write_time(frame));
    object.setBmpImage(makeBitmap(2, 2, 24));
    object.m_bValueChanged = true;
    object.checkForAlphaFrameModifiedFlag();
    EXPECT_TRUE(object.m_pBmpImage);
    EXPECT_FALSE(object.m_bValueChanged);

    fs::last_write_time(frame, fs::last_write_time(frame) + std::chrono::seconds(5));
    object.checkForAlphaFrameModifiedFlag();
    EXPECT_FALSE(object.m_pBmpImage);
    EXPECT_TRUE(object.m_bValueChanged);
}

} // namespace
