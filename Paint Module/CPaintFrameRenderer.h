#pragma once
#include "CEffectRenderers.h"

#include <memory>
#include <string>

// Renders the frame record: the frame image, turned to the object's orientation,
// mirrored for a flipped object and scaled to the object's bitmap, laid over it. Where
// the object shows through says the companion mask (the frame's path with the extension
// "frm"); without one, the frame's own window pixels (alpha 125 to 145) do. Colours mix
// as a × w / 255 + b × (255 − w) / 255, so an opaque object keeps its colours exactly.
class CPaintFrameRenderer final : public CFrameRenderer {
public:
    // Null leaves the object's bitmap as it is: no frame path, a frame that cannot be read
    // (named in the record's unreadable file), or a frame without alpha and without
    // companion mask, which has no window for the object to show through.
    FOLBitmapPtr applyFrame(CPaintFrameData& record, const FOLBitmapPtr& bitmap, bool bExport) const override;

    // Composes the object under the prepared frame (already the object's size) through the
    // companion mask of framePath; null when there is no companion file or it cannot be
    // read (then named in the record's unreadable file).
    FOLBitmapPtr placeFrameMaskOnPhoto(CPaintFrameData& record, const std::string& framePath,
                                       const FOLMacCMBitmap& frame, const FOLBitmapPtr& bitmap, bool bExport) const;

    // Whether an image of imageWidth × imageHeight is turned for an object of width ×
    // height: only when one is strictly portrait and the other strictly landscape.
    static bool needsTurn(int imageWidth, int imageHeight, int width, int height);
    // The image turned a quarter clockwise as it is shown: its top edge becomes the right.
    static std::unique_ptr<FOLMacCMBitmap> turnQuarter(const FOLMacCMBitmap& image);
    // The companion mask's path: the frame's path with its extension replaced by "frm".
    static std::string companionMaskPath(const std::string& framePath);

private:
    // Turned when needed, mirrored for a flipped object (and, for shapes, the companion
    // mask also top to bottom), resampled to width × height.
    static std::unique_ptr<FOLMacCMBitmap> prepare(std::unique_ptr<FOLMacCMBitmap> image, int width, int height,
                                                   bool mirror, bool upsideDown);
};
