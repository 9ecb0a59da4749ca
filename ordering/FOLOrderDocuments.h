#pragma once
#include "FOLBasket.h"
#include "FOLDecimal.h"
#include "FOLOrderSummary.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class FOLOrderReply;
class FOLOrderRequest;

// One basket product as the order documents describe it.
struct FOLOrderProduct {
    FOLBasketLine line;
    QString linePrice;      // the summary's price of the line (with its accessories)
    QString orderQuantity;  // the summary's quantity
    QString orderAmount;    // the summary's amount
    FOLDiscount discount;
    QString orderPath;      // the product's folder inside the order folder
};

// What the order declaration and "Order.xml" say about the order. Texts are as the user
// typed them or the service sent them: each is escaped once, as the documents are built.
struct FOLOrderDocument {
    QString sessionId;
    QString orderId;        // "Order.xml" only; empty before any declaration
    QString comment;
    QString coupon;
    FOLDecimal subtotal;
    FOLDecimal netAmount;
    QString shippingId;
    QString shippingName;
    QString shippingTotal;
    QString taxName;        // the chosen cover's
    QString tax;            // the order's tax
    int coverUnit = 0;      // the chosen cover's unit
    QString currency;
    // The customer the order is billed to: the signed-in customer's own address, or for a
    // lab without online payment the contact kept in the profile.
    QString billName;
    FOLBasketAddress bill;
    QString companyName;
    QString email;
    QString softwareVersion;
    QString labId;
    std::vector<FOLOrderProduct> products;

    // An empty shipping id becomes "0", name " ", total "0.0".
    void applyShippingDefaults();
};

// The order's figures as the summary showed them: subtotal, shipping (when the summary
// listed it) and total, and per line its shown price, quantity and amount, with the
// discount that counted in them (discounts: one per line; none when none counted).
void FOLSetOrderFigures(FOLOrderDocument& order, const FOLOrderSummary& summary,
                        const std::vector<FOLBasketLine>& lines, const std::vector<FOLDiscount>& discounts);

// One exported page of a product: its name from the album and its file.
struct FOLOrderPageFile {
    QString name;
    QString file;
    bool operator==(const FOLOrderPageFile&) const = default;
};
// The product's page files ("qvz" in its order folder, by name), each named by the album
// file's page of that position; a position the album names no page for keeps its file's
// own name.
std::vector<FOLOrderPageFile> FOLOrderPages(const QString& orderPath, const QString& albumFile);

// The declaration's body into a request framed for "orderdeclaration_request".
void FOLBuildOrderDeclaration(FOLOrderRequest& request, const FOLOrderDocument& order);
// The text of "Order.xml".
QString FOLOrderXmlText(const FOLOrderDocument& order);
// Writes "Order.xml" into the order folder (the parent of the first product's folder)
// through a temporary file; false, with error, for an empty basket or a failed write.
bool FOLWriteOrderXml(const FOLOrderDocument& order, std::string* error = nullptr);

// The declaration reply's content.
struct FOLDeclarationReply {
    QString orderId;
    QString paymentUrl;
    QString successUrl;
    QString failureUrl;
    bool bNoPayment = false;  // code "23": declared, with nothing to pay online
};
// Reads a reply whose code is "0" or "23": false, with the problem logged, without an
// order id or with one that could not name a pending order. Missing addresses are logged
// and left as they were.
bool FOLReadOrderDeclaration(const FOLOrderReply& reply, FOLDeclarationReply& out,
                             const std::function<void(const QString&)>& log);
