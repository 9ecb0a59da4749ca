/*
 * Checks the zoom and ruler arithmetic with plain numbers, without a window or a page. The zoom
 * tests cover stepping, fitting a document into an area and placing its frame; the ruler tests
 * first derive the spacing of the marks and then walk along them.
 */
#include "FOLZoomMath.h"

#include <gtest/gtest.h>

#include <vector>

using namespace FOLZoomMath;

// A step in multiplies by 1.25 and is allowed while the zoom is below 2. 1.953 still qualifies, so
// the fourth step overshoots to 2.441.
TEST(ZoomSteps, InFromHundredStopsAfterFourSteps)
{
    float zoom = 1.0f;
    const std::vector<float> expected{1.25f, 1.5625f, 1.953125f, 2.44140625f};
    for (float e : expected) {
        ASSERT_TRUE(canZoomIn(zoom));
        zoom = zoomedIn(zoom);
        EXPECT_FLOAT_EQ(zoom, e);
    }
    // 244.1 % is not below 200 %: a fifth step is refused.
    EXPECT_FALSE(canZoomIn(zoom));
    EXPECT_FLOAT_EQ(zoomedIn(zoom), zoom);
}

// A step out multiplies by 0.8. After thirteen steps the zoom is 0.055 and one more is allowed;
// the fourteenth gives 0.044, which is past the limit.
TEST(ZoomSteps, OutFromHundredReachesFourPointFourPercentInFourteenSteps)
{
    float zoom = 1.0f;
    for (int i = 0; i < 14; ++i) {
        ASSERT_TRUE(canZoomOut(zoom)) << i;
        zoom = zoomedOut(zoom);
    }
    EXPECT_NEAR(zoom * 100, 4.4, 0.01);
    EXPECT_FLOAT_EQ(zoomedOut(1.0f), 0.8f);
    EXPECT_FALSE(canZoomOut(zoom));
}

// The tighter side decides the fit, and the factor 1.1 leaves a margin. For 3 x 7 in 100 x 100 the
// width is 100 / 7 * 3 = 42.857, cut to 42, and the zoom is computed from that cut width.
TEST(ZoomFit, TableOfAreas)
{
    struct Case {
        FOLSize document, area;
        FOLSize fitted;
        float zoom;
    } cases[] = {
        {{2000, 1000}, {1000, 800}, {1000, 500}, 1000.0f / 2000.0f / 1.1f},  // 0.4545
        {{1000, 2000}, {1000, 800}, {400, 800}, 400.0f / 1000.0f / 1.1f},
        {{500, 500}, {300, 300}, {300, 300}, 300.0f / 500.0f / 1.1f},
        {{3, 7}, {100, 100}, {42, 100}, 42.0f / 3.0f / 1.1f},  // whole points on the shrunk side
    };
    for (const Case& c : cases) {
        const FOLSize d = persistRatio(c.document, c.area);
        EXPECT_EQ(d.width, c.fitted.width);
        EXPECT_EQ(d.height, c.fitted.height);
        EXPECT_FLOAT_EQ(fitZoom(c.document, c.area), c.zoom);
    }
    EXPECT_NEAR(fitZoom({2000, 1000}, {1000, 800}), 0.4545, 0.0001);
    // Empty sizes do not divide by zero.
    EXPECT_FLOAT_EQ(fitZoom({0, 0}, {1000, 800}), 1.0f);
    EXPECT_FLOAT_EQ(fitZoom({100, 100}, {0, 800}), 1.0f);
}

// At 0.5 the page is 500 x 250 and the frame takes the whole area. At 2 it is 2000 x 1000, so the
// origin is (800 - 2000) / 2 = -600 and (600 - 1000) / 2 = -200.
TEST(ZoomFrame, FillsTheAreaOrCentresALargerPage)
{
    const FOLRect small = frameFor({1000, 500}, 0.5f, {800, 600});
    EXPECT_EQ(small.origin.x, 0);
    EXPECT_EQ(small.size.width, 800);
    EXPECT_EQ(small.size.height, 600);
    const FOLRect large = frameFor({1000, 500}, 2.0f, {800, 600});
    EXPECT_EQ(large.size.width, 2000);
    EXPECT_EQ(large.size.height, 1000);
    EXPECT_EQ(large.origin.x, -600);
    EXPECT_EQ(large.origin.y, -200);
}

// 3000 pixels at 300 dpi are 10 inches, so 300 points give 30 points per inch and 1.18 per
// millimetre. k is 7 / 1.18 cut to 5; for 7.2 the cut gives 0 and k is held at 1.
TEST(RulerSteps, Table)
{
    struct Case {
        double extent, pixels;
        int dpi;
        unsigned mode;
        double minor;  // before thinning
        int k;
    } cases[] = {
        // 30 points per inch in centimetres: 1.18 points a millimetre, every fifth drawn.
        {300, 3000, 300, 1, 30.0 / 10 / 2.54, 5},
        // 72 points per inch in inches: 7.2 points a tenth, all drawn.
        {720, 3000, 300, 0, 7.2, 1},
        // 36 points per inch in inches: 3.6, thinned by 1 to 7.2... k = trunc(7 / 3.6) = 1.
        {360, 3000, 300, 0, 3.6, 1},
        // Millimetres count as centimetres.
        {300, 3000, 300, 2, 30.0 / 10 / 2.54, 5},
    };
    for (const Case& c : cases) {
        const RulerStep s = rulerStep(c.extent, c.pixels, c.dpi, c.mode);
        EXPECT_EQ(s.k, c.k) << c.extent << " " << c.mode;
        EXPECT_NEAR(s.step, c.minor * c.k, 1e-9);
    }
    EXPECT_NEAR(rulerStep(300, 3000, 300, 1).step, 5.9, 0.01);
    EXPECT_EQ(rulerStep(0, 3000, 300, 1).step, 0);
    EXPECT_EQ(rulerStep(300, 3000, 0, 1).step, 0);
}

// The tenth mark lies at 100 + 10 * 5.9 = 159 and stands for 10 * 5 = 50 small units, hence the
// number 5. The counter runs to 10 and goes on with 1, so 0 appears at the origin.
TEST(RulerMarks, CountersAndNumbersInBothDirections)
{
    std::vector<RulerMark> up, down;
    forEachRulerMark(100, 5.9, 5, +1, 0, 200, [&](const RulerMark& m) { up.push_back(m); });
    forEachRulerMark(100, 5.9, 5, -1, 0, 200, [&](const RulerMark& m) { down.push_back(m); });
    ASSERT_GE(up.size(), 12u);
    EXPECT_EQ(up[0].counter, 0);
    EXPECT_EQ(up[0].number, 0);
    EXPECT_EQ(up[5].counter, 5);
    EXPECT_EQ(up[10].counter, 10);
    EXPECT_EQ(up[10].number, 5);
    EXPECT_EQ(up[11].counter, 1);
    EXPECT_NEAR(up[10].position, 159, 1e-9);
    // Numbers never go negative: the run towards the left counts upwards too.
    EXPECT_EQ(down[10].number, 5);
    EXPECT_NEAR(down[10].position, 41, 1e-9);
    for (const RulerMark& m : down)
        EXPECT_GT(m.position, 0);
    EXPECT_EQ(markInset(0), 0);
    EXPECT_EQ(markInset(10), 0);
    EXPECT_EQ(markInset(5), 9);
    EXPECT_EQ(markInset(3), 13);
}
