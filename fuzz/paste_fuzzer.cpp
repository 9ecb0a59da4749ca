// Feeds arbitrary bytes to the canvas's pasteboard reader, as another program may put
// anything under its private type. Whatever it accepts must archive again and read back
// to as many objects of the same kinds.
#include "CPaintObj.h"
#include "FOLPasteboardArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FOLObjectList objects;
    std::string error;
    if (!FOLUnarchivePaintObjects(data, size, objects, error)) {
        if (!objects.empty() || error.empty())
            std::abort();
        return 0;
    }
    std::vector<CPaintObj*> raw;
    for (const auto& object : objects)
        raw.push_back(object.get());
    const std::vector<uint8_t> again = FOLArchivePaintObjects(raw);
    FOLObjectList back;
    if (!FOLUnarchivePaintObjects(again.data(), again.size(), back, error) || back.size() != objects.size())
        std::abort();
    for (size_t i = 0; i < back.size(); ++i)
        if (back[i]->objectKind() != objects[i]->objectKind())
            std::abort();
    return 0;
}
