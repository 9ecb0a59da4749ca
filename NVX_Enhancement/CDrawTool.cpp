/*
 * Turns mouse and key events on the canvas into selecting, moving, resizing and creating objects,
 * with undo actions recorded along the way. The tool box finds tools by draw action and keeps one
 * of them active. A press fills the shared gesture state and the press point, drags read and
 * advance that state, and the release closes the pending action, so the handlers rely on being
 * called in that order. A shape tool creates an object of zero size on the press, then hands the
 * drag and the release to the select tool as a resize.
 */
#include "CDrawTool.h"

#include "CBezierTool.h"
#include "CDrawRect.h"
#include "CEnhancementActions.h"
#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "FOLKeyTable.h"
#include "FOLMacEnhancementDocument.h"

namespace {
// Kept once for the whole program rather than per tool: a shape tool passes its release on to the
// select tool, and both must compare it with the same press point.
FOLPoint g_cDown{};
} // namespace

CToolGesture& FOLToolGesture()
{
    static CToolGesture gesture;
    return gesture;
}

// --- CDrawTool ----------------------------------------------------------------------------

CDrawTool::CDrawTool(int drawAction)
    : m_DrawAction(drawAction)
{
}

CDrawTool::~CDrawTool() = default;

void CDrawTool::onSelect()
{
    FOLEnhancementContext().toolSelected(m_DrawAction);
}

void CDrawTool::onDeSelect()
{
    FOLEnhancementContext().toolDeselected(m_DrawAction);
}

FOLPoint CDrawTool::c_down()
{
    return g_cDown;
}

void CDrawTool::onLButtonDown(CEnhancementCanvas*, const FOLToolEvent&, const FOLPoint& point)
{
    g_cDown = point;
}

// The comparison is exact, so a drag that returns to precisely its starting point counts as a
// click too.
void CDrawTool::onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint& point)
{
    if (point == g_cDown) {
        FOLEnhancementContext().selectTool(kDrawSelect);
        if (pView)
            pView->setCursor("ARROW");
    }
}

void CDrawTool::onKeyUp(CEnhancementCanvas* pView, const FOLToolEvent& event)
{
    CEnhancementContext& context = FOLEnhancementContext();
    context.setCapture(0);
    if (event.keyCode == kFOLKeyEscape) {
        context.selectTool(kDrawSelect);
        if (pView)
            pView->setCursor("ARROW");
    }
}

void CDrawTool::onCancel(CEnhancementCanvas*)
{
    FOLEnhancementContext().selectTool(kDrawSelect);
}

// --- CToolBox ----------------------------------------------------------------------------

CToolBox::CToolBox()
{
    InitialiseTools();
}

CToolBox::~CToolBox() = default;

// Runs once, from the constructor. The order matters only if two tools share an action, since
// FindTool returns the first match.
void CToolBox::InitialiseTools()
{
    AddTool(std::make_unique<CSelectTool>());
    AddTool(std::make_unique<CRectTool>());
    AddTool(std::make_unique<CEllipseTool>());
    AddTool(std::make_unique<CBezierTool>());
}

void CToolBox::AddTool(std::unique_ptr<CDrawTool> tool)
{
    if (tool)
        m_tools.push_back(std::move(tool));
}

CDrawTool* CToolBox::FindTool(int action) const
{
    for (const auto& tool : m_tools)
        if (tool->mDrawAction() == action)
            return tool.get();
    return nullptr;
}

void CToolBox::SetEnableTool(int action, bool enabled)
{
    if (CDrawTool* tool = FindTool(action))
        tool->setEnabled(enabled);
}

// Asking for the tool that is already active does nothing, so its UI updaters don't run again.
// Otherwise the old tool is deselected before the new one is selected, and an action without a
// tool leaves none active.
void CToolBox::SetActiveTool(int action)
{
    if (m_pActiveTool && m_pActiveTool->mDrawAction() == action)
        return;
    if (m_pActiveTool)
        m_pActiveTool->onDeSelect();
    m_pActiveTool = FindTool(action);
    if (m_pActiveTool)
        m_pActiveTool->onSelect();
}

CToolBox& GetTheTools()
{
    static CToolBox tools;
    return tools;
}

// --- CSelectTool ----------------------------------------------------------------------------

CSelectTool::CSelectTool()
    : CDrawTool(kDrawSelect)
{
}

// Tries three targets in turn, and the first that fits sets selectMode: a handle of the sole
// selected object (3), an object under the point (2), then empty space (1). Handles come first so
// that one lying over another object can still be grabbed.
void CSelectTool::onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    CToolGesture& g = FOLToolGesture();
    g.selectMode = 0;
    const std::vector<CDrawObj*>& selection = pView->m_selection();
    if (selection.size() == 1) {
        g.nDragHandle = selection.front()->hitTest(point, pView, true);
        if (g.nDragHandle != 0)
            g.selectMode = 3;
    }
    if (g.selectMode == 0) {
        FOLMacEnhancementDocument* doc = pView->enhancementDocument();
        if (CDrawObj* hit = doc ? doc->objectAt(point) : nullptr) {
            g.selectMode = 2;
            // A press on an object already selected keeps the selection as it is, so several
            // selected objects can be dragged together.
            if (!pView->isSelected(hit))
                pView->select(hit, (event.modifierFlags & kFOLShiftKeyMask) != 0);
        }
    }
    if (g.selectMode == 0) {
        // With Shift held, a press on empty space keeps the selection.
        if (!(event.modifierFlags & kFOLShiftKeyMask))
            pView->select(nullptr, false);
        g.selectMode = 1;
    }
    if (pView->marchingAntsRunning())
        pView->clearSelection();
    // lastPoint advances with each drag event, while lastPoint1 stays at the press for the whole
    // gesture.
    g.lastPoint = point;
    g.lastPoint1 = point;
    CDrawTool::onLButtonDown(pView, event, point);
}

// The check of the active tool also serves CShapeTool, which calls this while it is active itself:
// the call then returns at once and the crosshair stays.
void CSelectTool::onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint& point)
{
    if (GetTheTools().GetActiveTool() != this || pView->m_selection().size() != 1)
        return;
    CDrawObj* object = pView->m_selection().front();
    const int handle = object->hitTest(point, pView, true);
    const std::string cursor = handle ? object->getHandleCursor(handle) : std::string();
    pView->setCursor(cursor.empty() ? "ARROW" : cursor);
}

// Does not ask which tool is active, because CShapeTool runs its own drags through here in mode 3.
void CSelectTool::onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint& point)
{
    CToolGesture& g = FOLToolGesture();
    if (g.selectMode != 2 && g.selectMode != 3)
        return;
    // The step since the previous event, not since the press: from (10, 10) to (14, 9) it is 4 and
    // -1, and each selected object is shifted by that much.
    const float dx = point.x - g.lastPoint.x, dy = point.y - g.lastPoint.y;
    // The move action must be made before the loop below, as its constructor stores the current
    // positions as the ones to return to.
    if (g.selectMode == 2 && pView->canAddNewAction())
        pView->setLastAction(new CMoveAction(pView, kActionMove, pView->m_selection()));
    // A copy, so the loop keeps its list even if a call inside it changes the canvas's selection.
    const std::vector<CDrawObj*> selection = pView->m_selection();
    for (CDrawObj* object : selection) {
        if (g.selectMode == 2) {
            FOLRect moved = object->m_position;
            moved.origin.x += dx;
            moved.origin.y += dy;
            // Marks the old place for redrawing before the move; the call at the end of the loop
            // marks the new one.
            pView->setNeedsDisplayInRect(object->GetBoundRect());
            object->moveTo(moved, pView);
        } else if (g.nDragHandle != 0) {
            const int before = g.nDragHandle;
            // The object may answer with a different handle, which the rest of the drag then
            // follows. lastPoint still holds the previous point here, so the size action made next
            // can return the handle to where it was before this step.
            g.nDragHandle = object->moveHandleTo(before, point, pView);
            if (pView->canAddNewAction())
                pView->setLastAction(new CSizeAction(pView, kActionSize, g.nDragHandle, g.lastPoint, object));
            if (g.nDragHandle != before) {
                // The size action from the press point (below) covers the whole drag; one
                // that never entered the history is dropped rather than left unowned.
                if (CMAction* pending = pView->lastAction()) {
                    if (pending->IsDone())
                        pending->Finish();
                    else
                        delete pending;
                }
                if (pView->canAddNewAction())
                    pView->setLastAction(new CSizeAction(pView, kActionSize, g.nDragHandle, g.lastPoint1, object));
            }
        }
        pView->setNeedsDisplayInRect(object->GetBoundRect());
    }
    // Advanced only after the loop, so that objects moved together get the same step.
    g.lastPoint = point;
    if (g.selectMode == 3 && !selection.empty()) {
        const std::string cursor = selection.front()->getHandleCursor(g.nDragHandle);
        pView->setCursor(cursor.empty() ? "ARROW" : cursor);
    }
}

// Completes what the drag left pending. The finished and done tests matter for a click without a
// drag, when lastAction may still be an action from an earlier gesture that must not be done
// twice.
void CSelectTool::onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    CToolGesture& g = FOLToolGesture();
    CMAction* pending = pView->lastAction();
    if (pending && pending->GetCommandId() == kActionMove && !pending->IsFinished())
        pending->Do();
    else if (pending && g.selectMode == 3 && pView->m_selection().size() == 1 && g.nDragHandle != 0 &&
             pending->GetCommandId() == kActionSize && !pending->IsDone())
        pending->Do();
    if (g.selectMode == 2 || g.selectMode == 3)
        m_bSecondClick = true;
    CDrawTool::onLButtonUp(pView, event, point);
}

// --- CShapeTool ------------------------------------------------------------------------------

CShapeTool::CShapeTool(int drawAction, int nShape)
    : CDrawTool(drawAction)
    , m_nShape(nShape)
{
}

// Null when the tool box has no select tool, so callers test the result before they pass an event
// on.
CSelectTool* CShapeTool::selectTool() const
{
    return dynamic_cast<CSelectTool*>(GetTheTools().FindTool(kDrawSelect));
}

void CShapeTool::onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    CDrawTool::onLButtonDown(pView, event, point);
    auto shape = std::make_unique<CDrawRect>();
    shape->m_position = FOLMakeRect(point.x, point.y, 0, 0);
    shape->setmShape(m_nShape);
    if (FOLEnhancementContext().currentMode() == kModeColorCorrect)
        shape->setmblColorCorrection(1);
    // An action still open from before is closed first, so that the new shape becomes a step of
    // its own.
    if (CMAction* pending = pView->lastAction(); pending && !pending->IsFinished())
        pending->Finish();
    auto* action = new CAddAction(pView, kActionAdd, std::move(shape));
    pView->setLastAction(action);
    // Do puts the shape into the document and makes it the sole selection, which the delegated
    // drag needs: it resizes whatever is selected.
    action->Do();
    CToolGesture& g = FOLToolGesture();
    // Puts the gesture in the state the select tool would have after a press on handle 3, so the
    // next drag event stretches the new shape from zero size.
    g.selectMode = 3;
    g.nDragHandle = 3;
    g.lastPoint = point;
    // The press point is where a drag across the start point resizes from.
    g.lastPoint1 = point;
}

void CShapeTool::onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    pView->setCursor(creationCursor());
    if (CSelectTool* select = selectTool())
        select->onMouseMove(pView, event, point);
}

void CShapeTool::onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    if (CSelectTool* select = selectTool())
        select->onMouseDrag(pView, event, point);
}

void CShapeTool::onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    // A press and release at (40, 40) leaves a shape of zero size, which is taken out again
    // together with its add action; a release at (41, 40) keeps it.
    if (point == c_down()) {
        FOLMacEnhancementDocument* doc = pView->enhancementDocument();
        if (doc && !pView->m_selection().empty()) {
            CDrawObj* shape = pView->m_selection().back();
            // Holds the shape until the end of this block, so it still exists while its action is
            // removed.
            std::unique_ptr<CDrawObj> dropped = doc->removeObject(shape);
            pView->removeLastAction();
            // The add action owned nothing while the shape was in the list; it goes here.
        }
        pView->setLastAction(nullptr);
        pView->setNeedsDisplay();
    }
    if (CMAction* pending = pView->lastAction(); pending && !pending->IsFinished())
        pending->Finish();
    // Comes last, when the add action is already closed or gone. Through the base class this also
    // returns to the select tool after a click.
    if (CSelectTool* select = selectTool())
        select->onLButtonUp(pView, event, point);
}
