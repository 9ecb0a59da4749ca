/*
 * Checks region rectangles and the layout around them, mostly as tables of input and expected
 * values. The ModelTest cases add rectangles to a document, drag, hit or remove them through a
 * canvas, then read back m_position or ask the document what lies at a point. The other cases call
 * free functions for the crop around a region, the zoom steps and the window frames. The crop
 * links the two halves: it decides which part of the document's bitmap goes into a region's image
 * and where the shape sits in it.
 */
#include "support/ModelFixture.h"

#include "CDrawPhoto.h"
#include "FOLEnhancementLayout.h"
#include "FOLEnhancementZoom.h"

#include <cmath>

namespace {

// One drag. expectedHandle is what moveHandleTo must return: the number of the corner or edge now
// under the pointer, which differs from handle once the rectangle has flipped.
struct HandleDrag {
    const char* what;
    FOLRect start;
    int handle;
    FOLPoint to;
    FOLRect expected;
    int expectedHandle;
};

TEST_F(ModelTest, HandleDragsResizeAndFlip)
{
    // Handle 3 holds the right and lower-case y maximum: dragged to (0, 100) on a rectangle
    // spanning 10 to 60, the right edge lands at 0, left of 10, so x runs 0 to 10, y runs 10 to
    // 100, and the grabbed corner is now handle 1. Edge handles ignore the other coordinate:
    // handle 4 takes x = 20 and drops y = 0.
    const HandleDrag cases[] = {
        {"handle 3 across the left edge", FOLMakeRect(10, 10, 50, 50), 3, {0, 100}, FOLMakeRect(0, 10, 10, 90), 1},
        {"handle 6 below the bottom", FOLMakeRect(10, 10, 50, 50), 6, {30, 80}, FOLMakeRect(10, 60, 50, 20), 2},
        {"handle 7 across both edges", FOLMakeRect(10, 10, 50, 50), 7, {70, 90}, FOLMakeRect(60, 60, 10, 30), 3},
        {"handle 4 stays", FOLMakeRect(10, 10, 50, 50), 4, {20, 0}, FOLMakeRect(10, 10, 10, 50), 4},
        {"handle 1 within", FOLMakeRect(10, 10, 50, 50), 1, {20, 40}, FOLMakeRect(20, 10, 40, 30), 1},
    };
    for (const HandleDrag& c : cases) {
        CDrawRect* rect = addRect(c.start.origin.x, c.start.origin.y, c.start.size.width, c.start.size.height);
        EXPECT_EQ(rect->moveHandleTo(c.handle, c.to, canvas.get()), c.expectedHandle) << c.what;
        EXPECT_EQ(rect->m_position, c.expected) << c.what;
    }
}

TEST_F(ModelTest, HandlePointsCursorsAndFlipTables)
{
    CDrawRect* rect = addRect(10, 20, 40, 30);
    // Numbering starts at minimum x and maximum y, runs along maximum y, then down the maximum x
    // side and back, so odd numbers are corners and even ones edge middles.
    const FOLPoint expected[] = {{10, 50}, {30, 50}, {50, 50}, {50, 35}, {50, 20}, {30, 20}, {10, 20}, {10, 35}};
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(rect->getHandle(n), expected[n - 1]) << n;
    EXPECT_EQ(rect->getHandleCursor(1), "Arrow_Left_Dg");
    EXPECT_EQ(rect->getHandleCursor(6), "Arrow_Ver");
    EXPECT_EQ(rect->getHandleCursor(9), "");
    // Flipping twice about the same axis must restore the number, or a drag crossing an edge and
    // returning would end on another handle.
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(CDrawObj::flipHandle(CDrawObj::flipHandle(n, true), true), n);
        EXPECT_EQ(CDrawObj::flipHandle(CDrawObj::flipHandle(n, false), false), n);
    }
}

TEST_F(ModelTest, HandleSquaresFollowTheZoomAndTheTrackerSize)
{
    CDrawRect* rect = addRect(10, 10, 50, 50);
    canvas->setZoomScale(2.0f);
    FOLRect square = rect->getHandleRect(3, canvas.get());
    EXPECT_FLOAT_EQ(square.size.width, 12.5f); // 25 view pixels before a tracker was drawn
    rect->nTrackerSize = 5;
    // 5 view pixels at zoom 2 are 2.5 image units. The square starts a quarter of its side before
    // the corner, so it spans 59.375 to 61.875 and contains the point (61, 61) hit below.
    square = rect->getHandleRect(3, canvas.get());
    EXPECT_FLOAT_EQ(square.size.width, 2.5f);
    EXPECT_FLOAT_EQ(square.origin.x, 60 - 0.625f);
    // With true the answer is a handle number; with false it is 1 inside the rectangle and 0
    // outside.
    EXPECT_EQ(rect->hitTest({61, 61}, canvas.get(), true), 3);
    EXPECT_EQ(rect->hitTest({30, 30}, canvas.get(), false), 1);
    EXPECT_EQ(rect->hitTest({300, 30}, canvas.get(), false), 0);
}

TEST_F(ModelTest, LockedRegionIsFoundButNeverMovedOrHit)
{
    CDrawRect* rect = addRect(10, 10, 50, 50);
    rect->m_blLock = true;
    rect->moveTo(FOLMakeRect(0, 0, 5, 5), canvas.get());
    // A refused drag returns the handle it was given, so the caller's drag state stays valid.
    EXPECT_EQ(rect->moveHandleTo(3, {100, 100}, canvas.get()), 3);
    EXPECT_EQ(rect->m_position, FOLMakeRect(10, 10, 50, 50));
    EXPECT_EQ(rect->hitTest({30, 30}, canvas.get(), false), 0);
    EXPECT_EQ(rect->hitTest({60, 60}, canvas.get(), true), 0);
    // The lock affects hitTest and the moves only; intersects and objectAt still find the region.
    EXPECT_TRUE(rect->intersects(FOLMakeRect(30, 30, 1, 1)));
    EXPECT_EQ(doc->objectAt({30, 30}), rect);
}

TEST_F(ModelTest, ObjectAtAnswersTheTopmostAndEllipsesTheirInside)
{
    CDrawRect* lower = addRect(0, 0, 100, 100);
    CDrawRect* upper = addRect(50, 50, 100, 100);
    CDrawRect* ellipse = addRect(200, 0, 100, 100, 2);
    EXPECT_EQ(doc->objectAt({60, 60}), upper);
    EXPECT_EQ(doc->objectAt({10, 10}), lower);
    EXPECT_EQ(doc->objectAt({250, 50}), ellipse);
    // The ellipse has its centre at (250, 50) and radius 50; (203, 3) is about 66 away from that
    // centre.
    EXPECT_EQ(doc->objectAt({203, 3}), nullptr); // inside the frame, outside the ellipse
    EXPECT_EQ(doc->objectAt({399, 299}), nullptr);
}

TEST_F(ModelTest, BackgroundRegionIsNeverRemoved)
{
    CDrawRect* background = addRect(0, 0, 400, 300);
    background->m_bIsBg = 1;
    EXPECT_EQ(doc->removeObject(background), nullptr);
    EXPECT_EQ(doc->objectCount(), 1u);
}

// expected lists the crop's origin, its size, then the shape's offset inside the crop.
struct CropCase {
    const char* what;
    FOLRect position;
    FOLRegionCrop expected;
};

TEST(RegionCrop, MarginIsKeptInsideTheImage)
{
    // The margin is 150 on each side. Near the corner the origin stops at 0 but the width stays 40
    // + 300 = 340, and the offsets shrink to 10 and 20. At the right edge the origin is 750, so
    // the width is cut from 400 to 250. Beyond the image the origin stops at 1000 and the width is
    // 0.
    const CropCase cases[] = {
        {"near the top-left corner", FOLMakeRect(10, 20, 40, 30), {0, 0, 340, 330, 10, 20}},
        {"inside", FOLMakeRect(400, 300, 40, 30), {250, 150, 340, 330, 150, 150}},
        {"reaching the right edge", FOLMakeRect(900, 300, 100, 30), {750, 150, 250, 330, 150, 150}},
        {"reaching the bottom edge", FOLMakeRect(400, 700, 40, 100), {250, 550, 340, 250, 150, 150}},
        {"beyond the image", FOLMakeRect(1200, 300, 40, 30), {1000, 150, 0, 330, 0, 150}},
    };
    for (const CropCase& c : cases)
        EXPECT_EQ(FOLRegionCropFor(c.position, 1000, 800), c.expected) << c.what;
}

TEST_F(ModelTest, RegionImageCarriesTheShapeOverTheCrop)
{
    FOLRegionCrop crop;
    auto region = FOLMakeRegionImage(*doc->mCMBitmap(), FOLMakeRect(200, 160, 40, 30), 0, &crop);
    ASSERT_TRUE(region);
    ASSERT_EQ(region->bitsPerPixel(), 32);
    // 160 - 150 gives y = 10, and the height of 330 is cut to the 290 rows left in the 300-row
    // picture.
    EXPECT_EQ(crop, (FOLRegionCrop{50, 10, 340, 290, 150, 150}));
    // Colour everywhere from the picture at the same place; alpha only on the shape, its
    // last column 0.99 opaque.
    for (const auto& [x, y] : {std::pair{0, 0}, {150, 150}, {170, 160}, {339, 289}}) {
        const uint8_t* p = pixelAt(*region, x, y);
        const uint8_t* q = pixelAt(*doc->mCMBitmap(), crop.cx + x, crop.cy + y);
        EXPECT_EQ(p[0], q[0]) << x << "," << y;
        EXPECT_EQ(p[1], q[1]) << x << "," << y;
        EXPECT_EQ(p[2], q[2]) << x << "," << y;
    }
    // The shape covers columns 150 to 189 and rows 150 to 179 of the region image; the points
    // below sit on and just past those limits.
    EXPECT_EQ(pixelAt(*region, 150, 150)[3], 255);
    EXPECT_EQ(pixelAt(*region, 188, 179)[3], 255);
    EXPECT_EQ(pixelAt(*region, 189, 170)[3], 252);
    EXPECT_EQ(pixelAt(*region, 190, 170)[3], 0);
    EXPECT_EQ(pixelAt(*region, 149, 150)[3], 0);
    EXPECT_EQ(pixelAt(*region, 160, 149)[3], 0);
    EXPECT_EQ(pixelAt(*region, 160, 180)[3], 0);

    auto ellipse = FOLMakeRegionImage(*doc->mCMBitmap(), FOLMakeRect(200, 160, 40, 30), 2);
    ASSERT_TRUE(ellipse);
    EXPECT_EQ(pixelAt(*ellipse, 170, 165)[3], 255);
    EXPECT_EQ(pixelAt(*ellipse, 150, 150)[3], 0);
}

TEST(CanvasZoom, StepsLimitsAndDashPeriod)
{
    float zoom = 1.0f;
    int steps = 0;
    // The loop ends because an empty result marks the limit. Six steps of 1.25 give 3.8147; eleven
    // of 0.8 give 0.0859.
    while (auto next = FOLZoomIn(zoom)) {
        zoom = *next;
        ++steps;
    }
    EXPECT_EQ(steps, 6);
    EXPECT_NEAR(zoom, 3.8147f, 1e-4);
    zoom = 1.0f;
    steps = 0;
    float tenth = 0;
    while (auto next = FOLZoomOut(zoom)) {
        zoom = *next;
        if (++steps == 10)
            tenth = zoom;
    }
    EXPECT_EQ(steps, 11);
    EXPECT_NEAR(tenth, 0.1074f, 1e-4);
    EXPECT_NEAR(zoom, 0.0859f, 1e-4);

    // Below zoom 1 the period is 8 / zoom, rounded down: 8 / 0.3 = 26.67 gives 26. From zoom 1 up
    // it is 4.
    const std::pair<float, int> periods[] = {{0.5f, 16}, {1.0f, 4}, {3.8f, 4}, {0.25f, 32}, {0.3f, 26}};
    for (const auto& [z, period] : periods)
        EXPECT_EQ(FOLDashPeriod(z), period) << z;

    FOLSize dest{800, 800};
    PersistRatio({400, 200}, dest);
    EXPECT_EQ(dest, (FOLSize{800, 400}));
    dest = {800, 300};
    PersistRatio({400, 200}, dest);
    EXPECT_EQ(dest, (FOLSize{600, 300}));
    // The tighter side decides, with a tenth to spare: 880 / 400 / 1.1 = 2.
    EXPECT_NEAR(FOLFitZoom({400, 200}, {880, 1000}), 2.0f, 1e-5);
}

TEST(WindowLayout, FramesForEveryModeAndPanel)
{
    // The same input is changed step by step, so each arrangement below inherits the earlier
    // settings; reordering the steps changes what they test.
    FOLEnhancementLayoutInput in;
    in.visible = FOLMakeRect(0, 0, 1280, 778);
    in.toolbarHeight = 60;
    in.sidebarWidth = 200;
    in.colourPanelHeight = 180;
    in.touchUpPanelHeight = 150;

    in.mode = 1;
    FOLEnhancementLayout out = FOLArrangeEnhancementWindows(in);
    // Side by side: the toolbar's lower edge is the top of the sidebar and the document.
    EXPECT_EQ(out.toolbar, FOLMakeRect(0, 718, 1280, 60));
    EXPECT_EQ(out.sidebar, FOLMakeRect(0, 0, 200, 718));
    ASSERT_TRUE(out.document);
    EXPECT_EQ(*out.document, FOLMakeRect(200, 0, 1080, 718));
    ASSERT_TRUE(out.fitBefore && out.fitBefore->forSize);
    EXPECT_EQ(out.fitBefore->size, (FOLSize{1080, 718}));
    EXPECT_TRUE(out.fitAfter && !out.fitAfter->forSize);

    in.mode = 2;
    in.colordlg = 1;
    out = FOLArrangeEnhancementWindows(in);
    ASSERT_TRUE(out.colourPanel && out.document);
    // The origin is at the bottom: the panel takes the lowest 180 units and the document the 718 -
    // 180 = 538 above it.
    EXPECT_EQ(*out.colourPanel, FOLMakeRect(200, 0, 1080, 180));
    EXPECT_EQ(*out.document, FOLMakeRect(200, 180, 1080, 538));
    EXPECT_TRUE(out.fitBefore && !out.fitBefore->forSize);
    EXPECT_FALSE(out.fitAfter);

    in.colordlg = 0;
    in.sidebarConvert = 1;
    out = FOLArrangeEnhancementWindows(in);
    EXPECT_EQ(*out.document, FOLMakeRect(200, 0, 1080, 718));
    EXPECT_TRUE(out.fitBefore && !out.fitBefore->forSize);

    in.mode = 0;
    in.touchupdlg = 1;
    out = FOLArrangeEnhancementWindows(in);
    ASSERT_TRUE(out.touchUpPanel && out.document);
    // In this mode an open touch-up panel and the document span the full width, with no room kept
    // for the sidebar.
    EXPECT_EQ(*out.touchUpPanel, FOLMakeRect(0, 0, 1280, 150));
    EXPECT_EQ(*out.document, FOLMakeRect(0, 150, 1280, 568));
    EXPECT_EQ(out.fitBefore->size, (FOLSize{1280, 568}));

    in.touchupdlg = 0;
    out = FOLArrangeEnhancementWindows(in);
    EXPECT_EQ(*out.document, FOLMakeRect(200, 0, 1080, 718));
    EXPECT_FALSE(out.fitBefore);

    in.touchupdlg = 7; // no frame for an unknown panel state
    out = FOLArrangeEnhancementWindows(in);
    EXPECT_FALSE(out.document);

    in.hasDocument = false;
    out = FOLArrangeEnhancementWindows(in);
    EXPECT_FALSE(out.document);
    EXPECT_FALSE(out.fitAfter);
    EXPECT_EQ(out.toolbar, FOLMakeRect(0, 718, 1280, 60));
}

} // namespace
