#pragma once
// XML texts that nest elements deep enough to overflow the stack of a recursive parser,
// the depth hidden from a plain scan: behind a quoted declaration value holding ">" and
// a comment opener, and behind an entity that runs past a comment opener to its ";".
// Every XML reader must refuse them without a crash.
#include <string>
#include <vector>

inline std::vector<std::string> FOLHostileXmlTexts(int levels = 1200000)
{
    std::string deep;
    deep.reserve(static_cast<size_t>(levels) * 7);
    for (int i = 0; i < levels; ++i)
        deep.append("<a>");
    for (int i = 0; i < levels; ++i)
        deep.append("</a>");
    return {"<?xml version=\"> <!--\" ?>\n" + deep + "-->", "<r>&#x<!--x;" + deep + "--></r>"};
}
