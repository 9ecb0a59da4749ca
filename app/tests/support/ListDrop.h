#pragma once
// A drag from one of the program's thumbnail lists onto a page, as the user makes it: the
// data the list's grid writes when an item is dragged by the mouse, delivered to the page
// view as the window system delivers a drag (enter, move, drop).
#include "FOLDrawView.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLThumbListCtrl.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ListDrop {

// The drag data the list's grid writes when item `index` is dragged by the mouse; null when
// the grid started no drag.
inline std::unique_ptr<QMimeData> dragDataOf(FOLThumbListCtrl& list, int index)
{
    FOLMacThumbnailMatrix* grid = list.getThumbnailMatrix();
    std::unique_ptr<QMimeData> copy;
    FOLMacThumbnailMatrix::setDragRunner([&](FOLMacThumbnailMatrix*, QDrag* drag) {
        copy = std::make_unique<QMimeData>();
        for (const QString& format : drag->mimeData()->formats())
            copy->setData(format, drag->mimeData()->data(format));
        return Qt::IgnoreAction;
    });
    const QPoint from = grid->cellFrame(index).center();
    QTest::mousePress(grid, Qt::LeftButton, {}, from);
    const QPoint to = from + QPoint(40, 0);
    QMouseEvent move(QEvent::MouseMove, to, grid->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid, &move);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
    FOLMacThumbnailMatrix::setDragRunner(nullptr);
    return copy;
}

// The data entering, passing and dropped at the view's pixel `at` with `keys` held; true
// when the drop was taken.
inline bool dropAtPixel(FOLDrawView& view, const QMimeData& data, QPointF at, Qt::KeyboardModifiers keys = {})
{
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(&view, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(&view, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(&view, &drop);
    return drop.isAccepted();
}

// The same, dropped at the page point `at`, which must lie within the view.
inline bool dropOn(FOLDrawView& view, const QMimeData& data, const FOLPoint& at, Qt::KeyboardModifiers keys = {})
{
    const QPointF pixel = view.pageTransform().map(QPointF(at.x, at.y));
    EXPECT_TRUE(view.rect().contains(pixel.toPoint())) << pixel.x() << "," << pixel.y();
    return dropAtPixel(view, data, pixel, keys);
}

}  // namespace ListDrop
