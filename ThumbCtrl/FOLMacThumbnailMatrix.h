#pragma once
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class FOLThumbListCtrl;
class QDrag;
class QMimeData;

// The grid of thumbnail cells inside a thumbnail list: cell index = row × columns + column =
// the list's item index. It turns clicks, keys and drags into selection changes and into
// the signals the list's owners observe. Everything runs on the main thread.
//
// Two selection regimes, fixed when the list builds the grid: selection mode (one cell
// chosen the way a radio group chooses, ranges through setSelectionFrom) and highlight
// mode (any set of highlighted cells). Both keep the selected cells in row order.
class FOLMacThumbnailMatrix : public QWidget {
    Q_OBJECT
public:

    explicit FOLMacThumbnailMatrix(FOLThumbListCtrl* control, QWidget* parent = nullptr);

    FOLThumbListCtrl* control() const { return m_control; }
    int numberOfRows() const { return m_rows; }
    int numberOfColumns() const { return m_cols; }
    int getIndexForRow(int row, int iCol) const { return row * m_cols + iCol; }
    void setSelectionMode(bool on) { m_bUseSelection = on; }
    bool isUseSelectionMode() const { return m_bUseSelection; }
    int destinationRow() const { return dstRow; }
    int destinationCol() const { return dstCol; }
    bool dragSupported() const { return bDragSupported; }
    // The last drag of a cell ended in a drop on this grid that moved its items, and
    // whether that move exchanged them (Command held).
    bool lastDropMovedItems() const { return m_lastDropMoved; }
    bool lastDropExchanged() const { return m_lastDropExchanged; }
    void setDragSupported(bool on) { bDragSupported = on; }

    // Cells.
    void setCellSize(const QSize& size) { m_cellSize = size; }
    QSize cellSize() const { return m_cellSize; }
    QRect cellFrame(int row, int col) const;
    QRect cellFrame(int index) const;
    // The cell under a point of the grid; false in the gaps and outside.
    bool getRow(int& row, int& col, const QPoint& point) const;
    void renewRows(int rows, int cols);
    void addRow() { renewRows(m_rows + 1, m_cols); }
    void addColumn() { renewRows(m_rows, m_cols + 1); }
    void removeRow() { renewRows(std::max(0, m_rows - 1), m_cols); }
    // The grid's size from its cells, then 4 points higher.
    void sizeToCells();
    void clearThumbnailMatrix();
    bool isCellEnabled(int index) const;
    void setCellEnabled(int index, bool enabled);
    // Gives the cell a tooltip: its item's, made by the list when the pointer rests on it
    // (thousands of cells filling would otherwise each build a text nobody may read).
    void setCellToolTip(int index);
    QString cellToolTip(int index) const;
    void setAllCellsEnabled(bool enabled);
    // A disabled grid still sees clicks (to report them as clicks on no item), unlike a
    // disabled widget.
    void setGridEnabled(bool enabled);
    bool isGridEnabled() const { return m_gridEnabled; }

    // Selection.
    bool isCellSelected(int index) const;
    std::vector<int> selectedCells() const;
    void selectCellAtRow(int row, int col);
    void setSelectionFrom(int from, int to, int anchor, bool highlight);
    void deselectAllCells();
    void selectAll();
    void highlightCell(bool flag, int row, int col);
    bool getHighlightedRow(int& row, int& col) const;
    void setHighlightFrom(int a, int b);
    void notifyForSelectedItems();
    void notifyForDeselectedItems();
    void scrollCellToVisibleAtRow(int row, int col);

    // Signals, with the list's rules (no list or no items: nothing; past the items: index -1).
    void handleClick(int index);
    void handleDblClick(int index);
    void handleRightClick(int index);
    void handleSelectionChange(int index, int state);
    void handleKeyDown(unsigned short keyCode, unsigned long modifierFlags);

    bool isDraggingAllowed(int index) const;
    void clearDragDestinationMembers();
    // Whether a drag with this data may be dropped on this grid.
    bool takesDrop(const QMimeData* data) const;

    // Runs a drag the grid starts instead of QDrag::exec (tests: drive the drop side and
    // answer the drop action). Empty: QDrag::exec.
    using DragRunner = std::function<Qt::DropAction(FOLMacThumbnailMatrix* source, QDrag* drag)>;
    static void setDragRunner(DragRunner runner);
    // The grid whose drag runs now, or null.
    static FOLMacThumbnailMatrix* dragSource();

signals:
    void ThumbClickedNotification(int index, const QString& path, int state);
    void ThumbDoubleClickedNotification(int index, const QString& path);
    void ThumbRightClickedNotification(int index, const QString& path);
    void ThumbSelectionChangedNotification(int index, const QString& path, int state);
    void ThumbKeyDownNotification(unsigned short keyChar, unsigned long modifierKey);
    void THCN_DRAGGING(int index);
    void THCN_DROPOUTSIDE(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool ignoresClicks() const;
    void popUpMenu(const QPoint& globalPos);
    bool itemPath(int index, QString& path, bool& refused) const;
    void mouseUp(const QPoint& point, unsigned long flags, int clickCount);
    void rightMouseUp(const QPoint& point, const QPoint& globalPos);
    void makeSoleSelection(int row, int col);
    void mouseDragged(unsigned long flags);
    // 1 dropped and taken, 0 refused, -1 no drag started.
    int startDrag();
    void arrowKey(int macKey, unsigned long flags);
    int itemCount() const;

    FOLThumbListCtrl* m_control;
    int m_rows = 1, m_cols = 1;
    QSize m_cellSize{108, 108};
    std::vector<char> m_enabled{1};
    std::vector<char> m_selected{0};
    std::vector<char> m_toolTips{0}; // the cell has a tooltip
    bool m_bUseSelection = false;

    // The last press on a cell, kept for the drag that may follow.
    bool m_hasDown = false;
    QPoint m_downPoint;
    int m_clickCount = 1;
    bool bCommandKeyPressed = false;
    bool m_lastDropMoved = false;
    bool m_lastDropExchanged = false;
    int srcRow = 0, srcCol = 0;
    int dstRow = 0, dstCol = 0;
    QPoint m_PrevPoint;
    int m_PrevSelIndex = -1;
    bool bDragSupported = true;
    bool m_gridEnabled = true;
    bool m_releaseTaken = false; // a Control-click handled at the press
};
