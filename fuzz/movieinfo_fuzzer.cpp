// The slideshow library's reader of a movie's information items and of the archive in them.
#include "FOLMovieMetadata.h"
#include "FOLSlideShowInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    if (auto archive = FOLReadMovieInfoArchive(data, size, error))
        FOLDecodeSlideShowInfo(*archive);
    return 0;
}
