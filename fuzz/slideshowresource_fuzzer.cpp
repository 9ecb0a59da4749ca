// The slideshow library's and the player's reader of a bundle's resource archive.
#include "FOLSlideShowBundle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    FOLReadSlideShowResource(std::vector<uint8_t>(data, data + size), error);
    return 0;
}
