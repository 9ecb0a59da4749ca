/*
 * Tests a recursive Gaussian blur, the row and column copies it relies on, and the merging of one
 * bitmap's colour with another's alpha. Most blur tests build an Image, blur it in place and
 * compare it with a copy or a known value. Reference repeats the recursion in plain double
 * precision, but takes its constants from find_constants and GBlurGainCorrection, so a mistake in
 * those would show up equally on both sides. The coefficient tests and the uniform-image test
 * cover that gap.
 */
#include "GBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Interleaved pixels whose rows start stride bytes apart: 31 pixels of 3 bytes with 5 bytes of
// padding give a stride of 98. Copying an Image copies its bytes, which the tests use to keep the
// state before a blur.
struct Image {
    int width, height, bpp, stride;
    Bytes data;

    // The size of data is computed from stride, so stride must stay declared before data: members
    // are initialised in declaration order.
    Image(int w, int h, int channels, int padding = 0, unsigned char fill = 0)
        : width(w), height(h), bpp(channels), stride(w * channels + padding),
          data(static_cast<size_t>(stride) * h, fill)
    {
    }
    unsigned char& at(int x, int y, int c) { return data[static_cast<size_t>(y) * stride + x * bpp + c]; }
    void blur(double a, double b) { GBlur(data.data(), width, height, a, b, stride, bpp); }
};

Image randomImage(int w, int h, int bpp, int padding, unsigned seed)
{
    // Only pixel bytes are randomised below, so padding stays 0xEE. The generator's sequence is
    // fixed by the C++ standard, so a seed gives the same image on each run.
    Image img(w, h, bpp, padding, 0xEE);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c)
                img.at(x, y, c) = static_cast<unsigned char>(rng() & 0xFF);
    return img;
}

// Gain of the uncorrected filter on a constant input. Once settled, the forward pass satisfies y =
// v * sum(P) - y * sum(D), so y / v = sum(P) / (1 + sum(D)). The backward pass gives the same with
// M, and the two outputs are added.
double rawGain(double R)
{
    double P[5], M[5], D[5], D2[5], BP[5], BM[5];
    find_constants(P, M, D, D2, BP, BM, GBlurSigma(R));
    double sp = 0, sm = 0, sd = 0;
    for (int i = 0; i < 5; ++i) {
        sp += P[i];
        sm += M[i];
        sd += D[i];
    }
    return (sp + sm) / (1 + sd);
}

// The recursion written out line by line on the column layout of Image_GetCol, with both
// accumulators kept whole: what the blocked filter must match byte for byte.
struct Reference {
    double P[5], M[5], D[5], BP[5], BM[5];

    explicit Reference(double R)
    {
        double D2[5];
        find_constants(P, M, D, D2, BP, BM, GBlurSigma(R));
        // The output is linear in P and M, so scaling them scales the result. D feeds earlier
        // output back and must stay as it is, or the shape of the blur would change. BP and BM
        // replace feedback of already scaled output at the edges, so they are scaled too.
        const double s = GBlurGainCorrection(P, M, D);
        for (int i = 0; i < 5; ++i) {
            P[i] *= s;
            M[i] *= s;
            BP[i] *= s;
            BM[i] *= s;
        }
    }

    // Filters nc interleaved lines of L samples in place. The forward sums go to p and the
    // backward sums to m, and buf is overwritten only after both are finished, since both read the
    // original samples.
    void line(unsigned char* buf, int L, int nc) const
    {
        std::vector<double> p(static_cast<size_t>(L) * nc, 0.0), m(p.size(), 0.0);
        for (int c = 0; c < nc; ++c) {
            const double first = buf[c], last = buf[(L - 1) * nc + c];
            for (int i = 0; i < L; ++i) {
                // t is the number of earlier samples that exist, at most 4. With i = 2, k runs
                // over 0 to 2 here and the edge loop supplies 3 and 4. j mirrors i from the far
                // end, so the same t serves the backward pass.
                const int t = std::min(i, 4), j = L - 1 - i;
                double& pi = p[i * nc + c];
                double& mj = m[j * nc + c];
                // At k = 0 the feedback term reads the entry being built, which is still 0.
                for (int k = 0; k <= t; ++k) {
                    pi += P[k] * buf[(i - k) * nc + c] - D[k] * p[(i - k) * nc + c];
                    mj += M[k] * buf[(j + k) * nc + c] - D[k] * m[(j + k) * nc + c];
                }
                // Beyond the edge the line is treated as repeating its end sample. BP[k] * first
                // takes the place of D[k] times an output that does not exist, as BM does at the
                // other end.
                for (int k = t + 1; k <= 4; ++k) {
                    pi += (P[k] - BP[k]) * first;
                    mj += (M[k] - BM[k]) * last;
                }
            }
        }
        for (size_t i = 0; i < p.size(); ++i) {
            const double v = p[i] + m[i];
            // The cast truncates, so 199.99 becomes 199. A gain even slightly below 1 would
            // therefore darken a uniform area by one level.
            buf[i] = v > 255 ? 255 : v < 0 ? 0 : static_cast<unsigned char>(v);
        }
    }

    static void blur(Image& img, double a, double b)
    {
        // The column radius drops its fraction while the row radius keeps it: 3.7 gives 4 for
        // columns and 4.7 for rows.
        const double colR = std::fabs(std::trunc(a)) + 1, rowR = std::fabs(b) + 1;
        Bytes line(static_cast<size_t>(std::max(img.width, img.height)) * img.bpp);
        const Reference cols(colR);
        // Looping over width still reaches each pixel byte, because one column line bundles bpp
        // byte columns that lie width bytes apart, not the bytes of one pixel.
        for (int x = 0; x < img.width; ++x) {
            Image_GetCol(img.data.data(), line.data(), x, img.width, img.height, img.bpp, img.stride);
            cols.line(line.data(), img.height, img.bpp);
            Image_SetCol(img.data.data(), line.data(), x, img.width, img.height, img.bpp, img.stride);
        }
        // The sign counts here: -4 blurs columns with a radius of 5 but skips the rows.
        if (b < 2.0)
            return;
        // Rows must come second, because the column results have already been cut to whole bytes
        // and the other order would round differently.
        const Reference rows(rowR);
        for (int y = 0; y < img.height; ++y) {
            Image_GetRow(img.data.data(), line.data(), y, img.width, img.height, img.bpp, img.stride);
            rows.line(line.data(), img.width, img.bpp);
            Image_SetRow(img.data.data(), line.data(), y, img.width, img.height, img.bpp, img.stride);
        }
    }
};

// A uniform area of 200 after one pass of the unscaled filter, per radius value: the
// fourth-order approximation's own gain.
TEST(GBlurCoefficients, RawGainGivesTheKnownLevelsPerRadius)
{
    // Levels are for an input of 200. Radius 0 overshoots and is clamped to 255, while radius 3
    // falls just short and truncates to 199.
    const struct { double radius; int level; } table[] = {
        {0, 255}, {1, 230}, {2, 201}, {3, 199}, {5, 200}, {6, 200}, {10, 200}, {40, 200}, {200, 200}};
    for (const auto& row : table) {
        const double v = 200.0 * rawGain(std::fabs(std::trunc(row.radius)) + 1);
        EXPECT_EQ(v > 255 ? 255 : static_cast<int>(v), row.level) << "radius " << row.radius;
    }
}

TEST(GBlurCoefficients, SigmaAndDenominatorsFollowTheDefinitions)
{
    EXPECT_NEAR(GBlurSigma(1), 0.18023, 1e-5);
    // This sigma lets a Gaussian fall to 1/255 at distance R, here 11, and is then multiplied by
    // 0.6. The comparison is exact, so the casts to float must match those in GBlurSigma.
    EXPECT_EQ(GBlurSigma(11), static_cast<double>(static_cast<float>(std::sqrt(121 / (-2 * std::log(1 / 255.0)))) * 0.6f));
    double P[5], M[5], D1[5], D2[5], BP[5], BM[5];
    find_constants(P, M, D1, D2, BP, BM, 2.5);
    EXPECT_EQ(P[4], 0.0);
    // The backward pass leaves out the current sample, which the forward pass has already counted.
    EXPECT_EQ(M[0], 0.0);
    EXPECT_EQ(D1[0], 0.0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(D1[i], D2[i]);
        if (i > 0) {
            // This relation makes the backward half mirror the forward one, so the combined
            // response is symmetric.
            EXPECT_DOUBLE_EQ(M[i], P[i] - D1[i] * P[0]);
        }
    }
}

TEST(GBlurCoefficients, GainCorrectionOnlyTouchesSmallRadii)
{
    for (double R : {1.0, 2.0, 3.0, 4.0, 4.7, 6.0, 9.0, 41.0, 301.0}) {
        double P[5], M[5], D[5], D2[5], BP[5], BM[5];
        find_constants(P, M, D, D2, BP, BM, GBlurSigma(R));
        const double s = GBlurGainCorrection(P, M, D);
        if (R >= 5) {
            EXPECT_EQ(s, 1.0) << "R " << R; // these already keep every byte value
        }
        const double corrected = rawGain(R) * s;
        // Truncation needs a gain of at least 1 to keep a level. The upper bound keeps the excess
        // under half a level at 255, so 200 ends up below 200.4 and still truncates to 200.
        EXPECT_GE(corrected, 1.0) << "R " << R;
        EXPECT_LT(corrected * 255, 255.5) << "R " << R;
    }
}

TEST(GBlur, UniformImageKeepsItsValueAtEveryRadius)
{
    for (int bpp : {1, 3, 4})
        for (double r : {0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 3.7, 4.0, 5.0, 8.0, 25.0, 120.0})
            for (int level : {0, 1, 128, 200, 254, 255}) {
                // At 13 by 9 the image is smaller than the larger radii, so the handling of the
                // edges is tested as well as the gain.
                Image img(13, 9, bpp, 3, static_cast<unsigned char>(level));
                img.blur(r, r);
                for (int y = 0; y < img.height; ++y)
                    for (int x = 0; x < img.width; ++x)
                        for (int c = 0; c < bpp; ++c)
                            ASSERT_EQ(img.at(x, y, c), level)
                                << "bpp " << bpp << " r " << r << " at " << x << "," << y;
            }
}

// The vector filter runs in single precision (double for the widest blurs); against the
// recursion in double precision no byte may move by more than one level. The table of
// largest differences per radius is printed.
TEST(GBlur, StaysWithinOneLevelOfTheDoublePrecisionRecursion)
{
    // The shapes include padded rows, lines of 2 or 3 pixels that are shorter than the filter's
    // reach, and lines of 4000 where rounding errors have room to build up.
    const struct { int w, h, bpp, pad; } shapes[] = {
        {37, 29, 1, 0}, {37, 29, 3, 0}, {40, 23, 4, 0}, {19, 41, 3, 2}, {50, 6, 3, 0},
        {6, 50, 1, 0},  {3, 3, 3, 1},   {33, 31, 2, 0}, {301, 211, 3, 0}, {4000, 3, 3, 0}, {2, 4000, 4, 0},
    };
    std::printf("radius  max difference  bytes differing\n");
    for (double radius : {0.0, 1.0, 1.5, 3.0, 3.7, 10.0, -4.0, 100.0, 130.0, 300.0}) {
        int worst = 0;
        size_t differing = 0, total = 0;
        for (const auto& c : shapes) {
            // The seed depends on the shape alone, so each radius is tried on the same pixels.
            Image ours = randomImage(c.w, c.h, c.bpp, c.pad, static_cast<unsigned>(c.w * 131 + c.bpp));
            // Smooth areas as well as noise: a ramp in the left half.
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w / 2; ++x)
                    for (int ch = 0; ch < c.bpp; ++ch)
                        ours.at(x, y, ch) = static_cast<unsigned char>((x * 7 + y * 3) & 0xFF);
            Image expected = ours;
            ours.blur(radius, radius);
            Reference::blur(expected, radius, radius);
            // Whole buffers are compared, padding included, so a stray write into the padding
            // counts as a difference too.
            for (size_t i = 0; i < ours.data.size(); ++i) {
                const int d = std::abs(int(ours.data[i]) - int(expected.data[i]));
                worst = std::max(worst, d);
                differing += d != 0;
            }
            total += ours.data.size();
            ASSERT_EQ(ours.data.size(), expected.data.size());
        }
        std::printf("%6.1f  %14d  %8zu of %zu\n", radius, worst, differing, total);
        EXPECT_LE(worst, 1) << "radius " << radius;
    }
}

TEST(GBlur, PaddedRowsGiveThePackedResultAndKeepTheirPadding)
{
    for (int bpp : {1, 3, 4})
        for (double r : {1.5, 3.0, 3.7, 10.0}) {
            Image packed = randomImage(31, 22, bpp, 0, 7u + bpp);
            // The 5 extra bytes hold a marker value, and the strides become 36, 98 and 129 for 1,
            // 3 and 4 bytes per pixel.
            Image padded(31, 22, bpp, 5, 0xA5);
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 31; ++x)
                    for (int c = 0; c < bpp; ++c)
                        padded.at(x, y, c) = packed.at(x, y, c);
            packed.blur(r, r);
            padded.blur(r, r);
            for (int y = 0; y < 22; ++y) {
                for (int x = 0; x < 31; ++x)
                    for (int c = 0; c < bpp; ++c)
                        ASSERT_EQ(padded.at(x, y, c), packed.at(x, y, c)) << "bpp " << bpp << " r " << r;
                // Padding begins right after the 31 pixels of each row.
                for (int i = 31 * bpp; i < padded.stride; ++i)
                    ASSERT_EQ(padded.data[static_cast<size_t>(y) * padded.stride + i], 0xA5);
            }
        }
}

// Channels are blurred apart: one plane blurred alone equals the same channel blurred with
// the others (the shadow blurs its alpha alone for that reason).
TEST(GBlur, AChannelAloneBlursAsAmongOthers)
{
    for (double r : {1.0, 3.7, 12.0, 40.0}) {
        Image four = randomImage(57, 41, 4, 0, 11u);
        Image one(57, 41, 1, 0, 0);
        // Channel 3 has to be copied out before four is blurred, since the blur works in place.
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 57; ++x)
                one.at(x, y, 0) = four.at(x, y, 3);
        four.blur(r, r);
        one.blur(r, r);
        // Equality is exact here, without the one-level tolerance allowed against Reference: a
        // channel's result may not depend on how many others are processed beside it.
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 57; ++x)
                ASSERT_EQ(one.at(x, y, 0), four.at(x, y, 3)) << "r " << r << " at " << x << "," << y;
    }
}

TEST(GBlur, SecondValueBelowTwoBlursColumnsOnly)
{
    // Columns uniform, rows varying: a column-only blur leaves it alone.
    Image img(24, 16, 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            for (int c = 0; c < 3; ++c)
                img.at(x, y, c) = static_cast<unsigned char>(x * 10 + c);
    // The largest value is 23 * 10 + 2 = 232, so the ramp does not wrap.
    Image before = img;
    // The column pass still runs at 1.5, but each byte column is constant and must come back
    // unchanged.
    img.blur(1.5, 1.5);
    EXPECT_EQ(img.data, before.data);
    // From 2.0 on the rows are blurred as well, which mixes neighbouring steps of the ramp.
    img.blur(2.0, 2.0);
    EXPECT_NE(img.data, before.data);
}

TEST(GBlur, BlurSpreadsSymmetricallyAroundABlock)
{
    // The 9 by 9 block is centred on pixel 20 of 41, so 20 - d and 20 + d both stay inside for d
    // up to 20.
    Image img(41, 41, 1);
    for (int y = 16; y <= 24; ++y)
        for (int x = 16; x <= 24; ++x)
            img.at(x, y, 0) = 255;
    img.blur(20, 20); // sigma about 3.8
    // The block reaches only a little over one sigma from its centre, so even the middle loses
    // some brightness.
    EXPECT_LT(img.at(20, 20, 0), 255);
    EXPECT_GT(img.at(12, 20, 0), 0);
    for (int d = 1; d <= 20; ++d) {
        // The two sides come from different mixes of forward and backward sums, so rounding may
        // part them by one level.
        EXPECT_NEAR(img.at(20 - d, 20, 0), img.at(20 + d, 20, 0), 1) << d;
        EXPECT_NEAR(img.at(20, 20 - d, 0), img.at(20, 20 + d, 0), 1) << d;
        EXPECT_LE(img.at(20 + d, 20, 0), img.at(20 + d - 1, 20, 0)) << d;
    }
}

TEST(GBlur, ThinAndTinyImagesStayInsideTheirBytes)
{
    // Exact-size heap buffers so that AddressSanitizer sees any read or write past the end.
    const struct { int w, h; } sizes[] = {{1, 1}, {1, 2}, {1, 5}, {1, 300}, {2, 1}, {5, 1}, {300, 1}, {3, 4}};
    for (const auto& s : sizes)
        for (int bpp : {1, 3, 4})
            for (double r : {0.0, 2.0, 3.7, 30.0}) {
                const size_t n = static_cast<size_t>(s.w) * s.h * bpp;
                std::unique_ptr<unsigned char[]> buf(new unsigned char[n]);
                // Each channel is uniform, 90 for the first and 180 for the others, so the right
                // result is known without Reference. A mix-up of channels would show as a changed
                // value.
                for (size_t i = 0; i < n; ++i)
                    buf[i] = static_cast<unsigned char>(i % bpp == 0 ? 90 : 180);
                GBlur(buf.get(), s.w, s.h, r, r, s.w * bpp, bpp);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(buf[i], i % bpp == 0 ? 90 : 180) << s.w << "x" << s.h << " bpp " << bpp << " r " << r;
            }
}

TEST(GBlur, RefusesGeometryItCannotWalk)
{
    Image img = randomImage(8, 8, 3, 0, 3);
    const Bytes before = img.data;
    // A row needs 24 bytes and the stride given is 23.
    GBlur(img.data.data(), 8, 8, 5, 5, 8 * 3 - 1, 3); // rows shorter than the pixels
    GBlur(img.data.data(), 8, 8, 5, 5, 8 * 3, 5);     // no such pixel size
    GBlur(img.data.data(), 0, 8, 5, 5, 8 * 3, 3);
    // NaN makes ordinary comparisons false, so a test for a radius that is too large would not
    // stop it by itself.
    GBlur(img.data.data(), 8, 8, NAN, NAN, 8 * 3, 3);
    GBlur(nullptr, 8, 8, 5, 5, 8 * 3, 3);
    EXPECT_EQ(img.data, before);
    // Radii beyond what the recursion computes (a page file's absurd amount), either way.
    for (const auto& [sx, sy] : {std::pair{1e9, 5.0}, std::pair{5.0, 1e9}, std::pair{-1e12, 0.0},
                                 std::pair{kGBlurMaxRadius, 5.0}})
        GBlur(img.data.data(), 8, 8, sx, sy, 8 * 3, 3);
    // The limit is exclusive and holds for both axes: kGBlurMaxRadius itself leaves the image as
    // it was, and one less is accepted below.
    EXPECT_EQ(img.data, before);
    GBlur(img.data.data(), 8, 8, kGBlurMaxRadius - 1, 5, 8 * 3, 3);  // the largest it takes
    EXPECT_NE(img.data, before);
}

TEST(ImageLines, RowsAndColumnsUseTheirLayoutAndIgnoreOutsideIndices)
{
    // 3 × 2 pixels of 2 bytes, rows of 8 bytes (2 padding).
    Bytes img = {0, 1, 2, 3, 4, 5, 90, 91, 10, 11, 12, 13, 14, 15, 92, 93};
    Bytes line(8, 0xFF);
    Image_GetRow(img.data(), line.data(), 1, 3, 2, 2, 8);
    EXPECT_EQ(Bytes(line.begin(), line.begin() + 6), (Bytes{10, 11, 12, 13, 14, 15}));
    // Column x takes bytes x and x + width of every row.
    Image_GetCol(img.data(), line.data(), 1, 3, 2, 2, 8);
    // In row 1, which starts at byte 8, these are bytes 9 and 12 with the values 11 and 14.
    // Reference::blur depends on this order.
    EXPECT_EQ(Bytes(line.begin(), line.begin() + 4), (Bytes{1, 4, 11, 14}));

    const Bytes col = {40, 41, 42, 43};
    // Column 2 covers bytes 2 and 5 of each row, filled row by row: 40 and 41 in the first, 42 and
    // 43 in the second.
    Image_SetCol(img.data(), col.data(), 2, 3, 2, 2, 8);
    EXPECT_EQ(img, (Bytes{0, 1, 40, 3, 4, 41, 90, 91, 10, 11, 42, 13, 14, 43, 92, 93}));

    const Bytes before = img;
    // Index 2 is one past the last row. The source has only 4 bytes where a row takes 6, so the
    // index must be rejected before anything is copied.
    Image_SetRow(img.data(), col.data(), 2, 3, 2, 2, 8);
    Image_SetRow(img.data(), col.data(), -1, 3, 2, 2, 8);
    // Unchecked, column 3 would write to byte 6 of each row, which is padding.
    Image_SetCol(img.data(), col.data(), 3, 3, 2, 2, 8);
    Image_SetCol(img.data(), col.data(), -1, 3, 2, 2, 8);
    EXPECT_EQ(img, before);

    // Without a row length the rows are packed.
    Bytes packed = {1, 2, 3, 4, 5, 6};
    // With 1 pixel of 2 bytes per row, row 1 starts at byte 2.
    Image_GetRow(packed.data(), line.data(), 1, 1, 3, 2);
    EXPECT_EQ(line[0], 3);
    EXPECT_EQ(line[1], 4);
}

// Builds a bitmap whose bytes follow from their position, so a wrong row, column or channel shows
// up. For the largest use, 5 by 3 with base 100, the top value is 100 + 80 + 32 + 3 = 215, which
// does not wrap. Padding bytes are not set.
BitmapImageRep makeBitmap(int w, int h, int spp, int padding, unsigned char base)
{
    BitmapImageRep b;
    EXPECT_TRUE(b.initWithGeometry(nullptr, w, h, 8, spp, spp == 4 || spp == 2, w * spp + padding, 8 * spp));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < spp; ++c)
                b.bitmapData()[static_cast<size_t>(y) * b.bytesPerRow() + x * spp + c] =
                    static_cast<unsigned char>(base + y * 40 + x * 8 + c);
    return b;
}

// Stepping by samples equals stepping by bytes because makeBitmap uses 8 bits per sample. The
// pointer is into b's own storage, so b must outlive it.
const unsigned char* pixel(const BitmapImageRep& b, int x, int y)
{
    return b.bitmapData() + static_cast<size_t>(y) * b.bytesPerRow() + x * b.samplesPerPixel();
}

TEST(SetMaskImage, ColourOfTheImageAlphaOfTheMaskEachByItsOwnLayout)
{
    const struct { int imageSpp, imagePad, maskSpp, maskPad; } cases[] = {
        {4, 0, 4, 0}, {3, 3, 4, 0}, {4, 2, 3, 1}, {3, 0, 1, 3}, {1, 1, 4, 0}};
    for (const auto& c : cases) {
        const BitmapImageRep image = makeBitmap(5, 3, c.imageSpp, c.imagePad, 0);
        const BitmapImageRep mask = makeBitmap(5, 3, c.maskSpp, c.maskPad, 100);
        const auto out = SetMaskImage(image, mask, false);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->samplesPerPixel(), 4);
        EXPECT_EQ(out->bitsPerPixel(), 32);
        EXPECT_TRUE(out->hasAlpha());
        // The result is packed, 5 pixels of 4 bytes, whatever padding the two inputs have.
        EXPECT_EQ(out->bytesPerRow(), 20);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const unsigned char* i = pixel(image, x, y);
                const unsigned char* o = pixel(*out, x, y);
                // With fewer than three samples the first one is repeated as red, green and blue.
                const bool grey = c.imageSpp < 3;
                EXPECT_EQ(o[0], i[0]);
                EXPECT_EQ(o[1], grey ? i[0] : i[1]);
                EXPECT_EQ(o[2], grey ? i[0] : i[2]);
                // Alpha is the mask's fourth sample, or its last if it has fewer: index 2 for
                // three samples, 0 for one.
                EXPECT_EQ(o[3], pixel(mask, x, y)[std::min(3, c.maskSpp - 1)])
                    << "image " << c.imageSpp << " mask " << c.maskSpp << " at " << x << "," << y;
            }
    }
}

TEST(SetMaskImage, TargetIsCreatedReusedOrRemade)
{
    const BitmapImageRep image = makeBitmap(4, 2, 4, 0, 0);
    const BitmapImageRep smallMask = makeBitmap(2, 1, 4, 0, 100);

    std::unique_ptr<BitmapImageRep> none;
    ASSERT_TRUE(SetMaskImage(image, smallMask, true, none));
    ASSERT_TRUE(none);
    // Pixel (1, 0) is the last one the 2 by 1 mask covers, with an alpha of 100 + 8 + 3 = 111.
    EXPECT_EQ(pixel(*none, 1, 0)[3], pixel(smallMask, 1, 0)[3]);
    EXPECT_EQ(pixel(*none, 2, 0)[3], 0); // outside the mask
    EXPECT_EQ(pixel(*none, 0, 1)[3], 0);

    // A fitting target keeps its own row length; padding is not touched.
    BitmapImageRep padded;
    ASSERT_TRUE(padded.initWithGeometry(nullptr, 4, 2, 8, 4, true, 4 * 4 + 4, 32));
    // Marks the whole buffer, so bytes the merge leaves alone can be recognised afterwards.
    std::fill(padded.bitmapData(), padded.bitmapData() + padded.dataSize(), 0x77);
    ASSERT_TRUE(SetMaskImage(image, image, false, padded));
    EXPECT_EQ(padded.bytesPerRow(), 20);
    EXPECT_EQ(pixel(padded, 3, 1)[2], pixel(image, 3, 1)[2]);
    // The first padding byte of row 1: 20 bytes for row 0, then 16 bytes of pixels.
    EXPECT_EQ(padded.bitmapData()[20 + 16], 0x77);

    // A target of the wrong shape is remade.
    BitmapImageRep wrong = makeBitmap(2, 2, 3, 0, 0);
    ASSERT_TRUE(SetMaskImage(image, image, false, wrong));
    EXPECT_EQ(wrong.pixelsWide(), 4);
    EXPECT_EQ(wrong.samplesPerPixel(), 4);

    // An image that was never given a geometry yields an empty result.
    EXPECT_FALSE(SetMaskImage(BitmapImageRep(), image, false));
}

} // namespace
