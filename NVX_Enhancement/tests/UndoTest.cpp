/*
 * Checks undo and redo on a headless document in two ways: by canvas commands and hand-built
 * actions, and by mouse gestures sent through the drawing tools. A hand-built action is first
 * given to the canvas with setLastAction and then run with Do(), after which onEditUndo and
 * onEditRedo can step over it. The undo manager is global and outlives a test, so stack sizes are
 * read for the test's own document.
 */
#include "support/ModelFixture.h"

#include "CDrawPhoto.h"
#include "CDrawTool.h"
#include "CEnhancementActions.h"
#include "FOLKeyTable.h"

namespace {

TEST_F(ModelTest, DeletingTheFirstAndThirdOfFourAndUndoingRestoresTheOrder)
{
    CDrawRect* a = addRect(0, 0, 10, 10);
    CDrawRect* b = addRect(20, 0, 10, 10);
    CDrawRect* c = addRect(40, 0, 10, 10);
    CDrawRect* d = addRect(60, 0, 10, 10);
    // The selection order (c, a) differs from the document order. An undo that put the objects
    // back in selection order would insert c at index 2 of {b, d} and end with {a, b, d, c}.
    canvas->select(c, false);
    canvas->select(a, true);
    canvas->onEditDelete();
    EXPECT_EQ(objects(), (std::vector<CDrawObj*>{b, d}));
    EXPECT_TRUE(canvas->m_selection().empty());
    ASSERT_TRUE(canvas->canDoUndo());
    canvas->onEditUndo();
    EXPECT_EQ(objects(), (std::vector<CDrawObj*>{a, b, c, d}));
    canvas->onEditRedo();
    EXPECT_EQ(objects(), (std::vector<CDrawObj*>{b, d}));
    EXPECT_GT(canvas->keyRequests, 0);
}

TEST_F(ModelTest, DeleteRefusesAnEmptySelectionAndTheBackgroundFirst)
{
    CDrawRect* background = addRect(0, 0, 400, 300);
    background->m_bIsBg = 1;
    CDrawRect* region = addRect(20, 0, 10, 10);
    canvas->onEditDelete();
    canvas->select(background, false);
    canvas->select(region, true);
    // One background in the selection refuses the whole deletion, so the region selected with it
    // stays too and no undo step is left.
    canvas->onEditDelete();
    EXPECT_EQ(doc->objectCount(), 2u);
    EXPECT_EQ(undoSize(), 0);
}

TEST_F(ModelTest, AddingIsUndoneAndRedoneAtTheEndWithOnlyTheShapeSelected)
{
    CDrawRect* first = addRect(0, 0, 10, 10);
    auto shape = std::make_unique<CDrawRect>();
    // Ownership moves into the action below; this pointer keeps the identity, because redo has to
    // bring back the same object and not a copy.
    CDrawObj* raw = shape.get();
    auto* add = new CAddAction(canvas.get(), kActionAdd, std::move(shape));
    canvas->setLastAction(add);
    add->Do();
    EXPECT_EQ(objects(), (std::vector<CDrawObj*>{first, raw}));
    EXPECT_TRUE(doc->isDocumentEdited());
    canvas->onEditUndo();
    EXPECT_EQ(objects(), (std::vector<CDrawObj*>{first}));
    EXPECT_FALSE(doc->isDocumentEdited());
    // addRect goes straight to the document without an action, so the redo step survives. The
    // shape then returns at index 2, not at its earlier index 1.
    addRect(50, 50, 5, 5);
    canvas->select(first, false);
    canvas->onEditRedo();
    EXPECT_EQ(doc->objectAtIndex(2), raw);
    EXPECT_EQ(canvas->m_selection(), std::vector<CDrawObj*>{raw});
}

TEST_F(ModelTest, UndoingAMoveOfALockedRegionMovesItBackAndKeepsItLocked)
{
    CDrawRect* rect = addRect(10, 10, 20, 20);
    // The action is built while the region is still at (10, 10): the constructor is its one chance
    // to learn the place that undo returns to.
    auto* move = new CMoveAction(canvas.get(), kActionMove, {rect});
    rect->m_position = FOLMakeRect(50, 60, 20, 20); // where the drag left it
    rect->m_blLock = true;
    canvas->setLastAction(move);
    move->Do();
    canvas->onEditUndo();
    EXPECT_EQ(rect->m_position, FOLMakeRect(10, 10, 20, 20));
    EXPECT_TRUE(rect->m_blLock);
    canvas->onEditRedo();
    EXPECT_EQ(rect->m_position, FOLMakeRect(50, 60, 20, 20));
}

TEST_F(ModelTest, UndoingAFlippedHandleMovesTheRightHandleBack)
{
    CDrawRect* rect = addRect(10, 10, 50, 50);
    // The select tool drags handle 3 from (60, 60) to (0, 100): it becomes handle 1.
    const int handle = rect->moveHandleTo(3, {0, 100}, canvas.get());
    ASSERT_EQ(handle, 1);
    // The action needs the handle as it is after the flip. Moving handle 1 back to (60, 60)
    // against the fixed corner (10, 10) gives 50 x 50 again; handle 3 would now be the corner (10,
    // 100) and give (0, 10, 60, 50).
    auto* size = new CSizeAction(canvas.get(), kActionSize, handle, {60, 60}, rect);
    canvas->setLastAction(size);
    size->Do();
    canvas->onEditUndo();
    EXPECT_EQ(rect->m_position, FOLMakeRect(10, 10, 50, 50));
    canvas->onEditRedo();
    EXPECT_EQ(rect->m_position, FOLMakeRect(0, 10, 10, 90));
}

TEST_F(ModelTest, OnlyTheLastTwentyEditsCanBeUndone)
{
    CDrawRect* rect = addRect(10, 10, 20, 20);
    // Edit i sets the value i. With room for twenty steps the first edit falls out, and undoing
    // edits 21 down to 2 ends at 1.
    for (int i = 1; i <= 21; ++i) {
        auto* edit = new CEditAction(canvas.get(), kActionEdit, rect);
        canvas->setLastAction(edit);
        rect->m_PhotoFilter.Feather = i;
        edit->Do();
    }
    EXPECT_EQ(undoSize(), 20);
    int undone = 0;
    while (canvas->canDoUndo()) {
        canvas->onEditUndo();
        ++undone;
    }
    EXPECT_EQ(undone, 20);
    EXPECT_EQ(rect->m_PhotoFilter.Feather, 1); // the first edit stays
    // The first overflow leaves no saved state: the document stays edited.
    EXPECT_TRUE(doc->isDocumentEdited());
}

TEST_F(ModelTest, EditOfAPhotoThatWasDroppedIsSkipped)
{
    CDrawRect* rect = addRect(100, 100, 40, 30);
    rect->setmblColorCorrection(1);
    rect->m_blcanColorCorrect = 1;
    ASSERT_TRUE(rect->createPhotoObjForCorrection());
    auto* edit = new CEditAction(canvas.get(), kActionEdit, rect->m_pPhoto.get());
    canvas->setLastAction(edit);
    rect->m_pPhoto->m_nBrightness = 40;
    edit->Do();
    // Dropping the photo copies its brightness of 40 into the region, while the action on the undo
    // stack still refers to the photo.
    rect->dropPhoto();
    EXPECT_EQ(rect->m_PhotoTone.brightness, 40);
    canvas->onEditUndo(); // the photo is gone: nothing to restore, nothing touched
    EXPECT_EQ(rect->m_PhotoTone.brightness, 40);
}

TEST_F(ModelTest, SwitchingCorrectionOnIsOneUndoStepThatKeepsTheSettings)
{
    CDrawRect* rect = addRect(100, 100, 40, 30);
    rect->setmblColorCorrection(1);
    rect->m_PhotoFilter.Opacity = 60;
    canvas->select(rect, false);
    // The same call switches correction on and off. Switching on creates the photo from the
    // region's settings and locks the region.
    doc->updateColorCorrectObj();
    ASSERT_NE(rect->m_pPhoto, nullptr);
    EXPECT_TRUE(rect->m_blLock);
    EXPECT_EQ(rect->m_pPhoto->m_nOpacity, 60);
    EXPECT_EQ(rect->m_pPhoto->m_nGrayscale, 0);
    rect->m_pPhoto->m_nContrast = 30;
    // Off again: the photo's settings go back into the region.
    doc->updateColorCorrectObj();
    EXPECT_EQ(rect->m_pPhoto, nullptr);
    EXPECT_FALSE(rect->m_blLock);
    EXPECT_EQ(rect->m_PhotoTone.contrast, 30);
    // Two switches make two steps; the contrast was written straight into the photo and adds none.
    EXPECT_EQ(undoSize(), 2);
    // Undoing the switch-off brings the correction back with the settings it had.
    canvas->onEditUndo();
    EXPECT_EQ(rect->m_blcanColorCorrect, 1);
    EXPECT_TRUE(rect->m_blLock);
    EXPECT_EQ(rect->m_PhotoTone.contrast, 30);
    canvas->onEditUndo();
    EXPECT_EQ(rect->m_blcanColorCorrect, 0);
    EXPECT_EQ(rect->m_PhotoFilter.Opacity, 60);
}

class ToolTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The active tool is shared state that lasts between calls, so each test starts from a
        // known one.
        GetTheTools().SetActiveTool(kDrawSelect);
    }
    // Plays a whole gesture and releases at the last point of the path. With an empty path the
    // release falls on the press point, which makes a plain click.
    void drag(CDrawTool& tool, FOLPoint from, std::initializer_list<FOLPoint> path, unsigned long flags = 0)
    {
        const FOLToolEvent event{flags, -1};
        tool.onLButtonDown(canvas.get(), event, from);
        FOLPoint last = from;
        for (const FOLPoint& p : path) {
            tool.onMouseDrag(canvas.get(), event, p);
            last = p;
        }
        tool.onLButtonUp(canvas.get(), event, last);
    }
    // The result is dereferenced unchecked, so the action must belong to an existing tool.
    CDrawTool& tool(int action) { return *GetTheTools().FindTool(action); }
};

TEST_F(ToolTest, DrawingARectangleIsOneUndoStep)
{
    GetTheTools().SetActiveTool(kDrawRect);
    drag(tool(kDrawRect), {100, 100}, {{120, 110}, {140, 130}});
    ASSERT_EQ(doc->objectCount(), 1u);
    const auto* rect = static_cast<const CDrawRect*>(doc->objectAtIndex(0));
    EXPECT_EQ(rect->m_position, FOLMakeRect(100, 100, 40, 30));
    EXPECT_EQ(rect->m_blColorCorrection, 1); // drawn in the colour-correction mode
    EXPECT_EQ(rect->m_blcanColorCorrect, 0);
    EXPECT_EQ(undoSize(), 1);
    EXPECT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), kDrawRect);
    canvas->onEditUndo();
    EXPECT_EQ(doc->objectCount(), 0u);
}

TEST_F(ToolTest, UndoingADragAcrossTheStartPointRestoresTheShape)
{
    // A stale press point of an earlier select-tool gesture must not leak into the shape.
    FOLToolGesture().lastPoint1 = {5, 5};
    GetTheTools().SetActiveTool(kDrawEllipse);
    // The path crosses the start point on both axes, so the press point ends as the far corner:
    // (50, 40) to (100, 100) is 50 x 60.
    drag(tool(kDrawEllipse), {100, 100}, {{130, 120}, {60, 70}, {50, 40}});
    ASSERT_EQ(doc->objectCount(), 1u);
    CDrawObj* shape = doc->objectAtIndex(0);
    EXPECT_EQ(shape->m_position, FOLMakeRect(50, 40, 50, 60));
    EXPECT_EQ(undoSize(), 2); // the add, then the resize across the start point
    canvas->onEditUndo();
    // Undoing the resize goes back to the empty shape at the press point, not to the 30 x 20 of
    // the first drag point.
    EXPECT_EQ(shape->m_position, FOLMakeRect(100, 100, 0, 0));
    canvas->onEditUndo();
    EXPECT_EQ(doc->objectCount(), 0u);
    canvas->onEditRedo();
    canvas->onEditRedo();
    EXPECT_EQ(doc->objectAtIndex(0)->m_position, FOLMakeRect(50, 40, 50, 60));
}

TEST_F(ToolTest, AClickWithAShapeToolLeavesNothingAndSelectsTheSelectTool)
{
    GetTheTools().SetActiveTool(kDrawEllipse);
    drag(tool(kDrawEllipse), {100, 100}, {});
    EXPECT_EQ(doc->objectCount(), 0u);
    EXPECT_EQ(undoSize(), 0);
    // The add begun by the press must not stay behind as the canvas's last action.
    EXPECT_EQ(canvas->lastAction(), nullptr);
    EXPECT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), kDrawSelect);
}

TEST_F(ToolTest, SelectToolMovesAndResizesWithUndo)
{
    CDrawRect* lower = addRect(10, 10, 50, 50);
    CDrawRect* upper = addRect(30, 30, 50, 50);
    // (40, 40) lies in both regions and the one added later is hit. The drag of (10, 10) moves it
    // from 30 to 40.
    drag(tool(kDrawSelect), {40, 40}, {{45, 42}, {50, 50}});
    EXPECT_EQ(canvas->m_selection(), std::vector<CDrawObj*>{upper});
    EXPECT_EQ(upper->m_position, FOLMakeRect(40, 40, 50, 50));
    // One object selected: a press on its handle resizes it, even over another object.
    upper->nTrackerSize = 5;
    // The moved region spans 40 to 90, so the press is on its corner, and the drag adds 20 to the
    // width and 10 to the height.
    drag(tool(kDrawSelect), {90, 90}, {{100, 95}, {110, 100}});
    EXPECT_EQ(upper->m_position, FOLMakeRect(40, 40, 70, 60));
    EXPECT_EQ(undoSize(), 2);
    canvas->onEditUndo();
    EXPECT_EQ(upper->m_position, FOLMakeRect(40, 40, 50, 50));
    canvas->onEditUndo();
    EXPECT_EQ(upper->m_position, FOLMakeRect(30, 30, 50, 50));
    EXPECT_EQ(lower->m_position, FOLMakeRect(10, 10, 50, 50));
    // Shift adds; a press on nothing with Shift keeps the selection.
    tool(kDrawSelect).onLButtonDown(canvas.get(), {kFOLShiftKeyMask, -1}, {15, 15});
    // After the undos the upper region starts at 30 again, so (15, 15) hits just the lower one.
    tool(kDrawSelect).onLButtonUp(canvas.get(), {kFOLShiftKeyMask, -1}, {15, 15});
    EXPECT_EQ(canvas->m_selection().size(), 2u);
    tool(kDrawSelect).onLButtonDown(canvas.get(), {kFOLShiftKeyMask, -1}, {300, 250});
    EXPECT_EQ(canvas->m_selection().size(), 2u);
    tool(kDrawSelect).onLButtonDown(canvas.get(), {}, {300, 250});
    EXPECT_TRUE(canvas->m_selection().empty());
}

TEST_F(ToolTest, EscapeSelectsTheSelectToolAndDrawAction6LeavesNone)
{
    GetTheTools().SetActiveTool(kDrawRect);
    tool(kDrawRect).onKeyUp(canvas.get(), {0, kFOLKeyEscape});
    EXPECT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), kDrawSelect);
    EXPECT_EQ(canvas->cursor, "ARROW");
    GetTheTools().SetActiveTool(kDrawRoundRect);
    // No tool at all is a valid state, so code that asks for the active tool has to allow for
    // null.
    EXPECT_EQ(GetTheTools().GetActiveTool(), nullptr);
}

} // namespace
