/*
 * Completes a view's pending action before a new one enters the history, so actions are recorded
 * in the order they were made. Without a view the target is null and the view steps are skipped.
 */
#include "CMAction.h"

CMAction::CMAction(CMActionView* view, unsigned int commandId)
    : CAction(view ? view->getActionTarget() : nullptr, commandId, true)
    , m_pView(view)
{
}

CMAction::~CMAction()
{
    if (m_pView && m_pView->lastAction() == this)
        m_pView->setLastAction(nullptr);
}

void CMAction::Do()
{
    if (m_pView) {
        CMAction* pending = m_pView->lastAction();
        if (pending && pending != this) {
            if (!pending->IsDone())
                pending->Do();
            pending->Finish();
        }
    }
    CAction::Do();
}

void CMAction::Undo()
{
    CAction::Undo();
    if (m_pView)
        m_pView->makeKeyWindow();
}

void CMAction::Redo()
{
    CAction::Redo();
    if (m_pView)
        m_pView->makeKeyWindow();
}
