#include "FOLOrderSummary.h"

#include "CAlbumManager.h"
#include "FOLOrderPrices.h"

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
    const FOLDecimal unit = value(in.albumPrice) + in.albumAccessories;
    const FOLDecimal gross = unit * FOLWholeNumberText(in.albumQuantity).toLongLong();
    FOLDecimal off;
    if (discounts && in.albumDiscount.counts()) {
        off = in.albumDiscount.on(gross);
        s.albumDiscount = in.albumDiscount.isPercentage() ? money(off) : in.albumDiscount.value;
    } else {
        s.albumDiscount = "0.00";
    }
    const FOLDecimal net = FOLDifference(gross, off);
    const FOLDecimal tax = FOLPercentOf(net, value(in.albumTax));
    const FOLDecimal amount = net + tax;
    if (in.userProduct) {
        s.albumPrice = s.albumTaxPercent = s.albumAmount = s.albumNetAmount = "NA";
    } else {
        s.albumPrice = money(unit);
        s.albumTax = money(tax);
        s.albumTaxPercent = "(" + in.albumTax + "%)";
        s.albumAmount = money(amount);
        s.albumNetAmount = money(in.shipMethod ? amount + value(in.shippingTotal) : amount);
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
        const FOLDecimal lineGross = price * FOLWholeNumberText(qty).toLongLong();
        const FOLDiscount d = static_cast<std::size_t>(i) < in.lineDiscounts.size() ? in.lineDiscounts[i] : FOLDiscount{};
        FOLDecimal lineOff;
        QString discountCell = "0.00";
        if (discounts && d.counts()) {
            lineOff = d.on(lineGross);
            discountCell = d.isPercentage() ? money(lineOff) : d.value;
        }
        const FOLDecimal lineNet = FOLDifference(lineGross, lineOff);
        const FOLDecimal lineTax = FOLPercentOf(lineNet, value(line.tax));
        const FOLDecimal lineAmount = lineNet + lineTax;
        s.linePrices << money(price);
        s.lineAmounts << money(lineAmount);
        s.lineDiscounts << discountCell;
        s.rows.push_back({QString::number(i + 1), line.description(), qty, money(price), taxCell(lineTax, line.tax),
                          discountCell, money(lineAmount)});
        s.subtotal = s.subtotal + lineAmount;
    }
    s.netAmount = in.shipMethod ? s.subtotal + value(in.shippingTotal) : s.subtotal;

    const QString blank = " ";
    for (const FOLBasketLine& line : in.lines)
        if (line.accessoriesAvailable && !line.accessories.empty())
            s.rows.push_back({blank, line.accessories.front().name, blank, blank, blank, blank, blank});
    s.rows.push_back({blank, blank, blank, blank, blank, blank, blank});
    s.rows.push_back({blank, blank, blank, blank, blank, blank, blank});
    if (in.shipMethod)
        s.rows.push_back({blank, blank, blank, blank, blank, in.shippingLabel, in.shippingTotal});
    else
        s.rows.push_back({blank, blank, blank, blank, blank, blank, blank});
    s.rows.push_back({blank, blank, blank, blank, blank, in.totalLabel, money(s.netAmount)});
    return s;
}

FOLProductTotals FOLOrderProductTotals(const FOLBasketLine& line, const QString& linePrice,
                                       const QString& orderQuantity, const QString& orderAmount,
                                       const FOLDiscount& discount)
{
    if (line.product == "UserDefined")
        return {"-1.00", "-1.00", "-1.00"};
    if (line.accessoriesAvailable) {
        FOLDecimal accessories;
        for (const QString& p : line.accessoryPrices())
            accessories = accessories + value(p);
        const FOLDecimal unit = FOLDifference(value(linePrice), accessories);
        const FOLDecimal amount = unit * FOLWholeNumberText(line.quantity).toLongLong();
        // The amount less its discount, plus tax on what remains.
        const FOLDecimal net = FOLDifference(amount, discount.on(amount));
        return {money(unit), money(amount), money(net + FOLPercentOf(net, value(line.tax)))};
    }
    return {linePrice, money(value(linePrice) * FOLWholeNumberText(orderQuantity).toLongLong()),
            money(value(orderAmount))};
}
