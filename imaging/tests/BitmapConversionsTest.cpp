/*
 * Checks the static pixel-format conversions of FOLMacCMBitmap on tiny bitmaps whose bytes are
 * known beforehand. Sources come mostly from paddedBitmap, and results are read back through
 * pixel(), which uses each bitmap's own row length, so a converter that confuses row length with
 * width fails. A refused conversion returns a result that tests false. The last test covers state
 * that outlives a call: the encode option and password are shared by the whole class, and some
 * conversions reset them.
 */
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A bitmap whose rows are longer than their pixels; the padding is filled with 0xEE so a
// converter that steps by width × bytes-a-pixel reads it and shows skew.
BitmapImageRep paddedBitmap(int width, int height, int samples, int padding)
{
    BitmapImageRep bitmap;
    // The stride is counted in bytes. A width of 5 with 4 samples and 8 bytes of padding gives 28,
    // of which the first 20 hold pixels.
    const int stride = width * samples + padding;
    EXPECT_TRUE(bitmap.initWithGeometry(nullptr, width, height, 8, samples, samples == 4, stride, samples * 8));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.bitmapData() + y * stride;
        // The y * 31 term makes rows differ, so a result taken from the wrong row is caught. Row 1
        // starts at 31 and row 2 at 62; larger sums wrap at 256.
        for (int i = 0; i < stride; ++i)
            row[i] = i < width * samples ? static_cast<uint8_t>(y * 31 + i) : 0xEE;
    }
    return bitmap;
}

const uint8_t* pixel(const BitmapImageRep& bitmap, int x, int y)
{
    // x is multiplied by the bits first and divided by 8 last. The pointer aims into the bitmap's
    // own storage, so the bitmap must outlive it. Nothing checks x and y.
    return bitmap.bitmapData() + y * bitmap.bytesPerRow() + x * bitmap.bitsPerPixel() / 8;
}

TEST(BitmapConversions, SwapIsItsOwnInverseAndStaysInsideTheRowBytes)
{
    std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> original = rows;
    // Two rows of two 3-byte pixels fill the 6 row bytes exactly, so all four pixels swap their
    // outer bytes and keep the middle one.
    FOLMacCMBitmap::swapRAndBComponents(rows.data(), 2, 2, 6, false);
    EXPECT_EQ(rows, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    FOLMacCMBitmap::swapRAndBComponents(rows.data(), 2, 2, 6, false);
    EXPECT_EQ(rows, original);

    // Width 3 at 3 bytes is 9 bytes, but a row is only 5: one whole pixel is swapped, the
    // cut one and the next row's bytes are not.
    std::vector<uint8_t> shortRows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The second row starts at index 5, so 6, 7, 8 becomes 8, 7, 6 there. Bytes 4, 5 and 9, 10 are
    // the cut pixels and keep their order.
    FOLMacCMBitmap::swapRAndBComponents(shortRows.data(), 3, 2, 5, false);
    EXPECT_EQ(shortRows, (std::vector<uint8_t>{3, 2, 1, 4, 5, 8, 7, 6, 9, 10}));

    std::vector<uint8_t> rgba = {1, 2, 3, 4};
    FOLMacCMBitmap::swapRAndBComponents(rgba.data(), 1, 1, 4, true);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{3, 2, 1, 4}));
    FOLMacCMBitmap::swapRAndBComponents(nullptr, 1, 1, 4, true); // nothing happens
}

TEST(BitmapConversions, GreyToColour)
{
    // With no grey data the picture comes out white. The loop runs over dataSize(), so every byte
    // of the block has to be 255.
    auto white = FOLMacCMBitmap::convert8Bppto24Bpp(nullptr, 3, 2);
    ASSERT_TRUE(white);
    for (size_t i = 0; i < white->dataSize(); ++i)
        ASSERT_EQ(white->bitmapData()[i], 255);

    const uint8_t grey[] = {0, 10, 20, 30, 40, 50};
    // Grey input is tightly packed, 3 bytes a row. Pixel (1, 1) is therefore grey[4] = 40,
    // repeated in the colour samples, and an output row is 3 * 3 = 9 bytes.
    auto colour = FOLMacCMBitmap::convert8Bppto24Bpp(grey, 3, 2);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->bytesPerRow(), 9);
    EXPECT_EQ(pixel(*colour, 1, 1)[0], 40);
    EXPECT_EQ(pixel(*colour, 1, 1)[2], 40);

    // The fourth argument lengthens every output row: 9 + 3 = 12 bytes. Pixel (2, 1) then starts
    // at byte 12 + 6 = 18, and byte 9 is the first extra one of row 0.
    auto withOffset = FOLMacCMBitmap::convert8Bppto24Bpp(grey, 3, 2, 3);
    ASSERT_TRUE(withOffset);
    EXPECT_EQ(withOffset->bytesPerRow(), 12);
    EXPECT_EQ(pixel(*withOffset, 2, 1)[1], 50);
    EXPECT_EQ(withOffset->bitmapData()[9], 0) << "the offset bytes are not written";
}

// One source layout for the 32-bit conversion. samples is 3 or 4 bytes a pixel, padding is the
// extra bytes at the end of each row, and opaque is passed on to the converter.
struct To32Case {
    const char* name;
    int samples;
    int padding;
    bool opaque;
};

TEST(BitmapConversions, To32BitsCopiesEveryPixelHonouringTheStride)
{
    const To32Case cases[] = {
        {"24-bit opaque", 3, 0, true},     {"24-bit transparent", 3, 0, false},
        {"24-bit padded rows", 3, 5, true}, {"32-bit width 10", 4, 0, true},
        {"32-bit padded rows", 4, 4, false},
    };
    for (const To32Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 24-bit sources are 7 wide, so their rows are 21 bytes, or 26 with the padding of 5.
        // Neither is a multiple of four, which shows up a converter that assumes aligned rows.
        const int w = c.samples == 4 ? 10 : 7, h = 3;
        BitmapImageRep source = paddedBitmap(w, h, c.samples, c.padding);
        auto result = FOLMacCMBitmap::convert24Bppto32Bpp(source, c.opaque, w, h);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->bytesPerRow(), w * 4);
        EXPECT_TRUE(result->hasAlpha());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = pixel(source, x, y);
                const uint8_t* d = pixel(*result, x, y);
                ASSERT_EQ(d[0], s[0]) << x << "," << y;
                ASSERT_EQ(d[2], s[2]) << x << "," << y;
                // Alpha comes from the flag alone: 255 when opaque, otherwise 0. This holds for
                // 32-bit sources too, whose own fourth byte is dropped.
                ASSERT_EQ(d[3], c.opaque ? 255 : 0) << x << "," << y;
            }
    }
    BitmapImageRep small = paddedBitmap(2, 2, 3, 0);
    EXPECT_FALSE(FOLMacCMBitmap::convert24Bppto32Bpp(small, true, 3, 2)) << "a size beyond the source is refused";
}

TEST(BitmapConversions, To24BitsHonoursTheStride)
{
    BitmapImageRep source = paddedBitmap(5, 3, 4, 8);
    // Both functions must keep the same signature, because the braced list deduces a single
    // pointer type. Both are also held to a 15-byte row, 5 * 3 with no rounding up to 16.
    for (auto convert : {&FOLMacCMBitmap::convert32to24, &FOLMacCMBitmap::convert32to24WithOffset}) {
        auto result = convert(source);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->bytesPerRow(), 15);
        EXPECT_EQ(result->getBitsPerPixel(), 24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(pixel(*result, x, y)[i], pixel(source, x, y)[i]);
    }
}

TEST(BitmapConversions, AlphaOutOnlyFrom32Bits)
{
    BitmapImageRep rgb = paddedBitmap(4, 2, 3, 0);
    // A 3-sample source has no alpha to take out, so both functions refuse it instead of making up
    // a mask.
    EXPECT_FALSE(FOLMacCMBitmap::maskImageFromImage(rgb, 0));
    EXPECT_FALSE(FOLMacCMBitmap::maskImage24BitFromImage(rgb));

    BitmapImageRep rgba = paddedBitmap(4, 2, 4, 4);
    auto mask = FOLMacCMBitmap::maskImageFromImage(rgba, 4);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->samplesPerPixel(), 1);
    EXPECT_EQ(mask->colorSpace(), BitmapImageRep::ColorSpace::CalibratedWhite);
    auto grey = FOLMacCMBitmap::maskImage24BitFromImage(rgba);
    ASSERT_TRUE(grey);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // For pixel (2, 1) this is byte 31 + 2 * 4 + 3 = 42. The one-sample mask holds it
            // once, the 24-bit one repeats it in its samples.
            const uint8_t a = pixel(rgba, x, y)[3];
            ASSERT_EQ(pixel(*mask, x, y)[0], a);
            ASSERT_EQ(pixel(*grey, x, y)[0], a);
            ASSERT_EQ(pixel(*grey, x, y)[2], a);
        }
}

TEST(BitmapConversions, AlphaInFromAMaskOfTheImageSize)
{
    BitmapImageRep image = paddedBitmap(3, 2, 3, 3);
    BitmapImageRep mask;
    ASSERT_TRUE(mask.initWithGeometry(nullptr, 3, 2, 8, 1, false, 4, 8, BitmapImageRep::ColorSpace::CalibratedWhite));
    // Mask rows are 4 bytes for 3 pixels, so 103 and 107 are padding and must not turn up as
    // alpha. Pixel (2, 1) has 100 + 4 + 2 = 106.
    for (int i = 0; i < 8; ++i)
        mask.bitmapData()[i] = static_cast<uint8_t>(100 + i);
    auto result = FOLMacCMBitmap::setMaskImage(image, mask);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getBitsPerPixel(), 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            ASSERT_EQ(pixel(*result, x, y)[1], pixel(image, x, y)[1]);
            ASSERT_EQ(pixel(*result, x, y)[3], 100 + y * 4 + x);
        }

    // A colour mask gives its first sample; a smaller mask is refused.
    BitmapImageRep colourMask = paddedBitmap(3, 2, 4, 0);
    auto fromColour = FOLMacCMBitmap::setMaskImage(image, colourMask);
    ASSERT_TRUE(fromColour);
    EXPECT_EQ(pixel(*fromColour, 2, 1)[3], pixel(colourMask, 2, 1)[0]);
    BitmapImageRep smallMask = paddedBitmap(2, 2, 1, 0);
    EXPECT_FALSE(FOLMacCMBitmap::setMaskImage(image, smallMask));
}

// The rectangle is measured from the picture's top-left corner, as the page view shows
// the picture; the copy keeps the bitmap's bottom-row-first order.
TEST(BitmapConversions, CloneTakesTheRectangleAsThePictureShowsIt)
{
    // Red encodes the column and green the row, so no two pixels are alike and a shifted or
    // flipped copy can't compare equal.
    QImage picture(4, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixelColor(x, y, QColor(x * 60, y * 100, 7));
    auto bitmap = FOLBitmapFromImage(picture);
    ASSERT_TRUE(bitmap);

    struct Case {
        FOLPixelRect rect;
        QRect expected;
    } cases[] = {
        {{1, 0, 2, 2}, QRect(1, 0, 2, 2)},  // top rows
        {{0, 2, 4, 1}, QRect(0, 2, 4, 1)},  // bottom row
        {{3, 1, 5, 5}, QRect(3, 1, 1, 2)},  // clipped at the right and bottom
        {{-1, -1, 2, 2}, QRect(0, 0, 1, 1)}, // clipped at the left and top
    };
    for (const Case& c : cases) {
        // The trace number tells the cases apart: 10, 2, 31 and -11.
        SCOPED_TRACE(c.rect.x * 10 + c.rect.y);
        auto clone = FOLMacCMBitmap::cloneImage(*bitmap, c.rect);
        ASSERT_TRUE(clone);
        // QImage's comparison also looks at the format, hence the conversion back to RGB888 before
        // comparing.
        EXPECT_EQ(FOLImageFromBitmap(*clone).convertToFormat(QImage::Format_RGB888), picture.copy(c.expected));
    }
    // Column 4 is the first one beyond a picture 4 wide, so nothing is left after clipping. An
    // empty result is refused, as is a rectangle of zero width.
    EXPECT_FALSE(FOLMacCMBitmap::cloneImage(*bitmap, {4, 0, 2, 2}));
    EXPECT_FALSE(FOLMacCMBitmap::cloneImage(*bitmap, {0, 0, 0, 2}));
}

TEST(BitmapConversions, OnlyGeometryInitialisersResetTheSaveState)
{
    BitmapImageRep rgba = paddedBitmap(2, 2, 4, 0);
    // The option and password are class-wide, so the order matters: the two conversions that leave
    // them alone run first, then the one that clears both. The test thereby ends with the state
    // reset and leaves nothing behind for later tests.
    FOLMacCMBitmap::setEncodeOption(1);
    FOLMacCMBitmap::setEncrptPassword("kept");
    ASSERT_TRUE(FOLMacCMBitmap::convert32to24(rgba));
    ASSERT_TRUE(FOLMacCMBitmap::convert8Bppto24Bpp(nullptr, 2, 2));
    EXPECT_EQ(FOLMacCMBitmap::getEncrptPassword(), "kept");
    ASSERT_TRUE(FOLMacCMBitmap::convert24Bppto32Bpp(rgba, true, 2, 2));
    EXPECT_EQ(FOLMacCMBitmap::getEncrptPassword(), "");
    EXPECT_EQ(FOLMacCMBitmap::getEncodeOption(), 0);
}

} // namespace
