#include "CXmlFile.h"

#include "FOLSafeFile.h"
#include "FOLXmlFile.h"

#include <fstream>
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

bool CParseXml(TiXmlDocument& doc, const std::string& text, bool condenseWhiteSpace)
{
    // The XML library steps over a multi-byte character by its lead byte alone, so a
    // character cut off at the end of hostile text would make it read past the text.
    if (text.find('\0') != std::string::npos || !FOLIsValidUtf8(text.c_str()))
        return false;
    return FOLParseXmlText(doc, text, "XML text", condenseWhiteSpace) && doc.RootElement() != nullptr;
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
