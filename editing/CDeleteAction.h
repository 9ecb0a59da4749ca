#pragma once
#include "CPageAction.h"

// Objects leave the page (33032), each remembered with its index so that Undo puts every
// one back at its former place in the drawing order. Objects not on the page are not
// recorded. Do finishes the action.
class CDeleteAction : public CPageAction {
public:
    CDeleteAction(FOLDocumentView* view, unsigned int commandId, const std::vector<CPaintObj*>& objects);
    void Do() override;
    void Undo() override;
    void Redo() override;
    virtual void PerformOperation();

    // The recorded objects in drawing order, with their indices.
    const FOLObjectList& objects() const { return m_objects; }
    const std::vector<int>& positions() const { return m_positions; }
    bool isApplied() const { return m_applied; }

private:
    FOLObjectList m_objects;
    std::vector<int> m_positions;
    bool m_applied = false;
};
