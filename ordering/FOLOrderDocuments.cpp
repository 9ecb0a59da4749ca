/*
 * Renders one order as XML in two forms, the body of the declaration request and the text of
 * "Order.xml", and reads the service's answer to the declaration. FOLSetOrderFigures copies the
 * summary's figures and rebuilds the product list, so each product's orderPath has to be set after
 * it; without the path no pages are listed and FOLWriteOrderXml refuses. applyShippingDefaults
 * belongs after it too, since it may leave the shipping total empty. Both renderings draw on the
 * same helpers for totals and page files, but they differ in several attributes, so a change to
 * one is not automatically right for the other.
 */
#include "FOLOrderDocuments.h"

#include "FOLOrderPrices.h"
#include "FOLOrderReply.h"
#include "FOLOrderRequest.h"
#include "FOLPendingOrders.h"
#include "FOLXmlFile.h"

#include <QDir>
#include <QFileInfo>

#include <tinyxml.h>

#include <map>

namespace {

using Attributes = std::vector<std::pair<QString, QString>>;

// Element text is escaped with the flag false; the order_id attribute in FOLOrderXmlText is
// escaped with true.
QString esc(const QString& text)
{
    return FOLEscapeOrderText(text, false);
}

QString whole(const QString& text)
{
    return FOLWholeNumberText(text);
}

// Goes through FOLDecimal instead of passing the stored text on, so that sizes and discounts are
// written with two decimals however they were stored: "8.5" becomes "8.50".
QString money(const QString& text)
{
    return FOLMoneyText(FOLDecimal::fromText(text));
}

// This is finished markup, so it is added as it stands and must not go through esc().
QString fixedElements()
{
    return "<delivery_type id=\"1\"/>\n<pay_method id=\"1\" cc_brand=\"MasterCard\"/>\n<location id=\"136008\"/>\n";
}

// The subtotal and net amount are formatted here, while the shipping total and tax are already
// texts and are written unchanged. Blank shipping fields therefore stay blank unless
// applyShippingDefaults ran first.
QString orderElement(const FOLOrderDocument& o)
{
    return FOLAttributeForm("<order",
                            {{"SubTotal", FOLMoneyText(o.subtotal)},
                             {"Shipping_Id", o.shippingId},
                             {"Shiping_name", o.shippingName},
                             {"Shippingamount", o.shippingTotal},
                             {"TaxName", o.taxName},
                             {"TaxAmt", o.tax},
                             {"Total", FOLMoneyText(o.netAmount)}},
                            "/>\n\n");
}

// The album's page names by position: each "AlbumPage" under the album manager's
// "ActiveAlbumPages" stores its name under its index; a page without an index or a name
// takes the one of the page before it.
std::map<int, QString> pageNames(const QString& albumFile)
{
    std::map<int, QString> names;
    TiXmlDocument document;
    // No album file, or one that does not load, gives an empty map, and FOLOrderPages then names
    // every page after its own file.
    if (albumFile.isEmpty() || !FOLLoadXmlFile(document, albumFile.toStdString(), false))
        return names;
    const TiXmlElement* root = document.RootElement();
    // The manager is taken as the root's first child element, whatever its name is.
    const TiXmlElement* manager = root ? root->FirstChildElement() : nullptr;
    const TiXmlElement* pages = manager ? manager->FirstChildElement("ActiveAlbumPages") : nullptr;
    // Key and name live outside the loop so that a page can inherit them. With -1 nothing is
    // stored until an index has been read. A page named "B" without an index, following index 0
    // named "A", replaces "A" at position 0.
    int key = -1;
    QString name;
    for (const TiXmlElement* p = pages ? pages->FirstChildElement("AlbumPage") : nullptr; p;
         p = p->NextSiblingElement("AlbumPage")) {
        // An index text that does not start with a number becomes 0 through whole(), so that page
        // is taken for the first position.
        if (const TiXmlElement* index = p->FirstChildElement("Index"); FOLHasText(index))
            key = whole(FOLElementText(index)).toInt();
        const TiXmlElement* details = p->FirstChildElement("PgDtls");
        if (const TiXmlElement* n = details ? details->FirstChildElement("AlbumPageName") : nullptr; FOLHasText(n))
            name = FOLElementText(n);
        if (key >= 0 && !name.isEmpty())
            names[key] = name;
    }
    return names;
}

// The size in bytes, or an empty text when no regular file exists at the path.
QString fileSize(const QString& file)
{
    const QFileInfo info(file);
    return info.isFile() ? QString::number(info.size()) : QString();
}

} // namespace

// Fills only what is empty, so values already chosen survive and a second call changes nothing.
void FOLOrderDocument::applyShippingDefaults()
{
    if (shippingId.isEmpty())
        shippingId = "0";
    if (shippingName.isEmpty())
        shippingName = " ";
    if (shippingTotal.isEmpty())
        shippingTotal = "0.0";
}

void FOLSetOrderFigures(FOLOrderDocument& o, const FOLOrderSummary& s, const std::vector<FOLBasketLine>& lines,
                        const std::vector<FOLDiscount>& discounts)
{
    o.subtotal = s.subtotal;
    o.netAmount = s.netAmount;
    // An empty text means the summary listed no shipping; applyShippingDefaults later turns it
    // into "0.0".
    o.shippingTotal = s.shipping ? FOLMoneyText(s.shippingTotal) : QString();
    // The old products go entirely, including any orderPath set on them, and the new ones start
    // with an empty path.
    o.products.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FOLOrderProduct p;
        p.line = lines[i];
        // The line, its price, its amount and its discount are tied together by index alone.
        // value() gives an empty text instead of failing when the summary has fewer entries than
        // the basket.
        p.linePrice = s.linePrices.value(qsizetype(i));
        p.orderQuantity = lines[i].quantity;
        p.orderAmount = s.lineAmounts.value(qsizetype(i));
        // With fewer discounts than lines, the remaining products keep a default FOLDiscount.
        if (i < discounts.size())
            p.discount = discounts[i];
        o.products.push_back(p);
    }
}

std::vector<FOLOrderPageFile> FOLOrderPages(const QString& orderPath, const QString& albumFile)
{
    std::vector<FOLOrderPageFile> pages;
    const QDir folder(orderPath);
    if (orderPath.isEmpty() || !folder.exists())
        return pages;
    const std::map<int, QString> names = pageNames(albumFile);
    // Positions follow this sort, which compares names as text: "10.qvz" comes before "2.qvz".
    // Exported names need leading zeros if their numbers are to match the album's order.
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Name);
    int position = 0;
    for (const QFileInfo& f : files) {
        // The test is case-sensitive and comes before the position is counted, so other files in
        // the folder do not shift the page numbers.
        if (f.suffix() != "qvz")
            continue;
        // The position advances for every page file, whether or not the album names it. With
        // "a.qvz", "b.qvz" and an album that names only position 1 "Beach", the result is "a" and
        // then "Beach".
        const auto named = names.find(position++);
        const QString name = named != names.end() ? named->second : f.completeBaseName();
        // The path is built from the chosen name, not from the file found, so a page the album
        // names is expected on disk under that name.
        pages.push_back({name, orderPath + "/" + name + ".qvz"});
    }
    return pages;
}

// Appends to the request in document order: session and comment, the fixed elements, the coupon,
// the order's figures, then one block per product. piece() receives complete markup whose values
// were already handled by FOLAttributeForm.
void FOLBuildOrderDeclaration(FOLOrderRequest& request, const FOLOrderDocument& o)
{
    request.text("ocsid", o.sessionId)
        .text("order_comment", o.comment)
        .piece(fixedElements())
        .piece(FOLAttributeForm("<Disc_Code", {{"id", o.coupon}}, "/>\n"))
        .piece(orderElement(o));
    for (std::size_t i = 0; i < o.products.size(); ++i) {
        const FOLOrderProduct& p = o.products[i];
        const FOLBasketLine& l = p.line;
        // Computed once per product and used for the product element as well as each of its page
        // elements.
        const FOLProductTotals t = FOLOrderProductTotals(l, p.linePrice, p.orderQuantity, p.orderAmount);
        // The tag is left open, because the preferences and page elements go inside it. Here
        // Cover_Unit is the order's chosen cover unit and shippingamount the order's whole
        // shipping total, repeated on every product; "Order.xml" writes the line's own unit and
        // "0.00" instead.
        request.piece(FOLAttributeForm("<orderproduct",
                                       {{"sno", QString::number(i + 1)},
                                        {"product_id", whole(l.configIndex)},
                                        {"prod_type_id", whole(l.coverIndex)},
                                        {"producttype", l.productType},
                                        {"Description", l.product},
                                        {"Page_Height", money(l.pageHeight)},
                                        {"Page_Width", money(l.pageWidth)},
                                        {"Page_Unit", whole(l.unit)},
                                        {"Cover_Width", money(l.coverWidth)},
                                        {"Cover_Height", money(l.coverHeight)},
                                        {"Cover_Unit", QString::number(o.coverUnit)},
                                        {"price", t.price},
                                        {"discount", money(p.discount.value)},
                                        {"qty", l.quantity},
                                        {"amount", t.amount},
                                        {"shippingamount", o.shippingTotal},
                                        {"TaxName", o.taxName},
                                        {"TaxAmt", l.tax},
                                        {"totalamount", t.total}},
                                       ">\n\n"));
        // The request carries this one placeholder for every product, whatever accessories the
        // line has; they are itemised only in "Order.xml".
        request.piece(FOLAttributeForm("<PreferencesType",
                                       {{"PtypeAccessid", "0"},
                                        {"Description", " "},
                                        {"Qty", "0"},
                                        {"TaxName", ""},
                                        {"TaxAmt", "0"},
                                        {"Amount", "0"},
                                        {"Type", "0"}},
                                       "/>\n\n"));
        const std::vector<FOLOrderPageFile> pages = FOLOrderPages(p.orderPath, l.path);
        // Price and totalamount are the summary's own texts here, not the figures in t that the
        // product element uses. The filename is the full path, and positions count from 1 even
        // when the product has a cover.
        for (std::size_t j = 0; j < pages.size(); ++j)
            request.piece(FOLAttributeForm("<filepart",
                                           {{"filetype", ".qvz"},
                                            {"Page_Height", money(l.pageHeight)},
                                            {"Page_Width", money(l.pageWidth)},
                                            {"prod_type_id", whole(l.coverIndex)},
                                            {"Page_Unit", whole(l.unit)},
                                            {"price", p.linePrice},
                                            {"discount", money(p.discount.value)},
                                            {"qty", p.orderQuantity},
                                            {"amount", t.amount},
                                            {"shippingamount", o.shippingTotal},
                                            {"TaxName", o.taxName},
                                            {"TaxAmt", l.tax},
                                            {"totalamount", p.orderAmount},
                                            {"filename", pages[j].file},
                                            {"filesize", fileSize(pages[j].file)},
                                            {"position_page", QString::number(j + 1)}},
                                           "/>\n"));
        // Closes the product opened above, also when it has no pages.
        request.piece("<Material/>\n</orderproduct>\n");
    }
}

// Builds the text without writing anything, but it does read the disk: the page lists, their album
// names and the file sizes come from the product folders at the time of the call.
QString FOLOrderXmlText(const FOLOrderDocument& o)
{
    QString text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><orderdeclaration_request>\n";
    text += "<ocsid order_id = \"" + FOLEscapeOrderText(o.orderId, true) + "\" ></ocsid>\n";
    text += "<order_comment>" + esc(o.comment) + "</order_comment>\n";
    // The array's order is the order of the elements. Entries with an empty value still produce an
    // empty element.
    const std::pair<const char*, QString> customer[] = {
        {"title", ""},
        {"name", o.billName},
        {"companyname", o.companyName},
        {"Billadd1", o.bill.add1},
        {"Billadd2", ""},
        {"Billcity", o.bill.city},
        {"Billstate", o.bill.state},
        {"Billcountry", o.bill.country},
        {"Billcounty_iso_code", o.bill.isoCode},
        {"Billzipcode", o.bill.zip},
        {"Billphone", o.bill.phone},
        {"Billfax", ""},
        {"Billmobile", o.bill.mobile},
        {"email", o.email},
    };
    text += "<customerInfo>";
    // The value is joined with + and not passed through arg(), so a "%1" typed by the customer
    // stays plain text and is not replaced by the element name.
    for (const auto& [name, value] : customer)
        text += QStringLiteral("<%1>").arg(name) + esc(value) + QStringLiteral("</%1>\n").arg(name);
    text += "</customerInfo>\n";
    text += fixedElements();
    text += FOLAttributeForm("<Disc_Code", {{"id", o.coupon}}, "></Disc_Code>\n");
    text += FOLAttributeForm("<software", {{"name", "FoliantoMac#" + o.softwareVersion}, {"LabId", o.labId}}, "/>\n");
    text += orderElement(o);
    for (std::size_t i = 0; i < o.products.size(); ++i) {
        const FOLOrderProduct& p = o.products[i];
        const FOLBasketLine& l = p.line;
        const FOLProductTotals t = FOLOrderProductTotals(l, p.linePrice, p.orderQuantity, p.orderAmount);
        // Unlike the request, this leaves TaxName empty for a "UserDefined" product and takes
        // Cover_Unit from the line's own unit.
        text += FOLAttributeForm("<orderproduct",
                                 {{"sno", QString::number(i + 1)},
                                  {"product_id", whole(l.configIndex)},
                                  {"prod_type_id", whole(l.coverIndex)},
                                  {"producttype", l.productType},
                                  {"Description", l.product},
                                  {"TaxName", l.product == "UserDefined" ? QString() : o.taxName},
                                  {"TaxAmt", l.tax},
                                  {"Page_Height", money(l.pageHeight)},
                                  {"Page_Width", money(l.pageWidth)},
                                  {"Page_Unit", whole(l.unit)},
                                  {"Cover_Width", money(l.coverWidth)},
                                  {"Cover_Height", money(l.coverHeight)},
                                  {"Cover_Unit", whole(l.unit)},
                                  {"price", t.price},
                                  {"discount", money(p.discount.value)},
                                  {"qty", p.orderQuantity},
                                  {"amount", t.amount},
                                  {"shippingamount", "0.00"},
                                  {"totalamount", t.total}},
                                 ">\n\n");
        // One element per accessory, or one placeholder; a line that takes no accessories
        // writes placeholders for whatever is stored with it.
        const bool real = l.accessoriesAvailable && !l.accessories.empty();
        // At least one pass, so a line without accessories still gets its placeholder. Three
        // stored accessories on a line that takes none give three placeholders.
        const std::size_t n = l.accessories.empty() ? 1 : l.accessories.size();
        for (std::size_t k = 0; k < n; ++k) {
            Attributes a = {{"PtypeAccessid", "0"}, {"Description", ""}, {"Price", "0"}, {"Qty", "0"},
                            {"TaxName", " "},       {"TaxAmt", "0"},     {"Amount", "0"}, {"Type", "0"}};
            if (real) {
                const FOLBasketAccessory& acc = l.accessories[k];
                // The currency is stripped first so that the decimal parser sees only the number.
                const FOLDecimal base = FOLDecimal::fromText(FOLStripCurrency(acc.amount, o.currency));
                // The line's tax is a percentage added on top: an accessory amount of 20.00 with a
                // tax of 5 is written as 21.00.
                const FOLDecimal withTax = base + FOLPercentOf(base, FOLDecimal::fromText(l.tax));
                // Qty is the quantity of the basket line, as accessories are ordered along with
                // their product.
                a = {{"PtypeAccessid", acc.accId},
                     {"Description", acc.name},
                     {"Price", FOLStripCurrency(acc.price, o.currency)},
                     {"Qty", l.quantity},
                     {"TaxName", " "},
                     {"TaxAmt", l.tax},
                     {"Amount", FOLStripCurrency(FOLMoneyText(withTax), o.currency)},
                     {"Type", acc.category()}};
            }
            text += FOLAttributeForm("<PreferencesType", a, "/>\n\n");
        }
        text += FOLAttributeForm("<Album_Representation",
                                 {{"value", whole(l.albumRepresentation)}, {"bleed", whole(l.bleed)}, {"Cover", "0"}},
                                 "/>\n");
        // Only the whole part of the height decides. "8.5" gives "8" and counts as a cover; "0.75"
        // gives "0" and does not.
        const bool cover = whole(l.coverHeight) != "0";
        // The last component of the path, so orderPath must not end in a slash: fileName() would
        // then be empty.
        const QString folder = QFileInfo(p.orderPath).fileName();
        const std::vector<FOLOrderPageFile> pages = FOLOrderPages(p.orderPath, l.path);
        // File names are relative to the folder "Order.xml" is written to, for example
        // "album1/Beach.qvz". With a cover the positions run 0, 1, 2, so the cover page is 0;
        // without one they run 1, 2, 3.
        for (std::size_t j = 0; j < pages.size(); ++j)
            text += FOLAttributeForm("<filepart",
                                     {{"filetype", ".qvz"},
                                      {"filename", folder + "/" + pages[j].name + ".qvz"},
                                      {"filesize", fileSize(pages[j].file)},
                                      {"position_page", QString::number(cover ? j : j + 1)}},
                                     "/>\n");
        text += "<Material/>\n</orderproduct>\n";
    }
    return text + "</orderdeclaration_request>";
}

bool FOLWriteOrderXml(const FOLOrderDocument& order, std::string* error)
{
    // Only the first product's path is needed to find the order folder. A later product with an
    // empty path does not stop the writing; it just lists no pages.
    if (order.products.empty() || order.products.front().orderPath.isEmpty()) {
        if (error)
            *error = "the order has no product folder to put Order.xml beside";
        return false;
    }
    // absolutePath() drops the last component: a product in "/orders/77/album1" puts the file at
    // "/orders/77/Order.xml".
    const QString folder = QFileInfo(order.products.front().orderPath).absolutePath();
    return FOLWriteFileSafely((folder + "/Order.xml").toStdString(), FOLOrderXmlText(order).toStdString(), error);
}

// The order id alone decides success. The log function is called without a check, so it must hold
// a callable; an empty std::function would throw.
bool FOLReadOrderDeclaration(const FOLOrderReply& reply, FOLDeclarationReply& out,
                             const std::function<void(const QString&)>& log)
{
    // Any other code, or none, ends here without a log line.
    if (!reply.hasCode() || (reply.code() != "0" && reply.code() != "23"))
        return false;
    const TiXmlElement* content = reply.content();
    // The id is recognised by its place as the first node of the content, not by its name. If a
    // text or comment node comes first, ToElement() gives null and the id counts as missing.
    const TiXmlNode* first = content ? content->FirstChild() : nullptr;
    const TiXmlElement* id = first ? first->ToElement() : nullptr;
    if (!FOLHasText(id)) {
        log("\n Read Order Declaration: Order ID is Missing !");
        return false;
    }
    const QString orderId = FOLElementText(id);
    // Checked before anything is stored, so a rejected reply leaves out unchanged.
    if (!FOLPendingOrders::isValidOrderId(orderId)) {
        log("\n Read Order Declaration: Order ID cannot name an order: " + orderId);
        return false;
    }
    out.orderId = orderId;
    struct Field {
        const char* name;
        QString* target;
        const char* missing;
    };
    // The targets point into out, so the loop below fills the caller's structure directly.
    const Field fields[] = {
        {"form_based_payment_url", &out.paymentUrl, "\n Read Order Declaration : Form based payment URL Missing !"},
        {"url_success", &out.successUrl, "\n Read Order Declaration : URL_Success Missing !"},
        {"url_failure", &out.failureUrl, "\n Read Order Declaration : URL_Failure Missing !"},
    };
    for (const Field& f : fields) {
        // Each search starts from the id again, not from the last element found, so the three
        // addresses need not come in this order.
        const TiXmlElement* e = FOLNextNamed(id, f.name);
        // An absent element is passed over silently; only one that is present without text is
        // logged. Either way the target keeps its value.
        if (!e)
            continue;
        if (FOLHasText(e))
            *f.target = FOLElementText(e);
        else
            log(f.missing);
    }
    return true;
}
