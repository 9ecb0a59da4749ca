#include "CCustomFileStructure.h"
#include "CxImageQVZ.h"
#include "FOLDes.h"
#include "FOLImageKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;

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
void restoreHead(const Bytes& f, Bytes& stream)
{
    char text[9] = {};
    std::string headKey = FOLImageKeys::GetHeadKey();
    std::memcpy(text, headKey.data(), headKey.size());
    auto key = CxImageQVZ::FormKey(text, 2);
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
    cinfo.X_density = 300;
    cinfo.Y_density = 150;
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(size_t(w) * 3);
    for (uint32_t y = h; y-- > 0;) {
        const uint8_t* bgr = img.GetBits(y);
        for (uint32_t x = 0; x < w; ++x) {
            row[3 * x] = bgr[3 * x + 2];
            row[3 * x + 1] = bgr[3 * x + 1];
            row[3 * x + 2] = bgr[3 * x];
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const Bytes plain(out, out + outSize);
    std::free(out);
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

} // namespace
