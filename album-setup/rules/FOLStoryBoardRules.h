#pragma once
#include <QString>

#include <functional>

class CAlbumManager;

// The storyboard's page strip: item i is album page entry i (0 the cover when the album
// has one; a spread in a panoramic album). These are its rules without the window.

struct FOLStripAlbum {
    bool panoramic = false;
    bool cover = false;
    bool firstRight = false;  // the first page stands alone on the right
};

// The page label of strip item i: "n" for single pages, "n and n+1" for a spread.
QString FOLStripPageLabel(int i, const FOLStripAlbum& album);
// The delete confirmation's text for a page label.
QString FOLDeletePageQuestion(const QString& label);
// Items that keep their place: the cover, and in a spread album the single first and last
// pages. T is the number of strip items.
bool FOLIsFixedStripItem(int i, int T, const FOLStripAlbum& album);
// A drag of item s onto d that the album refuses.
bool FOLDragRefused(int s, int d, int T, const FOLStripAlbum& album);

// The page strip's context menu: which of delete, cut and paste are enabled for the item
// sel. pageCount is the project's page count, smallestQuantity the product's smallest page
// count; a user-defined album (userDefined) has no such limits.
struct FOLStripMenu {
    bool del = false, cut = false, paste = false;
};
FOLStripMenu FOLStripMenuState(int sel, int T, int pageCount, int smallestQuantity, bool userDefined, bool pageCut,
                               const FOLStripAlbum& album);

// What the strip does alongside the album: items moved or exchanged, and deleted.
class FOLPageStripItems {
public:
    virtual ~FOLPageStripItems() = default;
    virtual void swapItems(int source, int destination, bool swap) = 0;
    virtual void deleteItem(int index) = 0;
};

// Moves page entry s to d (or exchanges them) in the album and the strip alike and writes
// the album file; false, with the album unchanged, for an index outside the album or when
// the album file could not be written.
bool FOLMoveStripPage(CAlbumManager& album, FOLPageStripItems& strip, int s, int d, bool swap);
// Deletes page entry i from the album (its page file too) and the strip, and writes the
// album file. The page count follows through countEntries(-1), the one place every road
// that adds or removes pages counts them (a spread is two pages), before the album file is
// written. False for an index outside the album, or when the album file was not written.
bool FOLDeleteStripPage(CAlbumManager& album, FOLPageStripItems& strip, int i,
                        const std::function<void(int entries)>& countEntries);
