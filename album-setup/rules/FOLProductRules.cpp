/*
 * Reads the catalogue dictionaries to decide which categories and configurations the wizard
 * offers, and derives button positions, page limits, prices and display texts from them. Entries
 * are found by building numbered keys from 0 up to the dictionary's size, so the numbering has to
 * run without gaps for the last entries to be reached. Numbers arrive as text and go through
 * FOLCatalogueInt or the number helpers, where a missing value reads as 0; code that must tell a
 * missing entry from a real 0 therefore checks for the entry first. Nothing is cached, and the
 * settings file is read again on each call of FOLMaxPageLimitOn.
 */
#include "FOLProductRules.h"

#include "FOLNumberText.h"
#include "FOLStringTable.h"
#include "FOLXmlFile.h"

#include <tinyxml.h>

namespace {

QString categoryKey(int i)
{
    return QStringLiteral("Product_Category%1").arg(i);
}

QString configKey(int i)
{
    return QStringLiteral("Config%1").arg(i);
}

QString localized(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

} // namespace

int FOLCatalogueInt(const QVariant& value)
{
    return FOLIntValue(value.toString());
}

std::vector<FOLListedCategory> FOLListedCategories(const QVariantMap& productDict, bool parentAlbumMode)
{
    std::vector<FOLListedCategory> listed;
    const int n = int(productDict.size());
    for (int i = 0; i < n; ++i) {
        // A missing key yields an empty map, which the "Description" test then skips.
        const QVariantMap entry = productDict.value(categoryKey(i)).toMap();
        if (!entry.contains(QStringLiteral("Description")))
            continue;
        const int mode = FOLCatalogueInt(entry.value(QStringLiteral("mode")));
        // Both sides are booleans: parent-album mode keeps just mode 7, and normal mode keeps the
        // rest.
        if ((mode == 7) != parentAlbumMode)
            continue;
        // The tag is the catalogue position i, not the row in this list; the two drift apart as
        // soon as an entry is skipped.
        listed.push_back({entry.value(QStringLiteral("Description")).toString(), i, mode});
    }
    return listed;
}

std::optional<FOLListedCategory> FOLFindCategory(const QVariantMap& productDict, const QString& title)
{
    const int n = int(productDict.size());
    for (int i = 0; i < n; ++i) {
        const QVariantMap entry = productDict.value(categoryKey(i)).toMap();
        // Without the contains test, an entry lacking "Description" would match an empty title.
        if (entry.contains(QStringLiteral("Description")) && entry.value(QStringLiteral("Description")).toString() == title)
            return FOLListedCategory{title, i, FOLCatalogueInt(entry.value(QStringLiteral("mode")))};
    }
    return std::nullopt;
}

QStringList FOLOfferedConfigs(const QVariantMap& categoryConfigs, int mode, int parentConfigIndex,
                              int parentCoverIndex)
{
    QStringList offered;
    if (mode == 5)
        return offered;
    const int n = int(categoryConfigs.size());
    for (int i = 0; i < n; ++i) {
        const QString key = configKey(i);
        if (!categoryConfigs.contains(key))
            continue;
        if (mode == 7) {
            const QVariantMap config = categoryConfigs.value(key).toMap();
            // An absent index reads as 0, so a configuration without these two entries belongs to
            // parent configuration 0 with cover 0.
            if (FOLCatalogueInt(config.value(QStringLiteral("Parent_album_index"))) != parentConfigIndex ||
                FOLCatalogueInt(config.value(QStringLiteral("Parent_album_cover"))) != parentCoverIndex)
                continue;
        }
        offered.append(key);
    }
    return offered;
}

FOLButtonLayout FOLConfigButtonLayout(double H, double W, int n)
{
    FOLButtonLayout layout;
    // For H 500 and 12 configurations the list becomes 50 * 2 + 500 = 600 high, and 600 / 12 keeps
    // the buttons at 50.
    layout.listHeight = n >= 11 ? H / 10 * (n - 10) + H : H;
    // Below ten the height is a fixed tenth, so a short list leaves space at the bottom, and n = 0
    // never reaches the division.
    const double height = n < 10 ? layout.listHeight / 10 : layout.listHeight / n;
    const double width = n < 10 ? W : 187;
    for (int k = 1; k <= n; ++k)
        layout.buttons.emplace_back(0, (k - 1) * height, width, height);
    return layout;
}

int FOLPageLimit(bool userDefined, int mode, const QStringList& pageQuantities, bool maxPageLimitOn)
{
    if (userDefined)
        return 150;
    if (mode == 6)
        return 0;
    const int last = pageQuantities.isEmpty() ? 0 : FOLIntValue(pageQuantities.last());
    // Checked before the switch, so MaxPageLimit cannot give pages to a cover that has no usable
    // quantity.
    if (last <= 0)
        return 0;
    // 500 replaces the last quantity; it is not combined with it.
    return maxPageLimitOn ? 500 : last;
}

bool FOLMaxPageLimitOn(const std::filesystem::path& applicationFolder)
{
    TiXmlDocument xml;
    if (!FOLLoadXmlFile(xml, applicationFolder / "Settings" / "Default_Settings.xml", true))
        return false;
    // The handle passes a missing element along as null, so one test of limit covers every level
    // of the path.
    const TiXmlElement* limit =
        TiXmlHandle(&xml).FirstChildElement("defaultsettings").FirstChildElement("MaxPageLimit").ToElement();
    return limit && limit->GetText() && FOLIntValue(std::string_view(limit->GetText())) != 0;
}

std::optional<double> FOLListNumber(const QStringList& list, int position)
{
    if (position < 0 || position >= list.size())
        return std::nullopt;
    return double(FOLFloatValue(list.at(position)));
}

std::optional<double> FOLParentAlbumPrice(int N, const QStringList& quantities, const QStringList& prices,
                                          const QStringList& perPagePrices)
{
    if (quantities.isEmpty())
        return std::nullopt;
    int k = 0;
    // Stops at the first quantity above N, so the list has to ascend. For 20, 30, 40 and N = 34, k
    // ends at 1; for N = 15 the loop never runs and k stays 0.
    for (int i = 0; i < quantities.size() && FOLIntValue(quantities.at(i)) <= N; ++i)
        k = i;
    const std::optional<double> price = FOLListNumber(prices, k);
    if (!price)
        return std::nullopt;
    const int extra = N - FOLIntValue(quantities.at(k));
    // Covers an exact match and an N below the first quantity, both at the plain price; the
    // per-page list is not needed then and may be short. With N = 34, k = 1, a price of 60 and 2
    // per page, the result is 60 + 4 * 2 = 68.
    if (extra < 1)
        return price;
    const std::optional<double> perPage = FOLListNumber(perPagePrices, k);
    if (!perPage)
        return std::nullopt;
    return *price + extra * *perPage;
}

QString FOLPriceText(const FOLPriceInputs& in)
{
    const bool inclusive = in.labId.left(4) == QLatin1String("0007");
    const double taxAmount = in.tax == 0 ? 0 : in.price * in.tax / 100;
    // At a price of 100 and a rate of 19, lab "0007" shows 119.00 and other labs 100.00.
    const QString amount = QString::asprintf("%1.2f", inclusive ? in.price + taxAmount : in.price);
    QString text = in.currencyBehind ? amount + in.currency : in.currency + amount;
    if (in.tax != 0)
        text += localized(inclusive ? "Inclusive of" : "Exclusive of") + in.taxName + QLatin1Char(')');
    return text;
}

FOLRepresentation FOLAlbumRepresentation(int code)
{
    // Codes 3 and 4 are the spreads that start on the right, for which FOLPageDocumentCount adds a
    // document. Codes 5 and 6 say "Right" but leave firstPage false, so the flag cannot be derived
    // from the text.
    switch (code) {
    case 1:
    case 2:
        return {true, QStringLiteral("Left"), false, true};
    case 3:
    case 4:
        return {true, QStringLiteral("Right"), true, true};
    case 5:
    case 6:
        return {true, QStringLiteral("Right"), false, false};
    default:
        return {};
    }
}

QString FOLCoverTypeText(const QString& coverType)
{
    // Only a null string means no cover type; an empty but non-null one fails the number test and
    // is returned empty.
    if (coverType.isNull())
        return QStringLiteral("Standard");
    static const char* const names[] = {"Digital", "Standard", "Cameo raised", "Cameo Insert", "Cameo Cutouts"};
    bool number = false;
    const int type = coverType.toInt(&number);
    // The names start at type 1, hence the shift by one: "3" gives "Cameo raised", while "7" comes
    // back as "7".
    if (number && type >= 1 && type <= 5)
        return QString::fromLatin1(names[type - 1]);
    return coverType;
}

QString FOLUnitName(int unit)
{
    static const char* const names[] = {"pixels", "inches", "mm", "cms"};
    return unit >= 0 && unit <= 3 ? QString::fromLatin1(names[unit]) : QString();
}

bool FOLHasParentAlbum(const QVariantMap& productDict, const QVariantMap& configDict, int configIndex, int coverIndex)
{
    // The size of configDict bounds both walks, also where productDict is read, because the two
    // dictionaries share the category keys.
    const int n = int(configDict.size());
    QString parentTitle;
    bool found = false;
    // Finds the title of the first mode-7 category and stops there; later mode-7 categories count
    // only if they carry the same title.
    for (int i = 0; i < n && !found; ++i) {
        const QVariantMap entry = productDict.value(categoryKey(i)).toMap();
        if (FOLCatalogueInt(entry.value(QStringLiteral("mode"))) == 7) {
            parentTitle = entry.value(QStringLiteral("Description")).toString();
            found = true;
        }
    }
    if (!found)
        return false;
    for (int i = 0; i < n; ++i) {
        // Matched by title alone, so several categories sharing the parent title are all searched,
        // whatever their mode.
        if (productDict.value(categoryKey(i)).toMap().value(QStringLiteral("Description")).toString() != parentTitle)
            continue;
        const QVariantMap configs = configDict.value(categoryKey(i)).toMap();
        for (int c = 0; c < int(configs.size()); ++c) {
            const QVariantMap config = configs.value(configKey(c)).toMap();
            // The isEmpty test matters for index 0 and cover 0: a missing configuration would read
            // as 0 and 0 and be taken for a match.
            if (!config.isEmpty() && FOLCatalogueInt(config.value(QStringLiteral("Parent_album_index"))) == configIndex &&
                FOLCatalogueInt(config.value(QStringLiteral("Parent_album_cover"))) == coverIndex)
                return true;
        }
    }
    return false;
}
