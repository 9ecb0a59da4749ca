#include "CRotateTracker.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace {

// The object: 100 x 60 with its centre at (100, 80); a quarter turn about the centre.
const FOLRect kObject = FOLMakeRect(50, 50, 100, 60);

CRotateTracker quarterTurn()
{
    CRotateTracker tracker;
    tracker.SetPosition(kObject, kObject, 0);
    tracker.OnLButtonDown(0, FOLPoint{150, 80});
    tracker.OnMouseMove(0, FOLPoint{100, 130});
    tracker.SetAllvalue();
    return tracker;
}

// The tracker drawn at a zoom over a grey page, in screen pixels.
QImage render(const CRotateTracker& tracker, float zoom)
{
    QImage image(int(200 * zoom), int(160 * zoom), QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    tracker.Draw(painter, zoom);
    return image;
}

// The darkest pixel's lightness in a box of the image (screen pixels).
int darkest(const QImage& image, int x0, int y0, int x1, int y1)
{
    int least = 255;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            least = std::min(least, qGray(image.pixel(x, y)));
    return least;
}

// The bounding box of the white pixels (the angle's fill).
QRect whiteBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 230)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Across a vertical edge at x (screen), on row y: how many pixels are darker than the page.
int edgeWidth(const QImage& image, int x, int y)
{
    int n = 0;
    for (int dx = -4; dx <= 4; ++dx)
        n += qGray(image.pixel(x + dx, y)) < 100 ? 1 : 0;
    return n;
}

} // namespace

TEST(RotateTracker, PositionsPressesAndReadsTheAngle)
{
    CRotateTracker tracker;
    tracker.SetPosition(FOLMakeRect(0, 0, 100, 50), FOLMakeRect(999, 999, 80, 40), 15);
    EXPECT_EQ(tracker.center(), (FOLPoint{50, 25}));
    EXPECT_EQ(tracker.baseRect(), FOLMakeRect(10, 5, 80, 40));
    EXPECT_EQ(tracker.initialAngle(), 15);
    tracker.OnLButtonDown(0, FOLPoint{50, 75});
    EXPECT_EQ(tracker.startAngle(), 90);
    tracker.OnLButtonUp(0, FOLPoint{50, 75});
    EXPECT_EQ(tracker.angle(), 15);
    EXPECT_FALSE(tracker.isTracking());
    tracker.SetAngle(200);
    EXPECT_EQ(tracker.angle(), -145);

    const CRotateTracker turned = quarterTurn();
    EXPECT_EQ(turned.angle(), 90);
    EXPECT_TRUE(turned.isTracking());
    const FOLPoint corners[4] = {{130, 30}, {130, 130}, {70, 130}, {70, 30}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(turned.rotatedCorners()[size_t(i)].x, corners[i].x, 1e-3) << i;
        EXPECT_NEAR(turned.rotatedCorners()[size_t(i)].y, corners[i].y, 1e-3) << i;
    }
    const FOLRect bound = turned.GetBoundRect();  // minimum x, minimum y, maximum x, maximum y
    EXPECT_NEAR(bound.origin.x, 70, 1e-3);
    EXPECT_NEAR(bound.origin.y, 30, 1e-3);
    EXPECT_NEAR(bound.size.width, 130, 1e-3);
    EXPECT_NEAR(bound.size.height, 130, 1e-3);
}

TEST(RotateTracker, DrawsOnlyWhileTracking)
{
    int argc = 0;
    QGuiApplication app(argc, nullptr);
    CRotateTracker tracker;
    tracker.SetPosition(kObject, kObject, 0);
    tracker.OnLButtonDown(0, FOLPoint{150, 80});
    tracker.SetAllvalue();
    const QImage before = render(tracker, 1);
    EXPECT_EQ(whiteBox(before), QRect());
    EXPECT_EQ(darkest(before, 0, 0, 199, 159), 128);
    tracker.OnMouseMove(0, FOLPoint{100, 130});
    tracker.OnLButtonUp(0, FOLPoint{100, 130});
    tracker.SetAllvalue();
    EXPECT_EQ(darkest(render(tracker, 1), 0, 0, 199, 159), 128);
}

TEST(RotateTracker, TheTurnedOutlineAndItsAngleKeepTheirScreenSize)
{
    int argc = 0;
    QGuiApplication app(argc, nullptr);
    const CRotateTracker tracker = quarterTurn();
    const QImage one = render(tracker, 1);
    const QImage two = render(tracker, 2);

    // The outline runs round the turned rectangle x 70..130, y 30..130, dashed: each
    // stretch of 9 screen pixels along an edge holds a dash.
    for (const auto& [image, z] : {std::pair{&one, 1}, std::pair{&two, 2}}) {
        SCOPED_TRACE(z);
        for (int y = 40 * z; y < 120 * z; y += 9)
            EXPECT_LT(darkest(*image, 70 * z - 1, y, 70 * z + 1, y + 8), 100) << "left edge " << y;
        for (int x = 75 * z; x < 125 * z; x += 9)
            EXPECT_LT(darkest(*image, x, 30 * z - 1, x + 8, 30 * z + 1), 100) << "top edge " << x;
        // Inside and outside the outline away from the number the page shows.
        EXPECT_EQ(darkest(*image, 75 * z, 40 * z, 95 * z, 70 * z), 128);
        EXPECT_EQ(darkest(*image, 0, 0, 60 * z, 25 * z), 128);
        EXPECT_EQ(darkest(*image, 140 * z, 0, 199 * z, 159 * z), 128);
    }
    // One screen pixel wide at both zooms (two at most where antialiasing splits it).
    const int row = 35;
    EXPECT_LE(edgeWidth(one, 70, row), 2);
    EXPECT_LE(edgeWidth(two, 140, 2 * row + 1), 2);

    // The number: white glyphs with a black edge, from the centre to the lower right,
    // upright (the 9 is taller on its left top than at its bottom left), at the same
    // screen size at both zooms.
    const QRect boxOne = whiteBox(one);
    const QRect boxTwo = whiteBox(two);
    ASSERT_FALSE(boxOne.isEmpty());
    EXPECT_GE(boxOne.left(), 100);
    EXPECT_GE(boxOne.top(), 80);
    EXPECT_LE(boxOne.bottom(), 110);
    EXPECT_NEAR(boxOne.height(), 17, 3);
    EXPECT_NEAR(boxTwo.width(), boxOne.width(), 2);
    EXPECT_NEAR(boxTwo.height(), boxOne.height(), 2);
    EXPECT_NEAR(boxTwo.left(), 200, 2);
    EXPECT_LT(darkest(one, boxOne.left() - 1, boxOne.top() - 1, boxOne.right() + 1, boxOne.bottom() + 1), 60);

    // Against the picture that was looked at, pixel by pixel with a small tolerance.
    const QString golden = QStringLiteral(FOL_TEST_SOURCE_DIR "/golden/rotate_tracker_90.png");
    if (std::getenv("FOL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(one.save(golden));
        ASSERT_TRUE(two.save(QStringLiteral(FOL_TEST_SOURCE_DIR "/golden/rotate_tracker_90_zoom2.png")));
    }
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), one.size());
    int differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (std::abs(qGray(one.pixel(x, y)) - qGray(expected.pixel(x, y))) > 48)
                ++differing;
    EXPECT_LT(differing, 20);
}
