#pragma once
#include <QString>
#include <QStringList>

class FOLLogger;
class QWidget;

#include <vector>

// One line of the basket as the export side sees it.
struct FOLOrderAlbum {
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

    // --- what the order side hosts in the dialog ---------------------------------------------
    // The dialog's window, for alerts and sheets, and its "Order.log".
    virtual QWidget* dialogWindow() = 0;
    virtual FOLLogger& orderLog() = 0;
    // The empty view n (1 to 12) that the order side fills; the album view (1), the folder
    // view (3) and the disc view (4) are the export side's own.
    virtual QWidget* orderView(int n) = 0;
    // Shows view n alone (every view change hides the others first).
    virtual void showOrderView(int n) = 0;
    virtual void hideViews() = 0;
    // Puts the order side's order button onto the album view.
    virtual void addToAlbumView(QWidget* control) = 0;
    // The customer agreed: the basket's pages are saved into a new order folder for the
    // delivery mode and rendered; the order side's createOrderXml and orderProcess follow.
    virtual void saveOrder(int mode) = 0;
    // The delivery view of a saved (and, where due, paid) order: the disc view for mode 0,
    // the folder view for mode 2.
    virtual void deliver(int mode) = 0;
    // Closes the dialog (the customer goes to design another album).
    virtual void closeDialog() = 0;
    // A pending order, exported before into the folder of this name in the folder "Order",
    // goes to a disc (mode 0) or a folder (mode 2) through that mode's delivery view. Its
    // name is the album it was made from, as the pending orders keep it.
    virtual void deliverPendingOrder(int mode, const QString& orderFolderName, const QString& orderName) = 0;
    // An exchange with the lab's service began (true), or the last one was answered or
    // failed (false): the dialog's Close button is off meanwhile.
    virtual void orderBusyChanged(bool busy) {}
    // The saved order does not go on as it was (the customer went back to the summary): its
    // pages are saved anew, so the export settings are the customer's again.
    virtual void orderUnsaved() {}
};

// The order side of the export and order dialog (sign-in, basket, addresses, payment,
// upload), as the export and disc sides reach it. The ordering windows register one; without
// it the dialog orders the open album alone, delivered to a folder or a disc.
class FOLOrderSideRole {
public:
    virtual ~FOLOrderSideRole() = default;
    virtual std::vector<FOLOrderAlbum> basketLines() const = 0;
    // The export side made the album order folder of a line.
    virtual void setOrderFolder(int line, const QString& folder) = 0;
    virtual int deliveryMode() const = 0;  // m_mode: 0 CD/DVD, 1 Internet, 2 folder
    // The dialog was opened for a pending order (the toolbar's bIsPendingOrderClicked).
    virtual bool isPendingOrder() const = 0;
    // Writes the order description "Order.xml"; false when it could not be written.
    virtual bool createOrderXml() = 0;
    // The order process of a saved order: payment, declaration, upload. False leaves the
    // delivery to a disc (mode 0) or a folder (mode 2) to the export side.
    virtual bool orderProcess() = 0;
    // Removes the pending order that was delivered from "PendingOrder.xml".
    virtual void DeletePendingOrder() = 0;
    // The dialog's export side while the dialog lives; null when it goes.
    virtual void setExportSide(FOLOrderExportSide* side) {}
    // A file of the order is going up to the lab: the window should not close.
    virtual bool isUploading() const { return false; }
    // The close check during an upload: tells the user and answers whether the window may
    // close.
    virtual bool stopUpload() { return true; }
    // An exchange with the lab's service waits: the window does not close until it is
    // answered, as the controls that started it stay disabled.
    virtual bool isBusy() const { return false; }
    // Back from the folder or the disc view: the order side shows its summary again, the
    // basket kept; false when it has none to show.
    virtual bool backToSummary() { return false; }
};
