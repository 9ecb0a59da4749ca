/*
 * Converts package sizes between bytes, megabytes and display text, and compares needed with free
 * space, with 1024 as the step between units.
 */
#include "FOLPackageSizes.h"

#include <QLocale>

namespace FOLPackageSizes {

double spaceValue(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    auto trimmed = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('M') || c == QLatin1Char('B'); };
    // "12 MB" is cut to "12"; "1.5 GB" loses just its B, and "1.5 G" then fails to parse and gives
    // 0.
    while (from < to && trimmed(text.at(from)))
        ++from;
    while (to > from && trimmed(text.at(to - 1)))
        --to;
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(text).mid(from, to - from), &ok);
    return ok ? value : 0.0;
}

QString fileSizeText(qint64 bytes)
{
    double size = double(bytes) / 1024.0;
    // The unit is picked before rounding, so 1048575 bytes show as "1024.00 KB".
    if (size >= 1024.0)
        return QString::asprintf("%.2f MB", size / 1024.0);
    return QString::asprintf("%.2f KB", size);
}

QString spaceText(double megabytes, bool allowGigabytes)
{
    if (allowGigabytes && megabytes >= 1024.0)
        return QString::asprintf("%.2f GB", megabytes / 1024.0);
    return QString::asprintf("%.2f MB", megabytes);
}

bool fits(double requiredMegabytes, qint64 freeBytes)
{
    // Strict: 1 MB required with exactly 1048576 bytes free is refused.
    return requiredMegabytes < double(freeBytes) / 1048576.0;
}

} // namespace FOLPackageSizes
