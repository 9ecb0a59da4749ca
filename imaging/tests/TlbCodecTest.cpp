/*
 * Checks writing and reading of TLB pictures from both ends. Pictures made in memory are encoded,
 * then either compared byte by byte at fixed offsets or decoded again and compared with the
 * source. Files assembled by hand cover older versions, other depths and broken fields. Many
 * reader tests drive the codec directly, while others go through CxImage and so cover its dispatch
 * too. The offsets used here share one layout: 5 bytes of mark and version, a 256-byte banner, the
 * header at 261 and, in a version 7 file without extra bytes, the first row at 283.
 */
#include "CxImage.h"
#include "CxImageTLB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Low byte first and without a bounds check, so assert the file size before reading a fixed
// offset.
uint16_t Le16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
// The upper half is widened before the shift; as a plain int, a half of 0x8000 or more would run
// into the sign bit.
uint32_t Le32(const Bytes& b, size_t at) { return Le16(b, at) | (uint32_t(Le16(b, at + 2)) << 16); }
// Widening comes first here too, since shifting a 32-bit value by 32 is undefined.
uint64_t Le64(const Bytes& b, size_t at) { return Le32(b, at) | (uint64_t(Le32(b, at + 4)) << 32); }
// Keeps just the low 16 bits of v, which lets Put32 pass its value unmasked.
void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v); Put16(b, v >> 16); }
// Overwrites four existing bytes, low byte first, whereas the Put helpers append.
void Set32(Bytes& b, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); }

// A colour picture whose every byte depends on its place, so that swapped, shifted or
// flipped rows show. Alpha (when asked) varies too.
CxImage MakePicture(uint32_t w, uint32_t h, bool withAlpha)
{
    CxImage img;
    EXPECT_NE(img.Create(w, h, 24), nullptr);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = img.GetBits(y);
        // x counts bytes, not pixels, so the three channels of one pixel differ as well. Sums wrap
        // at 256; byte 2 of row 1 is 31 + 14 + 1 = 46.
        for (uint32_t x = 0; x < w * 3; ++x)
            row[x] = uint8_t(y * 31 + x * 7 + 1);
    }
    // Here x counts pixels: pixel 5 of row 3 gets 200 + 9 = 209.
    if (withAlpha) {
        img.AlphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                img.AlphaSet(int32_t(x), int32_t(y), uint8_t(x * 40 + y * 3));
    }
    return img;
}

// EXPECT_TRUE is not fatal, so after a failed encode the caller goes on with whatever is in the
// buffer, possibly nothing.
Bytes EncodeTlb(CxImage& img)
{
    Bytes out;
    EXPECT_TRUE(img.Encode(out, CXIMAGE_FORMAT_TLB)) << img.GetLastError();
    return out;
}

// Decodes straight through the codec, so its error text and partial state can be seen.
bool DecodeTlb(CxImageTLB& codec, const Bytes& file, bool thumbnail = false)
{
    CxMemFile mem(file.data(), file.size());
    return codec.Decode(&mem, thumbnail);
}

// Gives "decoded" on success, so that one string comparison can expect either outcome. The text is
// copied into the result before the local codec is destroyed.
std::string DecodeError(const Bytes& file, bool thumbnail = false)
{
    CxImageTLB codec;
    if (DecodeTlb(codec, file, thumbnail))
        return "decoded";
    return codec.GetLastError();
}

// Size and depth are compared first, so the row loop never runs past the smaller picture. Alpha is
// not compared; tests that care about it check it separately.
bool SamePixels(CxImage& a, CxImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp())
        return false;
    // Counts pixel bytes alone, 7 × 24 / 8 = 21 for a 7-pixel row, so padding at the end of a row
    // in memory cannot cause a mismatch.
    const size_t rowBytes = size_t(a.GetWidth()) * a.GetBpp() / 8;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetBits(y), b.GetBits(y), rowBytes) != 0)
            return false;
    return true;
}

// A hand-made file of any version, with the optional parts that version carries.
struct TlbFile {
    uint8_t version = 7;
    uint16_t width = 3, height = 2;
    uint8_t bpp = 24;
    uint8_t extra = 0;              // bytes between the key colour/tags and the row length
    // A field above 255 means no key colour. Otherwise the first field is the low byte of the
    // colour the reader reports.
    uint16_t key[3] = {300, 300, 300};
    int rowLength = -1;             // -1: exactly the pixel bytes
    std::vector<Bytes> thumbRows;   // stored thumbnail rows (version 7 and later)
    // Has to agree with thumbRows, whose rows hold thumbWidth × 3 bytes each; Build does not check
    // it.
    uint16_t thumbWidth = 0;

    // 15 bits take two bytes just as 16 do; 24 and 32 take three and four.
    static uint32_t PixelBytes(uint8_t bpp) { return bpp == 8 ? 1 : bpp <= 16 ? 2 : bpp / 8; }
    uint32_t Consumed() const { return width * PixelBytes(bpp); }
    // Byte i of row y, wrapping at 256: byte 2 of row 1 is 29 + 10 + 3 = 42. It is static so that
    // tests can work out expected pixels without a file object.
    static uint8_t Stored(uint32_t y, uint32_t i) { return uint8_t(y * 29 + i * 5 + 3); }

    // Appends the sections in file order. A field left out for an older version moves everything
    // behind it: without extra bytes the rows start at 283 for version 7, at 278 for version 4 and
    // at 270 for version 2.
    Bytes Build() const
    {
        Bytes b = {'T', 'L', 'B', version, 0};
        // The field is 256 bytes long whatever the text. Its filler is not zero, so a reader that
        // relied on a zeroed tail would be noticed.
        Bytes banner(256, 0xEE);
        std::memcpy(banner.data(), CxImageTLB::kBanner, sizeof(CxImageTLB::kBanner));
        b.insert(b.end(), banner.begin(), banner.end());
        b.insert(b.end(), {2, 0, extra});
        Put16(b, height);
        Put16(b, width);
        b.insert(b.end(), {8, bpp});
        if (version >= 3)
            for (uint16_t k : key)
                Put16(b, k);
        if (version >= 5)
            b.insert(b.end(), {'Q', 'O', 'R'});
        if (version >= 6)
            Put16(b, 0);
        b.insert(b.end(), extra, 0x55);
        // Lengths above the pixel bytes add padding to each row, but a shorter one changes the
        // field alone and leaves the rows as they are. Before version 4 no field announces the
        // padding, so rowLength should stay -1 there.
        const uint32_t length = rowLength < 0 ? Consumed() : uint32_t(rowLength);
        if (version >= 4)
            Put16(b, length);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t i = 0; i < Consumed(); ++i)
                b.push_back(Stored(y, i));
            if (length > Consumed())
                b.insert(b.end(), length - Consumed(), 0xAA);
        }
        // Without thumbRows even a version 7 file ends with its last pixel row and carries no
        // trailing offset.
        if (version >= 7 && !thumbRows.empty()) {
            // Taken before the thumbnail header is appended, because the last eight bytes must
            // hold the position where that header starts.
            const uint64_t t = b.size();
            Put32(b, 40);
            Put32(b, thumbWidth);
            Put32(b, uint32_t(thumbRows.size()));
            Put16(b, 1);
            Put16(b, 24);
            Put32(b, 0);
            Put32(b, uint32_t(thumbWidth * thumbRows.size() * 3));
            // Sixteen zeros after the 24 bytes above bring the header to the 40 bytes its first
            // field states.
            b.insert(b.end(), 16, 0);
            for (const Bytes& row : thumbRows)
                b.insert(b.end(), row.begin(), row.end());
            Put32(b, uint32_t(t));
            Put32(b, uint32_t(t >> 32));
        }
        return b;
    }
};

// The process id keeps parallel test runs apart. Creating an existing directory is harmless, so a
// test may remove it and a later call brings it back.
fs::path TempPath(const std::string& name)
{
    fs::path dir = fs::temp_directory_path() / ("tlbtest_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

// ---------------------------------------------------------------------------------------
// the file the writer makes

TEST(TlbWriter, ByteLayoutOf24BitFile)
{
    CxImage img = MakePicture(5, 3, false);
    img.SetKeyColor(0x123456);
    const Bytes f = EncodeTlb(img);
    ASSERT_GE(f.size(), 283u);

    EXPECT_EQ(std::string(f.begin(), f.begin() + 3), "TLB");
    EXPECT_EQ(f[3], 7);
    EXPECT_EQ(f[4], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[5])), CxImageTLB::kBanner);
    EXPECT_EQ(std::strlen(CxImageTLB::kBanner), 66u);
    EXPECT_EQ(f[5 + 66], 0);
    // tagTlbHeader at 261
    EXPECT_EQ(f[261], 2);
    EXPECT_EQ(f[262], 0);
    EXPECT_EQ(f[263], 0);
    EXPECT_EQ(Le16(f, 264), 3); // height
    EXPECT_EQ(Le16(f, 266), 5); // width
    EXPECT_EQ(f[268], 8);
    EXPECT_EQ(f[269], 24);
    // The key colour is spread over three 16-bit fields, beginning with its low byte.
    EXPECT_EQ(Le16(f, 270), 0x56);
    EXPECT_EQ(Le16(f, 272), 0x34);
    EXPECT_EQ(Le16(f, 274), 0x12);
    EXPECT_EQ(std::string(f.begin() + 276, f.begin() + 279), "QOR");
    EXPECT_EQ(Le16(f, 279), 0);
    EXPECT_EQ(Le16(f, 281), 15); // L = 5 × 3
    for (uint32_t y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(&f[283 + y * 15], img.GetBits(y), 15), 0) << "row " << y;

    // Thumbnail header at T, then rows, then T itself as the last 8 bytes.
    const uint64_t t = Le64(f, f.size() - 8);
    EXPECT_EQ(t, 283u + 3 * 15);
    EXPECT_EQ(Le32(f, t), 40u);
    EXPECT_EQ(Le32(f, t + 4), 100u);
    EXPECT_EQ(Le32(f, t + 8), 60u); // 3 × 100 ÷ 5
    EXPECT_EQ(Le16(f, t + 12), 1);
    EXPECT_EQ(Le16(f, t + 14), 24);
    EXPECT_EQ(Le32(f, t + 16), 0u);
    EXPECT_EQ(Le32(f, t + 20), 100u * 60 * 3);
    for (int i = 24; i < 40; ++i)
        EXPECT_EQ(f[t + i], 0) << i;
    // 328 + 40 + 18000 + 8 = 18376 bytes, so there is no gap before the offset and nothing after
    // it.
    EXPECT_EQ(f.size(), t + 40 + 100 * 60 * 3 + 8);
}

TEST(TlbWriter, ThirtyTwoBitRowsScaleAlphaAndNoKeyColourIs300)
{
    CxImage img = MakePicture(4, 2, true);
    // Replaces the varying alpha with a single value, so that one expected result fits all pixels.
    img.AlphaSet(200);
    img.AlphaSetMax(128);
    const Bytes f = EncodeTlb(img);
    ASSERT_GE(f.size(), 283u + 2 * 16);
    EXPECT_EQ(f[269], 32);
    // No key colour was set; 300 lies outside the range of a byte and cannot be taken for a
    // channel value.
    for (size_t at : {270u, 272u, 274u})
        EXPECT_EQ(Le16(f, at), 300);
    EXPECT_EQ(Le16(f, 281), 16);
    for (uint32_t y = 0; y < 2; ++y) {
        const uint8_t* row = img.GetBits(y);
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t* px = &f[283 + y * 16 + x * 4];
            EXPECT_EQ(std::memcmp(px, row + x * 3, 3), 0);
            // The writer folds the picture-wide maximum into each pixel's alpha: 200 × 128 / 255
            // is 100 in integer division.
            EXPECT_EQ(px[3], 200 * 128 / 255);
        }
    }
}

TEST(TlbWriter, ThumbnailSizes)
{
    struct Case { uint32_t w, h; int32_t tw, th; };
    // The longer side becomes 100 and the other follows in proportion, even if that enlarges the
    // picture, as with 1 × 1. For 1 × 300 the short side would come to 0 and is held at 1.
    const Case cases[] = {{400, 200, 100, 50}, {200, 400, 50, 100}, {100, 100, 100, 100}, {200, 50, 100, 25},
                          {50, 200, 25, 100}, {1, 1, 100, 100}, {1, 300, 1, 100}, {300, 1, 100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        int32_t tw = 0, th = 0;
        CxImageTLB::ThumbnailSize(c.w, c.h, tw, th);
        EXPECT_EQ(tw, c.tw);
        EXPECT_EQ(th, c.th);
        // The stored thumbnail reads back at that size with the full size recorded.
        CxImage img = MakePicture(c.w, c.h, false);
        CxImageTLB thumb;
        ASSERT_TRUE(DecodeTlb(thumb, EncodeTlb(img), true)) << thumb.GetLastError();
        EXPECT_EQ(thumb.GetWidth(), uint32_t(c.tw));
        EXPECT_EQ(thumb.GetHeight(), uint32_t(c.th));
        EXPECT_EQ(thumb.GetImageWidth(), c.w);
        EXPECT_EQ(thumb.GetImageHeight(), c.h);
    }
}

TEST(TlbWriter, ThumbnailKeepsRowOrderAndDropsAlpha)
{
    // Bottom half (kit rows 0..9) red, top half blue, alpha 0 everywhere: the thumbnail
    // must keep the colours (not weighted by alpha) and the row order.
    CxImage img;
    ASSERT_NE(img.Create(40, 20, 24), nullptr);
    // RGBQUAD lists blue, green, red, so {0, 0, 255, 0} is red.
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            img.SetPixelColor(int32_t(x), int32_t(y), y < 10 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{255, 0, 0, 0});
    img.AlphaCreate();
    img.AlphaSet(0);
    CxImageTLB thumb;
    ASSERT_TRUE(DecodeTlb(thumb, EncodeTlb(img), true)) << thumb.GetLastError();
    ASSERT_EQ(thumb.GetWidth(), 100u);
    ASSERT_EQ(thumb.GetHeight(), 50u);
    EXPECT_FALSE(thumb.AlphaIsValid());
    // Describes the full picture, which is stored with alpha; the thumbnail itself has 24 bits.
    EXPECT_EQ(thumb.GetImageBpp(), 32);
    // 40 × 20 grows to 100 × 50, which puts the colour border near row 25. Rows 2 and 47 lie far
    // enough from it that blending there cannot touch them.
    RGBQUAD bottom = thumb.GetPixelColor(50, 2, false), top = thumb.GetPixelColor(50, 47, false);
    EXPECT_EQ(bottom.rgbRed, 255);
    EXPECT_EQ(bottom.rgbBlue, 0);
    EXPECT_EQ(top.rgbBlue, 255);
    EXPECT_EQ(top.rgbRed, 0);
}

// A sink that takes `limit` bytes and then refuses, like a full disk.
class ShortFile final : public CxFile {
public:
    explicit ShortFile(size_t limit) : m_limit(limit) {}
    size_t Read(void*, size_t, size_t) override { return 0; }
    // Refuses a block as a whole if it would cross the limit, and then leaves the position
    // unchanged. The sum starts from the current position, so going back to overwrite earlier
    // bytes is still allowed.
    size_t Write(const void* buffer, size_t size, size_t count) override
    {
        if (m_mem.Tell() + int64_t(size * count) > int64_t(m_limit))
            return 0;
        return m_mem.Write(buffer, size, count);
    }
    bool Seek(int64_t offset, int origin) override { return m_mem.Seek(offset, origin); }
    int64_t Tell() override { return m_mem.Tell(); }
    int64_t Size() override { return m_mem.Size(); }
    bool Flush() override { return true; }
    bool Eof() override { return false; }
    // Stays false even after a refused write, so the encoder has to notice the short count itself.
    bool Error() override { return false; }

private:
    size_t m_limit;
    CxMemFile m_mem;
};

TEST(TlbWriter, ReportsShortWrites)
{
    CxImage img = MakePicture(8, 4, true);
    const size_t full = EncodeTlb(img).size();
    // Eight pixels of 4 bytes make 32-byte rows, which puts the thumbnail header at 283 + 128 =
    // 411.
    const size_t t = 283 + 4 * 32;
    // The limits fall, in turn, before the first byte, in the banner, in the row length field, in
    // the second row, in the thumbnail header, in the thumbnail rows and one byte before the end.
    for (size_t limit : {size_t(0), size_t(100), size_t(282), size_t(283 + 40), t + 20, t + 40 + 10, full - 1}) {
        SCOPED_TRACE(limit);
        ShortFile sink(limit);
        EXPECT_FALSE(img.Encode(&sink, CXIMAGE_FORMAT_TLB));
        EXPECT_STREQ(img.GetLastError(), "Error writing TLB");
    }
    // Exactly enough room must succeed, which shows that the failures above come from the limit
    // and not from the sink.
    ShortFile roomy(full);
    EXPECT_TRUE(img.Encode(&roomy, CXIMAGE_FORMAT_TLB)) << img.GetLastError();
}

TEST(TlbWriter, RefusesWhatTheFormatCannotHold)
{
    struct Case { uint32_t w, h, bpp; bool alpha; const char* error; };
    // Sizes and row length are 16-bit fields. 21846 × 3 = 65538 and, with alpha, 16384 × 4 = 65536
    // are just too long. A width of 65536 breaks both rules, and the message about the sides is
    // the one expected.
    const Case cases[] = {
        {4, 4, 8, false, "Bit depth must be 24 or 32"},
        {65536, 1, 24, false, "TLB image too large: at most 65535 pixels a side"},
        {1, 65536, 24, false, "TLB image too large: at most 65535 pixels a side"},
        {21846, 1, 24, false, "TLB row too long: at most 65535 bytes a row"},
        {16384, 1, 24, true, "TLB row too long: at most 65535 bytes a row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error + std::string(" ") + std::to_string(c.w));
        CxImage img;
        ASSERT_NE(img.Create(c.w, c.h, c.bpp), nullptr);
        if (c.alpha)
            img.AlphaCreate();
        Bytes out;
        EXPECT_FALSE(img.Encode(out, CXIMAGE_FORMAT_TLB));
        EXPECT_STREQ(img.GetLastError(), c.error);
        // A refused picture must leave no partial file in the output.
        EXPECT_TRUE(out.empty());
    }
    // The widest rows that fit are written.
    CxImage widest;
    // 21845 × 3 = 65535, the largest value the row length field can hold.
    ASSERT_NE(widest.Create(21845, 1, 24), nullptr);
    Bytes out;
    EXPECT_TRUE(widest.Encode(out, CXIMAGE_FORMAT_TLB)) << widest.GetLastError();
}

// ---------------------------------------------------------------------------------------
// round trips

TEST(TlbRoundTrip, TwentyFourBitInMemoryByteForByte)
{
    CxImage img = MakePicture(7, 5, false);
    img.SetKeyColor(0x0000FF);
    const Bytes f = EncodeTlb(img);
    CxImage back;
    ASSERT_TRUE(back.Decode(f.data(), f.size(), CXIMAGE_FORMAT_TLB)) << back.GetLastError();
    EXPECT_TRUE(SamePixels(img, back));
    EXPECT_FALSE(back.AlphaIsValid());
    EXPECT_EQ(back.GetType(), uint32_t(CXIMAGE_FORMAT_TLB));
    EXPECT_EQ(back.GetKeyColor(), 0x0000FFu);
    EXPECT_EQ(back.GetXDPI(), 96);
    EXPECT_EQ(back.GetYDPI(), 96);
}

TEST(TlbRoundTrip, ThirtyTwoBitKeepsAlphaAndFillsSideBufferOnRequest)
{
    CxImage img = MakePicture(6, 4, true);
    const Bytes f = EncodeTlb(img);
    for (bool request : {false, true}) {
        SCOPED_TRACE(request);
        CxImage back;
        // Has to be set before decoding. The side buffer is expected just when it was asked for,
        // the alpha channel either way.
        back.Set32BitRequest(request);
        ASSERT_TRUE(back.Decode(f.data(), f.size(), CXIMAGE_FORMAT_TLB)) << back.GetLastError();
        EXPECT_TRUE(SamePixels(img, back));
        ASSERT_TRUE(back.AlphaIsValid());
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 6; ++x)
                EXPECT_EQ(back.AlphaGet(int32_t(x), int32_t(y)), img.AlphaGet(int32_t(x), int32_t(y)));
        EXPECT_EQ(back.GetImageBpp(), 32);
        EXPECT_EQ(back.Has32BitBuffer(), request);
        if (!request)
            continue;
        for (uint32_t y = 0; y < 4; ++y) {
            // Four bytes a pixel, colour first and alpha last, in the same row order as GetBits.
            const uint8_t* side = back.Get32BitBits(y);
            for (uint32_t x = 0; x < 6; ++x) {
                EXPECT_EQ(std::memcmp(side + x * 4, img.GetBits(y) + x * 3, 3), 0);
                EXPECT_EQ(side[x * 4 + 3], img.AlphaGet(int32_t(x), int32_t(y)));
            }
        }
    }
}

TEST(TlbRoundTrip, SaveLoadThumbnailAndHeaderThroughFiles)
{
    CxImage img = MakePicture(400, 200, true);
    img.AlphaSet(128);
    const fs::path path = TempPath("round.tlb");
    ASSERT_TRUE(img.Save(path.c_str(), CXIMAGE_FORMAT_TLB)) << img.GetLastError();

    // The last two arguments ask for the thumbnail and for the 32-bit side buffer, as the checks
    // here and below show.
    CxImage full(path.c_str(), CXIMAGE_FORMAT_TLB, false, true);
    ASSERT_TRUE(full.IsValid()) << full.GetLastError();
    EXPECT_TRUE(SamePixels(img, full));
    EXPECT_EQ(full.AlphaGet(399, 199), 128);
    EXPECT_TRUE(full.Has32BitBuffer());

    CxImage thumb(path.c_str(), CXIMAGE_FORMAT_TLB, true, false);
    ASSERT_TRUE(thumb.IsValid()) << thumb.GetLastError();
    EXPECT_EQ(thumb.GetWidth(), 100u);
    EXPECT_EQ(thumb.GetHeight(), 50u);
    EXPECT_EQ(thumb.GetImageWidth(), 400u);
    EXPECT_EQ(thumb.GetImageHeight(), 200u);
    EXPECT_EQ(thumb.GetImageBpp(), 32);

    tagCxImageHeader header;
    // Called for what it puts into header: the full picture's size and depth, not the thumbnail's.
    CxImage probe(path.c_str(), header);
    EXPECT_EQ(header.format, uint32_t(CXIMAGE_FORMAT_TLB));
    EXPECT_EQ(header.width, 400);
    EXPECT_EQ(header.height, 200);
    EXPECT_EQ(header.bpp, 32u);
    EXPECT_EQ(header.xdpi, 96);
    EXPECT_EQ(header.ydpi, 96);
    // Removes the whole temporary directory and not just the file. An assertion that fails earlier
    // leaves it behind.
    fs::remove_all(path.parent_path());
}

// ---------------------------------------------------------------------------------------
// older versions and other depths, made by hand

TEST(TlbReader, ReadsEveryVersionWithItsOptionalParts)
{
    // Build writes the key fields from version 3 on, so for the first two cases they never reach
    // the file. Version 99 is read with the version 7 layout and is still accepted, while 100
    // below is refused.
    struct Case { uint8_t version; uint16_t key[3]; uint32_t keyColor; };
    const Case cases[] = {
        {0, {1, 2, 3}, CX_NO_KEY_COLOR},          // no key colour fields before version 3
        {2, {1, 2, 3}, CX_NO_KEY_COLOR},
        {3, {0x0C, 0x0B, 0x0A}, 0x0A0B0C},
        {3, {0x0C, 300, 0x0A}, CX_NO_KEY_COLOR},   // any field above 255: none
        {4, {0, 0, 0}, 0},
        {5, {255, 255, 255}, 0xFFFFFF},
        {6, {300, 300, 300}, CX_NO_KEY_COLOR},
        {7, {1, 2, 3}, 0x030201},
        {99, {1, 2, 3}, 0x030201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        TlbFile file;
        file.version = c.version;
        std::memcpy(file.key, c.key, sizeof(file.key));
        CxImageTLB codec;
        ASSERT_TRUE(DecodeTlb(codec, file.Build())) << codec.GetLastError();
        EXPECT_EQ(codec.GetKeyColor(), c.keyColor);
        ASSERT_EQ(codec.GetWidth(), 3u);
        ASSERT_EQ(codec.GetHeight(), 2u);
        // Nine bytes are three 24-bit pixels. A field skipped or read by mistake would shift them,
        // so this also checks the optional parts of each version.
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t i = 0; i < 9; ++i)
                ASSERT_EQ(codec.GetBits(y)[i], TlbFile::Stored(y, i)) << y << "," << i;
    }
    TlbFile tooNew;
    tooNew.version = 100;
    EXPECT_EQ(DecodeError(tooNew.Build()), "Bad Version of TLB");
}

TEST(TlbReader, OtherDepthsExtraBytesAndPaddedRows)
{
    for (uint8_t bpp : {uint8_t(8), uint8_t(15), uint8_t(16), uint8_t(24), uint8_t(32)}) {
        SCOPED_TRACE(int(bpp));
        TlbFile file;
        // Version 6 has the row length field that padded rows need, and no thumbnail.
        file.version = 6;
        file.bpp = bpp;
        file.extra = 5;
        // Each row ends in three bytes of 0xAA. A reader that advanced by the pixel bytes instead
        // of the stored length would start the second row inside them.
        file.rowLength = int(file.Consumed()) + 3;
        CxImageTLB codec;
        ASSERT_TRUE(DecodeTlb(codec, file.Build())) << codec.GetLastError();
        EXPECT_EQ(codec.GetImageBpp(), bpp);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 3; ++x) {
                RGBQUAD c = codec.GetPixelColor(int32_t(x), int32_t(y), false);
                if (bpp == 8) {
                    const uint8_t v = TlbFile::Stored(y, x);
                    EXPECT_EQ(codec.GetPixelIndex(int32_t(x), int32_t(y)), v);
                    EXPECT_EQ(c.rgbRed, v); // grey palette
                } else if (bpp <= 16) {
                    // 15 and 16 bits are both read as 5-5-5 with each part times 8, so the
                    // brightest value is 248. The first pixel has the bytes 3 and 8, so n = 2051,
                    // which gives blue 24, green 0 and red 16.
                    const uint32_t n = TlbFile::Stored(y, 2 * x) | (TlbFile::Stored(y, 2 * x + 1) << 8);
                    EXPECT_EQ(c.rgbBlue, (n & 31) * 8);
                    EXPECT_EQ(c.rgbGreen, ((n >> 5) & 31) * 8);
                    EXPECT_EQ(c.rgbRed, ((n >> 10) & 31) * 8);
                } else {
                    const uint32_t p = x * (bpp / 8);
                    EXPECT_EQ(c.rgbBlue, TlbFile::Stored(y, p));
                    EXPECT_EQ(c.rgbGreen, TlbFile::Stored(y, p + 1));
                    EXPECT_EQ(c.rgbRed, TlbFile::Stored(y, p + 2));
                    if (bpp == 32)
                        EXPECT_EQ(codec.AlphaGet(int32_t(x), int32_t(y)), TlbFile::Stored(y, p + 3));
                }
            }
        }
    }
}

TEST(TlbReader, ThumbnailFlagReadsStoredThumbnailOnlyFromVersion7)
{
    TlbFile file;
    file.width = 30;
    file.height = 10;
    // The encoder would make a 100 × 33 thumbnail for a 30 × 10 picture, so getting 2 × 1 back
    // proves that the size comes from the stored header.
    file.thumbWidth = 2;
    file.thumbRows = {{1, 2, 3, 4, 5, 6}};
    CxImageTLB thumb;
    ASSERT_TRUE(DecodeTlb(thumb, file.Build(), true)) << thumb.GetLastError();
    EXPECT_EQ(thumb.GetWidth(), 2u);
    EXPECT_EQ(thumb.GetHeight(), 1u);
    EXPECT_EQ(std::memcmp(thumb.GetBits(0), file.thumbRows[0].data(), 6), 0);
    EXPECT_EQ(thumb.GetImageWidth(), 30u);
    EXPECT_EQ(thumb.GetImageHeight(), 10u);
    EXPECT_EQ(thumb.GetImageBpp(), 24);

    // A version-6 file has no thumbnail: it decodes whole.
    file.version = 6;
    CxImageTLB whole;
    ASSERT_TRUE(DecodeTlb(whole, file.Build(), true)) << whole.GetLastError();
    EXPECT_EQ(whole.GetWidth(), 30u);
    EXPECT_EQ(whole.GetHeight(), 10u);
}

// ---------------------------------------------------------------------------------------
// damaged files

TEST(TlbReader, TruncatedAtEverySectionFails)
{
    CxImage img = MakePicture(20, 10, true);
    const Bytes f = EncodeTlb(img);
    const size_t t = 283 + 10 * 80;
    struct Case { size_t cut; const char* full; const char* thumb; };
    // The cut at 265 falls inside the nine header bytes at 261 and has its own message. At 282 the
    // row length is incomplete, which stops the full decode, while the thumbnail path reports its
    // own error. From t + 20 on the rows are whole and the full decode succeeds, but the thumbnail
    // still fails: its offset belongs in the last eight bytes, and after a cut other data stands
    // there.
    const Case cases[] = {
        {0, "Error reading TLB", "Error reading TLB"},   {2, "Error reading TLB", "Error reading TLB"},
        {4, "Error reading TLB", "Error reading TLB"},   {200, "Error reading TLB", "Error reading TLB"},
        {265, "Not a TLB", "Not a TLB"},                 {273, "Error reading TLB", "Error reading TLB"},
        {278, "Error reading TLB", "Error reading TLB"}, {280, "Error reading TLB", "Error reading TLB"},
        {282, "Error reading TLB", "bad TLB thumbnail"}, {283 + 80 * 5 + 7, "corrupted TLB", "bad TLB thumbnail"},
        {t + 20, "decoded", "bad TLB thumbnail"},        {f.size() - 9, "decoded", "bad TLB thumbnail"},
        {f.size() - 1, "decoded", "bad TLB thumbnail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        const Bytes cut(f.begin(), f.begin() + long(c.cut));
        EXPECT_EQ(DecodeError(cut), c.full);
        EXPECT_EQ(DecodeError(cut, true), c.thumb);
    }
}

TEST(TlbReader, RefusesBadHeadersAndBanners)
{
    TlbFile good;
    const Bytes f = good.Build();
    // Each call alters a fresh copy, so the damage of one check does not carry over to the next.
    auto with = [&](size_t at, uint8_t v) { Bytes b = f; b[at] = v; return b; };
    EXPECT_EQ(DecodeError(with(0, 'X')), "Not a TLB");
    EXPECT_EQ(DecodeError(with(5 + 29, '#')), "It is not a Talbrook Graphics File");
    EXPECT_EQ(DecodeError(with(5 + 30, '#')), "decoded"); // only 30 banner bytes count
    EXPECT_EQ(DecodeError(with(269, 12)), "bad TLB header");   // depth
    EXPECT_EQ(DecodeError(with(269, 0)), "bad TLB header");
    Bytes noWidth = with(266, 0);
    noWidth[267] = 0;
    EXPECT_EQ(DecodeError(noWidth), "bad TLB header");

    // The header-only read skips those checks but still needs the header.
    tagCxImageHeader header;
    CxImageTLB codec;
    CxMemFile mem(noWidth.data(), noWidth.size());
    EXPECT_TRUE(codec.Decode(&mem, header));
    EXPECT_EQ(header.width, 0);
    EXPECT_EQ(header.height, 2);
    // 265 bytes end in the middle of the height and width fields.
    CxMemFile shortMem(f.data(), 265);
    EXPECT_FALSE(codec.Decode(&shortMem, header));
    EXPECT_STREQ(codec.GetLastError(), "Not a TLB");
}

TEST(TlbReader, HugeSizesFailBeforeAllocating)
{
    // A small file whose header claims 65535 × 65535 pixels at 32 bits (16 GB of rows).
    Bytes b = TlbFile().Build();
    // Sets height and width to 65535. The file still has just two 9-byte rows, so the claim can be
    // refused by comparing it with the bytes present.
    for (size_t at : {264u, 265u, 266u, 267u})
        b[at] = 0xFF;
    b[269] = 32;
    CxImageTLB codec;
    EXPECT_FALSE(DecodeTlb(codec, b));
    EXPECT_STREQ(codec.GetLastError(), "corrupted TLB");
    EXPECT_FALSE(codec.IsValid());

    TlbFile skipTooFar;
    // The extra bytes would fill 281 to 480, but the file is cut at 283, so skipping them already
    // leads past its end.
    skipTooFar.extra = 200;
    Bytes s = skipTooFar.Build();
    s.resize(283);
    EXPECT_EQ(DecodeError(s), "corrupted TLB");
}

TEST(TlbReader, BadThumbnailOffsetsAndHeaders)
{
    CxImage img = MakePicture(10, 5, false);
    const Bytes f = EncodeTlb(img);
    const uint64_t t = Le64(f, f.size() - 8);
    auto withT = [&](uint64_t v) { Bytes b = f; for (int i = 0; i < 8; ++i) b[b.size() - 8 + i] = uint8_t(v >> (8 * i)); return b; };
    // at counts from the thumbnail header, and four bytes are replaced at once, which matters
    // where two 16-bit fields share them.
    auto withField = [&](size_t at, uint32_t v) { Bytes b = f; Set32(b, t + at, v); return b; };
    // The thumbnail is 100 × 50 and its header stands at 283 + 150 = 433. The first five entries
    // move the offset: to the end of the file, onto the offset itself, into the banner, far past
    // the end and one byte too far. 0x00200001 keeps the 1 in the low half and puts 32 into the
    // bit count behind it.
    const Bytes bad[] = {
        withT(f.size()), withT(f.size() - 8), withT(10), withT(uint64_t(1) << 40), withT(t + 1),
        withField(0, 12),              // header size
        withField(4, 0),               // width
        withField(4, 101),
        withField(8, 0),               // height
        withField(12, 0x00200001),     // bit count 32
        withField(20, 100 * 50 * 3 + 3), // image size does not match
    };
    for (size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DecodeError(bad[i], true), "bad TLB thumbnail");
        EXPECT_EQ(DecodeError(bad[i], false), "decoded"); // the full decode never looks
    }
}

TEST(TlbReader, CancelStopsInTheRows)
{
    CxImage img = MakePicture(4, 4, false);
    const Bytes f = EncodeTlb(img);
    CxImageTLB codec;
    // Set before the decode starts, so the result does not depend on timing.
    codec.SetEscape(1);
    EXPECT_FALSE(DecodeTlb(codec, f));
    EXPECT_STREQ(codec.GetLastError(), "Cancelled");
}

TEST(TlbReader, DispatchCopiesTheCodecErrorText)
{
    TlbFile file;
    // Above 99, the last version accepted. The error arises in the codec behind the dispatch and
    // must reach the outer image to be seen here.
    file.version = 120;
    const Bytes b = file.Build();
    CxImage img;
    EXPECT_FALSE(img.Decode(b.data(), b.size(), CXIMAGE_FORMAT_TLB));
    EXPECT_STREQ(img.GetLastError(), "Bad Version of TLB");
    EXPECT_FALSE(img.IsValid());
}

} // namespace
