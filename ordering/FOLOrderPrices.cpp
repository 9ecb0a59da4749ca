/*
 * Writes the bodies of the price update, discount, billing and shipping requests, and reads the
 * replies to the first two into a shared FOLOrderPrices. Products in a reply are matched to basket
 * lines by position, not by id, so a reader must be given the lines in the order the request was
 * built from. The lists in FOLOrderPrices are rebuilt by each read, while the single text fields
 * keep their last value when a reply does not mention them.
 */
#include "FOLOrderPrices.h"

#include "FOLOrderReply.h"

#include <tinyxml.h>

// Never fails: "12.5" gives "12", "+007" gives "7", and "abc" or an empty text gives "0".
QString FOLWholeNumberText(const QString& text)
{
    // The leading whole number, as "%d" of the stored text's intValue gives it.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == '-' || t[end] == '+'))
        ++end;
    // isDigit() also accepts digits of other scripts, so the code point test limits the run to
    // ASCII.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    bool ok = false;
    const long long value = t.left(end).toLongLong(&ok);
    // A lone sign or no digits makes the conversion fail. A number outside the int range is not
    // clamped but becomes "0" too, as "3000000000" does.
    if (!ok || value < INT_MIN || value > INT_MAX)
        return "0";
    return QString::number(value);
}

QString FOLMoneyText(FOLDecimal amount)
{
    return QString::fromStdString(amount.toString(2));
}

QStringList FOLBasePrices(const std::vector<FOLBasketLine>& lines)
{
    QStringList prices;
    for (const FOLBasketLine& line : lines)
        prices << line.basePrice;
    return prices;
}

void FOLBuildPriceUpdate(FOLOrderRequest& request, const QString& sessionId, const FOLShipAddress& ship,
                         const std::vector<FOLBasketLine>& lines)
{
    request.text("ocsid", sessionId)
        .text("shipCity", ship.city)
        .text("shipstate", ship.state)
        .text("shipcountry", ship.country)
        .text("shipzip", ship.zip)
        .value("topos", "9999")
        .value("frompos", "9999");
    // Each line gets an element, even one without pages or product, because FOLReadPriceUpdate
    // relies on the n-th element belonging to the n-th line. A "UserDefined" product sends "-1.00"
    // in place of its base price.
    for (const FOLBasketLine& line : lines)
        request.empty("orderproduct", {{"product_id", FOLWholeNumberText(line.configIndex)},
                                       {"page_size_id", FOLWholeNumberText(line.pageIndex)},
                                       {"pages", FOLWholeNumberText(line.pages)},
                                       {"Addpage", FOLWholeNumberText(line.additionalPages)},
                                       {"price", line.product == "UserDefined" ? "-1.00" : line.basePrice},
                                       {"Qty", line.quantity}});
}

namespace {

// The n-th element of that name under the parent.
const TiXmlElement* nthNamed(const TiXmlElement* parent, const char* name, std::size_t n)
{
    // n counts from zero; a null parent or too few elements gives null.
    const TiXmlElement* e = parent ? parent->FirstChildElement(name) : nullptr;
    for (std::size_t i = 0; e && i < n; ++i)
        e = e->NextSiblingElement(name);
    return e;
}

// Reads the named sibling into the field when it is there (empty when it has no text).
const TiXmlElement* readSibling(const TiXmlElement* from, const char* name, QString& field)
{
    // Returns the element found, or the starting point when there is none, so that chained calls
    // go on from the last element that was there and one gap does not end the chain.
    const TiXmlElement* e = FOLNextNamed(from, name);
    if (e)
        field = FOLElementText(e);
    return e ? e : from;
}

} // namespace

void FOLReadPriceUpdate(const FOLOrderReply& reply, const std::vector<FOLBasketLine>& lines, FOLOrderPrices& prices)
{
    // Cleared so that a reply without a shipping method does not keep the flag of an earlier one;
    // the method's texts are not cleared.
    prices.bShipMethod = false;
    // Starting from the base prices means that every line skipped below already has its price.
    prices.arrAddUpdatePrice = FOLBasePrices(lines);
    const TiXmlElement* content = reply.content();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TiXmlElement* product = nthNamed(content, "orderproduct", i);
        // If the n-th product is missing, the later ones are too, so the remaining lines keep
        // their base prices.
        if (!product)
            break;
        const TiXmlElement* id = product->FirstChildElement("product_id");
        // An empty element still stands for its line; a line without pages or product has
        // no price to take.
        if (!id || lines[i].pages.trimmed() == "0" || lines[i].configIndex.trimmed() == "0")
            continue;
        // These single fields are overwritten line by line and end up describing the last product
        // read.
        prices.sproduct_id = FOLElementText(id);
        const TiXmlElement* at = readSibling(id, "page_size_id", prices.spage_size_id);
        at = readSibling(at, "pages", prices.spages);
        // Searched for directly and not through readSibling, because the price test below must
        // know whether this line had the element.
        const TiXmlElement* price = FOLNextNamed(at, "updprice");
        if (price) {
            prices.supdprice = FOLElementText(price);
            at = price;
        }
        readSibling(at, "shpingcharge", prices.sshpingcharge);
        const FOLDecimal value = FOLDecimal::fromText(prices.supdprice);
        // supdprice may still hold the previous line's text, so it counts only when this line
        // brought its own price. The limit is one whole unit: "1.00" is taken, "0.99" leaves the
        // base price.
        if (price && value >= FOLDecimal::fromUnits(FOLDecimal::kScale)) {
            prices.m_price = FOLMoneyText(value);
            prices.arrAddUpdatePrice[static_cast<qsizetype>(i)] = prices.m_price;
        }
    }
    const TiXmlElement* shipping = content ? content->FirstChildElement("Shipping_Method") : nullptr;
    // Only the first method listed is used, and its first child element is taken as the id
    // whatever it is called.
    const TiXmlElement* method = shipping ? shipping->FirstChildElement() : nullptr;
    if (method) {
        // Set as soon as a method element exists, even if it has no children to read.
        prices.bShipMethod = true;
        const TiXmlElement* id = method->FirstChildElement();
        if (id) {
            prices.sShipping_Method_ID = FOLElementText(id);
            const TiXmlElement* name = readSibling(id, "Name", prices.sShipping_Method_Name);
            readSibling(name, "Total", prices.sShipping_Method_Total);
        }
    }
}

void FOLBuildDiscountRequest(FOLOrderRequest& request, const QString& sessionId, FOLDecimal subtotal,
                             const QString& code, const std::vector<FOLBasketLine>& lines,
                             const QStringList& currentPrices)
{
    request.text("ocsid", sessionId).value("Order_Amt", FOLMoneyText(subtotal)).text("Disc_Code", code);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FOLBasketLine& line = lines[i];
        // A line beyond the end of currentPrices falls back on its base price.
        const QString current = currentPrices.value(static_cast<qsizetype>(i), line.basePrice);
        QString price = current;
        if (line.product == "UserDefined") {
            price = "-1.00";
        } else if (line.accessoriesAvailable) {
            // The accessories are taken out so that the request carries the product's price alone:
            // 30.00 with accessories of 4.00 and 1.50 is sent as 24.50.
            FOLDecimal accessories;
            for (const QString& p : line.accessoryPrices())
                accessories = accessories + FOLDecimal::fromText(p);
            price = FOLMoneyText(FOLDecimal::fromText(current) + accessories * -1);
        }
        request.empty("orderproduct", {{"product_id", FOLWholeNumberText(line.configIndex)},
                                       {"product_type_id", FOLWholeNumberText(line.coverIndex)},
                                       {"pages", FOLWholeNumberText(line.pages)},
                                       {"price", price}});
    }
}

void FOLReadDiscount(const FOLOrderReply& reply, std::size_t lineCount, FOLOrderPrices& prices)
{
    // Both lists are emptied and then get exactly one entry per line, so their indexes match the
    // basket's.
    prices.arrAddDiscountPercent.clear();
    prices.arrAddDiscountAmount.clear();
    const TiXmlElement* root = reply.root();
    const TiXmlElement* first = root ? root->FirstChildElement() : nullptr;
    // The type is given once for the whole reply; without one, the type from an earlier reply
    // stays in use.
    if (const TiXmlElement* type = FOLNextNamed(first, "discount_type"); FOLHasText(type))
        prices.sdiscount_type = FOLElementText(type);
    const TiXmlElement* content = reply.content();
    // A missing product does not end the loop as it does for prices, since the line still needs
    // its "0" entry.
    for (std::size_t i = 0; i < lineCount; ++i) {
        // Starts afresh for each line, whereas prices.sdiscount carries over. A reply that gives
        // 10 to the first of two lines yields "10" and "0", not "10" twice.
        QString discount = "0";
        const TiXmlElement* product = nthNamed(content, "orderproduct", i);
        const TiXmlElement* id = product ? product->FirstChildElement("product_id") : nullptr;
        if (id) {
            if (FOLHasText(id))
                prices.sproduct_id = FOLElementText(id);
            struct Field {
                const char* name;
                QString* target;
            };
            const Field fields[] = {{"product_type_id", &prices.sprod_type_id},
                                    {"pages", &prices.spages},
                                    {"price", &prices.sprice},
                                    {"discount", &prices.sdiscount}};
            const TiXmlElement* at = id;
            // The search moves forward from each element found, so the fields are looked for in
            // the order of this table; an absent one is skipped without losing the place.
            for (const Field& f : fields) {
                const TiXmlElement* e = FOLNextNamed(at, f.name);
                if (!e)
                    continue;
                at = e;
                if (FOLHasText(e))
                    *f.target = FOLElementText(e);
                // An empty discount element leaves the line at "0".
                if (f.target == &prices.sdiscount && FOLHasText(e))
                    discount = FOLElementText(e);
            }
        }
        prices.arrAddDiscountPercent << discount;
        prices.arrAddDiscountAmount << prices.sdiscount_type;
    }
}

// The name in the change is not sent, as it belongs to shipping only. The second address line and
// the fax go out empty.
void FOLBuildBillingChange(FOLOrderRequest& request, const QString& sessionId, const FOLAddressChange& a)
{
    request.text("ocsid", sessionId)
        .text("Billadd1", a.address)
        .value("Billadd2", "")
        .text("Billcity", a.city)
        .text("Billstate", a.state)
        .text("Billcountry", a.country)
        .text("Billcounty_iso_code", a.isoCode)
        .text("Billzipcode", a.zip)
        .text("Billphone", a.phone)
        .value("Billfax", "")
        .text("Billmobile", a.mobile);
}

// Adds the contact name to what billing sends. The element names are not the billing ones with
// another prefix, as "Shipphoneno" beside "Billphone" shows, so the two lists have to be kept
// separately.
void FOLBuildShippingChange(FOLOrderRequest& request, const QString& sessionId, const FOLAddressChange& a)
{
    request.text("ocsid", sessionId)
        .text("Shipcontactname", a.name)
        .text("Shipadd1", a.address)
        .value("Shipadd2", "")
        .text("Shipcity", a.city)
        .text("Shipstate", a.state)
        .text("Shipcountry", a.country)
        .text("Shipcountry_iso_code", a.isoCode)
        .text("Shipzipcode", a.zip)
        .text("Shipphoneno", a.phone)
        .value("Shipfax", "")
        .text("Shipmobile", a.mobile);
}
