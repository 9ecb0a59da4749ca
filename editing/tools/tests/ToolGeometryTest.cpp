/*
 * Checks the canvas tools' arithmetic with plain numbers, without a view or a page. Most groups of
 * cases are tables that a loop runs through, with a label or the input printed on failure. The
 * cases sit close to where a result changes: just inside and outside a tolerance, just under a
 * whole degree, or on an edge. Guide lines and rectangles are changed in place by the functions,
 * so the guide checks follow one another and each starts from the line the last one left.
 */
#include "FOLKeyTable.h"
#include "FOLToolGeometry.h"
#include "GridLine.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// A failure is reported at the lines below, not at the caller, so the label is what tells which
// case it was.
void expectPoint(const FOLPoint& p, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(p.x, x) << what;
    EXPECT_FLOAT_EQ(p.y, y) << what;
}

} // namespace

TEST(ToolGeometry, TrackerAnglesFollowThePointerFromTheObjectsAngle)
{
    const FOLPoint centre{100, 100};
    // Directly to the right of the centre, so the start angle is 0 and the result is the pointer's
    // own angle plus the object's. For (150, 101) that is 1.15 degrees, cut to 1, and -20 + 1 =
    // -19.
    const FOLPoint press{150, 100};
    const struct {
        FOLPoint to;
        int initial;
        int angle;
    } cases[] = {
        {{100, 150}, 0, 90},     // a quarter turn reads 90
        {{100, 50}, 0, -90},
        {{100, 150}, 170, -100}, // 260 reduced by 360
        {{150, 100}, 30, 30},    // released where pressed: the object's own angle
        {{50, 100}, 0, 180},
        {{150, 101}, -20, -19},
    };
    for (const auto& c : cases) {
        const int start = FOLPointerAngle(centre, press);
        EXPECT_EQ(FOLTrackerAngle(centre, c.to, start, c.initial), c.angle)
            << c.to.x << "," << c.to.y << " from " << c.initial;
    }
    EXPECT_EQ(FOLWholeDegrees(std::numbers::pi / 2), 90);
    EXPECT_EQ(FOLWholeDegrees(-std::numbers::pi / 2), -90);
    // The allowance for whole degrees is tiny: 0.9999 of a degree is still cut to 0 and not read
    // as 1.
    EXPECT_EQ(FOLWholeDegrees(0.9999 * std::numbers::pi / 180), 0);
    // 259 - 360 = -101, and -190 + 360 = 170: one full turn brings either into the range.
    EXPECT_EQ(FOLReduceAngle(259), -101);
    EXPECT_EQ(FOLReduceAngle(-190), 170);
}

TEST(ToolGeometry, LinesGoToTheNearestFortyFiveDegreeDirection)
{
    const FOLPoint anchor{0, 0};
    // Length and offsets are cut separately. (100, 90) is 134.5 long, cut to 134, and 134 * 0.7071
    // = 94.75 gives 94. (100, 41) lies at 22.3 degrees, just under the 22.5 where the diagonal
    // takes over, and its length 108.1 becomes 108 along the horizontal.
    const struct {
        FOLPoint p;
        float x, y;
        const char* what;
    } cases[] = {
        {{100, 10}, 100, 0, "nearly horizontal"},
        {{100, -10}, 100, 0, "nearly horizontal, above"},
        {{-100, -5}, -100, 0, "to the left"},
        {{10, 100}, 0, 100, "nearly vertical"},
        {{100, 90}, 94, 94, "diagonal, length 134"},
        {{-60, 50}, -55, 55, "the other diagonal, length 78"},
        {{100, 41}, 108, 0, "22 degrees still horizontal"},
    };
    for (const auto& c : cases)
        expectPoint(FOLConstrainLineEnd(anchor, c.p), c.x, c.y, c.what);
    expectPoint(FOLConstrainLineEnd(FOLPoint{10, 20}, FOLPoint{10, 60}), 10, 60, "from another anchor");
}

TEST(ToolGeometry, SnappingTakesYFromHorizontalAndXFromVerticalLines)
{
    // Only the y of this line and the x of the next one count. The other coordinate lies well away
    // from the rectangles and must not affect them.
    const FOLSnapGuide horizontal{{-500, 200}, 0};
    const FOLSnapGuide vertical{{300, 180}, 1};
    // The tolerance is 40 throughout: a bottom 30 above the line snaps, one 41 above does not. An
    // edge already on the line has the offset 0, which counts as no move.
    const struct {
        FOLRect rect;
        std::vector<FOLSnapGuide> guides;
        bool moved;
        FOLRect after;
        const char* what;
    } cases[] = {
        {FOLMakeRect(0, 70, 100, 100), {horizontal}, true, FOLMakeRect(0, 100, 100, 100), "bottom 30 above"},
        {FOLMakeRect(0, 59, 100, 100), {horizontal}, false, FOLMakeRect(0, 59, 100, 100), "bottom 41 above"},
        {FOLMakeRect(0, 100, 100, 100), {horizontal}, false, FOLMakeRect(0, 100, 100, 100), "edge on the line"},
        {FOLMakeRect(0, 215, 100, 100), {horizontal}, true, FOLMakeRect(0, 200, 100, 100), "top below the line"},
        {FOLMakeRect(0, 70, 100, 100), {vertical}, false, FOLMakeRect(0, 70, 100, 100), "a vertical line offers no y"},
        {FOLMakeRect(230, 0, 50, 50), {vertical}, true, FOLMakeRect(250, 0, 50, 50), "right edge to the line"},
        {FOLMakeRect(230, 70, 50, 100), {horizontal, vertical}, true, FOLMakeRect(250, 100, 50, 100), "both axes"},
        {FOLMakeRect(0.5f, 70.25f, 100.7f, 100), {horizontal}, true, FOLMakeRect(0.5f, 99.25f, 100, 100),
         "the offset is whole (29 of 29.75), the origin keeps its fractions, the size is whole"},
    };
    for (const auto& c : cases) {
        // Snapping changes the rectangle in place, so it works on a copy of the table's entry.
        FOLRect r = c.rect;
        EXPECT_EQ(FOLSnapRect(r, c.guides, 40), c.moved) << c.what;
        EXPECT_FLOAT_EQ(r.origin.x, c.after.origin.x) << c.what;
        EXPECT_FLOAT_EQ(r.origin.y, c.after.origin.y) << c.what;
        EXPECT_FLOAT_EQ(r.size.width, c.after.size.width) << c.what;
        EXPECT_FLOAT_EQ(r.size.height, c.after.size.height) << c.what;
    }
    // The last non-zero offset within tolerance wins.
    FOLRect r = FOLMakeRect(0, 0, 10, 10);
    // The bottom at 10 is 5 from the first line and 8 from the second, and the later offset
    // replaces the earlier. The top is 18 from the second line, also within 40, but the bottom,
    // tried first, settles that line.
    EXPECT_TRUE(FOLSnapRect(r, {{{0, 15}, 0}, {{0, 18}, 0}}, 40));
    EXPECT_FLOAT_EQ(r.origin.y, 8);
}

TEST(ToolGeometry, DragStepsNudgesAndBands)
{
    expectPoint(FOLDragStep(FOLPoint{0, 0}, FOLPoint{0.6f, 0.6f}), 0, 0, "0.6 moves nothing");
    // The differences are 3.9 and -2.7. Rounding down would turn the second into -3.
    expectPoint(FOLDragStep(FOLPoint{1, 1}, FOLPoint{4.9f, -1.7f}), 3, -2, "truncated towards zero");
    EXPECT_EQ(FOLMovingDirection(FOLPoint{0, 0}, FOLPoint{5, 0}), 1);
    EXPECT_EQ(FOLMovingDirection(FOLPoint{0, 0}, FOLPoint{5, 1}), 2);
    expectPoint(FOLConstrainStep(FOLPoint{5, 7}, 1), 5, 0, "horizontal");
    expectPoint(FOLConstrainStep(FOLPoint{5, 7}, 2), 0, 7, "vertical");
    expectPoint(FOLConstrainStep(FOLPoint{5, 7}, 0), 5, 7, "not known yet");

    // The offset is 1 / zoom, so a zoom of 4 gives 0.25 and a zoom of 0.5 gives 2. Tab is no arrow
    // key and gives zero.
    const struct {
        int key;
        float zoom;
        float x, y;
    } arrows[] = {{kFOLKeyLeftArrow, 2, -0.5f, 0}, {kFOLKeyRightArrow, 0.5f, 2, 0}, {kFOLKeyDownArrow, 1, 0, 1},
                  {kFOLKeyUpArrow, 4, 0, -0.25f}, {kFOLKeyTab, 1, 0, 0}};
    for (const auto& a : arrows)
        expectPoint(FOLArrowOffset(a.key, a.zoom), a.x, a.y, "arrow");

    GridLine horizontal;
    horizontal.setGirddLine_Start_Point(FOLPoint{-100, 20});
    horizontal.setGirddLine_End_Point(FOLPoint{100, 20});
    EXPECT_FALSE(FOLNudgeGuide(horizontal, kFOLKeyLeftArrow));
    EXPECT_TRUE(FOLNudgeGuide(horizontal, kFOLKeyUpArrow));
    expectPoint(horizontal.getGirddLine_Start_Point(), -100, 19, "one page unit up");
    expectPoint(horizontal.getGirddLine_End_Point(), 100, 19, "both ends");
    // The grab band runs the length of the line and reaches 5 units to either side: 19 - 5 = 14,
    // height 10.
    EXPECT_EQ(horizontal.getGirddLineRect(), FOLMakeRect(-100, 14, 200, 10));
    GridLine vertical;
    vertical.setGirddLine_Direction(1);
    vertical.setGirddLine_Start_Point(FOLPoint{30, -50});
    vertical.setGirddLine_End_Point(FOLPoint{30, 50});
    EXPECT_TRUE(FOLNudgeGuide(vertical, kFOLKeyRightArrow));
    // The line has moved from x 30 to 31, and its band starts 5 to the left of that, at 26.
    EXPECT_EQ(vertical.getGirddLineRect(), FOLMakeRect(26, -50, 10, 100));

    const FOLRect bounds = FOLMakeRect(0, 0, 200, 100);
    // The ends are set to the bounds' left and right edges, 0 and 200, in place of the -100 and
    // 100 the line had before.
    EXPECT_TRUE(FOLDragGuide(horizontal, bounds, FOLPoint{50, 40}));
    EXPECT_EQ(horizontal.getGirddLine_Start_Point(), (FOLPoint{0, 40}));
    EXPECT_EQ(horizontal.getGirddLine_End_Point(), (FOLPoint{200, 40}));
    EXPECT_FALSE(FOLDragGuide(horizontal, bounds, FOLPoint{50, 9}));  // too near the top edge
    EXPECT_EQ(horizontal.getGirddLine_Start_Point(), (FOLPoint{0, 40}));

    // The origin is the smaller x and the smaller y, even when they come from different points: 4
    // from the pointer, 10 from the press.
    EXPECT_EQ(FOLBandRect(FOLPoint{10, 10}, FOLPoint{4, 20}), FOLMakeRect(4, 10, 6, 10));

    // The outer quarter of a corner handle rotates, its core resizes.
    const FOLRect handle = FOLMakeRect(0, 0, 8, 8);
    // The core of this square runs from 2 to 6 both ways. (0, 4) is level with it but outside it
    // in x, which is enough for the ring. (9, 9) lies outside the whole square.
    EXPECT_TRUE(FOLInRotationRing(handle, FOLPoint{1, 1}));
    EXPECT_TRUE(FOLInRotationRing(handle, FOLPoint{0, 4}));
    EXPECT_FALSE(FOLInRotationRing(handle, FOLPoint{4, 4}));
    EXPECT_FALSE(FOLInRotationRing(handle, FOLPoint{9, 9}));
}
