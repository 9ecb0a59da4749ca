#include "FOLOrderSummary.h"

#include "CAlbumManager.h"
#include "FOLOrderPrices.h"

#include <gtest/gtest.h>

namespace {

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

FOLSummaryInput oneLine(const FOLDiscount& discount = {})
{
    FOLSummaryInput in;
    in.lines = {line("40.00", "19", "2")};
    in.linePrices = {"40.00"};
    in.lineDiscounts = {discount};
    in.couponEnabled = true;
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
    const Case cases[] = {
        {"no discount", {}, true, "0.00", "15.20(19%)", "95.20"},
        {"percentage", {"10", "Percentage"}, true, "8.00", "13.68(19%)", "85.68"},
        {"percentage, any case", {"10", "PERCENTAGE"}, true, "8.00", "13.68(19%)", "85.68"},
        {"amount off", {"10", "Amount"}, true, "10", "13.30(19%)", "83.30"},
        {"coupons off at the lab", {"10", "Percentage"}, false, "0.00", "15.20(19%)", "95.20"},
        {"zero discount", {"0", "Percentage"}, true, "0.00", "15.20(19%)", "95.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FOLSummaryInput in = oneLine(c.discount);
        in.couponEnabled = c.couponEnabled;
        const FOLOrderSummary s = FOLMakeOrderSummary(in);
        ASSERT_EQ(s.rows.size(), 5u);
        EXPECT_EQ(s.rows[0], (FOLSummaryRow{"1", "Holiday,A4 Landscape, 24 Pages", "2", "40.00", c.tax, c.discountCell, c.amount}));
        EXPECT_EQ(s.lineAmounts, QStringList{c.amount});
        EXPECT_EQ(s.rows[4].amount, c.amount);
        EXPECT_EQ(s.rows[4].discount, "Total");
        // The album's own line agrees with its table row.
        EXPECT_EQ(s.albumAmount, c.amount);
        EXPECT_EQ(s.albumDiscount, c.discountCell);
        EXPECT_EQ(s.albumTax + "(19%)", c.tax);
    }
}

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
    EXPECT_EQ(FOLMoneyText(s.subtotal), "95.20");
    EXPECT_EQ(FOLMoneyText(s.netAmount), "100.20");
    EXPECT_EQ(s.albumNetAmount, "100.20");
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
    EXPECT_EQ(s.linePrices, QStringList({"40.00", "27.50"}));
    EXPECT_EQ(s.lineAmounts, QStringList({"95.20", "27.50"}));
    ASSERT_EQ(s.rows.size(), 7u);
    EXPECT_EQ(s.rows[2], (FOLSummaryRow{" ", "Bags(Blue)", " ", " ", " ", " ", " "}));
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
    EXPECT_EQ(s.lineAmounts, QStringList{"95.20"});
}

TEST(OrderSummary, AlbumLineProductAndPageCount)
{
    CAlbumManager album;
    album.getProjectSettings().setNoOfPages(30);
    for (int i = 0; i < 22; ++i)
        album.setActiveAlbumPageAt(i, std::make_shared<CActiveAlbumPage>(), 0);
    EXPECT_EQ(FOLSummaryPageCount(album, true), 22);
    EXPECT_EQ(FOLSummaryPageCount(album, false), 30);
    FOLSummaryInput in = oneLine();
    in.albumPageCount = 22;
    in.albumAccessories = FOLDecimal::fromText("2.50");
    const FOLOrderSummary s = FOLMakeOrderSummary(in);
    EXPECT_EQ(s.albumProduct, "A4 Landscape, 22 Pages");
    EXPECT_EQ(s.albumPrice, "42.50");
}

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
        FOLDiscount discount;
        FOLProductTotals expected;
    };
    const Case cases[] = {
        {"accessories", &withAcc, "25.00", {}, {"20.00", "40.00", "44.00"}},
        {"accessories, 10 percent off", &withAcc, "25.00", {"10", "Percentage"}, {"20.00", "40.00", "39.60"}},
        {"accessories, 5 off", &withAcc, "25.00", {"5", "Amount"}, {"20.00", "40.00", "38.50"}},
        {"plain", &plain, "12.5", {}, {"12.5", "37.50", "40.00"}},
        {"user-defined", &user, "0.00", {}, {"-1.00", "-1.00", "-1.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FOLOrderProductTotals(*c.line, c.price, "3", "40", c.discount), c.expected);
    }
}

TEST(ProductTotals, PercentagesRoundToTheNearestMillionth)
{
    EXPECT_EQ(FOLPercentOf(FOLDecimal::fromText("72"), FOLDecimal::fromText("19")).toString(2), "13.68");
    EXPECT_EQ(FOLPercentOf(FOLDecimal::fromText("-10"), FOLDecimal::fromText("7.5")).toString(3), "-0.750");
    EXPECT_EQ(FOLPercentOf(FOLDecimal::fromText("0.000001"), FOLDecimal::fromText("50")).units(), 1);
    EXPECT_EQ(FOLPercentOf(FOLDecimal::fromUnits(INT64_MAX / 2), FOLDecimal::fromText("1000")).units(),
              INT64_MAX);
}

} // namespace
