#pragma once

class CAlbumManager;

// The size of each page of a product album, from the album's base page size (the size
// the album was made with: for a spread album the width of a spread).
struct FOLPixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const FOLPixelSize&) const = default;
};

// The page size of a mode from the album's base size: mode 0 half the width, mode 1 the
// base size, any other mode the base size with the top margin added above and below.
FOLPixelSize FOLPageSizeWithMargin(int mode, FOLPixelSize base, int topMargin);
// The base size a page of that mode and size belongs to: the reverse of the rule above.
FOLPixelSize FOLBaseSizeOfPage(int mode, FOLPixelSize page, int topMargin);
// The number of page documents an album's strip shows (its pages, as spreads when
// panoramic, and its cover), which the page size modes count against.
int FOLStripItemCount(int pages, int entryCount, bool panoramic, bool cover, bool firstRight);
// The size mode of page document i of c: 0 a single page of a spread album (half the
// spread), 1 a whole spread, 2 a page of a single-page album.
int FOLPageSizeMode(int i, int c, bool panoramic, bool cover, bool firstRight);
// The size mode of the album's page `index`.
int FOLPageSizeModeOf(const CAlbumManager& album, int index);

// The page geometry of page `index` of an album: whether it is the cover, and its size
// from the album's base page size (the cover keeps the album's cover size).
void FOLCalculatePageDimensions(CAlbumManager& album, int index, FOLPixelSize base);
