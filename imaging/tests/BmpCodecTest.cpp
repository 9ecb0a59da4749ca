/*
 * Tests the BMP decoder and encoder of the CxImage classes against real files and against files
 * assembled in memory. For the latter a BmpSpec goes through MakeBmp, often with pixels from Rows,
 * then DecodeBytes, and the result is read with TopDownPixel, which turns the bottom-up rows
 * around. Good files are compared with Qt's reader, malformed ones with a table of expected
 * outcomes. Further tests cover header-only reads, alpha, RLE limits, thumbnails that sample every
 * f-th row and column, and writing files back.
 */
#include "CxImageBMP.h"
#include "support/OwnCodecFixtures.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace fixtures;

namespace {

// A BMP file built by hand.
struct BmpSpec {
    // Tests fill this struct with designated initialisers, which must follow declaration order, so
    // moving a field breaks them. The defaults describe a 4 × 3 picture of 24 bits, whose pixels
    // take 36 bytes.
    int32_t width = 4;
    // A negative height marks a file stored top row first.
    int32_t height = 3;
    uint16_t bpp = 24;
    // The tests use 0 for plain rows, 1 for RLE8, 2 for RLE4, 3 for bit fields and 4 for embedded
    // JPEG.
    uint32_t compression = 0;
    uint32_t headerSize = 40;
    std::vector<uint32_t> masks;   // red, green, blue (, alpha)
    std::vector<uint32_t> palette; // 0x00RRGGBB
    Bytes pixels;                  // file rows or RLE data
    // Pixels a metre: 2835 * 0.0254 = 72.009, which reads back as 72.
    int32_t ppm = 2835;            // 72 dpi
};

// Puts a file together from the spec without checking that its parts agree, so that tests can also
// build files to be refused. The info block is finished first because the file header in front of
// it needs its size.
Bytes MakeBmp(const BmpSpec& s)
{
    Bytes info;
    Put32(info, s.headerSize);
    Put32(info, uint32_t(s.width));
    // The cast keeps the bit pattern: a height of -2 is written as 0xFFFFFFFE, which a reader
    // takes as signed.
    Put32(info, uint32_t(s.height));
    Put16(info, 1);
    Put16(info, s.bpp);
    Put32(info, s.compression);
    Put32(info, uint32_t(s.pixels.size()));
    Put32(info, uint32_t(s.ppm));
    Put32(info, uint32_t(s.ppm));
    Put32(info, uint32_t(s.palette.size()));
    Put32(info, 0);
    for (uint32_t m : s.masks)
        Put32(info, m);
    // In longer headers the masks are part of the header, so they are written first and the rest
    // is filled with zeros. With four masks, 40 + 16 = 56 bytes grow to 124. The max keeps resize
    // from cutting masks off if headerSize were smaller than that.
    if (s.headerSize > 40)
        info.resize(std::max<size_t>(info.size(), s.headerSize), 0);
    // The palette has to come after the filling, since it starts where the header ends.
    for (uint32_t c : s.palette)
        Put32(info, c);
    Bytes file;
    PutText(file, "BM");
    Put32(file, uint32_t(14 + info.size() + s.pixels.size()));
    Put32(file, 0);
    // The pixel offset counts from the start of the file: 14 + 40 = 54 without masks or palette,
    // 66 with three palette entries.
    Put32(file, uint32_t(14 + info.size()));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

// Rows of w pixels of `bytes` bytes each, padded to four bytes; value(x, fileRow).
Bytes Rows(uint32_t w, uint32_t h, uint32_t bytes, const std::function<uint32_t(uint32_t, uint32_t)>& value)
{
    // Rounds up to a multiple of four: 5 pixels of 3 bytes give 15, then 18 & ~3 = 16. The padding
    // stays zero because the whole block starts zeroed.
    const size_t stride = (size_t(w) * bytes + 3) & ~size_t(3);
    Bytes out(stride * h, 0);
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t x = 0; x < w; ++x) {
            // The value is stored low byte first, so 0x102030 lands as 30, 20, 10 in hex: blue,
            // green, red.
            uint32_t v = value(x, r);
            for (uint32_t i = 0; i < bytes; ++i)
                out[r * stride + x * bytes + i] = uint8_t(v >> (8 * i));
        }
    return out;
}

// A pixel of the kit (row 0 at the bottom) seen from the top, as 0xAARRGGBB.
uint32_t TopDownPixel(const CxImage& img, uint32_t x, uint32_t yFromTop)
{
    // In a picture 3 high, row 0 from the top is row 2 here. yFromTop must be below the height, or
    // the unsigned subtraction wraps. The last argument asks for the alpha as well, which arrives
    // in rgbReserved.
    RGBQUAD c = img.GetPixelColor(int32_t(x), int32_t(img.GetHeight() - 1 - yFromTop), true);
    return uint32_t(c.rgbReserved) << 24 | uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
}

// Lists the .bmp files directly inside a test data folder, as names that TestData accepts again. A
// folder that doesn't exist makes the iterator throw.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TestData(folder)))
        if (e.path().extension() == ".bmp")
            names.push_back(folder + "/" + e.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the tests the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest takes only letters, digits and underscores in a parameter name, so
// "bmpsuite/g/pal8.bmp" becomes "bmpsuite_g_pal8_bmp". Names must stay unique, so two files that
// differ in punctuation alone would clash.
std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// --- real files ------------------------------------------------------------------------

class BmpGoodFile : public ::testing::TestWithParam<std::string> {};

// Every file a reader should support decodes to the same size and colours as Qt's reader.
TEST_P(BmpGoodFile, MatchesQtReader)
{
    const auto path = TestData(GetParam());
    CxImageBMP bmp;
    ASSERT_TRUE(DecodeBytes(bmp, ReadAll(path))) << bmp.GetLastError();
    QImage ref(QString::fromStdString(path.string()));
    ASSERT_FALSE(ref.isNull());
    // ARGB32 gives opaque pixels an alpha of 255, so whole 32-bit values can be compared.
    ref = ref.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(bmp.GetWidth(), uint32_t(ref.width()));
    ASSERT_EQ(bmp.GetHeight(), uint32_t(ref.height()));
    int mismatches = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const uint32_t ours = TopDownPixel(bmp, uint32_t(x), uint32_t(y));
            const uint32_t theirs = ref.pixel(x, y);
            // The counter goes up only when the pixels differ, because && stops early. The first
            // three differences are printed and the rest just counted, which keeps a fully wrong
            // picture from flooding the log.
            if (ours != theirs && mismatches++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " ours " << ours << " Qt " << theirs;
        }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, BmpGoodFile, ::testing::ValuesIn(FilesIn("bmpsuite/g")), TestName);
INSTANTIATE_TEST_SUITE_P(JpegCompanions, BmpGoodFile, ::testing::ValuesIn(FilesIn("jpeg")), TestName);

// The suite's malformed files. What other viewers show loads: a field they ignore (planes,
// resolution, the file and image size fields while the rows are all there, a colour count
// beyond the depth) is ignored here too, and a missing channel field leaves the channel
// at 0. What cannot be read safely, or is a variant we do not decode, is refused with a
// text that says which.
struct MalformedCase {
    const char* file;
    const char* twin;    // a good file with the same pixels, when the file loads
    const char* refusal; // the start of the error text, when it is refused
};

// A row with neither twin nor refusal only has to load. The two such files, pal8badindex and
// rgb16-880, have their pixels checked in ShortPaletteAndMissingChannel.
const MalformedCase kMalformed[] = {
    {"badbitcount", nullptr, "BMP with 30000 bits per pixel is not supported"},
    {"badbitssize", "g/pal1.bmp", nullptr},
    {"baddens1", "g/pal1.bmp", nullptr},
    {"baddens2", "g/pal1.bmp", nullptr},
    {"badfilesize", "g/pal1.bmp", nullptr},
    {"badheadersize", nullptr, "BMP with a 66-byte header is not supported"},
    {"badpalettesize", "g/pal8.bmp", nullptr},
    {"badplanes", "g/pal1.bmp", nullptr},
    {"badrle", nullptr, "BMP: RLE"},
    {"badrle4", nullptr, "BMP: RLE"},
    {"badrle4bis", nullptr, "BMP: RLE"},
    {"badrle4ter", nullptr, "BMP: RLE"},
    {"badrlebis", nullptr, "BMP: RLE"},
    {"badrleter", nullptr, "BMP: RLE"},
    {"badwidth", nullptr, "BMP: bad width or height"},
    {"pal8badindex", nullptr, nullptr},
    {"reallybig", nullptr, "BMP: pixel data runs past the end of the file"},
    {"rgb16-880", nullptr, nullptr},
    {"rletopdown", nullptr, "Top-down BMP with RLE compression is not supported"},
    {"shortfile", nullptr, "BMP: pixel data runs past the end of the file"},
};

// GoogleTest finds this function through the type's namespace and prints the file name for a
// failing case. Without it the struct would be shown as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.file;
}

class BmpMalformedFile : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(BmpMalformedFile, LoadsOrSaysWhy)
{
    const MalformedCase& c = GetParam();
    const Bytes data = ReadAll(TestData(std::string("bmpsuite/b/") + c.file + ".bmp"));
    // Thumbnail mode must not change the outcome. The twin is decoded without it, so files this
    // small also have to come out at full size when a thumbnail is asked for.
    for (bool thumbnail : {false, true}) {
        CxImageBMP bmp;
        const bool ok = DecodeBytes(bmp, data, thumbnail);
        if (c.refusal) {
            EXPECT_FALSE(ok);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The RLE entries rely on it, as they give just the beginning of the
            // text.
            EXPECT_EQ(std::string(bmp.GetLastError()).rfind(c.refusal, 0), 0u) << bmp.GetLastError();
            // A refused file must not leave a half-decoded picture behind.
            EXPECT_FALSE(bmp.IsValid());
            continue;
        }
        ASSERT_TRUE(ok) << bmp.GetLastError();
        if (!c.twin)
            continue;
        CxImageBMP twin;
        ASSERT_TRUE(DecodeBytes(twin, ReadAll(TestData(std::string("bmpsuite/") + c.twin))));
        ASSERT_EQ(bmp.GetWidth(), twin.GetWidth());
        ASSERT_EQ(bmp.GetHeight(), twin.GetHeight());
        for (uint32_t y = 0; y < twin.GetHeight(); ++y)
            for (uint32_t x = 0; x < twin.GetWidth(); ++x)
                ASSERT_EQ(TopDownPixel(bmp, x, y), TopDownPixel(twin, x, y)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, BmpMalformedFile, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             // Hyphens aren't allowed in test names: rgb16-880 becomes rgb16_880.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Every malformed file of the suite has its case above.
TEST(BmpMalformedFile, EverySuiteFileHasACase)
{
    for (const std::string& file : FilesIn("bmpsuite/b")) {
        // FilesIn returns the folder together with the name, so the table entry is built up to the
        // same form before comparing.
        const bool listed = std::any_of(std::begin(kMalformed), std::end(kMalformed), [&](const MalformedCase& c) {
            return file == std::string("bmpsuite/b/") + c.file + ".bmp";
        });
        EXPECT_TRUE(listed) << file;
    }
}

// Indices beyond a 101-colour palette show its first entry; a 16-bit file without a blue
// field has no blue.
TEST(BmpMalformedFile, ShortPaletteAndMissingChannel)
{
    const Bytes data = ReadAll(TestData("bmpsuite/b/pal8badindex.bmp"));
    CxImageBMP bmp;
    ASSERT_TRUE(DecodeBytes(bmp, data)) << bmp.GetLastError();
    // Two bytes of the offset are enough here: the headers and 101 palette entries end at 14 + 40
    // + 404 = 458.
    const uint32_t offBits = uint32_t(data[10]) | uint32_t(data[11]) << 8;
    const uint8_t* entry0 = data.data() + 14 + 40;
    // A palette entry is stored as blue, green, red and a spare byte, so it is turned around to
    // match TopDownPixel's layout, with full alpha.
    const uint32_t first = 0xFF000000u | uint32_t(entry0[2]) << 16 | uint32_t(entry0[1]) << 8 | entry0[0];
    const uint32_t stride = (bmp.GetWidth() + 3) & ~3u;
    int beyond = 0;
    for (uint32_t r = 0; r < bmp.GetHeight(); ++r)
        for (uint32_t x = 0; x < bmp.GetWidth(); ++x)
            if (data[offBits + r * stride + x] >= 101) {
                ++beyond;
                ASSERT_EQ(TopDownPixel(bmp, x, bmp.GetHeight() - 1 - r), first) << x << "," << r;
            }
    // Makes sure the file really has such indices; otherwise the loop would pass without testing
    // anything.
    EXPECT_GT(beyond, 0);

    CxImageBMP noBlue;
    ASSERT_TRUE(DecodeBytes(noBlue, ReadAll(TestData("bmpsuite/b/rgb16-880.bmp")))) << noBlue.GetLastError();
    uint32_t colours = 0;
    for (uint32_t y = 0; y < noBlue.GetHeight(); ++y)
        for (uint32_t x = 0; x < noBlue.GetWidth(); ++x) {
            EXPECT_EQ(TopDownPixel(noBlue, x, y) & 0xFF, 0u);
            // ORing all pixels together shows which bits occur anywhere. The check after the loop
            // needs each red and green bit set in at least one pixel.
            colours |= TopDownPixel(noBlue, x, y);
        }
    EXPECT_EQ(colours & 0xFFFF00, 0xFFFF00u) << "red and green are read";
}

// Every cut of a good file is refused (under ASan: without reading past the block).
TEST(BmpDecode, TruncatedFilesAreRefused)
{
    for (const char* name : {"bmpsuite/g/pal8rle.bmp", "bmpsuite/g/pal4rle.bmp", "bmpsuite/g/rgb16-565.bmp",
                             "bmpsuite/g/pal8v5.bmp", "bmpsuite/g/pal8os2.bmp"}) {
        const Bytes full = ReadAll(TestData(name));
        // Steps grow with the length: every cut from 0 to 8 bytes, then 10, 12, 14, 16, 19 and so
        // on. That is dense around the headers and sparse in the pixels. The full length is left
        // out, as it would decode.
        for (size_t len = 0; len < full.size(); len += 1 + len / 8) {
            Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(len));
            CxImageBMP bmp;
            EXPECT_FALSE(DecodeBytes(bmp, cut)) << name << " cut at " << len;
        }
    }
}

// A refused BMP says what it is, also when the format was not given and every codec tried.
TEST(BmpDecode, RefusalNamesTheVariant)
{
    struct Case {
        BmpSpec spec;
        const char* text;
    } cases[] = {
        {{.bpp = 2, .palette = {0, 0xFFFFFF}, .pixels = Bytes(12, 0)}, "BMP with 2 bits per pixel is not supported"},
        {{.compression = 4, .pixels = Bytes(48, 0)}, "BMP with embedded JPEG data is not supported"},
        {{.bpp = 24, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}, .pixels = Bytes(48, 0)},
         "BMP with bit fields at 24 bits per pixel is not supported"},
    };
    // The pixel data is long enough for each variant, 12 bytes for 2-bit rows and 48 where 24-bit
    // rows need 36, so the refusal can't be put down to a short file.
    for (const Case& c : cases) {
        const Bytes data = MakeBmp(c.spec);
        CxImageBMP bmp;
        EXPECT_FALSE(DecodeBytes(bmp, data));
        EXPECT_STREQ(bmp.GetLastError(), c.text);
        CxImage probed;
        // With an unknown format several codecs may look at the data, and the BMP text must be the
        // one that remains.
        EXPECT_FALSE(probed.Decode(data.data(), data.size(), CXIMAGE_FORMAT_UNKNOWN));
        EXPECT_STREQ(probed.GetLastError(), c.text);
    }
}

TEST(BmpDecode, ProbeFindsBmp)
{
    const Bytes data = ReadAll(TestData("bmpsuite/g/pal8.bmp"));
    CxImage img;
    ASSERT_TRUE(img.Decode(data.data(), data.size(), CXIMAGE_FORMAT_UNKNOWN)) << img.GetLastError();
    // The type must name the format found by probing, not the unknown one passed in.
    EXPECT_EQ(img.GetType(), CXIMAGE_FORMAT_BMP);
    EXPECT_EQ(img.GetWidth(), 127u);
}

// --- header-only read --------------------------------------------------------------------

TEST(BmpHeader, ReadsSizeDepthAndResolution)
{
    // Expected values of a header-only read. Heights are positive even for a top-down file, and a
    // resolution of 0 stands for files that yield none.
    struct Case {
        const char* file;
        int width, height;
        unsigned bpp;
        long xdpi, ydpi;
    } cases[] = {
        {"bmpsuite/g/pal8nonsquare.bmp", 127, 32, 8, 72, 36},
        {"bmpsuite/g/pal8topdown.bmp", 127, 64, 8, 72, 72},
        {"bmpsuite/g/pal8os2.bmp", 127, 64, 8, 0, 0},
        {"bmpsuite/g/rgb32bf.bmp", 127, 64, 32, 72, 72},
        {"jpeg/vgl_6548_0026a.bmp", 128, 95, 24, 0, 0},
    };
    for (const Case& c : cases) {
        tagCxImageHeader header;
        // The format goes in through the same struct that Load fills with the results.
        header.format = CXIMAGE_FORMAT_BMP;
        CxImage img;
        ASSERT_TRUE(img.Load(TestData(c.file).c_str(), header)) << c.file << img.GetLastError();
        EXPECT_EQ(header.width, c.width) << c.file;
        EXPECT_EQ(header.height, c.height) << c.file;
        EXPECT_EQ(header.bpp, c.bpp) << c.file;
        EXPECT_EQ(header.xdpi, c.xdpi) << c.file;
        EXPECT_EQ(header.ydpi, c.ydpi) << c.file;
    }
}

TEST(BmpHeader, WithoutFileHeader)
{
    // Five 24-bit pixels take 15 bytes, padded to 16, so two rows make 32.
    Bytes file = MakeBmp({.width = 5, .height = -2, .pixels = Bytes(32, 7)});
    // Dropping the first 14 bytes also drops the pixel offset, so the decoder has to work out from
    // the info header where the pixels begin.
    const Bytes bare(file.begin() + 14, file.end());
    CxMemFile mem(bare.data(), bare.size());
    CxImageBMP bmp;
    tagCxImageHeader header;
    ASSERT_TRUE(bmp.Decode(&mem, header)) << bmp.GetLastError();
    EXPECT_EQ(header.width, 5);
    EXPECT_EQ(header.height, 2);
    EXPECT_EQ(header.xdpi, 72);
    CxImageBMP full;
    ASSERT_TRUE(DecodeBytes(full, bare)) << full.GetLastError();
    // The last pixel of the bottom row comes out right only if the pixel start and the row padding
    // are both right.
    EXPECT_EQ(TopDownPixel(full, 4, 1), 0xFF070707u);
}

// --- alpha ---------------------------------------------------------------------------------

TEST(BmpDecode, AlphaOnlyWhenTheFileCarriesIt)
{
    auto rows = [](uint32_t alpha) {
        // Alpha depends on the column and colour on the file row. With alpha 100, column 1 gets
        // 200, and file row 1 gets 0x204060. The colour product stays within 24 bits, so it can't
        // spill into the alpha.
        return Rows(2, 2, 4, [alpha](uint32_t x, uint32_t r) { return alpha * (x + 1) << 24 | 0x102030u * (r + 1); });
    };
    // The cases pin down the rule: a fourth byte counts as alpha in a plain 32-bit file or one
    // with an alpha mask, but not if it is zero throughout. Bit fields without an alpha mask
    // ignore it.
    struct Case {
        const char* what;
        BmpSpec spec;
        bool alpha;
    } cases[] = {
        {"plain 32-bit, zero fourth byte", {.width = 2, .height = 2, .bpp = 32, .pixels = rows(0)}, false},
        {"plain 32-bit, fourth byte set", {.width = 2, .height = 2, .bpp = 32, .pixels = rows(100)}, true},
        {"bit fields without alpha mask",
         {.width = 2, .height = 2, .bpp = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}, .pixels = rows(100)},
         false},
        {"version 5 header with alpha mask",
         {.width = 2, .height = 2, .bpp = 32, .compression = 3, .headerSize = 124,
          .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .pixels = rows(100)},
         true},
        {"version 5 header, alpha mask, zero alpha",
         {.width = 2, .height = 2, .bpp = 32, .compression = 3, .headerSize = 124,
          .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .pixels = rows(0)},
         false},
    };
    for (const Case& c : cases) {
        CxImageBMP bmp;
        // The request for the side buffer is made before decoding, which is when the buffer gets
        // filled.
        bmp.Set32BitRequest(true);
        ASSERT_TRUE(DecodeBytes(bmp, MakeBmp(c.spec))) << c.what << ": " << bmp.GetLastError();
        EXPECT_EQ(bmp.AlphaIsValid(), c.alpha) << c.what;
        EXPECT_EQ(TopDownPixel(bmp, 1, 0) & 0xFFFFFF, 0x204060u) << c.what; // file row 1 is the top
        EXPECT_EQ(TopDownPixel(bmp, 1, 0) >> 24, c.alpha ? 200u : 255u) << c.what;
        // The 32-bit side buffer follows the alpha plane.
        ASSERT_TRUE(bmp.Has32BitBuffer()) << c.what;
        // Byte 3 belongs to column 0, so it is 100 here, while the check above reads 200 in column
        // 1.
        EXPECT_EQ(bmp.Get32BitBits(0)[3], c.alpha ? 100 : 255) << c.what;
    }
}

TEST(BmpDecode, SixteenBitFieldsAndDefault)
{
    // 5-6-5 white and pure green, then the 5-5-5 default; fields are shifted up, as Qt does.
    BmpSpec spec{.width = 2, .height = 1, .bpp = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                 .pixels = {0xFF, 0xFF, 0xE0, 0x07}};
    CxImageBMP bmp;
    ASSERT_TRUE(DecodeBytes(bmp, MakeBmp(spec))) << bmp.GetLastError();
    // Shifting alone leaves the low bits empty: 31 << 3 = 0xF8 and 63 << 2 = 0xFC, so white
    // doesn't reach 255.
    EXPECT_EQ(TopDownPixel(bmp, 0, 0), 0xFFF8FCF8u);
    EXPECT_EQ(TopDownPixel(bmp, 1, 0), 0xFF00FC00u);
    EXPECT_EQ(bmp.GetImageBpp(), 16);
    spec.compression = 0;
    // MakeBmp writes any masks it finds, whatever the compression, so they have to go before the
    // spec is used again.
    spec.masks.clear();
    spec.pixels = {0x00, 0x7C, 0x10, 0x00}; // red, blue 16 of 31
    // The same object decodes a second file, so nothing of the first picture may survive in it.
    ASSERT_TRUE(DecodeBytes(bmp, MakeBmp(spec))) << bmp.GetLastError();
    // 0x7C00 is red 31, giving 0xF8, and 0x0010 is blue 16, giving 16 << 3 = 0x80.
    EXPECT_EQ(TopDownPixel(bmp, 0, 0), 0xFFF80000u);
    EXPECT_EQ(TopDownPixel(bmp, 1, 0), 0xFF000080u);
}

// --- RLE bounds ---------------------------------------------------------------------------

TEST(BmpDecode, RleStaysInsideThePicture)
{
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00};
    // RLE streams for a 4 × 2 picture. In the first, "2, 1" draws two red pixels, "0, 0" ends the
    // row, "0, 2, 1, 0" moves one to the right, "0, 3, 2, 2, 1, 0" is a literal of three indices
    // with a padding byte, and "0, 1" ends the picture. Anything that would draw outside the
    // picture makes the decoder refuse the file.
    struct Case {
        const char* what;
        uint32_t compression;
        Bytes data;
        bool ok;
    } cases[] = {
        {"run, move, literal", 1, {2, 1, 0, 0, 0, 2, 1, 0, 0, 3, 2, 2, 1, 0, 0, 1}, true},
        {"run past the row", 1, {5, 1, 0, 1}, false},
        {"literal past the row", 1, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}, false},
        {"move below the picture", 1, {0, 2, 0, 3, 1, 1, 0, 1}, false},
        {"move past the row", 1, {0, 2, 5, 0, 0, 1}, false},
        {"too many rows", 1, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}, false},
        {"literal cut short", 1, {0, 4, 1, 1}, false},
        {"index outside the palette shows entry 0", 1, {1, 9, 0, 1}, true},
        {"RLE4 run past the row", 2, {5, 0x12, 0, 1}, false},
        {"RLE4 nibbles", 2, {4, 0x12, 0, 1}, true},
    };
    for (const Case& c : cases) {
        BmpSpec spec{.width = 4, .height = 2, .bpp = uint16_t(c.compression == 1 ? 8 : 4),
                     .compression = c.compression, .palette = palette, .pixels = c.data};
        CxImageBMP bmp;
        EXPECT_EQ(DecodeBytes(bmp, MakeBmp(spec)), c.ok) << c.what << ": " << bmp.GetLastError();
    }
    // The first case: bottom row red red . ., top row . green green red.
    CxImageBMP bmp;
    ASSERT_TRUE(DecodeBytes(bmp, MakeBmp({.width = 4, .height = 2, .bpp = 8, .compression = 1, .palette = palette,
                                          .pixels = cases[0].data})));
    // The top row is listed first. Pixels the stream skips or never reaches show palette entry 0,
    // here opaque black.
    const uint32_t expected[2][4] = {{0xFF000000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000},
                                     {0xFFFF0000, 0xFFFF0000, 0xFF000000, 0xFF000000}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(TopDownPixel(bmp, x, y), expected[y][x]) << x << "," << y;
    CxImageBMP nibbles;
    // Cases 0 and 9 are picked by position, so new cases belong at the end of the list.
    ASSERT_TRUE(DecodeBytes(nibbles, MakeBmp({.width = 4, .height = 2, .bpp = 4, .compression = 2,
                                              .palette = palette, .pixels = cases[9].data})));
    // An RLE4 run alternates the two halves of its byte, high one first: 0x12 gives 1, 2, 1, 2,
    // which is red, green, red, green.
    EXPECT_EQ(TopDownPixel(nibbles, 0, 1), 0xFFFF0000u);
    EXPECT_EQ(TopDownPixel(nibbles, 1, 1), 0xFF00FF00u);
}

// --- thumbnail decode ------------------------------------------------------------------

// 24-bit file whose pixel at (x, file row r) encodes x and r.
uint32_t Marker(uint32_t x, uint32_t r) { return (x & 0xFFF) | (r & 0xFFF) << 12; }

TEST(BmpThumbnail, LargeFileIsReducedWithFullSizeRecorded)
{
    // Both coordinates stay below 4096 and so fit the marker's 12 bits each. The reduction is 3000
    // / 100 = 30, and 4000 / 30 rounds down to 133 columns.
    const Bytes file = MakeBmp({.width = 4000, .height = 3000, .pixels = Rows(4000, 3000, 3, Marker)});
    CxMemFile mem(file.data(), file.size());
    CxImage img;
    ASSERT_TRUE(img.Decode(&mem, CXIMAGE_FORMAT_BMP, true)) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), 133u);
    EXPECT_EQ(img.GetHeight(), 100u);
    // The image size and depth keep the file's values, while GetWidth and GetHeight describe the
    // reduced picture.
    EXPECT_EQ(img.GetImageWidth(), 4000u);
    EXPECT_EQ(img.GetImageHeight(), 3000u);
    EXPECT_EQ(img.GetImageBpp(), 24);
    EXPECT_EQ(img.GetXDPI(), 72);
    // Row i comes from file row 30 i, column j from file column 30 j.
    for (uint32_t i : {0u, 1u, 57u, 99u})
        for (uint32_t j : {0u, 1u, 132u}) {
            RGBQUAD c = img.GetPixelColor(int32_t(j), int32_t(i), false);
            // Joining red, green and blue restores the marker. Column 132 and row 99 must give x =
            // 3960 and r = 2970.
            EXPECT_EQ(uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue, Marker(30 * j, 30 * i));
        }
}

TEST(BmpThumbnail, DepthsAndOrientation)
{
    // 400 × 300: f = 3, 133 × 100, every third row and column.
    auto value16 = [](uint32_t x, uint32_t r) { return (r % 32) << 10 | (x % 32); };
    // The marker fills the low 24 bits, leaving the top byte free for a fixed alpha of 0x80.
    auto value32 = [](uint32_t x, uint32_t r) { return 0x80000000u | Marker(x, r); };
    CxImageBMP b16, b32, top;
    ASSERT_TRUE(DecodeBytes(b16, MakeBmp({.width = 400, .height = 300, .bpp = 16,
                                          .pixels = Rows(400, 300, 2, value16)}), true));
    ASSERT_TRUE(DecodeBytes(b32, MakeBmp({.width = 400, .height = 300, .bpp = 32,
                                          .pixels = Rows(400, 300, 4, value32)}), true));
    ASSERT_TRUE(DecodeBytes(top, MakeBmp({.width = 400, .height = -300, .pixels = Rows(400, 300, 3, Marker)}), true));
    for (CxImage* img : {&b16, &b32, &top}) {
        EXPECT_EQ(img->GetWidth(), 133u);
        EXPECT_EQ(img->GetHeight(), 100u);
    }
    // 5-5-5 channels times eight.
    RGBQUAD c = b16.GetPixelColor(5, 7, false);
    // Thumbnail pixel (5, 7) is file column 15 and row 21, so red is 21 * 8 = 168 and blue 15 * 8
    // = 120.
    EXPECT_EQ(c.rgbRed, (21 % 32) * 8);
    EXPECT_EQ(c.rgbBlue, (15 % 32) * 8);
    EXPECT_EQ(b16.GetImageBpp(), 16);
    // The fourth byte gives the alpha.
    ASSERT_TRUE(b32.AlphaIsValid());
    EXPECT_EQ(b32.AlphaGet(5, 7), 0x80);
    c = b32.GetPixelColor(5, 7, false);
    EXPECT_EQ(uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue, Marker(15, 21));
    // Top-down: the first file row is the top row of the thumbnail.
    c = top.GetPixelColor(0, 99, false);
    EXPECT_EQ(uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue, Marker(0, 0));
    c = top.GetPixelColor(0, 0, false);
    // Sampling counts from the first row in the file, so the bottom thumbnail row is file row 99 *
    // 3 = 297, not the last row, 299.
    EXPECT_EQ(uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue, Marker(0, 297));
}

TEST(BmpThumbnail, OtherFilesDecodeWhole)
{
    // The two files sit on either side of the rule: 24-bit with one row less than the 300 that are
    // reduced above, and 300 rows but with a palette.
    struct Case {
        const char* what;
        BmpSpec spec;
    } cases[] = {
        {"299 rows", {.width = 50, .height = 299, .pixels = Rows(50, 299, 3, Marker)}},
        {"8-bit palette", {.width = 50, .height = 300, .bpp = 8, .palette = {0, 0xFFFFFF},
                           .pixels = Rows(50, 300, 1, [](uint32_t x, uint32_t) { return x & 1; })}},
    };
    for (const Case& c : cases) {
        CxImageBMP bmp;
        ASSERT_TRUE(DecodeBytes(bmp, MakeBmp(c.spec), true)) << c.what;
        EXPECT_EQ(bmp.GetWidth(), 50u) << c.what;
        EXPECT_EQ(bmp.GetHeight(), uint32_t(c.spec.height)) << c.what;
    }
    // A narrow tall file still gives a picture one pixel wide.
    CxImageBMP narrow;
    // 500 rows give a factor of 5, and 1 / 5 would round down to a width of 0, so the width has to
    // be held at 1.
    ASSERT_TRUE(DecodeBytes(narrow, MakeBmp({.width = 1, .height = 500, .pixels = Rows(1, 500, 3, Marker)}), true));
    EXPECT_EQ(narrow.GetWidth(), 1u);
    EXPECT_EQ(narrow.GetHeight(), 100u);
}

// --- encoding ------------------------------------------------------------------------------

TEST(BmpEncode, RoundTrips)
{
    // 24-bit, odd width (padded rows), 300 × 150 dpi.
    CxImage colour;
    ASSERT_TRUE(colour.Create(7, 5, 24));
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 7; ++x)
            colour.SetPixelColor(int32_t(x), int32_t(y), RGBQUAD{uint8_t(x * 30), uint8_t(y * 40), uint8_t(x ^ y), 0});
    colour.SetXDPI(300);
    colour.SetYDPI(150);

    // 32-bit with alpha, through the bitmap object's path.
    Bytes rgba;
    // i runs to 23, so the largest byte is 230 and none of the four wraps.
    for (uint32_t i = 0; i < 6 * 4; ++i)
        for (uint8_t v : {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), uint8_t(10 * i)})
            rgba.push_back(v);
    CxImage alpha;
    ASSERT_TRUE(alpha.CreateFromArray(rgba.data(), 6, 4, 32, 24, false));

    CxImage pal;
    ASSERT_TRUE(pal.Create(9, 3, 8));
    // Just one pixel uses entry 3, in the last of 9 columns, next to the padding that fills the
    // file row to 12 bytes. Losing the palette or misplacing a row would show there.
    pal.SetPaletteColor(3, 10, 20, 30);
    pal.SetPixelIndex(8, 2, 3);

    for (CxImage* src : {&colour, &alpha, &pal}) {
        const Bytes file = EncodeBytes(*src, CXIMAGE_FORMAT_BMP);
        ASSERT_FALSE(file.empty()) << src->GetLastError();
        CxImageBMP back;
        back.Set32BitRequest(true);
        ASSERT_TRUE(DecodeBytes(back, file)) << back.GetLastError();
        ASSERT_EQ(back.GetWidth(), src->GetWidth());
        ASSERT_EQ(back.GetHeight(), src->GetHeight());
        // The file stores whole pixels a metre, so 300 dpi becomes 11811, which is 299.9994 dpi on
        // the way back. The reader has to round, since cutting off would give 299.
        EXPECT_EQ(back.GetXDPI(), src->GetXDPI());
        EXPECT_EQ(back.GetYDPI(), src->GetYDPI());
        EXPECT_EQ(back.GetBpp(), src->GetBpp());
        EXPECT_EQ(back.AlphaIsValid(), src->AlphaIsValid());
        for (uint32_t y = 0; y < src->GetHeight(); ++y)
            for (uint32_t x = 0; x < src->GetWidth(); ++x)
                ASSERT_EQ(TopDownPixel(back, x, y), TopDownPixel(*src, x, y)) << x << "," << y;
        // Qt reads what we write, alpha included.
        QImage q = QImage::fromData(file.data(), int(file.size()), "BMP").convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(q.isNull());
        // Pixel (3, 1) lies inside all three pictures, the smallest being 6 × 4 and 9 × 3.
        EXPECT_EQ(q.pixel(3, 1), TopDownPixel(*src, 3, 1));
    }
}

TEST(BmpEncode, RefusesWithoutPixels)
{
    CxImage empty;
    Bytes out;
    // A picture that was never created has nothing to write, so encoding has to fail and leave an
    // error text.
    EXPECT_FALSE(empty.Encode(out, CXIMAGE_FORMAT_BMP));
    EXPECT_STRNE(empty.GetLastError(), "");
}

} // namespace
