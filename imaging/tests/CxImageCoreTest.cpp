// The image object's core: creation, pixels from caller rows, pixel and alpha access,
// copying, the system's accessors and the format lookups.
#include "BitmapImageRep.h"
#include "CxImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a colour into text so that a failed comparison prints all four channels, in the order
// blue, green, red, reserved.
std::string colourText(RGBQUAD c)
{
    return std::to_string(c.rgbBlue) + "," + std::to_string(c.rgbGreen) + "," + std::to_string(c.rgbRed) + "/" +
           std::to_string(c.rgbReserved);
}

BITMAPINFOHEADER headerAt(const uint8_t* p)
{
    // Copies the header out instead of casting the pointer, which avoids any demand on the
    // alignment of the block.
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof(h));
    return h;
}

// 24-bit picture with blue = x, green = y, red = 200.
CxImage coded24(uint32_t w, uint32_t h)
{
    CxImage img;
    img.Create(w, h, 24);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.SetPixelColor(int32_t(x), int32_t(y), RGBQUAD{uint8_t(x), uint8_t(y), 200, 0});
    return img;
}

// --- Create ------------------------------------------------------------------------------------

TEST(CxImageCore, CreateNormalisesTheDepthAndRecordsTheAskedOne)
{
    // The columns after the asked depth are the stored depth, the bytes in a row and the palette
    // entries. Palettes hold 2, 16 or 256 colours, and 24-bit pictures have none.
    struct {
        uint32_t w, h, asked, bpp, stride, colours;
    } cases[] = {
        {10, 5, 24, 24, 32, 0},  {10, 5, 16, 24, 32, 0}, {10, 5, 32, 24, 32, 0}, {3, 2, 2, 4, 4, 16},
        {33, 1, 1, 1, 8, 2},     {5, 1, 8, 8, 8, 256},   {9, 2, 4, 4, 8, 16},    {1, 1, 0, 1, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.asked));
        CxImage img;
        ASSERT_NE(img.Create(c.w, c.h, c.asked), nullptr);
        EXPECT_EQ(img.GetBpp(), c.bpp);
        EXPECT_EQ(img.GetEffWidth(), c.stride);
        EXPECT_EQ(img.GetNumColors(), c.colours);
        EXPECT_EQ(img.GetPaletteSize(), c.colours * 4);
        EXPECT_EQ(img.GetImageWidth(), c.w);
        EXPECT_EQ(img.GetImageHeight(), c.h);
        EXPECT_EQ(img.GetImageBpp(), c.asked);
        EXPECT_EQ(img.GetHeader().biSizeImage, c.stride * c.h);
        // The block is a 40-byte header, four bytes for each palette entry, then the rows. The 5 ×
        // 1 picture at 8 bits takes 40 + 1024 + 8 = 1072 bytes.
        EXPECT_EQ(img.GetSize(), 40 + c.colours * 4 + c.stride * c.h);
        EXPECT_EQ(img.GetBits(c.h - 1) - img.GetBits(), ptrdiff_t(c.stride) * (c.h - 1));
        EXPECT_EQ(img.GetBits(c.h), nullptr);
        EXPECT_FALSE(img.Has32BitBuffer());
        // The block starts with a copy of the header.
        EXPECT_EQ(headerAt(img.GetImageDataWithAlpha()).biWidth, int32_t(c.w));
    }
}

// Both conditions must hold before Create is called: the request flag is set and the asked depth
// is 32. The main block stays at 24 bits either way.
TEST(CxImageCore, CreateMakesTheSideBufferOnlyForA32BitRequestOf32Bits)
{
    struct {
        bool request;
        uint32_t asked;
        bool side;
    } cases[] = {{true, 32, true}, {true, 24, false}, {false, 32, false}};
    for (const auto& c : cases) {
        CxImage img;
        img.Set32BitRequest(c.request);
        ASSERT_NE(img.Create(7, 3, c.asked), nullptr);
        ASSERT_EQ(img.Has32BitBuffer(), c.side);
        if (!c.side)
            continue;
        const BITMAPINFOHEADER side = headerAt(img.Get32BitBuffer());
        EXPECT_EQ(side.biBitCount, 32);
        EXPECT_EQ(side.biWidth, 7);
        EXPECT_EQ(side.biHeight, 3);
        EXPECT_EQ(side.biSizeImage, 7u * 3 * 4);
        // Side rows need no padding because four-byte pixels already end on a multiple of four: 7
        // × 4 = 28 bytes a row, so two rows are 56 bytes apart.
        EXPECT_EQ(img.Get32BitBits(2) - img.Get32BitBits(0), 2 * 7 * 4);
        EXPECT_EQ(img.Get32BitBits(3), nullptr);
    }
}

// Starts from a valid picture to show that a refused Create also drops the old pixels instead of
// leaving them in use.
TEST(CxImageCore, CreateRefusesAnEmptySize)
{
    CxImage img = coded24(2, 2);
    EXPECT_EQ(img.Create(0, 5, 24), nullptr);
    EXPECT_FALSE(img.IsValid());
    EXPECT_STRNE(img.GetLastError(), "");
    EXPECT_EQ(img.Create(5, 0, 24), nullptr);
}

// --- CreateFromArray ---------------------------------------------------------------------------

// Caller rows for a 3 × 2 picture at each depth, with three spare bytes a row; the
// expected colour of caller pixel (x, row) as the grey palette or the bytes give it.
struct ArrayCase {
    uint32_t bpp;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<std::vector<RGBQUAD>> colours;
};

// For 1 bit, 0xA0 is 1010 0000, so the first three pixels are 1, 0, 1. For 4 bits, 0x12 and 0x30
// give the indices 1, 2, 3, and the grey palette turns an index into 17 times its value: 17, 34,
// 51. Alpha is 255 except at 32 bits, where the fourth byte supplies it.
std::vector<ArrayCase> arrayCases()
{
    auto grey = [](uint8_t v) { return RGBQUAD{v, v, v, 255}; };
    return {
        {1, {{0xA0}, {0x40}}, {{grey(255), grey(0), grey(255)}, {grey(0), grey(255), grey(0)}}},
        {4, {{0x12, 0x30}, {0x45, 0x60}}, {{grey(17), grey(34), grey(51)}, {grey(68), grey(85), grey(102)}}},
        {8, {{1, 2, 3}, {4, 5, 6}}, {{grey(1), grey(2), grey(3)}, {grey(4), grey(5), grey(6)}}},
        {24,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, 12, 13, 14, 15, 16, 17, 18, 19}},
         {{{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}}, {{11, 12, 13, 255}, {14, 15, 16, 255}, {17, 18, 19, 255}}}},
        {32,
         {{1, 2, 3, 40, 4, 5, 6, 50, 7, 8, 9, 60}, {11, 12, 13, 70, 14, 15, 16, 80, 17, 18, 19, 90}},
         {{{1, 2, 3, 40}, {4, 5, 6, 50}, {7, 8, 9, 60}}, {{11, 12, 13, 70}, {14, 15, 16, 80}, {17, 18, 19, 90}}}},
    };
}

TEST(CxImageCore, CreateFromArrayReadsEveryDepthWithStrideAndFlip)
{
    for (const auto& c : arrayCases()) {
        // The three extra bytes make the caller's row length differ from the object's own: a
        // 3-pixel row at 8 bits takes 6 bytes here but 4 in the object. Treating either length as
        // the other would shift the second row.
        const uint32_t stride = static_cast<uint32_t>(c.rows[0].size()) + 3;
        std::vector<uint8_t> buffer(stride * 2, 0xEE);
        for (size_t r = 0; r < 2; ++r)
            std::memcpy(buffer.data() + r * stride, c.rows[r].data(), c.rows[r].size());
        for (bool flip : {false, true}) {
            SCOPED_TRACE(std::to_string(c.bpp) + (flip ? " bits flipped" : " bits"));
            CxImage img;
            ASSERT_TRUE(img.CreateFromArray(buffer.data(), 3, 2, c.bpp, stride, flip));
            // The fourth byte of a 32-bit pixel goes to the separate alpha plane, so the stored
            // picture has 24 bits and alpha is valid only for that depth.
            EXPECT_EQ(img.GetBpp(), c.bpp == 32 ? 24u : c.bpp);
            EXPECT_EQ(img.AlphaIsValid(), c.bpp == 32);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 3; ++x) {
                    // Without the flip the first caller row is the object's row 0 (the bottom).
                    const size_t callerRow = flip ? size_t(1 - y) : size_t(y);
                    EXPECT_EQ(colourText(img.GetPixelColor(x, y)), colourText(c.colours[callerRow][size_t(x)]))
                        << "at " << x << "," << y;
                }
        }
    }
}

TEST(CxImageCore, CreateFromArrayOf32BitsFillsTheSideBufferWhenAsked)
{
    // Entry 4 is the 32-bit case. Its rows are 3 × 4 = 12 bytes without padding, the same as in
    // the side buffer, so all 24 bytes can be compared at once.
    const ArrayCase c = arrayCases()[4];
    std::vector<uint8_t> buffer;
    for (const auto& row : c.rows)
        buffer.insert(buffer.end(), row.begin(), row.end());
    CxImage img;
    img.Set32BitRequest(true);
    ASSERT_TRUE(img.CreateFromArray(buffer.data(), 3, 2, 32, 12, false));
    ASSERT_TRUE(img.Has32BitBuffer());
    EXPECT_EQ(std::memcmp(img.Get32BitBits(0), buffer.data(), buffer.size()), 0);
    // The 32-bit source also filled the alpha plane, so pixels, alpha and side buffer are all
    // present and the side buffer is the block handed out.
    EXPECT_EQ(img.GetImageDataWithAlpha(), img.Get32BitBuffer());
}

TEST(CxImageCore, CreateFromArrayRefusesBadArguments)
{
    const uint8_t rows[64] = {};
    CxImage img;
    EXPECT_FALSE(img.CreateFromArray(nullptr, 2, 2, 24, 8, false));
    // A depth of 16 is refused here although Create accepts it and stores 24 bits: caller rows
    // must really have one of the supported layouts.
    EXPECT_FALSE(img.CreateFromArray(rows, 2, 2, 16, 8, false));
    EXPECT_STRNE(img.GetLastError(), "");
    // Four pixels at 24 bits need 12 bytes, more than the row length of 8, so reading them would
    // run into the next row.
    EXPECT_FALSE(img.CreateFromArray(rows, 4, 2, 24, 8, false)) << "rows shorter than four pixels";
    EXPECT_FALSE(img.CreateFromArray(rows, 0, 2, 24, 8, false));
}

// --- rows in the bitmap's R, G, B order ----------------------------------------------------------

// Caller rows of three pixels, R = 10x + y, G = 100 + x, B = 200 + y (A = 50 + x), two bytes
// of padding (0xEE) after each.
std::vector<uint8_t> rgbRows(uint32_t bytesPerPixel, uint32_t stride)
{
    std::vector<uint8_t> rows(stride * 2, 0xEE);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            uint8_t* p = rows.data() + y * stride + x * bytesPerPixel;
            p[0] = uint8_t(10 * x + y);
            p[1] = uint8_t(100 + x);
            p[2] = uint8_t(200 + y);
            if (bytesPerPixel == 4)
                p[3] = uint8_t(50 + x);
        }
    return rows;
}

// The caller's first byte is red, but GetPixelColor reports blue first. Pixel (2, 1) has the bytes
// 21, 102, 201 and must come back as blue 201, green 102, red 21. Caller row y becomes object row
// y, without a flip.
TEST(CxImageCore, CreateFromRgbArrayGivesTheKitsOrder)
{
    for (uint32_t bpp : {24u, 32u}) {
        SCOPED_TRACE(bpp);
        const uint32_t stride = 3 * bpp / 8 + 2;
        const auto rows = rgbRows(bpp / 8, stride);
        CxImage img;
        ASSERT_TRUE(img.CreateFromRgbArray(rows.data(), 3, 2, bpp, stride)) << img.GetLastError();
        EXPECT_EQ(img.AlphaIsValid(), bpp == 32);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                const RGBQUAD want{uint8_t(200 + y), uint8_t(100 + x), uint8_t(10 * x + y),
                                   uint8_t(bpp == 32 ? 50 + x : 255)};
                EXPECT_EQ(colourText(img.GetPixelColor(x, y)), colourText(want)) << "at " << x << "," << y;
            }
    }
    const auto rows = rgbRows(3, 11);
    CxImage img;
    EXPECT_FALSE(img.CreateFromRgbArray(rows.data(), 3, 2, 8, 11)) << "grey rows have no red and blue";
    EXPECT_FALSE(img.CreateFromRgbArray(rows.data(), 4, 2, 24, 11)) << "rows shorter than four pixels";
}

// A lent picture points into the caller's memory, so the rows must outlive it. The checks on
// GetBits prove this by address, not by content.
TEST(CxImageCore, LentRowsAreReadInPlaceAndCopiedByACopy)
{
    const auto rows = rgbRows(3, 11);
    CxImage lent;
    ASSERT_TRUE(lent.LendRows(rows.data(), 3, 2, 11, true));
    EXPECT_TRUE(lent.IsValid());
    EXPECT_TRUE(lent.HasLentRows());
    EXPECT_TRUE(lent.IsRgbOrder());
    EXPECT_EQ(lent.GetBits(1), rows.data() + 11);
    EXPECT_EQ(lent.GetBits(2), nullptr);
    EXPECT_EQ(lent.GetBpp(), 24u);
    // Three pixels take 9 bytes, which the kit pads to 12, so the header records 24 bytes although
    // the two lent rows span only 22.
    EXPECT_EQ(lent.GetHeader().biSizeImage, CxRowStride(3, 24) * 2) << "as the kit's own rows would record";

    // A copy owns its rows, in the kit's layout and the same byte order.
    CxImage copy(lent);
    EXPECT_FALSE(copy.HasLentRows());
    EXPECT_TRUE(copy.IsRgbOrder());
    EXPECT_EQ(copy.GetEffWidth(), CxRowStride(3, 24));
    // Only the 9 pixel bytes of each row are compared, because the lent rows are 11 bytes long and
    // the copied ones 12.
    for (uint32_t y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(copy.GetBits(y), rows.data() + y * 11, 9), 0);
    copy.Clear(0);
    EXPECT_EQ(rows, rgbRows(3, 11)) << "clearing the copy leaves the lent rows alone";

    // Only the QVZ coder takes R, G, B rows; the block cannot be taken away.
    std::vector<uint8_t> out;
    EXPECT_FALSE(lent.Encode(out, CXIMAGE_FORMAT_BMP));
    EXPECT_STRNE(lent.GetLastError(), "");
    BitmapImageRep::PixelBlock block;
    size_t offset = 0;
    // Detaching would hand over memory the object does not own. The refusal leaves the lent
    // picture usable, as the next check shows.
    EXPECT_FALSE(lent.DetachBits(block, offset, false));
    EXPECT_TRUE(lent.HasLentRows());

    // A failed LendRows also lets go of the rows lent before, so the object is empty afterwards
    // and has to be filled again.
    EXPECT_FALSE(lent.LendRows(rows.data(), 4, 2, 11, true)) << "rows shorter than four pixels";
    EXPECT_FALSE(lent.IsValid());
    EXPECT_FALSE(lent.LendRows(nullptr, 3, 2, 11, true));
}

// --- pixel and alpha access -----------------------------------------------------------------------

TEST(CxImageCore, GetPixelColorGivesBlueGreenRedAndAlpha)
{
    CxImage img = coded24(4, 3);
    EXPECT_EQ(colourText(img.GetPixelColor(3, 1)), colourText(RGBQUAD{3, 1, 200, 255}));
    // With the third argument false, alpha is not filled in and the reserved byte stays 0 instead
    // of 255.
    EXPECT_EQ(colourText(img.GetPixelColor(3, 1, false)), colourText(RGBQUAD{3, 1, 200, 0}));
    img.AlphaCreate();
    img.AlphaSet(3, 1, 77);
    EXPECT_EQ(img.GetPixelColor(3, 1).rgbReserved, 77);
    // One step outside each of the four edges gives a colour of all zeros, alpha included. An
    // opaque black pixel inside differs from this by its alpha of 255.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, 3}, std::pair{0, -1}})
        EXPECT_EQ(colourText(img.GetPixelColor(x, y)), colourText(RGBQUAD{})) << x << "," << y;
}

TEST(CxImageCore, AlphaPlane)
{
    CxImage empty;
    // A plane needs the picture's size, so an object without pixels cannot have one.
    EXPECT_FALSE(empty.AlphaCreate());

    CxImage img = coded24(5, 3);
    EXPECT_FALSE(img.AlphaIsValid());
    ASSERT_TRUE(img.AlphaCreate());
    EXPECT_EQ(img.AlphaGet(4, 2), 255) << "a new plane is opaque";
    img.AlphaSet(uint8_t(9));
    EXPECT_EQ(img.AlphaGet(0, 0), 9);
    img.AlphaSet(4, 2, 200);
    img.AlphaSet(5, 2, 1); // outside: ignored
    EXPECT_EQ(img.AlphaGet(4, 2), 200);
    // Reading outside gives 0, the same as a fully transparent pixel, so the value alone does not
    // tell the two apart.
    EXPECT_EQ(img.AlphaGet(5, 2), 0);
    EXPECT_EQ(img.AlphaGetPointer(0, 2) + 4, img.AlphaGetPointer(4, 2));
    EXPECT_EQ(*img.AlphaGetPointer(4, 2), 200);
    EXPECT_EQ(img.AlphaGetPointer(0, 3), nullptr);
    // Creating again must not refill the plane with 255, or alpha set earlier would be lost.
    EXPECT_TRUE(img.AlphaCreate()) << "a second create keeps the plane";
    EXPECT_EQ(img.AlphaGet(4, 2), 200);
    img.AlphaDelete();
    EXPECT_FALSE(img.AlphaIsValid());
    EXPECT_EQ(img.GetPixelColor(4, 2).rgbReserved, 255);

    CxImage pal;
    pal.Create(2, 2, 8);
    // An 8-bit picture starts without palette alpha; storing one entry with an alpha of 128 is
    // enough to turn it on.
    EXPECT_FALSE(pal.AlphaPaletteIsValid());
    pal.SetPaletteColor(3, 1, 2, 3, 128);
    EXPECT_TRUE(pal.AlphaPaletteIsValid());
}

// --- copying -------------------------------------------------------------------------------------

TEST(CxImageCore, CopyWithAndWithoutPixelsAndAlpha)
{
    CxImage src = coded24(4, 3);
    src.AlphaCreate();
    src.AlphaSet(1, 1, 42);
    src.SetXDPI(300);
    src.SetImageType(CXIMAGE_FORMAT_TIF);

    CxImage full(src);
    // The comparison covers whole rows with their padding: 4 × 3 = 12 bytes in 3 rows, 36 in all.
    EXPECT_EQ(std::memcmp(full.GetBits(), src.GetBits(), src.GetHeader().biSizeImage), 0);
    EXPECT_EQ(full.AlphaGet(1, 1), 42);
    EXPECT_EQ(full.GetXDPI(), 300);
    EXPECT_EQ(full.GetType(), CXIMAGE_FORMAT_TIF);
    full.SetPixelColor(0, 0, RGBQUAD{9, 9, 9, 0});
    EXPECT_EQ(src.GetPixelColor(0, 0).rgbBlue, 0) << "the copy owns its pixels";

    // With the first and last flags false, the copy keeps the size but takes neither pixels nor
    // alpha. Its pixels read as black, with 255 for the missing alpha.
    CxImage bare(src, false, true, false);
    EXPECT_EQ(bare.GetWidth(), 4u);
    EXPECT_EQ(bare.GetHeight(), 3u);
    EXPECT_EQ(colourText(bare.GetPixelColor(3, 2)), colourText(RGBQUAD{0, 0, 0, 255}));
    EXPECT_FALSE(bare.AlphaIsValid());

    CxImage assigned;
    assigned = src;
    EXPECT_EQ(assigned.AlphaGet(1, 1), 42);
}

// The target already holds an 8 × 8 picture, which the transfer replaces. The source must end up
// with no block, alpha plane or side buffer, so that the two objects never own the same memory.
TEST(CxImageCore, TransferMovesEverythingAndEmptiesTheSource)
{
    CxImage from;
    from.Set32BitRequest(true);
    from.Create(3, 2, 32);
    from.AlphaCreate();
    from.SetXDPI(200);
    from.SetPixelColor(2, 1, RGBQUAD{5, 6, 7, 0});
    CxImage to = coded24(8, 8);
    ASSERT_TRUE(to.Transfer(from));
    EXPECT_EQ(to.GetWidth(), 3u);
    EXPECT_EQ(to.GetXDPI(), 200);
    EXPECT_TRUE(to.AlphaIsValid());
    EXPECT_TRUE(to.Has32BitBuffer());
    EXPECT_EQ(colourText(to.GetPixelColor(2, 1, false)), colourText(RGBQUAD{5, 6, 7, 0}));
    EXPECT_FALSE(from.IsValid());
    EXPECT_FALSE(from.AlphaIsValid());
    EXPECT_FALSE(from.Has32BitBuffer());
    EXPECT_EQ(from.GetEffWidth(), 0u);
}

TEST(CxImageCore, CopyInfoOnlyIntoAnObjectWithoutPixels)
{
    CxImage src = coded24(2, 2);
    src.SetXDPI(144);
    src.SetEncrptionKey("secretkey");
    src.SetKeyVersion(3);

    CxImage empty;
    empty.CopyInfo(src);
    EXPECT_EQ(empty.GetXDPI(), 144);
    // The stored key is limited to eight characters, so the last letter of the nine given is lost.
    EXPECT_STREQ(empty.GetEncrptionKey(), "secretke");
    EXPECT_EQ(empty.GetKeyVersion(), 3u);

    // An object that has pixels ignores CopyInfo altogether: the resolution stays at its default
    // of 96, and the row length stays at 16 (5 × 3 = 15, padded) instead of the source's 8.
    CxImage withPixels = coded24(5, 5);
    withPixels.CopyInfo(src);
    EXPECT_EQ(withPixels.GetXDPI(), 96);
    EXPECT_EQ(withPixels.GetEffWidth(), 16u) << "its own geometry stays";
}

// --- the system's accessors ---------------------------------------------------------------------------

TEST(CxImageCore, GetImageDataWithAlphaGivesTheSideBufferOnlyWithPixelsAlphaAndSideBuffer)
{
    CxImage empty;
    EXPECT_EQ(empty.GetImageDataWithAlpha(), nullptr);

    struct {
        const char* name;
        bool side, alpha;
        uint16_t bitCount;
    } cases[] = {
        {"plain", false, false, 24},
        {"alpha without side buffer", false, true, 24},
        {"side buffer without alpha", true, false, 24},
        {"side buffer and alpha", true, true, 32},
    };
    for (const auto& c : cases) {
        CxImage img;
        img.Set32BitRequest(c.side);
        img.Create(3, 3, 32);
        if (c.alpha)
            img.AlphaCreate();
        const uint8_t* block = img.GetImageDataWithAlpha();
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_EQ(headerAt(block).biBitCount, c.bitCount) << c.name;
    }
}

// The rows are stored blue first, and the bitmap needs red first. The swap must happen in the
// copy, so the object's rows are saved beforehand and compared at the end.
TEST(CxImageCore, GetImageRepGivesRedGreenBlueAndLeavesTheRowsAlone)
{
    CxImage img = coded24(5, 2);
    std::vector<uint8_t> before(img.GetBits(), img.GetBits() + img.GetHeader().biSizeImage);
    auto rep = img.GetImageRep();
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->pixelsWide(), 5);
    EXPECT_EQ(rep->pixelsHigh(), 2);
    EXPECT_EQ(rep->samplesPerPixel(), 3);
    EXPECT_FALSE(rep->hasAlpha());
    ASSERT_GE(rep->bytesPerRow(), 15);
    // The bitmap's own row length is used because it may be longer than 15. The pixel has x = 4
    // and y = 1, so red, green, blue are 200, 1, 4.
    const uint8_t* p = rep->bitmapData() + rep->bytesPerRow() + 4 * 3; // row 1, pixel 4
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], 4);
    EXPECT_EQ(std::memcmp(before.data(), img.GetBits(), before.size()), 0);

    CxImage pal;
    pal.Create(2, 1, 8);
    pal.SetPaletteColor(1, 10, 20, 30);
    pal.SetPixelIndex(1, 0, 1);
    auto palRep = pal.GetImageRep();
    ASSERT_NE(palRep, nullptr);
    // Pixel 1 starts at byte 3, so bytes 3 and 5 are its red and blue. The palette index has been
    // resolved to its colour.
    EXPECT_EQ(palRep->bitmapData()[3], 10);
    EXPECT_EQ(palRep->bitmapData()[5], 30);

    CxImage empty;
    EXPECT_EQ(empty.GetImageRep(), nullptr);
}

// A picture of zeros counts as grey and gives 1. The red pixel set afterwards does not alter the
// answer, so code that changes pixels after the first call still gets the old value.
TEST(CxImageCore, GetColorSpaceIsComputedOnce)
{
    CxImage grey;
    grey.Create(3, 3, 24);
    EXPECT_EQ(grey.GetColorSpace(), 1u);
    grey.SetPixelColor(1, 1, RGBQUAD{0, 0, 255, 0});
    EXPECT_EQ(grey.GetColorSpace(), 1u) << "kept from the first call";

    CxImage colour = coded24(3, 3);
    EXPECT_EQ(colour.GetColorSpace(), 2u);
}

// The option is reported for QVZ only; the other two types asked for here get 0xFFFF, which stands
// apart from the stored value 1.
TEST(CxImageCore, GetNvxSaveOption)
{
    CxImage img;
    img.SetNvxSaveOption(1);
    EXPECT_EQ(img.GetNvxSaveOption(CXIMAGE_FORMAT_QVZ), 1u);
    EXPECT_EQ(img.GetNvxSaveOption(CXIMAGE_FORMAT_TLB), 0xFFFFu);
    EXPECT_EQ(img.GetNvxSaveOption(0), 0xFFFFu);
}

// --- format lookup ----------------------------------------------------------------------------------

TEST(CxImageCore, FindTypeMapsExtensions)
{
    struct {
        const char* ext;
        uint32_t type;
    } cases[] = {
        {"bmp", CXIMAGE_FORMAT_BMP}, {"GIF", CXIMAGE_FORMAT_GIF}, {"jpg", CXIMAGE_FORMAT_JPG},
        {"JPG", CXIMAGE_FORMAT_JPG}, {"jpeg", CXIMAGE_FORMAT_JPG}, {"png", CXIMAGE_FORMAT_PNG},
        {"tif", CXIMAGE_FORMAT_TIF}, {"TIFF", CXIMAGE_FORMAT_TIF}, {"tga", CXIMAGE_FORMAT_TGA},
        {"tlb", CXIMAGE_FORMAT_TLB}, {"qvz", CXIMAGE_FORMAT_QVZ}, {"QvZ", CXIMAGE_FORMAT_QVZ},
        {"txt", CXIMAGE_FORMAT_UNKNOWN}, {"", CXIMAGE_FORMAT_UNKNOWN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CxImage::FindType(std::string(c.ext)), c.type) << c.ext;
        // The C-text version writes lower case into its argument, so it gets a writable copy,
        // ending zero included, and not the string literal.
        std::vector<char> text(c.ext, c.ext + std::strlen(c.ext) + 1);
        EXPECT_EQ(CxImage::FindType(text.data()), c.type) << c.ext;
    }
    EXPECT_EQ(CxImage::FindType(static_cast<char*>(nullptr)), CXIMAGE_FORMAT_UNKNOWN);
}

// Only a dot after the last slash counts. Without that rule the second path would give "2024/page"
// as its extension.
TEST(CxImageCore, FindExtensionTakesTheFileNameNotADottedFolder)
{
    const std::string path = "/home/me/Album.2024/page.QVZ";
    const std::string ext = CxImage::FindExtension(path);
    EXPECT_EQ(ext, "QVZ");
    EXPECT_EQ(CxImage::FindType(ext), CXIMAGE_FORMAT_QVZ);
    char buf[8] = {};
    ASSERT_TRUE(CxImage::FindExtension(path.c_str(), buf));
    EXPECT_STREQ(buf, "QVZ");
    // The string version above leaves its text alone, while this one changes buf, so the
    // upper-case check has to come before this call.
    EXPECT_EQ(CxImage::FindType(buf), CXIMAGE_FORMAT_QVZ);
    EXPECT_STREQ(buf, "qvz") << "the C-text lookup lower-cases in place";

    EXPECT_EQ(CxImage::FindExtension("/home/me/Album.2024/page"), "");
    // When nothing is found the buffer is emptied too, so the extension from the earlier call does
    // not linger.
    EXPECT_FALSE(CxImage::FindExtension("/home/me/Album.2024/page", buf));
    EXPECT_STREQ(buf, "");
}

// The last dot decides, so "a.b.png" gives "png". At most four characters are kept: "abcdef"
// becomes "abcd", which fits the 8-byte buffer with its ending zero.
TEST(CxImageCore, FindExtensionOfFourAndMoreCharacters)
{
    struct {
        const char* name;
        const char* ext;
        uint32_t type;
    } cases[] = {
        {"photo.jpeg", "jpeg", CXIMAGE_FORMAT_JPG},
        {"scan.TIFF", "tiff", CXIMAGE_FORMAT_TIF},
        {"a.b.png", "png", CXIMAGE_FORMAT_PNG},
        {"odd.abcdef", "abcd", CXIMAGE_FORMAT_UNKNOWN},
    };
    for (const auto& c : cases) {
        char buf[8];
        // Filling the buffer with letters first shows that FindExtension writes the ending zero
        // itself; otherwise the text would run on into the x characters.
        std::memset(buf, 'x', sizeof(buf));
        ASSERT_TRUE(CxImage::FindExtension(c.name, buf)) << c.name;
        // FindType runs before the text is compared because it lower-cases buf, which is why
        // "scan.TIFF" is expected as "tiff".
        EXPECT_EQ(CxImage::FindType(buf), c.type) << c.name;
        EXPECT_STREQ(buf, c.ext) << c.name;
    }
}

} // namespace
