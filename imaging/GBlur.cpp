#include "GBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Coefficients {
    double P[5], M[5], D[5], BP[5], BM[5];
};

// Channels filtered together in one line: adjacent byte columns in the column pass, the
// pixels of a few rows in the row pass. Every channel keeps its own recursion, so the
// grouping changes nothing in the arithmetic; it lets the image be read row by row and
// the channel loop run in vector registers.
constexpr int kLineChannels = 16;

inline unsigned char toByte(double v)
{
    if (v > 255.0)
        return 255;
    if (v < 0.0)
        return 0;
    return static_cast<unsigned char>(v); // truncation toward zero
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The passes are also built for AVX2 (four doubles a register) and picked at load time.
// AVX2 alone brings no fused multiply-add, so both builds round exactly alike.
#define FOL_WIDE_VARIANTS __attribute__((target_clones("avx2", "default")))
#define FOL_INLINE [[gnu::always_inline]] inline
#else
#define FOL_WIDE_VARIANTS
#define FOL_INLINE inline
#endif

// One line of L samples of NC interleaved channels: src the samples as doubles, dst the
// L × NC result bytes, p L × NC doubles. Both recursions start from the edge value of
// their channel, as if the line went on with it, so a uniform line stays uniform up to
// the filter's gain.
template <int NC>
FOL_INLINE void filterLine(const double* src, unsigned char* dst, int L, const Coefficients& c, double* p)
{
    const double* first = src;
    const double* last = src + static_cast<size_t>(L - 1) * NC;
    const double* P = c.P;
    const double* D = c.D;
    const double* M = c.M;

    // Causal, near the start: the missing earlier samples are the first one.
    const int head = std::min(L, 4);
    for (int i = 0; i < head; ++i) {
        for (int ch = 0; ch < NC; ++ch) {
            double acc = P[0] * src[i * NC + ch];
            for (int k = 1; k <= i; ++k)
                acc += P[k] * src[(i - k) * NC + ch] - D[k] * p[(i - k) * NC + ch];
            for (int k = i + 1; k <= 4; ++k)
                acc += (P[k] - c.BP[k]) * first[ch];
            p[i * NC + ch] = acc;
        }
    }
    // P[4] is zero, so its term is left out.
    for (int i = 4; i < L; ++i) {
        const double* s = src + static_cast<size_t>(i) * NC;
        double* pi = p + static_cast<size_t>(i) * NC;
        for (int ch = 0; ch < NC; ++ch) {
            double acc = P[0] * s[ch];
            acc += P[1] * s[ch - NC] - D[1] * pi[ch - NC];
            acc += P[2] * s[ch - 2 * NC] - D[2] * pi[ch - 2 * NC];
            acc += P[3] * s[ch - 3 * NC] - D[3] * pi[ch - 3 * NC];
            acc += -D[4] * pi[ch - 4 * NC];
            pi[ch] = acc;
        }
    }

    // Anti-causal, from the far end: the missing later samples are the last one. M[0] is
    // zero, so its term is left out. Only the last four m of each channel are kept, in a
    // ring, and each result byte is made as soon as its m is known.
    double ring[5][NC];
    for (int j = L - 1; j >= 0; --j) {
        const int t = std::min(L - 1 - j, 4);
        const size_t at = static_cast<size_t>(j) * NC;
        double* mj = ring[j % 5];
        if (t == 4) {
            const double* s = src + at;
            const double* m1 = ring[(j + 1) % 5];
            const double* m2 = ring[(j + 2) % 5];
            const double* m3 = ring[(j + 3) % 5];
            const double* m4 = ring[(j + 4) % 5];
            for (int ch = 0; ch < NC; ++ch) {
                double acc = M[1] * s[ch + NC] - D[1] * m1[ch];
                acc += M[2] * s[ch + 2 * NC] - D[2] * m2[ch];
                acc += M[3] * s[ch + 3 * NC] - D[3] * m3[ch];
                acc += M[4] * s[ch + 4 * NC] - D[4] * m4[ch];
                mj[ch] = acc;
                dst[at + ch] = toByte(p[at + ch] + acc);
            }
            continue;
        }
        for (int ch = 0; ch < NC; ++ch) {
            double acc = 0.0;
            for (int k = 1; k <= t; ++k)
                acc += M[k] * src[(j + k) * NC + ch] - D[k] * ring[(j + k) % 5][ch];
            for (int k = t + 1; k <= 4; ++k)
                acc += (M[k] - c.BM[k]) * last[ch];
            mj[ch] = acc;
            dst[at + ch] = toByte(p[at + ch] + acc);
        }
    }
}

Coefficients coefficientsFor(double R)
{
    Coefficients c;
    double D2[5];
    find_constants(c.P, c.M, c.D, D2, c.BP, c.BM, GBlurSigma(R));
    const double scale = GBlurGainCorrection(c.P, c.M, c.D);
    if (scale != 1.0) {
        for (int i = 0; i < 5; ++i) {
            c.P[i] *= scale;
            c.M[i] *= scale;
            c.BP[i] *= scale;
            c.BM[i] *= scale;
        }
    }
    return c;
}

struct WorkLines {
    std::vector<double> in, p;
    std::vector<unsigned char> out;
};

// Byte columns x0 … x0 + NC − 1, filtered down the rows as one line of NC channels.
template <int NC>
FOL_INLINE void columnBlock(unsigned char* data, int height, size_t stride, size_t x0, const Coefficients& c,
                            WorkLines& w)
{
    for (int r = 0; r < height; ++r) {
        const unsigned char* row = data + r * stride + x0;
        for (int k = 0; k < NC; ++k)
            w.in[static_cast<size_t>(r) * NC + k] = row[k];
    }
    filterLine<NC>(w.in.data(), w.out.data(), height, c, w.p.data());
    for (int r = 0; r < height; ++r)
        std::memcpy(data + r * stride + x0, &w.out[static_cast<size_t>(r) * NC], NC);
}

// Every byte position of a row, filtered down the rows; blocks of adjacent byte columns
// at a time, the rest one by one.
FOL_WIDE_VARIANTS
void columnPass(unsigned char* data, int height, size_t stride, size_t rowBytes, const Coefficients& c,
                WorkLines& w)
{
    size_t x0 = 0;
    for (; x0 + kLineChannels <= rowBytes; x0 += kLineChannels)
        columnBlock<kLineChannels>(data, height, stride, x0, c, w);
    for (; x0 < rowBytes; ++x0)
        columnBlock<1>(data, height, stride, x0, c, w);
}

// Rows are filtered a few at a time, their pixels interleaved into one line of
// rows × bytesPerPixel channels, so the recursions of different rows overlap instead of
// each waiting on its own previous sample.
template <int BPP, int ROWS>
FOL_INLINE void rowBlockPass(unsigned char* data, int width, int height, size_t stride, const Coefficients& c,
                             WorkLines& w)
{
    constexpr int NC = BPP * ROWS;
    int y = 0;
    for (; y + ROWS <= height; y += ROWS) {
        for (int r = 0; r < ROWS; ++r) {
            const unsigned char* row = data + (y + r) * stride;
            for (int i = 0; i < width; ++i)
                for (int ch = 0; ch < BPP; ++ch)
                    w.in[static_cast<size_t>(i) * NC + r * BPP + ch] = row[i * BPP + ch];
        }
        filterLine<NC>(w.in.data(), w.out.data(), width, c, w.p.data());
        for (int r = 0; r < ROWS; ++r) {
            unsigned char* row = data + (y + r) * stride;
            for (int i = 0; i < width; ++i)
                std::memcpy(row + i * BPP, &w.out[static_cast<size_t>(i) * NC + r * BPP], BPP);
        }
    }
    for (; y < height; ++y) {
        unsigned char* row = data + y * stride;
        for (size_t k = 0; k < static_cast<size_t>(width) * BPP; ++k)
            w.in[k] = row[k];
        filterLine<BPP>(w.in.data(), w.out.data(), width, c, w.p.data());
        std::memcpy(row, w.out.data(), static_cast<size_t>(width) * BPP);
    }
}

FOL_WIDE_VARIANTS
void rowPass(unsigned char* data, int width, int height, size_t stride, int bytesPerPixel,
             const Coefficients& c, WorkLines& w)
{
    switch (bytesPerPixel) {
    case 1: rowBlockPass<1, kLineChannels>(data, width, height, stride, c, w); break;
    case 2: rowBlockPass<2, kLineChannels / 2>(data, width, height, stride, c, w); break;
    case 3: rowBlockPass<3, kLineChannels / 3>(data, width, height, stride, c, w); break;
    default: rowBlockPass<4, kLineChannels / 4>(data, width, height, stride, c, w); break;
    }
}

size_t rowStride(int width, int bytesPerPixel, int bytesPerRow)
{
    return bytesPerRow > 0 ? static_cast<size_t>(bytesPerRow) : static_cast<size_t>(width) * bytesPerPixel;
}

bool validLine(const void* image, const void* line, int index, int limit, int width, int height, int bytesPerPixel)
{
    return image && line && index >= 0 && index < limit && width > 0 && height > 0 && bytesPerPixel > 0;
}

} // namespace

double GBlurSigma(double R)
{
    const float root = static_cast<float>(std::sqrt(R * R / (-2.0 * std::log(1.0 / 255.0))));
    return static_cast<double>(root * 0.6f);
}

void find_constants(double P[5], double M[5], double D1[5], double D2[5], double BP[5], double BM[5], double sigma)
{
    const double div = sigma * 2.506551415790229;
    const double x0 = -1.783 / sigma, x1 = -1.723 / sigma, x2 = 0.6318 / sigma, x3 = 1.997 / sigma;
    const double x4 = 1.6803 / div, x5 = 3.735 / div, x6 = -0.6803 / div, x7 = -0.2598 / div;
    const double C2 = std::cos(x2), S2 = std::sin(x2), C3 = std::cos(x3), S3 = std::sin(x3);
    const double e0 = std::exp(x0), e1 = std::exp(x1);

    P[0] = x4 + x6;
    P[1] = e1 * (x7 * S3 - (x6 + 2 * x4) * C3) + e0 * (x5 * S2 - (2 * x6 + x4) * C2);
    P[2] = 2 * std::exp(x0 + x1) * ((x4 + x6) * C3 * C2 - x5 * C3 * S2 - x7 * C2 * S3) + x6 * std::exp(2 * x0)
         + x4 * std::exp(2 * x1);
    P[3] = std::exp(x1 + 2 * x0) * (x7 * S3 - x6 * C3) + std::exp(x0 + 2 * x1) * (x5 * S2 - x4 * C2);
    P[4] = 0.0;

    D1[0] = 0.0;
    D1[1] = -2 * e1 * C3 - 2 * e0 * C2;
    D1[2] = 4 * C3 * C2 * std::exp(x0 + x1) + std::exp(2 * x1) + std::exp(2 * x0);
    D1[3] = -2 * C2 * std::exp(x0 + 2 * x1) - 2 * C3 * std::exp(x1 + 2 * x0);
    D1[4] = std::exp(2 * x0 + 2 * x1);

    M[0] = 0.0;
    for (int i = 1; i < 5; ++i)
        M[i] = P[i] - D1[i] * P[0];

    double sumP = 0.0, sumM = 0.0, sumD = 0.0;
    for (int i = 0; i < 5; ++i) {
        D2[i] = D1[i];
        sumP += P[i];
        sumM += M[i];
        sumD += D1[i];
    }
    const double S = 1.0 + sumD;
    for (int i = 0; i < 5; ++i) {
        BP[i] = D1[i] * sumP / S;
        BM[i] = D1[i] * sumM / S;
    }
}

// The fourth-order approximation gains 1.0002 to 1.0003 on a uniform area from R = 5
// up, which truncation turns back into the same byte; below that it drifts (2.2 at
// R = 1). Gains in [1, 1 + 1/512) keep every byte value and are left as they are;
// others are brought to 1 + 1/4096, a level floating-point noise cannot push below 1.
double GBlurGainCorrection(const double P[5], const double M[5], const double D[5])
{
    double sumP = 0.0, sumM = 0.0, sumD = 0.0;
    for (int i = 0; i < 5; ++i) {
        sumP += P[i];
        sumM += M[i];
        sumD += D[i];
    }
    const double gain = (sumP + sumM) / (1.0 + sumD);
    if (gain >= 1.0 && gain < 1.0 + 1.0 / 512.0)
        return 1.0;
    if (!(gain > 0.0) || !std::isfinite(gain))
        return 1.0;
    return (1.0 + 1.0 / 4096.0) / gain;
}

void GBlur(unsigned char* data, int width, int height, double sigmaX, double sigmaY, int bytesPerRow,
           int bytesPerPixel)
{
    if (!data || width <= 0 || height <= 0 || bytesPerPixel < 1 || bytesPerPixel > 4)
        return;
    if (!std::isfinite(sigmaX) || !std::isfinite(sigmaY))
        return;
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    if (bytesPerRow < 0 || static_cast<size_t>(bytesPerRow) < rowBytes)
        return;
    const size_t stride = static_cast<size_t>(bytesPerRow);

    // A line is a column block or a row block: at most kLineChannels channels.
    const size_t longest = static_cast<size_t>(std::max(width, height)) * kLineChannels;
    WorkLines work;
    try {
        work.in.resize(longest);
        work.out.resize(longest);
        work.p.resize(longest);
    } catch (const std::bad_alloc&) {
        return; // too large to blur: the image stays as it was
    }

    const double columnR = std::fabs(std::trunc(sigmaX)) + 1.0;
    const Coefficients columnCoefficients = coefficientsFor(columnR);
    columnPass(data, height, stride, rowBytes, columnCoefficients, work);

    if (sigmaY >= 2.0) {
        const double rowR = std::fabs(sigmaY) + 1.0;
        const Coefficients rowCoefficients = rowR == columnR ? columnCoefficients : coefficientsFor(rowR);
        rowPass(data, width, height, stride, bytesPerPixel, rowCoefficients, work);
    }
}

void Image_GetRow(const unsigned char* image, unsigned char* line, int y, int width, int height,
                  int bytesPerPixel, int bytesPerRow)
{
    if (!validLine(image, line, y, height, width, height, bytesPerPixel))
        return;
    const size_t stride = rowStride(width, bytesPerPixel, bytesPerRow);
    std::memcpy(line, image + y * stride, static_cast<size_t>(width) * bytesPerPixel);
}

void Image_SetRow(unsigned char* image, const unsigned char* line, int y, int width, int height,
                  int bytesPerPixel, int bytesPerRow)
{
    if (!validLine(image, line, y, height, width, height, bytesPerPixel))
        return;
    const size_t stride = rowStride(width, bytesPerPixel, bytesPerRow);
    std::memcpy(image + y * stride, line, static_cast<size_t>(width) * bytesPerPixel);
}

void Image_GetCol(const unsigned char* image, unsigned char* line, int x, int width, int height,
                  int bytesPerPixel, int bytesPerRow)
{
    if (!validLine(image, line, x, width, width, height, bytesPerPixel))
        return;
    const size_t stride = rowStride(width, bytesPerPixel, bytesPerRow);
    for (int r = 0; r < height; ++r) {
        const unsigned char* row = image + r * stride + x;
        for (int ch = 0; ch < bytesPerPixel; ++ch)
            *line++ = row[static_cast<size_t>(ch) * width];
    }
}

void Image_SetCol(unsigned char* image, const unsigned char* line, int x, int width, int height,
                  int bytesPerPixel, int bytesPerRow)
{
    if (!validLine(image, line, x, width, width, height, bytesPerPixel))
        return;
    const size_t stride = rowStride(width, bytesPerPixel, bytesPerRow);
    for (int r = 0; r < height; ++r) {
        unsigned char* row = image + r * stride + x;
        for (int ch = 0; ch < bytesPerPixel; ++ch)
            row[static_cast<size_t>(ch) * width] = *line++;
    }
}

namespace {

bool isRgba32(const BitmapImageRep& b, int width, int height)
{
    return !b.isEmpty() && b.pixelsWide() == width && b.pixelsHigh() == height && b.samplesPerPixel() == 4
        && b.bitsPerSample() == 8;
}

void combineColourAndMask(const BitmapImageRep& image, const BitmapImageRep& mask, BitmapImageRep& target)
{
    const int width = image.pixelsWide(), height = image.pixelsHigh();
    const int imageSpp = image.samplesPerPixel();
    const int maskSpp = mask.samplesPerPixel();
    const int alphaSample = std::min(3, maskSpp - 1);
    const bool maskUsable = !mask.isEmpty() && maskSpp >= 1;
    const int maskWidth = maskUsable ? mask.pixelsWide() : 0;
    const int maskHeight = maskUsable ? mask.pixelsHigh() : 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = image.bitmapData() + static_cast<size_t>(y) * image.bytesPerRow();
        unsigned char* out = target.bitmapData() + static_cast<size_t>(y) * target.bytesPerRow();
        const unsigned char* maskRow =
            y < maskHeight ? mask.bitmapData() + static_cast<size_t>(y) * mask.bytesPerRow() : nullptr;
        for (int x = 0; x < width; ++x, in += imageSpp, out += 4) {
            const bool colour = imageSpp >= 3;
            out[0] = in[0];
            out[1] = colour ? in[1] : in[0];
            out[2] = colour ? in[2] : in[0];
            out[3] = maskRow && x < maskWidth ? maskRow[static_cast<size_t>(x) * maskSpp + alphaSample] : 0;
        }
    }
}

} // namespace

bool SetMaskImage(const BitmapImageRep& image, const BitmapImageRep& mask, bool /*bFlag*/, BitmapImageRep& target)
{
    const int width = image.pixelsWide(), height = image.pixelsHigh();
    if (image.isEmpty() || image.bitsPerSample() != 8 || image.samplesPerPixel() < 1)
        return false;
    if (isRgba32(target, width, height)) {
        combineColourAndMask(image, mask, target); // pixel by pixel, so an input may be the target
        return true;
    }
    BitmapImageRep fresh;
    if (!fresh.initWithGeometry(nullptr, width, height, 8, 4, true, width * 4, 32))
        return false;
    combineColourAndMask(image, mask, fresh);
    target = std::move(fresh);
    return true;
}

std::unique_ptr<BitmapImageRep> SetMaskImage(const BitmapImageRep& image, const BitmapImageRep& mask, bool bFlag)
{
    auto result = std::make_unique<BitmapImageRep>();
    if (!SetMaskImage(image, mask, bFlag, *result))
        return nullptr;
    return result;
}
