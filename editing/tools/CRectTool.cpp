/*
 * Creates a shape at the press and lets the select tool do the rest of the gesture. The press adds
 * the object through an undoable action and then sets the shared select-tool state as if a handle
 * of that object had been grabbed. Drag and release are forwarded to the select tool, which reads
 * this state.
 */
#include "CRectTool.h"

#include "CAddAction.h"
#include "CApplicationContext.h"
#include "CPaintLine.h"
#include "CPaintShape.h"
#include "CSelectTool.h"

namespace {

constexpr unsigned kAddCommand = 33009;
constexpr int kDefaultWorkingBitmapSize = 3;

std::shared_ptr<CPaintObj> newShape(int shape, const FOLPoint& p)
{
    if (shape == kShapeLine)
        return std::make_shared<CPaintLine>(FOLMakeRect(p.x, p.y, 1, 1));
    CApplicationContext* context = CApplicationContext::shared();
    // The starting side comes from the preferences, or is 3 when there is no application context.
    const float side = float(context ? context->getProfileInt("Preferences", "WorkingBitmapSize", kDefaultWorkingBitmapSize)
                                     : kDefaultWorkingBitmapSize);
    auto object = std::make_shared<CPaintShape>(FOLMakeRect(p.x, p.y, side, side), false);
    // The arrow number matches no branch and keeps the shape type the constructor gave.
    if (shape == kShapeRect)
        object->setEnumShape(SHAPE_RECTANGLE);
    else if (shape == kShapeRoundRect)
        object->setEnumShape(SHAPE_ROUND_RECTANGLE);
    else if (shape == kShapeEllipse)
        object->setEnumShape(SHAPE_ELLIPSE);
    return object;
}

} // namespace

CRectTool::CRectTool(int shape)
    : CDrawTool(shape)
{
}

const char* CRectTool::cursorName(int shape)
{
    switch (shape) {
    case kShapeLine: return "Linecursor.tif";
    case kShapeRect: return "Squre1.tif";
    case kShapeRoundRect: return "round-racy.tif";
    case kShapeEllipse: return "Circlecursor.tif";
    default: return nullptr;
    }
}

void CRectTool::onLButtonDown(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    CDrawTool::onLButtonDown(view, event, point);
    if (!view.folDocument())
        return;
    std::shared_ptr<CPaintObj> object = newShape(drawShape(), point);
    object->m_bTrackerStart = true;
    // An earlier action still open is closed before the new one takes its place.
    if (CMAction* pending = view.lastAction(); pending && !pending->IsFinished())
        pending->Finish();
    auto* add = new CAddAction(&view, kAddCommand, std::move(object));
    view.setLastAction(add);
    add->Do();
    add->Finish();

    CSelectToolState& s = FOLSelectToolState();
    // Mode 3 with handle 3 makes the following drags resize the new object. With nMoveon at 0 the
    // select tool records no resize, so the add stays the only undo step.
    s.selectMode = 3;
    s.nDragHandle = 3;
    s.nMoveon = 0;
    s.lastPoint = point;
}

void CRectTool::onMouseDrag(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    selectTool()->onMouseDrag(view, event, point);
}

void CRectTool::onMouseMove(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    if (view.isMouseInVisibleEffectsBox())
        view.setCursor("ARROW");
    else if (const char* name = cursorName(c_drawShape()))
        view.setCursor(name);
    selectTool()->onMouseMove(view, event, point);
}

void CRectTool::onLButtonUp(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    const FOLPoint down = c_down();
    FOLDocument* page = view.folDocument();
    // A press at (10, 10) released at (10, 40) has no width and is dropped; so is a plain click.
    if (page && (point.x == down.x || point.y == down.y) && !view.selection().empty()) {
        // No width or no height: the new shape and its undo step go again.
        CPaintObj* shape = view.selection().back();
        // Must come before Remove(), while the shape is still on the page.
        view.InvalObj(shape);
        page->Remove(shape);
        view.removeLastAction();
        view.setLastAction(nullptr);
    }
    if (CMAction* pending = view.lastAction())
        pending->Finish();
    selectTool()->onLButtonUp(view, event, point);
}
