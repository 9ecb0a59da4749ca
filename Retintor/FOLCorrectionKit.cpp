// The automatic correction kit behind the presets. Each step runs only when its preset
// flag is on; the steps run in this order on a working copy, which the strength finally
// blends into the photo:
//  1. tint removal  – the cast is measured on the photo's nearly grey pixels and each channel
//     scaled so that their means meet (type 1 full gains; type 2 half-way gains; type 3 gains
//     measured only on mid-tone pixels, luminance 32..223); gains stay within 0.67..1.5. A
//     photo with enough neutral pixels (channels within 10 %, 2 % of the photo) is balanced on
//     them alone; one without them is searched for a cast, which is removed only when the
//     would-be greys show the same cast in their darker and their brighter half; otherwise,
//     and without enough greys, it keeps its colours.
//  2. exposure (ASS) – a gamma that moves the mean luminance towards the middle grey, used
//     at a third, two thirds or fully for aggressiveness A, B, C.
//  3. contrast      – level 0..100: type 0 (high contrast) blends each channel towards a
//     smooth S curve x²(3 − 2x); type 1 (high definition) stretches the 0.5 % and 99.5 %
//     luminance percentiles to 0..255; the level is the share of the change kept.
//  4. vibrancy      – level 0..100 raises the saturation of each pixel by level/100 × (1 −
//     its own saturation), so dull colours gain most and saturated ones stay.
//  5. skin tone     – pixels with skin hue (red > green > blue, red − blue 20..150, red ≥ 60)
//     move their green and blue towards 0.80 and 0.65 of their red by the level (0..1, or
//     0..100 read as per cent).
//  6. light diffusion – a soft glow: a blurred copy screened over the picture at 20 %.
//  7. sharpening    – an unsharp mask of radius 1 with amount 0.5 × image ratio (0..4).
//  8. DCF           – a final saturation gain, 5 % standard, 15 % vivid.
//  Strength: strength/100 (0..100; 0 means full) of the change is kept, limited by the
//  maximum strength when it is set. The preset's noise-management flag is not handed to
//  the kit at all, so a preset's result never depends on it.
#include "FOLMac_PCConfigObj.h"

#include "GBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Work {
    int width, height, rowBytes, step;
    uint8_t* red;
    std::vector<float> px; // r, g, b per pixel, 0..255

    float* at(int x, int y) { return &px[(static_cast<size_t>(y) * width + x) * 3]; }
};

float lum(const float* p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }

// What tells a cast from a colour (showsOneCast): the share of the photo's darker half that
// passes for grey is at least kShadowReach of the brighter half's; the brighter half of the
// would-be greys is kLightRange times as light as the darker half, and their channels' shares
// differ by no more than kSameCast; would-be greys of one hue (kOneHue of them within
// kHueAngle of their mean's) stray from their mean colour by no more than kOneColour of its
// distance from grey.
constexpr double kShadowReach = 0.6;
constexpr double kLightRange = 1.4;
constexpr double kSameCast = 0.06;
constexpr double kHueAngle = 0.785398; // 45 degrees
constexpr double kOneHue = 0.95;
constexpr double kOneColour = 0.2;

// The sums of the pixels that are nearly grey once the given gains are applied: channels
// within `limit` of the brightest one. Deep shadows carry noise, not the light's colour.
struct Greys {
    double sum[3] = {0, 0, 0};
    double n = 0;
};

Greys greys(const Work& w, const double gain[3], float limit, bool midTonesOnly)
{
    Greys g;
    for (size_t i = 0; i < w.px.size(); i += 3) {
        const float* p = &w.px[i];
        const float q[3] = {static_cast<float>(p[0] * gain[0]), static_cast<float>(p[1] * gain[1]),
                            static_cast<float>(p[2] * gain[2])};
        const float l = lum(q);
        if (l < 24 || (midTonesOnly && (l < 32 || l > 223)))
            continue;
        const float hi = std::max({q[0], q[1], q[2]}), lo = std::min({q[0], q[1], q[2]});
        if (hi - lo > limit * hi)
            continue;
        for (int c = 0; c < 3; ++c)
            g.sum[c] += p[c];
        g.n += 1;
    }
    return g;
}

// Whether the would-be greys (channels within `limit`) look like a grey scale seen through
// coloured light, the one thing a cast can be measured on when nothing is truly neutral:
//  - they reach into the photo's shadows as well as its highlights. Where only the pale
//    parts of a picture pass for grey, they are a colour thinned by light (a sky, a sea, a
//    blue abstract), whose deeper parts are plainly that colour;
//  - their darker and their brighter half have the same colour and are apart in lightness:
//    a cast keeps the channels' shares from shadow to highlight, a sky fading to a pale
//    horizon does not, and an area of one colour says nothing of the light;
//  - where they are all of one hue, they are of one colour, as greys under one light are;
//    patches of a blue and a lavender are not.
// The k-th smallest (from 0) lightness of the pixels `counted` takes, without a copy of them
// (a photo may hold tens of millions): lightnesses are positive floats, which order as their
// bit patterns, so one count over the upper 16 bits and one over the lower 16 bits of the
// bin found give it exactly.
template <class Counted>
float kthLightness(const Work& w, size_t k, Counted counted)
{
    auto bits = [](float l) {
        uint32_t b;
        std::memcpy(&b, &l, sizeof b);
        return b;
    };
    std::vector<size_t> bins(65536);
    auto pick = [&bins, &k] {
        size_t bin = 0;
        while (bin + 1 < bins.size() && bins[bin] <= k)
            k -= bins[bin++];
        return static_cast<uint32_t>(bin);
    };
    const size_t pixels = w.px.size() / 3;
    for (size_t i = 0; i < pixels; ++i)
        if (const float l = lum(&w.px[i * 3]); counted(l))
            ++bins[bits(l) >> 16];
    const uint32_t upper = pick();
    std::fill(bins.begin(), bins.end(), 0);
    for (size_t i = 0; i < pixels; ++i)
        if (const float l = lum(&w.px[i * 3]); counted(l) && bits(l) >> 16 == upper)
            ++bins[bits(l) & 0xffff];
    const uint32_t whole = upper << 16 | pick();
    float l;
    std::memcpy(&l, &whole, sizeof l);
    return l;
}

bool showsOneCast(const Work& w, float limit, bool midTonesOnly)
{
    const size_t pixels = w.px.size() / 3;
    // Pixels too deep (or, for mid-tones, too bright) can never count as grey: the halves and
    // their shares are taken over the rest, or deep shadows would make a cast look like none.
    auto counted = [midTonesOnly](float l) { return !(l < 24 || (midTonesOnly && (l < 32 || l > 223))); };
    size_t countedPixels = 0;
    for (size_t i = 0; i < pixels; ++i)
        countedPixels += counted(lum(&w.px[i * 3]));
    if (countedPixels == 0)
        return false;
    const float median = kthLightness(w, countedPixels / 2, counted);

    // The would-be greys, visited once for the sums and twice more for their hues.
    auto eachGrey = [&](auto visit) {
        for (size_t i = 0; i < pixels; ++i) {
            const float* p = &w.px[i * 3];
            const float l = lum(p);
            if (!counted(l))
                continue;
            const float hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            visit(p, l, !(hi - lo > limit * hi));
        }
    };
    // Each grey's red and blue share less a third.
    auto tintOf = [](const float* p) {
        const double total = static_cast<double>(p[0]) + p[1] + p[2];
        return std::array<double, 2>{p[0] / total - 1.0 / 3, p[2] / total - 1.0 / 3};
    };
    std::vector<double> count(256, 0.0);
    std::vector<std::array<double, 3>> sums(256, {0, 0, 0});
    double n = 0, darkPixels = 0, darkGreys = 0, brightGreys = 0;
    eachGrey([&](const float* p, float l, bool grey) {
        const bool dark = l < median;
        darkPixels += dark;
        if (!grey)
            return;
        (dark ? darkGreys : brightGreys) += 1;
        const int bin = std::clamp(static_cast<int>(l), 0, 255);
        count[bin] += 1;
        for (int c = 0; c < 3; ++c)
            sums[bin][c] += p[c];
        n += 1;
    });
    const double brightPixels = static_cast<double>(countedPixels) - darkPixels;
    if (n <= 0 || darkPixels <= 0 || brightPixels <= 0)
        return false;
    if (darkGreys / darkPixels < kShadowReach * (brightGreys / brightPixels))
        return false;

    // The darker and the brighter half by lightness.
    double half[2][3] = {{0, 0, 0}, {0, 0, 0}}, weight[2] = {0, 0}, seen = 0;
    for (int bin = 0; bin < 256; ++bin) {
        const int side = seen + count[bin] / 2 < n / 2 ? 0 : 1;
        seen += count[bin];
        weight[side] += count[bin];
        for (int c = 0; c < 3; ++c)
            half[side][c] += sums[bin][c];
    }
    if (weight[0] <= 0 || weight[1] <= 0)
        return false;
    const double darkSum = half[0][0] + half[0][1] + half[0][2], brightSum = half[1][0] + half[1][1] + half[1][2];
    if (darkSum <= 0 || brightSum / weight[1] < kLightRange * (darkSum / weight[0]))
        return false;
    for (int c = 0; c < 3; ++c) {
        const double dark = half[0][c] / darkSum, bright = half[1][c] / brightSum;
        if (dark <= 0 || std::abs(bright / dark - 1) > kSameCast)
            return false;
    }

    // One hue: nearly every would-be grey leans the way their mean leans.
    double mean[2] = {0, 0};
    eachGrey([&](const float* p, float, bool grey) {
        if (!grey)
            return;
        const auto t = tintOf(p);
        for (int k = 0; k < 2; ++k)
            mean[k] += t[k] / n;
    });
    const double lean = std::hypot(mean[0], mean[1]);
    if (lean <= 0)
        return true;
    double sameHue = 0, spread = 0;
    eachGrey([&](const float* p, float, bool grey) {
        if (!grey)
            return;
        const auto t = tintOf(p);
        const double size = std::hypot(t[0], t[1]);
        sameHue += size > 0 && (t[0] * mean[0] + t[1] * mean[1]) / (size * lean) > std::cos(kHueAngle);
        spread += (t[0] - mean[0]) * (t[0] - mean[0]) + (t[1] - mean[1]) * (t[1] - mean[1]);
    });
    return sameHue < kOneHue * n || std::sqrt(spread / n) <= kOneColour * lean;
}

// The cast is measured on grey pixels: walls, clouds, white lines, roads. A photo full of
// sky, sea, grass or sand is not cast by its colour, and a balance that took that colour for
// grey would turn its whites orange or violet and its sky grey. So a photo that already has
// enough truly neutral pixels is balanced on those alone, whatever fills the rest. Only when
// it has none is the cast looked for, with a wide limit narrowed after each estimate, so that
// a strong cast, which pushes the greys off grey, is still measured on them; the narrowing
// stops at the last limit that still holds enough greys. It is looked for only where the
// would-be greys show one cast (showsOneCast): pale blue is not grey. A few stray pixels are
// no measure of the light: without enough greys the photo keeps its colours.
void removeTint(Work& w, int type)
{
    constexpr float kNeutral = 0.10f;
    constexpr float kSearch[] = {0.40f, 0.25f, 0.15f, kNeutral};
    // 2 % of the photo, and at least 16 pixels or half of a tiny one.
    const double total = static_cast<double>(w.px.size() / 3);
    const double enough = std::max(total / 50, std::min(16.0, total / 2));
    const bool midTones = type == 3;
    double gain[3] = {1, 1, 1};
    auto balance = [&gain](const Greys& g) {
        const double grey = (g.sum[0] + g.sum[1] + g.sum[2]) / 3;
        for (int c = 0; c < 3; ++c)
            gain[c] = g.sum[c] > 0 ? std::clamp(grey / g.sum[c], 0.67, 1.5) : 1.0;
    };
    // Bright whites count as evidence of the light even where the gains are measured on
    // mid-tones only.
    if (greys(w, gain, kNeutral, false).n >= enough) {
        const Greys measured = greys(w, gain, kNeutral, midTones);
        if (measured.n < enough)
            return;
        balance(measured);
    } else {
        if (!showsOneCast(w, kSearch[0], midTones))
            return;
        for (const float limit : kSearch) {
            const Greys g = greys(w, gain, limit, midTones);
            if (g.n < enough) {
                if (limit == kSearch[0])
                    return;
                break;
            }
            balance(g);
        }
    }
    float g[3];
    for (int c = 0; c < 3; ++c)
        g[c] = static_cast<float>(type == 2 ? 1 + (gain[c] - 1) / 2 : gain[c]);
    for (size_t i = 0; i < w.px.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            w.px[i + c] *= g[c];
}

void exposure(Work& w, int aggressiveness)
{
    double mean = 0;
    for (size_t i = 0; i < w.px.size(); i += 3)
        mean += lum(&w.px[i]);
    mean /= static_cast<double>(w.px.size() / 3);
    const double m = std::clamp(mean / 255.0, 0.02, 0.98);
    const double share = (std::clamp(aggressiveness, 0, 2) + 1) / 3.0;
    const double gamma = 1 + (std::log(0.5) / std::log(m) - 1) * share;
    float table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<float>(255.0 * std::pow(i / 255.0, gamma));
    for (float& v : w.px)
        v = table[std::clamp(static_cast<int>(v + 0.5f), 0, 255)];
}

void contrast(Work& w, int type, int level)
{
    const float k = std::clamp(level, 0, 100) / 100.0f;
    if (type == 0) {
        for (float& v : w.px) {
            const float x = std::clamp(v / 255.0f, 0.0f, 1.0f);
            v += k * (x * x * (3 - 2 * x) * 255.0f - v);
        }
        return;
    }
    std::vector<int> histogram(256, 0);
    for (size_t i = 0; i < w.px.size(); i += 3)
        ++histogram[std::clamp(static_cast<int>(lum(&w.px[i])), 0, 255)];
    const size_t total = w.px.size() / 3;
    size_t cum = 0;
    int lo = 0, hi = 255;
    for (int i = 0; i < 256; ++i) {
        cum += histogram[i];
        if (cum * 200 <= total)
            lo = i;
    }
    cum = 0;
    for (int i = 255; i >= 0; --i) {
        cum += histogram[i];
        if (cum * 200 <= total)
            hi = i;
    }
    if (hi <= lo)
        return;
    for (float& v : w.px)
        v += k * ((v - lo) * 255.0f / (hi - lo) - v);
}

void vibrancy(Work& w, int level)
{
    const float k = std::clamp(level, 0, 100) / 100.0f;
    for (size_t i = 0; i < w.px.size(); i += 3) {
        float* p = &w.px[i];
        const float l = lum(p);
        const float sat = (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]})) / 255.0f;
        const float gain = 1 + k * (1 - std::clamp(sat, 0.0f, 1.0f));
        for (int c = 0; c < 3; ++c)
            p[c] = l + (p[c] - l) * gain;
    }
}

void skinTone(Work& w, float level)
{
    float k = level > 1 ? level / 100.0f : level;
    k = std::clamp(k, 0.0f, 1.0f);
    for (size_t i = 0; i < w.px.size(); i += 3) {
        float* p = &w.px[i];
        const float rb = p[0] - p[2];
        if (!(p[0] > p[1] && p[1] > p[2] && rb >= 20 && rb <= 150 && p[0] >= 60))
            continue;
        p[1] += k * (0.80f * p[0] - p[1]);
        p[2] += k * (0.65f * p[0] - p[2]);
    }
}

std::vector<uint8_t> toBytes(const Work& w)
{
    std::vector<uint8_t> bytes(w.px.size());
    for (size_t i = 0; i < w.px.size(); ++i)
        bytes[i] = static_cast<uint8_t>(std::clamp(w.px[i] + 0.5f, 0.0f, 255.0f));
    return bytes;
}

void lightDiffusion(Work& w)
{
    std::vector<uint8_t> blurred = toBytes(w);
    GBlur(blurred.data(), w.width, w.height, 8, 8, w.width * 3, 3);
    for (size_t i = 0; i < w.px.size(); ++i) {
        const float a = std::clamp(w.px[i], 0.0f, 255.0f) / 255.0f, b = blurred[i] / 255.0f;
        const float screen = 1 - (1 - a) * (1 - b);
        w.px[i] += 0.2f * (screen * 255.0f - w.px[i]);
    }
}

void sharpen(Work& w, float ratio)
{
    const float amount = 0.5f * std::clamp(ratio, 0.0f, 4.0f);
    std::vector<uint8_t> blurred = toBytes(w);
    GBlur(blurred.data(), w.width, w.height, 1, 1, w.width * 3, 3);
    for (size_t i = 0; i < w.px.size(); ++i)
        w.px[i] += amount * (w.px[i] - blurred[i]);
}

void saturation(Work& w, float gain)
{
    for (size_t i = 0; i < w.px.size(); i += 3) {
        float* p = &w.px[i];
        const float l = lum(p);
        for (int c = 0; c < 3; ++c)
            p[c] = l + (p[c] - l) * gain;
    }
}

} // namespace

int PerfectlyClearComprehensive(PerfectlyClearImageTransfer* image, int tintRemoval, int tintType, int, int,
                                int vibrancyOn, int vibrancyLevel, int* strength, int contrastOn, int contrastType,
                                int contrastLevel, int, int, int sharpness, float imageRatio, int ass,
                                int aggressiveness, int maxStrength, int skinToneOn, float skinToneLevel,
                                int lightDiffusionOn, int dcf, int dcfMode)
{
    if (!image || !image->red || image->width <= 0 || image->height <= 0 || image->bytesPerPixel < 3)
        return -1;
    Work w{image->width, image->height, image->rowBytes, image->bytesPerPixel, image->red, {}};
    w.px.resize(static_cast<size_t>(w.width) * w.height * 3);
    for (int y = 0; y < w.height; ++y) {
        const uint8_t* row = w.red + static_cast<size_t>(y) * w.rowBytes;
        for (int x = 0; x < w.width; ++x)
            for (int c = 0; c < 3; ++c)
                *(w.at(x, y) + c) = row[x * w.step + c];
    }
    const std::vector<float> original = w.px;

    if (tintRemoval)
        removeTint(w, tintType);
    if (ass)
        exposure(w, aggressiveness);
    if (contrastOn)
        contrast(w, contrastType, contrastLevel);
    if (vibrancyOn)
        vibrancy(w, vibrancyLevel);
    if (skinToneOn)
        skinTone(w, skinToneLevel);
    if (lightDiffusionOn)
        lightDiffusion(w);
    if (sharpness)
        sharpen(w, imageRatio);
    if (dcf)
        saturation(w, dcfMode == 1 ? 1.15f : 1.05f);

    int s = strength ? *strength : 100;
    s = s <= 0 ? 100 : std::min(s, 100);
    if (maxStrength > 0)
        s = std::min(s, maxStrength);
    const float k = s / 100.0f;
    for (int y = 0; y < w.height; ++y) {
        uint8_t* row = w.red + static_cast<size_t>(y) * w.rowBytes;
        for (int x = 0; x < w.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * w.width + x) * 3 + c;
                const float v = original[i] + k * (w.px[i] - original[i]);
                row[x * w.step + c] = static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
    }
    return 0;
}
