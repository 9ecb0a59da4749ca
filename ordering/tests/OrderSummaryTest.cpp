/*
 * Checks the money arithmetic of an order, from the basket to the documents sent to the lab.
 * FOLMakeOrderSummary turns a FOLSummaryInput into table rows, per-line lists and the album's own
 * line. FOLSetOrderFigures then puts these figures into a FOLOrderDocument, and the two documents
 * built from it are parsed back by figuresOf and compared with the rows. Money is mostly compared
 * as text, so the number of decimals is part of what is checked. Several tests start from oneLine,
 * two pieces at 40.00 with 19 % tax, and change a few fields.
 */
#include "FOLOrderSummary.h"

#include "CAlbumManager.h"
#include "FOLOrderDocuments.h"
#include "FOLOrderPrices.h"
#include "FOLOrderRequest.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

// Prices, tax and quantity stay text, so a case can pass "12.5" and check how its decimals come
// out. The product field is left unset; a test that needs a user-defined line sets it itself.
FOLBasketLine line(const char* price, const char* tax, const char* qty)
{
    FOLBasketLine l;
    l.name = "Holiday";
    l.productType = "A4 Landscape";
    l.totalPages = "24";
    l.basePrice = price;
    l.tax = tax;
    l.quantity = qty;
    return l;
}

// The same purchase is described twice, as the single basket line and as the album's own line. The
// two sets of figures must stay in step, or the tests that compare the album's amounts with the
// table row fail.
FOLSummaryInput oneLine(const FOLDiscount& discount = {})
{
    FOLSummaryInput in;
    in.lines = {line("40.00", "19", "2")};
    in.linePrices = {"40.00"};
    in.lineDiscounts = {discount};
    in.couponEnabled = true;
    // Depends on whether a discount value is present, not on its size: "0" still counts as applied
    // and must come out as 0.00.
    in.discountApplied = !discount.value.isEmpty();
    in.albumProductType = "A4 Landscape";
    in.albumPageCount = 24;
    in.albumPrice = "40.00";
    in.albumQuantity = "2";
    in.albumTax = "19";
    in.albumDiscount = discount;
    in.shippingLabel = "Shipping";
    in.totalLabel = "Total";
    return in;
}

TEST(OrderSummary, LineFiguresWithAndWithoutDiscount)
{
    struct Case {
        const char* what;
        FOLDiscount discount;
        bool couponEnabled;
        const char* discountCell;
        const char* tax;
        const char* amount;
    };
    // Each case starts from 2 x 40.00 = 80.00, and the discount comes off before tax. Ten percent
    // takes 8.00 and leaves 72.00, the tax on that is 13.68, and the amount is 85.68. An "Amount"
    // discount is taken once from the line, not once per piece: 80.00 - 10.00 = 70.00, plus 13.30
    // tax, is 83.30.
    const Case cases[] = {
        {"no discount", {}, true, "0.00", "15.20(19%)", "95.20"},
        {"percentage", {"10", "Percentage"}, true, "8.00", "13.68(19%)", "85.68"},
        {"percentage, any case", {"10", "PERCENTAGE"}, true, "8.00", "13.68(19%)", "85.68"},
        {"amount off", {"10", "Amount"}, true, "10.00", "13.30(19%)", "83.30"},
        {"coupons off at the lab", {"10", "Percentage"}, false, "0.00", "15.20(19%)", "95.20"},
        {"zero discount", {"0", "Percentage"}, true, "0.00", "15.20(19%)", "95.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FOLSummaryInput in = oneLine(c.discount);
        // Overrides the value set by oneLine. With coupons off, the discount is still in the input
        // but must not change any figure.
        in.couponEnabled = c.couponEnabled;
        const FOLOrderSummary s = FOLMakeOrderSummary(in);
        // Stops the test here if the count is wrong, because the checks below index up to row 4.
        ASSERT_EQ(s.rows.size(), 5u);
        EXPECT_EQ(s.rows[0], (FOLSummaryRow{"1", "Holiday,A4 Landscape, 24 Pages", "2", "40.00", c.tax, c.discountCell, c.amount}));
        EXPECT_EQ(s.lineAmounts, QStringList{c.amount});
        // With one line and no shipping, the total row has to equal the amount of that line.
        EXPECT_EQ(s.rows[4].amount, c.amount);
        EXPECT_EQ(s.rows[4].discount, "Total");
        // The album's own line agrees with its table row.
        EXPECT_EQ(s.albumAmount, c.amount);
        EXPECT_EQ(s.albumDiscount, c.discountCell);
        // The album line keeps the tax amount apart from its rate, while the table cell joins
        // them, as in "15.20(19%)".
        EXPECT_EQ(s.albumTax + "(19%)", c.tax);
    }
}

// The fraction of the rate must survive: 7.5 % of 80.00 is 6.00, whereas a rate cut to 7 would
// give 5.60. The album line and the line list are both checked.
TEST(OrderSummary, BothDiscountFiguresTakeTheWholePercentage)
{
    const FOLOrderSummary s = FOLMakeOrderSummary(oneLine({"7.5", "Percentage"}));
    EXPECT_EQ(s.albumDiscount, "6.00");
    EXPECT_EQ(s.lineDiscounts, QStringList{"6.00"});
    EXPECT_EQ(s.albumAmount, s.lineAmounts[0]);
}

TEST(OrderSummary, ShippingGoesIntoTheNetAmountAndItsRow)
{
    FOLSummaryInput in = oneLine();
    in.shipMethod = true;
    in.shippingTotal = "5.00";
    const FOLOrderSummary s = FOLMakeOrderSummary(in);
    // The subtotal stays at the 95.20 of the goods; only the net amount takes in the 5.00 of
    // shipping.
    EXPECT_EQ(FOLMoneyText(s.subtotal), "95.20");
    EXPECT_EQ(FOLMoneyText(s.netAmount), "100.20");
    EXPECT_EQ(s.albumNetAmount, "100.20");
    // Shipping has the second to last row and the total the last one. The label goes into the
    // discount column, and unused cells hold a single space rather than an empty string.
    EXPECT_EQ(s.rows[3], (FOLSummaryRow{" ", " ", " ", " ", " ", "Shipping", "5.00"}));
    EXPECT_EQ(s.rows[4].amount, "100.20");
}

TEST(OrderSummary, AccessoriesRaiseTheLinePriceAndGetARowButNeverEnterTheLineLists)
{
    FOLSummaryInput in = oneLine();
    in.lines.push_back(line("20.00", "0", "1"));
    in.lines[1].name = "Party";
    in.lines[1].accessoriesAvailable = true;
    in.lines[1].accessories = {{"Bags(Blue)", "1", "5.00", "1", "5.00"}, {"Box(Oak)", "2", "2.50", "1", "2.50"}};
    in.linePrices = {"40.00"};  // a short price reply: the second line keeps its catalogue price
    const FOLOrderSummary s = FOLMakeOrderSummary(in);
    // The accessories are added to the price of their line: 20.00 + 5.00 + 2.50 = 27.50. The lists
    // still have one entry per basket line, so an index into them matches the index into the input
    // lines.
    EXPECT_EQ(s.linePrices, QStringList({"40.00", "27.50"}));
    EXPECT_EQ(s.lineAmounts, QStringList({"95.20", "27.50"}));
    ASSERT_EQ(s.rows.size(), 7u);
    EXPECT_EQ(s.rows[2], (FOLSummaryRow{" ", "Bags(Blue)", " ", " ", " ", " ", " "}));
    // 95.20 + 27.50. The accessories are already in the second amount, so counting their rows
    // again would make the total too high.
    EXPECT_EQ(s.rows[6].amount, "122.70");
    // Filling again from the same input gives the same prices: nothing accumulates.
    EXPECT_EQ(FOLMakeOrderSummary(in).linePrices, s.linePrices);
}

TEST(OrderSummary, AUserDefinedProductShowsNAOnTheAlbumLine)
{
    FOLSummaryInput in = oneLine();
    in.userProduct = true;
    const FOLOrderSummary s = FOLMakeOrderSummary(in);
    for (const QString& shown : {s.albumPrice, s.albumTaxPercent, s.albumAmount, s.albumNetAmount})
        EXPECT_EQ(shown, "NA");
    // Only the album's own line is replaced by "NA"; the basket line keeps its computed amount.
    EXPECT_EQ(s.lineAmounts, QStringList{"95.20"});
}

TEST(OrderSummary, AlbumLineProductAndPageCount)
{
    CAlbumManager album;
    album.getProjectSettings().setNoOfPages(30);
    for (int i = 0; i < 22; ++i)
        album.setActiveAlbumPageAt(i, std::make_shared<CActiveAlbumPage>(), 0);
    // The flag chooses the source of the count: true gives the 22 pages held by the album, false
    // the 30 from the project settings. The two numbers differ so that a mix-up shows.
    EXPECT_EQ(FOLSummaryPageCount(album, true), 22);
    EXPECT_EQ(FOLSummaryPageCount(album, false), 30);
    FOLSummaryInput in = oneLine();
    in.albumPageCount = 22;
    in.albumAccessories = FOLDecimal::fromText("2.50");
    const FOLOrderSummary s = FOLMakeOrderSummary(in);
    EXPECT_EQ(s.albumProduct, "A4 Landscape, 22 Pages");
    // The accessories of the album are added to its price: 40.00 + 2.50.
    EXPECT_EQ(s.albumPrice, "42.50");
}

// The expected values are price, amount and total. With accessories, 25.00 goes in and 20.00 comes
// out, and the amount is 20.00 x 2 = 40.00. The plain line tells amount and total apart: 12.5 x 3
// = 37.50, while the total is the "40" passed in, written with two decimals. A user-defined
// product gets -1.00 in all three.
TEST(ProductTotals, PriceAmountAndTotalPerProductKind)
{
    FOLBasketLine withAcc = line("20.00", "10", "2");
    withAcc.accessoriesAvailable = true;
    withAcc.accessories = {{"A(x)", "1", "2.00", "2", "4.00"}, {"B(y)", "2", "3.00", "2", "6.00"}};
    FOLBasketLine plain = line("12.5", "0", "3");
    FOLBasketLine user = line("0.00", "0", "1");
    user.product = "UserDefined";
    struct Case {
        const char* what;
        const FOLBasketLine* line;
        const char* price;
        FOLProductTotals expected;
    };
    // The total is the summary's amount of the line, whatever its discount and accessories.
    const Case cases[] = {
        {"accessories", &withAcc, "25.00", {"20.00", "40.00", "40.00"}},
        {"plain", &plain, "12.5", {"12.5", "37.50", "40.00"}},
        {"user-defined", &user, "0.00", {"-1.00", "-1.00", "-1.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FOLOrderProductTotals(*c.line, c.price, "3", "40"), c.expected);
    }
}

TEST(ProductTotals, PercentagesRoundToTheNearestMillionth)
{
    EXPECT_EQ(FOLPercentOf(FOLDecimal::fromText("72"), FOLDecimal::fromText("19")).toString(2), "13.68");
    EXPECT_EQ(FOLPercentOf(FOLDecimal::fromText("-10"), FOLDecimal::fromText("7.5")).toString(3), "-0.750");
    // Half a millionth rounds up to one unit instead of vanishing.
    EXPECT_EQ(FOLPercentOf(FOLDecimal::fromText("0.000001"), FOLDecimal::fromText("50")).units(), 1);
    // 1000 % of this value is ten times as much and does not fit in 64 bits, so the result stops
    // at the largest value instead of wrapping round.
    EXPECT_EQ(FOLPercentOf(FOLDecimal::fromUnits(INT64_MAX / 2), FOLDecimal::fromText("1000")).units(),
              INT64_MAX);
}

// The figures of every "order" and "orderproduct" element of a document, in order;
// empty when a strict XML parser refuses the document.
std::vector<std::map<QString, QString>> figuresOf(const QString& document)
{
    std::vector<std::map<QString, QString>> out;
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() != QLatin1String("order") && xml.name() != QLatin1String("orderproduct"))
            continue;
        std::map<QString, QString> element;
        for (const QXmlStreamAttribute& a : xml.attributes())
            element[a.name().toString()] = a.value().toString();
        out.push_back(element);
    }
    // An error may come after some elements were already collected. Dropping them all makes a
    // broken document fail the size checks of the callers.
    if (xml.hasError())
        return {};
    return out;
}

// What the customer sees is what the lab is sent: each row of the summary, its shipping and
// its total are the figures of the declaration and of "Order.xml", and every sum is made of
// the figures shown.
TEST(OrderMoney, TheSummaryRowsAreTheDocumentsFigures)
{
    struct Line {
        const char* price;
        const char* tax;
        const char* qty;
        FOLDiscount discount;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
        const char* shipping;  // nullptr: no shipping listed
        std::vector<const char*> amounts;
        const char* total;
    };
    // The amounts pin where rounding happens. 10.05 plus 7.5 % is 10.80375, shown as 10.80, and
    // two such lines make 21.60, although the unrounded sum would give 21.61. Ten percent of 10.95
    // is rounded to 1.10 before tax: 9.85 + 1.87 = 11.72, where an unrounded discount would lead
    // to 11.73. A discount larger than its line stops at 0.00 and does not eat into the shipping.
    const Case cases[] = {
        {"two lines at 7.5 %", {{"10.05", "7.5", "1", {}}, {"10.05", "7.5", "1", {}}}, nullptr, {"10.80", "10.80"}, "21.60"},
        {"tax rates", {{"40.00", "19", "2", {}}, {"12.5", "7", "3", {}}, {"9.99", "0", "1", {}}}, "5.00",
         {"95.20", "40.13", "9.99"}, "150.32"},
        {"10 % coupon", {{"10.95", "19", "1", {"10", "Percentage"}}}, nullptr, {"11.72"}, "11.72"},
        {"amount coupon", {{"40.00", "19", "2", {"10", "Amount"}}, {"20.00", "19", "1", {"2.5", "Amount"}}}, "4.5",
         {"83.30", "20.83"}, "108.63"},
        {"coupon above the line", {{"10.00", "19", "1", {"21.90", "Amount"}}, {"5.00", "10", "1", {"150", "percentage"}}},
         "5", {"0.00", "0.00"}, "5.00"},
        {"shipping off", {{"33.33", "19", "3", {"7.5", "Percentage"}}}, nullptr, {"110.06"}, "110.06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FOLSummaryInput in;
        for (const Line& l : c.lines) {
            in.lines.push_back(line(l.price, l.tax, l.qty));
            in.linePrices << l.price;
            in.lineDiscounts.push_back(l.discount);
        }
        in.couponEnabled = in.discountApplied = true;
        in.shipMethod = c.shipping != nullptr;
        in.shippingTotal = c.shipping ? c.shipping : "";
        in.shippingLabel = "Shipping";
        in.totalLabel = "Total";
        const FOLOrderSummary s = FOLMakeOrderSummary(in);

        FOLOrderDocument o;
        FOLSetOrderFigures(o, s, in.lines, in.lineDiscounts);
        o.applyShippingDefaults();
        FOLOrderRequest declaration("orderdeclaration_request", "D/", 3);
        FOLBuildOrderDeclaration(declaration, o);
        // Both documents are built from the same filled order, so one set of checks covers them.
        const std::vector<std::map<QString, QString>> sent[] = {figuresOf(declaration.document()),
                                                                figuresOf(FOLOrderXmlText(o))};

        // The rows add up as shown.
        FOLDecimal sum;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(s.rows[i].amount, c.amounts[i]) << i;
            sum = sum + FOLDecimal::fromText(s.rows[i].amount);
        }
        const FOLSummaryRow& shippingRow = s.rows[s.rows.size() - 2];
        const FOLSummaryRow& totalRow = s.rows.back();
        EXPECT_EQ(shippingRow.discount, c.shipping ? "Shipping" : " ");
        EXPECT_EQ(totalRow.amount, c.total);
        // Adds the amounts as displayed, not the values behind them. Without shipping, the amount
        // cell has to read as zero for this to hold.
        EXPECT_EQ(FOLMoneyText(sum + FOLDecimal::fromText(shippingRow.amount)), totalRow.amount);

        for (const auto& figures : sent) {
            // One "order" element comes first, followed by one "orderproduct" per line in basket
            // order, hence the i + 1 below.
            ASSERT_EQ(figures.size(), c.lines.size() + 1);
            const std::map<QString, QString>& order = figures[0];
            EXPECT_EQ(order.at("SubTotal"), FOLMoneyText(sum));
            // Compared as numbers, because the text may differ: "4.5" and "4.50" are the same
            // amount.
            EXPECT_EQ(FOLDecimal::fromText(order.at("Shippingamount")), FOLDecimal::fromText(shippingRow.amount));
            EXPECT_EQ(order.at("Total"), totalRow.amount);
            for (std::size_t i = 0; i < c.lines.size(); ++i) {
                const std::map<QString, QString>& product = figures[i + 1];
                EXPECT_EQ(product.at("price"), s.rows[i].price) << i;
                EXPECT_EQ(product.at("qty"), s.rows[i].qty) << i;
                EXPECT_EQ(product.at("totalamount"), s.rows[i].amount) << i;
                // This is price times quantity before discount and tax; "totalamount" is the
                // figure after both.
                EXPECT_EQ(FOLDecimal::fromText(product.at("amount")),
                          FOLDecimal::fromText(s.rows[i].price) * s.rows[i].qty.toLongLong())
                    << i;
            }
        }
    }
}

// User text with characters XML does not allow still gives documents a strict parser reads.
TEST(OrderMoney, ControlCharactersInUserTextLeaveTheDocumentsReadable)
{
    FOLSummaryInput in;
    in.lines = {line("40.00", "19", "1")};
    in.lines[0].productType = QString("A4") + QChar(0x1) + "Landscape";
    const FOLOrderSummary s = FOLMakeOrderSummary(in);
    FOLOrderDocument o;
    FOLSetOrderFigures(o, s, in.lines, {});
    // The vertical tab, U+FFFE and the lone surrogate are not XML characters and must go. The tab
    // is allowed, and so is the emoji, which is itself a surrogate pair in a QString; a filter
    // that drops every surrogate would lose it.
    o.comment = QString("Please") + QChar(0xB) + "wrap" + QChar(0xFFFE) + QChar(0xD800) + " \U0001F600\tthanks";
    o.billName = QString("Anna") + QChar(0x1B) + "Berg";
    o.applyShippingDefaults();
    FOLOrderRequest declaration("orderdeclaration_request", "D/", 3);
    FOLBuildOrderDeclaration(declaration, o);
    const QString xml = FOLOrderXmlText(o);
    EXPECT_EQ(figuresOf(declaration.document()).size(), 2u);
    EXPECT_EQ(figuresOf(xml).size(), 2u);
    EXPECT_TRUE(xml.contains(QString("<order_comment>Pleasewrap \U0001F600\tthanks</order_comment>")));
    EXPECT_TRUE(xml.contains("<name>AnnaBerg</name>"));
}

} // namespace
