/*
 * Tests the TGA reader and writer by building small files byte by byte in memory and comparing
 * decoded pixels with values worked out independently. A TgaSpec describes a file, MakeTga
 * serialises it, and the Store and Rle helpers turn kPicture into pixel data that matches the
 * chosen depth and orientation. Decoded pixels are read back through TopDownPixel and checked
 * against Expected, which models what each depth loses. Further cases cover damaged files, reduced
 * thumbnails, encoding round trips and header-only reading.
 */
#include "CxImageTGA.h"
#include "support/OwnCodecFixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The picture every case stores, top row first, as 0xAARRGGBB.
constexpr uint32_t kW = 3, kH = 2;
// The alpha values differ on purpose: 0x80 and 0xC0 are partial, 0x00 is fully transparent. At 16
// bits only the top alpha bit survives, so 0x80 becomes opaque and 0x00 stays transparent.
constexpr uint32_t kPicture[kH][kW] = {{0xFFFF0000, 0xFF00FF00, 0x800000FF}, {0x00FFFFFF, 0xFF000000, 0xC0808080}};

// The defaults describe an uncompressed 24-bit, bottom-up file of kPicture's size, so a test names
// only what differs. Designated initialisers must follow the declaration order of these fields.
struct TgaSpec {
    uint8_t type = 2;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
    uint16_t width = kW;
    uint16_t height = kH;
    uint8_t idLength = 0;
    uint16_t mapFirst = 0;
    std::vector<uint32_t> map; // 24-bit entries
    Bytes pixels;
};

// Writes the 18-byte header, then the image id, the colour map and the pixels. Nothing checks that
// the fields agree with each other or with the pixel count, which lets tests build inconsistent
// files.
Bytes MakeTga(const TgaSpec& s)
{
    Bytes b;
    Put8(b, s.idLength);
    // The map flag and the entry size both follow from whether map is empty, so type 1 with an
    // empty map yields a colour-mapped file that has no map.
    Put8(b, s.map.empty() ? 0 : 1);
    Put8(b, s.type);
    Put16(b, s.mapFirst);
    Put16(b, uint32_t(s.map.size()));
    Put8(b, s.map.empty() ? 0 : 24);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, s.width);
    Put16(b, s.height);
    Put8(b, s.depth);
    Put8(b, s.descriptor);
    // Filler for the image id; a reader has to skip idLength bytes to find the map or pixels.
    b.insert(b.end(), s.idLength, 'i');
    // Each entry takes three bytes in blue, green, red order.
    for (uint32_t c : s.map) {
        Put16(b, c);
        Put8(b, c >> 16);
    }
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

// One stored pixel of kPicture at the given depth; 8 bits gives grey levels or indices.
Bytes StorePixel(uint32_t argb, uint8_t depth)
{
    Bytes b;
    if (depth == 8) {
        Put8(b, argb & 0xFF);
    } else if (depth == 16 || depth == 15) {
        auto c5 = [argb](int shift) { return (argb >> shift & 0xFF) >> 3; };
        // One alpha bit, then five bits each of red, green and blue. For example, 0xC0808080 packs
        // to 0xC210.
        Put16(b, (argb >> 31) << 15 | c5(16) << 10 | c5(8) << 5 | c5(0));
    } else {
        Put16(b, argb);
        Put8(b, argb >> 16);
        if (depth == 32)
            Put8(b, argb >> 24);
    }
    return b;
}

// Pixels of kPicture in the order the descriptor names (bit 5 top first, bit 4 right to left).
Bytes StorePicture(uint8_t depth, uint8_t descriptor)
{
    Bytes out;
    for (uint32_t r = 0; r < kH; ++r) {
        // With bit 5 clear the bottom row is stored first: r = 0 picks y = 1 of the two rows.
        const uint32_t y = (descriptor & 0x20) ? r : kH - 1 - r;
        for (uint32_t i = 0; i < kW; ++i) {
            const uint32_t x = (descriptor & 0x10) ? kW - 1 - i : i;
            Bytes p = StorePixel(kPicture[y][x], depth);
            out.insert(out.end(), p.begin(), p.end());
        }
    }
    return out;
}

// A raw packet of four pixels that crosses from the first stored row into the second,
// then a raw packet of the last two.
Bytes RlePicture(uint8_t depth)
{
    const Bytes raw = StorePicture(depth, 0);
    // Dividing by the pixel count gives bytes per pixel, so the split falls after four pixels, at
    // byte 12 of 18 for 24 bits.
    const auto split = raw.begin() + std::ptrdiff_t(raw.size() / (kW * kH) * 4);
    Bytes out;
    // A packet's low seven bits hold its pixel count less one, so 0x03 announces four pixels and
    // 0x01 below announces two.
    Put8(out, 0x03);
    out.insert(out.end(), raw.begin(), split);
    Put8(out, 0x01);
    out.insert(out.end(), split, raw.end());
    return out;
}

uint32_t TopDownPixel(const CxImage& img, uint32_t x, uint32_t yFromTop)
{
    // CxImage counts rows from the bottom, so the row is mirrored: in a picture two rows high,
    // yFromTop 0 reads row 1.
    RGBQUAD c = img.GetPixelColor(int32_t(x), int32_t(img.GetHeight() - 1 - yFromTop), true);
    return uint32_t(c.rgbReserved) << 24 | uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
}

// What a stored pixel decodes to.
uint32_t Expected(uint32_t argb, uint8_t type, uint8_t depth)
{
    // Grey files keep only the low byte that StorePixel wrote, so 0xFF00FF00 comes back as opaque
    // black.
    if (type == 3 || type == 11) {
        uint32_t v = argb & 0xFF;
        return 0xFF000000 | v << 16 | v << 8 | v;
    }
    if (depth == 24)
        return argb | 0xFF000000;
    if (depth == 16) {
        uint32_t out = (argb >> 31) ? 0xFF000000 : 0;
        for (int shift : {0, 8, 16}) {
            uint32_t v = (argb >> shift & 0xFF) >> 3;
            // Widens five bits to eight by repeating the top bits below: 0x80 is cut to 0x10 and
            // returns as 0x84, while 0x1F returns as 0xFF.
            out |= ((v << 3) | (v >> 2)) << shift;
        }
        return out;
    }
    return argb;
}

TEST(TgaDecode, TypesDepthsAndOrientations)
{
    // The 8-bit colour map holds kPicture's colours at indices 10 to 15 (first entry 10).
    std::vector<uint32_t> map;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            map.push_back(kPicture[y][x] & 0xFFFFFF);
    Bytes indices; // bottom row first
    // Index 13 is map entry 3 after subtracting the first entry 10, which is the first pixel of
    // the lower row.
    for (uint8_t i : {13, 14, 15, 10, 11, 12})
        indices.push_back(i);

    // The low descriptor bits give the number of alpha bits. StorePicture looks only at bits 4 and
    // 5, so a spec with descriptor 0x28 can pair with pixels stored for 0x20.
    struct Case {
        const char* what;
        TgaSpec spec;
    } cases[] = {
        {"24-bit bottom-up", {.type = 2, .depth = 24, .pixels = StorePicture(24, 0)}},
        {"24-bit top-down", {.type = 2, .depth = 24, .descriptor = 0x20, .pixels = StorePicture(24, 0x20)}},
        {"24-bit right to left", {.type = 2, .depth = 24, .descriptor = 0x10, .pixels = StorePicture(24, 0x10)}},
        {"24-bit with an image id", {.type = 2, .depth = 24, .idLength = 5, .pixels = StorePicture(24, 0)}},
        {"32-bit alpha", {.type = 2, .depth = 32, .descriptor = 0x28, .pixels = StorePicture(32, 0x20)}},
        {"16-bit attribute bit", {.type = 2, .depth = 16, .descriptor = 0x01, .pixels = StorePicture(16, 0)}},
        {"8-bit grey", {.type = 3, .depth = 8, .pixels = StorePicture(8, 0)}},
        {"colour-mapped", {.type = 1, .depth = 8, .mapFirst = 10, .map = map, .pixels = indices}},
        {"RLE 24-bit", {.type = 10, .depth = 24, .pixels = RlePicture(24)}},
        {"RLE 32-bit", {.type = 10, .depth = 32, .descriptor = 0x08, .pixels = RlePicture(32)}},
        {"RLE grey", {.type = 11, .depth = 8, .pixels = RlePicture(8)}},
    };
    for (const Case& c : cases) {
        CxImageTGA tga;
        tga.Set32BitRequest(true);
        ASSERT_TRUE(DecodeBytes(tga, MakeTga(c.spec))) << c.what << ": " << tga.GetLastError();
        ASSERT_EQ(tga.GetWidth(), kW) << c.what;
        ASSERT_EQ(tga.GetHeight(), kH) << c.what;
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                // Map entries are 24-bit and carry no alpha, so the result is opaque; Expected
                // would pass kPicture's alpha through for this type.
                const uint32_t want = c.spec.type == 1 ? (kPicture[y][x] | 0xFF000000)
                                                       : Expected(kPicture[y][x], c.spec.type, c.spec.depth);
                EXPECT_EQ(TopDownPixel(tga, x, y), want) << c.what << " at " << x << "," << y;
            }
        if (c.spec.depth == 32) {
            ASSERT_TRUE(tga.Has32BitBuffer()) << c.what;
            EXPECT_EQ(tga.Get32BitBits(1)[2 * 4 + 3], 0x80) << c.what; // top row, third pixel
        }
    }
}

TEST(TgaDecode, ZeroAlphaEverywhereIsOpaque)
{
    Bytes pixels(kW * kH * 4, 0x40);
    // Clears every fourth byte, the alpha, and leaves the colour bytes at 0x40.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0;
    CxImageTGA tga;
    ASSERT_TRUE(DecodeBytes(tga, MakeTga({.depth = 32, .pixels = pixels})));
    EXPECT_FALSE(tga.AlphaIsValid());
    EXPECT_EQ(TopDownPixel(tga, 0, 0), 0xFF404040u);
}

TEST(TgaDecode, DamagedFilesAreRefused)
{
    const Bytes good = MakeTga({.type = 10, .depth = 24, .pixels = RlePicture(24)});
    // 0xFF is a run of 128 pixels, far more than the six in the picture.
    Bytes overlong = MakeTga({.type = 10, .depth = 24, .pixels = {0xFF, 1, 2, 3}}); // fine: run clipped
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"unknown image type", MakeTga({.type = 4, .pixels = StorePicture(24, 0)})},
        {"no colour map for a colour-mapped picture", MakeTga({.type = 1, .depth = 8, .pixels = Bytes(6, 0)})},
        {"colour map beyond 256 entries",
         MakeTga({.type = 1, .depth = 8, .mapFirst = 250, .map = std::vector<uint32_t>(10, 0), .pixels = Bytes(6, 0)})},
        {"bad depth", MakeTga({.type = 2, .depth = 12, .pixels = Bytes(12, 0)})},
        {"grey of 16 bits", MakeTga({.type = 3, .depth = 16, .pixels = Bytes(12, 0)})},
        {"zero width", MakeTga({.width = 0, .pixels = StorePicture(24, 0)})},
        {"huge RLE picture from a few bytes", MakeTga({.type = 10, .width = 65535, .height = 65535, .pixels = {0xFF, 1, 2, 3}})},
    };
    for (const Case& c : cases) {
        CxImageTGA tga;
        EXPECT_FALSE(DecodeBytes(tga, c.file)) << c.what;
        EXPECT_STRNE(tga.GetLastError(), "") << c.what;
    }
    // Every proper prefix must fail, from the empty file to one that lacks just its last byte.
    for (size_t len = 0; len < good.size(); ++len) {
        CxImageTGA tga;
        EXPECT_FALSE(DecodeBytes(tga, Bytes(good.begin(), good.begin() + std::ptrdiff_t(len)))) << len;
    }
    CxImageTGA tga;
    EXPECT_TRUE(DecodeBytes(tga, overlong)) << "a run longer than the picture stops at its end";
}

TEST(TgaThumbnail, TallUncompressedFilesAreReduced)
{
    // Each pixel encodes its column and row, modulo 256, so a sample taken from the wrong place
    // shows up.
    auto grey = [](uint16_t w, uint16_t h) {
        Bytes px(size_t(w) * h);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = uint8_t((i % w) + 7 * (i / w));
        return px;
    };
    CxImageTGA reduced;
    ASSERT_TRUE(DecodeBytes(reduced, MakeTga({.type = 3, .depth = 8, .width = 200, .height = 300,
                                              .pixels = grey(200, 300)}), true));
    // The step is 3 in both directions: 300 / 3 gives 100 rows and 200 / 3 rounds down to 66
    // columns. GetImageWidth and GetImageHeight still report the file's own size.
    EXPECT_EQ(reduced.GetWidth(), 66u);
    EXPECT_EQ(reduced.GetHeight(), 100u);
    EXPECT_EQ(reduced.GetImageWidth(), 200u);
    EXPECT_EQ(reduced.GetImageHeight(), 300u);
    EXPECT_EQ(reduced.GetImageBpp(), 8);
    // Row i from file row 3 i, column j from file column 3 j.
    EXPECT_EQ(reduced.GetPixelIndex(5, 10), uint8_t(15 + 7 * 30));

    // A 32-bit file reduces to colour only.
    Bytes px32(size_t(120) * 400 * 4, 0x55);
    CxImageTGA colour;
    ASSERT_TRUE(DecodeBytes(colour, MakeTga({.depth = 32, .width = 120, .height = 400, .pixels = px32}), true));
    EXPECT_EQ(colour.GetWidth(), 30u);
    EXPECT_EQ(colour.GetHeight(), 100u);
    EXPECT_FALSE(colour.AlphaIsValid());
    EXPECT_EQ(colour.GetImageBpp(), 32);

    // 250 rows, or RLE, decode whole.
    CxImageTGA whole, rle;
    ASSERT_TRUE(DecodeBytes(whole, MakeTga({.type = 3, .depth = 8, .width = 20, .height = 250,
                                            .pixels = grey(20, 250)}), true));
    EXPECT_EQ(whole.GetHeight(), 250u);
    Bytes packets;
    // 200 runs of 30 make 6000 pixels, exactly 20 x 300.
    for (int i = 0; i < 200; ++i) { // runs of 30 pixels cross the rows
        Put8(packets, 0x80 + 29);
        Put8(packets, 9);
    }
    ASSERT_TRUE(DecodeBytes(rle, MakeTga({.type = 11, .depth = 8, .width = 20, .height = 300, .pixels = packets}),
                            true)) << rle.GetLastError();
    EXPECT_EQ(rle.GetHeight(), 300u);
    EXPECT_EQ(rle.GetPixelIndex(19, 299), 9);
    EXPECT_EQ(rle.GetPixelIndex(5, 150), 9);
}

TEST(TgaEncode, RoundTrips24And32Bit)
{
    Bytes rgba;
    // The fourth value, 16 * i + 1, runs from 1 to 225, so alpha is never zero and differs for
    // each pixel.
    for (uint32_t i = 0; i < 5 * 3; ++i)
        for (uint8_t v : {uint8_t(7 * i), uint8_t(200 - i), uint8_t(i * i), uint8_t(16 * i + 1)})
            rgba.push_back(v);
    CxImage alpha, colour;
    ASSERT_TRUE(alpha.CreateFromArray(rgba.data(), 5, 3, 32, 20, true));
    // The last argument leaves the alpha channel out, giving the same colours as a 24-bit source.
    colour.Copy(alpha, true, true, false);
    for (CxImage* src : {&colour, &alpha}) {
        const Bytes file = EncodeBytes(*src, CXIMAGE_FORMAT_TGA);
        // The header plus unpacked pixels with nothing after them: 63 bytes without alpha, 78 with
        // it.
        ASSERT_EQ(file.size(), 18u + 5 * 3 * (src->AlphaIsValid() ? 4 : 3));
        CxImageTGA back;
        ASSERT_TRUE(DecodeBytes(back, file)) << back.GetLastError();
        EXPECT_EQ(back.AlphaIsValid(), src->AlphaIsValid());
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                ASSERT_EQ(TopDownPixel(back, x, y), TopDownPixel(*src, x, y)) << x << "," << y;
        // Reads the same bytes again through the header-only overload. The header has no
        // resolution field, so 96 dpi is a default.
        CxMemFile mem(file.data(), file.size());
        tagCxImageHeader header;
        ASSERT_TRUE(back.Decode(&mem, header));
        EXPECT_EQ(header.width, 5);
        EXPECT_EQ(header.height, 3);
        EXPECT_EQ(header.bpp, src->AlphaIsValid() ? 32u : 24u);
        EXPECT_EQ(header.xdpi, 96);
        EXPECT_EQ(header.ydpi, 96);
    }
}

TEST(TgaHeader, ShortFileFails)
{
    const Bytes file = MakeTga({.pixels = StorePicture(24, 0)});
    // Exposes 17 bytes of an otherwise valid file, one short of the full header.
    CxMemFile mem(file.data(), 17);
    CxImageTGA tga;
    tagCxImageHeader header;
    EXPECT_FALSE(tga.Decode(&mem, header));
    EXPECT_STRNE(tga.GetLastError(), "");
}

} // namespace
