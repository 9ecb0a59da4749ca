#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A thumbnail list's item for one file, owned by the list. The thumbnail cache reads the
// path and the change stamp and fills the description, the five stored numbers and the
// thumbnail waiting to be stored.
struct _tag_FILESLIST {
    std::string szPath;        // full path (folder + "/" + name), or a category entry's name
    std::string szDesc;        // tooltip text, filled by the cache
    uint32_t dwModTime = 0;    // change stamp: modification time, seconds since 1970
    uint64_t dwFileSize = 0;   // file size in bytes
    bool bThumbDone = false;   // the cell shows a real thumbnail
    uint32_t clrBorder = 0xFF000000; // border colour of the cell, 0xAARRGGBB
    int32_t nBorderSize = 1;   // border width in points
    uint32_t dwImageType = 0;  // format id of the decoded file
    int32_t nImageWidth = 0;   // doubled for a two-page spread
    int32_t nImageHeight = 0;
    uint32_t dwBpp = 0;
    // The 100 × 100 thumbnail the cache made for this file and has not stored yet: it
    // travels with its file, so threads sharing one cache never store another's picture.
    std::vector<uint8_t> thumbPixels;
};
