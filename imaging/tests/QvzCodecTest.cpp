#include "CCustomFileStructure.h"
#include "CxImageQVZ.h"
#include "FOLDes.h"
#include "FOLImageKeys.h"
#include "FOLJpegBands.h"
#include "FOLMacCMBitmap.h"
#include "FOLThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

uint32_t get32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t get16(const Bytes& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
void set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An asymmetric picture: every pixel differs from its mirror images. Smooth enough for
// JPEG at quality 100 to stay close.
CxImage makeImage(uint32_t w, uint32_t h, bool alpha)
{
    CxImage img;
    img.Create(w, h, 24);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = img.GetBits(y);
        for (uint32_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<uint8_t>(x * 4 + y);
            row[3 * x + 1] = static_cast<uint8_t>(y * 5);
            row[3 * x + 2] = static_cast<uint8_t>(200 - x - 2 * y);
        }
    }
    if (alpha) {
        img.AlphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                img.AlphaSet(int32_t(x), int32_t(y), static_cast<uint8_t>(x * 3 + y * 7));
    }
    img.SetXDPI(300);
    img.SetYDPI(150);
    return img;
}

struct SaveSettings {
    uint16_t option = 0;
    const char* password = "secret12";
    uint32_t version = 2;
    uint32_t encrypt = 1;
};

Bytes encode(CxImage& img, const SaveSettings& s)
{
    img.SetNvxSaveOption(s.option);
    img.SetEncrptionKey(s.password);
    img.SetKeyVersion(s.version);
    img.SetEncryptOnSave(s.encrypt);
    Bytes out;
    EXPECT_TRUE(img.Encode(out, CXIMAGE_FORMAT_QVZ)) << img.GetLastError();
    return out;
}

bool decode(const Bytes& file, CxImage& out, const char* password = "secret12", bool thumbnail = false,
            bool want32 = false)
{
    out.SetEncrptionKey(password);
    out.Set32BitRequest(want32);
    CxMemFile mem(file.data(), file.size());
    return out.Decode(&mem, CXIMAGE_FORMAT_QVZ, thumbnail);
}

bool sameRows(const CxImage& a, const CxImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetBits(y), b.GetBits(y), size_t(a.GetWidth()) * 3) != 0)
            return false;
    return true;
}

int maxDifference(const CxImage& a, const CxImage& b)
{
    int worst = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth() * 3; ++x)
            worst = std::max(worst, std::abs(int(a.GetBits(y)[x]) - int(b.GetBits(y)[x])));
    return worst;
}

CCustomFileStructure labStructure()
{
    CCustomFileStructure cfs(999);
    CSection m(1, 'M');
    CSection lab(2, int32_t(4711));
    cfs.Add(m);
    cfs.Add(lab);
    return cfs;
}

class QvzCodecTest : public ::testing::Test {
protected:
    void TearDown() override { FOLImageKeys::ResetToDefaults(); }
};

TEST_F(QvzCodecTest, HeaderDirectoryAndBlocksFollowTheLayout)
{
    CxImage img = makeImage(40, 20, false);
    img.SetCustomFileStructure(labStructure());
    const Bytes f = encode(img, {});

    EXPECT_EQ(0, std::memcmp(f.data(), "_XGF_\0", 6));
    EXPECT_EQ(get16(f, 6), 2);
    EXPECT_EQ(get32(f, 8), 12u);
    EXPECT_EQ(get16(f, 12), 16);

    const uint32_t thumbBytes = 40 + 100 * 50 * 3; // 40 × 20 gives a 100 × 50 thumbnail
    const uint32_t imageSize = CxRowStride(40, 24) * 20;
    const uint32_t pixels = 206 + 24 + thumbBytes + 55;
    const uint32_t expected[16][3] = {
        {101, 1, 40},  {102, 1, 20},   {103, 1, 24},       {104, 1, 1},
        {105, 1, 120}, {106, 1, 300},  {107, 1, 150},      {108, 1, 0},
        {109, 1, imageSize},           {111, 1, 1},        {201, 1, 0},
        {501, 1, 55},  {301, 24, 206}, {800, thumbBytes, 230}, {502, 55, 230 + thumbBytes},
        {999, imageSize, pixels},
    };
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const size_t at = 14 + 12 * size_t(i);
        EXPECT_EQ(get16(f, at), expected[i][0]);
        EXPECT_EQ(get16(f, at + 2), expected[i][0] == 999 ? 4 : 2);
        EXPECT_EQ(get32(f, at + 4), expected[i][1]);
        EXPECT_EQ(get32(f, at + 8), expected[i][2]);
    }
    // Raw mode: the stream-head block is all zeros.
    EXPECT_EQ(Bytes(f.begin() + 206, f.begin() + 230), Bytes(24, 0));
    // Thumbnail information header.
    EXPECT_EQ(get32(f, 230), 40u);
    EXPECT_EQ(get32(f, 234), 100u);
    EXPECT_EQ(get32(f, 238), 50u);
    EXPECT_EQ(get16(f, 242), 1);
    EXPECT_EQ(get16(f, 244), 24);
    EXPECT_EQ(get32(f, 250), 100u * 50 * 3);
    // The custom block is the structure's 55 bytes.
    const size_t custom = 230 + thumbBytes;
    EXPECT_EQ(get32(f, custom), 999u);
    EXPECT_EQ(get32(f, custom + 4), 55u);
    EXPECT_EQ(f[custom + 32], 'M');
    EXPECT_EQ(get32(f, custom + 50), 4711u);
    EXPECT_EQ(f.size(), pixels + 20 * 120u);
    // Scrambled rows are not the plain rows.
    EXPECT_NE(0, std::memcmp(f.data() + pixels, img.GetBits(0), 120));
}

TEST_F(QvzCodecTest, RawRoundTripsKeepPixelsAlphaAndSections)
{
    struct Case {
        const char* name;
        bool alpha;
        uint32_t version;
        uint32_t encrypt;
    };
    for (const Case& c : {Case{"24 v2", false, 2, 1}, Case{"24 v1", false, 1, 1}, Case{"32 v2", true, 2, 1},
                          Case{"32 plain", true, 2, 0}, Case{"odd width", false, 2, 1}}) {
        SCOPED_TRACE(c.name);
        const uint32_t w = std::string(c.name) == "odd width" ? 37 : 64;
        CxImage img = makeImage(w, 33, c.alpha);
        img.SetCustomFileStructure(labStructure());
        const Bytes f = encode(img, {0, "secret12", c.version, c.encrypt});
        EXPECT_EQ(get32(f, 14 + 2 * 12 + 8), c.alpha ? 32u : 24u);

        CxImage out;
        ASSERT_TRUE(decode(f, out, "secret12", false, true)) << out.GetLastError();
        EXPECT_TRUE(sameRows(img, out));
        EXPECT_EQ(out.GetXDPI(), 300);
        EXPECT_EQ(out.GetYDPI(), 150);
        EXPECT_EQ(out.GetType(), CXIMAGE_FORMAT_QVZ);
        EXPECT_EQ(out.GetNvxSaveOption(CXIMAGE_FORMAT_QVZ), 0u);
        ASSERT_EQ(out.AlphaIsValid(), c.alpha);
        if (c.alpha) {
            for (uint32_t y = 0; y < 33; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    ASSERT_EQ(out.AlphaGet(int32_t(x), int32_t(y)), img.AlphaGet(int32_t(x), int32_t(y)));
            // The bitmap object takes its 32-bit pixels from the side buffer.
            ASSERT_TRUE(out.Has32BitBuffer());
            const uint8_t* px = out.Get32BitBits(5) + 4 * 7;
            EXPECT_EQ(px[0], img.GetBits(5)[21]);
            EXPECT_EQ(px[3], img.AlphaGet(7, 5));
        }
        CCustomFileStructure cfs = out.GetCustomFileStructure();
        EXPECT_EQ(cfs.GetDataInfo().m_iID, 999);
        ASSERT_NE(cfs.Extract(1), nullptr);
        EXPECT_EQ(cfs.Extract(1)->Data(), (std::vector<uint8_t>{'M', 0}));
    }
}

// Tag 108 is bit 5 of the image's own bit depth, not "has alpha": the kit's images are 24
// bits with the alpha channel kept apart, so it is 0 even when raw rows are stored at 32.
TEST_F(QvzCodecTest, Tag108IsBit5OfTheImagesOwnDepth)
{
    struct Case {
        const char* name;
        bool alpha;
        uint16_t option;
        uint32_t storedDepth;
    };
    for (const Case& c : {Case{"24-bit, raw", false, 0, 24}, Case{"24-bit with alpha, raw rows at 32", true, 0, 32},
                          Case{"24-bit with alpha, JPEG", true, 1, 24}}) {
        SCOPED_TRACE(c.name);
        CxImage img = makeImage(16, 9, c.alpha);
        const Bytes f = encode(img, {c.option});
        ASSERT_EQ(get16(f, 14 + 7 * 12), 108);
        EXPECT_EQ(get32(f, 14 + 2 * 12 + 8), c.storedDepth);
        EXPECT_EQ(get32(f, 14 + 7 * 12 + 8), 0u);
    }
}

TEST_F(QvzCodecTest, StoredAlphaIsScaledByOverallOpacity)
{
    CxImage img = makeImage(16, 4, true);
    img.AlphaSet(200);
    img.AlphaSetMax(128);
    CxImage out;
    ASSERT_TRUE(decode(encode(img, {}), out));
    EXPECT_EQ(out.AlphaGet(3, 2), 200 * 128 / 255);
}

TEST_F(QvzCodecTest, JpegModeDropsAlphaAndStaysClose)
{
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        CxImage img = makeImage(56, 36, true); // no wrapped (sharp) values
        const Bytes f = encode(img, {1, "secret12", version, 1});
        EXPECT_EQ(get32(f, 14 + 2 * 12 + 8), 24u); // tag 103
        EXPECT_EQ(get32(f, 14 + 10 * 12 + 8), 1u); // tag 201
        CxImage out;
        ASSERT_TRUE(decode(f, out, "secret12", false, true)) << out.GetLastError();
        EXPECT_FALSE(out.AlphaIsValid());
        EXPECT_EQ(out.GetNvxSaveOption(CXIMAGE_FORMAT_QVZ), 1u);
        EXPECT_EQ(out.GetXDPI(), 300);
        EXPECT_LE(maxDifference(img, out), 6);
    }
}

// Deciphers the head with the built-in head key and decodes the stream with libjpeg.
struct PlainStream {
    Bytes stream;
    uint32_t length = 0;
};

PlainStream readStream(const Bytes& f, uint32_t version)
{
    PlainStream p;
    const uint32_t pixels = get32(f, 14 + 15 * 12 + 8);
    p.length = get32(f, 206 + 16);
    p.stream.assign(f.begin() + pixels, f.begin() + pixels + p.length);
    return p;
}

// Puts the head block's 16 bytes, deciphered with the built-in head key, in place of the
// zeros at the start of the stream.
void restoreHead(const Bytes& f, Bytes& stream, uint32_t version = 2)
{
    char text[9] = {};
    std::string headKey = FOLImageKeys::GetHeadKey();
    std::memcpy(text, headKey.data(), headKey.size());
    auto key = CxImageQVZ::FormKey(text, version);
    FOLDes des;
    des.initkey(key.data());
    Bytes head(f.begin() + 206, f.begin() + 222);
    des.decrypt(head.data(), head.size());
    std::copy(head.begin(), head.end(), stream.begin());
}

size_t firstDifference(const Bytes& a, const Bytes& b)
{
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// The picture's rows, top row first, as R, G, B without padding.
Bytes rgbRowsOf(const CxImage& img)
{
    const uint32_t w = img.GetWidth(), h = img.GetHeight();
    Bytes rgb(size_t(w) * h * 3);
    for (uint32_t i = 0; i < h; ++i) {
        const uint8_t* bgr = img.GetBits(h - 1 - i);
        uint8_t* row = rgb.data() + size_t(i) * w * 3;
        for (uint32_t x = 0; x < w; ++x) {
            row[3 * x] = bgr[3 * x + 2];
            row[3 * x + 1] = bgr[3 * x + 1];
            row[3 * x + 2] = bgr[3 * x];
        }
    }
    return rgb;
}

// libjpeg alone over R, G, B rows (top row first): its defaults, quality 100 baseline, the
// density in dots per inch, and the given restart interval in MCUs (0: none).
Bytes libjpegStream(const Bytes& rgb, uint32_t w, uint32_t h, unsigned restartInterval, uint16_t xdpi = 300,
                    uint16_t ydpi = 300)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    cinfo.density_unit = 1;
    cinfo.X_density = xdpi;
    cinfo.Y_density = ydpi;
    cinfo.restart_interval = restartInterval;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < h) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + size_t(cinfo.next_scanline) * w * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes stream(out, out + outSize);
    std::free(out);
    return stream;
}

// libjpeg's decoding of a stream: R, G, B rows, top row first; empty when libjpeg had
// anything to complain about.
Bytes decodedPixels(const Bytes& stream)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
    Bytes pixels(rowBytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    const bool clean = jerr.num_warnings == 0;
    jpeg_destroy_decompress(&cinfo);
    return clean ? pixels : Bytes();
}

// Where the restart markers RST0 … RST7 stand in a stream (entropy-coded data never holds
// 0xFF followed by 0xD0 … 0xD7).
std::vector<size_t> restartMarkers(const Bytes& stream, size_t from = 0)
{
    std::vector<size_t> at;
    for (size_t i = from; i + 1 < stream.size(); ++i)
        if (stream[i] == 0xFF && stream[i + 1] >= 0xD0 && stream[i + 1] <= 0xD7)
            at.push_back(i);
    return at;
}

// A photo-like picture, R, G, B rows top row first: gradients under fine noise (so every
// band's DC predictions and Huffman codes matter), the top-left MCU marked pure red.
Bytes texturedRows(uint32_t w, uint32_t h)
{
    Bytes rgb(size_t(w) * h * 3);
    uint32_t noise = 2463534242u;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            uint8_t* px = rgb.data() + (size_t(y) * w + x) * 3;
            const int grain = int(noise % 13) - 6;
            px[0] = static_cast<uint8_t>(std::clamp(int(x * 255 / std::max(1u, w - 1)) + grain, 0, 255));
            px[1] = static_cast<uint8_t>(std::clamp(int((y * 7) % 256) + grain, 0, 255));
            px[2] = static_cast<uint8_t>(std::clamp(128 + int((x ^ y) % 64) + grain, 0, 255));
            if (x < 16 && y < 16) {
                px[0] = 255;
                px[1] = px[2] = 0;
            }
        }
    return rgb;
}

// The picture as an image object: rows bottom row first, B, G, R.
CxImage imageFromRows(const Bytes& rgb, uint32_t w, uint32_t h)
{
    CxImage img;
    img.Create(w, h, 24);
    for (uint32_t i = 0; i < h; ++i) {
        const uint8_t* src = rgb.data() + size_t(i) * w * 3;
        uint8_t* dst = img.GetBits(h - 1 - i);
        for (uint32_t x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    img.SetXDPI(300);
    img.SetYDPI(300);
    return img;
}

TEST_F(QvzCodecTest, JpegStreamLayoutHeadAndUnencipheredTail)
{
    // Find a picture whose stream length is not a multiple of 8.
    for (uint32_t w = 30; w < 60; ++w) {
        CxImage img = makeImage(w, 21, false);
        const Bytes clear = encode(img, {1, "secret12", 2, 0});
        const Bytes ciphered = encode(img, {1, "secret12", 2, 1});
        PlainStream c = readStream(clear, 2);
        if (c.length % 8 == 0)
            continue;
        PlainStream e = readStream(ciphered, 2);
        ASSERT_EQ(c.length, e.length);
        // Stored with a zeroed head; enciphered block by block, the tail left clear.
        EXPECT_EQ(Bytes(c.stream.begin(), c.stream.begin() + 16), Bytes(16, 0));
        const size_t tail = c.length % 8;
        EXPECT_TRUE(std::equal(c.stream.end() - tail, c.stream.end(), e.stream.end() - tail));
        EXPECT_NE(0, std::memcmp(c.stream.data() + 16, e.stream.data() + 16, 8));

        // The head, deciphered with the head key, is the start of a JPEG stream.
        restoreHead(clear, c.stream);
        ASSERT_EQ(c.stream[0], 0xFF);
        ASSERT_EQ(c.stream[1], 0xD8);

        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, c.stream.data(), c.length);
        jpeg_read_header(&cinfo, TRUE);
        EXPECT_EQ(cinfo.density_unit, 1);
        EXPECT_EQ(cinfo.X_density, 300);
        EXPECT_EQ(cinfo.Y_density, 150);
        EXPECT_FALSE(cinfo.progressive_mode);
        jpeg_start_decompress(&cinfo);
        Bytes top(size_t(w) * 3);
        JSAMPROW row = top.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        jpeg_abort_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        // The first scanline is the picture's top row: the image object's last row.
        const uint8_t* last = img.GetBits(20);
        EXPECT_NEAR(top[0], last[2], 6);
        EXPECT_NEAR(top[3 * (w - 1) + 2], last[3 * (w - 1)], 6);
        return;
    }
    FAIL() << "no stream length found that is not a multiple of 8";
}

// The stream is written a chunk at a time as libjpeg makes it: a noisy picture whose stream
// spans several chunks, deciphered, is byte for byte libjpeg's own stream of the same rows.
TEST_F(QvzCodecTest, StoredStreamIsLibjpegsOwnAcrossChunks)
{
    const uint32_t w = 701, h = 479;
    CxImage img;
    img.Create(w, h, 24);
    uint32_t noise = 2463534242u;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t i = 0; i < w * 3; ++i) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            img.GetBits(y)[i] = static_cast<uint8_t>(noise);
        }
    img.SetXDPI(300);
    img.SetYDPI(150);
    const Bytes f = encode(img, {1, "secret12", 2, 1});
    PlainStream p = readStream(f, 2);
    ASSERT_GT(p.length, 2u << 18) << "the stream must span several chunks";
    char text[9] = {};
    std::memcpy(text, "secret12", 8);
    auto key = CxImageQVZ::FormKey(text, 2);
    FOLDes des;
    des.initkey(key.data());
    des.decrypt(p.stream.data(), p.stream.size());
    EXPECT_EQ(Bytes(p.stream.begin(), p.stream.begin() + 16), Bytes(16, 0));
    restoreHead(f, p.stream);

    // libjpeg alone: the same rows, top row first, as R, G, B.
    const Bytes plain = libjpegStream(rgbRowsOf(img), w, h, 0, 300, 150);
    ASSERT_EQ(p.stream.size(), plain.size());
    EXPECT_TRUE(p.stream == plain) << "first difference at byte " << firstDifference(p.stream, plain);
}

TEST_F(QvzCodecTest, ThumbnailDecodeReadsOnlyTheStoredThumbnail)
{
    struct Case {
        uint32_t w, h, tw, th;
    };
    for (const Case& c : {Case{1000, 30, 100, 3}, Case{30, 30, 100, 100}, Case{20, 40, 50, 100}, Case{40, 20, 100, 50}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        CxImage img = makeImage(c.w, c.h, true);
        const Bytes f = encode(img, {1, "secret12", 2, 1});
        CxImage thumb;
        // The cipher is never touched: any password reads the thumbnail.
        ASSERT_TRUE(decode(f, thumb, "wrong", true)) << thumb.GetLastError();
        EXPECT_EQ(thumb.GetWidth(), c.tw);
        EXPECT_EQ(thumb.GetHeight(), c.th);
        EXPECT_EQ(thumb.GetBpp(), 24u);
        EXPECT_EQ(thumb.GetImageWidth(), c.w);
        EXPECT_EQ(thumb.GetImageHeight(), c.h);
        CxImage expected;
        CxImage plain(img, true, false, false);
        ASSERT_TRUE(plain.Resample(int32_t(c.tw), int32_t(c.th), 0, &expected));
        EXPECT_TRUE(sameRows(expected, thumb));
    }
}

TEST_F(QvzCodecTest, HeaderOnlyRead)
{
    for (uint16_t option : {0, 1}) {
        CxImage img = makeImage(50, 30, true);
        const Bytes f = encode(img, {option, "secret12", 2, 1});
        CxImageQVZ codec;
        CxMemFile mem(f.data(), f.size());
        tagCxImageHeader header;
        ASSERT_TRUE(codec.Decode(&mem, header)) << codec.GetLastError();
        EXPECT_EQ(header.width, 50);
        EXPECT_EQ(header.height, 30);
        EXPECT_EQ(header.xdpi, 300);
        EXPECT_EQ(header.ydpi, 150);
        EXPECT_EQ(header.bpp, option ? 24u : 32u);
        EXPECT_EQ(header.saveOption, option);
        EXPECT_FALSE(codec.IsValid());
    }
}

TEST_F(QvzCodecTest, KeyVersionsAndPasswords)
{
    // The program's own password and the version-1 key agree, so its own files read back.
    EXPECT_EQ(FOLImageKeys::GetImagePassword().substr(0, 8), FOLImageKeys::GetVersion1Key());
    const std::string appPassword = FOLImageKeys::GetImagePassword();
    CxImage img = makeImage(48, 32, false);

    for (uint16_t option : {0, 1}) {
        SCOPED_TRACE(option);
        // Version 1: the built-in key, whatever password either side hands in.
        const Bytes v1 = encode(img, {option, appPassword.c_str(), 1, 1});
        CxImage out;
        ASSERT_TRUE(decode(v1, out, "anything")) << out.GetLastError();
        EXPECT_LE(maxDifference(img, out), option ? 6 : 0);
        const Bytes v1other = encode(img, {option, "other123", 1, 1});
        EXPECT_EQ(v1, v1other);

        // Version 2: the caller's password.
        const Bytes v2 = encode(img, {option, "secret12", 2, 1});
        CxImage good;
        ASSERT_TRUE(decode(v2, good, "secret12")) << good.GetLastError();
        EXPECT_LE(maxDifference(img, good), option ? 6 : 0);
        CxImage bad;
        if (option == 1) {
            EXPECT_FALSE(decode(v2, bad, "secret13"));
            EXPECT_STRNE(bad.GetLastError(), "");
            EXPECT_FALSE(bad.IsValid());
        } else {
            // Raw rows carry no check: the wrong key gives the wrong picture.
            ASSERT_TRUE(decode(v2, bad, "secret13"));
            EXPECT_FALSE(sameRows(img, bad));
        }
    }

    // Reading a version-1 file really uses the configured version-1 key.
    const Bytes v1 = encode(img, {1, "x", 1, 1});
    FOLImageKeys::SetVersion1Key("changed!");
    CxImage out;
    EXPECT_FALSE(decode(v1, out));
    EXPECT_STRNE(out.GetLastError(), "");

    // Versions beyond 2 are refused on both sides.
    CxImage img3 = makeImage(8, 8, false);
    img3.SetKeyVersion(3);
    Bytes none;
    EXPECT_FALSE(img3.Encode(none, CXIMAGE_FORMAT_QVZ));
    EXPECT_STREQ(img3.GetLastError(), "Unsupported key version");
    Bytes v3 = encode(img, {});
    v3[6] = 3;
    EXPECT_FALSE(decode(v3, out));
    EXPECT_STREQ(out.GetLastError(), "Invalid Header Format");
}

TEST_F(QvzCodecTest, EncoderRefusesPaletteImages)
{
    CxImage grey;
    grey.Create(8, 8, 8);
    Bytes out;
    EXPECT_FALSE(grey.Encode(out, CXIMAGE_FORMAT_QVZ));
    EXPECT_STREQ(grey.GetLastError(), "Bit depth must be 24 or 32");
}

// Directory entries may come in any order, with ids the reader does not know; the data
// blocks follow the directory in the order of their tags.
TEST_F(QvzCodecTest, ReorderedDirectoryWithUnknownTags)
{
    CxImage img = makeImage(30, 12, false);
    img.SetCustomFileStructure(labStructure());
    const Bytes f = encode(img, {});
    auto tag = [&](int i) { return Bytes(f.begin() + 14 + 12 * i, f.begin() + 26 + 12 * i); };
    const uint32_t headAt = 206, thumbAt = 230, thumbSize = get32(f, 14 + 13 * 12 + 4);
    const uint32_t customAt = thumbAt + thumbSize, pixelsAt = get32(f, 14 + 15 * 12 + 8);

    Bytes g(f.begin(), f.begin() + 12);
    g.push_back(18);
    g.push_back(0);
    Bytes unknown = {0x92, 0x10, 2, 0, 1, 0, 0, 0, 7, 0, 0, 0}; // id 4242
    const int order[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 13, -1, 12, 15};
    for (int i : order) {
        Bytes t = i < 0 ? unknown : tag(i);
        g.insert(g.end(), t.begin(), t.end());
    }
    // Blocks now run 502, 800, 301 from 14 + 12 × 18.
    g.insert(g.end(), f.begin() + customAt, f.begin() + customAt + 55);
    g.insert(g.end(), f.begin() + thumbAt, f.begin() + thumbAt + thumbSize);
    g.insert(g.end(), f.begin() + headAt, f.begin() + headAt + 24);
    const uint32_t newPixels = uint32_t(g.size());
    set32(g, 14 + 17 * 12 + 8, newPixels);
    g.insert(g.end(), f.begin() + pixelsAt, f.end());

    CxImage out, thumb;
    ASSERT_TRUE(decode(g, out)) << out.GetLastError();
    EXPECT_TRUE(sameRows(img, out));
    EXPECT_EQ(out.GetCustomFileStructure().GetComponents(), 2u);
    ASSERT_TRUE(decode(g, thumb, "", true)) << thumb.GetLastError();
    EXPECT_EQ(thumb.GetWidth(), 100u);
}

// Damage anywhere ends in false with an error text, never in a read outside the file.
TEST_F(QvzCodecTest, TruncationAtEveryBlockBoundary)
{
    for (uint16_t option : {0, 1}) {
        CxImage img = makeImage(40, 20, true);
        img.SetCustomFileStructure(labStructure());
        const Bytes f = encode(img, {option, "secret12", 2, 1});
        const uint32_t thumbEnd = 230 + get32(f, 14 + 13 * 12 + 4);
        const uint32_t pixels = get32(f, 14 + 15 * 12 + 8);
        for (size_t cut : {size_t(0), size_t(5), size_t(6), size_t(11), size_t(12), size_t(13), size_t(14),
                           size_t(100), size_t(205), size_t(206), size_t(229), size_t(230), size_t(270),
                           size_t(thumbEnd - 1), size_t(thumbEnd), size_t(pixels - 1), size_t(pixels),
                           size_t(pixels + 1), f.size() - 1}) {
            SCOPED_TRACE(std::to_string(option) + " cut at " + std::to_string(cut));
            const Bytes part(f.begin(), f.begin() + cut);
            CxImage out;
            EXPECT_FALSE(decode(part, out));
            EXPECT_STRNE(out.GetLastError(), "");
            EXPECT_FALSE(out.IsValid());
            if (cut < pixels) {
                CxImageQVZ codec;
                CxMemFile mem(part.data(), part.size());
                tagCxImageHeader header;
                EXPECT_FALSE(codec.Decode(&mem, header));
            }
            if (cut < thumbEnd) {
                CxImage thumb;
                EXPECT_FALSE(decode(part, thumb, "", true));
            }
        }
    }
    CxImage img = makeImage(40, 20, false);
    const Bytes f = encode(img, {});
    CxImage out;
    EXPECT_FALSE(decode(Bytes(f.begin(), f.end() - 7), out));
    EXPECT_STREQ(out.GetLastError(), "corrupted QVZ");
    Bytes bad = f;
    bad[2] = 'Y';
    EXPECT_FALSE(decode(bad, out));
    EXPECT_STREQ(out.GetLastError(), "Invalid Header Format");
}

TEST_F(QvzCodecTest, HugeAndWrongValues)
{
    CxImage raw = makeImage(40, 20, false);
    const Bytes rawFile = encode(raw, {});
    const Bytes jpegFile = encode(raw, {1, "secret12", 2, 1});
    const uint32_t thumbAt = 230;
    struct Case {
        const char* name;
        bool jpeg;
        size_t at;
        uint32_t value;
        bool thumbnail;
    };
    const Case cases[] = {
        {"directory offset", false, 8, 0xFFFFFFF0u, false},
        {"tag count", false, 12, 0xFFFFu, false},
        {"width", false, 14 + 8, 0xFFFFFFFFu, false},
        {"width above 16 bits", false, 14 + 8, 70000, false},
        {"height", false, 14 + 12 + 8, 0x7FFFFFFFu, false},
        {"bit depth", false, 14 + 24 + 8, 31, false},
        {"wider than the data", false, 14 + 8, 4000, false},
        {"thumbnail block count", false, 14 + 13 * 12 + 4, 0xFFFFFFF0u, false},
        {"head block count", false, 14 + 12 * 12 + 4, 0xFFFFFFFFu, false},
        {"pixel offset", false, 14 + 15 * 12 + 8, 0xFFFFFFFFu, false},
        {"stream length", true, 206 + 16, 0xFFFFFFFFu, false},
        {"stream length tiny", true, 206 + 16, 3, false},
        {"stream length short", true, 206 + 16, 200, false},
        {"thumbnail width", false, thumbAt + 4, 0x7FFFFFFFu, true},
        {"thumbnail height", false, thumbAt + 8, 60000, true},
        {"thumbnail depth", false, thumbAt + 12, 0x00070001u, true},
        {"jpeg width", true, 14 + 8, 41, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes f = c.jpeg ? jpegFile : rawFile;
        if (c.at == 12)
            f[12] = f[13] = 0xFF;
        else
            set32(f, c.at, c.value);
        CxImage out;
        EXPECT_FALSE(decode(f, out, "secret12", c.thumbnail));
        EXPECT_STRNE(out.GetLastError(), "");
        EXPECT_FALSE(out.IsValid());
    }
}

// The banded encoder's stream is libjpeg's own stream with a restart interval of one band,
// byte for byte (so the splice puts every segment, marker and header where libjpeg would),
// and it decodes to exactly the pixels of the one-piece stream. Heights around the band
// boundaries, odd widths; the thread count changes no byte.
TEST_F(QvzCodecTest, BandedStreamIsLibjpegsRestartStreamAndDecodesAsOnePiece)
{
    const uint32_t writerBand = FOLJpegBands::kMcuSide * FOLJpegBands::kBandMcuRows;
    struct Case {
        const char* name;
        uint32_t w, h, bandRows;
        bool bgr = false;
    };
    const Case cases[] = {
        {"exactly one band", 203, 32, 32},
        {"one band and one row", 203, 33, 32},
        {"three bands and a partial MCU row", 57, 3 * 32 + 5, 32},
        {"lower than one MCU row", 17, 7, 16},
        {"one pixel wide, restart numbers wrap past 7", 1, 16 * 10, 16},
        {"the writer's band height", 203, 2 * writerBand + 40, writerBand},
        {"rows in B, G, R order (the image object's own)", 75, 2 * 32 + 3, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes rgb = texturedRows(c.w, c.h);
        Bytes input = rgb;
        if (c.bgr)
            for (size_t i = 0; i < input.size(); i += 3)
                std::swap(input[i], input[i + 2]);
        std::vector<const uint8_t*> rows(c.h);
        for (uint32_t i = 0; i < c.h; ++i)
            rows[i] = input.data() + size_t(i) * c.w * 3;
        FOLJpegSettings settings;
        settings.width = c.w;
        settings.height = c.h;
        settings.bgr = c.bgr;
        settings.xDensity = settings.yDensity = 300;
        auto banded = [&] {
            Bytes stream;
            std::string error;
            EXPECT_TRUE(FOLJpegBands::encode(
                settings, rows.data(), c.bandRows,
                [&](uint8_t* p, size_t n) {
                    stream.insert(stream.end(), p, p + n);
                    return true;
                },
                error))
                << error;
            return stream;
        };
        const Bytes stream = banded();
        {
            FOLWorkScope oneThread(1);
            EXPECT_TRUE(banded() == stream);
        }
        const unsigned interval = (c.w + 15) / 16 * (c.bandRows / 16);
        const Bytes own = libjpegStream(rgb, c.w, c.h, interval);
        ASSERT_EQ(stream.size(), own.size());
        EXPECT_TRUE(stream == own) << "first difference at byte " << firstDifference(stream, own);
        const std::vector<size_t> markers = restartMarkers(stream);
        ASSERT_EQ(markers.size(), (c.h + c.bandRows - 1) / c.bandRows - 1);
        for (size_t i = 0; i < markers.size(); ++i)
            EXPECT_EQ(stream[markers[i] + 1], 0xD0 + i % 8);

        const Bytes pixels = decodedPixels(stream);
        ASSERT_EQ(pixels.size(), rgb.size());
        EXPECT_TRUE(pixels == decodedPixels(libjpegStream(rgb, c.w, c.h, 0)));
    }
}

// Bands only where they pay and where the restart interval can count them.
TEST_F(QvzCodecTest, BandPlanKeepsSmallPicturesInOnePiece)
{
    struct Case {
        uint32_t w, h, bandMcuRows, rows;
    };
    const uint32_t m = FOLJpegBands::kBandMcuRows;
    const Case cases[] = {
        {203, 6, m, 0},             // the kept strip files
        {701, 479, m, 0},           // below eight bands
        {1000, 511, m, 0},
        {1000, 512, m, 64},         // eight bands of 64 rows
        {4800, 1800, m, 64},        // a 300-DPI spread
        {65535, 65535, m, 64},      // 4096 MCUs a row × 4 = 16384 a band
        {65535, 65535, 16, 0},      // 65536 MCUs a band: more than a restart interval counts
        {65520, 65535, 16, 256},    // 4095 × 16 = 65520
        {0, 1000, m, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " in " + std::to_string(c.bandMcuRows) +
                     " MCU rows");
        EXPECT_EQ(FOLJpegBands::bandRows(c.w, c.h, c.bandMcuRows), c.rows);
    }
    // A band the restart interval cannot count is refused, never written wrong.
    const Bytes row(size_t(65535) * 3, 0x80);
    std::vector<const uint8_t*> rows(256, row.data());
    FOLJpegSettings settings;
    settings.width = 65535;
    settings.height = 256;
    std::string error;
    EXPECT_FALSE(FOLJpegBands::encode(settings, rows.data(), 256, [](uint8_t*, size_t) { return true; }, error));
    EXPECT_FALSE(error.empty());
}

// A sink that stops (a full disk) stops the bands: nothing more is handed to it, the
// encoding reports failure, and no thread is left waiting for a band that never comes.
TEST_F(QvzCodecTest, StoppedSinkStopsTheBands)
{
    const uint32_t w = 64, h = 16 * 40;
    const Bytes rgb = texturedRows(w, h);
    std::vector<const uint8_t*> rows(h);
    for (uint32_t i = 0; i < h; ++i)
        rows[i] = rgb.data() + size_t(i) * w * 3;
    FOLJpegSettings settings;
    settings.width = w;
    settings.height = h;
    for (size_t stopAt : {size_t(0), size_t(1), size_t(7), size_t(40)}) {
        SCOPED_TRACE("stops at piece " + std::to_string(stopAt));
        size_t pieces = 0;
        bool handedAfterStop = false;
        std::string error;
        EXPECT_FALSE(FOLJpegBands::encode(
            settings, rows.data(), 16,
            [&](uint8_t*, size_t) {
                handedAfterStop |= pieces > stopAt;
                return pieces++ < stopAt;
            },
            error));
        EXPECT_EQ(error, "");
        EXPECT_EQ(pieces, stopAt + 1);
        EXPECT_FALSE(handedAfterStop);
    }
    // Cancelling the work the save runs under drops the bands not started yet.
    for (unsigned threads : {1u, 0u}) {
        SCOPED_TRACE(threads == 1 ? "one thread" : "every core");
        std::atomic<bool> cancel{false};
        FOLWorkScope scope(threads, &cancel);
        size_t pieces = 0;
        std::string error;
        EXPECT_FALSE(FOLJpegBands::encode(
            settings, rows.data(), 16,
            [&](uint8_t*, size_t) {
                if (++pieces == 3)
                    cancel = true;
                return true;
            },
            error));
        EXPECT_EQ(error, "Cancelled");
        EXPECT_LT(pieces, 81u);
    }
}

// A page-sized save through the bitmap, as the export writes it: the file holds a banded
// stream, and what loads back is byte for byte the one-piece stream's decoding, upright.
TEST_F(QvzCodecTest, LargeBitmapSaveIsBandedAndLoadsAsTheOnePieceStream)
{
    const uint32_t w = 1000, h = 700;
    const Bytes rgb = texturedRows(w, h);
    FOLMacCMBitmap bitmap;
    ASSERT_TRUE(bitmap.createBitmapImageRep(nullptr, int(w), int(h), 8, 3, false, int(w) * 3 + 4, 24));
    for (uint32_t i = 0; i < h; ++i) // the bitmap's rows run bottom row first
        std::memcpy(bitmap.bitmapData() + size_t(h - 1 - i) * bitmap.bytesPerRow(), rgb.data() + size_t(i) * w * 3,
                    size_t(w) * 3);
    bitmap.setXDpi(300);
    bitmap.setYDpi(300);

    const fs::path dir = fs::temp_directory_path() / ("fol-qvz-bands-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "page.qvz").string();
    const std::string password = FOLImageKeys::GetImagePassword();
    ASSERT_TRUE(bitmap.saveImageToFile(file, CXIMAGE_FORMAT_QVZ, 100, FOLSaveOptions{1, password}))
        << bitmap.lastError();
    std::unique_ptr<FOLMacCMBitmap> loaded = FOLMacCMBitmap::fromFile(file, password.c_str());
    Bytes f;
    {
        std::FILE* fp = std::fopen(file.c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        f.resize(size_t(fs::file_size(file)));
        EXPECT_EQ(std::fread(f.data(), 1, f.size(), fp), f.size());
        std::fclose(fp);
    }
    fs::remove_all(dir);
    ASSERT_TRUE(loaded) << FOLMacCMBitmap::lastLoadError();
    ASSERT_EQ(loaded->pixelsWide(), int(w));
    ASSERT_EQ(loaded->pixelsHigh(), int(h));
    EXPECT_EQ(loaded->getXDpi(), 300);

    const Bytes onePiece = decodedPixels(libjpegStream(rgb, w, h, 0));
    ASSERT_EQ(onePiece.size(), rgb.size());
    for (uint32_t i = 0; i < h; ++i) {
        const uint8_t* row = loaded->bitmapData() + size_t(h - 1 - i) * loaded->bytesPerRow();
        ASSERT_EQ(0, std::memcmp(row, onePiece.data() + size_t(i) * w * 3, size_t(w) * 3)) << "row " << i;
    }
    // The marked corner is the top left: not mirrored, not upside down.
    const uint8_t* top = loaded->bitmapData() + size_t(h - 1) * loaded->bytesPerRow();
    const uint8_t* bottom = loaded->bitmapData();
    EXPECT_GT(top[0], 240);
    EXPECT_LT(top[1], 16);
    EXPECT_GT(top[3 * (w - 1) + 2], 64);
    EXPECT_LT(bottom[0], 16);

    // Deciphered, the stored stream counts one band of 63 MCU columns between restarts.
    PlainStream p = readStream(f, 1);
    char text[9] = {};
    const std::string v1 = FOLImageKeys::GetVersion1Key();
    std::memcpy(text, v1.data(), std::min<size_t>(v1.size(), 8));
    auto key = CxImageQVZ::FormKey(text, 1);
    FOLDes des;
    des.initkey(key.data());
    des.decrypt(p.stream.data(), p.stream.size());
    restoreHead(f, p.stream, 1);
    const uint32_t bandRows = FOLJpegBands::kMcuSide * FOLJpegBands::kBandMcuRows;
    const uint32_t interval = 63 * FOLJpegBands::kBandMcuRows;
    const uint8_t dri[] = {0xFF, 0xDD, 0x00, 0x04, uint8_t(interval >> 8), uint8_t(interval & 0xFF)};
    EXPECT_NE(std::search(p.stream.begin(), p.stream.end(), std::begin(dri), std::end(dri)), p.stream.end());
    EXPECT_EQ(restartMarkers(p.stream).size(), (h + bandRows - 1) / bandRows - 1);
}

// A damaged banded stream is refused with an error text (the container's own where
// libjpeg only warns); nothing is read outside the stream and no picture comes back.
TEST_F(QvzCodecTest, DamagedBandedStreamIsRefused)
{
    const uint32_t w = 48, h = 640;
    CxImage img = imageFromRows(texturedRows(w, h), w, h);
    const Bytes f = encode(img, {1, "secret12", 2, 0}); // stored plain, head apart
    const uint32_t pixels = get32(f, 14 + 15 * 12 + 8);
    const uint32_t length = get32(f, 206 + 16);
    ASSERT_EQ(pixels + length, f.size());
    const Bytes stored(f.begin() + pixels, f.end());
    const std::vector<size_t> rst = restartMarkers(stored, 16);
    ASSERT_GE(rst.size(), 4u) << "the stream must be banded";
    CxImage good;
    ASSERT_TRUE(decode(f, good)) << good.GetLastError();

    // Takes out n bytes at stream offset at and keeps the stored length right.
    auto cut = [&](Bytes g, size_t at, size_t n) {
        g.erase(g.begin() + long(pixels + at), g.begin() + long(pixels + at + n));
        set32(g, 206 + 16, length - uint32_t(n));
        return g;
    };
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes g = f;
        std::copy(bytes.begin(), bytes.end(), g.begin() + long(pixels + at));
        return g;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"restart renumbered", with(rst[1] + 1, {0xD5})},
        {"restart missing", cut(f, rst[1], 2)},
        {"restart replaced by another marker", with(rst[2], {0xFF, 0xC4})},
        {"marker inside a band", with(rst[0] + 40, {0xFF, 0xD3})},
        {"cut inside a band", cut(f, rst[2] + 9, length - rst[2] - 9)},
        {"cut right after a restart", cut(f, rst[3] + 2, length - rst[3] - 2)},
        {"end marker missing", cut(f, length - 2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage out;
        EXPECT_FALSE(decode(c.file, out));
        EXPECT_STRNE(out.GetLastError(), "");
        EXPECT_FALSE(out.IsValid());
    }
}

} // namespace
