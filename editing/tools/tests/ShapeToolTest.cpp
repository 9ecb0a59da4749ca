/*
 * Checks which tool the registry gives for a shape number, and what a gesture with a drawing tool
 * does to the page, the undo stack and the current tool. The press already adds a new, selected
 * object at the end of the page's list. The release keeps it as one undo step, or removes it again
 * after a click or a flat drag. The chosen shape is static state of CDrawTool, so the tests set it
 * before drawing, and set it again once a click has put it back to selection.
 */
#include "CPaintLine.h"
#include "CRectTool.h"
#include "ToolSupport.h"

TEST_F(ToolTest, TheRegistryFindsEveryShapesTool)
{
    const struct {
        int shape;
        bool hasTool;
    } cases[] = {{kShapeSelect, true}, {kShapeLine, true},  {kShapeRect, true}, {kShapeRoundRect, true},
                 {kShapeEllipse, true}, {kShapeArrow, true}, {5, false},        {kShapeTextPlacing, false}};
    for (const auto& c : cases) {
        // A shape number without a tool gives null, here 5 and text placing, so the tool is asked
        // for its shape only when there is one.
        CDrawTool* found = CDrawTool::findTool(c.shape);
        EXPECT_EQ(found != nullptr, c.hasTool) << c.shape;
        if (found)
            EXPECT_EQ(found->drawShape(), c.shape);
    }
    // The line tool, registered first, is found although the search runs from the last.
    EXPECT_NE(dynamic_cast<CRectTool*>(CDrawTool::findTool(kShapeLine)), nullptr);
    // Compares addresses: both ways must lead to the same tool object.
    EXPECT_EQ(CDrawTool::findTool(kShapeSelect), CDrawTool::selectTool());
    EXPECT_STREQ(CDrawTool::creationCursor(), "Cross");
}

TEST_F(ToolTest, DraggingMakesEachShapeAsOneUndoStep)
{
    // The -1 marks the line, which is not a CPaintShape. It keeps the unchecked static_cast below
    // from being applied to it.
    const struct {
        int shape;
        PaintObjectKind kind;
        int enumShape;
    } cases[] = {{kShapeLine, PaintObjectKind::Line, -1},
                 {kShapeRect, PaintObjectKind::Shape, SHAPE_RECTANGLE},
                 {kShapeRoundRect, PaintObjectKind::Shape, SHAPE_ROUND_RECTANGLE},
                 {kShapeEllipse, PaintObjectKind::Shape, SHAPE_ELLIPSE}};
    float x = -200;
    for (const auto& c : cases) {
        CDrawTool::setDrawShape(c.shape);
        press(FOLPoint{x, 0});
        // The step is recorded by the press: before any drag, the page holds as many objects as
        // there are undo steps.
        ASSERT_EQ(m_page->getObjects().size(), size_t(undoDepth())) << c.shape;
        CPaintObj* made = m_page->getObjects().back().get();
        EXPECT_EQ(made->objectKind(), c.kind);
        EXPECT_TRUE(made->m_bTrackerStart);
        if (c.enumShape >= 0)
            EXPECT_EQ(static_cast<CPaintShape*>(made)->getEnumShape(), c.enumShape);
        EXPECT_EQ(m_view.selection(), std::vector<CPaintObj*>{made});
        giveBitmap(*made);  // as the canvas's first redraw does
        drag(FOLPoint{x + 30, 40});
        release(FOLPoint{x + 30, 40});
        EXPECT_EQ(CDrawTool::c_drawShape(), c.shape) << "the shape tool stays";
        // A rectangle starts 3 units high, so a height above 3 shows that the drag has stretched
        // the shape.
        EXPECT_GT(made->getPosition().size.height, 3) << c.shape;
        // The shapes are 30 wide and start 100 apart, so no press lands on an earlier one.
        x += 100;
    }
    EXPECT_EQ(m_page->getObjects().size(), 4u);
    EXPECT_EQ(undoDepth(), 4);
    EXPECT_TRUE(m_page->isModified());
}

TEST_F(ToolTest, AClickWithAShapeToolLeavesNothingAndReturnsToSelection)
{
    CDrawTool::setDrawShape(kShapeRect);
    press(FOLPoint{10, 10});
    EXPECT_EQ(m_page->getObjects().size(), 1u);
    release(FOLPoint{10, 10});
    EXPECT_TRUE(m_page->getObjects().empty());
    EXPECT_FALSE(gUndoManager->CanUndo(m_page.get(), 1));
    EXPECT_FALSE(m_page->isModified()) << "nothing changed, so the page is as it was";
    EXPECT_EQ(m_view.lastAction(), nullptr);
    EXPECT_EQ(CDrawTool::c_drawShape(), kShapeSelect);
    // The return to selection also reaches the view, as exactly one press of the arrow in its
    // shapes box.
    EXPECT_EQ(m_view.shapesBoxArrowPresses, 1);
}

TEST_F(ToolTest, AFlatDragLeavesNothingAndKeepsTheShapeTool)
{
    CDrawTool::setDrawShape(kShapeEllipse);
    press(FOLPoint{10, 10});
    giveBitmap(*m_page->getObjects().back());
    // 70 units across and none down: a real drag, but the shape has no height. Unlike a click, it
    // leaves the ellipse tool chosen.
    drag(FOLPoint{80, 10});
    release(FOLPoint{80, 10});
    EXPECT_TRUE(m_page->getObjects().empty());
    EXPECT_EQ(undoDepth(), 0);
    EXPECT_FALSE(m_page->isModified());
    EXPECT_EQ(CDrawTool::c_drawShape(), kShapeEllipse);
}

TEST_F(ToolTest, ANewShapeStartsAtTheWorkingBitmapSize)
{
    CDrawTool::setDrawShape(kShapeRect);
    press(FOLPoint{10, 20});
    EXPECT_EQ(m_page->getObjects().back()->getPosition(), FOLMakeRect(10, 20, 3, 3));
    // This click removes the shape and goes back to selection, so the tool must be chosen again
    // before the next press.
    release(FOLPoint{10, 20});
    // Written between two shapes: the second starts at 7 where the first had 3, so the size is not
    // kept from the first use.
    m_context.writeProfileInt("Preferences", "WorkingBitmapSize", 7);
    CDrawTool::setDrawShape(kShapeRect);
    press(FOLPoint{10, 20});
    EXPECT_EQ(m_page->getObjects().back()->getPosition(), FOLMakeRect(10, 20, 7, 7));
    // A line starts one unit square.
    release(FOLPoint{10, 20});
    CDrawTool::setDrawShape(kShapeLine);
    press(FOLPoint{0, 0});
    EXPECT_EQ(m_page->getObjects().back()->objectKind(), PaintObjectKind::Line);
}

TEST_F(ToolTest, TextBeingPlacedTakesNoMouse)
{
    CDrawTool::setDrawShape(kShapeTextPlacing);
    EXPECT_EQ(CDrawTool::findTool(CDrawTool::c_drawShape()), nullptr);
}

TEST_F(ToolTest, ShapeCursorsAndTheEffectsBox)
{
    const struct {
        int shape;
        const char* cursor;
    } cases[] = {{kShapeLine, "Linecursor.tif"}, {kShapeRect, "Squre1.tif"}, {kShapeRoundRect, "round-racy.tif"},
                 {kShapeEllipse, "Circlecursor.tif"}};
    for (const auto& c : cases) {
        CDrawTool::setDrawShape(c.shape);
        hover(FOLPoint{0, 0});
        EXPECT_EQ(m_view.lastCursor(), c.cursor);
    }
    // The ellipse tool is still chosen here, but inside the effects box the arrow takes the place
    // of its cursor.
    m_view.mouseInEffectsBox = true;
    hover(FOLPoint{0, 0});
    EXPECT_EQ(m_view.lastCursor(), "ARROW");
}
