/*
 * Plays presses, drags, releases, hovers and arrow keys against the selection tool and checks what
 * the page, the selection, the cursor and the undo stack hold afterwards. Each test puts its own
 * objects or guide lines on the fixture's page. Gestures build on one another, because a press
 * acts on the selection and positions the earlier ones left. Positions are read together with the
 * undo depth: a gesture that changes something counts as one step, one that changes nothing as
 * none. The last test chains several edits and compares whole snapshots of the page through undo
 * and redo.
 */
#include "CPaintLine.h"
#include "FOLKeyTable.h"
#include "GridLine.h"
#include "ToolSupport.h"

namespace {

// The fields of a page the user sees, object by object, in drawing order.
struct ObjectState {
    // Compared by address and never followed. Two snapshots are equal only if they hold the very
    // same objects in the same order, so a redo that put back a copy would fail.
    const CPaintObj* object;
    FOLRect position;
    FOLRect base;
    int angle;
    bool operator==(const ObjectState&) const = default;
};

// Stores values, not references into the objects, so a snapshot stays as it was while the page
// goes on changing.
std::vector<ObjectState> snapshot(const FOLDocument& page)
{
    std::vector<ObjectState> state;
    for (const auto& o : page.getObjects())
        state.push_back({o.get(), o->getPosition(), o->getBaseRect(), o->getIntPropertyValue(PROP_ROTATION_ANGLE)});
    return state;
}

} // namespace

TEST_F(ToolTest, DraggingThreeSelectedObjectsIsOneUndoStep)
{
    const auto a = addShape(FOLMakeRect(0, 0, 20, 20));
    const auto b = addShape(FOLMakeRect(40, 0, 20, 20));
    const auto c = addShape(FOLMakeRect(80, 0, 20, 20));
    // The first click selects a alone, and the two Shift presses add b and c. The third press is
    // not released, so the drag starts from (85, 5).
    press(FOLPoint{5, 5});
    release(FOLPoint{5, 5});
    press(FOLPoint{45, 5}, kFOLShiftKeyMask);
    release(FOLPoint{45, 5}, kFOLShiftKeyMask);
    press(FOLPoint{85, 5}, kFOLShiftKeyMask);
    EXPECT_EQ(m_view.selection().size(), 3u);
    EXPECT_EQ(m_view.lastCursor(), "CLOSEDHAND");
    // The step (10.6, 12.2) is cut to (10, 12) and then to (0, 12), as y has left the press's 5.
    // The next one, from (95.6, 17.2), is (5.3, 13.7) and gives (0, 13), 25 down in all.
    drag(FOLPoint{95.6f, 17.2f}, kFOLShiftKeyMask);  // the first step is not horizontal: vertical only
    drag(FOLPoint{100.9f, 30.9f}, kFOLShiftKeyMask);
    release(FOLPoint{100.9f, 30.9f}, kFOLShiftKeyMask);
    for (const auto& o : {a, b, c})
        EXPECT_FLOAT_EQ(o->getPosition().origin.y, 25) << "12 and 13 whole units down, none across";
    EXPECT_FLOAT_EQ(b->getPosition().origin.x, 40);
    EXPECT_EQ(undoDepth(), 1);
    // A single undo has to bring all three objects back, and with them the page's unmodified
    // state.
    gUndoManager->Undo(m_page.get(), 1);
    for (const auto& o : {a, b, c})
        EXPECT_FLOAT_EQ(o->getPosition().origin.y, 0);
    EXPECT_FALSE(m_page->isModified());
}

TEST_F(ToolTest, APressThatChangesNothingLeavesThePageAsItWas)
{
    const auto a = addShape(FOLMakeRect(0, 0, 20, 20));
    // A click, a drag of 0.6 units (steps are whole units), and a handle press without move.
    press(FOLPoint{5, 5});
    drag(FOLPoint{5.6f, 5.6f});
    release(FOLPoint{5.6f, 5.6f});
    EXPECT_FLOAT_EQ(a->getPosition().origin.x, 0);
    const FOLPoint corner = a->getHandle(3);
    // With the object selected by the click above, a press on its handle enters mode 3, the
    // resize. Handle 3 is the bottom right corner, so dragging it to (30, 30) makes the object 30
    // wide.
    press(corner);
    EXPECT_EQ(FOLSelectToolState().selectMode, 3);
    release(corner);
    // A resize dragged out and back to the size it had.
    press(corner);
    drag(FOLPoint{30, 30});
    EXPECT_FLOAT_EQ(a->getPosition().size.width, 30);
    drag(FOLPoint{20, 20});
    release(FOLPoint{20, 20});
    // What counts is the size at the release against the size at the press, not whether a drag
    // took place: 20 to 30 and back to 20 records nothing.
    EXPECT_EQ(a->getPosition(), FOLMakeRect(0, 0, 20, 20));
    EXPECT_EQ(undoDepth(), 0);
    EXPECT_FALSE(m_page->isModified());
    EXPECT_EQ(m_view.lastAction(), nullptr);

    // The next step of a drag is measured from where the pointer is.
    press(FOLPoint{5, 5});
    // From 5 to 5.6 is no whole unit. From 5.6 to 7.2 is 1.6, which moves the object by 1;
    // measured from the press it would have been 2.2 and moved it by 2.
    drag(FOLPoint{5.6f, 5});
    drag(FOLPoint{7.2f, 5});
    release(FOLPoint{7.2f, 5});
    EXPECT_FLOAT_EQ(a->getPosition().origin.x, 1);
    EXPECT_TRUE(m_page->isModified());
}

TEST_F(ToolTest, AHandleResizeIsUndoneToTheSizeBeforeTheDrag)
{
    const auto a = addShape(FOLMakeRect(0, 0, 20, 20));
    press(FOLPoint{5, 5});
    release(FOLPoint{5, 5});
    const FOLPoint corner = a->getHandle(3);
    press(corner);
    // Two drag steps, so that the undo must return to the size at the press and not to the one
    // between the steps.
    drag(FOLPoint{corner.x + 10, corner.y + 10});
    drag(FOLPoint{corner.x + 20, corner.y + 20});
    release(FOLPoint{corner.x + 20, corner.y + 20});
    EXPECT_GT(a->getPosition().size.width, 20);
    ASSERT_EQ(undoDepth(), 1);
    gUndoManager->Undo(m_page.get(), 1);
    EXPECT_EQ(a->getPosition(), FOLMakeRect(0, 0, 20, 20));
}

TEST_F(ToolTest, EveryPressForgetsTheLastGesturesHandle)
{
    const auto a = addShape(FOLMakeRect(0, 0, 20, 20));
    const auto b = addShape(FOLMakeRect(100, 0, 20, 20));
    press(FOLPoint{5, 5});
    release(FOLPoint{5, 5});
    press(a->getHandle(3));
    EXPECT_NE(FOLSelectToolState().nDragHandle, 0);
    release(a->getHandle(3));
    // Two selected now: a band drag must not resize with the old handle.
    press(FOLPoint{105, 5}, kFOLShiftKeyMask);
    release(FOLPoint{105, 5}, kFOLShiftKeyMask);
    // Shift on an empty spot keeps both objects selected and starts a band, mode 1. The handle
    // number left by the earlier press on a must be back at 0 by now.
    press(FOLPoint{300, 300}, kFOLShiftKeyMask);
    EXPECT_EQ(FOLSelectToolState().nDragHandle, 0);
    EXPECT_EQ(FOLSelectToolState().selectMode, 1);
    drag(FOLPoint{-10, -10}, kFOLShiftKeyMask);
    // The pointer went up and to the left of the press, so the band's origin is the pointer and
    // its size the distance, 300 - (-10) = 310 each way.
    EXPECT_EQ(m_view.netSelection(), FOLMakeRect(-10, -10, 310, 310));
    release(FOLPoint{-10, -10}, kFOLShiftKeyMask);
    EXPECT_EQ(a->getPosition(), FOLMakeRect(0, 0, 20, 20));
    EXPECT_EQ(m_view.selection().size(), 2u);
    // The release clears the band, while the two objects it covered stay selected.
    EXPECT_EQ(m_view.netSelection(), FOLRect{});
}

TEST_F(ToolTest, CommandTogglesWithoutADragAndLockedObjectsStay)
{
    const auto a = addShape(FOLMakeRect(0, 0, 20, 20));
    const auto b = addShape(FOLMakeRect(40, 0, 20, 20));
    press(FOLPoint{5, 5});
    release(FOLPoint{5, 5});
    // The toggle happens on the press itself. Two Command presses with no release between them
    // first add b and then take it out, and the mode stays 0, so neither could start a drag.
    press(FOLPoint{45, 5}, kFOLCommandKeyMask);
    EXPECT_EQ(m_view.selection(), (std::vector<CPaintObj*>{a.get(), b.get()}));
    EXPECT_EQ(FOLSelectToolState().selectMode, 0);
    press(FOLPoint{45, 5}, kFOLCommandKeyMask);
    EXPECT_EQ(m_view.selection(), std::vector<CPaintObj*>{a.get()});

    // The lock is set after a was selected: being selected must not be enough to let the drag of
    // 25 units move it.
    a->m_bLock = true;
    press(FOLPoint{5, 5});
    drag(FOLPoint{30, 30});
    EXPECT_EQ(m_view.lastCursor(), "#10");
    release(FOLPoint{30, 30});
    EXPECT_EQ(a->getPosition(), FOLMakeRect(0, 0, 20, 20));
    EXPECT_EQ(undoDepth(), 0);
}

TEST_F(ToolTest, SnappingAtTheReleasePutsTheBottomOnTheGuide)
{
    m_view.settings.snapToGrid = true;
    m_view.settings.toleranceLevel = 40;
    auto guide = std::make_shared<GridLine>();
    guide->setGirddLine_Start_Point(FOLPoint{-500, 200});
    guide->setGirddLine_End_Point(FOLPoint{500, 200});
    ASSERT_TRUE(m_page->addGridLine(guide));
    // Leaves no guide line current, so that the gestures below concern the object alone.
    m_page->pageEntry()->setCurrentActiveGridLine(nullptr);
    // The gap is what remains between bottom and guide after the drag of 10. With 30 the bottom
    // stops at 170, within the tolerance of 40, and goes to 200. With 41 it stops at 159 and stays
    // there. The top is over 100 units away in both cases and plays no part.
    const struct {
        float gap;
        float bottomAfter;
    } cases[] = {{30, 200}, {41, 159}};
    for (const auto& c : cases) {
        const auto o = addShape(FOLMakeRect(300, 200 - c.gap - 100 - 10, 50, 100));
        press(FOLPoint{310, 200 - c.gap - 50});
        drag(FOLPoint{310, 200 - c.gap - 40});
        release(FOLPoint{310, 200 - c.gap - 40});
        const FOLRect r = o->getPosition();
        EXPECT_FLOAT_EQ(r.origin.y + r.size.height, c.bottomAfter) << c.gap;
        // The snapped object now covers y 100 to 200, and the next case presses at (310, 109).
        // Left on the page, it would lie under that press together with the new object.
        m_page->Remove(o.get());
    }
}

TEST_F(ToolTest, ArrowKeysMoveOneScreenUnitAndGuidesOnePageUnit)
{
    const auto a = addShape(FOLMakeRect(0, 0, 20, 20));
    m_view.select(a.get(), false);
    m_view.zoom = 2;
    // At zoom 2 one screen unit is 1 / 2 = 0.5 page units. Each key press is an undo step of its
    // own.
    FOLCanvasArrowKey(m_view, FOLToolEvent{0, kFOLKeyRightArrow});
    FOLCanvasArrowKey(m_view, FOLToolEvent{0, kFOLKeyDownArrow});
    EXPECT_FLOAT_EQ(a->getPosition().origin.x, 0.5f);
    EXPECT_FLOAT_EQ(a->getPosition().origin.y, 0.5f);
    EXPECT_EQ(undoDepth(), 2);
    // A locked object stays, and no step is recorded.
    a->m_bLock = true;
    FOLCanvasArrowKey(m_view, FOLToolEvent{0, kFOLKeyRightArrow});
    EXPECT_FLOAT_EQ(a->getPosition().origin.x, 0.5f);
    EXPECT_EQ(undoDepth(), 2);
    EXPECT_EQ(m_view.lastAction(), nullptr);
    // With nothing selected the arrow key goes to the guide line instead. The zoom is still 2, yet
    // the line moves a whole page unit, from 40 to 39.
    m_view.select(nullptr, false);

    auto guide = std::make_shared<GridLine>();
    guide->setGirddLine_Start_Point(FOLPoint{-500, 40});
    guide->setGirddLine_End_Point(FOLPoint{500, 40});
    ASSERT_TRUE(m_page->addGridLine(guide));
    FOLCanvasArrowKey(m_view, FOLToolEvent{0, kFOLKeyUpArrow});
    EXPECT_FLOAT_EQ(guide->getGirddLine_Start_Point().y, 39);
    EXPECT_EQ(undoDepth(), 3);
    gUndoManager->Undo(m_page.get(), 1);
    EXPECT_FLOAT_EQ(guide->getGirddLine_Start_Point().y, 40);
}

TEST_F(ToolTest, AGuideDraggedFollowsThePointerWithinTheView)
{
    m_view.settings.gridShown = true;
    m_view.guideDragging = true;
    m_view.bounds = FOLMakeRect(-100, -100, 200, 200);
    auto guide = std::make_shared<GridLine>();
    ASSERT_TRUE(m_page->addGridLine(guide));
    press(FOLPoint{0, 0});
    // The line takes only its y from the pointer. Its start x is the left edge of the bounds,
    // -100, wherever the pointer is.
    drag(FOLPoint{20, 30});
    EXPECT_EQ(guide->getGirddLine_Start_Point(), (FOLPoint{-100, 30}));
    EXPECT_EQ(m_view.lastCursor(), "#2");
    drag(FOLPoint{20, -95});  // within 10 of the top edge: ignored
    EXPECT_EQ(guide->getGirddLine_Start_Point(), (FOLPoint{-100, 30}));
}

TEST_F(ToolTest, HoveringTheOuterRingOfACornerOffersRotation)
{
    const auto a = addShape(FOLMakeRect(0, 0, 200, 100));
    m_view.select(a.get(), false);
    const FOLRect square = a->getHandleRect(3, 1, 300, 0);
    // The ring is a quarter of the square's side wide, so a point one unit in from the corner lies
    // in it as long as a side is longer than 4 units.
    const FOLPoint ring{square.origin.x + 1, square.origin.y + 1};
    const FOLPoint core{square.origin.x + square.size.width / 2, square.origin.y + square.size.height / 2};
    // The core comes first, so that the flag is seen to change from false to true on the way to
    // the ring.
    hover(core);
    EXPECT_FALSE(m_view.rotateFlag());
    EXPECT_EQ(m_view.lastCursor(), "#" + std::to_string(a->getHandleCursor(3)));
    hover(ring);
    EXPECT_TRUE(m_view.rotateFlag());
    EXPECT_EQ(m_view.lastCursor(), "#" + std::to_string(a->getRotationCursor(3)));
}

TEST_F(ToolTest, ARotationFromTheRingIsOneUndoStepAndReadsAQuarterTurnAs90)
{
    const auto a = addShape(FOLMakeRect(50, 50, 100, 100));  // centre (100, 100)
    m_view.select(a.get(), false);
    const FOLRect square = a->getHandleRect(3, 1, 300, 0);
    const FOLPoint ring{square.origin.x + 1, square.origin.y + 1};
    // The hover has to come before the press: it raises the rotate flag, and the same corner then
    // starts a rotation, mode 4, instead of the resize, mode 3.
    hover(ring);
    ASSERT_TRUE(m_view.rotateFlag());
    press(ring);
    EXPECT_EQ(FOLSelectToolState().selectMode, 4);
    EXPECT_EQ(m_view.rotateMode(), 1);
    // A quarter turn about the centre.
    const float dx = ring.x - 100, dy = ring.y - 100;
    // With y down, an offset (dx, dy) from the centre turns by 90 degrees into (-dy, dx). An
    // offset of (50, 48), for example, becomes (-48, 50), the point (52, 150).
    const FOLPoint turned{100 - dy, 100 + dx};
    drag(turned);
    EXPECT_TRUE(m_tracker.isTracking());
    release(turned);
    EXPECT_EQ(a->getIntPropertyValue(PROP_ROTATION_ANGLE), 90);
    EXPECT_EQ(m_view.rotateMode(), 0);
    EXPECT_EQ(undoDepth(), 1);
    gUndoManager->Undo(m_page.get(), 1);
    EXPECT_EQ(a->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);

    // Turned back to where it started: no step.
    m_view.select(a.get(), false);
    hover(ring);
    press(ring);
    drag(turned);
    // Releasing at the press point brings the angle back to 0, so the quarter turn shown during
    // the drag leaves no trace.
    release(ring);
    EXPECT_EQ(undoDepth(), 0);
    EXPECT_FALSE(m_page->isModified());
}

TEST_F(ToolTest, UndoToTheStartGivesTheOpenedPageAndRedoTheEdits)
{
    const auto a = addShape(FOLMakeRect(0, 0, 20, 20));
    const auto b = addShape(FOLMakeRect(40, 0, 20, 20));
    const auto opened = snapshot(*m_page);

    press(FOLPoint{5, 5});  // move a
    drag(FOLPoint{15, 25});
    release(FOLPoint{15, 25});
    press(b->getHandle(5));  // resize b, after selecting it
    release(b->getHandle(5));
    press(FOLPoint{45, 5});
    release(FOLPoint{45, 5});
    press(b->getHandle(3));
    drag(FOLPoint{b->getHandle(3).x + 15, b->getHandle(3).y + 5});
    // The handle is asked for its place again after the drag. The final size need not be known
    // here, since the edited state is read from the page below.
    release(FOLPoint{b->getHandle(3).x + 15, b->getHandle(3).y + 5});
    CDrawTool::setDrawShape(kShapeRect);  // draw a rectangle
    press(FOLPoint{-100, -100});
    giveBitmap(*m_page->getObjects().back());
    drag(FOLPoint{-60, -70});
    release(FOLPoint{-60, -70});
    FOLCanvasArrowKey(m_view, FOLToolEvent{0, kFOLKeyLeftArrow});  // nudge it
    const auto edited = snapshot(*m_page);
    // If the edits had done nothing, the comparisons after undo and redo would hold without
    // proving anything.
    ASSERT_NE(edited, opened);

    int steps = 0;
    while (gUndoManager->CanUndo(m_page.get(), 1)) {
        gUndoManager->Undo(m_page.get(), 1);
        ++steps;
    }
    // Move, resize, draw and nudge make four steps. The clicks that only select add none.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(snapshot(*m_page), opened);
    EXPECT_FALSE(m_page->isModified());
    while (gUndoManager->CanRedo(m_page.get(), 1))
        gUndoManager->Redo(m_page.get(), 1);
    // The drawn rectangle has left the page and come back, and must be the same object, as
    // snapshots compare addresses.
    EXPECT_EQ(snapshot(*m_page), edited);
    EXPECT_TRUE(m_page->isModified());
}
