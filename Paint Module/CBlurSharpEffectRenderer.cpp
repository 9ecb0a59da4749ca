#include "CBlurSharpEffectRenderer.h"

#include "CBlurSharpData.h"
#include "CEffectSourceImage.h"
#include "FOLMacCMBitmap.h"
#include "FOLThreadPool.h"
#include "GBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Luma weights of the colour samples (R, G, B).
constexpr float kLumaR = 0.299f, kLumaG = 0.587f, kLumaB = 0.114f;
// The neighbourhood the sharpening compares a pixel with: a binomial kernel close to a
// Gaussian of one pixel's deviation, used across and down.
constexpr std::array<float, 5> kTaps = {1.0f / 16, 4.0f / 16, 6.0f / 16, 4.0f / 16, 1.0f / 16};
constexpr int kReach = 2;
// Rows a piece of the sharpening works on.
constexpr int kBandRows = 32;

bool isRgb8(const FOLMacCMBitmap& bitmap)
{
    return !bitmap.isEmpty() && bitmap.bitsPerSample() == 8 &&
           (bitmap.samplesPerPixel() == 3 || bitmap.samplesPerPixel() == 4);
}

// Copies the colour samples of every pixel between a bitmap with alpha and a packed RGB
// buffer of its size, one way or the other; each side steps by its own stride.
void copyColours(FOLMacCMBitmap& bitmap, std::vector<uint8_t>& rgb, bool toBitmap)
{
    const int width = bitmap.pixelsWide(), height = bitmap.pixelsHigh(), spp = bitmap.samplesPerPixel();
    const size_t rgbRow = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        uint8_t* pixel = bitmap.bitmapData() + static_cast<size_t>(y) * bitmap.bytesPerRow();
        uint8_t* packed = rgb.data() + y * rgbRow;
        for (int x = 0; x < width; ++x, pixel += spp, packed += 3) {
            if (toBitmap)
                std::memcpy(pixel, packed, 3);
            else
                std::memcpy(packed, pixel, 3);
        }
    }
}

// One bitmap's view for the sharpening: the luma of a pixel and the weight it has as a
// neighbour (its alpha for straight colours; 1 when its colours already carry the alpha or
// it has none).
struct LumaSource {
    const FOLMacCMBitmap& bitmap;
    int width, height, spp;
    bool weighted;

    const uint8_t* row(int y) const
    {
        y = std::clamp(y, 0, height - 1);
        return bitmap.bitmapData() + static_cast<size_t>(y) * bitmap.bytesPerRow();
    }
    static float luma(const uint8_t* p) { return kLumaR * p[0] + kLumaG * p[1] + kLumaB * p[2]; }
    float weight(const uint8_t* p) const { return weighted ? p[3] / 255.0f : 1.0f; }

    // Row y blurred across: the weighted luma and the weight, each pixel's neighbours
    // clamped to the row.
    void blurAcross(int y, float* lumaOut, float* weightOut, std::vector<float>& wl, std::vector<float>& w) const
    {
        const uint8_t* r = row(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = r + static_cast<size_t>(x) * spp;
            w[x] = weight(p);
            wl[x] = w[x] * luma(p);
        }
        for (int x = 0; x < width; ++x) {
            float sumL = 0, sumW = 0;
            for (int k = -kReach; k <= kReach; ++k) {
                const int i = std::clamp(x + k, 0, width - 1);
                sumL += kTaps[k + kReach] * wl[i];
                sumW += kTaps[k + kReach] * w[i];
            }
            lumaOut[x] = sumL;
            weightOut[x] = sumW;
        }
    }
};

// Rows [y0, y1) of the sharpened bitmap.
void sharpenBand(const LumaSource& src, FOLMacCMBitmap& out, float strength, bool premultiplied, int y0, int y1)
{
    const int width = src.width;
    const int lines = (y1 - y0) + 2 * kReach;
    std::vector<float> across(static_cast<size_t>(lines) * width), acrossW(across.size());
    std::vector<float> wl(width), w(width);
    for (int i = 0; i < lines; ++i)
        src.blurAcross(y0 - kReach + i, &across[static_cast<size_t>(i) * width],
                       &acrossW[static_cast<size_t>(i) * width], wl, w);
    const bool alpha = src.spp == 4;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* in = src.row(y);
        uint8_t* o = out.bitmapData() + static_cast<size_t>(y) * out.bytesPerRow();
        const size_t first = static_cast<size_t>(y - y0) * width;
        for (int x = 0; x < width; ++x, in += src.spp, o += 4) {
            float sumL = 0, sumW = 0;
            for (int k = 0; k <= 2 * kReach; ++k) {
                sumL += kTaps[k] * across[first + static_cast<size_t>(k) * width + x];
                sumW += kTaps[k] * acrossW[first + static_cast<size_t>(k) * width + x];
            }
            const float Y = LumaSource::luma(in);
            const float around = sumW > 0 ? sumL / sumW : Y;
            const float lift = strength * (Y - around);
            const uint8_t a = alpha ? in[3] : 255;
            const float top = premultiplied ? a : 255.0f;  // premultiplied colours never exceed alpha
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<uint8_t>(std::lround(std::clamp(in[c] + lift, 0.0f, top)));
            o[3] = a;
        }
    }
}

} // namespace

double CBlurSharpEffectRenderer::blurRadius(int amount, bool bExport, double exportScale)
{
    // Held to the filter panel's range: a page file's larger amount asks for no more.
    double radius = -static_cast<double>(std::clamp(amount, -kMaxBlurSharpAmount, kMaxBlurSharpAmount));
    if (bExport && std::isfinite(exportScale) && exportScale > 0) {
        // The scale is a ratio of pixel counts; a product a rounding step below a whole
        // number still counts as that number.
        radius = std::trunc(radius * exportScale * (1.0 + 1e-9));
    }
    return radius;
}

float CBlurSharpEffectRenderer::sharpness(int amount)
{
    return static_cast<float>(std::clamp(amount, -kMaxBlurSharpAmount, kMaxBlurSharpAmount) / 50.0);
}

void CBlurSharpEffectRenderer::applyGaussianBlur(FOLMacCMBitmap& bitmap, double radius)
{
    if (bitmap.isEmpty())
        return;
    const int width = bitmap.pixelsWide(), height = bitmap.pixelsHigh();
    if (bitmap.samplesPerPixel() != 4 || !bitmap.hasAlpha()) {
        GBlur(bitmap.bitmapData(), width, height, radius, radius, bitmap.bytesPerRow(), bitmap.samplesPerPixel());
        return;
    }
    // The alpha is left out of the blur: a soft edge comes only from the colours. The
    // transparent pixels first take their neighbours' colours, so that the black they hold
    // does not darken the picture's edge.
    FOLBleedColours(bitmap);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    copyColours(bitmap, rgb, false);
    GBlur(rgb.data(), width, height, radius, radius, width * 3, 3);
    copyColours(bitmap, rgb, true);
}

FOLBitmapPtr CBlurSharpEffectRenderer::applyGaussianSharp(const FOLMacCMBitmap& bitmap, float strength)
{
    if (!isRgb8(bitmap))
        return nullptr;
    const int width = bitmap.pixelsWide(), height = bitmap.pixelsHigh();
    auto out = std::make_shared<FOLMacCMBitmap>();
    if (!out->createBitmapImageRep(nullptr, width, height, 8, 4, true, width * 4, 32))
        return nullptr;
    out->setXDpi(bitmap.getXDpi());
    out->setYDpi(bitmap.getYDpi());
    const bool premultiplied = bitmap.isPremultiplied();
    const LumaSource src{bitmap, width, height, bitmap.samplesPerPixel(),
                         bitmap.samplesPerPixel() == 4 && !premultiplied};
    const size_t bands = (static_cast<size_t>(height) + kBandRows - 1) / kBandRows;
    const bool done = FOLThreadPool::shared().parallelFor(bands, [&](size_t band) {
        const int y0 = static_cast<int>(band) * kBandRows;
        sharpenBand(src, *out, strength, premultiplied, y0, std::min(height, y0 + kBandRows));
    });
    if (!done)
        return nullptr;
    out->setPremultiplied(premultiplied);
    return out;
}

FOLBitmapPtr CBlurSharpEffectRenderer::applyBlurSharp(const CBlurSharpData& record, const FOLBitmapPtr& bitmap,
                                                      bool bExport, double exportScale) const
{
    if (!bitmap || bitmap->isEmpty() || record.m_iBlurSharp == 0 || record.m_iBlurType != BLUR_TYPE_GAUSSIAN)
        return nullptr;
    if (record.m_iBlurSharp < 0) {
        applyGaussianBlur(*bitmap, blurRadius(record.m_iBlurSharp, bExport, exportScale));
        return bitmap;
    }
    // The sharpness is the same on screen and on export.
    return applyGaussianSharp(*bitmap, sharpness(record.m_iBlurSharp));
}
