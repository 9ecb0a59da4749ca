/*
 * Lists the albums of a folder, orders and measures what the open-album dialog works with, and
 * converts the values its summary and the size panel show. The functions keep no state; the folder
 * functions read the disk anew on each call. For a summary, FOLSummarySize supplies the numbers
 * and a label key, and FOLSummarySizeText joins them with the label the caller passes.
 */
#include "FOLOpenAlbumRules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

QStringList FOLAlbumNamesInFolder(const QString& folder)
{
    QStringList names;
    const QFileInfo info(folder);
    // An empty path must stop here, because QDir would take it as the current directory.
    if (folder.isEmpty() || !info.isDir())
        return names;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                             QDir::Unsorted)) {
        const QString name = entry.fileName();
        if (name == QLatin1String("$Untitled_Album") || name == QLatin1String("$Untitled_Album.xlb") || entry.isDir())
            continue;
        // Only the last dot separates the extension: "a.b.xlb" is listed as "a.b", while "a.XLB"
        // is left out.
        if (entry.suffix() == QLatin1String("xlb"))
            names << entry.completeBaseName();
    }
    return names;
}

int FOLRowAfterDelete(int row, int count)
{
    // count is the length before the deletion: of 5 rows, deleting row 2 selects the album that
    // moved up into row 2, and deleting row 4 returns to row 0.
    return row == count - 1 ? 0 : row;
}

std::vector<int> FOLImportOrder(std::vector<int> selected, bool insertAfterCurrent)
{
    std::sort(selected.begin(), selected.end());
    // Each page inserted directly after the current one pushes the earlier ones back, so 3, 2, 1
    // ends up as 1, 2, 3.
    if (insertAfterCurrent)
        std::reverse(selected.begin(), selected.end());
    return selected;
}

std::uint64_t FOLFolderFileBytes(const QString& folder)
{
    std::uint64_t total = 0;
    // A negative size would wrap to a huge unsigned number, hence the floor of 0.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        total += std::uint64_t(std::max<qint64>(0, entry.size()));
    return total;
}

QString FOLSummaryFileSize(std::uint64_t bytes)
{
    return QString::asprintf("%.2f", double(bytes) / 1000000.0) + QStringLiteral("Mb");
}

std::optional<FOLSummaryPageSize> FOLSummarySize(int unit, int width, int height, int dpi, int noOfPages)
{
    // Pixels need no division, so a DPI of 0 is accepted for unit 0 alone.
    if (noOfPages == 0 || unit < 0 || unit > 3 || (unit != 0 && dpi == 0))
        return std::nullopt;
    static const char* const labels[] = {"Pixels", "Inches", "MM", "Cms"};
    // Units per inch, indexed by unit: 2480 pixels at 300 DPI in MM are 2480 / 300 * 25.4, about
    // 209.97.
    static const float factors[] = {1.0f, 1.0f, 25.4f, 2.54f};
    FOLSummaryPageSize size{QString::fromLatin1(labels[unit]), float(width), float(height)};
    if (unit != 0) {
        size.width = float(width) / float(dpi) * factors[unit];
        size.height = float(height) / float(dpi) * factors[unit];
    }
    return size;
}

QString FOLSummarySizeText(const FOLSummaryPageSize& size, const QString& label)
{
    return QString::asprintf("%.2f X %.2f ", double(size.width), double(size.height)) + label;
}

std::optional<int> FOLPanelUnit(unsigned rulerMode)
{
    // Ruler modes and page units are numbered differently: centimetres are mode 1 but unit 3.
    switch (rulerMode) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    default: return std::nullopt;
    }
}

float FOLValidateForRange(float value, float min, float max)
{
    // Rounding comes before the limits, so it cannot push the result out of range; a limit itself
    // is returned unrounded.
    const float rounded = QString::asprintf("%1.2f", double(value)).toFloat();
    return std::min(std::max(rounded, min), max);
}

std::optional<float> FOLProportionalSide(float typed, float oldTyped, float oldOther)
{
    if (oldTyped == 0 || oldOther == 0)
        return std::nullopt;
    // A side typed as 6 that was 4 turns the other side from 3 into 4.5.
    return typed * oldOther / oldTyped;
}

bool FOLPanelSizeMoved(float size, float shown)
{
    return std::fabs(size - shown) > 0.3f;
}
