/*
 * Keeps a table of action managers and passes each request to the one whose target pointer
 * matches. A target must be registered before use: apart from registering and FindActionManager(),
 * calls for an unknown target fail a precondition. Actions reach this registry through
 * CAction::Do(), which uses gUndoManager, and from there enter the stacks of their target's
 * manager. Targets are compared by address and never dereferenced here.
 */
#include "CUndoManager.h"

#include "CAction.h"
#include "CActionManager.h"
#include "UMPrecondition.h"

#include <algorithm>

CUndoManager* gUndoManager = nullptr;

CUndoManager::CUndoManager() = default;

// Defined here, where CActionManager is complete; the header only declares it, and destroying the
// table needs the full type.
CUndoManager::~CUndoManager() = default;

CActionManager* CUndoManager::FindActionManager(const void* target) const
{
    // A linear search; RegisterTarget() looks here before it adds, so a target has at most one
    // entry.
    const auto it = std::find_if(amTable.begin(), amTable.end(),
                                 [target](const std::unique_ptr<CActionManager>& m) { return m->GetTarget() == target; });
    return it == amTable.end() ? nullptr : it->get();
}

CActionManager& CUndoManager::managerFor(const void* target) const
{
    CActionManager* manager = FindActionManager(target);
    UM_REQUIRE(manager, "tablePtr != amTable.end()");
    return *manager;
}

void CUndoManager::RegisterTarget(void* target, long capacity, UMNotifyFn notifyFn)
{
    if (CActionManager* manager = FindActionManager(target)) {
        manager->SetNotifyFn(notifyFn);
        // A lower capacity takes effect at once and destroys the oldest undo actions beyond it,
        // although the target was already known.
        manager->SetStackCapacity(capacity);
        return;
    }
    amTable.push_back(std::make_unique<CActionManager>(target, notifyFn, capacity));
}

void CUndoManager::RemoveTarget(void* target)
{
    const auto it = std::find_if(amTable.begin(), amTable.end(),
                                 [target](const std::unique_ptr<CActionManager>& m) { return m->GetTarget() == target; });
    UM_REQUIRE(it != amTable.end(), "tablePtr != amTable.end()");
    // Out of the table before its actions go, so that nothing they do finds it half-gone.
    std::unique_ptr<CActionManager> manager = std::move(*it);
    // The erased entry is already empty; the manager and its actions are destroyed when the local
    // pointer leaves scope.
    amTable.erase(it);
}

void CUndoManager::SetLastAction(void* target, CAction* action)
{
    managerFor(target).SetLastAction(action);
}

void CUndoManager::Undo(void* target, long nActions)
{
    managerFor(target).Undo(nActions);
}

bool CUndoManager::CanUndo(const void* target, long nActions) const
{
    return managerFor(target).CanUndo(nActions);
}

void CUndoManager::Redo(void* target, long nActions)
{
    managerFor(target).Redo(nActions);
}

bool CUndoManager::CanRedo(const void* target, long nActions) const
{
    return managerFor(target).CanRedo(nActions);
}

bool CUndoManager::CanDo(const void* target, StackKind kind, long nActions) const
{
    // Checked before the choice below, which would otherwise treat a stray value as REDO.
    UM_REQUIRE(kind == UNDO || kind == REDO, "kind == UNDO || kind == REDO");
    return kind == UNDO ? CanUndo(target, nActions) : CanRedo(target, nActions);
}

std::string CUndoManager::GetActionName(const void* target, StackKind kind, long pos) const
{
    return managerFor(target).GetActionName(kind, pos);
}

long CUndoManager::GetStackSize(const void* target, StackKind kind) const
{
    return managerFor(target).GetStackSize(kind);
}

long CUndoManager::GetStackCapacity(const void* target) const
{
    return managerFor(target).GetCapacity();
}

void CUndoManager::SetStackCapacity(const void* target, long nActions)
{
    managerFor(target).SetStackCapacity(nActions);
}

UMNotifyFn CUndoManager::GetNotifyFn(const void* target) const
{
    return managerFor(target).GetNotifyFn();
}

void CUndoManager::SetNotifyFn(const void* target, UMNotifyFn notifyFn)
{
    managerFor(target).SetNotifyFn(notifyFn);
}

void CUndoManager::TargetCleaned(const void* target)
{
    managerFor(target).TargetCleaned();
}

std::unique_ptr<CAction> CUndoManager::RemoveLastAction(const void* target) const
{
    return managerFor(target).RemoveLastAction();
}

void CUndoManager::ClearTarget(const void* target) const
{
    // Possible in a const method because const covers the table of pointers, not the managers they
    // point to. The target stays registered with its capacity and notify function, and is not
    // notified.
    managerFor(target).ClearTarget();
}
