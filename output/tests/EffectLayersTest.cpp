// The order the full composition draws an object's effects in, with stand-in renderers
// whose layers are plain coloured rectangles: shadow and outer glow under the object, the
// inner glow and the outline over it, and a framed object at full opacity.
#include "support/OutputFixtures.h"

#include "CEffectRenderers.h"

namespace {

FOLBitmapPtr filled(int w, int h, const QColor& colour)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    image.reinterpretAsFormat(QImage::Format_RGBA8888);
    FOLBitmapPtr bitmap = FOLBitmapFromImage(image);
    bitmap->setPremultiplied(true);
    return bitmap;
}

FOLRect grown(const FOLRect& r, float by)
{
    return FOLMakeRect(r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by);
}

struct RectOutline : COutlineRenderer {
    std::optional<QPainterPath> prepareOutlinePath(const FOLMacCMBitmap&, const CPaintObj&, int width,
                                                   int height) const override
    {
        QPainterPath path;
        path.addRect(0, 0, width, height);
        return path;
    }
};

struct BlackShadow : CShadowRenderer {
    bool applyShadow(CShadowData& record, CEffectLayers& layers, const FOLBitmapPtr& bitmap, const FOLRect&,
                     const CPaintObj&, bool, const std::optional<QPainterPath>&, int) const override
    {
        layers.shadow = filled(bitmap->pixelsWide(), bitmap->pixelsHigh(), Qt::black);
        record.m_bShadowValueChanged = false;
        return true;
    }
    FOLRect getShadowRect(const CShadowData&, const CEffectLayers&, const FOLRect& position,
                          const FOLMacCMBitmap&) const override
    {
        return FOLMakeRect(position.origin.x + 10, position.origin.y + 10, position.size.width, position.size.height);
    }
};

// The outer glow a magenta rectangle 5 pixels larger, the inner glow a yellow middle.
struct PlainGlow : CGlowRenderer {
    void applyGlow(CGlowData& record, CEffectLayers& layers, const FOLMacCMBitmap& bitmap, const CPaintObj&, int,
                   int, bool) const override
    {
        layers.outerGlow = filled(bitmap.pixelsWide() + 10, bitmap.pixelsHigh() + 10, Qt::magenta);
        QImage inner(bitmap.pixelsWide(), bitmap.pixelsHigh(), QImage::Format_RGBA8888);
        inner.fill(Qt::transparent);
        for (int y = inner.height() / 4; y < inner.height() * 3 / 4; ++y)
            for (int x = inner.width() / 4; x < inner.width() * 3 / 4; ++x)
                inner.setPixelColor(x, y, Qt::yellow);
        layers.innerGlow = FOLBitmapFromImage(inner);
        layers.innerGlow->setPremultiplied(true);
        record.m_bGlowValueChanged = false;
    }
    FOLRect getOuterGlowRect(const CGlowData&, const CEffectLayers&, const FOLRect& position,
                             const FOLMacCMBitmap&) const override
    {
        return grown(position, 5);
    }
};

struct KeepMask : CMaskRenderer {
    FOLBitmapPtr processAlpha(CAlphaData&, const FOLBitmapPtr&, bool) const override { return nullptr; }
    void applyOpacity(const CAlphaData&, FOLBitmapPtr&) const override {}
};

struct KeepFrame : CFrameRenderer {
    FOLBitmapPtr applyFrame(CPaintFrameData&, const FOLBitmapPtr&, bool) const override { return nullptr; }
};

class EffectLayers : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        m_before = *CEffectRenderers::current();
        CEffectRenderers set;
        set.outline = std::make_shared<RectOutline>();
        set.shadow = std::make_shared<BlackShadow>();
        set.glow = std::make_shared<PlainGlow>();
        set.mask = std::make_shared<KeepMask>();
        set.frame = std::make_shared<KeepFrame>();
        CEffectRenderers::install(set);
    }
    void TearDown() override
    {
        CEffectRenderers::install(m_before);
        OutputTest::TearDown();
    }
    CEffectRenderers m_before;
};

TEST_F(EffectLayers, ShadowAndOuterGlowUnderTheObjectInnerGlowAndOutlineOver)
{
    auto canvas = page(200, 200, 100, Qt::white);
    auto p = photo(FOLMakeRect(-50, -50, 100, 100), solidPicture(Qt::green, "green.png", 100, 100));
    p->setProperty(PROP_SHADOW_DEPTH, 5);
    p->setProperty(PROP_OUTER_GLOW_SIZE, 5);
    p->setProperty(PROP_INNER_GLOW_SIZE, 5);
    p->setProperty(PROP_ALPHA_OPACITY, 50);
    p->setProperty(PROP_FRAME_FILE, solidPicture(Qt::white, "frame.png"));
    p->setProperty(PROP_INNER_OUTLINE_SIZE, 2);
    p->setPatternArgumentForOutline(PROP_INNER_OUTLINE, QColor(Qt::blue));
    std::vector<std::unique_ptr<CPaintObj>> objects;
    objects.push_back(std::move(p));

    const QImage image = composed(objects, *canvas, 100);
    ASSERT_FALSE(image.isNull());
    // The photo covers (50, 50) to (150, 150) of the output.
    const struct {
        const char* what;
        QPoint at;
        QColor colour;
    } points[] = {
        {"outer glow beside the photo", {47, 100}, Qt::magenta},
        {"shadow beyond the glow", {158, 158}, Qt::black},
        {"photo at full opacity under a frame", {70, 100}, Qt::green},
        {"inner glow over the photo", {100, 100}, Qt::yellow},
        {"inner outline over the photo's edge", {51, 100}, Qt::blue},
        {"page", {20, 20}, Qt::white},
    };
    for (const auto& p : points)
        EXPECT_TRUE(nearColour(image.pixel(p.at), p.colour, 30))
            << p.what << ": " << QColor(image.pixel(p.at)).name().toStdString();
}

} // namespace
