/*
 * Reads and records the version installed last in a small XML status file. Recording edits a file
 * that already exists and otherwise builds a new one from a fixed text; both ways save through
 * CSaveXmlFile().
 */
#include "CUpdateStatusFile.h"

#include "CXmlFile.h"

namespace fs = std::filesystem;

std::optional<std::string> CReadInstalledVersion(const fs::path& file)
{
    TiXmlDocument doc;
    if (!CLoadXmlFile(doc, file, false))
        return std::nullopt;
    // CLoadXmlFile() succeeds only when there is a root element, so RootElement() is not null
    // here.
    const TiXmlElement* version = doc.RootElement()->FirstChildElement("ApplicationVersion");
    if (!version || !version->GetText())
        return std::nullopt;
    return std::string(version->GetText());
}

namespace {

bool update(const fs::path& file, const std::string& version)
{
    TiXmlDocument doc;
    if (!CLoadXmlFile(doc, file, false))
        return false;
    if (TiXmlElement* element = doc.RootElement()->FirstChildElement("ApplicationVersion")) {
        // The old text has to go first, or the new one would be appended to it; the element then
        // owns the linked TiXmlText.
        element->Clear();
        element->LinkEndChild(new TiXmlText(version));
    }
    return CSaveXmlFile(doc, file);
}

bool create(const fs::path& file, const std::string& version)
{
    TiXmlDocument doc;
    if (!CParseXml(doc,
                   "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
                   "<Configuration><ApplicationVersion/><UpdatePostponeTick>1</UpdatePostponeTick></Configuration>",
                   false))
        return false;
    doc.RootElement()->FirstChildElement("ApplicationVersion")->LinkEndChild(new TiXmlText(version));
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return CSaveXmlFile(doc, file);
}

} // namespace

bool CRecordInstalledVersion(const fs::path& file, const std::string& version)
{
    std::error_code ec;
    return fs::exists(file, ec) ? update(file, version) : create(file, version);
}
