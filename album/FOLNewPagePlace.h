#pragma once

class CAlbumManager;

// Where a page entry added at `wanted` goes in the album; every road that adds pages asks
// here. The cover stays first. A book of spreads whose first page stands alone on the
// right also ends with a single page: that first page and the closing page keep their
// places, and a page wanted at the end goes in before the closing page.
int FOLNewPageIndex(const CAlbumManager& album, int wanted);
