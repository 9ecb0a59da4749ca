/*
 * Lays a frame image over an object's bitmap and returns the composed bitmap, or null when the
 * object is to be drawn without it. The frame is first brought to the object's orientation and
 * exact size, so the pixel loops can walk both images in step. A companion mask is tried first;
 * the frame's own window alpha is used when that step gives no bitmap and leaves no unreadable
 * file noted. The unreadable file name in the record is thus both a report to the caller and the
 * signal between the two steps. A 32-bit object bitmap is changed in place.
 */
#include "CPaintFrameRenderer.h"

#include "CCommonInterface.h"
#include "CEffectSourceImage.h"
#include "CPaintFrameData.h"

#include <QtGlobal>

#include <algorithm>
#include <filesystem>

namespace {

// The weight must lie within 0 to 255, since 255 - weightOfA is unsigned and would wrap. Division
// truncates: mixing 200 and 100 with weight 128 gives 38300 / 255 = 150.
uint8_t mix(unsigned a, unsigned b, unsigned weightOfA)
{
    return static_cast<uint8_t>((a * weightOfA + b * (255 - weightOfA)) / 255);
}

// The object's pixels as 32 bits: the bitmap itself when it has them (changed in place, as
// the pipeline allows), else an opaque copy.
FOLBitmapPtr objectPixels(const FOLBitmapPtr& bitmap)
{
    if (bitmap->bitsPerPixel() == 32 && bitmap->samplesPerPixel() == 4)
        return bitmap;
    FOLBitmapPtr copy =
        FOLMacCMBitmap::convert24Bppto32Bpp(*bitmap, true, bitmap->pixelsWide(), bitmap->pixelsHigh());
    if (copy) {
        copy->setXDpi(bitmap->getXDpi());
        copy->setYDpi(bitmap->getYDpi());
    }
    return copy;
}

// Accepts three or more samples of 8 bits without padding. The loops step through a row by
// samplesPerPixel bytes, so three samples stored in 32 bits would be read out of step.
bool usable(const FOLMacCMBitmap& image)
{
    return image.samplesPerPixel() >= 3 && image.bitsPerPixel() == image.samplesPerPixel() * 8;
}

} // namespace

bool CPaintFrameRenderer::needsTurn(int imageWidth, int imageHeight, int width, int height)
{
    // A 600 × 400 image is turned for a 300 × 500 object; if either of the two is square, nothing
    // is turned.
    return (imageWidth < imageHeight && height < width) || (imageHeight < imageWidth && width < height);
}

std::unique_ptr<FOLMacCMBitmap> CPaintFrameRenderer::turnQuarter(const FOLMacCMBitmap& image)
{
    // With the origin at the bottom left (the first row), pixel (x, y) goes to (y, fw - 1 - x).
    const int fw = image.pixelsWide(), fh = image.pixelsHigh(), bpp = image.samplesPerPixel();
    auto turned = std::make_unique<FOLMacCMBitmap>();
    if (!turned->createBitmapImageRep(nullptr, fh, fw, 8, bpp, bpp == 4, fh * bpp, bpp * 8))
        return nullptr;
    for (int y = 0; y < fh; ++y) {
        const uint8_t* s = FOLEffectRow(image, y);
        // For a 3 × 2 image, pixel (2, 0) lands at (0, 0) and pixel (0, 1) at (1, 2) of the 2 × 3
        // result.
        for (int x = 0; x < fw; ++x, s += bpp)
            std::copy(s, s + bpp, FOLEffectRow(*turned, fw - 1 - x) + static_cast<size_t>(y) * bpp);
    }
    // The axes have changed places, so their resolutions do too.
    turned->setXDpi(image.getYDpi());
    turned->setYDpi(image.getXDpi());
    return turned;
}

std::string CPaintFrameRenderer::companionMaskPath(const std::string& framePath)
{
    // The dot is added by replace_extension: "a/b.png" becomes "a/b.frm", and a name without an
    // extension gets ".frm" appended.
    return std::filesystem::path(framePath).replace_extension("frm").string();
}

std::unique_ptr<FOLMacCMBitmap> CPaintFrameRenderer::prepare(std::unique_ptr<FOLMacCMBitmap> image, int width,
                                                             int height, bool mirror, bool upsideDown)
{
    if (!image || !usable(*image))
        return nullptr;
    // The turn comes before the size comparison because it swaps the sides: a 600 × 400 image for
    // a 400 × 600 object fits exactly afterwards and needs no resampling.
    if (needsTurn(image->pixelsWide(), image->pixelsHigh(), width, height))
        image = turnQuarter(*image);
    if (!image)
        return nullptr;
    // Mirrored after the turn, in the object's own orientation, as the object itself was.
    if (mirror)
        image->rotateFlip(4);
    if (upsideDown)
        image->rotateFlip(6);
    if (image->pixelsWide() != width || image->pixelsHigh() != height)
        image = CCommonInterface::GetThumbnailImage(width, height, image.get());
    return image;
}

FOLBitmapPtr CPaintFrameRenderer::applyFrame(CPaintFrameData& record, const FOLBitmapPtr& bitmap, bool bExport) const
{
    const std::string& path = record.m_strFrameFileName;
    if (!bitmap || bitmap->isEmpty() || path.empty())
        return nullptr;
    const int W = bitmap->pixelsWide(), H = bitmap->pixelsHigh();
    const std::unique_ptr<FOLMacCMBitmap> frame =
        prepare(FOLLoadEffectSource(path, bExport), W, H, record.m_bFlipObjectFlag, false);
    // An image that loads but has an unsupported pixel layout ends here too and is noted as
    // unreadable.
    if (!frame) {
        FOLNoteUnreadableSource(record.m_strUnreadableFile, path);
        return nullptr;
    }
    // The companion mask's step notes whether everything was read.
    if (FOLBitmapPtr masked = placeFrameMaskOnPhoto(record, path, *frame, bitmap, bExport))
        return masked;
    if (!record.m_strUnreadableFile.empty())
        return nullptr;  // the companion mask is there but cannot be read
    if (frame->samplesPerPixel() != 4) {
        // Without alpha and without mask the frame has no window: every object pixel would
        // become a transparent one.
        qWarning("The frame %s has no transparency and no companion mask; the object is drawn without it.",
                 path.c_str());
        return nullptr;
    }
    // Taken only after the frame has passed its checks, because this may be the caller's own
    // bitmap and a refused frame must leave it unchanged.
    FOLBitmapPtr object = objectPixels(bitmap);
    if (!object)
        return nullptr;
    for (int y = 0; y < H; ++y) {
        uint8_t* o = FOLEffectRow(*object, y);
        const uint8_t* f = FOLEffectRow(*frame, y);
        for (int x = 0; x < W; ++x, o += 4, f += 4) {
            // In the window the object's alpha decides the mix: object red 200 with alpha 128 over
            // frame red 100 gives 150. The result is opaque, as the frame fills what the object
            // leaves open.
            if (f[3] >= 125 && f[3] <= 145) {  // the window
                const unsigned oa = o[3];
                for (int i = 0; i < 3; ++i)
                    o[i] = mix(o[i], f[i], oa);
                o[3] = 255;
            } else {
                // Outside the window the frame pixel replaces the object's completely, alpha
                // included, so a frame alpha of 0 leaves a transparent pixel.
                std::copy(f, f + 4, o);
            }
        }
    }
    return object;
}

FOLBitmapPtr CPaintFrameRenderer::placeFrameMaskOnPhoto(CPaintFrameData& record, const std::string& framePath,
                                                        const FOLMacCMBitmap& frame, const FOLBitmapPtr& bitmap,
                                                        bool bExport) const
{
    if (!bitmap || bitmap->isEmpty())
        return nullptr;
    const int W = bitmap->pixelsWide(), H = bitmap->pixelsHigh();
    const std::string maskPath = companionMaskPath(framePath);
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as having no
    // companion file.
    if (!std::filesystem::exists(maskPath, error)) {
        FOLNoteUnreadableSource(record.m_strUnreadableFile, std::string());
        return nullptr;
    }
    const std::unique_ptr<FOLMacCMBitmap> mask = prepare(FOLLoadEffectSource(maskPath, bExport), W, H,
                                                         record.m_bFlipObjectFlag,
                                                         record.m_bFlipObjectFlag && !record.m_bIsForPhoto);
    if (!mask) {
        FOLNoteUnreadableSource(record.m_strUnreadableFile, maskPath);
        return nullptr;
    }
    FOLNoteUnreadableSource(record.m_strUnreadableFile, std::string());
    if (frame.pixelsWide() != W || frame.pixelsHigh() != H || !usable(frame))
        return nullptr;
    FOLBitmapPtr object = objectPixels(bitmap);
    if (!object)
        return nullptr;
    const int mbpp = mask->samplesPerPixel(), fbpp = frame.samplesPerPixel();
    for (int y = 0; y < H; ++y) {
        uint8_t* o = FOLEffectRow(*object, y);
        const uint8_t* m = FOLEffectRow(*mask, y);
        const uint8_t* f = FOLEffectRow(frame, y);
        for (int x = 0; x < W; ++x, o += 4, m += mbpp, f += fbpp) {
            // The weight has to be taken before o[3] is overwritten below. Index 2 exists in masks
            // of three as well as four samples.
            const unsigned u = FOLMulDiv255(m[2], o[3]);  // where the object shows
            for (int i = 0; i < 3; ++i)
                o[i] = mix(o[i], f[i], u);
            // The result takes the frame's alpha, or full opacity for a frame without one; the
            // object's own alpha acts through the weight alone.
            o[3] = fbpp == 4 ? f[3] : 255;
        }
    }
    return object;
}
