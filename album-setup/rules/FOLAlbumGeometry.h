#pragma once
#include "FOLPageGeometry.h"

#include <QString>

// The geometry rules of a new album: whole pixels from catalogue lengths, the number of
// page documents, each page's size, the parent album's choice of source pages, and the
// page-size presets of a user-defined album.

// A catalogue length in pixels: converted at the DPI, raised to its ceiling when that is
// less than half a pixel above it, then the fraction dropped (2.6 → 3, 2.5 → 2).
int FOLWholePixels(float value, int unit, float dpi);

// The cover types with a cover page of their own: 1, 3 and 4.
bool FOLHasCoverPage(int coverType);
// Page documents of an album of n pages: half as many spreads for representations 1 and 2,
// one more for 3 and 4 (a single first and last page), n single pages otherwise; plus the
// cover unless the cover type is 0, 2 or 5.
int FOLPageDocumentCount(int n, int representation, int coverType);

// Which source page the new page i of a parent album takes: k counts the source pages
// from 1 (0: the page stays empty), prev is the last source page used.
struct FOLSourcePage {
    int k = 0;
    int prev = 0;
    bool operator==(const FOLSourcePage&) const = default;
};
FOLSourcePage FOLParentSourcePage(int i, int prev, bool newCover, bool sourceCover, bool sameCoverType);

// --- page-size presets ---------------------------------------------------------------------------
// A typed length in pixels at the DPI, the fraction dropped; and back, unrounded.
long FOLPresetPixels(float value, int unit, int dpi);
float FOLPresetShown(long pixels, int unit, int dpi);
// The DPI range 50..600: the corrected value, and whether it had to be corrected.
int FOLClampDPI(int dpi, bool* corrected);
// The largest page length in pixels.
constexpr long kFOLMaxPagePixels = 32767;
// A typed length is usable when its pixel value lies in 0..32767.
bool FOLIsLengthInRange(float value, int unit, int dpi);
// The description a preset's fields show: "w X h (dpi) - unit".
QString FOLPresetDescription(const QString& width, const QString& height, const QString& dpi, const QString& unitTitle);
// A name the user typed for the album: trimmed; empty when it cannot name one file in a
// folder (a path separator, "." or "..").
QString FOLSafeAlbumName(const QString& typed);
