#pragma once
#include "FOLBasket.h"
#include "FOLDecimal.h"
#include "FOLOrderRequest.h"

#include <QString>
#include <QStringList>

#include <vector>

class FOLOrderReply;

// The shipping address a price update is asked for.
struct FOLShipAddress {
    QString city;
    QString state;
    QString country;
    QString zip;
};

// What the price update and discount replies leave for the order summary.
struct FOLOrderPrices {
    QStringList arrAddUpdatePrice;       // one per basket line, "%1.2f"
    QString m_price;
    QString sproduct_id, spage_size_id, spages, supdprice, sshpingcharge;
    bool bShipMethod = false;
    QString sShipping_Method_ID, sShipping_Method_Name, sShipping_Method_Total;
    QStringList arrAddDiscountPercent;   // one per basket line: the discount value
    QStringList arrAddDiscountAmount;    // one per basket line: the discount type
    QString sdiscount, sdiscount_type, sprice, sprod_type_id;
};

// A whole number of a stored text, as the requests write it ("%d"): 0 for none.
QString FOLWholeNumberText(const QString& text);
// An amount with two decimals ("%1.2f").
QString FOLMoneyText(FOLDecimal amount);

void FOLBuildPriceUpdate(FOLOrderRequest& request, const QString& sessionId, const FOLShipAddress& ship,
                         const std::vector<FOLBasketLine>& lines);
// Reads a successful price update reply: the n-th "orderproduct" of the content prices
// the n-th basket line; a price below 1 keeps the catalogue price.
void FOLReadPriceUpdate(const FOLOrderReply& reply, const std::vector<FOLBasketLine>& lines, FOLOrderPrices& prices);
// The catalogue prices, one per line.
QStringList FOLBasePrices(const std::vector<FOLBasketLine>& lines);

void FOLBuildDiscountRequest(FOLOrderRequest& request, const QString& sessionId, FOLDecimal subtotal,
                             const QString& code, const std::vector<FOLBasketLine>& lines,
                             const QStringList& currentPrices);
// Reads a successful discount reply: one value and one type per basket line, in order; a
// line the reply leaves out has no discount ("0").
void FOLReadDiscount(const FOLOrderReply& reply, std::size_t lineCount, FOLOrderPrices& prices);

// The billing sheet's and shipping sheet's values.
struct FOLAddressChange {
    QString name;       // shipping only
    QString address;
    QString city;
    QString state;
    QString country;    // the title chosen in the country list
    QString isoCode;    // the chosen country's code
    QString zip;
    QString phone;
    QString mobile;
};
void FOLBuildBillingChange(FOLOrderRequest& request, const QString& sessionId, const FOLAddressChange& a);
void FOLBuildShippingChange(FOLOrderRequest& request, const QString& sessionId, const FOLAddressChange& a);
