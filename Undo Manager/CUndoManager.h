#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAction;
class CActionManager;
class CUndoManager;

// What a target's notify function learns after each change of its stacks.
struct UMNotificationData {
    CUndoManager* manager;  // always gUndoManager
    uint32_t kind;          // 0 a new action recorded, 1 undo, 2 redo
    long nActions;          // 1 for a new action, else the number undone or redone
    bool dirty;             // the undo stack's size differs from the clean index
};

using UMNotifyFn = void (*)(void* target, UMNotificationData& data);

// The registry of undo targets: one action manager per target pointer, in the order the
// targets were first registered. Main thread only.
class CUndoManager {
public:
    // A fixed underlying type: a stray value is a diagnosed precondition, not undefined.
    enum StackKind : int { UNDO = 0, REDO = 1 };

    CUndoManager();
    virtual ~CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    // A known target keeps its actions and takes the new function and capacity.
    virtual void RegisterTarget(void* target, long capacity, UMNotifyFn notifyFn);
    // Destroys the target's stacks with all their actions.
    virtual void RemoveTarget(void* target);
    // Takes ownership of action (may be null: only finishes the newest action).
    virtual void SetLastAction(void* target, CAction* action);
    virtual void Undo(void* target, long nActions);
    virtual bool CanUndo(const void* target, long nActions) const;
    virtual void Redo(void* target, long nActions);
    virtual bool CanRedo(const void* target, long nActions) const;

    bool CanDo(const void* target, StackKind kind, long nActions) const;
    // The target's manager, null when it is not registered.
    CActionManager* FindActionManager(const void* target) const;
    // The name of the action pos places below the top of the chosen stack.
    std::string GetActionName(const void* target, StackKind kind, long pos) const;
    long GetStackSize(const void* target, StackKind kind) const;
    long GetStackCapacity(const void* target) const;
    void SetStackCapacity(const void* target, long nActions);
    UMNotifyFn GetNotifyFn(const void* target) const;
    void SetNotifyFn(const void* target, UMNotifyFn notifyFn);
    // Records the current undo depth as the target's saved state.
    void TargetCleaned(const void* target);
    // Gives the newest undo action back to the caller without undoing or notifying.
    std::unique_ptr<CAction> RemoveLastAction(const void* target) const;
    // Destroys every action of both stacks; the clean index stays.
    void ClearTarget(const void* target) const;

protected:
    // The registered target's manager; stops the program for an unknown target.
    CActionManager& managerFor(const void* target) const;

    std::vector<std::unique_ptr<CActionManager>> amTable;
};

// The one registry of the process, made by the application at start-up; null before.
extern CUndoManager* gUndoManager;

// The notify function documents register with. Each program's document layer defines
// both: the function tells its own document class whether it is back in its saved state,
// and ignores any other target.
void UMCmdTargetNotifier(void* target, UMNotificationData& data);
extern UMNotifyFn gUMDefaultNotifier;
