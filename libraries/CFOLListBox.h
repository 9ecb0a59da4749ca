#pragma once
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class CFOLListBox;
class QKeyEvent;

// The grid of text cells inside a list box: one selected cell at most, an empty selection
// allowed. It draws the cells and hands mouse and key events to the list box around it;
// while disabled it ignores them all.
class CSelectableMatrix : public QWidget {
    Q_OBJECT
public:
    struct Cell {
        QString title;
        QString toolTip;
        bool transparent = true;
        bool unavailable = false;  // drawn dimmed: the item's folder cannot be reached now
    };

    explicit CSelectableMatrix(CFOLListBox* listBox);

    bool allowsEmptySelection() const { return true; }
    int mode() const { return 0; }  // radio: one selected cell at most

    // Replaces the cells: rows x columns, column by column.
    void renewRows(int rows, int columns);
    void setCellSize(qreal width, qreal height);
    qreal cellWidth() const { return m_cellWidth; }
    qreal cellHeight() const { return m_cellHeight; }
    int numberOfRows() const { return m_rows; }
    int numberOfColumns() const { return m_columns; }
    Cell& cellAt(int row, int column) { return m_cells[column * m_rows + row]; }
    const Cell& cellAt(int row, int column) const { return m_cells[column * m_rows + row]; }
    // Resizes the view to hold every cell.
    void sizeToCells();

    // The cell under a point of the matrix; false when the point is outside the cells.
    bool getRowColumnForPoint(const QPoint& point, int* row, int* column) const;

    // Selects the cell (ignored while disabled); -1, -1 deselects.
    void selectCell(int row, int column);
    int selectedRow() const { return m_selectedRow; }
    int selectedColumn() const { return m_selectedColumn; }

    // The arrow keys move the selection one cell, staying among the cells that hold an
    // item (count of them); true when a key was one of the four arrows.
    bool moveSelectionForKey(int qtKey, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    CFOLListBox* m_listBox;
    QList<Cell> m_cells;
    int m_rows = 0;
    int m_columns = 0;
    qreal m_cellWidth = 0;
    qreal m_cellHeight = 18;
    int m_selectedRow = -1;
    int m_selectedColumn = -1;
};

// The small list of texts in which the galleries show category names: text cells of 18
// points that fill column after column and scroll sideways, a tooltip per item, and a
// signal on every click. The cells are fitted again whenever the list box is resized.
class CFOLListBox : public QScrollArea {
    Q_OBJECT
public:
    static constexpr qreal kCellHeight = 18;

    explicit CFOLListBox(QWidget* parent = nullptr);

    // The big gallery window lists up to 12 items without giving a row to the scroller,
    // the small panel up to 6. The gallery answers its type (1: big window); without an
    // answer the small panel's rule holds.
    using GalleryTypeQuery = std::function<int()>;
    static void setGalleryTypeQuery(GalleryTypeQuery query);

    void adjustCellSizeForFrame(const QRect& frame);

    void addItem(const QString& text);
    int count() const { return int(m_ItemList.size()); }
    QString itemAtIndex(int index) const;  // null when outside the list
    int indexForItem(const QString& text) const;
    void refresh() { updateMatrix(); }
    void updateMatrix();
    bool removeItemAtIndex(int index);
    void removeAllItems();

    int selectedItemIndex() const;
    QString selectedItemText() const;  // null when nothing is selected
    bool setSelectedByIndex(int index);
    void setSelectedByText(const QString& text);
    // Clears the selection (a list whose previous selection was none gets none back).
    void deselectAll();
    void setToolTip(const QString& toolTip, int index);
    // Marks an item whose folder cannot be reached now; shown after the next refresh.
    void setItemUnavailable(int index, bool unavailable);
    bool isItemUnavailable(int index) const;

    CSelectableMatrix* getCategoryListMatrix() const { return m_ListMatrix; }
    int itemFromPoint(const QPoint& matrixPoint) const;

    int numberOfRows() const { return m_iNumRows; }
    int fittingRows() const { return backup; }

    // The matrix hands its events here; points are in the matrix's coordinates.
    virtual void mouseDown(const QPoint& matrixPoint, Qt::KeyboardModifiers modifiers, const QPoint& globalPoint);
    virtual void rightMouseDown(const QPoint& matrixPoint, const QPoint& globalPoint);
    virtual void keyDown(QKeyEvent* event);

signals:
    // Every mouse click in the list; owners read selectedItemIndex and selectedItemText.
    void FOLListBoxSelectionChangeNotification(CFOLListBox* listBox);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void postSelectionChange() { emit FOLListBoxSelectionChangeNotification(this); }

    CSelectableMatrix* m_ListMatrix;
    QStringList m_ItemList;
    QStringList m_ToolTipList;
    QList<bool> m_UnavailableList;
    int m_iNumRows = 1;
    int backup = 1;

private:
    bool showsBigGallery() const;
};
