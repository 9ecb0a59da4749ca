/*
 * Builds the order summary page and two modal sheets, one for an address and one for the order
 * comment. The page creates its widgets once in the constructor; the setters then fill, show or
 * hide them and can be called again for a new order. Clicks go out through the std::function
 * members the owner assigns, and the order's data lives here just as text in the widgets. Hiding,
 * setInputEnabled() and setWaiting() act on separate widget states, so one does not undo another.
 * The sheets are filled first, edited by the customer, and read back through values() or comment()
 * once they close.
 */
#include "FOLOrderSummaryView.h"

#include "FOLBasketView.h"
#include "FOLMac_Edtr_Alert.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The key is read as Latin-1, so pass plain literals; button words such as "OK" and the header
// "Sl.No" are looked up as keys too.
QString localized(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

// Starts from the label's own font, so the style's family and size stay and just the weight
// changes. The parent owns the label.
QLabel* bold(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Builds in a fixed order: the content box and the wait row first, then the summary inside the
// box, and the click wiring last, when the buttons it connects exist.
FOLOrderSummaryView::FOLOrderSummaryView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FOLOrderSummaryView"));
    // The summary's own controls sit in one box that a wait for the lab greys out as a
    // whole, leaving each control's own state to come back after it; the wait notice is
    // outside it.
    auto* outer = new QVBoxLayout(this);
    // The layout inside m_content brings its own margins; margins here as well would indent the
    // summary twice.
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    outer->addWidget(m_content, 1);
    auto* wait = new QHBoxLayout;
    otlWaitLabel = new QLabel(localized("IDS_STR_ORDER_WAIT"), this);
    otlWaitLabel->setObjectName(QStringLiteral("otlWaitLabel"));
    otlWaitProgress = new QProgressBar(this);
    otlWaitProgress->setRange(0, 0);  // runs until the lab answers
    otlWaitProgress->setTextVisible(false);
    otlWaitProgress->setMaximumWidth(160);
    // The notice's row keeps its room when hidden: a wait that took room from the summary
    // would squeeze its addresses under the order table.
    for (QWidget* w : std::initializer_list<QWidget*>{otlWaitLabel, otlWaitProgress}) {
        // sizePolicy() returns a copy, so the change takes effect when it is set back on the
        // widget.
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        wait->addWidget(w);
    }
    wait->addStretch(1);
    outer->addLayout(wait);
    // setWaiting() touches m_content, otlWaitLabel and otlWaitProgress, so it cannot be called
    // before all three exist.
    setWaiting(false);
    // The widgets below are created with the view as parent, but Qt moves them under m_content
    // once their layout belongs to this one. That is what lets setWaiting() grey them out through
    // m_content; a widget left out of this layout would stay active during a wait.
    auto* layout = new QVBoxLayout(m_content);
    layout->addWidget(bold(localized("IDS_STR_MY_ORDER"), this));

    // Bill-to and ship-to side by side, each with its edit button.
    auto* addresses = new QHBoxLayout;
    auto* bill = new QVBoxLayout;
    auto* billHead = new QHBoxLayout;
    billHead->addWidget(bold(localized("IDS_STR_BILL_TO"), this));
    otlEditBill = new QPushButton(localized("IDS_STR_EDIT"), this);
    billHead->addWidget(otlEditBill);
    billHead->addStretch(1);
    bill->addLayout(billHead);
    otlBillBlock = new QLabel(this);
    otlBillBlock->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The two addresses can differ in their number of lines; top alignment keeps their first lines
    // level.
    otlBillBlock->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    bill->addWidget(otlBillBlock, 1);
    auto* ship = new QVBoxLayout;
    auto* shipHead = new QHBoxLayout;
    otlShipTitle = bold(localized("IDS_STR_SHIP_TO"), this);
    shipHead->addWidget(otlShipTitle);
    otlShipEditBtn = new QPushButton(localized("IDS_STR_EDIT"), this);
    shipHead->addWidget(otlShipEditBtn);
    shipHead->addStretch(1);
    ship->addLayout(shipHead);
    otlShipBlock = new QLabel(this);
    otlShipBlock->setTextInteractionFlags(Qt::TextSelectableByMouse);
    otlShipBlock->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    ship->addWidget(otlShipBlock, 1);
    addresses->addLayout(bill, 1);
    addresses->addLayout(ship, 1);
    layout->addLayout(addresses);

    // Seven columns, with rows added by setSummary(). The header list, the cell array and the loop
    // bound there must change together with this count.
    otlAddOrdertable = new QTableWidget(0, 7, this);
    otlAddOrdertable->setObjectName(QStringLiteral("otlAddOrdertable"));
    otlAddOrdertable->verticalHeader()->setVisible(false);
    otlAddOrdertable->setSelectionMode(QAbstractItemView::NoSelection);
    otlAddOrdertable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    otlAddOrdertable->setFocusPolicy(Qt::NoFocus);
    // This call sets the mode of all columns, so the stretch for the product column has to come
    // after it or it would be overwritten.
    otlAddOrdertable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    otlAddOrdertable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // A line's product (album name, product, pages) wraps in its row rather than being cut.
    otlAddOrdertable->setWordWrap(true);
    otlAddOrdertable->setTextElideMode(Qt::ElideNone);
    otlAddOrdertable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The table takes the room the view has left and scrolls: a fixed height would push
    // it under the coupon row and the terms, hiding lines.
    layout->addWidget(otlAddOrdertable, 1);

    auto* coupon = new QHBoxLayout;
    otlEnterCoupenCode = new QLabel(localized("IDS_LBL_COUPON_CODE"), this);
    otlEnterCoupenCodeValue = new QLineEdit(this);
    otlGetDiscount = new QPushButton(localized("IDS_TOOLTIP_GET_DISCOUNT"), this);
    otlGetDiscount->setToolTip(localized("IDS_TOOLTIP_GET_DISCOUNT"));
    otlShipText = new QLabel(localized("IDS_STR_SHIPPING_AMOUNT"), this);
    otlShipTextValue = new QLabel(this);
    coupon->addWidget(otlEnterCoupenCode);
    coupon->addWidget(otlEnterCoupenCodeValue);
    coupon->addWidget(otlGetDiscount);
    coupon->addStretch(1);
    coupon->addWidget(otlShipText);
    coupon->addWidget(otlShipTextValue);
    layout->addLayout(coupon);

    layout->addWidget(bold(localized("IDS_STR_READ_TERMS_CONDITIONS"), this));
    otlTermView = new QTextBrowser(this);
    otlTermView->setObjectName(QStringLiteral("otlTermView"));
    otlTermView->setOpenLinks(false);
    // The terms stay between 40 and 80 pixels high and scroll beyond that, which leaves the spare
    // height to the order table.
    otlTermView->setMinimumHeight(40);
    otlTermView->setMaximumHeight(80);
    layout->addWidget(otlTermView);

    auto* buttons = new QHBoxLayout;
    otlChangeOrder = new QPushButton(localized("IDS_TOOLTIP_CHANGE_ORDER"), this);
    otlChangeOrder->setToolTip(localized("IDS_TOOLTIP_CHANGE_ORDER"));
    otlv2COrderComment = new QPushButton(this);
    FOLMakeLinkButton(otlv2COrderComment, localized("IDS_ORDER_COMMENT"));
    otlIAgree = new QPushButton(localized("IDS_TOOLTIP_I_AGREE"), this);
    otlIAgree->setToolTip(localized("IDS_TOOLTIP_I_AGREE"));
    otlIAgree->setDefault(true);
    buttons->addWidget(otlChangeOrder);
    buttons->addWidget(otlv2COrderComment);
    buttons->addStretch(1);
    buttons->addWidget(otlIAgree);
    layout->addLayout(buttons);

    // Connects a button to a handler through a pointer to member, so the handler is looked up at
    // the click, not now: the owner may assign or replace it after construction. An empty handler
    // is skipped, since calling an empty std::function throws. With the view as context object,
    // the connection ends with the view.
    const auto wire = [this](QPushButton* button, std::function<void()> FOLOrderSummaryView::*handler) {
        connect(button, &QPushButton::clicked, this, [this, handler] {
            if (this->*handler)
                (this->*handler)();
        });
    };
    wire(otlEditBill, &FOLOrderSummaryView::onEditBill);
    wire(otlShipEditBtn, &FOLOrderSummaryView::onEditShip);
    wire(otlChangeOrder, &FOLOrderSummaryView::onChangeOrder);
    wire(otlGetDiscount, &FOLOrderSummaryView::onGetDiscount);
    wire(otlIAgree, &FOLOrderSummaryView::onIAgree);
    wire(otlv2COrderComment, &FOLOrderSummaryView::onComment);
}

// Joins the filled fields in a fixed order and leaves out empty ones, so no blank lines appear:
// with just name and cityState set, the result is two lines. With nothing set it is an empty
// string.
QString FOLOrderSummaryView::block(const FOLAddressLabels& a)
{
    QStringList lines;
    for (const QString& l : {a.name, a.street, a.cityState, a.zipCountry, a.mobile, a.phone})
        if (!l.isEmpty())
            lines << l;
    return lines.join(QLatin1Char('\n'));
}

// Set as plain text, so markup in the terms is shown as written instead of being interpreted.
void FOLOrderSummaryView::setTerms(const QString& text) { otlTermView->setPlainText(text); }

void FOLOrderSummaryView::setBillTo(const FOLAddressLabels& labels) { otlBillBlock->setText(block(labels)); }

// A hidden block is emptied too, so no earlier address stays behind in the label.
void FOLOrderSummaryView::setShipTo(const FOLAddressLabels& labels, bool shown)
{
    otlShipBlock->setText(shown ? block(labels) : QString());
    for (QWidget* w : std::initializer_list<QWidget*>{otlShipTitle, otlShipBlock, otlShipEditBtn})
        w->setHidden(!shown);
}

// Hiding keeps a code that was typed: the field's text is not cleared here.
void FOLOrderSummaryView::setCouponShown(bool shown)
{
    for (QWidget* w : std::initializer_list<QWidget*>{otlEnterCoupenCode, otlEnterCoupenCodeValue, otlGetDiscount})
        w->setHidden(!shown);
}

// As with the ship-to block, hiding the amount also clears it.
void FOLOrderSummaryView::setShipping(bool shown, const QString& total)
{
    otlShipText->setHidden(!shown);
    otlShipTextValue->setHidden(!shown);
    otlShipTextValue->setText(shown ? total : QString());
}

// Replaces the table's whole content, headers included, because the currency is part of the header
// texts.
void FOLOrderSummaryView::setSummary(const FOLOrderSummary& summary, const QString& currency)
{
    // With "EUR" the price, taxes, discount and amount headers end in "(EUR)", without a space
    // before it; an empty currency adds nothing.
    const QString withCurrency = currency.isEmpty() ? QString() : "(" + currency + ")";
    otlAddOrdertable->setHorizontalHeaderLabels(
        {localized("Sl.No"), localized("IDS_EXPORT_PRODUCT"), localized("IDS_STR_PRICE") + withCurrency,
         localized("IDS_STR_QTY"), localized("IDS_STR_TAXES") + withCurrency,
         localized("IDS_TOOLTIP_DISCOUNT") + withCurrency, localized("IDS_STR_AMOUNT") + withCurrency});
    // The rows must exist before setItem() fills them. A smaller count than before also deletes
    // the surplus rows with their items.
    otlAddOrdertable->setRowCount(int(summary.rows.size()));
    for (int r = 0; r < int(summary.rows.size()); ++r) {
        const FOLSummaryRow& row = summary.rows[size_t(r)];
        // The order here must match the header labels above.
        const QString cells[] = {row.slNo, row.product, row.price, row.qty, row.tax, row.discount, row.amount};
        // Columns 2, 4, 5 and 6 hold amounts and go right; number, product and quantity (0, 1 and
        // 3) go left.
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Figures line up on the right.
            item->setTextAlignment(c >= 2 && c != 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (c == 1)
                item->setToolTip(cells[c]);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // filling leaks nothing.
            otlAddOrdertable->setItem(r, c, item);
        }
    }
}

// Disables the box, not the single controls. If setInputEnabled(false) was called before a wait,
// the buttons are still off when the wait ends.
void FOLOrderSummaryView::setWaiting(bool waiting)
{
    m_content->setEnabled(!waiting);
    otlWaitLabel->setHidden(!waiting);
    otlWaitProgress->setHidden(!waiting);
}

// The notice's own hidden flag is the state; there is no separate variable. isVisible() would not
// do, because it is also false while the view itself is not on screen.
bool FOLOrderSummaryView::isWaiting() const { return !otlWaitLabel->isHidden(); }

// Covers the buttons and the coupon field. The terms and the table still scroll, and addresses can
// still be selected. Enabling during a wait shows its effect when the wait ends.
void FOLOrderSummaryView::setInputEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{otlEditBill, otlShipEditBtn, otlIAgree, otlEnterCoupenCodeValue,
                                                      otlChangeOrder, otlGetDiscount, otlv2COrderComment})
        w->setEnabled(enabled);
}

// --- sheets ------------------------------------------------------------------------------------------

FOLAddressSheet::FOLAddressSheet(const QString& title, const FOLCountryList& countries, QWidget* parent)
    : QDialog(parent), m_countries(countries)
{
    // The sheet works on its own copy of the country list, which values() needs again for the
    // code.
    setWindowTitle(title);
    setModal(true);
    auto* form = new QFormLayout(this);
    otlEditName = new QLineEdit(this);
    otlEditAdd = new QLineEdit(this);
    otlEditCity = new QLineEdit(this);
    otlEditState = new QLineEdit(this);
    otlEditCountry = new QComboBox(this);
    // Just the name goes into the box; values() finds the code from the chosen name.
    for (const FOLCountry& c : m_countries.countries)
        otlEditCountry->addItem(c.name);
    otlEditZip = new QLineEdit(this);
    otlEditPhone = new QLineEdit(this);
    otlEditMobile = new QLineEdit(this);
    form->addRow(localized("IDS_LBL_NAME"), otlEditName);
    form->addRow(localized("IDS_LBL_ADDRESS"), otlEditAdd);
    form->addRow(localized("IDS_LBL_CITY"), otlEditCity);
    form->addRow(localized("IDS_LBL_STATE"), otlEditState);
    form->addRow(localized("IDS_LBL_COUNTRY"), otlEditCountry);
    form->addRow(localized("IDS_LBL_ZIP"), otlEditZip);
    form->addRow(localized("IDS_LBL_TEL"), otlEditPhone);
    form->addRow(localized("IDS_LBL_MOBILE"), otlEditMobile);
    auto* buttons = new QDialogButtonBox(this);
    otlOk = buttons->addButton(localized("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized("Cancel"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // Accept and reject close the sheet but leave the fields as they are, so the caller can read
    // values() afterwards and has to check the dialog's result itself.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Overwrites the fields, empty values included.
void FOLAddressSheet::setValues(const FOLAddressChange& v)
{
    otlEditName->setText(v.name);
    otlEditAdd->setText(v.address);
    otlEditCity->setText(v.city);
    otlEditState->setText(v.state);
    // The search is exact and case-sensitive, so "FRANCE" is added beside a listed "France".
    // Adding must come before selecting: a name that is not found gives index -1, which leaves no
    // country selected. The same happens when the lab's default is not in the list.
    if (!v.country.isEmpty() && otlEditCountry->findText(v.country) < 0)
        otlEditCountry->addItem(v.country);
    // Without a country yet, the lab's own country is offered.
    otlEditCountry->setCurrentIndex(otlEditCountry->findText(v.country.isEmpty() ? m_countries.labDefault : v.country));
    otlEditZip->setText(v.zip);
    otlEditPhone->setText(v.phone);
    otlEditMobile->setText(v.mobile);
}

// Reads the widgets as they are now, without trimming. The code is looked up from the country just
// read, so that field must be set first.
FOLAddressChange FOLAddressSheet::values() const
{
    FOLAddressChange v;
    v.name = otlEditName->text();
    v.address = otlEditAdd->text();
    v.city = otlEditCity->text();
    v.state = otlEditState->text();
    v.country = otlEditCountry->currentText();
    v.isoCode = m_countries.isoCodeOf(v.country);
    v.zip = otlEditZip->text();
    v.phone = otlEditPhone->text();
    v.mobile = otlEditMobile->text();
    return v;
}

FOLOrderCommentSheet::FOLOrderCommentSheet(const QString& comment, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(localized("IDS_ORDER_COMMENT"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(localized("IDS_ADDCOMMENT"), this));
    otlv7TOrderCmntTextField = new QPlainTextEdit(this);
    otlv7TOrderCmntTextField->setPlainText(comment);
    layout->addWidget(otlv7TOrderCmntTextField);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localized("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Returns the editor's current text whether the sheet was accepted or cancelled; the caller
// decides by the dialog's result.
QString FOLOrderCommentSheet::comment() const { return otlv7TOrderCmntTextField->toPlainText(); }
