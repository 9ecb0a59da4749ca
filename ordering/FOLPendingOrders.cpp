/*
 * Keeps the orders still waiting to be sent in one XML file, with one element per order under a
 * shared list element. No entries are held in memory: every operation loads the file, finds the
 * list, changes or reads it, and writes the whole document back where something changed. Storing
 * an order under an id already present replaces its entry, and deleting the last entry removes the
 * file. Deleting or marking an order that is not there counts as success.
 */
#include "FOLPendingOrders.h"

#include "FOLOrderReply.h"
#include "FOLXmlFile.h"

#include <tinyxml.h>

namespace fs = std::filesystem;

namespace {

// An XML element name may not begin with a digit, so the prefix lets an id such as "4711" become
// the name "OrderID_4711". Reading cuts off exactly these 8 characters.
constexpr const char* kPrefix = "OrderID_";
constexpr const char* kUploaded = "Uploaded";
constexpr const char* kCustomer = "Customer";
constexpr const char* kDelivery = "Delivery";
constexpr const char* kCharged = "Charged";

// Walks from the top element through root and OrderManager to Order, and gives null as soon as one
// is missing. The top element's own name is not checked. The result belongs to the document and
// lives only as long as it does.
TiXmlElement* orderList(TiXmlDocument& document)
{
    TiXmlElement* top = document.RootElement();
    TiXmlElement* root = top ? top->FirstChildElement("root") : nullptr;
    TiXmlElement* manager = root ? root->FirstChildElement("OrderManager") : nullptr;
    return manager ? manager->FirstChildElement("Order") : nullptr;
}

void addText(TiXmlElement& parent, const char* name, const QString& text)
{
    // InsertEndChild stores a copy, so the text has to be in the element before the element goes
    // into its parent; later changes to the local would be lost.
    TiXmlElement element(name);
    element.InsertEndChild(TiXmlText(text.toStdString()));
    parent.InsertEndChild(element);
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// A new, empty pending-order document.
void startDocument(TiXmlDocument& document)
{
    document.Clear();
    document.InsertEndChild(TiXmlDeclaration("1.0", "utf-8", ""));
    TiXmlElement top("MyPendingOrder");
    top.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    top.SetAttribute("xsi:noNamespaceSchemaLocation", "PendingOrder.xsd");
    TiXmlElement root("root");
    TiXmlElement manager("OrderManager");
    manager.InsertEndChild(TiXmlElement("Order"));
    root.InsertEndChild(manager);
    top.InsertEndChild(root);
    document.InsertEndChild(top);
}

} // namespace

// The id becomes part of an element name, so only ASCII letters, digits, "_", "-" and "." pass:
// "A-17.2" is accepted, "A 17" and an empty id are not. The test below 128 is needed because
// isLetterOrNumber also accepts letters of other scripts.
bool FOLPendingOrders::isValidOrderId(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (QChar c : id)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == '_' || c == '-' || c == '.')))
            return false;
    return true;
}

bool FOLPendingOrders::exists() const
{
    std::error_code ec;
    return fs::is_regular_file(m_file, ec);
}

// The entry is built from the given order alone. When it replaces an older one, nothing of that
// survives, so a mark set by markUploaded stays only if order.uploaded is set too.
bool FOLPendingOrders::createxmlPendingOrder(const FOLPendingOrder& order, std::string* error)
{
    if (!isValidOrderId(order.id)) {
        setError(error, "the order id \"" + order.id.toStdString() + "\" cannot name a pending order");
        return false;
    }
    TiXmlDocument document;
    TiXmlElement* list = nullptr;
    if (exists()) {
        std::string loadError;
        if (FOLLoadXmlFile(document, m_file, false, &loadError))
            list = orderList(document);
        // Reached both when the file cannot be parsed and when it parses but has no order list.
        if (!list) {
            // Keep the unreadable file for whoever can mend it, and start a new one.
            std::error_code ec;
            fs::path aside = m_file;
            aside += ".damaged";
            fs::rename(m_file, aside, ec);
            // Without the move, the save at the end would overwrite the unreadable file, so the
            // order is refused instead.
            if (ec) {
                setError(error, "cannot move the unreadable " + m_file.string() + " aside");
                return false;
            }
        }
    }
    // Either there was no file or it was just moved aside; startDocument also clears whatever a
    // failed load left in the document.
    if (!list) {
        startDocument(document);
        list = orderList(document);
    }
    const std::string name = kPrefix + order.id.toStdString();
    TiXmlElement entry(name.c_str());
    addText(entry, "Path", order.path);
    addText(entry, "Ord_ID", order.sessionId);
    addText(entry, "Payment", order.payment ? "YES" : "NO");
    TiXmlElement details("ProjectDetails");
    addText(details, "Name", order.name);
    addText(details, "Category", order.category);
    addText(details, "Product", order.product);
    addText(details, "ProductType", order.productType);
    addText(details, "AlbumPrice", order.price);
    addText(details, "Date", order.date);
    entry.InsertEndChild(details);
    // From here on an element is written only when there is something to say; a negative delivery,
    // for instance, is left out and reads back as -1.
    if (order.uploaded)
        addText(entry, kUploaded, "YES");
    if (!order.customer.isEmpty())
        addText(entry, kCustomer, order.customer);
    if (order.delivery >= 0)
        addText(entry, kDelivery, QString::number(order.delivery));
    if (order.charged)
        addText(entry, kCharged, *order.charged ? "YES" : "NO");
    // Replacing in place keeps the order's position in the list and keeps the id unique, which the
    // lookups by name rely on, as they take the first match.
    if (TiXmlElement* old = list->FirstChildElement(name.c_str()))
        list->ReplaceChild(old, entry);
    else
        list->InsertEndChild(entry);
    return FOLSaveXmlFile(document, m_file, {}, error);
}

// An empty result may mean no file, a failed load or a missing list. Having no file is not an
// error and leaves the error text untouched.
std::vector<FOLPendingOrder> FOLPendingOrders::readPendingOrder(std::string* error) const
{
    std::vector<FOLPendingOrder> orders;
    TiXmlDocument document;
    if (!exists() || !FOLLoadXmlFile(document, m_file, false, error))
        return orders;
    const TiXmlElement* list = orderList(document);
    if (!list)
        setError(error, m_file.string() + " holds no list of orders");
    for (const TiXmlElement* e = list ? list->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        const std::string name = e->ValueStr();
        // Searching backwards from position 0 matches only at the start of the name; elements
        // without the prefix are skipped.
        if (name.rfind(kPrefix, 0) != 0)
            continue;
        FOLPendingOrder o;
        o.id = QString::fromStdString(name.substr(8));
        o.path = FOLElementText(e->FirstChildElement("Path"));
        o.sessionId = FOLElementText(e->FirstChildElement("Ord_ID"));
        o.payment = FOLElementText(e->FirstChildElement("Payment")) == "YES";
        o.uploaded = FOLElementText(e->FirstChildElement(kUploaded)) == "YES";
        o.customer = FOLElementText(e->FirstChildElement(kCustomer));
        bool isNumber = false;
        const int delivery = FOLElementText(e->FirstChildElement(kDelivery)).toInt(&isNumber);
        // Only 0, 1 and 2 are taken over; "3" or a text that is no number becomes -1, the same
        // value as for an order stored without a delivery.
        o.delivery = isNumber && delivery >= 0 && delivery <= 2 ? delivery : -1;
        // Without the element, charged keeps its initial value, so an unknown state is not
        // mistaken for "NO".
        if (const TiXmlElement* charged = e->FirstChildElement(kCharged))
            o.charged = FOLElementText(charged) == "YES";
        const TiXmlElement* d = e->FirstChildElement("ProjectDetails");
        if (d) {
            o.name = FOLElementText(d->FirstChildElement("Name"));
            o.category = FOLElementText(d->FirstChildElement("Category"));
            o.product = FOLElementText(d->FirstChildElement("Product"));
            o.productType = FOLElementText(d->FirstChildElement("ProductType"));
            o.price = FOLElementText(d->FirstChildElement("AlbumPrice"));
            o.date = FOLElementText(d->FirstChildElement("Date"));
        }
        orders.push_back(o);
    }
    return orders;
}

bool FOLPendingOrders::deleteOrderDetail(const QString& id, std::string* error)
{
    TiXmlDocument document;
    if (!exists())
        return true;
    if (!FOLLoadXmlFile(document, m_file, false, error))
        return false;
    TiXmlElement* list = orderList(document);
    TiXmlElement* entry = list ? list->FirstChildElement((kPrefix + id.toStdString()).c_str()) : nullptr;
    if (!entry)
        return true;
    // RemoveChild also frees the element, so entry must not be used after this.
    list->RemoveChild(entry);
    // With other orders left the file is saved; otherwise it is removed, and exists() then answers
    // false.
    if (list->FirstChildElement())
        return FOLSaveXmlFile(document, m_file, {}, error);
    std::error_code ec;
    fs::remove(m_file, ec);
    if (ec)
        setError(error, "cannot remove " + m_file.string());
    return !ec;
}

bool FOLPendingOrders::markUploaded(const QString& id, std::string* error)
{
    TiXmlDocument document;
    if (!exists())
        return true;
    if (!FOLLoadXmlFile(document, m_file, false, error))
        return false;
    TiXmlElement* list = orderList(document);
    TiXmlElement* entry = list ? list->FirstChildElement((kPrefix + id.toStdString()).c_str()) : nullptr;
    if (!entry)
        return true;
    // The old mark goes first, so that marking twice still leaves a single element.
    if (TiXmlElement* old = entry->FirstChildElement(kUploaded))
        entry->RemoveChild(old);
    addText(*entry, kUploaded, "YES");
    return FOLSaveXmlFile(document, m_file, {}, error);
}
