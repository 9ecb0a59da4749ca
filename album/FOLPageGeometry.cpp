/*
 * Works out the pixel size of a page in three steps: the number of items in the strip, the size
 * mode from the page's index and that number, and the size from the mode and the base size. The
 * last function runs the whole chain and stores the result in the album.
 */
#include "FOLPageGeometry.h"

#include "CAlbumManager.h"

FOLPixelSize FOLPageSizeWithMargin(int mode, FOLPixelSize base, int topMargin)
{
    if (mode == 0)
        return {base.width / 2, base.height};
    if (mode == 1)
        return base;
    return {base.width, base.height + 2 * topMargin};
}

// An odd base width does not survive the round trip: 3001 halves to 1500, which doubles to 3000.
FOLPixelSize FOLBaseSizeOfPage(int mode, FOLPixelSize page, int topMargin)
{
    if (mode == 0)
        return {page.width * 2, page.height};
    if (mode == 1)
        return page;
    return {page.width, page.height - 2 * topMargin};
}

int FOLStripItemCount(int pages, int entryCount, bool panoramic, bool cover, bool firstRight)
{
    // With the first page on the right, the first and last pages stand alone, so 20 pages make 11
    // items: two singles and nine spreads. A cover makes 12.
    int count = panoramic ? pages / 2 + (firstRight ? 1 : 0) : entryCount;
    return cover ? count + 1 : count;
}

int FOLPageSizeMode(int i, int c, bool panoramic, bool cover, bool firstRight)
{
    if (!panoramic)
        return 2;
    // The cover takes index 0 with the full base size, which moves the first single page to index
    // 1.
    if (cover)
        return firstRight && (i == 1 || i == c - 1) ? 0 : 1;
    return firstRight && (i == 0 || i == c - 1) ? 0 : 1;
}

int FOLPageSizeModeOf(const CAlbumManager& album, int index)
{
    const bool cover = album.hasCoverPage();
    const int count = FOLStripItemCount(album.noOfPages(), album.getNoOfAlbumPages(), album.isPanaromic(), cover,
                                        album.isFirstPagePosInRight());
    return FOLPageSizeMode(index, count, album.isPanaromic(), cover, album.isFirstPagePosInRight());
}

void FOLCalculatePageDimensions(CAlbumManager& album, int index, FOLPixelSize base)
{
    // Flag and size are set on the album, not on a page, so a call for another index replaces
    // them.
    album.setIsCoverPage(album.hasCoverPage() && index == 0);
    const FOLPixelSize size =
        FOLPageSizeWithMargin(FOLPageSizeModeOf(album, index), base, album.getPageSettings().getTopMargin());
    album.setAlbumWidth(size.width);
    album.setAlbumHeight(size.height);
}
