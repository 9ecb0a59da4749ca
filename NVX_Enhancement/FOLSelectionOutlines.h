#pragma once
#include "FOLGeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class BitmapImageRep;
class CDrawBezier;
struct _BoundSeg;

// A selection mask's pixels as the outline code reads them: row 0 is the picture's top
// row and the next row lies stride bytes further (negative for rows kept bottom first); a
// pixel is selected when its first byte is 128 or more.
struct FOLByteMask {
    const uint8_t* topRow = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;
    int bytesPerPixel = 0;
};

// The bitmap's pixels from its top row (FOLPictureRows.h turns the rows): canvas pixel
// (x, y) is the mask's pixel (x, y) from the top.
FOLByteMask FOLByteMaskOf(const BitmapImageRep& bitmap);

// One closed outline: the corners of its boundary pieces, two points a piece.
using FOLOutline = std::vector<FOLPoint>;

// The outlines of sorted boundary records: each run of records up to a separator.
std::vector<FOLOutline> FOLOutlinesFromRecords(const std::vector<_BoundSeg>& records);
// Traces the mask's selected pixels into closed outlines (outer borders and holes alike).
std::vector<FOLOutline> FOLTraceSelection(const FOLByteMask& mask);

// Appends the pixel steps from (x0, y0) to (x1, y1) along the longer axis: the start point
// never, the end point always when anything is appended, the minor coordinate offset by half
// a pixel; nothing for equal lengths on both axes. The walk takes the rounded distance in
// steps, so a fractional end cannot make it run on.
void LineDDA(float x0, float y0, float x1, float y1, std::vector<FOLPoint>& selptr);

// The closed cut-out path fitted to an outline (locked, not inverted, no correction); null
// when the outline's steps are fewer than one curve takes (12).
std::unique_ptr<CDrawBezier> FOLPathFromOutline(const FOLOutline& outline);
