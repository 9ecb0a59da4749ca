// Loading untrusted bytes the way the bitmap object does: the probe through every codec,
// then the thumbnail decodes (page preview trailer, reduced BMP and TGA).
#include "CxImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CxImage probe;
    probe.Decode(data, size, CXIMAGE_FORMAT_UNKNOWN);
    for (uint32_t type : {CXIMAGE_FORMAT_UNKNOWN, CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_TGA}) {
        CxMemFile file(data, size);
        CxImage thumb;
        thumb.Decode(&file, type, true);
    }
    return 0;
}
