/*
 * Lists the orders kept in PendingOrder.xml and lets the user send one again or delete it.
 * readPendingOrder loads the file into m_orders and fillTable shows it, row for row, so the button
 * handlers can use the table's current row as an index into m_orders. Sending only emits a signal
 * with the order and the chosen delivery mode. Deleting asks first, then changes the file, and
 * only after that the list and the table.
 */
#include "FOLPendingOrdersView.h"

#include "FOLMac_Edtr_Alert.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

// Picks the sentence saying what the order waits for. A delivery number other than 0, 1 or 2 gets
// the general wording instead of a wrong one.
const char* waitsKey(int delivery)
{
    switch (delivery) {
    case 0:
        return "IDS_MSG_PENDING_WAITS_DISC";
    case 1:
        return "IDS_MSG_PENDING_WAITS_LAB";
    case 2:
        return "IDS_MSG_PENDING_WAITS_FOLDER";
    default:
        return "IDS_MSG_PENDING_WAITS";
    }
}

} // namespace

// Joins two sentences: what the order waits for, then what is known about the payment. charged has
// three states: true says the order was charged, false that it was not, and unset takes the
// cautious wording.
QString FOLPendingOrderAgainQuestion(const FOLPendingOrder& order)
{
    // An entry that does not say whether it was charged tells only that nothing is left to pay.
    const char* again = !order.charged ? "IDS_MSG_PENDING_AGAIN_NOTHING_LEFT"
                        : *order.charged ? "IDS_MSG_PENDING_AGAIN_CHARGED"
                                         : "IDS_MSG_PENDING_AGAIN_NOT_CHARGED";
    return FOLMac_Edtr_Alert::text(QString::fromLatin1(waitsKey(order.delivery)), order.id, order.date) +
           QLatin1Char(' ') + localized(again);
}

QString FOLPendingDeleteQuestion(const FOLPendingOrder& order)
{
    // payment is looked at first, so an order without it gets the unpaid warning whatever charged
    // says. With payment, only a charged that is set and true counts as paid; false and unset both
    // give the text that nothing is due.
    const char* key = !order.payment                ? "IDS_MSG_DELETE_PENDING_UNPAID"
                      : order.charged.value_or(false) ? "IDS_MSG_DELETE_PENDING_PAID"
                                                      : "IDS_MSG_DELETE_PENDING_NOTHING_DUE";
    return FOLMac_Edtr_Alert::text(QString::fromLatin1(key), order.id, order.date);
}

FOLPendingOrdersView::FOLPendingOrdersView(std::filesystem::path applicationFolder, FOLDeliveryModes modes, QWidget* parent)
    : QWidget(parent), m_appFolder(std::move(applicationFolder)), m_modes(std::move(modes))
{
    setObjectName(QStringLiteral("view12"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(localized("IDS_STR_PENDINGODER_LABEL"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);

    auto* through = new QHBoxLayout;
    through->addWidget(new QLabel(localized("IDS_STR_I_WOULD_LIKE_TO_ORDER_THROUGH"), this));
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("myMatrix"));
    // As in the basket: with all three modes the internet is chosen, else the first.
    myMatrix = FOLDeliveryModeButtons(m_modes, row, cellArray);
    through->addWidget(row, 1);
    layout->addLayout(through);

    m_pPendingOrderTable = new QTableWidget(0, 5, this);
    m_pPendingOrderTable->setHorizontalHeaderLabels(
        {localized("S.No"), localized("Order ID"), localized("Date/Tme"), localized("Product"), localized("Amount")});
    m_pPendingOrderTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pPendingOrderTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pPendingOrderTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pPendingOrderTable->verticalHeader()->hide();
    m_pPendingOrderTable->setMinimumSize(520, 160);
    layout->addWidget(m_pPendingOrderTable, 1);
    otlNotice = new QLabel(this);
    otlNotice->setWordWrap(true);
    otlNotice->hide();
    layout->addWidget(otlNotice);

    auto* buttons = new QHBoxLayout;
    otldeletButn = new QPushButton(localized("Delete"), this);
    otlUpload = new QPushButton(localized("IDS_STR_SEND_ORDER"), this);
    buttons->addStretch(1);
    buttons->addWidget(otldeletButn);
    buttons->addWidget(otlUpload);
    layout->addLayout(buttons);
    connect(otlUpload, &QPushButton::clicked, this, &FOLPendingOrdersView::UploadPendingOrder);
    connect(otldeletButn, &QPushButton::clicked, this, &FOLPendingOrdersView::DeletePendingOrder);
}

// Gives -1 when there is no button group or no button is checked; UploadPendingOrder then sends
// nothing.
int FOLPendingOrdersView::selectedMode() const
{
    return myMatrix ? myMatrix->checkedId() : -1;
}

void FOLPendingOrdersView::readPendingOrder()
{
    std::string error;
    m_orders = FOLPendingOrders(m_appFolder / "PendingOrder.xml").readPendingOrder(&error);
    // Set on each read, so a notice from an earlier failed read disappears once the file can be
    // read again.
    otlNotice->setVisible(!error.empty());
    if (!error.empty())
        otlNotice->setText(FOLMac_Edtr_Alert::text("IDS_MSG_PENDING_UNREADABLE", QString::fromStdString(error)));
    // Runs after an error too, so the table always shows what m_orders now holds.
    fillTable();
}

// Rebuilds the table from m_orders. It must follow each change of m_orders, because the handlers
// trust that row r shows m_orders[r].
void FOLPendingOrdersView::fillTable()
{
    m_pPendingOrderTable->clearContents();
    m_pPendingOrderTable->setRowCount(int(m_orders.size()));
    for (int r = 0; r < int(m_orders.size()); ++r) {
        const FOLPendingOrder& o = m_orders[size_t(r)];
        // In the order of the column headings. The first column is only the position, counted from
        // 1, and not part of the order.
        const QString cells[] = {QString::number(r + 1), o.id, o.date, o.product, o.price};
        // The table takes ownership of the items and deletes them when they are cleared or
        // replaced.
        for (int c = 0; c < 5; ++c)
            m_pPendingOrderTable->setItem(r, c, new QTableWidgetItem(cells[c]));
        m_pPendingOrderTable->item(r, 4)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_pPendingOrderTable->resizeColumnsToContents();
    // The product takes what room is left.
    m_pPendingOrderTable->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Sending needs an order and at least one delivery mode, while deleting needs only an order.
    otlUpload->setEnabled(!m_orders.empty() && !cellArray.isEmpty());
    otldeletButn->setEnabled(!m_orders.empty());
}

void FOLPendingOrdersView::UploadPendingOrder()
{
    const int row = m_pPendingOrderTable->currentRow();
    // A table can have a current row that is not selected, so the selection is checked as well as
    // the range.
    if (row < 0 || row >= int(m_orders.size()) || m_pPendingOrderTable->selectedItems().isEmpty()) {
        FOLMac_Edtr_Alert::run(this, localized("Please Selecet an Order"), {"OK"}, QStringLiteral("Error"));
        return;
    }
    const int mode = selectedMode();
    if (mode < 0)
        return;
    emit sendAgain(m_orders[size_t(row)], mode);
}

void FOLPendingOrdersView::DeletePendingOrder()
{
    const int row = m_pPendingOrderTable->currentRow();
    if (row < 0 || row >= int(m_orders.size()) || m_pPendingOrderTable->selectedItems().isEmpty())
        return;
    // The entry may be the only way left to send an order that was paid: never gone unasked.
    const FOLPendingOrder order = m_orders[size_t(row)];
    // Answer 0 is Yes; any other answer keeps the entry. The order was copied above because
    // deleteOrderDetail erases it from m_orders before deleted is emitted with it.
    if (FOLMac_Edtr_Alert::run(this, FOLPendingDeleteQuestion(order), {"Yes", "No"}, QStringLiteral("OSDLX"),
                               FOLMac_Edtr_Alert::Style::Question) != 0)
        return;
    if (deleteOrderDetail(order.id))
        emit deleted(order);
}

bool FOLPendingOrdersView::deleteOrderDetail(const QString& orderId)
{
    std::string error;
    // The file comes first: if the entry cannot be removed there, the user is told why and the
    // list stays as it was, still showing the order.
    if (!FOLPendingOrders(m_appFolder / "PendingOrder.xml").deleteOrderDetail(orderId, &error)) {
        FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text("IDS_MSG_PENDING_NOT_REMOVED", QString::fromStdString(error)),
                               {"OK"}, QStringLiteral("Error"));
        return false;
    }
    // Keeps the list in step without reading the file again. The rows are then renumbered: after
    // deleting the second of three orders, the former number 3 is shown as 2.
    std::erase_if(m_orders, [&](const FOLPendingOrder& o) { return o.id == orderId; });
    fillTable();
    return true;
}
