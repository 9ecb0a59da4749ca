/*
 * Checks the conversions between QImage, whose first row is the top one, and the bitmap object,
 * whose first row is the bottom one. Small pictures with known bytes pin down row order, channel
 * order, straight alpha, padding and resolution. Larger ones are compared with what Qt's own
 * conversion, allocation and fill give for the same input, so Qt is the yardstick there and no
 * expected bytes are kept.
 */
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// 5 × 3, every pixel different, so any flip, mirror or skew shows.
QImage asymmetricPicture(QImage::Format format)
{
    QImage image(5, 3, format);
    // The largest x and y (4 and 2) give red 200, green 200, blue 100 and alpha 95, so no channel
    // leaves 0 to 255. As RGB888 a row is 15 bytes, which Qt pads to 16, so padding is covered as
    // well.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 50, y * 100, 200 - x * 10 - y * 30, 255 - x * 20 - y * 40));
    return image;
}

TEST(QImageBridge, BitmapKeepsBottomRowFirstAndComesBackUnchanged)
{
    const QImage picture = asymmetricPicture(QImage::Format_RGB888);
    auto bitmap = FOLBitmapFromImage(picture);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getBitsPerPixel(), 24);
    EXPECT_FALSE(bitmap->hasAlpha());
    // The bitmap's first row is the picture's bottom row, bytes R, G, B.
    const uint8_t* first = bitmap->bitmapData();
    // Row 2 is the lowest of the three; this pixel is 0, 200, 140. A bitmap stored top row first
    // would begin with 0, 0, 200 instead.
    const QColor bottomLeft = picture.pixelColor(0, 2);
    EXPECT_EQ(first[0], bottomLeft.red());
    EXPECT_EQ(first[1], bottomLeft.green());
    EXPECT_EQ(first[2], bottomLeft.blue());

    EXPECT_EQ(FOLImageFromBitmap(*bitmap), picture);
}

TEST(QImageBridge, AlphaIsStraightNotPremultiplied)
{
    QImage picture(2, 1, QImage::Format_RGBA8888);
    picture.setPixelColor(0, 0, QColor(10, 20, 30, 40));
    // With alpha 0 a premultiplied store would hold 0, 0, 0 here, so finding 200, 100, 50 in the
    // bitmap proves the colours were not scaled.
    picture.setPixelColor(1, 0, QColor(200, 100, 50, 0));
    auto bitmap = FOLBitmapFromImage(picture);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getBitsPerPixel(), 32);
    const uint8_t expected[] = {10, 20, 30, 40, 200, 100, 50, 0};
    EXPECT_EQ(std::memcmp(bitmap->bitmapData(), expected, sizeof(expected)), 0);

    const QImage back = FOLImageFromBitmap(*bitmap);
    EXPECT_EQ(back.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(back.pixelColor(0, 0), QColor(10, 20, 30, 40));
}

TEST(QImageBridge, PremultipliedInputIsStraightenedAndOpaqueInputGives24Bits)
{
    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied storage keeps about 200 × 128 / 255 = 100 for red, and scaling back gives
    // about 199. That rounding loss is why the colours below are compared within 2 while alpha
    // must be exact.
    premultiplied.fill(QColor(200, 100, 0, 128));
    auto bitmap = FOLBitmapFromImage(premultiplied);
    ASSERT_TRUE(bitmap);
    const uint8_t* p = bitmap->bitmapData();
    EXPECT_NEAR(p[0], 200, 2);
    EXPECT_NEAR(p[1], 100, 2);
    EXPECT_EQ(p[3], 128);

    auto opaque = FOLBitmapFromImage(asymmetricPicture(QImage::Format_RGB32));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->samplesPerPixel(), 3);
}

TEST(QImageBridge, PaddedRowsAndGreyMasksConvertWithoutSkew)
{
    // Three pixels take 9 of the 12 bytes in a row. The other 3 are set to 0xEE, so a converter
    // that ignored the row length would carry them into the second row.
    BitmapImageRep padded;
    ASSERT_TRUE(padded.initWithGeometry(nullptr, 3, 2, 8, 3, false, 12, 24));
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 12; ++i)
            padded.bitmapData()[y * 12 + i] = static_cast<uint8_t>(i < 9 ? y * 100 + i : 0xEE);
    const QImage image = FOLImageFromBitmap(padded);
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    // Stored row 1 is the picture's top row.
    EXPECT_EQ(image.pixelColor(2, 0), QColor(106, 107, 108));
    EXPECT_EQ(image.pixelColor(0, 1), QColor(0, 1, 2));

    BitmapImageRep mask;
    ASSERT_TRUE(mask.initWithGeometry(nullptr, 2, 2, 8, 1, false, 2, 8, BitmapImageRep::ColorSpace::CalibratedWhite));
    mask.bitmapData()[0] = 7;  // bottom-left
    mask.bitmapData()[3] = 90; // top-right
    const QImage grey = FOLImageFromBitmap(mask);
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grey.constScanLine(1)[0], 7);
    EXPECT_EQ(grey.constScanLine(0)[1], 90);
}

TEST(QImageBridge, ResolutionTravelsAsDotsPerMetre)
{
    auto bitmap = FOLBitmapFromImage(asymmetricPicture(QImage::Format_RGB888));
    ASSERT_TRUE(bitmap);
    bitmap->setXDpi(300);
    bitmap->setYDpi(72);
    const QImage image = FOLImageFromBitmap(*bitmap);
    // 300 / 0.0254 is 11811.02 and 72 / 0.0254 is 2834.65, so the second value shows rounding, not
    // truncation. The way back needs rounding too: 11811 × 0.0254 is 299.9994, which must come out
    // as 300.
    EXPECT_EQ(image.dotsPerMeterX(), 11811);
    EXPECT_EQ(image.dotsPerMeterY(), 2835);
    auto back = FOLBitmapFromImage(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getXDpi(), 300);
    EXPECT_EQ(back->getYDpi(), 72);
}

// The bitmap's rows, top row first, as tightly packed bytes.
std::vector<uint8_t> rowsTopFirst(const FOLMacCMBitmap& bitmap)
{
    const int h = bitmap.pixelsHigh();
    // Counts pixel bytes only. The copy steps through the bitmap by bytesPerRow, so padding never
    // reaches the comparison.
    const size_t row = size_t(bitmap.pixelsWide()) * bitmap.samplesPerPixel();
    std::vector<uint8_t> bytes(row * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(bytes.data() + row * y, bitmap.bitmapData() + size_t(h - 1 - y) * bitmap.bytesPerRow(), row);
    return bytes;
}

std::vector<uint8_t> rowsOf(const QImage& image)
{
    // Works only for formats of whole bytes per pixel, such as RGB888 (3) and RGBA8888 (4).
    const size_t row = size_t(image.width()) * (image.depth() / 8);
    std::vector<uint8_t> bytes(row * image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bytes.data() + row * y, image.constScanLine(y), row);
    return bytes;
}

// Every alpha with every colour value a premultiplied pixel can hold, in rows of odd
// widths (the vector groups and their tails), over many bands: the bytes must be Qt's.
TEST(QImageBridge, ConversionsGiveQtsBytes)
{
    for (int width : {257, 1031}) {
        QImage premultiplied(width, 300, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < premultiplied.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(premultiplied.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // Opaque runs with some translucent pixels among them, as a page has.
                const int a = (x / 7 + y) % 5 == 0 ? (x * 13 + y) % 256 : 255;
                // No colour of a premultiplied pixel may exceed its alpha, hence the remainders by
                // a + 1. At x = 1, y = 0 alpha is 13 and c is 31 % 14 = 3, which gives red 3,
                // green 10 and blue 9.
                const int c = a == 0 ? 0 : (x * 31 + y * 7) % (a + 1);
                row[x] = qRgba(c, a - c, (c * 3) % (a + 1), a);
            }
        }
        SCOPED_TRACE(width);
        auto opaque = FOLBitmapFromImage(premultiplied, true);
        ASSERT_TRUE(opaque);
        EXPECT_EQ(opaque->getBitsPerPixel(), 24);
        EXPECT_EQ(rowsTopFirst(*opaque), rowsOf(premultiplied.convertToFormat(QImage::Format_RGB888)));
        auto straight = FOLBitmapFromImage(premultiplied);
        ASSERT_TRUE(straight);
        EXPECT_EQ(rowsTopFirst(*straight), rowsOf(premultiplied.convertToFormat(QImage::Format_RGBA8888)));
        const QImage rgb32 = premultiplied.convertToFormat(QImage::Format_RGB32);
        auto fromRgb32 = FOLBitmapFromImage(rgb32);
        ASSERT_TRUE(fromRgb32);
        EXPECT_EQ(rowsTopFirst(*fromRgb32), rowsOf(rgb32.convertToFormat(QImage::Format_RGB888)));
    }
}

TEST(QImageBridge, NewImageIsLaidOutAsQtsOwn)
{
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32_Premultiplied,
                                  QImage::Format_Grayscale8}) {
        const QImage ours = FOLNewImage(1001, 3, format);
        const QImage qts(1001, 3, format);
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours.format(), format);
        // Width 1001 makes the padding count: RGB888 needs 3003 bytes and gets 3004, greyscale
        // needs 1001 and gets 1004.
        EXPECT_EQ(ours.bytesPerLine(), qts.bytesPerLine());
    }
    // A large picture (pixel memory with huge pages) can be painted on and copied.
    QImage large = FOLNewImage(2000, 1000, QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(large.isNull());
    large.fill(Qt::red);
    const QImage copy = large;
    // QImage copies share their pixels until one is written to. This write makes large take its
    // own memory, so the copy must stay red and the rest of large must survive the move.
    large.setPixelColor(0, 0, Qt::blue);
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(large.pixelColor(1999, 999), QColor(Qt::red));
    EXPECT_TRUE(FOLNewImage(0, 5, QImage::Format_RGB888).isNull());
    EXPECT_TRUE(FOLNewImage(5, 5, QImage::Format_Invalid).isNull());
}

// Large pictures are filled band by band: every row, and the value Qt's own fill gives.
TEST(QImageBridge, FillGivesQtsPixelsOnEveryRow)
{
    const QColor colours[] = {QColor(Qt::transparent), QColor(12, 200, 99), QColor(200, 100, 50, 128)};
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                  QImage::Format_RGBA8888_Premultiplied, QImage::Format_RGB888})
        for (QSize size : {QSize(7, 3), QSize(1201, 700)})
            for (const QColor& colour : colours) {
                QImage ours = FOLNewImage(size.width(), size.height(), format);
                ASSERT_FALSE(ours.isNull());
                // Blue is none of the tested colours, so a row or band that the fill leaves out
                // shows up in the comparison.
                ours.fill(Qt::blue);
                FOLFillImage(ours, colour);
                QImage qts(size, format);
                qts.fill(colour);
                EXPECT_EQ(ours, qts) << format << " " << size.width() << " " << colour.name(QColor::HexArgb).toStdString();
            }
}

TEST(QImageBridge, EmptyInputsGiveEmptyResults)
{
    EXPECT_FALSE(FOLBitmapFromImage(QImage()));
    EXPECT_TRUE(FOLImageFromBitmap(BitmapImageRep()).isNull());
}

} // namespace
