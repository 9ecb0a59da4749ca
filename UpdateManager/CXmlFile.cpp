#include "CXmlFile.h"

#include "FOLSafeFile.h"

#include <fstream>
#include <mutex>
#include <sstream>

bool CReadSmallFile(const std::filesystem::path& file, std::string& text)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kCMaxXmlFileSize)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

namespace {

// Well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF). The XML
// library steps over a multi-byte character by its lead byte alone, so a cut-off
// character at the end would make it read past the text.
bool isUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int length = 0;
        unsigned low = 0x80, high = 0xBF;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p <= length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += length + 1;
    }
    return true;
}

} // namespace

bool CParseXml(TiXmlDocument& doc, const std::string& text, bool condenseWhiteSpace)
{
    if (!isUtf8(text) || text.find('\0') != std::string::npos)
        return false;
    static std::mutex lock;
    std::lock_guard guard(lock);
    const bool before = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(condenseWhiteSpace);
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlBase::SetCondenseWhiteSpace(before);
    return !doc.Error() && doc.RootElement() != nullptr;
}

bool CLoadXmlFile(TiXmlDocument& doc, const std::filesystem::path& file, bool condenseWhiteSpace)
{
    std::string text;
    return CReadSmallFile(file, text) && CParseXml(doc, text, condenseWhiteSpace);
}

bool CSaveXmlFile(const TiXmlDocument& doc, const std::filesystem::path& file)
{
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    doc.Accept(&printer);
    FOLSafeFile out(file);
    FILE* f = out.open();
    if (!f)
        return false;
    const std::string& text = printer.Str();
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        out.abort();
        return false;
    }
    return out.commit();
}
