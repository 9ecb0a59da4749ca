/*
 * An object changes its place in the drawing order by being erased from the page's own list and
 * inserted again, with the action's shared reference keeping it alive in between. Indices are
 * looked up afresh each time, since the list may have changed meanwhile. A single step is undone
 * by the opposite step; a jump needs the neighbour, because its direction alone does not tell the
 * former place.
 */
#include "CZOrderActions.h"

#include "CPaintObj.h"

namespace {

// Takes the object off the list and answers its former index; -1 when it was not there.
int takeOut(FOLObjectList& list, const CPaintObj* object)
{
    const int at = GetObjectPosition(list, object);
    if (at >= 0)
        list.erase(list.begin() + at);
    return at;
}

} // namespace

CMoveOneStepAction::CMoveOneStepAction(FOLDocumentView* view, unsigned int commandId, bool forward,
                                       std::shared_ptr<CPaintObj> object)
    : CPageAction(view, commandId)
    , m_object(std::move(object))
    , m_forward(forward)
{
}

void CMoveOneStepAction::step(bool forward) const
{
    FOLDocument* doc = page();
    if (!doc || !m_object)
        return;
    FOLObjectList& list = doc->getObjects();
    const int at = GetObjectPosition(list, m_object.get());
    if (at < 0)
        return;
    const int last = static_cast<int>(list.size()) - 1;
    // With A, B, C on the page, B has index 1: forward leaves A, C and inserts at 2, giving A, C,
    // B; backward inserts at 0, giving B, A, C. At either end the list stays as it is.
    if (forward && at < last) {
        list.erase(list.begin() + at);
        list.insert(list.begin() + at + 1, m_object);
    } else if (!forward && at > 0) {
        list.erase(list.begin() + at);
        list.insert(list.begin() + at - 1, m_object);
    }
    pageView()->InvalObj(m_object.get());
}

void CMoveOneStepAction::Do()
{
    CPageAction::Do();
    step(m_forward);
    Finish();
}

void CMoveOneStepAction::Undo()
{
    CPageAction::Undo();
    step(!m_forward);
}

void CMoveOneStepAction::Redo()
{
    CPageAction::Redo();
    step(m_forward);
}

CMoveStepsAction::CMoveStepsAction(FOLDocumentView* view, unsigned int commandId, bool toFront,
                                   std::shared_ptr<CPaintObj> neighbour, std::shared_ptr<CPaintObj> object)
    : CPageAction(view, commandId)
    , m_object(std::move(object))
    , m_toFront(toFront)
    , m_neighbour(std::move(neighbour))
{
}

FOLObjectList* CMoveStepsAction::takeOutOfPage() const
{
    FOLDocument* doc = page();
    if (!doc || !m_object || takeOut(doc->getObjects(), m_object.get()) < 0)
        return nullptr;
    return &doc->getObjects();
}

void CMoveStepsAction::jump() const
{
    FOLObjectList* list = takeOutOfPage();
    if (!list)
        return;
    if (m_toFront)
        list->push_back(m_object);
    else
        list->insert(list->begin(), m_object);
    pageView()->InvalObj(m_object.get());
}

void CMoveStepsAction::Do()
{
    CPageAction::Do();
    jump();
    Finish();
}

void CMoveStepsAction::Undo()
{
    CPageAction::Undo();
    FOLObjectList* list = takeOutOfPage();
    if (!list)
        return;
    // Searched after the removal, so the index fits the shortened list: A sent to the front of A,
    // B, C gives B, C, A; Undo takes A out, finds B at 0 and inserts there. If the neighbour has
    // left the page, the object goes on top.
    const int below = m_neighbour ? GetObjectPosition(*list, m_neighbour.get()) : -1;
    if (below >= 0)
        list->insert(list->begin() + below, m_object);
    else
        list->push_back(m_object);
    pageView()->InvalObj(m_object.get());
}

void CMoveStepsAction::Redo()
{
    CPageAction::Redo();
    jump();
}
