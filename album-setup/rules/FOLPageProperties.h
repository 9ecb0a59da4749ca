#pragma once
#include "FOLGeometry.h"

#include <QColor>
#include <QString>

#include <string>

class CAlbumManager;
class FOLDocument;

// The page properties of an open album as the page-properties view shows and takes them:
// lengths in `unit` at `dpi`, border width in pixels.
struct FOLPageProperties {
    float width = 0, height = 0, leftMargin = 0, topMargin = 0;
    int unit = 0;
    int dpi = 0;
    int borderWidth = 0;
    QColor borderColor;
    bool firstRight = false;
};

// What the view shows of an album: its page size and its current margins (the cover's on
// the cover page) in the album's own unit at its DPI, unrounded.
FOLPageProperties FOLPagePropertiesOfAlbum(const CAlbumManager& album);
// "w X h (dpi) - Pixels", with the unit's own name (Pixels, Inches, MM, Cms; none for an
// unknown unit).
QString FOLPageModifyDescription(const QString& width, const QString& height, const QString& dpi, int unit);
// A typed length in pixels at the typed DPI, its fraction kept.
float FOLPagePixels(float value, int unit, int dpi);

// The whole album takes the values: DPI, page size and margins in whole pixels, border
// and first-page position. Its unit stays, and so does whether it shows spreads.
void FOLApplyPagePropertiesToAlbum(CAlbumManager& album, const FOLPageProperties& values);

// What the page in front went through.
struct FOLPageResize {
    FOLSize oldSize;
    FOLSize newSize;      // the unconverted pixel size the objects were laid out for
    bool relaid = false;  // the objects were re-laid from the old size to the new one
};
// The page in front (album entry `albumIndex`) takes the values: its canvas gets the
// border, DPI, whole-pixel size, unit and margins, and its objects are re-laid when the
// unconverted size differs from its old canvas size. False, with error and the page
// unchanged, for a size below one pixel.
bool FOLApplyPagePropertiesToPage(FOLDocument& page, int albumIndex, const FOLPageProperties& values,
                                  FOLPageResize& resize, std::string* error);
