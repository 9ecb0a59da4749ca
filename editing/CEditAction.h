#pragma once
#include "CPageAction.h"

class CCanvasData;

// An object's properties changed (33021): a full copy of the object before the change is
// kept at construction and one after it at Do, so that Undo and Redo restore exactly those
// states (position, crop, rotation, flips and every effect). The caller changes the object
// between construction and Do. Do finishes it.
class CEditAction : public CPageAction {
public:
    CEditAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<CPaintObj> object);
    ~CEditAction() override;
    void Do() override;
    void Undo() override;
    void Redo() override;

    CPaintObj* object() const { return m_object.get(); }

private:
    std::shared_ptr<CPaintObj> m_object;
    std::unique_ptr<CPaintObj> m_before;
    std::unique_ptr<CPaintObj> m_after;
};

// The page background changed (33021): copies of the canvas data before (at construction)
// and after (at Do); a texture that enters or leaves the background enters or leaves the
// album's used-file list. The caller changes the canvas data between construction and Do.
class CChangeBGAction : public CPageAction {
public:
    CChangeBGAction(FOLDocumentView* view, unsigned int commandId, CCanvasData* canvas);
    ~CChangeBGAction() override;
    void Do() override;
    void Undo() override;
    void Redo() override;

private:
    // The page's canvas data while it is still the one recorded; null otherwise.
    CCanvasData* liveCanvas() const;

    CCanvasData* m_canvas;
    std::unique_ptr<CCanvasData> m_before;
    std::unique_ptr<CCanvasData> m_after;
};
