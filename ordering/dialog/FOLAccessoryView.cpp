/*
 * Lets the user pick at most one accessory per category for a basket line. open() copies the
 * stored choices into a map keyed by category description and shows the first category.
 * showCategory() fills the picture list and may add a free accessory as the choice, while a click
 * reaches onSelectedAccClk(), which toggles the map entry. Both then rebuild the table through
 * reloadTable(), whose rows come from choices(). OK and Cancel only call the owner's callbacks, so
 * the owner has to fetch choices() and changed() itself.
 */
#include "FOLAccessoryView.h"

#include "FOLBasketProduct.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLOrderPrices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString localized(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

} // namespace

FOLAccessoryView::FOLAccessoryView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FOLAccessoryView"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(localized("IDS_STR_TITLE_ACCCESORY"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* row = new QHBoxLayout;
    auto* categories = new QVBoxLayout;
    categories->addWidget(new QLabel(localized("IDS_STR_ACCCESORY_CATEGORY"), this));
    otlAccessoriesCatView = new QVBoxLayout;
    categories->addLayout(otlAccessoriesCatView);
    categories->addStretch(1);
    row->addLayout(categories);
    m_ctrl1 = new QListWidget(this);
    m_ctrl1->setObjectName(QStringLiteral("m_ctrl1"));
    m_ctrl1->setViewMode(QListView::IconMode);
    m_ctrl1->setIconSize(QSize(100, 100));
    m_ctrl1->setGridSize(QSize(130, 140));
    m_ctrl1->setMovement(QListView::Static);
    m_ctrl1->setResizeMode(QListView::Adjust);
    m_ctrl1->setWordWrap(true);
    // The chosen accessory is marked by bold type and a background set on the item, so Qt's own
    // selection is off; clicks still arrive through itemClicked.
    m_ctrl1->setSelectionMode(QAbstractItemView::NoSelection);
    row->addWidget(m_ctrl1, 1);
    layout->addLayout(row, 1);

    layout->addWidget(new QLabel(localized("IDS_STR_SELECTED_ACCCESORY"), this));
    m_pAccessoriesTable = new QTableWidget(0, 4, this);
    m_pAccessoriesTable->setHorizontalHeaderLabels(
        {localized("IDS_STR_TITLE_ACCCESORY"), localized("IDS_STR_PRICE"), localized("IDS_STR_QTY"), localized("IDS_STR_AMOUNT")});
    m_pAccessoriesTable->verticalHeader()->setVisible(false);
    m_pAccessoriesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pAccessoriesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The call above sets every column, so this exception for the name column has to come after
    // it.
    m_pAccessoriesTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pAccessoriesTable->setMaximumHeight(130);
    layout->addWidget(m_pAccessoriesTable);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    otlCancel = new QPushButton(localized("Cancel"), this);
    otlOk = new QPushButton(localized("OK"), this);
    otlOk->setDefault(true);
    buttons->addWidget(otlCancel);
    buttons->addWidget(otlOk);
    layout->addLayout(buttons);
    connect(m_ctrl1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { onSelectedAccClk(m_ctrl1->row(item)); });
    // The callbacks are tested at the click, not here, so the owner may set them after
    // construction.
    connect(otlOk, &QPushButton::clicked, this, [this] {
        if (onOk)
            onOk();
    });
    connect(otlCancel, &QPushButton::clicked, this, [this] {
        if (onCancel)
            onCancel();
    });
}

void FOLAccessoryView::open(std::vector<std::shared_ptr<CAccessoriesCategory>> categories, const QString& imageFolder,
                            const QString& currency, int pageCount, const std::vector<FOLBasketAccessory>& stored)
{
    m_categories = std::move(categories);
    m_imageFolder = imageFolder;
    m_currency = currency;
    m_pageCount = pageCount;
    m_changed = false;
    m_chosen.clear();
    // Should two stored entries share a category, the later one wins, which keeps the rule of one
    // choice per category.
    for (const FOLBasketAccessory& a : stored)
        m_chosen[a.category()] = a;
    // Deleting a button also takes it out of its layout and drops its connection, so no handler
    // with an index into the earlier categories survives.
    for (QPushButton* b : categoryButtons)
        delete b;
    categoryButtons.clear();
    for (size_t i = 0; i < m_categories.size(); ++i) {
        auto* button = new QPushButton(m_categories[i]->getAccCatdescription(), this);
        button->setCheckable(true);
        // Auto-exclusive buttons under one parent uncheck each other, so showCategory() only has
        // to check the new one.
        button->setAutoExclusive(true);
        otlAccessoriesCatView->addWidget(button);
        categoryButtons.push_back(button);
        // The captured index stays valid because the buttons are rebuilt together with
        // m_categories on each open().
        connect(button, &QPushButton::clicked, this, [this, i] { showCategory(int(i)); });
    }
    // With -1 onSelectedAccClk() ignores clicks, which is the state that remains when the line has
    // no categories.
    m_shown = -1;
    m_ctrl1->clear();
    // This can already record a free accessory and set m_changed before the user has clicked.
    // Other categories get theirs only once they are shown.
    if (!m_categories.empty())
        showCategory(0);
    // Needed for an empty category list, where showCategory() does not run but stored choices must
    // still appear in the table.
    reloadTable();
}

void FOLAccessoryView::showCategory(int c)
{
    if (c < 0 || c >= int(m_categories.size()))
        return;
    m_shown = c;
    categoryButtons[size_t(c)]->setChecked(true);
    const CAccessoriesCategory& category = *m_categories[size_t(c)];
    const QString description = category.getAccCatdescription();
    // Looked up before the default is added below; inserting into a std::map leaves this iterator
    // valid, and it goes on telling whether a choice existed on entry.
    const auto stored = m_chosen.find(description);
    m_ctrl1->clear();
    int preselected = -1;
    const auto& accessories = category.getAccCatListofAccessories();
    for (size_t j = 0; j < accessories.size(); ++j) {
        const CAccessories& a = *accessories[j];
        const QPixmap picture(m_imageFolder + QLatin1Char('/') + a.getAccImage());
        auto* item = new QListWidgetItem(a.getAccDescription() + "\n" + m_currency + FOLMoneyText(a.getAccPrice()), m_ctrl1);
        if (!picture.isNull())
            item->setIcon(QIcon(picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        item->setToolTip(a.getAccTooltip());
        // With a stored choice the row is found by accessory index, compared as text; without one,
        // by a price of zero. The last match wins: prices 2.50, 0 and 0 preselect row 2. A stored
        // id that is not in the list marks no row, but the choice itself stays in the map.
        if (stored != m_chosen.end() ? stored->second.accId == QString::number(a.getAccIndex())
                                     : a.getAccPrice() == FOLDecimal())
            preselected = int(j);
    }
    // A category without a choice starts with its free accessory, as a choice.
    if (stored == m_chosen.end() && preselected >= 0) {
        m_chosen[description] = FOLChosenAccessory(description, *accessories[size_t(preselected)], m_currency, m_pageCount);
        m_changed = true;
    }
    // A preselected value of -1 matches no row, so all items get the plain look.
    for (int j = 0; j < m_ctrl1->count(); ++j) {
        QFont font = m_ctrl1->item(j)->font();
        font.setBold(j == preselected);
        m_ctrl1->item(j)->setFont(font);
        m_ctrl1->item(j)->setBackground(j == preselected ? QColor::fromRgbF(0.22f, 0.46f, 0.84f, 0.35f) : QColor(Qt::transparent));
    }
    reloadTable();
}

// Toggles the accessory at row j. The list was filled in the order of the category's accessories,
// so a list row is also an index into them; keep both in the same order. Clicking another
// accessory replaces the entry under the same description, which removes the former choice without
// a separate step.
void FOLAccessoryView::onSelectedAccClk(int j)
{
    if (m_shown < 0)
        return;
    const CAccessoriesCategory& category = *m_categories[size_t(m_shown)];
    const auto& accessories = category.getAccCatListofAccessories();
    if (j < 0 || j >= int(accessories.size()))
        return;
    const QString description = category.getAccCatdescription();
    const CAccessories& a = *accessories[size_t(j)];
    const auto stored = m_chosen.find(description);
    m_changed = true;
    if (stored != m_chosen.end() && stored->second.accId == QString::number(a.getAccIndex()))
        m_chosen.erase(stored);  // chosen again: no accessory of this category
    else
        m_chosen[description] = FOLChosenAccessory(description, a, m_currency, m_pageCount);
    // Looked up afresh, since the erase above invalidates the iterator. The count test keeps
    // operator[] from adding a blank entry for a choice just removed.
    const QString chosenId = m_chosen.count(description) ? m_chosen[description].accId : QString();
    for (int k = 0; k < m_ctrl1->count(); ++k) {
        const bool on = QString::number(accessories[size_t(k)]->getAccIndex()) == chosenId;
        QFont font = m_ctrl1->item(k)->font();
        font.setBold(on);
        m_ctrl1->item(k)->setFont(font);
        m_ctrl1->item(k)->setBackground(on ? QColor::fromRgbF(0.22f, 0.46f, 0.84f, 0.35f) : QColor(Qt::transparent));
    }
    reloadTable();
}

// Works in two passes: the catalogue's categories in their own order, then the leftovers in the
// map's key order. With categories Box and Bag and choices for Bag and Card, the result is Bag,
// Card.
std::vector<FOLBasketAccessory> FOLAccessoryView::choices() const
{
    std::vector<FOLBasketAccessory> out;
    for (const auto& category : m_categories)
        if (auto c = m_chosen.find(category->getAccCatdescription()); c != m_chosen.end())
            out.push_back(c->second);
    // Choices of categories the catalogue no longer lists are kept.
    for (const auto& entry : m_chosen) {
        const QString& description = entry.first;
        const bool listed = std::any_of(m_categories.begin(), m_categories.end(),
                                        [&](const auto& c) { return c->getAccCatdescription() == description; });
        if (!listed)
            out.push_back(entry.second);
    }
    return out;
}

// Rebuilds the table from choices(), so its rows have the same order as the result the owner gets.
void FOLAccessoryView::reloadTable()
{
    const std::vector<FOLBasketAccessory> rows = choices();
    // The row count is set first because setItem() needs an existing row.
    m_pAccessoriesTable->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const FOLBasketAccessory& a = rows[size_t(r)];
        // The order must match the header labels set in the constructor.
        const QString cells[] = {a.name, a.price, a.qty, a.amount};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            m_pAccessoriesTable->setItem(r, c, item);
        }
    }
}
