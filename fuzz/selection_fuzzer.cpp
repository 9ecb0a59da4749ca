// Feeds arbitrary bytes to the enhancement editor's selection-file reader. What it
// accepts must write back and read again to the same regions and paths.
#include "CDrawBezier.h"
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
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!(again[i]->m_position == objects[i]->m_position))
            std::abort();
        // A path comes back with the same points and a count that fits its nodes.
        const auto* path = dynamic_cast<const CDrawBezier*>(objects[i].get());
        const auto* back = dynamic_cast<const CDrawBezier*>(again[i].get());
        if (!path != !back)
            std::abort();
        if (path && (back->m_nPts() != path->m_nPts() || back->nHandles != path->nHandles ||
                     !CDrawBezier::pointsFitNodes(path->m_nPts(), path->nHandles, path->IsFinished)))
            std::abort();
        for (int k = 0; path && k < path->m_nPts(); ++k)
            if (back->pointAt(k).x != path->pointAt(k).x || back->pointAt(k).y != path->pointAt(k).y)
                std::abort();
    }
    return 0;
}
