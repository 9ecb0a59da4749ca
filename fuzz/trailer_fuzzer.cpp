// The page preview trailer reader over untrusted page files.
#include "CxImageBMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CxMemFile file(data, size);
    CxImageBMP bmp;
    bmp.Set32BitRequest(true);
    bmp.DecodeUnknownFormat(&file);
    return 0;
}
