/*
 * Follows a region's colour correction from single pixels to the finished picture. The first tests
 * run the tone pipeline on one pixel and the blur on a bare mask. The PhotoTest cases then go the
 * whole way: correctedRegion has a rectangle write its region image to a numbered file in
 * context.folder and create a CDrawPhoto, createPhotoObject builds pImg from that file and the
 * photo's settings, and flattening or drawing lays the result over the document's picture.
 * Failures are collected in context.errors, which the last steps of the failure tests count.
 */
#include "support/ModelFixture.h"

#include "CDrawPhoto.h"
#include "FOLQImageBridge.h"
#include "GBlur.h"

#include <QPainter>

#include <array>
#include <fstream>

namespace {

// Zero in each field leaves a pixel unchanged, so a case names only the settings it exercises.
struct Settings {
    int gamma = 0, contrast = 0, brightness = 0, red = 0, green = 0, blue = 0, gray = 0;
};

// One pixel through a photo's tone pipeline.
std::array<int, 3> toned(const Settings& s, std::array<uint8_t, 3> in)
{
    CDrawPhoto photo;
    photo.m_nGamma = s.gamma;
    photo.m_nContrast = s.contrast;
    photo.m_nBrightness = s.brightness;
    photo.m_nRed = s.red;
    photo.m_nGreen = s.green;
    photo.m_nBlue = s.blue;
    photo.m_nGrayscale = s.gray;
    const uint8_t stock[4] = {in[0], in[1], in[2], 255};
    // 77 is a marker no case would produce, so a write to the alpha byte shows up.
    uint8_t out[4] = {0, 0, 0, 77};
    photo.processBitmap(out, stock, 1, 1, 0, 4);
    EXPECT_EQ(out[3], 77); // the alpha byte is left to the combine step
    return {out[0], out[1], out[2]};
}

TEST(CorrectionEngine, TonePipelineVectors)
{
    struct Case {
        const char* what;
        Settings s;
        std::array<uint8_t, 3> in;
        std::array<int, 3> out;
    };
    // Several rows pin the order of the steps. Contrast -100 turns each channel into 127 and
    // brightness then adds 100, giving 227; the other way round it would stay 127. Gray turns (10,
    // 20, 31) into 20 before the blue tint lowers blue to 13; gray last would make the channels
    // equal again. The cyan-red rows show that red depends on the other channels: 255 stays with
    // green and blue at 255 but becomes 253 with both at 0.
    const Case cases[] = {
        {"gamma +10", {.gamma = 10}, {64, 128, 255}, {128, 181, 255}},
        // The lowest gamma is the steepest finite curve, as the album designer's panel has it.
        {"gamma -10", {.gamma = -10}, {200, 254, 255}, {22, 245, 255}},
        {"contrast -100", {.contrast = -100}, {0, 64, 255}, {127, 127, 127}},
        {"contrast +100", {.contrast = 100}, {64, 192, 128}, {0, 255, 129}},
        {"cyan-red +100", {.red = 100}, {127, 127, 127}, {193, 127, 127}},
        {"cyan-red +100 ends", {.red = 100}, {0, 255, 255}, {0, 255, 255}},
        {"cyan-red +100 white", {.red = 100}, {255, 0, 0}, {253, 0, 0}},
        {"cyan-red -100", {.red = -100}, {127, 10, 10}, {60, 10, 10}},
        {"cyan-red -100 white", {.red = -100}, {255, 10, 10}, {255, 10, 10}},
        {"brightness last", {.contrast = -100, .brightness = 100}, {3, 130, 250}, {227, 227, 227}},
        {"gray, then tinted", {.blue = -36, .gray = 1}, {10, 20, 31}, {20, 20, 13}},
        {"defaults", {}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toned(c.s, c.in), c.out) << c.what;
}

TEST(CorrectionEngine, FeatherOnOneMaskChannelEqualsThreeChannels)
{
    const int w = 61, h = 47;
    std::vector<uint8_t> one(static_cast<size_t>(w) * h), three(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A filled box away from the borders, so the blur has edges to soften in both
            // directions.
            const uint8_t v = (x > 15 && x < 40 && y > 10 && y < 30) ? 255 : 0;
            one[static_cast<size_t>(y) * w + x] = v;
            for (int c = 0; c < 3; ++c)
                three[(static_cast<size_t>(y) * w + x) * 3 + c] = v;
        }
    // The last two arguments are bytes per row and channels per pixel, so the interleaved mask
    // needs w * 3 and 3.
    GBlur(one.data(), w, h, 20, 20, w, 1);
    GBlur(three.data(), w, h, 20, 20, w * 3, 3);
    for (size_t i = 0; i < one.size(); ++i)
        ASSERT_EQ(one[i], three[i * 3]) << i;
}

class PhotoTest : public ModelTest {
protected:
    CDrawRect* correctedRegion(float x, float y, float w, float h, int shape = 0)
    {
        // The flags must be set before the photo is created. Grayscale is switched off so that
        // tests can compare colours with the document's. The check is EXPECT because gtest's
        // ASSERT macros cannot be used in a function that returns a value.
        CDrawRect* rect = addRect(x, y, w, h, shape);
        rect->setmblColorCorrection(1);
        rect->m_blcanColorCorrect = 1;
        rect->m_PhotoTone.IsGrayscale = false;
        EXPECT_TRUE(rect->createPhotoObjForCorrection());
        return rect;
    }
};

TEST_F(PhotoTest, DefaultsGiveTheRegionImageInsideTheShape)
{
    CDrawRect* rect = correctedRegion(200, 160, 40, 30);
    CDrawPhoto* photo = rect->m_pPhoto.get();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->m_szPhotoFileName, (context.folder / "1.tga").string());
    // The photo covers the crop with its margin, not the 40 by 30 shape, so the shape starts at
    // (150, 150) in pImg.
    EXPECT_EQ(photo->m_position, FOLMakeRect(50, 10, 340, 290));
    ASSERT_TRUE(photo->createPhotoObject());
    const FOLMacCMBitmap& img = *photo->pImg;
    EXPECT_TRUE(img.isPremultiplied());
    ASSERT_EQ(img.pixelsWide(), 340);
    // The last point stops at column 188 because the shape's final column, 189, is not fully
    // opaque.
    for (const auto& [x, y] : {std::pair{150, 150}, {170, 165}, {188, 179}}) {
        const uint8_t* p = pixelAt(img, x, y);
        const uint8_t* q = pixelAt(*doc->mCMBitmap(), 50 + x, 10 + y);
        EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{q[0], q[1], q[2], 255}));
    }
    EXPECT_EQ(pixelAt(img, 100, 100)[3], 0);
    // In a premultiplied image zero alpha means zero colour, unlike the region image, which keeps
    // the picture's colour there.
    EXPECT_EQ(pixelAt(img, 100, 100)[0], 0);
}

TEST_F(PhotoTest, OpacityZeroLeavesTheDocumentAsItWas)
{
    CDrawRect* rect = correctedRegion(200, 160, 40, 30);
    rect->m_pPhoto->m_nOpacity = 0;
    // A strong brightness makes sure that the byte comparison would notice any correction leaking
    // through.
    rect->m_pPhoto->m_nBrightness = 100;
    auto flat = FOLFlattenLayers(*doc);
    ASSERT_TRUE(flat);
    EXPECT_EQ(std::memcmp(flat->bitmapData(), doc->mCMBitmap()->bitmapData(), doc->mCMBitmap()->dataSize()), 0);
}

TEST_F(PhotoTest, FlatteningIsUprightAndBurnsOnceAcrossSaves)
{
    // The picture is replaced before the region is made, because the region image is cut from the
    // document's current bitmap.
    doc->setmBitamp(makePicture(400, 300, 4)); // padded rows
    CDrawRect* rect = correctedRegion(10, 10, 40, 30);
    rect->m_pPhoto->m_nBrightness = 50;
    rect->m_pPhoto->m_blValueChanged = true;
    const auto before = std::vector<uint8_t>(doc->mCMBitmap()->bitmapData(),
                                             doc->mCMBitmap()->bitmapData() + doc->mCMBitmap()->dataSize());
    // Flattening works on a copy: were the correction burnt into the document's own bitmap, the
    // second result would be brighter than the first and the comparison with before would fail.
    auto first = FOLFlattenLayers(*doc);
    auto second = FOLFlattenLayers(*doc);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->bytesPerRow(), doc->mCMBitmap()->bytesPerRow());
    EXPECT_EQ(std::memcmp(first->bitmapData(), second->bitmapData(), first->dataSize()), 0);
    EXPECT_EQ(std::memcmp(before.data(), doc->mCMBitmap()->bitmapData(), before.size()), 0);
    // Inside the region, top-left: brighter by 50; its mirror images (bottom-left,
    // top-right) and the pixel just outside stay.
    for (const auto& [x, y] : {std::pair{10, 10}, {30, 25}, {48, 39}}) {
        const uint8_t* p = pixelAt(*first, x, y);
        const uint8_t* q = pixelAt(*doc->mCMBitmap(), x, y);
        EXPECT_EQ(p[0], std::min(255, q[0] + 50)) << x << "," << y;
        EXPECT_EQ(p[1], std::min(255, q[1] + 50)) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{30, 275}, {370, 25}, {9, 20}, {30, 40}, {50, 20}}) {
        // The region covers columns 10 to 49 and rows 10 to 39, so the last three points touch it
        // from the left, below and the right.
        const uint8_t* p = pixelAt(*first, x, y);
        const uint8_t* q = pixelAt(*doc->mCMBitmap(), x, y);
        EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{q[0], q[1], q[2]})) << x << "," << y;
    }
}

TEST_F(PhotoTest, FeatherSoftensTheEdgeOnBothSides)
{
    CDrawRect* rect = correctedRegion(200, 160, 60, 60);
    rect->m_pPhoto->m_nFeather = 20;
    ASSERT_TRUE(rect->m_pPhoto->createPhotoObject());
    const FOLMacCMBitmap& img = *rect->m_pPhoto->pImg;
    // The shape's left edge is at column 150: one point lies 2 pixels inside, the other 3 outside,
    // and both must be partly transparent. The centre, 30 pixels in, stays opaque.
    const int inside = pixelAt(img, 152, 180)[3], outside = pixelAt(img, 147, 180)[3];
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, 255);
    EXPECT_GT(outside, 0);
    EXPECT_EQ(pixelAt(img, 180, 180)[3], 255);
    EXPECT_EQ(pixelAt(img, 5, 5)[3], 0);
}

TEST_F(PhotoTest, BlurAndSharpenBuildFromTheFileEachTime)
{
    CDrawRect* rect = correctedRegion(100, 100, 80, 60);
    CDrawPhoto* photo = rect->m_pPhoto.get();
    ASSERT_TRUE(photo->createPhotoObject());
    // A copy is needed because pImg is rebuilt by the calls below.
    const std::vector<uint8_t> plain(photo->pImg->bitmapData(), photo->pImg->bitmapData() + photo->pImg->dataSize());
    for (int sharp : {-20, 50}) {
        photo->m_nSharp = sharp;
        ASSERT_TRUE(photo->createPhotoObject()) << sharp;
        EXPECT_NE(std::memcmp(plain.data(), photo->pImg->bitmapData(), plain.size()), 0) << sharp;
    }
    // Back at 0 the bytes must match the first build, which fails if a build starts from the
    // previous result instead of the file.
    photo->m_nSharp = 0;
    ASSERT_TRUE(photo->createPhotoObject());
    EXPECT_EQ(std::memcmp(plain.data(), photo->pImg->bitmapData(), plain.size()), 0);
}

TEST_F(PhotoTest, AnUnreadableRegionImageIsReportedOnce)
{
    CDrawRect* rect = correctedRegion(100, 100, 40, 30);
    CDrawPhoto* photo = rect->m_pPhoto.get();
    // The file goes after the photo exists, so it is the later build that fails.
    std::filesystem::remove(photo->m_szPhotoFileName);
    EXPECT_FALSE(photo->createPhotoObject());
    EXPECT_NE(photo->lastError().find(photo->m_szPhotoFileName), std::string::npos);
    FOLMacCMBitmap copy(*doc->mCMBitmap());
    photo->m_blValueChanged = true;
    EXPECT_FALSE(photo->burnInto(copy));
    EXPECT_FALSE(photo->burnInto(copy));
    // Three attempts have failed by now, yet only one message was recorded.
    EXPECT_EQ(context.errors.size(), 1u);
}

TEST_F(PhotoTest, ARegionImageThatCannotBeWrittenLeavesNoPhoto)
{
    const std::string blocker = path("file");
    std::ofstream(blocker) << "x";
    // The folder's parent is a plain file, so neither the folder nor an image in it can be
    // created.
    context.folder = std::filesystem::path(blocker) / "Temp1";
    CDrawRect* rect = addRect(100, 100, 40, 30);
    rect->setmblColorCorrection(1);
    rect->m_blcanColorCorrect = 1;
    EXPECT_FALSE(rect->createPhotoObjForCorrection());
    EXPECT_EQ(rect->m_pPhoto, nullptr);
    // The second attempt fails too but adds no second message.
    EXPECT_FALSE(rect->createPhotoObjForCorrection());
    ASSERT_EQ(context.errors.size(), 1u);
    EXPECT_NE(context.errors[0].find("could not be written"), std::string::npos);
    // Without a photo the region does not stop flattening.
    EXPECT_TRUE(FOLFlattenLayers(*doc));
}

TEST_F(PhotoTest, RegionImagesAreNumberedAcrossRegions)
{
    CDrawRect* a = correctedRegion(10, 10, 20, 20);
    CDrawRect* b = correctedRegion(100, 100, 20, 20, 2);
    // The number runs on from region to region; starting at 1 for each would make the second
    // overwrite the first one's image.
    EXPECT_EQ(a->m_pPhoto->m_szPhotoFileName, (context.folder / "1.tga").string());
    EXPECT_EQ(b->m_pPhoto->m_szPhotoFileName, (context.folder / "2.tga").string());
    EXPECT_TRUE(std::filesystem::exists(b->m_pPhoto->m_szPhotoFileName));
}

} // namespace

namespace {

TEST_F(PhotoTest, DrawingShowsTheCorrectionInsideTheRegionOnly)
{
    CDrawRect* rect = correctedRegion(200, 160, 40, 30);
    rect->m_pPhoto->m_nBrightness = 100;
    // 127 from the contrast plus 100 gives a value that does not depend on the picture beneath.
    rect->m_pPhoto->m_nContrast = -100; // every corrected channel 227
    QImage canvasImage = FOLImageFromBitmap(*doc->mCMBitmap()).convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&canvasImage);
        context.flags = kFlagHideSelection; // no outlines over the pixels checked
        for (const auto& object : doc->getObjects())
            object->draw(canvas.get(), painter);
    }
    EXPECT_EQ(canvasImage.pixel(210, 170), qRgb(227, 227, 227));
    EXPECT_EQ(canvasImage.pixel(238, 188), qRgb(227, 227, 227));
    // This point and the one above the region lie inside the photo's crop but outside the shape,
    // so they show that the transparent margin leaves the canvas alone.
    const uint8_t* outside = pixelAt(*doc->mCMBitmap(), 250, 170);
    EXPECT_EQ(canvasImage.pixel(250, 170), qRgb(outside[0], outside[1], outside[2]));
    const uint8_t* above = pixelAt(*doc->mCMBitmap(), 210, 150);
    EXPECT_EQ(canvasImage.pixel(210, 150), qRgb(above[0], above[1], above[2]));
}

} // namespace
