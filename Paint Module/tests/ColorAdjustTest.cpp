#include "CColorAdjust.h"
#include "CColorData.h"
#include "FOLMacCMBitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// A bitmap of w × h pixels whose rows carry `padding` extra bytes; every byte gets a
// distinct-looking value so that a misplaced read or write shows.
std::unique_ptr<FOLMacCMBitmap> patterned(int w, int h, int nCol, int padding)
{
    const int stride = w * nCol + padding;
    std::vector<uint8_t> bytes(static_cast<size_t>(stride) * h);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    EXPECT_TRUE(bitmap->createBitmapImageRep(bytes.data(), w, h, 8, nCol, nCol == 4, stride, nCol * 8));
    return bitmap;
}

std::vector<uint8_t> bytesOf(const FOLMacCMBitmap& bitmap)
{
    return {bitmap.bitmapData(), bitmap.bitmapData() + bitmap.dataSize()};
}

CColorData record(const CColorAdjustValues& v)
{
    CColorData data;
    data.SetProperty(PROP_COLOR_RED, v.red);
    data.SetProperty(PROP_COLOR_GREEN, v.green);
    data.SetProperty(PROP_COLOR_BLUE, v.blue);
    data.SetProperty(PROP_COLOR_BRIGHTNESS, v.brightness);
    data.SetProperty(PROP_COLOR_CONTRAST, v.contrast);
    data.SetProperty(PROP_COLOR_GAMMA, v.gamma);
    data.SetProperty(PROP_COLOR_GRAYSCALE, v.grayScale);
    return data;
}

// One pixel through a record, in a 32-bit bitmap.
Rgb adjusted(const CColorAdjustValues& v, const Rgb& in)
{
    const uint8_t px[4] = {uint8_t(in[0]), uint8_t(in[1]), uint8_t(in[2]), 77};
    FOLMacCMBitmap bitmap;
    EXPECT_TRUE(bitmap.createBitmapImageRep(px, 1, 1, 8, 4, true, 4, 32));
    CColorData data = record(v);
    EXPECT_TRUE(data.ApplyColordata(bitmap));
    const uint8_t* out = bitmap.bitmapData();
    EXPECT_EQ(out[3], 77) << "alpha changed";
    return {out[0], out[1], out[2]};
}

struct PixelCase {
    const char* what;
    CColorAdjustValues values;
    Rgb in;
    Rgb out;
};

CColorAdjustValues red(int v) { return {.red = v}; }

const PixelCase kPixelCases[] = {
    {"red +100 at 127", red(100), {127, 127, 127}, {193, 127, 127}},
    {"red +100 at 64, 0", red(100), {64, 0, 9}, {114, 0, 9}},
    {"red +100 at 255", red(100), {255, 5, 5}, {253, 5, 5}},
    {"red -100", red(-100), {127, 255, 255}, {60, 255, 255}},
    {"red -100 at white", red(-100), {255, 1, 2}, {255, 1, 2}},
    {"green +100", {.green = 100}, {127, 127, 127}, {127, 193, 127}},
    {"blue -100", {.blue = -100}, {127, 127, 127}, {127, 127, 60}},
    {"gamma 10", {.gamma = 10}, {64, 128, 255}, {128, 181, 255}},
    {"contrast 100", {.contrast = 100}, {127, 128, 192}, {125, 129, 255}},
    {"contrast -100", {.contrast = -100}, {0, 128, 255}, {127, 127, 127}},
    {"greyscale", {.grayScale = 1}, {10, 20, 31}, {20, 20, 20}},
    {"brightness +100", {.brightness = 100}, {200, 0, 155}, {255, 100, 255}},
    {"brightness -100", {.brightness = -100}, {50, 100, 255}, {0, 0, 155}},
    // The steps run gamma, contrast, greyscale, balance, brightness; each pair below
    // gives another result in the other order.
    {"gamma before contrast", {.contrast = 100, .gamma = 10}, {64, 64, 64}, {129, 129, 129}},
    {"greyscale before balance", {.red = 100, .grayScale = 1}, {10, 20, 31}, {39, 20, 20}},
    {"balance before brightness", {.red = 100, .brightness = -100}, {127, 127, 127}, {93, 27, 27}},
    // Values far outside the panel's ranges clamp instead of overflowing.
    {"brightness INT_MAX", {.brightness = INT_MAX}, {0, 1, 2}, {255, 255, 255}},
    {"brightness INT_MIN", {.brightness = INT_MIN}, {253, 254, 255}, {0, 0, 0}},
    {"red INT_MAX", red(INT_MAX), {127, 127, 255}, {255, 127, 255}},
    {"contrast INT_MAX", {.contrast = INT_MAX}, {0, 127, 128}, {0, 0, 255}},
};

TEST(ColorAdjust, PixelTable)
{
    for (const PixelCase& c : kPixelCases)
        EXPECT_EQ(adjusted(c.values, c.in), c.out) << c.what;
}

// At the panel's lowest gamma the curve is the steepest finite one, as one step above it:
// no division by zero, and the picture keeps its light tones instead of turning black.
TEST(ColorAdjust, LowestGammaKeepsTheImage)
{
    const Rgb in{200, 254, 0};
    const Rgb expected{22, 245, 0};  // 255 * (v / 255)^10 + 0.5
    EXPECT_EQ(adjusted({.gamma = -10}, in), expected);
    EXPECT_EQ(adjusted({.gamma = -9}, in), expected);
    EXPECT_EQ(adjusted({.gamma = INT_MIN}, in), expected);
    EXPECT_EQ(adjusted({.gamma = -10}, {255, 255, 255}), (Rgb{255, 255, 255}));
}

TEST(ColorAdjust, TransferCurves)
{
    const CColorSMHTables& t = CColorAdjust::InitSMH();
    EXPECT_DOUBLE_EQ(t.highlights_add[0], 0.075);
    EXPECT_DOUBLE_EQ(t.shadows_sub[255], 0.075);
    EXPECT_DOUBLE_EQ(t.shadows_add[255], 1.0);
    EXPECT_DOUBLE_EQ(t.highlights_sub[255], 1.0);
    EXPECT_DOUBLE_EQ(t.midtones_add[127], 0.667);
    EXPECT_DOUBLE_EQ(t.midtones_sub[0], 0.0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(t.highlights_add[i], t.shadows_sub[255 - i]);
        EXPECT_EQ(t.shadows_add[i], t.highlights_sub[i]);
    }

    // Shadows and highlights amounts, which the record itself never sets.
    CColorAdjust adjust({});
    adjust.UpdateCRMGYB({50, 0, 0}, {0, 0, 0}, {0, 0, -50});
    EXPECT_EQ(adjust.redLookup()[0], 2);
    EXPECT_EQ(adjust.redLookup()[128], 133);
    EXPECT_EQ(adjust.redLookup()[255], 255);
    EXPECT_EQ(adjust.blueLookup()[255], 205);
    EXPECT_EQ(adjust.blueLookup()[200], 188);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(adjust.greenLookup()[i], i);
}

// Neutral record: every byte stays; the pixels are read and written at the bitmap's
// stride, so padded rows and both depths keep their layout.
TEST(ColorAdjust, NeutralRecordChangesNothing)
{
    for (int nCol : {3, 4}) {
        auto bitmap = patterned(5, 4, nCol, 7);
        const auto before = bytesOf(*bitmap);
        CColorData data;
        EXPECT_TRUE(data.ApplyColordata(*bitmap));
        EXPECT_EQ(bytesOf(*bitmap), before) << nCol;
        EXPECT_FALSE(data.m_bColorDataChanged);
    }
}

// Padded rows: each pixel is adjusted from its own bytes; padding and alpha stay.
TEST(ColorAdjust, HonoursStrideAndDepth)
{
    const CColorAdjustValues values{.red = 40, .brightness = -12, .contrast = 30, .gamma = 3};
    for (int nCol : {3, 4}) {
        const int w = 5, h = 4, padding = 7, stride = w * nCol + padding;
        auto bitmap = patterned(w, h, nCol, padding);
        const auto before = bytesOf(*bitmap);
        CColorData data = record(values);
        ASSERT_TRUE(data.ApplyColordata(*bitmap));
        EXPECT_EQ(bitmap->getBitsPerPixel(), nCol * 8);
        EXPECT_EQ(bitmap->bytesPerRow(), stride);
        const auto after = bytesOf(*bitmap);
        for (int y = 0; y < h; ++y) {
            const size_t row = static_cast<size_t>(y) * stride;
            for (int x = 0; x < w; ++x) {
                const size_t p = row + static_cast<size_t>(x) * nCol;
                const Rgb expected = adjusted(values, {before[p], before[p + 1], before[p + 2]});
                EXPECT_EQ((Rgb{after[p], after[p + 1], after[p + 2]}), expected) << nCol << " " << x << "," << y;
                if (nCol == 4) {
                    EXPECT_EQ(after[p + 3], before[p + 3]) << "alpha " << x << "," << y;
                }
            }
            for (size_t i = row + w * nCol; i < row + stride; ++i)
                EXPECT_EQ(after[i], before[i]) << "padding of row " << y;
        }
    }
}

TEST(ColorAdjust, ChangedFlag)
{
    CColorData data = record({.brightness = 5});
    EXPECT_TRUE(data.m_bColorDataChanged);
    auto bitmap = patterned(2, 2, 3, 0);
    data.InitSMH();
    EXPECT_TRUE(data.ApplyColordata(*bitmap));
    EXPECT_FALSE(data.m_bColorDataChanged);
    EXPECT_TRUE(data.Clone()->m_bColorDataChanged);
}

TEST(ColorAdjust, RefusesBitmapWithoutColour)
{
    FOLMacCMBitmap empty;
    CColorData data = record({.brightness = 5});
    EXPECT_FALSE(data.ApplyColordata(empty));

    FOLMacCMBitmap grey;
    const uint8_t px[4] = {1, 2, 3, 4};
    ASSERT_TRUE(grey.createBitmapImageRep(px, 4, 1, 8, 1, false, 4, 8));
    EXPECT_FALSE(data.ApplyColordata(grey));
    EXPECT_EQ(std::memcmp(grey.bitmapData(), px, 4), 0);
}

// Two threads adjusting different bitmaps with different balances at once get what each
// gets alone: no lookup is shared between applications.
TEST(ColorAdjust, ConcurrentApplicationsDoNotInterfere)
{
    const CColorAdjustValues settings[2] = {
        {.red = 80, .green = -60, .blue = 30, .contrast = 20, .gamma = 4},
        {.red = -90, .green = 70, .blue = -40, .brightness = 9, .grayScale = 1},
    };
    std::vector<uint8_t> alone[2];
    for (int k = 0; k < 2; ++k) {
        auto bitmap = patterned(64, 64, 4, 4);
        CColorData data = record(settings[k]);
        data.ApplyColordata(*bitmap);
        alone[k] = bytesOf(*bitmap);
    }
    bool same[2] = {true, true};
    auto work = [&](int k) {
        for (int round = 0; round < 40; ++round) {
            auto bitmap = patterned(64, 64, 4, 4);
            CColorData data = record(settings[k]);
            data.ApplyColordata(*bitmap);
            same[k] = same[k] && bytesOf(*bitmap) == alone[k];
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

}  // namespace
