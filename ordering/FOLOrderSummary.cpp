#include "FOLOrderSummary.h"

#include "CAlbumManager.h"
#include "FOLOrderPrices.h"

#include <algorithm>

namespace {

FOLDecimal value(const QString& text)
{
    return FOLDecimal::fromText(text);
}

QString money(FOLDecimal amount)
{
    return FOLMoneyText(amount);
}

FOLDecimal negated(FOLDecimal a)
{
    return a * -1;
}

QString taxCell(FOLDecimal tax, const QString& percent)
{
    return money(tax) + "(" + percent + "%)";
}

// An amount as it is shown: to the cent, rounded once. Every sum is made of shown
// figures, so the rows add up to the totals the customer sees and the lab is sent.
FOLDecimal cents(FOLDecimal amount)
{
    return value(money(amount));
}

// One priced row: price × quantity, less a discount that can at most take the whole of
// it, plus the tax on what remains; each figure rounded to the cent as shown.
struct RowFigures {
    FOLDecimal price, off, tax, amount;
    QString discountCell;
};
RowFigures rowFigures(FOLDecimal unitPrice, const QString& quantity, bool discounts, const FOLDiscount& d,
                      const QString& taxPercent)
{
    RowFigures r;
    r.price = cents(unitPrice);
    const FOLDecimal gross = r.price * FOLWholeNumberText(quantity).toLongLong();
    r.discountCell = "0.00";
    if (discounts && d.counts()) {
        r.off = cents(d.on(gross));
        if (r.off > gross)
            r.off = gross;
        if (r.off < FOLDecimal())
            r.off = FOLDecimal();
        // Every discount shows as money, whatever form the lab's figure came in.
        r.discountCell = money(r.off);
    }
    const FOLDecimal net = FOLDifference(gross, r.off);
    r.tax = cents(FOLPercentOf(net, value(taxPercent)));
    r.amount = net + r.tax;
    return r;
}

} // namespace

FOLDecimal FOLPercentOf(FOLDecimal amount, FOLDecimal percent)
{
    const __int128 product = static_cast<__int128>(amount.units()) * percent.units();
    const __int128 divisor = static_cast<__int128>(FOLDecimal::kScale) * 100;
    __int128 q = product / divisor;
    const __int128 r = product % divisor;
    if (r * 2 >= divisor)
        ++q;
    else if (r * 2 <= -divisor)
        --q;
    const __int128 limit = INT64_MAX;
    return FOLDecimal::fromUnits(static_cast<int64_t>(q > limit ? limit : (q < -limit ? -limit : q)));
}

FOLDecimal FOLDifference(FOLDecimal a, FOLDecimal b)
{
    return a + negated(b);
}

bool FOLDiscount::isPercentage() const
{
    return type.compare("Percentage", Qt::CaseInsensitive) == 0;
}

bool FOLDiscount::counts() const
{
    return ::value(value) != FOLDecimal();
}

FOLDecimal FOLDiscount::on(FOLDecimal amount) const
{
    if (!counts())
        return {};
    return isPercentage() ? FOLPercentOf(amount, ::value(value)) : ::value(value);
}

int FOLSummaryPageCount(const CAlbumManager& album, bool userDefinedSize)
{
    return userDefinedSize ? album.getNoOfAlbumPages() : album.getProjectSettings().noOfPages();
}

FOLOrderSummary FOLMakeOrderSummary(const FOLSummaryInput& in)
{
    FOLOrderSummary s;
    const bool discounts = in.couponEnabled && in.discountApplied;

    // The open album's line. Its discount is reckoned as the table's: a percentage of 7.5
    // is 7.5 percent in both.
    s.albumProduct = in.albumProductType + ", " + QString::number(in.albumPageCount) + " Pages";
    const RowFigures album = rowFigures(value(in.albumPrice) + in.albumAccessories, in.albumQuantity, discounts,
                                        in.albumDiscount, in.albumTax);
    s.albumDiscount = album.discountCell;
    s.shipping = in.shipMethod;
    s.shippingTotal = in.shipMethod ? std::max(cents(value(in.shippingTotal)), FOLDecimal()) : FOLDecimal();
    if (in.userProduct) {
        s.albumPrice = s.albumTaxPercent = s.albumAmount = s.albumNetAmount = "NA";
    } else {
        s.albumPrice = money(album.price);
        s.albumTax = money(album.tax);
        s.albumTaxPercent = "(" + in.albumTax + "%)";
        s.albumAmount = money(album.amount);
        s.albumNetAmount = money(album.amount + s.shippingTotal);
    }

    // The order table: one row per line.
    const qsizetype count = static_cast<qsizetype>(in.lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const FOLBasketLine& line = in.lines[static_cast<std::size_t>(i)];
        FOLDecimal price = value(in.linePrices.value(i, line.basePrice));
        if (line.accessoriesAvailable)
            for (const QString& p : line.accessoryPrices())
                price = price + value(p);
        const QString qty = line.quantity;
        const FOLDiscount d = static_cast<std::size_t>(i) < in.lineDiscounts.size() ? in.lineDiscounts[i] : FOLDiscount{};
        const RowFigures r = rowFigures(price, qty, discounts, d, line.tax);
        s.linePrices << money(r.price);
        s.lineAmounts << money(r.amount);
        s.lineDiscounts << r.discountCell;
        s.rows.push_back({QString::number(i + 1), line.description(), qty, money(r.price), taxCell(r.tax, line.tax),
                          r.discountCell, money(r.amount)});
        s.subtotal = s.subtotal + r.amount;
    }
    s.netAmount = s.subtotal + s.shippingTotal;

    const QString blank = " ";
    for (const FOLBasketLine& line : in.lines)
        if (line.accessoriesAvailable && !line.accessories.empty())
            s.rows.push_back({blank, line.accessories.front().name, blank, blank, blank, blank, blank});
    s.rows.push_back({blank, blank, blank, blank, blank, blank, blank});
    s.rows.push_back({blank, blank, blank, blank, blank, blank, blank});
    if (in.shipMethod)
        s.rows.push_back({blank, blank, blank, blank, blank, in.shippingLabel, money(s.shippingTotal)});
    else
        s.rows.push_back({blank, blank, blank, blank, blank, blank, blank});
    s.rows.push_back({blank, blank, blank, blank, blank, in.totalLabel, money(s.netAmount)});
    return s;
}

FOLProductTotals FOLOrderProductTotals(const FOLBasketLine& line, const QString& linePrice,
                                       const QString& orderQuantity, const QString& orderAmount)
{
    if (line.product == "UserDefined")
        return {"-1.00", "-1.00", "-1.00"};
    // The line's total is the amount the summary showed for it, discount, tax and
    // accessories included: the lines' totals add up to the order's subtotal.
    if (line.accessoriesAvailable) {
        // The accessories are listed on their own: the price is the album's alone.
        FOLDecimal accessories;
        for (const QString& p : line.accessoryPrices())
            accessories = accessories + value(p);
        const FOLDecimal unit = FOLDifference(value(linePrice), accessories);
        const FOLDecimal amount = unit * FOLWholeNumberText(line.quantity).toLongLong();
        return {money(unit), money(amount), money(value(orderAmount))};
    }
    return {linePrice, money(value(linePrice) * FOLWholeNumberText(orderQuantity).toLongLong()),
            money(value(orderAmount))};
}
