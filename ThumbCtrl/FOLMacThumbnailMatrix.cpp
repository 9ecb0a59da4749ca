/*
 * Shows the items of a FOLThumbListCtrl as a grid of cells and turns mouse, key and drag events
 * into selection changes and signals. Cells are numbered row by row, and that index addresses both
 * the flag vectors kept here and the control's items, so the grid can have more cells than there
 * are items. A left press mainly records its position; the release changes the selection, while a
 * long enough move starts a drag that dropEvent can finish. m_bUseSelection picks between two ways
 * of selecting. Deselection is announced from the current flags, so that call has to come before
 * they are cleared.
 */
#include "FOLMacThumbnailMatrix.h"

#include "FOLCoverDrag.h"
#include "FOLKeyTable.h"
#include "FOLThumbListCtrl.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

FOLMacThumbnailMatrix::DragRunner& dragRunner()
{
    // One runner is shared by all matrices. While it tests false, startDrag runs QDrag::exec
    // itself.
    static FOLMacThumbnailMatrix::DragRunner runner;
    return runner;
}

// Set by startDrag while the drag runs and null otherwise, so dragSource() also tells whether a
// drag is under way.
FOLMacThumbnailMatrix* g_dragSource = nullptr;

void greyOut(QImage& image)
{
    // The loop below reads the scan lines as 32-bit QRgb values, so a picture in another format
    // has to be converted first.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The grey of a premultiplied pixel is itself premultiplied by the same alpha.
            const int grey = qGray(line[x]);
            // Alpha is kept. A premultiplied pixel of 100, 50, 0 with alpha 128 becomes 59, 59, 59
            // with alpha 128, since qGray computes (100*11 + 50*16 + 0*5) / 32.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
}

} // namespace

FOLMacThumbnailMatrix::FOLMacThumbnailMatrix(FOLThumbListCtrl* control, QWidget* parent)
    : QWidget(parent), m_control(control)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive just while a button is held, which is all that
    // mouseMoveEvent needs to detect a drag.
    setMouseTracking(false);
}

void FOLMacThumbnailMatrix::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

FOLMacThumbnailMatrix* FOLMacThumbnailMatrix::dragSource()
{
    return g_dragSource;
}

int FOLMacThumbnailMatrix::itemCount() const
{
    return m_control ? m_control->itemCount() : 0;
}

// ---------------------------------------------------------------------------------------
// cells

QRect FOLMacThumbnailMatrix::cellFrame(int row, int col) const
{
    // Neighbouring cells are 4 pixels apart. With cells of 100 by 80, row 2 and column 1 start at
    // x = 104 and y = 168. getRow and sizeToCells use the same gap and must change together with
    // it.
    return QRect(col * (m_cellSize.width() + 4), row * (m_cellSize.height() + 4), m_cellSize.width(),
                 m_cellSize.height());
}

QRect FOLMacThumbnailMatrix::cellFrame(int index) const
{
    // The test keeps a grid without columns from dividing by zero; the caller gets an empty
    // rectangle.
    return m_cols > 0 ? cellFrame(index / m_cols, index % m_cols) : QRect();
}

// Inverse of cellFrame: finds the cell under a point. On failure row and col keep their old
// values, so callers must test the result before using them.
bool FOLMacThumbnailMatrix::getRow(int& row, int& col, const QPoint& point) const
{
    // Integer division rounds towards zero, so a point at -1 would otherwise count as column or
    // row 0.
    if (point.x() < 0 || point.y() < 0)
        return false;
    const int stepX = m_cellSize.width() + 4, stepY = m_cellSize.height() + 4;
    const int c = point.x() / stepX, r = point.y() / stepY;
    // The remainder tests reject the gaps. With cells 100 wide, x = 102 gives column 0 with
    // remainder 102 and hits nothing, while x = 104 is the first pixel of column 1.
    if (c >= m_cols || r >= m_rows || point.x() - c * stepX >= m_cellSize.width() ||
        point.y() - r * stepY >= m_cellSize.height())
        return false;
    row = r;
    col = c;
    return true;
}

// Resizes the grid and keeps the flags of the cells that remain. Flags follow the index, not the
// position: going from 4 to 3 columns moves a selection on index 3 from the end of row 0 to the
// start of row 1. New cells begin enabled, unselected and without a tooltip.
void FOLMacThumbnailMatrix::renewRows(int rows, int cols)
{
    m_rows = std::max(0, rows);
    // At least one column is kept because the index arithmetic elsewhere divides by m_cols.
    m_cols = std::max(1, cols);
    const size_t n = size_t(m_rows) * size_t(m_cols);
    m_enabled.resize(n, 1);
    m_selected.resize(n, 0);
    m_toolTips.resize(n, 0);
}

void FOLMacThumbnailMatrix::sizeToCells()
{
    // There is one gap fewer than there are columns: 3 columns of 100 take 308 pixels. The max
    // keeps an empty grid from getting a negative gap.
    const int w = m_cols * m_cellSize.width() + std::max(0, m_cols - 1) * 4;
    const int h = m_rows * m_cellSize.height() + std::max(0, m_rows - 1) * 4;
    resize(w, h + 4);
    update();
}

// Resets to a single enabled, unselected cell rather than to nothing, so that dividing by m_cols
// stays valid. assign drops the old flags, which resize in renewRows would keep.
void FOLMacThumbnailMatrix::clearThumbnailMatrix()
{
    m_enabled.assign(1, 1);
    m_selected.assign(1, 0);
    m_toolTips.assign(1, 0);
    m_rows = m_cols = 1;
    sizeToCells();
}

bool FOLMacThumbnailMatrix::isCellEnabled(int index) const
{
    return index >= 0 && size_t(index) < m_enabled.size() && m_enabled[size_t(index)];
}

void FOLMacThumbnailMatrix::setCellEnabled(int index, bool enabled)
{
    if (index >= 0 && size_t(index) < m_enabled.size())
        m_enabled[size_t(index)] = enabled;
}

void FOLMacThumbnailMatrix::setAllCellsEnabled(bool enabled)
{
    std::fill(m_enabled.begin(), m_enabled.end(), char(enabled));
}

// Turning the grid off greys the painting, stops key handling and drags, and makes clicks report
// index -1 instead of changing the selection.
void FOLMacThumbnailMatrix::setGridEnabled(bool enabled)
{
    m_gridEnabled = enabled;
    update();
}

void FOLMacThumbnailMatrix::setCellToolTip(int index)
{
    if (index >= 0 && size_t(index) < m_toolTips.size())
        m_toolTips[size_t(index)] = 1;
}

// Just a flag is stored per cell; the text is fetched from the control when asked for, so it
// follows the item now at that index.
QString FOLMacThumbnailMatrix::cellToolTip(int index) const
{
    const bool set = index >= 0 && size_t(index) < m_toolTips.size() && m_toolTips[size_t(index)];
    return set && m_control ? m_control->toolTipText(index) : QString();
}

// ---------------------------------------------------------------------------------------
// selection

bool FOLMacThumbnailMatrix::isCellSelected(int index) const
{
    return index >= 0 && size_t(index) < m_selected.size() && m_selected[size_t(index)];
}

std::vector<int> FOLMacThumbnailMatrix::selectedCells() const
{
    std::vector<int> cells;
    for (size_t i = 0; i < m_selected.size(); ++i)
        if (m_selected[i])
            cells.push_back(int(i));
    return cells;
}

// Replaces the whole selection. A position outside the grid leaves nothing selected. Neither the
// enabled flag nor any signal is involved; announcing the change is up to the caller.
void FOLMacThumbnailMatrix::selectCellAtRow(int row, int col)
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
    if (row >= 0 && col >= 0 && row < m_rows && col < m_cols)
        m_selected[size_t(getIndexForRow(row, col))] = 1;
    update();
}

void FOLMacThumbnailMatrix::setSelectionFrom(int from, int to, int anchor, bool highlight)
{
    // from and to may come in either order, and cells outside the range keep their state. A range
    // from 5 to 2 covers 2, 3, 4 and 5.
    const int lo = std::max(0, std::min(from, to)), hi = std::max(from, to);
    for (int i = lo; i <= hi && size_t(i) < m_selected.size(); ++i)
        m_selected[size_t(i)] = highlight;
    update();
}

void FOLMacThumbnailMatrix::deselectAllCells()
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
    update();
}

void FOLMacThumbnailMatrix::selectAll()
{
    // Copying the enabled flags selects the enabled cells and at the same time clears disabled
    // ones that were selected.
    for (size_t i = 0; i < m_selected.size(); ++i)
        m_selected[i] = m_enabled[i];
    update();
}

// Changes one cell and leaves the others alone, unlike selectCellAtRow. Clearing works on a
// disabled cell too; setting does not.
void FOLMacThumbnailMatrix::highlightCell(bool flag, int row, int col)
{
    if (row < 0 || col < 0 || row >= m_rows || col >= m_cols)
        return;
    const int i = getIndexForRow(row, col);
    update(cellFrame(row, col));
    // The cells left over at the end of the last row are never highlighted.
    if (flag && !m_enabled[size_t(i)])
        return;
    m_selected[size_t(i)] = flag;
}

// Looks for the largest row and the largest column separately, so the result can be a cell that is
// not itself selected. With 4 columns and cells 2 and 5 selected it gives row 1, column 2, which
// is index 6. With no selection both values are -1.
bool FOLMacThumbnailMatrix::getHighlightedRow(int& row, int& col) const
{
    row = col = -1;
    for (int i : selectedCells()) {
        row = std::max(row, i / m_cols);
        col = std::max(col, i % m_cols);
    }
    return row >= 0;
}

// Highlights the rectangle spanned by two cells, not the run of indices between them, and adds it
// to what is already highlighted. With 4 columns, 1 and 6 give cells 1, 2, 5 and 6. Both indices
// must be zero or more.
void FOLMacThumbnailMatrix::setHighlightFrom(int a, int b)
{
    const int r0 = std::min(a / m_cols, b / m_cols), r1 = std::max(a / m_cols, b / m_cols);
    const int c0 = std::min(a % m_cols, b % m_cols), c1 = std::max(a % m_cols, b % m_cols);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            highlightCell(true, r, c);
}

void FOLMacThumbnailMatrix::notifyForSelectedItems()
{
    // selectedCells returns a copy, so a slot that changes the selection does not disturb this
    // loop.
    for (int i : selectedCells())
        handleSelectionChange(i, 1);
}

// Reports the cells whose flags are still set as deselected, without clearing them. Called after
// the clearing, it would report nothing.
void FOLMacThumbnailMatrix::notifyForDeselectedItems()
{
    for (int i : selectedCells())
        handleSelectionChange(i, 0);
}

void FOLMacThumbnailMatrix::scrollCellToVisibleAtRow(int row, int col)
{
    if (m_control) {
        const QRect f = cellFrame(row, col);
        // ensureVisible takes a centre and margins around it; half the cell size plus 2 pixels
        // brings the whole cell into view with a little space.
        m_control->ensureVisible(f.center().x(), f.center().y(), f.width() / 2 + 2, f.height() / 2 + 2);
    }
}

// ---------------------------------------------------------------------------------------
// signals

bool FOLMacThumbnailMatrix::itemPath(int index, QString& path, bool& refused) const
{
    refused = false;
    if (index < 0 || index >= itemCount())
        return false;
    // m_control needs no test here, because without a control itemCount() is 0 and the range check
    // has already returned.
    path = QString::fromStdString(m_control->item(index)->szPath);
    refused = !m_control->isAllowed(path);
    return true;
}

void FOLMacThumbnailMatrix::handleClick(int index)
{
    if (!m_control)
        return;
    QString path;
    bool refused = false;
    if (!itemPath(index, path, refused))
        emit ThumbClickedNotification(-1, QString(), 0);
    else if (!refused)
        emit ThumbClickedNotification(index, path, 0);
}

// Unlike a single click, a double click on a cell without an item is not reported at all.
void FOLMacThumbnailMatrix::handleDblClick(int index)
{
    QString path;
    bool refused = false;
    if (m_control && itemPath(index, path, refused) && !refused)
        emit ThumbDoubleClickedNotification(index, path);
}

void FOLMacThumbnailMatrix::handleRightClick(int index)
{
    if (!m_control)
        return;
    QString path;
    bool refused = false;
    if (!itemPath(index, path, refused))
        emit ThumbRightClickedNotification(-1, QString());
    else if (!refused)
        emit ThumbRightClickedNotification(index, path);
}

void FOLMacThumbnailMatrix::handleSelectionChange(int index, int state)
{
    if (!m_control)
        return;
    QString path;
    bool refused = false;
    if (!itemPath(index, path, refused))
        emit ThumbSelectionChangedNotification(-1, QString(), state);
    else if (!refused)
        emit ThumbSelectionChangedNotification(index, path, state);
}

void FOLMacThumbnailMatrix::handleKeyDown(unsigned short keyCode, unsigned long modifierFlags)
{
    emit ThumbKeyDownNotification(keyCode, modifierFlags);
}

bool FOLMacThumbnailMatrix::isDraggingAllowed(int index) const
{
    return m_control && FOLThumbDraggingAllowed(m_control->isStoryBoard(), m_control->getAlbDict(), index);
}

// Forgets the last hovered cell, so that a drag entering again announces its first cell even if it
// is the same one as before.
void FOLMacThumbnailMatrix::clearDragDestinationMembers()
{
    m_PrevSelIndex = -1;
    m_PrevPoint = QPoint(0, 0);
}

// ---------------------------------------------------------------------------------------
// drawing

void FOLMacThumbnailMatrix::paintEvent(QPaintEvent* event)
{
    if (!m_control)
        return;
    const QRect area = event->rect();
    // Only the rows the area crosses: a list of ten thousand items repaints a few.
    const int stepY = m_cellSize.height() + 4;
    // With a row step of 84, an area from y = 100 to y = 250 draws rows 1 and 2. The max guards
    // the division against a step of zero.
    const int firstRow = std::max(0, area.top() / std::max(1, stepY));
    const int lastRow = std::min(m_rows - 1, area.bottom() / std::max(1, stepY));
    const auto drawCells = [&](QPainter& painter) {
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = 0; c < m_cols; ++c) {
                const QRect frame = cellFrame(r, c);
                if (frame.intersects(area))
                    m_control->onDrawCell(painter, frame, getIndexForRow(r, c));
            }
        }
    };
    QPainter painter(this);
    if (m_gridEnabled && isEnabled()) {
        drawCells(painter);
        return;
    }
    // A list that takes no click looks it, as a disabled button does: its cells (pictures,
    // borders, selection and captions alike) in grey, faded into the background.
    const qreal ratio = devicePixelRatioF();
    // The layer is sized in device pixels to stay sharp: at a ratio of 2, an area of 200 by 100
    // gets 400 by 200 pixels.
    QImage layer((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter cells(&layer);
        // Cell frames are in widget coordinates but the layer begins at the area's corner, so the
        // painter is shifted by that corner.
        cells.translate(-area.topLeft());
        drawCells(cells);
    }
    // The inner scope has ended the painter on the layer by now, so the pixels can be changed
    // directly.
    greyOut(layer);
    painter.setOpacity(0.4);
    painter.drawImage(area.topLeft(), layer);
}


bool FOLMacThumbnailMatrix::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int r = 0, c = 0;
        const QString text = getRow(r, c, help->pos()) ? cellToolTip(getIndexForRow(r, c)) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Returning true ends the event here, also when there was no text and an older tip was
        // hidden.
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------
// mouse

bool FOLMacThumbnailMatrix::ignoresClicks() const
{
    return m_control && m_control->isExportWindow();
}

void FOLMacThumbnailMatrix::popUpMenu(const QPoint& globalPos)
{
    // popup returns at once, so callers must have updated the selection before calling this.
    if (m_control && m_control->contextMenu())
        m_control->contextMenu()->popup(globalPos);
}

// Selects one cell in the way m_bUseSelection asks for. The highlight way leaves a disabled cell
// unselected; the other does not look at the enabled flag. Announcing the change is up to the
// caller.
void FOLMacThumbnailMatrix::makeSoleSelection(int row, int col)
{
    if (m_bUseSelection) {
        selectCellAtRow(row, col);
    } else {
        deselectAllCells();
        highlightCell(true, row, col);
    }
}

void FOLMacThumbnailMatrix::mousePressEvent(QMouseEvent* event)
{
    // A new press starts afresh, so a mark left by an earlier drag or menu cannot swallow this
    // press's release.
    m_releaseTaken = false;
    if (event->button() != Qt::LeftButton || ignoresClicks())
        return;
    const unsigned long flags = FOLMacFlagsFromQtModifiers(event->modifiers());
    const QPoint point = event->position().toPoint();
    if (!m_gridEnabled) {
        emit ThumbRightClickedNotification(-1, QString());
        if (flags & kFOLControlKeyMask)
            popUpMenu(event->globalPosition().toPoint());
        return;
    }
    // Remembered for mouseMoveEvent, which measures the distance from here, and for mouseDragged
    // and startDrag, which drag the pressed cell and not the one the pointer has reached.
    m_hasDown = true;
    m_downPoint = point;
    m_clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
    int r = 0, c = 0;
    if (!getRow(r, c, point)) {
        // A press beside the cells clears the selection, except with Command or Shift, which
        // extend an existing one.
        if (!(flags & (kFOLCommandKeyMask | kFOLShiftKeyMask))) {
            notifyForDeselectedItems();
            deselectAllCells();
        }
        return;
    }
    // A Control click is handled on the press, as the menu opens now. m_releaseTaken then keeps
    // the following release from running mouseUp a second time.
    if ((flags & kFOLControlKeyMask) && m_control && m_control->contextMenu()) {
        mouseUp(point, flags, 1);
        m_releaseTaken = true;
        popUpMenu(event->globalPosition().toPoint());
    }
}

void FOLMacThumbnailMatrix::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so it has to do the work of a press; the
    // event type makes the click count 2.
    mousePressEvent(event);
}

void FOLMacThumbnailMatrix::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        rightMouseUp(event->position().toPoint(), event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || ignoresClicks() || !m_gridEnabled)
        return;
    if (m_releaseTaken) {
        m_releaseTaken = false;
        return;
    }
    mouseUp(event->position().toPoint(), FOLMacFlagsFromQtModifiers(event->modifiers()), m_clickCount);
}

// Applies a finished click to the selection. Control acts as a right click and returns early,
// Command toggles the cell, Shift extends from the current selection, and a plain click selects
// the cell alone. Selection signals go out before the click signal, and a double click sends both
// the click and the double click.
void FOLMacThumbnailMatrix::mouseUp(const QPoint& point, unsigned long flags, int clickCount)
{
    // Taken before anything changes, because the branches below need to know what was selected
    // when the click came.
    const std::vector<int> before = selectedCells();
    int r = 0, c = 0;
    if (!getRow(r, c, point))
        return;
    const int i = getIndexForRow(r, c);
    const bool wasSelected = std::find(before.begin(), before.end(), i) != before.end();
    if (flags & kFOLControlKeyMask) {
        handleRightClick(i);
        if (wasSelected)
            return;
        handleSelectionChange(i, 1);
        // Runs before makeSoleSelection, which clears the flags it reads. The new cell is not yet
        // flagged, so it is not reported as deselected.
        notifyForDeselectedItems();
        makeSoleSelection(r, c);
        return;
    }
    int ar = -1, ac = -1;
    bool anySelected = false;
    if (m_bUseSelection) {
        anySelected = !before.empty();
        if (anySelected) {
            ar = before.front() / m_cols;
            ac = before.front() % m_cols;
        }
    } else {
        anySelected = getHighlightedRow(ar, ac);
    }
    // The cell from which Shift extends: the first selected one in one mode, the corner from
    // getHighlightedRow in the other, -1 if nothing was selected.
    const int a = anySelected ? ar * m_cols + ac : -1;
    const bool tick = m_control && (m_control->getStyle() & THS_TICKMARK);

    if (flags & kFOLCommandKeyMask) {
        if (wasSelected) {
            if (m_bUseSelection)
                m_control->deSelectSingleItem(i);
            else
                highlightCell(false, r, c);
            handleSelectionChange(i, 0);
        } else {
            if (m_bUseSelection)
                setSelectionFrom(i, i, i, true);
            else
                highlightCell(true, r, c);
            handleSelectionChange(i, 1);
        }
    } else if (flags & kFOLShiftKeyMask) {
        if (m_bUseSelection) {
            if (a < 0) {
                setSelectionFrom(i, i, a, true);
                handleSelectionChange(i, 1);
            } else {
                setSelectionFrom(a, i, a, true);
                for (int k = a; k <= i; ++k)
                    handleSelectionChange(k, 1);
            }
        } else if (anySelected) {
            setHighlightFrom(a, i);
            notifyForSelectedItems();
        } else {
            highlightCell(true, r, c);
            handleSelectionChange(i, 1);
        }
    } else if (!bDragSupported) {
        // The press began a drag on a list without drags: the selection stays.
        bDragSupported = true;
    } else {
        // This includes the clicked cell if it was selected, so clicking a selected cell can
        // report state 0 and then state 1.
        notifyForDeselectedItems();
        if (m_bUseSelection) {
            if (tick && a == i) {
                if (isCellSelected(i)) {
                    m_control->deSelectSingleItem(i);
                    handleSelectionChange(i, 0);
                } else {
                    setSelectionFrom(i, i, a, true);
                    handleSelectionChange(i, 1);
                }
            } else {
                selectCellAtRow(r, c);
                handleSelectionChange(i, 1);
            }
        } else if (tick && a == i && isCellSelected(i)) {
            highlightCell(false, r, c);
            handleSelectionChange(i, 0);
        } else {
            if (!(tick && a == i))
                deselectAllCells();
            highlightCell(true, r, c);
            handleSelectionChange(i, 1);
        }
    }
    handleClick(i);
    if (clickCount >= 2)
        handleDblClick(i);
}

void FOLMacThumbnailMatrix::rightMouseUp(const QPoint& point, const QPoint& globalPos)
{
    if (!m_gridEnabled) {
        emit ThumbRightClickedNotification(-1, QString());
        popUpMenu(globalPos);
        return;
    }
    int r = 0, c = 0;
    if (!getRow(r, c, point))
        return;
    const int i = getIndexForRow(r, c);
    // The right click is reported first, then the selection is adjusted, and the menu opens last.
    // A cell that is already selected keeps the whole selection, so the menu can act on several
    // cells.
    handleRightClick(i);
    if (!isCellSelected(i)) {
        handleSelectionChange(i, 1);
        notifyForDeselectedItems();
        makeSoleSelection(r, c);
    }
    popUpMenu(globalPos);
}

void FOLMacThumbnailMatrix::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_hasDown)
        return;
    // Small movements during a click stay below the platform's drag distance and do not become a
    // drag.
    if ((event->position().toPoint() - m_downPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    mouseDragged(FOLMacFlagsFromQtModifiers(event->modifiers()));
}

// Tries to drag the pressed cell. The early returns leave m_hasDown set, so a later move tries
// again, for example once Shift is let go; after startDrag has been called it is cleared, which
// allows one attempt per press.
void FOLMacThumbnailMatrix::mouseDragged(unsigned long flags)
{
    if (!m_gridEnabled || (flags & kFOLShiftKeyMask))
        return;
    // Noted before the drag starts, because dropEvent passes it to swapItems when the drop lands
    // on this list.
    bCommandKeyPressed = flags & kFOLCommandKeyMask;
    int r = 0, c = 0;
    if (getRow(r, c, m_downPoint)) {
        const int s = getIndexForRow(r, c);
        if (!isDraggingAllowed(s))
            return;
        // Owners learn of a drag only when it was dropped somewhere that took it.
        m_lastDropMoved = false;
        const int dropped = startDrag();
        // The drag took the button's release, as the window system's drag does.
        m_releaseTaken = dropped >= 0;
        if (dropped > 0 && isDraggingAllowed(s)) {
            if (m_control->dropWindow() == this)
                emit THCN_DRAGGING(s);
            else
                emit THCN_DROPOUTSIDE(s);
        }
    }
    m_hasDown = false;
}

// Returns -1 if no drag was run, 0 if it ran but nothing accepted it, and 1 if it was accepted.
// The source cell is stored in srcRow and srcCol, where dropEvent reads it.
int FOLMacThumbnailMatrix::startDrag()
{
    if (!m_gridEnabled || !m_control)
        return -1;
    if (!(m_control->getStyle() & THS_COVERDROP)) {
        // Tells mouseUp that this press tried to drag, so that its release leaves the selection
        // alone.
        bDragSupported = false;
        return -1;
    }
    if (!getRow(srcRow, srcCol, m_downPoint))
        return -1;
    const QImage cell = m_control->cellImage(getIndexForRow(srcRow, srcCol));
    auto* drag = new QDrag(this);
    // release() gives up the data because QDrag takes ownership of it.
    drag->setMimeData(FOLCoverMimeData(getIndexForRow(srcRow, srcCol), this).release());
    if (!cell.isNull()) {
        QPixmap faded(cell.size());
        // A new QPixmap has undefined contents, so it must be cleared before the half-transparent
        // picture is painted over it.
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.5);
        p.drawImage(0, 0, cell);
        p.end();
        drag->setPixmap(faded);
        drag->setHotSpot(QPoint(cell.width() / 2, cell.height() / 2));
    }
    g_dragSource = this;
    const Qt::DropAction action =
        dragRunner() ? dragRunner()(this, drag) : drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // Cleared as soon as the drag returns, so that dragSource() does not name this list
    // afterwards.
    g_dragSource = nullptr;
    drag->deleteLater();
    return action != Qt::IgnoreAction ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// drops (re-ordering inside the list)

bool FOLMacThumbnailMatrix::takesDrop(const QMimeData* data) const
{
    // Only the page strip re-orders by drag, and only its own items; over any other list a
    // drag passes without touching the selection.
    const std::optional<FOLCoverDrag> drag = FOLCoverDragOf(data);
    return drag && drag->from(this) && m_control && m_control->isStoryBoard() && m_control->dropWindow() == this;
}

// Qt sends move and drop events just to a widget that accepted the enter event, so refusing here
// ends the matter for foreign drags.
void FOLMacThumbnailMatrix::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takesDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    clearDragDestinationMembers();
    event->acceptProposedAction();
}

void FOLMacThumbnailMatrix::dragMoveEvent(QDragMoveEvent* event)
{
    if (!takesDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    int r = 0, c = 0;
    // Over a gap dstRow and dstCol keep the last cell hovered, so a drop there goes to that cell.
    if (point != m_PrevPoint && getRow(r, c, point)) {
        dstRow = r;
        dstCol = c;
        const int d = getIndexForRow(r, c);
        if (!isDraggingAllowed(d)) {
            // Returns without updating m_PrevPoint, so a repeated event at the same point is
            // examined and refused again.
            event->ignore();
            return;
        }
        // Moving about inside one cell would otherwise send the selection signals again with every
        // pixel.
        if (d != m_PrevSelIndex) {
            notifyForDeselectedItems();
            makeSoleSelection(r, c);
            handleSelectionChange(d, 1);
            m_PrevSelIndex = d;
        }
    }
    m_PrevPoint = point;
    event->acceptProposedAction();
}

void FOLMacThumbnailMatrix::dragLeaveEvent(QDragLeaveEvent*)
{
    clearDragDestinationMembers();
}

// Finishes a re-ordering inside this list. The target is the cell noted by the last dragMoveEvent,
// the source the one noted by startDrag. m_lastDropMoved becomes true just when swapItems was
// called.
void FOLMacThumbnailMatrix::dropEvent(QDropEvent* event)
{
    if (!takesDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    const int d = getIndexForRow(dstRow, dstCol);
    // The target is tested again because dragMoveEvent stores a cell before checking it. A grid of
    // 4 columns with 6 items has cells 6 and 7 without an item.
    if (!isDraggingAllowed(d) || d >= itemCount()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // An item without a picture takes no part in the exchange: the drop counts as accepted, but
    // nothing moves.
    if (m_control->cellImage(d).isNull())
        return;
    if (m_bUseSelection)
        selectCellAtRow(dstRow, dstCol);
    else
        highlightCell(true, dstRow, dstCol);
    m_control->swapItems(getIndexForRow(srcRow, srcCol), d, bCommandKeyPressed);
    m_lastDropMoved = true;
    m_lastDropExchanged = bCommandKeyPressed;
    bCommandKeyPressed = false;
}

// ---------------------------------------------------------------------------------------
// keys

void FOLMacThumbnailMatrix::keyPressEvent(QKeyEvent* event)
{
    if (!m_gridEnabled)
        return;
    // Modifier keys alone are no key presses for the owners.
    switch (event->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return;
    default:
        break;
    }
    const int mac = FOLMacKeyCodeFromQtKey(event->key());
    const unsigned long flags = FOLMacFlagsFromQtModifiers(event->modifiers());
    // Relies on the four arrow codes lying between left and up in the key table, with no other key
    // among them.
    if (mac >= kFOLKeyLeftArrow && mac <= kFOLKeyUpArrow) {
        arrowKey(mac, flags);
        return;
    }
    // A key without a Mac code comes back negative and is reported as 0xFFFF, since the signal
    // carries an unsigned value.
    handleKeyDown(mac < 0 ? 0xFFFF : static_cast<unsigned short>(mac), flags);
    // Tab moves the focus on; Escape goes on to the window, a dialog's Cancel.
    if (mac == kFOLKeyTab || mac == kFOLKeyEscape)
        QWidget::keyPressEvent(event);
}

// Moves the selection by one cell. With m_bUseSelection, left and right stop at the row's ends;
// otherwise they count by index and run on into the next row. With 4 columns, Right on cell 3
// stays at 3 in the first mode and goes to 4 in the second.
void FOLMacThumbnailMatrix::arrowKey(int mac, unsigned long flags)
{
    const int count = itemCount();
    if (m_bUseSelection) {
        const std::vector<int> sel = selectedCells();
        const int p = sel.empty() ? -1 : sel.front();
        const int r0 = p < 0 ? 0 : p / m_cols, c0 = p < 0 ? 0 : p % m_cols;
        notifyForDeselectedItems();
        int r = r0, c = c0;
        if (p >= 0) {
            if (mac == kFOLKeyLeftArrow && c > 0)
                --c;
            else if (mac == kFOLKeyRightArrow && c + 1 < m_cols)
                ++c;
            else if (mac == kFOLKeyUpArrow && r > 0)
                --r;
            else if (mac == kFOLKeyDownArrow && r + 1 < m_rows)
                ++r;
        }
        selectCellAtRow(r, c);
        const int n = getIndexForRow(r, c);
        if (!m_control || count == 0)
            return;
        // A cell past the last item sends the selection back: with 4 columns and 6 items, Down
        // from 2 gives 6 and returns to 2. If nothing was selected, the selection stays empty and
        // -1 is reported.
        if (p < 0 || unsigned(n) >= unsigned(count)) {
            if (p >= 0)
                selectCellAtRow(r0, c0);
            else
                deselectAllCells();
            handleSelectionChange(p, 1);
        } else {
            handleSelectionChange(n, 1);
            scrollCellToVisibleAtRow(r, c);
        }
        return;
    }
    int r = -1, c = -1;
    if (!getHighlightedRow(r, c)) {
        // Nothing highlighted yet: the keys start at the first item.
        if (count > 0) {
            highlightCell(true, 0, 0);
            handleSelectionChange(0, 1);
            scrollCellToVisibleAtRow(0, 0);
        }
        return;
    }
    const int p = getIndexForRow(r, c);
    int n = p;
    if (mac == kFOLKeyDownArrow)
        n = getIndexForRow(r + 1, c);
    else if (mac == kFOLKeyUpArrow)
        n = getIndexForRow(r - 1, c);
    else if (mac == kFOLKeyLeftArrow)
        n = p - 1;
    else
        n = p + 1;
    if (!m_control || count == 0)
        return;
    // The unsigned comparison covers both ends: -1 turns into a huge number and fails just as an
    // index past the last item does.
    if (unsigned(n) < unsigned(count)) {
        notifyForDeselectedItems();
        deselectAllCells();
        handleKeyDown(static_cast<unsigned short>(mac), flags);
        highlightCell(true, n / m_cols, n % m_cols);
        handleSelectionChange(n, 1);
        scrollCellToVisibleAtRow(n / m_cols, n % m_cols);
    } else {
        // The move would leave the items, so the old cell stays highlighted and is announced and
        // scrolled into view again.
        highlightCell(true, r, c);
        handleSelectionChange(p, 1);
        scrollCellToVisibleAtRow(r, c);
    }
}
