#include "FOLNewPagePlace.h"

#include "CAlbumManager.h"

#include <algorithm>

int FOLNewPageIndex(const CAlbumManager& album, int wanted)
{
    const int count = album.getNoOfAlbumPages();
    int first = album.hasCoverPage() ? 1 : 0;
    int last = count;
    if (album.isPanaromic() && album.isFirstPagePosInRight()) {
        ++first;
        last = count - 1;
    }
    // An album still short of its fixed pages takes the page where it was wanted.
    if (last < first)
        return std::clamp(wanted, 0, count);
    return std::clamp(wanted, first, last);
}
