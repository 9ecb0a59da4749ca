#pragma once
#include "CEffectRenderers.h"

// Turns an object's bitmap by its rotation record's angle into a new, larger 32-bit bitmap
// whose corners outside the turned picture are transparent, and sets the object's position
// to the bounds of its turned base rectangle. The picture turns the same way as the page
// view turns the object's outline about its centre, so the two stay on each other.
class CRotationEffectRenderer final : public CRotationRenderer {
public:
    // The bitmap is first stretched to the base rectangle's proportions, then turned.
    // Straight colours in and out.
    FOLBitmapPtr applyRotation(const CRotationData& record, const FOLBitmapPtr& bitmap, FOLRect& position,
                               const FOLRect& baseRect) const override;
    // A text bitmap turns as it is; its size is the turned picture's bounds truncated to
    // whole pixels. Keeps the bitmap's form (premultiplied text stays premultiplied).
    FOLBitmapPtr applyRotationForText(const CRotationData& record, const FOLBitmapPtr& bitmap, FOLRect& position,
                                      const FOLRect& baseRect) const override;

    // The bounds of rect turned by angle degrees about its own centre: the same centre,
    // width w·|cos| + h·|sin| and height w·|sin| + h·|cos|.
    static FOLRect turnedBounds(const FOLRect& rect, int angle);
};
