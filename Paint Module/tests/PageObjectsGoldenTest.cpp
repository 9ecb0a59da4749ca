// A page holding one of every placed object, rendered as the page view shows it and as the
// export renders it: both are compared with pictures that were looked at, and checked at
// points that show each object upright, unmirrored and in its place.
#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CExportDetails.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "FOLQImageBridge.h"
#include "support/Golden.h"
#include "support/GoldenPage.h"
#include "support/GuiApplication.h"
#include "support/PagePicture.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kDPI = 150;

// 120 x 120 with alpha: a green "L" (stem on the left, foot at the bottom) on nothing.
QImage clipArt()
{
    QImage image(120, 120, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if ((x < 30) || (y >= 90))
                image.setPixelColor(x, y, QColor(0, 160, 0, 255));
    return image;
}

// A placeholder: a horizontal ramp, dark on the left.
QImage placeholder()
{
    QImage image(300, 100, QImage::Format_RGB888);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / 299, x * 255 / 299, 255));
    return image;
}

class PageObjects : public GoldenPageTest {
protected:
    void SetUp() override
    {
        const CHeadlessApplicationContext::Options options = setUpPage(FOLMakeRect(-300, -200, 600, 400), kDPI);
        buildPage(options.applicationFolder);
    }

    std::string save(const QImage& image, const std::string& path, uint32_t format)
    {
        auto bitmap = FOLBitmapFromImage(image);
        EXPECT_TRUE(bitmap && bitmap->saveImageToFile(path, format, 95));
        return path;
    }

    void buildPage(const fs::path& app)
    {
        const fs::path root = m_dir.path().toStdString();
        // The photo is turned a quarter before its crop, then cut to its middle.
        auto photo = std::make_unique<CPaintPhoto>(FOLMakeRect(-280, -180, 120, 176));
        photo->setPhotoFileName(save(MarkedPhoto(), (root / "photo.png").string(), 4));
        photo->m_iShape = 1;
        photo->m_iRotateAngelB4Crop = 90;
        photo->m_rcShapeRect = FOLMakeRect(10, 10, 150, 220);
        m_objects.push_back(std::move(photo));

        auto clip = std::make_unique<CPaintPhoto>(FOLMakeRect(-120, -180, 120, 120));
        clip->setPhotoFileName(save(clipArt(), (root / "clip.png").string(), 4));
        clip->m_nPaintImg = 1;
        clip->m_bIsClipArt = true;
        clip->m_iFlipH = true;
        m_objects.push_back(std::move(clip));

        const std::string dummy = g_CommonInterface().Get_H_Dummy_Path();
        save(placeholder(), dummy, 3);
        auto held = std::make_unique<CPaintPhoto>(FOLMakeRect(40, -180, 100, 100));
        held->setPhotoFileName(dummy);
        held->imageDataSerialization();
        m_objects.push_back(std::move(held));

        auto text = std::make_unique<CPaintText>(FOLMakeRect(-280, 10, 10, 10));
        text->setTextString("F");
        text->setFontSize(60);
        text->setPageDPI(kDPI);
        text->setPatternTypeForFill(FILL_TYPE_GRADIENT);
        text->setPatternArgumentForFill(GRADIENT_HORIZONTAL, QColor(Qt::red), QColor(Qt::blue), BRUSH_MODE_NORMAL, 0,
                                        0);
        m_objects.push_back(std::move(text));

        auto block = std::make_unique<CPaintMultiLineText>(FOLMakeRect(-100, 20, 220, 160));
        block->setTextString("Page objects\nupright");
        block->setFontSize(14);
        block->setTextAllignment(CPaintMultiLineText::kAlignLeft);
        block->setTextColor(QColor(0, 0, 128));
        m_objects.push_back(std::move(block));

        auto line = std::make_unique<CPaintLine>(FOLMakeRect(170, 20, 110, 160));
        line->setProperty(PROP_LINE_SIZE, 4);
        m_objects.push_back(std::move(line));
    }

    // As the page view draws at the given zoom.
    QImage screenPicture(float zoom) { return PageViewPicture(m_objects, 600, 400, zoom); }

    // As the export composes the page: each object's export rendering in its place; lines
    // and text blocks draw themselves at the page's resolution.
    QImage exportPicture()
    {
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(300, 200);
        for (auto& object : m_objects) {
            if (auto* block = dynamic_cast<CPaintMultiLineText*>(object.get())) {
                EXPECT_TRUE(block->Burn(painter, 8, kDPI));
            } else if (object->objectKind() == PaintObjectKind::Line) {
                EXPECT_TRUE(object->Burn(painter, 8));
            } else {
                EXPECT_TRUE(object->createBitmapOfObject(true, 8)) << object->lastError();
                const CObjectRendering& r = object->exportRendering();
                EXPECT_TRUE(r.bitmap);
                if (!r.bitmap)
                    continue;
                // Text keeps no platform image of its bitmap; its colours carry its alpha.
                QImage image = r.image;
                if (image.isNull()) {
                    image = FOLImageFromBitmap(*r.bitmap);
                    if (r.bitmap->isPremultiplied())
                        image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
                }
                painter.drawImage(QRectF(r.position.origin.x, r.position.origin.y, r.position.size.width,
                                         r.position.size.height),
                                  image);
            }
        }
        return image;
    }

    std::vector<std::unique_ptr<CPaintObj>> m_objects;
};

// The points (in export pixels) that show each object upright and in place.
void expectUpright(const QImage& picture, float scale)
{
    auto at = [&](int x, int y) { return picture.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
    // Photo at (20, 20) 120 x 176 in page pixels from the top-left: turned a quarter
    // clockwise, the red quarter lies top-right, the yellow bar along the bottom, the blue
    // bar along the left.
    EXPECT_TRUE(NearColour(at(110, 60), Qt::red)) << "photo turned";
    EXPECT_TRUE(NearColour(at(80, 192), Qt::yellow)) << "photo bottom";
    EXPECT_TRUE(NearColour(at(23, 150), Qt::blue)) << "photo left";
    EXPECT_TRUE(NearColour(at(60, 150), QColor(128, 128, 128))) << "photo middle";
    // Clip-art at (180, 20), mirrored: the L's stem on the right, its foot at the bottom,
    // the page showing through its empty corner.
    EXPECT_TRUE(NearColour(at(285, 40), QColor(0, 160, 0))) << "clip-art stem";
    EXPECT_TRUE(NearColour(at(200, 130), QColor(0, 160, 0))) << "clip-art foot";
    EXPECT_TRUE(NearColour(at(200, 40), Qt::white)) << "clip-art transparent";
    // Placeholder at (340, 20) 100 x 100: the middle third of the ramp, dark on the left.
    EXPECT_LT(qRed(at(345, 70)), qRed(at(435, 70)) - 40) << "placeholder ramp";
    EXPECT_TRUE(NearColour(at(390, 70), QColor(128, 128, 255), 30)) << "placeholder centre";
    // Line from (470, 220) to (580, 380): on it near both ends, off it in the corners.
    EXPECT_TRUE(NearColour(at(480, 235), Qt::black, 80)) << "line start";
    EXPECT_TRUE(NearColour(at(570, 365), Qt::black, 80)) << "line end";
    EXPECT_TRUE(NearColour(at(570, 230), Qt::white)) << "line off";
    // The letter F at (20, 210), its gradient running from red at the top to blue at the
    // bottom: its stem runs down the left, its top bar to the right, its lower right is
    // empty.
    EXPECT_FALSE(NearColour(at(35, 300), Qt::white)) << "F stem";
    EXPECT_GT(qRed(at(85, 240)), qBlue(at(85, 240)) + 60) << "F top bar, red";
    EXPECT_GT(qBlue(at(35, 318)), qRed(at(35, 318)) + 60) << "F stem foot, blue";
    EXPECT_TRUE(NearColour(at(85, 320), Qt::white)) << "F open lower right";
    EXPECT_TRUE(NearColour(at(130, 300), Qt::white)) << "right of F";
    // The text block from (200, 220), navy, left aligned: ink near its left edge at the top.
    bool ink = false;
    for (int x = 200; x < 215 && !ink; ++x)
        for (int y = 225; y < 250 && !ink; ++y)
            ink = NearColour(at(x, y), QColor(0, 0, 128), 60);
    EXPECT_TRUE(ink) << "text block";
}

} // namespace

TEST_F(PageObjects, ExportShowsEveryObjectUprightAndMatchesItsPicture)
{
    const QImage picture = exportPicture();
    expectUpright(picture, 1.0f);
    expectGolden(picture, "page_objects_export.png", {24, 0.01});
}

TEST_F(PageObjects, ScreenShowsTheSamePageAtHalfSize)
{
    const QImage picture = screenPicture(0.5f);
    expectUpright(picture, 0.5f);
    expectGolden(picture, "page_objects_screen.png", {24, 0.01});
}
