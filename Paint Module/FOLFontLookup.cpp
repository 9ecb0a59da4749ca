#include "FOLFontLookup.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Sizes are in pixels of the page, whatever resolution the target device reports; Qt
// keeps pixel sizes whole.
void setPixelSize(QFont& font, float pixelSize)
{
    if (pixelSize > 0 && std::isfinite(pixelSize))
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::min(pixelSize, 100000.0f)))));
}

} // namespace

QFont FOLFontForFamilyAndStyle(const std::string& family, const std::string& style, float pixelSize,
                               bool* exactStyle)
{
    QString familyName = QString::fromStdString(family);
    const QString styleName = QString::fromStdString(style);
    QStringList styles = QFontDatabase::styles(familyName);
    // A name the system's font configuration stands another family for ("Arial") lists no
    // styles of its own: its styles are those of the family it resolves to.
    if (styles.isEmpty() && !familyName.isEmpty()) {
        const QString resolved = QFontInfo(QFont(familyName)).family();
        if (!resolved.isEmpty() && resolved != familyName) {
            styles = QFontDatabase::styles(resolved);
            if (styles.contains(styleName))
                familyName = resolved;
        }
    }
    bool found = false;
    for (const QString& member : styles) {
        if (member == styleName) {
            found = true;
            break;
        }
    }
    QFont font = found ? QFontDatabase::font(familyName, styleName, 12) : QFont(familyName);
    setPixelSize(font, pixelSize);
    if (exactStyle)
        *exactStyle = found;
    return font;
}

bool FOLFontFamilyExists(const std::string& family)
{
    if (family.empty())
        return false;
    const QString name = QString::fromStdString(family);
    if (QFontDatabase::hasFamily(name))
        return true;
    // Names such as "Arial" are aliases that the system's font configuration maps to a
    // family of its own choice; a name it does not know ends at its default family.
    const QString resolved = QFontInfo(QFont(name)).family();
    const QString fallback = QFontInfo(QFont(QStringLiteral("No Such Family \u2400"))).family();
    return !resolved.isEmpty() && resolved != fallback;
}
