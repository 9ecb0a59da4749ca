#include "CDefaultEffectRenderers.h"
#include "CExportDetails.h"
#include "CPaintFrameRenderer.h"
#include "CPaintPhoto.h"
#include "FOLQImageBridge.h"
#include "support/Golden.h"
#include "support/Pictures.h"
#include "support/TestContext.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A landscape frame: a dark green border with a yellow block in its top-left corner,
// the window inside at alpha 128.
QImage landscapeFrame(int w, int h)
{
    QImage frame(w, h, QImage::Format_RGBA8888);
    frame.fill(QColor(0, 100, 0));
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, w / 8, h / 8, Qt::yellow);
    painter.fillRect(w / 8, h / 8, w * 3 / 4, h * 3 / 4, QColor(0, 0, 255, 128));
    return frame;
}

class FrameRenderer : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 3);
        g_ExportDetails().SetWorkingImageSize();
    }

    std::string path(const std::string& name) const
    {
        return (fs::path(m_dir.path().toStdString()) / name).string();
    }
    std::string save(const QImage& image, const std::string& name)
    {
        EXPECT_TRUE(image.save(QString::fromStdString(path(name)), "PNG"));
        return path(name);
    }

    CPaintFrameRenderer m_renderer;
};

} // namespace

TEST_F(FrameRenderer, TurnDecision)
{
    struct Case {
        int fw, fh, W, H;
        bool turn;
    };
    const Case cases[] = {
        {40, 80, 120, 60, true},   // portrait frame, landscape object
        {80, 40, 60, 120, true},   // landscape frame, portrait object
        {40, 80, 60, 60, false},   // square objects are never turned to
        {60, 60, 40, 80, false},   // nor square frames
        {80, 40, 120, 60, false},
        {40, 80, 40, 90, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPaintFrameRenderer::needsTurn(c.fw, c.fh, c.W, c.H), c.turn)
            << c.fw << "x" << c.fh << " on " << c.W << "x" << c.H;
}

TEST_F(FrameRenderer, TurnIsAQuarterClockwise)
{
    QImage image(3, 2, QImage::Format_RGB888);  // as shown: top row 1 2 3, bottom row 4 5 6
    for (int i = 0; i < 6; ++i)
        image.setPixelColor(i % 3, i / 3, QColor(i + 1, 0, 0));
    const FOLBitmapPtr source = bitmapOf(image);
    const QImage turned = pictureOf(FOLBitmapPtr(CPaintFrameRenderer::turnQuarter(*source)));
    ASSERT_EQ(turned.size(), QSize(2, 3));
    // Shown a quarter clockwise: top row 4 1, then 5 2, then 6 3.
    const int expected[3][2] = {{4, 1}, {5, 2}, {6, 3}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(turned.pixelColor(x, y).red(), expected[y][x]) << x << "," << y;
}

// Without companion mask the frame's window pixels (alpha 125 to 145) let the object show,
// weighted by its alpha and divided by 255 so that an opaque object keeps its colours;
// every other frame pixel, transparent ones included, replaces the object's.
TEST_F(FrameRenderer, WindowAlphaWithoutCompanionMask)
{
    struct Case {
        int frameAlpha, objectAlpha;
        QColor expected;
    };
    const QColor frameColour(0, 0, 200), objectColour(255, 100, 50);
    const Case cases[] = {
        {128, 255, QColor(255, 100, 50, 255)},
        {125, 255, QColor(255, 100, 50, 255)},
        {145, 127, QColor(127, 49, (50 * 127 + 200 * 128) / 255, 255)},
        {124, 255, QColor(0, 0, 200, 124)},
        {146, 255, QColor(0, 0, 200, 146)},
        {0, 255, QColor(0, 0, 200, 0)},
        {255, 255, QColor(0, 0, 200, 255)},
    };
    const int n = static_cast<int>(std::size(cases));
    QImage frame(n, 1, QImage::Format_RGBA8888), object(n, 1, QImage::Format_RGBA8888);
    for (int x = 0; x < n; ++x) {
        frame.setPixelColor(x, 0, QColor(frameColour.red(), frameColour.green(), frameColour.blue(), cases[x].frameAlpha));
        object.setPixelColor(x, 0, QColor(objectColour.red(), objectColour.green(), objectColour.blue(),
                                          cases[x].objectAlpha));
    }
    CPaintFrameData record;
    record.m_strFrameFileName = save(frame, "window.png");
    const QImage result = pictureOf(m_renderer.applyFrame(record, bitmapOf(object), true));
    ASSERT_EQ(result.size(), object.size());
    for (int x = 0; x < n; ++x)
        EXPECT_EQ(result.pixelColor(x, 0), cases[x].expected) << "frame alpha " << cases[x].frameAlpha;
}

// With a companion mask, its third sample times the object's alpha is the object's share;
// the frame's alpha (255 for a frame without alpha) is the result's.
TEST_F(FrameRenderer, CompanionMaskWeightsObjectAndFrame)
{
    struct Case {
        int maskBlue, objectAlpha;
        int expectedRed;
    };
    const Case cases[] = {
        {255, 255, 240},                     // the object shows
        {0, 255, 0},                         // the frame shows
        {128, 255, 240 * 128 / 255},         // about half and half
        {128, 127, 240 * 63 / 255},          // 128 × 127 / 255 = 63, not 128 & 127 = 0
        {255, 0, 0},
    };
    const int n = static_cast<int>(std::size(cases));
    QImage frame(n, 1, QImage::Format_RGB888), mask(n, 1, QImage::Format_RGB888), object(n, 1, QImage::Format_RGBA8888);
    frame.fill(QColor(0, 10, 0));
    for (int x = 0; x < n; ++x) {
        mask.setPixelColor(x, 0, QColor(0, 0, cases[x].maskBlue));
        object.setPixelColor(x, 0, QColor(240, 10, 0, cases[x].objectAlpha));
    }
    CPaintFrameData record;
    record.m_strFrameFileName = save(frame, "solid.png");
    save(mask, "solid.frm");
    const QImage result = pictureOf(m_renderer.applyFrame(record, bitmapOf(object), true));
    ASSERT_EQ(result.size(), object.size());
    for (int x = 0; x < n; ++x) {
        EXPECT_EQ(result.pixelColor(x, 0).red(), cases[x].expectedRed) << "mask " << cases[x].maskBlue;
        EXPECT_EQ(result.pixelColor(x, 0).green(), 10);
        EXPECT_EQ(result.pixelColor(x, 0).alpha(), 255);
    }
}

// A frame without alpha and without companion mask has no window: the object keeps its
// picture instead of becoming transparent.
TEST_F(FrameRenderer, OpaqueFrameWithoutMaskLeavesTheObject)
{
    QImage frame(20, 20, QImage::Format_RGB888);
    frame.fill(Qt::blue);
    CPaintFrameData record;
    record.m_strFrameFileName = save(frame, "plain.png");
    EXPECT_FALSE(m_renderer.applyFrame(record, bitmapOf(markedPicture(20, 20)), true));
    EXPECT_TRUE(record.m_strUnreadableFile.empty());
}

// Turned frames and their masks follow a flipped object: the turned copy is mirrored.
TEST_F(FrameRenderer, TurnedFrameAndMaskAreMirroredForAFlippedObject)
{
    // Portrait frame and mask, marked in their top-left corners: the frame yellow, the mask
    // black there (the frame shows) and white elsewhere (the object shows).
    QImage frame(20, 40, QImage::Format_RGB888), mask(20, 40, QImage::Format_RGB888);
    frame.fill(Qt::darkGreen);
    mask.fill(Qt::white);
    QPainter(&frame).fillRect(0, 0, 10, 10, Qt::yellow);
    QPainter(&mask).fillRect(0, 0, 10, 10, Qt::black);
    CPaintFrameData record;
    record.m_strFrameFileName = save(frame, "portrait.png");
    save(mask, "portrait.frm");
    record.m_bIsForPhoto = true;
    QImage object(80, 40, QImage::Format_RGB888);
    object.fill(Qt::white);
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "not flipped");
        record.m_bFlipObjectFlag = flipped;
        const QImage result = pictureOf(m_renderer.applyFrame(record, bitmapOf(object), true));
        ASSERT_EQ(result.size(), QSize(80, 40));
        // Turned a quarter clockwise the mark sits top right; mirrored, top left.
        const QColor markCorner = result.pixelColor(flipped ? 5 : 74, 5);
        const QColor otherCorner = result.pixelColor(flipped ? 74 : 5, 5);
        EXPECT_EQ(markCorner, QColor(Qt::yellow));
        EXPECT_EQ(otherCorner, QColor(Qt::white));
        EXPECT_EQ(result.pixelColor(40, 35), QColor(Qt::white));
    }
}

// A frame or companion mask that cannot be read leaves the object as it is and the
// record's path alone; the export fails naming the file.
TEST_F(FrameRenderer, UnreadableFrameOrMaskKeepsThePathAndFailsTheExport)
{
    const std::string missing = path("gone.png");
    CPaintFrameData record;
    record.m_strFrameFileName = missing;
    const FOLBitmapPtr object = bitmapOf(markedPicture(30, 20));
    EXPECT_FALSE(m_renderer.applyFrame(record, object, false));
    EXPECT_EQ(record.m_strFrameFileName, missing);
    EXPECT_EQ(record.m_strUnreadableFile, missing);

    record.m_strFrameFileName = save(landscapeFrame(30, 20), "broken.png");
    { std::ofstream(path("broken.frm")) << "not an image"; }
    EXPECT_FALSE(m_renderer.applyFrame(record, object, true));
    EXPECT_EQ(record.m_strUnreadableFile, path("broken.frm"));
    fs::remove(path("broken.frm"));
    EXPECT_TRUE(m_renderer.applyFrame(record, object, true));
    EXPECT_TRUE(record.m_strUnreadableFile.empty());

    FOLInstallDefaultEffectRenderers();
    CPaintPhoto photo(FOLMakeRect(0, 0, 30, 20));
    photo.setPhotoFileName(save(markedPicture(30, 20), "photo.png"));
    photo.setProperty(PROP_FRAME_FILE, missing);
    EXPECT_TRUE(photo.createBitmapOfObject(false, 8));
    EXPECT_FALSE(photo.createBitmapOfObject(true, 8));
    EXPECT_NE(photo.lastError().find(missing), std::string::npos) << photo.lastError();
    EXPECT_EQ(photo.getStringPropertyValue(PROP_FRAME_FILE), missing);
    CEffectRenderers::install({});
}

// A landscape frame with a marked corner over a photo with a marked corner, at the page
// view's size from the working copy and at three times it for export.
TEST_F(FrameRenderer, GoldenFrameOnMarkedPhoto)
{
    CPaintFrameData record;
    record.m_strFrameFileName = save(landscapeFrame(120, 80), "border.png");
    record.m_bIsForPhoto = true;
    const struct {
        int scale;
        bool exportFlag;
        const char* golden;
    } runs[] = {{1, false, "frame_screen.png"}, {3, true, "frame_export.png"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.golden);
        const int w = 90 * run.scale, h = 60 * run.scale;
        const QImage result = pictureOf(m_renderer.applyFrame(record, bitmapOf(markedPicture(w, h)), run.exportFlag));
        ASSERT_EQ(result.size(), QSize(w, h));
        // Upright and not mirrored: the frame's yellow corner at the top left, the photo's
        // red corner just inside the window's top-left.
        // (Sampled down to the working copy and up again, little of the block's height is left.)
        EXPECT_EQ(result.pixelColor(w / 16, 0), QColor(Qt::yellow));
        EXPECT_NE(result.pixelColor(w - 1 - w / 16, 0), QColor(Qt::yellow));
        EXPECT_NE(result.pixelColor(w / 16, h - 1), QColor(Qt::yellow));
        EXPECT_EQ(result.pixelColor(w * 23 / 24, h * 23 / 24), QColor(0, 100, 0));
        EXPECT_EQ(result.pixelColor(w / 5, h / 5), QColor(Qt::red));
        EXPECT_EQ(result.pixelColor(w * 3 / 4, h * 3 / 4), QColor(Qt::gray));
        expectGolden(result, run.golden, {3, 0.002});
    }
}

// Rows padded beyond their pixels are stepped by their bytes per row.
TEST_F(FrameRenderer, PaddedRowsAreSteppedByTheirStride)
{
    QImage frame(5, 3, QImage::Format_RGBA8888);  // window everywhere but the top row as shown
    frame.fill(QColor(0, 0, 0, 128));
    for (int x = 0; x < 5; ++x)
        frame.setPixelColor(x, 0, QColor(0, 0, 255, 255));
    CPaintFrameData record;
    record.m_strFrameFileName = save(frame, "rows.png");
    for (const int bpp : {24, 32}) {
        SCOPED_TRACE(bpp);
        const int samples = bpp / 8, stride = 5 * samples + 5;
        auto padded = std::make_shared<FOLMacCMBitmap>();
        ASSERT_TRUE(padded->createBitmapImageRep(nullptr, 5, 3, 8, samples, samples == 4, stride, bpp));
        // Each row one colour value (shown top to bottom: 255, 200, 145), opaque; padding 0.
        for (int row = 0; row < 3; ++row) {
            uint8_t* p = padded->bitmapData() + row * stride;
            std::fill_n(p, 5 * samples, uint8_t(145 + 55 * row));
            for (int x = 0; samples == 4 && x < 5; ++x)
                p[4 * x + 3] = 255;
        }
        const QImage result = pictureOf(m_renderer.applyFrame(record, padded, true));
        ASSERT_EQ(result.size(), QSize(5, 3));
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(result.pixelColor(x, 0), QColor(0, 0, 255)) << x;
            EXPECT_EQ(result.pixelColor(x, 1), QColor(200, 200, 200)) << x;
            EXPECT_EQ(result.pixelColor(x, 2), QColor(145, 145, 145)) << x;
        }
    }
}

// Through the drawing pipeline: a photo flipped left to right carries its frame along, so
// the photo's red corner and the frame's yellow mark both end up at the top right.
TEST_F(FrameRenderer, FlippedPhotoCarriesItsFrameThroughThePipeline)
{
    FOLInstallDefaultEffectRenderers();
    CPaintPhoto photo(FOLMakeRect(0, 0, 90, 60));
    photo.setPhotoFileName(save(markedPicture(90, 60), "photo.png"));
    photo.setProperty(PROP_FRAME_FILE, save(landscapeFrame(90, 60), "border.png"));
    photo.m_iFlipH = true;
    photo.updateFlipObjectFlag();
    ASSERT_TRUE(photo.createBitmapOfObject(true, 8)) << photo.lastError();
    const QImage result = pictureOf(photo.exportRendering().bitmap);
    ASSERT_EQ(result.size(), QSize(90, 60));
    EXPECT_EQ(result.pixelColor(86, 3), QColor(Qt::yellow));
    EXPECT_EQ(result.pixelColor(3, 3), QColor(0, 100, 0));
    EXPECT_EQ(result.pixelColor(90 - 1 - 18, 12), QColor(Qt::red));
    EXPECT_EQ(result.pixelColor(18, 12), QColor(Qt::gray));
    CEffectRenderers::install({});
}
