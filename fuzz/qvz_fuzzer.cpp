// Feeds arbitrary bytes to the QVZ reader: header only, stored thumbnail and full decode.
#include "CxImageQVZ.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tagCxImageHeader header;
    bool headerOk = false;
    {
        CxImageQVZ codec;
        CxMemFile file(data, size);
        headerOk = codec.Decode(&file, header);
    }
    {
        CxImageQVZ codec;
        CxMemFile file(data, size);
        codec.Decode(&file, true);
    }
    // Raw rows are bounded by the file's size; a JPEG stream may claim a large picture, so
    // the full decode is left out for pictures beyond what a fuzz run should allocate.
    if (headerOk && uint64_t(header.width) * uint64_t(header.height) <= (uint64_t(1) << 22)) {
        CxImageQVZ codec;
        codec.SetEncrptionKey("fuzzpass");
        codec.Set32BitRequest(true);
        CxMemFile file(data, size);
        codec.Decode(&file, false);
    }
    return 0;
}
