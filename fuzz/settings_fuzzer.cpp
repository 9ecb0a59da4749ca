// Feeds arbitrary bytes to the album designer's reader of "settings.cfg"; what it takes must
// write back and read again whole.
#include "CAppInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAppInfo settings;
    const CAppInfo::ReadResult first = settings.fromBytes(data, size);
    if (first.taken > CAppInfo::kSettingsCount || (first.taken == 0 && first.problems.isEmpty()))
        __builtin_trap();
    const std::vector<uint8_t> written = settings.toBytes();
    CAppInfo again;
    const CAppInfo::ReadResult second = again.fromBytes(written.data(), written.size());
    if (second.taken != CAppInfo::kSettingsCount || !second.problems.isEmpty())
        __builtin_trap();  // whatever was taken is written so that it reads back
    if (again.toBytes() != written)
        __builtin_trap();
    return 0;
}
