/*
 * Turns catalogue and typed lengths into pixels, counts an album's page documents and pairs new
 * pages with source pages. Lengths pass through convert_Units at a DPI, and the callers here
 * differ in what they do with the fraction. No state is kept between calls, so whoever walks a
 * parent album's pages must pass the prev of one result into the next call.
 */
#include "FOLAlbumGeometry.h"

#include "FOLUnits.h"

#include <cmath>

int FOLWholePixels(float value, int unit, float dpi)
{
    const double x = convert_Units(unit, PAGE_UNIT_PIXELS, value, dpi, false);
    const double up = std::ceil(x);
    return int(up - x < 0.5 ? up : x);
}

bool FOLHasCoverPage(int coverType)
{
    return coverType == 1 || coverType == 3 || coverType == 4;
}

int FOLPageDocumentCount(int n, int representation, int coverType)
{
    int count = n;
    // Integer division drops an odd page: 21 pages give 10 spreads here and 11 for representations
    // 3 and 4.
    if (representation == 1 || representation == 2)
        count = n / 2;
    else if (representation == 3 || representation == 4)
        count = n / 2 + 1;
    if (coverType != 0 && coverType != 2 && coverType != 5)
        ++count;
    return count;
}

FOLSourcePage FOLParentSourcePage(int i, int prev, bool newCover, bool sourceCover, bool sameCoverType)
{
    // The new cover stays empty and prev does not move, so page 1 still gets the first source
    // page.
    if (i == 0 && newCover && !sourceCover)
        return {0, prev};
    // With prev 0 the source cover counts as used in both cases; a different cover type only
    // leaves the new cover empty.
    if (i == 0 && newCover && sourceCover)
        return sameCoverType ? FOLSourcePage{prev + 1, prev + 1} : FOLSourcePage{0, prev + 1};
    // Without a new cover the source cover is stepped over: prev 0 gives k 2.
    const int k = !newCover && sourceCover && i == 0 ? prev + 2 : prev + 1;
    return {k, k};
}

long FOLPresetPixels(float value, int unit, int dpi)
{
    return long(convert_Units(unit, PAGE_UNIT_PIXELS, value, float(dpi), false));
}

float FOLPresetShown(long pixels, int unit, int dpi)
{
    return convert_Units(PAGE_UNIT_PIXELS, unit, float(pixels), float(dpi), false);
}

int FOLClampDPI(int dpi, bool* corrected)
{
    const bool outside = dpi < 50 || dpi > 600;
    if (corrected)
        *corrected = outside;
    return dpi < 50 ? 50 : dpi > 600 ? 600 : dpi;
}

bool FOLIsLengthInRange(float value, int unit, int dpi)
{
    const float pixels = convert_Units(unit, PAGE_UNIT_PIXELS, value, float(dpi), false);
    return pixels >= 0 && pixels <= float(kFOLMaxPagePixels);
}

QString FOLPresetDescription(const QString& width, const QString& height, const QString& dpi, const QString& unitTitle)
{
    return QStringLiteral("%1 X %2 (%3) - %4").arg(width, height, dpi, unitTitle);
}

QString FOLSafeAlbumName(const QString& typed)
{
    const QString name = typed.trimmed();
    // Tested after trimming, so " .. " is refused too; blank input also comes back empty.
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QString();
    return name;
}
