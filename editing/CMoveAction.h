#pragma once
#include "CPageAction.h"

#include "FOLGeometry.h"

// The selection moved (CMoveAction, 33013: dragging, arrow keys, alignment) or one object
// resized by a handle (CObjectMove, 61446). The constructor keeps every object's position;
// the caller moves the objects before or after Do, which only records and finishes. Undo
// and Redo swap each object's position with the kept one, lifting a lock for the swap so
// that objects locked meanwhile move back too.
// What both moves share: the objects with their kept positions, and the swap.
class CPositionSwapAction : public CPageAction {
public:
    CPositionSwapAction(FOLDocumentView* view, unsigned int commandId, const std::vector<CPaintObj*>& objects);
    void Do() override;

    const FOLObjectList& objects() const { return m_objects; }
    const std::vector<FOLRect>& rects() const { return m_rects; }
    // Whether any object stands elsewhere than its kept position.
    bool hasMoved() const;

protected:
    void swapPositions();

    FOLObjectList m_objects;
    std::vector<FOLRect> m_rects;
};

class CMoveAction : public CPositionSwapAction {
public:
    CMoveAction(FOLDocumentView* view, unsigned int commandId, const std::vector<CPaintObj*>& objects);
    void Undo() override;
    void Redo() override;
    // The argument is not used.
    virtual void PerformOperation(bool unused);
};

class CObjectMove : public CPositionSwapAction {
public:
    CObjectMove(FOLDocumentView* view, unsigned int commandId, const std::vector<CPaintObj*>& objects);
    void Undo() override;
    void Redo() override;
    virtual void PerformOperation();
};

// One handle of an object moved to a point. Recorded by no edit of the canvas (a handle
// resize records a CObjectMove); kept for callers that move a single handle.
class CSizeAction : public CPageAction {
public:
    CSizeAction(FOLDocumentView* view, unsigned int commandId, int handle, const FOLPoint& point,
                std::shared_ptr<CPaintObj> object);
    void Do() override;
    void Undo() override;
    void Redo() override;

    int handle() const { return m_handle; }
    FOLPoint point() const { return m_point; }

private:
    void swapHandle();

    std::shared_ptr<CPaintObj> m_object;
    int m_handle;
    FOLPoint m_point;
};
