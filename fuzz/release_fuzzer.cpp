// Feeds arbitrary bytes to the updater's reader of the lab's release description and
// checks that every name it hands on is a plain name.
#include "CReleaseDescription.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CReleaseDescription d = CReadReleaseDescription(std::string(reinterpret_cast<const char*>(data), size));
    if (d.refusal.empty()) {
        for (const CReleaseFile& f : d.downloads)
            if (!CIsPlainName(f.name))
                std::abort();
        for (const CInstallEntry& e : d.entries)
            if (e.kind == CInstallEntry::Kind::Directory && !CIsPlainName(e.name))
                std::abort();
    }
    CCompareVersions(d.version, std::string(reinterpret_cast<const char*>(data), size % 32));
    return 0;
}
