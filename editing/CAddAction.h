#pragma once
#include "CPageAction.h"

// A new object joins the page: at the top of the drawing order (CAddAction, 33009) or
// behind every other object (CAddHeadAction, 33055, a photo set as the background). Do and
// Redo add it and select it alone; Undo takes it off the page. The caller finishes it.
class CAddAction : public CPageAction {
public:
    CAddAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<CPaintObj> object);
    void Do() override;
    void Undo() override;
    void Redo() override;
    virtual void PerformOperation();

    CPaintObj* object() const { return m_object.get(); }
    bool isApplied() const { return m_applied; }

protected:
    // Adds the object at the top, or behind all others.
    virtual void addToPage();

    std::shared_ptr<CPaintObj> m_object;
    bool m_applied = false;
};

class CAddHeadAction : public CAddAction {
public:
    CAddHeadAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<CPaintObj> object);
    void Redo() override;

protected:
    void addToPage() override;
};
