/*
 * Checks a cursor table from loading to release: pictures read from a folder become cursors looked
 * up by number, and a lookup yields an empty optional for numbers out of range, after release, or
 * when the folder is missing.
 */
#include "FOLCursorTable.h"
#include "WindowTestApplication.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(CursorTable, EveryNumberHasItsPictureWithTheHotSpotInTheMiddle)
{
    WindowTestApplication();
    FOLCursorTable table;
    table.createCursors(FOL_TEST_APP_DIR);
    for (int n = 0; n < FOLCursorTable::kCount; ++n) {
        const std::optional<QCursor> cursor = table.getCursor(n);
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(cursor) << FOLCursorTable::imageName(n);
        const QPixmap picture = cursor->pixmap();
        EXPECT_EQ(picture.size(), QSize(24, 24)) << FOLCursorTable::imageName(n);
        EXPECT_EQ(cursor->hotSpot(), QPoint(12, 12));
        // Our pictures are drawn, not empty.
        const QImage image = picture.toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0;
        // Over 20 of the 576 pixels must be at least partly opaque.
        EXPECT_GT(opaque, 20) << FOLCursorTable::imageName(n);
    }
    // The rotation cursors run in reverse.
    EXPECT_STREQ(FOLCursorTable::imageName(4), "Arrow_Rotate4.tif");
    // From 4 to 7 the suffix falls from 4 to 1.
    EXPECT_STREQ(FOLCursorTable::imageName(7), "Arrow_Rotate1.tif");
    EXPECT_FALSE(table.getCursor(13));
    EXPECT_FALSE(table.getCursor(-1));
    table.releaseCursors();
    EXPECT_FALSE(table.getCursor(0));
    // Without pictures, no cursors.
    FOLCursorTable none;
    none.createCursors("/no/such/folder");
    EXPECT_FALSE(none.getCursor(2));
}

} // namespace
