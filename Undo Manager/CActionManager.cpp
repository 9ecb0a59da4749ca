/*
 * Keeps one target's history as two stacks and moves actions between them. A new action finishes
 * the previous one, clears the redo stack and pushes out the oldest action when the stack is full.
 * Undo and redo move actions from the top of one stack to the top of the other. The saved state is
 * an undo depth, so dropping actions from the bottom makes it meaningless and resets it to -1.
 * Recording, undoing and redoing each end by telling the target.
 */
#include "CActionManager.h"

#include "CAction.h"
#include "UMPrecondition.h"

CActionManager::CActionManager(void* target, UMNotifyFn notifyFn, long capacity)
    : target(target)
    , notifyFn(notifyFn)
    , capacity(capacity)
{
    // A stack that can hold nothing would have nothing to drop when it is full.
    UM_REQUIRE(capacity > 0, "nActions > 0");
}

// Defined here because the header only declares CAction, and destroying the stacks needs the
// complete type.
CActionManager::~CActionManager() = default;

void CActionManager::SetLastAction(CAction* action)
{
    if (!undoStack.empty() && !undoStack.back()->finished)
        undoStack.back()->Finish();
    if (!action) {
        NotifyTarget(0, 1);
        return;
    }
    // Owned from here on, so the action is destroyed if a later step throws.
    std::unique_ptr<CAction> owned(action);
    // A saved state among the undone actions goes with them.
    if (!redoStack.empty() && cleanIndex > undoSize())
        cleanIndex = -1;
    DeleteActions(redoStack, static_cast<long>(redoStack.size()));
    // Redoing after the capacity was lowered can leave more than capacity actions: the
    // stack comes back to its bound here.
    while (undoSize() >= capacity) {
        // Dropping the oldest action shifts the remaining depths down by one, so a stored index
        // would name another state.
        cleanIndex = -1;
        undoStack.pop_front();
    }
    undoStack.push_back(std::move(owned));
    NotifyTarget(0, 1);
}

bool CActionManager::CanUndo(long nActions) const
{
    return undoSize() >= nActions;
}

bool CActionManager::CanRedo(long nActions) const
{
    return static_cast<long>(redoStack.size()) >= nActions;
}

void CActionManager::Undo(long nActions)
{
    // The whole count is checked first, so a request that is too large changes nothing.
    UM_REQUIRE(CanUndo(nActions), "CanUndo(nActions)");
    for (long i = 0; i < nActions; ++i) {
        // The action is in neither stack while its Undo() runs. Undoing 2 of A, B, C leaves A, and
        // B ends on top of C, ready to be redone first.
        std::unique_ptr<CAction> action = std::move(undoStack.back());
        undoStack.pop_back();
        if (!action->finished)
            action->Finish();
        action->Undo();
        redoStack.push_back(std::move(action));
    }
    NotifyTarget(1, nActions);
}

void CActionManager::Redo(long nActions)
{
    UM_REQUIRE(CanRedo(nActions), "CanRedo(nActions)");
    for (long i = 0; i < nActions; ++i) {
        std::unique_ptr<CAction> action = std::move(redoStack.back());
        redoStack.pop_back();
        action->Redo();
        undoStack.push_back(std::move(action));
    }
    NotifyTarget(2, nActions);
}

void CActionManager::DeleteActions(ActionStack& theStack, long nActions)
{
    UM_REQUIRE(nActions <= static_cast<long>(theStack.size()), "nActions <= (long)theStack.size()");
    for (long i = 0; i < nActions; ++i)
        theStack.pop_front();
}

void CActionManager::NotifyTarget(unsigned int kind, long nActions)
{
    if (!notifyFn)
        return;
    UMNotificationData data{gUndoManager, kind, nActions, undoSize() != cleanIndex};
    notifyFn(target, data);
}

void CActionManager::SetStackCapacity(long nActions)
{
    UM_REQUIRE(nActions > 0, "nActions > 0");
    if (undoSize() > nActions) {
        DeleteActions(undoStack, undoSize() - nActions);
        // The depths below the dropped actions no longer exist.
        cleanIndex = -1;
    }
    // The front of the redo stack holds the action undone first, so this drops the steps furthest
    // ahead and keeps the next ones to redo.
    if (static_cast<long>(redoStack.size()) > nActions)
        DeleteActions(redoStack, static_cast<long>(redoStack.size()) - nActions);
    capacity = nActions;
    if (cleanIndex >= nActions)
        cleanIndex = -1;
}

std::string CActionManager::GetActionName(StackKind kind, long pos) const
{
    const ActionStack& theStack = stackOf(kind);
    UM_REQUIRE(pos >= 0 && pos < static_cast<long>(theStack.size()), "pos < (long)theStack.size()");
    // Position 0 is the top: with three actions it reads index 2, and position 2 reads index 0.
    return theStack[theStack.size() - 1 - static_cast<size_t>(pos)]->GetName();
}

long CActionManager::GetStackSize(StackKind kind) const
{
    return static_cast<long>(stackOf(kind).size());
}

std::unique_ptr<CAction> CActionManager::RemoveLastAction()
{
    UM_REQUIRE(CanUndo(1), "CanUndo(1)");
    std::unique_ptr<CAction> action = std::move(undoStack.back());
    undoStack.pop_back();
    return action;
}

void CActionManager::TargetCleaned()
{
    if (!undoStack.empty() && !undoStack.back()->finished)
        undoStack.back()->Finish();
    cleanIndex = undoSize();
}

void CActionManager::ClearTarget()
{
    undoStack.clear();
    redoStack.clear();
}
