/*
 * Drives the lasso, the magic wand, invert and the moving dashes over small painted pictures and
 * compares the result pixel by pixel. The tools write into the document's selection image; in the
 * cut-out mode that image is traced into regions, which the canvas turns into light and dark dash
 * paths. A test installs its picture first, then configures the wand, because the wand is given a
 * copy of the picture and a pointer to the current selection image.
 */
#include "support/ModelFixture.h"

#include "CFreeHandTool.h"
#include "CMagicWandTool.h"
#include "CSelRegion.h"
#include "FOLPictureRows.h"

#include "FOLKeyTable.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include <QPainter>

namespace {

using Rgb = std::array<uint8_t, 3>;

// Rows are two bytes longer than their pixels need, 122 bytes for a width of 40, so code that
// takes rows to be tightly packed reads wrong pixels and fails here. Rows are therefore reached
// through FOLPictureRow.
std::unique_ptr<FOLMacCMBitmap> paintPicture(int w, int h, const std::function<Rgb(int, int)>& colour)
{
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    bitmap->createBitmapImageRep(nullptr, w, h, 8, 3, false, w * 3 + 2, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            std::copy(c.begin(), c.end(), FOLPictureRow(*bitmap, y) + x * 3);
        }
    return bitmap;
}

class SelectionTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Tracing into regions depends on this mode; in the colour correction mode a lasso leaves
        // the regions as they were.
        context.mode = kModeLasso;
    }
    void usePicture(std::unique_ptr<FOLMacCMBitmap> picture)
    {
        doc->setmBitamp(std::move(picture));
        doc->newSelectionImage();
    }
    // Looks at the first byte of the pixel and counts any value but 0 as selected.
    bool selected(int x, int y) const { return pixelAt(*doc->mBmpSelImage(), x, y)[0] != 0; }
    std::set<std::pair<int, int>> selection() const
    {
        std::set<std::pair<int, int>> s;
        const FOLSize size = doc->getSize();
        for (int y = 0; y < int(size.height); ++y)
            for (int x = 0; x < int(size.width); ++x)
                if (selected(x, y))
                    s.insert({x, y});
        return s;
    }
    // The right and bottom limits are exclusive: box(0, 0, 1, 1) is the single pixel (0, 0).
    static std::set<std::pair<int, int>> box(int x0, int y0, int x1, int y1)
    {
        std::set<std::pair<int, int>> s;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                s.insert({x, y});
        return s;
    }
    // Presses at the first point, drags through the rest and releases at the last, so the last
    // point arrives twice. The list must not be empty. The same modifier flags go with the whole
    // gesture.
    void lasso(const std::vector<FOLPoint>& points, unsigned long flags = 0)
    {
        const FOLToolEvent e{flags, -1};
        freehand.onLButtonDown(canvas.get(), e, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            freehand.onMouseDrag(canvas.get(), e, points[i]);
        freehand.onLButtonUp(canvas.get(), e, points.back());
    }
    // Ends on its starting corner. The selected pixels match box() with the same corners: (5, 5,
    // 20, 20) takes columns and rows 5 to 19, 225 pixels.
    void lassoBox(float x0, float y0, float x1, float y1, unsigned long flags = 0)
    {
        lasso({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, flags);
    }
    // Call it again after a change of picture or tolerance: the wand works on a clone of the whole
    // picture, while the selection image is the document's own.
    void configureWand(int tolerance)
    {
        wand.configure(FOLMacCMBitmap::cloneImage(*doc->mCMBitmap(), {0, 0, int(doc->getSize().width),
                                                                          int(doc->getSize().height)}),
                       doc->mBmpSelImage(), tolerance);
    }
    // The wand does its work on the press, so no release is sent.
    void press(const FOLPoint& point, unsigned long flags = 0)
    {
        wand.onLButtonDown(canvas.get(), FOLToolEvent{flags, -1}, point);
    }

    CFreeHandTool freehand;
    CMagicWandTool wand;
};

// --- the dash walk ------------------------------------------------------------------------------------
TEST_F(SelectionTest, LineDdaStepsOnePixelAtATimeAndEndsAfterItsCountedSteps)
{
    struct Case {
        FOLPoint from, to;
        int white, black; // segments in each path, from a counter of 0 at period 4
        long counterAfter;
    };
    const Case cases[] = {
        {{2, 5}, {6, 5}, 2, 2, 0},        // 1, 2 light; 3, 4 dark; the counter wraps to 0
        {{4, 4}, {4, 4}, 0, 0, 0},        // equal points: no step
        {{6, 5}, {2, 5}, 2, 2, 0},        // backwards
        {{0, 0}, {1, 7}, 4, 3, 3},        // along y: 7 steps
        {{0.5f, 0}, {3.2f, 0.4f}, 2, 1, 3}, // 2.7 rounds to 3 steps: the walk still ends
    };
    for (const Case& c : cases) {
        canvas->setZoomScale(1.0f);
        // The counter carries over from one line to the next, so a case has to start it at 0 to
        // get the counts in the table.
        canvas->m_SelCount = 0;
        canvas->drawSelection(); // empties both paths
        canvas->LineDDA(c.from.x, c.from.y, c.to.x, c.to.y);
        // A dash is a move and a line, two path elements per step. Seven steps count 1, 2 light,
        // 3, 4 dark, 1, 2 light, 3 dark: four light, three dark, with the counter left at 3.
        EXPECT_EQ(canvas->pthWhite().elementCount() / 2, c.white) << c.from.x << "," << c.from.y;
        EXPECT_EQ(canvas->pthBlack().elementCount() / 2, c.black) << c.from.x << "," << c.from.y;
        EXPECT_EQ(canvas->m_SelCount, c.counterAfter % 4);
    }
    // The last case leaves the counter at 3, from which the next step would be dark. A light first
    // step at x = 2 therefore needs drawSelection to restart the count as well as empty the paths.
    canvas->drawSelection();
    canvas->LineDDA(2, 5, 6, 5);
    // Along x the walk runs 0.3 below the line; the first light step is (2,5.3)-(3,5.3).
    const QPainterPath::Element first = canvas->pthWhite().elementAt(0);
    const QPainterPath::Element second = canvas->pthWhite().elementAt(1);
    EXPECT_FLOAT_EQ(float(first.x), 2.0f);
    EXPECT_FLOAT_EQ(float(first.y), 5.3f);
    EXPECT_FLOAT_EQ(float(second.x), 3.0f);
    // The dark steps are the third and fourth, 4 to 5 and 5 to 6.
    EXPECT_EQ(canvas->pthBlack().boundingRect().right(), 6.0);
}

TEST_F(SelectionTest, EachTickMovesThePatternAndTheZoomSetsThePeriod)
{
    usePicture(paintPicture(40, 30, [](int, int) { return Rgb{0, 0, 0}; }));
    lassoBox(2, 2, 22, 12);
    ASSERT_TRUE(canvas->marchingAntsRunning());
    ASSERT_EQ(canvas->selectionRegions().count(), 1u);
    const QPainterPath before = canvas->pthWhite();
    canvas->onTimer();
    EXPECT_EQ(canvas->m_SelShift, 1);
    EXPECT_NE(canvas->pthWhite(), before);
    // With the tick above this makes four, a full period, so the shift wraps to 0 and the path is
    // the same as at the start.
    for (int i = 0; i < 3; ++i)
        canvas->onTimer();
    EXPECT_EQ(canvas->m_SelShift, 0); // period 4 at zoom 1
    EXPECT_EQ(canvas->pthWhite(), before);
    canvas->setZoomScale(0.5f);
    EXPECT_EQ(canvas->dashPeriod(), 16);
    canvas->clearSelection();
    EXPECT_FALSE(canvas->marchingAntsRunning());
    EXPECT_EQ(canvas->selectionRegions().count(), 0u);
}

// The ants: along the outline, each period of 4 pixels (at 1:1) has 2 light and 2 dark
// pixels; each tick moves the pattern one pixel along; nothing is drawn off the outline,
// nor outside the visible area.
TEST_F(SelectionTest, TheAntsMoveOnePixelATickAlongTheOutlineInView)
{
    usePicture(paintPicture(40, 30, [](int, int) { return Rgb{0, 0, 0}; }));
    lassoBox(2, 2, 22, 12);
    lassoBox(26, 16, 37, 27, kFOLShiftKeyMask);
    ASSERT_EQ(canvas->selectionRegions().count(), 2u);
    auto render = [&](const QRectF& visible) {
        // A fresh transparent image for each rendering, so alpha 0 means that no ant was drawn
        // there.
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        canvas->drawAnts(painter, visible);
        return image;
    };
    // The top edge of the first area: light, dark or nothing at each pixel.
    auto topEdge = [](const QImage& image) {
        std::string row;
        // Sixteen pixels, clear of the corners at 2 and 22: four whole periods, hence 8 light ones
        // whatever the shift.
        for (int x = 4; x < 20; ++x) {
            const QRgb p = image.pixel(x, 2);
            row += qAlpha(p) == 0 ? '.' : qRed(p) > 128 ? 'w' : 'b';
        }
        return row;
    };
    std::string before = topEdge(render(QRectF(0, 0, 40, 30)));
    for (int tick = 0; tick < 5; ++tick) {
        SCOPED_TRACE(tick);
        const QImage ants = render(QRectF(0, 0, 40, 30));
        const std::string row = topEdge(ants);
        EXPECT_EQ(row.find('.'), std::string::npos) << row;
        EXPECT_EQ(std::count(row.begin(), row.end(), 'w'), 8) << row;
        for (size_t i = 0; i + 4 < row.size(); ++i)
            EXPECT_EQ(row[i], row[i + 4]) << row;
        // Either direction of travel passes, as long as the row is the previous one moved by
        // exactly one pixel.
        if (tick > 0)
            EXPECT_TRUE(row.substr(1) == before.substr(0, 15) || row.substr(0, 15) == before.substr(1)) << before << " then " << row;
        before = row;
        // Inside the areas nothing is drawn.
        EXPECT_EQ(qAlpha(ants.pixel(10, 7)), 0);
        EXPECT_EQ(qAlpha(ants.pixel(31, 21)), 0);
        // Only the first area in view: the second one's dashes are not drawn.
        const QImage part = render(QRectF(0, 0, 24, 14));
        // (30, 16) lies on the second area's top edge, so it would be painted if that area were
        // not left out.
        EXPECT_EQ(qAlpha(part.pixel(30, 16)), 0);
        // Leaving an area out must not disturb the dash phase of the one that is drawn.
        EXPECT_EQ(topEdge(part), row);
        canvas->onTimer();
    }
}

// --- the freehand lasso -----------------------------------------------------------------------------
TEST_F(SelectionTest, ALassoTracedTwiceRoundIsEmptyAndAStarKeepsItsCentreOut)
{
    usePicture(paintPicture(60, 60, [](int, int) { return Rgb{9, 9, 9}; }));
    // Round the same square twice: every inside point is crossed twice.
    lasso({{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    EXPECT_TRUE(selection().empty());
    // A five-pointed star drawn in one line: the pentagon in the middle is crossed twice.
    lasso({{30, 2}, {47, 55}, {2, 21}, {58, 21}, {13, 55}, {30, 2}});
    // A point counts as inside when it is enclosed an odd number of times. The centre is enclosed
    // twice and stays out; the two points below lie in the tips, enclosed once.
    EXPECT_FALSE(selected(30, 33));
    EXPECT_TRUE(selected(30, 10));
    EXPECT_TRUE(selected(50, 22));
}

TEST_F(SelectionTest, ShiftAddsAndOptionRemovesExactlyTheLassoedPart)
{
    usePicture(paintPicture(60, 40, [](int, int) { return Rgb{9, 9, 9}; }));
    lassoBox(5, 5, 20, 20);
    EXPECT_EQ(selection(), box(5, 5, 20, 20));
    lassoBox(15, 10, 40, 30, kFOLShiftKeyMask);
    EXPECT_EQ(freehand.mode(), 1);
    EXPECT_EQ(canvas->cursor, "Free_Hand_Add");
    std::set<std::pair<int, int>> expected = box(5, 5, 20, 20);
    const auto added = box(15, 10, 40, 30);
    expected.insert(added.begin(), added.end());
    EXPECT_EQ(selection(), expected);
    lassoBox(10, 0, 25, 40, kFOLAlternateKeyMask);
    EXPECT_EQ(canvas->cursor, "Free_Hand_Del");
    // The strip reaches beyond the selection, and removing unselected pixels changes nothing. Left
    // over are columns 5 to 9 of the first box, 75 pixels, and columns 25 to 39 of the second,
    // 300.
    for (const auto& p : box(10, 0, 25, 40))
        expected.erase(p);
    EXPECT_EQ(selection(), expected);
    // A plain lasso starts a new selection; a click without a drag leaves none.
    lassoBox(50, 30, 55, 35);
    EXPECT_EQ(selection(), box(50, 30, 55, 35));
    lasso({{3, 3}, {3, 3}});
    EXPECT_TRUE(selection().empty());
    // The regions are traced again even when the new selection is empty, so no old outline stays
    // behind.
    EXPECT_EQ(doc->selectionRegions().count(), 0u);
}

TEST_F(SelectionTest, ModifierChangesDuringADragSwitchTheModeAtOnce)
{
    usePicture(paintPicture(20, 20, [](int, int) { return Rgb{9, 9, 9}; }));
    // The mode follows the flags in the event, not the key itself: Shift gives 1, Option 2, and no
    // flags put it back to 0.
    freehand.onKeyDown(canvas.get(), FOLToolEvent{kFOLShiftKeyMask, -1});
    EXPECT_EQ(freehand.mode(), 1);
    freehand.onKeyDown(canvas.get(), FOLToolEvent{kFOLAlternateKeyMask, -1});
    EXPECT_EQ(freehand.mode(), 2);
    EXPECT_EQ(canvas->cursor, "Free_Hand_Del");
    freehand.onKeyDown(canvas.get(), FOLToolEvent{0, -1});
    EXPECT_EQ(freehand.mode(), 0);
    EXPECT_EQ(canvas->cursor, "Free_Hand");
}

TEST_F(SelectionTest, TheTopLeftAreaIsTracedAtTheTopLeftAndHolesAndIslandsMakeRegions)
{
    usePicture(paintPicture(50, 40, [](int, int) { return Rgb{9, 9, 9}; }));
    lassoBox(0, 0, 10, 6);
    EXPECT_TRUE(selected(0, 0));
    // The same column in the last row; a selection written upside down would show up here.
    EXPECT_FALSE(selected(0, 39));
    ASSERT_EQ(doc->selectionRegions().count(), 1u);
    float maxY = 0, minY = 1e9f;
    for (const FOLPoint& p : doc->selectionRegions().regionAt(0).points()) {
        maxY = std::max(maxY, p.y);
        minY = std::min(minY, p.y);
    }
    // Along the image border, on the pixel corners.
    EXPECT_EQ(minY, 0.0f);
    // Rows 0 to 5 are selected, so the outline's corners run from 0 to 6, one past the last row.
    EXPECT_EQ(maxY, 6.0f);
    // A second island, and a hole inside it.
    lassoBox(20, 10, 45, 35, kFOLShiftKeyMask);
    lassoBox(28, 18, 36, 26, kFOLAlternateKeyMask);
    // The first area, the island's outer border and the border of its hole.
    EXPECT_EQ(doc->selectionRegions().count(), 3u);
    EXPECT_EQ(canvas->selectionRegions().count(), 3u);
    // Outside the cut-out mode the selection is not traced.
    context.mode = kModeColorCorrect;
    lassoBox(0, 0, 5, 5);
    // A plain lasso would have left one region had it been traced.
    EXPECT_EQ(doc->selectionRegions().count(), 3u);
}

// --- the magic wand --------------------------------------------------------------------------------------
TEST_F(SelectionTest, WandToleranceZeroTakesTheExactColourAndTwoHundredFiftyFiveTakesAll)
{
    // Three bands; the middle one differs by one step in one sample only.
    usePicture(paintPicture(30, 10, [](int x, int) {
        return x < 10 ? Rgb{100, 50, 200} : x < 20 ? Rgb{100, 51, 200} : Rgb{255, 255, 255};
    }));
    configureWand(0);
    press({3, 4});
    EXPECT_EQ(wand.getStatus(), 0);
    EXPECT_EQ(selection(), box(0, 0, 10, 10));
    unsigned xmin, xmax, ymin, ymax;
    wand.getSelImageMinMaxXY(&xmin, &xmax, &ymin, &ymax);
    // These limits are inclusive, unlike box(): ten columns give 0 and 9.
    EXPECT_EQ((std::array<unsigned, 4>{xmin, xmax, ymin, ymax}), (std::array<unsigned, 4>{0, 9, 0, 9}));
    // The tolerance applies to each sample on its own: 50 now accepts 49 to 51, which takes in the
    // middle band's 51.
    configureWand(1);
    press({3, 4});
    EXPECT_EQ(selection(), box(0, 0, 20, 10));
    // Near white the window's top clamps to 255.
    press({25, 2});
    EXPECT_EQ(selection(), box(20, 0, 30, 10));
    // From white, a window of 255 reaches down to 0 in each sample, so all three bands join.
    configureWand(255);
    press({25, 2});
    EXPECT_EQ(selection(), box(0, 0, 30, 10));
    EXPECT_TRUE(canvas->marchingAntsRunning());
}

TEST_F(SelectionTest, WandDoesNotCrossADiagonalAndFillsFromTheLastRowAndColumn)
{
    // The black diagonal splits the grey into two triangles of 66 pixels that touch at corners
    // alone. Filling goes through shared edges, so neither the diagonal's pixels nor the triangles
    // leak into one another.
    usePicture(paintPicture(12, 12, [](int x, int y) { return x == y ? Rgb{0, 0, 0} : Rgb{200, 200, 200}; }));
    configureWand(10);
    press({0, 0});
    EXPECT_EQ(selection(), box(0, 0, 1, 1));
    press({11, 11});
    EXPECT_EQ(selection(), box(11, 11, 12, 12));
    press({11, 0});
    std::set<std::pair<int, int>> upper;
    for (int y = 0; y < 12; ++y)
        for (int x = y + 1; x < 12; ++x)
            upper.insert({x, y});
    EXPECT_EQ(selection(), upper);
    press({0, 11});
    // The lower triangle mirrors the upper, so an equal size and one probe on either side of the
    // diagonal are enough.
    EXPECT_EQ(selection().size(), upper.size());
    EXPECT_TRUE(selected(0, 11));
    EXPECT_FALSE(selected(11, 0));
}

TEST_F(SelectionTest, WandShiftInsideKeepsTheSelectionAndOptionRemovesExactlyTheArea)
{
    usePicture(paintPicture(30, 20, [](int x, int y) {
        return x >= 5 && x < 15 && y >= 5 && y < 15 ? Rgb{10, 200, 10} : Rgb{90, 90, 90};
    }));
    lassoBox(0, 0, 10, 20);
    const auto lassoed = selection();
    configureWand(5);
    // The pressed pixel is already selected by the lasso. The fill must go by colour and not stop
    // at selected pixels, or columns 10 to 14 of the square would be missing.
    press({7, 7}, kFOLShiftKeyMask);
    std::set<std::pair<int, int>> expected = lassoed;
    const auto square = box(5, 5, 15, 15);
    expected.insert(square.begin(), square.end());
    EXPECT_EQ(selection(), expected);
    press({7, 7}, kFOLShiftKeyMask);
    EXPECT_EQ(selection(), expected);
    press({12, 12}, kFOLAlternateKeyMask);
    for (const auto& p : square)
        expected.erase(p);
    // The lasso's 200 pixels less the 50 it shared with the square: 150 remain.
    EXPECT_EQ(selection(), expected);
}

TEST_F(SelectionTest, WandSeedsWithThePressedPixelAndReportsItsStatuses)
{
    usePicture(paintPicture(20, 10, [](int x, int) { return x < 10 ? Rgb{0, 0, 0} : Rgb{250, 250, 250}; }));
    configureWand(0);
    // The pointer last moved over the dark half; the press lands in the light half.
    wand.onMouseMove(canvas.get(), FOLToolEvent{}, {2, 2});
    press({15, 5});
    EXPECT_EQ(selection(), box(10, 0, 20, 10));
    press({25, 5});
    EXPECT_EQ(wand.getStatus(), CMagicWandTool::kOutside);
    press({0, 0});
    EXPECT_EQ(wand.getStatus(), 0);
    EXPECT_EQ(selection(), box(0, 0, 10, 10));
    // 255 is the largest tolerance taken. After the refusal a press does nothing: the dark half
    // stays selected although the press lands in the light one.
    configureWand(256);
    EXPECT_EQ(wand.getStatus(), CMagicWandTool::kBadTolerance);
    press({15, 5});
    EXPECT_EQ(selection(), box(0, 0, 10, 10));
    // 300 does not fit an 8-bit sample. The configure that follows must still end with status 0.
    wand.setPointAtLBDColor(0, 300, 0);
    configureWand(3);
    EXPECT_EQ(wand.getStatus(), 0);
    wand.configure(nullptr, doc->mBmpSelImage(), 3);
    EXPECT_EQ(wand.getStatus(), CMagicWandTool::kNoPixels);
}

// --- invert ----------------------------------------------------------------------------------------------
TEST_F(SelectionTest, InvertTurnsAnySetFirstByteBlackAndBlackWhite)
{
    // A 32-bit selection image: only the first three bytes of a pixel are written.
    auto picture = paintPicture(8, 6, [](int, int) { return Rgb{9, 9, 9}; });
    doc->setmBitamp(std::move(picture));
    auto mask = std::make_unique<FOLMacCMBitmap>();
    mask->createBitmapImageRep(nullptr, 8, 6, 8, 4, true, 8 * 4 + 4, 32);
    // Kept because the document takes over the bitmap in the next step, after which mask is empty.
    FOLMacCMBitmap* m = mask.get();
    doc->setmBmpSelImage(std::move(mask));
    // Invert relies on traced regions: with none it returns false, so updateSelPts has to run
    // after the bytes are set by hand.
    EXPECT_FALSE(doc->invertSelection(canvas.get())); // no regions yet: untouched
    // Pixel (2, 1) gets the odd value 1, and 77 in its fourth byte, which invert must leave alone.
    uint8_t* a = FOLPictureRow(*m, 1) + 2 * 4;
    a[0] = 1;
    a[3] = 77;
    FOLPictureRow(*m, 4)[5 * 4] = 255;
    FOLPictureRow(*m, 1)[6 * 4] = 255;
    // The tracer sees 255 but not 1.
    doc->updateSelPts(canvas.get());
    // The pixels (5, 4) and (6, 1), both at 255.
    ASSERT_EQ(doc->selectionRegions().count(), 2u);
    EXPECT_TRUE(doc->invertSelection(canvas.get()));
    // Invert treats 1 as set although the tracer does not, so this pixel turns black and becomes
    // the third hole in the count below.
    EXPECT_EQ((std::array<int, 4>{a[0], a[1], a[2], a[3]}), (std::array<int, 4>{0, 0, 0, 77}));
    const uint8_t* b = FOLPictureRow(*m, 0);
    EXPECT_EQ((std::array<int, 4>{b[0], b[1], b[2], b[3]}), (std::array<int, 4>{255, 255, 255, 0}));
    EXPECT_EQ(FOLPictureRow(*m, 4)[5 * 4], 0);
    // The outer border and the three holes.
    EXPECT_EQ(doc->selectionRegions().count(), 4u);
    EXPECT_TRUE(canvas->marchingAntsRunning());
}

} // namespace
