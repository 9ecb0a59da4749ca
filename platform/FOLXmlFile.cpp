#include "FOLXmlFile.h"

#include "FOLSafeFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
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

// The parser's own steps (white space, names, characters with their entities, tag
// comparison), so the nesting scan moves through the text exactly as the parser does.
struct ParserSteps : TiXmlBase {
    using TiXmlBase::GetChar;
    using TiXmlBase::IsAlpha;
    using TiXmlBase::IsWhiteSpace;
    using TiXmlBase::ReadName;
    using TiXmlBase::SkipWhiteSpace;
    using TiXmlBase::StringEqual;
};
constexpr TiXmlEncoding kUtf8 = TIXML_ENCODING_UTF8;

bool startsWith(const char* p, const char* tag, bool ignoreCase = false)
{
    return *p && ParserSteps::StringEqual(p, tag, ignoreCase, kUtf8);
}

// Past the end tag, reading characters (and entities) as the parser's text reader does;
// null where the parser gives up.
const char* readText(const char* p, const char* endTag)
{
    char value[4];
    int length = 0;
    while (p && *p && !ParserSteps::StringEqual(p, endTag, false, kUtf8))
        p = ParserSteps::GetChar(p, value, &length, kUtf8);
    if (p && *p)
        p += std::char_traits<char>::length(endTag);
    return p && *p ? p : nullptr;
}

// One attribute, name = value, quoted or not; null where the parser gives up.
const char* readAttribute(const char* p)
{
    std::string name;
    p = ParserSteps::SkipWhiteSpace(p, kUtf8);
    if (!p || !*p)
        return nullptr;
    p = ParserSteps::ReadName(p, &name, kUtf8);
    if (!p || !*p)
        return nullptr;
    p = ParserSteps::SkipWhiteSpace(p, kUtf8);
    if (!p || *p != '=')
        return nullptr;
    p = ParserSteps::SkipWhiteSpace(p + 1, kUtf8);
    if (!p || !*p)
        return nullptr;
    if (*p == '\'' || *p == '"') {
        const char endTag[2] = {*p, 0};
        return readText(p + 1, endTag);
    }
    while (*p && !ParserSteps::IsWhiteSpace(*p) && *p != '/' && *p != '>') {
        if (*p == '\'' || *p == '"')
            return nullptr;
        ++p;
    }
    return p;
}

// "<?xml …>": the parser reads its version, encoding and standalone as quoted
// attributes, which may hold a ">", and steps over anything else up to white space.
const char* readDeclaration(const char* p)
{
    p += 5;
    while (p && *p) {
        if (*p == '>')
            return p + 1;
        p = ParserSteps::SkipWhiteSpace(p, kUtf8);
        if (!p || !*p)
            break;
        if (startsWith(p, "version", true) || startsWith(p, "encoding", true) || startsWith(p, "standalone", true)) {
            p = readAttribute(p);
        } else {
            while (*p && *p != '>' && !ParserSteps::IsWhiteSpace(*p))
                ++p;
        }
    }
    return nullptr;
}

// A start tag, from its "<" to past its ">"; opened tells whether content follows
// (not "/>"). Null where the parser gives up.
const char* readStartTag(const char* p, bool& opened)
{
    std::string name;
    p = ParserSteps::SkipWhiteSpace(p + 1, kUtf8);
    p = p ? ParserSteps::ReadName(p, &name, kUtf8) : nullptr;
    while (p && *p) {
        p = ParserSteps::SkipWhiteSpace(p, kUtf8);
        if (!p || !*p)
            return nullptr;
        if (*p == '/') {
            opened = false;
            return p[1] == '>' ? p + 2 : nullptr;
        }
        if (*p == '>') {
            opened = true;
            return p + 1;
        }
        p = readAttribute(p);
    }
    return nullptr;
}

// Past the first ">" (what the parser calls an unknown node, and an end tag); the
// text's end when there is none.
const char* pastBracket(const char* p)
{
    const char* close = std::strchr(p + 1, '>');
    return close ? close + 1 : p + std::strlen(p);
}

// Past the terminator; the text's end when it is missing.
const char* pastTerminator(const char* p, const char* terminator)
{
    const char* at = std::strstr(p, terminator);
    return at ? at + std::strlen(terminator) : p + std::strlen(p);
}

} // namespace

int FOLXmlNestingDepth(const std::string& text, int limit)
{
    // The parser steps over a multi-byte sequence by the length its first byte announces;
    // past a broken one only the text before it is walked (the parser never sees such text).
    if (const char* bad = FOLFirstInvalidUtf8(text.c_str()))
        return FOLXmlNestingDepth(std::string(text.c_str(), bad), limit);
    // Walks the parser's way through the text (up to its first zero byte, where the parser
    // stops) without building anything. Where the parser would give up, so does the walk:
    // nothing after that point is parsed.
    int depth = 0;
    int deepest = 0;
    const char* p = ParserSteps::SkipWhiteSpace(text.c_str(), kUtf8);
    while (p && *p && deepest <= limit) {
        if (depth > 0 && *p != '<') {
            // Text inside an element, read up to the next "<" (entities may hide one).
            p = readText(p, "<");
            p = p ? p - 1 : nullptr;
        } else if (*p != '<') {
            break;  // nothing more the parser reads after the last top-level node
        } else if (depth > 0 && startsWith(p, "</")) {
            p = pastBracket(p);
            --depth;
        } else if (startsWith(p, "<?xml", true)) {
            p = readDeclaration(p);
        } else if (startsWith(p, "<!--")) {
            p = pastTerminator(p + 4, "-->");
        } else if (startsWith(p, "<![CDATA[")) {
            p = pastTerminator(p + 9, "]]>");
        } else if (startsWith(p, "<!")) {
            p = pastBracket(p);
        } else if (ParserSteps::IsAlpha(static_cast<unsigned char>(p[1]), kUtf8) || p[1] == '_') {
            // The parser makes the element before it reads the tag, and keeps it when the
            // tag is broken; an empty element is one level too, just not a lasting one.
            deepest = std::max(deepest, depth + 1);
            bool opened = false;
            p = readStartTag(p, opened);
            if (p && opened)
                ++depth;
        } else {
            p = pastBracket(p);
        }
        if (p)
            p = ParserSteps::SkipWhiteSpace(p, kUtf8);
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

std::string FOLXmlWithLineFeeds(const std::string& text)
{
    const size_t end = std::min(text.find('\0'), text.size());
    if (text.find('\r') >= end)
        return text.substr(0, end);
    std::string out;
    out.reserve(end);
    for (size_t i = 0; i < end; ++i) {
        if (text[i] != '\r')
            out += text[i];
        else if (i + 1 >= end || text[i + 1] != '\n')
            out += '\n';
    }
    return out;
}

bool FOLParseXmlText(TiXmlDocument& document, const std::string& rawText, const std::string& name,
                     bool condenseWhiteSpace, std::string* error)
{
    document.Clear();
    // The parser reads up to the first zero byte; CR LF and lone CR end lines as LF, as
    // they do when the library loads a file itself.
    const std::string text = FOLXmlWithLineFeeds(rawText);
    // The library's UTF-8 mode steps over a broken multi-byte sequence by the length its
    // first byte announces, past the end of the text; such text never reaches it.
    if (const char* bad = FOLFirstInvalidUtf8(text.c_str())) {
        const auto line = 1 + std::count(text.c_str(), bad, '\n');
        setError(error, name + ": not valid UTF-8 at line " + std::to_string(line));
        return false;
    }
    if (FOLXmlNestingDepth(text) > kFOLXmlMaxDepth) {
        setError(error, name + ": elements nested deeper than " + std::to_string(kFOLXmlMaxDepth) + " levels");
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
