/*
 * Checks that a chosen album product survives being written to the ConfigData element of an album
 * document and read back. chooseProduct fills a CAlbumConfigData, written turns it into XML text,
 * configData parses that text, and FOLUnarchiver fills a second record that the tests compare
 * value by value. Further tests cover a fill without a stored solid colour, representation 0, the
 * backup records and the display lists on their own. The XML document has to outlive the element
 * found in it, since TinyXML nodes belong to their document.
 */
#include "CAlbumConfigData.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds one display side whose solid fill colour differs from its gradient colour, so a reader
// that mixes up the two is noticed. The outline is optional because the two kinds of file differ
// there: the album round trip expects it back, the page list test expects none.
std::shared_ptr<CDisplaySides> side(const char* alignment, bool withOutline)
{
    auto s = std::make_shared<CDisplaySides>();
    s->setDispSidesUnit("2");
    s->setDispSidesWidth("4.25");
    s->setDispSidesAlignment(alignment);
    s->setDispSidesTooltip("Safe area");
    CConfigFillPattern fill;
    fill.setFillPatternType("1");
    fill.setFillPattGradFirst(QColor::fromRgbF(1, 0, 0, 0.5f));
    fill.setFillPattSolid(QColor::fromRgbF(0, 0, 1, 1));
    s->setfillPattern(&fill);
    if (withOutline) {
        COutline outline;
        outline.setOutlineType("3");
        outline.setOutlineThickness("2");
        outline.setOutlinecolor(QColor::fromRgbF(0, 1, 0, 1));
        s->setOutline(&outline);
    }
    return s;
}

std::shared_ptr<CDisplayRect> rect(float x)
{
    // Rectangles differ in x alone, so a test can tell from the origin which entry of a list it
    // holds and thereby check the order too.
    auto r = std::make_shared<CDisplayRect>();
    r->SetRect(FOLMakeRect(x, -20, 300, 200));
    r->setPrint(1);
    CConfigFillPattern fill;
    fill.setFillPattGradFirst(QColor::fromRgbF(0, 0.5f, 1, 1));
    fill.setFillPattSolid(QColor::fromRgbF(1, 1, 0, 1));
    r->setfillPattern(&fill);
    return r;
}

// A chosen product with every kind of value the album file stores.
void chooseProduct(CAlbumConfigData& chosen, int representation)
{
    auto page = std::make_shared<CPage>();
    page->setIndex("3");
    page->setPageWidth("300");
    page->setPageHeight("210.5");
    page->setUnit("2");
    page->setDPI("300");
    page->setDisplaySides({side("15", true)});
    page->setDisplayRects({rect(-150), rect(10)});

    auto cover = std::make_shared<CCover>();
    cover->setIndex("4");
    cover->setPageWidth("606");
    cover->setPageQty({"20", "40", "60"});
    cover->setPrice({"29.95", "44.95", "59.95"});
    cover->setTaxName({"VAT 7,5%"});
    cover->setTaxAmt({" 7.5"});
    cover->setCurrency("€");
    cover->setWeightUnit("g");
    cover->setPagePrice({"0.75", "0.70", "0.65"});
    cover->setLeftMargin("12.345");
    cover->setIndexOfPgQty(2);
    CRefImages images;
    images.setRefdescription("Hard cover");
    cover->setRefImages(&images);
    auto accessory = std::make_shared<CAccessories>();
    accessory->setAccIndex("1");
    accessory->setAccDescription("Gift box");
    accessory->setAccPrice("6.90");
    accessory->setAccCoverWise(0);
    auto category = std::make_shared<CAccessoriesCategory>();
    category->setAccCatIndex("5");
    category->setAccCatdescription("Packaging");
    category->setAccCatListofAccessories({accessory});
    cover->setListAccessoriesCategory({category});

    CConfig config;
    config.SetIndexConfig("2");
    config.SetDescription("Quadratisches Fotobuch – Größe L");
    config.SetAlbumReprestation(QString::number(representation));
    config.setListCover({cover});
    config.setListPage({page});
    ProductCategory productCategory;
    productCategory.setProdCatProductMode("1");
    productCategory.setProdCatDescription("Fotobücher");

    // Selection goes by index into the configuration's lists, so the configuration and the cover
    // index are set before the selecting calls; index 0 picks the one cover built above. The
    // locals end with this function while the caller goes on using chosen, so chosen cannot depend
    // on the pointers passed here.
    chosen.SetConfigObj(&config);
    chosen.SetIndexOfCoverType(0);
    chosen.setSelectedCover();
    chosen.setSelectedPage();
    // Tier 2 is the third entry of the lists above: 60 pages, a price of 59.95 and 0.65 for a
    // further page. The page count of 60 set below agrees with it.
    chosen.SetIndexOfPageQty(2);
    chosen.setSelectedProductCat(&productCategory);
    chosen.SetNoOfPages(60);
}

// Writes the product into a ConfigData element, prints the document and parses it again.
std::string written(CAlbumConfigData& chosen)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    // LinkEndChild hands the new node over to the document, which deletes it later; the pointer
    // kept here is borrowed.
    TiXmlElement* album = document.LinkEndChild(new TiXmlElement("Album"))->ToElement();
    // The 2 is the number of decimals written: a height of 210.5 is printed as 210.50, and a left
    // margin of 12.345 comes back as 12.35.
    FOLArchiver(2).addConfigData(FOLArchiver::addElement(album, "ConfigData"), chosen);
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

// Gives null when the text has no root or no ConfigData, which the reader accepts as "nothing
// stored". The last argument false keeps white space as it stands; the tax amount with its leading
// blank needs that. A failed parse is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
const TiXmlElement* configData(TiXmlDocument& document, const std::string& xml)
{
    EXPECT_TRUE(FOLParseXmlText(document, xml, "album.xlb", false));
    return document.RootElement() ? document.RootElement()->FirstChildElement("ConfigData") : nullptr;
}

} // namespace

TEST(ConfigData, RoundTripKeepsTheChosenProduct)
{
    CAlbumConfigData chosen;
    chooseProduct(chosen, 1);
    const std::string xml = written(chosen);
    EXPECT_NE(xml.find("<Price>29.95,44.95,59.95</Price>"), std::string::npos);
    EXPECT_NE(xml.find("<Height>210.50</Height>"), std::string::npos);

    TiXmlDocument document;
    CAlbumConfigData read;
    FOLUnarchiver().setConfigData(configData(document, xml), read);
    EXPECT_EQ(read.GetProductMode(), 1);
    EXPECT_EQ(read.GetProductCategory(), "Fotobücher");
    EXPECT_EQ(read.GetProduct(), "Quadratisches Fotobuch – Größe L");
    EXPECT_EQ(read.getConfigIndex(), 2);
    EXPECT_EQ(read.GetNoOfPages(), 60);
    EXPECT_EQ(read.GetIndexOfPageQty(), 2);
    // 62 pages are the 60-page tier and two pages more: 59.95 + 2 x 0.65 = 61.25.
    EXPECT_EQ(read.GetProductPrice(62).toString(2), "61.25");
    EXPECT_EQ(read.GetCurrency(), "€");
    EXPECT_FLOAT_EQ(read.GetCameoLeftMargin(), 12.35f);
    EXPECT_FLOAT_EQ(read.GetPageHeight(), 210.5f);

    const auto cover = read.getSelectedCoverObject();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getTaxName(), QStringList({"VAT 7,5%"}));  // the comma inside survives
    EXPECT_EQ(cover->getTaxAmt(), QStringList({" 7.5"}));       // blanks stay part of entries
    EXPECT_EQ(cover->getWeightUnit(), "g");
    EXPECT_EQ(cover->getRefImages()->getRefdescription(), "Hard cover");
    ASSERT_EQ(cover->getListAccessoriesCategory().size(), 1u);
    const auto& category = *cover->getListAccessoriesCategory()[0];
    EXPECT_EQ(category.getAccCatIndex(), 5);
    ASSERT_EQ(category.getAccCatListofAccessories().size(), 1u);
    EXPECT_EQ(category.getAccCatListofAccessories()[0]->getAccPrice().toString(2), "6.90");
    EXPECT_EQ(category.getAccCatListofAccessories()[0]->getISCoverWise(), 0);

    const auto page = read.getSelectedPageObject();
    ASSERT_EQ(page->getDisplayRects().size(), 2u);
    // Entry 1 is the rectangle built with x = 10, so the order of the list is checked along with
    // the values.
    EXPECT_EQ(page->getDisplayRects()[1]->getRect(), FOLMakeRect(10, -20, 300, 200));
    // The solid colour of a rectangle's fill survives although it differs from Color1.
    EXPECT_EQ(page->getDisplayRects()[0]->getfillPattern()->getFillPattSolid(), QColor::fromRgbF(1, 1, 0, 1));
    ASSERT_EQ(page->getDisplaySides().size(), 1u);
    const CDisplaySides& s = *page->getDisplaySides()[0];
    EXPECT_FLOAT_EQ(s.getDispSidesWidth(), 4.25f);
    EXPECT_EQ(s.getDispSidesAlignment(), 15);
    ASSERT_NE(s.getOutlin(), nullptr);
    EXPECT_EQ(s.getOutlin()->getOutlineType(), 3);
    EXPECT_EQ(s.getOutlin()->getOutlinecolor(), QColor::fromRgbF(0, 1, 0, 1));
}

TEST(ConfigData, OlderFilesTakeTheSolidColourFromColor1)
{
    TiXmlDocument document;
    const TiXmlElement* data = configData(document, R"(<Album><ConfigData><SelectedConfig><AlbumRep>1</AlbumRep></SelectedConfig>
        <SelectedPage><DisplayRectangle><FillPattern><Color1><Alpha>1</Alpha><Red>1</Red></Color1></FillPattern></DisplayRectangle>
        </SelectedPage></ConfigData></Album>)");
    // The fill in this text holds Color1 and no solid colour, and Color1 itself has no green or
    // blue. The expected solid colour is therefore plain red: taken over from Color1, with the
    // absent parts counted as 0.
    CAlbumConfigData read;
    FOLUnarchiver().setConfigData(data, read);
    EXPECT_EQ(read.getSelectedPageObject()->getDisplayRects()[0]->getfillPattern()->getFillPattSolid(),
              QColor::fromRgbF(1, 0, 0, 1));
}

TEST(ConfigData, RepresentationZeroStoresNoPageOrCover)
{
    CAlbumConfigData chosen;
    chooseProduct(chosen, 0);
    const std::string xml = written(chosen);
    // The product in memory does have a page and a cover; representation 0 alone keeps the two
    // elements out of the text.
    EXPECT_EQ(xml.find("SelectedPage"), std::string::npos);
    EXPECT_EQ(xml.find("SelectedProductType"), std::string::npos);

    TiXmlDocument document;
    CAlbumConfigData read;
    FOLUnarchiver().setConfigData(configData(document, xml), read);
    // The reader still supplies a cover and a page, here with an empty quantity list and a DPI of
    // 0, so a caller finds objects instead of null pointers. The page count belongs to neither and
    // comes back as 60.
    ASSERT_NE(read.getSelectedCoverObject(), nullptr);
    EXPECT_TRUE(read.getSelectedCoverObject()->getPageQty().isEmpty());
    EXPECT_EQ(read.getSelectedPageObject()->getDPI(), 0);
    EXPECT_EQ(read.GetNoOfPages(), 60);

    // No ConfigData at all: fresh records, the page count left alone.
    FOLUnarchiver().setConfigData(nullptr, read);
    EXPECT_EQ(read.GetProductMode(), 0);
    EXPECT_EQ(read.GetNoOfPages(), 60);
}

TEST(ConfigData, ParentAlbumModeFillsTheBackupRecords)
{
    CAlbumConfigData chosen;
    chooseProduct(chosen, 1);
    const std::string xml = written(chosen);
    CAlbumConfigData target;
    // A count unlike the stored one, so that the 60 expected at the end must come from the file.
    // The page count is overwritten in the target even though the other values go to the backup
    // records.
    target.SetNoOfPages(5);
    TiXmlDocument document;
    FOLUnarchiver().setBackUpConfigData(configData(document, xml), target);
    EXPECT_EQ(target.getSelectedConfigObj(), nullptr);
    EXPECT_EQ(target.getSelectedProductCat(), nullptr);
    ASSERT_NE(target.getBackUpConfigObj(), nullptr);
    EXPECT_EQ(target.getBackUpConfigObj()->GetIndexConfig(), 2);
    EXPECT_EQ(target.getBackupCoverObject()->getIndexOfPgQty(), 2);
    EXPECT_EQ(target.getBackupProductCat()->getProdCatDescription(), "Fotobücher");
    EXPECT_EQ(target.GetNoOfPages(), 60);
}

TEST(ConfigData, DisplayListsOfPageFilesAndSiblingsByName)
{
    FOLArchiver writer(6);
    TiXmlElement document("Document");
    writer.addDisplaySides(FOLArchiver::addElement(&document, "DisplaySide"), *side("16", true));
    writer.addDisplayRects(FOLArchiver::addElement(&document, "DisplayRectangle"), *rect(1));
    writer.addDisplayRects(FOLArchiver::addElement(&document, "DisplayRectangle"), *rect(2));
    FOLArchiver::addText(&document, "Trailer", "not a rectangle");

    FOLUnarchiver reader;
    // The list starts out with a side of alignment 1. One entry of alignment 16 afterwards shows
    // that loading replaces the contents instead of adding to them.
    CDisplaySidesList sides{side("1", false)};
    reader.loadDispSidesTo(sides, document.FirstChildElement("DisplaySide"));
    ASSERT_EQ(sides.size(), 1u);
    EXPECT_EQ(sides[0]->getDispSidesAlignment(), 16);
    EXPECT_EQ(sides[0]->getOutlin(), nullptr);  // page files do not restore outlines

    CDisplayRectList rects;
    reader.loadDispRectsTo(rects, document.FirstChildElement("DisplayRectangle"));
    ASSERT_EQ(rects.size(), 2u);  // the element after the run is not taken as one
    EXPECT_EQ(rects[1]->getRect().origin.x, 2);
    EXPECT_EQ(rects[1]->getetPrint(), 1);
}
