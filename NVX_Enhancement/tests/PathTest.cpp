// Paths: the selection tracer at the selection's level, outlines to paths, the path object,
// its archive, the cut-out's transparency, and the pen.
#include "support/ModelFixture.h"

#include "CAppModeManager.h"
#include "CBezierTool.h"
#include "CBoundryMaker.h"
#include "CDrawBezier.h"
#include "CDrawTool.h"
#include "FOLArchiver.h"
#include "FOLKeyTable.h"
#include "FOLQImageBridge.h"
#include "FOLSelectionOutlines.h"

#include <QImage>

#include <cmath>
#include <fstream>
#include <tuple>

namespace {

// A 24-bit selection mask (stored as bitmaps keep it, bottom row first) from rows of '#'
// (255), '+' (128), '-' (127) and '.' (0); the first string is the picture's top row.
std::unique_ptr<FOLMacCMBitmap> makeSelection(const std::vector<std::string>& rows)
{
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    auto mask = std::make_unique<FOLMacCMBitmap>();
    EXPECT_TRUE(mask->createBitmapImageRep(nullptr, w, h, 8, 3, false, w * 3 + 2, 24));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            const uint8_t v = c == '#' ? 255 : c == '+' ? 128 : c == '-' ? 127 : 0;
            auto* p = const_cast<uint8_t*>(pixelAt(*mask, x, y));
            p[0] = p[1] = p[2] = v;
        }
    return mask;
}

// A mask of w × h with the rectangles given (x, y, w, h from the top-left) selected.
std::unique_ptr<FOLMacCMBitmap> boxes(int w, int h, const std::vector<QRect>& rects)
{
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (const QRect& r : rects)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    return makeSelection(rows);
}

std::vector<_BoundSeg> traceRecords(const FOLMacCMBitmap& mask, int& runs)
{
    const FOLByteMask m = FOLByteMaskOf(mask);
    CBoundryMaker maker(CBoundryMaker::kSelectionInsideLevel);
    return maker.sort_boundary(maker.find_mask_boundary(m.topRow, m.width, m.height, m.stride, m.bytesPerPixel,
                                                        BoundarySeg_Rect, 0, 0, m.width, m.height),
                               runs);
}

bool samePoint(const FOLPoint& a, const FOLPoint& b) { return a.x == b.x && a.y == b.y; }

// A closed path through the nodes, each a corner (both control points on it).
std::unique_ptr<CDrawBezier> closedPath(const std::vector<FOLPoint>& nodes)
{
    auto path = std::make_unique<CDrawBezier>();
    for (const FOLPoint& p : nodes)
        path->AddPoint(p);
    // Node 0's control point goes back onto it: a polygon.
    path->setPointAt(1, nodes[0]);
    path->IsFinished = true;
    path->AddPoint(nodes[0]);
    path->m_nCurPt = -1;
    return path;
}

} // namespace

// --- the tracer at the selection's level -----------------------------------------------------------

TEST(SelectionTracer, RecordsRunsAndLevels)
{
    int runs = 0;
    // One pixel at (3, 5): four pieces in one run, in the order the chain finds them.
    std::vector<std::string> rows(8, std::string(6, '.'));
    rows[5][3] = '#';
    std::vector<_BoundSeg> r = traceRecords(*makeSelection(rows), runs);
    const std::vector<_BoundSeg> chain{{3, 5, 4, 5, 1, 1}, {4, 5, 4, 6, 0, 1}, {4, 6, 3, 6, 0, 1},
                                       {3, 6, 3, 5, 1, 1}, {-1, -1, -1, -1, 0, 0}};
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(r, chain);

    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int runs;
    };
    const Case cases[] = {
        {"127 is outside", {"...", ".-.", "..."}, 0},
        {"128 is inside", {"...", ".+.", "..."}, 1},
        {"a ring: outside and hole", {"#####", "#...#", "#...#", "#####"}, 2},
        {"the border closes an area on it", {"##.", "##.", "..."}, 1},
        {"the whole mask", {"##", "##"}, 1},
    };
    for (const Case& c : cases) {
        r = traceRecords(*makeSelection(c.rows), runs);
        EXPECT_EQ(runs, c.runs) << c.name;
        EXPECT_EQ(r.empty(), c.runs == 0) << c.name;
        // Every run ends where it starts.
        size_t first = 0;
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i].isSeparator()) {
                EXPECT_EQ(r[i - 1].x2, r[first].x1) << c.name;
                EXPECT_EQ(r[i - 1].y2, r[first].y1) << c.name;
                first = i + 1;
            }
    }
    // The page outlines keep their own level.
    EXPECT_EQ(CBoundryMaker().find_mask_boundary(FOLByteMaskOf(*makeSelection({"-"})).topRow, 1, 1, 3, 3,
                                                 BoundarySeg_Rect, 0, 0, 1, 1)
                  .size(),
              4u);
}

TEST(SelectionTracer, TheTopRowOfTheBitmapIsRowZero)
{
    // Stored bottom row first, read from the top: an area at the top-left is at y 0.
    const std::vector<FOLOutline> outlines = FOLTraceSelection(FOLByteMaskOf(*boxes(10, 8, {QRect(0, 0, 2, 3)})));
    ASSERT_EQ(outlines.size(), 1u);
    float maxY = 0, minY = 100;
    for (const FOLPoint& p : outlines[0]) {
        maxY = std::max(maxY, p.y);
        minY = std::min(minY, p.y);
    }
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 3);
}

// --- line steps and outlines to paths --------------------------------------------------------------

TEST(SelectionOutlines, LineSteps)
{
    struct Case {
        FOLPoint a, b;
        std::vector<FOLPoint> steps;
    };
    const Case cases[] = {
        {{2, 5}, {6, 5}, {{3, 5.5f}, {4, 5.5f}, {5, 5.5f}, {6, 5.5f}}},
        {{6, 5}, {4, 5}, {{5, 5.5f}, {4, 5.5f}}},
        {{3, 1}, {3, 3}, {{3.5f, 2}, {3.5f, 3}}},
        {{2, 2}, {2, 2}, {}},
        {{0, 0}, {3, 3}, {}},
        // A fractional end stops after the rounded number of steps.
        {{0, 0}, {2.4f, 0}, {{1, 0.5f}, {2, 0.5f}}},
    };
    for (const Case& c : cases) {
        std::vector<FOLPoint> out;
        LineDDA(c.a.x, c.a.y, c.b.x, c.b.y, out);
        ASSERT_EQ(out.size(), c.steps.size()) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_TRUE(samePoint(out[i], c.steps[i])) << i << ": " << out[i].x << "," << out[i].y;
    }
}

TEST_F(ModelTest, OutlinesBecomeClosedPathsAndTheMaskIsEmptied)
{
    context.mode = kModeLasso;
    // Too small for one curve (6 steps round a 1 × 2 area): no path, and the mask empties.
    doc->setmBmpSelImage(boxes(400, 300, {QRect(5, 5, 1, 2)}));
    doc->updateSelPts(canvas.get());
    EXPECT_EQ(doc->selectionRegions().count(), 1u);
    EXPECT_EQ(doc->convertToBezier(), 0);
    EXPECT_TRUE(doc->getObjects().empty());
    EXPECT_TRUE(doc->selectionRegions().empty());
    ASSERT_NE(doc->mBmpSelImage(), nullptr);
    EXPECT_EQ(pixelAt(*doc->mBmpSelImage(), 5, 5)[0], 0);
    doc->updateSelPts(canvas.get());
    EXPECT_TRUE(doc->selectionRegions().empty());

    // Two areas: two closed, locked, plain cut-out paths whose nodes lie on their areas.
    doc->setmBmpSelImage(boxes(400, 300, {QRect(10, 20, 30, 40), QRect(200, 100, 50, 20)}));
    doc->updateSelPts(canvas.get());
    ASSERT_EQ(doc->convertToBezier(), 2);
    ASSERT_EQ(doc->objectCount(), 2u);
    const QRect areas[] = {QRect(10, 20, 30, 40), QRect(200, 100, 50, 20)};
    for (size_t i = 0; i < 2; ++i) {
        auto* path = dynamic_cast<CDrawBezier*>(doc->objectAtIndex(i));
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(path->IsFinished);
        EXPECT_TRUE(path->m_blLock);
        EXPECT_FALSE(path->m_blIsInvert);
        EXPECT_FALSE(path->m_blColorCorrection);
        EXPECT_TRUE(CDrawBezier::pointsFitNodes(path->m_nPts(), path->nHandles, true));
        EXPECT_TRUE(samePoint(path->points().back(), path->points().front()));
        const FOLRect b = path->m_position;
        // The bounds take in the control points, which reach a little past the corners.
        EXPECT_NEAR(b.origin.x, areas[i].x(), 6);
        EXPECT_NEAR(b.origin.y, areas[i].y(), 6);
        EXPECT_NEAR(b.size.width, areas[i].width(), 8);
        EXPECT_NEAR(b.size.height, areas[i].height(), 8);
        // The middle of the area is inside, a point beside it is not.
        EXPECT_TRUE(path->intersects(FOLMakeRect(areas[i].center().x(), areas[i].center().y(), 1, 1)));
        EXPECT_FALSE(path->intersects(FOLMakeRect(areas[i].right() + 20, areas[i].center().y(), 1, 1)));
    }
    doc->updateSelPts(canvas.get());
    EXPECT_TRUE(doc->selectionRegions().empty());
}

TEST_F(ModelTest, InvertingTheSelectionFlipsEveryPixelOrNothing)
{
    context.mode = kModeLasso;
    // No region: nothing changes.
    doc->setmBmpSelImage(boxes(6, 4, {}));
    doc->updateSelPts(canvas.get());
    EXPECT_FALSE(doc->invertSelection());
    std::vector<std::string> rows{"......", ".#....", "......", "......"};
    auto mask = makeSelection(rows);
    // A first byte of 1 counts as selected when inverting (it turns black).
    const_cast<uint8_t*>(pixelAt(*mask, 4, 2))[0] = 1;
    doc->setmBmpSelImage(std::move(mask));
    doc->updateSelPts(canvas.get());
    ASSERT_TRUE(doc->invertSelection());
    EXPECT_TRUE(doc->selectionRegions().empty());
    const FOLMacCMBitmap& m = *doc->mBmpSelImage();
    for (const auto& [x, y, v] : {std::tuple{1, 1, 0}, std::tuple{4, 2, 0}, std::tuple{0, 0, 255}, std::tuple{5, 3, 255}})
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(pixelAt(m, x, y)[s], v) << x << "," << y;
}

// --- the path object --------------------------------------------------------------------------------------

TEST_F(ModelTest, PathBuildingAndNodeEditing)
{
    CDrawBezier first;
    first.AddPoint({10, 20});
    ASSERT_EQ(first.m_nPts(), 2);
    EXPECT_TRUE(samePoint(first.pointAt(1), {11, 21}));
    EXPECT_EQ(first.m_nCurPt, 1);
    EXPECT_EQ(first.nHandles, 1);

    // Three nodes closed: ten points, four nodes, the last point on node 0.
    CDrawBezier three;
    for (FOLPoint p : {FOLPoint{10, 20}, FOLPoint{50, 20}, FOLPoint{50, 60}})
        three.AddPoint(p);
    EXPECT_EQ(three.m_nCurPt, 7);
    three.IsFinished = true;
    three.AddPoint({0, 0});
    EXPECT_EQ(three.m_nPts(), 10);
    EXPECT_EQ(three.nHandles, 4);
    EXPECT_EQ(three.m_nCurPt, -1);
    EXPECT_TRUE(samePoint(three.points().back(), {10, 20}));
    EXPECT_FALSE(CDrawBezier().intersects(FOLMakeRect(0, 0, 1, 1)));

    // A straight two-node path: a node at the rounded middle of the segment before node 1,
    // none before node 0, none for a miss.
    auto* two = static_cast<CDrawBezier*>(doc->addDrawObject(std::make_unique<CDrawBezier>()));
    two->AddPoint({10, 10});
    two->AddPoint({31, 10});
    EXPECT_FALSE(two->intersects(FOLMakeRect(20, 10, 1, 1)));
    two->AddPointBefore({10, 10});
    two->AddPointBefore({100, 100});
    two->RemoveNodeAt({100, 100});
    EXPECT_EQ(two->m_nPts(), 5);
    two->AddPointBefore({31, 10});
    ASSERT_EQ(two->m_nPts(), 8);
    EXPECT_EQ(two->nHandles, 3);
    EXPECT_EQ(two->m_nCurPt, -1);
    for (int i : {2, 3, 4})
        EXPECT_TRUE(samePoint(two->pointAt(i), {20, 10})) << i; // (10 + 33 + 93 + 31) / 8 = 20.875
    EXPECT_TRUE(samePoint(two->pointAt(6), {31, 10}));
    // Removing it again; node 0 stays.
    two->RemoveNodeAt({20, 10});
    EXPECT_EQ(two->m_nPts(), 5);
    EXPECT_EQ(two->nHandles, 2);
    two->RemoveNodeAt({10, 10});
    EXPECT_EQ(two->m_nPts(), 5);

    // A live correction region answers -1 to both hit tests.
    two->m_blColorCorrection = two->m_blcanColorCorrect = true;
    EXPECT_EQ(two->getCurrentPt({31, 10}), -1);
    EXPECT_EQ(two->getCtrlPt({31, 10}), -1);
    two->m_blcanColorCorrect = false;
    EXPECT_EQ(two->getCurrentPt({31, 10}), 3);
    EXPECT_EQ(two->getCtrlPt({31, 10}), 4);
}

TEST_F(ModelTest, PathsRoundTripThroughSelectionFilesAndDamagedOnesAreRefused)
{
    auto shape = closedPath({{10, 10}, {60, 12.5f}, {40, 70}});
    shape->m_blIsInvert = true;
    shape->setPointAt(4, {70.25f, 30});
    const std::vector<FOLPoint> points = shape->points();
    doc->addDrawObject(std::move(shape));
    // An open path is not written.
    doc->addDrawObject(std::make_unique<CDrawBezier>())->setPosition(FOLMakeRect(0, 0, 1, 1));
    static_cast<CDrawBezier*>(doc->objectAtIndex(1))->AddPoint({5, 5});
    ASSERT_TRUE(doc->saveLSOFile(path("cut.lso"), 2));

    context.mode = kModeLasso;
    FOLMacEnhancementDocument again;
    ASSERT_TRUE(again.loadLSOFile(path("cut.lso")));
    ASSERT_EQ(again.objectCount(), 1u);
    auto* back = dynamic_cast<CDrawBezier*>(again.objectAtIndex(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nPts(), 10);
    EXPECT_EQ(back->nHandles, 4);
    EXPECT_TRUE(back->IsFinished);
    EXPECT_TRUE(back->m_blIsInvert);
    EXPECT_TRUE(back->m_blLock);
    EXPECT_FALSE(back->m_blColorCorrection);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(samePoint(back->points()[i], points[i])) << i;
    // Loaded in the colour-correction mode it is a correction region.
    context.mode = kModeColorCorrect;
    FOLMacEnhancementDocument third;
    ASSERT_TRUE(third.loadLSOFile(path("cut.lso")));
    EXPECT_TRUE(static_cast<CDrawBezier*>(third.objectAtIndex(0))->m_blColorCorrection);

    // Damaged paths: the counts must fit each other and the data.
    auto archive = [](int32_t count, int32_t pointsWritten, int32_t finished, int32_t handles, float x) {
        FOLArchiveWriter coder;
        coder.beginObject();
        coder.encodeString(kLassoVersionText);
        coder.encodeString("CDrawBezier");
        coder.beginObject();
        coder.encodeInt32(count);
        for (int32_t i = 0; i < pointsWritten; ++i) {
            coder.encodeFloat(i == 0 ? x : 1.0f);
            coder.encodeFloat(2.0f);
        }
        coder.encodeInt32(finished);
        coder.encodeInt32(0);
        coder.encodeInt32(handles);
        coder.encodeInt32(0);
        coder.endObject();
        coder.endObject();
        return coder.toBytes();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"closed, 3n - 2", archive(10, 10, 1, 4, 1), true},
        {"open, 3n - 1", archive(5, 5, 0, 2, 1), true},
        {"closed with the open count", archive(11, 11, 1, 4, 1), false},
        {"open with the closed count", archive(10, 10, 0, 4, 1), false},
        {"no nodes", archive(0, 0, 1, 0, 1), false},
        {"more points than the data", archive(1000000, 10, 1, 333334, 1), false},
        {"a negative count", archive(-2, 0, 1, 0, 1), false},
        {"a coordinate that is not a number", archive(10, 10, 1, 4, std::nanf("")), false},
        {"a finished flag of 2", archive(10, 10, 2, 4, 1), false},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<CDrawObj>> objects;
        std::string reason;
        EXPECT_EQ(FOLMacEnhancementDocument::decodeSelection(c.bytes, objects, nullptr, &reason), c.accepted) << c.name;
        EXPECT_EQ(objects.size(), c.accepted ? 1u : 0u) << c.name;
    }
}

// --- the cut-out's transparency ------------------------------------------------------------------------------

TEST_F(ModelTest, CutOutTransparency)
{
    context.mode = kModeLasso;
    // No closed cut-out path: no mask (an open path and a correction path do not count).
    doc->addDrawObject(std::make_unique<CDrawBezier>());
    static_cast<CDrawBezier*>(doc->objectAtIndex(0))->AddPoint({1, 1});
    auto correction = closedPath({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    correction->m_blColorCorrection = true;
    doc->addDrawObject(std::move(correction));
    EXPECT_EQ(CLassoMode::PrepareAlphaData(*doc), nullptr);

    struct Probe {
        int x, y, level;
    };
    struct Case {
        const char* name;
        bool firstInverted, secondInverted;
        std::vector<Probe> probes;
    };
    // Path A covers (20..120, 20..100), path B (80..200, 60..160), B after A.
    const Case cases[] = {
        {"only inverted paths: opaque but inside", true, true, {{5, 5, 255}, {50, 50, 0}, {150, 140, 0}, {300, 250, 255}}},
        {"plain under inverted: the later wins", false, true, {{5, 5, 0}, {50, 50, 255}, {100, 80, 0}, {150, 140, 0}}},
        {"inverted under plain: the later wins", true, false, {{5, 5, 0}, {50, 50, 0}, {100, 80, 255}, {150, 140, 255}}},
    };
    for (const Case& c : cases) {
        while (doc->objectCount() > 2)
            doc->removeObjectAtIndex(2);
        auto a = closedPath({{20.5f, 20}, {120, 20}, {120, 100}, {20.5f, 100}});
        a->m_blIsInvert = c.firstInverted;
        auto b = closedPath({{80, 60}, {200, 60}, {200, 160}, {80, 160}});
        b->m_blIsInvert = c.secondInverted;
        doc->addDrawObject(std::move(a));
        doc->addDrawObject(std::move(b));
        std::unique_ptr<FOLMacCMBitmap> mask = CLassoMode::PrepareAlphaData(*doc);
        ASSERT_NE(mask, nullptr) << c.name;
        ASSERT_EQ(mask->pixelsWide(), 400);
        ASSERT_EQ(mask->pixelsHigh(), 300);
        for (const Probe& p : c.probes)
            EXPECT_EQ(pixelAt(*mask, p.x, p.y)[0], p.level) << c.name << " at " << p.x << "," << p.y;
        // The edge is anti-aliased: a pixel across it lies between.
        if (!c.firstInverted) {
            const int edge = pixelAt(*mask, 20, 50)[0];
            EXPECT_GT(edge, 0) << c.name;
            EXPECT_LT(edge, 255) << c.name;
        }
    }
}

// --- the pen --------------------------------------------------------------------------------------------------

class PenTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        pen = dynamic_cast<CBezierTool*>(GetTheTools().FindTool(kDrawPen));
        ASSERT_NE(pen, nullptr);
        pen->m_bzObj = nullptr;
        GetTheTools().SetActiveTool(kDrawPen);
        pen->m_bzObj = nullptr;
        pen->IsFinished = false;
        pen->m_blIsClrCorrect = false;
        context.mode = kModeLasso;
    }
    void TearDown() override
    {
        pen->m_bzObj = nullptr;
        GetTheTools().SetActiveTool(kDrawSelect);
        ModelTest::TearDown();
    }
    void press(FOLPoint p, unsigned long flags = 0) { canvas->onLButtonDown(FOLToolEvent{flags, -1}, p); }
    void release(FOLPoint p, unsigned long flags = 0) { canvas->onLButtonUp(FOLToolEvent{flags, -1}, p); }
    void drag(FOLPoint p, unsigned long flags = 0) { canvas->onMouseDrag(FOLToolEvent{flags, -1}, p); }
    void click(FOLPoint p, unsigned long flags = 0)
    {
        press(p, flags);
        release(p, flags);
    }
    CDrawBezier* path(size_t i = 0) const { return dynamic_cast<CDrawBezier*>(doc->objectAtIndex(i)); }
    int activeTool() const { return GetTheTools().GetActiveTool() ? GetTheTools().GetActiveTool()->mDrawAction() : -1; }
    // Draws a closed triangle with the pen, closing by a press on node 0.
    CDrawBezier* triangle()
    {
        click({50, 50});
        click({150, 50});
        click({100, 150});
        click({51, 51});
        return path(doc->objectCount() - 1);
    }

    CBezierTool* pen = nullptr;
};

TEST_F(PenTest, PressingNearNodeZeroClosesEvenWithOneNode)
{
    press({100, 100});
    EXPECT_EQ(context.capture, 1);
    ASSERT_NE(path(), nullptr);
    EXPECT_EQ(pen->m_bzObj, path());
    release({100, 100});
    press({102, 98});
    CDrawBezier* p = path();
    EXPECT_TRUE(p->IsFinished);
    EXPECT_EQ(p->m_nPts(), 4);
    EXPECT_EQ(p->nHandles, 2);
    EXPECT_TRUE(p->m_blLock);
    EXPECT_EQ(context.capture, 0);
    EXPECT_EQ(pen->m_bzObj, nullptr);
    EXPECT_EQ(activeTool(), kDrawSelect);
    EXPECT_TRUE(canvas->isSelected(p));
}

TEST_F(PenTest, DragsShapeTheNewestNode)
{
    // Right after starting, node 0's control point follows alone.
    press({50, 50});
    drag({60, 40});
    EXPECT_TRUE(samePoint(path()->pointAt(1), {60, 40}));
    release({60, 40});
    // Right after adding a node, its outgoing control point follows and the incoming one
    // mirrors it: a smooth node.
    press({150, 50});
    drag({170, 60});
    EXPECT_TRUE(samePoint(path()->pointAt(4), {170, 60}));
    EXPECT_TRUE(samePoint(path()->pointAt(2), {130, 40}));
    EXPECT_TRUE(samePoint(path()->pointAt(3), {150, 50}));
    release({170, 60});
    EXPECT_EQ(path()->m_nCurPt, -1);
}

TEST_F(PenTest, ReturnClosesAnOpenPathOnly)
{
    FOLToolEvent returnKey{0, kFOLKeyReturn};
    pen->onKeyDown(canvas.get(), returnKey);
    EXPECT_EQ(doc->objectCount(), 0u);
    click({50, 50});
    click({150, 50});
    click({100, 150});
    pen->onKeyDown(canvas.get(), returnKey);
    CDrawBezier* p = path();
    EXPECT_TRUE(p->IsFinished);
    EXPECT_EQ(p->m_nPts(), 10);
    EXPECT_EQ(p->nHandles, 4);
    EXPECT_EQ(context.capture, 0);
    EXPECT_EQ(activeTool(), kDrawSelect);
    EXPECT_TRUE(canvas->isSelected(p));
}

TEST_F(PenTest, RightClicksTakeBackNodesAndDroppingThePathEndsTheCapture)
{
    click({50, 50});
    click({150, 50});
    click({100, 150});
    EXPECT_EQ(path()->m_nPts(), 8);
    canvas->onRButtonDown({}, {10, 10});
    EXPECT_EQ(path()->m_nPts(), 5);
    EXPECT_EQ(path()->m_nCurPt, -1);
    EXPECT_EQ(path()->nHandles, 2);
    EXPECT_EQ(context.capture, 1);
    // Down to node 0: the path goes and the toolbar takes input again.
    canvas->onRButtonDown({}, {10, 10});
    EXPECT_EQ(doc->objectCount(), 0u);
    EXPECT_EQ(pen->m_bzObj, nullptr);
    EXPECT_EQ(context.capture, 0);
    // A path of one node goes at the first right click.
    click({20, 20});
    EXPECT_EQ(doc->objectCount(), 1u);
    EXPECT_EQ(context.capture, 1);
    canvas->onRButtonDown({}, {20, 20});
    EXPECT_EQ(doc->objectCount(), 0u);
    EXPECT_EQ(context.capture, 0);
}

TEST_F(PenTest, ShiftDragOfNodeZeroMovesItWithTheClosingNodeOnly)
{
    CDrawBezier* p = triangle();
    ASSERT_TRUE(p->IsFinished);
    const FOLPoint out0 = p->pointAt(1), inLast = p->pointAt(p->m_nPts() - 2);
    GetTheTools().SetActiveTool(kDrawPen);
    press({50, 50}, kFOLShiftKeyMask);
    EXPECT_EQ(pen->m_bzObj, p);
    EXPECT_EQ(p->m_nCurPt, 0);
    drag({40, 45}, kFOLShiftKeyMask);
    EXPECT_TRUE(samePoint(p->pointAt(0), {40, 45}));
    EXPECT_TRUE(samePoint(p->points().back(), {40, 45}));
    EXPECT_TRUE(samePoint(p->pointAt(1), out0));
    EXPECT_TRUE(samePoint(p->pointAt(p->m_nPts() - 2), inLast));
    // Another node takes its control points along.
    release({40, 45});
    press({150, 50}, kFOLShiftKeyMask);
    drag({155, 52}, kFOLShiftKeyMask);
    for (int i : {2, 3, 4})
        EXPECT_TRUE(samePoint(p->pointAt(i), {155, 52})) << i;
}

TEST_F(PenTest, NodeMenuOnNodesOnlyAndItsCommands)
{
    CDrawBezier* p = triangle();
    // Control-point drags made node 1 smooth: its outgoing control point lies apart.
    GetTheTools().SetActiveTool(kDrawPen);
    press({150, 50}, kFOLCommandKeyMask);
    release({150, 50});
    p->setPointAt(4, {170, 50});
    p->setPointAt(2, {130, 50});
    struct Case {
        FOLPoint at;
        bool menu;
    };
    for (const Case& c : {Case{{170, 50}, false}, Case{{150, 50}, true}, Case{{50, 50}, true}, Case{{300, 300}, false}}) {
        canvas->nodeMenus.clear();
        canvas->onRButtonDown({}, c.at);
        EXPECT_EQ(canvas->nodeMenus.size(), c.menu ? 1u : 0u) << c.at.x << "," << c.at.y;
        EXPECT_EQ(activeTool(), kDrawSelect);
    }
    // Add Node at node 1 puts a corner before it; Delete Node takes it out again.
    canvas->select(p, false);
    canvas->m_lassoNode = {150, 50};
    canvas->addNode();
    EXPECT_EQ(p->nHandles, 5);
    EXPECT_EQ(p->m_nPts(), 13);
    canvas->m_lassoNode = p->pointAt(3);
    canvas->deleteNode();
    EXPECT_EQ(p->nHandles, 4);
}

TEST_F(PenTest, APressOnANodeBorrowsThePenUntilTheRelease)
{
    context.mode = kModeColorCorrect;
    pen->m_blIsClrCorrect = true;
    CDrawBezier* p = triangle();
    ASSERT_TRUE(p->m_blColorCorrection);
    EXPECT_EQ(activeTool(), kDrawSelect);
    // A live region keeps its geometry: no hand-over.
    press({150, 50});
    EXPECT_EQ(activeTool(), kDrawSelect);
    release({150, 50});
    p->m_blcanColorCorrect = false;
    p->dropPhoto();
    press({150, 50});
    EXPECT_EQ(activeTool(), kDrawPen);
    EXPECT_EQ(pen->m_bzObj, p);
    EXPECT_TRUE(context.flags & kFlagPenBorrowed);
    release({150, 50});
    EXPECT_EQ(activeTool(), kDrawSelect);
    EXPECT_FALSE(context.flags & kFlagPenBorrowed);
    // A press beside every path keeps the select tool.
    press({300, 250});
    EXPECT_EQ(activeTool(), kDrawSelect);
    release({300, 250});
}
