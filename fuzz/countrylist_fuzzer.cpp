// The lab's country list as a hostile file.
#include "FOLCountryList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto list = FOLReadCountryListText(std::string(reinterpret_cast<const char*>(data), size));
    if (!list)
        return 0;
    // Every country has a name and is listed once, so its code is the one kept for it.
    for (const FOLCountry& c : list->countries)
        if (c.name.isEmpty() || list->isoCodeOf(c.name) != c.isoCode)
            __builtin_trap();
    return 0;
}
