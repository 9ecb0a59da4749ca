/*
 * Builds page files in memory and checks that the preview stored behind their XML is found through
 * the last bytes of the file. MakePageFile turns a TrailerSpec into those bytes, so a test states
 * just the fields it bends away from a valid file. The bytes reach the decoder from memory or
 * through the fixture's temporary folder, and ExpectPreview compares a loaded picture with the
 * Channel formula that wrote it.
 */
#include "CxImageBMP.h"
#include "support/OwnCodecFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace fixtures;

namespace {

// The defaults give a valid version 13 file. The two deltas change only the numbers written down,
// not the layout, so header and data can be made to disagree.
struct TrailerSpec {
    int number = 13;
    int32_t width = 100;
    int32_t height = 100;
    uint16_t bitCount = 24;
    int64_t sizeImageDelta = 0;   // added to the true image size in the header
    int64_t offsetDelta = 0;      // added to the true block offset
    bool pageHeader = true;
    std::string tag;              // replaces the formatted tag when not empty (11 bytes)
};

// Pixel (x, stored row y) of the preview: B, G, R.
uint8_t Channel(uint32_t x, uint32_t y, uint32_t c) { return uint8_t(x * 2 + y * 5 + c * 70); }

// A page file: XML, the preview block, the offset and the tag.
Bytes MakePageFile(const TrailerSpec& s)
{
    Bytes file;
    PutText(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Page version=\"13\"><Objects/></Page>\n");
    const uint64_t offset = file.size();
    const uint32_t bytes = s.bitCount / 8;
    const uint64_t sizeImage = uint64_t(s.width) * s.height * bytes;
    Put32(file, 40);
    Put32(file, uint32_t(s.width));
    Put32(file, uint32_t(s.height));
    Put16(file, 1);
    Put16(file, s.bitCount);
    Put32(file, 0);
    Put32(file, uint32_t(int64_t(sizeImage) + s.sizeImageDelta));
    for (int i = 0; i < 4; ++i)
        Put32(file, 0);
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            for (uint32_t c = 0; c < bytes; ++c)
                Put8(file, c == 3 ? uint8_t(x + 1) : Channel(uint32_t(x), uint32_t(y), c));
    if (s.pageHeader) {
        Put32(file, 40); // the page's size and resolution; the reader skips it
        Put32(file, 2480);
        Put32(file, 3508);
        file.resize(file.size() + 28, 0);
    }
    // Written as two halves, low half first. A delta of 2^32 leaves the low half right and adds 1
    // to the high one, so a reader that looked at the low half alone would miss the damage.
    const uint64_t stored = uint64_t(int64_t(offset) + s.offsetDelta);
    Put32(file, uint32_t(stored));
    Put32(file, uint32_t(stored >> 32));
    char tag[12];
    // A two-digit number gives 10 characters and the terminator, exactly the 11 bytes copied
    // below. A number with fewer digits would leave the last copied byte unset.
    std::snprintf(tag, sizeof(tag), "TAL_PRJ_%d", s.number);
    if (!s.tag.empty())
        file.insert(file.end(), s.tag.begin(), s.tag.end());
    else
        file.insert(file.end(), tag, tag + 11);
    return file;
}

// Row y is the stored row y, so a picture loaded upside down fails too. A failed ASSERT leaves
// only this helper; the calling test carries on.
void ExpectPreview(const CxImage& img, uint32_t w, uint32_t h)
{
    ASSERT_EQ(img.GetWidth(), w);
    ASSERT_EQ(img.GetHeight(), h);
    EXPECT_EQ(img.GetImageWidth(), w);
    EXPECT_EQ(img.GetImageHeight(), h);
    EXPECT_EQ(img.GetImageBpp(), 24);
    EXPECT_EQ(img.GetType(), CXIMAGE_FORMAT_UNKNOWN);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            RGBQUAD c = img.GetPixelColor(int32_t(x), int32_t(y), false);
            ASSERT_EQ(c.rgbBlue, Channel(x, y, 0)) << x << "," << y;
            ASSERT_EQ(c.rgbGreen, Channel(x, y, 1)) << x << "," << y;
            ASSERT_EQ(c.rgbRed, Channel(x, y, 2)) << x << "," << y;
        }
}

class PreviewTrailer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps programs running side by side apart, which matters because TearDown
        // deletes the whole folder.
        m_dir = std::filesystem::temp_directory_path() / ("fol-trailer-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path Write(const Bytes& data)
    {
        auto path = m_dir / ("page" + std::to_string(m_count++) + ".xml");
        WriteAll(path, data);
        return path;
    }

    std::filesystem::path m_dir;
    int m_count = 0;
};

TEST_F(PreviewTrailer, PageFileLoadsItsPreviewWithTheThumbnailFlag)
{
    const auto path = Write(MakePageFile({}));
    CxImage img(path.c_str(), CXIMAGE_FORMAT_UNKNOWN, true, false);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    ExpectPreview(img, 100, 100);
}

TEST_F(PreviewTrailer, WithoutTheFlagEveryCodecFails)
{
    const Bytes page = MakePageFile({});
    CxImage probe;
    EXPECT_FALSE(probe.Decode(page.data(), page.size(), CXIMAGE_FORMAT_UNKNOWN));
    EXPECT_STRNE(probe.GetLastError(), "");
    CxImage loaded(Write(page).c_str(), CXIMAGE_FORMAT_UNKNOWN, false, false);
    EXPECT_FALSE(loaded.IsValid());
}

TEST_F(PreviewTrailer, TagVersions)
{
    CxImageBMP bmp;
    Bytes v10 = MakePageFile({.number = 10, .pageHeader = false});
    CxMemFile f10(v10.data(), v10.size());
    EXPECT_FALSE(bmp.DecodeUnknownFormat(&f10));
    EXPECT_STRNE(bmp.GetLastError(), "");

    // Version 11 has no page header after the rows.
    Bytes v11 = MakePageFile({.number = 11, .pageHeader = false});
    CxMemFile f11(v11.data(), v11.size());
    ASSERT_TRUE(bmp.DecodeUnknownFormat(&f11)) << bmp.GetLastError();
    ExpectPreview(bmp, 100, 100);
}

// Stored rows have no alignment bytes; the picture's rows have. A width whose rows need
// padding comes out exact.
TEST_F(PreviewTrailer, NarrowPreviewIsReadRowByRow)
{
    // A row is 10 × 3 = 30 bytes in the file but 32 in the picture, whose rows are aligned to 4
    // bytes. Reading all 7 rows as one block would skew the picture.
    Bytes page = MakePageFile({.width = 10, .height = 7});
    CxMemFile file(page.data(), page.size());
    CxImage img;
    ASSERT_TRUE(img.Decode(&file, CXIMAGE_FORMAT_UNKNOWN, true)) << img.GetLastError();
    ExpectPreview(img, 10, 7);
}

TEST_F(PreviewTrailer, DamagedTrailersAreRefused)
{
    // In the default file the rows fill bytes 40 to 30039 of the block, so an offset moved by
    // 30000 lands 40 bytes before their end. Tags holding zero bytes need the explicit length 11,
    // or the string would stop at the first zero.
    struct Case {
        const char* what;
        TrailerSpec spec;
    } cases[] = {
        {"image size not width × height × 3", {.sizeImageDelta = 1}},
        {"offset past the trailer", {.offsetDelta = 100000}},
        {"offset beyond 32 bits", {.offsetDelta = int64_t(1) << 32}},
        {"offset inside the rows", {.offsetDelta = 30000}},
        {"zero width", {.width = 0}},
        {"negative height", {.height = -100}},
        {"tag without its terminator", {.tag = "TAL_PRJ_13X"}},
        {"tag with a text number", {.tag = std::string("TAL_PRJ_1a\0", 11)}},
        {"other tag", {.tag = std::string("TAL_ABC_13\0", 11)}},
        {"short tag text", {.tag = std::string("TAL_PRJ_9\0\0", 11)}},
        {"rows running into the trailer", {.width = 200, .pageHeader = false}},
    };
    for (const Case& c : cases) {
        Bytes page = MakePageFile(c.spec);
        // The header still claims 200 × 100 × 3 = 60000 bytes, but 30000 go missing just before
        // the 19 trailer bytes (8 of offset, 11 of tag).
        if (std::string(c.what) == "rows running into the trailer") // claim more rows than stored
            page.erase(page.end() - 19 - 30000, page.end() - 19);
        CxMemFile file(page.data(), page.size());
        CxImage img;
        EXPECT_FALSE(img.Decode(&file, CXIMAGE_FORMAT_UNKNOWN, true)) << c.what;
        EXPECT_STRNE(img.GetLastError(), "") << c.what;
        EXPECT_EQ(file.Tell(), 0) << c.what << ": the file goes back to its start";
    }
    const Bytes good = MakePageFile({.width = 8, .height = 4});
    // Stops one byte short of the whole file, so every prefix has lost at least the tag's
    // terminator.
    for (size_t len = 0; len < good.size(); ++len) {
        CxMemFile file(good.data(), len);
        CxImageBMP bmp;
        EXPECT_FALSE(bmp.DecodeUnknownFormat(&file)) << len;
    }
}

} // namespace
