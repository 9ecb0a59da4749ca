// BMP decoder over untrusted bytes: full decode, reduced decode and header-only read.
#include "CxImageBMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool thumbnail : {false, true}) {
        CxMemFile file(data, size);
        CxImageBMP bmp;
        bmp.Set32BitRequest(thumbnail);
        if (bmp.Decode(&file, thumbnail)) {
            std::vector<uint8_t> out;
            bmp.Encode(out, CXIMAGE_FORMAT_BMP);
        }
    }
    CxMemFile file(data, size);
    CxImageBMP bmp;
    tagCxImageHeader header;
    bmp.Decode(&file, header);
    return 0;
}
