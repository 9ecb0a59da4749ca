// The image object's pixel operations on pictures large enough for the vector paths and for
// several bands on the thread pool, against plain per-pixel reference implementations, and
// the same at one thread as at every core.
#include "CxImage.h"
#include "FOLThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// The left half of a row is a gradient and the right half random, so both smooth and abrupt
// content reach the operation under test. The generator starts from the caller's seed, so the same
// arguments give the same picture on every run.
CxImage noise24(uint32_t w, uint32_t h, bool alpha, unsigned seed)
{
    CxImage img;
    img.Create(w, h, 24);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = img.GetBits(y);
        // x counts bytes here, not pixels, so the split falls at half the row's bytes. With w = 4,
        // bytes 0 to 5 of row 1 hold 2, 3, 4, 5, 6, 7 and bytes 6 to 11 are random.
        for (uint32_t x = 0; x < w * 3; ++x)
            row[x] = static_cast<uint8_t>(x < w * 3 / 2 ? (x + 2 * y) & 0xFF : rng() >> 24);
    }
    if (alpha) {
        img.AlphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                img.AlphaSet(int32_t(x), int32_t(y), static_cast<uint8_t>(rng() >> 24));
    }
    return img;
}

// Weights of one axis written out in double precision: bilinear between the two nearest
// source centres when enlarging (edges held), the covered share of each source pixel when
// reducing.
std::vector<std::vector<std::pair<uint32_t, double>>> referenceWeights(uint32_t src, uint32_t dst)
{
    std::vector<std::vector<std::pair<uint32_t, double>>> all(dst);
    for (uint32_t d = 0; d < dst; ++d) {
        auto& w = all[d];
        if (dst >= src) {
            // Positions are measured between pixel centres, hence the two halves. Going from 2 to
            // 4 pixels gives -0.25, 0.25, 0.75 and 1.25: the first and last take the edge pixel
            // whole, the middle two mix 0.75/0.25 and 0.25/0.75.
            const double pos = (d + 0.5) * src / dst - 0.5;
            const double x0 = std::floor(pos), t = pos - x0;
            if (x0 < 0)
                w.push_back({0, 1.0});
            else if (x0 + 1 >= src)
                w.push_back({src - 1, 1.0});
            else
                w = {{uint32_t(x0), 1 - t}, {uint32_t(x0) + 1, t}};
            continue;
        }
        // Result pixel d covers the source span lo to hi. Going from 3 to 2, pixel 0 covers 0 to
        // 1.5, so source pixel 0 weighs 2/3 and pixel 1 weighs 1/3. Dividing by the span makes the
        // weights add up to 1, which keeps a flat area at its value.
        const double lo = double(d) * src / dst, hi = double(d + 1) * src / dst;
        for (uint32_t x = uint32_t(lo); x < src && x < hi; ++x) {
            const double share = std::min(hi, x + 1.0) - std::max(lo, double(x));
            if (share > 0)
                w.push_back({x, share / (hi - lo)});
        }
    }
    return all;
}

// Largest difference of any channel (alpha included) between ours and the reference.
int resampleDifference(const CxImage& src, const CxImage& out)
{
    const uint32_t w = src.GetWidth(), h = src.GetHeight(), nw = out.GetWidth(), nh = out.GetHeight();
    const auto wx = referenceWeights(w, nw), wy = referenceWeights(h, nh);
    int worst = 0;
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x) {
            // The weight of a source pixel is the product of its row and column weights. The sums
            // stay in double and are rounded once at the end, so the reference carries a single
            // rounding per channel.
            double acc[4] = {0, 0, 0, 0};
            for (const auto& [sy, fy] : wy[y])
                for (const auto& [sx, fx] : wx[x]) {
                    const RGBQUAD p = src.GetPixelColor(int32_t(sx), int32_t(sy), true);
                    acc[0] += fx * fy * p.rgbBlue;
                    acc[1] += fx * fy * p.rgbGreen;
                    acc[2] += fx * fy * p.rgbRed;
                    acc[3] += fx * fy * p.rgbReserved;
                }
            const RGBQUAD q = out.GetPixelColor(int32_t(x), int32_t(y), true);
            const int got[4] = {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved};
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(got[c] - int(std::lround(acc[c]))));
        }
    return worst;
}

TEST(CxImageTransformReference, SmoothResampleWithinOneLevelOfTheDoubleReference)
{
    // The sizes cover reducing, enlarging and an unchanged size, strong changes such as 97 to 3,
    // one axis reduced while the other grows (640x9 to 211x30), and a source one pixel wide.
    const struct { uint32_t w, h, nw, nh; } sizes[] = {
        {301, 203, 100, 67}, {301, 203, 150, 101}, {240, 160, 240, 160}, {240, 160, 517, 333},
        {97, 61, 3, 2},      {3, 2, 97, 61},       {640, 9, 211, 30},   {1, 300, 5, 7},
    };
    std::printf("source      result     max difference\n");
    for (const auto& s : sizes) {
        CxImage src = noise24(s.w, s.h, true, s.w + s.nw);
        CxImage out;
        ASSERT_TRUE(src.Resample(int32_t(s.nw), int32_t(s.nh), 0, &out));
        const int d = resampleDifference(src, out);
        std::printf("%4u x %-4u %4u x %-4u %6d\n", s.w, s.h, s.nw, s.nh, d);
        // A difference of one level is accepted, which leaves room for a result that rounds
        // differently from the reference.
        EXPECT_LE(d, 1) << s.w << "x" << s.h << " to " << s.nw << "x" << s.nh;
    }
}

TEST(CxImageTransformReference, NearestResampleTakesThePixelUnderEachCentre)
{
    CxImage src = noise24(301, 203, true, 5);
    for (const auto& [nw, nh] : std::vector<std::pair<uint32_t, uint32_t>>{{100, 67}, {700, 450}, {301, 1}}) {
        CxImage out;
        ASSERT_TRUE(src.Resample(int32_t(nw), int32_t(nh), 1, &out));
        for (uint32_t y = 0; y < nh; ++y)
            for (uint32_t x = 0; x < nw; ++x) {
                // This is the whole part of (x + 0.5) * 301 / nw in integers, free of
                // floating-point error; the 64-bit factor keeps the product from overflowing. For
                // nw = 100, x = 0 gives 301 / 200 = 1. For the height of 1, y = 0 gives 203 / 2 =
                // 101, the middle row.
                const uint32_t sx = uint32_t((2ull * x + 1) * 301 / (2ull * nw));
                const uint32_t sy = uint32_t((2ull * y + 1) * 203 / (2ull * nh));
                const RGBQUAD p = src.GetPixelColor(int32_t(sx), int32_t(sy), true);
                const RGBQUAD q = out.GetPixelColor(int32_t(x), int32_t(y), true);
                ASSERT_EQ(std::memcmp(&p, &q, sizeof(p)), 0) << x << "," << y;
            }
    }
}

// Each operation's result per pixel: where pixel (x, y) of the result comes from.
TEST(CxImageTransformReference, TurnsMirrorAndFlipMoveEveryPixel)
{
    const uint32_t w = 1037, h = 301;
    // from maps a result position back to its source, so the loops below visit the whole result
    // and a pixel that was never written shows up. For the 90 degree turn, result pixel (0, 0)
    // must come from source pixel (0, 300).
    const struct { const char* name; std::function<bool(CxImage&)> op; bool swapsSides;
                   std::function<std::pair<uint32_t, uint32_t>(uint32_t, uint32_t)> from; } cases[] = {
        {"rotate 90", [](CxImage& i) { return i.Rotate(90); }, true, [&](uint32_t x, uint32_t y) { return std::pair{y, h - 1 - x}; }},
        {"rotate 180", [](CxImage& i) { return i.Rotate(180); }, false, [&](uint32_t x, uint32_t y) { return std::pair{w - 1 - x, h - 1 - y}; }},
        {"rotate 270", [](CxImage& i) { return i.Rotate(270); }, true, [&](uint32_t x, uint32_t y) { return std::pair{w - 1 - y, x}; }},
        {"mirror", [](CxImage& i) { return i.Mirror(); }, false, [&](uint32_t x, uint32_t y) { return std::pair{w - 1 - x, y}; }},
        {"flip", [](CxImage& i) { return i.Flip(); }, false, [&](uint32_t x, uint32_t y) { return std::pair{x, h - 1 - y}; }},
    };
    for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const CxImage src = noise24(w, h, true, 9);
            CxImage img(src);
            ASSERT_TRUE(c.op(img));
            // The width has to be right before the loops run: the mappings subtract unsigned
            // numbers, and a coordinate beyond the expected side would wrap around.
            ASSERT_EQ(img.GetWidth(), c.swapsSides ? h : w);
            for (uint32_t y = 0; y < img.GetHeight(); ++y)
                for (uint32_t x = 0; x < img.GetWidth(); ++x) {
                    const auto [sx, sy] = c.from(x, y);
                    const RGBQUAD p = src.GetPixelColor(int32_t(sx), int32_t(sy), true);
                    const RGBQUAD q = img.GetPixelColor(int32_t(x), int32_t(y), true);
                    ASSERT_EQ(std::memcmp(&p, &q, sizeof(p)), 0) << x << "," << y;
                }
        }
    // Mirror of every narrow width, where the vector step and the tail meet.
    for (uint32_t width = 1; width <= 23; ++width) {
        CxImage img = noise24(width, 3, false, width);
        const CxImage src(img);
        ASSERT_TRUE(img.Mirror());
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const RGBQUAD p = src.GetPixelColor(int32_t(width - 1 - x), int32_t(y), false);
                const RGBQUAD q = img.GetPixelColor(int32_t(x), int32_t(y), false);
                ASSERT_EQ(std::memcmp(&p, &q, sizeof(p)), 0) << "width " << width << " at " << x;
            }
    }
}

TEST(CxImageTransformReference, OneThreadGivesTheSameBytesAsEveryCore)
{
    CxImage src = noise24(1203, 517, true, 3);
    const auto run = [&](unsigned threads) {
        // The scope object lives until run returns, so the four operations below all execute under
        // the given thread count.
        FOLWorkScope scope(threads);
        std::vector<std::vector<uint8_t>> results;
        // The copy spans whole rows including their padding, so the comparison also demands equal
        // padding bytes. It takes the colour rows only, not the alpha plane.
        const auto keep = [&](const CxImage& img) {
            results.emplace_back(img.GetBits(), img.GetBits() + size_t(img.GetEffWidth()) * img.GetHeight());
        };
        // One reduction, one enlargement, a quarter turn and a free angle, each written into its
        // own object so that every operation starts from the same source.
        CxImage a, b, c, d;
        src.Resample(400, 170, 0, &a);
        keep(a);
        src.Resample(2000, 900, 0, &b);
        keep(b);
        src.Rotate(90, &c);
        keep(c);
        src.Rotate(33.5f, &d);
        keep(d);
        return results;
    };
    // The argument 0 stands for the run on every core. Each run collects its own results, so it
    // does not matter which of the two is evaluated first.
    EXPECT_EQ(run(1), run(0));
}

} // namespace
