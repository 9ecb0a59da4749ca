/*
 * Positions are undone by exchange: each undo or redo puts the kept value into the object and
 * keeps the value it replaced, so one routine serves both directions. This works only while Undo
 * and Redo alternate. CMoveAction and CObjectMove share the rectangle swap, and CSizeAction does
 * the same with one handle and its point. Do moves nothing in these classes.
 */
#include "CMoveAction.h"

#include "CPaintObj.h"

CPositionSwapAction::CPositionSwapAction(FOLDocumentView* view, unsigned int commandId,
                                         const std::vector<CPaintObj*>& objects)
    : CPageAction(view, commandId)
{
    for (CPaintObj* object : objects) {
        // Objects not on the page are skipped in both lists, so that index i names the same object
        // and rectangle in each.
        if (std::shared_ptr<CPaintObj> held = pageObject(object)) {
            m_rects.push_back(held->getPosition());
            m_objects.push_back(std::move(held));
        }
    }
}

void CPositionSwapAction::Do()
{
    CPageAction::Do();
    Finish();
}

bool CPositionSwapAction::hasMoved() const
{
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (!(m_objects[i]->getPosition() == m_rects[i]))
            return true;
    return false;
}

void CPositionSwapAction::swapPositions()
{
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CPaintObj& object = *m_objects[i];
        const FOLRect current = object.getPosition();
        const bool locked = object.m_bLock;
        object.m_bLock = false;
        object.moveTo(m_rects[i]);
        object.m_bLock = locked;
        // A resize undone or redone is a resize: the bitmap, outline, shadow and glows are
        // made again at the new size, as at the end of a handle drag.
        if (!(object.getPosition().size == current.size)) {
            object.m_bValueChanged = true;
            object.notifyOutline();
        }
        // With a kept x of 10 and a current x of 50, Undo moves the object to 10 and keeps 50,
        // which Redo then uses.
        m_rects[i] = current;
    }
}

CMoveAction::CMoveAction(FOLDocumentView* view, unsigned int commandId, const std::vector<CPaintObj*>& objects)
    : CPositionSwapAction(view, commandId, objects)
{
}

void CMoveAction::PerformOperation(bool) {}

void CMoveAction::Undo()
{
    CPageAction::Undo();
    swapPositions();
    redraw();
}

void CMoveAction::Redo()
{
    CPageAction::Redo();
    swapPositions();
    redraw();
}

CObjectMove::CObjectMove(FOLDocumentView* view, unsigned int commandId, const std::vector<CPaintObj*>& objects)
    : CPositionSwapAction(view, commandId, objects)
{
}

void CObjectMove::PerformOperation() {}

void CObjectMove::Undo()
{
    CPageAction::Undo();
    redraw();
    swapPositions();
    redraw();
}

void CObjectMove::Redo()
{
    CPageAction::Redo();
    redraw();
    swapPositions();
    redraw();
}

CSizeAction::CSizeAction(FOLDocumentView* view, unsigned int commandId, int handle, const FOLPoint& point,
                         std::shared_ptr<CPaintObj> object)
    : CPageAction(view, commandId)
    , m_object(std::move(object))
    , m_handle(handle)
    , m_point(point)
{
}

void CSizeAction::Do()
{
    CPageAction::Do();
    Finish();
}

void CSizeAction::swapHandle()
{
    if (!m_object)
        return;
    // The point is read before the move, as it is what the next swap goes back to.
    const FOLPoint current = m_object->getHandle(m_handle);
    // The object may answer another handle number, so the returned one is kept for the way back.
    m_handle = m_object->moveHandleTo(m_handle, m_point, pageView()->zoomScale());
    m_point = current;
    redraw();
}

void CSizeAction::Undo()
{
    CPageAction::Undo();
    swapHandle();
}

void CSizeAction::Redo()
{
    CPageAction::Redo();
    swapHandle();
}
