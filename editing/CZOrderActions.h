#pragma once
#include "CPageAction.h"

// The object moves one step forward or backward in the drawing order (33023). The commands
// refuse a step at the end the object already occupies, so every action is a real step;
// an object no longer on the page is left alone. Do finishes it.
class CMoveOneStepAction : public CPageAction {
public:
    CMoveOneStepAction(FOLDocumentView* view, unsigned int commandId, bool forward, std::shared_ptr<CPaintObj> object);
    void Do() override;
    void Undo() override;
    void Redo() override;

private:
    void step(bool forward) const;

    std::shared_ptr<CPaintObj> m_object;
    bool m_forward;
};

// The object jumps to the front or the back (33023). The neighbour is the object directly
// above it before the jump (null when it was topmost): Undo puts the object back directly
// below that neighbour wherever it now is, or at the top without one. Do finishes it.
class CMoveStepsAction : public CPageAction {
public:
    CMoveStepsAction(FOLDocumentView* view, unsigned int commandId, bool toFront, std::shared_ptr<CPaintObj> neighbour,
                     std::shared_ptr<CPaintObj> object);
    void Do() override;
    void Undo() override;
    void Redo() override;

private:
    // Takes the object off the page and answers the page's list; null when it was not there.
    FOLObjectList* takeOutOfPage() const;
    void jump() const;

    std::shared_ptr<CPaintObj> m_object;
    bool m_toFront;
    std::shared_ptr<CPaintObj> m_neighbour;
};
