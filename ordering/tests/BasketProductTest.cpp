/*
 * Checks how a chosen product and an album become a basket line, and how the prices on that line
 * are worked out. Product sets up the catalogue side and albumOf() the album side;
 * FOLBasketLineForAlbum() joins them, with FOLAlbumTierFor() tested separately for the price and
 * page split. The last two tests cover the amount for a changed quantity and the entry for a
 * chosen accessory. Expected money and sizes are texts with two decimals, except where FOLDecimal
 * values are compared.
 */
#include "FOLBasketProduct.h"

#include "CAccessories.h"
#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CCover.h"
#include "CRefImages.h"
#include "FOLOrderPrices.h"

#include <gtest/gtest.h>

namespace {

// A product of the given mode with one cover (tiers 20, 40 and 60 pages) and one page size.
struct Product {
    // With tiers false the cover has no page counts, prices, bleed or thickness, but keeps its
    // tax, currency and accessory category. The configuration is filled before chosen gets its
    // address, and cover type 0 is set before the selection calls, as it names the only cover in
    // the list.
    explicit Product(const char* mode, bool tiers = true)
    {
        auto cover = std::make_shared<CCover>();
        cover->setIndex("4");
        cover->setPageWidth("30");
        cover->setPageHeight("20.5");
        if (tiers) {
            cover->setPageQty({"20", "40", "60"});
            cover->setPrice({"10", "18", "25"});
            cover->setPagePrice({"0.5", "0.4", "0.35"});
            cover->setBleedSize({"2.96", "2.96", "2.96"});
            cover->setThickness({"0", "0", "0"});
        }
        cover->setTaxAmt({"19"});
        cover->setTaxName({"VAT"});
        cover->setCurrency("€");
        CRefImages images;
        images.setRefdescription("Linen");
        cover->setRefImages(&images);
        auto category = std::make_shared<CAccessoriesCategory>();
        category->setAccCatdescription("Bags");
        cover->setListAccessoriesCategory({category});
        auto page = std::make_shared<CPage>();
        page->setIndex("2");
        page->setPageWidth("30");
        page->setPageHeight("20");
        page->setUnit("1");
        page->setDPI("300");
        config.SetIndexConfig("7");
        config.SetDescription("Square book");
        config.setListCover({cover});
        config.setListPage({page});
        ProductCategory cat;
        cat.setProdCatProductMode(mode);
        cat.setProdCatDescription("Photo Books");
        chosen.setSelectedProductCat(&cat);
        chosen.SetConfigObj(&config);
        chosen.SetIndexOfCoverType(0);
        chosen.setSelectedCover();
        chosen.setSelectedPage();
        chosen.SetNoOfPages(20);
    }
    CConfig config;
    CAlbumConfigData chosen;
};

// The two page counts are separate so that a test can tell which one a field came from. The same
// goes for the size: the description says 30.00 x 20.00, while the album itself measures 297 x
// 210.
CAlbumManager albumOf(int projectPages, int activePages)
{
    CAlbumManager album;
    album.setProjPath("/home/anna/Albums");
    album.setProjName("Hochzeit");
    album.getProjectSettings().setNoOfPages(projectPages);
    for (int i = 0; i < activePages; ++i)
        album.setActiveAlbumPageAt(i, std::make_shared<CActiveAlbumPage>(), 0);
    album.setDescription("A4 Landscape 30.00 x 20.00 mm");
    album.setOriginalAlbumWidth(297);
    album.setOriginalAlbumHeight(210);
    album.setAlbumUnit(1);
    return album;
}

TEST(AlbumTier, PriceAndPagesFollowTheTiers)
{
    Product product("1");
    struct Case {
        int pages;
        FOLAlbumTier expected;
    };
    // The highest tier not above the page count gives the base price, and each further page costs
    // that tier's page price: 64 pages are 25 + 4 * 0.35 = 26.40, and 26 pages are 10 + 6 * 0.5 =
    // 13.
    const Case cases[] = {
        {60, {FOLDecimal::fromText("25"), 60, 0}},
        {64, {FOLDecimal::fromText("26.40"), 60, 4}},
        {40, {FOLDecimal::fromText("18"), 40, 0}},
        {26, {FOLDecimal::fromText("13"), 20, 6}},
        {20, {FOLDecimal::fromText("10"), 20, 0}},
        {12, {FOLDecimal::fromText("10"), 20, 0}},  // below every tier: the first tier, no negative pages
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        EXPECT_EQ(FOLAlbumTierFor(product.chosen, c.pages, false, 0), c.expected);
    }
    // With the flag true the cover's tiers are left aside: the last argument, 22, is the base page
    // count and the price stays at its default. 26 pages leave 4 additional ones; 20 pages leave
    // 0, not -2.
    EXPECT_EQ(FOLAlbumTierFor(product.chosen, 26, true, 22), (FOLAlbumTier{FOLDecimal(), 22, 4}));
    EXPECT_EQ(FOLAlbumTierFor(product.chosen, 20, true, 22), (FOLAlbumTier{FOLDecimal(), 22, 0}));
    // Without tiers there is no base to count from, so all 26 pages are additional.
    Product untiered("1", false);
    EXPECT_EQ(FOLAlbumTierFor(untiered.chosen, 26, false, 0), (FOLAlbumTier{FOLDecimal(), 0, 26}));
}

TEST(BasketLineForAlbum, ACatalogueProductTakesItsPricesAndSizes)
{
    Product product("1");
    const CAlbumManager album = albumOf(26, 13);
    FOLOrderPrices prices;
    prices.sproduct_id = "P7";
    // Differs from the calculated 13.00 on purpose: the line must carry this price in updPrice and
    // leave basePrice and amount as calculated.
    prices.supdprice = "14.00";
    const FOLBasketLine l = FOLBasketLineForAlbum(product.chosen, album, {"Mac_05032009_142307", "2", {"/p/1.xpg"}, false, {}, {}}, prices);
    EXPECT_EQ(l.entryName, "Mac_05032009_142307");
    EXPECT_EQ(l.name, "Hochzeit");
    EXPECT_EQ(l.path, album.get_LBM_FilePath());
    EXPECT_EQ(l.category, "Photo Books");
    EXPECT_EQ(l.product, "Square book");
    EXPECT_EQ(l.productMode, "1");
    EXPECT_EQ(l.productType, "Linen");
    EXPECT_EQ(l.configIndex, "7");
    EXPECT_EQ(l.coverIndex, "4");
    EXPECT_EQ(l.pageIndex, "2");
    EXPECT_EQ(l.tax, "19.00");
    EXPECT_EQ(l.taxName, "VAT");
    EXPECT_EQ(l.dpi, "300");
    // The project's 26 pages count here, not the 13 active ones; they split into the 20 of the
    // tier and 6 additional.
    EXPECT_EQ(l.totalPages, "26");
    EXPECT_EQ(l.pages, "20");
    EXPECT_EQ(l.additionalPages, "6");
    EXPECT_EQ(l.quantity, "2");
    EXPECT_EQ(l.coverHeight, "20.50");
    EXPECT_EQ(l.pageWidth, "30.00");
    // The cover's bleed of 2.96 comes out rounded to a whole number.
    EXPECT_EQ(l.bleed, "3");
    EXPECT_EQ(l.basePrice, "13.00");
    // Equal to basePrice although the quantity is 2, so a new line's amount is not yet multiplied.
    EXPECT_EQ(l.amount, "13.00");
    EXPECT_EQ(l.currency, "€");
    EXPECT_EQ(l.activePages, "13");
    EXPECT_EQ(l.pageFiles, QStringList{"/p/1.xpg"});
    EXPECT_EQ(l.productId, "P7");
    EXPECT_EQ(l.updPrice, "14.00");
    // Comes from the cover's "Bags" category, which is there even though no accessory has been
    // chosen.
    EXPECT_TRUE(l.accessoriesAvailable);
    EXPECT_TRUE(l.hasAccessoriesElement);
}

TEST(BasketLineForAlbum, AUserDefinedProductHasNoPricesIndexesOrAccessories)
{
    // The same tiers, indexes and accessory category as in the test above; only the mode differs,
    // so every zero below is due to the mode.
    Product product("5");
    const CAlbumManager album = albumOf(26, 22);
    const FOLBasketLine l = FOLBasketLineForAlbum(product.chosen, album, {"Mac_1", "1", {}, true, {}, {}}, {});
    EXPECT_EQ(l.productMode, "5");
    // The configuration's description and the album's are joined without a separator, and the
    // blank before the cut-off size stays.
    EXPECT_EQ(l.productType, "Square bookA4 Landscape ");  // the size text "30.00 x 20.00 mm" cut off
    for (const QString* zero : {&l.coverIndex, &l.pageIndex, &l.albumRepresentation, &l.additionalPages})
        EXPECT_EQ(*zero, "0");
    for (const QString* none : {&l.tax, &l.coverWidth, &l.coverHeight, &l.basePrice, &l.amount})
        EXPECT_EQ(*none, "0.00");
    EXPECT_EQ(l.dpi, "300");
    EXPECT_EQ(l.unit, "1");
    // Here the 22 active pages count, not the project's 26, and the page size below is the album's
    // own instead of the catalogue's 30 x 20.
    EXPECT_EQ(l.totalPages, "22");
    EXPECT_EQ(l.pageHeight, "210.00");
    EXPECT_EQ(l.pageWidth, "297.00");
    EXPECT_EQ(l.currency, "");
    EXPECT_FALSE(l.hasAccessoriesElement);
}

TEST(BasketLineAmount, BothQuantityButtonsCountTheAccessoriesAlike)
{
    FOLBasketLine l;
    l.basePrice = "20.00";
    // One copy costs 20.00 + 5.00 + 2.50 = 27.50, so two cost 55.00. The second text of each entry
    // is the accessory's index, not a count.
    l.accessories = {{"Bags(Blue)", "1", "5.00", "1", "5.00"}, {"Box(Oak)", "2", "2.50", "1", "2.50"}};
    l.accessoriesAvailable = true;
    EXPECT_EQ(FOLBasketLineAmount(l, 2), "55.00");
    EXPECT_EQ(FOLBasketLineAmount(l, 1), "27.50");
    // The entries stay in the list, but with the flag off they no longer count: 3 * 20.00 = 60.00.
    l.accessoriesAvailable = false;
    EXPECT_EQ(FOLBasketLineAmount(l, 3), "60.00");
}

TEST(ChosenAccessory, PerPageAccessoriesCountEveryPage)
{
    CAccessories perPage;
    perPage.setAccIndex("9");
    perPage.setAccDescription("Gold edge");
    perPage.setAccPrice("0.50");
    // With 0 the accessory is charged for each page: 26 * 0.50 = 13.00.
    perPage.setAccCoverWise(0);
    EXPECT_EQ(FOLChosenAccessory("Edges", perPage, "€", 26), (FOLBasketAccessory{"Edges(Gold edge)", "9", "€0.50", "26", "€13.00"}));
    // A copy that differs only in this flag: it is charged once, whatever the page count. The
    // currency sign is passed in and put before both price and total.
    CAccessories perAlbum = perPage;
    perAlbum.setAccCoverWise(1);
    EXPECT_EQ(FOLChosenAccessory("Edges", perAlbum, "$", 26), (FOLBasketAccessory{"Edges(Gold edge)", "9", "$0.50", "1", "$0.50"}));
}

} // namespace
