#pragma once
#include <cstdint>
#include <string>

// A thumbnail list's item for one file, owned by the list. The thumbnail cache reads the
// path and the change stamp and fills the description and the five stored numbers.
struct _tag_FILESLIST {
    std::string szPath;        // full path (folder + "/" + name), or a category entry's name
    std::string szDesc;        // tooltip text, filled by the cache
    uint32_t dwModTime = 0;    // change stamp: modification time, seconds since 1970
    uint32_t dwFileSize = 0;   // low 32 bits of the file size
    bool bThumbDone = false;   // the cell shows a real thumbnail
    uint32_t dwImageType = 0;  // format id of the decoded file
    int32_t nImageWidth = 0;   // doubled for a two-page spread
    int32_t nImageHeight = 0;
    uint32_t dwBpp = 0;
};
