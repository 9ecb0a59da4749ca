/*
 * Checks how FOLReadAccessoryCategories() finds the accessories of one cover in
 * Config/software_config.xml below a given folder. Each test gets a temporary folder of its own,
 * fills it through write() and reads it back, either directly or through categories(), which
 * reduces the result to the descriptions. One test covers the choice by mode and cover index, the
 * other a catalogue that is missing or cannot be used.
 */
#include "FOLAccessoryCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A catalogue with two covers of mode 1 (the second's index comes after another element,
// so it is not the cover's leading index) and one of mode 2.
constexpr const char* kCatalogue =
    "<software_configuration><Lumio_Folianto>"
    "<Language mode=\"1\"><Cover_List><Cover><Index>1</Index><Accessories_Category><Description>Wrong</Description>"
    "</Accessories_Category></Cover></Cover_List></Language>"
    "<PhotoBook mode=\"1\"><Cover_List>"
    "<Cover><Index>1</Index><Size>20</Size>"
    "<Accessories_Category><Index>1</Index><Description>Packaging</Description>"
    "<Accessories><Index>4</Index><Description>Box</Description><ToolTip>A box</ToolTip><Image>box.png</Image>"
    "<Price>6.90</Price><Weight>250</Weight><CoverWise>1</CoverWise></Accessories>"
    "<Accessories><Index>5</Index><Description>Sleeve</Description><Price>0.50</Price><CoverWise>0</CoverWise>"
    "</Accessories></Accessories_Category>"
    "<Accessories_Category><Index>2</Index><Description>Cards</Description></Accessories_Category>"
    "</Cover>"
    "<Cover><Size>30</Size><Index>2</Index><Accessories_Category><Description>Hidden</Description>"
    "</Accessories_Category></Cover>"
    "</Cover_List></PhotoBook>"
    "<Calendar mode=\"2\"><Cover_List><Cover><Index>1</Index></Cover></Cover_List></Calendar>"
    "</Lumio_Folianto></software_configuration>";

class AccessoryCatalogue : public ::testing::Test {
protected:
    // Replaces whatever an earlier call wrote. A failed ASSERT leaves only this function; the
    // calling test goes on.
    void write(const char* text)
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath("Config")));
        QFile f(dir.filePath("Config/software_config.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QStringList categories(const char* mode, const char* cover) const
    {
        QStringList out;
        for (const auto& c : FOLReadAccessoryCategories(dir.path().toStdString(), mode, cover))
            out << c->getAccCatdescription();
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(AccessoryCatalogue, TheCoverOfTheLinesModeAndIndexGivesItsCategories)
{
    write(kCatalogue);
    // The Language group also has mode 1 and a cover 1, and it comes first in the file, so a
    // search by mode alone would return its "Wrong" category.
    const auto list = FOLReadAccessoryCategories(dir.path().toStdString(), "1", "1");
    // An ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->getAccCatdescription(), "Packaging");
    const auto& accessories = list[0]->getAccCatListofAccessories();
    ASSERT_EQ(accessories.size(), 2u);
    EXPECT_EQ(accessories[0]->getAccIndex(), 4);
    EXPECT_EQ(accessories[0]->getAccImage(), "box.png");
    EXPECT_EQ(accessories[0]->getAccPrice(), FOLDecimal::fromText("6.90"));
    EXPECT_EQ(accessories[0]->getISCoverWise(), 1);
    EXPECT_EQ(accessories[1]->getISCoverWise(), 0);
    // A category without accessories is still listed, with an empty list.
    EXPECT_TRUE(list[1]->getAccCatListofAccessories().empty());

    // Every row expects an empty list, each for a different reason, so the failure message names
    // mode and cover to tell the rows apart.
    struct Case {
        const char* mode;
        const char* cover;
        QStringList expected;
    };
    for (const Case& c : {Case{"1", "2", {}},           // its index is not the cover's first element
                          Case{"1", "3", {}},           // no such cover
                          Case{"2", "1", {}},           // a cover without categories
                          Case{"7", "1", {}},           // no group of the mode
                          Case{"01", "1", {}}})         // modes compare as text
        EXPECT_EQ(categories(c.mode, c.cover), c.expected) << c.mode << "/" << c.cover;
}

TEST_F(AccessoryCatalogue, AMissingOrDamagedCatalogueGivesNone)
{
    // Nothing has been written yet, so this reads a folder without a catalogue file.
    EXPECT_TRUE(categories("1", "1").isEmpty());
    write("<software_configuration><Lumio_Folianto>");
    EXPECT_TRUE(categories("1", "1").isEmpty());
    // Well-formed this time, and with a group of the right mode, but under a different root
    // element.
    write("<other><Lumio_Folianto><PhotoBook mode=\"1\"/></Lumio_Folianto></other>");
    EXPECT_TRUE(categories("1", "1").isEmpty());
}

} // namespace
