#pragma once
#include "FOLGeometry.h"

#include <filesystem>

class CDisplaySides;
class FOLPageModel;
class QPainter;

// The product's zones drawn over a page on the canvas: the display sides (edge bands,
// the fold of a spread, the dashed safe frame) and the display rectangles (spine edges,
// the centre mark, the cameo overlay). The painter works in page pixels, y downwards,
// with the page centre at the origin; `pageRect` is the page, (-w/2, -h/2, w, h). Lines
// divide their width by `zoomScale` so that they keep their screen width. Drawing reads
// the page and changes nothing but the band fields given.

// The four edge bands as last drawn (the canvas view's fields); a side of another
// alignment leaves them as they are.
struct FOLSafeAreaBands {
    FOLRect m_leftRegion;
    FOLRect m_rightRegion;
    FOLRect m_topRegion;
    FOLRect m_bottomRegion;
};

// A side's band width in page pixels at dpi: its width converted from its unit, rounded
// up only when the fraction is above one half.
float FOLSafeAreaBandWidth(const CDisplaySides& side, float dpi);

// drawSafeArea: the page's display sides, band widths at the selected page size's DPI of
// the chosen product (also on a cover page).
void FOLDrawSafeArea(QPainter& painter, const FOLPageModel& page, float zoomScale, const FOLRect& pageRect,
                     FOLSafeAreaBands& bands);
// The same at a given DPI.
void FOLDrawSafeArea(QPainter& painter, const FOLPageModel& page, float zoomScale, const FOLRect& pageRect,
                     FOLSafeAreaBands& bands, float dpi);

// DisplayConfigOnCanvas: the page's display rectangles. Image fills are read from
// "Config/<product folder>/Images/" in the application folder, at every drawing.
void FOLDisplayConfigOnCanvas(QPainter& painter, const FOLPageModel& page, float zoomScale, const FOLRect& pageRect);
void FOLDisplayConfigOnCanvas(QPainter& painter, const FOLPageModel& page, float zoomScale, const FOLRect& pageRect,
                              const std::filesystem::path& imageFolder);
