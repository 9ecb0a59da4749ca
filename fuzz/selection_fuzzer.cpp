// Feeds arbitrary bytes to the enhancement editor's selection-file reader. What it
// accepts must write back and read again to the same regions.
#include "CDrawObj.h"
#include "FOLArchiver.h"
#include "FOLMacEnhancementDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<std::unique_ptr<CDrawObj>> objects;
    std::string version, reason;
    if (!FOLMacEnhancementDocument::decodeSelection(bytes, objects, &version, &reason)) {
        if (!objects.empty() || reason.empty())
            std::abort();
        return 0;
    }
    FOLArchiveWriter coder;
    coder.beginObject();
    coder.encodeString(version);
    for (const auto& object : objects) {
        coder.encodeString(object->className());
        coder.beginObject();
        object->encodeWithCoder(coder);
        coder.endObject();
    }
    coder.endObject();
    std::vector<std::unique_ptr<CDrawObj>> again;
    if (!FOLMacEnhancementDocument::decodeSelection(coder.toBytes(), again, nullptr, nullptr) ||
        again.size() != objects.size())
        std::abort();
    for (size_t i = 0; i < objects.size(); ++i)
        if (!(again[i]->m_position == objects[i]->m_position))
            std::abort();
    return 0;
}
