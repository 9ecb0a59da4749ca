#pragma once
#include "FOLGeometry.h"

// Page units: how a page is presented; stored sizes are always pixels.
enum PageUnit : int { PAGE_UNIT_PIXELS = 0, PAGE_UNIT_INCHES = 1, PAGE_UNIT_MILLIMETRES = 2, PAGE_UNIT_CENTIMETRES = 3 };

// Converts a length between page units at a resolution in dots per inch. With bRound,
// a value whose ceiling is less than 0.5 above it is raised to the ceiling; callers that
// truncate afterwards thus round to nearest with halves going down. 0 for unknown units.
float convert_Units(int from, int to, float value, float dpi, bool bRound);

// Makes negative extents positive by moving the origin; NaN extents are left alone.
FOLRect& Normalize(FOLRect& rect);
// The same on a copy.
inline FOLRect Normalized(FOLRect rect)
{
    return Normalize(rect);
}
