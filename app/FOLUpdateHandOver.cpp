/*
 * Derives two update addresses from one and stores them as XML for the updaters. FOLWriteUpdateXml
 * makes a fresh file without an Indicator, and FOLSetUpdateIndicator edits a file that exists, so
 * the indicator has to be set after each fresh write.
 */
#include "FOLUpdateHandOver.h"

#include "FOLXmlFile.h"

#include <QStringList>

#include <tinyxml.h>

namespace {

TiXmlElement* textElement(const char* name, const QString& text)
{
    // The caller owns the element until it links it into a tree, which then deletes it. TinyXML
    // copies the text, so the temporary bytes may go.
    auto* element = new TiXmlElement(name);
    element->LinkEndChild(new TiXmlText(text.toUtf8().constData()));
    return element;
}

} // namespace

QString FOLContentUpdateUrl(const QString& address)
{
    QString url = address;
    // The replacement has a capital F, so an address already converted passes through unchanged.
    return url.replace(QStringLiteral("folianto"), QStringLiteral("Folianto2.0"), Qt::CaseSensitive);
}

QString FOLSoftwareUpdateUrl(const QString& address)
{
    QString scheme = QStringLiteral("http://");
    QString rest = address;
    for (const QString& known : {QStringLiteral("http://"), QStringLiteral("https://")}) {
        if (address.startsWith(known, Qt::CaseInsensitive)) {
            scheme = address.left(known.size());
            rest = address.mid(known.size());
            break;
        }
    }
    // Empty parts are skipped, so doubled or trailing slashes do not count as components. For
    // "h/a/b/c" the file is "c", "b" is dropped, and "h/a" is left to stand before the new folder.
    QStringList components = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString file = components.isEmpty() ? QString() : components.takeLast();
    if (!components.isEmpty())
        components.removeLast();
    return scheme + components.join(QLatin1Char('/')) + QStringLiteral("/Software_Folianto_Mac/") + file;
}

bool FOLWriteUpdateXml(const std::filesystem::path& folder, const QString& address, std::string* error)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    auto* root = new TiXmlElement("LABINFO");
    root->LinkEndChild(textElement("UPDATEURL", FOLContentUpdateUrl(address)));
    root->LinkEndChild(textElement("UPDATEURL_SOFTWARE", FOLSoftwareUpdateUrl(address)));
    document.LinkEndChild(root);
    return FOLSaveXmlFile(document, folder / kFOLUpdateXmlName, {}, error);
}

bool FOLSetUpdateIndicator(const std::filesystem::path& file, const char* indicator, std::string* error)
{
    TiXmlDocument document;
    if (!FOLLoadXmlFile(document, file, false, error))
        return false;
    TiXmlElement* root = document.RootElement();
    if (!root) {
        if (error)
            *error = file.string() + ": no root element";
        return false;
    }
    if (TiXmlElement* existing = root->FirstChildElement("Indicator")) {
        // Clear() removes the old text but keeps the element's attributes and its place in the
        // root.
        existing->Clear();
        existing->LinkEndChild(new TiXmlText(indicator));
    } else {
        // This branch reads the indicator as Latin-1 and the one above takes its bytes as they
        // are: plain ASCII gives the same file either way.
        root->LinkEndChild(textElement("Indicator", QString::fromLatin1(indicator)));
    }
    return FOLSaveXmlFile(document, file, {}, error);
}
