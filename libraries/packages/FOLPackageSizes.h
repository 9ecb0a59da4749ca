#pragma once
#include <QString>

// The sizes the package import shows and checks.
namespace FOLPackageSizes {

// A package's space text ("12 MB"): trimmed of " ", "M" and "B" at both ends, read as a
// decimal number of megabytes in the C locale; 0 when it is no number.
double spaceValue(const QString& text);
// Bytes shown as kilobytes ("%.2f KB"), or as megabytes ("%.2f MB") from 1024 KB on.
QString fileSizeText(qint64 bytes);
// Megabytes shown with "%.2f MB", or with "%.2f GB" from 1024 MB on when allowed.
QString spaceText(double megabytes, bool allowGigabytes);
// The import goes ahead only when the space required is less than the space free.
bool fits(double requiredMegabytes, qint64 freeBytes);

} // namespace FOLPackageSizes
