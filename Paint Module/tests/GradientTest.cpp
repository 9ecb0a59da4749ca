/*
 * Checks the gradient class from its stops up to painted pixels: how stops are ordered and edited,
 * the axis and circles worked out for a rectangle, the fills, the bitmap swatch, the archive, and
 * painting from two threads. The fill tests share one path: paint() runs a callback on a
 * transparent canvas, ramp() computes the colour expected at a fraction of the way from red to
 * blue, and near() compares the two within a tolerance. Expected fractions are measured at pixel
 * centres, so the pixel at x stands for x + 0.5. Each test builds its own gradients and images, so
 * they can run in any order.
 */
#include "TEDrawGradient.h"

#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>

#include <QImage>
#include <QPainter>

namespace {

const QColor kFirst(255, 0, 0);  // red at the first stop
const QColor kLast(0, 0, 255);   // blue at the last stop

// Two opaque stops, at positions 0 and 1, which the tests below rely on when they count two stops
// or expect ramp() colours.
TEDrawGradient redToBlue()
{
    return TEDrawGradient::gradientWithBeginningColor(kFirst, kLast);
}

// An element whose red channel names it, so the order of equal positions shows.
_TEGradientElement stop(float position, float tag)
{
    // The tag goes into the red field, which the ordering tests read back through elementAtIndex()
    // or a removal's result. Opaque alpha and zero green and blue are just filler.
    return _TEGradientElement{tag, 0, 0, 1, position};
}

// The canvas starts fully transparent, so an alpha of 0 afterwards means that no visible paint
// reached the pixel; transparentAt() depends on this. The painter is ended before the return so
// that the image is handed back with no painter active on it.
QImage paint(int w, int h, const std::function<void(QPainter&)>& draw)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
}

// The red-to-blue ramp at t, opaque.
QColor ramp(double t)
{
    // Fractions outside 0 to 1 take the end colours, as the shadings do beyond their ends. Inside,
    // each channel is rounded: ramp(0.255) gives red 255 × 0.745 = 190 and blue 255 × 0.255 = 65.
    t = std::clamp(t, 0.0, 1.0);
    return QColor(int(std::lround(255 * (1 - t))), 0, int(std::lround(255 * t)));
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 4)
{
    // Each channel is compared on its own, alpha included, so an unpainted pixel cannot pass for
    // an opaque one. The default tolerance of 4 in 255 lets a sample be off by about 1.5% of the
    // ramp.
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance &&
        std::abs(actual.alpha() - expected.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    // The colours are spelled out because the caller's expression alone would not show how far off
    // the pixel was.
    return ::testing::AssertionFailure() << "got (" << actual.red() << ", " << actual.green() << ", "
                                         << actual.blue() << ", " << actual.alpha() << ") expected ("
                                         << expected.red() << ", " << expected.green() << ", " << expected.blue()
                                         << ", " << expected.alpha() << ")";
}

bool transparentAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).alpha() == 0;
}

} // namespace

// --- stops and the colour function --------------------------------------------------------------

TEST(GradientStops, InsertionKeepsPositionOrderAndEqualPositionsInArrivalOrder)
{
    TEDrawGradient g;
    g.addElement(stop(1, 0.1f));
    g.addElement(stop(0, 0.2f));
    g.addElement(stop(0.5f, 0.3f));
    g.addElement(stop(0.5f, 0.4f));
    // Positions are not confined to 0..1: this one arrives last, yet has to sort ahead of the stop
    // at 0.
    g.addElement(stop(-1, 0.5f));
    const float positions[] = {-1, 0, 0.5f, 0.5f, 1};
    const float tags[] = {0.5f, 0.2f, 0.3f, 0.4f, 0.1f};
    ASSERT_EQ(g.elementCount(), 5u);
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(g.elementAtIndex(i)->position, positions[i]) << i;
        EXPECT_EQ(g.elementAtIndex(i)->red, tags[i]) << i;
    }
    // An index equal to the count yields null here, whereas colorStopAtIndex() throws for the same
    // mistake.
    EXPECT_EQ(g.elementAtIndex(5), nullptr);
    // NaN compares false with every position, so no insertion point could keep the list sorted.
    // The call reports failure and the count stays at 5.
    EXPECT_FALSE(g.addElement(stop(std::nanf(""), 1))) << "a stop without a position has no place";
    EXPECT_EQ(g.elementCount(), 5u);
}

TEST(GradientStops, RemovalsAndTheirMissingResults)
{
    TEDrawGradient g;
    g.addElement(stop(0, 0.1f));
    g.addElement(stop(0.3f, 0.2f));
    g.addElement(stop(0.3f, 0.3f));
    // Removal closes the gap: this leaves tags 0.1 and 0.3, so index 1 on the next line is the
    // second of the two stops that shared position 0.3.
    EXPECT_EQ(g.removeElementAtPosition(0.3f).red, 0.2f) << "the first of equal positions goes";
    EXPECT_EQ(g.removeElementAtIndex(1).red, 0.3f);
    EXPECT_TRUE(std::isnan(g.removeElementAtIndex(7).position));
    // The element removals report a miss through their result, a NaN position with zero alpha,
    // instead of throwing. It must be tested with isnan(), as NaN is unequal even to itself.
    const _TEGradientElement missing = g.removeElementAtPosition(0.9f);
    EXPECT_TRUE(std::isnan(missing.position));
    EXPECT_EQ(missing.alpha, 0);
    EXPECT_EQ(g.elementCount(), 1u);

    // The colour-stop removals throw where the element removals return a marker. A try block is
    // used because the message text is part of what is checked, including the position printed
    // with six decimals.
    try {
        (void)g.removeColorStopAtIndex(4);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "-[TEDrawGradient removeColorStopAtIndex:]: index (4) beyond bounds");
    }
    try {
        (void)g.removeColorStopAtPosition(0.25f);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "-[TEDrawGradient removeColorStopAtPosition:]: no such colorStop at position (0.250000)");
    }
    // One stop is left at this point, so index 1 is the first one past the end.
    EXPECT_THROW((void)g.colorStopAtIndex(1), std::out_of_range);
}

TEST(GradientStops, EditedCopiesStartFromTheReceiversStops)
{
    const TEDrawGradient g = redToBlue();
    const TEDrawGradient added = g.addColorStop(QColor(0, 255, 0), 0.5f);
    EXPECT_EQ(g.elementCount(), 2u) << "the receiver is untouched";
    ASSERT_EQ(added.elementCount(), 3u);
    EXPECT_EQ(added.colorStopAtIndex(1), QColor(0, 255, 0));
    // This removal must leave "added" with its three stops. Had it changed the receiver, the next
    // line would drop red from a red and blue pair and find blue at index 0 instead of green.
    EXPECT_EQ(added.removeColorStopAtPosition(0.5f).elementCount(), 2u);
    EXPECT_EQ(added.removeColorStopAtIndex(0).colorStopAtIndex(0), QColor(0, 255, 0));

    const TEDrawGradient faint = g.gradientWithAlphaComponent(0.25f);
    ASSERT_EQ(faint.elementCount(), 2u);
    EXPECT_FLOAT_EQ(faint.elementAtIndex(0)->alpha, 0.25f);
    EXPECT_FLOAT_EQ(faint.elementAtIndex(1)->alpha, 0.25f);
    // Blue stays at 1.0 beside an alpha of 0.25: the stored colour channels are not scaled by the
    // alpha.
    EXPECT_FLOAT_EQ(faint.elementAtIndex(1)->blue, 1.0f);
    EXPECT_EQ(g.copyWithZone().elementCount(), 2u);
}

TEST(GradientStops, LinearEvaluationTable)
{
    // Fields are given in the order red, green, blue, alpha, position. Red and alpha fall together
    // here, so at 0.25 both are 1 - 0.25 = 0.75.
    TEDrawGradient redFading;
    redFading.addElement(_TEGradientElement{1, 0, 0, 1, 0});
    redFading.addElement(_TEGradientElement{0, 0, 0, 0, 1});
    // Two stops at one position make a hard edge. At 0.25 the colour is half way from red to
    // green, (0.5, 0.5, 0); at 0.75 it is half way from blue to black, (0, 0, 0.5).
    TEDrawGradient stepped;  // a step at 0.5 from green to blue
    stepped.addElement(_TEGradientElement{1, 0, 0, 1, 0});
    stepped.addElement(_TEGradientElement{0, 1, 0, 1, 0.5f});
    stepped.addElement(_TEGradientElement{0, 0, 1, 1, 0.5f});
    stepped.addElement(_TEGradientElement{0, 0, 0, 1, 1});
    // With no stops there is no colour to hold or blend, and the result is zero in all four
    // channels.
    const TEDrawGradient empty;

    // The cases point at the gradients above instead of copying them, so those must stay alive and
    // unchanged until the loop is done.
    struct Case {
        const TEDrawGradient* g;
        float t;
        std::array<float, 4> rgba;
    } cases[] = {
        {&redFading, 0.25f, {0.75f, 0, 0, 0.75f}},
        {&redFading, -3, {1, 0, 0, 1}},      // before the first stop: the first colour
        {&redFading, 7, {0, 0, 0, 0}},       // after the last: the last colour
        {&redFading, 1, {0, 0, 0, 0}},
        {&stepped, 0.25f, {0.5f, 0.5f, 0, 1}},
        {&stepped, 0.5f, {0, 1, 0, 1}},      // on the step: the first stop there
        {&stepped, 0.75f, {0, 0, 0.5f, 1}},  // after it: from the second
        {&empty, 0.5f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::array<float, 4> got = c.g->linearEvaluation(c.t);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.rgba[i], 1e-6) << "t " << c.t << " channel " << i;
    }
    // The same evaluation, returned as a QColor. Its 16-bit channels cannot hold 0.5 exactly,
    // hence a wider tolerance than the 1e-6 used for the floats.
    EXPECT_NEAR(redToBlue().colorAtPosition(0.5f).blueF(), 0.5f, 1e-4);
}

// --- geometry -------------------------------------------------------------------------------------

TEST(GradientGeometry, AxialVectorsTouchTheExtremeCorners)
{
    // Angles turn from positive x towards positive y, so 90 runs from minimum to maximum y. The
    // last case is centred on the origin and points along negative y: it starts at (0, 20) and
    // ends at (0, -20).
    struct Case {
        QRectF rect;
        float angle;
        QPointF start, end;
    } cases[] = {
        {{0, 0, 100, 50}, 0, {0, 25}, {100, 25}},
        {{0, 0, 100, 50}, 90, {50, 0}, {50, 50}},
        {{0, 0, 100, 100}, 45, {0, 0}, {100, 100}},
        {{0, 0, 100, 50}, 180, {100, 25}, {0, 25}},
        {{-50, -20, 100, 40}, 270, {0, 20}, {0, -20}},
    };
    for (const Case& c : cases) {
        const TEDrawGradient::TEAxis axis = TEDrawGradient::axialVector(c.rect, c.angle);
        EXPECT_NEAR(axis.start.x(), c.start.x(), 1e-3) << c.angle;
        EXPECT_NEAR(axis.start.y(), c.start.y(), 1e-3) << c.angle;
        EXPECT_NEAR(axis.end.x(), c.end.x(), 1e-3) << c.angle;
        EXPECT_NEAR(axis.end.y(), c.end.y(), 1e-3) << c.angle;
    }
    // Any angle: the axis is the rectangle's extent along the direction, through its centre.
    for (float angle : {20.0f, 54.0f, 134.0f, 200.0f, -30.0f}) {
        const QRectF rect(10, -5, 120, 70);
        const TEDrawGradient::TEAxis axis = TEDrawGradient::axialVector(rect, angle);
        // (u, v) is the unit vector of the angle. At -30 degrees it is about (0.866, -0.5), and
        // the expected length is 120 × 0.866 + 70 × 0.5 = 138.9; the absolute values keep the
        // length positive in every quadrant.
        const double r = angle * M_PI / 180, u = std::cos(r), v = std::sin(r);
        const QPointF d = axis.end - axis.start;
        EXPECT_NEAR(std::hypot(d.x(), d.y()), 120 * std::fabs(u) + 70 * std::fabs(v), 1e-3) << angle;
        // The cross product is zero when the axis is parallel to (u, v), but also when it points
        // the opposite way; the dot product on the next line tells these apart.
        EXPECT_NEAR(d.x() * v - d.y() * u, 0, 1e-3) << angle;  // along the direction
        EXPECT_GT(d.x() * u + d.y() * v, 0) << angle;           // not reversed
        // The rectangle's centre is 10 + 120 / 2 = 70 across and -5 + 70 / 2 = 30 down.
        EXPECT_NEAR((axis.start + axis.end).x() / 2, 70, 1e-3);
        EXPECT_NEAR((axis.start + axis.end).y() / 2, 30, 1e-3);
    }
}

TEST(GradientGeometry, RadialCirclesUseHalfTheLongerSide)
{
    // The start radius is passed through as given, and the end radius is 100 / 2 = 50. The corners
    // lie hypot(50, 30) = 58.3 from the centre, so they fall outside the end circle and take the
    // last colour when filled.
    const auto wide = TEDrawGradient::radialVector(QRectF(0, 0, 100, 60), 10);
    EXPECT_EQ(wide.centre, QPointF(50, 30));
    EXPECT_EQ(wide.startRadius, 10);
    EXPECT_EQ(wide.endRadius, 50);
    const auto tall = TEDrawGradient::radialVector(QRectF(-20, 0, 40, 90), 0);
    EXPECT_EQ(tall.centre, QPointF(0, 45));
    EXPECT_EQ(tall.endRadius, 45);
}

// --- shadings -------------------------------------------------------------------------------------

TEST(GradientShading, AxialRunsFromFirstToLastStopUprightAndClipped)
{
    const TEDrawGradient g = redToBlue();
    // 0 degrees over (0, 0, 100, 50): first colour left, last right, on every row.
    const QImage across = paint(100, 50, [&](QPainter& p) { g.fillRect(p, QRectF(0, 0, 100, 50), 0); });
    // The top and bottom rows are both sampled because at 0 degrees the colour must not depend on
    // y. Pixel 50 has its centre at 50.5, so t = 50.5 / 100 = 0.505.
    for (int y : {0, 49}) {
        EXPECT_TRUE(near(across.pixelColor(0, y), ramp(0.005)));
        EXPECT_TRUE(near(across.pixelColor(50, y), ramp(0.505)));
        EXPECT_TRUE(near(across.pixelColor(99, y), ramp(0.995)));
    }
    // 90 degrees: minimum y (the upper rows of the picture) to maximum y.
    const QImage down = paint(40, 100, [&](QPainter& p) { g.fillRect(p, QRectF(0, 0, 40, 100), 90); });
    EXPECT_TRUE(near(down.pixelColor(5, 0), ramp(0.005)));
    EXPECT_TRUE(near(down.pixelColor(30, 24), ramp(0.245)));
    EXPECT_TRUE(near(down.pixelColor(5, 99), ramp(0.995)));
    // 45 degrees: corner to corner; the other two corners sit half way.
    const QImage diagonal = paint(100, 100, [&](QPainter& p) { g.drawSwatchInRect(p, QRectF(0, 0, 100, 100)); });
    EXPECT_TRUE(near(diagonal.pixelColor(0, 0), ramp(0.005)));
    EXPECT_TRUE(near(diagonal.pixelColor(99, 99), ramp(0.995)));
    // At 45 degrees on this square t = (x + y) / 200, taken at the pixel centre. Here that is
    // (99.5 + 0.5) / 200 = 0.5, and at (20, 40) it is (20.5 + 40.5) / 200 = 0.305. No angle is
    // passed: the swatch uses 45 degrees itself.
    EXPECT_TRUE(near(diagonal.pixelColor(99, 0), ramp(0.5)));
    EXPECT_TRUE(near(diagonal.pixelColor(0, 99), ramp(0.5)));
    EXPECT_TRUE(near(diagonal.pixelColor(20, 40), ramp(0.305)));
    // An offset rectangle paints only inside itself.
    const QImage offset = paint(130, 80, [&](QPainter& p) { g.fillRect(p, QRectF(20, 10, 100, 50), 0); });
    // The rectangle covers x 20 to 119 and y 10 to 59. These three points lie left of it, right of
    // it and above it, where an unclipped shading would have carried on with its end colours.
    EXPECT_TRUE(transparentAt(offset, 19, 30));
    EXPECT_TRUE(transparentAt(offset, 125, 30));
    EXPECT_TRUE(transparentAt(offset, 60, 5));
    // The ramp is measured from the rectangle's own left edge, not the canvas's: pixel 20 is at
    // 0.5 / 100 and pixel 119 at 99.5 / 100.
    EXPECT_TRUE(near(offset.pixelColor(20, 30), ramp(0.005)));
    EXPECT_TRUE(near(offset.pixelColor(119, 59), ramp(0.995)));
}

TEST(GradientShading, ColoursInterpolateUnpremultipliedAndEmptyPaintsNothing)
{
    // The starting gradient of a fill: opaque white to transparent black.
    const TEDrawGradient fading =
        TEDrawGradient::gradientWithBeginningColor(QColor(255, 255, 255, 255), QColor(0, 0, 0, 0));
    // An odd width puts a pixel centre exactly half way: 50.5 / 101 = 0.5.
    const QImage image = paint(101, 4, [&](QPainter& p) { fading.fillRect(p, QRectF(0, 0, 101, 4), 0); });
    // Half way, colour and alpha have each dropped to 128. Blending premultiplied values instead
    // would give white at half alpha, (255, 255, 255, 128), and fail here.
    EXPECT_TRUE(near(image.pixelColor(50, 1), QColor(128, 128, 128, 128), 5));

    const TEDrawGradient empty;
    const QImage nothing = paint(20, 20, [&](QPainter& p) {
        empty.fillRect(p, QRectF(0, 0, 20, 20), 30);
        empty.radialFillRect(p, QRectF(0, 0, 20, 20), 2);
        empty.ellipsePathGradientFillRect(p, QRectF(0, 0, 20, 20));
    });
    // Every third pixel in both directions is sampled, 49 in all, which is enough to notice any of
    // the three fills covering the square.
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 20; x += 3)
            EXPECT_TRUE(transparentAt(nothing, x, y));
}

TEST(GradientShading, DomainEndHoldsItsColourBeyond)
{
    // The third argument marks how far along the axis the colours keep changing. It does not
    // squeeze the ramp: x 25 still shows ramp(0.255), and from the middle onwards the colour stays
    // at the half-way purple, (128, 0, 128), and never reaches blue.
    const TEDrawGradient half = TEDrawGradient::gradientWithBeginningColor(kFirst, kLast, 0.5f);
    const QImage image = paint(100, 4, [&](QPainter& p) { half.fillRect(p, QRectF(0, 0, 100, 4), 0); });
    EXPECT_TRUE(near(image.pixelColor(0, 1), ramp(0.005)));
    EXPECT_TRUE(near(image.pixelColor(25, 1), ramp(0.255)));
    EXPECT_TRUE(near(image.pixelColor(75, 1), ramp(0.5)));
    EXPECT_TRUE(near(image.pixelColor(99, 1), ramp(0.5)));
}

TEST(GradientShading, RadialFromStartRadiusToHalfTheLongerSide)
{
    const TEDrawGradient g = redToBlue();
    // Centre (60, 35), circles of radius 10 and 50, inside the 130 × 80 canvas.
    const QImage image = paint(130, 80, [&](QPainter& p) { g.radialFillRect(p, QRectF(10, 5, 100, 60), 10); });
    EXPECT_TRUE(near(image.pixelColor(60, 35), ramp(0)));
    EXPECT_TRUE(near(image.pixelColor(66, 35), ramp(0))) << "inside the start circle: first colour";
    // The centre of pixel 90 is 30.5 from x 60. The first 10 belong to the start circle and the
    // ramp spans the 40 after it, so t = 20.5 / 40, about 0.51.
    EXPECT_TRUE(near(image.pixelColor(90, 35), ramp((30.5 - 10) / 40)));
    EXPECT_TRUE(near(image.pixelColor(60, 15), ramp((19.5 - 10) / 40))) << "above the centre";
    // This corner pixel is about 57.6 from the centre, outside the circle of radius 50 but inside
    // the rectangle, so it is still painted.
    EXPECT_TRUE(near(image.pixelColor(10, 5), ramp(1))) << "beyond the outer circle: last colour";
    EXPECT_TRUE(transparentAt(image, 5, 35));
    EXPECT_TRUE(transparentAt(image, 60, 70));
}

TEST(GradientShading, RectangleFromCentreToEdges)
{
    const TEDrawGradient g = redToBlue();
    // Rectangle (10, 5, 100, 60): centre (60, 35), edges x 10..110, y 5..65.
    const QImage image = paint(130, 80, [&](QPainter& p) { g.rectanglGradientFillRect(p, QRectF(10, 5, 100, 60)); });
    // The colour follows whichever is larger, the horizontal distance over 50 or the vertical
    // distance over 30. Even the central pixel is slightly off the centre: 0.5 / 30 = 0.017, close
    // to the 0.02 expected.
    EXPECT_TRUE(near(image.pixelColor(60, 35), ramp(0.02)));
    EXPECT_TRUE(near(image.pixelColor(60, 5), ramp(29.5 / 30)));   // minimum-y edge
    EXPECT_TRUE(near(image.pixelColor(60, 64), ramp(29.5 / 30)));  // maximum-y edge
    EXPECT_TRUE(near(image.pixelColor(109, 35), ramp(49.5 / 50)));
    EXPECT_TRUE(near(image.pixelColor(60, 19), ramp(15.5 / 30)));  // half way up
    EXPECT_TRUE(near(image.pixelColor(85, 35), ramp(25.5 / 50)));  // half way right
    // Across, this is 24.5 / 50 = 0.49 of the way; down, only 5.5 / 30 = 0.18. The larger one
    // decides, so the pixel belongs to the left band.
    EXPECT_TRUE(near(image.pixelColor(35, 40), ramp(24.5 / 50)));  // half way left, in the left band
    EXPECT_TRUE(transparentAt(image, 5, 35));
    EXPECT_TRUE(transparentAt(image, 60, 70));
}

TEST(GradientShading, TranslucentBandsLeaveNoSeamWhereTheyOverlap)
{
    // Opaque white at the centre fading to transparent black at the edges: on the diagonal
    // two bands overlap; painted twice there, alpha would rise to about 0.74 instead of 0.49.
    const TEDrawGradient fading =
        TEDrawGradient::gradientWithBeginningColor(QColor(255, 255, 255, 255), QColor(0, 0, 0, 0));
    const QImage rect = paint(100, 100, [&](QPainter& p) { fading.rectanglGradientFillRect(p, QRectF(0, 0, 100, 100)); });
    // The centre of pixel 24 is 25.5 from 50 on both axes, so t = 0.51 and alpha is 0.49 × 255 =
    // 125. Painting twice would give 1 - 0.51 × 0.51 = 0.74.
    EXPECT_TRUE(near(rect.pixelColor(24, 24), QColor(124, 124, 124, 125), 6));
    EXPECT_TRUE(near(rect.pixelColor(75, 75), QColor(124, 124, 124, 125), 6));
    const QImage oval = paint(100, 100, [&](QPainter& p) { fading.ellipsePathGradientFillRect(p, QRectF(0, 0, 100, 100)); });
    // The expected value is the rectangle's, because inside the ellipse the colour also follows
    // the larger of the two edge fractions. A colour based on elliptical distance would be at t =
    // 0.72 here and much fainter.
    EXPECT_TRUE(near(oval.pixelColor(24, 75), QColor(124, 124, 124, 125), 6));
}

TEST(GradientShading, BandFromInnerRectangleToOuterEdges)
{
    const TEDrawGradient g = redToBlue();
    // Outer (0, 0, 100, 100), inner 40 × 20 centred: x 30..70, y 40..60.
    const QImage image = paint(100, 100, [&](QPainter& p) {
        // The inner rectangle's origin lies far outside on purpose: its size alone counts, and the
        // band is built round a 40 × 20 hole centred in the outer rectangle.
        g.rectanglGradientFillRect(p, QRectF(0, 0, 100, 100), QRectF(500, 500, 40, 20));
    });
    EXPECT_TRUE(transparentAt(image, 50, 50)) << "the inner rectangle stays unpainted";
    // Each side of the band has its own depth, and t runs from the hole to the outer edge: 40
    // above and below, 30 at the left and right. Pixel row 39 is half a unit above the hole, 0.5 /
    // 40.
    EXPECT_TRUE(near(image.pixelColor(50, 39), ramp(0.5 / 40)));
    EXPECT_TRUE(near(image.pixelColor(50, 0), ramp(39.5 / 40)));
    EXPECT_TRUE(near(image.pixelColor(50, 80), ramp(20.5 / 40)));
    // Left of the hole t = (30 - 15.5) / 30, and right of it (85.5 - 70) / 30.
    EXPECT_TRUE(near(image.pixelColor(15, 50), ramp(14.5 / 30)));
    EXPECT_TRUE(near(image.pixelColor(85, 50), ramp(15.5 / 30)));

    // An inner rectangle as large as the outer one leaves a band of zero depth, which must paint
    // nothing and must not spread end colours over the area. Each pixel is checked, and the first
    // painted one ends the test.
    const QImage same = paint(60, 40, [&](QPainter& p) {
        g.rectanglGradientFillRect(p, QRectF(0, 0, 60, 40), QRectF(0, 0, 60, 40));
    });
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_TRUE(transparentAt(same, x, y)) << x << ", " << y;
}

TEST(GradientShading, EllipseFromCentreToWhereItTouchesTheEdges)
{
    const TEDrawGradient g = redToBlue();
    const QImage image = paint(120, 60, [&](QPainter& p) { g.ellipsePathGradientFillRect(p, QRectF(0, 0, 120, 60)); });
    // The samples lie on or beside the two axes, where t is the distance over the half width of 60
    // or the half height of 30: (90, 30) gives 30.5 / 60 and (60, 15) gives 14.5 / 30.
    EXPECT_TRUE(near(image.pixelColor(60, 30), ramp(0.02)));
    EXPECT_TRUE(near(image.pixelColor(90, 30), ramp(30.5 / 60)));
    EXPECT_TRUE(near(image.pixelColor(60, 15), ramp(14.5 / 30)));
    EXPECT_TRUE(near(image.pixelColor(60, 1), ramp(28.5 / 30)));
    // At (2, 2) the sum of squares is (57.5 / 60)² + (27.5 / 30)² = 1.76, above 1 and so outside
    // the ellipse. The other three points mirror it.
    for (auto [x, y] : {std::pair{2, 2}, {117, 2}, {2, 57}, {117, 57}})
        EXPECT_TRUE(transparentAt(image, x, y)) << "outside the ellipse " << x << ", " << y;
}

// A window on a screen of two device pixels to the unit, as a widget is: its size is given
// in units, and what is painted on it lands on an image of twice that size.
class HighDensityWindow : public QPaintDevice {
public:
    // A window of 120 × 80 units gets an image of 240 × 160 pixels. Setting the ratio on the image
    // makes a painter on it scale by two, so drawing code keeps working in units.
    HighDensityWindow(int w, int h)
        : m_w(w)
        , m_h(h)
        , m_pixels(2 * w, 2 * h, QImage::Format_ARGB32_Premultiplied)
    {
        m_pixels.setDevicePixelRatio(2);
        m_pixels.fill(Qt::transparent);
    }
    QPaintEngine* paintEngine() const override { return m_pixels.paintEngine(); }
    const QImage& pixels() const { return m_pixels; }

protected:
    // Reports the size in units, 120 wide for an image 240 wide. A QImage reports its own width in
    // device pixels even when its ratio is 2, so code that sizes a buffer from the device sees
    // different numbers in the two cases; the test paints on both.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_w;
        case PdmHeight: return m_h;
        case PdmDevicePixelRatio: return 2;
        // Qt carries the fractional ratio through this integer metric as a scaled value, so 2 has
        // to be multiplied by Qt's own factor.
        case PdmDevicePixelRatioScaled: return int(2 * devicePixelRatioFScale());
        // The image measures its millimetres over twice as many pixels, so half of that is the
        // size matching the unit width.
        case PdmWidthMM: return m_pixels.widthMM() / 2;
        case PdmHeightMM: return m_pixels.heightMM() / 2;
        case PdmNumColors: return m_pixels.colorCount();
        case PdmDepth: return m_pixels.depth();
        case PdmDpiX:
        case PdmPhysicalDpiX: return m_pixels.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_pixels.logicalDpiY();
        default: return QPaintDevice::metric(metric);
        }
    }
    // QPainter asks for this when it begins, and then paints on the returned device. The zero
    // offset puts the window's origin at the image's origin.
    QPaintDevice* redirected(QPoint* offset) const override
    {
        if (offset)
            *offset = QPoint();
        // Qt declares the method const but needs a device that can be painted on. The image
        // belongs to this object, so the window must outlive any painter opened on it.
        return const_cast<QImage*>(&m_pixels);
    }

private:
    // The size in units; the image beside it is twice as large in each direction.
    int m_w, m_h;
    QImage m_pixels;
};

// On a window or an image of two device pixels to the unit (a high-density screen) the
// banded fills cover what they cover on a device of one, each device pixel coloured as the
// one-pixel device's pixel under it, out to the far edges.
TEST(GradientShading, BandedFillsCoverTheWholeAreaAtEveryPixelRatio)
{
    const TEDrawGradient g = redToBlue();
    const int w = 120, h = 80;
    const std::pair<const char*, std::function<void(QPainter&)>> fills[] = {
        {"rectangle from the centre", [&](QPainter& p) { g.rectanglGradientFillRect(p, QRectF(0, 0, w, h)); }},
        {"band round an inner rectangle",
         [&](QPainter& p) { g.rectanglGradientFillRect(p, QRectF(0, 0, w, h), QRectF(0, 0, 40, 20)); }},
        {"ellipse from the centre", [&](QPainter& p) { g.ellipsePathGradientFillRect(p, QRectF(0, 0, w, h)); }},
    };
    for (const auto& [what, fill] : fills) {
        SCOPED_TRACE(what);
        // The reference: the same fill on a device of ratio 1, where units and pixels coincide.
        const QImage single = paint(w, h, fill);
        HighDensityWindow window(w, h);
        QImage image(2 * w, 2 * h, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        // The painter lives for one pass of the loop, so it has finished before the pixels are
        // read. The casts give both devices the one pointer type that the list needs.
        for (QPaintDevice* device : {static_cast<QPaintDevice*>(&window), static_cast<QPaintDevice*>(&image)}) {
            QPainter painter(device);
            fill(painter);
        }
        // The unit pixel (118, 78) corresponds to device pixels 236 and 237 across, 156 and 157
        // down; the first and last of that block are checked. Their centres lie a quarter of a
        // unit off the unit pixel's centre, which calls for a wider tolerance. Unpainted points
        // are compared too: (60, 40) falls in the hole of the banded rectangle and (1, 1) outside
        // the ellipse.
        for (const auto& [on, dense] : {std::pair<const char*, const QImage&>{"window", window.pixels()}, {"image", image}})
            for (auto [x, y] : {std::pair{1, 1}, {w / 2, h / 2}, {w / 4, h / 4}, {w - 2, h / 2}, {w / 2, h - 2},
                                {w - 2, h - 2}, {3 * w / 4, 3 * h / 4}, {w - 10, 5}, {5, h - 10}})
                for (auto [dx, dy] : {std::pair{0, 0}, {1, 1}})
                    EXPECT_TRUE(near(dense.pixelColor(2 * x + dx, 2 * y + dy), single.pixelColor(x, y), 12))
                        << "on the " << on << " at " << x << ", " << y;
    }
}

TEST(GradientShading, EllipseAxialAtAnAngle)
{
    const TEDrawGradient g = redToBlue();
    const QImage across =
        paint(120, 60, [&](QPainter& p) { g.ellipseLinearGradientFillRect(p, QRectF(0, 0, 120, 60), 0); });
    // The axis spans the whole width of 120, so on the middle row t is simply the pixel centre
    // over 120. In the next image it spans the height of 60.
    EXPECT_TRUE(near(across.pixelColor(1, 30), ramp(1.5 / 120)));
    EXPECT_TRUE(near(across.pixelColor(30, 30), ramp(30.5 / 120)));
    EXPECT_TRUE(near(across.pixelColor(118, 30), ramp(118.5 / 120)));
    EXPECT_TRUE(transparentAt(across, 2, 2));
    const QImage down =
        paint(120, 60, [&](QPainter& p) { g.ellipseLinearGradientFillRect(p, QRectF(0, 0, 120, 60), 90); });
    EXPECT_TRUE(near(down.pixelColor(60, 1), ramp(1.5 / 60)));
    EXPECT_TRUE(near(down.pixelColor(60, 45), ramp(45.5 / 60)));
    EXPECT_TRUE(transparentAt(down, 117, 57));
    // 45 degrees in the unit-circle space: along the rectangle's diagonal on screen.
    const QImage slanted =
        paint(120, 60, [&](QPainter& p) { g.ellipseLinearGradientFillRect(p, QRectF(0, 0, 120, 60), 45); });
    // In that space t = (x' + 1 + y' + 1) / 4 with x' = px / 60 - 1, y' = py / 30 - 1.
    EXPECT_TRUE(near(slanted.pixelColor(90, 15), ramp((90.5 / 60 + 15.5 / 30) / 4)));
    // The circle's bounding square has side 2, so x' + 1 and y' + 1 add up to at most 4, hence the
    // divisor. Here t = (0.508 + 0.517) / 4 = 0.256. The sample at (90, 15) tells the spaces
    // apart: 0.506 as expected, but (90.5 + 15.5) / 180 = 0.589 if the 45 degrees were taken on
    // the rectangle itself.
    EXPECT_TRUE(near(slanted.pixelColor(30, 15), ramp((30.5 / 60 + 15.5 / 30) / 4)));
    EXPECT_TRUE(near(slanted.pixelColor(60, 50), ramp((60.5 / 60 + 50.5 / 30) / 4)));
}

TEST(GradientShading, PainterStateSurvivesEveryCall)
{
    const TEDrawGradient g = redToBlue();
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Translation, clip and brush are set to values that differ from the defaults, so a fill that
    // leaves its own behind, or resets them, shows up in the checks below.
    p.translate(3, 4);
    p.setClipRect(QRectF(0, 0, 40, 40));
    p.setBrush(Qt::green);
    const QRectF r(0, 0, 30, 20);
    g.fillRect(p, r, 10);
    g.radialFillRect(p, r, 3);
    g.rectanglGradientFillRect(p, r);
    g.rectanglGradientFillRect(p, r, QRectF(0, 0, 10, 10));
    g.ellipsePathGradientFillRect(p, r);
    g.ellipseLinearGradientFillRect(p, r, 30);
    EXPECT_EQ(p.transform(), QTransform::fromTranslate(3, 4));
    // This rectangle is given in the painter's own coordinates, so it would also shift if a fill
    // left its transform in place.
    EXPECT_EQ(p.clipBoundingRect(), QRectF(0, 0, 40, 40));
    EXPECT_EQ(p.brush().color(), QColor(Qt::green));
    // Antialiasing was off at the start, so a fill that switches it on has to switch it off again.
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
    p.end();
    // With the origin moved to (3, 4), device pixel (1, 1) lies before the rectangle, while (4, 5)
    // is the painter's (1, 1) and lies inside it.
    EXPECT_TRUE(transparentAt(image, 1, 1)) << "the painter's translation was honoured";
    EXPECT_FALSE(transparentAt(image, 4, 5));
}

TEST(GradientShading, SwatchBitmapKeepsTheBitmapRowOrder)
{
    const auto bitmap = redToBlue().swatchBitmap(40, 20);
    ASSERT_TRUE(bitmap);
    // The byte offsets below assume four one-byte samples to the pixel, so anything else must stop
    // the test here.
    ASSERT_EQ(bitmap->samplesPerPixel(), 4);
    const uint8_t* data = bitmap->bitmapData();
    // The distance between rows is taken from the bitmap and not computed as 40 × 4, since rows
    // may be padded.
    const int stride = bitmap->bytesPerRow();
    // The bitmap's first row is the picture's bottom row: first colour at the top left is in the last row.
    const uint8_t* topLeft = data + static_cast<size_t>(19) * stride;
    // First row in memory, last of the 40 columns: the picture's bottom right corner, where the
    // diagonal ends in blue. The limits of 240 and 15 allow for a corner pixel's centre lying
    // slightly inside the ends of the ramp.
    const uint8_t* bottomRight = data + 39 * 4;
    EXPECT_GT(topLeft[0], 240);
    EXPECT_LT(topLeft[2], 15);
    EXPECT_LT(bottomRight[0], 15);
    EXPECT_GT(bottomRight[2], 240);
    EXPECT_EQ(topLeft[3], 255);
}

// --- archive --------------------------------------------------------------------------------------

TEST(GradientArchive, RoundTripInsideALargerKeyedObject)
{
    // Two stops share position 0.5 with different colours, and one arrives late with a negative
    // position, so the stored order is -0.25 first and then the pair. The comparison below would
    // notice a reload that reordered the pair.
    TEDrawGradient g;
    g.addElement(_TEGradientElement{0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    g.addElement(_TEGradientElement{0.9f, 0.8f, 0.7f, 0.6f, 0.5f});
    g.addElement(_TEGradientElement{1, 0, 0, 1, -0.25f});

    // Values are written on both sides of the gradient's object. Reading "after" correctly shows
    // that decoding stayed within that object and left the reader in step.
    FOLArchiveWriter writer(FOLArchiveKind::Keyed);
    writer.encodeString("before", "x");
    writer.beginObject("gradient", FOLArchiveKind::Keyed);
    ASSERT_TRUE(g.encodeWithCoder(writer));
    writer.endObject();
    writer.encodeInt32("after", 7);

    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    ASSERT_TRUE(reader.beginObject("gradient"));
    // The target already holds two stops. Loading must replace them: appending would give five
    // instead of three.
    TEDrawGradient back = redToBlue();
    ASSERT_TRUE(back.initWithCoder(reader)) << back.lastError();
    ASSERT_TRUE(reader.endObject());
    int32_t after = 0;
    EXPECT_TRUE(reader.decodeInt32("after", after));
    EXPECT_EQ(after, 7);

    ASSERT_EQ(back.elementCount(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        const _TEGradientElement& a = *g.elementAtIndex(i);
        const _TEGradientElement& b = *back.elementAtIndex(i);
        // Exact equality is intended, as the archive has to return the same floats it was given.
        EXPECT_EQ(a.red, b.red);
        EXPECT_EQ(a.green, b.green);
        EXPECT_EQ(a.blue, b.blue);
        EXPECT_EQ(a.alpha, b.alpha);
        EXPECT_EQ(a.position, b.position);
    }

    // An archive of no stops is valid: loading succeeds and still clears the two stops that were
    // there.
    TEDrawGradient emptyBack = redToBlue();
    EXPECT_TRUE(emptyBack.initWithData(TEDrawGradient().archivedData()));
    EXPECT_EQ(emptyBack.elementCount(), 0u);
}

TEST(GradientArchive, SequentialCoderRefused)
{
    FOLArchiveWriter writer(FOLArchiveKind::Sequential);
    const TEDrawGradient g = redToBlue();
    // The kind of coder is checked before any value is written, so the refused writer stays empty.
    // The reason is kept in lastError(), even though the gradient is const.
    EXPECT_FALSE(g.encodeWithCoder(writer));
    EXPECT_EQ(g.lastError(), "Only supports NSKeyedArchiver coders");
    EXPECT_TRUE(writer.toBytes().empty());
}

TEST(GradientArchive, DamagedArchivesRefused)
{
    const std::vector<uint8_t> good = redToBlue().archivedData();
    ASSERT_FALSE(good.empty());

    // Builds an archive whose stated count and number of stored floats can disagree. A stop takes
    // five floats with the position last, which is why index 4 of each five gets the position
    // argument.
    auto withCount = [](int32_t count, int floats, float position = 0.5f) {
        FOLArchiveWriter w(FOLArchiveKind::Keyed);
        w.encodeInt32("CTGradientElementCount", count);
        w.beginObject("CTGradientElements");
        for (int i = 0; i < floats; ++i)
            w.encodeFloat(i % 5 == 4 ? position : 0.5f);
        w.endObject();
        return w.toBytes();
    };
    // This archive is well formed and merely lacks the gradient's keys; the next one has the keys
    // but stores an integer where a float belongs.
    FOLArchiveWriter noCount(FOLArchiveKind::Keyed);
    noCount.encodeInt32("other", 1);
    FOLArchiveWriter wrongType(FOLArchiveKind::Keyed);
    wrongType.encodeInt32("CTGradientElementCount", 1);
    wrongType.beginObject("CTGradientElements");
    wrongType.encodeInt32(5);
    wrongType.endObject();

    const std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
    // Ten floats make two stops, so a count of 3 runs out of data. A count of a million with
    // nothing stored must likewise end in a refusal, and a NaN position is refused on loading just
    // as addElement() refuses it.
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"truncated", truncated},
        {"empty", {}},
        {"negative count", withCount(-1, 0)},
        {"more stops counted than stored", withCount(3, 10)},
        {"count without stops", withCount(1000000, 0)},
        {"position not a number", withCount(1, 5, std::nanf(""))},
        {"no count", noCount.toBytes()},
        {"stop of the wrong type", wrongType.toBytes()},
    };
    for (const Case& c : cases) {
        // Each gradient starts with two stops, so the final check shows that a failed load leaves
        // it empty: neither the old stops nor the part read before the fault remain.
        TEDrawGradient g = redToBlue();
        EXPECT_FALSE(g.initWithData(c.data)) << c.name;
        EXPECT_FALSE(g.lastError().empty()) << c.name;
        EXPECT_EQ(g.elementCount(), 0u) << c.name;
    }
    // The counterpart to the refusals: with a matching count the same helper's output loads, so
    // the failures above come from the damage and not from the helper's keys or layout.
    TEDrawGradient g;
    EXPECT_TRUE(g.initWithData(withCount(2, 10))) << g.lastError();
    EXPECT_EQ(g.elementCount(), 2u);
}

// --- threads --------------------------------------------------------------------------------------

TEST(GradientThreads, TwoInstancesOnTwoThreadsPaintAsOneAtATime)
{
    const TEDrawGradient a = redToBlue();
    TEDrawGradient b;
    b.addElement(_TEGradientElement{0, 1, 0, 1, 0});
    b.addElement(_TEGradientElement{1, 1, 0, 0.5f, 0.3f});
    b.addElement(_TEGradientElement{0, 0, 0, 1, 1});
    // One picture holds four kinds of fill, the last one painted over part of the first. Each call
    // makes its own image and painter, so the threads share nothing here except the gradients they
    // read.
    auto render = [](const TEDrawGradient& g) {
        return paint(80, 60, [&](QPainter& p) {
            g.fillRect(p, QRectF(0, 0, 80, 30), 54);
            g.radialFillRect(p, QRectF(0, 30, 40, 30), 4);
            g.ellipsePathGradientFillRect(p, QRectF(40, 30, 40, 30));
            g.rectanglGradientFillRect(p, QRectF(10, 10, 30, 30), QRectF(0, 0, 10, 6));
        });
    };
    // The references are rendered one after the other before any thread starts.
    const QImage expectA = render(a);
    const QImage expectB = render(b);
    // If the two pictures were equal, colours leaking from one gradient into the other would go
    // unnoticed.
    ASSERT_NE(expectA, expectB);

    constexpr int kRounds = 15;
    bool sameA = true, sameB = true;
    // Each flag is written by one thread and read by the main thread after join(), so no lock is
    // needed. Once a flag is false, the && skips further rendering and the mismatch is kept.
    // Images are compared exactly, with no tolerance.
    std::thread ta([&] {
        for (int i = 0; i < kRounds; ++i)
            sameA = sameA && render(a) == expectA;
    });
    std::thread tb([&] {
        for (int i = 0; i < kRounds; ++i)
            sameB = sameB && render(b) == expectB;
    });
    ta.join();
    tb.join();
    EXPECT_TRUE(sameA);
    EXPECT_TRUE(sameB);
}
