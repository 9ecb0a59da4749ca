#pragma once
// The demo library's category of the library a gallery shows, chosen and listed: "Demo",
// except for the photos, which lie in their content folder itself (the category "Photos"
// a first start shows).
#include "CuFolderListBox.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLThumbListCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

inline QString demoCategoryOf(int libraryTag)
{
    return libraryTag == FOLGalleryController::kPhotos ? QStringLiteral("Photos") : QStringLiteral("Demo");
}

inline void listDemoCategory(FOLGallery& gallery)
{
    CuFolderListBox* list = gallery.categoryList();
    int photos = -1;
    for (int i = 0; i < list->count(); ++i) {
        list->setSelectedByIndex(i);
        if (list->selectedItemText() == QLatin1String("Photos"))
            photos = i;
        if (list->selectedItemText() == QLatin1String("Demo")) {
            photos = -1;
            break;
        }
    }
    if (photos >= 0)
        list->setSelectedByIndex(photos);
    QSignalSpy listed(gallery.thumbList(), &FOLThumbListCtrl::listingDone);
    gallery.onSelchangeLstcategory();
    if (gallery.thumbList()->getTotalCount() == 0)
        EXPECT_TRUE(listed.wait(20000));
}

// The gallery panel shows its library `tag` with `category` chosen and listed; answers the
// index of the file named `file` in the list, -1 when the category or the file is missing.
inline int listedIndex(FOLGalleryController& panel, int tag, const QString& category, const QString& file)
{
    panel.pressBtmParentButton(tag);
    FOLGallery* gallery = panel.currentGallery();
    CuFolderListBox* list = gallery->categoryList();
    int row = -1;
    for (int i = 0; i < list->count() && row < 0; ++i) {
        list->setSelectedByIndex(i);
        if (list->selectedItemText() == category)
            row = i;
    }
    if (row < 0)
        return -1;
    QSignalSpy listed(gallery->thumbList(), &FOLThumbListCtrl::listingDone);
    gallery->onSelchangeLstcategory();
    if (gallery->thumbList()->getTotalCount() == 0)
        listed.wait(20000);
    for (int i = 0; i < gallery->thumbList()->getTotalCount(); ++i)
        if (gallery->getItemText(i).endsWith(QLatin1Char('/') + file))
            return i;
    return -1;
}

// A double click on a thumbnail as the window system delivers it: press, release, double,
// release.
inline void doubleClickCell(FOLMacThumbnailMatrix* grid, int index)
{
    const QPoint at = grid->cellFrame(index).center();
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), grid->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(grid, &twice);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, at);
}
