/*
 * Reads the country list from a file or from text in memory; both entry points load a TinyXML
 * document and pass it to readDocument, so they follow the same rules. A failed load or a missing
 * "content" gives no list, while an empty "content" gives an empty one.
 */
#include "FOLCountryList.h"

#include "FOLOrderReply.h"
#include "FOLXmlFile.h"

#include <tinyxml.h>

namespace {

std::optional<FOLCountryList> readDocument(const TiXmlDocument& document, std::string* error)
{
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* content = root ? root->FirstChildElement("content") : nullptr;
    if (!content) {
        if (error)
            *error = "the country list has no content";
        return std::nullopt;
    }
    FOLCountryList list;
    for (const TiXmlElement* c = content->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const TiXmlElement* name = c->FirstChildElement("country_name");
        if (!FOLHasText(name))
            continue;
        const QString shown = FOLElementText(name);
        // Taken before the duplicate check, so a repeated country can still set the default; the
        // last attribute in the file wins.
        if (const char* labDefault = name->Attribute("Labdefault"))
            list.labDefault = QString::fromUtf8(labDefault);
        // The first entry of a name stays, with its code, even if a later one has a different
        // code.
        bool known = false;
        for (const FOLCountry& k : list.countries)
            known = known || k.name == shown;
        if (!known)
            list.countries.push_back({shown, FOLElementText(FOLNextNamed(name, "country_iso_code"))});
    }
    return list;
}

} // namespace

QString FOLCountryList::isoCodeOf(const QString& name) const
{
    // The match is exact, including case.
    for (const FOLCountry& c : countries)
        if (c.name == name)
            return c.isoCode;
    return {};
}

std::optional<FOLCountryList> FOLReadCountryList(const std::filesystem::path& file, std::string* error)
{
    TiXmlDocument document;
    if (!FOLLoadXmlFile(document, file, false, error))
        return std::nullopt;
    return readDocument(document, error);
}

std::optional<FOLCountryList> FOLReadCountryListText(const std::string& text, std::string* error)
{
    TiXmlDocument document;
    if (!FOLParseXmlText(document, text, "countrylist.xml", false, error))
        return std::nullopt;
    return readDocument(document, error);
}
