// Feeds arbitrary bytes to the updater's check of a zip package's central directory;
// what it accepts must hold no name that climbs out of the unpacking folder.
#include "CZipPackage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CZipListing listing = CCheckZipEntries(data, size);
    if (listing.ok)
        for (const std::string& name : listing.names)
            if (name.empty() || name.front() == '/' || name == ".." || name.rfind("../", 0) == 0 ||
                name.find("/../") != std::string::npos ||
                (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0))
                std::abort();
    return 0;
}
