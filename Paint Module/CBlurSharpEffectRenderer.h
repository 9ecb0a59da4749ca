#pragma once
#include "CEffectRenderers.h"

// Blurs (amount below zero) or sharpens (above zero) an object's bitmap for a record of
// the Gaussian type; a record of any other type changes nothing. Straight colours in and
// out; the alpha of a 32-bit bitmap is never changed.
class CBlurSharpEffectRenderer final : public CBlurSharpRenderer {
public:
    FOLBitmapPtr applyBlurSharp(const CBlurSharpData& record, const FOLBitmapPtr& bitmap, bool bExport,
                                double exportScale) const override;

    // The radius value GBlur gets for a blur amount: its size in pixels of the page view's
    // bitmap, grown on export by exportScale (export pixels per page-view pixel) and then
    // truncated toward zero, so that the blur keeps its size relative to the object.
    static double blurRadius(int amount, bool bExport, double exportScale);
    // The filter panel's range is -100 to 100.
    static constexpr int kMaxBlurSharpAmount = 100;
    // The sharpening strength for a sharpen amount: amount / 50, in single precision.
    static float sharpness(int amount);

    // Blurs the colour samples in place with GBlur, both directions with radius; the alpha
    // samples stay exactly as they were.
    static void applyGaussianBlur(FOLMacCMBitmap& bitmap, double radius);
    // A new 32-bit bitmap (straight colours, the input's alpha, 255 for a 24-bit input)
    // sharpened on its luminance: every colour sample moves by sharpness × (Y − Y'), where
    // Y is the pixel's luma and Y' the luma blurred over a few pixels around it, weighted by
    // alpha so that transparent neighbours do not darken an edge. Hue and alpha are kept.
    // Null when the work was cancelled or the bitmap is not 8-bit RGB(A).
    static FOLBitmapPtr applyGaussianSharp(const FOLMacCMBitmap& bitmap, float sharpness);
};
