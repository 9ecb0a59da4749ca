// The blur and sharpen renderer: the blur's radius on screen and on export, the sharpening
// strength, what each does to colours and alpha, and the blur keeping its size between the
// page view's working bitmaps and the export's own.
#include "CBlurSharpData.h"
#include "CBlurSharpEffectRenderer.h"
#include "CEffectSourceImage.h"
#include "CDefaultEffectRenderers.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"
#include "GBlur.h"
#include "support/GuiApplication.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

CBlurSharpData record(int amount, int type = BLUR_TYPE_GAUSSIAN)
{
    CBlurSharpData r;
    r.setProperty(PROP_BLUR_TYPE, type);
    r.setProperty(PROP_BLUR_SHARP_AMOUNT, amount);
    return r;
}

// w × h, 32 bits with rows padded by `padding` bytes: a noisy picture inside a transparent
// border two pixels wide, the border's colours black.
FOLBitmapPtr noisyBitmap(int w, int h, int padding = 0)
{
    auto bitmap = std::make_shared<FOLMacCMBitmap>();
    bitmap->createBitmapImageRep(nullptr, w, h, 8, 4, true, w * 4 + padding, 32);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = bitmap->bitmapData() + y * bitmap->bytesPerRow();
        for (int x = 0; x < w; ++x, p += 4) {
            const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1103515245u + 12345u;
                p[c] = border ? 0 : static_cast<uint8_t>(seed >> 24);
            }
            p[3] = border ? 0 : static_cast<uint8_t>(100 + x % 100);
        }
        for (int i = 0; i < padding; ++i)
            bitmap->bitmapData()[y * bitmap->bytesPerRow() + w * 4 + i] = 0xAB;
    }
    return bitmap;
}

std::vector<uint8_t> pixelsOf(const FOLMacCMBitmap& b)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < b.pixelsHigh(); ++y) {
        const uint8_t* row = b.bitmapData() + y * b.bytesPerRow();
        out.insert(out.end(), row, row + b.pixelsWide() * b.samplesPerPixel());
    }
    return out;
}

// A 24-bit w × h picture of one grey level with a brighter square in the middle.
FOLBitmapPtr stepBitmap(int w, int h, uint8_t dark, uint8_t light)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(dark, dark, dark));
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            image.setPixelColor(x, y, QColor(light, light, light));
    return FOLBitmapPtr(FOLBitmapFromImage(image));
}

} // namespace

TEST(BlurSharpRenderer, BlurRadiusOnScreenAndOnExport)
{
    struct Case {
        int amount;
        bool bExport;
        double scale;
        double radius;
    };
    const Case cases[] = {
        {-5, false, 3.0, 5},          // the screen uses the amount itself
        {-5, true, 3.0, 15},          // export from a file three times the working copy
        {-5, true, 1.0, 5},           // an object drawn alike on both (text)
        {-5, true, 2.9999999999, 15}, // a ratio a rounding step short of three
        {-7, true, 0.5, 3},           // an export bitmap smaller than the working copy: truncated
        {-100, true, 4.0, 400},
        {-5, true, 0.0, 5},           // no scale known: the amount itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBlurSharpEffectRenderer::blurRadius(c.amount, c.bExport, c.scale), c.radius)
            << c.amount << " export " << c.bExport << " scale " << c.scale;
}

TEST(BlurSharpRenderer, SharpnessIsAFiftiethOfTheAmount)
{
    EXPECT_EQ(CBlurSharpEffectRenderer::sharpness(50), 1.0f);
    EXPECT_EQ(CBlurSharpEffectRenderer::sharpness(100), 2.0f);
    EXPECT_EQ(CBlurSharpEffectRenderer::sharpness(25), 0.5f);
    EXPECT_EQ(CBlurSharpEffectRenderer::sharpness(1), 0.02f);
}

TEST(BlurSharpRenderer, BlurIsGBlurOfTheColoursAndKeepsTheAlphaAndPadding)
{
    const CBlurSharpEffectRenderer renderer;
    for (int padding : {0, 6}) {
        SCOPED_TRACE(padding);
        const FOLBitmapPtr bitmap = noisyBitmap(40, 30, padding);
        const std::vector<uint8_t> before = pixelsOf(*bitmap);

        // What GBlur makes of the colours alone, once the transparent border has taken the
        // colours of the nearest visible pixels (so that its black does not darken the edge).
        FOLMacCMBitmap bled(*bitmap);
        FOLBleedColours(bled);
        const std::vector<uint8_t> colours = pixelsOf(bled);
        EXPECT_NE(colours, before) << "the border took colours";
        std::vector<uint8_t> rgb;
        for (size_t i = 0; i < colours.size(); i += 4)
            rgb.insert(rgb.end(), colours.begin() + i, colours.begin() + i + 3);
        GBlur(rgb.data(), 40, 30, 5, 5, 40 * 3, 3);

        const FOLBitmapPtr result = renderer.applyBlurSharp(record(-5), bitmap, false, 1.0);
        ASSERT_EQ(result, bitmap) << "a blur works in place";
        const std::vector<uint8_t> after = pixelsOf(*result);
        for (size_t p = 0; p < after.size() / 4; ++p) {
            ASSERT_EQ(after[4 * p + 3], before[4 * p + 3]) << "alpha of pixel " << p;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(after[4 * p + c], rgb[3 * p + c]) << "pixel " << p << " sample " << c;
        }
        for (int y = 0; y < 30 && padding; ++y)
            ASSERT_EQ(bitmap->bitmapData()[y * bitmap->bytesPerRow() + 160], 0xAB) << "row padding " << y;
    }
}

TEST(BlurSharpRenderer, TwentyFourBitBlurWorksInPlaceOnEverySample)
{
    const FOLBitmapPtr bitmap = stepBitmap(40, 40, 20, 220);
    std::vector<uint8_t> expected = pixelsOf(*bitmap);
    GBlur(expected.data(), 40, 40, 15, 15, 120, 3);
    const FOLBitmapPtr result = CBlurSharpEffectRenderer().applyBlurSharp(record(-5), bitmap, true, 3.0);
    ASSERT_EQ(result, bitmap);
    EXPECT_EQ(pixelsOf(*result), expected) << "export from three times the working copy blurs with 15";
}

TEST(BlurSharpRenderer, NothingToDoAnswersNullAndLeavesTheBitmap)
{
    const CBlurSharpEffectRenderer renderer;
    for (bool bExport : {false, true}) {
        const FOLBitmapPtr bitmap = noisyBitmap(12, 10);
        const std::vector<uint8_t> before = pixelsOf(*bitmap);
        EXPECT_FALSE(renderer.applyBlurSharp(record(-10, 9992), bitmap, bExport, 3.0)) << "another type";
        EXPECT_FALSE(renderer.applyBlurSharp(record(40, 9992), bitmap, bExport, 3.0)) << "another type";
        EXPECT_FALSE(renderer.applyBlurSharp(record(0), bitmap, bExport, 3.0)) << "amount 0";
        EXPECT_FALSE(renderer.applyBlurSharp(record(-10), nullptr, bExport, 3.0));
        EXPECT_EQ(pixelsOf(*bitmap), before);
    }
}

TEST(BlurSharpRenderer, SharpeningRaisesTheEdgeContrastByTheAmount)
{
    const CBlurSharpEffectRenderer renderer;
    auto lift = [&](int amount, bool bExport) {
        const FOLBitmapPtr bitmap = stepBitmap(40, 40, 80, 160);
        const FOLBitmapPtr result = renderer.applyBlurSharp(record(amount), bitmap, bExport, 3.0);
        EXPECT_TRUE(result);
        EXPECT_NE(result, bitmap) << "a sharpen makes a new bitmap";
        const QImage image = FOLImageFromBitmap(*result);
        EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
        // Far from the edge nothing changes; the light side of the edge gets lighter and the
        // dark side darker, grey staying grey.
        EXPECT_EQ(image.pixelColor(20, 20), QColor(160, 160, 160));
        EXPECT_EQ(image.pixelColor(2, 2), QColor(80, 80, 80));
        const QColor light = image.pixelColor(10, 20), dark = image.pixelColor(9, 20);
        EXPECT_EQ(light.red(), light.blue());
        EXPECT_EQ(dark.green(), dark.blue());
        EXPECT_EQ(light.alpha(), 255);
        return std::pair(light.red() - 160, 80 - dark.red());
    };
    const auto [light50, dark50] = lift(50, false);
    const auto [light100, dark100] = lift(100, false);
    EXPECT_GT(light50, 5);
    EXPECT_GT(dark50, 5);
    EXPECT_NEAR(light100, 2 * light50, 1) << "amount 100 lifts twice as much as 50";
    EXPECT_NEAR(dark100, 2 * dark50, 1);
    EXPECT_EQ(lift(50, true), lift(50, false)) << "the export sharpens alike";
}

TEST(BlurSharpRenderer, SharpeningKeepsAlphaAndHueAndIgnoresTransparentNeighbours)
{
    // A coloured opaque block in a transparent black surround: the block's edge has no
    // real neighbour to stand out against, so it must not darken or brighten.
    QImage image(20, 20, QImage::Format_RGBA8888);
    image.fill(QColor(0, 0, 0, 0));
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            image.setPixelColor(x, y, QColor(200, 100, 50, x < 10 ? 255 : 120));
    const FOLBitmapPtr bitmap(FOLBitmapFromImage(image));
    const FOLBitmapPtr result = CBlurSharpEffectRenderer().applyBlurSharp(record(100), bitmap, false, 1.0);
    ASSERT_TRUE(result);
    const QImage out = FOLImageFromBitmap(*result);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out.pixelColor(x, y).alpha(), image.pixelColor(x, y).alpha()) << x << ", " << y;
    EXPECT_EQ(out.pixelColor(5, 5), QColor(200, 100, 50)) << "corner of the block";
    EXPECT_EQ(out.pixelColor(5, 10), QColor(200, 100, 50)) << "left edge";
    // Where the alpha changes inside the block the colour is one colour: nothing to sharpen.
    EXPECT_EQ(out.pixelColor(10, 10).rgb(), QColor(200, 100, 50).rgb());
}

// --- the blur between the page view and the export ------------------------------------------

class BlurScale : public HeadlessTestWith<RecordingContext> {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        HeadlessTestWith::SetUp();
        if (HasFatalFailure())
            return;
        m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 3);
        g_ExportDetails().SetWorkingImageSize();
        FOLInstallDefaultEffectRenderers();
    }
    void TearDown() override
    {
        CEffectRenderers::install({});
        HeadlessTestWith::TearDown();
    }

    // A 600 × 300 photo of vertical stripes 30 pixels wide: a blur shows in their edges.
    std::string stripes()
    {
        QImage image(600, 300, QImage::Format_RGB888);
        for (int x = 0; x < 600; ++x)
            for (int y = 0; y < 300; ++y)
                image.setPixelColor(x, y, (x / 30) % 2 ? QColor(230, 230, 230) : QColor(30, 30, 30));
        const std::string path = (fs::path(m_dir.path().toStdString()) / "stripes.png").string();
        EXPECT_TRUE(FOLBitmapFromImage(image)->saveImageToFile(path, 4, 95));
        return path;
    }
};

// The steepest step between neighbours along the middle row, per pixel of the page view's
// bitmap: a bitmap `scale` times larger spreads the same edge over `scale` times the pixels.
// A stronger blur gives a gentler step.
double steepestEdge(const FOLMacCMBitmap& bitmap, double scale)
{
    const QImage image = FOLImageFromBitmap(bitmap).convertToFormat(QImage::Format_Grayscale8);
    const uchar* row = image.constScanLine(image.height() / 2);
    int steepest = 0;
    for (int x = 1; x < image.width(); ++x)
        steepest = std::max(steepest, std::abs(row[x] - row[x - 1]));
    return steepest * scale;
}

TEST_F(BlurScale, EachKindTellsHowMuchLargerItsExportBitmapIs)
{
    const std::string path = stripes();
    struct Case {
        const char* name;
        FOLRect base;
        double scale;
    };
    // The working copy is 200 × 100; the export keeps the file, or twice the shown size.
    const Case photos[] = {
        {"shown at half the file's size", FOLMakeRect(0, 0, 300, 150), 3.0},
        {"shown large", FOLMakeRect(0, 0, 1200, 600), 3.0},
        {"shown small: the export reduces the file", FOLMakeRect(0, 0, 100, 50), 1.0},
    };
    for (const Case& c : photos) {
        SCOPED_TRACE(c.name);
        CPaintPhoto photo(c.base);
        photo.setPhotoFileName(path);
        ASSERT_TRUE(photo.getBitmap(true, 8));
        EXPECT_NEAR(photo.exportToWorkingScale(), c.scale, 1e-9);
    }
    CPaintShape shape(FOLMakeRect(0, 0, 300, 150), false);
    EXPECT_NEAR(shape.exportToWorkingScale(), 3.0, 1e-9);
    CPaintShape background(FOLMakeRect(0, 0, 400, 200), true);
    EXPECT_NEAR(background.exportToWorkingScale(), 4.0, 1e-9);
    CPaintText text(FOLMakeRect(0, 0, 10, 10));
    EXPECT_EQ(text.exportToWorkingScale(), 1.0);
}

TEST_F(BlurScale, ABlurredPhotoLooksTheSameOnScreenAndOnExport)
{
    const std::string path = stripes();
    for (const FOLRect& base : {FOLMakeRect(0, 0, 300, 150), FOLMakeRect(0, 0, 100, 50)}) {
        SCOPED_TRACE(base.size.width);
        CPaintPhoto photo(base);
        photo.setPhotoFileName(path);
        photo.setProperty(PROP_BLUR_SHARP_AMOUNT, -4);
        ASSERT_TRUE(photo.createBitmapOfObject(false, 8)) << photo.lastError();
        ASSERT_TRUE(photo.createBitmapOfObject(true, 8)) << photo.lastError();
        const FOLMacCMBitmap& screen = *photo.m_pBmpImage;
        const FOLMacCMBitmap& exported = *photo.exportRendering().bitmap;
        ASSERT_EQ(screen.pixelsWide(), 200);
        const double scale = exported.pixelsWide() / 200.0;

        // The same object unblurred, to see that the blur shows at all.
        CPaintPhoto plain(base);
        plain.setPhotoFileName(path);
        ASSERT_TRUE(plain.createBitmapOfObject(false, 8));
        EXPECT_LT(steepestEdge(screen, 1), 0.5 * steepestEdge(*plain.m_pBmpImage, 1)) << "the blur shows";
        // GBlur's deviation grows with the radius plus one, so a radius three times as
        // large blurs a little less than three times as wide; a blur of the wrong size is
        // off by a factor of two or more.
        EXPECT_NEAR(steepestEdge(exported, scale) / steepestEdge(screen, 1), 1.0, 0.3)
            << "export width " << exported.pixelsWide();
    }
}
