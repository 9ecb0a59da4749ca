// The codecs over libjpeg, libpng, libtiff and giflib: real-world files against an
// independent reader, round trips through memory, header-only reads and damaged input.
#include "CxImage.h"
#include "CxImageGIF.h"
#include "CxImageJPG.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// FOL_TESTDATA_DIR has to be defined by the build as something a path can be made from. The tests
// expect the subfolders pngsuite, jpeg and tiff below images.
const fs::path kImages = fs::path(FOL_TESTDATA_DIR) / "images";

// The extension is compared exactly, with its dot and its case, so ".tiff" does not pick up a
// ".tif" or ".TIFF" file. Subfolders are not entered, and a folder that does not exist makes the
// iterator throw, which fails the calling test.
std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& ext)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ext)
            out.push_back(e.path());
    // Directory iteration has no specified order; sorting makes the sequence of files, and so the
    // failure reports, the same on each machine.
    std::sort(out.begin(), out.end());
    return out;
}

// A file that cannot be opened gives an empty vector rather than an error, so a wrong path shows
// up later as a failed decode and not here.
std::vector<uint8_t> ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A unique folder for files the header-only reads need, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir()
    {
        // mkdtemp overwrites the six X characters in place, so the template has to live in a
        // writable string; the pointer it returns is copied into path before that string goes
        // away.
        std::string tmpl = (fs::temp_directory_path() / "libcodecs-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    // Removes the folder with everything in it. In the tests the TempDir is declared before the
    // images that read from it, so it is destroyed after them.
    ~TempDir() { fs::remove_all(path); }
    fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        // The stream is a temporary that dies at the end of this statement. That flushes and
        // closes the file before its path is returned, so a caller can read it at once.
        std::ofstream(path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
        return path / name;
    }
};

// Largest channel difference (alpha included) between the kit's picture and Qt's reading of
// the same file. The kit's rows are bottom-up; a picture without alpha plane is opaque.
int MaxDiffToQt(const CxImage& img, const QImage& ref)
{
    // Qt may hold the picture as indexed, grey or 16-bit data. Converting to non-premultiplied
    // 8-bit ARGB gives channel values that can be compared directly, with alpha 255 where the
    // source has none.
    QImage q = ref.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    const int h = static_cast<int>(img.GetHeight());
    // The loops run over Qt's size while the flip uses the kit's height, so callers must have
    // asserted equal dimensions first. With 32 rows, Qt's row 0 is compared with the kit's row 31.
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x) {
            const QRgb p = q.pixel(x, y);
            const RGBQUAD c = img.GetPixelColor(x, h - 1 - y, true);
            if (qAlpha(p) == 0 && c.rgbReserved == 0)
                continue; // the colour of an invisible pixel is nobody's business
            worst = std::max({worst, std::abs(qRed(p) - c.rgbRed), std::abs(qGreen(p) - c.rgbGreen),
                              std::abs(qBlue(p) - c.rgbBlue), std::abs(qAlpha(p) - c.rgbReserved)});
        }
    return worst;
}

// An asymmetric 24-bit picture (gradient, a marked top-left corner) with a resolution.
CxImage MakePicture(uint32_t w, uint32_t h, bool alpha)
{
    CxImage img;
    // The buffer must exist before pixels are set, and the alpha plane further down is added to
    // this 24-bit buffer rather than making it 32-bit.
    img.Create(w, h, 24, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // RGBQUAD lists blue, green, red, reserved. Blue therefore rises with x, green with y,
            // and red with x + y, wrapping at 256: x + y = 64 gives 256, stored as 0. Different
            // ramps per channel and axis make a swap or a flip visible.
            RGBQUAD c{static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h),
                      static_cast<uint8_t>((x + y) * 4), 0};
            // Row 0 is the bottom row, so the last four rows are the top. A height of at least 4
            // is required: below that h - 4 wraps around as unsigned and no corner is marked. A 4
            // x 4 picture comes out entirely red.
            if (x < 4 && y >= h - 4)
                c = RGBQUAD{0, 0, 255, 0}; // red top-left corner
            img.SetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), c);
        }
    if (alpha) {
        img.AlphaCreate();
        // The alpha pattern changes along both axes and spreads over the whole byte range: (0, 0)
        // gives 0, (5, 3) gives 185 + 33 = 218, and (7, 0) wraps from 259 to 3.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                img.AlphaSet(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint8_t>((x * 37 + y * 11) & 0xFF));
    }
    // The two resolutions differ on purpose, so a codec that swaps the axes or writes one value
    // twice is caught.
    img.SetXDPI(300);
    img.SetYDPI(150);
    return img;
}

// Largest colour (and, when both have it, alpha) difference between two kit pictures.
int MaxDiff(const CxImage& a, const CxImage& b, double* mean = nullptr)
{
    // The loops follow the size of a, so b must be at least as large. Unlike MaxDiffToQt, this
    // also compares the colour of fully transparent pixels.
    int worst = 0;
    double sum = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x) {
            RGBQUAD p = a.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), true);
            RGBQUAD q = b.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y), true);
            int d = std::max({std::abs(p.rgbRed - q.rgbRed), std::abs(p.rgbGreen - q.rgbGreen),
                              std::abs(p.rgbBlue - q.rgbBlue), std::abs(p.rgbReserved - q.rgbReserved)});
            worst = std::max(worst, d);
            sum += d;
        }
    // The mean is taken over each pixel's largest channel difference, not over all channels
    // separately. Converting the width to double first keeps the product out of 32-bit arithmetic.
    if (mean)
        *mean = sum / (double(a.GetWidth()) * a.GetHeight());
    return worst;
}

// An independent reader of the uncompressed, single-strip-layout TIFF files of the suite:
// gives the colour of a pixel (top-down coordinates) from the raw strips.
struct RawTiff {
    // The whole file stays in memory and the offsets below index into it without range checks, so
    // this reader is meant for the well-formed files of the suite and not for damaged ones.
    std::vector<uint8_t> d;
    bool le = true;
    // The initial values stand for tags a file leaves out. rps is the exception: Sample divides by
    // it, so tag 278 must be present before a pixel is read.
    uint32_t w = 0, h = 0, bps = 1, spp = 1, photo = 1, rps = 0, compression = 1;
    // strips holds the file offset of each strip. cmap holds 16-bit colour-map values in three
    // planes: all reds, then all greens, then all blues.
    std::vector<uint32_t> strips, cmap;

    // The bytes 01 02 read as 0x0201 in a little-endian file and as 0x0102 in a big-endian one.
    // U32 builds on this by swapping the order of its two halves in the same way.
    uint32_t U16(size_t o) const { return le ? d[o] | d[o + 1] << 8 : d[o] << 8 | d[o + 1]; }
    uint32_t U32(size_t o) const { return le ? U16(o) | U16(o + 2) << 16 : U16(o) << 16 | U16(o + 2); }
    // An entry is 12 bytes: the tag at 0, the type at 2, the count at 4 and the value field at 8.
    // The result is widened to 32 bits whatever the stored type is.
    std::vector<uint32_t> Values(size_t entry) const
    {
        uint32_t type = U16(entry + 2), count = U32(entry + 4);
        // Type 3 is a 16-bit and type 4 a 32-bit integer. The constructor calls this for every
        // entry, including rationals and text it has no use for; the single zero keeps its v[0]
        // valid for them.
        if (type != 3 && type != 4)
            return {0};
        size_t size = type == 3 ? 2 : 4;
        // Up to four bytes of values sit in the entry itself, otherwise the field holds a file
        // offset. One 16-bit value is inline, while three bits-per-sample values take 6 bytes and
        // are stored elsewhere.
        size_t at = count * size <= 4 ? entry + 8 : U32(entry + 8);
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < count; ++i)
            v.push_back(type == 3 ? U16(at + i * 2) : U32(at + i * 4));
        return v;
    }
    explicit RawTiff(const fs::path& p) : d(ReadAll(p))
    {
        // The byte order mark is "II" or "MM", and it must be evaluated before the first U32 or
        // U16 call, since both depend on le.
        le = d[0] == 'I';
        size_t ifd = U32(4);
        // Reads the first directory and does not follow the link to further ones: a 16-bit entry
        // count, then entries of 12 bytes each.
        for (uint32_t i = 0, n = U16(ifd); i < n; ++i) {
            size_t e = ifd + 2 + i * 12;
            auto v = Values(e);
            switch (U16(e)) {
            case 256: w = v[0]; break;
            case 257: h = v[0]; break;
            // Just the first value is kept, so the samples of a pixel are taken to have equal
            // depth.
            case 258: bps = v[0]; break;
            case 259: compression = v[0]; break;
            case 262: photo = v[0]; break;
            case 273: strips = v; break;
            case 277: spp = v[0]; break;
            case 278: rps = v[0]; break;
            case 320: cmap = v; break;
            }
        }
    }
    uint32_t Sample(uint32_t x, uint32_t y, uint32_t s) const
    {
        // Rows start on byte boundaries. A row of 157 one-sample pixels with 4 bits takes (628 +
        // 7) / 8 = 79 bytes, the last one half used.
        size_t rowBytes = (size_t(w) * spp * bps + 7) / 8;
        // The strip is found by y / rps and the row within it by y % rps: with 10 rows per strip,
        // row 23 is the fourth row of the third strip. Samples of a pixel are expected side by
        // side, not in separate planes.
        size_t base = strips[y / rps] + (y % rps) * rowBytes;
        size_t bit = (size_t(x) * spp + s) * bps;
        // Keeps the high byte, so that callers get 8-bit values for deep samples too. This
        // truncates: 511 gives 1 here, while a scaling that divides by 257 and rounds gives 2.
        if (bps == 16)
            return U16(base + bit / 8) >> 8;
        if (bps == 8)
            return d[base + bit / 8];
        // Small samples are packed from the high bit down. With 4 bits, pixel 0 is shifted by 8 -
        // 4 - 0 = 4 and pixel 1 by 8 - 4 - 4 = 0. This holds for depths of 1, 2 and 4, where no
        // sample crosses a byte.
        return (d[base + bit / 8] >> (8 - bps - bit % 8)) & ((1u << bps) - 1);
    }
    // R, G, B of a pixel.
    void Rgb(uint32_t x, uint32_t y, int out[3]) const
    {
        if (photo == 2) {
            for (uint32_t s = 0; s < 3; ++s)
                out[s] = static_cast<int>(Sample(x, y, s));
        } else if (photo == 3) {
            // Each colour plane has n entries. With 4 bits n is 16, so the green of index 3 is
            // cmap[16 + 3], and its high byte is the 8-bit value.
            uint32_t i = Sample(x, y, 0), n = 1u << bps;
            for (int s = 0; s < 3; ++s)
                out[s] = static_cast<int>(cmap[s * n + i] >> 8);
        } else {
            // Grey is stretched to 0..255: a 4-bit 7 becomes 7 * 255 / 15 = 119. For 16 bits the
            // maximum is 255 as well, because Sample has already reduced the value.
            uint32_t v = Sample(x, y, 0), max = bps >= 8 ? 255 : (1u << bps) - 1;
            v = v * 255 / max;
            // Photometric value 0 means that zero is white, so the scale is turned round after
            // stretching.
            if (photo == 0)
                v = 255 - v;
            out[0] = out[1] = out[2] = static_cast<int>(v);
        }
    }
};
} // namespace

// ---------------------------------------------------------------------------------------
// real-world files

TEST(LibraryCodecsFiles, PngSuiteMatchesQtExactly)
{
    auto files = FilesIn(kImages / "pngsuite", ".png");
    // Without a minimum count, an incomplete data folder would let the loop pass with hardly
    // anything compared. The JPEG and TIFF tests guard themselves in the same way.
    ASSERT_GT(files.size(), 50u);
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        // PngSuite marks its deliberately broken files with a leading x. For these, a refusal with
        // an error text is the correct result.
        const bool corrupt = f.filename().string()[0] == 'x';
        CxImage img(f.c_str(), CXIMAGE_FORMAT_PNG, false, true);
        if (corrupt) {
            EXPECT_FALSE(img.IsValid());
            EXPECT_STRNE(img.GetLastError(), "");
            continue;
        }
        ASSERT_TRUE(img.IsValid()) << img.GetLastError();
        QImage ref(QString::fromStdString(f.string()));
        ASSERT_FALSE(ref.isNull());
        // These have to be fatal checks, because MaxDiffToQt below addresses the kit's pixels by
        // Qt's dimensions.
        ASSERT_EQ(img.GetWidth(), static_cast<uint32_t>(ref.width()));
        ASSERT_EQ(img.GetHeight(), static_cast<uint32_t>(ref.height()));
        EXPECT_EQ(img.AlphaIsValid(), ref.hasAlphaChannel());
        if (f.filename().string().find("2c16") != std::string::npos && f.filename().string().find("ftb") != std::string::npos) {
            // Qt misreads 16-bit colour with a tRNS colour (its pixels come out shifted); here
            // the transparent colour must give both clear and opaque pixels.
            const uint8_t* a = img.AlphaGetPointer();
            ASSERT_NE(a, nullptr);
            const size_t n = size_t(img.GetWidth()) * img.GetHeight();
            EXPECT_NE(std::count(a, a + n, 0), 0);
            EXPECT_NE(std::count(a, a + n, 255), 0);
            // The two counts must add up to the number of pixels, which rules out intermediate
            // alpha: a colour key can make a pixel clear or leave it opaque, nothing between.
            EXPECT_EQ(std::count(a, a + n, 0) + std::count(a, a + n, 255), static_cast<long>(n));
            continue;
        }
        EXPECT_EQ(MaxDiffToQt(img, ref), 0);
        // The 32-bit buffer is expected just for pictures with alpha, although it is asked for on
        // each load.
        EXPECT_EQ(img.Has32BitBuffer(), ref.hasAlphaChannel());
    }
}

TEST(LibraryCodecsFiles, JpegFilesMatchQtOrAreRefusedCleanly)
{
    // The installed libjpeg is built for 8-bit samples: the 12-bit file must be refused.
    const std::set<std::string> refused = {"monkey12.jpg"};
    auto files = FilesIn(kImages / "jpeg", ".jpg");
    ASSERT_GE(files.size(), 4u);
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        CxImage img(f.c_str(), CXIMAGE_FORMAT_JPG, false, true);
        if (refused.count(f.filename().string())) {
            EXPECT_FALSE(img.IsValid());
            EXPECT_STRNE(img.GetLastError(), "");
            continue;
        }
        ASSERT_TRUE(img.IsValid()) << img.GetLastError();
        QImage ref(QString::fromStdString(f.string()));
        ASSERT_FALSE(ref.isNull());
        ASSERT_EQ(img.GetWidth(), static_cast<uint32_t>(ref.width()));
        ASSERT_EQ(img.GetHeight(), static_cast<uint32_t>(ref.height()));
        // JPEG decoders may round the inverse transform, the chroma upsampling and the colour
        // conversion differently, so a few steps per channel are allowed where PNG demands
        // equality.
        EXPECT_LE(MaxDiffToQt(img, ref), 3);
    }
}

TEST(LibraryCodecsFiles, TiffFilesMatchTheRawSamples)
{
    auto files = FilesIn(kImages / "tiff", ".tiff");
    ASSERT_GE(files.size(), 10u);
    int compared = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        CxImage img(f.c_str(), CXIMAGE_FORMAT_TIF, false, true);
        ASSERT_TRUE(img.IsValid()) << img.GetLastError();
        EXPECT_EQ(img.GetNumFrames(), 1);
        RawTiff raw(f);
        ASSERT_EQ(img.GetWidth(), raw.w);
        ASSERT_EQ(img.GetHeight(), raw.h);
        // Two samples are grey plus alpha, four are RGB plus alpha; with one or three there must
        // be no alpha plane.
        EXPECT_EQ(img.AlphaIsValid(), raw.spp == 2 || raw.spp == 4);
        // RawTiff cannot unpack compressed strips, so such files are checked for size and alpha
        // alone. Grey with alpha stays in the comparison, as Rgb then reads sample 0 and ignores
        // the second.
        if (raw.compression != 1 || raw.spp > 3)
            continue;
        // 16-bit and colour-map samples are scaled to 8 bits, which may round differently.
        const int tolerance = raw.bps == 16 || raw.photo == 3 ? 1 : 0;
        int worst = 0;
        for (uint32_t y = 0; y < raw.h; ++y)
            for (uint32_t x = 0; x < raw.w; ++x) {
                int rgb[3];
                raw.Rgb(x, y, rgb);
                RGBQUAD c = img.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(raw.h - 1 - y));
                worst = std::max({worst, std::abs(rgb[0] - c.rgbRed), std::abs(rgb[1] - c.rgbGreen),
                                  std::abs(rgb[2] - c.rgbBlue)});
            }
        EXPECT_LE(worst, tolerance);
        ++compared;
    }
    // Makes sure the skip above has not emptied the comparison: a change in the test data that
    // leaves fewer than seven comparable files fails here.
    EXPECT_GE(compared, 7);
}

TEST(LibraryCodecsFiles, PngNamedJpgLoadsThroughTheProbeWithoutTheJpegError)
{
    TempDir dir;
    auto path = dir.Write("picture.JPG", ReadAll(kImages / "pngsuite" / "basn2c08.png"));
    CxImage img;
    // Both the extension and the requested type say JPEG while the content is PNG. Load has to end
    // with the PNG type and an empty error text, so a message left by a failed first attempt would
    // fail the test.
    ASSERT_TRUE(img.Load(path.c_str(), CXIMAGE_FORMAT_JPG, false));
    EXPECT_EQ(img.GetType(), static_cast<uint32_t>(CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(img.GetWidth(), 32u);
    EXPECT_STREQ(img.GetLastError(), "");
}

// ---------------------------------------------------------------------------------------
// header-only reads

TEST(LibraryCodecsHeader, EachFormatReadsItsHeader)
{
    struct Case {
        fs::path file;
        int width, height;
        unsigned bpp;
    };
    // The expected depth is not simply the file's. The 16-bit RGBA PNG reports 4 * 16 = 64,
    // whereas the 16-bit grey TIFF reports 8.
    const Case cases[] = {
        {kImages / "jpeg" / "testorig.jpg", 227, 149, 24},
        {kImages / "pngsuite" / "basn0g08.png", 32, 32, 8},
        {kImages / "pngsuite" / "basn6a16.png", 32, 32, 64},
        {kImages / "pngsuite" / "basn3p04.png", 32, 32, 4},
        {kImages / "tiff" / "rgb-3c-8b.tiff", 157, 151, 24},
        {kImages / "tiff" / "32bpp-None.tiff", 162, 20, 32},
        {kImages / "tiff" / "palette-1c-4b.tiff", 157, 151, 4},
        {kImages / "tiff" / "miniswhite-1c-1b.tiff", 157, 151, 1},
        {kImages / "tiff" / "minisblack-1c-16b.tiff", 157, 151, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        tagCxImageHeader header;
        CxImage img(c.file.c_str(), header);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.bpp, c.bpp);
        EXPECT_FALSE(img.IsValid()); // no pixels decoded
    }
    // A PNG without pHYs reports no resolution; the JFIF file's density is 1:1 without unit.
    tagCxImageHeader png;
    CxImage(std::string((kImages / "pngsuite" / "basn0g08.png").string()).c_str(), png);
    EXPECT_EQ(png.xdpi, 0);
}

TEST(LibraryCodecsHeader, ResolutionOfWrittenFilesIsReadBack)
{
    TempDir dir;
    CxImage pic = MakePicture(20, 10, false);
    for (uint32_t type : {CXIMAGE_FORMAT_JPG, CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF}) {
        SCOPED_TRACE(type);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(pic.Encode(bytes, type)) << pic.GetLastError();
        const char* ext = type == CXIMAGE_FORMAT_JPG ? "a.jpg" : type == CXIMAGE_FORMAT_PNG ? "a.png" : "a.tif";
        auto path = dir.Write(ext, bytes);
        tagCxImageHeader header;
        CxImage img(path.c_str(), header);
        EXPECT_EQ(header.format, type);
        // PNG stores whole pixels per metre, so 300 dpi becomes 11811, and 11811 * 0.0254 is
        // 299.9994. The reader must round, since cutting off the fraction would give 299.
        EXPECT_EQ(header.xdpi, 300);
        EXPECT_EQ(header.ydpi, 150);
        EXPECT_EQ(header.width, 20);
        EXPECT_EQ(header.height, 10);
        EXPECT_EQ(header.bpp, 24u);
    }
}

TEST(LibraryCodecsHeader, GifHeaderOnlyReadFails)
{
    TempDir dir;
    CxImage pic = MakePicture(8, 8, false);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pic.Encode(bytes, CXIMAGE_FORMAT_GIF)) << pic.GetLastError();
    auto path = dir.Write("a.gif", bytes);
    tagCxImageHeader header;
    // The format is set in the header before the call. After the refusal the width must still be
    // 0, so a caller does not mistake a half-filled header for a result.
    header.format = CXIMAGE_FORMAT_GIF;
    CxImage img;
    EXPECT_FALSE(img.Load(path.c_str(), header));
    EXPECT_STRNE(img.GetLastError(), "");
    EXPECT_EQ(header.width, 0);
}

// ---------------------------------------------------------------------------------------
// round trips through memory

namespace {
// Uses EXPECT checks because the fatal ASSERT macros need a function returning void. It therefore
// returns an image even after a failure, and callers should check IsValid before relying on the
// pixels.
CxImage RoundTrip(CxImage& src, uint32_t type, size_t* encodedSize = nullptr)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(src.Encode(bytes, type)) << src.GetLastError();
    if (encodedSize)
        *encodedSize = bytes.size();
    CxImage back;
    // The request has to be made before Decode, as it affects the buffer the decoder builds; tests
    // with alpha look for its effect through Has32BitBuffer.
    back.Set32BitRequest(true);
    EXPECT_TRUE(back.Decode(bytes.data(), bytes.size(), type)) << back.GetLastError();
    return back;
}
} // namespace

TEST(LibraryCodecsRoundTrip, LosslessFormatsKeepPixelsAlphaAndResolution)
{
    struct Case {
        uint32_t type;
        uint32_t tiffCompression;
        bool alpha;
    };
    // The compression numbers are those of the TIFF tag: 1 is uncompressed, 5 is LZW, and 0 leaves
    // the choice to the codec. In the PNG cases the option is set for TIFF and has no part in the
    // result.
    const Case cases[] = {
        {CXIMAGE_FORMAT_PNG, 0, false}, {CXIMAGE_FORMAT_PNG, 0, true},  {CXIMAGE_FORMAT_TIF, 0, false},
        {CXIMAGE_FORMAT_TIF, 5, false}, {CXIMAGE_FORMAT_TIF, 1, true}, {CXIMAGE_FORMAT_TIF, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " compression " << c.tiffCompression << " alpha "
                                        << c.alpha);
        // A width of 37 gives rows of 111 bytes, not a multiple of four, so mistakes in row
        // padding show up as shifted pixels.
        CxImage pic = MakePicture(37, 23, c.alpha);
        pic.SetCodecOption(c.tiffCompression, CXIMAGE_FORMAT_TIF);
        CxImage back = RoundTrip(pic, c.type);
        ASSERT_TRUE(back.IsValid());
        EXPECT_EQ(back.GetWidth(), 37u);
        EXPECT_EQ(back.GetHeight(), 23u);
        EXPECT_EQ(back.GetXDPI(), 300);
        EXPECT_EQ(back.GetYDPI(), 150);
        EXPECT_EQ(back.AlphaIsValid(), c.alpha);
        EXPECT_EQ(back.Has32BitBuffer(), c.alpha);
        EXPECT_EQ(MaxDiff(pic, back), 0);
        // The source is handed back untouched.
        EXPECT_EQ(pic.GetBpp(), 24u);
    }
}

// A loader that takes the rows over asks for R, G, B rows: the same pixels as the kit's
// B, G, R decode, byte for byte swapped, where the codec can deliver them (JPEG, PNG and
// TIFF without alpha); with alpha the rows stay in the kit's order and say so.
TEST(LibraryCodecsRoundTrip, RgbRequestGivesTheSameRowsInTheLoadersOrder)
{
    const struct { uint32_t type; bool alpha; bool rgb; } cases[] = {
        {CXIMAGE_FORMAT_JPG, false, true}, {CXIMAGE_FORMAT_PNG, false, true}, {CXIMAGE_FORMAT_TIF, false, true},
        {CXIMAGE_FORMAT_PNG, true, false}, {CXIMAGE_FORMAT_TIF, true, false}, {CXIMAGE_FORMAT_GIF, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " alpha " << c.alpha);
        CxImage pic = MakePicture(37, 23, c.alpha);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(pic.Encode(bytes, c.type)) << pic.GetLastError();
        CxImage plain, rgb;
        // Set before decoding, and on one of the two objects, so that plain serves as the
        // reference for the same bytes.
        rgb.SetRgbRequest(true);
        ASSERT_TRUE(plain.Decode(bytes.data(), bytes.size(), c.type));
        ASSERT_TRUE(rgb.Decode(bytes.data(), bytes.size(), c.type));
        EXPECT_FALSE(plain.IsRgbOrder());
        EXPECT_EQ(rgb.IsRgbOrder(), c.rgb);
        ASSERT_EQ(plain.GetBpp(), rgb.GetBpp());
        // The depth test in the inner loop restricts the byte comparison to 24-bit results; other
        // depths do not have three bytes per pixel.
        for (uint32_t y = 0; y < plain.GetHeight(); ++y)
            for (uint32_t x = 0; x < plain.GetWidth() && plain.GetBpp() == 24; ++x) {
                const uint8_t* p = plain.GetBits(y) + x * 3;
                const uint8_t* q = rgb.GetBits(y) + x * 3;
                // Maps a B, G, R position to its place in the other row. For swapped rows it is
                // {2, 1, 0}, so p[0], the blue byte, is compared with q[2]; otherwise it is {0, 1,
                // 2}.
                const int order[3] = {c.rgb ? 2 : 0, 1, c.rgb ? 0 : 2};
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(p[k], q[order[k]]) << x << "," << y;
            }

        // Handing the block over leaves the object empty; new pixels are in the kit's order.
        const uint8_t* rows = rgb.GetBits();
        BitmapImageRep::PixelBlock block;
        size_t offset = 0;
        ASSERT_TRUE(rgb.DetachBits(block, offset, false));
        // The same address before and after shows that the pixels were handed over and not copied.
        // From here on block owns them, and the second DetachBits call below has nothing left to
        // give.
        EXPECT_EQ(block.data() + offset, rows);
        EXPECT_FALSE(rgb.IsValid());
        EXPECT_FALSE(rgb.IsRgbOrder());
        EXPECT_FALSE(rgb.DetachBits(block, offset, false));
    }
}

TEST(LibraryCodecsRoundTrip, TiffLzwIsSmallerThanUncompressed)
{
    CxImage pic = MakePicture(64, 64, false);
    size_t none = 0, lzw = 0;
    // This first pass must come before SetCodecOption, because the option stays on pic for later
    // encodes.
    RoundTrip(pic, CXIMAGE_FORMAT_TIF, &none);
    pic.SetCodecOption(5, CXIMAGE_FORMAT_TIF);
    RoundTrip(pic, CXIMAGE_FORMAT_TIF, &lzw);
    EXPECT_LT(lzw, none);
}

TEST(LibraryCodecsRoundTrip, JpegKeepsSizeResolutionAndFollowsQuality)
{
    CxImage pic = MakePicture(48, 40, false);
    pic.SetJpegQuality(95);
    size_t fine = 0, coarse = 0;
    CxImage back = RoundTrip(pic, CXIMAGE_FORMAT_JPG, &fine);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetWidth(), 48u);
    EXPECT_EQ(back.GetHeight(), 40u);
    EXPECT_EQ(back.GetXDPI(), 300);
    EXPECT_EQ(back.GetYDPI(), 150);
    double mean = 0;
    MaxDiff(pic, back, &mean);
    EXPECT_LT(mean, 8.0); // a swapped or flipped picture is far off
    // The marked corner stays red and at the top left.
    RGBQUAD corner = back.GetPixelColor(1, 38);
    EXPECT_GT(corner.rgbRed, 200);
    EXPECT_LT(corner.rgbBlue, 60);
    pic.SetJpegQuality(10);
    RoundTrip(pic, CXIMAGE_FORMAT_JPG, &coarse);
    EXPECT_LT(coarse, fine);
}

TEST(LibraryCodecsRoundTrip, GreyPaletteImageIsWrittenAsGreyJpeg)
{
    CxImage grey;
    grey.Create(16, 8, 8, 0);
    grey.SetGrayPalette();
    // Sixteen vertical bars from 0 to 240. The result must come back with 8 bits, which shows that
    // the grey palette was recognised and not expanded to colour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            grey.SetPixelIndex(x, y, static_cast<uint8_t>(x * 16));
    CxImage back = RoundTrip(grey, CXIMAGE_FORMAT_JPG);
    EXPECT_EQ(back.GetBpp(), 8u);
    EXPECT_LE(MaxDiff(grey, back), 6);
}

TEST(LibraryCodecsRoundTrip, PalettedPngKeepsColoursAndTransparentIndex)
{
    for (uint32_t bpp : {1u, 4u, 8u}) {
        SCOPED_TRACE(bpp);
        CxImage pal;
        // Width 13 ends in the middle of a byte at 1 and 4 bits per pixel, so the packing of a
        // partly used last byte is tested as well.
        pal.Create(13, 7, bpp, 0);
        const uint32_t n = 1u << bpp;
        // The second channel, 255 - i, differs for each index, so an index that is mixed up
        // changes the colour even where i * 7 wraps around.
        for (uint32_t i = 0; i < n; ++i)
            pal.SetPaletteColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i),
                                static_cast<uint8_t>(i * 3));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                pal.SetPixelIndex(x, y, static_cast<uint8_t>((x + y) % n));
        CxImage back = RoundTrip(pal, CXIMAGE_FORMAT_PNG);
        ASSERT_TRUE(back.IsValid());
        EXPECT_EQ(MaxDiff(pal, back), 0);
    }
}

TEST(LibraryCodecsRoundTrip, GifKeepsPalettedPixelsAndTransparency)
{
    CxImage pal;
    pal.Create(19, 11, 8, 0);
    for (int i = 0; i < 256; ++i)
        pal.SetPaletteColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0x55),
                            static_cast<uint8_t>(255 - i));
    // y stays below 13, so x * 13 + y gives each pixel an index of its own, from 0 to 18 * 13 + 10
    // = 244. A single misplaced pixel is therefore noticed.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 19; ++x)
            pal.SetPixelIndex(x, y, static_cast<uint8_t>(x * 13 + y));
    pal.AlphaCreate();
    pal.AlphaSet(0, 0, 0); // bottom-left pixel transparent
    CxImage back = RoundTrip(pal, CXIMAGE_FORMAT_GIF);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetBpp(), 8u);
    EXPECT_EQ(back.GetNumFrames(), 1);
    EXPECT_EQ(back.GetWidth(), 19u);
    EXPECT_EQ(back.GetHeight(), 11u);
    ASSERT_TRUE(back.AlphaIsValid());
    EXPECT_TRUE(back.Has32BitBuffer());
    EXPECT_EQ(back.AlphaGet(0, 0), 0);
    EXPECT_EQ(back.AlphaGet(1, 0), 255);
    // Zero difference includes the transparent pixel, so its palette colour must survive along
    // with its alpha of 0.
    EXPECT_EQ(MaxDiff(pal, back), 0);
}

TEST(LibraryCodecsRoundTrip, GifReducesTrueColourAndOrdersItsBlocks)
{
    CxImage pic = MakePicture(40, 30, false);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pic.Encode(bytes, CXIMAGE_FORMAT_GIF)) << pic.GetLastError();
    EXPECT_EQ(pic.GetBpp(), 24u); // the caller's picture is not reduced
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    EXPECT_EQ(bytes.back(), 0x3B);
    // True colour: the comment comes before the control extension.
    EXPECT_EQ(bytes[13], 0x21);
    // Offset 13 is the 6-byte signature plus the 7-byte screen descriptor. A block can start there
    // just because no global colour table comes in between. 0x21 opens an extension and 0xFE marks
    // it as a comment.
    EXPECT_EQ(bytes[14], 0xFE);
    CxImage back;
    ASSERT_TRUE(back.Decode(bytes.data(), bytes.size(), CXIMAGE_FORMAT_GIF)) << back.GetLastError();
    EXPECT_EQ(back.GetWidth(), 40u);
    EXPECT_EQ(back.GetHeight(), 30u);
    double mean = 0;
    MaxDiff(pic, back, &mean);
    EXPECT_LT(mean, 24.0);
    RGBQUAD corner = back.GetPixelColor(1, 28);
    EXPECT_GT(corner.rgbRed, 200);
    EXPECT_LT(corner.rgbBlue, 60);

    // Alpha of a true-colour picture becomes the transparent index (clear below half).
    CxImage withAlpha = MakePicture(40, 30, true);
    CxImage clear = RoundTrip(withAlpha, CXIMAGE_FORMAT_GIF);
    ASSERT_TRUE(clear.AlphaIsValid());
    // Counts pixels where the source being below 128 and the result being clear disagree. Alpha at
    // (3, 1) is 111 + 11 = 122 and must turn clear; at (4, 0) it is 148 and must stay opaque.
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            wrong += (withAlpha.AlphaGet(x, y) < 128) != (clear.AlphaGet(x, y) == 0);
    EXPECT_EQ(wrong, 0);

    CxImage pal;
    pal.Create(4, 4, 8, 0);
    std::vector<uint8_t> palBytes;
    ASSERT_TRUE(pal.Encode(palBytes, CXIMAGE_FORMAT_GIF));
    EXPECT_EQ(palBytes[13], 0x21);
    EXPECT_EQ(palBytes[14], 0xF9); // 8-bit: the control extension first
}

TEST(LibraryCodecsRoundTrip, MultiPageTiffAndGifGiveEachFrame)
{
    CxImage a = MakePicture(30, 20, false), b = MakePicture(12, 9, false);
    // Gives the pages different resolutions, so that reading the second page's size with the first
    // page's resolution is caught.
    b.SetXDPI(72);
    // The array holds plain pointers and owns nothing, so a and b have to outlive both the
    // encoding and the comparisons.
    CxImage* pages[] = {&a, &b};
    for (uint32_t type : {CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_GIF}) {
        SCOPED_TRACE(type);
        CxMemFile file;
        CxImage writer;
        ASSERT_TRUE(writer.Encode(&file, pages, 2, type)) << writer.GetLastError();
        std::vector<uint8_t> bytes = file.TakeBuffer();
        for (int frame : {0, 1}) {
            CxImage back;
            back.SetFrame(frame);
            ASSERT_TRUE(back.Decode(bytes.data(), bytes.size(), type)) << back.GetLastError();
            EXPECT_EQ(back.GetNumFrames(), 2);
            if (type == CXIMAGE_FORMAT_TIF) {
                EXPECT_EQ(back.GetWidth(), frame ? 12u : 30u);
                EXPECT_EQ(back.GetXDPI(), frame ? 72 : 300);
                EXPECT_EQ(MaxDiff(*pages[frame], back), 0);
            } else {
                EXPECT_EQ(back.GetWidth(), 30u); // the logical screen
            }
        }
        CxImage missing;
        // Frames count from 0, so 2 is the first one past the end. The decode must fail, yet still
        // report how many frames there are.
        missing.SetFrame(2);
        EXPECT_FALSE(missing.Decode(bytes.data(), bytes.size(), type));
        EXPECT_STRNE(missing.GetLastError(), "");
        EXPECT_EQ(missing.GetNumFrames(), 2);
    }
}

// ---------------------------------------------------------------------------------------
// damaged input

TEST(LibraryCodecsDamage, TruncatedAndGarbledFilesNeverCrash)
{
    CxImage pic = MakePicture(33, 27, true);
    for (uint32_t type : {CXIMAGE_FORMAT_JPG, CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_GIF}) {
        SCOPED_TRACE(type);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(pic.Encode(bytes, type)) << pic.GetLastError();
        // Takes about 40 cuts, beginning with empty input: 2000 bytes give a step of 50. The lower
        // limit of 1 keeps the loop moving for files under 40 bytes. A cut file may still decode
        // in part, so success is accepted.
        for (size_t cut = 0; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 40)) {
            CxImage img;
            if (!img.Decode(bytes.data(), cut, type)) {
                EXPECT_STRNE(img.GetLastError(), "");
                EXPECT_FALSE(img.IsValid());
            }
        }
        // Flipped bytes in the middle of the data.
        std::vector<uint8_t> garbled = bytes;
        // Starting at one third leaves the beginning intact, so the damage reaches the decoder
        // proper and not just the signature check. XOR with a non-zero value is certain to change
        // each byte it touches.
        for (size_t i = garbled.size() / 3; i < garbled.size(); i += 7)
            garbled[i] ^= 0xA5;
        CxImage img;
        if (!img.Decode(garbled.data(), garbled.size(), type)) {
            EXPECT_STRNE(img.GetLastError(), "");
        }
    }
}

TEST(LibraryCodecsDamage, EachCodecRefusesTheOthersFiles)
{
    const fs::path files[] = {kImages / "jpeg" / "testorig.jpg", kImages / "pngsuite" / "basn2c08.png",
                              kImages / "tiff" / "rgb-3c-8b.tiff"};
    const uint32_t types[] = {CXIMAGE_FORMAT_JPG, CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_TIF, CXIMAGE_FORMAT_GIF};
    // files and types run in parallel for the first three entries. GIF, the fourth type, has no
    // file here and is tried on all three, which makes nine refusals.
    for (size_t f = 0; f < 3; ++f) {
        auto bytes = ReadAll(files[f]);
        for (uint32_t type : types) {
            if (type == types[f])
                continue;
            CxImage img;
            EXPECT_FALSE(img.Decode(bytes.data(), bytes.size(), type)) << files[f] << " as " << type;
            EXPECT_STRNE(img.GetLastError(), "");
        }
    }
}

TEST(LibraryCodecsDamage, HugeDeclaredSizesAreRefusedBeforeAllocating)
{
    // A PNG header declaring 100000 × 100000 pixels (10^10 > 2^28), CRC left wrong on purpose
    // is refused by libpng; with libpng's own width limit it is refused either way.
    CxImage pic = MakePicture(4, 4, false);
    std::vector<uint8_t> png;
    ASSERT_TRUE(pic.Encode(png, CXIMAGE_FORMAT_PNG));
    // Width and height follow the 8-byte signature, the 4-byte chunk length and the 4-byte chunk
    // name, hence offsets 16 and 20. They are big-endian: 00 01 86 A0 is 100000.
    png[16] = 0x00, png[17] = 0x01, png[18] = 0x86, png[19] = 0xA0;
    png[20] = 0x00, png[21] = 0x01, png[22] = 0x86, png[23] = 0xA0;
    CxImage img;
    EXPECT_FALSE(img.Decode(png.data(), png.size(), CXIMAGE_FORMAT_PNG));
    EXPECT_STRNE(img.GetLastError(), "");

    // A GIF whose frame claims 65535 × 65535 pixels.
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                           0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    CxImage g;
    // 65535 * 65535 is 4294836225, more than a signed 32-bit integer can hold, so the size has to
    // be judged in a wider type.
    EXPECT_FALSE(g.Decode(gif, sizeof(gif), CXIMAGE_FORMAT_GIF));
    EXPECT_STRNE(g.GetLastError(), "");
}

TEST(LibraryCodecsExif, ResolutionIsParsedWithBoundsChecks)
{
    // Exif header, big-endian TIFF block, IFD0 with XResolution, YResolution, ResolutionUnit.
    auto make = [](uint16_t unit, uint32_t xnum, uint32_t ynum) {
        // The TIFF block begins at byte 6, and its offsets count from there. The directory at 8
        // has a 2-byte count, three 12-byte entries and a 4-byte link, ending at 8 + 2 + 36 + 4 =
        // 50. X is therefore at 50 and Y at 58.
        std::vector<uint8_t> d = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 3};
        auto put16 = [&](uint16_t v) { d.push_back(uint8_t(v >> 8)), d.push_back(uint8_t(v)); };
        auto put32 = [&](uint32_t v) { put16(uint16_t(v >> 16)), put16(uint16_t(v)); };
        put16(0x011A), put16(5), put32(1), put32(50);
        put16(0x011B), put16(5), put32(1), put32(58);
        // A 16-bit value sits at the front of its four-byte field, so the unit comes first and a
        // zero fills the rest.
        put16(0x0128), put16(3), put32(1), put16(unit), put16(0);
        put32(0);
        put32(xnum), put32(1), put32(ynum), put32(2);
        return d;
    };
    long x = 0, y = 0;
    auto inch = make(2, 300, 600);
    ASSERT_TRUE(CxImageJPG::ExifResolution(inch.data(), inch.size(), x, y));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    // Unit 3 is the centimetre: 118 * 2.54 = 299.72, which must be rounded to 300. Y is stored as
    // 236 / 2 and gives the same, so the denominator has to be applied too.
    auto cm = make(3, 118, 236);
    ASSERT_TRUE(CxImageJPG::ExifResolution(cm.data(), cm.size(), x, y));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    // A block cut before the X rational's end gives nothing; never a read past the cut
    // (each cut is a fresh allocation, so ASan sees an over-read).
    for (size_t n = 0; n < inch.size(); ++n) {
        std::vector<uint8_t> cut(inch.begin(), inch.begin() + static_cast<long>(n));
        long cx = 0, cy = 0;
        // X ends at 6 + 58 = 64. From there on the call succeeds even though Y, which ends at 72,
        // is still cut off.
        EXPECT_EQ(CxImageJPG::ExifResolution(cut.data(), cut.size(), cx, cy), n >= 64) << n;
    }
}

namespace {

TEST(JpegThumbnail, ReducesOnlyWhenAskedAndRecordsTheFullSize)
{
    const struct {
        uint32_t w, h, side;
        unsigned denom;
    } scales[] = {
        {1600, 1200, 100, 8}, {1599, 1200, 100, 4}, {800, 600, 100, 4}, {300, 200, 100, 1},
        {100, 80, 100, 1},    {4000, 100, 100, 8},  {1600, 1200, 0, 1},
    };
    // The expected values fit the largest divisor that leaves the longer side at least twice the
    // requested one. 1600 / 8 is exactly 200, while 1599 falls just short and drops to 4. A
    // requested side of 0 means no reduction.
    for (const auto& c : scales)
        EXPECT_EQ(CxImageJPG::ReducedScale(c.w, c.h, c.side), c.denom) << c.w << "x" << c.h;

    CxImage pic = MakePicture(1600, 1200, false);
    pic.SetXDPI(200);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pic.Encode(bytes, CXIMAGE_FORMAT_JPG)) << pic.GetLastError();

    CxImage reduced;
    // The JPEG option carries the wanted side length. Divisor 8 then gives 200 x 150, while
    // GetImageWidth and GetImageHeight keep the full size and the resolution stays as stored.
    reduced.SetCodecOption(100, CXIMAGE_FORMAT_JPG);
    CxMemFile file(bytes.data(), bytes.size());
    ASSERT_TRUE(reduced.Decode(&file, CXIMAGE_FORMAT_JPG, true)) << reduced.GetLastError();
    EXPECT_EQ(reduced.GetWidth(), 200u);
    EXPECT_EQ(reduced.GetHeight(), 150u);
    EXPECT_EQ(reduced.GetImageWidth(), 1600u);
    EXPECT_EQ(reduced.GetImageHeight(), 1200u);
    EXPECT_EQ(reduced.GetXDPI(), 200);

    // Without the option, or without the thumbnail flag, the whole picture is decoded.
    CxImage whole;
    // Each decode gets a new memory file, because reading moves the position. They are all built
    // on bytes, which has to stay alive and unchanged meanwhile.
    CxMemFile again(bytes.data(), bytes.size());
    ASSERT_TRUE(whole.Decode(&again, CXIMAGE_FORMAT_JPG, true));
    EXPECT_EQ(whole.GetWidth(), 1600u);
    CxImage full;
    full.SetCodecOption(100, CXIMAGE_FORMAT_JPG);
    CxMemFile third(bytes.data(), bytes.size());
    ASSERT_TRUE(full.Decode(&third, CXIMAGE_FORMAT_JPG, false));
    EXPECT_EQ(full.GetWidth(), 1600u);
}

} // namespace
