/*
 * Exercises the photo editor's pixel engines directly, without windows: histogram and levels,
 * gamma mapping, colour balance, tone curve, bitmap loading and the reduced copy for the screen.
 * The table engines share one pattern: set the inputs on a record, have its 256-entry lookup table
 * built, then compare chosen entries with values worked out by hand. The loading tests write their
 * own pictures into a temporary folder and read them back through fromFile, which reports to a
 * process-wide error sink and can feed decoded rows to a reducer. That sink is the one piece of
 * state that outlives a test, so the test that installs it also takes it out again.
 */
#include "BSPCurveModel.h"
#include "FOLMac_Edtr_Bitmap.h"
#include "FOLMac_Edtr_ColorBalance.h"
#include "FOLMac_Edtr_Gamma.h"
#include "FOLMac_Edtr_Histogramdata.h"
#include "FOLMac_Edtr_Reduce.h"

#include "BitmapImageRep.h"
#include "FOLErrorSink.h"
#include "FOLQImageBridge.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// A 3 × 2 RGB bitmap with two padding bytes a row, the padding 0xEE.
BitmapImageRep paddedBitmap(const uint8_t (*pixels)[3])
{
    BitmapImageRep bitmap;
    // A row holds 3 × 3 = 9 pixel bytes in a stride of 11, so the second row starts at byte 11.
    // Code that steps by width × 3 instead reads padding as colour.
    bitmap.initWithGeometry(nullptr, 3, 2, 8, 3, false, 11, 24);
    // Filled before the pixels are copied in, so that bytes 9, 10, 20 and 21 keep 0xEE. No test
    // pixel uses that value, which makes a stray read or write of the padding visible.
    std::fill(bitmap.bitmapData(), bitmap.bitmapData() + bitmap.dataSize(), 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            std::copy(pixels[y * 3 + x], pixels[y * 3 + x] + 3, bitmap.bitmapData() + y * 11 + x * 3);
    return bitmap;
}

TEST(LevelsEngine, CountsStepByTheStrideAndStartFromZero)
{
    const uint8_t px[6][3] = {{10, 20, 30}, {40, 5, 6}, {255, 0, 0}, {1, 2, 3}, {1, 2, 3}, {7, 8, 9}};
    BitmapImageRep bitmap = paddedBitmap(px);
    FOLMac_Edtr_Histogramdata record;
    record.calculateFreq(bitmap);
    EXPECT_EQ(record.freq[1][1], 2);
    EXPECT_EQ(record.freq[0][255], 1);
    EXPECT_EQ(record.freq[1][0xEE] + record.freq[0][0xEE], 0); // padding never counted
    // Six pixels give 3 here, so tot_pixels is not the plain pixel count; shares worked out from
    // it are on that scale.
    EXPECT_EQ(record.tot_pixels, 3);
    // Matches the tallest bin of the blue channel: blue 3 occurs twice, the other blue values
    // once.
    EXPECT_EQ(record.high_input_freq[3], 2);
    // Red 1 occurs twice in the bitmap, so a second count added onto the first would give 4.
    record.clearCounts();
    record.calculateFreq(bitmap);
    EXPECT_EQ(record.freq[1][1], 2);
}

TEST(LevelsEngine, NeutralLevelsAreTheIdentityAndGammaBends)
{
    FOLMac_Edtr_Histogramdata record;
    record.CalculateLUT();
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(record.byteTable(c)[i], i) << c << " " << i;

    const uint8_t px[6][3] = {{0, 128, 129}, {255, 254, 1}, {64, 200, 17}, {3, 4, 5}, {250, 251, 252}, {9, 9, 9}};
    BitmapImageRep bitmap = paddedBitmap(px);
    const BitmapImageRep before = bitmap;
    record.Update_RGBImage(bitmap);
    record.ApplyLevels(bitmap);
    // Compares all 22 bytes, padding included: neutral levels must neither alter a pixel nor write
    // past the end of a row.
    EXPECT_TRUE(std::equal(before.bitmapData(), before.bitmapData() + before.dataSize(), bitmap.bitmapData()));

    record.fGamma[1] = 2.0f;
    record.CalculateLUT();
    // The root gives 127.75; adding a half makes 128.25, which is cut to 128. Without the half the
    // entry would be 127.
    EXPECT_EQ(record.byteTable(1)[64], 128); // 255 × (64 / 255)^0.5 + 0.5
    record.InitData();
    record.low_input_level[2] = 50;
    record.high_input_level[2] = 100;
    record.CalculateLUT();
    EXPECT_EQ(record.byteTable(2)[50], 0);
    // Halfway between the two levels: 255 × 25 / 50 + 0.5 = 128. Inputs at or below the low level
    // go to 0, those at or above the high level to 255.
    EXPECT_EQ(record.byteTable(2)[75], 128);
    EXPECT_EQ(record.byteTable(2)[100], 255);
    EXPECT_EQ(record.byteTable(2)[200], 255);
}

TEST(LevelsEngine, CutSearchAndAutomaticLevelsStayInRange)
{
    FOLMac_Edtr_Histogramdata record;
    record.tot_pixels = 100;
    record.freq[1][0] = 500;
    record.freq[1][1] = 300;
    record.freq[1][2] = 100;
    // The share is the running count over tot_pixels: 5.0 at value 0, still short of 7.0, then 8.0
    // at value 1, where the search stops.
    EXPECT_EQ(record.lowCut(1, 7.0), 1); // share 8.0, the next would be 9.0
    // Channel 2 has no counts, so the cut is never reached. The answer is -1, not a value that can
    // index a table.
    EXPECT_EQ(record.lowCut(2, 7.0), -1);

    // A red channel whose low search stops at 239 would give a low level of 256.
    FOLMac_Edtr_Histogramdata colour;
    colour.tot_pixels = 1;
    // Spreads a count of 5 evenly over 240 values, so the running share climbs to 5.0 only at 239
    // and then leaps to 55 at 240.
    for (int i = 0; i < 240; ++i)
        colour.freq[1][i] = 5.0 / 240;
    colour.freq[1][240] = 50;
    for (int c = 2; c <= 3; ++c)
        colour.freq[c][255] = 1;
    colour.AutoColor();
    for (int c = 0; c < 4; ++c) {
        EXPECT_GE(colour.low_input_level[c], 0) << c;
        // Strictly below: with equal levels there would be no span left to stretch.
        EXPECT_LT(colour.low_input_level[c], colour.high_input_level[c]) << c;
        EXPECT_LE(colour.high_input_level[c], 255) << c;
    }
    FOLMac_Edtr_Histogramdata contrast;
    contrast.tot_pixels = 10;
    for (int i = 0; i < 256; ++i)
        contrast.freq[0][i] = 1;
    contrast.AutoContrast();
    // Only channel 0 was given counts, so the levels of the three colour channels can only have
    // come from it. Moving them together keeps the stretch from shifting the colours.
    for (int c = 1; c < 4; ++c) {
        EXPECT_EQ(contrast.low_input_level[c], contrast.low_input_level[0]);
        EXPECT_EQ(contrast.high_input_level[c], contrast.high_input_level[0]);
    }
}

TEST(LevelsEngine, GammaMapIsMonotoneAndRoundTrips)
{
    float previous = 0;
    // Positions run downwards from 0 to -1000, and gamma must not fall as the position gets more
    // negative.
    for (int p = 0; p >= -1000; --p) {
        const float g = FOLEdtrCalculateGamma(p);
        ASSERT_GE(g, previous) << p;
        previous = g;
    }
    EXPECT_FLOAT_EQ(FOLEdtrCalculateGamma(-500), 1.0f);
    EXPECT_FLOAT_EQ(FOLEdtrCalculateGamma(-1000), 9.99f);
    EXPECT_FLOAT_EQ(FOLEdtrCalculateGamma(-250), 0.5f);
    // Goes from gamma to a position and back. The second argument receives the gamma that position
    // stands for, which may differ slightly from the one asked for.
    for (float g : {0.1f, 0.39f, 0.5f, 1.0f, 1.5f, 2.0f, 3.92f, 9.99f}) {
        float applied = 0;
        FOLEdtrGammaPosition(g, &applied);
        EXPECT_NEAR(applied, g, 0.01f) << g;
    }
    float applied = 0;
    // A gamma out of range is pulled to the nearest end, and the caller learns the value really
    // used: 0.05 becomes 0.1 at position 0, and 12 ends at -1000, the position of 9.99.
    EXPECT_EQ(FOLEdtrGammaPosition(0.05f, &applied), 0);
    EXPECT_FLOAT_EQ(applied, 0.1f);
    EXPECT_EQ(FOLEdtrGammaPosition(12.0f, &applied), -1000);
}

TEST(ColorBalanceEngine, WeightsAndMappings)
{
    FOLMac_Edtr_ColorBalance balance;
    EXPECT_NEAR(balance.highlights_add[0], 0.133824, 1e-6);
    EXPECT_NEAR(balance.highlights_add[255], 1.016176, 1e-6);
    EXPECT_NEAR(balance.midtones_add[127], 0.667, 1e-6);
    EXPECT_NEAR(balance.shadows_add[254], 1.0, 1e-6);
    EXPECT_NEAR(balance.shadows_sub[254], 0.186111, 1e-6);
    // No table has been built yet: a new balance already starts as the identity.
    EXPECT_EQ(balance.r_lookup, FOLEdtrIdentityTable());

    // Each row sets one tonal range for red and lists input and output pairs. An output need not
    // rise with its input: in the last row 192 gives 171 but 255 gives 148.
    const struct {
        int range, amount;
        std::vector<std::pair<int, int>> map;
    } cases[] = {
        {1, 100, {{0, 1}, {64, 114}, {127, 193}, {128, 194}, {192, 241}, {255, 255}}},
        {1, -100, {{0, 0}, {64, 13}, {127, 60}, {255, 255}}},
        {0, 100, {{0, 5}, {64, 71}, {127, 138}, {192, 212}, {255, 255}}},
        {0, -100, {{0, 0}, {127, 30}, {255, 241}}},
        {2, 100, {{0, 13}, {64, 151}, {127, 223}, {192, 255}}},
        {2, -100, {{64, 56}, {127, 115}, {192, 171}, {255, 148}}},
    };
    for (const auto& c : cases) {
        // A fresh balance for each row, so that amounts from earlier rows do not add up.
        // CreateRGBLUT has to run after crsval changes for the tables to follow.
        FOLMac_Edtr_ColorBalance b;
        b.crsval[c.range] = c.amount;
        b.CreateRGBLUT();
        for (auto [in, out] : c.map)
            EXPECT_EQ(b.r_lookup[in], out) << c.range << " " << c.amount << " at " << in;
        // The first three crsval entries act on red alone, so green must stay untouched.
        EXPECT_EQ(b.g_lookup, FOLEdtrIdentityTable());
    }
}

TEST(CurveEngine, UntouchedCurveIsTheIdentityAndEveryEntryIsFilled)
{
    BSPCurveModel curve;
    EXPECT_TRUE(curve.isIdentity());
    EXPECT_EQ(curve.samples().size(), 26u);

    // Start dragged to input 50, output 55: everything below takes 55.
    curve.moveStart(QPointF(50, 200));
    const FOLEdtrTable moved = curve.table();
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(moved[i], 55) << i;
    EXPECT_EQ(moved[255], 255);

    // A steep S curve: monotone control points give a monotone table with no hole.
    BSPCurveModel s;
    // The first argument is the index of the interior point to insert after, -1 standing for the
    // start point. Outputs here are 25 at input 100 and 235 at input 110.
    s.insertPoint(-1, QPointF(100, 230));
    s.insertPoint(0, QPointF(110, 20));
    const FOLEdtrTable steep = s.table();
    // An entry left at 0 among high outputs would drop by far more than the 2 allowed and fail
    // here.
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(steep[i] + 2, steep[i - 1]) << i; // spline overshoot stays small
    EXPECT_LT(steep[90], 60);
    EXPECT_GT(steep[120], 200);
}

TEST(CurveEngine, PointsStayBetweenTheirNeighboursAndTheListIsBounded)
{
    BSPCurveModel curve;
    ASSERT_TRUE(curve.insertPoint(-1, QPointF(60, 180)));
    ASSERT_TRUE(curve.insertPoint(0, QPointF(120, 100)));
    ASSERT_TRUE(curve.insertPoint(1, QPointF(200, 40)));
    // Input 250 lies beyond the neighbour at 200, so the point is held short of it. Keeping the
    // inputs in strict order gives each input a single output.
    curve.movePoint(1, QPointF(250, 10)); // dragged past its right neighbour
    EXPECT_LT(curve.interior()[1].x(), curve.interior()[2].x());
    curve.movePoint(1, QPointF(-5, 300));
    EXPECT_GT(curve.interior()[1].x(), curve.interior()[0].x());
    EXPECT_EQ(curve.interior()[1].y(), 255);
    curve.moveStart(QPointF(100, 255));
    EXPECT_EQ(curve.startPoint().x(), 57); // 3 left of the first interior point

    BSPCurveModel full;
    // Fills the list with points at inputs 10, 25 and so on up to 220. The 14 left after one
    // removal also show that the refused insert added nothing.
    for (int i = 0; i < BSPCurveModel::kMaxInteriorPoints; ++i)
        ASSERT_TRUE(full.insertPoint(i - 1, QPointF(10 + 15 * i, 245 - 15 * i)));
    EXPECT_FALSE(full.insertPoint(3, QPointF(70, 100)));
    full.removePoint(0);
    EXPECT_EQ(full.interior().size(), 14u);
}

// Keeps alerts instead of showing them, so a test can count them and read their text.
class RecordingSink : public FOLErrorSink {
public:
    std::vector<FOLAlert> alerts;
    void showAlert(const FOLAlert& alert) override { alerts.push_back(alert); }
};

// A 24-bit BMP of the given size; with `sparse` the pixel rows are a hole in the file (all
// zero, no disk space), else they are left out.
void writeBmpHeader(const std::string& path, int32_t width, int32_t height, bool sparse = false)
{
    // The 14-byte file header and the 40-byte picture header. Fields not set below stay zero,
    // which for the compression field means uncompressed.
    uint8_t h[54] = {'B', 'M'};
    // BMP fields are little-endian; writing byte by byte gives the same file whatever the
    // machine's byte order.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    h[26] = 1;
    h[28] = 24;
    // The temporary stream is closed at the end of this statement, so the header is on disk before
    // the file is resized.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
    // Rows are padded to a multiple of four bytes: a width of 8001 needs 24003 bytes and takes
    // 24004. The product is formed in 64 bits.
    if (sparse)
        std::filesystem::resize_file(path, 54 + uint64_t((width * 3 + 3) & ~3) * uint64_t(height));
}

TEST(EditorBitmap, SizeLimitAndFormatIds)
{
    // The rows fit a limit on area, not on either side: 8000 × 5335 passes, one more column or row
    // does not, and 9000 × 100 does. The last row guards the arithmetic, since its product cut to
    // 32 bits would be 1 and look tiny.
    const struct {
        uint64_t w, h;
        bool over;
    } limits[] = {{8000, 5335, false}, {8001, 5335, true}, {8000, 5336, true}, {5335, 8000, false},
                  {9000, 100, false}, {70000, 70000, true}, {4294967295ull, 4294967295ull, true}};
    for (const auto& l : limits)
        EXPECT_EQ(FOLMac_Edtr_Bitmap::overSizeLimit(l.w, l.h), l.over) << l.w << "x" << l.h;

    // With false the text is a path and its extension counts, whatever its case; with true it is a
    // type name, with or without "image/". An unknown or absent type gives 0.
    EXPECT_EQ(FOLMac_Edtr_Bitmap::getImageFormat("/a/B.TLB", false), 7u);
    EXPECT_EQ(FOLMac_Edtr_Bitmap::getImageFormat("/a/b.qvz", false), 0u);
    EXPECT_EQ(FOLMac_Edtr_Bitmap::getImageFormat("/a/b", false), 0u);
    EXPECT_EQ(FOLMac_Edtr_Bitmap::getImageFormat("image/targa", true), 6u);
    EXPECT_EQ(FOLMac_Edtr_Bitmap::getImageFormat("jpeg", true), 3u);

    auto sink = std::make_shared<RecordingSink>();
    FOLSetErrorSink(sink);
    QTemporaryDir dir;
    const std::string big = (dir.path() + "/big.bmp").toStdString();
    writeBmpHeader(big, 8001, 5335, true);
    EXPECT_EQ(FOLMac_Edtr_Bitmap::fromFile(big), nullptr);
    ASSERT_EQ(sink->alerts.size(), 1u);
    EXPECT_EQ(sink->alerts[0].informativeText, "IMG_MAX_LIMIT_ERR");
    const std::string fits = (dir.path() + "/fits.bmp").toStdString();
    writeBmpHeader(fits, 8000, 5335);
    // Starts as true so that the check below passes only if the call itself writes false.
    bool refused = true;
    EXPECT_EQ(FOLMac_Edtr_Bitmap::fromFile(fits, &refused), nullptr); // no pixels, but not refused for its size
    EXPECT_FALSE(refused);
    EXPECT_EQ(sink->alerts.size(), 1u);
    EXPECT_EQ(FOLMac_Edtr_Bitmap::fromFile(big, &refused), nullptr);
    EXPECT_TRUE(refused); // the caller adds no second message
    sink->alerts.clear();

    // A 45-megapixel camera JPEG has no limit.
    const QString camera = dir.path() + "/camera.jpg";
    {
        // At 45,441,024 pixels this is larger than the 42,680,000 of the biggest BMP accepted
        // above. The enclosing block frees the picture's roughly 136 MB before the file is loaded.
        QImage photo(8256, 5504, QImage::Format_RGB888);
        photo.fill(QColor(120, 80, 40));
        ASSERT_TRUE(photo.save(camera, "JPEG", 50));
    }
    auto loaded = FOLMac_Edtr_Bitmap::fromFile(camera.toStdString(), &refused);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(refused);
    EXPECT_EQ(loaded->pixelsWide(), 8256);
    EXPECT_EQ(loaded->pixelsHigh(), 5504);
    EXPECT_TRUE(sink->alerts.empty());
    FOLSetErrorSink(nullptr);
}


// The copy for the screen, made from the rows while they are decoded and in a pass over
// the decoded photo, is each block's plain average, upright, for a damaged file too (its
// missing part decoded as the decoder fills it); none is made while decoding a picture
// already small enough, or one whose decoder gives no colour rows.
TEST(ScreenCopy, EachBlockAveragedWhetherMadeWhileDecodingOrAfter)
{
    QTemporaryDir dir;
    // Odd sides leave incomplete blocks out; a red quarter marks the top left.
    QImage picture(1203, 805, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor((x * 7 + y) % 256, (x ^ y) % 256, (x * y / 50) % 256));
    QPainter(&picture).fillRect(0, 0, 300, 200, QColor(220, 40, 30));
    const QString jpeg = dir.path() + "/photo.jpg", png = dir.path() + "/photo.png", grey = dir.path() + "/grey.jpg",
                  cut = dir.path() + "/cut.jpg";
    ASSERT_TRUE(picture.save(jpeg, "JPEG", 92));
    ASSERT_TRUE(picture.save(png));
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_Grayscale8).save(grey, "JPEG"));
    {
        // Both files close at the end of this block, so the first half of the JPEG is fully
        // written before it is decoded.
        QFile whole(jpeg), part(cut);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly));
        part.write(whole.readAll().left(int(whole.size() / 2)));
    }

    // The factors agree with the whole part of the larger side ratio: 1203 / 200 is just over 6
    // and 805 / 150 about 5.4, giving 6; 1203 / 600 gives 2.
    const struct {
        QString path;
        QSize box;
        int factor;  // 0: no copy while decoding
    } cases[] = {{jpeg, {200, 150}, 6}, {jpeg, {600, 805}, 2}, {jpeg, {1203, 805}, 0},
                 {png, {200, 150}, 0},  {grey, {200, 150}, 0}, {cut, {200, 150}, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " in " + std::to_string(c.box.width()));
        FOLEdtrReducingRows rows(c.box);
        auto bitmap = FOLMac_Edtr_Bitmap::fromFile(c.path.toStdString(), nullptr, &rows);
        ASSERT_NE(bitmap, nullptr);
        // Starts at -1 so that a factor of 0 must have been written by take.
        int factor = -1;
        const QImage whileDecoding = rows.take(&factor);
        EXPECT_EQ(factor, c.factor);
        if (c.factor == 0) {
            EXPECT_TRUE(whileDecoding.isNull());
            continue;
        }
        const QImage after = FOLEdtrReducedPicture(FOLImageViewOfBitmap(*bitmap), c.factor, true);
        // Whole blocks only: factor 6 gives 200 × 134 and leaves out 3 columns and 1 row.
        ASSERT_EQ(whileDecoding.size(), QSize(1203 / c.factor, 805 / c.factor));
        ASSERT_EQ(after.size(), whileDecoding.size());
        const int f = c.factor, stride = bitmap->bytesPerRow(), h = bitmap->pixelsHigh();
        for (int y = 0; y < whileDecoding.height(); ++y)
            for (int x = 0; x < whileDecoding.width(); ++x) {
                int sum[3] = {};
                for (int j = 0; j < f; ++j)
                    for (int i = 0; i < f; ++i)
                        for (int ch = 0; ch < 3; ++ch)  // the bitmap's rows run from the bottom
                            sum[ch] += bitmap->bitmapData()[(h - 1 - (y * f + j)) * stride + (x * f + i) * 3 + ch];
                // Integer division drops the remainder, and both copies must do the same: a sum of
                // 215 over 36 pixels is 5, where rounding would give 6.
                const QRgb plain = qRgb(sum[0] / (f * f), sum[1] / (f * f), sum[2] / (f * f));
                ASSERT_EQ(whileDecoding.pixel(x, y), plain) << x << "," << y;
                ASSERT_EQ(after.pixel(x, y), plain) << x << "," << y;
            }
        // At either factor this block lies inside the red corner, so a copy made upside down fails
        // here. The margin of 6 allows for JPEG loss.
        EXPECT_NEAR(qRed(whileDecoding.pixel(2, 2)), 220, 6);
    }
}

} // namespace
