/*
 * Checks that a country list parses into names and ISO codes in file order, and that unusable text
 * or a missing file gives no list.
 */
#include "FOLCountryList.h"

#include <gtest/gtest.h>

namespace {

TEST(CountryList, CountriesInFileOrderWithTheirCodes)
{
    const auto list = FOLReadCountryListText(
        "<countries><content>"
        "<c><country_name>Switzerland</country_name><country_iso_code>CH</country_iso_code></c>"
        "<c><country_name Labdefault=\"Österreich\">Österreich</country_name><country_iso_code>AT</country_iso_code></c>"
        "<c><country_name/><country_iso_code>XX</country_iso_code></c>"
        "<c><country_name>Nowhere</country_name></c>"
        "<c><country_name>Switzerland</country_name><country_iso_code>CH2</country_iso_code></c>"
        "</content></countries>");
    ASSERT_TRUE(list.has_value());
    // Five entries become three: the nameless one is dropped, the second Switzerland is ignored so
    // that CH stands, and a missing code becomes empty.
    const std::vector<FOLCountry> expected = {{"Switzerland", "CH"}, {"Österreich", "AT"}, {"Nowhere", ""}};
    EXPECT_EQ(list->countries, expected);
    EXPECT_EQ(list->labDefault, "Österreich");
    EXPECT_EQ(list->isoCodeOf("Österreich"), "AT");
    EXPECT_EQ(list->isoCodeOf("Atlantis"), "");
}

TEST(CountryList, UnreadableListsGiveNone)
{
    // The last text is well-formed but has no content element, which is also a failure with a
    // message.
    for (const char* text : {"", "<countries>", "<countries><other/></countries>"}) {
        std::string error;
        EXPECT_FALSE(FOLReadCountryListText(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    EXPECT_FALSE(FOLReadCountryList("/nonexistent/countrylist.xml").has_value());
}

} // namespace
