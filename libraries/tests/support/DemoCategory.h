#pragma once
// The demo library's "Demo" category of the library a gallery shows, chosen and listed.
#include "CuFolderListBox.h"
#include "FOLGallery.h"
#include "FOLThumbListCtrl.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

inline void listDemoCategory(FOLGallery& gallery)
{
    CuFolderListBox* list = gallery.categoryList();
    for (int i = 0; i < list->count(); ++i) {
        list->setSelectedByIndex(i);
        if (list->selectedItemText() == QLatin1String("Demo"))
            break;
    }
    QSignalSpy listed(gallery.thumbList(), &FOLThumbListCtrl::listingDone);
    gallery.onSelchangeLstcategory();
    if (gallery.thumbList()->getTotalCount() == 0)
        EXPECT_TRUE(listed.wait(20000));
}
