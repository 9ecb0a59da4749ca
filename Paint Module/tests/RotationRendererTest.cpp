// The rotation renderer: the position it gives the turned object, the size of the turned
// bitmap, the stretch to the base rectangle's proportions, and a marked picture that must
// land under the outline the page view turns the same way.
#include "CRotationData.h"
#include "CRotationEffectRenderer.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

namespace {

CRotationData turnBy(int angle)
{
    CRotationData record;
    record.setProperty(PROP_ROTATION_ANGLE, angle);
    return record;
}

// w × h, grey, with a red quarter at the picture's top-left (as the page view shows it)
// and a blue bar along its right edge: a turn or a mirror moves them.
FOLBitmapPtr markedBitmap(int w, int h, bool alpha = false)
{
    QImage image(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    image.fill(QColor(128, 128, 128));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x < w / 2 && y < h / 2)
                image.setPixelColor(x, y, Qt::red);
            else if (x >= w - w / 8)
                image.setPixelColor(x, y, Qt::blue);
        }
    return FOLBitmapPtr(FOLBitmapFromImage(image));
}

// The picture applyRotation makes; null when it made none.
QImage turnedPicture(int angle, const FOLBitmapPtr& bitmap, const FOLRect& base)
{
    FOLRect position{};
    const FOLBitmapPtr result = CRotationEffectRenderer().applyRotation(turnBy(angle), bitmap, position, base);
    return result ? FOLImageFromBitmap(*result) : QImage();
}

void expectRectNear(const FOLRect& actual, const FOLRect& expected, float tolerance = 0.01f)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

} // namespace

TEST(RotationRenderer, PositionAndBitmapSizeOfTheTurnedObject)
{
    struct Case {
        const char* name;
        int angle;
        FOLRect base;
        int bitmapW, bitmapH;
        FOLRect position;
        int resultW, resultH;
    };
    const float d45 = 100 * std::sqrt(2.0f);
    const Case cases[] = {
        // 200 × 100 centred at (300, 300).
        {"quarter turn", 90, FOLMakeRect(200, 250, 200, 100), 600, 300, FOLMakeRect(250, 200, 100, 200), 300, 600},
        {"45 on a square", 45, FOLMakeRect(0, 0, 100, 100), 100, 100,
         FOLMakeRect(50 - d45 / 2, 50 - d45 / 2, d45, d45), 142, 142},
        {"-30 clockwise", -30, FOLMakeRect(0, 0, 200, 100), 200, 100,
         FOLMakeRect(100 - 111.603f, 50 - 93.301f, 223.205f, 186.603f), 224, 187},
        {"+30", 30, FOLMakeRect(0, 0, 200, 100), 200, 100, FOLMakeRect(100 - 111.603f, 50 - 93.301f, 223.205f, 186.603f),
         224, 187},
        // A bitmap of the wrong proportions is stretched to the base's before it turns.
        {"aspect, tall stretch", 360, FOLMakeRect(10, 10, 100, 100), 300, 100, FOLMakeRect(10, 10, 100, 100), 300, 300},
        {"aspect, wide stretch", 90, FOLMakeRect(0, 0, 200, 100), 100, 100, FOLMakeRect(50, -50, 100, 200), 100, 200},
        {"full turn keeps the size", 360, FOLMakeRect(-20, 5, 60, 40), 90, 60, FOLMakeRect(-20, 5, 60, 40), 90, 60},
    };
    const CRotationEffectRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FOLRect position = FOLMakeRect(1, 2, 3, 4);
        const FOLBitmapPtr result =
            renderer.applyRotation(turnBy(c.angle), markedBitmap(c.bitmapW, c.bitmapH), position, c.base);
        ASSERT_TRUE(result);
        expectRectNear(position, c.position);
        EXPECT_EQ(result->pixelsWide(), c.resultW);
        EXPECT_EQ(result->pixelsHigh(), c.resultH);
        EXPECT_EQ(result->getBitsPerPixel(), 32);
        EXPECT_FALSE(result->isPremultiplied());
    }
}

TEST(RotationRenderer, TheStretchKeepsThePictureInItsPlaces)
{
    // 300 × 100 on a square base: three times as high, not cut or moved.
    const QImage image = turnedPicture(360, markedBitmap(300, 100), FOLMakeRect(0, 0, 100, 100));
    ASSERT_EQ(image.size(), QSize(300, 300));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(20, 140), QColor(Qt::red));  // the red half reaches down to y 150
    EXPECT_EQ(image.pixelColor(20, 160), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(295, 290), QColor(Qt::blue));
}

TEST(RotationRenderer, ThePictureTurnsWithTheOutlineAndStaysUnmirrored)
{
    // The pipeline turns outlines about the base rectangle's centre by the angle, in the
    // page view's coordinates. The marked picture's corners must land under them.
    const FOLRect base = FOLMakeRect(40, 60, 160, 80);
    for (int angle : {30, 90, -60, 135, 200}) {
        SCOPED_TRACE(angle);
        FOLRect position{};
        const FOLBitmapPtr result =
            CRotationEffectRenderer().applyRotation(turnBy(angle), markedBitmap(160, 80), position, base);
        ASSERT_TRUE(result);
        const QImage image = FOLImageFromBitmap(*result);
        const QPointF centre(base.origin.x + 80, base.origin.y + 40);
        const QTransform outline = QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(angle) *
                                   QTransform::fromTranslate(centre.x(), centre.y());
        auto colourAt = [&](float bx, float by) {
            const QPointF page = outline.map(QPointF(base.origin.x + bx, base.origin.y + by));
            const int x = static_cast<int>((page.x() - position.origin.x) * image.width() / position.size.width);
            const int y = static_cast<int>((page.y() - position.origin.y) * image.height() / position.size.height);
            return image.pixelColor(x, y);
        };
        EXPECT_EQ(colourAt(20, 10), QColor(Qt::red)) << "top-left quarter";
        EXPECT_EQ(colourAt(155, 40), QColor(Qt::blue)) << "right edge";
        EXPECT_EQ(colourAt(100, 60), QColor(128, 128, 128)) << "lower middle";
        EXPECT_EQ(colourAt(20, 70), QColor(128, 128, 128)) << "bottom-left: no mirror";
    }
}

TEST(RotationRenderer, CornersOutsideThePictureAreTransparentAndOpaqueColoursStayExact)
{
    const QImage image = turnedPicture(45, markedBitmap(100, 100), FOLMakeRect(0, 0, 100, 100));
    ASSERT_EQ(image.size(), QSize(142, 142));
    for (QPoint corner : {QPoint(0, 0), QPoint(141, 0), QPoint(0, 141), QPoint(141, 141)})
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << ", " << corner.y();
    EXPECT_EQ(image.pixelColor(71, 71).alpha(), 255);

    // A quarter turn moves whole pixels: every colour arrives unchanged.
    const FOLBitmapPtr source = markedBitmap(8, 4);
    const QImage in = FOLImageFromBitmap(*source), out = turnedPicture(90, source, FOLMakeRect(0, 0, 8, 4));
    ASSERT_EQ(out.size(), QSize(4, 8));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(out.pixelColor(3 - y, x), in.pixelColor(x, y)) << x << ", " << y;
}

TEST(RotationRenderer, TextTurnsPremultipliedIntoItsTruncatedExtent)
{
    // 100 × 20 half-transparent text, premultiplied as the pipeline hands it over.
    QImage text(100, 20, QImage::Format_RGBA8888_Premultiplied);
    text.fill(QColor(0, 0, 0, 0));
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 90; ++x)
            text.setPixelColor(x, y, QColor(200, 0, 0, 128));
    text.reinterpretAsFormat(QImage::Format_RGBA8888);
    FOLBitmapPtr bitmap(FOLBitmapFromImage(text));
    bitmap->setPremultiplied(true);
    const std::array<uint8_t, 4> inside = {100, 0, 0, 128};  // premultiplied red at half alpha

    struct Case {
        int angle, w, h;
    };
    for (const Case c : {Case{30, 96, 67}, Case{45, 84, 84}, Case{90, 20, 100}, Case{-90, 20, 100}}) {
        SCOPED_TRACE(c.angle);
        const FOLRect base = FOLMakeRect(-50, 30, 100, 20);
        FOLRect position{};
        const FOLBitmapPtr result = CRotationEffectRenderer().applyRotationForText(turnBy(c.angle), bitmap, position, base);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pixelsWide(), c.w);
        EXPECT_EQ(result->pixelsHigh(), c.h);
        EXPECT_TRUE(result->isPremultiplied());
        expectRectNear(position, CRotationEffectRenderer::turnedBounds(base, c.angle));
        // The middle of the text keeps its premultiplied colour.
        const uint8_t* middle = result->bitmapData() + (c.h / 2) * result->bytesPerRow() + (c.w / 2) * 4;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(middle[i], inside[i], 2) << i;
    }
}

TEST(RotationRenderer, NoBitmapLeavesThePositionAlone)
{
    const CRotationEffectRenderer renderer;
    FOLRect position = FOLMakeRect(1, 2, 3, 4);
    EXPECT_FALSE(renderer.applyRotation(turnBy(30), nullptr, position, FOLMakeRect(0, 0, 10, 10)));
    EXPECT_FALSE(renderer.applyRotationForText(turnBy(30), nullptr, position, FOLMakeRect(0, 0, 10, 10)));
    EXPECT_FALSE(renderer.applyRotation(turnBy(30), std::make_shared<FOLMacCMBitmap>(), position,
                                        FOLMakeRect(0, 0, 10, 10)));
    EXPECT_EQ(position, FOLMakeRect(1, 2, 3, 4));
    // A base without size keeps the bitmap's own proportions instead of dividing by zero.
    const FOLBitmapPtr flat =
        renderer.applyRotation(turnBy(90), markedBitmap(20, 10), position, FOLMakeRect(5, 5, 0, 0));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->pixelsWide(), 10);
    EXPECT_EQ(flat->pixelsHigh(), 20);
}
