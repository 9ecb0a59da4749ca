/*
 * Selects, moves, resizes and rotates objects with the mouse, and moves objects and guide lines
 * with the arrow keys. The press picks a selectMode: 1 draws a selection band, 2 moves, 3 drags a
 * handle, 4 rotates, and 0 does none of these. The drag acts on that mode and opens an undo action
 * at its first step; the release completes the action or discards it when nothing changed. The
 * mode and handle live in one shared state, which CRectTool also writes to size new shapes.
 * Rotation is opened by FOLBeginRotationMode() and applied by FOLEndRotationMode().
 */
#include "CSelectTool.h"

#include "CCanvasData.h"
#include "CEditAction.h"
#include "CGuideActions.h"
#include "CMoveAction.h"
#include "CPaintObj.h"
#include "CPaintShape.h"
#include "CRotateTracker.h"
#include "FOLKeyTable.h"
#include "FOLToolGeometry.h"
#include "GridLine.h"

namespace {

// The numbers also identify a pending action: the release code compares them before it completes
// or deletes one, so the three must stay different.
constexpr unsigned kMoveCommand = 33013;
constexpr unsigned kResizeCommand = 61446;
constexpr unsigned kEditCommand = 33021;
constexpr int kHitTestDPI = 300;
constexpr int kVerticalArrowsCursor = 2;
constexpr int kHorizontalArrowsCursor = 3;
constexpr int kHorizontalGuideCursor = 12;
constexpr int kVerticalGuideCursor = 11;
constexpr const char* kArrow = "ARROW";
constexpr const char* kClosedHand = "CLOSEDHAND";

bool has(const FOLToolEvent& event, unsigned long mask)
{
    return (event.modifierFlags & mask) != 0;
}

bool isCorner(int handle)
{
    return handle == 1 || handle == 3 || handle == 5 || handle == 7;
}

// Accepts null, which callers rely on when no object lies under the pointer.
bool isKind(const CPaintObj* object, PaintObjectKind kind)
{
    return object && object->objectKind() == kind;
}

// A view without a document counts as being in normal mode.
int editModeOf(const FOLDocumentView& view)
{
    const FOLDocument* page = view.folDocument();
    return page ? page->getEditMode() : FOLDocument::kEditModeNormal;
}

int dpiOf(const FOLDocumentView& view)
{
    const FOLDocument* page = view.folDocument();
    return page && page->getCanvasData() ? page->getCanvasData()->getDPI() : kHitTestDPI;
}

int hitHandle(FOLDocumentView& view, const CPaintObj& object, const FOLPoint& p)
{
    // The rotate flag was set by the last hover, so what a press hits depends on the mouse move
    // before it.
    return object.hitTest(p, view.zoomScale(), view.rotateFlag(), true, 0, kHitTestDPI);
}

GridLine* currentGuide(const FOLDocumentView& view)
{
    const FOLDocument* page = view.folDocument();
    CActiveAlbumPage* entry = page ? page->pageEntry() : nullptr;
    return entry ? entry->currentActiveGridLine() : nullptr;
}

// The page's or the album's shared reference to a guide line.
std::shared_ptr<GridLine> sharedGuide(const FOLDocumentView& view, const GridLine* guide)
{
    const FOLDocument* page = view.folDocument();
    if (!page || !guide)
        return nullptr;
    // The current guide is known only by its address, but the undo action needs shared ownership,
    // so the page's guides and then the album's are searched for the same address. When neither
    // holds it the result is null and the arrow-key code records no guide edit.
    if (CActiveAlbumPage* entry = page->pageEntry())
        for (int i = 0; i < entry->getPageGridLinesCount(); ++i)
            if (entry->getGridLineObject(i).get() == guide)
                return entry->getGridLineObject(i);
    if (CAlbumManager* album = page->getAlbum())
        for (int i = 0; i < album->getAlbumGridLinesCount(); ++i)
            if (album->getGridLineObject(i).get() == guide)
                return album->getGridLineObject(i);
    return nullptr;
}

// A negative d enlarges: (0, 0, 10, 10) with -1 becomes (-1, -1, 12, 12).
FOLRect inset(const FOLRect& r, float d)
{
    return FOLMakeRect(r.origin.x + d, r.origin.y + d, r.size.width - 2 * d, r.size.height - 2 * d);
}

} // namespace

CSelectToolState& FOLSelectToolState()
{
    static CSelectToolState state;
    return state;
}

CSelectTool::CSelectTool()
    : CDrawTool(kShapeSelect)
{
}

// The argument is ignored; mode 2 is what moveSelection() requires before it moves objects.
void CSelectTool::changeMode(int)
{
    FOLSelectToolState().selectMode = 2;
}

// --- press ----------------------------------------------------------------------------------------

void CSelectTool::onLButtonDown(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    // The press first tries the handles of a single selected object. If that sets no mode, it
    // looks for an object to select and move, and failing that it starts a selection band.
    CSelectToolState& s = FOLSelectToolState();
    FOLDocument* page = view.folDocument();
    m_nMovingDirection = 0;
    m_ptLBPoint = point;
    s.atMouseDown = point;
    s.selectMode = 0;
    // A handle found by an earlier gesture never drives this one.
    s.nDragHandle = 0;
    s.nMoveon = 0;

    bool chose = false;
    CPaintObj* chosen = nullptr;
    // Handles are tested before objectAt(), so a handle lying over another object still wins.
    if (view.selection().size() == 1) {
        CPaintObj* object = view.selection().front();
        s.nDragHandle = hitHandle(view, *object, point);
        const bool cropPhoto = editModeOf(view) == FOLDocument::kEditModeCrop && isKind(object, PaintObjectKind::Photo);
        // Rotation needs the flag set by hovering. It starts at a corner when no rotation is
        // running, or at a photo in crop mode.
        if (view.rotateFlag() && ((isCorner(s.nDragHandle) && view.rotateMode() == 0) || cropPhoto)) {
            // When the object is locked or rotation cannot begin, the mode stays 0 and the press
            // goes on to the selection code below.
            if (!object->m_bLock && FOLBeginRotationMode(view)) {
                s.selectMode = 4;
                if (CRotateTracker* tracker = view.rotateTracker())
                    tracker->OnLButtonDown(event.modifierFlags, point);
            }
        } else if (s.nDragHandle == 0) {
            // A press away from the handles ends a running rotation mode.
            view.setRotateMode(0);
        } else if (view.rotateMode() == 0) {
            s.selectMode = 3;
            // 1 means a resize may be recorded. The action itself is made at the first drag step,
            // so a press without a drag creates none.
            s.nMoveon = 1;
        }
    }

    if (s.selectMode == 0 && page) {
        chose = true;
        // With Alternate held, the object selected last is taken, whatever lies under the pointer.
        if (has(event, kFOLAlternateKeyMask))
            chosen = view.selection().empty() ? nullptr : view.selection().back();
        else
            chosen = page->objectAt(point);
        // Command toggles the object and returns with the mode still 0, so a drag that follows
        // neither moves objects nor draws a band.
        if (chosen && has(event, kFOLCommandKeyMask)) {
            if (view.isSelected(chosen))
                view.Deselect(chosen);
            else
                view.select(chosen, true);
            return;
        }
        if (chosen) {
            if (view.rotateMode() == 0)
                s.selectMode = 2;
            view.select(chosen, has(event, kFOLShiftKeyMask));
        } else {
            // With Shift the existing selection stays, and the band adds to it at the release.
            if (!has(event, kFOLShiftKeyMask))
                view.select(nullptr, false);
            if (view.rotateMode() == 0)
                s.selectMode = 1;
        }
    }

    CPaintObj* moving = chose ? chosen : (view.selection().size() == 1 ? view.selection().front() : nullptr);
    if (s.selectMode == 2 && moving && !moving->m_bLock)
        view.setCursor(kClosedHand);

    // The first drag step is measured from here.
    s.lastPoint = point;
    CDrawTool::onLButtonDown(view, event, point);
}

// --- drag -----------------------------------------------------------------------------------------

void CSelectTool::dragGuide(FOLDocumentView& view, const FOLPoint& point)
{
    // A locked guide stays put.
    GridLine* guide = currentGuide(view);
    if (!guide || guide->getGridLineLock())
        return;
    // The old rectangle is read before the guide moves, because both the old and the new place
    // have to be redrawn.
    const FOLRect before = guide->getGirddLineRect();
    if (!FOLDragGuide(*guide, view.viewBounds(), point))
        return;
    // The arrows show the direction of movement: a guide of direction 0 is moved up and down.
    view.setCursorNumber(guide->getGirddLine_Direction() == 0 ? kVerticalArrowsCursor : kHorizontalArrowsCursor);
    view.setNeedsDisplayInRect(before);
    view.setNeedsDisplayInRect(guide->getGirddLineRect());
    if (view.isInfoPanelOpen())
        view.showPointInInfoPanel(point);
}

void CSelectTool::dragObjects(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& step,
                              const FOLPoint& point)
{
    CSelectToolState& s = FOLSelectToolState();
    const bool moving = s.selectMode == 2 && view.rotateMode() == 0;
    // While a rotation mode is on, mode 2 moves nothing.
    if (moving) {
        s.makeMoveAction = true;
        // The first step opens the action. Being unfinished, it then makes canAddNewAction()
        // refuse, so later steps of the drag share it and its starting positions.
        if (view.canAddNewAction())
            view.setLastAction(new CMoveAction(&view, kMoveCommand, view.selection()));
    }
    // Copied: a handle drag can reorder nothing, but keep the loop independent of the view.
    const std::vector<CPaintObj*> selected = view.selection();
    for (CPaintObj* object : selected) {
        if (moving) {
            // With Shift the step is limited by the direction found at the start of the gesture.
            const FOLPoint d = has(event, kFOLShiftKeyMask) ? FOLConstrainStep(step, m_nMovingDirection) : step;
            FOLRect r = object->getPosition();
            r.origin.x += d.x;
            r.origin.y += d.y;
            object->moveTo(r);
        } else if ((s.selectMode == 3 || s.selectMode == 4) && s.nDragHandle != 0) {
            // The resize is recorded with the positions before its first step; it enters
            // the history at the release, when it changed anything.
            if (s.nMoveon == 1 && view.canAddNewAction()) {
                view.setLastAction(new CObjectMove(&view, kResizeCommand, view.selection()));
                // 2 tells completePendingEdit() that a resize was recorded, and stops the
                // following steps from recording another.
                s.nMoveon = 2;
            }
            // Text objects are left out here: their handles are not moved and they are not
            // redrawn.
            if (!isKind(object, PaintObjectKind::Text)) {
                // The returned handle replaces the dragged one, so the next step continues with
                // whatever handle the object reports. In mode 4 the object is redrawn but keeps
                // its geometry; the angle is applied when the rotation ends.
                if (s.selectMode == 3)
                    s.nDragHandle = object->moveHandleTo(s.nDragHandle, point, view.zoomScale());
                view.InvalObj(object);
            }
        }
        object->bMDrag = true;
    }
}

void CSelectTool::onMouseDrag(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    CSelectToolState& s = FOLSelectToolState();
    // Must be computed before lastPoint is overwritten below, or the step would be zero.
    const FOLPoint step = FOLDragStep(s.lastPoint, point);
    const FOLCanvasToolSettings settings = view.toolSettings();

    // A guide drag takes the whole event, so objects do not move along with it.
    if (settings.gridShown && editModeOf(view) == FOLDocument::kEditModeNormal && view.isGuideDragging()) {
        dragGuide(view, point);
        return;
    }
    // Once found, the direction is kept until the next press resets it, so a Shift drag does not
    // change axis halfway.
    if (m_nMovingDirection == 0)
        m_nMovingDirection = FOLMovingDirection(m_ptLBPoint, point);
    if (s.selectMode >= 2 && s.selectMode <= 4) {
        const auto& sel = view.selection();
        if (s.selectMode == 2 && !sel.empty() && !sel.front()->m_bLock)
            view.setCursor(kClosedHand);
        if (view.isInfoPanelOpen())
            view.showPointInInfoPanel(point);
    }
    dragObjects(view, event, step, point);
    s.lastPoint = point;

    const std::vector<CPaintObj*>& sel = view.selection();
    if (!sel.empty()) {
        if (sel.size() == 1 && sel.front()->m_bLock)
            view.setCursorNumber(kLockCursor);
        CPaintObj* first = sel.front();
        if (isKind(first, PaintObjectKind::Line)) {
            setLast(point);
            // Shift keeps a line's dragged end on the nearest 45-degree direction.
            if (has(event, kFOLShiftKeyMask) && s.nDragHandle != 0) {
                // The fixed end depends on the handle: even handles are held against the origin of
                // the position, odd ones against the origin of the base rectangle.
                const bool even = s.nDragHandle % 2 == 0;
                const FOLPoint anchor = even ? first->getPosition().origin : first->getBaseRect().origin;
                // dragObjects() has already put the end at the pointer itself; this second call
                // moves it to the constrained point.
                s.nDragHandle = first->moveHandleTo(s.nDragHandle, FOLConstrainLineEnd(anchor, point), view.zoomScale());
                view.InvalObj(first);
                return;
            }
        }
    }

    if (s.selectMode == 1) {
        const FOLRect before = view.netSelection();
        // The band spans from the press to the pointer, not from the previous drag point, so it
        // can shrink and flip to any side.
        const FOLRect band = FOLBandRect(s.atMouseDown, point);
        view.setNetSelection(band);
        view.setNeedsDisplayInRect(band);
        // The old band is redrawn one unit larger on each side so that its border is covered too.
        view.setNeedsDisplayInRect(inset(before, -1));
    }
    if (s.selectMode == 4 && c_drawShape() == kShapeSelect && sel.size() == 1) {
        if (CRotateTracker* tracker = view.rotateTracker())
            tracker->OnMouseMove(event.modifierFlags, point);
        view.onUpdate(0, nullptr);
    }
    setLast(point);
    m_ptLBPoint = point;

    if (!sel.empty() && isKind(sel.front(), PaintObjectKind::Shape)) {
        CPaintObj* shape = sel.front();
        if (s.nDragHandle != 0) {
            // Dragging handle 9 of a shape whose three outline sizes are all 0 gives it a centre
            // outline of 2 for the time of the drag. The flag makes the release set it back to 0,
            // and without it the shape would keep an outline the user never chose.
            if (s.nDragHandle == 9 && shape->getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE) == 0 &&
                shape->getIntPropertyValue(PROP_INNER_OUTLINE_SIZE) == 0 &&
                shape->getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE) == 0) {
                s.m_bNoOutlineSize = true;
                shape->setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
            }
            shape->detectOutline();
            view.InvalObj(shape);
        }
        shape->updateBaseRect();
    }
    if (sel.size() == 1 && settings.cutCurrentPos) {
        const CPaintObj* object = sel.front();
        // A line is marked at its handle 5, other objects at the origin of their position.
        const FOLPoint ref = isKind(object, PaintObjectKind::Line) ? object->getHandle(5) : object->getPosition().origin;
        const FOLRect b = view.viewBounds();
        view.redrawRulerMarkers();
        // Two strips 5 units thick run from the view's left and top edges to the reference point.
        // With bounds starting at (-500, -400) and the point at (30, 40), the first is (-500, 38,
        // 530, 5).
        view.setNeedsDisplayInRect(FOLMakeRect(b.origin.x, ref.y - 2, ref.x - b.origin.x, 5));
        view.setNeedsDisplayInRect(FOLMakeRect(ref.x - 2, b.origin.y, 5, ref.y - b.origin.y));
    }
}

// --- release --------------------------------------------------------------------------------------

void CSelectTool::completePendingEdit(FOLDocumentView& view)
{
    // Decides at the release whether the drag becomes an undo step.
    CSelectToolState& s = FOLSelectToolState();
    CMAction* pending = view.lastAction();
    const bool move = s.makeMoveAction && s.selectMode == 2;
    const bool resize = s.nMoveon == 2 && (s.selectMode == 3 || s.selectMode == 4);
    // Both marks are read and cleared before the early returns, so a gesture that ends without an
    // action leaves nothing behind for the next one.
    s.makeMoveAction = false;
    if (resize)
        s.nMoveon = 0;
    // The add action of CRectTool is already finished at this point and is left alone.
    if (!pending || pending->IsFinished() || pending->IsDone() || (!move && !resize))
        return;
    const unsigned id = pending->GetCommandId();
    // A pending action of another kind, such as the edit opened for a rotation, must be neither
    // completed nor deleted here.
    if ((move && id != kMoveCommand) || (resize && id != kResizeCommand))
        return;
    auto* swap = dynamic_cast<CPositionSwapAction*>(pending);
    if (swap && swap->hasMoved()) {
        swap->Do();
        swap->Finish();
    } else {
        // Nothing changed: no undo step, and the page stays as it was.
        view.setLastAction(nullptr);
        // The view's pointer is cleared first, so it does not refer to a deleted action.
        delete pending;
    }
}

void CSelectTool::onLButtonUp(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    CSelectToolState& s = FOLSelectToolState();
    FOLDocument* page = view.folDocument();
    view.setShapeArrowFlags(false, true);

    CPaintObj* target = page ? page->objectAt(point) : nullptr;
    // Outside crop mode the object selected last takes precedence over the one under the pointer,
    // because the object just dragged is the one to snap.
    if (!view.selection().empty() && editModeOf(view) != FOLDocument::kEditModeCrop) {
        target = view.selection().back();
        target->Select(false);
    }
    if (s.selectMode == 3 && view.selection().size() == 1 && s.nDragHandle != 0 && isKind(target, PaintObjectKind::Text)) {
        view.select(target, false);
        view.select(target, true);
    }
    if (s.selectMode == 1) {
        // Adding is right even for a plain band, since the press on empty page has already cleared
        // the selection unless Shift was held. The band is read here before the next line empties
        // it.
        view.selectWithInRect(view.netSelection(), true);
        view.setNetSelection(FOLRect{});
        view.onUpdate(0, nullptr);
    } else if (s.selectMode >= 2 && s.selectMode <= 4) {
        if (view.isInfoPanelOpen()) {
            view.showPointInInfoPanel(point);
            view.setShapeArrowFlags(false, false);
        }
        m_bSecondClick = true;
    }
    if (view.toolSettings().snapToGrid)
        snapToGrid(target, view);
    // Has to follow the snapping, so that the snapped position belongs to the recorded move.
    completePendingEdit(view);
    if (view.isInfoPanelOpen())
        view.showPointInInfoPanel(point);

    const std::vector<CPaintObj*>& sel = view.selection();
    if (!sel.empty() && isKind(sel.front(), PaintObjectKind::Shape) && s.nDragHandle != 0) {
        CPaintObj* shape = sel.front();
        // Takes back the temporary outline from the drag before the shape is marked as changed and
        // its outline is worked out again.
        if (s.m_bNoOutlineSize) {
            s.m_bNoOutlineSize = false;
            shape->setProperty(PROP_CENTER_OUTLINE_SIZE, 0);
        }
        shape->m_bValueChanged = true;
        shape->notifyOutline();
        shape->updateBaseRect();
        view.onUpdate(0, nullptr);
    } else if (!sel.empty() && s.selectMode == 3 && s.nDragHandle != 0) {
        // A resized photo is drawn again at its new size: a warp or an effect made at the
        // old size would otherwise show stretched until something else changed it.
        for (CPaintObj* object : sel)
            if (isKind(object, PaintObjectKind::Photo)) {
                object->m_bValueChanged = true;
                object->notifyOutline();
                view.InvalObj(object);
            }
    }
    if (!sel.empty() && (s.selectMode == 2 || s.selectMode == 3))
        view.InvalObj(sel.front());
    // Comes last because a click makes the base handler switch the current shape number.
    CDrawTool::onLButtonUp(view, event, point);
}

void CSelectTool::onLButtonDblClk(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    if (has(event, kFOLShiftKeyMask))
        if (FOLDocument* page = view.folDocument())
            if (CPaintObj* object = page->objectAt(point))
                view.Deselect(object);
    CDrawTool::onLButtonDblClk(view, event, point);
}

// --- hover ----------------------------------------------------------------------------------------

bool CSelectTool::hoverGuide(FOLDocumentView& view, const FOLPoint& point)
{
    const FOLDocument* page = view.folDocument();
    if (!page || !view.toolSettings().gridShown || page->getEditMode() != FOLDocument::kEditModeNormal)
        return false;
    std::shared_ptr<GridLine> guide;
    // The page's guides are asked first and the album's only when none of them matches.
    if (CActiveAlbumPage* entry = page->pageEntry())
        guide = entry->getGridLineFromPoint(point);
    if (!guide && page->getAlbum())
        guide = page->getAlbum()->getGridLineFromPoint(point);
    if (guide) {
        const int cursor = guide->getGridLineLock()            ? kLockCursor
                           : guide->getGirddLine_Direction() == 0 ? kHorizontalGuideCursor
                                                                  : kVerticalGuideCursor;
        view.setCursorNumber(cursor);
        return true;
    }
    // With a selection the cursor is left to onMouseMove(), which knows the handles.
    if (c_drawShape() == kShapeSelect && view.selection().empty())
        view.setCursor(kArrow);
    return false;
}

void CSelectTool::onMouseMove(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    // Runs for the shape tools too, which forward their moves here; everything below the shape
    // check belongs to the select tool alone.
    const bool guideCursor = hoverGuide(view, point);
    if (m_nMovingDirection == 0)
        m_nMovingDirection = FOLMovingDirection(m_ptLBPoint, point);
    if (c_drawShape() != kShapeSelect)
        return;
    if (view.selection().size() == 1) {
        CPaintObj* object = view.selection().front();
        const int handle = hitHandle(view, *object, point);
        const int mode = editModeOf(view);
        const bool cropPhoto = mode == FOLDocument::kEditModeCrop && isKind(object, PaintObjectKind::Photo);
        // The flag is cleared and then worked out afresh, so it does not outlast the pointer's
        // stay near a corner. A locked object with the pointer on a handle skips this.
        if (!object->m_bLock || handle == 0) {
            if (!guideCursor)
                view.setCursor(kArrow);
            view.setRotateFlag(false);
            const bool normalObject = mode == FOLDocument::kEditModeNormal && !isKind(object, PaintObjectKind::MultiLineText);
            if (handle != 0 && (normalObject || cropPhoto)) {
                // Visits the corner handles 1, 3, 5 and 7, and stops early for an object with
                // fewer handles: with a count of 2, only handle 1 is tested.
                for (int corner = 1; corner <= 7 && corner <= object->getHandleCount(); corner += 2) {
                    const FOLRect square = object->getHandleRect(corner, view.zoomScale(), dpiOf(view), mode);
                    if (FOLInRotationRing(square, point))
                        view.setRotateFlag(true);
                }
            }
        }
        if (handle != 0) {
            view.setCursorNumber(object->getHandleCursor(handle));
            const bool turnable = !isKind(object, PaintObjectKind::Line) && !isKind(object, PaintObjectKind::MultiLineText);
            // Overrides the resize cursor set just above when the same spot would start a
            // rotation.
            if (!object->m_bLock && (isCorner(handle) || cropPhoto) && view.rotateFlag() && turnable)
                view.setCursorNumber(object->getRotationCursor(handle));
            return;
        }
    }
    if (view.rotateMode() == 0)
        CDrawTool::onMouseMove(view, event, point);
}

// --- keys -----------------------------------------------------------------------------------------

void CSelectTool::moveSelection(FOLDocumentView& view, const FOLToolEvent& event)
{
    CSelectToolState& s = FOLSelectToolState();
    const std::vector<CPaintObj*> selected = view.selection();
    // Objects move only in mode 2, so the caller sets it through changeMode() first.
    if (s.selectMode == 2) {
        const FOLPoint d = FOLArrowOffset(event.keyCode, view.zoomScale());
        for (CPaintObj* object : selected) {
            FOLRect r = object->getPosition();
            r.origin.x += d.x;
            r.origin.y += d.y;
            object->updateBaseRect();
            object->moveTo(r);
        }
    }
    const FOLCanvasToolSettings settings = view.toolSettings();
    if (!selected.empty() && settings.rulerVisible && settings.cutCurrentPos)
        view.onUpdate(0, nullptr);
    // A current guide is nudged by the same key press, in addition to any objects moved above.
    if (currentGuide(view))
        moveGrid(view, event.keyCode);
    if (view.isInfoPanelOpen())
        view.refreshInfoPanel();
}

void CSelectTool::moveGrid(FOLDocumentView& view, int keyCode)
{
    GridLine* guide = currentGuide(view);
    // When the key does not move the guide, nothing is redrawn.
    if (!guide || !FOLNudgeGuide(*guide, keyCode))
        return;
    view.onUpdate(0, nullptr);
    view.makeKeyWindow();
}

void CSelectTool::snapToGrid(CPaintObj* object, FOLDocumentView& view)
{
    // Locked objects and an empty selection are left where they are.
    if (!object || object->m_bLock || view.selection().empty())
        return;
    const FOLDocument* page = view.folDocument();
    if (!page)
        return;
    std::vector<FOLSnapGuide> guides;
    const auto take = [&guides](const std::shared_ptr<GridLine>& line) {
        // Page and album guides go into one list and are weighed together.
        if (line)
            guides.push_back(FOLSnapGuide{line->getGirddLine_Start_Point(), line->getGirddLine_Direction()});
    };
    if (CActiveAlbumPage* entry = page->pageEntry())
        for (int i = 0; i < entry->getPageGridLinesCount(); ++i)
            take(entry->getGridLineObject(i));
    if (const CAlbumManager* album = page->getAlbum())
        for (int i = 0; i < album->getAlbumGridLinesCount(); ++i)
            take(album->getGridLineObject(i));
    FOLRect rect = object->getPosition();
    // Changes rect in place and returns false when no guide applies, in which case the object is
    // not touched.
    if (!FOLSnapRect(rect, guides, view.toolSettings().toleranceLevel))
        return;
    object->setPosition(rect);
    object->updateBaseRect();
    view.onUpdate(0, nullptr);
}

// --- the canvas's side --------------------------------------------------------------------------

void FOLCanvasArrowKey(FOLDocumentView& view, const FOLToolEvent& event)
{
    // Handles one arrow key as a complete gesture: open the undo actions, move, then keep or drop
    // each action by comparing positions.
    auto* tool = dynamic_cast<CSelectTool*>(CDrawTool::selectTool());
    if (!tool)
        return;
    // Each step enters the history only when it moved something (a locked selection or a
    // key that is no arrow leaves the page as it was).
    CMoveAction* move = nullptr;
    // While another action is unfinished, no move is opened, so that action is not displaced.
    if (!view.selection().empty() && view.canAddNewAction()) {
        move = new CMoveAction(&view, kMoveCommand, view.selection());
        view.setLastAction(move);
    }
    GridLine* guide = currentGuide(view);
    std::shared_ptr<GridLine> shared = sharedGuide(view, guide);
    // A copy of the values, because the guide is changed in place and has to be compared
    // afterwards.
    const GridLine before = guide ? *guide : GridLine();
    CGuideEditAction* edit = nullptr;
    if (shared) {
        edit = new CGuideEditAction(&view, kEditCommand, shared);
        // The view holds one pending action. When objects move too, the guide edit waits and is
        // handed over after the move has finished.
        if (!move)
            view.setLastAction(edit);
    }
    // When a guide is current and no move is recorded, the mode is left as it was.
    if (move || !guide)
        tool->changeMode(2);
    tool->moveSelection(view, event);

    if (move) {
        // Finished before the guide edit is looked at, which gives two separate undo steps when
        // both moved.
        if (move->hasMoved()) {
            move->Do();
            move->Finish();
        } else {
            view.setLastAction(nullptr);
            delete move;
        }
    }
    if (edit) {
        const bool moved = !(guide->getGirddLine_Start_Point() == before.getGirddLine_Start_Point()) ||
                           !(guide->getGirddLine_End_Point() == before.getGirddLine_End_Point());
        if (moved) {
            view.setLastAction(edit);
            edit->Do();
            edit->Finish();
        } else {
            // The slot is cleared only if it holds this edit; after a key that moved objects it
            // may hold the finished move.
            if (view.lastAction() == edit)
                view.setLastAction(nullptr);
            delete edit;
        }
    }
}

// Returns false, with nothing changed, unless exactly one unlocked object of this page is
// selected.
bool FOLBeginRotationMode(FOLDocumentView& view)
{
    FOLDocument* page = view.folDocument();
    if (!page || view.selection().size() != 1)
        return false;
    CPaintObj* object = view.selection().front();
    const int at = GetObjectPosition(page->getObjects(), object);
    if (at < 0 || object->m_bLock)
        return false;
    // Created before the angle changes, with the page's shared pointer to the object, and left
    // open until FOLEndRotationMode().
    view.setLastAction(new CEditAction(&view, kEditCommand, page->getObjects()[size_t(at)]));
    view.setRotateMode(1);
    const int angle = object->getIntPropertyValue(PROP_ROTATION_ANGLE);
    FOLRect base = object->getBaseRect();
    // A rotated object without a usable base size is tracked by its position rectangle, as an
    // outline with no width or height could not be shown.
    if (angle != 0 && (base.size.width == 0 || base.size.height == 0))
        base = object->getPosition();
    if (CRotateTracker* tracker = view.rotateTracker())
        tracker->SetPosition(object->getPosition(), base, angle);
    return true;
}

void FOLEndRotationMode(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point)
{
    CRotateTracker* tracker = view.rotateTracker();
    if (!tracker || view.rotateMode() == 0)
        return;
    // Computes the final angle from the release point, so it must come before the angle is read
    // below.
    tracker->OnLButtonUp(event.modifierFlags, point);
    bool changed = false;
    for (CPaintObj* object : view.selection()) {
        // Objects already at this angle are not touched, so turning back to the start counts as no
        // change.
        if (object->getIntPropertyValue(PROP_ROTATION_ANGLE) != tracker->angle()) {
            object->setProperty(PROP_ROTATION_ANGLE, tracker->angle());
            changed = true;
        }
    }
    view.setRotateMode(0);
    CMAction* pending = view.lastAction();
    // The command number keeps an action of another kind from being completed or deleted here.
    if (pending && !pending->IsDone() && pending->GetCommandId() == kEditCommand) {
        if (changed) {
            pending->Do();
            pending->Finish();
        } else {
            // Without a change the edit is dropped, so a rotation that led nowhere leaves no undo
            // step.
            view.setLastAction(nullptr);
            delete pending;
        }
    }
    view.onUpdate(0, nullptr);
}
