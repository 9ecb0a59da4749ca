/*
 * Checks, without any network, the texts that go to the ordering service and the reading of what
 * comes back. The request tests build documents in memory and look at escaping, at the masked copy
 * meant for the log and at whole documents against a golden. The reply tests parse literal XML for
 * its status and mask its secrets. The price tests feed parsed replies into an FOLOrderPrices,
 * where prices and discounts are matched to basket lines by position alone.
 */
#include "FOLOrderPrices.h"
#include "FOLOrderReply.h"
#include "FOLOrderRequest.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// EXPECT, since ASSERT does not compile in a function that returns a value. A missing golden is
// reported by name and then compared as an empty string.
QString golden(const char* name)
{
    QFile file(QStringLiteral(FOL_TEST_SOURCE_DIR "/golden/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// CompareString, despite its name, escapes text content: ampersands and angle brackets, but no
// quotes. The attribute form also escapes double quotes, which would end the value, and leaves
// apostrophes alone. An entity typed by the user is plain text, so its ampersand is escaped again.
TEST(OrderRequest, UserTextIsEscapedOnceInTextsAndAttributes)
{
    struct Case {
        const char* typed;
        const char* text;
        const char* attribute;
    };
    // The last case is UTF-8 for a word with two accented letters. The hex escape before the t
    // ends there because t is not a hex digit; a letter from a to f would be swallowed by it.
    const Case cases[] = {
        {"a<b & c>d", "a&lt;b &amp; c&gt;d", "a&lt;b &amp; c&gt;d"},
        {"&lt;", "&amp;lt;", "&amp;lt;"},
        {"O'Neil \"Jr\"", "O'Neil \"Jr\"", "O'Neil &quot;Jr&quot;"},
        {"", "", ""},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CompareString(QString::fromUtf8(c.typed)), QString::fromUtf8(c.text));
        EXPECT_EQ(FOLEscapeOrderText(QString::fromUtf8(c.typed), true), QString::fromUtf8(c.attribute));
        // The built document holds the value escaped exactly once.
        FOLOrderRequest r("x_request", "D/");
        r.text("v", QString::fromUtf8(c.typed)).empty("e", {{"a", QString::fromUtf8(c.typed)}});
        EXPECT_TRUE(r.document().contains("<v>" + QString::fromUtf8(c.text) + "</v>"));
        EXPECT_TRUE(r.document().contains("<e a=\"" + QString::fromUtf8(c.attribute) + "\"/>"));
    }
}

TEST(OrderRequest, PasswordsReachTheLogOnlyAsAsterisks)
{
    // Four characters are typed and the log shows four asterisks: the count follows the typed
    // password, not its escaped form, which is ten characters long. The log must hold neither
    // form.
    FOLOrderRequest r("login_request", "D/");
    r.text("user", "ann").secret("password", "p<&w");
    EXPECT_TRUE(r.document().contains("<password>p&lt;&amp;w</password>"));
    EXPECT_TRUE(r.logDocument().contains("<password>****</password>"));
    EXPECT_FALSE(r.logDocument().contains("p<&w"));
    EXPECT_FALSE(r.logDocument().contains("p&lt;"));
    EXPECT_TRUE(r.logDocument().contains("<user>ann</user>"));
}

TEST(OrderRequest, PriceUpdateDocumentMatchesItsGolden)
{
    FOLOrderRequest r("priceupdate_request_1point5", "D/", 1);
    std::vector<FOLBasketLine> lines(2);
    lines[0].configIndex = "3";
    lines[0].pageIndex = "2";
    lines[0].pages = "20";
    lines[0].additionalPages = "4";
    lines[0].basePrice = "25.00";
    lines[0].quantity = "2";
    lines[1].product = "UserDefined";
    // The second line has loosely written numbers, with a trailing blank, a decimal part and an
    // empty text, so that the golden settles how each of them is sent.
    lines[1].configIndex = "5 ";
    lines[1].pageIndex = "1";
    lines[1].pages = "10.0";
    lines[1].additionalPages = "";
    lines[1].basePrice = "30.00";
    lines[1].quantity = "1";
    FOLBuildPriceUpdate(r, "S1", {"Ghent & Bruges", "<East>", "Belgium", "9000"}, lines);
    EXPECT_EQ(r.document(), golden("priceupdate_request.xml"));
}

// The first line is sent as its current price less its accessories: 40.00 - 5.00 - 2.50 = 32.50.
// The second has no accessories, so its 17.5 goes out as given. The third is user-defined and has
// no entry among the current prices; it is sent as -1.00 and not as its 10.00. The order amount is
// cut to two decimals, 69.994 to 69.99.
TEST(OrderRequest, DiscountRequestSendsLinePricesLessAccessories)
{
    std::vector<FOLBasketLine> lines(3);
    lines[0].basePrice = "40.00";
    lines[0].accessoriesAvailable = true;
    lines[0].accessories = {{"Bags(Blue)", "1", "5.00", "1", "5.00"}, {"Box(Red)", "2", "2.50", "1", "2.50"}};
    lines[1].basePrice = "19.99";
    lines[2].product = "UserDefined";
    lines[2].basePrice = "10.00";
    FOLOrderRequest r("Disc_Code_Request_1point6", "D/");
    // The second line's current price comes from the service; the first keeps its own.
    FOLBuildDiscountRequest(r, "S1", FOLDecimal::fromText("69.994"), "X&Y", lines, {"40.00", "17.5"});
    const QString d = r.document();
    EXPECT_TRUE(d.contains("<Order_Amt>69.99</Order_Amt>\n<Disc_Code>X&amp;Y</Disc_Code>\n")) << d.toStdString();
    EXPECT_TRUE(d.contains("pages=\"0\" price=\"32.50\"/>"));
    EXPECT_TRUE(d.contains("price=\"17.5\"/>"));
    EXPECT_TRUE(d.contains("price=\"-1.00\"/>"));
}

// The empty second address line is still sent, as an empty element. The two requests spell the
// country code's element differently, Billcounty_iso_code and Shipcountry_iso_code, and both
// spellings are pinned here.
TEST(OrderRequest, AddressChangesSendTheChosenCountrysCode)
{
    FOLAddressChange a{"Ann", "1 Main St & Co", "Oslo", "", "Norway", "NO", "0150", "123", "456"};
    FOLOrderRequest bill("BillingAddchange_request", "D/");
    FOLBuildBillingChange(bill, "S1", a);
    EXPECT_TRUE(bill.document().contains("<Billcountry>Norway</Billcountry>\n<Billcounty_iso_code>NO</Billcounty_iso_code>\n"));
    EXPECT_TRUE(bill.document().contains("<Billadd1>1 Main St &amp; Co</Billadd1>\n<Billadd2></Billadd2>\n"));
    FOLOrderRequest ship("ShipAddchange_request", "D/");
    FOLBuildShippingChange(ship, "S1", a);
    EXPECT_TRUE(ship.document().contains("<Shipcontactname>Ann</Shipcontactname>\n"));
    EXPECT_TRUE(ship.document().contains("<Shipcountry_iso_code>NO</Shipcountry_iso_code>\n"));
    EXPECT_TRUE(ship.document().endsWith("<Shipmobile>456</Shipmobile>\n</ShipAddchange_request>"));
}

// Only the exact text 0 is a success here: 00 and a 0 after a blank are codes, but failures. An
// empty code counts as none, yet the error text beside it is still read. A reply whose root is
// never closed gives no code at all, even though a 0 was read on the way.
TEST(OrderReply, StatusIsDecidedByPositionAndTheExactCode)
{
    struct Case {
        const char* reply;
        bool hasCode;
        bool success;
        const char* errorText;
    };
    const Case cases[] = {
        {"<r><s><c>0</c></s><content/></r>", true, true, ""},
        {"<r><s><c>00</c><errortext>bad</errortext></s></r>", true, false, "bad"},
        {"<r><s><c> 0</c></s></r>", true, false, ""},
        {"<r><s><c>12</c><other>x</other><errortext>No &amp; way</errortext></s></r>", true, false, "No & way"},
        {"<r><s><c></c><errortext>x</errortext></s></r>", false, false, "x"},
        {"<r><s/></r>", false, false, ""},
        {"<r><s><c>0</c></s>", false, false, ""},
        {"not xml at all", false, false, ""},
        {"", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const FOLOrderReply r = FOLOrderReply::read(c.reply);
        EXPECT_EQ(r.hasCode(), c.hasCode);
        EXPECT_EQ(r.success(), c.success);
        EXPECT_EQ(r.errorText(), QString::fromUtf8(c.errorText));
    }
}

// Element names match whatever their case, but only as a whole, so passwords stays readable.
// Attributes are kept. Each raw character becomes one asterisk, markup included: the CDATA section
// around pw makes 9 + 2 + 3 = 14. A reply that breaks off inside a secret is masked up to its end.
TEST(OrderReply, SecretsInRepliesAreMaskedForTheLog)
{
    struct Case {
        const char* reply;
        const char* logged;
    };
    const Case cases[] = {
        {"<a><password>s3cret</password><username>u</username></a>",
         "<a><password>******</password><username>u</username></a>"},
        {"<a><PassWord x=\"1\"><![CDATA[pw]]></PassWord></a>", "<a><PassWord x=\"1\">**************</PassWord></a>"},
        {"<a><sec_answer>blue</sec_answer><passwords>k</passwords></a>",
         "<a><sec_answer>****</sec_answer><passwords>k</passwords></a>"},
        {"<a><password>cut off", "<a><password>*******"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FOLMaskReplyForLog(c.reply, {"password", "sec_answer"}), QString(c.logged)) << c.reply;
}

// One line per page count given, each with a base price of 20.00, which is the price expected
// wherever the reply's price is not taken.
std::vector<FOLBasketLine> pricedLines(std::initializer_list<const char*> pages)
{
    std::vector<FOLBasketLine> lines;
    for (const char* p : pages) {
        FOLBasketLine l;
        l.configIndex = "1";
        l.pages = p;
        l.basePrice = "20.00";
        lines.push_back(l);
    }
    return lines;
}

// The note element ahead of the products takes no line's place. A line with 0 pages ignores its
// price but still uses up its element: replies 11 and 12 give 20.00 and 12.00, not 20.00 and
// 11.00. Prices below 1 and texts that are no number leave the base price.
TEST(OrderPrices, RepliedPricesPairWithLinesByPosition)
{
    const char* product = "<orderproduct><product_id>1</product_id><page_size_id>2</page_size_id><pages>20</pages>"
                          "<updprice>%1</updprice><shpingcharge>4.00</shpingcharge></orderproduct>";
    auto reply = [&](std::initializer_list<const char*> prices) {
        std::string content;
        for (const char* p : prices)
            content += QString(product).arg(p).toStdString();
        return FOLOrderReply::read("<r><s><c>0</c></s><content><note/>" + content + "</content></r>");
    };
    struct Case {
        const char* name;
        std::vector<FOLBasketLine> lines;
        std::initializer_list<const char*> replied;
        QStringList expected;
    };
    const Case cases[] = {
        {"price replaced", pricedLines({"20"}), {"12.5"}, {"12.50"}},
        {"below one is ignored", pricedLines({"20"}), {"0.75"}, {"20.00"}},
        {"zero is ignored", pricedLines({"20"}), {"0"}, {"20.00"}},
        {"not a number is ignored", pricedLines({"20"}), {"free"}, {"20.00"}},
        {"a line without pages keeps its place", pricedLines({"0", "20"}), {"11", "12"}, {"20.00", "12.00"}},
        {"a short reply leaves the rest", pricedLines({"20", "20", "20"}), {"11"}, {"11.00", "20.00", "20.00"}},
        {"extra elements are ignored", pricedLines({"20"}), {"11", "99"}, {"11.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FOLOrderPrices prices;
        FOLReadPriceUpdate(reply(c.replied), c.lines, prices);
        EXPECT_EQ(prices.arrAddUpdatePrice, c.expected);
    }
    // An element without a product keeps its line's place.
    FOLOrderPrices prices;
    FOLReadPriceUpdate(FOLOrderReply::read("<r><s><c>0</c></s><content><orderproduct/>" +
                                           QString(product).arg("15").toStdString() + "</content></r>"),
                       pricedLines({"20", "20"}), prices);
    EXPECT_EQ(prices.arrAddUpdatePrice, QStringList({"20.00", "15.00"}));
    EXPECT_EQ(prices.sshpingcharge, "4.00");
}

TEST(OrderPrices, TheFirstShippingMethodIsTaken)
{
    FOLOrderPrices prices;
    FOLReadPriceUpdate(FOLOrderReply::read("<r><s><c>0</c></s><content><Shipping_Method>"
                                           "<m><id>7</id><Name>Post</Name><Total>3.50</Total></m>"
                                           "<m><id>8</id><Name>Courier</Name><Total>9</Total></m>"
                                           "</Shipping_Method></content></r>"),
                       {}, prices);
    EXPECT_TRUE(prices.bShipMethod);
    EXPECT_EQ(prices.sShipping_Method_ID, "7");
    EXPECT_EQ(prices.sShipping_Method_Name, "Post");
    EXPECT_EQ(prices.sShipping_Method_Total, "3.50");
    // The same prices object is used again, so this shows that a reply without shipping methods
    // clears the flag left by the one before.
    FOLReadPriceUpdate(FOLOrderReply::read("<r><s><c>0</c></s><content/></r>"), {}, prices);
    EXPECT_FALSE(prices.bShipMethod);
}

// Three elements meet four lines. The empty second element and the missing fourth both count as a
// discount of 0, and the reply's one discount type is repeated for all four lines. sdiscount ends
// up with the last discount read, 5.
TEST(OrderPrices, DiscountsPairWithLinesAndEveryLineGetsAType)
{
    FOLOrderPrices prices;
    FOLReadDiscount(FOLOrderReply::read("<r><s><c>0</c></s><discount_type>Percentage</discount_type><content>"
                                        "<orderproduct><product_id>1</product_id><discount>10</discount></orderproduct>"
                                        "<orderproduct/>"
                                        "<orderproduct><product_id>2</product_id><pages>3</pages><discount>5</discount></orderproduct>"
                                        "</content></r>"),
                    4, prices);
    EXPECT_EQ(prices.arrAddDiscountPercent, QStringList({"10", "0", "5", "0"}));
    EXPECT_EQ(prices.arrAddDiscountAmount, QStringList(4, "Percentage"));
    EXPECT_EQ(prices.sdiscount, "5");
}

// Blanks around the number are skipped and digits after the point are dropped without rounding, so
// 3.9 gives 3. Text without a leading number gives 0, and so does 99999999999, which does not fit
// a 32-bit integer.
TEST(OrderPrices, WholeNumbersAreWrittenAsTheirLeadingInteger)
{
    const std::pair<const char*, const char*> cases[] = {
        {"12", "12"}, {" 7 ", "7"}, {"3.9", "3"}, {"-2", "-2"}, {"", "0"}, {"x1", "0"}, {"99999999999", "0"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FOLWholeNumberText(in), out) << in;
}

} // namespace
