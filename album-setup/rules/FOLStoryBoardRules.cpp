/*
 * Decides how page strip items are labelled and which of them may be dragged, cut, pasted or
 * deleted, from the item's index, the item count and the album's layout flags. The last two
 * functions change the album, write its file and keep the strip in step with it. They differ on a
 * failed save: a move is taken back, a deletion stays.
 */
#include "FOLStoryBoardRules.h"

#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "FOLStringTable.h"

namespace {

QString text(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

} // namespace

QString FOLStripPageLabel(int i, const FOLStripAlbum& album)
{
    if (!album.panoramic)
        return QString::number(album.cover ? i : i + 1);
    int n = 0;
    // A lone first page on the right takes the second half of its pair: without a cover, item 0
    // gives "0 and 1" and item 1 "2 and 3". A cover shifts this by one item.
    if (!album.cover)
        n = album.firstRight ? 2 * i : 2 * i + 1;
    else
        n = album.firstRight ? 2 * i - 2 : 2 * i - 1;
    return QStringLiteral("%1 and %2").arg(n).arg(n + 1);
}

QString FOLDeletePageQuestion(const QString& label)
{
    const QString quote = QStringLiteral("\"");
    return text("IDS_THUMB_MSG1") + QLatin1Char(' ') + quote + text("IDS_PAGE") + QLatin1Char(' ') + label + quote +
           QLatin1Char('?');
}

bool FOLIsFixedStripItem(int i, int T, const FOLStripAlbum& album)
{
    if (!album.panoramic)
        return album.cover && i == 0;
    if (!album.cover)
        return i == 0 || i == T - 1;
    return i == 0 || (album.firstRight && (i == 1 || i == T - 1));
}

bool FOLDragRefused(int s, int d, int T, const FOLStripAlbum& album)
{
    if (!album.panoramic)
        return album.cover && (d == 0 || s == 0);
    if (!album.cover)
        return d == 0 || d == T - 1;
    return d == 0 || (album.firstRight && (d == 1 || d == T - 1));
}

FOLStripMenu FOLStripMenuState(int sel, int T, int pageCount, int smallestQuantity, bool userDefined, bool pageCut,
                               const FOLStripAlbum& album)
{
    FOLStripMenu menu;
    if (userDefined) {
        menu.del = menu.cut = true;
        menu.paste = pageCut;
        return menu;
    }
    // A negative sel means no item, so it never counts as fixed.
    const bool fixed = sel >= 0 && FOLIsFixedStripItem(sel, T, album);
    menu.cut = !fixed;
    menu.paste = pageCut && !fixed;
    if (pageCount <= smallestQuantity)
        return menu;  // the product cannot lose a page
    if (!album.panoramic) {
        menu.del = !(album.cover && sel == 0);
        return menu;
    }
    if (album.cover) {
        if (sel == 0)
            return menu;
        if (sel < 1 || sel > T - 1) {
            menu.del = true;
            return menu;
        }
        if (sel == 1 && album.firstRight)
            return menu;
    } else if (sel == 0 && album.firstRight) {
        return menu;
    }
    // With cover, firstRight and T = 12, items 0, 1 and 11 cannot be deleted.
    menu.del = !(sel == T - 1 && album.firstRight);
    return menu;
}

bool FOLMoveStripPage(CAlbumManager& album, FOLPageStripItems& strip, int s, int d, bool swap)
{
    if (!album.isValidIdx(s) || !album.isValidIdx(d))
        return false;
    if (s == d)
        return true;
    album.swapDocument(s, d, swap);
    if (!saveProject(album)) {
        // An exchange is undone by repeating it, a move by reversing its ends: 2 to 5 is undone by
        // 5 to 2.
        album.swapDocument(swap ? s : d, swap ? d : s, swap);  // back as it was
        return false;
    }
    strip.swapItems(s, d, swap);
    return true;
}

bool FOLDeleteStripPage(CAlbumManager& album, FOLPageStripItems& strip, int i,
                        const std::function<void(int entries)>& countEntries)
{
    if (!album.isValidIdx(i))
        return false;
    deletePage(album, i);
    if (countEntries)
        countEntries(-1);
    const bool saved = saveProject(album);
    // The page has already left the album, so its item goes even when the save failed.
    strip.deleteItem(i);
    return saved;
}
