#pragma once
#include <QStringList>
#include <QVariantMap>

#include <filesystem>
#include <string>

class TiXmlDocument;
class TiXmlElement;
class ConfigAlbumData;

// The reader of the lab's product catalogue "Config/software_config.xml": turns the
// product categories under "software_configuration" > "Lumio_Folianto" into the
// catalogue holder's dictionaries (see ConfigAlbumData), linking each configuration to
// the page and cover entries it names.
//
// A malformed catalogue is refused with a clear error, never a crash: a file that is
// missing, cannot be parsed or has no root is refused whole (the holder keeps what it
// had), and so is a file that is not valid UTF-8; a category that is malformed (a
// missing "mode", "Description" or "image" attribute) is left out while the others are
// read. Every
// such error names the file, the element and its line, is kept in errors() and is
// reported once per read through the alert ("Error: " and the errors). The reader never
// ends the program: whether the program can go on without products is for the new-album
// wizard to decide.
class UnarchiveXmlFile {
public:
    static UnarchiveXmlFile& sharedXMLFile();

    // Reads "Config/software_config.xml" of the application folder into the shared
    // holder. True when the file was parsed and has a root element.
    bool unarchiveSoftwareConfigFile();
    bool unarchiveSoftwareConfigFile(const std::filesystem::path& file, ConfigAlbumData& holder);
    // The same for catalogue text in memory; name stands for the file in errors.
    bool unarchiveSoftwareConfigText(const std::string& text, const std::string& name, ConfigAlbumData& holder);

    // The errors of the last read, empty when it was clean.
    const QStringList& errors() const { return m_errors; }

    // The steps of the read, for the family element, a category's configuration list,
    // and the first element of a page or cover list.
    QVariantMap loadProductCategoryList(const TiXmlElement* family, ConfigAlbumData& holder);
    QVariantMap loadConfigList(const TiXmlElement* configList);
    QVariantMap loadPageList(const TiXmlElement* first);
    QVariantMap loadCoverList(const TiXmlElement* first);

private:
    bool read(const TiXmlDocument& document, bool parsed, std::string error, ConfigAlbumData& holder);
    QString text(const TiXmlElement* element);
    QString attribute(const TiXmlElement* element, const char* name);
    void fail(const TiXmlElement* element, const QString& what);
    // Money is a plain decimal ("29.90"); a list of tier prices has one entry per tier
    // (tiers < 0: not counted). A malformed amount fails the category.
    void checkMoney(const TiXmlElement* element, int tiers = -1);
    void putText(QVariantMap& dict, const QString& key, const TiXmlElement* element);
    QVariantMap fillDictionary(const TiXmlElement* fill, bool colourInFirstChild);
    QVariantMap outlineDictionary(const TiXmlElement* outline, bool colourInFirstChild);
    QVariantMap refImageDictionary(const TiXmlElement* element);
    QVariantMap displaySidesDictionary(const TiXmlElement* element);
    QVariantMap displayRectDictionary(const TiXmlElement* element);
    QVariantMap accessoriesCategoryDictionary(const TiXmlElement* element);
    QVariantMap configDictionary(const TiXmlElement* element);
    QVariantMap pageDictionary(const TiXmlElement* element);
    QVariantMap coverDictionary(const TiXmlElement* element);
    static QVariantMap link(const QString& indexes, const QVariantMap& entries, const char* prefix);

    std::string m_fileName;
    QStringList m_errors;
    bool m_categoryFailed = false;
};
