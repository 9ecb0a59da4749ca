#pragma once
#include "CDlgSlideShowPlay.h"
#include "FOLThumbListCtrl.h"

#include <QTest>

#include <gtest/gtest.h>

// The library's list writes its thumbnail cache beside the bundles' thumbnails on its
// workers: waits until every bundle's thumbnail is in, before files go or the test ends.
inline void waitForThumbnails(CDlgSlideShowPlay& d)
{
    auto* list = d.findChild<FOLThumbListCtrl*>();
    auto ready = [&] {
        for (size_t i = 0; i < d.items().size(); ++i)
            if (!d.items()[i].isMovie && list->cellImage(int(i)).isNull())
                return false;
        return true;
    };
    for (int i = 0; i < 1500 && !ready(); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(ready());
}
