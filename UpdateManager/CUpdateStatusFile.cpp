#include "CUpdateStatusFile.h"

#include "CXmlFile.h"

namespace fs = std::filesystem;

std::optional<std::string> CReadInstalledVersion(const fs::path& file)
{
    TiXmlDocument doc;
    if (!CLoadXmlFile(doc, file, false))
        return std::nullopt;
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
        element->Clear();
        element->LinkEndChild(new TiXmlText(version));
    }
    return CSaveXmlFile(doc, file);
}

bool create(const fs::path& file, const std::string& version)
{
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    auto* root = new TiXmlElement("Configuration");
    doc.LinkEndChild(root);
    auto* element = new TiXmlElement("ApplicationVersion");
    element->LinkEndChild(new TiXmlText(version));
    root->LinkEndChild(element);
    auto* tick = new TiXmlElement("UpdatePostponeTick");
    tick->LinkEndChild(new TiXmlText("1"));
    root->LinkEndChild(tick);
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
