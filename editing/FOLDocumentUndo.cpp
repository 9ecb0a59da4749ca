#include "FOLDocument.h"

#include "CUndoManager.h"

#include <mutex>
#include <unordered_set>

namespace {

// The pages alive in the process, so that the notify function can tell a page from any
// other undo target. Pages may be loaded on a worker thread, hence the lock.
std::mutex livePagesLock;
std::unordered_set<const void*> livePages;

FOLDocument::UndoListener& undoListener()
{
    static FOLDocument::UndoListener listener;
    return listener;
}

} // namespace

void FOLDocument::setUndoListener(UndoListener listener) { undoListener() = std::move(listener); }

UMNotifyFn gUMDefaultNotifier = UMCmdTargetNotifier;

void UMCmdTargetNotifier(void* target, UMNotificationData& data)
{
    FOLDocument* page = FOLDocument::fromUndoTarget(target);
    if (!page)
        return;
    if (data.dirty)
        page->updateChangeCount(FOLDocument::kChangeDone);
    else if (page->undoReachesSavedState())
        page->updateChangeCount(FOLDocument::kChangeCleared);
    if (undoListener())
        undoListener()(*page);
}

FOLDocument* FOLDocument::fromUndoTarget(const void* target)
{
    std::lock_guard<std::mutex> lock(livePagesLock);
    return livePages.count(target) ? static_cast<FOLDocument*>(const_cast<void*>(target)) : nullptr;
}

void FOLDocument::registerUndoTarget()
{
    {
        std::lock_guard<std::mutex> lock(livePagesLock);
        livePages.insert(static_cast<const void*>(this));
    }
    if (gUndoManager)
        gUndoManager->RegisterTarget(this, m_undoCapacity, gUMDefaultNotifier);
}

FOLDocument::~FOLDocument()
{
    {
        std::lock_guard<std::mutex> lock(livePagesLock);
        livePages.erase(static_cast<const void*>(this));
    }
    // The history goes with the page (its actions may still refer to the page's objects);
    // a page made later at the same address starts a history of its own.
    if (CUndoManager* undo = undoManager())
        undo->RemoveTarget(this);
}

CUndoManager* FOLDocument::undoManager() const
{
    return gUndoManager && gUndoManager->FindActionManager(this) ? gUndoManager : nullptr;
}

void FOLDocument::updateChangeCount(int change)
{
    if (change == kChangeDone)
        m_bModified = true;
    else if (change == kChangeCleared)
        m_bModified = false;
}

void FOLDocument::setModifiedFlag(bool modified)
{
    if (modified) {
        m_bModified = true;
        m_bUndoReachesSaved = false;
    } else {
        markSavedState();
    }
}

void FOLDocument::markSavedState()
{
    if (CUndoManager* undo = undoManager())
        undo->TargetCleaned(this);
    m_bUndoReachesSaved = true;
    updateChangeCount(kChangeCleared);
}

void FOLDocument::clearUndoStacks()
{
    if (CUndoManager* undo = undoManager())
        undo->ClearTarget(this);
    if (m_pView)
        m_pView->setLastAction(nullptr);
}

void FOLDocument::dropUndoHistory()
{
    clearUndoStacks();
    if (m_bModified)
        m_bUndoReachesSaved = false;
    else
        markSavedState();  // the empty history is the saved page
}

void FOLDocument::removeLastAction()
{
    CUndoManager* undo = undoManager();
    if (!undo || !undo->CanUndo(this, 1))
        return;
    undo->RemoveLastAction(this);
    // An empty hand-over finishes nothing new and reports the state of the history.
    undo->SetLastAction(this, nullptr);
}
