/*
 * Turns mouse and key events into edits of one Bezier path, which m_bzObj points at without
 * owning. Every third index is a node with control points beside it, and a closed path repeats
 * node 0 as its last point. A press picks the mode (1 draws, 2 shapes control points, 3 moves
 * points); drags then act on the path's current point until it is reset to -1. The first press
 * sets the capture, so both ways of ending an open path, closing and dropping, have to release it.
 */
#include "CBezierTool.h"

#include "CDrawBezier.h"
#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "FOLKeyTable.h"
#include "FOLMacEnhancementDocument.h"

#include <cmath>

namespace {

// Callers divide by the result, so a missing canvas or a zoom of zero or less counts as 1.
float zoomOf(const CEnhancementCanvas* canvas)
{
    const float z = canvas ? canvas->mZoomScale() : 1.0f;
    return z > 0 ? z : 1.0f;
}

FOLPoint minus(const FOLPoint& a, const FOLPoint& b) { return {a.x - b.x, a.y - b.y}; }
FOLPoint plus(const FOLPoint& a, const FOLPoint& b) { return {a.x + b.x, a.y + b.y}; }

} // namespace

CBezierTool::CBezierTool()
    : CDrawTool(kDrawPen)
{
}

CBezierTool::~CBezierTool() = default;

void CBezierTool::onSelect()
{
    m_bzObj = nullptr;
    CDrawTool::onSelect();
}

// The canvas comes from the held path's document, so with no path or no document onCancel gets
// null and skips the redraw.
void CBezierTool::onDeSelect()
{
    CDrawTool::onDeSelect();
    onCancel(m_bzObj && m_bzObj->m_pDocument ? m_bzObj->m_pDocument->canvas() : nullptr);
}

void CBezierTool::onCancel(CEnhancementCanvas* pView)
{
    if (m_bzObj) {
        if (m_bzObj->IsFinished)
            m_bzObj->m_nCurPt = -1;
        else
            dropOpenPath();
    }
    m_bzObj = nullptr;
    if (pView)
        pView->setNeedsDisplay();
}

void CBezierTool::dropOpenPath()
{
    if (!m_bzObj)
        return;
    // The path belongs either to the tool or to its document. The pointer is cleared afterwards
    // because the path may be gone once its owner lets go of it.
    if (m_ownedPath.get() == m_bzObj)
        m_ownedPath.reset();
    else if (FOLMacEnhancementDocument* document = m_bzObj->m_pDocument)
        document->removeObject(m_bzObj);
    m_bzObj = nullptr;
    mode = 1;
    // Nothing is open any more: the toolbar and the sidebar take input again.
    FOLEnhancementContext().setCapture(0);
}

// Resets the current point on both the old and the new path, so a later drag cannot move a point
// chosen earlier. IsFinished is copied because the handlers also test the tool's own flag.
void CBezierTool::takeOver(CDrawBezier* path, bool setColour)
{
    if (m_bzObj && m_bzObj != path) {
        m_bzObj->m_nCurPt = -1;
        m_bzObj->nCurHandle = -1;
    }
    m_bzObj = path;
    IsFinished = path && path->IsFinished;
    if (path && setColour)
        m_blIsClrCorrect = path->m_blColorCorrection;
    if (path)
        path->m_nCurPt = -1;
}

void CBezierTool::letGo()
{
    if (m_bzObj)
        m_bzObj->m_nCurPt = -1;
    m_bzObj = nullptr;
    IsFinished = false;
}

void CBezierTool::editCursor(CEnhancementCanvas* pView, const FOLPoint& point)
{
    if (m_bzObj->m_blColorCorrection && !m_bzObj->m_blcanColorCorrect && m_bzObj->IsFinished)
        pView->setCursor("Lasso_Edit");
    else if (!m_bzObj->IsFinished) {
        const FOLPoint n0 = m_bzObj->pointAt(0);
        if (FOLPointInRect(point, FOLMakeRect(n0.x - 2, n0.y - 2, 4, 4)))
            pView->setCursor("ARROW");
    }
}

void CBezierTool::onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    CDrawTool::onLButtonDown(pView, event, point);
    // Without a held path the modifiers are ignored and the press starts a new one. Command is
    // tested before Shift and wins when both are down. A plain press on a closed path ends here.
    if (!m_bzObj) {
        mode = 1;
    } else if (event.modifierFlags & kFOLCommandKeyMask) {
        m_bzObj->m_nMode = mode = 2;
    } else if (event.modifierFlags & kFOLShiftKeyMask) {
        m_bzObj->m_nMode = mode = 3;
    } else {
        if (m_bzObj->IsFinished)
            return;
        mode = 1;
    }
    pView->setCursor(penCursor());

    if (!m_bzObj) {
        CEnhancementContext& context = FOLEnhancementContext();
        context.setCapture(1);
        pView->removeAllSelObj();
        auto path = std::make_unique<CDrawBezier>();
        path->m_blColorCorrection = m_blIsClrCorrect;
        path->m_blcanColorCorrect = m_blIsClrCorrect;
        // The document takes ownership and the tool keeps a plain pointer. Without a document the
        // tool owns the path, which is the case dropOpenPath tests for.
        if (FOLMacEnhancementDocument* document = pView->enhancementDocument()) {
            m_bzObj = static_cast<CDrawBezier*>(document->addDrawObject(std::move(path)));
        } else {
            m_ownedPath = std::move(path);
            m_bzObj = m_ownedPath.get();
        }
        m_bzObj->AddPoint(point);
        m_bzObj->m_blIsInvert = false;
        mode = 1;
        IsFinished = false;
        m_bzObj->IsFinished = false;
        pView->setNeedsDisplay();
        return;
    }

    const float zoom = zoomOf(pView);
    switch (mode) {
    case 1: {
        if (IsFinished)
            return;
        int side = static_cast<int>(static_cast<float>(m_bzObj->nTrackerSize) / zoom);
        if (side == 0)
            side = 1;
        m_bzObj->m_nSize = static_cast<int>(side * 0.5);
        const FOLPoint n0 = m_bzObj->pointAt(0);
        // The closing box is 6 units wide on screen at any zoom: at zoom 2 half is 1.5, a 3-unit
        // box in the picture.
        const float half = 3.0f / zoom;
        if (FOLPointInRect(point, FOLMakeRect(n0.x - half, n0.y - half, 2 * half, 2 * half)))
            closePath(pView);
        else
            m_bzObj->AddPoint(point);
        break;
    }
    case 2: {
        // The hit is the index of the control point after a node: 4 belongs to node 3, and points
        // 4 and 2 are both put on it, which makes a corner. Node 0 has no point before it, so a
        // hit of 1 is handled apart.
        const int hit = m_bzObj->getCtrlPt(point);
        if (hit == -1)
            return;
        if (m_bzObj->m_blColorCorrection && !m_bzObj->m_blcanColorCorrect)
            pView->setCursor("Lasso_Edit");
        if (hit == 1) {
            // Node 0 of a closed path becomes a corner: both its control points onto it.
            if (IsFinished) {
                const FOLPoint n0 = m_bzObj->pointAt(0);
                m_bzObj->setPointAt(1, n0);
                m_bzObj->setPointAt(m_bzObj->m_nPts() - 2, n0);
            }
            return;
        }
        const FOLPoint node = m_bzObj->pointAt(hit - 1);
        m_bzObj->setPointAt(hit, node);
        m_bzObj->setPointAt(hit - 2, node);
        break;
    }
    default:
        if (m_bzObj->m_blColorCorrection && !m_bzObj->m_blcanColorCorrect)
            pView->setCursor("Lasso_Edit");
        m_bzObj->getCurrentPt(point);
        break;
    }
    pView->setNeedsDisplay();
}

// Ends drawing by adding node 0 again as the last point. Both finished flags are set, since the
// handlers test the tool's as well as the path's.
void CBezierTool::closePath(CEnhancementCanvas* pView)
{
    CEnhancementContext& context = FOLEnhancementContext();
    context.setCapture(0);
    IsFinished = true;
    m_bzObj->IsFinished = true;
    m_bzObj->AddPoint(m_bzObj->pointAt(0));
    CDrawBezier* path = m_bzObj;
    if (path->m_blColorCorrection && path->m_blcanColorCorrect) {
        path->createPhotoObjForCorrection();
        // The first region makes the background region and shows the settings; later
        // ones show the settings again.
        if (pView->onBezierMessage(1, 0) == 0)
            context.correctionStarted();
    } else {
        pView->onBezierMessage(1, 0);
    }
    pView->select(path, true);
    path->m_blLock = true;
    // Cleared before the tool changes, so that onDeSelect finds no held path and leaves the new
    // one alone.
    m_bzObj = nullptr;
    context.selectTool(kDrawSelect);
    pView->setNeedsDisplay();
}

// Node 3 moved by (2, -1) takes points 2 and 4 along by the same amount. A control point moves
// alone. Node 0 does too, except that on a closed path its copy at the end must follow or the
// outline would open.
void CBezierTool::moveCurrentPoint(const FOLPoint& point)
{
    const int cur = m_bzObj->m_nCurPt;
    const bool node = cur % 3 == 0 && cur != 0;
    if (!node) {
        m_bzObj->setPointAt(cur, point);
    } else {
        // A node takes its control points along.
        const FOLPoint delta = minus(point, m_bzObj->pointAt(cur));
        for (const int i : {cur - 1, cur, cur + 1})
            m_bzObj->setPointAt(i, plus(m_bzObj->pointAt(i), delta));
    }
    if (cur == 0 && IsFinished)
        m_bzObj->setPointAt(m_bzObj->m_nPts() - 1, point);
}

// The opposite control point gets the reverse shift: with point 4 current, going from (10, 10) to
// (13, 8) moves point 2 by (-3, 2). On a closed path the partner of point 1 is the one before the
// last, as node 0 is also the last point.
void CBezierTool::followPointer(const FOLPoint& point, bool wholePixels)
{
    const int cur = m_bzObj->m_nCurPt;
    if (cur == 1 && !IsFinished) {
        m_bzObj->setPointAt(1, point);
        return;
    }
    const FOLPoint old = m_bzObj->pointAt(cur);
    m_bzObj->setPointAt(cur, point);
    const int opposite = cur == 1 && IsFinished ? m_bzObj->m_nPts() - 2 : cur - 2;
    if (!m_bzObj->validIndex(opposite))
        return;
    FOLPoint shift = minus(old, point);
    // Each coordinate is cut before subtracting, so 10.6 to 13.4 gives -3 and not -2.8.
    if (wholePixels)
        shift = FOLPoint{std::trunc(old.x) - std::trunc(point.x), std::trunc(old.y) - std::trunc(point.y)};
    m_bzObj->setPointAt(opposite, plus(m_bzObj->pointAt(opposite), shift));
}

void CBezierTool::onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint& point)
{
    if (!m_bzObj || !pView)
        return;
    if (m_bzObj->validIndex(m_bzObj->m_nCurPt)) {
        editCursor(pView, point);
        if (mode == 1 || mode == 2)
            followPointer(point, false);
        else if (mode == 3)
            moveCurrentPoint(point);
    }
    pView->setNeedsDisplay();
}

void CBezierTool::onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint&)
{
    if (m_bzObj && !(event.modifierFlags & kFOLShiftKeyMask)) {
        m_bzObj->m_nCurPt = -1;
        m_bzObj->nCurHandle = -1;
    }
    if (pView)
        pView->setNeedsDisplay();
}

void CBezierTool::onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint& point)
{
    if (!pView)
        return;
    pView->setCursor(penCursor());
    if (!m_bzObj)
        return;
    const float zoom = zoomOf(pView);
    const FOLPoint n0 = m_bzObj->pointAt(0);
    // Below zoom 1 the area grows to keep its size on screen: at 0.5 it is 10 units wide and
    // starts 4 before node 0.
    const FOLRect circle = zoom >= 1.0f ? FOLMakeRect(n0.x - 2, n0.y - 2, 5, 5)
                                        : FOLMakeRect(n0.x - 2 / zoom, n0.y - 2 / zoom, 5 / zoom, 5 / zoom);
    if (!m_bzObj->validIndex(m_bzObj->m_nCurPt))
        m_bzObj->m_nCurPt = -1;
    if (mode == 1 && !m_bzObj->IsFinished && FOLPointInRect(point, circle))
        pView->setCursor(m_blIsClrCorrect ? "Pen_3" : "Pen_4");
    if (m_bzObj->m_nCurPt != -1 && (mode == 1 || mode == 2)) {
        editCursor(pView, point);
        followPointer(point, true);
        pView->setNeedsDisplay();
    }
}

void CBezierTool::onRButtonDown(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint& point)
{
    if (!pView)
        return;
    if (IsFinished && m_bzObj && m_bzObj->IsFinished) {
        pView->m_lassoNode = point;
        CDrawBezier* path = m_bzObj;
        // The index is kept for the menu test below, while the path itself must not hold a current
        // point once the select tool is active.
        const int hit = path->getCurrentPt(point);
        path->m_nCurPt = -1;
        path->nCurHandle = -1;
        FOLEnhancementContext().selectTool(kDrawSelect);
        // Only a node (node 0 too) has the menu; a control point has none.
        if (hit >= 0 && hit % 3 == 0)
            pView->showNodeMenu(point);
    } else if (!IsFinished && m_bzObj && !m_bzObj->IsFinished) {
        m_bzObj->RemoveLastPoint();
        // At most node 0 and one control point are left, so the whole path is dropped and the
        // capture released.
        if (m_bzObj->m_nPts() <= 2) {
            dropOpenPath();
        } else {
            m_bzObj->m_nCurPt = -1;
            m_bzObj->nCurHandle = -1;
        }
    }
    pView->setNeedsDisplay();
}

void CBezierTool::onKeyDown(CEnhancementCanvas* pView, const FOLToolEvent& event)
{
    if (event.keyCode == kFOLKeyReturn && pView && m_bzObj && !m_bzObj->IsFinished)
        closePath(pView);
}
