/*
 * Draws the basket as a scrolling column of fixed-size rows under a fixed header. setLines()
 * throws away all rows and has makeRow() build new ones, whose buttons pass their line index to
 * the owner's callbacks. The view changes no basket data itself: the owner reacts to a callback
 * and calls setLines() again. Check-out needs both rows and delivery-mode buttons, so setLines(),
 * setModeButtons() and setUpdating() each work out its enabled state anew.
 */
#include "FOLBasketView.h"

#include "FOLMac_Edtr_Alert.h"
#include "FOLOrderPrices.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QIcon>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

// place() measures y from the row's foot against this height: a figure at y 85 with height 17 gets
// the top edge 120 - 85 - 17 = 18. A larger value therefore adds its space at the top of the row
// and pushes the controls down.
constexpr int kRowHeight = 120;
// The rows fit the dialog's view column; the figures sit left of where a wider window would
// put them.
constexpr int kRowWidth = 620;
// Taken off the x of the columns right of the product, and off the product's width, in header and
// rows alike. The quantity header and the quantity figure both start at 415 - 44 = 371; shifting
// only one of them would break the alignment.
constexpr int kShift = 44;
constexpr int kHeaderHeight = 17;

// The row colour: a light grey, nearly opaque.
QColor rowColour() { return QColor::fromRgbF(0.95f, 0.95f, 0.95f, 0.97f); }
QColor headerColour() { return QColor::fromRgbF(0.95f, 0.95f, 0.95f, 0.88f); }

// Makes a vertically centred label owned by its parent, so deleting a row deletes its labels too.
QLabel* text(QWidget* parent, const QString& value, Qt::Alignment alignment)
{
    auto* label = new QLabel(value, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Places a control by the row's coordinates, whose y grows upwards from the row's foot.
void place(QWidget* control, int x, int y, int w, int h) { control->setGeometry(x, kRowHeight - y - h, w, h); }

} // namespace

// Styles the button and fixes its width, which makeRow() then reads to place it. It therefore has
// to run before place(), and the button must not sit in a layout that would size it again.
void FOLMakeLinkButton(QPushButton* button, const QString& title)
{
    button->setText(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setBold(true);
    font.setUnderline(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::blue);
    button->setPalette(palette);
    button->setStyleSheet(QStringLiteral("QPushButton { color: blue; border: none; padding: 0 2px; }"
                                         "QPushButton:hover { border: 1px solid #8080ff; }"));
    // Measured with the bold font just set, plus 8 pixels for padding and border: a title 90
    // pixels wide gives a button of 98.
    button->resize(QFontMetrics(font).horizontalAdvance(title) + 8, button->height());
}

FOLBasketView::FOLBasketView(const QString& labName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FOLBasketView"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(localized("IDS_STR_MY_BASKET"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* info = new QLabel(localized("IDS_STR_BASKET_INFO1").arg(labName), this);
    info->setWordWrap(true);
    layout->addWidget(info);

    // The header stays above the rows; the rows scroll when there are more than three.
    auto* header = new QWidget(this);
    header->setFixedSize(kRowWidth, kHeaderHeight);
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, headerColour());
    header->setPalette(hp);
    struct Column {
        int x, w;
        Qt::Alignment alignment;
    };
    // The last column ends at 536 - 44 + 126 = 618, just inside the row width of 620. The labels
    // stay empty until setLines() fills them by position, so their order here is fixed.
    for (const Column& c : {Column{0, 294 - kShift, Qt::AlignLeft}, Column{299 - kShift, 111, Qt::AlignHCenter},
                            Column{415 - kShift, 116, Qt::AlignHCenter}, Column{536 - kShift, 126, Qt::AlignHCenter}}) {
        QLabel* label = text(header, QString(), c.alignment);
        label->setGeometry(c.x, 0, c.w, kHeaderHeight);
        m_headers.push_back(label);
    }
    layout->addWidget(header);

    m_scroll = new QScrollArea(this);
    // The container keeps the size setLines() gives it; the scroll area must not stretch or
    // squeeze the rows.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Room for three rows and a little more: 3 * 120 + 20 = 380.
    m_scroll->setMinimumHeight(3 * kRowHeight + 20);
    otlBasketTableView = new QWidget;
    otlBasketTableView->setObjectName(QStringLiteral("otlBasketTableView"));
    m_rowsLayout = new QVBoxLayout(otlBasketTableView);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The scroll area takes ownership of the container. Its layout is installed first, as
    // QScrollArea expects.
    m_scroll->setWidget(otlBasketTableView);
    layout->addWidget(m_scroll, 1);

    auto* note = new QLabel(localized("IDS_STR_MB_TAX_NOTE"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    otlUpdatePrice = new QLabel(localized("IDS_STR_UPDAT_PRICE"), this);
    otlUpdatePrice->setHidden(true);
    layout->addWidget(otlUpdatePrice);

    layout->addWidget(new QLabel(localized("IDS_STR_I_WOULD_LIKE_TO_ORDER_THROUGH"), this));
    // An empty place kept for the buttons that setModeButtons() brings later.
    m_modeHolder = new QVBoxLayout;
    layout->addLayout(m_modeHolder);

    auto* buttons = new QHBoxLayout;
    otlAddProduct = new QPushButton(localized("IDS_TOOLTIP_ADD_PRODUCT"), this);
    otlAddProduct->setToolTip(localized("IDS_TOOLTIP_ADD_PRODUCT"));
    otlv7Ccheckout = new QPushButton(localized("IDS_TOOLTIP_CHECK_OUT"), this);
    otlv7Ccheckout->setToolTip(localized("IDS_TOOLTIP_CHECK_OUT"));
    otlv7Ccheckout->setDefault(true);
    buttons->addWidget(otlAddProduct);
    buttons->addStretch(1);
    buttons->addWidget(otlv7Ccheckout);
    layout->addLayout(buttons);
    // Both callbacks are tested at the click, so the owner can set them after construction or
    // leave them empty.
    connect(otlv7Ccheckout, &QPushButton::clicked, this, [this] {
        if (onCheckOut)
            onCheckOut();
    });
    connect(otlAddProduct, &QPushButton::clicked, this, [this] {
        if (onAddProduct)
            onAddProduct();
    });
}

void FOLBasketView::setLines(const std::vector<FOLBasketLine>& lines, const QString& currency)
{
    const QString withCurrency = currency.isEmpty() ? QString() : "(" + currency + ")";
    m_headers[0]->setText(localized("IDS_EXPORT_PRODUCT"));
    m_headers[1]->setText(localized("IDS_STR_PRICE") + withCurrency);
    m_headers[2]->setText(localized("IDS_STR_QUANTITY"));
    m_headers[3]->setText(localized("IDS_STR_AMOUNT") + withCurrency);

    // Deleting the row widget deletes its labels and buttons with it, so the other pointers in
    // each Row are dead from here until the list is cleared.
    for (const Row& r : m_rows)
        delete r.row;
    m_rows.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        QWidget* row = makeRow(lines[i], int(i));
        m_rowsLayout->addWidget(row);
    }
    // Since the scroll area does not size the container, its height is set by hand: four lines
    // give 480. An empty basket keeps a height of 1.
    otlBasketTableView->setFixedSize(kRowWidth, std::max<int>(1, int(lines.size()) * kRowHeight));
    m_scroll->verticalScrollBar()->setValue(0);
    // Without a delivery mode there is nothing to check out with, even when the basket has lines.
    otlv7Ccheckout->setEnabled(!lines.empty() && m_modeButtons);
}

// Builds one row and records its controls in m_rows. The index goes by value into each button's
// handler, which is correct only as long as every change of the lines rebuilds all rows through
// setLines().
QWidget* FOLBasketView::makeRow(const FOLBasketLine& line, int index)
{
    auto* row = new QWidget(otlBasketTableView);
    row->setObjectName(QStringLiteral("basketRow%1").arg(index));
    row->setFixedSize(kRowWidth, kRowHeight);
    row->setAutoFillBackground(true);
    QPalette palette = row->palette();
    palette.setColor(QPalette::Window, rowColour());
    row->setPalette(palette);

    Row r;
    r.row = row;
    place(text(row, line.category, Qt::AlignLeft), 4, 100, 113, 17);
    place(text(row, line.product, Qt::AlignLeft), 26, 85, 260 - kShift, 17);
    // The description (album name, product, pages) runs across the row under the figures and
    // wraps onto a second line rather than being cut; its tool tip holds it whole as well.
    r.description = text(row, line.description(), Qt::AlignLeft);
    r.description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    r.description->setWordWrap(true);
    r.description->setToolTip(line.description());
    // Covers 43 to 72 counted from the top (120 - 48 - 29 = 43), which leaves the space below for
    // the two links.
    place(r.description, 40, 48, kRowWidth - 48, 29);
    // An album of a size of the user's own has no catalogue price, and its copies are not
    // counted here.
    const bool userDefined = line.productMode.trimmed() == QLatin1String("5");
    r.price = text(row, userDefined ? QStringLiteral("NA") : line.basePrice, Qt::AlignRight);
    place(r.price, 340 - kShift, 85, 75, 17);
    // The same text decides whether "(-)" is shown: "2" shows it, while "1", "0" or text that is
    // no number, which toInt() turns into 0, hides it.
    r.quantity = text(row, line.quantity, Qt::AlignRight);
    place(r.quantity, 415 - kShift, 85, 50, 17);
    r.plus = new QPushButton(QStringLiteral("(+)"), row);
    r.plus->setFlat(true);
    place(r.plus, 467 - kShift, 85, 20, 17);
    r.minus = new QPushButton(QStringLiteral("(-)"), row);
    r.minus->setFlat(true);
    place(r.minus, 489 - kShift, 85, 20, 17);
    // There is nothing below one album.
    r.minus->setHidden(userDefined || line.quantity.toInt() <= 1);
    // Unlike "(-)", this button has no limit here; any upper bound is up to the owner's onPlus.
    r.plus->setHidden(userDefined);
    r.amount = text(row, userDefined ? QStringLiteral("NA") : line.amount, Qt::AlignRight);
    place(r.amount, 536 - kShift, 85, 75, 17);
    r.remove = new QPushButton(row);
    r.remove->setFlat(true);
    // The desktop's trash icon where its theme has one, else a cross.
    const QIcon trash = QIcon::fromTheme(QStringLiteral("edit-delete"));
    if (trash.isNull())
        r.remove->setText(QStringLiteral("\u2715"));
    else
        r.remove->setIcon(trash);
    r.remove->setToolTip(localized("IDS_TOOLTIP_DELETE_LINE"));
    place(r.remove, 623 - kShift, 80, 30, 25);
    for (QPushButton* b : {r.plus, r.minus})
        b->setStyleSheet(QStringLiteral("QPushButton { color: blue; border: none; padding: 0; }"));
    // For a line without accessories both pointers stay null, so users of rows() must test them.
    if (line.accessoriesAvailable) {
        r.accessories = new QPushButton(row);
        FOLMakeLinkButton(r.accessories, localized("IDS_STR_TITLE_ACCCESORY"));
        place(r.accessories, 40, 10, r.accessories->width(), 17);
        // The sum starts at zero, so a line that offers accessories but has none chosen still
        // shows a figure. Prices of 2.00 and 1.50 add up to 3.50.
        FOLDecimal sum;
        for (const QString& p : line.accessoryPrices())
            sum = sum + FOLDecimal::fromText(p);
        r.accessoryAmount = text(row, FOLMoneyText(sum), Qt::AlignRight);
        place(r.accessoryAmount, 337 - kShift, 10, 75, 17);
        connect(r.accessories, &QPushButton::clicked, this, [this, index] {
            if (onAccessories)
                onAccessories(index);
        });
    }
    // The link's top is 120 - 30 - 17 = 73, directly under the description, and the accessory link
    // follows at 93, so a row can show both.
    if (line.hasParentAlbum) {
        r.parentAlbum = new QPushButton(row);
        FOLMakeLinkButton(r.parentAlbum, localized("Parent Album"));
        place(r.parentAlbum, 40, 30, r.parentAlbum->width(), 17);
        connect(r.parentAlbum, &QPushButton::clicked, this, [this, index] {
            if (onParentAlbum)
                onParentAlbum(index);
        });
    }
    connect(r.plus, &QPushButton::clicked, this, [this, index] {
        if (onPlus)
            onPlus(index);
    });
    connect(r.minus, &QPushButton::clicked, this, [this, index] {
        if (onMinus)
            onMinus(index);
    });
    connect(r.remove, &QPushButton::clicked, this, [this, index] {
        if (onDelete)
            onDelete(index);
    });
    // Row is copied into the list, so this comes after all its pointers are set; a control made
    // later would be missing from rows().
    m_rows.push_back(r);
    return row;
}

// Takes ownership of the widget: the earlier one is deleted and the new one gets this view as
// parent through the layout. Do not pass the widget already in place, as it would be deleted
// before being added again. Null removes the buttons and disables check-out.
void FOLBasketView::setModeButtons(QWidget* buttons)
{
    delete m_modeButtons;
    m_modeButtons = buttons;
    if (buttons)
        m_modeHolder->addWidget(buttons);
    otlv7Ccheckout->setEnabled(!m_rows.empty() && m_modeButtons);
}

void FOLBasketView::setUpdating(bool updating)
{
    otlUpdatePrice->setHidden(!updating);
    // Disabling the container disables all the buttons in the rows at once.
    otlBasketTableView->setEnabled(!updating);
    // When updating ends, check-out comes back only if its usual conditions hold, not in every
    // case.
    otlv7Ccheckout->setEnabled(!updating && !m_rows.empty() && m_modeButtons);
    otlAddProduct->setEnabled(!updating);
    if (m_modeButtons)
        m_modeButtons->setEnabled(!updating);
}
