/*
 * Applies gamma, contrast, grey, colour balance and brightness to the pixels of a bitmap in place.
 * ApplyColordata checks the layout and copies the pixels into a packed buffer, and
 * ProcessBitmapData builds the lookup tables from the current values and runs adjustPixel on each
 * pixel. The tables are members, so they have to be built before the pixel loop, while the balance
 * weights behind them are shared by all instances.
 */
#include "CColorAdjust.h"

#include "FOLMacCMBitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Truncates toward zero and clamps to a channel value. Clamping first gives the same result
// for every finite value and keeps out-of-range amounts from overflowing the conversion.
int truncClamp(double v)
{
    // Written as a negated comparison so that a NaN, which fails each comparison, also ends up as
    // 0 and never reaches the conversion.
    if (!(v >= 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<int>(v);
}

CColorSMHTables makeSMHTables()
{
    CColorSMHTables t;
    for (int i = 0; i < 256; ++i) {
        const double d = i;
        // One curve serves two tables, mirrored: highlights_add rises from 0.075 at level 0 to
        // about 1.016 at 255, and shadows_sub falls from 1.016 to 0.075.
        t.highlights_add[i] = t.shadows_sub[255 - i] = 1.075 - 1.0 / (d / 16.0 + 1.0);
        const double m = (d - 127.0) / 127.0;
        // A parabola that peaks at 0.667 for level 127 and is 0 at level 0, so midtone changes
        // fade out towards both ends.
        t.midtones_add[i] = t.midtones_sub[i] = 0.667 * (1.0 - m * m);
        t.shadows_add[i] = t.highlights_sub[i] = 1.075 - (1.075 - 1.0 / ((255.0 - d) / 16.0 + 1.0));
    }
    return t;
}

// The transfer of one balance (shadows, midtones, highlights amounts) for its channel.
void fillBalanceLookup(const std::array<double, 3>& amount, CColorAdjust::Lookup& lookup)
{
    const CColorSMHTables& t = CColorAdjust::InitSMH();
    const auto& S = amount[0] > 0 ? t.shadows_add : t.shadows_sub;
    const auto& M = amount[1] > 0 ? t.midtones_add : t.midtones_sub;
    const auto& H = amount[2] > 0 ? t.highlights_add : t.highlights_sub;
    for (int i = 0; i < 256; ++i) {
        const int t1 = truncClamp(amount[0] * S[i] + i);
        // Each step works on the result of the one before, so the clamped value also serves as a
        // valid table index. With amounts 0, 30, 0 level 127 stays 127, then becomes 127 + 30 *
        // 0.667, cut to 147, and the last step keeps it.
        const int t2 = truncClamp(t1 + amount[1] * M[t1]);
        lookup[i] = truncClamp(amount[2] * H[t2] + t2);
    }
}

int addBrightness(int channel, int brightness)
{
    // The sum is formed in 64 bits, so even an extreme brightness cannot overflow before the
    // clamp; 200 + 100 gives 255.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(channel) + brightness, 0, 255));
}

// The bitmap's pixels as packed rows of R,G,B,x, read row by row at the bitmap's own stride.
std::vector<uint8_t> packedStock(const FOLMacCMBitmap& bitmap, int nCol)
{
    const int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    // A separate copy lets the bitmap be overwritten while its original values are read. Only
    // three bytes per pixel are copied, and the fourth stays 255.
    std::vector<uint8_t> stock(static_cast<size_t>(w) * h * 4, 255);
    uint8_t* out = stock.data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bitmap.bitmapData() + static_cast<size_t>(y) * bitmap.bytesPerRow();
        for (int x = 0; x < w; ++x, src += nCol, out += 4)
            std::copy_n(src, 3, out);
    }
    return stock;
}

}  // namespace

CColorAdjust::CColorAdjust(const CColorAdjustValues& values) : m_values(values) {}

// The tables are built on the first call and shared from then on; C++ makes the initialization of
// a local static thread-safe.
const CColorSMHTables& CColorAdjust::InitSMH()
{
    static const CColorSMHTables tables = makeSMHTables();
    return tables;
}

void CColorAdjust::UpdateCRMGYB(const std::array<int, 3>& crs, const std::array<int, 3>& mgs,
                                const std::array<int, 3>& ysb)
{
    for (int i = 0; i < 3; ++i) {
        cyan_red[i] = crs[i];
        magenta_green[i] = mgs[i];
        yellow_blue[i] = ysb[i];
    }
    CreateRGBLUT();
}

void CColorAdjust::CreateRGBLUT()
{
    fillBalanceLookup(cyan_red, r_lookup);
    fillBalanceLookup(magenta_green, g_lookup);
    fillBalanceLookup(yellow_blue, b_lookup);
}

void CColorAdjust::buildGammaTable()
{
    // At the panel's lowest gamma the exponent 10 / (gamma + 10) would be infinite and turn
    // every value but white black; the denominator stops at 1, the steepest finite curve.
    const float denominator = std::max(static_cast<float>(m_values.gamma) + 10.0f, 1.0f);
    // Gamma 0 gives exponent 1, and positive values brighten: gamma 10 gives 0.5, which maps level
    // 64 to 128.
    const float p = 10.0f / denominator;
    for (int i = 0; i < 256; ++i) {
        const int v = static_cast<int>(std::pow(i / 255.0, static_cast<double>(p)) * 255.0 + 0.5);
        m_gamma[i] = std::min(v, 255);
    }
}

void CColorAdjust::buildContrastTable()
{
    float g = (static_cast<float>(m_values.contrast) + 100.0f) / 100.0f;
    g *= g;
    for (int i = 0; i < 256; ++i) {
        // Stretches the distance from mid-grey by g. Contrast 100 gives g = 4, so level 100
        // becomes 17 and level 160 is clamped to 255; contrast -100 gives g = 0 and maps each
        // level to 127.
        const float v = ((static_cast<float>(i) / 255.0f - 0.5f) * g + 0.5f) * 255.0f;
        m_contrast[i] = v < 0.0f ? 0 : v > 255.0f ? 255 : static_cast<int>(v);
    }
}

// The order of the steps affects the result: balance comes after grey, so it can tint a grey
// picture. Only three bytes are written, which leaves a fourth byte in the destination as it was.
void CColorAdjust::adjustPixel(const uint8_t* src, uint8_t* dst) const
{
    int c[3] = {src[0], src[1], src[2]};
    if (m_values.gamma != 0)
        for (int& v : c)
            v = m_gamma[v];
    if (m_values.contrast != 0)
        for (int& v : c)
            v = m_contrast[v];
    if (m_values.grayScale != 0)
        c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 3;
    // The balance tables are filled by ProcessBitmapData under this same condition, so the two
    // tests must stay alike.
    if (hasBalance()) {
        c[0] = r_lookup[c[0]];
        c[1] = g_lookup[c[1]];
        c[2] = b_lookup[c[2]];
    }
    for (int k = 0; k < 3; ++k)
        dst[k] = static_cast<uint8_t>(addBrightness(c[k], m_values.brightness));
}

bool CColorAdjust::ProcessBitmapData(uint8_t* dest, const uint8_t* stock, int w, int h, int nOffset, int nCol)
{
    if (!dest || !stock || w <= 0 || h <= 0 || nOffset < 0 || (nCol != 3 && nCol != 4))
        return false;
    buildGammaTable();
    buildContrastTable();
    if (hasBalance()) {
        // Index 1 is the midtones amount, so the three colour values move the midtones of their
        // channels.
        crsval[1] = m_values.red;
        mgsval[1] = m_values.green;
        ysbval[1] = m_values.blue;
        UpdateCRMGYB(crsval, mgsval, ysbval);
    }
    // The stock is packed at four bytes per pixel, while the destination steps by nCol and skips
    // nOffset padding bytes after each row. Ten pixels of 3 bytes in rows of 32 bytes need an
    // nOffset of 2.
    for (int y = 0; y < h; ++y, dest += nOffset)
        for (int x = 0; x < w; ++x, stock += 4, dest += nCol)
            adjustPixel(stock, dest);
    return true;
}

bool CColorAdjust::ApplyColordata(FOLMacCMBitmap& bitmap)
{
    const int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    const int nCol = bitmap.getBitsPerPixel() / 8;
    if (bitmap.isEmpty() || w <= 0 || h <= 0 || bitmap.bitsPerSample() != 8 || bitmap.samplesPerPixel() < 3 ||
        bitmap.bitsPerPixel() != nCol * 8)
        return false;
    const int stride = bitmap.bytesPerRow();
    // Rows must hold w pixels and the data must hold h full rows, or the copy and the write back
    // would run past the buffer.
    if (stride < w * nCol || bitmap.dataSize() < static_cast<size_t>(h) * stride)
        return false;
    const std::vector<uint8_t> stock = packedStock(bitmap, nCol);
    return ProcessBitmapData(bitmap.bitmapData(), stock.data(), w, h, stride - w * nCol, nCol);
}
