/*
 * Turns mouse events, edit commands and selection outlines into calls on the active tool, the
 * document and the undo history. A left press stamps the document, may hand a path to the pen,
 * then reaches the tool; the release compares against that stamp to decide whether the document
 * counts as changed. Undo, redo and delete go through the global undo manager under one action
 * target. For the marching ants, regions are copied from the document, walked into numbered steps
 * and coloured by a phase that the timer advances. The dash paths and the overlay are caches,
 * rebuilt when marked stale or when their key changes.
 */
#include "CEnhancementCanvas.h"

#include "CBezierTool.h"
#include "CDrawBezier.h"
#include "CDrawObj.h"
#include "CDrawRect.h"
#include "CEnhancementActions.h"
#include "CEnhancementContext.h"
#include "CActionManager.h"
#include "CUndoManager.h"
#include "FOLEnhancementZoom.h"
#include "FOLMacEnhancementDocument.h"

#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"

#include <QHash>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {
// What a press and its drag may change in the document: the objects it holds, their
// outlines as the selection files keep them, the image and the selection mask.
std::vector<uint8_t> documentStamp(const FOLMacEnhancementDocument* document)
{
    if (!document)
        return {};
    // Two stamps are equal when the same objects stand in the same order with the same encoded
    // state, on the same bitmap object and with the same mask bytes.
    FOLArchiveWriter coder;
    for (const auto& object : document->getObjects()) {
        // The address goes in beside the outline, so an object swapped for an identical one still
        // changes the stamp.
        coder.encodeInt64(static_cast<int64_t>(reinterpret_cast<intptr_t>(object.get())));
        object->encodeWithCoder(coder);
    }
    coder.encodeInt64(static_cast<int64_t>(reinterpret_cast<intptr_t>(document->mCMBitmap())));
    if (const FOLMacCMBitmap* mask = document->mBmpSelImage(); mask && mask->bitmapData())
        coder.encodeInt64(static_cast<int64_t>(qHashBits(mask->bitmapData(), mask->dataSize())));
    return coder.toBytes();
}
} // namespace

CEnhancementCanvas::CEnhancementCanvas() = default;

CEnhancementCanvas::~CEnhancementCanvas()
{
    // Another canvas may have attached itself to the document since; its link must not be cut.
    if (m_pDocument && m_pDocument->canvas() == this)
        m_pDocument->setCanvas(nullptr);
    // The pending action may belong to the history cleared next, so the pointer is dropped first.
    m_lastAction = nullptr;
    if (gUndoManager && m_actionTarget && gUndoManager->FindActionManager(m_actionTarget))
        gUndoManager->ClearTarget(m_actionTarget);
}

void CEnhancementCanvas::setEnhancementDocument(FOLMacEnhancementDocument* document)
{
    // A null document detaches the canvas but leaves the action target as it was, so the
    // destructor can still clear that history.
    m_pDocument = document;
    if (document) {
        document->setCanvas(this);
        setActionTarget(document);
    }
}

void CEnhancementCanvas::setActionTarget(void* target)
{
    if (target)
        m_actionTarget = target;
}

bool CEnhancementCanvas::canAddNewAction() const
{
    return !m_lastAction || m_lastAction->IsFinished();
}

void CEnhancementCanvas::removeLastAction()
{
    if (!gUndoManager || !m_actionTarget || !gUndoManager->CanUndo(m_actionTarget, 1))
        return;
    // The history hands over ownership and the action dies at the end of this function, so
    // m_lastAction must not go on pointing to it.
    std::unique_ptr<CAction> dropped = gUndoManager->RemoveLastAction(m_actionTarget);
    if (dropped.get() == m_lastAction)
        m_lastAction = nullptr;
}

bool CEnhancementCanvas::canDoUndo() const
{
    // A target may have no history yet, so the manager is looked up before it is asked for a step.
    return gUndoManager && m_actionTarget && gUndoManager->FindActionManager(m_actionTarget) &&
           gUndoManager->CanUndo(m_actionTarget, 1);
}

bool CEnhancementCanvas::canDoRedo() const
{
    return gUndoManager && m_actionTarget && gUndoManager->FindActionManager(m_actionTarget) &&
           gUndoManager->CanRedo(m_actionTarget, 1);
}

void CEnhancementCanvas::onEditUndo()
{
    if (canDoUndo())
        gUndoManager->Undo(getActionTarget(), 1);
}

void CEnhancementCanvas::onEditRedo()
{
    if (canDoRedo())
        gUndoManager->Redo(getActionTarget(), 1);
}

void CEnhancementCanvas::onEditDelete()
{
    if (m_selected.empty() || !m_pDocument)
        return;
    if (auto* rect = dynamic_cast<CDrawRect*>(m_selected.front()); rect && rect->m_bIsBg == 1)
        return;
    auto* action = new CDeleteAction(this, kActionDelete, m_selected);
    // The editor's actions bypass the view's own route for pending actions, so the pointer is set
    // by hand before Do. Finish completes the action, which canAddNewAction waits for.
    m_lastAction = action;
    action->Do();
    action->Finish();
    setNeedsDisplay();
}

int CEnhancementCanvas::onBezierMessage(int, int)
{
    CEnhancementContext& context = FOLEnhancementContext();
    if (!m_pDocument || context.currentMode() != kModeColorCorrect) {
        context.pathMessageOutsideCorrection();
        return 1;
    }
    // The whole list is searched, so a second message cannot add a second background region.
    for (const auto& object : m_pDocument->getObjects())
        if (auto* rect = dynamic_cast<CDrawRect*>(object.get()); rect && rect->m_bIsBg)
            return 0;
    auto region = std::make_unique<CDrawRect>();
    const FOLPoint origin = m_pDocument->getImageOrigin();
    const FOLSize size = m_pDocument->getSize();
    region->m_position = FOLMakeRect(origin.x, origin.y, size.width, size.height);
    region->m_blcanColorCorrect = 1;
    region->m_blColorCorrection = 1;
    region->m_PhotoTone.IsGrayscale = true;
    region->m_blValueChanged = true;
    region->m_penWidth = 0;
    // Index 0 puts the region ahead of all other objects in the list. Ownership passes to the
    // document here, and the rest of the setup works through the returned pointer.
    auto* background = static_cast<CDrawRect*>(m_pDocument->insertObject(std::move(region), 0));
    background->m_bIsBg = 1;
    setNeedsDisplay();
    background->m_blLock = true;
    background->createPhotoObjForCorrection();
    context.correctionStarted();
    return 1;
}

void CEnhancementCanvas::onLButtonDown(const FOLToolEvent& event, const FOLPoint& point)
{
    CDrawTool* tool = GetTheTools().GetActiveTool();
    if (tool && tool->mDrawAction() == kDrawPen && m_clickCount > 1)
        return;
    if (tool && tool->mDrawAction() == kDrawSelect && FOLEnhancementContext().currentMode() == kModeLasso)
        return;
    // Taken before penTakeOver and the tool, because both can alter paths and the stamp must show
    // the document as it was before the press. The edited flag is kept for the same reason: the
    // release may clear the change mark only if it was clear here.
    m_pressStamp = documentStamp(m_pDocument);
    m_bEditedAtPress = m_pDocument && m_pDocument->isDocumentEdited();
    if (tool)
        penTakeOver(point, false);
    // Asked for again because penTakeOver may have made the pen the active tool, and the press
    // must then go to the pen.
    if (CDrawTool* active = GetTheTools().GetActiveTool())
        active->onLButtonDown(this, event, point);
    // A change made by the press itself is marked at once, without waiting for the release.
    if (m_pDocument && documentStamp(m_pDocument) != m_pressStamp)
        m_pDocument->updateChangeCount(true);
}

void CEnhancementCanvas::onLButtonUp(const FOLToolEvent& event, const FOLPoint& point)
{
    // Fetched before penRelease, which may switch back to the select tool: the release still has
    // to reach the pen that received the press.
    CDrawTool* tool = GetTheTools().GetActiveTool();
    penRelease();
    if (tool)
        tool->onLButtonUp(this, event, point);
    if (!m_pDocument)
        return;
    // A click that only selects, or lands beside everything, leaves the document as it was:
    // a shape begun at the press and dropped at the release is no change either, once the
    // history is back where it was saved.
    if (documentStamp(m_pDocument) != m_pressStamp)
        m_pDocument->updateChangeCount(true);
    else if (!m_bEditedAtPress && historyAtSavedState())
        m_pDocument->updateChangeCount(false);
}

bool CEnhancementCanvas::historyAtSavedState() const
{
    const CActionManager* history =
        gUndoManager && m_actionTarget ? gUndoManager->FindActionManager(m_actionTarget) : nullptr;
    // With a clean index of 3, the history is at its saved state when exactly three actions can be
    // undone; a fourth that was added and dropped again brings it back there. Without a history
    // the answer is false, so the change mark stays.
    return history && history->GetCleanIndex() == history->GetStackSize(CUndoManager::UNDO);
}

void CEnhancementCanvas::onRButtonDown(const FOLToolEvent& event, const FOLPoint& point)
{
    // The takeover comes first so that the tool fetched next is already the pen when a node was
    // hit.
    penTakeOver(point, true);
    if (CDrawTool* tool = GetTheTools().GetActiveTool())
        tool->onRButtonDown(this, event, point);
}

void CEnhancementCanvas::onMouseMove(const FOLToolEvent& event, const FOLPoint& point)
{
    if (CDrawTool* tool = GetTheTools().GetActiveTool())
        tool->onMouseMove(this, event, point);
}

void CEnhancementCanvas::onMouseDrag(const FOLToolEvent& event, const FOLPoint& point)
{
    if (CDrawTool* tool = GetTheTools().GetActiveTool())
        tool->onMouseDrag(this, event, point);
}

void CEnhancementCanvas::penTakeOver(const FOLPoint& point, bool rightButton)
{
    CEnhancementContext& context = FOLEnhancementContext();
    const int mode = context.currentMode();
    CDrawTool* active = GetTheTools().GetActiveTool();
    if (!m_pDocument || !active || (mode != kModeLasso && mode != kModeColorCorrect))
        return;
    auto* pen = dynamic_cast<CBezierTool*>(GetTheTools().FindTool(kDrawPen));
    if (!pen)
        return;
    // Objects are tried in list order and the first path hit ends the search. A getCurrentPt
    // result of -1 means that neither a node nor a control point lies under the point.
    for (const auto& object : m_pDocument->getObjects()) {
        auto* path = dynamic_cast<CDrawBezier*>(object.get());
        if (!path)
            continue;
        if (path->getCurrentPt(point) == -1) {
            if (active == pen && pen->m_bzObj && pen->IsFinished)
                pen->letGo();
            continue;
        }
        if (rightButton) {
            // The pen is made active without the borrowed flag, so penRelease will not take it
            // away and it stays active for the node menu.
            GetTheTools().SetActiveTool(kDrawPen);
            pen->takeOver(path, false);
            m_lassoNode = point;
        } else if (active != pen) {
            context.selectTool(kDrawPen);
            pen->takeOver(path, true);
            // This flag is what penRelease looks for; without it the pen would stay active after
            // the button is let go.
            context.setDisplayFlags(context.displayFlags() | kFlagPenBorrowed);
        } else if (pen->IsFinished) {
            pen->takeOver(path, true);
        } else {
            // The pen is in the middle of a path: the press belongs to that path, so neither the
            // pen nor the selection is touched.
            return;
        }
        // The selection is replaced directly, so unlike select() this neither calls onSelect nor
        // asks for a redraw.
        m_selected.clear();
        m_selected.push_back(path);
        return;
    }
}

void CEnhancementCanvas::penRelease()
{
    CEnhancementContext& context = FOLEnhancementContext();
    if (!(context.displayFlags() & kFlagPenBorrowed))
        return;
    // Must run before selectTool, while the pen is still the active tool. Setting both indexes to
    // -1 leaves no node or handle of the finished path held.
    if (auto* pen = dynamic_cast<CBezierTool*>(GetTheTools().GetActiveTool()); pen && pen->IsFinished && pen->m_bzObj) {
        pen->m_bzObj->m_nCurPt = -1;
        pen->m_bzObj->nCurHandle = -1;
    }
    // The return is to the select tool, whichever tool the pen was borrowed from.
    context.selectTool(kDrawSelect);
    context.setDisplayFlags(context.displayFlags() & ~kFlagPenBorrowed);
}

void CEnhancementCanvas::addNode()
{
    // The loop runs over a copy, so a path call that changes the selection cannot invalidate the
    // iterators.
    const std::vector<CDrawObj*> selection = m_selected;
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        if (auto* path = dynamic_cast<CDrawBezier*>(*it))
            path->AddPointBefore(m_lassoNode);
    setNeedsDisplay();
}

void CEnhancementCanvas::deleteNode()
{
    const std::vector<CDrawObj*> selection = m_selected;
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        if (auto* path = dynamic_cast<CDrawBezier*>(*it))
            path->RemoveNodeAt(m_lassoNode);
    setNeedsDisplay();
}

void CEnhancementCanvas::select(CDrawObj* object, bool add)
{
    if (!add) {
        // The old selection has to be redrawn before it is emptied, because a null list makes
        // onUpdate go through m_selected. A null object without add therefore just clears the
        // selection.
        onUpdate(2, nullptr);
        m_selected.clear();
    }
    if (object && !isSelected(object)) {
        m_selected.push_back(object);
        object->onSelect();
        invalidateObject(object);
    }
}

void CEnhancementCanvas::deselect(CDrawObj* object)
{
    auto it = std::find(m_selected.begin(), m_selected.end(), object);
    if (it != m_selected.end()) {
        m_selected.erase(it);
        // Reads the object's bounds, so the object must still exist; removeSelObject merely
        // compares pointers and asks for no redraw.
        invalidateObject(object);
    }
}

bool CEnhancementCanvas::isSelected(const CDrawObj* object) const
{
    return std::find(m_selected.begin(), m_selected.end(), object) != m_selected.end();
}

void CEnhancementCanvas::removeSelObject(CDrawObj* object)
{
    auto it = std::find(m_selected.begin(), m_selected.end(), object);
    if (it != m_selected.end())
        m_selected.erase(it);
}

void CEnhancementCanvas::removeAllSelObj()
{
    m_selected.clear();
}

void CEnhancementCanvas::invalidateObject(CDrawObj* object)
{
    if (object)
        setNeedsDisplayInRect(object->GetBoundRect());
}

void CEnhancementCanvas::onUpdate(int hint, const std::vector<CDrawObj*>* list)
{
    switch (hint) {
    case 0:
        setNeedsDisplay();
        break;
    case 1:
        if (list && !list->empty())
            invalidateObject(list->front());
        break;
    case 2:
        for (CDrawObj* object : list ? *list : m_selected)
            invalidateObject(object);
        break;
    case 3:
        // The lists are compared by content and order. The test also covers a caller passing the
        // selection itself, where removeSelObject would erase from the vector being looped over.
        if (list && *list != m_selected) {
            for (CDrawObj* object : *list) {
                invalidateObject(object);
                removeSelObject(object);
            }
        }
        break;
    default:
        break;
    }
}

void CEnhancementCanvas::setZoomScale(float zoom)
{
    m_zoomScale = zoom;
    // The phase must stay below the period, so both counters restart when the period changes. The
    // outline's runs are in image pixels and stay valid; the dash paths are walked again when next
    // asked for.
    m_count = FOLDashPeriod(zoom);
    m_SelCount = 0;
    m_SelShift = 0;
    m_pathsStale = true;
}

// --- marching ants ---------------------------------------------------------------------------------
void CEnhancementCanvas::selectionProduced()
{
    // Set before drawSelection, which otherwise would walk the old copy of the regions again.
    m_blConvertPts = true;
    setNeedsDisplay();
    drawSelection();
    startMarchingAnts();
}

void CEnhancementCanvas::clearSelection()
{
    if (m_valid)
        stopMarchingAnts();
    m_selRgnManager.eraseAll();
    m_pthBlack.clear();
    m_pthWhite.clear();
    m_pathsStale = false;
    m_antRuns.clear();
    m_antChunks.clear();
    // A new generation makes drawAnts discard its cached pixels even if zoom and view stay the
    // same.
    ++m_antsGeneration;
    m_antPixels.clear();
    m_antsOverlay = QImage();
    setNeedsDisplay();
}

void CEnhancementCanvas::onTimer()
{
    // The phase cycles through 0 to m_count - 1; with a period of 4 it runs 0, 1, 2, 3, 0.
    if (++m_SelShift >= m_count)
        m_SelShift = 0;
    // Waiting regions are fetched here, and drawSelection asks for the redraw itself.
    if (m_blConvertPts) {
        drawSelection();
        return;
    }
    // The paths are just marked; walking a long outline on each tick is put off until pthBlack or
    // pthWhite is called.
    m_pathsStale = true;
    setNeedsDisplay();
}

void CEnhancementCanvas::drawSelection()
{
    m_pthBlack.clear();
    m_pthWhite.clear();
    m_pathsStale = false;
    if (!m_pDocument)
        return;
    // Without a document the function has already returned, so the request stays set until there
    // is one to copy from.
    if (m_blConvertPts) {
        m_selRgnManager = m_pDocument->selectionRegions();
        m_blConvertPts = false;
        buildAnts();
    }
    walkPaths();
    setNeedsDisplay();
}

void CEnhancementCanvas::walkPaths()
{
    m_pthBlack.clear();
    m_pthWhite.clear();
    m_pathsStale = false;
    // The counter starts at the phase and is not reset between segments or regions, so the dashes
    // run on around corners. No segment is added from a region's last point back to its first.
    m_SelCount = m_SelShift;
    for (const CSelRegion& region : m_selRgnManager.regions()) {
        const std::vector<FOLPoint>& points = region.points();
        for (size_t i = 1; i < points.size(); ++i)
            LineDDA(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
}

const QPainterPath& CEnhancementCanvas::pthBlack()
{
    if (m_pathsStale)
        walkPaths();
    return m_pthBlack;
}

const QPainterPath& CEnhancementCanvas::pthWhite()
{
    if (m_pathsStale)
        walkPaths();
    return m_pthWhite;
}

namespace {

// The dash walk between two outline points: where it starts, its step and how many steps.
struct DdaWalk {
    float x = 0, y = 0, stepX = 0, stepY = 0;
    long steps = 0;
};

// Steps one pixel along the longer axis and a fraction along the other. From (0,0) to (4,2) there
// are 4 steps of (1, 0.5) starting at (0, 0.3); from (0,0) to (2,-4) there are 4 steps of (0.5,
// -1) starting at (0.3, 0).
DdaWalk ddaWalk(float x0, float y0, float x1, float y1)
{
    DdaWalk walk;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    const float longer = alongX ? dx : dy;
    // The step count is fixed before walking, so a distance that is not a whole number
    // still ends the walk.
    walk.steps = std::lround(std::fabs(longer));
    // Also keeps two equal points from reaching the divisions below, where the longer distance is
    // the divisor.
    if (walk.steps == 0)
        return walk;
    const float s = longer >= 0 ? 1.0f : -1.0f;
    walk.stepX = alongX ? s : s * dx / dy;
    walk.stepY = alongX ? s * dy / dx : s;
    // The 0.3 shift across the walk puts an outline on whole coordinates inside a pixel row or
    // column instead of on its edge.
    walk.x = alongX ? x0 : x0 + 0.3f;
    walk.y = alongX ? y0 + 0.3f : y0;
    return walk;
}

} // namespace

void CEnhancementCanvas::LineDDA(float x0, float y0, float x1, float y1)
{
    const DdaWalk walk = ddaWalk(x0, y0, x1, y1);
    float x = walk.x, y = walk.y;
    for (long i = 0; i < walk.steps; ++i) {
        const float nx = x + walk.stepX;
        const float ny = y + walk.stepY;
        ++m_SelCount;
        // With a period of 4, counts 1 and 2 go to the white path and 3 and 4 to the black one;
        // then the counter returns to 0. drawAnts must keep to the same split.
        QPainterPath& path = m_SelCount > m_count / 2 ? m_pthBlack : m_pthWhite;
        path.moveTo(x, y);
        path.lineTo(nx, ny);
        if (m_SelCount == m_count)
            m_SelCount = 0;
        x = nx;
        y = ny;
    }
}

// Stores the outline as straight runs that carry their place in the whole walk, so a dash colour
// can be worked out for any step without walking those before it.
void CEnhancementCanvas::buildAnts()
{
    m_antRuns.clear();
    m_antChunks.clear();
    ++m_antsGeneration;
    // Counts the steps of all regions together, as the running counter in walkPaths does.
    long total = 0;
    for (const CSelRegion& region : m_selRgnManager.regions()) {
        const std::vector<FOLPoint>& points = region.points();
        for (size_t i = 1; i < points.size(); ++i) {
            const DdaWalk walk = ddaWalk(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
            if (walk.steps == 0)
                continue;
            const QPointF start(walk.x, walk.y), step(walk.stepX, walk.stepY);
            // A stretch that goes on straight from the last one lengthens it.
            if (!m_antRuns.empty()) {
                AntRun& last = m_antRuns.back();
                const QPointF end = last.start + last.step * double(last.count);
                // The points (0,0), (3,0), (7,0) give one run of 7 steps: the first ends at (3,
                // 0.3), exactly where the second starts, with the same step. The step must match
                // exactly, while the position is allowed a small rounding error.
                if (last.step == step && std::fabs(end.x() - start.x()) < 1e-3 && std::fabs(end.y() - start.y()) < 1e-3) {
                    last.count += walk.steps;
                    total += walk.steps;
                    continue;
                }
            }
            // The run's first step number is the total before its own steps are added.
            m_antRuns.push_back(AntRun{start, step, total, walk.steps});
            total += walk.steps;
        }
    }
    // Chunks of neighbouring runs, so that a redraw passes over what is not shown at once.
    constexpr size_t kRunsPerChunk = 64;
    // 130 runs make the chunks [0,64), [64,128) and [128,130).
    for (size_t begin = 0; begin < m_antRuns.size(); begin += kRunsPerChunk) {
        AntChunk chunk;
        chunk.begin = begin;
        chunk.end = std::min(m_antRuns.size(), begin + kRunsPerChunk);
        // Starts inside out, so the first run's ends replace all four values.
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (size_t i = chunk.begin; i < chunk.end; ++i) {
            const AntRun& run = m_antRuns[i];
            const QPointF end = run.start + run.step * double(run.count);
            left = std::min({left, run.start.x(), end.x()});
            right = std::max({right, run.start.x(), end.x()});
            top = std::min({top, run.start.y(), end.y()});
            bottom = std::max({bottom, run.start.y(), end.y()});
        }
        chunk.bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
        m_antChunks.push_back(chunk);
    }
}

void CEnhancementCanvas::drawAnts(QPainter& painter, const QRectF& visible) const
{
    if (m_antRuns.empty() || m_count <= 0)
        return;
    // The shown outline's pixels, each with its step number, are found once per selection,
    // zoom and view; a tick only gives them their colours.
    const double z = m_zoomScale > 0 ? m_zoomScale : 1.0;
    // The visible part in zoomed pixels, rounded outwards so that partly shown pixels at the edge
    // are included.
    const QRect device = QRectF(visible.x() * z, visible.y() * z, visible.width() * z, visible.height() * z).toAlignedRect();
    if (device.isEmpty())
        return;
    // The key of the cache: generation, device rectangle and zoom. Anything new that affects which
    // pixels the outline covers has to be added here, or old pixels stay on screen.
    if (m_antsGeneration != m_antsBuiltFor || device != m_antsDevice || z != m_antsZoom) {
        m_antsBuiltFor = m_antsGeneration;
        m_antsDevice = device;
        m_antsZoom = z;
        m_antPixels.clear();
        m_antsOverlay = QImage(device.size(), QImage::Format_ARGB32_Premultiplied);
        m_antsOverlay.fill(Qt::transparent);
        const QRectF area = visible.adjusted(-1, -1, 1, 1);
        const int w = device.width(), h = device.height();
        // Enough samples per step to leave no gap along the longer axis: at zoom 2.5 there are 3,
        // each about 0.83 device pixels apart. At zoom 1 or less one is enough.
        const int perStep = std::max(1, int(std::ceil(z)));
        for (const AntChunk& chunk : m_antChunks) {
            // Widening the bounds matters for a chunk that is one horizontal or vertical line: its
            // rectangle has no area, and QRectF never reports such a rectangle as intersecting.
            if (!chunk.bounds.adjusted(-1, -1, 1, 1).intersects(area))
                continue;
            for (size_t r = chunk.begin; r < chunk.end; ++r) {
                const AntRun& run = m_antRuns[r];
                for (long j = 0; j < run.count; ++j) {
                    const QPointF p = run.start + run.step * double(j);
                    for (int k = 0; k < perStep; ++k) {
                        const QPointF q = p + run.step * (double(k) / perStep);
                        // Floor rather than truncation, so positions left of or above zero do not
                        // fall together with pixel 0.
                        const int x = int(std::floor(q.x() * z)) - device.x();
                        const int y = int(std::floor(q.y() * z)) - device.y();
                        // This test is what keeps every stored index inside the overlay; the
                        // colouring loop below writes without checking. The index counts whole
                        // rows of w pixels, which fits because the format has 32 bits per pixel
                        // and so no row padding.
                        if (x >= 0 && y >= 0 && x < w && y < h)
                            m_antPixels.push_back({uint32_t(y) * uint32_t(w) + uint32_t(x), uint32_t(run.first + j)});
                    }
                }
            }
        }
    }
    const long period = m_count, half = m_count / 2;
    auto* pixels = reinterpret_cast<uint32_t*>(m_antsOverlay.bits());
    // With a period of 4 and a phase of 1, steps 0 to 3 come out white, black, black, white. The
    // same pixels are overwritten on each draw, so the overlay needs no clearing between ticks.
    for (const auto& [index, step] : m_antPixels)
        pixels[index] = (m_SelShift + long(step)) % period < half ? 0xffffffffu : 0xff000000u;
    painter.save();
    // The overlay is already in device pixels, so the painter's zoom must not scale it again;
    // restore gives the caller its transform back.
    painter.setTransform(QTransform());
    painter.drawImage(device.topLeft(), m_antsOverlay);
    painter.restore();
}

