#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The open-album dialog's list and summary, and the size and position panel's values, as
// plain rules.

// The albums of a category folder: files whose extension is exactly "xlb", by name without
// it, in the folder's order; the untitled album and sub-folders are left out.
QStringList FOLAlbumNamesInFolder(const QString& folder);
// The row selected after the album at row was deleted from a list of count rows.
int FOLRowAfterDelete(int row, int count);
// The order in which selected source pages are imported: after the current page they go
// in from the last, so that they end in source order.
std::vector<int> FOLImportOrder(std::vector<int> selected, bool insertAfterCurrent);
// The bytes of the files directly in a folder (sub-folders do not count).
std::uint64_t FOLFolderFileBytes(const QString& folder);
// "%.2fMb" of bytes in decimal megabytes.
QString FOLSummaryFileSize(std::uint64_t bytes);

// The page size a summary shows: the label key and the width and height in the album's
// unit; none (the page-size description is shown) for an album without a page count, an
// unknown unit, or a DPI of 0 outside pixels.
struct FOLSummaryPageSize {
    QString labelKey;
    float width = 0, height = 0;
};
std::optional<FOLSummaryPageSize> FOLSummarySize(int unit, int width, int height, int dpi, int noOfPages);
QString FOLSummarySizeText(const FOLSummaryPageSize& size, const QString& label);

// --- the size and position panel ----------------------------------------------------------
// The page unit of the ruler mode (0 inches, 1 centimetres, 2 millimetres); none otherwise.
std::optional<int> FOLPanelUnit(unsigned rulerMode);
// A field's value rounded to two decimals and kept in min..max.
float FOLValidateForRange(float value, float min, float max);
// The other side when proportions are kept; none while the kept ratio has a zero side.
std::optional<float> FOLProportionalSide(float typed, float oldTyped, float oldOther);
// A refreshed size replaces the one shown only when it moved by more than 0.3.
bool FOLPanelSizeMoved(float size, float shown);
