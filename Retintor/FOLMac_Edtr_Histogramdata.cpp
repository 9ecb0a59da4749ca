/*
 * Counts a picture's pixels into four 256-bin histograms, derives input ranges from them, and
 * turns ranges and gammas into lookup tables that recolour a bitmap. The steps build on one
 * another: the counts feed the automatic corrections, these set levels only, CalculateLUT makes
 * tables from the levels, and the two apply methods read just the tables. A changed level
 * therefore has no effect on a picture until CalculateLUT has run. InitData leaves the tables all
 * zero, which would map each byte to 0.
 */
#include "FOLMac_Edtr_Histogramdata.h"
#include "FOLMac_Edtr_Tables.h"

#include "BitmapImageRep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void FOLMac_Edtr_Histogramdata::InitData()
{
    clearCounts();
    std::memset(LUT, 0, sizeof LUT);
    for (int c = 0; c < 4; ++c) {
        low_input_level[c] = 0;
        high_input_level[c] = 255;
        low_output_level[c] = 0;
        high_output_level[c] = 255;
        fGamma[c] = 1.0f;
    }
}

void FOLMac_Edtr_Histogramdata::clearCounts()
{
    std::memset(freq, 0, sizeof freq);
    std::memset(high_input_freq, 0, sizeof high_input_freq);
    tot_pixels = 0;
}

// Counts add up over calls while tot_pixels is replaced, so clearCounts comes first when a new
// picture is to be counted alone.
void FOLMac_Edtr_Histogramdata::calculateFreq(const uint8_t* pixels, int width, int height, int bytesPerRow, int bpp)
{
    const int step = bpp >= 32 ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = pixels + static_cast<size_t>(y) * bytesPerRow;
        for (int x = 0; x < width; ++x, p += step) {
            freq[1][p[0]] += 1;
            freq[2][p[1]] += 1;
            freq[3][p[2]] += 1;
            freq[0][std::max({p[0], p[1], p[2]})] += 1;
        }
    }
    // Holds the pixels of one row, which makes cum / tot_pixels in the searches a number of rows:
    // at width 400, 2800 counted pixels give 7.0.
    tot_pixels = width;
    setMaxFreq();
}

void FOLMac_Edtr_Histogramdata::calculateFreq(const BitmapImageRep& bitmap)
{
    if (bitmap.isEmpty() || bitmap.samplesPerPixel() < 3)
        return;
    calculateFreq(bitmap.bitmapData(), bitmap.pixelsWide(), bitmap.pixelsHigh(), bitmap.bytesPerRow(),
                  bitmap.bitsPerPixel());
}

void FOLMac_Edtr_Histogramdata::setMaxFreq()
{
    for (int c = 0; c < 4; ++c)
        high_input_freq[c] = *std::max_element(freq[c], freq[c] + 256);
}

// The running share of whole image rows moves away from the target at the stop.
int FOLMac_Edtr_Histogramdata::lowCut(int channel, double target) const
{
    const double n = tot_pixels;
    const double* f = freq[channel];
    double cum = 0;
    // Equal distances carry on, so empty bins are passed over. With 100 pixels a row and a target
    // of 7.0, a sum of 650 goes on to 730 (0.5 away, then 0.3); if the next bin holds 40, 7.7
    // would be farther off, and the bin that reached 730 is returned.
    for (int i = 0; i < 255; ++i) {
        cum += f[i];
        if (std::fabs((cum + f[i + 1]) / n - target) > std::fabs(cum / n - target))
            return i;
    }
    return -1;
}

int FOLMac_Edtr_Histogramdata::highCut(int channel, double target) const
{
    const double n = tot_pixels;
    const double* f = freq[channel];
    double cum = 0;
    // Mirrors lowCut from the bright end: the pixels at or above the returned bin come to about
    // `target` rows.
    for (int j = 255; j >= 1; --j) {
        cum += f[j];
        if (std::fabs((cum + f[j - 1]) / n - target) > std::fabs(cum / n - target))
            return j;
    }
    return -1;
}

void FOLMac_Edtr_Histogramdata::clampInputLevels(int c)
{
    // The low level is bounded first, to 254, so that low + 1 is a valid lower bound for the high
    // one. Crossed results such as 120 and 90 become 120 and 121, which keeps func's divisor above
    // zero.
    low_input_level[c] = std::clamp(low_input_level[c], 0, 254);
    high_input_level[c] = std::clamp(high_input_level[c], low_input_level[c] + 1, 255);
}

void FOLMac_Edtr_Histogramdata::AutoLevel()
{
    if (tot_pixels <= 0)
        return;
    for (int c = 1; c <= 3; ++c) {
        // When a search returns -1 the level keeps its earlier value, as nothing resets it here;
        // AutoColor does reset both first.
        if (int i = lowCut(c, 7.0); i >= 0)
            low_input_level[c] = i + 1;
        if (int j = highCut(c, 8.0); j >= 0)
            high_input_level[c] = j - 1;
        clampInputLevels(c);
    }
    for (int c = 0; c < 4; ++c) {
        low_output_level[c] = 0;
        high_output_level[c] = 255;
    }
}

void FOLMac_Edtr_Histogramdata::AutoContrast()
{
    if (tot_pixels <= 0)
        return;
    if (int i = lowCut(0, 2.5); i >= 0)
        low_input_level[0] = i + 1;
    if (int j = highCut(0, 7.0); j >= 0)
        high_input_level[0] = j - 1;
    clampInputLevels(0);
    for (int c = 0; c < 4; ++c) {
        low_input_level[c] = low_input_level[0];
        high_input_level[c] = high_input_level[0];
        low_output_level[c] = 0;
        high_output_level[c] = 255;
    }
}

void FOLMac_Edtr_Histogramdata::AutoColor()
{
    if (tot_pixels <= 0)
        return;
    const float k = 1.05f;
    for (int c = 1; c <= 3; ++c) {
        low_input_level[c] = 0;
        high_input_level[c] = 255;
        const int i = lowCut(c, 5.0);
        const int j = highCut(c, 5.0);
        // Red moves inward by a different offset. A low cut at 50 gives 58 for red (52.5 + 6) and
        // 54 for green or blue (53.55 + 1). A high cut at 250 gives 256 for red, which the clamp
        // brings back to 255.
        if (c == 1) {
            if (i >= 0)
                low_input_level[c] = static_cast<int>(k * static_cast<float>(i) + 6);
            if (j >= 0)
                high_input_level[c] = static_cast<int>(k * static_cast<float>(j) - 6);
        } else {
            if (i >= 0)
                low_input_level[c] = static_cast<int>(k * static_cast<float>(i + 1) + 1);
            if (j >= 0)
                high_input_level[c] = static_cast<int>(k * static_cast<float>(j - 1) - 1);
        }
        clampInputLevels(c);
    }
    for (int c = 0; c < 4; ++c) {
        low_output_level[c] = 0;
        high_output_level[c] = 255;
    }
}

float FOLMac_Edtr_Histogramdata::func(int c, double x) const
{
    // Levels run over 0..255 on both sides, so the neutral levels are exactly the identity.
    const double lo = low_input_level[c], hi = high_input_level[c];
    const double olo = low_output_level[c], ohi = high_output_level[c];
    const double g = fGamma[c];
    const double u = 255.0 * x;
    double v = hi != lo ? (u - lo) / (hi - lo) : u - lo;
    // Inputs below the low level make v negative, and pow of a negative base with a fractional
    // exponent is NaN, so the curve is mirrored through zero. With levels 50..200, input 125 gives
    // 0.5, and gamma 2 lifts that to about 0.707.
    if (g != 0)
        v = v >= 0 ? std::pow(v, 1.0 / g) : -std::pow(-v, 1.0 / g);
    const double w = ohi >= olo ? v * (ohi - olo) + olo : olo - v * (olo - ohi);
    return static_cast<float>(w / 255.0);
}

void FOLMac_Edtr_Histogramdata::CalculateLUT()
{
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i) {
            // The added half makes byteTable's truncation round to nearest. The clamp takes in
            // results outside the range, such as inputs beyond the input levels.
            const double entry = static_cast<double>(func(c, i / 255.0)) * 255.0 + 0.5;
            LUT[c][i] = std::clamp(entry, 0.0, 255.0);
        }
}

std::array<uint8_t, 256> FOLMac_Edtr_Histogramdata::byteTable(int c) const
{
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(LUT[c][i]);
    return table;
}

void FOLMac_Edtr_Histogramdata::Update_RGBImage(BitmapImageRep& bitmap) const
{
    FOLEdtrApplyTables(bitmap, byteTable(1), byteTable(2), byteTable(3));
}

void FOLMac_Edtr_Histogramdata::ApplyLevels(BitmapImageRep& bitmap) const
{
    // Folding the value table into each colour table first lets one pass over the pixels do both
    // steps. The value table acts on each colour byte by itself, not on the pixel's largest one.
    const auto value = byteTable(0);
    FOLEdtrApplyTables(bitmap, FOLEdtrCompose(value, byteTable(1)), FOLEdtrCompose(value, byteTable(2)),
                       FOLEdtrCompose(value, byteTable(3)));
}
