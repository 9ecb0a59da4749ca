#pragma once
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One order whose upload has not finished, as "PendingOrder.xml" keeps it.
struct FOLPendingOrder {
    QString id;          // the order declaration's id
    QString path;        // the order folder
    QString sessionId;   // the session the order was placed in
    bool payment = false;
    QString name;        // the project
    QString category;
    QString product;
    QString productType;
    QString price;       // "%0.2f"
    QString date;        // "dd/MM/yyyy HH:mm:ss"
    // The folder arrived whole and has its own name on the lab's server: sending the order
    // again only finishes it. Kept as "Uploaded" after the project details, which readers
    // that do not know it pass over.
    bool uploaded = false;
    // Kept after the project details too, each only when known (older files lack them):
    QString customer{};           // who ordered it: the user name signed in, empty for none
    int delivery = -1;            // 0 disc, 1 internet, 2 folder
    std::optional<bool> charged{};  // paid online (a partner's order, or one with nothing due, is not)
};

// "PendingOrder.xml" in the application folder: one element "OrderID_<id>" per order under
// MyPendingOrder/root/OrderManager/Order, the newest last. Every change is written through
// a temporary file that replaces the old one only when complete.
class FOLPendingOrders {
public:
    explicit FOLPendingOrders(std::filesystem::path file) : m_file(std::move(file)) {}

    const std::filesystem::path& file() const { return m_file; }

    // Records the order; an order of the same id is replaced. A file that cannot be read is
    // moved aside (".damaged") and a new one started, so no order is lost to it. False,
    // with error, when the id cannot name an element or the file cannot be written.
    bool createxmlPendingOrder(const FOLPendingOrder& order, std::string* error = nullptr);
    // The orders in file order; none for a missing or unreadable file (error tells the
    // second).
    std::vector<FOLPendingOrder> readPendingOrder(std::string* error = nullptr) const;
    // Removes the order's entry, and the file with its last entry. False when the file
    // could not be changed.
    bool deleteOrderDetail(const QString& id, std::string* error = nullptr);
    // Notes that the order's folder arrived whole under its own name (uploaded). True when
    // done or when the file holds no such order; false, with error, when the file could not
    // be read or written.
    bool markUploaded(const QString& id, std::string* error = nullptr);
    bool exists() const;

    // Whether the id can follow "OrderID_" in an element name.
    static bool isValidOrderId(const QString& id);

private:
    std::filesystem::path m_file;
};
