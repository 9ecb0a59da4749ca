/*
 * Checks unit conversion, rectangle normalising, file size texts and the filling of placeholders
 * in strings. The plain functions are tested by value, from a table or a few calls. The formatting
 * functions look up their patterns in a string table shared by the whole process, so their fixture
 * loads known entries before each test and resets the table afterwards.
 */
#include "FOLApplicationFolder.h"
#include "FOLStringTable.h"
#include "FOLTextHelpers.h"
#include "FOLUnits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct UnitCase {
    int from, to;
    float value, dpi;
    bool round;
    float expected;
};

TEST(ConvertUnits, Table)
{
    // The codes are 0 pixels, 1 inches, 2 millimetres and 3 centimetres. The codes -1 and 4 give
    // 0, and equal codes return the value without rounding. The resolution matters just where
    // pixels are involved, so the other rows can pass 0.
    const UnitCase cases[] = {
        {0, 1, 300, 300, true, 1.0f},
        {0, 3, 300, 300, false, 2.54f},
        {3, 2, 1.5f, 72, false, 15.0f},
        {3, 2, 1.5f, 300, true, 15.0f},
        {4, 0, 10, 300, false, 0.0f},
        {0, 4, 10, 300, false, 0.0f},
        {-1, 1, 10, 300, false, 0.0f},
        {2, 2, 7.25f, 300, true, 7.25f},
        // pixels → inches at 100 dpi with rounding: 1.7 is raised, 1.5 and 1.3 stay.
        {0, 1, 170, 100, true, 2.0f},
        {0, 1, 150, 100, true, 1.5f},
        {0, 1, 130, 100, true, 1.3f},
        {1, 0, 2.5f, 300, false, 750.0f},
        {1, 3, 1, 0, false, 2.54f},
        {3, 1, 2.54f, 0, false, static_cast<float>(2.54 * 0.3937008)},
        {0, 2, 300, 300, false, 25.4f},
        // millimetres → pixels rounds the value before the division by ten
        {2, 0, 25.4f, 300, false, 300.0f},
        {1, 2, 1, 0, false, 25.4f},
        {2, 1, 25.4f, 0, false, static_cast<float>(25.4 * 0.3937008) / 10.0f},
        {2, 3, 15, 0, false, 1.5f},
        // rounding of the centimetre value before × 10: 2.6 cm → 3 cm → 30 mm
        {0, 2, 307.08f, 300, true, 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "→" << c.to << " " << c.value << " @" << c.dpi);
        // Near 750 neighbouring floats are about 0.00006 apart, so the tolerance leaves room for
        // roughly one step.
        EXPECT_NEAR(convert_Units(c.from, c.to, c.value, c.dpi, c.round), c.expected, 1e-4);
    }
}

TEST(Normalize, NegativeExtentsMoveTheOrigin)
{
    FOLRect r = FOLMakeRect(10, 10, -4, -6);
    Normalize(r);
    EXPECT_EQ(r, FOLMakeRect(6, 4, 4, 6));

    FOLRect positive = FOLMakeRect(1, 2, 3, 4);
    EXPECT_EQ(Normalize(positive), FOLMakeRect(1, 2, 3, 4));

    // NaN is not less than 0, so width and x stay as they are, while the height of -2 still moves
    // y from 2 to 0.
    FOLRect nan = FOLMakeRect(1, 2, std::nanf(""), -2);
    Normalize(nan);
    EXPECT_TRUE(std::isnan(nan.size.width));
    EXPECT_EQ(nan.origin.x, 1);
    EXPECT_EQ(nan.origin.y, 0);
}

TEST(FormatFileSize, Boundaries)
{
    // The unit follows from the raw size, before rounding, so 1048575 stays in KB and shows as
    // 1024.00.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0 Bytes"},          {1023, "1023 Bytes"},       {1024, "1.00 KB"},
        {1048575, "1024.00 KB"}, {1048576, "1.00 MB"},       {0xFFFFFFFF, "4096.00 MB"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(FormatFileSize(size), text) << size;

    // Room for five characters and the terminator, so "1.00 MB" is cut after the space.
    char small[6];
    FormatFileSize(1048576, small, sizeof(small));
    EXPECT_STREQ(small, "1.00 ");
}

TEST(Replace, FirstOccurrenceOnly)
{
    std::string text = "a %1 b %1";
    Replace(text, "%1", "x");
    EXPECT_EQ(text, "a x b %1");

    std::string missing = "nothing here";
    Replace(missing, "%1", "x");
    EXPECT_EQ(missing, "nothing here");

    std::string empty;
    Replace(empty, "%1", "x");
    EXPECT_EQ(empty, "");
}

class FormatStringTest : public testing::Test {
protected:
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        // Drops entries left by earlier tests before the known ones are loaded.
        FOLStringTable::resetShared();
        FOLStringTable::shared().loadText(R"(
            "IDS_TEST_TWO" = "from %1 to %2";
            "IDS_TEST_TWICE" = "%1 and %1";
            "IDS_TEST_SWAPPED" = "%2 before %1";
        )");
    }
    void TearDown() override { FOLStringTable::resetShared(); }
};

TEST_F(FormatStringTest, FillsPlaceholders)
{
    std::string out;
    NVXFormatString2(out, "IDS_TEST_TWO", 3, 7);
    EXPECT_EQ(out, "from 3 to 7");

    NVXFormatString1(out, "IDS_TEST_TWICE", "x");
    EXPECT_EQ(out, "x and %1");

    NVXFormatString2(out, "IDS_TEST_SWAPPED", "a", "b");
    EXPECT_EQ(out, "b before a");
}

TEST_F(FormatStringTest, ValuesAreNotSubstitutedAgain)
{
    std::string out;
    // Replacing one placeholder after the other would turn the pattern into "from %2 to %2" and
    // then into "from end to %2".
    NVXFormatString2(out, "IDS_TEST_TWO", "%2", "end");
    EXPECT_EQ(out, "from %2 to end");
}

TEST_F(FormatStringTest, MissingKeyShowsTheKey)
{
    std::string out;
    NVXFormatString1(out, "IDS_NOT_THERE", 5);
    EXPECT_EQ(out, "IDS_NOT_THERE");
}

} // namespace
