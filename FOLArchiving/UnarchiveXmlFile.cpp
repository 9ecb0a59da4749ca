/*
 * Turns a parsed product catalogue into nested QVariantMaps and hands them to a ConfigAlbumData
 * holder. The entry points differ only in how they obtain the TinyXML document; they set
 * m_fileName and pass the outcome to read(), which descends from the family element through
 * categories, configurations, pages and covers. The dictionary builders return no failure: a check
 * that does not hold calls fail(), which records the error and sets m_categoryFailed, and
 * loadProductCategoryList() looks at that flag once a category is built. Repeated elements become
 * map entries with numbered keys such as "Page0" and "Page1", and link() relies on that numbering
 * having no gaps.
 */
#include "UnarchiveXmlFile.h"

#include "CApplicationContext.h"
#include "CCover.h"
#include "ConfigAlbumData.h"
#include "FOLApplicationFolder.h"
#include "FOLErrorSink.h"
#include "FOLStringTable.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"

#include <tinyxml.h>

#include <QRegularExpression>

namespace {

// Elements copied as plain text under their own name, so a spelling here is both the tag looked
// for and the key stored. "Page" and "Cover" hold comma lists of indexes, which loadConfigList()
// later resolves.
const char* const kConfigTexts[] = {"Index", "Description", "Page", "Page_Quantity", "Default_Page_Quantity",
                                    "Thickness", "Cover", "Parent_album_index", "Parent_album_cover",
                                    "Album_Representation", "Prefered_Theme", "Preferences"};
// The amounts in this table are stored as text like the rest; coverDictionary() checks them
// separately once all children have been read.
const char* const kCoverTexts[] = {"Index", "Width", "Height", "Unit", "DPI", "Page_Quantity", "Thickness", "Bleed",
                                   "Page_Quantity_Desc", "Price", "Currency", "Tax_Amount", "Cover_Type",
                                   "Margin_Left", "Margin_Right", "Margin_Top", "Margin_Bottom", "Cameo_Image",
                                   "Tax_Name", "Weight", "Weight_Unit", "Per_Page_Price", "Per_Page_Spine",
                                   "Per_Page_Weight"};
const char* const kPageTexts[] = {"Index", "Width", "Height", "Unit", "DPI"};
const char* const kAccessoryTexts[] = {"Index", "Description", "ToolTip", "Image", "Price", "Weight", "CoverWise"};

bool is(const TiXmlElement* element, const char* name)
{
    return element->ValueStr() == name;
}

// N is deduced from the argument, so the named tables above and the braced lists written at the
// call sites both work without passing a length.
template <size_t N>
bool isOneOf(const TiXmlElement* element, const char* const (&names)[N])
{
    for (const char* name : names) {
        if (is(element, name))
            return true;
    }
    return false;
}

// Makes the keys of repeated entries, counted from zero: numbered("Page", 0) gives "Page0".
QString numbered(const char* prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

} // namespace

UnarchiveXmlFile& UnarchiveXmlFile::sharedXMLFile()
{
    static UnarchiveXmlFile instance;
    return instance;
}

bool UnarchiveXmlFile::unarchiveSoftwareConfigFile()
{
    const CApplicationContext* context = CApplicationContext::shared();
    // Without a shared context the folder comes from FOLApplicationFolder(), so the catalogue can
    // be read before a context exists.
    const auto folder = context ? context->getApplicationPath() : FOLApplicationFolder();
    return unarchiveSoftwareConfigFile(folder / "Config" / "software_config.xml",
                                       ConfigAlbumData::sharedConfigAlbumData());
}

bool UnarchiveXmlFile::unarchiveSoftwareConfigFile(const std::filesystem::path& file, ConfigAlbumData& holder)
{
    // Set before anything can go wrong, because read() and fail() put this name in front of their
    // messages.
    m_fileName = file.string();
    TiXmlDocument document;
    std::string error;
    const bool parsed = FOLLoadXmlFile(document, file, false, &error);
    return read(document, parsed, error, holder);
}

bool UnarchiveXmlFile::unarchiveSoftwareConfigText(const std::string& text, const std::string& name,
                                                   ConfigAlbumData& holder)
{
    m_fileName = name;
    TiXmlDocument document;
    std::string error;
    const bool parsed = FOLParseXmlText(document, text, name, false, &error);
    return read(document, parsed, error, holder);
}

// The result tells only whether there was a document with a root. It stays true when categories
// were left out, so a caller who needs to know about those must look at errors().
bool UnarchiveXmlFile::read(const TiXmlDocument& document, bool parsed, std::string error, ConfigAlbumData& holder)
{
    m_errors.clear();
    // A document can parse and still hold no element. It is treated as a failed parse, which keeps
    // the holder untouched and replaces the error text.
    if (parsed && !document.RootElement()) {
        parsed = false;
        error = m_fileName + ": no root element";
    }
    if (parsed) {
        // A root or family element of another name is not an error: family becomes null, the
        // category loop does not run, and the holder receives empty dictionaries.
        const TiXmlElement* root = document.FirstChildElement("software_configuration");
        const TiXmlElement* family = root ? root->FirstChildElement("Lumio_Folianto") : nullptr;
        // The call fills the holder's configuration dictionary itself and returns the categories,
        // so both halves are replaced in the same read and their keys match.
        holder.setProductCatDictionary(loadProductCategoryList(family, holder));
    } else {
        m_errors.append(QString::fromStdString(error));
    }
    // One alert carries all errors of the read, one per line. It also appears when parsed is true
    // but some category failed.
    if (!m_errors.isEmpty()) {
        FOLAlert alert;
        alert.style = FOLAlertStyle::Critical;
        alert.messageText = FOLLocalizedString("Error");
        alert.defaultButton = FOLLocalizedString("OK");
        alert.informativeText = "Error: " + m_errors.join(QLatin1Char('\n')).toStdString();
        FOLReportAlert(alert);
    }
    return parsed;
}

void UnarchiveXmlFile::fail(const TiXmlElement* element, const QString& what)
{
    m_categoryFailed = true;
    m_errors.append(QStringLiteral("%1: line %2: element \"%3\": %4")
                        .arg(QString::fromStdString(m_fileName))
                        .arg(element ? element->Row() : 0)
                        .arg(element ? QString::fromUtf8(element->Value()) : QString())
                        .arg(what));
}

// Checks the amounts without changing or storing them. With tiers 1, a value that splits into two
// entries is refused even if both are well formed; with the default of -1 the number of entries
// does not matter.
void UnarchiveXmlFile::checkMoney(const TiXmlElement* element, int tiers)
{
    const QString value = text(element);
    if (value.isEmpty())
        return;  // read as absent
    // Accepts "29.90", "5." and ".5", with blanks around them, and refuses signs, exponents and
    // currency marks. It is static so the pattern is built once, not for each amount.
    static const QRegularExpression plainDecimal(QStringLiteral("^\\s*([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\s*$"));
    const QStringList entries = FOLSplitCommaList(value);
    for (const QString& entry : entries) {
        if (!plainDecimal.match(entry).hasMatch()) {
            fail(element, QStringLiteral("\"%1\" is not a plain decimal amount").arg(entry));
            // The first bad entry ends the check, so a value gives at most one error and is not
            // counted as well.
            return;
        }
    }
    if (tiers >= 0 && entries.size() != tiers)
        fail(element, QStringLiteral("holds %1 amounts instead of %2").arg(entries.size()).arg(tiers));
}

QString UnarchiveXmlFile::text(const TiXmlElement* element)
{
    // The loader refuses text that is not UTF-8, so element texts are valid here.
    const char* raw = element ? element->GetText() : nullptr;
    return raw ? QString::fromUtf8(raw) : QString();
}

QString UnarchiveXmlFile::attribute(const TiXmlElement* element, const char* name)
{
    // Attribute() returns null only when the attribute is absent. An empty one such as image=""
    // therefore passes and is stored as an empty string.
    const char* raw = element->Attribute(name);
    if (!raw) {
        fail(element, QStringLiteral("the attribute \"%1\" is missing").arg(QLatin1String(name)));
        return QString();
    }
    return QString::fromUtf8(raw);
}

void UnarchiveXmlFile::putText(QVariantMap& dict, const QString& key, const TiXmlElement* element)
{
    // An empty element leaves no key, so it looks the same as a missing one to whoever reads the
    // dictionary. When an element is repeated, the last text that is not empty wins.
    const QString value = text(element);
    if (!value.isEmpty())
        dict.insert(key, value);
}

// With colourInFirstChild the colour is described by an element nested inside Color1 or Color2, as
// in a configuration's Thickness_Area; without it the colour element itself is read, as in display
// sides and rectangles.
QVariantMap UnarchiveXmlFile::fillDictionary(const TiXmlElement* fill, bool colourInFirstChild)
{
    QVariantMap dict;
    for (const TiXmlElement* e = fill->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (is(e, "FillPatternType") || is(e, "FileName") || is(e, "GradientType") || is(e, "Opacity")) {
            putText(dict, QString::fromUtf8(e->Value()), e);
        } else if (is(e, "Color1") || is(e, "Color2")) {
            const TiXmlElement* form = colourInFirstChild ? e->FirstChildElement() : e;
            // A wrapper without a child gives no colour, and the key is left out rather than
            // filled with a default.
            if (form)
                dict.insert(is(e, "Color1") ? QStringLiteral("color1") : QStringLiteral("color2"),
                            FOLUnarchiver::getColorLikeWinFromElement(form, 100));
        }
    }
    return dict;
}

// Reads the colour as fillDictionary() does but stores it as four separate float components from 0
// to 1, under keys that differ from the fill's "color1" and "color2".
QVariantMap UnarchiveXmlFile::outlineDictionary(const TiXmlElement* outline, bool colourInFirstChild)
{
    QVariantMap dict;
    for (const TiXmlElement* e = outline->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (is(e, "OutLineType") || is(e, "Thickness") || is(e, "Opacity")) {
            putText(dict, QString::fromUtf8(e->Value()), e);
        } else if (is(e, "Color")) {
            const TiXmlElement* form = colourInFirstChild ? e->FirstChildElement() : e;
            if (!form)
                continue;
            const QColor color = FOLUnarchiver::getColorLikeWinFromElement(form, 100);
            dict.insert(QStringLiteral("colorRedComponent"), static_cast<float>(color.redF()));
            dict.insert(QStringLiteral("colorGreenComponent"), static_cast<float>(color.greenF()));
            dict.insert(QStringLiteral("colorBlueComponent"), static_cast<float>(color.blueF()));
            dict.insert(QStringLiteral("colorAlphaComponent"), static_cast<float>(color.alphaF()));
        }
    }
    return dict;
}

QVariantMap UnarchiveXmlFile::refImageDictionary(const TiXmlElement* element)
{
    QVariantMap dict;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (isOneOf(e, {"Description", "Tooltip", "Normal_Image", "MouseOver_Image", "Clicked_Image"}))
            putText(dict, QString::fromUtf8(e->Value()), e);
    }
    return dict;
}

QVariantMap UnarchiveXmlFile::displaySidesDictionary(const TiXmlElement* element)
{
    QVariantMap dict;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (isOneOf(e, {"Unit", "Width", "Alignment", "Tooltip", "Print_Flag"}))
            putText(dict, QString::fromUtf8(e->Value()), e);
        else if (is(e, "FillPattern"))
            dict.insert(QStringLiteral("FillPattern"), fillDictionary(e, false));
        else if (is(e, "OutLine"))
            dict.insert(QStringLiteral("Outline"), outlineDictionary(e, false));
    }
    return dict;
}

QVariantMap UnarchiveXmlFile::displayRectDictionary(const TiXmlElement* element)
{
    QVariantMap dict;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (is(e, "Unit")) {
            putText(dict, QStringLiteral("Unit"), e);
        } else if (is(e, "Rectangle")) {
            // A fresh map per Rectangle element, so a second one replaces the first as a whole
            // instead of mixing its coordinates in.
            QVariantMap rect;
            for (const TiXmlElement* r = e->FirstChildElement(); r; r = r->NextSiblingElement()) {
                if (isOneOf(r, {"X", "Y", "Width", "Height"}))
                    putText(rect, QString::fromUtf8(r->Value()), r);
            }
            dict.insert(QStringLiteral("Rectangle"), rect);
        } else if (is(e, "FillPattern")) {
            dict.insert(QStringLiteral("FillPattern"), fillDictionary(e, false));
        } else if (is(e, "Outline")) {
            dict.insert(QStringLiteral("Outline"), outlineDictionary(e, false));
        }
    }
    return dict;
}

QVariantMap UnarchiveXmlFile::accessoriesCategoryDictionary(const TiXmlElement* element)
{
    QVariantMap dict;
    QVariantMap accessories;
    int n = 0;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (is(e, "Index") || is(e, "Description")) {
            putText(dict, QString::fromUtf8(e->Value()), e);
        } else if (is(e, "Accessories")) {
            QVariantMap accessory;
            for (const TiXmlElement* a = e->FirstChildElement(); a; a = a->NextSiblingElement()) {
                if (isOneOf(a, kAccessoryTexts))
                    putText(accessory, QString::fromUtf8(a->Value()), a);
                // The price has been stored by the line above as text; here it must also be a
                // single amount, or the whole category is dropped.
                if (is(a, "Price"))
                    checkMoney(a, 1);
            }
            accessories.insert(numbered("Accessories", n++), accessory);
        }
    }
    // Inserted even when no accessory was found, so the key exists for each category that is read.
    dict.insert(QStringLiteral("Accessories"), accessories);
    return dict;
}

QVariantMap UnarchiveXmlFile::configDictionary(const TiXmlElement* element)
{
    QVariantMap dict;
    int areas = 0;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (isOneOf(e, kConfigTexts)) {
            putText(dict, QString::fromUtf8(e->Value()), e);
        } else if (is(e, "Thickness_Area")) {
            QVariantMap area;
            for (const TiXmlElement* a = e->FirstChildElement(); a; a = a->NextSiblingElement()) {
                if (is(a, "Tooltip") || is(a, "Print_Flag"))
                    putText(area, QString::fromUtf8(a->Value()), a);
                else if (is(a, "FillPattern"))
                    area.insert(QStringLiteral("FillPattern"), fillDictionary(a, true));
                else if (is(a, "Outline"))
                    area.insert(QStringLiteral("Outline"), outlineDictionary(a, true));
            }
            // Thickness areas go straight into the configuration as "ThicknessArea0",
            // "ThicknessArea1" and so on, not into a map of their own as the sides and rectangles
            // of a page do.
            dict.insert(numbered("ThicknessArea", areas++), area);
        } else if (is(e, "Reference_Image")) {
            // The key is "ReferenceImage" here, while a cover keeps the same data under
            // "Reference_Image"; readers of the two dictionaries depend on the difference.
            dict.insert(QStringLiteral("ReferenceImage"), refImageDictionary(e));
        }
    }
    return dict;
}

QVariantMap UnarchiveXmlFile::pageDictionary(const TiXmlElement* element)
{
    QVariantMap dict;
    // The current size of each map serves as the next number. That works because entries are only
    // added, each under a new key: with two sides stored, the next becomes "DisplaySides2".
    QVariantMap sides, rects;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (isOneOf(e, kPageTexts))
            putText(dict, QString::fromUtf8(e->Value()), e);
        else if (is(e, "Display_Sides"))
            sides.insert(numbered("DisplaySides", static_cast<int>(sides.size())), displaySidesDictionary(e));
        else if (is(e, "Display_Rectangle"))
            rects.insert(numbered("Display_Rectangle", static_cast<int>(rects.size())), displayRectDictionary(e));
    }
    dict.insert(QStringLiteral("Display_Sides"), sides);
    dict.insert(QStringLiteral("Display_Rectangle"), rects);
    return dict;
}

QVariantMap UnarchiveXmlFile::coverDictionary(const TiXmlElement* element)
{
    QVariantMap dict;
    QVariantMap sides, rects, categories;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (isOneOf(e, kCoverTexts))
            putText(dict, QString::fromUtf8(e->Value()), e);
        else if (is(e, "Cover_Style_Imagelist"))
            putText(dict, QStringLiteral("Cover_Style_ImageList"), e);
        else if (is(e, "Display_Sides"))
            sides.insert(numbered("DisplaySides", static_cast<int>(sides.size())), displaySidesDictionary(e));
        else if (is(e, "Display_Rectangle"))
            rects.insert(numbered("Display_Rectangle", static_cast<int>(rects.size())), displayRectDictionary(e));
        else if (is(e, "Accessories_Category"))
            categories.insert(numbered("Accessories_Category", static_cast<int>(categories.size())),
                              accessoriesCategoryDictionary(e));
        else if (is(e, "Reference_Image"))
            dict.insert(QStringLiteral("Reference_Image"), refImageDictionary(e));
    }
    dict.insert(QStringLiteral("Display_Sides"), sides);
    dict.insert(QStringLiteral("Display_Rectangle"), rects);
    dict.insert(QStringLiteral("Accessories_Category"), categories);
    // Done after the loop because Page_Quantity may stand behind the prices in the file. A
    // Page_Quantity of three entries makes tiers 3, and Price and Per_Page_Price must then hold
    // three amounts if present. Without a quantity tiers is -1 and only the form of each amount is
    // checked.
    const TiXmlElement* tierList = element->FirstChildElement("Page_Quantity");
    const int tiers = text(tierList).isEmpty() ? -1 : static_cast<int>(FOLSplitCommaList(text(tierList)).size());
    checkMoney(element->FirstChildElement("Price"), tiers);
    checkMoney(element->FirstChildElement("Per_Page_Price"), tiers);
    checkMoney(element->FirstChildElement("Tax_Amount"));
    return dict;
}

QVariantMap UnarchiveXmlFile::loadPageList(const TiXmlElement* first)
{
    // The title shares the map with the numbered entries. link() does not see it, since it looks
    // entries up by their numbered keys alone.
    QVariantMap list{{QStringLiteral("Title"), QStringLiteral("Page_List")}};
    int j = 0;
    for (const TiXmlElement* e = first; e; e = e->NextSiblingElement()) {
        // Only Page elements advance the counter, so foreign elements in between leave no gap in
        // the keys, which link() needs.
        if (is(e, "Page"))
            list.insert(numbered("Page", j++), pageDictionary(e));
    }
    return list;
}

QVariantMap UnarchiveXmlFile::loadCoverList(const TiXmlElement* first)
{
    QVariantMap list{{QStringLiteral("Title"), QStringLiteral("Cover_List")}};
    int j = 0;
    for (const TiXmlElement* e = first; e; e = e->NextSiblingElement()) {
        if (is(e, "Cover"))
            list.insert(numbered("Cover", j++), coverDictionary(e));
    }
    return list;
}

// Entries stored under "<prefix><k>" for every position k of the comma list whose item
// equals the entry's "Index" text; entries later in the list win.
QVariantMap UnarchiveXmlFile::link(const QString& indexes, const QVariantMap& entries, const char* prefix)
{
    QVariantMap linked;
    if (indexes.isEmpty())
        return linked;
    // Items are compared exactly as they stand between the commas, without trimming, and empty
    // items keep their position.
    const QStringList items = indexes.split(QLatin1Char(','));
    for (int number = 0;; ++number) {
        const QString key = numbered(prefix, number);
        // The first missing number ends the search, so an entry behind a gap would never be
        // linked.
        if (!entries.contains(key))
            break;
        const QVariantMap entry = entries.value(key).toMap();
        const QString index = entry.value(QStringLiteral("Index")).toString();
        // With indexes "3,5,3", where Page0 has Index 5 and Page1 has Index 3, the result holds
        // Page1's entry under "Page0" and "Page2" and Page0's entry under "Page1". A position
        // whose item matches nothing gets no key, so the result itself can have gaps.
        for (int k = 0; k < items.size(); ++k) {
            // An entry without an Index reads as an empty string and would otherwise match the
            // empty item in a list such as "3,,5".
            if (items[k] == index && entry.contains(QStringLiteral("Index")))
                linked.insert(numbered(prefix, k), entry);
        }
    }
    return linked;
}

QVariantMap UnarchiveXmlFile::loadConfigList(const TiXmlElement* configList)
{
    QVariantMap configs;
    if (!configList)
        return configs;
    // The page and cover lists are found by position, as the next two sibling elements after the
    // configuration list, whatever their names. Another element placed between them would be taken
    // for one of the lists.
    const TiXmlElement* pageList = configList->NextSiblingElement();
    const TiXmlElement* coverList = pageList ? pageList->NextSiblingElement() : nullptr;
    const QVariantMap pages = pageList ? loadPageList(pageList->FirstChildElement()) : QVariantMap();
    const QVariantMap covers = coverList ? loadCoverList(coverList->FirstChildElement()) : QVariantMap();
    // Pages decide for both links: if the page list is absent or empty, a configuration gets no
    // "Config-Cover-list" either, even when covers exist.
    const bool linkable = pageList && pageList->FirstChildElement();
    int m = 0;
    for (const TiXmlElement* e = configList->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!is(e, "Config"))
            continue;
        QVariantMap config = configDictionary(e);
        if (linkable) {
            config.insert(QStringLiteral("Config-Page-list"),
                          link(config.value(QStringLiteral("Page")).toString(), pages, "Page"));
            if (coverList)
                config.insert(QStringLiteral("Config-Cover-list"),
                              link(config.value(QStringLiteral("Cover")).toString(), covers, "Cover"));
        }
        configs.insert(numbered("Config", m++), config);
    }
    return configs;
}

QVariantMap UnarchiveXmlFile::loadProductCategoryList(const TiXmlElement* family, ConfigAlbumData& holder)
{
    QVariantMap categories;
    QVariantMap configurations;
    int n = 0;
    // A null family skips the loop, and the empty configuration map set at the end then replaces
    // what the holder had.
    for (const TiXmlElement* e = family ? family->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (is(e, "Language"))
            continue;
        // Cleared for each category; left set, one malformed category would drop all those after
        // it.
        m_categoryFailed = false;
        const char* mode = e->Attribute("mode");
        // A category of mode "3" is passed over before its other attributes are read, so it causes
        // no error even if they are missing. A missing mode falls through to attribute(), which
        // reports it.
        if (mode && std::string_view(mode) == "3")
            continue;
        QVariantMap category;
        category.insert(QStringLiteral("mode"), attribute(e, "mode"));
        category.insert(QStringLiteral("Description"), attribute(e, "Description"));
        category.insert(QStringLiteral("image"), attribute(e, "image"));
        const TiXmlElement* first = e->FirstChildElement();
        QVariantMap configs;
        // Only the first child element is asked for configurations. A category without any is
        // still listed but has no entry in the configuration dictionary.
        const bool hasConfigs = first && first->FirstChildElement();
        if (hasConfigs)
            configs = loadConfigList(first);
        // A malformed category is left out whole; the others are still offered.
        if (m_categoryFailed)
            continue;
        // Numbered only after the failure check, and with the same key in both maps. If the second
        // of three categories is malformed, the third becomes "Product_Category1" in each.
        const QString key = numbered("Product_Category", n++);
        categories.insert(key, category);
        if (hasConfigs)
            configurations.insert(key, configs);
    }
    holder.setConfigDictionary(configurations);
    return categories;
}
