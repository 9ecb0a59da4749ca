/*
 * Drives the basket XML store in a fresh temporary directory per test, then the free functions
 * that format labels, strip currency and choose addresses. Most tests add album lines through the
 * fixture's FOLBasketFile, change them by zero-based index, and check the result as parsed lines,
 * as raw bytes or both. The file on disk is what connects the steps: lines() parses it through a
 * second FOLBasketFile, so a change counts only once it has been written. Indexes follow the order
 * of adding, and deleting or re-adding a line shifts them.
 */
#include "FOLBasket.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty array, so bytes() does not tell a missing basket
// from an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a complete line in which only the name and the entry name vary. The name also goes into
// the path and the page file, so two calls with one name stand for the same album even when their
// entry names differ. The address holds &, < and > and a non-ASCII letter, so that escaping and
// UTF-8 are exercised by ordinary baskets too.
FOLBasketLine album(const QString& name, const QString& entry)
{
    FOLBasketLine l;
    l.entryName = entry;
    l.name = name;
    l.path = "/home/anna/Albums/" + name + "/" + name + ".xlb";
    l.category = "Photo Books";
    l.product = "Classic";
    l.productMode = "1";
    l.productType = "Linen";
    l.configIndex = "3";
    l.coverIndex = "2";
    l.pageIndex = "1";
    l.albumRepresentation = "0";
    l.tax = "1.50";
    l.taxName = "VAT";
    l.unit = "1";
    l.dpi = "300";
    l.additionalPages = "4";
    // This is the number that description() shows, as in "Hochzeit,Linen, 24 Pages"; pages below
    // is a separate value.
    l.totalPages = "24";
    l.quantity = "1";
    l.coverWidth = "612.50";
    l.coverHeight = "310.00";
    l.pageHeight = "300.00";
    l.pageWidth = "300.00";
    l.bleed = "3";
    l.basePrice = "20.00";
    l.amount = "20.00";
    l.currency = "€";
    l.activePages = "2";
    l.pageFiles = {"/home/anna/Albums/" + name + "/" + name + "/Page1.xpg"};
    l.bill = {"", "Rue & Co <1>", "", "Zürich", "ZH", "Switzerland", "CH", "8001", "044 1", "", "079 2"};
    l.ship = {"Anna Müller", "Rue & Co <1>", "", "Zürich", "ZH", "Switzerland", "CH", "8001", "044 1", "", "079 2"};
    l.pages = "20";
    l.accessoriesAvailable = true;
    // Price, quantity and amount are the last three values. Both accessories start with the
    // quantity of the line, 1, so their amounts equal their prices.
    l.accessories = {{"Bags(Blue)", "1", "5.00", "1", "5.00"}, {"Bags(Red)", "2", "2.50", "1", "2.50"}};
    return l;
}

// GoogleTest builds a new fixture for each test, so no test starts with a basket file left by
// another.
class Basket : public ::testing::Test {
protected:
    fs::path path() const { return fs::path(dir.path().toStdString()) / "MyBasket.xml"; }
    QByteArray bytes() const { return readAll(QString::fromStdString(path().string())); }
    void write(const QByteArray& data) const
    {
        // Binary mode stops newline translation. The temporary stream is closed at the end of the
        // statement, so the bytes are on disk before the next basket call.
        std::ofstream(path(), std::ios::binary).write(data.constData(), data.size());
    }
    // An unreadable file shows up here as no lines. Tests that must tell the two apart call
    // readBasketXML() or readBasketText() themselves.
    std::vector<FOLBasketLine> lines() const { return FOLBasketFile(path()).readBasketXML().value_or(std::vector<FOLBasketLine>{}); }
    // A basket of the named albums, added in order.
    void fill(std::initializer_list<const char*> names)
    {
        // Numbers the entries so that their names differ: the first album gets
        // Mac_05032000_142307, the second Mac_05032001_142307. The count starts again at 0 with
        // each call.
        int n = 0;
        for (const char* name : names)
            ASSERT_EQ(basket.createBasketXml(album(name, QString("Mac_0503200%1_142307").arg(n++))),
                      FOLBasketFile::Result::Done);
    }
    // Must stay above basket: members are initialised in order of declaration, and basket's
    // initialiser calls path(), which reads dir.
    QTemporaryDir dir;
    FOLBasketFile basket{path()};
};

// One line has accessories, page files and a currency, the other has none of them, so both shapes
// are pinned. Comparing bytes also fixes element order, white space and escaping, so a deliberate
// change of format needs a new golden file.
TEST_F(Basket, AWrittenBasketMatchesTheGoldenFileByteForByte)
{
    FOLBasketLine user = album("Ferien", "Mac_05032009_142308");
    user.product = "UserDefined";
    user.productMode = "5";
    user.currency = "";
    user.accessoriesAvailable = false;
    // Not the same as an empty list: a line with the element can be given accessories later, a
    // line without it refuses them.
    user.hasAccessoriesElement = false;
    user.accessories.clear();
    user.pageFiles.clear();
    ASSERT_EQ(basket.createBasketXml(album("Hochzeit", "Mac_05032009_142307")), FOLBasketFile::Result::Done);
    ASSERT_EQ(basket.createBasketXml(user), FOLBasketFile::Result::Done);
    EXPECT_EQ(bytes(), readAll(FOL_TEST_SOURCE_DIR "/golden/MyBasket.xml"));
}

TEST_F(Basket, LinesReadBackAsWritten)
{
    FOLBasketLine first = album("Hochzeit", "Mac_05032009_142307");
    FOLBasketLine second = album("Ferien", "Mac_05032009_142308");
    // The second line differs from the first in its flags and empty values, so a reader that
    // carried values over from the line before would fail the comparison.
    second.hasParentAlbum = true;
    second.hasAccessoriesElement = false;
    second.accessories.clear();
    second.currency = "";
    ASSERT_EQ(basket.createBasketXml(first), FOLBasketFile::Result::Done);
    ASSERT_EQ(basket.createBasketXml(second), FOLBasketFile::Result::Done);
    const auto read = lines();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], first);
    EXPECT_EQ(read[1], second);
    EXPECT_EQ(read[0].description(), "Hochzeit,Linen, 24 Pages");
    EXPECT_EQ(read[0].accessoryPrices(), QStringList({"5.00", "2.50"}));
    EXPECT_TRUE(bytes().contains("<ProductCount>2</ProductCount>"));
    // Checked in the raw bytes, because the parsed line shows the text with the escapes already
    // resolved.
    EXPECT_TRUE(bytes().contains("<Shipadd1>Rue &amp; Co &lt;1&gt;</Shipadd1>"));
}

// The old line is replaced, not kept beside the new one: A, B, C becomes B, C, A and the count
// stays 3. The album is recognised although its entry name has changed from Mac_05032000_142307.
TEST_F(Basket, TheSameAlbumAddedAgainMovesToTheEndUnderItsNewName)
{
    fill({"A", "B", "C"});
    FOLBasketLine again = album("A", "Mac_06032009_090000");
    again.quantity = "3";
    ASSERT_EQ(basket.createBasketXml(again), FOLBasketFile::Result::Done);
    const auto read = lines();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].name, "B");
    EXPECT_EQ(read[1].name, "C");
    EXPECT_EQ(read[2].entryName, "Mac_06032009_090000");
    EXPECT_EQ(read[2].quantity, "3");
    EXPECT_TRUE(bytes().contains("<ProductCount>3</ProductCount>"));
}

TEST_F(Basket, DeletingALineMovesTheLaterOnesUp)
{
    fill({"A", "B", "C"});
    ASSERT_EQ(basket.deleteAddProduct(0), FOLBasketFile::Result::Done);
    auto read = lines();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "B");
    // Entries keep their names when they move up; only their position changes.
    EXPECT_EQ(read[0].entryName, "Mac_05032001_142307");
    EXPECT_EQ(read[1].name, "C");
    // Two lines are left, so 1 is the last valid index.
    EXPECT_EQ(basket.deleteAddProduct(2), FOLBasketFile::Result::NoSuchLine);
    EXPECT_EQ(basket.deleteAddProduct(-1), FOLBasketFile::Result::NoSuchLine);
    // Deleting from the back keeps the index of the remaining line at 0.
    ASSERT_EQ(basket.deleteAddProduct(1), FOLBasketFile::Result::Done);
    ASSERT_EQ(basket.deleteAddProduct(0), FOLBasketFile::Result::Done);
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(bytes().contains("<ProductCount>0</ProductCount>"));
    // An emptied basket takes new lines again.
    fill({"D"});
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_TRUE(bytes().contains("<ProductCount>1</ProductCount>"));
}

TEST_F(Basket, ANewQuantityRewritesTheAmountsAndTheAccessoriesFollowIt)
{
    fill({"A", "B"});
    // The caller supplies the new amount and the basket only brings it to two decimals, so "82.5"
    // is stored as "82.50".
    ASSERT_EQ(basket.writetobasketxml(1, "3", "82.5"), FOLBasketFile::Result::Done);
    const auto read = lines();
    EXPECT_EQ(read[1].quantity, "3");
    EXPECT_EQ(read[1].amount, "82.50");
    // Each accessory takes over the quantity of its line and its amount is worked out again from
    // its price: 3 x 5.00 = 15.00 and 3 x 2.50 = 7.50.
    const std::vector<FOLBasketAccessory> expected = {{"Bags(Blue)", "1", "5.00", "3", "15.00"},
                                                      {"Bags(Red)", "2", "2.50", "3", "7.50"}};
    EXPECT_EQ(read[1].accessories, expected);
    // The neighbouring line must come through the rewrite unchanged in every compared field.
    EXPECT_EQ(read[0], album("A", "Mac_05032000_142307"));
    EXPECT_EQ(basket.writetobasketxml(2, "1", "1"), FOLBasketFile::Result::NoSuchLine);
}

TEST_F(Basket, AccessoriesKeepCentsAndTwoOfOneCategoryStayTwo)
{
    fill({"A"});
    // Sets the line's quantity first, since the accessories written next are multiplied by it.
    ASSERT_EQ(basket.writetobasketxml(0, "2", "55.00"), FOLBasketFile::Result::Done);
    // The prices carry the currency sign in front, on both sides and doubled; all of these must be
    // stripped before calculating. The quantities and amounts given here are not used: the "26" of
    // the second entry becomes the line's 2, and its amount 2 x 0.50 = 1.00.
    const std::vector<FOLBasketAccessory> chosen = {{"Bags(Blue)", "4", "€2.55", "1", "€2.55"},
                                                    {"Bags(Red)", "5", "€0.50€", "26", "€13.00"},
                                                    {"Box(Oak)", "7", "€€12.25", "1", "€12.25"}};
    ASSERT_EQ(basket.writeAccessorytoBasketxml(0, chosen, "€"), FOLBasketFile::Result::Done);
    const std::vector<FOLBasketAccessory> expected = {{"Bags(Blue)", "4", "2.55", "2", "5.10"},
                                                      {"Bags(Red)", "5", "0.50", "2", "1.00"},
                                                      {"Box(Oak)", "7", "12.25", "2", "24.50"}};
    // Read through both routes, since the accessory reader and the full basket reader must agree.
    EXPECT_EQ(basket.readAccessoryFromMybasket(0), expected);
    EXPECT_EQ(lines()[0].accessories, expected);
    // The category is the part of the name before the parenthesis, or the whole name when there is
    // none.
    EXPECT_EQ(expected[1].category(), "Bags");
    EXPECT_EQ((FOLBasketAccessory{"Plain", "", "", "", ""}.category()), "Plain");
    // None chosen clears them.
    ASSERT_EQ(basket.writeAccessorytoBasketxml(0, {}, "€"), FOLBasketFile::Result::Done);
    EXPECT_TRUE(basket.readAccessoryFromMybasket(0).empty());
    // An index past the end also gives an empty list, so callers cannot tell it from a line
    // without accessories.
    EXPECT_TRUE(basket.readAccessoryFromMybasket(3).empty());
}

TEST_F(Basket, AUserDefinedLineTakesNoAccessories)
{
    FOLBasketLine user = album("U", "Mac_05032009_142307");
    user.hasAccessoriesElement = false;
    user.accessories.clear();
    ASSERT_EQ(basket.createBasketXml(user), FOLBasketFile::Result::Done);
    const QByteArray before = bytes();
    EXPECT_EQ(basket.writeAccessorytoBasketxml(0, {{"Bags(Blue)", "1", "5.00", "1", "5.00"}}, ""),
              FOLBasketFile::Result::NoSuchLine);
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(before.contains("<Accessories"));
}

TEST_F(Basket, UserInformationGoesIntoEveryLine)
{
    fill({"A", "B"});
    FOLBasketAddress bill{"", "1 Main St", "Suite 2", "Springfield", "IL", "United States", "US", "62701", "555", "556", "557"};
    FOLBasketAddress ship{"Bob", "2 Side St", "", "Shelbyville", "IL", "United States", "US", "62565", "558", "", "559"};
    ASSERT_EQ(basket.writeuserinfotobasketxml(bill, ship, {"P-9", "4.95", {"18.00", "27.50"}}),
              FOLBasketFile::Result::Done);
    const auto read = lines();
    ASSERT_EQ(read.size(), 2u);
    for (const FOLBasketLine& l : read) {
        EXPECT_EQ(l.bill, bill);
        EXPECT_EQ(l.ship, ship);
        EXPECT_EQ(l.productId, "P-9");
        // The page size id is copied from each line's own page index, not passed in.
        EXPECT_EQ(l.pageSizeId, l.pageIndex);
        EXPECT_EQ(l.shippingCharge, "4.95");
        EXPECT_EQ(l.pages, "20");  // untouched
    }
    EXPECT_EQ(read[0].updPrice, "18.00");
    EXPECT_EQ(read[1].updPrice, "27.50");
    // With no price for a line, "0.00" is written over the earlier 27.50 instead of leaving the
    // old price standing.
    ASSERT_EQ(basket.writeuserinfotobasketxml(bill, ship, {"P-9", "4.95", {}}), FOLBasketFile::Result::Done);
    EXPECT_EQ(lines()[1].updPrice, "0.00");
}

TEST_F(Basket, ParentAlbumLinkFollowsTheStoredFlag)
{
    FOLBasketLine child = album("Child", "Mac_05032009_142308");
    child.hasParentAlbum = true;
    fill({"A"});
    ASSERT_EQ(basket.createBasketXml(child), FOLBasketFile::Result::Done);
    EXPECT_EQ(basket.hasParentAlbum(0), std::optional<bool>(false));
    EXPECT_EQ(basket.hasParentAlbum(1), std::optional<bool>(true));
    // No value means there is no such line, which differs from a line whose flag is false.
    EXPECT_EQ(basket.hasParentAlbum(2), std::nullopt);
}

// Every operation on a basket that cannot be loaded changes nothing; adding to a missing
// file creates it.
TEST_F(Basket, AnUnloadableFileIsLeftAsItIs)
{
    using R = FOLBasketFile::Result;
    struct Case {
        const char* what;
        QByteArray content;
    };
    // The third text is well-formed XML but has no element to hold lines, so nothing can be added
    // to it. The last contains the byte 0xFF, which cannot occur in UTF-8.
    const Case cases[] = {{"empty", ""},
                          {"not well-formed", "<MyBasket><OrderManager><ProductCount>1</Product"},
                          {"no OrderManager", "<?xml version=\"1.0\" ?><MyBasket />"},
                          {"not UTF-8", "<MyBasket><OrderManager><ProductCount>\xff</ProductCount></OrderManager></MyBasket>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.content);
        EXPECT_EQ(basket.createBasketXml(album("A", "Mac_05032009_142307")), R::NotLoaded);
        // Only the result of adding is pinned to NotLoaded; the other changes may report any
        // failure, as long as it is not Done.
        EXPECT_NE(basket.writeuserinfotobasketxml({}, {}, {}), R::Done);
        EXPECT_NE(basket.deleteAddProduct(0), R::Done);
        EXPECT_NE(basket.writetobasketxml(0, "2", "40"), R::Done);
        EXPECT_NE(basket.writeAccessorytoBasketxml(0, {}, ""), R::Done);
        EXPECT_TRUE(basket.readAccessoryFromMybasket(0).empty());
        EXPECT_EQ(basket.hasParentAlbum(0), std::nullopt);
        EXPECT_EQ(bytes(), c.content);
    }
    // With the file gone, reading fails with a message, and deleting must not create a new file as
    // adding would.
    fs::remove(path());
    std::string error;
    EXPECT_EQ(basket.readBasketXML(&error), std::nullopt);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(basket.deleteAddProduct(0), R::NotLoaded);
    EXPECT_FALSE(basket.exists());
}

TEST_F(Basket, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    // The parent folder does not exist, so the new basket cannot be written there.
    FOLBasketFile nowhere(path().parent_path() / "missing" / "MyBasket.xml");
    std::string error;
    EXPECT_EQ(nowhere.createBasketXml(album("A", "Mac_05032009_142307"), &error), FOLBasketFile::Result::WriteFailed);
    EXPECT_FALSE(error.empty());

    fill({"A"});
    // Taken before the refused add, so the comparison shows that the line already stored survives
    // it.
    const QByteArray before = bytes();
    // A name that cannot be an element would make the file unreadable.
    EXPECT_EQ(basket.createBasketXml(album("B", "Mac 1<2")), FOLBasketFile::Result::Refused);
    EXPECT_EQ(bytes(), before);
}

// Files the program does not write but must survive.
TEST_F(Basket, ReadingToleratesOddFiles)
{
    struct Case {
        const char* what;
        const char* content;
        std::size_t lines;
    };
    // The number of lines read is the smaller of the stored count and the entries present: a count
    // of 5 with one entry gives 1, and a count of 1 with two entries also gives 1. An empty or
    // negative count gives none. Elements are found by position, so the names B and O do not
    // matter, and a root without a manager reads as an empty basket.
    const Case cases[] = {
        {"count without text", "<B><O><ProductCount/><Mac_1><Name>A</Name></Mac_1></O></B>", 0},
        {"count above the entries", "<B><O><ProductCount>5</ProductCount><Mac_1><Name>A</Name></Mac_1></O></B>", 1},
        {"count below the entries",
         "<B><O><ProductCount>1</ProductCount><Mac_1><Name>A</Name></Mac_1><Mac_2><Name>B</Name></Mac_2></O></B>", 1},
        {"negative count", "<B><O><ProductCount>-3</ProductCount><Mac_1/></O></B>", 0},
        {"entry without children", "<B><O><ProductCount>1</ProductCount><Mac_1/></O></B>", 1},
        {"no manager", "<B/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = FOLBasketFile::readBasketText(c.content);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->size(), c.lines);
    }
    // Elements and attributes that are absent come back as empty strings, and the line is still
    // read.
    const auto sparse = FOLBasketFile::readBasketText(
        "<B><O><ProductCount>1</ProductCount><Mac_1><Name>A</Name><Accessories><Accessory name=\"X(Y)\"/>"
        "</Accessories></Mac_1></O></B>");
    ASSERT_TRUE(sparse && sparse->size() == 1);
    EXPECT_EQ((*sparse)[0].name, "A");
    EXPECT_EQ((*sparse)[0].quantity, "");
    ASSERT_EQ((*sparse)[0].accessories.size(), 1u);
    EXPECT_EQ((*sparse)[0].accessories[0].name, "X(Y)");
    EXPECT_EQ((*sparse)[0].accessories[0].price, "");
}

TEST(BasketTexts, BleedCurrencyAndLabels)
{
    // Rounded, not cut off, since 2.96 gives 3. The half in 12.5 goes down to 12, where rounding
    // halves upwards would give 13.
    const std::pair<float, const char*> bleeds[] = {{3.0f, "3"}, {2.96f, "3"}, {0.4f, "0"}, {12.5f, "12"}, {0.0f, "0"}};
    for (const auto& [bleed, text] : bleeds)
        EXPECT_EQ(FOLBasketBleedText(bleed), text) << bleed;

    // The sign is removed from both ends and as often as it occurs there, so "$$" leaves nothing.
    // An empty sign removes nothing.
    EXPECT_EQ(FOLStripCurrency("$12.50", "$"), "12.50");
    EXPECT_EQ(FOLStripCurrency("CHF12.50CHF", "CHF"), "12.50");
    EXPECT_EQ(FOLStripCurrency("12.50", ""), "12.50");
    EXPECT_EQ(FOLStripCurrency("$$", "$"), "");

    // The comma appears only when both parts have text.
    EXPECT_EQ(FOLJoinComma("Bern", "BE"), "Bern,BE");
    EXPECT_EQ(FOLJoinComma("Bern", ""), "Bern");
    EXPECT_EQ(FOLJoinComma("", "BE"), "BE");

    // Without state and zip code the joined labels are just "Bern" and "Switzerland", with no
    // stray comma. The empty name is replaced by the second argument, "Anna"; the full address
    // below keeps its own "Bob".
    const FOLBasketAddress cityOnly{"", "Main 1", "", "Bern", "", "Switzerland", "CH", "", "031", "", "079"};
    EXPECT_EQ(FOLAddressLabelsOf(cityOnly, "Anna"),
              (FOLAddressLabels{"Anna", "Main 1", "Bern", "", "Bern", "Switzerland", "", "Switzerland", "031", "079"}));
    const FOLBasketAddress full{"Bob", "Main 1", "", "Bern", "BE", "Switzerland", "CH", "3000", "031", "", "079"};
    EXPECT_EQ(FOLAddressLabelsOf(full, "Anna").cityState, "Bern,BE");
    EXPECT_EQ(FOLAddressLabelsOf(full, "Anna").zipCountry, "3000,Switzerland");
    EXPECT_EQ(FOLAddressLabelsOf(full, "Anna").name, "Bob");
}

TEST(BasketAddresses, SignInKeepsTheCustomersAddressesSignUpTakesTheEnteredOnes)
{
    // Each source has its own recognisable values, so the expected results show where every field
    // was taken from.
    const FOLCustomerContact profile{"Local Name", "Local St", "Localtown", "LS", "Localia", "111", "m1", "t1"};
    const FOLBasketAddress customerBill{"", "Cust St", "Floor 3", "Custtown", "CS", "Custland", "CL", "222", "t2", "f2", "m2"};
    const FOLBasketAddress customerShip{"Cust", "Ship St", "Back", "Shiptown", "SS", "Shipland", "SL", "333", "t3", "f3", "m3"};
    const FOLBasketAddress form{"New", "Form St", "", "Formtown", "FS", "Formland", "FL", "444", "t4", "", "m4"};

    EXPECT_EQ(FOLBasketBillAddress(false, profile, customerBill), customerBill);
    EXPECT_EQ(FOLBasketShipAddress(false, form, customerShip), customerShip);

    // The profile has no second street line, country code or third contact number, so "Floor 3",
    // "CL" and "f2" stay the customer's. It also lists m1 before t1, the reverse of the address,
    // so the two must be matched by field and not by position. The profile's name is not carried
    // over.
    const FOLBasketAddress bill = FOLBasketBillAddress(true, profile, customerBill);
    EXPECT_EQ(bill, (FOLBasketAddress{"", "Local St", "Floor 3", "Localtown", "LS", "Localia", "CL", "111", "t1", "f2", "m1"}));
    // The form's two empty fields end up with the customer's "Back" and "f3"; the rest comes from
    // the form, here including the country code.
    const FOLBasketAddress ship = FOLBasketShipAddress(true, form, customerShip);
    EXPECT_EQ(ship, (FOLBasketAddress{"New", "Form St", "Back", "Formtown", "FS", "Formland", "FL", "444", "t4", "f3", "m4"}));
}

} // namespace
