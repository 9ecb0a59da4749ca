/*
 * Keeps one optional cursor per number, built from picture files. createCursors fills the slots,
 * getCursor hands out copies, and releaseCursors empties them again, so before loading and after
 * release each lookup yields none.
 */
#include "FOLCursorTable.h"

#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <QPixmap>

const char* FOLCursorTable::imageName(int number)
{
    static const char* const names[kCount] = {
        "Arrow_Left-Dg.tif", "Arrow_Right-Dg.tif", "Arrow_Ver.tif",       "Arrow_Hori.tif",
        "Arrow_Rotate4.tif", "Arrow_Rotate3.tif",  "Arrow_Rotate2.tif",   "Arrow_Rotate1.tif",
        "Cursor_Deny.tif",   "roundrectcursor.tif", "Lock.tif",           "ruler_Horizontal.tif",
        "ruler_Verticle.tif",
    };
    return number >= 0 && number < kCount ? names[number] : nullptr;
}

void FOLCursorTable::createCursors(const std::filesystem::path& applicationFolder)
{
    // n stays below kCount, so imageName never returns null here, which could not be joined to a
    // path.
    for (int n = 0; n < kCount; ++n) {
        // The pictures are TIFFs, which the imaging layer reads.
        const std::string path = (applicationFolder / "Resources" / imageName(n)).string();
        std::unique_ptr<FOLMacCMBitmap> bitmap = FOLMacCMBitmap::fromFile(path, "");
        if (!bitmap) {
            // Clears a cursor left from an earlier call, so a failed reload doesn't keep the old
            // picture.
            m_cursors[n].reset();
            continue;
        }
        const QImage image = FOLImageFromBitmap(*bitmap);
        // Integer halves: a 17 by 16 picture gets its hot spot at (8, 8).
        m_cursors[n] = QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
    }
}

void FOLCursorTable::releaseCursors()
{
    for (std::optional<QCursor>& cursor : m_cursors)
        cursor.reset();
}

std::optional<QCursor> FOLCursorTable::getCursor(int number) const
{
    if (number < 0 || number >= kCount)
        return std::nullopt;
    return m_cursors[number];
}
