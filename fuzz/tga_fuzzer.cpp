// TGA decoder over untrusted bytes: full decode, reduced decode and header-only read.
#include "CxImageTGA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool thumbnail : {false, true}) {
        CxMemFile file(data, size);
        CxImageTGA tga;
        tga.Set32BitRequest(!thumbnail);
        if (tga.Decode(&file, thumbnail)) {
            std::vector<uint8_t> out;
            tga.Encode(out, CXIMAGE_FORMAT_TGA);
        }
    }
    CxMemFile file(data, size);
    CxImageTGA tga;
    tagCxImageHeader header;
    tga.Decode(&file, header);
    return 0;
}
