#include "FOLXmlFile.h"

#include "FOLSafeFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace {

std::mutex& condenseLock()
{
    static std::mutex lock;
    return lock;
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Index just past the terminator, or the text's end when it is missing.
size_t skipPast(const std::string& text, size_t from, const char* terminator)
{
    const size_t at = text.find(terminator, from);
    return at == std::string::npos ? text.size() : at + std::char_traits<char>::length(terminator);
}

} // namespace

int FOLXmlNestingDepth(const std::string& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    while (i < text.size() && deepest <= limit) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast(text, i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast(text, i + 9, "]]>");
        } else if (i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '!')) {
            i = skipPast(text, i + 2, ">");
        } else if (i + 1 < text.size() && text[i + 1] == '/') {
            depth = depth > 0 ? depth - 1 : 0;
            i = skipPast(text, i + 2, ">");
        } else {
            // A start tag: find its end outside quoted attribute values.
            char quote = 0;
            size_t j = i + 1;
            for (; j < text.size(); ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            const bool selfClosing = j < text.size() && j > i + 1 && text[j - 1] == '/';
            // An empty element is one level for the parser too, just not a lasting one.
            deepest = std::max(deepest, depth + 1);
            if (!selfClosing)
                ++depth;
            i = j + 1;
        }
    }
    return deepest;
}

bool FOLIsValidUtf8(const char* text)
{
    return FOLFirstInvalidUtf8(text) == nullptr;
}

const char* FOLFirstInvalidUtf8(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char c = *p;
        int extra = 0;
        uint32_t value = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            value = c & 0x07;
        } else {
            return reinterpret_cast<const char*>(p);
        }
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return reinterpret_cast<const char*>(p);  // also stops at the terminating zero
            value = (value << 6) | (p[k] & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return reinterpret_cast<const char*>(p);
        p += extra + 1;
    }
    return nullptr;
}

bool FOLParseXmlText(TiXmlDocument& document, const std::string& text, const std::string& name,
                     bool condenseWhiteSpace, std::string* error)
{
    document.Clear();
    if (FOLXmlNestingDepth(text) > kFOLXmlMaxDepth) {
        setError(error, name + ": elements nested deeper than " + std::to_string(kFOLXmlMaxDepth) + " levels");
        return false;
    }
    // The library's UTF-8 mode steps over a broken multi-byte sequence by the length its
    // first byte announces, past the end of the text; such text never reaches it.
    if (const char* bad = FOLFirstInvalidUtf8(text.c_str())) {
        const auto line = 1 + std::count(text.c_str(), bad, '\n');
        setError(error, name + ": not valid UTF-8 at line " + std::to_string(line));
        return false;
    }
    {
        std::lock_guard guard(condenseLock());
        const bool previous = TiXmlBase::IsWhiteSpaceCondensed();
        TiXmlBase::SetCondenseWhiteSpace(condenseWhiteSpace);
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        TiXmlBase::SetCondenseWhiteSpace(previous);
    }
    if (document.Error()) {
        std::ostringstream out;
        out << name << ": " << document.ErrorDesc();
        if (document.ErrorRow() > 0)
            out << " at line " << document.ErrorRow() << ", column " << document.ErrorCol();
        setError(error, out.str());
        return false;
    }
    return true;
}

bool FOLLoadXmlFile(TiXmlDocument& document, const std::filesystem::path& file, bool condenseWhiteSpace,
                    std::string* error)
{
    document.Clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        setError(error, file.string() + ": cannot be read (" + ec.message() + ")");
        return false;
    }
    if (size > kFOLXmlMaxFileSize) {
        setError(error, file.string() + ": larger than " + std::to_string(kFOLXmlMaxFileSize) + " bytes");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
        setError(error, file.string() + ": cannot be read");
        return false;
    }
    return FOLParseXmlText(document, text, file.string(), condenseWhiteSpace, error);
}

std::string FOLXmlDocumentText(const TiXmlDocument& document)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (!memory)
        return {};
    document.SaveFile(memory);
    std::fclose(memory);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

bool FOLWriteFileSafely(const std::filesystem::path& file, const std::string& bytes, std::string* error)
{
    FOLSafeFile out(file);
    FILE* f = out.open();
    if (!f) {
        setError(error, file.string() + ": " + out.error());
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        out.abort();
        setError(error, file.string() + ": cannot be written");
        return false;
    }
    if (!out.commit()) {
        setError(error, file.string() + ": " + out.error());
        return false;
    }
    return true;
}

bool FOLSaveXmlFile(const TiXmlDocument& document, const std::filesystem::path& file, const std::string& tail,
                    std::string* error)
{
    const std::string text = FOLXmlDocumentText(document);
    if (text.empty()) {
        setError(error, file.string() + ": the document could not be printed");
        return false;
    }
    return FOLWriteFileSafely(file, text + tail, error);
}
