/*
 * Loads the lab's details from an XML file into one shared object. The call without arguments
 * finds the file and hands it to the other overload, which reads a single record and overwrites
 * only the fields whose elements have text. Reading a second file therefore lays its values over
 * those of the first.
 */
#include "PatcherXMLData.h"

#include "CApplicationContext.h"
#include "FOLApplicationFolder.h"
#include "FOLNumberText.h"
#include "FOLXmlFile.h"

#include <tinyxml.h>

namespace {

// The element's text, or a null text when it has none.
QString textOf(const TiXmlElement* element)
{
    // A null text, unlike an empty one, tells the caller that there is nothing to store, so the
    // isNull tests keep the old value.
    const char* text = element ? element->GetText() : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

PatcherXMLData& PatcherXMLData::sharedPatcherXMLData()
{
    static PatcherXMLData instance;
    return instance;
}

int PatcherXMLData::getXmlData()
{
    const CApplicationContext* context = CApplicationContext::shared();
    // Without an application context the folder comes from FOLApplicationFolder instead.
    const auto folder = context ? context->getApplicationPath() : FOLApplicationFolder();
    return getXmlData(folder / "Resources" / "PatcherData.xml");
}

int PatcherXMLData::getXmlData(const std::filesystem::path& file)
{
    TiXmlDocument document;
    if (!FOLLoadXmlFile(document, file, false))
        return 0;
    const TiXmlElement* root = document.RootElement();
    // The record is the root's first child element, whatever its name; later records are not read.
    const TiXmlElement* record = root ? root->FirstChildElement() : nullptr;
    if (!record)
        return 0;
    // The id is found by position, as the record's first child element, while the other fields are
    // looked up by name. Putting another element first in the file would change the id.
    const QString id = textOf(record->FirstChildElement());
    if (!id.isNull())
        m_sID = id;
    // Pairs element names with members, so a further text field needs only a new row.
    const struct {
        const char* name;
        QString* field;
    } texts[] = {
        {"LabName", &m_sLabName},         {"WebSite", &m_sWebSite},     {"SalesEmail", &m_sSalesMail},
        {"SupportEmail", &m_sSupportMail}, {"GrouperEmailID", &m_sGroupMail}, {"UserName", &m_sUserName},
    };
    for (const auto& entry : texts) {
        const QString text = textOf(record->FirstChildElement(entry.name));
        if (!text.isNull())
            *entry.field = text;
    }
    const QString ip = textOf(record->FirstChildElement("IPAddress"));
    // Converted only when there is text, so a missing element cannot replace the stored number.
    if (!ip.isNull())
        m_iIPAddress = FOLIntValue(ip);
    const QString port = textOf(record->FirstChildElement("PortNumber"));
    if (!port.isNull())
        m_iPortNumber = FOLIntValue(port);
    // "Password" is deliberately not read: nothing uses it, and a secret is not kept.
    return 0;
}
