#pragma once
#include "CAction.h"

class CMAction;

// What an action needs of the view it was made on: the key its target's history is kept
// under, the view's pending (most recent) action, and bringing the view's window forward.
// The enhancement editor's canvas and the album designer's page canvas implement it.
class CMActionView {
public:
    virtual ~CMActionView() = default;
    virtual void* getActionTarget() const = 0;
    // The most recent action made on the view; not owned (the target's stacks own it).
    virtual CMAction* lastAction() const = 0;
    virtual void setLastAction(CMAction* action) = 0;
    // Makes the view's window the key window.
    virtual void makeKeyWindow() = 0;
};

// An action made on a view: its target is the view's action target and it always enters
// the history. Its view must outlive it; a view that goes away first clears its target's
// history (the actions then never touch it again).
class CMAction : public CAction {
public:
    CMAction(CMActionView* view, unsigned int commandId);
    // Forgets itself as the view's pending action.
    ~CMAction() override;

    // Completes the view's pending action (done when not yet, then finished) before the
    // base's Do().
    void Do() override;
    // The base's, then the view's window becomes the key window.
    void Undo() override;
    void Redo() override;

    CMActionView* view() const { return m_pView; }

protected:
    CMActionView* m_pView;
};
