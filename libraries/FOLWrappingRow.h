#pragma once
#include <QLayout>
#include <QList>

// A row of buttons that goes on in a new row where the width ends: a big library window keeps
// every button in reach at whatever width the page beside it leaves it, and needs no more
// width than its widest button.
class FOLWrappingRow : public QLayout {
public:
    explicit FOLWrappingRow(int spacing = 6) { setSpacing(spacing); }
    ~FOLWrappingRow() override;

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rows within rect (only measures without apply); the height taken.
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
};
