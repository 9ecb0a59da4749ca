#pragma once
#include "CEffectRenderers.h"

#include <QRectF>

#include <memory>

// Renders the mask record: a new alpha channel for the object from its own alpha, the
// mask file, the softness towards its border and the feather of its edge, and the
// object's opacity.
//
// The working mask is a 24-bit bitmap of the object's size with one grey value in all
// three samples (0 transparent, 255 opaque); after feathering a 32-bit one whose first
// sample carries the value. Grey values combine by multiplication (a × b / 255), so soft
// edges stay soft where two of them meet.
class CAlphaMaskRenderer final : public CMaskRenderer {
public:
    FOLBitmapPtr processAlpha(CAlphaData& record, const FOLBitmapPtr& bitmap, bool bExport) const override;
    void applyOpacity(const CAlphaData& record, FOLBitmapPtr& bitmap) const override;

    // The steps of processAlpha, in the order it runs them.
    // Multiplies the mask file, resampled to the mask's size, into the mask. A file that
    // cannot be read leaves the mask as it is, is named in the record's unreadable file and
    // written to the log; the record's path stays, so the next save keeps it. On screen
    // (bExport false) a file that is not there is asked of the working-bitmap cache, which
    // looks for it and has the application ask about it.
    void applyMask(CAlphaData& record, FOLMacCMBitmap& mask, bool bExport) const;
    // Multiplies a blurred rectangle (white inside, a white-to-black band, black outside)
    // into the mask. The softness counts in pixels and percent and is held to 0…100.
    void applySoftness(const CAlphaData& record, FOLMacCMBitmap& mask, bool bExport) const;
    // The rectangles of the softness drawing, origin at the bottom left: the band runs from
    // white at inner to black at outer (half the softness in from the edges); the inner
    // rectangle keeps 100 − softness percent of each side.
    struct SoftnessGeometry {
        QRectF outer;
        QRectF inner;
    };
    // scale: export pixels per page-view pixel (1 on the screen).
    static SoftnessGeometry softnessGeometry(int width, int height, int softness, double scale = 1.0);
    // An amount in the page view's pixels as pixels of a bitmap scale times as large.
    static int exportPixels(int amount, double scale);
    // The feather panel's largest value: a page file's larger one is held to it.
    static constexpr int kMaxFeather = 100;
    // The mask drawn into a rectangle inset by half the feather and blurred: a new 32-bit
    // mask, or null for no feather. On export both grow by the record's export scale.
    std::unique_ptr<FOLMacCMBitmap> applyFeather(const CAlphaData& record, const FOLMacCMBitmap& mask,
                                                 bool bExport) const;
};
