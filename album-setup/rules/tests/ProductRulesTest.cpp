/*
 * Checks the rules by which products are offered and priced: which categories and configurations
 * are listed, how their buttons are laid out, how many pages are allowed and what the price text
 * says. Small helpers build catalogue entries as maps of text values, so most tests need no files.
 * The page limit switch is read from a temporary settings file, and the price texts need the
 * application folder and its string table to be set first.
 */
#include "FOLApplicationFolder.h"
#include "FOLProductRules.h"
#include "FOLStringTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A null description leaves the key out altogether, which is how a test makes an entry without
// one.
QVariantMap category(const QString& description, const QString& mode)
{
    QVariantMap entry{{"mode", mode}, {"image", "x.png"}};
    if (!description.isNull())
        entry.insert("Description", description);
    return entry;
}

// The parent numbers are stored as text, so the rules under test have to convert them.
QVariantMap config(int parentIndex, int parentCover)
{
    return {{"Description", "c"}, {"Parent_album_index", QString::number(parentIndex)},
            {"Parent_album_cover", QString::number(parentCover)}};
}

// Joins title and tag, as in "Books@0", so that one comparison covers order, title and tag.
QStringList titles(const std::vector<FOLListedCategory>& listed)
{
    QStringList out;
    for (const auto& c : listed)
        out << QStringLiteral("%1@%2").arg(c.title).arg(c.tag);
    return out;
}

} // namespace

TEST(ProductRules, CategoriesAreFilteredByParentAlbumMode)
{
    const QVariantMap products{{"Product_Category0", category("Books", "1")},
                               {"Product_Category1", category(QString(), "1")},  // no description
                               {"Product_Category2", category("Parent", "7")},
                               {"Product_Category3", category("Own size", "5")},
                               {"Product_Category4", category("Binder", " 7")}};
    // The tag is the number in the category's key and not the row: "Own size" is listed second but
    // keeps 3, because the entry without a description is left out.
    EXPECT_EQ(titles(FOLListedCategories(products, false)), QStringList({"Books@0", "Own size@3"}));
    // Only mode 7 is listed for a parent album. " 7" counts too, so the space before the number
    // has to be ignored.
    EXPECT_EQ(titles(FOLListedCategories(products, true)), QStringList({"Parent@2", "Binder@4"}));
    ASSERT_TRUE(FOLFindCategory(products, "Own size"));
    EXPECT_EQ(FOLFindCategory(products, "Own size")->mode, 5);
    EXPECT_FALSE(FOLFindCategory(products, "Posters"));
}

TEST(ProductRules, ConfigurationsOfferedByMode)
{
    const QVariantMap configs{{"Config0", config(1, 1)}, {"Config1", config(2, 1)}, {"Config3", config(1, 1)},
                              {"Config2", config(1, 2)}};
    // The map sorts its keys, so the names come out in order although Config3 was put in before
    // Config2. Mode 1 does not look at the parent numbers.
    EXPECT_EQ(FOLOfferedConfigs(configs, 1), QStringList({"Config0", "Config1", "Config2", "Config3"}));
    EXPECT_EQ(FOLOfferedConfigs(configs, 5), QStringList());
    // Mode 7 wants both numbers to match: Config1 fails on the index and Config2 on the cover.
    EXPECT_EQ(FOLOfferedConfigs(configs, 7, 1, 1), QStringList({"Config0", "Config3"}));
    EXPECT_EQ(FOLOfferedConfigs(configs, 7, 1, 2), QStringList({"Config2"}));
}

TEST(ProductRules, ConfigurationButtonGeometry)
{
    struct Case {
        int n;
        double listHeight, buttonHeight, buttonWidth;
    };
    // For a list 300 high and 250 wide, a button is 30 high in every row. From ten on the width is
    // three quarters, 187.5 cut to 187, and 15 configurations need 15 x 30 = 450.
    const Case cases[] = {
        {3, 300, 30, 250},    // fewer than ten: a tenth of the list, as wide as it
        {9, 300, 30, 250},
        {10, 300, 30, 187},   // ten: the list keeps its height, buttons 187 wide
        {11, 330, 30, 187},   // eleven and more: a tenth more per configuration
        {15, 450, 30, 187},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const FOLButtonLayout layout = FOLConfigButtonLayout(300, 250, c.n);
        EXPECT_DOUBLE_EQ(layout.listHeight, c.listHeight);
        ASSERT_EQ(int(layout.buttons.size()), c.n);
        EXPECT_DOUBLE_EQ(layout.buttons.front().top(), 0);  // the first at the top
        for (int k = 0; k < c.n; ++k) {
            EXPECT_DOUBLE_EQ(layout.buttons[k].height(), c.buttonHeight);
            EXPECT_DOUBLE_EQ(layout.buttons[k].width(), c.buttonWidth);
            // Each button starts where the one before ends, without gap or overlap.
            if (k > 0)
                EXPECT_DOUBLE_EQ(layout.buttons[k].top(), layout.buttons[k - 1].bottom());
        }
        // The small allowance covers rounding in the sums of fractions.
        EXPECT_LE(layout.buttons.back().bottom(), layout.listHeight + 1e-9);
    }
}

TEST(ProductRules, PageLimit)
{
    struct Case {
        bool userDefined;
        int mode;
        QStringList quantities;
        bool maxSwitch;
        int limit;
    };
    // The rows show which rule wins. A user-defined product gets 150 whatever its quantities, mode
    // 6 gets 0, and a last quantity of 0 gives 0 even with the switch on. Otherwise the switch
    // gives 500, and without it the last quantity is the limit.
    const Case cases[] = {
        {true, 1, {"20", "40"}, true, 150},
        {false, 6, {"20", "40"}, true, 0},
        {false, 1, {"20", "0"}, true, 0},
        {false, 1, {}, false, 0},
        {false, 1, {"20", "40", "60"}, false, 60},
        {false, 1, {"20", "40", "60"}, true, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FOLPageLimit(c.userDefined, c.mode, c.quantities, c.maxSwitch), c.limit) << c.quantities.join(",").toStdString();
}

TEST(ProductRules, MaxPageLimitIsASwitchReadFromTheDefaultSettings)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Settings");
    // Each call replaces the whole file, so no setting is left from the step before. A failed
    // assertion in here leaves only the lambda.
    const auto write = [&](const QByteArray& xml) {
        QFile f(dir.path() + "/Settings/Default_Settings.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
    };
    EXPECT_FALSE(FOLMaxPageLimitOn(dir.path().toStdString()));  // no file
    write("<defaultsettings><MaxPageLimit>1</MaxPageLimit></defaultsettings>");
    EXPECT_TRUE(FOLMaxPageLimitOn(dir.path().toStdString()));
    write("<defaultsettings><MaxPageLimit>0</MaxPageLimit></defaultsettings>");
    EXPECT_FALSE(FOLMaxPageLimitOn(dir.path().toStdString()));
    write("<defaultsettings><ExportDPI>300</ExportDPI></defaultsettings>");
    EXPECT_FALSE(FOLMaxPageLimitOn(dir.path().toStdString()));
    write("<defaultsettings><MaxPageLimit>");  // damaged
    // A file that cannot be parsed counts as switched off, just like a missing file or a missing
    // element.
    EXPECT_FALSE(FOLMaxPageLimitOn(dir.path().toStdString()));
}

TEST(ProductRules, PriceTexts)
{
    // The words around the tax name come from the string table, so the folder has to be set before
    // the table is reset and used.
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    FOLStringTable::resetShared();
    struct Case {
        const char* lab;
        bool behind;
        double price, tax;
        const char* text;
    };
    // For ids that begin with 0007 the tax is added, 10.00 x 1.19 = 11.90, and the text says
    // inclusive. For 0012 the price stays and the text says exclusive. With no tax the note is
    // left out.
    const Case cases[] = {
        {"0007", false, 10.00, 0, "EUR10.00"},
        {"0007", true, 10.00, 0, "10.00EUR"},
        {"0007", false, 10.00, 19, "EUR11.90 (Inclusive of VAT)"},
        {"00071234", true, 10.00, 19, "11.90EUR (Inclusive of VAT)"},
        {"0012", false, 10.00, 19, "EUR10.00 (Exclusive of VAT)"},
        {"0012", true, 10.00, 19, "10.00EUR (Exclusive of VAT)"},
        {"0012", true, 24.5, 0, "24.50EUR"},
    };
    for (const Case& c : cases) {
        FOLPriceInputs in;
        in.price = c.price;
        in.tax = c.tax;
        in.currency = "EUR";
        in.taxName = "VAT";
        in.labId = c.lab;
        in.currencyBehind = c.behind;
        EXPECT_EQ(FOLPriceText(in), QString(c.text));
    }
}

TEST(ProductRules, ParentAlbumPrice)
{
    const QStringList q{"20", "40", "60"}, price{"30", "50", "70"}, perPage{"1.5", "1", "0.5"};
    struct Case {
        int N;
        std::optional<double> price;
    };
    // The highest quantity not above N sets the base price, and each page beyond it costs that
    // tier's page price. For N = 45 that is quantity 40: 50 + 5 x 1 = 55. Below the first quantity
    // the first price applies unchanged.
    const Case cases[] = {
        {10, 30},           // the first quantity is above N: k = 0, no pages added
        {20, 30},
        {30, 30 + 10 * 1.5},  // k = 0, b = 20
        {45, 50 + 5 * 1.0},
        {90, 70 + 30 * 0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FOLParentAlbumPrice(c.N, q, price, perPage), c.price) << c.N;
    // Lists shorter than the tier give no price instead of reading past them.
    EXPECT_FALSE(FOLParentAlbumPrice(45, q, {"30"}, perPage));
    EXPECT_FALSE(FOLParentAlbumPrice(45, q, price, {"1.5"}));
    EXPECT_FALSE(FOLParentAlbumPrice(45, {}, price, perPage));
    // One entry has only index 0, so 1 and -1 both give no number.
    EXPECT_FALSE(FOLListNumber({"1"}, 1));
    EXPECT_FALSE(FOLListNumber({"1"}, -1));
}

TEST(ProductRules, RepresentationsCoverTypesAndUnits)
{
    struct Case {
        int code;
        bool known;
        const char* text;
        bool firstPage, panoramic;
    };
    // The flag and the text are separate: codes 5 and 6 read "Right" but have firstPage false.
    // Codes outside 1 to 6 are unknown and leave everything empty or false.
    const Case cases[] = {{1, true, "Left", false, true},  {2, true, "Left", false, true},
                          {3, true, "Right", true, true},  {4, true, "Right", true, true},
                          {5, true, "Right", false, false}, {6, true, "Right", false, false},
                          {0, false, "", false, false},    {7, false, "", false, false}};
    for (const Case& c : cases) {
        const FOLRepresentation r = FOLAlbumRepresentation(c.code);
        EXPECT_EQ(r.known, c.known) << c.code;
        EXPECT_EQ(r.firstPageText, QString(c.text)) << c.code;
        EXPECT_EQ(r.firstPage, c.firstPage) << c.code;
        EXPECT_EQ(r.panoramic, c.panoramic) << c.code;
    }
    // A missing cover type reads as the standard one, while an unlisted number is shown as it is.
    EXPECT_EQ(FOLCoverTypeText(QString()), "Standard");
    EXPECT_EQ(FOLCoverTypeText("1"), "Digital");
    EXPECT_EQ(FOLCoverTypeText("5"), "Cameo Cutouts");
    EXPECT_EQ(FOLCoverTypeText("9"), "9");
    EXPECT_EQ(FOLUnitName(3), "cms");
    // A unit without a name gives an empty text.
    EXPECT_EQ(FOLUnitName(4), "");
}
