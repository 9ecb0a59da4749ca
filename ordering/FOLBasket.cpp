/*
 * Keeps the shopping basket as an XML file and turns its entries into FOLBasketLine values and
 * back. The file methods hold no document between calls: they load the file, find the entry by its
 * zero-based line, change it in memory and save, so a failure before the save leaves the file as
 * it was. The first child of the order manager is the count, and the entries follow it, which
 * entryAt relies on. Field tables pair element names with struct members and drive both writing
 * and reading. The free functions prepare prices, addresses and label texts for the lines.
 */
#include "FOLBasket.h"

#include "FOLDecimal.h"
#include "FOLOrderPrices.h"
#include "FOLOrderReply.h"
#include "FOLXmlFile.h"

#include <tinyxml.h>

#include <array>
#include <cmath>

namespace fs = std::filesystem;

namespace {

using Text = QString FOLBasketLine::*;
using AddressText = QString FOLBasketAddress::*;

// Pairs an element name with the line member that holds its text. buildEntry and readEntry walk
// the same tables, so a new row is written and read back without further code, and a renamed
// element is no longer found in baskets already on disk.
struct Field {
    const char* element;
    Text member;
};

// The entry's text elements up to "Currency", in file order; "AlbumHasParentAlbum" sits
// between the representation and the tax.
constexpr std::array<Field, 10> kHead = {{
    {"Name", &FOLBasketLine::name},
    {"Path", &FOLBasketLine::path},
    {"Category", &FOLBasketLine::category},
    {"Product", &FOLBasketLine::product},
    {"ProductMode", &FOLBasketLine::productMode},
    {"ProductType", &FOLBasketLine::productType},
    {"CofigIndex", &FOLBasketLine::configIndex},
    {"CoverIndex", &FOLBasketLine::coverIndex},
    {"PageIndex", &FOLBasketLine::pageIndex},
    {"AlbumRepresentation", &FOLBasketLine::albumRepresentation},
}};
// These follow AlbumHasParentAlbum in the entry. That element is a bool in the line, so it has no
// row in a text table and buildEntry writes it between the two loops.
constexpr std::array<Field, 15> kMiddle = {{
    {"Tax", &FOLBasketLine::tax},
    {"TaxName", &FOLBasketLine::taxName},
    {"Unit", &FOLBasketLine::unit},
    {"DPI", &FOLBasketLine::dpi},
    {"AdditionalPages", &FOLBasketLine::additionalPages},
    {"TotalPages", &FOLBasketLine::totalPages},
    {"Quantity", &FOLBasketLine::quantity},
    {"CoverWidth", &FOLBasketLine::coverWidth},
    {"CoverHeight", &FOLBasketLine::coverHeight},
    {"PageHeight", &FOLBasketLine::pageHeight},
    {"PageWidth", &FOLBasketLine::pageWidth},
    {"Bleed", &FOLBasketLine::bleed},
    {"AlbumPrice", &FOLBasketLine::basePrice},
    {"TotalAmount", &FOLBasketLine::amount},
    {"Currency", &FOLBasketLine::currency},
}};
// Written after both addresses. writeuserinfotobasketxml later fills four of them by name:
// product_id, page_size_id, updprice and shpingcharge.
constexpr std::array<Field, 6> kService = {{
    {"product_id", &FOLBasketLine::productId},
    {"page_size_id", &FOLBasketLine::pageSizeId},
    {"pages", &FOLBasketLine::pages},
    {"updprice", &FOLBasketLine::updPrice},
    {"shpingcharge", &FOLBasketLine::shippingCharge},
    {"discount_amt", &FOLBasketLine::discountAmount},
}};

// The same pairing for addresses. Bill and ship share one struct, and the element names tell them
// apart in the file.
struct AddressField {
    const char* element;
    AddressText member;
};
// Has no row for contactName, so a bill address read back from the file has an empty one; kShip
// does carry it.
constexpr std::array<AddressField, 10> kBill = {{
    {"Billadd1", &FOLBasketAddress::add1},
    {"Billadd2", &FOLBasketAddress::add2},
    {"Billcity", &FOLBasketAddress::city},
    {"Billstate", &FOLBasketAddress::state},
    {"Billcountry", &FOLBasketAddress::country},
    {"Billcounty_iso_code", &FOLBasketAddress::isoCode},
    {"Billzipcode", &FOLBasketAddress::zip},
    {"Billphone", &FOLBasketAddress::phone},
    {"Billfax", &FOLBasketAddress::fax},
    {"Billmobile", &FOLBasketAddress::mobile},
}};
constexpr std::array<AddressField, 11> kShip = {{
    {"Shipcontactname", &FOLBasketAddress::contactName},
    {"Shipadd1", &FOLBasketAddress::add1},
    {"Shipadd2", &FOLBasketAddress::add2},
    {"Shipcity", &FOLBasketAddress::city},
    {"Shipstate", &FOLBasketAddress::state},
    {"Shipcountry", &FOLBasketAddress::country},
    {"Shipcountry_iso_code", &FOLBasketAddress::isoCode},
    {"Shipzipcode", &FOLBasketAddress::zip},
    {"Shipphoneno", &FOLBasketAddress::phone},
    {"Shipfax", &FOLBasketAddress::fax},
    {"Shipmobile", &FOLBasketAddress::mobile},
}};

// Callers may pass null when they do not want the text, as readAccessoryFromMybasket does.
void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Replaces the element's children by one text (none for an empty value).
void setText(TiXmlElement& element, const QString& text)
{
    element.Clear();
    if (!text.isEmpty())
        element.InsertEndChild(TiXmlText(text.toStdString()));
}

// InsertEndChild stores a copy of the element, so the text has to be set before the insertion; a
// later change to the local element would not reach the document.
void addText(TiXmlElement& parent, const char* name, const QString& text)
{
    TiXmlElement element(name);
    setText(element, text);
    parent.InsertEndChild(element);
}

// toInt gives 0 for text that is no number, so a damaged count reads as an empty basket.
int wholeNumber(const TiXmlElement* element)
{
    return FOLWholeNumberText(FOLElementText(element)).toInt();
}

// The root's first child element, whatever its name.
TiXmlElement* manager(TiXmlDocument& document)
{
    TiXmlElement* root = document.RootElement();
    return root ? root->FirstChildElement() : nullptr;
}
const TiXmlElement* manager(const TiXmlDocument& document)
{
    const TiXmlElement* root = document.RootElement();
    return root ? root->FirstChildElement() : nullptr;
}

// The entry of line i (position i + 1 among the manager's child elements), when the count
// covers it.
TiXmlElement* entryAt(TiXmlElement* orders, int line)
{
    // A null manager or a negative line gives null, so callers can pass the result of manager()
    // straight on and check once.
    if (!orders || line < 0)
        return nullptr;
    TiXmlElement* count = orders->FirstChildElement();
    if (line >= wholeNumber(count))
        return nullptr;
    TiXmlElement* e = count;
    for (int i = 0; e && i <= line; ++i)
        e = e->NextSiblingElement();
    return e;
}
const TiXmlElement* entryAt(const TiXmlElement* orders, int line)
{
    // The cast serves to share the search; nothing is changed through it, and the result is const
    // again.
    return entryAt(const_cast<TiXmlElement*>(orders), line);
}

// An element of the entry other than "Name": the first following sibling of the entry's
// first child with that name.
TiXmlElement* child(TiXmlElement* entry, const char* name)
{
    // A null entry gives null, so child(entryAt(...), name) needs no check in between. The search
    // begins after the first child, so an entry whose first child has the wanted name does not
    // match on that child.
    TiXmlElement* first = entry ? entry->FirstChildElement() : nullptr;
    return first ? first->NextSiblingElement(name) : nullptr;
}
const TiXmlElement* child(const TiXmlElement* entry, const char* name)
{
    return child(const_cast<TiXmlElement*>(entry), name);
}

QString money(FOLDecimal amount)
{
    return FOLMoneyText(amount);
}

// An accessory's amount for a quantity: price times quantity, in cents.
QString accessoryAmount(const QString& price, const QString& quantity)
{
    // A price of 2.50 and a quantity of 3 make 7.50. The product is formed in FOLDecimal and not
    // in floating point, which could not hold many cent values exactly.
    return money(FOLDecimal::fromText(price) * FOLWholeNumberText(quantity).toLongLong());
}

// The order of these five attributes is part of the format: readAccessories takes them by
// position. New attributes are appended in the order they are set, so swapping two lines here
// would swap two fields on reading.
void writeAccessory(TiXmlElement& accessories, const FOLBasketAccessory& a)
{
    TiXmlElement e("Accessory");
    e.SetAttribute("name", a.name.toStdString());
    e.SetAttribute("AccId", FOLWholeNumberText(a.accId).toStdString());
    e.SetAttribute("price", a.price.toStdString());
    e.SetAttribute("Qty", a.qty.toStdString());
    e.SetAttribute("Amount", a.amount.toStdString());
    accessories.InsertEndChild(e);
}

// Builds a whole entry in the file's order. Name has to come first, since readEntry takes the
// first child as the name and child() looks only behind it.
TiXmlElement buildEntry(const FOLBasketLine& line)
{
    const std::string entryName = line.entryName.toStdString();
    TiXmlElement entry(entryName.c_str());
    for (const Field& f : kHead)
        addText(entry, f.element, line.*f.member);
    addText(entry, "AlbumHasParentAlbum", line.hasParentAlbum ? "true" : "false");
    for (const Field& f : kMiddle)
        addText(entry, f.element, line.*f.member);
    // totlapages comes from activePages and not from the number of page files, so the two may
    // differ. The page index counts from 0 in list order.
    TiXmlElement sequence("PageSequence");
    sequence.SetAttribute("totlapages", FOLWholeNumberText(line.activePages).toStdString());
    for (qsizetype i = 0; i < line.pageFiles.size(); ++i) {
        TiXmlElement page("Page");
        page.SetAttribute("index", static_cast<int>(i));
        page.SetAttribute("pagepath", line.pageFiles[i].toStdString());
        sequence.InsertEndChild(page);
    }
    entry.InsertEndChild(sequence);
    for (const AddressField& f : kBill)
        addText(entry, f.element, line.bill.*f.member);
    for (const AddressField& f : kShip)
        addText(entry, f.element, line.ship.*f.member);
    for (const Field& f : kService)
        addText(entry, f.element, line.*f.member);
    addText(entry, "IsAccessoriesAvailable", line.accessoriesAvailable ? "YES" : "NO");
    // The element is written even for an empty list when the line has it. Its presence is what
    // lets writeAccessorytoBasketxml add accessories later; a line written without it is turned
    // down there.
    if (line.hasAccessoriesElement) {
        TiXmlElement accessories("Accessories");
        for (const FOLBasketAccessory& a : line.accessories)
            writeAccessory(accessories, a);
        entry.InsertEndChild(accessories);
    }
    return entry;
}

std::vector<FOLBasketAccessory> readAccessories(const TiXmlElement* accessories)
{
    // A null element gives an empty list, so a line without accessories needs no check by the
    // caller.
    std::vector<FOLBasketAccessory> list;
    for (const TiXmlElement* a = accessories ? accessories->FirstChildElement("Accessory") : nullptr; a;
         a = a->NextSiblingElement("Accessory")) {
        // The attributes in their written order, whatever their names.
        QString* targets[5];
        FOLBasketAccessory acc;
        targets[0] = &acc.name;
        targets[1] = &acc.accId;
        targets[2] = &acc.price;
        targets[3] = &acc.qty;
        targets[4] = &acc.amount;
        int n = 0;
        // Attributes past the fifth are ignored, and with fewer than five the remaining fields
        // stay empty.
        for (const TiXmlAttribute* at = a->FirstAttribute(); at && n < 5; at = at->Next(), ++n)
            *targets[n] = QString::fromUtf8(at->Value());
        list.push_back(acc);
    }
    return list;
}

// The counterpart of buildEntry; entry must not be null. Elements other than the name are found by
// name, so their order among themselves does not matter here.
FOLBasketLine readEntry(const TiXmlElement* entry)
{
    FOLBasketLine line;
    line.entryName = QString::fromUtf8(entry->Value());
    line.name = FOLElementText(entry->FirstChildElement());
    // Starts at 1 because row 0 is Name, which was read by position above and which child() would
    // skip.
    for (std::size_t i = 1; i < kHead.size(); ++i)
        line.*kHead[i].member = FOLElementText(child(entry, kHead[i].element));
    // Matched exactly: "True" or "1" reads as false. IsAccessoriesAvailable below is as strict
    // with "YES".
    line.hasParentAlbum = FOLElementText(child(entry, "AlbumHasParentAlbum")) == "true";
    for (const Field& f : kMiddle)
        line.*f.member = FOLElementText(child(entry, f.element));
    if (const TiXmlElement* sequence = child(entry, "PageSequence")) {
        line.activePages = QString::fromUtf8(sequence->Attribute("totlapages") ? sequence->Attribute("totlapages") : "");
        for (const TiXmlElement* p = sequence->FirstChildElement("Page"); p; p = p->NextSiblingElement("Page"))
            line.pageFiles << QString::fromUtf8(p->Attribute("pagepath") ? p->Attribute("pagepath") : "");
    }
    for (const AddressField& f : kBill)
        line.bill.*f.member = FOLElementText(child(entry, f.element));
    for (const AddressField& f : kShip)
        line.ship.*f.member = FOLElementText(child(entry, f.element));
    for (const Field& f : kService)
        line.*f.member = FOLElementText(child(entry, f.element));
    line.accessoriesAvailable = FOLElementText(child(entry, "IsAccessoriesAvailable")) == "YES";
    const TiXmlElement* accessories = child(entry, "Accessories");
    // Kept apart from the list, because an empty Accessories element and a missing one both give
    // an empty list but behave differently when accessories are added.
    line.hasAccessoriesElement = accessories != nullptr;
    line.accessories = readAccessories(accessories);
    return line;
}

// Declared ahead because the two reading methods use it before its definition. The second unnamed
// namespace below is the same one as this, so both name one function.
std::vector<FOLBasketLine> readLines(const TiXmlDocument& document);

// Whether the text can name an element: a letter or "_", then letters, digits, "_", "-", ".".
bool fitsElementName(const QString& name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == '_'))
        return false;
    // Checks the first character again for the ASCII range: "é1" passes the letter test above but
    // fails here, as é is 233. A space or a colon fails too.
    for (QChar c : name)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == '_' || c == '-' || c == '.')))
            return false;
    return true;
}

bool load(TiXmlDocument& document, const fs::path& file, std::string* error)
{
    std::error_code ec;
    // The overload with an error code does not throw; a folder, or a path that cannot be examined,
    // is reported as a missing file.
    if (!fs::is_regular_file(file, ec)) {
        setError(error, file.string() + " does not exist");
        return false;
    }
    return FOLLoadXmlFile(document, file, false, error);
}

FOLBasketFile::Result save(const TiXmlDocument& document, const fs::path& file, std::string* error)
{
    return FOLSaveXmlFile(document, file, {}, error) ? FOLBasketFile::Result::Done
                                                      : FOLBasketFile::Result::WriteFailed;
}

} // namespace

// The part before the first parenthesis: "Box(Large)" gives "Box", and a name without one is
// returned whole. A space before the parenthesis is kept.
QString FOLBasketAccessory::category() const
{
    const qsizetype open = name.indexOf('(');
    return open < 0 ? name : name.left(open);
}

QStringList FOLBasketLine::accessoryPrices() const
{
    QStringList prices;
    for (const FOLBasketAccessory& a : accessories)
        prices << a.price;
    return prices;
}

// A line named Trip of type Book with 24 pages gives "Trip,Book, 24 Pages".
QString FOLBasketLine::description() const
{
    return name + "," + productType + ", " + totalPages + " Pages";
}

QString FOLBasketBleedText(float bleed)
{
    // "%.1f" without its point and decimal: the whole part of the bleed rounded to one
    // decimal (2.96 -> "3.0" -> 3).
    const QString rounded = QString::asprintf("%.1f", static_cast<double>(bleed));
    // The 2 stands for the point and the single decimal: 12.34 becomes "12.3" and then "12".
    // Another precision in the format above needs another number here.
    return FOLWholeNumberText(rounded.left(rounded.size() - 2));
}

// Treats currency as a set of characters and not as one word: with "Rs." the price "Rs.120.50"
// loses R, s and the point in front and gives "120.50". Characters inside the number are
// untouched. An empty currency leaves the price as it is, and a price made up of currency
// characters gives an empty text.
QString FOLStripCurrency(const QString& price, const QString& currency)
{
    qsizetype begin = 0;
    qsizetype end = price.size();
    while (begin < end && currency.contains(price[begin]))
        ++begin;
    while (end > begin && currency.contains(price[end - 1]))
        --end;
    return price.mid(begin, end - begin);
}

FOLBasketAddress FOLBasketBillAddress(bool registered, const FOLCustomerContact& profile,
                                      const FOLBasketAddress& customer)
{
    if (!registered)
        return customer;
    // Starts from the customer address, so add2, fax, isoCode and contactName stay the customer's.
    // The profile's values replace the others even where they are empty.
    FOLBasketAddress a = customer;
    a.add1 = profile.address;
    a.city = profile.city;
    a.state = profile.state;
    a.country = profile.country;
    a.zip = profile.zip;
    a.phone = profile.tel;
    a.mobile = profile.mobile;
    return a;
}

FOLBasketAddress FOLBasketShipAddress(bool registered, const FOLBasketAddress& signUpForm,
                                      const FOLBasketAddress& customer)
{
    if (!registered)
        return customer;
    // The other way round from the bill address: the sign-up form is the base, and add2 and fax
    // come from the customer.
    FOLBasketAddress a = signUpForm;
    a.add2 = customer.add2;
    a.fax = customer.fax;
    return a;
}

// The comma appears when both sides have text: "Paris" and "FR" give "Paris,FR", while an empty
// side leaves the other alone.
QString FOLJoinComma(const QString& a, const QString& b)
{
    return a + (!a.isEmpty() && !b.isEmpty() ? "," : "") + b;
}

FOLAddressLabels FOLAddressLabelsOf(const FOLBasketAddress& a, const QString& fallbackName)
{
    // Filled by position, so the order here has to follow the fields of FOLAddressLabels.
    return {a.contactName.isEmpty() ? fallbackName : a.contactName,
            a.add1,
            a.city,
            a.state,
            FOLJoinComma(a.city, a.state),
            a.country,
            a.zip,
            FOLJoinComma(a.zip, a.country),
            a.phone,
            a.mobile};
}

bool FOLBasketFile::exists() const
{
    std::error_code ec;
    return fs::is_regular_file(m_file, ec);
}

// Adds the line to the basket, creating the file for the first one. The name is checked before the
// file is touched, because it becomes an element name and a bad one would make the XML unreadable.
FOLBasketFile::Result FOLBasketFile::createBasketXml(const FOLBasketLine& line, std::string* error)
{
    if (!fitsElementName(line.entryName)) {
        setError(error, "the line name \"" + line.entryName.toStdString() + "\" cannot name an element");
        return Result::Refused;
    }
    TiXmlDocument document;
    // A new basket gets its count element before the entry, the order that entryAt and readLines
    // expect.
    if (!exists()) {
        document.InsertEndChild(TiXmlDeclaration("1.0", "utf-8", ""));
        TiXmlElement root("MyBasket");
        root.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
        root.SetAttribute("xsi:noNamespaceSchemaLocation", "MyBasket.xsd");
        TiXmlElement orders("OrderManager");
        addText(orders, "ProductCount", "1");
        orders.InsertEndChild(buildEntry(line));
        root.InsertEndChild(orders);
        document.InsertEndChild(root);
        return save(document, m_file, error);
    }
    if (!load(document, m_file, error))
        return Result::NotLoaded;
    TiXmlElement* root = document.RootElement();
    TiXmlElement* orders = root ? root->FirstChildElement("OrderManager") : nullptr;
    if (!orders) {
        setError(error, m_file.string() + " has no OrderManager");
        return Result::NotLoaded;
    }
    // The same album again replaces its line, which moves to the end.
    bool replaced = false;
    TiXmlElement* listed = manager(document);
    // Taken once before the loop, which stops at the first entry with the same path; a second
    // entry with that path would stay.
    const int count = wholeNumber(listed ? listed->FirstChildElement() : nullptr);
    for (int i = 0; i < count && !replaced; ++i) {
        TiXmlElement* entry = entryAt(listed, i);
        if (entry && FOLElementText(child(entry, "Path")) == line.path) {
            // RemoveChild deletes the node, so entry must not be used after it.
            entry->Parent()->RemoveChild(entry);
            replaced = true;
        }
    }
    // A replaced line leaves the count as it is: of two entries one goes and one comes, still two.
    // A new line raises it from 2 to 3. A missing count returns before the save.
    if (!replaced) {
        TiXmlElement* countElement = orders->FirstChildElement("ProductCount");
        if (!countElement) {
            setError(error, m_file.string() + " has no ProductCount");
            return Result::NotLoaded;
        }
        setText(*countElement, QString::number(wholeNumber(countElement) + 1));
    }
    orders->InsertEndChild(buildEntry(line));
    return save(document, m_file, error);
}

// No value means the file could not be loaded; an empty list means it was loaded and holds no
// counted entries.
std::optional<std::vector<FOLBasketLine>> FOLBasketFile::readBasketXML(std::string* error) const
{
    TiXmlDocument document;
    if (!load(document, m_file, error))
        return std::nullopt;
    return readLines(document);
}

// The same reading for basket text already in memory; the file on disk is not consulted.
std::optional<std::vector<FOLBasketLine>> FOLBasketFile::readBasketText(const std::string& text, std::string* error)
{
    TiXmlDocument document;
    if (!FOLParseXmlText(document, text, "MyBasket.xml", false, error))
        return std::nullopt;
    return readLines(document);
}

namespace {

// Reads at most as many entries as the count names, so further ones are ignored, and stops early
// when there are fewer.
std::vector<FOLBasketLine> readLines(const TiXmlDocument& document)
{
    std::vector<FOLBasketLine> lines;
    const TiXmlElement* orders = manager(document);
    const int count = wholeNumber(orders ? orders->FirstChildElement() : nullptr);
    for (int i = 0; i < count; ++i) {
        const TiXmlElement* entry = entryAt(orders, i);
        if (!entry)
            break;
        lines.push_back(readEntry(entry));
    }
    return lines;
}

} // namespace

FOLBasketFile::Result FOLBasketFile::writeuserinfotobasketxml(const FOLBasketAddress& bill, const FOLBasketAddress& ship,
                                                            const FOLBasketServiceIds& ids, std::string* error)
{
    TiXmlDocument document;
    if (!load(document, m_file, error))
        return Result::NotLoaded;
    TiXmlElement* orders = manager(document);
    if (!orders)
        return Result::NotLoaded;
    const int count = wholeNumber(orders->FirstChildElement("ProductCount"));
    for (int i = 0; i < count; ++i) {
        TiXmlElement* entry = entryAt(orders, i);
        if (!entry)
            break;
        // Changes elements that exist and creates none, so a line lacking one keeps its structure.
        const auto set = [&](const char* name, const QString& value) {
            if (TiXmlElement* e = child(entry, name))
                setText(*e, value);
        };
        for (const AddressField& f : kBill)
            set(f.element, bill.*f.member);
        for (const AddressField& f : kShip)
            set(f.element, ship.*f.member);
        set("product_id", ids.productId);
        // The line's own page size index, which the price update echoes.
        set("page_size_id", FOLElementText(child(entry, "PageIndex")));
        set("updprice", ids.updatedPrices.isEmpty() ? QStringLiteral("0.00") : ids.updatedPrices.value(i));
        set("shpingcharge", ids.shippingCharge);
    }
    return save(document, m_file, error);
}

FOLBasketFile::Result FOLBasketFile::deleteAddProduct(int line, std::string* error)
{
    TiXmlDocument document;
    if (!load(document, m_file, error))
        return Result::NotLoaded;
    TiXmlElement* orders = manager(document);
    TiXmlElement* entry = entryAt(orders, line);
    if (!entry) {
        setError(error, "no basket line " + std::to_string(line));
        return Result::NoSuchLine;
    }
    // The entry is looked up under the old count and the count lowered afterwards; lowering it
    // first would put the last line out of entryAt's reach.
    orders->RemoveChild(entry);
    if (TiXmlElement* count = orders->FirstChildElement("ProductCount"))
        setText(*count, QString::number(std::max(0, wholeNumber(count) - 1)));
    return save(document, m_file, error);
}

// Stores a new quantity and the caller's total, which is not calculated here. The amounts of the
// accessories are recalculated from their stored prices.
FOLBasketFile::Result FOLBasketFile::writetobasketxml(int line, const QString& quantity, const QString& amount,
                                                    std::string* error)
{
    TiXmlDocument document;
    if (!load(document, m_file, error))
        return Result::NotLoaded;
    TiXmlElement* entry = entryAt(manager(document), line);
    TiXmlElement* qty = child(entry, "Quantity");
    TiXmlElement* total = child(entry, "TotalAmount");
    // Both elements are checked before either is changed. A line out of range ends here too, since
    // child() passes a null entry on as null.
    if (!qty || !total) {
        setError(error, "no basket line " + std::to_string(line));
        return Result::NoSuchLine;
    }
    const QString n = FOLWholeNumberText(quantity);
    setText(*qty, n);
    setText(*total, money(FOLDecimal::fromText(amount)));
    // The accessories are ordered once per album.
    if (TiXmlElement* accessories = child(entry, "Accessories")) {
        for (TiXmlElement* a = accessories->FirstChildElement("Accessory"); a; a = a->NextSiblingElement("Accessory")) {
            const char* price = a->Attribute("price");
            // Setting an attribute that exists changes its value in place, so the order
            // readAccessories depends on is kept. A price of 2.50 with a quantity of 4 gives an
            // amount of 10.00.
            a->SetAttribute("Qty", n.toStdString());
            a->SetAttribute("Amount", accessoryAmount(QString::fromUtf8(price ? price : ""), n).toStdString());
        }
    }
    return save(document, m_file, error);
}

// An unreadable file, an unknown line and a line without accessories all give an empty list; the
// caller cannot tell them apart.
std::vector<FOLBasketAccessory> FOLBasketFile::readAccessoryFromMybasket(int line) const
{
    TiXmlDocument document;
    if (!load(document, m_file, nullptr))
        return {};
    return readAccessories(child(entryAt(manager(document), line), "Accessories"));
}

// Replaces the line's accessories with the chosen ones. Their qty and amount as passed in are
// ignored: both are set from the line's own quantity.
FOLBasketFile::Result FOLBasketFile::writeAccessorytoBasketxml(int line, const std::vector<FOLBasketAccessory>& chosen,
                                                             const QString& currency, std::string* error)
{
    TiXmlDocument document;
    if (!load(document, m_file, error))
        return Result::NotLoaded;
    TiXmlElement* entry = entryAt(manager(document), line);
    TiXmlElement* accessories = child(entry, "Accessories");
    if (!accessories) {
        setError(error, "basket line " + std::to_string(line) + " takes no accessories");
        return Result::NoSuchLine;
    }
    const QString quantity = FOLWholeNumberText(FOLElementText(child(entry, "Quantity")));
    // Empties the element but leaves it in place, so choosing nothing still allows a later choice.
    accessories->Clear();
    for (const FOLBasketAccessory& a : chosen) {
        FOLBasketAccessory stored = a;
        // The currency goes before the amount is calculated, since accessoryAmount reads the price
        // as a plain decimal.
        stored.price = FOLStripCurrency(a.price, currency);
        stored.qty = quantity;
        stored.amount = accessoryAmount(stored.price, quantity);
        writeAccessory(*accessories, stored);
    }
    return save(document, m_file, error);
}

// No value means the file or the line was not found, which is different from false for a line that
// has no parent album.
std::optional<bool> FOLBasketFile::hasParentAlbum(int line) const
{
    TiXmlDocument document;
    if (!load(document, m_file, nullptr))
        return std::nullopt;
    const TiXmlElement* entry = entryAt(manager(document), line);
    if (!entry)
        return std::nullopt;
    return FOLElementText(child(entry, "AlbumHasParentAlbum")) == "true";
}
