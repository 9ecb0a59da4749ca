#include "CAlphaMaskRenderer.h"
#include "CDefaultEffectRenderers.h"
#include "CExportDetails.h"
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

namespace fs = std::filesystem;

namespace {

// A row of pixels, one alpha each, colour (10, 20, 30).
QImage alphaRow(std::initializer_list<int> alphas)
{
    QImage image(static_cast<int>(alphas.size()), 1, QImage::Format_RGBA8888);
    int x = 0;
    for (int a : alphas)
        image.setPixelColor(x++, 0, QColor(10, 20, 30, a));
    return image;
}

class MaskRenderer : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 3);
        g_ExportDetails().SetWorkingImageSize();
    }

    std::string save(const QImage& image, const std::string& name)
    {
        const std::string path = (fs::path(m_dir.path().toStdString()) / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    CAlphaMaskRenderer m_renderer;
};

} // namespace

TEST_F(MaskRenderer, OpacityTable)
{
    struct Case {
        int bpp;
        int alpha;        // of every pixel (32 bits)
        bool premultiplied;
        int opacity;
        int expectedAlpha;
        int expectedRed;  // the colour starts at 200
    };
    const Case cases[] = {
        {24, 255, false, 50, 127, 200},  // a new 32-bit bitmap with the constant alpha
        {24, 255, false, 0, 0, 200},
        {32, 255, false, 50, 127, 200},
        {32, 1, false, 50, 0, 200},
        {32, 200, false, 30, 60, 200},
        {32, 200, true, 50, 100, 100},   // premultiplied colours fade with their alpha
        {32, 255, false, 100, 255, 200}, // no change
        {32, 255, false, 150, 255, 200}, // held to 0…100: no byte wraps
        {32, 255, false, -20, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bpp " + std::to_string(c.bpp) + " alpha " + std::to_string(c.alpha) + " opacity " +
                     std::to_string(c.opacity));
        QImage image(3, 2, c.bpp == 24 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
        image.fill(QColor(200, 200, 200, c.bpp == 24 ? 255 : c.alpha));
        FOLBitmapPtr bitmap = bitmapOf(image);
        bitmap->setPremultiplied(c.premultiplied);
        const FOLBitmapPtr before = bitmap;
        CAlphaData record;
        record.m_iOpacity = c.opacity;
        m_renderer.applyOpacity(record, bitmap);
        ASSERT_EQ(bitmap->getBitsPerPixel(), 32);
        EXPECT_EQ(bitmap->isPremultiplied(), c.premultiplied);
        EXPECT_EQ(c.bpp == 32, bitmap == before);  // 32 bits in place, 24 replaced
        for (int y = 0; y < 2; ++y) {
            const uint8_t* p = bitmap->bitmapData() + y * bitmap->bytesPerRow();
            for (int x = 0; x < 3; ++x, p += 4) {
                EXPECT_EQ(p[3], c.expectedAlpha);
                EXPECT_EQ(p[0], c.expectedRed);
            }
        }
    }
}

TEST_F(MaskRenderer, NothingToDoGivesNoBitmap)
{
    CAlphaData record;
    record.m_iOpacity = 40;  // opacity is applied apart
    EXPECT_FALSE(m_renderer.processAlpha(record, bitmapOf(markedPicture(8, 8)), false));
    record.m_iFeather = 2;
    EXPECT_FALSE(m_renderer.processAlpha(record, nullptr, false));
    EXPECT_FALSE(m_renderer.applyFeather(CAlphaData{}, *FOLMacCMBitmap::convert8Bppto24Bpp(nullptr, 4, 4), false));
}

// The mask file's grey values weight the object's own alpha; grey 128 over alpha 127 stays
// half of it instead of vanishing as a bitwise AND would make it.
TEST_F(MaskRenderer, MaskFileMultipliesTheObjectsAlpha)
{
    struct Case {
        int grey, alpha, expected;
    };
    const Case cases[] = {{128, 127, 63}, {255, 127, 127}, {128, 255, 128}, {0, 255, 0}, {64, 64, 16}, {255, 255, 255}};
    QImage mask(static_cast<int>(std::size(cases)), 1, QImage::Format_RGB888);
    QImage object(mask.width(), 1, QImage::Format_RGBA8888);
    for (int x = 0; x < mask.width(); ++x) {
        mask.setPixelColor(x, 0, QColor(cases[x].grey, cases[x].grey, cases[x].grey));
        object.setPixelColor(x, 0, QColor(10, 20, 30, cases[x].alpha));
    }
    CAlphaData record;
    record.m_strAlphaFileName = save(mask, "grey.png");
    for (const bool exportFlag : {true, false}) {
        const QImage result = pictureOf(m_renderer.processAlpha(record, bitmapOf(object), exportFlag));
        ASSERT_EQ(result.size(), object.size());
        for (int x = 0; x < mask.width(); ++x) {
            // The working copy is reduced and sampled back; only the export reads each pixel.
            if (exportFlag)
                EXPECT_EQ(result.pixelColor(x, 0).alpha(), cases[x].expected) << "grey " << cases[x].grey;
            EXPECT_EQ(result.pixelColor(x, 0).red(), 10);
        }
        EXPECT_FALSE(record.m_bAlphaDataChanged);
        EXPECT_TRUE(record.m_strUnreadableFile.empty());
    }
}

TEST_F(MaskRenderer, FlippedObjectMirrorsTheMask)
{
    QImage mask(40, 20, QImage::Format_RGB888);  // white left half, black right half
    mask.fill(Qt::black);
    QPainter(&mask).fillRect(0, 0, 20, 20, Qt::white);
    CAlphaData record;
    record.m_strAlphaFileName = save(mask, "half.png");
    const FOLBitmapPtr object = bitmapOf(markedPicture(40, 20));
    for (const bool flipped : {false, true}) {
        record.m_bFlipObjectFlag = flipped;
        const QImage result = pictureOf(m_renderer.processAlpha(record, object, true));
        EXPECT_EQ(result.pixelColor(5, 10).alpha(), flipped ? 0 : 255);
        EXPECT_EQ(result.pixelColor(35, 10).alpha(), flipped ? 255 : 0);
    }
}

// The record keeps the path of a mask it cannot read, so the next save does not lose it;
// the page view draws on without the mask and the export fails naming the file.
TEST_F(MaskRenderer, UnreadableMaskKeepsItsPathAndFailsTheExport)
{
    const std::string missing = (fs::path(m_dir.path().toStdString()) / "gone.png").string();
    CAlphaData record;
    record.m_strAlphaFileName = missing;
    const QImage object = alphaRow({255, 200, 0});
    const QImage result = pictureOf(m_renderer.processAlpha(record, bitmapOf(object), false));
    EXPECT_EQ(result.pixelColor(1, 0).alpha(), 200);
    EXPECT_EQ(record.m_strAlphaFileName, missing);
    EXPECT_EQ(record.m_strUnreadableFile, missing);
    CAlphaData without = record;  // the user takes the mask away and keeps a softness
    without.m_strAlphaFileName.clear();
    without.m_iSoftness = 2;
    EXPECT_TRUE(m_renderer.processAlpha(without, bitmapOf(object), true));
    EXPECT_TRUE(without.m_strUnreadableFile.empty());

    FOLInstallDefaultEffectRenderers();
    CPaintPhoto photo(FOLMakeRect(0, 0, 40, 30));
    photo.setPhotoFileName(save(markedPicture(40, 30), "photo.png"));
    photo.setProperty(PROP_ALPHA_MASK_FILE, missing);
    EXPECT_TRUE(photo.createBitmapOfObject(false, 8));
    EXPECT_FALSE(photo.createBitmapOfObject(true, 8));
    EXPECT_NE(photo.lastError().find(missing), std::string::npos) << photo.lastError();
    EXPECT_EQ(photo.getStringPropertyValue(PROP_ALPHA_MASK_FILE), missing);

    // Once the file is there again, both draw with it.
    QImage black(4, 4, QImage::Format_RGB888);
    black.fill(Qt::black);
    save(black, "gone.png");
    EXPECT_TRUE(photo.createBitmapOfObject(true, 8));
    EXPECT_TRUE(photo.lastError().empty());
    CEffectRenderers::install({});
}

TEST_F(MaskRenderer, SoftnessGeometry)
{
    struct Case {
        int W, H, S;
        QRectF outer, inner;  // origin at the bottom left
    };
    const Case cases[] = {
        {200, 100, 20, {10, 10, 180, 80}, {20, 10, 160, 80}},
        {201, 101, 21, {10, 10, 180, 80}, {20.605, 10.105, 158.79, 79.79}},
        {100, 100, 100, {50, 50, 0, 0}, {50, 50, 0, 0}},  // no white rectangle at all
        {60, 40, 1, {0, 0, 59, 39}, {-0.2, -0.3, 59.4, 39.6}},  // proportional: larger than the band's outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " softness " + std::to_string(c.S));
        const CAlphaMaskRenderer::SoftnessGeometry g = CAlphaMaskRenderer::softnessGeometry(c.W, c.H, c.S);
        for (const auto& [got, want] : {std::pair{g.outer, c.outer}, std::pair{g.inner, c.inner}}) {
            EXPECT_NEAR(got.x(), want.x(), 1e-3);
            EXPECT_NEAR(got.y(), want.y(), 1e-3);
            EXPECT_NEAR(got.width(), want.width(), 1e-3);
            EXPECT_NEAR(got.height(), want.height(), 1e-3);
        }
    }
}

// White inside, fading across the band to black outside; on export the band and the blur
// grow by the export's scale; a softness of 100 leaves white only about the centre.
TEST_F(MaskRenderer, SoftnessFadesTowardsTheBorder)
{
    const FOLBitmapPtr object = bitmapOf(markedPicture(200, 100));
    CAlphaData record;
    record.m_iSoftness = 20;
    record.m_dExportScale = 3;  // not used on the screen
    const QImage screen = pictureOf(m_renderer.processAlpha(record, object, false));
    const QImage exported = pictureOf(m_renderer.processAlpha(record, object, true));
    auto alphaAt = [](const QImage& image, int x) { return image.pixelColor(x, 50).alpha(); };
    EXPECT_EQ(alphaAt(screen, 100), 255);
    EXPECT_LE(alphaAt(screen, 0), 8);
    EXPECT_GT(alphaAt(screen, 15), 60);
    EXPECT_LT(alphaAt(screen, 15), 200);
    for (int x = 1; x <= 100; ++x)
        EXPECT_GE(alphaAt(screen, x) + 1, alphaAt(screen, x - 1)) << x;
    for (int x = 0; x < 100; ++x)  // even softness: the band is the same on both sides
        EXPECT_NEAR(alphaAt(screen, x), alphaAt(screen, 199 - x), 2) << x;
    EXPECT_LT(alphaAt(exported, 25), alphaAt(screen, 25));  // the wider blur reaches further in
    EXPECT_EQ(screen.pixelColor(10, 10).red(), 255);       // colours stay

    record.m_iSoftness = 100;
    const QImage full = pictureOf(m_renderer.processAlpha(record, bitmapOf(markedPicture(300, 200)), false));
    const int centre = full.pixelColor(150, 100).alpha();
    EXPECT_LT(centre, 255);
    EXPECT_GT(centre, 100);
    EXPECT_LT(full.pixelColor(110, 100).alpha(), centre);
    EXPECT_LE(full.pixelColor(20, 100).alpha(), 2);
}

TEST_F(MaskRenderer, FeatherInsetsAndBlursTheEdge)
{
    const FOLBitmapPtr object = bitmapOf(markedPicture(60, 60));
    CAlphaData record;
    record.m_iFeather = 10;
    const QImage shape = pictureOf(m_renderer.processAlpha(record, object, false));
    EXPECT_EQ(shape.pixelColor(30, 30).alpha(), 255);
    EXPECT_LT(shape.pixelColor(0, 30).alpha(), 40);
    EXPECT_LT(shape.pixelColor(30, 0).alpha(), 40);
    for (int x = 0; x < 30; ++x)
        EXPECT_NEAR(shape.pixelColor(x, 30).alpha(), shape.pixelColor(59 - x, 30).alpha(), 2) << x;
    record.m_bIsForPhoto = true;  // photos and texts feather three times wider
    const QImage photo = pictureOf(m_renderer.processAlpha(record, object, false));
    EXPECT_LT(photo.pixelColor(12, 30).alpha(), shape.pixelColor(12, 30).alpha());
}

// On export the feather keeps its size against the object: a bitmap three times as large,
// at the export scale 3, is the page view's feather three times as large.
TEST_F(MaskRenderer, ExportFeatherGrowsWithTheExportScale)
{
    CAlphaData record;
    record.m_iFeather = 6;
    const QImage screen = pictureOf(m_renderer.processAlpha(record, bitmapOf(markedPicture(60, 60)), false));
    record.m_dExportScale = 3;
    const QImage exported = pictureOf(m_renderer.processAlpha(record, bitmapOf(markedPicture(180, 180)), true));
    for (int x = 0; x < 30; ++x)
        EXPECT_NEAR(exported.pixelColor(3 * x + 1, 90).alpha(), screen.pixelColor(x, 30).alpha(), 12) << x;
}

// A feathered picture with transparency fades into its own colours, not into the black its
// transparent pixels hold.
TEST_F(MaskRenderer, FeatherShowsNoBlackPastThePicturesEdge)
{
    QImage disc(80, 80, QImage::Format_RGBA8888);
    disc.fill(Qt::transparent);
    {
        QPainter painter(&disc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(QRectF(10, 10, 60, 60));
    }
    CAlphaData record;
    record.m_iFeather = 8;
    const QImage result = pictureOf(m_renderer.processAlpha(record, bitmapOf(disc), false));
    int seen = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const QColor c = result.pixelColor(x, y);
            if (c.alpha() < 8)
                continue;
            ++seen;
            ASSERT_GT(c.red(), 240) << x << ", " << y;
        }
    EXPECT_GT(seen, 2000);
}

// The mask (black top-right quarter) with a little softness and feather on a photo whose
// top-left corner is marked red, at the page view's size and at three times it for export.
TEST_F(MaskRenderer, GoldenMaskOnMarkedPhoto)
{
    QImage mask(40, 40, QImage::Format_RGB888);
    mask.fill(Qt::white);
    QPainter(&mask).fillRect(20, 0, 20, 20, Qt::black);
    CAlphaData record;
    record.m_strAlphaFileName = save(mask, "quarter.png");
    record.m_iSoftness = 4;
    record.m_iFeather = 2;
    record.m_bIsForPhoto = true;
    const struct {
        int scale;
        bool exportFlag;
        const char* golden;
    } runs[] = {{1, false, "mask_screen.png"}, {3, true, "mask_export.png"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.golden);
        const int w = 80 * run.scale, h = 60 * run.scale;
        record.m_dExportScale = run.scale;
        const QImage result = pictureOf(m_renderer.processAlpha(record, bitmapOf(markedPicture(w, h)), run.exportFlag));
        ASSERT_EQ(result.size(), QSize(w, h));
        // Upright and not mirrored: the red corner shows at the top left, the cut at the top right.
        const QColor corner = result.pixelColor(w / 8, h / 8);
        EXPECT_EQ(corner.red(), 255);
        EXPECT_EQ(corner.green(), 0);
        EXPECT_GT(corner.alpha(), 200);
        EXPECT_LE(result.pixelColor(w * 7 / 8, h / 8).alpha(), 2);
        EXPECT_GT(result.pixelColor(w * 7 / 8, h * 7 / 8).alpha(), 200);
        EXPECT_EQ(result.pixelColor(w / 2, h * 3 / 4).alpha(), 255);
        expectGolden(result, run.golden, {3, 0.002});
    }
}

// Rows padded beyond their pixels are stepped by their bytes per row, in and out.
TEST_F(MaskRenderer, PaddedRowsAreSteppedByTheirStride)
{
    QImage mask(5, 3, QImage::Format_RGB888);  // black bottom row as shown
    mask.fill(Qt::white);
    QPainter(&mask).fillRect(0, 2, 5, 1, Qt::black);
    CAlphaData record;
    record.m_strAlphaFileName = save(mask, "bottom.png");
    record.m_iOpacity = 50;
    for (const int bpp : {24, 32}) {
        SCOPED_TRACE(bpp);
        const int samples = bpp / 8, stride = 5 * samples + 7;
        auto padded = std::make_shared<FOLMacCMBitmap>();
        ASSERT_TRUE(padded->createBitmapImageRep(nullptr, 5, 3, 8, samples, samples == 4, stride, bpp));
        // Each row one value (shown top to bottom: 200, 150, 100), the padding 0.
        for (int row = 0; row < 3; ++row)
            std::fill_n(padded->bitmapData() + row * stride, 5 * samples, uint8_t(100 + 50 * row));
        const QImage result = pictureOf(m_renderer.processAlpha(record, padded, true));
        ASSERT_EQ(result.size(), QSize(5, 3));
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(result.pixelColor(x, 0), QColor(200, 200, 200, bpp == 24 ? 255 : 200)) << x;
            EXPECT_EQ(result.pixelColor(x, 1), QColor(150, 150, 150, bpp == 24 ? 255 : 150)) << x;
            EXPECT_EQ(result.pixelColor(x, 2).alpha(), 0) << x;
        }
        FOLBitmapPtr faded = padded;
        m_renderer.applyOpacity(record, faded);
        const QImage half = pictureOf(faded);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const int v = 200 - 50 * y;
                EXPECT_EQ(half.pixelColor(x, y), QColor(v, v, v, bpp == 24 ? 127 : v / 2)) << x << "," << y;
            }
    }
}
