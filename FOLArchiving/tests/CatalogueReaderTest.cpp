/*
 * Checks how software configuration XML becomes the nested dictionaries of products, and how
 * faulty input is refused. The read helper wraps a test's categories in the document frame, the
 * reader fills m_holder, and the helpers categories, configs and config look up the result. Faults
 * turn up in two places: as texts in the reader's error list and as alerts in the recording sink,
 * which SetUp installs before anything is read. One test goes a step further and builds record
 * objects from the dictionaries. Holder and reader live for a whole test, so a second read meets
 * what the first one left.
 */
#include "CatalogueRecordBuilder.h"
#include "ConfigAlbumData.h"
#include "FOLErrorSink.h"
#include "UnarchiveXmlFile.h"
#include "../../platform/tests/FOLHostileXml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Keeps the alerts in order of arrival, so a test can check their number as well as their text.
class RecordingSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override { alerts.push_back(alert); }
    std::vector<FOLAlert> alerts;
};

class CatalogueReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sink = std::make_shared<RecordingSink>();
        FOLSetErrorSink(m_sink);
    }
    // The sink is set for the whole process; taking it out keeps later code from reporting into
    // this test's recorder.
    void TearDown() override { FOLSetErrorSink(nullptr); }

    bool read(const std::string& family)
    {
        // Three lines come before the categories, so line n of family is line n + 3 of the text.
        // The line numbers expected in error messages rest on this.
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<software_configuration>\n<Lumio_Folianto>\n"
            + family + "\n</Lumio_Folianto>\n<Setting><Curr_Pos>1</Curr_Pos></Setting>\n</software_configuration>\n";
        // The path only labels the text in error messages; nothing is opened. The result is true
        // even if single categories were refused, so tests look at errors() too.
        return m_reader.unarchiveSoftwareConfigText(xml, "Config/software_config.xml", m_holder);
    }
    QVariantMap categories() const { return m_holder.getProductCatDictionary(); }
    QVariantMap configs(int category) const
    {
        // A missing key gives an empty map, not a failure, so lookups can be chained; a test that
        // must tell missing from empty uses contains().
        return m_holder.getConfigDictionary().value(QStringLiteral("Product_Category%1").arg(category)).toMap();
    }
    QVariantMap config(int category, int n) const
    {
        return configs(category).value(QStringLiteral("Config%1").arg(n)).toMap();
    }

    std::shared_ptr<RecordingSink> m_sink;
    ConfigAlbumData m_holder;
    UnarchiveXmlFile m_reader;
};

// A category whose pages have Index 1 and 3 and whose only cover has Index 1.
std::string book(const std::string& configPages, const std::string& extraCover = "")
{
    // configPages becomes the configuration's list of page indexes. extraCover lands on the third
    // line, inside the cover. Skip is a child that is not a configuration and must not be counted
    // as one.
    return R"(<Book mode="1" Description="Books" image="b.png"><Config_List><Config><Index>1</Index><Page>)" + configPages
        + R"(</Page><Cover>1</Cover></Config><Skip/></Config_List>
        <Page_List><Page><Index>1</Index><Width>10</Width></Page><Page><Index>3</Index><Width>30</Width></Page></Page_List>
        <Cover_List><Cover><Index>1</Index>)" + extraCover + R"(</Cover></Cover_List></Book>)";
}

QVariantMap at(const QVariantMap& dict, const QString& path)
{
    // Each step has to be a dictionary, the last one too; plain values are then read from the
    // result with value(). A missing key on the way ends in an empty map.
    QVariantMap current = dict;
    for (const QString& key : path.split(QLatin1Char('/')))
        current = current.value(key).toMap();
    return current;
}

} // namespace

TEST_F(CatalogueReaderTest, CategoriesAreFilteredAndNumberedInFileOrder)
{
    ASSERT_TRUE(read(R"(<Language>English</Language>
        <Hidden mode="3" Description="Calendars" image="c.png"/>
        <First mode="1" Description="Photo Books" image="book.png"/>
        )" + book("1") + R"(<Last mode="8" Description="Posters" image="poster.png"/>)"));
    const QVariantMap cats = categories();
    // Five elements go in and three come out: Language and the category with mode 3 are left out
    // without an error. Numbers are given to the kept ones only, so First is 0, the book 1 and
    // Last 2.
    ASSERT_EQ(cats.size(), 3);
    EXPECT_EQ(at(cats, "Product_Category0").value("Description"), "Photo Books");
    EXPECT_EQ(at(cats, "Product_Category1").value("mode"), "1");
    EXPECT_EQ(at(cats, "Product_Category2").value("image"), "poster.png");
    // The category without children has no configurations; the one after it still does.
    EXPECT_FALSE(m_holder.getConfigDictionary().contains("Product_Category0"));
    // The book has number 1 in both dictionaries, although it is the only one with configurations.
    // Giving the configurations a count of their own would pair them with the wrong category.
    EXPECT_EQ(configs(1).size(), 1);
    EXPECT_FALSE(m_holder.getConfigDictionary().contains("Product_Category2"));
    EXPECT_TRUE(m_reader.errors().isEmpty());
    EXPECT_TRUE(m_sink->alerts.empty());
}

TEST_F(CatalogueReaderTest, ConfigurationsLinkTheirPagesByPosition)
{
    struct Case {
        const char* pages;
        std::vector<std::pair<const char*, const char*>> linked;  // key -> Width of the linked page
    };
    // Links follow the order of the configuration's list, not of the page list: "3,1" puts the
    // page of width 30 first. A repeated index is linked twice. The list is not trimmed, so in "3,
    // 1" the second entry is " 1" and matches no page.
    const Case cases[] = {
        {"3,1", {{"Page0", "30"}, {"Page1", "10"}}},
        {"3, 1", {{"Page0", "30"}}},
        {"1,1", {{"Page0", "10"}, {"Page1", "10"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(read(book(c.pages)));
        const QVariantMap pages = config(0, 0).value("Config-Page-list").toMap();
        // The holder is not reset between the cases, so the size also shows that each read
        // replaces the links of the one before.
        EXPECT_EQ(pages.size(), static_cast<qsizetype>(c.linked.size())) << c.pages;
        for (const auto& [key, width] : c.linked)
            EXPECT_EQ(at(pages, key).value("Width"), width) << c.pages << " " << key;
        EXPECT_EQ(config(0, 0).value("Config-Cover-list").toMap().size(), 1);
    }
}

TEST_F(CatalogueReaderTest, MissingListsLeaveTheLinksOut)
{
    // The first category has both lists but empty, the second lacks the cover list entirely. In
    // either case the key is absent, not present with an empty dictionary.
    ASSERT_TRUE(read(R"(<A mode="1" Description="a" image="a"><Config_List><Config><Page>1</Page></Config></Config_List><Page_List/><Cover_List/></A>
        <B mode="1" Description="b" image="b"><Config_List><Config><Page>1</Page><Cover>1</Cover></Config></Config_List>
        <Page_List><Page><Index>1</Index></Page></Page_List></B>)"));
    EXPECT_FALSE(config(0, 0).contains("Config-Page-list"));
    EXPECT_FALSE(config(0, 0).contains("Config-Cover-list"));
    EXPECT_TRUE(config(1, 0).contains("Config-Page-list"));
    // The configuration names cover 1, but there is no list to find it in; its page link is
    // unaffected.
    EXPECT_FALSE(config(1, 0).contains("Config-Cover-list"));
}

TEST_F(CatalogueReaderTest, EntriesAndTheirNestedForms)
{
    const std::string cover = R"(<Price>10,18</Price><Cover_Style_Imagelist>s.png</Cover_Style_Imagelist>
        <Display_Rectangle><Unit>0</Unit><Rectangle><X>1</X><Y>2</Y><Width>3</Width><Height>4</Height></Rectangle></Display_Rectangle>
        <Display_Sides><Alignment>15</Alignment><OutLine><Color><Alpha>1</Alpha><Red>255</Red></Color><Thickness>2</Thickness></OutLine>
          <FillPattern><Color1><Alpha>0</Alpha><Red>0</Red><Green>255</Green></Color1><Opacity>40</Opacity></FillPattern></Display_Sides>
        <Accessories_Category><Index>1</Index><Accessories><Index>Description</Index><ToolTip>t</ToolTip></Accessories>
          <Accessories><Index>2</Index></Accessories></Accessories_Category>
        <Reference_Image><Description>first</Description></Reference_Image><Reference_Image><Description>second</Description></Reference_Image>
        <Empty></Empty><Price_Unknown>1</Price_Unknown>)";
    std::string family = book("1", cover);
    // 7 is the length of the Skip element.
    family.replace(family.find("<Skip/>"), 7, "");
    // A replace of length 0 inserts: the areas and the image go in just before the configuration's
    // closing tag, so they belong to the configuration and not to the cover. The search text can't
    // match the closing tag of Config_List, which goes on with an underscore.
    family.replace(family.find("</Config>"), 0, R"(<Thickness_Area><Tooltip>a</Tooltip><FillPattern><Color1><Alpha>1</Alpha><Red>255</Red><Green>255</Green><Blue>255</Blue></Color1></FillPattern></Thickness_Area>
        <Thickness_Area><FillPattern><Color1><C><Alpha>1</Alpha><Blue>255</Blue></C></Color1><Color2/></FillPattern></Thickness_Area>
        <Reference_Image><Normal_Image>n.png</Normal_Image></Reference_Image>)");
    ASSERT_TRUE(read(family)) << m_reader.errors().join("\n").toStdString();

    const QVariantMap c = config(0, 0);
    // In a configuration the key is spelled without the underscore that the cover's
    // Reference_Image keeps below.
    EXPECT_EQ(at(c, "ReferenceImage").value("Normal_Image"), "n.png");
    // Thickness areas read the colour form from the first child of Color1: directly
    // written components are not that form, so the colour is opaque black.
    EXPECT_EQ(at(c, "ThicknessArea0/FillPattern").value("color1").value<QColor>(), QColor::fromRgbF(0, 0, 0, 1));
    // Components run from 0 to 255 in the XML and from 0 to 1 in the colour, so blue 255 becomes
    // 1; red and green are not given and count as 0. An empty Color2 adds no key.
    EXPECT_EQ(at(c, "ThicknessArea1/FillPattern").value("color1").value<QColor>(), QColor::fromRgbF(0, 0, 1, 1));
    EXPECT_FALSE(at(c, "ThicknessArea1/FillPattern").contains("color2"));

    const QVariantMap coverEntry = at(c, "Config-Cover-list/Cover0");
    // This cover has no Page_Quantity and two prices are accepted. The list stays one text here
    // and is split only in the record.
    EXPECT_EQ(coverEntry.value("Price"), "10,18");
    // The key's spelling differs from the element's in the capital L.
    EXPECT_EQ(coverEntry.value("Cover_Style_ImageList"), "s.png");
    EXPECT_FALSE(coverEntry.contains("Empty"));
    // Of several reference images in one entry the last one wins.
    EXPECT_EQ(at(coverEntry, "Reference_Image").value("Description"), "second");
    EXPECT_EQ(at(coverEntry, "Display_Rectangle/Display_Rectangle0/Rectangle").size(), 4);
    const QVariantMap sideEntry = at(coverEntry, "Display_Sides/DisplaySides0");
    // In entries the colour sits in Color1 itself; an alpha of 0 comes from opacity 100.
    EXPECT_EQ(at(sideEntry, "FillPattern").value("color1").value<QColor>(), QColor::fromRgbF(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(at(sideEntry, "Outline").value("colorRedComponent").toFloat(), 1.0f);
    const QVariantMap accessory = at(coverEntry, "Accessories_Category/Accessories_Category0/Accessories/Accessories0");
    // The index text is itself the name of a possible key. It has to stay a value and must not
    // create a Description entry.
    EXPECT_EQ(accessory.value("Index"), "Description");
    EXPECT_FALSE(accessory.contains("Description"));
    EXPECT_EQ(accessory.value("ToolTip"), "t");
    // The page in the XML has only an index and a width, yet its entry carries this key, so its
    // presence doesn't prove that sides were given.
    EXPECT_TRUE(at(c, "Config-Page-list/Page0").contains("Display_Sides"));

    // The wizard's records from those dictionaries.
    const auto record = getConfigObjectFromDic(c);
    // Asserted, because the next line takes element 0 and would read past the end of an empty
    // list.
    ASSERT_EQ(record->getListCover().size(), 1u);
    const auto& coverRecord = *record->getListCover()[0];
    EXPECT_EQ(coverRecord.getPrice(), QStringList({"10", "18"}));
    EXPECT_EQ(coverRecord.getDisplaySides()[0]->getDispSidesflagPrint(), 1);
    // The opacity arrives as the 40 of the XML, separate from the colour, whose alpha was raised
    // to 1 above.
    EXPECT_EQ(coverRecord.getDisplaySides()[0]->getfillPattern()->getFillPattopacity(), 40);
    EXPECT_EQ(coverRecord.getDisplayRects()[0]->getRect(), FOLMakeRect(1, 2, 3, 4));
    EXPECT_EQ(coverRecord.getListAccessoriesCategory()[0]->getAccCatListofAccessories().size(), 2u);
    EXPECT_EQ(record->getListPage()[0]->getPageWidth(), 10);
    // A cameo margin of 0 stands for 0.1 cm: 12 pixels at 300 DPI (the cover has DPI 0 here).
    EXPECT_EQ(coverRecord.getLeftMargin(), 0);
}

TEST_F(CatalogueReaderTest, AMalformedCategoryIsLeftOutAndNamed)
{
    ASSERT_TRUE(read(R"(<Good mode="1" Description="Books" image="b.png"/>
<Broken mode="1" image="x.png"/>
<Bad Description="Prints" image="p.png"><Config_List><Config><Description>x</Description></Config></Config_List></Bad>
<Later mode="6" Description="Cards" image="c.png"/>)"));
    const QVariantMap cats = categories();
    ASSERT_EQ(cats.size(), 2);
    // Refused categories use up no number: Cards follows Books directly as 1.
    EXPECT_EQ(at(cats, "Product_Category1").value("Description"), "Cards");
    ASSERT_EQ(m_reader.errors().size(), 2);
    EXPECT_TRUE(m_reader.errors()[0].contains("Config/software_config.xml: line 5: element \"Broken\""))
        << m_reader.errors()[0].toStdString();
    EXPECT_TRUE(m_reader.errors()[0].contains("\"Description\" is missing"));
    EXPECT_TRUE(m_reader.errors()[1].contains("line 6: element \"Bad\": the attribute \"mode\" is missing"));
    // Two errors, but one alert for the whole read.
    ASSERT_EQ(m_sink->alerts.size(), 1u);
    EXPECT_EQ(m_sink->alerts[0].messageText, "Error");
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(m_sink->alerts[0].informativeText.rfind("Error: ", 0), 0u);
}

// Money is a plain decimal, one price per page-count tier: a decimal comma, which a comma
// list would split into two prices, refuses the category and names the line.
TEST_F(CatalogueReaderTest, MalformedMoneyRefusesTheCategoryAtItsLine)
{
    const std::string accessory = "<Accessories_Category><Index>1</Index><Description>Boxes</Description>"
                                  "<Accessories><Index>1</Index><Price>%</Price></Accessories></Accessories_Category>";
    const auto withPrice = [&](const std::string& price) {
        // A copy for each call, so the placeholder in accessory is still there for the next price.
        std::string text = accessory;
        return text.replace(text.find('%'), 1, price);
    };
    struct Case {
        std::string cover;
        const char* error;  // empty: read
    };
    // One amount is due for each entry of Page_Quantity: "20" with "29,90" gives 2 for 1, "20,40"
    // with "29.90" gives 1 for 2. Signs, exponents and letters are refused, and "7,5%" is split
    // first, so the message names "5%". Spaces around a list and a missing leading zero are
    // accepted, as is one tax amount for two quantities.
    const Case cases[] = {
        {"<Page_Quantity>20</Page_Quantity><Price>29,90</Price>", "element \"Price\": holds 2 amounts instead of 1"},
        {"<Page_Quantity>20,40</Page_Quantity><Price>29.90</Price>", "element \"Price\": holds 1 amounts instead of 2"},
        {"<Price>29.9O</Price>", "element \"Price\": \"29.9O\" is not a plain decimal amount"},
        {"<Price>-5</Price>", "\"-5\" is not a plain decimal amount"},
        {"<Page_Quantity>20</Page_Quantity><Per_Page_Price>1e3</Per_Page_Price>",
         "element \"Per_Page_Price\": \"1e3\" is not"},
        {"<Tax_Amount>7,5%</Tax_Amount>", "element \"Tax_Amount\": \"5%\" is not"},
        {withPrice("4,50"), "element \"Price\": holds 2 amounts instead of 1"},
        {withPrice("4.50"), ""},
        {"<Page_Quantity>20,40</Page_Quantity><Price> 29.90,39 </Price><Per_Page_Price>.5,0.45</Per_Page_Price>"
         "<Tax_Amount>19</Tax_Amount>",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        // Starts empty, so no category of the case before can satisfy the checks.
        m_holder = ConfigAlbumData();
        ASSERT_TRUE(read(book("1", c.cover) + "\n<Later mode=\"6\" Description=\"Cards\" image=\"c.png\"/>"));
        const QVariantMap cats = categories();
        // An empty text begins with the terminating zero, which marks the cases that must be read.
        if (!*c.error) {
            EXPECT_EQ(cats.size(), 2);
            EXPECT_TRUE(m_reader.errors().isEmpty());
            continue;
        }
        ASSERT_EQ(cats.size(), 1);
        // Cards gets number 0 because the book before it was refused.
        EXPECT_EQ(at(cats, "Product_Category0").value("Description"), "Cards");
        ASSERT_EQ(m_reader.errors().size(), 1);
        // The cover is on the book's third line, and 3 + 3 = 6.
        EXPECT_TRUE(m_reader.errors()[0].startsWith("Config/software_config.xml: line 6: ")) << m_reader.errors()[0].toStdString();
        EXPECT_TRUE(m_reader.errors()[0].contains(c.error)) << m_reader.errors()[0].toStdString();
    }
}

TEST_F(CatalogueReaderTest, AnUnreadableFileIsRefusedAndTheHolderKept)
{
    ASSERT_TRUE(read(book("1")));
    EXPECT_FALSE(m_reader.unarchiveSoftwareConfigText("<software_configuration><Lumio_Folianto>",
                                                      "Config/software_config.xml", m_holder));
    // The cut-off text is refused before the holder is touched, so the category of the first read
    // survives.
    EXPECT_EQ(categories().size(), 1);
    // The error list starts afresh with each read, which is why the checks below keep looking at
    // element 0.
    ASSERT_EQ(m_reader.errors().size(), 1);
    EXPECT_TRUE(m_reader.errors()[0].startsWith("Config/software_config.xml: "));
    EXPECT_EQ(m_sink->alerts.size(), 1u);

    EXPECT_FALSE(m_reader.unarchiveSoftwareConfigFile("/nonexistent/software_config.xml", m_holder));
    EXPECT_TRUE(m_reader.errors()[0].contains("/nonexistent/software_config.xml"));

    // Text that is not UTF-8 (here a sequence cut short at the end) is refused whole.
    EXPECT_FALSE(m_reader.unarchiveSoftwareConfigText(
        "<software_configuration>\n<Lumio_Folianto/>\n</software_configuration>\n\xC2", "cut.xml", m_holder));
    EXPECT_EQ(m_reader.errors()[0], "cut.xml: not valid UTF-8 at line 4");

    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    EXPECT_FALSE(m_reader.unarchiveSoftwareConfigText(deep, "deep.xml", m_holder));
    // The text is also unclosed, but the depth is what gets reported.
    EXPECT_TRUE(m_reader.errors()[0].contains("nested deeper"));

    // A file with a root but no family element is read as a catalogue without products.
    EXPECT_TRUE(m_reader.unarchiveSoftwareConfigText("<other/>", "other.xml", m_holder));
    // Unlike the refused texts, this one counts as read and therefore replaces the earlier
    // products with nothing.
    EXPECT_TRUE(categories().isEmpty());
    EXPECT_TRUE(m_holder.getConfigDictionary().isEmpty());
}

// Nesting hidden from a plain scan is refused before parsing, without a crash.
TEST_F(CatalogueReaderTest, HiddenDeepNestingIsRefused)
{
    for (const std::string& text : FOLHostileXmlTexts()) {
        EXPECT_FALSE(m_reader.unarchiveSoftwareConfigText(text, "deep.xml", m_holder));
        // Exactly one error for each text, although the same reader is used throughout.
        ASSERT_EQ(m_reader.errors().size(), 1);
        EXPECT_TRUE(m_reader.errors()[0].contains("nested deeper"));
    }
}
