#include "CAlphaMaskRenderer.h"

#include "CAlphaData.h"
#include "CCommonInterface.h"
#include "CEffectSourceImage.h"
#include "FOLQImageBridge.h"
#include "GBlur.h"
#include "TEDrawGradient.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <cmath>

namespace {

// The geometry is given with the origin at the picture's bottom left; QImage rows run down.
QRectF fromBottomLeft(const QRectF& r, int height)
{
    return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

// Multiplies the first three samples of each of source's pixels into the mask's, both
// walked with their own samples per pixel and bytes per row. Sizes must match.
void multiplyInto(FOLMacCMBitmap& mask, const BitmapImageRep& source)
{
    const int w = mask.pixelsWide(), h = mask.pixelsHigh();
    const int mbpp = mask.samplesPerPixel(), sbpp = source.samplesPerPixel();
    if (source.pixelsWide() != w || source.pixelsHigh() != h || mbpp < 3 || sbpp < 3)
        return;
    for (int y = 0; y < h; ++y) {
        uint8_t* m = FOLEffectRow(mask, y);
        const uint8_t* s = FOLEffectRow(source, y);
        for (int x = 0; x < w; ++x, m += mbpp, s += sbpp) {
            m[0] = FOLMulDiv255(m[0], s[0]);
            m[1] = FOLMulDiv255(m[1], s[1]);
            m[2] = FOLMulDiv255(m[2], s[2]);
        }
    }
}

// A mask drawn larger or smaller than its file, its grey levels blended between its pixels:
// picked pixel by pixel, its soft edge would turn into square steps as wide as the scale,
// and the outline traced round them would show those steps, larger on the page view's
// reduced copy than in the print.
std::unique_ptr<FOLMacCMBitmap> smoothlySized(const FOLMacCMBitmap& loaded, int width, int height)
{
    const QImage image = FOLImageFromBitmap(loaded);
    if (image.isNull())
        return CCommonInterface::GetThumbnailImage(width, height, &loaded);
    return FOLBitmapFromImage(image.convertToFormat(QImage::Format_RGB888)
                                  .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

FOLBitmapPtr CAlphaMaskRenderer::processAlpha(CAlphaData& record, const FOLBitmapPtr& bitmap, bool bExport) const
{
    if (record.m_strAlphaFileName.empty())  // a mask the user took away is no longer missing
        FOLNoteUnreadableSource(record.m_strUnreadableFile, std::string());
    if (!bitmap || bitmap->isEmpty())
        return nullptr;
    if (record.m_iSoftness == 0 && record.m_iFeather == 0 && record.m_strAlphaFileName.empty())
        return nullptr;
    const int w = bitmap->pixelsWide(), h = bitmap->pixelsHigh();
    const int padding = bitmap->bytesPerRow() - w * bitmap->samplesPerPixel();
    // An object without alpha of its own starts fully opaque (a null grey plane is white).
    const std::unique_ptr<BitmapImageRep> alpha = FOLMacCMBitmap::maskImageFromImage(*bitmap, padding);
    std::unique_ptr<FOLMacCMBitmap> mask = FOLMacCMBitmap::convert8Bppto24Bpp(alpha ? alpha->bitmapData() : nullptr, w, h);
    if (!mask)
        return nullptr;
    if (!record.m_strAlphaFileName.empty())
        applyMask(record, *mask, bExport);
    if (record.m_iSoftness != 0)
        applySoftness(record, *mask, bExport);
    if (record.m_iFeather != 0) {
        if (std::unique_ptr<FOLMacCMBitmap> feathered = applyFeather(record, *mask, bExport))
            mask = std::move(feathered);
        // The feathered alpha reaches past the picture's own edge: there it shows the
        // picture's edge colours, not the black of its transparent pixels.
        FOLBleedColours(*bitmap);
    }
    std::shared_ptr<FOLMacCMBitmap> result = FOLMacCMBitmap::setMaskImage(*bitmap, *mask);
    if (!result)
        return nullptr;
    result->setXDpi(bitmap->getXDpi());
    result->setYDpi(bitmap->getYDpi());
    record.m_bAlphaDataChanged = false;
    return result;
}

void CAlphaMaskRenderer::applyMask(CAlphaData& record, FOLMacCMBitmap& mask, bool bExport) const
{
    const std::string& path = record.m_strAlphaFileName;
    // Read whole on the page view too: the reduced working copy of a mask blurs its edge
    // outward, so the outline traced round it stood further out than in the print. A mask
    // whose file is gone goes through the working copies as a photo does: looked for, and
    // asked about once the drawing is over.
    std::error_code gone;
    const bool whole = bExport || std::filesystem::is_regular_file(path, gone);
    std::unique_ptr<FOLMacCMBitmap> loaded = FOLLoadEffectSource(path, whole);
    std::unique_ptr<FOLMacCMBitmap> sized;
    if (loaded) {
        if (record.m_bFlipObjectFlag)
            loaded->rotateFlip(4);
        // Resampling to the same size would shift the picture by a pixel.
        if (loaded->pixelsWide() == mask.pixelsWide() && loaded->pixelsHigh() == mask.pixelsHigh())
            sized = std::move(loaded);
        else
            sized = smoothlySized(*loaded, mask.pixelsWide(), mask.pixelsHigh());
    }
    if (!sized) {
        FOLNoteUnreadableSource(record.m_strUnreadableFile, path);
        return;
    }
    FOLNoteUnreadableSource(record.m_strUnreadableFile, std::string());
    multiplyInto(mask, *sized);
}

CAlphaMaskRenderer::SoftnessGeometry CAlphaMaskRenderer::softnessGeometry(int W, int H, int S, double scale)
{
    // Computed in double, kept as float. The band's inset counts in the page view's pixels,
    // so it grows with the export's scale; the inner rectangle is a share of the sides.
    const int P = exportPixels(S, scale);
    const int half = P / 2;
    const float innerW = static_cast<float>(W / 100.0 * (100 - S));
    const float innerH = static_cast<float>((100 - S) * (H / 100.0));
    const float innerX = static_cast<float>(0.5 * (W - P) + half - 0.5 * innerW);
    const float innerY = static_cast<float>(0.5 * (H - P) + half - 0.5 * innerH);
    return {QRectF(half, half, W - P, H - P), QRectF(innerX, innerY, innerW, innerH)};
}

int CAlphaMaskRenderer::exportPixels(int amount, double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    return static_cast<int>(std::lround(amount * scale));
}

void CAlphaMaskRenderer::applySoftness(const CAlphaData& record, FOLMacCMBitmap& mask, bool bExport) const
{
    const int S = std::clamp(record.m_iSoftness, 0, 100);
    const int W = mask.pixelsWide(), H = mask.pixelsHigh();
    if (S == 0 || W < 1 || H < 1)
        return;
    const double scale = bExport ? record.m_dExportScale : 1.0;
    QImage drawing(W, H, QImage::Format_RGB888);
    if (drawing.isNull())
        return;
    drawing.fill(Qt::black);
    {
        const SoftnessGeometry g = softnessGeometry(W, H, S, scale);
        QPainter painter(&drawing);
        if (g.inner.width() > 0 && g.inner.height() > 0)
            painter.fillRect(fromBottomLeft(g.inner, H), Qt::white);
        if (g.outer.width() > 0 && g.outer.height() > 0) {
            const TEDrawGradient gradient = TEDrawGradient::gradientWithBeginningColor(Qt::white, Qt::black);
            const QRectF inner(0, 0, std::max(g.inner.width(), 0.0), std::max(g.inner.height(), 0.0));
            gradient.rectanglGradientFillRect(painter, fromBottomLeft(g.outer, H), inner);
        }
    }
    std::unique_ptr<FOLMacCMBitmap> soft = FOLBitmapFromImage(drawing);
    if (!soft || soft->getBitsPerPixel() != 24)
        return;
    // The blur keeps its size against the object: on export it grows with the bitmap.
    const double sigma = exportPixels(S, scale);
    GBlur(soft->bitmapData(), W, H, sigma, sigma, soft->bytesPerRow(), soft->samplesPerPixel());
    multiplyInto(mask, *soft);
}

std::unique_ptr<FOLMacCMBitmap> CAlphaMaskRenderer::applyFeather(const CAlphaData& record,
                                                                 const FOLMacCMBitmap& mask, bool bExport) const
{
    if (record.m_iFeather <= 0)
        return nullptr;
    // In the page view's pixels: on export the inset and the blur grow with the bitmap.
    const int F = exportPixels(std::min(record.m_iFeather, kMaxFeather), bExport ? record.m_dExportScale : 1.0);
    const int W = mask.pixelsWide(), H = mask.pixelsHigh();
    if (F <= 0 || W < 1 || H < 1)
        return nullptr;
    QImage drawing(W, H, QImage::Format_RGBA8888);
    if (drawing.isNull())
        return nullptr;
    drawing.fill(Qt::transparent);
    if (W - F > 0 && H - F > 0) {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fromBottomLeft(QRectF(F / 2, F / 2, W - F, H - F), H), FOLImageFromBitmap(mask));
    }
    std::unique_ptr<FOLMacCMBitmap> feathered = FOLBitmapFromImage(drawing);
    if (!feathered || feathered->getBitsPerPixel() != 32)
        return nullptr;
    const double sigma = record.m_bIsForPhoto ? 3.0 * F : F;
    GBlur(feathered->bitmapData(), W, H, sigma, sigma, feathered->bytesPerRow(), feathered->samplesPerPixel());
    return feathered;
}

void CAlphaMaskRenderer::applyOpacity(const CAlphaData& record, FOLBitmapPtr& bitmap) const
{
    if (!bitmap || bitmap->isEmpty() || record.m_iOpacity == 100)
        return;
    // Beyond 0…100 an opacity means nothing; held there so no byte wraps.
    const float f = std::clamp(record.m_iOpacity, 0, 100) / 100.0f;
    const int w = bitmap->pixelsWide(), h = bitmap->pixelsHigh();
    if (bitmap->bitsPerPixel() == 24 && bitmap->samplesPerPixel() == 3) {
        auto faded = std::make_shared<FOLMacCMBitmap>();
        if (!faded->createBitmapImageRep(nullptr, w, h, 8, 4, true, w * 4, 32))
            return;
        const auto alpha = static_cast<uint8_t>(f * 255);
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = FOLEffectRow(*bitmap, y);
            uint8_t* d = FOLEffectRow(*faded, y);
            for (int x = 0; x < w; ++x, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = alpha;
            }
        }
        faded->setXDpi(bitmap->getXDpi());
        faded->setYDpi(bitmap->getYDpi());
        bitmap = std::move(faded);
        return;
    }
    if (bitmap->bitsPerPixel() != 32 || bitmap->samplesPerPixel() != 4)
        return;
    // Premultiplied colours carry the alpha, so they fade with it.
    const int scaled = bitmap->isPremultiplied() ? 4 : 1;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = FOLEffectRow(*bitmap, y);
        for (int x = 0; x < w; ++x, p += 4)
            for (int i = 4 - scaled; i < 4; ++i)
                p[i] = static_cast<uint8_t>(p[i] * f);
    }
}
