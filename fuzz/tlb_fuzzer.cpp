// Feeds arbitrary bytes to the TLB reader: full decode (with and without the 32-bit
// side buffer), the stored-thumbnail decode and the header-only read. A decoded picture
// is written back out, so the writer sees whatever the reader accepts.
#include "CxImage.h"
#include "CxImageTLB.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool request : {false, true}) {
        CxImageTLB codec;
        codec.Set32BitRequest(request);
        CxMemFile file(data, size);
        if (codec.Decode(&file, false) && codec.GetBpp() >= 24) {
            std::vector<uint8_t> out;
            codec.Encode(out, CXIMAGE_FORMAT_TLB);
        }
    }
    {
        CxImageTLB codec;
        CxMemFile file(data, size);
        codec.Decode(&file, true);
    }
    {
        CxImageTLB codec;
        CxMemFile file(data, size);
        tagCxImageHeader header;
        codec.Decode(&file, header);
    }
    return 0;
}
