/*
 * Exercises how a page object lays out its eight handles, hit-tests them, resizes by them, picks
 * cursors, reports its effect flags and draws its selection squares. Most cases build an object
 * through the fixture helper, call one method and compare the result with numbers worked out by
 * hand, often from a table. Shift, the open album and the proportion check are read from the
 * context, so tests set them there before calling the object. Handle numbers run 1 to 8 round the
 * rectangle, odd ones on corners and even ones on sides, and 0 means no handle.
 */
#include "CPaintObj.h"
#include "CPaintShape.h"
#include "FOLQImageBridge.h"
#include "I_UI_Object_Info_Updater.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

class Handles : public HeadlessTestWith<RecordingContext> {
protected:
    // A plain page object with a small bitmap, so that it can be moved and resized.
    static std::unique_ptr<CPaintObj> object(const FOLRect& rect, int bitmapSide = 5)
    {
        // The rectangle and the bitmap are independent: the rectangle sets the geometry under
        // test, while the bitmap side matters for the smallest size a resize will accept. The
        // small default keeps that limit out of the way in the other drag tests.
        auto obj = std::make_unique<CPaintObj>(rect);
        QImage image(bitmapSide, bitmapSide, QImage::Format_RGB888);
        // A new QImage holds uninitialised pixels, so it is filled before it is converted.
        image.fill(Qt::gray);
        obj->setBmpImage(std::shared_ptr<FOLMacCMBitmap>(FOLBitmapFromImage(image)));
        return obj;
    }
};

// Compares with a tolerance of a few float steps, since drags scale by a proportion. A failure is
// reported at these lines and not at the caller, so looping tests add a trace naming the case.
void expectRect(const FOLRect& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

} // namespace

TEST_F(Handles, CentresRunRoundTheRectangleFromTheTopLeft)
{
    // Centres lie 4 units outside the rectangle: handle 1 is at (0 - 4, 50 + 4) and handle 4 at
    // (100 + 4, 25). Numbers outside 1 to 8, here 0 and 12, give the centre of the rectangle, (50,
    // 25).
    const auto obj = object(FOLMakeRect(0, 0, 100, 50));
    const struct {
        int handle;
        float x, y;
    } cases[] = {{1, -4, 54}, {2, 50, 54}, {3, 104, 54}, {4, 104, 25}, {5, 104, -4},
                 {6, 50, -4}, {7, -4, -4}, {8, -4, 25}, {0, 50, 25}, {12, 50, 25}};
    for (const auto& c : cases) {
        const FOLPoint p = obj->getHandle(c.handle);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.handle;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.handle;
    }
    EXPECT_EQ(obj->getHandleCount(), 8);
}

TEST_F(Handles, MirrorTablesSwapPairsAndRefuseOtherNumbers)
{
    // Horizontal mirroring swaps 1 with 3, 4 with 8 and 5 with 7, leaving 2 and 6 on the axis.
    // Vertical mirroring swaps 1 with 7, 2 with 6 and 3 with 5, leaving 4 and 8. Either table
    // applied twice gives back the original handle.
    const int horizontal[9] = {0, 3, 2, 1, 8, 7, 6, 5, 4};
    const int vertical[9] = {0, 7, 6, 5, 4, 3, 2, 1, 8};
    for (int h = 0; h <= 8; ++h) {
        EXPECT_EQ(CPaintObj::flipHandle(h, true), horizontal[h]) << h;
        EXPECT_EQ(CPaintObj::flipHandle(h, false), vertical[h]) << h;
    }
    EXPECT_EQ(CPaintObj::flipHandle(9, true), 0);
    EXPECT_EQ(CPaintObj::flipHandle(-1, false), 0);
}

TEST_F(Handles, HandleSquareFollowsResolutionZoomSizeAndMode)
{
    // s = (300 * 10 / 72) / zoom * 0.5 * 95 / 300 = 41 * 47.5 / 300 at zoom 1.
    const float s = 41 * 0.5f * 95 / 300;
    // The two objects differ only in height. In mode 0 the taller one gets a square eight times as
    // wide, while in mode 1 both get the same 4 * s.
    const auto small = object(FOLMakeRect(0, 0, 100, 50));
    const auto large = object(FOLMakeRect(0, 0, 100, 400));
    const struct {
        const CPaintObj* obj;
        float zoom;
        int mode;
        float side;
    } cases[] = {{small.get(), 1, 0, s},         {large.get(), 1, 0, 8 * s}, {small.get(), 0, 0, s},
                 {small.get(), 2, 0, s / 2},     {small.get(), 1, 1, 4 * s}, {large.get(), 1, 1, 4 * s}};
    // The resolution term is cut to a whole number before the zoom divides it: 41 / 2 = 20.5 gives
    // exactly s / 2, whereas cutting afterwards would give 20 and miss the tolerance. Zoom 0 is
    // treated as 1, which avoids a division by zero.
    for (const auto& c : cases) {
        const FOLRect r = c.obj->getHandleRect(3, c.zoom, 300, c.mode);
        EXPECT_NEAR(r.size.width, c.side, 1e-4) << c.zoom << " " << c.mode;
        // The square is centred on the handle, so its size can change without shifting the grab
        // point.
        EXPECT_NEAR(r.origin.x + r.size.width / 2, c.obj->getHandle(3).x, 1e-4);
    }
    EXPECT_NEAR(s, 6.49, 0.01);
    // A page without resolution still gives a finite square.
    EXPECT_TRUE(std::isfinite(small->getHandleRect(1, 1, 0, 0).size.width));
}

TEST_F(Handles, HitTestOwnsTheLeftAndTopEdgesAndLeavesTheInsideToMoving)
{
    // Unselected, the body answers 1 and its range is half open: x = 0 and y = 50 belong to it, x
    // = 100 and y = 0 do not. Selected, the answer is the handle under the point, or 0 in the
    // interior. Mode 1 ignores the side handle at (50, 54) but still finds corner 7.
    const auto obj = object(FOLMakeRect(0, 0, 100, 50));
    const struct {
        FOLPoint p;
        bool selected;
        int mode;
        int expected;
    } cases[] = {
        {{0, 25}, false, 0, 1},    {{50, 50}, false, 0, 1},  {{100, 25}, false, 0, 0}, {{50, 0}, false, 0, 0},
        {{50, 25}, true, 0, 0},    {{104, 54}, true, 0, 3},  {{50, 54}, true, 0, 2},   {{-4, 25}, true, 0, 8},
        {{50, 54}, true, 1, 0},    {{-4, -4}, true, 1, 7},   {{200, 200}, true, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(obj->hitTest(c.p, 1, false, c.selected, c.mode, 300), c.expected)
            << c.p.x << "," << c.p.y << " selected " << c.selected << " mode " << c.mode;
}

TEST_F(Handles, IntersectsAndInRect)
{
    const auto obj = object(FOLMakeRect(0, 0, 100, 50));
    // Containment is inclusive, so a rectangle equal to the object's own holds it. Shifting it by
    // 1 leaves the edge at x = 0 outside.
    EXPECT_TRUE(obj->inRect(FOLMakeRect(0, 0, 100, 50)));
    EXPECT_TRUE(obj->inRect(FOLMakeRect(-1, -1, 102, 52)));
    EXPECT_FALSE(obj->inRect(FOLMakeRect(1, 0, 100, 50)));
    EXPECT_TRUE(obj->Intersects(FOLMakeRect(90, 40, 20, 20)));
    // Rectangles that merely share the edge x = 100 do not intersect.
    EXPECT_FALSE(obj->Intersects(FOLMakeRect(100, 0, 20, 20)));
}

TEST_F(Handles, DragVectorsWithAndWithoutShift)
{
    // Corner drags in this table take the new height from y and derive the width: handle 3 at y =
    // 150 gives height 150 and width 150 * 2 = 300, though the target x is 0. The opposite corner
    // stays fixed, so handle 1 moves the origin to 200 - 300 = -100. With shift the 50 gained is
    // added on both sides, giving height 200, width 400 and origin (-100, -50). Side handles
    // change one dimension only.
    const struct {
        int handle;
        FOLPoint to;
        bool shift;
        float x, y, w, h;
    } cases[] = {
        // 200 x 100 at (0, 0); corners keep the 2 : 1 proportion.
        {3, {0, 150}, false, 0, 0, 300, 150},
        {3, {0, 150}, true, -100, -50, 400, 200},
        {1, {0, 150}, false, -100, 0, 300, 150},
        {5, {0, -50}, false, 0, -50, 300, 150},
        {7, {0, -50}, false, -100, -50, 300, 150},
        {5, {0, -50}, true, -100, -50, 400, 200},
        {2, {0, 150}, false, 0, 0, 200, 150},
        {2, {0, 150}, true, 0, -50, 200, 200},
        {6, {0, -50}, false, 0, -50, 200, 150},
        {6, {0, -50}, true, 0, -50, 200, 200},
        {4, {250, 0}, false, 0, 0, 250, 100},
        {4, {250, 0}, true, -50, 0, 300, 100},
        {8, {-50, 0}, false, -50, 0, 250, 100},
        {8, {-50, 0}, true, -50, 0, 300, 100},
        // An unknown handle drags like handle 1.
        {11, {0, 150}, false, -100, 0, 300, 150},
    };
    for (const auto& c : cases) {
        // A fresh object is needed for each case because a drag alters the position and the
        // proportion the next drag would start from.
        auto obj = object(FOLMakeRect(0, 0, 200, 100));
        m_context->shift = c.shift;
        EXPECT_EQ(obj->moveHandleTo(c.handle, c.to, 1), c.handle);
        SCOPED_TRACE(testing::Message() << "handle " << c.handle << " shift " << c.shift);
        expectRect(obj->getPosition(), c.x, c.y, c.w, c.h);
        // An object that is not turned keeps its base rectangle equal to its position, so both
        // must follow the drag.
        expectRect(obj->getBaseRect(), c.x, c.y, c.w, c.h);
        EXPECT_TRUE(obj->m_bFromMoveHandleTo);
    }
}

TEST_F(Handles, ResizeIsRefusedWhenLockedTurnedProportionalOrTooSmall)
{
    // A refused resize still returns the handle number, so the return value does not tell whether
    // anything changed; the position has to be compared. The lock also blocks moveTo.
    auto locked = object(FOLMakeRect(0, 0, 200, 100));
    locked->m_bLock = true;
    EXPECT_EQ(locked->moveHandleTo(3, {0, 150}, 1), 3);
    expectRect(locked->getPosition(), 0, 0, 200, 100);
    locked->moveTo(FOLMakeRect(5, 5, 10, 10));
    expectRect(locked->getPosition(), 0, 0, 200, 100);

    auto turned = object(FOLMakeRect(0, 0, 200, 100));
    turned->setProperty(PROP_ROTATION_ANGLE, 30);
    // Taken after the angle is set, so that the comparison covers the drag alone.
    const FOLRect before = turned->getPosition();
    EXPECT_EQ(turned->moveHandleTo(4, {300, 50}, 1), 4);
    EXPECT_EQ(turned->getPosition(), before);

    m_context->setAlbumOpen(true);
    m_context->setProportionChecked(true);
    auto proportional = object(FOLMakeRect(0, 0, 200, 100));
    EXPECT_EQ(proportional->moveHandleTo(8, {-50, 50}, 1), 8);
    expectRect(proportional->getPosition(), 0, 0, 200, 100);
    // Switched off again because the next object is also dragged by a side handle, which this
    // setting refuses.
    m_context->setProportionChecked(false);

    // A 1000-pixel bitmap may not become narrower than 200.
    auto big = object(FOLMakeRect(0, 0, 400, 400), 1000);
    // The drag to width 150 is dropped as a whole and not clamped to 200, so the width stays 400.
    big->moveHandleTo(4, {150, 0}, 1);
    expectRect(big->getPosition(), 0, 0, 400, 400);
    big->moveHandleTo(4, {250, 0}, 1);
    expectRect(big->getPosition(), 0, 0, 250, 400);
}

TEST_F(Handles, FlatObjectCornerDragDoesNotDivideByZero)
{
    // With height 0 there is no proportion to keep, so the first drag changes the height alone and
    // the width stays 200. That leaves 200 x 50, a 4 : 1 proportion, and the second drag to height
    // 100 therefore gives width 400.
    auto flat = object(FOLMakeRect(0, 0, 200, 0), 1);
    flat->moveHandleTo(3, {0, 50}, 1);
    expectRect(flat->getPosition(), 0, 0, 200, 50);
    flat->moveHandleTo(3, {0, 100}, 1);
    expectRect(flat->getPosition(), 0, 0, 400, 100);
}

TEST_F(Handles, TurnedObjectKeepsItsBaseProportionCentred)
{
    auto obj = object(FOLMakeRect(0, 0, 200, 100));
    obj->m_bRotation = true;
    // The base is half the position in both directions and shares its centre. After the drag to
    // 400 x 200 it must be 200 x 100, with its origin at ((400 - 200) / 2, (200 - 100) / 2) =
    // (100, 50).
    obj->setBaseRect(FOLMakeRect(50, 25, 100, 50));
    obj->moveHandleTo(3, {0, 200}, 1);
    expectRect(obj->getPosition(), 0, 0, 400, 200);
    expectRect(obj->getBaseRect(), 100, 50, 200, 100);
    // A move keeps the base size, centred.
    obj->m_bFromMoveHandleTo = false;
    // A handle drag leaves m_bFromMoveHandleTo true, hence the reset before this plain move. The
    // base origin becomes 10 + 100 = 110 and 10 + 50 = 60.
    obj->moveTo(FOLMakeRect(10, 10, 400, 200));
    expectRect(obj->getBaseRect(), 110, 60, 200, 100);
}

TEST_F(Handles, CursorsPerHandleLockAndTurn)
{
    auto obj = object(FOLMakeRect(0, 0, 100, 50));
    // Opposite handles share a resize cursor, as 1 and 5 do, because they drag along the same
    // line. Numbers outside 1 to 8 give the arrow.
    const int plain[10] = {kArrowCursor, 0, 2, 1, 3, 0, 2, 1, 3, kArrowCursor};
    for (int h = 0; h <= 9; ++h)
        EXPECT_EQ(obj->getHandleCursor(h), plain[h]) << h;
    // Only corners offer rotation, each with its own cursor; sides keep the arrow.
    const int rotation[9] = {kArrowCursor, 4, kArrowCursor, 5, kArrowCursor, 6, kArrowCursor, 7, kArrowCursor};
    for (int h = 0; h <= 8; ++h)
        EXPECT_EQ(obj->getRotationCursor(h), rotation[h]) << h;
    // The changes build up on one object. Skew denies side handle 2 but leaves corner 1 usable,
    // and the lock then takes over that corner as well.
    obj->setProperty(PROP_SKEW_DELTA_X, 4);
    EXPECT_EQ(obj->getHandleCursor(2), kDenyCursor);
    EXPECT_EQ(obj->getHandleCursor(1), 0);
    obj->m_bLock = true;
    EXPECT_EQ(obj->getHandleCursor(1), kLockCursor);
}

TEST_F(Handles, EffectFlagsFollowTheRecords)
{
    struct Case {
        const char* name;
        void (*apply)(CPaintObj&);
        bool outline, glow, filter, rotate, shadow, color, maskOrFrame;
    };
    // Each entry changes one record, so a flag raised by the wrong record shows up. Some values
    // count as no effect: a glow spread of 100 and a shadow direction of 3 leave every flag down,
    // while 99 and 5 raise theirs. The lambdas capture nothing, which lets them convert to the
    // plain function pointer.
    const Case cases[] = {
        {"nothing", [](CPaintObj&) {}, false, false, false, false, false, false, false},
        {"outline size", [](CPaintObj& o) { o.setProperty(PROP_INNER_OUTLINE_SIZE, 3); }, true, false, false, false,
         false, false, false},
        {"outline opacity", [](CPaintObj& o) { o.setProperty(PROP_OUTER_OUTLINE_OPACITY, 50); }, true, false, false,
         false, false, false, false},
        {"glow spread", [](CPaintObj& o) { o.setProperty(PROP_OUTER_GLOW_SPREAD, 99); }, false, true, false, false,
         false, false, false},
        {"glow neutral", [](CPaintObj& o) { o.setProperty(PROP_INNER_GLOW_SPREAD, 100); }, false, false, false, false,
         false, false, false},
        {"feather", [](CPaintObj& o) { o.setProperty(PROP_ALPHA_FEATHER, 2); }, false, false, true, false, false,
         false, false},
        {"blur", [](CPaintObj& o) { o.setProperty(PROP_BLUR_SHARP_AMOUNT, -3); }, false, false, true, false, false,
         false, false},
        {"rotation", [](CPaintObj& o) { o.setProperty(PROP_ROTATION_ANGLE, 10); }, false, false, false, true, false,
         false, false},
        {"mirrored", [](CPaintObj& o) { o.m_iFlipH = true; }, false, false, false, true, false, false, false},
        {"shadow direction", [](CPaintObj& o) { o.setProperty(PROP_SHADOW_DIRECTION, 5); }, false, false, false,
         false, true, false, false},
        {"shadow default", [](CPaintObj& o) { o.setProperty(PROP_SHADOW_DIRECTION, 3); }, false, false, false, false,
         false, false, false},
        {"colour", [](CPaintObj& o) { o.setProperty(PROP_COLOR_RED, 4); }, false, false, false, false, false, true,
         false},
        {"mask", [](CPaintObj& o) { o.setProperty(PROP_ALPHA_MASK_FILE, std::string("/m.png")); }, false, false,
         false, false, false, false, true},
        {"frame", [](CPaintObj& o) { o.setProperty(PROP_FRAME_FILE, std::string("/f.png")); }, false, false, false,
         false, false, false, true},
    };
    for (const Case& c : cases) {
        auto obj = object(FOLMakeRect(0, 0, 100, 50));
        c.apply(*obj);
        I_UI_Object_Info_Updater updater;
        obj->onSelectUpdateUI(updater);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(updater.m_bOutline, c.outline);
        EXPECT_EQ(updater.m_bGlow, c.glow);
        EXPECT_EQ(updater.m_bFilter, c.filter);
        EXPECT_EQ(updater.m_bRotate, c.rotate);
        EXPECT_EQ(updater.m_bShadow, c.shadow);
        EXPECT_EQ(updater.m_bColor, c.color);
        EXPECT_EQ(updater.m_bMaskOrFrame, c.maskOrFrame);
        EXPECT_FALSE(updater.m_bShapeOpacity);
        // A mask or frame on its own does not count as an applied property, so maskOrFrame is left
        // out of this sum.
        EXPECT_EQ(obj->m_bPropertyApplied,
                  c.outline || c.glow || c.filter || c.rotate || c.shadow || c.color);
        obj->onDeSelectUpdateUI(updater);
        EXPECT_FALSE(updater.m_bOutline || updater.m_bGlow || updater.m_bFilter || updater.m_bRotate ||
                     updater.m_bShadow || updater.m_bColor);
        // Deselecting clears the six effect flags but leaves the mask or frame flag as selection
        // set it.
        EXPECT_EQ(updater.m_bMaskOrFrame, c.maskOrFrame);
    }
}

TEST_F(Handles, SelectingAShapeHandsItsFlagsToThePanels)
{
    CPaintShape shape(FOLMakeRect(0, 0, 100, 50), false);
    shape.Select(true);
    shape.deSelect();
    // Must be an ASSERT, since the lines below index both entries. One selection and one
    // deselection give exactly one handover each, in that order.
    ASSERT_EQ(m_context->handovers.size(), 2u);
    EXPECT_TRUE(m_context->handovers[0].enter);
    EXPECT_EQ(m_context->handovers[0].object, &shape);
    EXPECT_TRUE(m_context->handovers[0].flags.m_bOutline);  // the thin outer outline of a new shape
    EXPECT_TRUE(m_context->handovers[0].flags.m_bShapeOpacity);
    EXPECT_FALSE(m_context->handovers[1].enter);
    EXPECT_FALSE(m_context->handovers[1].flags.m_bOutline);
}

TEST_F(Handles, TrackerSquaresAreSixPixelsAtThreeHundredDpi)
{
    auto obj = object(FOLMakeRect(20, 20, 60, 40));
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        // The inner scope destroys the painter, which ends the drawing before the pixels are read.
        QPainter painter(&image);
        obj->drawTracker(painter, 1, 1, 0, 300, 0);
    }
    // Handle 7 sits at (16, 16): its square is (13, 13) to (19, 19), inverted to white.
    EXPECT_EQ(image.pixelColor(13, 13), QColor(Qt::white));
    // The far edge is exclusive: 18 is the last pixel inside a square running from 13 to 19.
    EXPECT_EQ(image.pixelColor(18, 18), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 12), QColor(Qt::black));
    // The middle stays untouched; other tracker states draw nothing.
    EXPECT_EQ(image.pixelColor(50, 40), QColor(Qt::black));
    QImage blank(100, 100, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::black);
    {
        QPainter painter(&blank);
        // Only the second argument, the tracker state, differs from the call above, so the
        // untouched pixel at (13, 13) is due to the state alone.
        obj->drawTracker(painter, 3, 1, 0, 300, 0);
    }
    EXPECT_EQ(blank.pixelColor(13, 13), QColor(Qt::black));
}
