#pragma once
#include "CEffectRenderers.h"
#include "matrix_4x4.h"

#include <array>

// Skew and perspective: the object's four corners are set in a small 3-D scene, seen
// through a perspective camera turned by the record's two angles, and the object's bitmap
// is mapped onto the projected quadrilateral. The result has the bitmap's size, the warped
// picture fitted into it with its proportions and centred on transparent white.
//
// Straight pixels in and out; every byte keeps its position. The renderer keeps nothing
// between calls: the camera starts from rest at every render and the planes live only
// during it. The record keeps the reference size of its last render.
class CSkewPerspectiveRenderer final : public CSkewRenderer {
public:
    FOLBitmapPtr applySkewPerspective(CSkewPerspective& record, const FOLBitmapPtr& bitmap, const FOLRect& position,
                                      const FOLRect& baseRect, std::optional<QPainterPath>& path, bool textOutline,
                                      bool photoOutline) const override;

    // The angle about the vertical axis that is rendered for the user's delta X: the
    // camera is never turned by exactly a half right angle, so 45 and -45 draw as 44 and
    // -44. The record keeps the user's value.
    static int renderedDeltaX(int iDeltaX);

    // The camera turned by the two angles (degrees) looking at the corners of a w0 x h0
    // object centred on the origin: corners 0 to 3 are (-w0/2, h0/2), (w0/2, h0/2),
    // (w0/2, -h0/2), (-w0/2, -h0/2) with integer halves, corner 4 repeats corner 0. Each
    // projected corner is (x, y, z divided by w, and w), in the pixels of a w0 x h0 raster.
    static std::array<point_4, 5> projectCorners(int iDeltaX, int iDeltaY, int w0, int h0);
};
