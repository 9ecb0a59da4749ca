/*
 * Tracks an action's progress in separate flags and hands the action to gUndoManager on request.
 * Do() hands over before it sets done, so a notify function called on the way still sees IsDone()
 * false.
 */
#include "CAction.h"

#include "CUndoManager.h"
#include "UMPrecondition.h"

CAction::CAction(void* target, unsigned int commandId, bool notify)
    : target(target)
    , notify(notify)
    , commandId(commandId)
{
}

CAction::~CAction() = default;

void CAction::Do()
{
    if (notify)
        NotifyUndoManager();
    done = true;
}

void CAction::NotifyUndoManager()
{
    UM_REQUIRE(gUndoManager, "gUndoManager");
    gUndoManager->SetLastAction(target, this);
}

void CAction::Undo()
{
    undone = true;
}

void CAction::Redo()
{
    undone = false;
}

void CAction::Finish()
{
    finished = true;
}

bool CAction::IsUndone() const
{
    return undone;
}
