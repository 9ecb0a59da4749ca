/*
 * Checks what a chosen catalogue product answers about price, spine, bleed, tax and dimensions. A
 * test usually builds a configuration with one cover and one page size, lets a callback fill in
 * the cover's tier lists, makes the choice in a fixed order and then compares the answers. Tier
 * lists run in parallel, so many cases give them different lengths to show what happens when an
 * index has no entry. The choice holds its own copy of the cover, so later changes to the choice
 * leave the catalogue alone.
 */
#include "CAlbumConfigData.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A configuration with one cover and one page size; the cover gets the given tier lists.
std::shared_ptr<CConfig> product(std::function<void(CCover&)> fill)
{
    auto cover = std::make_shared<CCover>();
    cover->setUnit("2");
    cover->setDPI("300");
    cover->setPageWidth("30");
    cover->setPageHeight("20");
    // Runs after the defaults, so a test can replace them, as the cameo case does with the unit.
    fill(*cover);
    auto page = std::make_shared<CPage>();
    page->setPageWidth("30");
    page->setPageHeight("20");
    page->setUnit("2");
    auto config = std::make_shared<CConfig>();
    config->SetIndexConfig("7");
    config->SetDescription("Square book");
    config->setListCover({cover});
    config->setListPage({page});
    return config;
}

void choose(CAlbumConfigData& chosen, const CConfig& config, int tier, int pages)
{
    // The order counts. setSelectedCover takes no argument and relies on the configuration and
    // cover index set before it. The tier and the page count come last, once there is a selection.
    chosen.SetConfigObj(&config);
    chosen.SetIndexOfCoverType(0);
    chosen.setSelectedCover();
    chosen.setSelectedPage();
    chosen.SetIndexOfPageQty(tier);
    chosen.SetNoOfPages(pages);
}

} // namespace

TEST(ChosenProduct, TierPrices)
{
    const auto config = product([](CCover& c) {
        c.setPageQty({"20", "40"});
        c.setPrice({"10", "18"});
        c.setPagePrice({"0.5", "0.4"});
    });
    CAlbumConfigData chosen;
    choose(chosen, *config, 0, 20);
    // The page count picks the tier, not the tier chosen above. 26 pages cost the 20-page price
    // plus six extra pages: 10 + 6 * 0.5 = 13. 45 pages start from the second tier: 18 + 5 * 0.4 =
    // 20. Fewer pages than the smallest tier still cost its full price.
    const std::pair<int, const char*> prices[] = {{10, "10.00"}, {20, "10.00"}, {26, "13.00"}, {40, "18.00"}, {45, "20.00"}};
    for (const auto& [pages, price] : prices)
        EXPECT_EQ(chosen.GetProductPrice(pages).toString(2), price) << pages;
    EXPECT_EQ(chosen.GetMinNoOfPages(), 20);
    EXPECT_EQ(chosen.GetMaxNoOfPages(), 40);
}

TEST(ChosenProduct, ShortListsGiveNeutralValuesNotStrayReads)
{
    const auto config = product([](CCover& c) {
        c.setPageQty({"20", "40"});
        c.setPrice({"10"});  // no price for the second tier
    });
    CAlbumConfigData chosen;
    // Tier 5 lies beyond both lists, so the answers below must not index with it unchecked.
    choose(chosen, *config, 5, 20);
    // 45 pages belong to the 40-page tier, which has no price. The result is zero, not the price
    // of the tier before.
    EXPECT_EQ(chosen.GetProductPrice(45).toString(2), "0.00");
    EXPECT_EQ(chosen.GetProductPrice(25).toString(2), "10.00");  // no per-page price: none added
    EXPECT_EQ(chosen.GetSpinewidth(30), 0);
    EXPECT_EQ(chosen.GetBleedSize(), 0);
    EXPECT_EQ(chosen.GetTaxAmount().units(), 0);
    EXPECT_EQ(chosen.GetTaxName(), "");

    const auto empty = product([](CCover&) {});
    choose(chosen, *empty, 0, 0);
    EXPECT_EQ(chosen.GetProductPrice(12).units(), 0);
}

TEST(ChosenProduct, SpineWidths)
{
    struct Case {
        const char* name;
        QStringList tiers, thickness, perPage;
        int tier, configured, pages;
        float spine;
    };
    // The spine is the tier's thickness plus the difference to the configured pages times the
    // thickness per page: 0.5 + (30 - 20) * 0.01 = 0.6. A page count of 0 stands for the
    // configured count. 200 configured pages and 1 actual page would give 0.5 - 1.99, which is
    // raised to 0. In the last two cases, with two tiers, a single thickness is used unchanged.
    const Case cases[] = {
        {"configured count", {"20"}, {"0.5"}, {"0.01"}, 0, 20, 0, 0.5f},
        {"more pages", {"20"}, {"0.5"}, {"0.01"}, 0, 20, 30, 0.6f},
        {"fewer pages", {"20"}, {"0.5"}, {"0.01"}, 0, 20, 10, 0.4f},
        {"never below zero", {"20"}, {"0.5"}, {"0.01"}, 0, 200, 1, 0.0f},
        {"tier beyond the lists", {"20", "40"}, {"0.5"}, {"0.01", "0.02"}, 3, 20, 0, 0.5f},
        {"one thickness", {"20", "40"}, {"0.8"}, {"0.01"}, 0, 20, 60, 0.8f},
        {"two thicknesses", {"20", "40"}, {"0.8", "1.2"}, {"0.01"}, 0, 20, 60, 0.0f},
    };
    for (const auto& c : cases) {
        const auto config = product([&c](CCover& cover) {
            cover.setPageQty(c.tiers);
            cover.setThickness(c.thickness);
            cover.setPageThickness(c.perPage);
        });
        CAlbumConfigData chosen;
        choose(chosen, *config, c.tier, c.configured);
        EXPECT_NEAR(chosen.GetSpinewidth(c.pages), c.spine, 1e-5) << c.name;
        // The cover is as wide as its base width of 30 plus the spine, so this follows the spine
        // in each case.
        EXPECT_NEAR(chosen.GetCoverWidth(c.pages), 30 + c.spine, 1e-4) << c.name;
    }
}

TEST(ChosenProduct, BleedTaxAndDimensions)
{
    const auto config = product([](CCover& c) {
        c.setPageQty({"20", "40", "60"});
        c.setBleedSize({"3", "4"});
        c.setTaxName({"VAT", "Eco"});
        c.setTaxAmt({"19", "2"});
    });
    CAlbumConfigData chosen;
    choose(chosen, *config, 1, 20);
    // Tier 1 has its own bleed entry, the second one.
    EXPECT_FLOAT_EQ(chosen.GetBleedSize(), 4);
    chosen.SetIndexOfPageQty(2);
    EXPECT_FLOAT_EQ(chosen.GetBleedSize(), 3);  // beyond the list: the first entry
    // Name and amount come from the first tax entry although tier 2 is selected; tiers do not
    // select taxes.
    EXPECT_EQ(chosen.GetTaxName(), "VAT");
    EXPECT_EQ(chosen.GetTaxAmount().toString(2), "19.00");
    EXPECT_EQ(chosen.GetCoverDimension(), "30.00 x 20.00 mm");
    EXPECT_EQ(chosen.GetPageDimension(), "30.00 x 20.00 mm");
    EXPECT_EQ(chosen.getConfigIndex(), 7);
    EXPECT_EQ(chosen.GetProduct(), "Square book");
}

TEST(ChosenProduct, NeutralValuesWithoutAChoice)
{
    CAlbumConfigData chosen;
    EXPECT_EQ(chosen.GetProductMode(), -1);
    EXPECT_EQ(chosen.GetCoverType(), 0);
    EXPECT_EQ(chosen.getConfigIndex(), -1);
    EXPECT_EQ(chosen.GetProductCategory(), "");
    EXPECT_TRUE(chosen.GetProduct().isNull());
    EXPECT_TRUE(chosen.GetCoverDimension().isNull());
    EXPECT_EQ(chosen.GetIndexOfPageQty(), 0);
    EXPECT_EQ(chosen.getSelectedCoverObject(), nullptr);
    // Selecting no category differs from never having selected: the mode goes from -1 to 0.
    chosen.setSelectedProductCat(nullptr);
    EXPECT_EQ(chosen.GetProductMode(), 0);

    // A cover without a configuration is not a selection.
    CCover cover;
    cover.setCoverType("5");
    chosen.setSelectedCoverObj(&cover);
    EXPECT_EQ(chosen.GetCoverType(), 0);
}

TEST(ChosenProduct, SelectionIsACopyAndReplacingTheConfigurationKeepsIt)
{
    const auto config = product([](CCover& c) { c.setPageQty({"20", "40"}); });
    CAlbumConfigData chosen;
    chosen.SetConfigObj(config.get());
    // Nobody called setSelectedCover before; asking for the cover makes the selection from the
    // current configuration.
    const auto cover = chosen.getSelectedCoverObject();  // selects lazily
    ASSERT_NE(cover, nullptr);
    EXPECT_NE(cover, config->getListCover()[0]);
    // The tier index is written to the selected copy, which is why the catalogue's cover still
    // reads 0.
    chosen.SetIndexOfPageQty(1);
    EXPECT_EQ(config->getListCover()[0]->getIndexOfPgQty(), 0);  // the catalogue's cover is untouched

    const auto other = product([](CCover& c) { c.setCoverType("3"); });
    // A new configuration does not drop the selection: the same cover object and its tier 1 remain
    // until a cover is selected again.
    chosen.SetConfigObj(other.get());
    EXPECT_EQ(chosen.getSelectedCoverObject(), cover);
    EXPECT_EQ(chosen.GetIndexOfPageQty(), 1);
}

TEST(ChosenProduct, FolderNamesAndCameoPlacement)
{
    // A mode without a folder of its own, such as -1, falls back to the photobook folder.
    const std::pair<int, const char*> folders[] = {{2, "Photo Print"}, {3, "Calender"}, {4, "Photobook"},
                                                   {5, "User Defined"}, {6, "Greetings"}, {7, "Parent_Album"},
                                                   {8, "Print Media"}, {-1, "Photobook"}};
    for (const auto& [mode, folder] : folders)
        EXPECT_EQ(CAlbumConfigData::GetProductModeFolderStr(mode), folder) << mode;

    const auto config = product([](CCover& c) {
        c.setUnit("1");
        c.setLeftPoint(2);
        c.setActWidth(10);
    });
    CAlbumConfigData chosen;
    choose(chosen, *config, 0, 0);
    // With unit 1 the cover's lengths are multiplied by its 300 DPI: 2 gives 600 and a width of 10
    // gives 3000. A point that was not set stays 0.
    EXPECT_EQ(chosen.GetLeftPoint(), 600);
    EXPECT_EQ(chosen.GetActualCoverWidth(), 3000);
    EXPECT_EQ(chosen.GetTopPoint(), 0);
}
