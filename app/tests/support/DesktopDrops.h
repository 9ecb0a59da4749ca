#pragma once
// Where the X server's pointer finds a list's cell and a page's point on the screen, for the
// desktop tests that drag between the program's windows.
#include "DesktopPointer.h"

#include "FOLDrawView.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLThumbListCtrl.h"

#include <QScrollArea>

#include <algorithm>
#include <optional>

namespace XDesktop {

// Whether the X server has the window (its frame, or the window inside it) under a point.
inline bool underPointer(const QWidget* w, QPoint global)
{
    const quint64 under = windowUnder(global);
    return under == xid(w->window()) ||
           run("xwininfo", {"-tree", "-id", QString::number(under)}).contains(QString("0x%1 ").arg(xid(w->window()), 0, 16));
}

// The global point of a cell of a list, scrolled into view; none when the X server has
// another window there.
inline std::optional<QPoint> cellOnScreen(FOLThumbListCtrl* list, int index)
{
    FOLMacThumbnailMatrix* grid = list->getThumbnailMatrix();
    const int columns = std::max(1, grid->numberOfColumns());
    grid->scrollCellToVisibleAtRow(index / columns, index % columns);
    settle();
    const QPoint at = grid->mapToGlobal(grid->cellFrame(index).center());
    if (!underPointer(grid, at))
        return std::nullopt;
    return at;
}

// The global point of a page point on the canvas, the canvas scrolled so that it shows; none
// when the X server has another window there.
inline std::optional<QPoint> pageOnScreen(FOLDrawView* view, const FOLPoint& p)
{
    const QPoint local = view->toView(FOLRect{p, {1, 1}}).topLeft().toPoint();
    if (QScrollArea* area = view->scrollArea())
        area->ensureVisible(local.x(), local.y());
    settle();
    const QPoint at = view->mapToGlobal(view->toView(FOLRect{p, {1, 1}}).topLeft().toPoint());
    if (!underPointer(view, at))
        return std::nullopt;
    return at;
}

} // namespace XDesktop
