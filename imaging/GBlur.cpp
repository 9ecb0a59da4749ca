#include "GBlur.h"
#include "FOLThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

// The recursions run in single precision, many byte columns (or rows) side by side so that
// each step is a handful of vector multiplies and adds. Very wide blurs run in double
// precision: there the poles sit so close to one that single-precision rounding would
// move the result by more than a level.
#ifdef __clang__
#pragma clang fp contract(off) // the same rounding in every build, with or without FMA
#endif

namespace {

struct Coefficients {
    double P[5], M[5], D[5], BP[5], BM[5];
};

// Coefficients in the working precision, with the border terms folded per position:
// causal step i < 4 adds head[i] × the first sample, anti-causal step t < 4 from the far
// end adds tail[t] × the last sample.
template <typename T>
struct Filter {
    T P[4], M[5], D[5];
    T head[4], tail[4];
};

// Widest strip of byte columns filtered together, and the row blocks of the row pass.
constexpr int kStrip = 32;

// Beyond this standard deviation the poles are within about 3 % of one and the filter runs
// in double precision (see the note at the top).
constexpr double kFloatSigmaLimit = 24.0;

#if defined(__x86_64__) && defined(__GNUC__)
// The passes are also built for AVX2 and AVX-512 and picked at load time.
#define FOL_WIDE_VARIANTS __attribute__((target_clones("avx512f", "avx2", "default")))
#define FOL_INLINE [[gnu::always_inline]] inline
#else
#define FOL_WIDE_VARIANTS
#define FOL_INLINE inline
#endif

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

// The flat-area gain is (ΣP + ΣM) / (1 + ΣD), and 1 + ΣD is tiny for wide blurs: rounding
// D to the working type alone would move the gain. So D is rounded first and P and M are
// rescaled to keep the double-precision gain, and the border terms are made from the
// rounded values, so that a uniform line starts on the recursion's own fixed point.
template <typename T>
Filter<T> filterFor(const Coefficients& c)
{
    Filter<T> f{};
    double D[5], sumD = 0, sumP = 0, sumM = 0, origD = 0;
    for (int i = 0; i < 5; ++i) {
        D[i] = static_cast<double>(static_cast<T>(c.D[i]));
        sumD += D[i];
        origD += c.D[i];
    }
    const double rescale = (1.0 + sumD) / (1.0 + origD);
    double P[5], M[5];
    for (int i = 0; i < 5; ++i) {
        P[i] = static_cast<double>(static_cast<T>(c.P[i] * rescale));
        M[i] = static_cast<double>(static_cast<T>(c.M[i] * rescale));
        sumP += P[i];
        sumM += M[i];
    }
    double BP[5], BM[5];
    for (int i = 0; i < 5; ++i) {
        BP[i] = D[i] * sumP / (1.0 + sumD);
        BM[i] = D[i] * sumM / (1.0 + sumD);
    }
    for (int i = 0; i < 4; ++i)
        f.P[i] = static_cast<T>(P[i]);
    for (int i = 0; i < 5; ++i) {
        f.M[i] = static_cast<T>(M[i]);
        f.D[i] = static_cast<T>(D[i]);
    }
    for (int i = 0; i < 4; ++i) {
        double h = 0, t = 0;
        for (int k = i + 1; k <= 4; ++k) {
            h += P[k] - BP[k];
            t += M[k] - BM[k];
        }
        f.head[i] = static_cast<T>(h);
        f.tail[i] = static_cast<T>(t);
    }
    return f;
}

template <typename T, int S>
FOL_INLINE void loadRow(const uint8_t* s, T* x)
{
    for (int j = 0; j < S; ++j)
        x[j] = static_cast<T>(s[j]);
}

// Set to 255 above 255 and to 0 below 0, otherwise truncated toward zero.
template <typename T, int S>
FOL_INLINE void storeRow(const T* p, const T* m, uint8_t* d)
{
    for (int j = 0; j < S; ++j) {
        T v = p[j] + m[j];
        v = v > T(255) ? T(255) : v;
        v = v < T(0) ? T(0) : v;
        d[j] = static_cast<uint8_t>(static_cast<int32_t>(v));
    }
}

// Filters S adjacent byte channels along a line of L samples that lie `stride` bytes
// apart, in place. pbuf holds L × S values of the causal recursion.
template <typename T, int S>
FOL_INLINE void filterStrip(uint8_t* data, size_t stride, int L, const Filter<T>& f, T* pbuf)
{
    alignas(64) T first[S], last[S], x[4][S];
    loadRow<T, S>(data, first);
    loadRow<T, S>(data + static_cast<size_t>(L - 1) * stride, last);

    // Causal, near the start: the missing earlier samples are the first one.
    const int head = std::min(L, 4);
    for (int i = 0; i < head; ++i) {
        T* p = pbuf + static_cast<size_t>(i) * S;
        loadRow<T, S>(data + static_cast<size_t>(i) * stride, x[i]);
        for (int j = 0; j < S; ++j) {
            T acc = f.P[0] * x[i][j];
            for (int k = 1; k <= i; ++k)
                acc += f.P[k] * x[i - k][j] - f.D[k] * p[j - k * S];
            acc += f.head[i] * first[j];
            p[j] = acc;
        }
    }
    // P[4] is zero, so its term is left out.
    for (int i = 4; i < L; ++i) {
        T* x0 = x[i & 3];
        const T* x1 = x[(i - 1) & 3];
        const T* x2 = x[(i - 2) & 3];
        const T* x3 = x[(i - 3) & 3];
        loadRow<T, S>(data + static_cast<size_t>(i) * stride, x0);
        T* p = pbuf + static_cast<size_t>(i) * S;
        for (int j = 0; j < S; ++j) {
            const T in = f.P[0] * x0[j] + f.P[1] * x1[j] + f.P[2] * x2[j] + f.P[3] * x3[j];
            const T back = f.D[4] * p[j - 4 * S] + f.D[3] * p[j - 3 * S] + f.D[2] * p[j - 2 * S];
            p[j] = (in - back) - f.D[1] * p[j - S];
        }
    }

    // Anti-causal, from the far end: the missing later samples are the last one. M[0] is
    // zero. Each sample is read (into the ring) before its result byte overwrites it.
    alignas(64) T m[4][S];
    for (int j = L - 1; j >= 0; --j) {
        const int t = std::min(L - 1 - j, 4);
        T* mj = m[j & 3];
        uint8_t* row = data + static_cast<size_t>(j) * stride;
        if (t == 4) {
            const T* x1 = x[(j + 1) & 3];
            const T* x2 = x[(j + 2) & 3];
            const T* x3 = x[(j + 3) & 3];
            const T* x4 = x[(j + 4) & 3];
            const T* m1 = m[(j + 1) & 3];
            const T* m2 = m[(j + 2) & 3];
            const T* m3 = m[(j + 3) & 3];
            const T* m4 = mj; // m[j + 4] shares the slot
            for (int c = 0; c < S; ++c) {
                const T in = f.M[1] * x1[c] + f.M[2] * x2[c] + f.M[3] * x3[c] + f.M[4] * x4[c];
                const T back = f.D[4] * m4[c] + f.D[3] * m3[c] + f.D[2] * m2[c];
                mj[c] = (in - back) - f.D[1] * m1[c];
            }
        } else {
            for (int c = 0; c < S; ++c) {
                T acc = 0;
                for (int k = 1; k <= t; ++k)
                    acc += f.M[k] * x[(j + k) & 3][c] - f.D[k] * m[(j + k) & 3][c];
                acc += f.tail[t] * last[c];
                mj[c] = acc;
            }
        }
        // x[j & 3] held x[j + 4], which no later step needs.
        loadRow<T, S>(row, x[j & 3]);
        storeRow<T, S>(pbuf + static_cast<size_t>(j) * S, mj, row);
    }
}

// Byte columns [x0, x0 + width) filtered along L samples: strips of 32, then of 16, 8, 4,
// 2 and 1 for the rest.
template <typename T>
FOL_INLINE void filterColumns(uint8_t* data, size_t stride, size_t width, int L, const Filter<T>& f, T* pbuf)
{
    size_t x = 0;
    for (; x + kStrip <= width; x += kStrip)
        filterStrip<T, kStrip>(data + x, stride, L, f, pbuf);
    if (width - x >= 16) {
        filterStrip<T, 16>(data + x, stride, L, f, pbuf);
        x += 16;
    }
    if (width - x >= 8) {
        filterStrip<T, 8>(data + x, stride, L, f, pbuf);
        x += 8;
    }
    if (width - x >= 4) {
        filterStrip<T, 4>(data + x, stride, L, f, pbuf);
        x += 4;
    }
    if (width - x >= 2) {
        filterStrip<T, 2>(data + x, stride, L, f, pbuf);
        x += 2;
    }
    if (width - x >= 1)
        filterStrip<T, 1>(data + x, stride, L, f, pbuf);
}

FOL_WIDE_VARIANTS
void columnsFloat(uint8_t* data, size_t stride, size_t width, int L, const Filter<float>& f, float* pbuf)
{
    filterColumns<float>(data, stride, width, L, f, pbuf);
}

FOL_WIDE_VARIANTS
void columnsDouble(uint8_t* data, size_t stride, size_t width, int L, const Filter<double>& f, double* pbuf)
{
    filterColumns<double>(data, stride, width, L, f, pbuf);
}

inline void filterColumns(uint8_t* data, size_t stride, size_t width, int L, const Filter<float>& f, float* pbuf)
{
    columnsFloat(data, stride, width, L, f, pbuf);
}

inline void filterColumns(uint8_t* data, size_t stride, size_t width, int L, const Filter<double>& f, double* pbuf)
{
    columnsDouble(data, stride, width, L, f, pbuf);
}

// Rows of the row pass per block: their pixels are laid side by side, so the block is
// filtered as byte columns of a picture `width` samples long.
int rowsPerBlock(int bytesPerPixel)
{
    return bytesPerPixel == 3 ? 16 : kStrip / bytesPerPixel;
}

// Work buffers handed to the pieces of one blur, one set a thread at a time.
template <typename T>
class Scratch {
public:
    Scratch(size_t values, size_t bytes) : m_values(values), m_bytes(bytes) {}

    struct Set {
        std::vector<T> values;
        std::vector<uint8_t> bytes;
    };

    Set* take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_free.empty()) {
            Set* s = m_free.back();
            m_free.pop_back();
            return s;
        }
        m_all.emplace_back(std::make_unique<Set>());
        m_all.back()->values.resize(m_values);
        m_all.back()->bytes.resize(m_bytes);
        return m_all.back().get();
    }
    void give(Set* s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(s);
    }

private:
    size_t m_values, m_bytes;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Set>> m_all;
    std::vector<Set*> m_free;
};

template <typename T>
struct Lease {
    Scratch<T>& pool;
    typename Scratch<T>::Set* set;
    explicit Lease(Scratch<T>& p) : pool(p), set(p.take()) {}
    ~Lease() { pool.give(set); }
};

// Column pass: every byte position of a row filtered down the rows, a few strips a piece.
template <typename T>
void columnPass(uint8_t* data, int height, size_t stride, size_t rowBytes, const Filter<T>& f)
{
    constexpr size_t kPieceBytes = 4 * kStrip;
    const size_t pieces = (rowBytes + kPieceBytes - 1) / kPieceBytes;
    Scratch<T> scratch(static_cast<size_t>(height) * kStrip, 0);
    FOLThreadPool::shared().parallelFor(pieces, [&](size_t piece) {
        Lease<T> lease(scratch);
        const size_t x0 = piece * kPieceBytes;
        filterColumns(data + x0, stride, std::min(kPieceBytes, rowBytes - x0), height, f, lease.set->values.data());
    });
}

// `count` pixels of Size bytes from steps of `from` bytes to steps of `to` bytes. The size
// is fixed at compile time so that each pixel is a plain move, not a call.
template <size_t Size>
void copyPixels(const uint8_t* src, size_t from, uint8_t* dst, size_t to, int count)
{
    for (int i = 0; i < count; ++i, src += from, dst += to)
        std::memcpy(dst, src, Size);
}

template <typename Body>
void withPixelSize(int bpp, Body&& body)
{
    switch (bpp) {
    case 1: body(std::integral_constant<size_t, 1>()); break;
    case 2: body(std::integral_constant<size_t, 2>()); break;
    case 3: body(std::integral_constant<size_t, 3>()); break;
    default: body(std::integral_constant<size_t, 4>()); break;
    }
}

// Row pass: blocks of rows laid out side by side (a tile transpose), filtered as columns,
// and put back.
template <typename T>
void rowPass(uint8_t* data, int width, int height, size_t stride, int bpp, const Filter<T>& f)
{
    const int block = rowsPerBlock(bpp);
    const size_t lineBytes = static_cast<size_t>(block) * bpp;
    const size_t pieces = (static_cast<size_t>(height) + block - 1) / block;
    Scratch<T> scratch(static_cast<size_t>(width) * kStrip, static_cast<size_t>(width) * lineBytes);
    FOLThreadPool::shared().parallelFor(pieces, [&](size_t piece) {
        Lease<T> lease(scratch);
        uint8_t* tile = lease.set->bytes.data();
        const int y0 = static_cast<int>(piece) * block;
        const int rows = std::min(block, height - y0);
        const size_t used = static_cast<size_t>(rows) * bpp;
        withPixelSize(bpp, [&](auto size) {
            for (int r = 0; r < rows; ++r)
                copyPixels<decltype(size)::value>(data + static_cast<size_t>(y0 + r) * stride, size,
                                                  tile + static_cast<size_t>(r) * size, lineBytes, width);
        });
        filterColumns(tile, lineBytes, used, width, f, lease.set->values.data());
        withPixelSize(bpp, [&](auto size) {
            for (int r = 0; r < rows; ++r)
                copyPixels<decltype(size)::value>(tile + static_cast<size_t>(r) * size, lineBytes,
                                                  data + static_cast<size_t>(y0 + r) * stride, size, width);
        });
    });
}

bool usable(const Coefficients& c)
{
    for (int i = 0; i < 5; ++i)
        if (!std::isfinite(c.P[i]) || !std::isfinite(c.M[i]) || !std::isfinite(c.D[i]) || !std::isfinite(c.BP[i]) ||
            !std::isfinite(c.BM[i]))
            return false;
    return true;
}

bool singlePrecisionServes(double R)
{
    return GBlurSigma(R) <= kFloatSigmaLimit;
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

    const double columnR = std::fabs(std::trunc(sigmaX)) + 1.0;
    const bool rows = sigmaY >= 2.0;
    const double rowR = std::fabs(sigmaY) + 1.0;
    // A radius beyond what the recursion computes faithfully is refused, not smeared.
    if (columnR > kGBlurMaxRadius || (rows && rowR > kGBlurMaxRadius))
        return;
    const Coefficients columnCoefficients = coefficientsFor(columnR);
    const Coefficients rowCoefficients = !rows || rowR == columnR ? columnCoefficients : coefficientsFor(rowR);
    if (!usable(columnCoefficients) || !usable(rowCoefficients))
        return;
    try {
        if (singlePrecisionServes(columnR))
            columnPass(data, height, stride, rowBytes, filterFor<float>(columnCoefficients));
        else
            columnPass(data, height, stride, rowBytes, filterFor<double>(columnCoefficients));
        if (!rows)
            return;
        if (singlePrecisionServes(rowR))
            rowPass(data, width, height, stride, bytesPerPixel, filterFor<float>(rowCoefficients));
        else
            rowPass(data, width, height, stride, bytesPerPixel, filterFor<double>(rowCoefficients));
    } catch (const std::bad_alloc&) {
        // Too large for the work buffers: the passes that could not start left their bytes.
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
