#pragma once
#include "CEffectRenderers.h"

// The drop shadow of a page object: its silhouette (the picture's alpha, its outline path
// or its rectangle) in the shadow colour, scaled by the opacity, blurred by the softness
// and set in a border of the shadow's margin, then placed on the page in the shadow's
// direction.
class CShadowEffectRenderer final : public CShadowRenderer {
public:
    // drawImage: the silhouette is the object bitmap's alpha; else the path when given,
    // else the bitmap's rectangle. rotation (degrees) turns the path about the shadow's
    // centre. False, with no shadow kept, when there is no object bitmap.
    bool applyShadow(CShadowData& record, CEffectLayers& layers, const FOLBitmapPtr& bitmap,
                     const FOLRect& position, const CPaintObj& object, bool drawImage,
                     const std::optional<QPainterPath>& path, int rotation) const override;
    FOLRect getShadowRect(const CShadowData& record, const CEffectLayers& layers, const FOLRect& position,
                          const FOLMacCMBitmap& bitmap) const override;

    // The largest depth the shadow panel offers; the renderer takes a larger one as this (and
    // softness and opacity within 0 to 100 likewise).
    static constexpr int kMaxShadowDepth = 100;
    static constexpr int kMaxShadowSoftness = 200;
    // The border around the silhouette in pixels: the depth for text, else
    // (width × (depth / 2)) / 100, in integers.
    static int shadowMargin(int depth, int bitmapWidth, bool text);
    // The blur radius: (margin × softness) / 100, in integers.
    static int blurAmount(int margin, int softness);
    // How far the shadow rectangle moves for a direction code, from dw and dh, the amount
    // by which the shadow rectangle is larger than the object's.
    static FOLPoint directionOffset(int direction, int dw, int dh);
};
