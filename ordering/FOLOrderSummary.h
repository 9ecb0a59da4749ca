#pragma once
#include "FOLBasket.h"
#include "FOLDecimal.h"

#include <QString>
#include <QStringList>

#include <vector>

class CAlbumManager;

// amount × percent / 100, rounded to the nearest millionth.
FOLDecimal FOLPercentOf(FOLDecimal amount, FOLDecimal percent);
FOLDecimal FOLDifference(FOLDecimal a, FOLDecimal b);

// A discount from the discount reply: a value and its type ("Percentage", in any letter
// case, or an amount off).
struct FOLDiscount {
    QString value;
    QString type;
    bool isPercentage() const;
    bool counts() const;  // a value other than 0
    // The discount on an amount.
    FOLDecimal on(FOLDecimal amount) const;
};

// What the order summary is filled from.
struct FOLSummaryInput {
    std::vector<FOLBasketLine> lines;
    // The lines' current prices (the service's, or on the offline road the catalogue's),
    // one per line; a line without one is priced at its catalogue price.
    QStringList linePrices;
    // The discount reply's value and type per line; a line without one has none.
    std::vector<FOLDiscount> lineDiscounts;
    bool couponEnabled = false;   // the lab lets discounts count
    bool discountApplied = false; // this filling follows a discount reply

    // The open album's own line.
    QString albumProductType;
    int albumPageCount = 0;       // FOLSummaryPageCount
    QString albumPrice;           // the catalogue or updated price of one album
    FOLDecimal albumAccessories;  // the accessories chosen for it
    QString albumQuantity;
    QString albumTax;             // percent
    FOLDiscount albumDiscount;
    bool userProduct = false;     // a user-defined product: its figures show "NA"

    bool shipMethod = false;
    QString shippingTotal;
    QString shippingLabel;        // the shipping row's label, as shown
    QString totalLabel;           // the total row's label, as shown
};

// One row of the order table.
struct FOLSummaryRow {
    QString slNo, product, qty, price, tax, discount, amount;
    bool operator==(const FOLSummaryRow&) const = default;
};

// The order summary's figures. The per-line lists hold exactly one entry per basket
// line; the table's extra rows (accessories, shipping, total) never enter them.
struct FOLOrderSummary {
    QString albumProduct;       // "Linen, 24 Pages"
    QString albumPrice;
    QString albumDiscount;
    QString albumTax;
    QString albumTaxPercent;    // "(19%)"
    QString albumAmount;
    QString albumNetAmount;

    QStringList linePrices;     // each line's price with its accessories
    QStringList lineAmounts;    // each line's amount with discount and tax
    QStringList lineDiscounts;  // each line's discount cell
    std::vector<FOLSummaryRow> rows;
    FOLDecimal subtotal;        // the lines' amounts
    bool shipping = false;      // a shipping charge is listed
    FOLDecimal shippingTotal;   // as shown, to the cent
    FOLDecimal netAmount;       // with shipping
};

FOLOrderSummary FOLMakeOrderSummary(const FOLSummaryInput& input);

// The album line's page count: the album's own pages when it was made with a page size of
// the user's own, else its project settings' count.
int FOLSummaryPageCount(const CAlbumManager& album, bool userDefinedSize);

// A product's price, amount and total as the order declaration and "Order.xml" send them.
struct FOLProductTotals {
    QString price, amount, total;
    bool operator==(const FOLProductTotals&) const = default;
};
// linePrice: the line's price as the summary shows it (with its accessories);
// orderQuantity and orderAmount: the summary's quantity and amount of the line, which is
// the product's total.
FOLProductTotals FOLOrderProductTotals(const FOLBasketLine& line, const QString& linePrice,
                                       const QString& orderQuantity, const QString& orderAmount);
