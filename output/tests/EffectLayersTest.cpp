// The order the full composition draws an object's effects in, with stand-in renderers
// whose layers are plain coloured rectangles: shadow and outer glow under the object, the
// inner glow and the outline over it, and a framed object at full opacity.
#include "support/OutputFixtures.h"

#include "CDefaultEffectRenderers.h"
#include "CEffectRenderers.h"
#include "CPaintText.h"
#include "../../Paint Module/tests/support/Golden.h"

namespace {

// Composes one small page and probes single pixels, whose colour tells which layer ended up on top
// there. The composition draws through one shared set of renderers, so the EffectLayers fixture
// copies the set in force, installs one that paints plain rectangles and puts the copy back when
// the test ends. The probed points lie where the layers' edges part. The second half composes a
// richer page under the ShippedRenderersTest fixture instead, probes its first photo and compares
// the whole picture with a stored one.
FOLBitmapPtr filled(int w, int h, const QColor& colour)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    // Relabels the bytes as they are, without converting them; the flag set on the bitmap
    // afterwards is what says the colours are already multiplied by their alpha.
    image.reinterpretAsFormat(QImage::Format_RGBA8888);
    FOLBitmapPtr bitmap = FOLBitmapFromImage(image);
    bitmap->setPremultiplied(true);
    return bitmap;
}

FOLRect grown(const FOLRect& r, float by)
{
    // The corner moves out by the margin and each side gains it twice, so the centre stays: (50,
    // 50, 100, 100) grown by 5 is (45, 45, 110, 110).
    return FOLMakeRect(r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by);
}

struct RectOutline : COutlineRenderer {
    std::optional<QPainterPath> prepareOutlinePath(const FOLMacCMBitmap&, const CPaintObj&, int width,
                                                   int height) const override
    {
        // Spans the given size from (0, 0) whatever the bitmap's alpha holds, so the stroke's
        // place can be worked out by hand.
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
        // Moved by 10 both ways and not enlarged: the shadow of a photo at (50, 50, 100, 100) ends
        // at 160, leaving a black strip beyond the glow, which ends at 155.
        return FOLMakeRect(position.origin.x + 10, position.origin.y + 10, position.size.width, position.size.height);
    }
};

// The outer glow a magenta rectangle 5 pixels larger, the inner glow a yellow middle.
struct PlainGlow : CGlowRenderer {
    void applyGlow(CGlowData& record, CEffectLayers& layers, const FOLMacCMBitmap& bitmap, const CPaintObj&,
                   const std::optional<QPainterPath>&, int, int, bool) const override
    {
        // Ten more in each direction is 5 a side, the margin getOuterGlowRect grows the position
        // by; change the two together, or bitmap and rectangle no longer agree in size.
        layers.outerGlow = filled(bitmap.pixelsWide() + 10, bitmap.pixelsHigh() + 10, Qt::magenta);
        QImage inner(bitmap.pixelsWide(), bitmap.pixelsHigh(), QImage::Format_RGBA8888);
        inner.fill(Qt::transparent);
        // The middle half each way: for 100 pixels, 25 to 74. The photo's own colour stays visible
        // around it, which the probe at (70, 100) needs.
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
    // Leaves the bitmap as it is, so a photo that came out faded would owe it to the composition's
    // drawing.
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
        // A copy of the set and not the pointer, so it still holds the earlier renderers after
        // install.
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
        // Put back before the base fixture ends, the reverse of SetUp's order, so that later tests
        // in the process do not draw with the rectangles.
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
    // Half opacity together with the frame below is the case under test: were it applied, the
    // layers beneath would tint the green at (70, 100) by far more than the tolerance of 30.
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
        // In output pixels, here the same as page pixels since both are at 100 DPI. At x = 46 the
        // glow, from 45, is clear of the outline, from 47.5; at x = 51 the outline, up to 54.5,
        // covers the photo.
        QPoint at;
        QColor colour;
    } points[] = {
        // The inner outline, 2 + 5 wide on the edge moved in by 1, reaches 2.5 beyond it.
        {"outer glow beside the photo", {46, 100}, Qt::magenta},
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

namespace {

// The shipped renderers on one page: a photo with a shadow, an outer glow and a centre
// outline, a photo with an inner outline, and a letter with an outer outline;
// looked at, and checked where a turn, a mirror or a lost layer would show.
class ShippedRenderers : public ShippedRenderersTest {};

TEST_F(ShippedRenderers, EffectsComposeUprightAtExportScale)
{
    auto canvas = page(600, 300, 100, QColor(245, 245, 245));
    QImage marked(120, 80, QImage::Format_RGB888);  // grey, red top-left quarter
    marked.fill(QColor(128, 128, 128));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            marked.setPixelColor(x, y, Qt::red);
    const std::string file = picture(marked, "marked.png");
    std::vector<std::unique_ptr<CPaintObj>> objects;
    // Positions count from the page's centre, so this photo covers (40, 40) to (190, 140) from the
    // top-left corner, and its red quarter ends at (115, 90).
    auto first = photo(FOLMakeRect(-260, -110, 150, 100), file);
    first->setProperty(PROP_SHADOW_DEPTH, 12);
    first->setProperty(PROP_OUTER_GLOW_SIZE, 8);
    first->setProperty(PROP_CENTER_OUTLINE_SIZE, 4);
    first->setPatternArgumentForOutline(PROP_CENTER_OUTLINE, QColor(Qt::blue));
    objects.push_back(std::move(first));
    auto turned = photo(FOLMakeRect(-40, -100, 150, 100), file);
    turned->setProperty(PROP_INNER_OUTLINE_SIZE, 5);
    turned->setPatternArgumentForOutline(PROP_INNER_OUTLINE, QColor(Qt::darkGreen));
    objects.push_back(std::move(turned));
    auto letter = std::make_unique<CPaintText>(FOLMakeRect(150, -120, 10, 10));
    letter->setTextString("F");
    letter->setFontSize(90);
    letter->setPageDPI(100);
    letter->setProperty(PROP_OUTER_OUTLINE_SIZE, 4);
    letter->setPatternArgumentForOutline(PROP_OUTER_OUTLINE, QColor(Qt::black));
    objects.push_back(std::move(letter));

    const QImage image = composed(objects, *canvas, 150);
    ASSERT_EQ(image.size(), QSize(900, 450));
    auto at = [&](float x, float y) { return image.pixel(int(x * 1.5f), int(y * 1.5f)); };  // page pixels from top-left
    EXPECT_TRUE(nearColour(at(60, 60), Qt::red, 40)) << "first photo's red corner top-left";
    EXPECT_TRUE(nearColour(at(150, 110), QColor(128, 128, 128), 40)) << "first photo's lower right grey";
    EXPECT_LT(qGray(at(196, 146)), 100) << "its shadow below right";
    EXPECT_TRUE(nearColour(at(30, 146), QColor(245, 245, 245), 10)) << "no shadow below left";
    // The second photo and the letter have no probes of their own; only this comparison covers
    // them.
    expectGolden(image, "shipped_effects_export.png", {24, 0.01});
}

} // namespace
