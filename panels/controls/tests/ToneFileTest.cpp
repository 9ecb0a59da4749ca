/*
 * Pins down the tone file format and how bad input is handled. One test writes a tone, compares
 * the file byte by byte and reads it back; the other decodes short and out-of-range data, then
 * tries files that are too short or cannot be opened.
 */
#include "FOLToneFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

TEST(ToneFile, RoundTripAndLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file = dir.filePath("warm.ton").toStdString();
    // Negative and positive values are mixed so that sign and byte order both show in the file.
    const image_tone_type tone{-100, 55, -7, 36, -1, 100, true};
    ASSERT_TRUE(FOLWriteToneFile(file, tone));
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bytes.size(), 28u);
    // Six 32-bit little-endian numbers fill 24 bytes, and the flag with three zero bytes makes 28.
    // For example, -100 is stored as 9c ff ff ff.
    const std::vector<uint8_t> expected{0x9c, 0xff, 0xff, 0xff, 55, 0, 0, 0,    0xf9, 0xff, 0xff, 0xff, 36, 0,
                                        0,    0,    0xff, 0xff, 0xff, 0xff, 100, 0, 0,    0,    1,    0,    0,  0};
    EXPECT_EQ(bytes, expected);
    image_tone_type back;
    ASSERT_TRUE(FOLReadToneFile(file, back));
    EXPECT_EQ(back, tone);
}

TEST(ToneFile, ShortFilesAreRefusedAndValuesClamped)
{
    const image_tone_type wild{1000, -250, 99, -101, 7, 2147483647, false};
    auto bytes = FOLEncodeTone(wild);
    bytes[24] = 9; // any non-zero grayscale byte is on
    image_tone_type tone{1, 2, 3, 4, 5, 6, false};
    // 24 bytes hold all six numbers but no flag, and 27 is one byte short; both are refused, and
    // tone must keep its earlier values.
    for (size_t size : {size_t(0), size_t(24), size_t(27)}) {
        EXPECT_FALSE(FOLDecodeTone(bytes.data(), size, tone)) << size;
        EXPECT_EQ(tone, (image_tone_type{1, 2, 3, 4, 5, 6, false})) << size;
    }
    ASSERT_TRUE(FOLDecodeTone(bytes.data(), bytes.size(), tone));
    // The limits differ by field: 1000 becomes 100, but 99 in the third becomes 10. The 7 is in
    // range and stays.
    EXPECT_EQ(tone, (image_tone_type{100, -100, 10, -100, 7, 100, true}));

    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("short.ton").toStdString();
    // The temporary stream closes at the end of this statement, so the 20 bytes are in the file
    // before it is read.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 20);
    std::string error;
    EXPECT_FALSE(FOLReadToneFile(file, tone, &error));
    EXPECT_NE(error.find("20 bytes"), std::string::npos);
    EXPECT_FALSE(FOLReadToneFile(dir.filePath("missing.ton").toStdString(), tone, &error));
    // A folder that is not there cannot take the file, and says so.
    EXPECT_FALSE(FOLWriteToneFile(dir.filePath("no/such/folder.ton").toStdString(), tone, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
