/*
 * Builds short display texts: file sizes, and localised messages with their placeholders filled
 * in. The message functions look the key up in the string table and pass the template to one
 * shared routine; the integer forms turn their numbers into text first and then take the same
 * path.
 */
#include "FOLTextHelpers.h"

#include "FOLStringTable.h"

#include <cstdio>

std::string FormatFileSize(uint64_t size)
{
    char text[32];
    FormatFileSize(size, text, sizeof(text));
    return text;
}

void FormatFileSize(uint64_t size, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    // The unit is chosen before rounding to two decimals, so 1048575 still counts as KB and prints
    // as "1024.00 KB", while 1048576 prints as "1.00 MB".
    if (size > 0xFFFFF)
        std::snprintf(out, outSize, "%.02f MB", size / 1048576.0);
    else if (size < 1024)
        std::snprintf(out, outSize, "%u Bytes", unsigned(size));
    else
        std::snprintf(out, outSize, "%.02f KB", size / 1024.0);
}

void Replace(std::string& text, const std::string& search, const std::string& replacement)
{
    if (text.empty() || search.empty())
        return;
    auto at = text.find(search);
    if (at != std::string::npos)
        text.replace(at, search.size(), replacement);
}

namespace {

// Fills the first "%1" and the first "%2" of the template, each from the template's own
// text, so substituted values are never scanned again.
std::string fill(const std::string& format, const std::string* value1, const std::string* value2)
{
    // Both positions are fixed before any copying. A placeholder that is absent, or has no value,
    // gives npos, which i never reaches, so its value is simply left out.
    size_t at1 = value1 ? format.find("%1") : std::string::npos;
    size_t at2 = value2 ? format.find("%2") : std::string::npos;
    std::string out;
    out.reserve(format.size() + 32);
    for (size_t i = 0; i < format.size();) {
        if (i == at1) {
            out += *value1;
            i += 2;
        } else if (i == at2) {
            out += *value2;
            i += 2;
        } else {
            out += format[i++];
        }
    }
    return out;
}

} // namespace

void NVXFormatString1(std::string& out, const std::string& key, const std::string& value)
{
    out = fill(FOLLocalizedString(key), &value, nullptr);
}

void NVXFormatString1(std::string& out, const std::string& key, int value)
{
    NVXFormatString1(out, key, std::to_string(value));
}

void NVXFormatString2(std::string& out, const std::string& key, const std::string& value1, const std::string& value2)
{
    out = fill(FOLLocalizedString(key), &value1, &value2);
}

void NVXFormatString2(std::string& out, const std::string& key, int value1, int value2)
{
    NVXFormatString2(out, key, std::to_string(value1), std::to_string(value2));
}
