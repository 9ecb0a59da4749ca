// Reads everything the bundled demo lab puts into the application folder with the
// suite's own readers, as the main program does at start-up.
#include "CAlbumConfigData.h"
#include "CatalogueRecordBuilder.h"
#include "ConfigAlbumData.h"
#include "FOLApplicationFolder.h"
#include "FOLErrorSink.h"
#include "FOLNumberText.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"
#include "NVX_ReadSysLib.h"
#include "PatcherXMLData.h"
#include "UnarchiveXmlFile.h"

#include <tinyxml.h>

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Keeps alerts in a list instead of showing them, so a test can assert that reading raised none.
class RecordingSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override { alerts.push_back(alert); }
    std::vector<FOLAlert> alerts;
};

// The configuration of a category whose description is given, built into records.
std::shared_ptr<CConfig> configOf(const QVariantMap& categories, const QVariantMap& configurations,
                                  const QString& category, int configIndex, std::shared_ptr<ProductCategory>& cat)
{
    // Both maps use the same category key, which is how a description found in the first leads to
    // the configurations in the second. cat is set as soon as a description matches, so it can be
    // filled although the result is null; without a match it keeps what it held. When the index is
    // not found, the search goes on to a later category of the same description.
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        if (it.value().toMap().value("Description") != category)
            continue;
        cat = getProductCategoryFromDic(it.value().toMap());
        const QVariantMap configs = configurations.value(it.key()).toMap();
        for (auto c = configs.begin(); c != configs.end(); ++c) {
            auto config = getConfigObjectFromDic(c.value().toMap());
            if (config->GetIndexConfig() == configIndex)
                return config;
        }
    }
    return nullptr;
}

} // namespace

TEST(DemoLab, CatalogueOffersItsProductsWithPricesAndGeometry)
{
    const fs::path app = FOL_TEST_APP_DIR;
    auto sink = std::make_shared<RecordingSink>();
    // The sink is installed outside the objects of this test, so it is taken out again right after
    // the read. The test's own shared pointer keeps the recorded alerts readable after that.
    FOLSetErrorSink(sink);
    ConfigAlbumData holder;
    UnarchiveXmlFile reader;
    ASSERT_TRUE(reader.unarchiveSoftwareConfigFile(app / "Config" / "software_config.xml", holder));
    FOLSetErrorSink(nullptr);
    EXPECT_TRUE(reader.errors().isEmpty()) << reader.errors().join("\n").toStdString();
    EXPECT_TRUE(sink->alerts.empty());

    // A QVariantMap iterates in the order of its keys, so the names expected below follow the
    // category keys and not the order in the file. New keys in the catalogue can reorder them.
    const QVariantMap categories = holder.getProductCatDictionary();
    QStringList names;
    for (const QVariant& c : categories)
        names << c.toMap().value("Description").toString();
    EXPECT_EQ(names, QStringList({"Photo Books", "Posters", "Calendars", "Cameo Photo Books", "Parent Albums",
                                  "Your own size"}));

    std::shared_ptr<ProductCategory> category;
    const auto square = configOf(categories, holder.getConfigDictionary(), "Photo Books", 1, category);
    ASSERT_NE(square, nullptr);
    ASSERT_EQ(square->getListCover().size(), 2u);
    ASSERT_EQ(square->getListPage().size(), 2u);

    // The wizard's choice: the soft cover, the 40-page tier.
    CAlbumConfigData chosen;
    // Cover index 1 means the second of the two covers asserted above, and tier index 1 further
    // down means 40 pages.
    chosen.SetConfigObj(square.get());
    chosen.SetIndexOfCoverType(1);
    chosen.setSelectedCover();
    chosen.setSelectedPage();
    chosen.SetIndexOfPageQty(1);
    chosen.setSelectedProductCat(category.get());
    chosen.SetNoOfPages(40);
    EXPECT_EQ(chosen.GetProductMode(), 1);
    EXPECT_EQ(CAlbumConfigData::GetProductModeFolderStr(chosen.GetProductMode()), "Photobook");
    EXPECT_EQ(chosen.GetProduct(), "Square Photo Book 30 x 30 cm");
    EXPECT_EQ(chosen.GetCoverType(), 2);
    EXPECT_EQ(chosen.GetPageDimension(), "300.00 x 300.00 mm");
    // The 40-page tier costs 32.95. Four more pages add 2.20, or 0.55 a page, which gives 35.15.
    // Ten pages are fewer than the minimum of 20 and still get a price, 19.95.
    EXPECT_EQ(chosen.GetProductPrice(40).toString(2), "32.95");
    EXPECT_EQ(chosen.GetProductPrice(44).toString(2), "35.15");
    EXPECT_EQ(chosen.GetProductPrice(10).toString(2), "19.95");
    EXPECT_NEAR(chosen.GetSpinewidth(50), 6.0f, 1e-4);
    // At 40 pages the cover is 605 wide, which is two pages of 300 and 5 more. The tolerance
    // allows for float arithmetic.
    EXPECT_NEAR(chosen.GetCoverWidth(40), 605.0f, 1e-4);
    EXPECT_FLOAT_EQ(chosen.GetBleedSize(), 3);
    EXPECT_EQ(chosen.GetMinNoOfPages(), 20);
    EXPECT_EQ(chosen.GetMaxNoOfPages(), 60);
    EXPECT_EQ(chosen.GetCurrency(), "EUR");
    EXPECT_EQ(chosen.GetTaxName(), "VAT");
    EXPECT_FALSE(chosen.isAccessoriesAvailable());
    // Catalogue margins of 0 stand for 0.1 cm: 12 pixels at 300 DPI.
    EXPECT_FLOAT_EQ(chosen.GetCameoLeftMargin(), 12);

    // The hard cover carries the accessories and the cover marks.
    chosen.SetIndexOfCoverType(0);
    // The cover is selected anew once its index has changed, as at the first choice, before
    // anything about it is asked.
    chosen.setSelectedCover();
    EXPECT_TRUE(chosen.isAccessoriesAvailable());
    const auto hard = chosen.getSelectedCoverObject();
    EXPECT_EQ(hard->getListAccessoriesCategory()[0]->getAccCatListofAccessories()[0]->getAccPrice().toString(2), "6.90");
    EXPECT_NE(hard->getDisplaySideOfAlignment(7), nullptr);
    EXPECT_EQ(hard->getDisplayRects().size(), 1u);

    const auto poster = configOf(categories, holder.getConfigDictionary(), "Posters", 3, category);
    ASSERT_NE(poster, nullptr);
    // The same record moves on to the poster. Configuration, cover, page and page count are set
    // again; the tier index and the category are not passed a second time.
    chosen.SetConfigObj(poster.get());
    chosen.SetIndexOfCoverType(0);
    chosen.setSelectedCover();
    chosen.setSelectedPage();
    chosen.SetNoOfPages(1);
    EXPECT_EQ(chosen.GetProductPrice(1).toString(2), "24.90");
    EXPECT_EQ(chosen.GetPageDPI(), 200);
    EXPECT_NE(configOf(categories, holder.getConfigDictionary(), "Calendars", 4, category), nullptr);
}

TEST(DemoLab, CameoCoverAndParentAlbumProducts)
{
    const fs::path app = FOL_TEST_APP_DIR;
    ConfigAlbumData holder;
    UnarchiveXmlFile reader;
    ASSERT_TRUE(reader.unarchiveSoftwareConfigFile(app / "Config" / "software_config.xml", holder));
    const QVariantMap categories = holder.getProductCatDictionary();
    const QVariantMap configurations = holder.getConfigDictionary();

    // The cameo photo book: a category with a display configuration (mode 4), one cover of
    // type 5 whose picture lies in its mode's folder and has two windows.
    std::shared_ptr<ProductCategory> category;
    const auto cameo = configOf(categories, configurations, "Cameo Photo Books", 5, category);
    ASSERT_NE(cameo, nullptr);
    CAlbumConfigData chosen;
    chosen.SetConfigObj(cameo.get());
    chosen.SetIndexOfCoverType(0);
    chosen.setSelectedCover();
    chosen.setSelectedPage();
    chosen.setSelectedProductCat(category.get());
    EXPECT_EQ(chosen.GetProductMode(), 4);
    EXPECT_EQ(chosen.GetCoverType(), 5);
    // The folder depends on the product mode, so the bare file name stored with the cover is
    // resolved below the images folder of mode 4.
    const fs::path images = app / "Config" / CAlbumConfigData::GetProductModeFolderStr(4).toStdString() / "images";
    const QImage picture(QString::fromStdString((images / chosen.GetCameoImage().toStdString()).string()));
    ASSERT_FALSE(picture.isNull()) << chosen.GetCameoImage().toStdString();
    // For a picture without an alpha channel qAlpha would give 255 at any pixel, so this is
    // settled before the pixels are looked at.
    ASSERT_TRUE(picture.hasAlphaChannel());
    // The windows are see-through, the cover around them is not.
    EXPECT_EQ(qAlpha(picture.pixel(300, 250)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(760, 600)), 0);
    // Column 620 lies between the two windows probed at 300 and 760. It has to be opaque, which
    // shows that the first window ends before it.
    EXPECT_EQ(qAlpha(picture.pixel(620, 250)), 255);
    EXPECT_EQ(qAlpha(picture.pixel(10, 10)), 255);
    EXPECT_FALSE(QImage(QString::fromStdString((images / "cover7.png").string())).isNull());

    // The parent albums: a mode-7 category whose configurations bind the square photo book
    // (configuration 1) with its hard cover (cover 1), and the demo photo book of the demo
    // album (configuration 7) with its soft cover (cover 9).
    const auto parent = configOf(categories, configurations, "Parent Albums", 6, category);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(category->getProdCatProductMode(), 7);
    QStringList bindings;
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        if (it.value().toMap().value("Description") != "Parent Albums")
            continue;
        // Each configuration contributes its album index, a slash and its cover index. The map
        // that toMap returns is itself what the loop runs over, so it lives until the loop ends.
        for (const QVariant& config : configurations.value(it.key()).toMap())
            bindings << config.toMap().value("Parent_album_index").toString() + "/" +
                            config.toMap().value("Parent_album_cover").toString();
    }
    // The order found follows the keys of the configurations, which does not matter here, so the
    // list is sorted before it is compared.
    bindings.sort();
    EXPECT_EQ(bindings, QStringList({"1/1", "7/9"}));
    EXPECT_EQ(parent->getListCover()[0]->getCoverType(), 1) << "the same cover type as the hard cover it binds";
    const auto demoBook = configOf(categories, configurations, "Photo Books", 7, category);
    ASSERT_NE(demoBook, nullptr);
    ASSERT_EQ(demoBook->getListCover().size(), 1u);
    // Cover 9 of configuration 7 is the target of the second binding above. Changing either index
    // in the catalogue means changing the binding as well.
    EXPECT_EQ(demoBook->getListCover()[0]->getIndex(), 9);
    EXPECT_EQ(demoBook->getListCover()[0]->getCoverType(), 2) << "no cover page";
    const fs::path parentImages = app / "Config" / CAlbumConfigData::GetProductModeFolderStr(7).toStdString() / "images";
    EXPECT_FALSE(QImage(QString::fromStdString((parentImages / "cover8.png").string())).isNull());
}

TEST(DemoLab, SettingsCustomisationAndLabConfiguration)
{
    const fs::path app = FOL_TEST_APP_DIR;
    TiXmlDocument settings;
    ASSERT_TRUE(FOLLoadXmlFile(settings, app / "Settings" / "Default_Settings.xml", false));
    const TiXmlElement* defaults = settings.FirstChildElement("defaultsettings");
    EXPECT_EQ(FOLIntValue(FOLUnarchiver::childText(defaults, "ExportDPI")), 300);
    EXPECT_EQ(FOLIntValue(FOLUnarchiver::childText(defaults, "MaxPageLimit")), 0);

    PatcherXMLData lab;
    // A result of 0 goes with a file that was read; the object then holds the lab values asked for
    // below.
    EXPECT_EQ(lab.getXmlData(app / "Resources" / "PatcherData.xml"), 0);
    EXPECT_EQ(lab.LabCode(), "1001");
    EXPECT_EQ(lab.getLabName(), "Folianto Demo Lab");
    EXPECT_EQ(lab.portNumber(), 21);

    // The lab configuration names the same lab.
    RSYS999(app / "Magnata.sys");
    // G590099 and G590199 take no argument and give what the RSYS999 call before them left behind,
    // so that call has to come first. Their UTF-16 strings are compared with the values from
    // PatcherData.xml, which ties the two files together: a new lab name or code in one needs the
    // same change in the other.
    EXPECT_EQ(QString::fromStdU16String(G590099()), lab.getLabName());
    EXPECT_EQ(QString::fromStdU16String(G590199()), lab.LabCode());
}
