/*
 * Lays text items out in a grid of equal cells, filled column after column and scrolled sideways.
 * The list box keeps the items in three parallel lists, while the matrix keeps its own copy of
 * them as cells, together with the selection. updateMatrix carries the lists over into the cells,
 * so a change to the items shows after the next refresh. Mouse and key events travel from the
 * matrix to the list box's virtual handlers, which answer by setting the selection on the matrix;
 * a left click also posts the signal to the owner.
 */
#include "CFOLListBox.h"

#include "FOLKeyTable.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// One query shared by the list boxes. While it is empty, showsBigGallery answers false and the
// small panel's threshold holds.
CFOLListBox::GalleryTypeQuery g_galleryType;

// The small panel shows up to 6 items in all its rows, the big window up to 12; past
// that one row is left to the horizontal scroller.
constexpr int kSmallGalleryAllRows = 6;
constexpr int kBigGalleryAllRows = 12;

} // namespace

// --- the cell matrix ------------------------------------------------------------------------------

CSelectableMatrix::CSelectableMatrix(CFOLListBox* listBox) : QWidget(listBox), m_listBox(listBox)
{
    // Key events go to the widget with the focus, so the matrix must be able to take it for the
    // arrow keys to work.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// The new cells start transparent and the selection is dropped. A caller that wants to keep the
// selection reads its index first and sets it again afterwards, as adjustCellSizeForFrame does.
// The widget keeps its old size until sizeToCells.
void CSelectableMatrix::renewRows(int rows, int columns)
{
    m_rows = std::max(rows, 0);
    m_columns = std::max(columns, 0);
    m_cells = QList<Cell>(m_rows * m_columns);
    m_selectedRow = m_selectedColumn = -1;
    update();
}

void CSelectableMatrix::setCellSize(qreal width, qreal height)
{
    m_cellWidth = width;
    m_cellHeight = height;
}

void CSelectableMatrix::sizeToCells()
{
    // Cell sizes may be fractions, so the total is rounded up to keep the last column whole: 4
    // columns of 82.33 make 329.33, hence 330 pixels.
    resize(int(std::ceil(m_cellWidth * m_columns)), int(std::ceil(m_cellHeight * m_rows)));
    update();
}

bool CSelectableMatrix::getRowColumnForPoint(const QPoint& point, int* row, int* column) const
{
    // Besides avoiding a division by zero, this turns away negative coordinates. The casts below
    // cut towards zero, so a y of -5 with cells of 18 would otherwise land in row 0.
    if (m_cellWidth <= 0 || m_cellHeight <= 0 || point.x() < 0 || point.y() < 0)
        return false;
    const int c = int(point.x() / m_cellWidth);
    const int r = int(point.y() / m_cellHeight);
    if (c >= m_columns || r >= m_rows)
        return false;
    *row = r;
    *column = c;
    return true;
}

void CSelectableMatrix::selectCell(int row, int column)
{
    if (!isEnabled())
        return;
    // A position outside the grid clears both coordinates together, so selectedRow alone is enough
    // to tell whether a cell is selected. No signal is sent from here.
    const bool inside = row >= 0 && column >= 0 && row < m_rows && column < m_columns;
    m_selectedRow = inside ? row : -1;
    m_selectedColumn = inside ? column : -1;
    update();
}

// Works on the item's running index, column * rows + row, so up and down change it by 1, left and
// right by a whole column. With 3 rows and 7 items, Right from index 5 gives 8, which holds no
// item, so the selection stays on 5.
bool CSelectableMatrix::moveSelectionForKey(int qtKey, int count)
{
    const int macKey = FOLMacKeyCodeFromQtKey(qtKey);
    // One range test covers the four arrows, which relies on their codes lying together, with left
    // the lowest and up the highest.
    if (macKey < kFOLKeyLeftArrow || macKey > kFOLKeyUpArrow)
        return false;
    // In an empty grid an arrow still counts as handled. Leaving here also keeps a row count of
    // zero away from the division at the end.
    if (count <= 0 || m_rows <= 0)
        return true;
    int index = m_selectedRow < 0 ? -1 : m_selectedColumn * m_rows + m_selectedRow;
    // Without a selection, whichever arrow is pressed selects the first item.
    if (index < 0) {
        index = 0;
    } else {
        switch (macKey) {
        case kFOLKeyUpArrow: index = m_selectedRow > 0 ? index - 1 : index; break;
        case kFOLKeyDownArrow: index = m_selectedRow + 1 < m_rows ? index + 1 : index; break;
        case kFOLKeyLeftArrow: index = m_selectedColumn > 0 ? index - m_rows : index; break;
        case kFOLKeyRightArrow: index = m_selectedColumn + 1 < m_columns ? index + m_rows : index; break;
        default: break;
        }
        if (index >= count)  // beside or below the last item: stay
            index = m_selectedColumn * m_rows + m_selectedRow;
    }
    selectCell(index % m_rows, index / m_rows);
    return true;
}

void CSelectableMatrix::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor face(0xee, 0xee, 0xee);
    const QColor edge(0x9a, 0x9a, 0x9a);
    const QColor pushedIn(0xb4, 0xc4, 0xdc);
    for (int c = 0; c < m_columns; ++c) {
        for (int r = 0; r < m_rows; ++r) {
            const Cell& cell = cellAt(r, c);
            // The cells after the last item are left unpainted, so the background shows through.
            if (cell.transparent)
                continue;
            const QRectF rect(c * m_cellWidth, r * m_cellHeight, m_cellWidth, m_cellHeight);
            const bool selected = r == m_selectedRow && c == m_selectedColumn;
            p.fillRect(rect, selected ? pushedIn : face);
            p.setPen(edge);
            // A one-pixel outline reaches one pixel past the right and bottom of its rectangle;
            // the shorter rectangle keeps it inside the cell.
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            QColor text = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
            if (cell.unavailable)
                text = QColor(0x80, 0x80, 0x80);
            p.setPen(text);
            QFont font = p.font();
            // The painter carries its font over to the next cell, so italic must be switched off
            // again as well as on.
            font.setItalic(cell.unavailable);
            p.setFont(font);
            const QRectF textRect = rect.adjusted(4, 0, -4, 0);
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(cell.title, Qt::ElideRight, int(textRect.width())));
        }
    }
}

// The base handler is not called, because it would ignore the event and let it travel on to the
// list box's own mousePressEvent, which would handle the same click again.
void CSelectableMatrix::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    const QPoint point = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    if (FOLIsRightButtonPress(event->button())) {
        m_listBox->rightMouseDown(point, global);
    } else if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        m_listBox->mouseDown(point, event->modifiers(), global);
    }
}

void CSelectableMatrix::keyPressEvent(QKeyEvent* event)
{
    if (!isEnabled())
        return;
    // The event arrives accepted. keyDown ignores it when it has no use for the key, and Qt then
    // offers it to the parent.
    m_listBox->keyDown(event);
}

bool CSelectableMatrix::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int row = 0;
        int column = 0;
        QString tip;
        if (getRowColumnForPoint(help->pos(), &row, &column) && !cellAt(row, column).transparent)
            tip = cellAt(row, column).toolTip;
        // Hiding matters when the pointer moves from an item with a tip to an empty cell: the
        // earlier tip would otherwise stay up.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

// --- the list box ---------------------------------------------------------------------------------

CFOLListBox::CFOLListBox(QWidget* parent) : QScrollArea(parent), m_ListMatrix(new CSelectableMatrix(this))
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The number of rows is fitted to the height, so a longer list grows by columns and scrolls
    // sideways.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The matrix takes its size from its cells in sizeToCells; a resizable widget would be
    // stretched to the viewport instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(m_ListMatrix);
    adjustCellSizeForFrame(rect());
}

// Lists already filled are not laid out again here; they ask the query at their next updateMatrix.
void CFOLListBox::setGalleryTypeQuery(GalleryTypeQuery query)
{
    g_galleryType = std::move(query);
}

bool CFOLListBox::showsBigGallery() const
{
    return g_galleryType && g_galleryType() == 1;
}

void CFOLListBox::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    adjustCellSizeForFrame(rect());
}

// A frame wider than 160 is split into as many columns of at least 80 as fit, less one pixel for
// each cell: 250 gives 3 columns of 82.33. A narrower frame gets a single column of its width less
// one.
void CFOLListBox::adjustCellSizeForFrame(const QRect& frame)
{
    const qreal W = frame.width();
    const qreal w = W > 160 ? W / std::floor(W / 80) - 1 : W - 1;
    // A frame of width zero would give -1, so the cell width is held at 1 or more.
    m_ListMatrix->setCellSize(std::max<qreal>(w, 1), kCellHeight);
    m_ListMatrix->sizeToCells();
    // A list lower than one cell still shows one row of cells.
    backup = std::max(1, int(std::floor(frame.height() / kCellHeight)));
    m_iNumRows = backup;
    horizontalScrollBar()->setSingleStep(std::max(1, int(std::lround(w))));
    // With nothing selected this selects the last item, as the galleries expect.
    const int selected = selectedItemIndex();
    // The rebuild drops the selection and may change the number of rows, so the index read
    // beforehand is what survives. Index 5 is row 1 of column 1 with 4 rows, but row 2 of column 1
    // with 3.
    updateMatrix();
    setSelectedByIndex(selected);
}

// Rebuilds the cells from the item lists and leaves nothing selected. In the small panel, 7 items
// in a frame fitting 4 rows get 3 rows and 3 columns; item 6 sits at the top of the last column
// and the two cells below it stay empty.
void CFOLListBox::updateMatrix()
{
    const int n = count();
    const int allRowsUpTo = showsBigGallery() ? kBigGalleryAllRows : kSmallGalleryAllRows;
    // Past the threshold one row goes to the scroller, but the list never drops its last row.
    m_iNumRows = n <= allRowsUpTo ? backup : std::max(1, backup - 1);
    const int rows = m_iNumRows;
    // Division rounded up. The divisor is at least 1, and an empty list gives no columns.
    const int columns = (n + rows - 1) / rows;
    m_ListMatrix->renewRows(rows, columns);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            CSelectableMatrix::Cell& cell = m_ListMatrix->cellAt(r, c);
            const int index = r + rows * c;
            if (index < n) {
                cell.transparent = false;
                cell.title = m_ItemList[index];
                cell.toolTip = m_ToolTipList[index];
                cell.unavailable = m_UnavailableList[index];
            }
        }
    }
    m_ListMatrix->sizeToCells();
    if (columns > 2) {
        const qreal w = m_ListMatrix->cellWidth();
        // The range comes before the value because a scroll bar clamps its value to the range.
        // With 5 columns of 80 the value asked for is 400 - 240 = 160, which puts the third column
        // at the left edge; a viewport 241 wide ends the range at 159, and the value stops there.
        horizontalScrollBar()->setRange(0, std::max(0, m_ListMatrix->width() - viewport()->width()));
        horizontalScrollBar()->setValue(int(std::lround(m_ListMatrix->width() - 3 * w)));
    }
    viewport()->update();
}

// The three lists must grow and shrink together, since one index addresses the same item in them.
// Equal texts are accepted.
void CFOLListBox::addItem(const QString& text)
{
    m_ItemList.append(text);
    m_ToolTipList.append(QString());
    m_UnavailableList.append(false);
}

QString CFOLListBox::itemAtIndex(int index) const
{
    return index >= 0 && index < count() ? m_ItemList[index] : QString();
}

// Case is ignored, and of several equal texts the first is found.
int CFOLListBox::indexForItem(const QString& text) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_ItemList[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool CFOLListBox::removeItemAtIndex(int index)
{
    if (index < 0 || index >= count())
        return false;
    m_ItemList.removeAt(index);
    m_ToolTipList.removeAt(index);
    m_UnavailableList.removeAt(index);
    return true;
}

// The matrix keeps its old cells and selection until updateMatrix, so selectedItemIndex may still
// answer a row of the old list.
void CFOLListBox::removeAllItems()
{
    m_ItemList.clear();
    m_ToolTipList.clear();
    m_UnavailableList.clear();
}

// Counts with the matrix's own row number, the one its cells were laid out with;
// setSelectedByIndex does the reverse with the same number.
int CFOLListBox::selectedItemIndex() const
{
    const int row = m_ListMatrix->selectedRow();
    if (row < 0)
        return -1;
    return m_ListMatrix->selectedColumn() * m_ListMatrix->numberOfRows() + row;
}

QString CFOLListBox::selectedItemText() const
{
    return itemAtIndex(selectedItemIndex());
}

bool CFOLListBox::setSelectedByIndex(int index)
{
    if (count() == 0)
        return false;
    // An index outside the list, -1 included, means the last item. To select nothing, call
    // deselectAll.
    if (index < 0 || index >= count())
        index = count() - 1;
    const int rows = m_ListMatrix->numberOfRows();
    if (rows <= 0)
        return false;
    m_ListMatrix->selectCell(index % rows, index / rows);
    return true;
}

// An unknown text leaves the selection alone, unlike an index outside the list.
void CFOLListBox::setSelectedByText(const QString& text)
{
    const int index = indexForItem(text);
    if (index >= 0)
        setSelectedByIndex(index);
}

void CFOLListBox::deselectAll()
{
    m_ListMatrix->selectCell(-1, -1);
}

void CFOLListBox::setToolTip(const QString& toolTip, int index)
{
    if (index >= 0 && index < count())
        m_ToolTipList[index] = toolTip;
}

void CFOLListBox::setItemUnavailable(int index, bool unavailable)
{
    if (index >= 0 && index < count())
        m_UnavailableList[index] = unavailable;
}

bool CFOLListBox::isItemUnavailable(int index) const
{
    return index >= 0 && index < count() && m_UnavailableList[index];
}

// Empty cells after the last item give -1 too: with 3 rows and 7 items, row 1 of column 2 would be
// index 7.
int CFOLListBox::itemFromPoint(const QPoint& matrixPoint) const
{
    int row = 0;
    int column = 0;
    if (!m_ListMatrix->getRowColumnForPoint(matrixPoint, &row, &column))
        return -1;
    const int index = m_iNumRows * column + row;
    return index < count() ? index : -1;
}

void CFOLListBox::mouseDown(const QPoint& matrixPoint, Qt::KeyboardModifiers modifiers, const QPoint& globalPoint)
{
    // A Control-click is a right click.
    if (modifiers & FOLQtModifiersFromMacFlags(kFOLControlKeyMask)) {
        rightMouseDown(matrixPoint, globalPoint);
        return;
    }
    // A click that hits no item arrives as -1 and so selects the last one. The signal follows even
    // when the selection is unchanged.
    setSelectedByIndex(itemFromPoint(matrixPoint));
    postSelectionChange();
}

// Does nothing in the plain list; a subclass with a context menu overrides it.
void CFOLListBox::rightMouseDown(const QPoint&, const QPoint&) {}

// Moves the selection without posting the signal; a subclass whose owner must hear of it posts it
// itself.
void CFOLListBox::keyDown(QKeyEvent* event)
{
    if (!m_ListMatrix->moveSelectionForKey(event->key(), count()))
        event->ignore();
}

void CFOLListBox::mousePressEvent(QMouseEvent* event)
{
    // A click on the list beside the cells counts as a click on the matrix.
    if (!m_ListMatrix->isEnabled())
        return;
    // The position arrives in viewport coordinates. Mapping it adds the scrolled distance, so x 10
    // in a list scrolled by 160 becomes 170 in the matrix.
    const QPoint inMatrix = m_ListMatrix->mapFrom(viewport(), event->position().toPoint());
    const QPoint global = event->globalPosition().toPoint();
    if (FOLIsRightButtonPress(event->button()))
        rightMouseDown(inMatrix, global);
    else if (event->button() == Qt::LeftButton)
        mouseDown(inMatrix, event->modifiers(), global);
}
