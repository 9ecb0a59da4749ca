/*
 * Checks the clone tool against a real document: the brush mask's weights, what a stroke copies
 * and from where, aligned and unaligned source movement, size keys, and undo. Each test picks a
 * source with chooseSource, paints with stroke, and compares the document's pixels with a copy
 * taken in SetUp. The tool lives in the global tool list and is shared by the tests, so SetUp puts
 * its settings back each time.
 */
#include "support/ModelFixture.h"

#include "CCloneAction.h"
#include "CCloneTool.h"
#include "CDrawTool.h"

#include "FOLKeyTable.h"

#include <cstring>

namespace {

class CloneTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        context.mode = kModeNormal;
        // Added only when missing, since the global list keeps the tool from one test to the next.
        if (!GetTheTools().FindTool(kDrawClone))
            GetTheTools().AddTool(std::make_unique<CCloneTool>());
        tool = dynamic_cast<CCloneTool*>(GetTheTools().FindTool(kDrawClone));
        ASSERT_NE(tool, nullptr);
        tool->m_nBrushSize = 50;
        tool->m_nSoftness = 50;
        tool->m_nOpacity = 100;
        tool->m_blAlign = true;
        tool->initTool();
        tool->setImage(doc->mCMBitmap());
        // A separate copy of the untouched picture, which before() and same() compare against.
        original = std::make_unique<FOLMacCMBitmap>(*doc->mCMBitmap());
    }
    // A press with the alternate key held sets the source instead of painting.
    void chooseSource(const FOLPoint& p) { tool->onLButtonDown(canvas.get(), FOLToolEvent{kFOLAlternateKeyMask, -1}, p); }
    // Press at the first point, drag through the rest, release at the last. Needs at least one
    // point; with exactly one it is a press and release on the spot.
    void stroke(const std::vector<FOLPoint>& points)
    {
        tool->onLButtonDown(canvas.get(), FOLToolEvent{}, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            tool->onMouseDrag(canvas.get(), FOLToolEvent{}, points[i]);
        tool->onLButtonUp(canvas.get(), FOLToolEvent{}, points.back());
    }
    static bool same(const BitmapImageRep& a, const BitmapImageRep& b)
    {
        return a.dataSize() == b.dataSize() && std::memcmp(a.bitmapData(), b.bitmapData(), a.dataSize()) == 0;
    }
    // Compares the first three bytes of a pixel; a fourth, if there is one, is left out.
    std::array<uint8_t, 3> now(int x, int y) const
    {
        const uint8_t* p = pixelAt(*doc->mCMBitmap(), x, y);
        return {p[0], p[1], p[2]};
    }
    std::array<uint8_t, 3> before(int x, int y) const
    {
        const uint8_t* p = pixelAt(*original, x, y);
        return {p[0], p[1], p[2]};
    }

    CCloneTool* tool = nullptr;
    std::unique_ptr<FOLMacCMBitmap> original;
};

TEST_F(CloneTest, TheBrushIsFullInsideTheFeatherRingAndEmptyOutside)
{
    struct Case {
        float softness;
        int opacity;
        // A -1 here means no exact weight is expected, only a fall from the centre outwards.
        int centre;      // weight at the centre
        int innerEdge;   // weight just inside r0
    };
    // Opacity scales the full weight: 40 percent of 255 is 102.
    const Case cases[] = {{0, 100, 255, 255}, {50, 100, 255, 255}, {0, 40, 102, 102}, {100, 100, -1, -1}, {50, 0, 0, 0}};
    for (const Case& c : cases) {
        tool->m_nSoftness = c.softness;
        tool->m_nOpacity = c.opacity;
        tool->makeBrushAlpha(40, 40);
        // Same ring as in the panel's preview, for a radius of 20: softness 50 gives k = 10 and r0
        // = 10, so the inner probe sits at x = 28; softness 0 gives k = 1, r0 = 19 and x = 37.
        int k = int(c.softness / 100 * 20);
        if (k == 0)
            k = 1;
        const int r0 = 20 - k;
        if (c.centre >= 0) {
            EXPECT_NEAR(tool->brushWeight(20, 20), c.centre, 1) << c.softness << " " << c.opacity;
            EXPECT_NEAR(tool->brushWeight(20 + r0 - 2, 20), c.innerEdge, 1) << c.softness << " " << c.opacity;
        } else {
            // Feather 100: the weight falls from the middle outwards.
            EXPECT_GT(tool->brushWeight(20, 20), tool->brushWeight(30, 20));
        }
        // Outside the disc nothing; at its very edge little.
        EXPECT_EQ(tool->brushWeight(0, 0), 0);
        // (2, 2) lies about 25 pixels from the centre, beyond the radius of 20 though inside the
        // mask's square.
        EXPECT_EQ(tool->brushWeight(2, 2), 0);
        EXPECT_LE(tool->brushWeight(39, 20), std::max(0, tool->brushWeight(20, 20) / 4)) << c.softness;
    }
}

TEST_F(CloneTest, OpacityZeroChangesNothingButIsStillOneStep)
{
    tool->m_nOpacity = 0;
    chooseSource({100, 100});
    stroke({{200, 150}, {210, 150}, {220, 155}});
    EXPECT_TRUE(same(*doc->mCMBitmap(), *original));
    // The step is recorded for the stroke itself, whether or not a pixel changed.
    EXPECT_EQ(undoSize(), 1);
}

TEST_F(CloneTest, AStrokeCopiesTheSourceUprightAndOnlyWhereTheSourceHasPixels)
{
    tool->m_nSoftness = 0;
    tool->m_nBrushSize = 20;
    // The source square reaches 8 pixels past the top-left corner.
    chooseSource({2, 2});
    stroke({{100, 80}});
    // Inside the full-weight disc the copy is exact and not mirrored.
    for (int d : {0, 3, 5})
        EXPECT_EQ(now(100 + d, 80 + d), before(2 + d, 2 + d)) << d;
    // Offset (-2, 4) from the press leads to (0, 6), the source's outermost column. The uneven
    // offset would also expose swapped axes.
    EXPECT_EQ(now(100 - 2, 80 + 4), before(0, 6));
    // Where the source square lies outside the picture nothing is painted.
    for (int d : {3, 5})
        EXPECT_EQ(now(100 - d, 80 - d), before(100 - d, 80 - d)) << d;
    // A stroke at the border paints inside the picture only.
    chooseSource({200, 150});
    stroke({{1, 298}});
    EXPECT_EQ(now(1, 298), before(200, 150));
    // The offset from target to source is (199, -148), so the corner pixel (0, 299) takes its
    // colour from (199, 151).
    EXPECT_EQ(now(0, 299), before(199, 151));
}

TEST_F(CloneTest, AStrokeNeverPicksUpWhatItPaintedButTheNextStrokeDoes)
{
    tool->m_nSoftness = 0;
    // A brush of 8 reaches about 4 pixels, so the stroke starting at x = 110 leaves the source
    // pixel at x = 100 alone.
    tool->m_nBrushSize = 8;
    chooseSource({100, 100});
    // The source moves onto what the press painted at (110, 100).
    stroke({{110, 100}, {120, 100}});
    // While the stroke lasts the source is read as it was before the press, so (120, 100) gets the
    // old colour of (110, 100).
    EXPECT_EQ(now(120, 100), before(110, 100));
    EXPECT_EQ(now(110, 100), before(100, 100));
    // Unaligned, the next stroke starts at the source again and reads the painted result.
    tool->m_blAlign = false;
    stroke({{300, 200}, {310, 200}});
    EXPECT_EQ(now(300, 200), before(100, 100));
    EXPECT_EQ(now(310, 200), before(100, 100)); // (110, 100) now holds (100, 100)'s colour
}

TEST_F(CloneTest, AlignedStrokesCarryTheOffsetAlsoFromTheImageEdge)
{
    struct Case {
        FOLPoint source, first, second;
        bool aligned;
        FOLPoint expected; // the source when the second stroke starts
    };
    // Aligned, the source moves by the distance between the two presses: 250 - 150 = 100 takes x
    // from 50 to 150. Unaligned, it returns to the chosen point. The last two rows show that a
    // press at coordinate 0 counts as a position like any other.
    const Case cases[] = {
        {{50, 50}, {150, 100}, {250, 100}, true, {150, 50}},
        {{50, 50}, {150, 100}, {250, 100}, false, {50, 50}},
        {{200, 50}, {0, 100}, {100, 100}, true, {300, 50}},  // a first stroke from x = 0
        {{200, 150}, {100, 0}, {100, 30}, true, {200, 180}}, // and from y = 0
    };
    for (const Case& c : cases) {
        tool->m_blAlign = c.aligned;
        chooseSource(c.source);
        stroke({c.first});
        EXPECT_EQ(tool->m_ClonePoint, c.source);
        // Only pressed, not released, so that the source point is read at the start of the second
        // stroke.
        tool->onLButtonDown(canvas.get(), FOLToolEvent{}, c.second);
        EXPECT_EQ(tool->m_ClonePoint.x, c.expected.x) << c.first.x << "," << c.first.y;
        EXPECT_EQ(tool->m_ClonePoint.y, c.expected.y) << c.first.x << "," << c.first.y;
        tool->onLButtonUp(canvas.get(), FOLToolEvent{}, c.second);
    }
}

TEST_F(CloneTest, HoldingABracketStepsTheSizeByTheRepeatCountWithinItsLimits)
{
    chooseSource({100, 100});
    std::vector<int> sizes;
    // The key stays down without an onKeyUp, so each call steps by one more than the last: 50 + 1,
    // + 2, + 3, + 4, + 5 ends at 65.
    for (int i = 0; i < 5; ++i) {
        tool->onKeyDown(canvas.get(), FOLToolEvent{0, kFOLKeyRightBracket});
        sizes.push_back(tool->m_nBrushSize);
    }
    EXPECT_EQ(sizes, (std::vector<int>{51, 53, 56, 60, 65}));
    EXPECT_TRUE(tool->m_blIsBrushChanging);
    // A press while the size changes is ignored.
    tool->onLButtonDown(canvas.get(), FOLToolEvent{}, {200, 200});
    EXPECT_FALSE(tool->m_IsSelectedPaint);
    tool->onKeyUp(canvas.get(), FOLToolEvent{0, kFOLKeyRightBracket});
    EXPECT_FALSE(tool->m_blIsBrushChanging);
    // By the time the key is released the mask has been rebuilt at the final size.
    EXPECT_EQ(tool->brushAlpha().width(), 65);
    // Steps of 1 and 2 would lead from 7 to 4; the lower limit holds it at 5.
    tool->m_nBrushSize = 7;
    tool->onKeyDown(canvas.get(), FOLToolEvent{0, kFOLKeyLeftBracket});
    tool->onKeyDown(canvas.get(), FOLToolEvent{0, kFOLKeyLeftBracket});
    EXPECT_EQ(tool->m_nBrushSize, 5);
    tool->onKeyUp(canvas.get(), FOLToolEvent{0, kFOLKeyLeftBracket});
    // Steps of 1 and 2 would lead from 999 to 1002; the upper limit holds it at 1000.
    tool->m_nBrushSize = 999;
    tool->onKeyDown(canvas.get(), FOLToolEvent{0, kFOLKeyRightBracket});
    tool->onKeyDown(canvas.get(), FOLToolEvent{0, kFOLKeyRightBracket});
    EXPECT_EQ(tool->m_nBrushSize, 1000);
    tool->onKeyUp(canvas.get(), FOLToolEvent{0, kFOLKeyRightBracket});
}

TEST_F(CloneTest, UndoAndRedoRestoreTheStrokeInTheDocumentAndTheSource)
{
    chooseSource({100, 100});
    stroke({{200, 150}, {220, 160}});
    const auto painted = std::make_unique<FOLMacCMBitmap>(*doc->mCMBitmap());
    EXPECT_FALSE(same(*painted, *original));
    // The tool's own source picture has to follow the document after a stroke, an undo and a redo,
    // or the next stroke would copy outdated pixels.
    EXPECT_TRUE(same(*tool->MainImgFrom(), *painted));
    canvas->onEditUndo();
    EXPECT_TRUE(same(*doc->mCMBitmap(), *original));
    EXPECT_TRUE(same(*tool->MainImgFrom(), *original));
    canvas->onEditRedo();
    EXPECT_TRUE(same(*doc->mCMBitmap(), *painted));
    EXPECT_TRUE(same(*tool->MainImgFrom(), *painted));
    // The step keeps the stroke's rectangle twice, not the picture.
    auto* action = dynamic_cast<CCloneAction*>(canvas->lastAction());
    ASSERT_NE(action, nullptr);
    // The presses lie 20 by 10 pixels apart and the brush is 50 wide, so the rectangle is 20 + 50
    // = 70 by 10 + 50 = 60. At 3 bytes a pixel, kept twice, that is 25200 bytes.
    EXPECT_EQ(action->rect().width, 70);
    EXPECT_EQ(action->rect().height, 60);
    EXPECT_EQ(action->patchBytes(), size_t(2 * 70 * 60 * 3));
}

TEST_F(CloneTest, OfTwentyOneStrokesTwentyCanBeUndone)
{
    // Strokes 15 pixels apart with a brush of 10 do not overlap, so each centre from x = 40 to 340
    // tells whether its own stroke was undone.
    tool->m_nBrushSize = 10;
    chooseSource({20, 20});
    for (int i = 0; i < 21; ++i)
        stroke({{float(40 + 15 * i), 200}});
    int undone = 0;
    while (canvas->canDoUndo()) {
        canvas->onEditUndo();
        ++undone;
    }
    // The history holds 20 steps; the 21st stroke pushes out the oldest, which can then no longer
    // be undone.
    EXPECT_EQ(undone, 20);
    // The first stroke stays; every later one is gone.
    EXPECT_NE(now(40, 200), before(40, 200));
    for (int i = 1; i < 21; ++i)
        EXPECT_EQ(now(40 + 15 * i, 200), before(40 + 15 * i, 200)) << i;
}

TEST_F(CloneTest, WithoutASourceAPressAsksForOneAndPaintsNothing)
{
    // Relies on SetUp leaving the shared tool without a source, even after a test that chose one.
    stroke({{200, 150}});
    ASSERT_EQ(context.errors.size(), 1u);
    EXPECT_TRUE(same(*doc->mCMBitmap(), *original));
    EXPECT_EQ(undoSize(), 0);
}

} // namespace
