#pragma once
#include <QString>
#include <QStringList>

#include <vector>

// One line of the basket as the export side sees it.
struct FOLBasketLine {
    QString albumFile;    // arrAddPath: the album file (".xlb")
    QString name;         // arrAddName: the album's name, which is also its page folder's
    QString orderFolder;  // arrAddOrderPath: its album order folder, once the order is saved
};

// The export side of the dialog as the order side reads the saved order while it writes the
// order description.
class FOLOrderExportSide {
public:
    virtual ~FOLOrderExportSide() = default;
    // The rendered pages (".qvz") of a line's album order folder, in the order the order
    // description lists them (ExportPagePath:).
    virtual QStringList exportPagePaths(int line) = 0;
    // The size in bytes of page `entry` of that list, as decimal text; "" when unknown.
    virtual QString CalcutateFileSize(int entry, int line) = 0;
};

// The order side of the export and order dialog (sign-in, basket, addresses, payment,
// upload), as the export and disc sides reach it. The ordering windows register one; without
// it the dialog orders the open album alone, delivered to a folder or a disc.
class FOLOrderSideRole {
public:
    virtual ~FOLOrderSideRole() = default;
    virtual std::vector<FOLBasketLine> basketLines() const = 0;
    // The export side made the album order folder of a line.
    virtual void setOrderFolder(int line, const QString& folder) = 0;
    virtual int deliveryMode() const = 0;  // m_mode: 0 CD/DVD, 1 Internet, 2 folder
    // The dialog was opened for a pending order (the toolbar's bIsPendingOrderClicked).
    virtual bool isPendingOrder() const = 0;
    // Writes the order description "Order.xml"; false when it could not be written.
    virtual bool createOrderXml() = 0;
    // The online steps of a saved order (delivery mode 1).
    virtual void orderProcess() = 0;
    // Removes the pending order that was delivered from "PendingOrder.xml".
    virtual void DeletePendingOrder() = 0;
    // The dialog's export side while the dialog lives; null when it goes.
    virtual void setExportSide(FOLOrderExportSide* side) {}
};
