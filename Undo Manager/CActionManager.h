#pragma once
#include "CUndoManager.h"

#include <deque>
#include <memory>
#include <string>

class CAction;

// The undo and redo stacks of one target. Both run from the oldest action at the front to
// the top at the back, and own their actions.
class CActionManager {
public:
    using ActionStack = std::deque<std::unique_ptr<CAction>>;
    using StackKind = CUndoManager::StackKind;

    CActionManager(void* target, UMNotifyFn notifyFn, long capacity);
    virtual ~CActionManager();
    CActionManager(const CActionManager&) = delete;
    CActionManager& operator=(const CActionManager&) = delete;

    // Records a new action and takes ownership of it; null only finishes the top action.
    virtual void SetLastAction(CAction* action);
    virtual void Undo(long nActions);
    virtual bool CanUndo(long nActions) const;
    virtual void Redo(long nActions);
    virtual bool CanRedo(long nActions) const;
    // Destroys the nActions oldest actions of the stack.
    virtual void DeleteActions(ActionStack& theStack, long nActions);
    virtual void NotifyTarget(unsigned int kind, long nActions);

    void SetStackCapacity(long nActions);
    std::string GetActionName(StackKind kind, long pos) const;
    long GetStackSize(StackKind kind) const;
    std::unique_ptr<CAction> RemoveLastAction();
    void TargetCleaned();
    void ClearTarget();

    void* GetTarget() const { return target; }
    long GetCapacity() const { return capacity; }
    UMNotifyFn GetNotifyFn() const { return notifyFn; }
    void SetNotifyFn(UMNotifyFn fn) { notifyFn = fn; }
    long GetCleanIndex() const { return cleanIndex; }

private:
    const ActionStack& stackOf(StackKind kind) const { return kind == CUndoManager::UNDO ? undoStack : redoStack; }
    long undoSize() const { return static_cast<long>(undoStack.size()); }

    void* target;
    ActionStack undoStack;
    ActionStack redoStack;
    UMNotifyFn notifyFn;
    long cleanIndex = 0;  // undo depth of the saved state; -1: no reachable state is saved
    long capacity;
};
