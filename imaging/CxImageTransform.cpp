// Pixel operations of the image object: resampling, thumbnails, rotation, mirroring and
// depth changes. Every loop steps by the row stride; the alpha plane (width bytes a row)
// and the 32-bit side buffer (width × 4 bytes a row) follow every change of the rows.
//
// Operations that change the geometry or depth build the result in a new object that
// carries this object's information block (resolution, format id, keys, 32-bit request)
// and custom sections, and then hand it to the destination with Transfer. The recorded
// width, height and depth follow the new pixels, as after Create.
#include "CxImage.h"
#include "CxPixelIndex.h"
#include "CCustomFileStructure.h"
#include "FOLThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

using cxidx::readIndex;
using cxidx::writeIndex;

constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);

// Runs body(first, last) over bands of rows [0, rows) on the shared pool; the bands are
// independent, so the result is the same at any thread count.
template <typename Body>
void forRowBands(uint32_t rows, uint32_t rowsPerBand, const Body& body)
{
    rowsPerBand = std::max<uint32_t>(1, rowsPerBand);
    const size_t bands = (static_cast<size_t>(rows) + rowsPerBand - 1) / rowsPerBand;
    FOLThreadPool::shared().parallelFor(bands, [&](size_t band) {
        const uint32_t first = static_cast<uint32_t>(band * rowsPerBand);
        body(first, std::min<uint32_t>(rows, first + rowsPerBand));
    });
}

// About this many bytes of work per band keeps the pool's overhead small.
uint32_t bandFor(size_t bytesPerRow)
{
    return static_cast<uint32_t>(std::max<size_t>(1, (size_t(1) << 17) / std::max<size_t>(1, bytesPerRow)));
}

inline uint8_t clampByte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Copies pixel sx of a source row to pixel dx of a destination row; bpp 24 copies three
// bytes, 8 one byte (also the alpha plane), 1 and 4 one packed index.
inline void copyPixel(const uint8_t* srow, uint32_t sx, uint8_t* drow, uint32_t dx, uint32_t bpp)
{
    if (bpp == 24) {
        const uint8_t* s = srow + static_cast<size_t>(sx) * 3;
        uint8_t* d = drow + static_cast<size_t>(dx) * 3;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    } else if (bpp == 8) {
        drow[dx] = srow[sx];
    } else {
        writeIndex(drow, dx, bpp, readIndex(srow, sx, bpp));
    }
}

// --- building results ------------------------------------------------------------------

// Makes out a new picture of the given size and depth with src's information block,
// palette (same depth only) and custom sections. With a side buffer on src, a 24-bit
// result is created as a 32-bit request so that it records 32 bits, as Create does.
// With `overwrite` (8 and 24-bit rows whose every pixel the caller writes) the new rows
// are not cleared first.
bool makeLike(const CxImage& src, CxImage& out, uint32_t w, uint32_t h, uint32_t bpp, bool overwrite = false)
{
    out.CopyInfo(src);
    const uint32_t asked = (bpp == 24 && src.Has32BitBuffer()) ? 32 : bpp;
    const bool uncleared = overwrite && bpp >= 8;
    if (!(uncleared ? out.CreateForOverwrite(w, h, asked) : out.Create(w, h, asked)))
        return false;
    if (bpp == src.GetBpp() && src.GetPalette())
        out.SetPalette(src.GetPalette(), src.GetNumColors());
    out.SetCustomFileStructure(src.GetCustomFileStructure());
    out.AlphaSetMax(src.AlphaGetMax());
    return true;
}

// Rebuilds the side buffer of out when src kept one, then moves out into dst.
void finish(const CxImage& src, CxImage& out, CxImage& dst)
{
    if (src.Has32BitBuffer()) {
        const bool request = out.Get32BitRequest();
        out.Set32BitRequest(true);
        out.Update32BitBuffer();
        out.Set32BitRequest(request);
    }
    dst.Transfer(out);
}

// --- resampling ------------------------------------------------------------------------

// Source positions of nearest-pixel sampling: the source pixel under the centre of each
// destination pixel, so that the result does not drift towards one edge.
std::vector<uint32_t> nearestMap(uint32_t src, uint32_t dst)
{
    std::vector<uint32_t> map(dst);
    for (uint32_t d = 0; d < dst; ++d)
        map[d] = static_cast<uint32_t>((uint64_t(2) * d + 1) * src / (uint64_t(2) * dst));
    return map;
}

void nearestPlane(const uint8_t* src, size_t sstride, uint8_t* dst, size_t dstride, uint32_t bpp,
                  const std::vector<uint32_t>& xmap, const std::vector<uint32_t>& ymap)
{
    const uint32_t dw = static_cast<uint32_t>(xmap.size());
    forRowBands(static_cast<uint32_t>(ymap.size()), bandFor(dstride), [&](uint32_t y0, uint32_t y1) {
        for (size_t y = y0; y < y1; ++y) {
            const uint8_t* srow = src + ymap[y] * sstride;
            uint8_t* drow = dst + y * dstride;
            if (bpp == 24) {
                for (uint32_t x = 0; x < dw; ++x)
                    std::memcpy(drow + static_cast<size_t>(x) * 3, srow + static_cast<size_t>(xmap[x]) * 3, 3);
            } else {
                for (uint32_t x = 0; x < dw; ++x)
                    copyPixel(srow, xmap[x], drow, x, bpp);
            }
        }
    });
}

// Weights of one axis of the linear filter, in units of 1/4096: a destination pixel takes
// count source pixels from first on.
struct Taps {
    std::vector<uint32_t> first;
    std::vector<uint32_t> count;
    std::vector<uint32_t> offset; // into weights
    std::vector<int32_t> weights;
};
constexpr int kWeightBits = 12;

// Appends the weights of one destination pixel from integer shares of a whole. Rounding
// the running sum keeps the total exact (flat areas keep their value) and gives mirrored
// positions mirrored weights.
void addTapGroup(Taps& taps, uint32_t first, const std::vector<uint64_t>& shares, uint64_t whole)
{
    taps.first.push_back(first);
    taps.count.push_back(static_cast<uint32_t>(shares.size()));
    taps.offset.push_back(static_cast<uint32_t>(taps.weights.size()));
    uint64_t cum = 0;
    int32_t prev = 0;
    for (uint64_t share : shares) {
        cum += share;
        const int32_t q = static_cast<int32_t>((cum * (uint64_t(2) << kWeightBits) + whole) / (2 * whole));
        taps.weights.push_back(q - prev);
        prev = q;
    }
}

// Enlarging interpolates between the two source pixels nearest to each destination
// centre (bilinear); reducing averages the source pixels each destination pixel covers,
// weighted by the covered part, since plain interpolation would skip most source pixels of
// a large reduction. Positions are exact fractions, so the weights do not drift.
Taps makeTaps(uint32_t src, uint32_t dst)
{
    Taps taps;
    std::vector<uint64_t> shares;
    for (uint32_t d = 0; d < dst; ++d) {
        if (dst >= src) {
            // Source position of the centre, minus half a pixel, is num / den.
            const int64_t num = (2 * int64_t(d) + 1) * src - dst, den = 2 * int64_t(dst);
            const int64_t x0 = num < 0 ? -1 : num / den;
            if (x0 < 0 || x0 + 1 >= int64_t(src)) {
                addTapGroup(taps, x0 < 0 ? 0 : src - 1, {1}, 1);
            } else {
                const uint64_t t = uint64_t(num - x0 * den);
                addTapGroup(taps, uint32_t(x0), {uint64_t(den) - t, t}, uint64_t(den));
            }
            continue;
        }
        // In units of 1/dst of a source pixel the destination pixel covers [lo, hi).
        const uint64_t lo = uint64_t(d) * src, hi = uint64_t(d + 1) * src;
        const uint32_t first = static_cast<uint32_t>(lo / dst);
        const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>((hi + dst - 1) / dst, src));
        shares.clear();
        for (uint32_t x = first; x < last; ++x)
            shares.push_back(std::min<uint64_t>(hi, uint64_t(x + 1) * dst) - std::max<uint64_t>(lo, uint64_t(x) * dst));
        addTapGroup(taps, first, shares, src);
    }
    return taps;
}

// One row of the horizontal pass: values × 256 of each destination pixel's taps.
template <int NC>
inline void filterRow(const uint8_t* srow, uint16_t* mrow, uint32_t dw, const Taps& tx)
{
    const uint32_t* first = tx.first.data();
    const uint32_t* count = tx.count.data();
    const uint32_t* offset = tx.offset.data();
    const int32_t* weights = tx.weights.data();
    for (uint32_t x = 0; x < dw; ++x) {
        const int32_t* w = weights + offset[x];
        const uint8_t* s = srow + static_cast<size_t>(first[x]) * NC;
        if (count[x] == 2) {
            // Every pixel of an enlargement: the two weights add up to the whole, so one
            // product a channel does.
            const int32_t w0 = w[0];
            for (int c = 0; c < NC; ++c) {
                const int32_t v = (int32_t(s[NC + c]) << kWeightBits) + w0 * (int32_t(s[c]) - int32_t(s[NC + c]));
                mrow[x * NC + c] = static_cast<uint16_t>((v + 8) >> (kWeightBits - 8));
            }
            continue;
        }
        int32_t acc[NC] = {};
        for (uint32_t k = 0; k < count[x]; ++k)
            for (int c = 0; c < NC; ++c)
                acc[c] += w[k] * s[k * NC + c];
        for (int c = 0; c < NC; ++c)
            mrow[x * NC + c] = static_cast<uint16_t>((acc[c] + 8) >> (kWeightBits - 8));
    }
}

// One row of the second horizontal pass: from values × 256 to bytes.
template <int NC>
inline void filterRowToBytes(const uint16_t* mrow, uint8_t* drow, uint32_t dw, const Taps& tx)
{
    constexpr int shift = kWeightBits + 8;
    constexpr int32_t half = 1 << (shift - 1);
    const uint32_t* first = tx.first.data();
    const uint32_t* count = tx.count.data();
    const uint32_t* offset = tx.offset.data();
    const int32_t* weights = tx.weights.data();
    for (uint32_t x = 0; x < dw; ++x) {
        const int32_t* w = weights + offset[x];
        const uint16_t* m = mrow + static_cast<size_t>(first[x]) * NC;
        int32_t acc[NC] = {};
        if (count[x] == 2) {
            for (int c = 0; c < NC; ++c)
                acc[c] = (int32_t(m[NC + c]) << kWeightBits) + w[0] * (int32_t(m[c]) - int32_t(m[NC + c]));
        } else {
            for (uint32_t k = 0; k < count[x]; ++k)
                for (int c = 0; c < NC; ++c)
                    acc[c] += w[k] * m[k * NC + c];
        }
        for (int c = 0; c < NC; ++c)
            drow[x * NC + c] = clampByte((acc[c] + half) >> shift);
    }
}

// The `count` source rows from s0 weighted by w into one row of n values × 256 (acc is
// scratch of n values). Built for the widest vectors the processor has; the sums are in
// integers, so every path gives the same values.
__attribute__((target_clones("avx512f", "avx2", "default")))
void columnsToValues(const uint8_t* s0, size_t sstride, uint32_t count, const int32_t* w, int32_t* acc, uint16_t* mid,
                     size_t n)
{
    if (count == 2) {
        const uint8_t* s1 = s0 + sstride;
        const int32_t w0 = w[0];
        for (size_t i = 0; i < n; ++i)
            mid[i] = static_cast<uint16_t>(
                ((int32_t(s1[i]) << kWeightBits) + w0 * (int32_t(s0[i]) - int32_t(s1[i])) + 8) >> (kWeightBits - 8));
        return;
    }
    std::fill(acc, acc + n, 0);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* srow = s0 + k * sstride;
        const int32_t wk = w[k];
        for (size_t i = 0; i < n; ++i)
            acc[i] += wk * srow[i];
    }
    for (size_t i = 0; i < n; ++i)
        mid[i] = static_cast<uint16_t>((acc[i] + 8) >> (kWeightBits - 8));
}

// A plane that loses rows is filtered down its columns first, so the costlier pass along
// the row runs over the fewer rows: each destination row is made from the source rows it
// covers into one row of values × 256, then along that row.
void filterPlaneColumnsFirst(const uint8_t* src, size_t sstride, uint32_t sw, uint8_t* dst, size_t dstride,
                             uint32_t dw, uint32_t dh, int nc, const Taps& tx, const Taps& ty)
{
    const size_t midStride = static_cast<size_t>(sw) * nc;
    forRowBands(dh, bandFor(sstride * 2), [&](uint32_t y0, uint32_t y1) {
        thread_local std::vector<uint16_t> midBuffer;
        thread_local std::vector<int32_t> accBuffer;
        if (midBuffer.size() < midStride)
            midBuffer.resize(midStride);
        if (accBuffer.size() < midStride)
            accBuffer.resize(midStride);
        uint16_t* const mid = midBuffer.data();
        int32_t* const acc = accBuffer.data();
        for (uint32_t y = y0; y < y1; ++y) {
            columnsToValues(src + ty.first[y] * sstride, sstride, ty.count[y], ty.weights.data() + ty.offset[y], acc,
                            mid, midStride);
            if (nc == 3)
                filterRowToBytes<3>(mid, dst + y * dstride, dw, tx);
            else
                filterRowToBytes<1>(mid, dst + y * dstride, dw, tx);
        }
    });
}

// Filters a plane of nc (1 or 3) interleaved 8-bit channels in two passes, a band of
// destination rows at a time on the pool: the source rows the band needs are filtered
// along the row into a buffer of values × 256 that stays in the cache, then down its
// columns. Rows shared by two bands are filtered by both, which keeps bands independent.
void filterPlane(const uint8_t* src, size_t sstride, uint8_t* dst, size_t dstride, uint32_t dw, uint32_t dh,
                 int nc, const Taps& tx, const Taps& ty)
{
    const size_t midStride = static_cast<size_t>(dw) * nc;
    const uint32_t rowsPerBand = std::max<uint32_t>(32, bandFor(midStride * 6));
    forRowBands(dh, rowsPerBand, [&](uint32_t y0, uint32_t y1) {
        uint32_t r0 = ty.first[y0], r1 = r0;
        for (uint32_t y = y0; y < y1; ++y) {
            r0 = std::min(r0, ty.first[y]);
            r1 = std::max(r1, ty.first[y] + ty.count[y]);
        }
        // Kept by each thread between calls; every value used is written first.
        thread_local std::vector<uint16_t> midBuffer;
        thread_local std::vector<int32_t> accBuffer;
        if (midBuffer.size() < midStride * (r1 - r0))
            midBuffer.resize(midStride * (r1 - r0));
        if (accBuffer.size() < midStride)
            accBuffer.resize(midStride);
        uint16_t* const mid = midBuffer.data();
        int32_t* const acc = accBuffer.data();
        for (uint32_t r = r0; r < r1; ++r) {
            if (nc == 3)
                filterRow<3>(src + r * sstride, mid + (r - r0) * midStride, dw, tx);
            else
                filterRow<1>(src + r * sstride, mid + (r - r0) * midStride, dw, tx);
        }
        for (uint32_t y = y0; y < y1; ++y) {
            const int32_t* w = ty.weights.data() + ty.offset[y];
            const uint16_t* m0 = mid + (ty.first[y] - r0) * midStride;
            if (ty.count[y] == 2) {
                const uint16_t* m1 = m0 + midStride;
                const int32_t w0 = w[0];
                for (size_t i = 0; i < midStride; ++i)
                    acc[i] = (int32_t(m1[i]) << kWeightBits) + w0 * (int32_t(m0[i]) - int32_t(m1[i]));
            } else {
                std::fill(acc, acc + midStride, 0);
                for (uint32_t k = 0; k < ty.count[y]; ++k) {
                    const uint16_t* mrow = m0 + k * midStride;
                    const int32_t wk = w[k];
                    for (size_t i = 0; i < midStride; ++i)
                        acc[i] += wk * mrow[i];
                }
            }
            uint8_t* drow = dst + y * dstride;
            constexpr int shift = kWeightBits + 8;
            for (size_t i = 0; i < midStride; ++i)
                drow[i] = clampByte((acc[i] + (1 << (shift - 1))) >> shift);
        }
    });
}

// --- rotation ----------------------------------------------------------------------------

// Destination rows [y0, y1) of a 24-bit quarter turn (1 or 3), in tiles of 32 pixels
// along the row, so that the tile's source rows stay in the first-level cache. A pixel
// moves as four bytes when the fourth lands on the next pixel of the same row (written
// right after) and is read from inside the source block.
void turnTiles24(const uint8_t* src, size_t sstride, uint32_t sw, uint32_t sh, uint8_t* dst, size_t dstride,
                 uint32_t dw, uint32_t y0, uint32_t y1, int quarter)
{
    constexpr uint32_t kTile = 32;
    const uint8_t* const lastSourcePixel = src + static_cast<size_t>(sh - 1) * sstride + static_cast<size_t>(sw - 1) * 3;
    const ptrdiff_t sourceStep = quarter == 1 ? -static_cast<ptrdiff_t>(sstride) : static_cast<ptrdiff_t>(sstride);
    for (uint32_t xc = 0; xc < dw; xc += kTile) {
        const uint32_t xe = std::min(dw, xc + kTile);
        for (uint32_t y = y0; y < y1; ++y) {
            // Destination (x, y) takes source (y, sh − 1 − x) for a quarter, (sw − 1 − y, x) for three.
            const size_t sx = quarter == 1 ? y : sw - 1 - y;
            const size_t sy = quarter == 1 ? sh - 1 - xc : xc;
            const uint8_t* s = src + sy * sstride + sx * 3;
            uint8_t* d = dst + y * dstride + static_cast<size_t>(xc) * 3;
            for (uint32_t x = xc; x < xe; ++x, s += sourceStep, d += 3) {
                if (x + 1 < dw && s != lastSourcePixel)
                    std::memcpy(d, s, 4);
                else
                    std::memcpy(d, s, 3);
            }
        }
    }
}

// Copies a plane through a turn by quarter × 90 degrees counter-clockwise as seen; rows
// are bottom first, so (x, y) has y upwards and (x, y) goes to (h − 1 − y, x) for a quarter.
// Quarter turns walk a band of destination rows column by column, so that the source is
// read along its rows; bands run on the pool.
void turnPlane(const uint8_t* src, size_t sstride, uint32_t sw, uint32_t sh, uint8_t* dst, size_t dstride,
               uint32_t bpp, int quarter)
{
    const uint32_t dw = (quarter & 1) ? sh : sw;
    const uint32_t dh = (quarter & 1) ? sw : sh;
    // Source of destination pixel (x, y).
    const auto source = [&](uint32_t x, uint32_t y, int64_t& sx, int64_t& sy) {
        switch (quarter) {
        case 1: sx = y; sy = int64_t(sh) - 1 - x; break;
        case 2: sx = int64_t(sw) - 1 - x; sy = int64_t(sh) - 1 - y; break;
        case 3: sx = int64_t(sw) - 1 - y; sy = x; break;
        default: sx = x; sy = y; break;
        }
    };
    const uint32_t band = (quarter & 1) ? 32 : bandFor(dstride);
    forRowBands(dh, band, [&](uint32_t y0, uint32_t y1) {
        if (!(quarter & 1)) {
            for (uint32_t y = y0; y < y1; ++y) {
                int64_t sx, sy;
                source(0, y, sx, sy);
                const uint8_t* srow = src + static_cast<size_t>(sy) * sstride;
                uint8_t* drow = dst + y * dstride;
                if (quarter == 0 && bpp >= 8) {
                    std::memcpy(drow, srow, static_cast<size_t>(dw) * (bpp / 8));
                    continue;
                }
                for (uint32_t x = 0; x < dw; ++x)
                    copyPixel(srow, quarter == 2 ? sw - 1 - x : x, drow, x, bpp);
            }
            return;
        }
        if (bpp == 24) {
            turnTiles24(src, sstride, sw, sh, dst, dstride, dw, y0, y1, quarter);
            return;
        }
        for (uint32_t x = 0; x < dw; ++x) {
            int64_t sx, sy;
            source(x, y0, sx, sy);
            const uint8_t* srow = src + static_cast<size_t>(sy) * sstride;
            const int64_t step = quarter == 1 ? 1 : -1; // sx per destination row
            for (uint32_t y = y0; y < y1; ++y, sx += step)
                copyPixel(srow, static_cast<uint32_t>(sx), dst + y * dstride, x, bpp);
        }
    });
}

struct RotationGeometry {
    double c, s;          // cosine and sine of the angle
    uint32_t w, h;        // source size
    uint32_t nw, nh;      // destination size: the bounding box of the turned picture
};

// One destination pixel of the bilinear rotation. Neighbours outside the source count as
// black; with an alpha plane they count as transparent and do not darken the colour.
inline void rotateSample(const RotationGeometry& g, double sx, double sy, const uint8_t* bits, size_t stride,
                         const uint8_t* alpha, uint8_t* out, uint8_t* outAlpha)
{
    const double fx = std::floor(sx), fy = std::floor(sy);
    const double tx = sx - fx, ty = sy - fy;
    const int64_t x0 = static_cast<int64_t>(fx), y0 = static_cast<int64_t>(fy);
    double colour[3] = {0, 0, 0}, a = 0, inside = 0;
    for (int j = 0; j < 2; ++j) {
        const int64_t y = y0 + j;
        if (y < 0 || y >= int64_t(g.h))
            continue;
        for (int i = 0; i < 2; ++i) {
            const int64_t x = x0 + i;
            if (x < 0 || x >= int64_t(g.w))
                continue;
            const double wgt = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
            const uint8_t* p = bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
            colour[0] += wgt * p[0];
            colour[1] += wgt * p[1];
            colour[2] += wgt * p[2];
            if (alpha)
                a += wgt * alpha[static_cast<size_t>(y) * g.w + static_cast<size_t>(x)];
            inside += wgt;
        }
    }
    const double norm = (alpha && inside > 0) ? 1.0 / inside : 1.0;
    for (int k = 0; k < 3; ++k)
        out[k] = clampByte(static_cast<int>(colour[k] * norm + 0.5));
    if (outAlpha)
        *outAlpha = clampByte(static_cast<int>(a + 0.5));
}

// --- palettes ------------------------------------------------------------------------------

// The standard palette for 8 bits: a 6 × 7 × 6 cube of red, green and blue levels (the eye
// tells greens apart best) in indices 0 to 251, then four greys that complete a grey ramp
// of 0, 51, 102, 153, 204, 255 with the cube's black and white.
constexpr uint8_t kGreenLevels[7] = {0, 43, 85, 128, 170, 213, 255};
constexpr uint8_t kStdGreyIndex[6] = {0, 252, 253, 254, 255, 251};

std::vector<RGBQUAD> standardPalette(uint32_t nbit)
{
    std::vector<RGBQUAD> pal;
    if (nbit == 8) {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 7; ++g)
                for (int b = 0; b < 6; ++b)
                    pal.push_back(RGBQUAD{static_cast<uint8_t>(b * 51), kGreenLevels[g], static_cast<uint8_t>(r * 51), 0});
        for (int k = 1; k <= 4; ++k) {
            uint8_t v = static_cast<uint8_t>(k * 51);
            pal.push_back(RGBQUAD{v, v, v, 0});
        }
    } else if (nbit == 4) {
        // The sixteen colours of the classic display palette.
        static constexpr uint8_t kRgb[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                                {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                                {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& c : kRgb)
            pal.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    } else {
        pal = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    return pal;
}

inline int distance2(const RGBQUAD& p, int r, int g, int b)
{
    const int dr = r - p.rgbRed, dg = g - p.rgbGreen, db = b - p.rgbBlue;
    return dr * dr + dg * dg + db * db;
}

// Finds the palette entry nearest to a colour. The standard 8-bit palette is searched by
// arithmetic; any other palette linearly, behind a small cache of recent colours.
class PaletteMatcher {
public:
    PaletteMatcher(std::vector<RGBQUAD> pal, bool standard8)
        : m_pal(std::move(pal)), m_standard8(standard8), m_cacheKey(kCacheSize, 0), m_cacheIndex(kCacheSize, 0)
    {
    }

    uint8_t nearest(int r, int g, int b)
    {
        if (m_standard8)
            return nearestStandard(r, g, b);
        const uint32_t key = (uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)) + 1;
        const uint32_t slot = (uint32_t(r) * 31 + uint32_t(g) * 1021 + uint32_t(b) * 4093) & (kCacheSize - 1);
        if (m_cacheKey[slot] == key)
            return m_cacheIndex[slot];
        uint8_t best = 0;
        int bestDist = INT32_MAX;
        for (size_t i = 0; i < m_pal.size() && bestDist; ++i) {
            int d = distance2(m_pal[i], r, g, b);
            if (d < bestDist) {
                bestDist = d;
                best = static_cast<uint8_t>(i);
            }
        }
        m_cacheKey[slot] = key;
        m_cacheIndex[slot] = best;
        return best;
    }

    const RGBQUAD& colour(uint8_t i) const { return m_pal[i]; }

private:
    static constexpr uint32_t kCacheSize = 4096;

    uint8_t nearestStandard(int r, int g, int b) const
    {
        const int ri = (r + 25) / 51, gi = (g * 6 + 127) / 255, bi = (b + 25) / 51;
        const uint8_t cube = static_cast<uint8_t>(ri * 42 + gi * 6 + bi);
        // The nearest grey of the ramp lies at the level nearest to the mean.
        const uint8_t grey = kStdGreyIndex[((r + g + b) * 2 + 153) / 306];
        return distance2(m_pal[grey], r, g, b) < distance2(m_pal[cube], r, g, b) ? grey : cube;
    }

    std::vector<RGBQUAD> m_pal;
    bool m_standard8;
    std::vector<uint32_t> m_cacheKey;
    std::vector<uint8_t> m_cacheIndex;
};

// Colours of one row as ints r, g, b per pixel, from 24-bit or paletted rows.
void rowColours(const uint8_t* row, uint32_t w, uint32_t bpp, const RGBQUAD* pal, uint32_t nColors, int* rgb)
{
    for (uint32_t x = 0; x < w; ++x, rgb += 3) {
        if (bpp == 24) {
            const uint8_t* p = row + static_cast<size_t>(x) * 3;
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
        } else {
            uint8_t i = readIndex(row, x, bpp);
            RGBQUAD c = (pal && i < nColors) ? pal[i] : RGBQUAD();
            rgb[0] = c.rgbRed;
            rgb[1] = c.rgbGreen;
            rgb[2] = c.rgbBlue;
        }
    }
}

constexpr int kOvershoot = 64;

// Floyd–Steinberg: the error of each pixel goes 7/16 to the next pixel of the row and
// 3/16, 5/16, 1/16 to the three neighbours in the next row. Errors are kept × 16.
void quantiseRow(const int* rgb, uint32_t w, uint32_t nbit, PaletteMatcher& matcher, bool diffuse,
                 std::vector<int>& errCur, std::vector<int>& errNext, uint8_t* drow)
{
    std::fill(errNext.begin(), errNext.end(), 0);
    for (uint32_t x = 0; x < w; ++x) {
        // The carried value may overshoot the byte range a little, so that colours near
        // the palette's extremes keep their mean; the bound stops errors from running away
        // where a colour lies outside what the palette can mix.
        int v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = diffuse ? std::clamp(rgb[x * 3 + c] + ((errCur[(x + 1) * 3 + c] + 8) >> 4), -kOvershoot,
                                        255 + kOvershoot)
                           : rgb[x * 3 + c];
        const uint8_t idx = matcher.nearest(clampByte(v[0]), clampByte(v[1]), clampByte(v[2]));
        writeIndex(drow, x, nbit, idx);
        if (!diffuse)
            continue;
        const RGBQUAD& p = matcher.colour(idx);
        const int e[3] = {v[0] - p.rgbRed, v[1] - p.rgbGreen, v[2] - p.rgbBlue};
        for (int c = 0; c < 3; ++c) {
            errCur[(x + 2) * 3 + c] += e[c] * 7;
            errNext[x * 3 + c] += e[c] * 3;
            errNext[(x + 1) * 3 + c] += e[c] * 5;
            errNext[(x + 2) * 3 + c] += e[c];
        }
    }
    errCur.swap(errNext);
}

// --- mirroring helpers ------------------------------------------------------------------------

// Exchanges rows [t0, t1) with their mirror rows. Built for the widest vectors the
// processor has (chosen when the program loads).
__attribute__((target_clones("avx512f", "avx2", "default")))
void swapMirrorRows(uint8_t* base, size_t stride, uint32_t h, uint32_t t0, uint32_t t1)
{
    // Each pair of rows is exchanged in one pass of wide loads and stores: both rows are
    // read once and written once, with no buffer in between. The lower row walks backwards
    // through memory a row at a time, which the processor's own prefetcher does not follow,
    // so the pair a few kilobytes ahead is fetched while this one is exchanged.
    constexpr size_t kChunk = 64;
    const uint32_t ahead = static_cast<uint32_t>(std::max<size_t>(1, 8192 / std::max<size_t>(1, stride)));
    for (uint32_t top = t0; top < t1; ++top) {
        uint8_t* a = base + top * stride;
        uint8_t* b = base + (h - 1 - top) * stride;
        const bool fetch = top + ahead < t1;
        const uint8_t* nextA = base + (fetch ? top + ahead : top) * stride;
        const uint8_t* nextB = base + (fetch ? h - 1 - top - ahead : top) * stride;
        size_t i = 0;
        for (; i + kChunk <= stride; i += kChunk) {
            if (fetch) {
                __builtin_prefetch(nextA + i, 0, 3);
                __builtin_prefetch(nextB + i, 0, 3);
            }
            uint8_t ta[kChunk], tb[kChunk];
            std::memcpy(ta, a + i, kChunk);
            std::memcpy(tb, b + i, kChunk);
            std::memcpy(a + i, tb, kChunk);
            std::memcpy(b + i, ta, kChunk);
        }
        for (; i < stride; ++i)
            std::swap(a[i], b[i]);
    }
}

// Plain copying, bound by memory: one thread does it as fast as several, and waking
// workers for it costs more than it saves on a busy machine.
void flipRows(uint8_t* base, size_t stride, uint32_t h) { swapMirrorRows(base, stride, h, 0, h / 2); }

// Reversed pixels of a 24-bit row into out (w × 3 bytes plus 16 of room).
void reverse24Plain(const uint8_t* row, uint8_t* out, uint32_t w, uint32_t from)
{
    for (uint32_t x = from; x < w; ++x)
        std::memcpy(out + static_cast<size_t>(x) * 3, row + static_cast<size_t>(w - 1 - x) * 3, 3);
}

#if defined(__x86_64__) || defined(__i386__)
// Five pixels (15 bytes) at a time, their order reversed by one shuffle.
__attribute__((target("ssse3"))) void reverse24Ssse3(const uint8_t* row, uint8_t* out, uint32_t w)
{
    const __m128i order = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, 0);
    uint32_t x = 0;
    // Output pixels x … x + 4 come from source pixels w − 5 − x … w − 1 − x; the load
    // starts one byte before them, so it never reads past the row's last pixel, and the
    // sixteenth byte stored is rewritten by the next group or the tail.
    for (; x + 6 <= w; x += 5) {
        const uint8_t* from = row + static_cast<size_t>(w - 5 - x) * 3 - 1;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(x) * 3), _mm_shuffle_epi8(v, order));
    }
    reverse24Plain(row, out, w, x);
}
#endif

// Reverses the order of the pixels of every row; pixel = bytes per pixel, or 0 for the
// packed 1 and 4-bit rows. Each row goes through a reversed copy, bands on the pool.
void mirrorRows(uint8_t* base, size_t stride, uint32_t w, uint32_t h, uint32_t bpp)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
#endif
    forRowBands(h, bandFor(stride * 2), [&](uint32_t y0, uint32_t y1) {
        std::vector<uint8_t> tmp(static_cast<size_t>(w) * 4 + 16);
        for (uint32_t y = y0; y < y1; ++y) {
            uint8_t* row = base + y * stride;
            if (bpp == 24) {
#if defined(__x86_64__) || defined(__i386__)
                if (ssse3)
                    reverse24Ssse3(row, tmp.data(), w);
                else
#endif
                    reverse24Plain(row, tmp.data(), w, 0);
                std::memcpy(row, tmp.data(), static_cast<size_t>(w) * 3);
            } else if (bpp == 32) {
                uint32_t* px = reinterpret_cast<uint32_t*>(tmp.data());
                std::memcpy(px, row, static_cast<size_t>(w) * 4);
                std::reverse(px, px + w);
                std::memcpy(row, px, static_cast<size_t>(w) * 4);
            } else if (bpp == 8) {
                std::reverse(row, row + w);
            } else {
                for (uint32_t x = 0; x < w; ++x)
                    tmp[x] = readIndex(row, x, bpp);
                for (uint32_t x = 0; x < w; ++x)
                    writeIndex(row, x, bpp, tmp[w - 1 - x]);
            }
        }
    });
}

} // namespace

// ---------------------------------------------------------------------------------------
// resampling

bool CxImage::Resample(int32_t newx, int32_t newy, int mode, CxImage* iDst)
{
    if (!IsValid()) {
        SetLastError("CxImage::Resample : invalid image");
        return false;
    }
    if (newx <= 0 || newy <= 0) {
        SetLastError("CxImage::Resample : width and height must be greater than zero");
        return false;
    }
    CxImage& dst = iDst ? *iDst : *this;
    const bool nearest = mode == 1;
    // Filtering mixes colours, which a palette cannot hold: work on a 24-bit copy.
    if (!nearest && head.biBitCount < 24) {
        CxImage wide(*this);
        if (!wide.IncreaseBpp(24) || !wide.Resample(newx, newy, mode, nullptr)) {
            SetLastError(wide.GetLastError());
            return false;
        }
        dst.Transfer(wide);
        return true;
    }

    const uint32_t w = GetWidth(), h = GetHeight(), nw = uint32_t(newx), nh = uint32_t(newy);
    CxImage out;
    if (!makeLike(*this, out, nw, nh, head.biBitCount, true)) {
        SetLastError(out.GetLastError());
        return false;
    }
    if (AlphaIsValid())
        out.AlphaCreate();
    if (nearest) {
        const auto xmap = nearestMap(w, nw), ymap = nearestMap(h, nh);
        nearestPlane(GetBits(), info.dwEffWidth, out.GetBits(), out.info.dwEffWidth, head.biBitCount, xmap, ymap);
        if (AlphaIsValid())
            nearestPlane(m_alpha.data(), w, out.m_alpha.data(), nw, 8, xmap, ymap);
    } else {
        const Taps tx = makeTaps(w, nw), ty = makeTaps(h, nh);
        const auto plane = [&](const uint8_t* s, size_t sstride, uint8_t* d, size_t dstride, int nc) {
            if (nh < h)
                filterPlaneColumnsFirst(s, sstride, w, d, dstride, nw, nh, nc, tx, ty);
            else
                filterPlane(s, sstride, d, dstride, nw, nh, nc, tx, ty);
        };
        plane(GetBits(), info.dwEffWidth, out.GetBits(), out.info.dwEffWidth, 3);
        if (AlphaIsValid())
            plane(m_alpha.data(), w, out.m_alpha.data(), nw, 1);
    }
    finish(*this, out, dst);
    return true;
}

// ---------------------------------------------------------------------------------------
// thumbnail

// Fits the picture into newx × newy keeping its proportions; a side of 0 leaves that
// direction free. A larger picture is reduced with the linear filter (mode 0), a smaller
// one keeps its size. When both sides are given the result is exactly newx × newy: the
// picture centred on canvascolor (a palette picture is raised to 24 bits for that), and
// with an alpha plane the canvas around it is transparent.
bool CxImage::Thumbnail(int32_t newx, int32_t newy, RGBQUAD canvascolor, CxImage* iDst)
{
    if (!IsValid()) {
        SetLastError("CxImage::Thumbnail : invalid image");
        return false;
    }
    if ((newx <= 0 && newy <= 0) || newx < 0 || newy < 0) {
        SetLastError("CxImage::Thumbnail : no size to fit into");
        return false;
    }
    CxImage& dst = iDst ? *iDst : *this;
    const uint32_t w = GetWidth(), h = GetHeight();
    double scale = 1.0;
    if (newx > 0)
        scale = std::min(scale, double(newx) / w);
    if (newy > 0)
        scale = std::min(scale, double(newy) / h);
    uint32_t tw = std::max<uint32_t>(1, static_cast<uint32_t>(w * scale + 0.5));
    uint32_t th = std::max<uint32_t>(1, static_cast<uint32_t>(h * scale + 0.5));
    if (newx > 0)
        tw = std::min(tw, uint32_t(newx));
    if (newy > 0)
        th = std::min(th, uint32_t(newy));

    CxImage pic;
    if (tw != w || th != h) {
        if (!Resample(int32_t(tw), int32_t(th), 0, &pic))
            return false;
    } else {
        pic.Copy(*this);
    }
    const bool canvas = newx > 0 && newy > 0 && (tw != uint32_t(newx) || th != uint32_t(newy));
    if (!canvas) {
        dst.Transfer(pic);
        return true;
    }
    if (pic.GetBpp() < 24 && !pic.IncreaseBpp(24)) {
        SetLastError(pic.GetLastError());
        return false;
    }
    CxImage out;
    if (!makeLike(pic, out, uint32_t(newx), uint32_t(newy), 24)) {
        SetLastError(out.GetLastError());
        return false;
    }
    const uint32_t ox = (uint32_t(newx) - tw) / 2, oy = (uint32_t(newy) - th) / 2;
    for (uint32_t y = 0; y < uint32_t(newy); ++y) {
        uint8_t* row = out.GetBits() + static_cast<size_t>(y) * out.info.dwEffWidth;
        for (uint32_t x = 0; x < uint32_t(newx); ++x, row += 3) {
            row[0] = canvascolor.rgbBlue;
            row[1] = canvascolor.rgbGreen;
            row[2] = canvascolor.rgbRed;
        }
    }
    for (uint32_t y = 0; y < th; ++y)
        std::memcpy(out.GetBits() + static_cast<size_t>(y + oy) * out.info.dwEffWidth + static_cast<size_t>(ox) * 3,
                    pic.GetBits() + static_cast<size_t>(y) * pic.info.dwEffWidth, static_cast<size_t>(tw) * 3);
    if (pic.AlphaIsValid()) {
        out.AlphaCreate();
        out.AlphaSet(0);
        for (uint32_t y = 0; y < th; ++y)
            std::memcpy(out.m_alpha.data() + static_cast<size_t>(y + oy) * uint32_t(newx) + ox,
                        pic.m_alpha.data() + static_cast<size_t>(y) * tw, tw);
    }
    finish(pic, out, dst);
    return true;
}

// ---------------------------------------------------------------------------------------
// rotation

bool CxImage::Rotate(float angle, CxImage* iDst)
{
    if (!IsValid()) {
        SetLastError("CxImage::Rotate : invalid image");
        return false;
    }
    if (!std::isfinite(angle)) {
        SetLastError("CxImage::Rotate : the angle is not a number");
        return false;
    }
    CxImage& dst = iDst ? *iDst : *this;
    double a = std::fmod(double(angle), 360.0);
    if (a < 0)
        a += 360.0;
    const long quarters = std::lround(a / 90.0);
    const uint32_t w = GetWidth(), h = GetHeight();

    // Multiples of 90 degrees move pixels without mixing them, at any depth.
    if (std::fabs(a - quarters * 90.0) < 1e-3) {
        const int q = static_cast<int>(quarters % 4);
        CxImage out;
        if (!makeLike(*this, out, (q & 1) ? h : w, (q & 1) ? w : h, head.biBitCount, true)) {
            SetLastError(out.GetLastError());
            return false;
        }
        turnPlane(GetBits(), info.dwEffWidth, w, h, out.GetBits(), out.info.dwEffWidth, head.biBitCount, q);
        if (AlphaIsValid()) {
            out.AlphaCreate();
            turnPlane(m_alpha.data(), w, w, h, out.m_alpha.data(), out.GetWidth(), 8, q);
        }
        finish(*this, out, dst);
        return true;
    }

    // Any other angle mixes neighbours: palette pictures turn as 24-bit copies.
    if (head.biBitCount < 24) {
        CxImage wide(*this);
        if (!wide.IncreaseBpp(24) || !wide.Rotate(angle, nullptr)) {
            SetLastError(wide.GetLastError());
            return false;
        }
        dst.Transfer(wide);
        return true;
    }
    const double rad = a * std::numbers::pi / 180.0;
    RotationGeometry g{std::cos(rad), std::sin(rad), w, h, 0, 0};
    // The bounding box of the turned picture; the small margin keeps a side that is a
    // whole number up to rounding from growing by a pixel.
    g.nw = std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(w * std::fabs(g.c) + h * std::fabs(g.s) - 1e-6)));
    g.nh = std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(w * std::fabs(g.s) + h * std::fabs(g.c) - 1e-6)));
    CxImage out;
    if (!makeLike(*this, out, g.nw, g.nh, 24, true)) {
        SetLastError(out.GetLastError());
        return false;
    }
    const bool hasAlpha = AlphaIsValid();
    if (hasAlpha)
        out.AlphaCreate();
    const uint8_t* bits = GetBits();
    const uint8_t* alpha = hasAlpha ? m_alpha.data() : nullptr;
    forRowBands(g.nh, bandFor(static_cast<size_t>(g.nw) * 24), [&](uint32_t y0, uint32_t y1) {
        for (uint32_t y = y0; y < y1; ++y) {
            uint8_t* drow = out.GetBits() + static_cast<size_t>(y) * out.info.dwEffWidth;
            uint8_t* arow = hasAlpha ? out.m_alpha.data() + static_cast<size_t>(y) * g.nw : nullptr;
            // Source point of each destination pixel centre: the inverse turn about the centres,
            // in pixel-index coordinates (y upwards, as the rows are bottom first).
            const double px0 = 0.5 - g.nw / 2.0, py = y + 0.5 - g.nh / 2.0;
            double sx = g.c * px0 + g.s * py + w / 2.0 - 0.5;
            double sy = -g.s * px0 + g.c * py + h / 2.0 - 0.5;
            for (uint32_t x = 0; x < g.nw; ++x) {
                rotateSample(g, sx, sy, bits, info.dwEffWidth, alpha, drow + static_cast<size_t>(x) * 3,
                             arow ? arow + x : nullptr);
                sx += g.c;
                sy -= g.s;
            }
        }
    });
    finish(*this, out, dst);
    return true;
}

// ---------------------------------------------------------------------------------------
// mirroring in place

bool CxImage::Mirror()
{
    if (!IsValid()) {
        SetLastError("CxImage::Mirror : invalid image");
        return false;
    }
    const uint32_t w = GetWidth(), h = GetHeight();
    mirrorRows(GetBits(), info.dwEffWidth, w, h, head.biBitCount);
    if (AlphaIsValid())
        mirrorRows(m_alpha.data(), w, w, h, 8);
    if (Has32BitBuffer())
        mirrorRows(m_side32.data() + kHeaderBytes, static_cast<size_t>(w) * 4, w, h, 32);
    return true;
}

bool CxImage::Flip()
{
    if (!IsValid()) {
        SetLastError("CxImage::Flip : invalid image");
        return false;
    }
    const uint32_t w = GetWidth(), h = GetHeight();
    flipRows(GetBits(), info.dwEffWidth, h);
    if (AlphaIsValid())
        flipRows(m_alpha.data(), w, h);
    if (Has32BitBuffer())
        flipRows(m_side32.data() + kHeaderBytes, static_cast<size_t>(w) * 4, h);
    return true;
}

namespace {
// Writes the alpha plane into the fourth byte of every side-buffer pixel.
void copyAlphaToSide(const uint8_t* alpha, uint8_t* side, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i)
        side[i * 4 + 3] = alpha[i];
}
} // namespace

bool CxImage::AlphaFlip()
{
    if (!AlphaIsValid())
        return false;
    flipRows(m_alpha.data(), GetWidth(), GetHeight());
    if (Has32BitBuffer())
        copyAlphaToSide(m_alpha.data(), m_side32.data() + kHeaderBytes, m_alpha.size());
    return true;
}

bool CxImage::AlphaMirror()
{
    if (!AlphaIsValid())
        return false;
    mirrorRows(m_alpha.data(), GetWidth(), GetWidth(), GetHeight(), 8);
    if (Has32BitBuffer())
        copyAlphaToSide(m_alpha.data(), m_side32.data() + kHeaderBytes, m_alpha.size());
    return true;
}

// ---------------------------------------------------------------------------------------
// depth changes

// Raises a palette picture to 4, 8 or 24 bits; the colours stay the same. 24 bits asked
// of a 24-bit picture is no change.
bool CxImage::IncreaseBpp(uint32_t nbit)
{
    if (!IsValid()) {
        SetLastError("CxImage::IncreaseBpp : invalid image");
        return false;
    }
    const uint32_t bpp = head.biBitCount;
    if (nbit == bpp)
        return true;
    if (nbit < bpp || (nbit != 4 && nbit != 8 && nbit != 24)) {
        SetLastError("CxImage::IncreaseBpp : the depth must be 4, 8 or 24 bits and above the current one");
        return false;
    }
    const uint32_t w = GetWidth(), h = GetHeight();
    CxImage out;
    if (!makeLike(*this, out, w, h, nbit)) {
        SetLastError(out.GetLastError());
        return false;
    }
    const RGBQUAD* pal = GetPalette();
    const uint32_t nColors = head.biClrUsed;
    if (nbit < 24)
        out.SetPalette(pal, nColors);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* srow = GetBits() + static_cast<size_t>(y) * info.dwEffWidth;
        uint8_t* drow = out.GetBits() + static_cast<size_t>(y) * out.info.dwEffWidth;
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t i = readIndex(srow, x, bpp);
            if (nbit < 24) {
                writeIndex(drow, x, nbit, i);
                continue;
            }
            const RGBQUAD c = (pal && i < nColors) ? pal[i] : RGBQUAD();
            drow[x * 3] = c.rgbBlue;
            drow[x * 3 + 1] = c.rgbGreen;
            drow[x * 3 + 2] = c.rgbRed;
        }
    }
    out.m_alpha = m_alpha;
    finish(*this, out, *this);
    return true;
}

// Reduces to a palette of 1, 4 or 8 bits: ppal's first clrimportant entries (all 2^nbit
// when 0), else the standard palette of the depth. Each pixel takes the nearest entry;
// with errordiffusion the remaining error is spread Floyd–Steinberg fashion.
bool CxImage::DecreaseBpp(uint32_t nbit, bool errordiffusion, const RGBQUAD* ppal, uint32_t clrimportant)
{
    if (!IsValid()) {
        SetLastError("CxImage::DecreaseBpp : invalid image");
        return false;
    }
    const uint32_t bpp = head.biBitCount;
    if ((nbit != 1 && nbit != 4 && nbit != 8) || nbit > bpp) {
        SetLastError("CxImage::DecreaseBpp : the depth must be 1, 4 or 8 bits and not above the current one");
        return false;
    }
    if (nbit == bpp && !ppal)
        return true;
    const uint32_t maxColors = 1u << nbit;
    std::vector<RGBQUAD> pal;
    if (ppal) {
        const uint32_t n = (clrimportant > 0 && clrimportant < maxColors) ? clrimportant : maxColors;
        pal.assign(ppal, ppal + n);
    } else {
        pal = standardPalette(nbit);
    }
    const uint32_t w = GetWidth(), h = GetHeight();
    CxImage out;
    if (!makeLike(*this, out, w, h, nbit)) {
        SetLastError(out.GetLastError());
        return false;
    }
    out.SetPalette(pal.data(), static_cast<uint32_t>(pal.size()));
    out.head.biClrImportant = ppal ? clrimportant : 0;
    out.SyncHeader();
    out.info.nBkgndIndex = -1; // the old transparent index means nothing in the new palette
    out.info.dwColorSpace = 0;

    PaletteMatcher matcher(pal, !ppal && nbit == 8);
    std::vector<int> rgb(static_cast<size_t>(w) * 3);
    std::vector<int> errCur((static_cast<size_t>(w) + 2) * 3, 0), errNext(errCur.size(), 0);
    for (uint32_t y = 0; y < h; ++y) {
        rowColours(GetBits() + static_cast<size_t>(y) * info.dwEffWidth, w, bpp, GetPalette(), head.biClrUsed,
                   rgb.data());
        quantiseRow(rgb.data(), w, nbit, matcher, errordiffusion, errCur, errNext,
                    out.GetBits() + static_cast<size_t>(y) * out.info.dwEffWidth);
    }
    out.m_alpha = m_alpha;
    finish(*this, out, *this);
    return true;
}

// ---------------------------------------------------------------------------------------

// Grey means: a palette picture whose palette entries all have red = green = blue, or
// a 24-bit picture whose every pixel has. An empty object is not grey.
bool CxImage::IsGrayScale() const
{
    if (!IsValid())
        return false;
    if (head.biClrUsed) {
        const RGBQUAD* pal = GetPalette();
        for (uint32_t i = 0; i < head.biClrUsed; ++i)
            if (pal[i].rgbRed != pal[i].rgbGreen || pal[i].rgbGreen != pal[i].rgbBlue)
                return false;
        return true;
    }
    if (head.biBitCount != 24)
        return false;
    const uint32_t w = GetWidth(), h = GetHeight();
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* p = GetBits() + static_cast<size_t>(y) * info.dwEffWidth;
        for (uint32_t x = 0; x < w; ++x, p += 3)
            if (p[0] != p[1] || p[1] != p[2])
                return false;
    }
    return true;
}
