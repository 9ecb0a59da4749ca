// Checks the nesting scan that guards every XML reader against the library's parser:
// for any text the scan lets through, the tree the parser builds is never deeper than
// the scan said, so no text can carry the parser deeper than the readers allow.
#include "FOLXmlFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

int treeDepth(const TiXmlNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            if (child->ToElement())
                pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int scanned = FOLXmlNestingDepth(text, 1 << 20);
    // Parsing deeper texts is what the scan exists to prevent; the parser never sees
    // broken UTF-8 either.
    if (scanned > kFOLXmlMaxDepth || FOLFirstInvalidUtf8(text.c_str()))
        return 0;
    // The parser's steps through white space differ with condensing; both are checked.
    TiXmlBase::SetCondenseWhiteSpace(size % 2 == 0);
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (treeDepth(document) > scanned)
        __builtin_trap();
    return 0;
}
