// A photo and a letter with a drop shadow, an outer and an inner glow, drawn as the page
// view shows them and composed as the export composes them; and the glow blocks of a
// page's side file read back in step.
#include "CCanvasData.h"
#include "CExportDetails.h"
#include "CGlowEffectRenderer.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "CShadowEffectRenderer.h"
#include "CxFile.h"
#include "FOLQImageBridge.h"
#include "support/Golden.h"
#include "support/GoldenPage.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kDPI = 150;

// Stands in for the traced outline: a letter's glyphs, any other object's bitmap rectangle.
struct RectangleOutline : COutlineRenderer {
    std::optional<QPainterPath> prepareOutlinePath(const FOLMacCMBitmap&, const CPaintObj& object, int width,
                                                   int height) const override
    {
        if (const auto* text = dynamic_cast<const CPaintText*>(&object))
            return text->glyphPath();
        QPainterPath path;
        path.addRect(0, 0, width, height);
        return path;
    }
};

void installRenderers()
{
    CEffectRenderers set;
    set.glow = std::make_shared<CGlowEffectRenderer>();
    set.shadow = std::make_shared<CShadowEffectRenderer>();
    set.outline = std::make_shared<RectangleOutline>();
    CEffectRenderers::install(set);
}

// 240 x 160, grey, red top-left quarter, yellow bar along the right edge.
QImage markedPhoto()
{
    QImage image(240, 160, QImage::Format_RGB888);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.fillRect(0, 0, 120, 80, Qt::red);
    painter.fillRect(220, 0, 20, 160, Qt::yellow);
    return image;
}

const QColor kOuter(255, 140, 0);   // orange
const QColor kInner(0, 220, 255);   // cyan

void giveEffects(CPaintObj& object, int depth, int innerSize)
{
    object.setProperty(PROP_SHADOW_DEPTH, depth);
    object.setProperty(PROP_SHADOW_SOFTNESS, 60);
    object.setProperty(PROP_SHADOW_OPACITY, 70);
    object.setProperty(PROP_SHADOW_DIRECTION, 3);
    object.setProperty(PROP_SHADOW_COLOR, QColor(Qt::black));
    object.setProperty(PROP_OUTER_GLOW_SIZE, 120);
    object.setProperty(PROP_OUTER_GLOW_SPREAD, 70);
    object.setProperty(PROP_OUTER_GLOW_COLOR, kOuter);
    object.setProperty(PROP_INNER_GLOW_SIZE, innerSize);
    object.setProperty(PROP_INNER_GLOW_SPREAD, 80);
    object.setProperty(PROP_INNER_GLOW_COLOR, kInner);
}

QRectF qrect(const FOLRect& r)
{
    return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

QImage layerImage(const FOLMacCMBitmap& bitmap)
{
    QImage image = FOLImageFromBitmap(bitmap);
    if (image.format() == QImage::Format_RGBA8888)
        image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
    return image;
}

class GlowShadowPage : public GoldenPageTest {
protected:
    void SetUp() override
    {
        setUpPage(FOLMakeRect(-300, -150, 600, 300), kDPI);
        installRenderers();

        const fs::path photoFile = fs::path(m_dir.path().toStdString()) / "photo.png";
        ASSERT_TRUE(FOLBitmapFromImage(markedPhoto())->saveImageToFile(photoFile.string(), 4, 95));
        auto photo = std::make_unique<CPaintPhoto>(FOLMakeRect(-210, -90, 180, 120));
        photo->setPhotoFileName(photoFile.string());
        giveEffects(*photo, 10, 120);
        m_objects.push_back(std::move(photo));

        auto text = std::make_unique<CPaintText>(FOLMakeRect(80, -110, 10, 10));
        text->setTextString("F");
        text->setFontSize(110);
        text->setPageDPI(kDPI);
        text->setPatternArgumentForFill(QColor(30, 60, 160));
        giveEffects(*text, 8, 40);
        m_objects.push_back(std::move(text));
    }
    void TearDown() override
    {
        CEffectRenderers::install({});
        GoldenPageTest::TearDown();
    }

    // As the page view draws the page at the zoom.
    QImage screenPicture(float zoom)
    {
        QImage image(static_cast<int>(600 * zoom), static_cast<int>(300 * zoom), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(zoom, zoom);
        painter.translate(300, 150);
        for (auto& object : m_objects)
            EXPECT_TRUE(object->Draw(painter));
        return image;
    }

    // As the compositor composes an exported object: its shadow, outer glow, the object and
    // its inner glow, each from the export rendering and the records.
    QImage exportPicture()
    {
        const std::shared_ptr<const CEffectRenderers> renderers = CEffectRenderers::current();
        QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(300, 150);
        for (auto& object : m_objects) {
            EXPECT_TRUE(object->createBitmapOfObject(true, 8)) << object->lastError();
            const CObjectRendering& r = object->exportRendering();
            if (!r.bitmap)
                continue;
            CEffectLayers layers;
            CShadowData& shadow = *object->shadowData();
            CGlowData& glow = *object->glowData();
            EXPECT_TRUE(renderers->shadow->applyShadow(shadow, layers, r.bitmap, r.position, *object, true, r.path, 0));
            glow.m_bGlowValueChanged = true;
            renderers->glow->applyGlow(glow, layers, *r.bitmap, *object, r.path, r.iBmpHeight_B4_Rotation,
                                       r.iBmpWidth_B4_Rotation, true);
            EXPECT_TRUE(layers.shadow && layers.outerGlow && layers.innerGlow);
            if (!layers.shadow || !layers.outerGlow || !layers.innerGlow)
                continue;
            painter.drawImage(qrect(renderers->shadow->getShadowRect(shadow, layers, r.position, *r.bitmap)),
                              layerImage(*layers.shadow));
            painter.drawImage(qrect(renderers->glow->getOuterGlowRect(glow, layers, r.position, *r.bitmap)),
                              layerImage(*layers.outerGlow));
            painter.drawImage(qrect(r.position), r.image.isNull() ? layerImage(*r.bitmap) : r.image);
            painter.drawImage(qrect(r.position), layerImage(*layers.innerGlow));
            object->releaseExportRendering();
        }
        return image;
    }

    std::vector<std::unique_ptr<CPaintObj>> m_objects;
};

// Points (in picture pixels, the page's top-left at 0, 0) that show each object upright, its
// glows on the right side of its edge and its shadow down and to the right.
void expectPlaced(const QImage& picture)
{
    auto at = [&](int x, int y) { return picture.pixel(x, y); };
    auto bluish = [&](int x, int y) { return qBlue(at(x, y)) > qRed(at(x, y)) + 60; };
    auto orange = [&](int x, int y) { return qRed(at(x, y)) > qBlue(at(x, y)) + 80; };
    // The photo covers (90, 60) to (270, 180): red top-left quarter, yellow bar on the right.
    EXPECT_TRUE(qRed(at(120, 80)) > 230 && qGreen(at(120, 80)) < 30 && qBlue(at(120, 80)) < 30) << "photo top-left";
    EXPECT_TRUE(qGreen(at(257, 130)) > 190 && qGreen(at(257, 130)) > qBlue(at(257, 130)) + 60)
        << "photo right bar, yellow under the inner glow";
    EXPECT_NEAR(qGray(at(250, 130)), 128, 8) << "left of the bar";
    EXPECT_NEAR(qGray(at(200, 140)), 128, 6) << "photo middle";
    EXPECT_TRUE(bluish(93, 150) && qGreen(at(93, 150)) > qRed(at(93, 150)) + 60) << "inner glow along the edge";
    EXPECT_TRUE(orange(80, 120) && orange(180, 52) && orange(280, 120)) << "outer glow round the photo";
    EXPECT_EQ(QColor(at(20, 280)), QColor(Qt::white)) << "far from everything";
    EXPECT_LT(qGray(at(273, 184)), qGray(at(87, 56)) - 30) << "shadow down-right, not up-left";
    // The letter F from (380, 40): stem on the left, bars to the right, open lower right.
    EXPECT_TRUE(bluish(408, 200)) << "F stem";
    EXPECT_TRUE(bluish(490, 96)) << "F top bar";
    EXPECT_TRUE(bluish(470, 175)) << "F middle bar";
    EXPECT_TRUE(orange(470, 155) && orange(470, 190)) << "outer glow between the bars";
    EXPECT_FALSE(bluish(490, 220)) << "F open lower right";
    EXPECT_TRUE(orange(390, 250) || orange(395, 248)) << "outer glow below the stem";
}

} // namespace

TEST_F(GlowShadowPage, ExportComposesShadowAndGlowsUpright)
{
    const QImage picture = exportPicture();
    expectPlaced(picture);
    expectGolden(picture, "glow_shadow_export.png", {24, 0.01});
}

TEST_F(GlowShadowPage, ScreenDrawsShadowAndGlowsUpright)
{
    const QImage picture = screenPicture(1.0f);
    expectPlaced(picture);
    expectGolden(picture, "glow_shadow_screen.png", {24, 0.01});
}

namespace {

// Reads a side-file record as the object it stands for, without a photo's look at its file.
class SideFileReader : public CPaintObj {
public:
    explicit SideFileReader(PaintObjectKind kind) : m_kind(kind) {}
    PaintObjectKind objectKind() const override { return m_kind; }

private:
    PaintObjectKind m_kind;
};

bool sameBitmap(const FOLBitmapPtr& a, const FOLBitmapPtr& b)
{
    if (!a || !b)
        return a == b;
    return a->isPremultiplied() == b->isPremultiplied() && FOLImageFromBitmap(*a) == FOLImageFromBitmap(*b);
}

} // namespace

TEST_F(GlowShadowPage, SideFileKeepsEveryObjectsRecordInStepWithOrWithoutGlowBitmaps)
{
    screenPicture(1.0f);  // renders both objects with their glows
    CPaintObj& photo = *m_objects[0];
    CPaintObj& text = *m_objects[1];
    ASSERT_TRUE(photo.effectLayers().innerGlow && photo.effectLayers().outerGlow && text.effectLayers().innerGlow);

    // Glows set but never drawn: no bitmap, so no glow blocks either.
    auto undrawn = std::make_unique<CPaintPhoto>(FOLMakeRect(0, 0, 50, 50));
    undrawn->setProperty(PROP_INNER_GLOW_SIZE, 30);
    // A bitmap whose glows have no output yet, and one with an inner glow only.
    auto unrendered = std::make_unique<CPaintPhoto>(FOLMakeRect(0, 0, 50, 50));
    unrendered->setBmpImage(std::make_shared<FOLMacCMBitmap>(*photo.m_pBmpImage));
    unrendered->setProperty(PROP_INNER_GLOW_SIZE, 30);
    unrendered->setProperty(PROP_OUTER_GLOW_SIZE, 30);
    auto innerOnly = std::make_unique<CPaintPhoto>(FOLMakeRect(0, 0, 50, 50));
    innerOnly->setBmpImage(text.m_pBmpImage);
    innerOnly->setProperty(PROP_INNER_GLOW_SIZE, 30);
    innerOnly->effectLayers().innerGlow = text.effectLayers().innerGlow;
    // A plain object last: it must still find its own record.
    auto plain = std::make_unique<CPaintPhoto>(FOLMakeRect(0, 0, 50, 50));
    plain->setBmpImage(photo.effectLayers().outerGlow);

    const std::vector<CPaintObj*> page = {&photo, undrawn.get(), unrendered.get(), &text, innerOnly.get(), plain.get()};
    CxMemFile out;
    for (CPaintObj* object : page)
        ASSERT_TRUE(object->readWriteImageData(out, true));
    std::vector<uint8_t> data = out.TakeBuffer();

    CxMemFile in(data.data(), data.size());
    for (size_t i = 0; i < page.size(); ++i) {
        SCOPED_TRACE(i);
        const CPaintObj& source = *page[i];
        auto target = std::make_unique<SideFileReader>(source.objectKind());
        // The page file gave the object its glow values before its side-file record is read.
        for (PaintPropertyId id : {PROP_INNER_GLOW_SIZE, PROP_OUTER_GLOW_SIZE})
            if (source.getIntPropertyValue(id))
                target->setProperty(id, source.getIntPropertyValue(id));
        ASSERT_TRUE(target->readWriteImageData(in, false));
        EXPECT_TRUE(sameBitmap(target->m_pBmpImage, source.m_pBmpImage));
        EXPECT_TRUE(sameBitmap(target->effectLayers().innerGlow, source.m_pBmpImage ? source.effectLayers().innerGlow
                                                                                    : nullptr));
        EXPECT_TRUE(sameBitmap(target->effectLayers().outerGlow, source.m_pBmpImage ? source.effectLayers().outerGlow
                                                                                    : nullptr));
    }
    EXPECT_EQ(in.Remaining(), 0);
}
