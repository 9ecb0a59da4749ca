/*
 * Lays child items out left to right and breaks to a new row where the width runs out. Measuring
 * and placing share one routine, place, so the height reported for a width is the height
 * setGeometry then uses. The layout owns its items: the destructor takes and deletes them one by
 * one.
 */
#include "FOLWrappingRow.h"

#include <QWidget>

#include <algorithm>

FOLWrappingRow::~FOLWrappingRow()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QLayoutItem* FOLWrappingRow::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FOLWrappingRow::sizeHint() const
{
    // All in one row.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        size.setWidth(size.width() + (size.width() > 0 ? spacing() : 0) + s.width());
        size.setHeight(std::max(size.height(), s.height()));
    }
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

QSize FOLWrappingRow::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    return size.grownBy(contentsMargins());
}

void FOLWrappingRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FOLWrappingRow::place(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // The first test keeps an item wider than the area from leaving an empty row above it.
        // With no margins, spacing 6, width 200 and items 90 wide, the second ends at 186 and
        // stays; the third would end at 282 and wraps.
        if (x > area.x() && x + s.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + spacing();
        rowHeight = std::max(rowHeight, s.height());
    }
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
