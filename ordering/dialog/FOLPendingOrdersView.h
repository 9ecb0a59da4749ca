#pragma once
#include "FOLDeliveryModes.h"
#include "FOLPendingOrders.h"

#include <QList>
#include <QWidget>

#include <filesystem>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The pending-orders view (view12) of the order dialog: the orders whose upload did not
// finish, as "PendingOrder.xml" of the application folder keeps them, one row each (number,
// order id, date, product, amount), with the delivery modes the catalogue enables. An order
// is sent again over the internet, burned to disc or saved into a folder by its host, from
// the folder its pages were exported to; or it is deleted from the list (its folder stays).
class FOLPendingOrdersView : public QWidget {
    Q_OBJECT
public:
    FOLPendingOrdersView(std::filesystem::path applicationFolder, FOLDeliveryModes modes, QWidget* parent = nullptr);

    // Reads the pending orders into the table (readPendingOrder). A file that cannot be read
    // is told in the view and left as it is.
    void readPendingOrder();
    const std::vector<FOLPendingOrder>& orders() const { return m_orders; }

    // The upload button (UploadPendingOrder:): the selected order goes the chosen way; without
    // a selected row the user is told to choose one.
    void UploadPendingOrder();
    // The delete button (DeletePendingOrder:): asked first, naming the order and whether it
    // was paid, the selected order leaves the list and the file (deleted is emitted); nothing
    // without a selected row.
    void DeletePendingOrder();
    // Removes one order, as after it was burned or saved; false (told to the user) when the
    // file could not be changed.
    bool deleteOrderDetail(const QString& orderId);

    // 0 disc, 1 internet, 2 folder; -1 when the catalogue enables none.
    int selectedMode() const;

    // --- controls (tests reach them) ---------------------------------------------------------
    QTableWidget* m_pPendingOrderTable = nullptr;
    QButtonGroup* myMatrix = nullptr;
    QList<QRadioButton*> cellArray;
    QPushButton* otlUpload = nullptr;
    QPushButton* otldeletButn = nullptr;
    QLabel* otlNotice = nullptr;  // why the list is empty, when it is

signals:
    // The user sends this order again by the delivery mode (0 disc, 1 internet, 2 folder).
    // The host disables the window's close button and shows the mode's view.
    void sendAgain(const FOLPendingOrder& order, int mode);
    // The user deleted this order from the list: the host ends its session with the lab.
    void deleted(const FOLPendingOrder& order);

private:
    void fillTable();

    std::filesystem::path m_appFolder;
    FOLDeliveryModes m_modes;
    std::vector<FOLPendingOrder> m_orders;
};

// The question before an order of the same basket is ordered again while this one waits
// pending: where it waits to go and whether it was charged.
QString FOLPendingOrderAgainQuestion(const FOLPendingOrder& order);
// The question before the user deletes a pending order: the order and whether it was paid.
QString FOLPendingDeleteQuestion(const FOLPendingOrder& order);
