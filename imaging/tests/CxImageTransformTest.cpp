// Pixel operations of the image object: resampling, thumbnails, rotation, mirroring and
// depth changes. Fixtures are small pictures whose pixels name their own place, so a
// mirrored, flipped or transposed result cannot pass.
#include "CxImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int32_t, int32_t>;

// 24-bit picture: blue = x, green = y, red = 200; alpha (when asked) = 10·x + y + 1.
// With side = true it is made as a 32-bit request and keeps the side buffer.
CxImage coded24(uint32_t w, uint32_t h, bool alpha, bool side = false)
{
    CxImage img;
    // The request is made before Create. Even when Create is asked for 32 bits, the rows written
    // below hold three bytes per pixel; the fourth channel lives in the alpha plane and in the
    // side buffer.
    img.Set32BitRequest(side);
    img.Create(w, h, side ? 32 : 24);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = img.GetBits(y);
        for (uint32_t x = 0; x < w; ++x) {
            row[x * 3] = static_cast<uint8_t>(x);
            row[x * 3 + 1] = static_cast<uint8_t>(y);
            row[x * 3 + 2] = 200;
        }
    }
    if (alpha) {
        img.AlphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                img.AlphaSet(int32_t(x), int32_t(y), static_cast<uint8_t>(10 * x + y + 1));
    }
    // The loops above wrote straight into the rows, so the side buffer is refreshed last, after
    // both colours and alpha are final. Without it a test could start from a buffer that is
    // already out of step.
    if (side)
        img.Update32BitBuffer();
    return img;
}

// Palette picture: index = (x + 3·y) mod 2^bpp, every palette entry a different colour.
CxImage codedPalette(uint32_t w, uint32_t h, uint32_t bpp, bool alpha)
{
    CxImage img;
    img.Create(w, h, bpp);
    // Entries differ because one component is 255 - i, which does not repeat for i below 256. The
    // other two components may wrap around in their byte without making two entries equal.
    const uint32_t n = 1u << bpp;
    for (uint32_t i = 0; i < n; ++i)
        img.SetPaletteColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7 + 1), static_cast<uint8_t>(255 - i),
                            static_cast<uint8_t>(i * 3));
    // With 1 bit the index is (x + 3y) mod 2, a chequerboard. A mirrored chequerboard of odd width
    // looks the same, so at that depth it is the alpha code that tells the places apart.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.SetPixelIndex(int32_t(x), int32_t(y), static_cast<uint8_t>((x + 3 * y) % n));
    if (alpha) {
        img.AlphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                img.AlphaSet(int32_t(x), int32_t(y), static_cast<uint8_t>(10 * x + y + 1));
    }
    return img;
}

// Grey picture from a list with the bottom row first; values must hold w * h entries. Alpha is set
// to 255 - v, so 60 gets alpha 195: alpha then has its own expected result, and a plane copied
// from the colours or left at a constant is noticed.
CxImage grey24(uint32_t w, uint32_t h, const std::vector<uint8_t>& values)
{
    CxImage img;
    img.Create(w, h, 24);
    img.AlphaCreate();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t v = values[y * w + x];
            img.SetPixelColor(int32_t(x), int32_t(y), RGBQUAD{v, v, v, 0});
            img.AlphaSet(int32_t(x), int32_t(y), static_cast<uint8_t>(255 - v));
        }
    return img;
}

// One colour everywhere. The alpha plane is created but not filled here; the thumbnail and
// rotation tests count on it starting out opaque, at 255.
CxImage uniform24(uint32_t w, uint32_t h, RGBQUAD c, bool alpha)
{
    CxImage img;
    img.Create(w, h, 24);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.SetPixelColor(int32_t(x), int32_t(y), c);
    if (alpha)
        img.AlphaCreate();
    return img;
}

// Comparing text instead of structs makes a failed assertion print the channels. Pure red with
// alpha 0 reads 0,0,255/0, in the order blue, green, red, then alpha.
std::string colourText(RGBQUAD c)
{
    return std::to_string(c.rgbBlue) + "," + std::to_string(c.rgbGreen) + "," + std::to_string(c.rgbRed) + "/" +
           std::to_string(c.rgbReserved);
}

// Every pixel of out (colour and alpha) equals the source pixel that srcOf names.
void expectMapped(const CxImage& out, const CxImage& src, const std::function<Point(int32_t, int32_t)>& srcOf)
{
    // The loops follow the size of out, so a caller that expects a certain size has to check it
    // separately. ASSERT in a helper leaves only the helper, so the calling test goes on after a
    // mismatch.
    for (int32_t y = 0; y < int32_t(out.GetHeight()); ++y)
        for (int32_t x = 0; x < int32_t(out.GetWidth()); ++x) {
            auto [sx, sy] = srcOf(x, y);
            ASSERT_EQ(colourText(out.GetPixelColor(x, y)), colourText(src.GetPixelColor(sx, sy)))
                << "at " << x << "," << y << " from " << sx << "," << sy;
        }
}

// The side buffer holds exactly the rows and the alpha plane.
void expectSideInStep(CxImage& img)
{
    ASSERT_TRUE(img.Has32BitBuffer());
    // The buffer starts with a bitmap header. Copying it into a local avoids reading the struct
    // through a byte pointer.
    BITMAPINFOHEADER side;
    std::memcpy(&side, img.Get32BitBuffer(), sizeof(side));
    EXPECT_EQ(side.biBitCount, 32);
    // Size mismatches stop the helper here, because the loops below walk the buffer by the
    // picture's own width and height and could otherwise run past its rows.
    ASSERT_EQ(side.biWidth, int32_t(img.GetWidth()));
    ASSERT_EQ(side.biHeight, int32_t(img.GetHeight()));
    for (uint32_t y = 0; y < img.GetHeight(); ++y) {
        // The pointer is fetched again for each row and then moves four bytes per pixel, in the
        // order blue, green, red, alpha.
        const uint8_t* p = img.Get32BitBits(y);
        for (uint32_t x = 0; x < img.GetWidth(); ++x, p += 4) {
            RGBQUAD c = img.GetPixelColor(int32_t(x), int32_t(y));
            ASSERT_EQ(colourText(RGBQUAD{p[0], p[1], p[2], p[3]}), colourText(c)) << "side buffer at " << x << "," << y;
        }
    }
}

// Byte equality of two pictures. Size, depth and the presence of alpha are compared first, so that
// the memory comparisons after them run over matching lengths.
bool samePixels(const CxImage& a, const CxImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp() ||
        a.GetSize() != b.GetSize() || a.AlphaIsValid() != b.AlphaIsValid())
        return false;
    // This covers whole rows, so padding bytes and unused bits at a row's end have to agree as
    // well as the visible pixels.
    if (std::memcmp(a.GetBits(), b.GetBits(), a.GetHeader().biSizeImage) != 0)
        return false;
    // A picture without a palette, such as a 24-bit one, reports size 0 and skips this step.
    if (a.GetPaletteSize() && std::memcmp(a.GetPalette(), b.GetPalette(), a.GetPaletteSize()) != 0)
        return false;
    return !a.AlphaIsValid() ||
           std::memcmp(a.AlphaGetPointer(), b.AlphaGetPointer(), size_t(a.GetWidth()) * a.GetHeight()) == 0;
}

// --- exact geometry: mirror, flip and quarter turns at every depth ---------------------------

struct GeometryCase {
    const char* name;
    // A null second argument asks for the operation in place.
    std::function<bool(CxImage&, CxImage*)> op; // into the second argument when given
    bool swapsSides;
    // Takes a position in the result and returns the source position it must come from; the
    // quarter turns need the source size for that, as the result has its sides swapped.
    std::function<Point(int32_t x, int32_t y, int32_t w, int32_t h)> srcOf; // w, h of the source
};

std::vector<GeometryCase> geometryCases()
{
    auto rotate = [](float a) { return [a](CxImage& img, CxImage* dst) { return img.Rotate(a, dst); }; };
    // Mirror and Flip take no destination, so this adapter gives them the same signature as
    // Rotate. With a destination it copies the picture there first and runs the member function on
    // the copy, which leaves img alone.
    auto inPlaceOnly = [](bool (CxImage::*fn)()) {
        return [fn](CxImage& img, CxImage* dst) {
            if (!dst)
                return (img.*fn)();
            *dst = img;
            return (dst->*fn)();
        };
    };
    // Rows are bottom first, so y grows upwards: a counter-clockwise quarter turn sends the
    // top-left pixel (0, h − 1) to the bottom-left (0, 0).
    auto ccw90 = [](int32_t x, int32_t y, int32_t w, int32_t h) { return Point{y, h - 1 - x}; };
    // For the 7x3 source, a half turn fetches result pixel (0, 0) from (6, 2), the opposite
    // corner.
    auto turn180 = [](int32_t x, int32_t y, int32_t w, int32_t h) { return Point{w - 1 - x, h - 1 - y}; };
    // For the 7x3 source the result is 3 wide and 7 high, and its pixel (0, 0) comes from (6, 0),
    // the bottom-right corner. The turn by -90 uses the same mapping, just as 450 shares the one
    // for 90.
    auto ccw270 = [](int32_t x, int32_t y, int32_t w, int32_t h) { return Point{w - 1 - y, x}; };
    auto same = [](int32_t x, int32_t y, int32_t, int32_t) { return Point{x, y}; };
    return {
        {"Mirror", inPlaceOnly(&CxImage::Mirror), false,
         [](int32_t x, int32_t y, int32_t w, int32_t) { return Point{w - 1 - x, y}; }},
        {"Flip", inPlaceOnly(&CxImage::Flip), false,
         [](int32_t x, int32_t y, int32_t, int32_t h) { return Point{x, h - 1 - y}; }},
        {"Rotate90", rotate(90), true, ccw90},
        {"Rotate180", rotate(180), false, turn180},
        {"Rotate270", rotate(270), true, ccw270},
        {"RotateMinus90", rotate(-90), true, ccw270},
        {"Rotate450", rotate(450), true, ccw90},
        {"Rotate0", rotate(0), false, same},
        {"Rotate360", rotate(360), false, same},
    };
}

TEST(CxImageTransform, ExactGeometryAtEveryDepthMovesPixelsAndAlphaTogether)
{
    // Odd, non-square sizes so that row padding, transposition and packed bits all show.
    const uint32_t w = 7, h = 3;
    for (const auto& c : geometryCases()) {
        // At 24 bits a row of 7 pixels takes 21 bytes and is padded to 24. At 4 bits the last byte
        // is half used, and at 1 bit the whole row fits into one byte with a bit to spare.
        for (uint32_t bpp : {24u, 8u, 4u, 1u}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bpp) + " bits");
            const CxImage src = bpp == 24 ? coded24(w, h, true) : codedPalette(w, h, bpp, true);

            CxImage inPlace(src);
            ASSERT_TRUE(c.op(inPlace, nullptr));
            EXPECT_EQ(inPlace.GetBpp(), bpp);
            EXPECT_EQ(inPlace.GetWidth(), c.swapsSides ? h : w);
            EXPECT_EQ(inPlace.GetHeight(), c.swapsSides ? w : h);
            // srcOf gets the size of the source, not of the result; after a quarter turn the two
            // differ.
            expectMapped(inPlace, src, [&](int32_t x, int32_t y) { return c.srcOf(x, y, int32_t(w), int32_t(h)); });

            // The in-place result was just checked pixel by pixel, so byte equality with it also
            // proves the result in the other object. The operation runs on a copy because it takes
            // a non-const reference, and that copy must come out unchanged.
            CxImage source(src), into;
            ASSERT_TRUE(c.op(source, &into));
            EXPECT_TRUE(samePixels(into, inPlace)) << "into another object differs from in place";
            EXPECT_TRUE(samePixels(source, src)) << "the source changed";
        }
    }
}

TEST(CxImageTransform, ExactGeometryKeepsTheSideBufferInStep)
{
    for (const auto& c : geometryCases()) {
        SCOPED_TRACE(c.name);
        // Five by two is not square, so a quarter turn changes the row length and the side buffer
        // cannot keep its old layout.
        CxImage img = coded24(5, 2, true, true);
        ASSERT_TRUE(c.op(img, nullptr));
        expectSideInStep(img);
        // The depth reported for the image must still be the requested 32 bits after the
        // operation.
        EXPECT_EQ(img.GetImageBpp(), 32);
    }
}

TEST(CxImageTransform, AlphaFlipAndAlphaMirrorMoveOnlyTheAlphaPlane)
{
    const CxImage src = coded24(4, 3, true, true);
    // The constants in the mappings are the last row and last column of the 4x3 picture: 2 is h -
    // 1 and 3 is w - 1.
    struct {
        const char* name;
        bool (CxImage::*fn)();
        std::function<Point(int32_t, int32_t)> alphaOf;
    } cases[] = {
        {"AlphaFlip", &CxImage::AlphaFlip, [](int32_t x, int32_t y) { return Point{x, 2 - y}; }},
        {"AlphaMirror", &CxImage::AlphaMirror, [](int32_t x, int32_t y) { return Point{3 - x, y}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage img(src);
        ASSERT_TRUE((img.*c.fn)());
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                auto [ax, ay] = c.alphaOf(x, y);
                EXPECT_EQ(img.AlphaGet(x, y), src.AlphaGet(ax, ay));
                // Passing false leaves alpha out of the colour, so this line shows that the
                // colours stayed where they were while the line before it shows that alpha moved.
                EXPECT_EQ(colourText(img.GetPixelColor(x, y, false)), colourText(src.GetPixelColor(x, y, false)));
            }
        expectSideInStep(img);

        // Without an alpha plane there is nothing to move, and the call has to report failure.
        CxImage noAlpha = coded24(4, 3, false);
        EXPECT_FALSE((noAlpha.*c.fn)());
    }
}

TEST(CxImageTransform, OperationsOnAnEmptyImageFailWithAText)
{
    CxImage img;
    EXPECT_FALSE(img.Mirror());
    EXPECT_FALSE(img.Flip());
    EXPECT_FALSE(img.Rotate(90));
    EXPECT_FALSE(img.Resample(2, 2, 0));
    EXPECT_FALSE(img.Thumbnail(2, 2, RGBQUAD()));
    EXPECT_FALSE(img.IncreaseBpp(24));
    EXPECT_FALSE(img.DecreaseBpp(8, false));
    // An empty picture does not count as grey, so the answer is false here too.
    EXPECT_FALSE(img.IsGrayScale());
    EXPECT_STRNE(img.GetLastError(), "");
}

// --- resampling ------------------------------------------------------------------------------

struct ResampleCase {
    // Shown through SCOPED_TRACE when a case fails.
    const char* name;
    uint32_t w, h;
    std::vector<uint8_t> values; // bottom row first
    int32_t nw, nh;
    int mode;
    std::vector<uint8_t> expected;
};

TEST(CxImageTransform, ResampleGivesTheExpectedValuesInColourAndAlpha)
{
    // The averages come out as whole numbers, so the expected values do not depend on a rounding
    // rule, and alpha must be exactly 255 - value. In the first case the left block gives (10 + 20
    // + 50 + 60) / 4 = 35. In the 3 to 2 case the left pixel gives (0 + 90 / 2) / 1.5 = 30. In the
    // nearest halving the centre lies on the border between pixels 0 and 1 in both directions, and
    // the upper one is taken, hence 60.
    const ResampleCase cases[] = {
        {"halve both ways: each 2x2 block averaged", 4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, 2, 1, 0, {35, 55}},
        {"enlarge: interpolated between centres, edges held", 2, 1, {0, 100}, 4, 1, 0, {0, 25, 75, 100}},
        {"reduce by 3: every source pixel counts", 6, 1, {0, 30, 60, 90, 120, 150}, 2, 1, 0, {30, 120}},
        {"reduce 3 to 2: covered parts weighted", 3, 1, {0, 90, 180}, 2, 1, 0, {30, 150}},
        {"one pixel spread", 1, 1, {77}, 3, 2, 0, {77, 77, 77, 77, 77, 77}},
        {"same size is a copy", 3, 1, {1, 2, 3}, 3, 1, 0, {1, 2, 3}},
        {"nearest halves: pixel under each centre", 4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, 2, 1, 1, {60, 80}},
        {"nearest doubles: pixels repeated", 2, 1, {0, 100}, 4, 2, 1, {0, 0, 100, 100, 0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage img = grey24(c.w, c.h, c.values);
        ASSERT_TRUE(img.Resample(c.nw, c.nh, c.mode));
        // The size comes before the pixel loop, which uses the expected size to index both the
        // result and the list.
        ASSERT_EQ(img.GetWidth(), uint32_t(c.nw));
        ASSERT_EQ(img.GetHeight(), uint32_t(c.nh));
        ASSERT_TRUE(img.AlphaIsValid());
        for (int32_t y = 0; y < c.nh; ++y)
            for (int32_t x = 0; x < c.nw; ++x) {
                const uint8_t want = c.expected[size_t(y) * size_t(c.nw) + size_t(x)];
                RGBQUAD p = img.GetPixelColor(x, y);
                EXPECT_EQ(colourText(p), colourText(RGBQUAD{want, want, want, uint8_t(255 - want)}))
                    << "at " << x << "," << y;
            }
    }
}

TEST(CxImageTransform, ResampleKeepsResolutionAndRecordsTheNewSize)
{
    // Mode 0 filters and mode 1 takes the nearest pixel; the properties below must hold for both.
    for (int mode : {0, 1}) {
        CxImage img = coded24(8, 6, true, true);
        img.SetXDPI(300);
        img.SetYDPI(150);
        img.SetImageType(CXIMAGE_FORMAT_PNG);
        ASSERT_TRUE(img.Resample(3, 5, mode));
        EXPECT_EQ(img.GetXDPI(), 300);
        EXPECT_EQ(img.GetYDPI(), 150);
        EXPECT_EQ(img.GetType(), CXIMAGE_FORMAT_PNG);
        EXPECT_EQ(img.GetImageWidth(), 3u);
        EXPECT_EQ(img.GetImageHeight(), 5u);
        // Three pixels take 9 bytes, and rows are padded to a multiple of four, which gives 12.
        EXPECT_EQ(img.GetEffWidth(), 12u);
        expectSideInStep(img);
    }
}

TEST(CxImageTransform, ResampleIntoAnotherObjectEqualsInPlaceAndLeavesTheSource)
{
    for (int mode : {0, 1}) {
        const CxImage src = coded24(9, 5, true);
        CxImage inPlace(src), source(src), into;
        // From 9x5 to 4x7 the width shrinks while the height grows, so one call exercises both
        // directions.
        ASSERT_TRUE(inPlace.Resample(4, 7, mode));
        ASSERT_TRUE(source.Resample(4, 7, mode, &into));
        EXPECT_TRUE(samePixels(into, inPlace));
        EXPECT_TRUE(samePixels(source, src));
    }
}

TEST(CxImageTransform, ResampleOfAPalettePicture)
{
    const CxImage src = codedPalette(6, 4, 8, false);
    CxImage nearest(src);
    ASSERT_TRUE(nearest.Resample(3, 2, 1));
    EXPECT_EQ(nearest.GetBpp(), 8u) << "nearest sampling keeps the indices";
    EXPECT_EQ(std::memcmp(nearest.GetPalette(), src.GetPalette(), src.GetPaletteSize()), 0);
    // Halving puts the centre of result pixel x at source position 2x + 1, so the odd columns and
    // rows are taken: 1, 3, 5 across and 1, 3 up.
    expectMapped(nearest, src, [](int32_t x, int32_t y) { return Point{2 * x + 1, 2 * y + 1}; });

    CxImage filtered(src);
    ASSERT_TRUE(filtered.Resample(3, 2, 0));
    EXPECT_EQ(filtered.GetBpp(), 24u) << "filtering mixes colours, so the picture is raised to 24 bits";
}

TEST(CxImageTransform, ResampleRefusesEmptySizes)
{
    // Zero in either direction and a negative width are refused, and the picture must come through
    // the refusal untouched.
    for (auto [nx, ny] : {Point{0, 4}, Point{4, 0}, Point{-3, 2}}) {
        CxImage img = coded24(4, 4, false);
        const CxImage before(img);
        EXPECT_FALSE(img.Resample(nx, ny, 0));
        EXPECT_STRNE(img.GetLastError(), "");
        EXPECT_TRUE(samePixels(img, before));
    }
}

TEST(CxImageTransform, ResampleFollowsMirrorAndFlip)
{
    // Centred sampling treats both edges alike, so mirroring before or after gives the same.
    for (int mode : {0, 1}) {
        // The sizes matter. In mode 1, going from 11 to 4 puts the centres at 1.375, 4.125, 6.875
        // and 9.625, inside pixels 1, 4, 6 and 9, which mirror onto each other. Going from 4 to 2
        // would put them on pixel borders, where the nearest rule takes 1 and 3 but a mirrored
        // picture would need 0 and 2, so the two orders would differ.
        CxImage a = coded24(11, 7, true), b(a);
        ASSERT_TRUE(a.Resample(4, 3, mode));
        ASSERT_TRUE(a.Mirror());
        ASSERT_TRUE(a.Flip());
        ASSERT_TRUE(b.Mirror());
        ASSERT_TRUE(b.Flip());
        ASSERT_TRUE(b.Resample(4, 3, mode));
        EXPECT_TRUE(samePixels(a, b)) << "mode " << mode;
    }
}

// --- thumbnail -------------------------------------------------------------------------------

TEST(CxImageTransform, ThumbnailFitsIntoTheBoxOnTheCanvas)
{
    // The picture and the canvas differ in blue and green, so a shift by a single pixel is caught
    // on either side of the border.
    const RGBQUAD red{0, 0, 255, 0}, white{255, 255, 255, 0};
    struct {
        const char* name;
        uint32_t w, h;
        // Box size; a zero leaves that side unlimited, and then the result is just the scaled
        // picture.
        int32_t bx, by;
        uint32_t ow, oh;       // result size
        uint32_t px, py, pw, ph; // where the picture lies (bottom row first)
    } cases[] = {
        {"wide picture reduced and centred", 200, 100, 50, 50, 50, 50, 0, 12, 50, 25},
        {"tall picture reduced and centred", 30, 90, 60, 60, 60, 60, 20, 0, 20, 60},
        {"small picture not enlarged", 10, 10, 50, 50, 50, 50, 20, 20, 10, 10},
        {"width only: no canvas", 200, 100, 50, 0, 50, 25, 0, 0, 50, 25},
        {"height only: no canvas", 200, 100, 0, 20, 40, 20, 0, 0, 40, 20},
        {"already fits without canvas", 8, 4, 0, 10, 8, 4, 0, 0, 8, 4},
    };
    // In the first case 200x100 shrinks to 50x25 to fit the 50x50 box, and the leftover 25 rows
    // are split as 25 / 2 = 12 below and 13 above. In the second, 30x90 becomes 20x60 with 20
    // columns free on each side.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage img = uniform24(c.w, c.h, red, true);
        ASSERT_TRUE(img.Thumbnail(c.bx, c.by, white));
        ASSERT_EQ(img.GetWidth(), c.ow);
        ASSERT_EQ(img.GetHeight(), c.oh);
        for (uint32_t y = 0; y < c.oh; ++y)
            for (uint32_t x = 0; x < c.ow; ++x) {
                const bool inside = x >= c.px && x < c.px + c.pw && y >= c.py && y < c.py + c.ph;
                RGBQUAD p = img.GetPixelColor(int32_t(x), int32_t(y));
                RGBQUAD want = inside ? red : white;
                // The picture keeps its opaque alpha, while the canvas around it is fully
                // transparent even though it carries the white colour.
                want.rgbReserved = inside ? 255 : 0;
                ASSERT_EQ(colourText(p), colourText(want)) << "at " << x << "," << y;
            }
    }
}

TEST(CxImageTransform, ThumbnailIntoAnotherObjectAndOfAPalettePicture)
{
    const RGBQUAD grey{128, 128, 128, 0};
    // 40x20 goes into the 10x10 box as 10x5, starting at row 2, so pixel (0, 0) belongs to the
    // canvas. The source has no alpha plane, and its canvas reads as opaque, 255, unlike the
    // transparent one in the test above.
    const CxImage src = codedPalette(40, 20, 4, false);
    CxImage source(src), into, inPlace(src);
    ASSERT_TRUE(source.Thumbnail(10, 10, grey, &into));
    ASSERT_TRUE(inPlace.Thumbnail(10, 10, grey));
    EXPECT_TRUE(samePixels(into, inPlace));
    EXPECT_TRUE(samePixels(source, src));
    EXPECT_EQ(into.GetBpp(), 24u);
    EXPECT_EQ(colourText(into.GetPixelColor(0, 0)), colourText(RGBQUAD{128, 128, 128, 255}));

    CxImage img = coded24(4, 4, false);
    // At least one side has to limit the thumbnail, so two zeros are refused, and so is a negative
    // side.
    EXPECT_FALSE(img.Thumbnail(0, 0, grey));
    EXPECT_FALSE(img.Thumbnail(-1, 10, grey));
}

// --- rotation by any angle --------------------------------------------------------------------

TEST(CxImageTransform, RotateByAnyAngleEnlargesTheCanvasAndClearsTheCorners)
{
    const RGBQUAD c{10, 20, 30, 0};
    // The result must have an alpha plane exactly when the source had one; without it the corners
    // can only be opaque black.
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
        CxImage img = uniform24(20, 10, c, alpha);
        ASSERT_TRUE(img.Rotate(30));
        // 20·cos 30° + 10·sin 30° = 22.3 and 20·sin 30° + 10·cos 30° = 18.7
        ASSERT_EQ(img.GetWidth(), 23u);
        ASSERT_EQ(img.GetHeight(), 19u);
        EXPECT_EQ(img.AlphaIsValid(), alpha);
        // Pixel (11, 9) is the exact middle of the 23x19 canvas, far from the slanted edges, so it
        // must show the source colour unmixed.
        const RGBQUAD centre = img.GetPixelColor(11, 9);
        EXPECT_EQ(colourText(centre), colourText(RGBQUAD{10, 20, 30, 255}));
        for (Point corner : {Point{0, 0}, Point{22, 0}, Point{0, 18}, Point{22, 18}}) {
            RGBQUAD p = img.GetPixelColor(corner.first, corner.second);
            EXPECT_EQ(colourText(p), colourText(RGBQUAD{0, 0, 0, uint8_t(alpha ? 0 : 255)}));
        }
        if (alpha) {
            // Edge pixels fade out through the alpha plane, not by darkening.
            bool partial = false;
            // partial records that at least one half-covered pixel was met; without that check the
            // colour comparison could pass because nothing was compared.
            for (int32_t y = 0; y < 19; ++y)
                for (int32_t x = 0; x < 23; ++x) {
                    RGBQUAD p = img.GetPixelColor(x, y);
                    if (p.rgbReserved > 0 && p.rgbReserved < 255) {
                        partial = true;
                        EXPECT_EQ(colourText(RGBQUAD{p.rgbBlue, p.rgbGreen, p.rgbRed, 0}), colourText(c));
                    }
                }
            EXPECT_TRUE(partial);
        }
    }
}

TEST(CxImageTransform, RotateByAnyAngleTurnsTheSameWayAsTheQuarterTurns)
{
    // A red block in the top-left corner as seen (rows are bottom first).
    for (float angle : {80.0f, 100.0f, -100.0f, 170.0f}) {
        SCOPED_TRACE(angle);
        // The background is black, as are the corners the free turn adds, so only pixels of the
        // block itself exceed the red threshold used below.
        CxImage exact = uniform24(9, 9, RGBQUAD{0, 0, 0, 0}, false);
        for (int32_t y = 6; y < 9; ++y)
            for (int32_t x = 0; x < 3; ++x)
                exact.SetPixelColor(x, y, RGBQUAD{0, 0, 255, 0});
        CxImage turned(exact);
        ASSERT_TRUE(turned.Rotate(angle));
        // Rounds to the nearest quarter turn: 80 and 100 become 90, -100 becomes -90, and 170
        // becomes 180. A free turn in the wrong direction would put the block into another
        // quadrant for the first three.
        ASSERT_TRUE(exact.Rotate(std::round(angle / 90.0f) * 90.0f));
        // The centre of the red pixels lies in the same quadrant in both.
        auto quadrant = [](const CxImage& img) {
            double sx = 0, sy = 0, n = 0;
            for (int32_t y = 0; y < int32_t(img.GetHeight()); ++y)
                for (int32_t x = 0; x < int32_t(img.GetWidth()); ++x)
                    if (img.GetPixelColor(x, y).rgbRed > 128) {
                        sx += x;
                        sy += y;
                        ++n;
                    }
            // Each picture is measured against its own half size, because the free turn has a
            // larger canvas than the quarter turn.
            return std::make_pair(sx / n < img.GetWidth() / 2.0, sy / n < img.GetHeight() / 2.0);
        };
        EXPECT_EQ(quadrant(turned), quadrant(exact));
    }
}

TEST(CxImageTransform, RotateByAnyAngleIntoAnotherObjectAndOfAPalettePicture)
{
    // Alpha and the side buffer are both present, so the comparison includes the alpha plane and
    // the side buffer can be checked after the turn.
    const CxImage src = coded24(6, 4, true, true);
    CxImage source(src), into, inPlace(src);
    ASSERT_TRUE(source.Rotate(45, &into));
    ASSERT_TRUE(inPlace.Rotate(45));
    EXPECT_TRUE(samePixels(into, inPlace));
    EXPECT_TRUE(samePixels(source, src));
    expectSideInStep(inPlace);

    // The turn has to raise a palette picture to 24 bits, as the filtered resample does.
    CxImage pal = codedPalette(6, 4, 8, false);
    ASSERT_TRUE(pal.Rotate(20));
    EXPECT_EQ(pal.GetBpp(), 24u);

    CxImage img = coded24(3, 3, false);
    // An angle that is not a number has no canvas size and must be refused.
    EXPECT_FALSE(img.Rotate(std::nanf("")));
}

// --- depth changes -----------------------------------------------------------------------------

TEST(CxImageTransform, IncreaseBppKeepsEveryColourAndTheAlpha)
{
    for (uint32_t bpp : {1u, 4u, 8u}) {
        SCOPED_TRACE(bpp);
        // Nine pixels need two bytes at 1 bit and five at 4 bits, so the last pixel lies alone in
        // its byte and the unpacking has to cross byte borders.
        const CxImage src = codedPalette(9, 3, bpp, true);
        CxImage img(src);
        ASSERT_TRUE(img.IncreaseBpp(24));
        EXPECT_EQ(img.GetBpp(), 24u);
        // At 24 bits the colours are in the pixels, so the palette must be gone.
        EXPECT_EQ(img.GetNumColors(), 0u);
        expectMapped(img, src, [](int32_t x, int32_t y) { return Point{x, y}; });
    }
    CxImage four = codedPalette(9, 3, 4, false);
    const CxImage src(four);
    ASSERT_TRUE(four.IncreaseBpp(8));
    EXPECT_EQ(four.GetBpp(), 8u);
    expectMapped(four, src, [](int32_t x, int32_t y) { return Point{x, y}; });
    // Going from 4 to 8 bits keeps the index itself, not only the colour it shows. At (4, 1) that
    // is (4 + 3) mod 16 = 7.
    EXPECT_EQ(four.GetPixelIndex(4, 1), src.GetPixelIndex(4, 1));

    CxImage eight = codedPalette(4, 4, 8, false);
    // A smaller depth is not an increase, and 16 bits is refused as a target.
    EXPECT_FALSE(eight.IncreaseBpp(4));
    EXPECT_FALSE(eight.IncreaseBpp(16));
    EXPECT_STRNE(eight.GetLastError(), "");
}

TEST(CxImageTransform, DecreaseBppMapsPaletteColoursExactly)
{
    // Each of these must be present in the 8-bit palette exactly. The nearest entry then leaves no
    // error, so diffusion has nothing to pass to the neighbours and both settings must give the
    // same colours.
    const RGBQUAD colours[] = {{0, 0, 255, 0},   {0, 255, 0, 0},   {255, 0, 0, 0},    {255, 255, 255, 0},
                               {0, 0, 0, 0},     {102, 102, 102, 0}, {153, 170, 51, 0}, {204, 204, 204, 0}};
    CxImage img;
    img.Create(8, 1, 24);
    for (int32_t x = 0; x < 8; ++x)
        img.SetPixelColor(x, 0, colours[x]);
    for (bool diffuse : {false, true}) {
        CxImage eight(img);
        ASSERT_TRUE(eight.DecreaseBpp(8, diffuse));
        EXPECT_EQ(eight.GetBpp(), 8u);
        EXPECT_EQ(eight.GetNumColors(), 256u);
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(colourText(eight.GetPixelColor(x, 0, false)), colourText(colours[x])) << x;
    }
}

TEST(CxImageTransform, DecreaseBppWithErrorDiffusionKeepsTheMeanColour)
{
    // The average is taken over 64 * 64 = 4096 pixels. Single pixels may be far from the colour;
    // only their mean has to match it.
    constexpr int32_t kSide = 64;
    struct {
        uint32_t nbit;
        RGBQUAD colour;
        // Allowed distance of each channel's mean from the flat colour, in levels.
        int tolerance;
    } cases[] = {
        {8, {200, 60, 120, 0}, 1},
        {4, {200, 60, 120, 0}, 2},
        {1, {128, 128, 128, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nbit);
        const CxImage flat = uniform24(kSide, kSide, c.colour, false);
        // The input is flat, so any variation in the plain result would mean that errors were
        // spread although diffusion was off.
        CxImage diffused(flat), plain(flat);
        ASSERT_TRUE(diffused.DecreaseBpp(c.nbit, true));
        ASSERT_TRUE(plain.DecreaseBpp(c.nbit, false));
        double sum[3] = {0, 0, 0};
        bool plainFlat = true;
        const RGBQUAD first = plain.GetPixelColor(0, 0);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                RGBQUAD p = diffused.GetPixelColor(x, y);
                sum[0] += p.rgbBlue;
                sum[1] += p.rgbGreen;
                sum[2] += p.rgbRed;
                plainFlat = plainFlat && colourText(plain.GetPixelColor(x, y)) == colourText(first);
            }
        EXPECT_NEAR(sum[0] / (kSide * kSide), c.colour.rgbBlue, c.tolerance);
        EXPECT_NEAR(sum[1] / (kSide * kSide), c.colour.rgbGreen, c.tolerance);
        EXPECT_NEAR(sum[2] / (kSide * kSide), c.colour.rgbRed, c.tolerance);
        EXPECT_TRUE(plainFlat) << "without diffusion every pixel takes the one nearest entry";
        EXPECT_EQ(diffused.GetBpp(), c.nbit);
    }
}

TEST(CxImageTransform, DecreaseBppOnTheCallersPalette)
{
    const RGBQUAD pal[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
    // The pixels have red 200 with blue and green at most 4. Entry 2, pure red, is much nearer to
    // them than black or white, so a search that ignored the limit of 2 would give index 2 and
    // fail the check below.
    CxImage img = coded24(5, 5, true, true);
    ASSERT_TRUE(img.DecreaseBpp(8, false, pal, 2));
    EXPECT_EQ(img.GetHeader().biClrImportant, 2u);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_LT(img.GetPixelIndex(x, y), 2) << "only the important entries are used";
    // The depth change must leave the alpha plane as it was; the code at (3, 2) is 33.
    EXPECT_EQ(img.AlphaGet(3, 2), 10 * 3 + 2 + 1);
    expectSideInStep(img);

    CxImage bad = coded24(2, 2, false);
    // Neither a target of 2 bits nor one of 24 is accepted, and going from 4 to 8 bits is not a
    // decrease.
    EXPECT_FALSE(bad.DecreaseBpp(2, false));
    EXPECT_FALSE(bad.DecreaseBpp(24, false));
    CxImage four = codedPalette(2, 2, 4, false);
    EXPECT_FALSE(four.DecreaseBpp(8, false));
}

TEST(CxImageTransform, IsGrayScale)
{
    CxImage greyPalette;
    greyPalette.Create(4, 4, 8);
    greyPalette.SetGrayPalette();
    CxImage colourPalette(greyPalette);
    // No pixel is written in this picture, so the answer has to come from the palette: one entry
    // with unequal channels is enough to make it coloured.
    colourPalette.SetPaletteColor(17, 1, 2, 3);
    CxImage greyPixels = uniform24(3, 3, RGBQUAD{90, 90, 90, 0}, false);
    CxImage oneColour(greyPixels);
    // Green is off by a single level, which shows that the comparison has no tolerance.
    oneColour.SetPixelColor(2, 1, RGBQUAD{90, 91, 90, 0});
    struct {
        const char* name;
        // The cases refer to the pictures above instead of copying them, so those must outlive the
        // table.
        const CxImage& img;
        bool grey;
    } cases[] = {
        {"grey palette", greyPalette, true},
        {"palette with one colour entry", colourPalette, false},
        {"24-bit with red = green = blue everywhere", greyPixels, true},
        {"24-bit with one coloured pixel", oneColour, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.img.IsGrayScale(), c.grey) << c.name;
}

} // namespace
