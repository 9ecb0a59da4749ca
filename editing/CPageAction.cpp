/*
 * Gives the editing actions their common access to the page: the document is reached through the
 * view, objects are found in it by pointer and put back by index, and file changes are passed on
 * to the application. Without a view, a document or an application context, the helpers that need
 * one do nothing or answer null.
 */
#include "CPageAction.h"

#include "CApplicationContext.h"
#include "CPaintObj.h"

int GetObjectPosition(const FOLObjectList& list, const CPaintObj* object)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object)
            return static_cast<int>(i);
    return -1;
}

CPageAction::CPageAction(FOLDocumentView* view, unsigned int commandId)
    : CMAction(view, commandId)
    , m_pPageView(view)
{
}

FOLDocument* CPageAction::page() const
{
    return m_pPageView ? m_pPageView->folDocument() : nullptr;
}

std::shared_ptr<CPaintObj> CPageAction::pageObject(const CPaintObj* object) const
{
    FOLDocument* doc = page();
    if (!doc)
        return nullptr;
    const int at = GetObjectPosition(doc->getObjects(), object);
    // The copy shares ownership, so the caller can keep the object after the page has dropped it.
    return at < 0 ? nullptr : doc->getObjects()[static_cast<size_t>(at)];
}

void CPageAction::insertAt(std::shared_ptr<CPaintObj> object, int index) const
{
    FOLDocument* doc = page();
    if (!doc)
        return;
    const FOLObjectList& objects = doc->getObjects();
    // With A and C on the page, index 1 adds B before C, while index 2 or a negative index appends
    // it.
    if (index >= 0 && static_cast<size_t>(index) < objects.size())
        doc->Add(std::move(object), objects[static_cast<size_t>(index)].get());
    else
        doc->Add(std::move(object), false);
}

void CPageAction::redraw() const
{
    if (m_pPageView)
        m_pPageView->onUpdate(0, nullptr);
}

void CPageAction::reportObjects(const CPaintObj* oldObj, const CPaintObj* newObj, bool blDelete)
{
    if (CApplicationContext* context = CApplicationContext::shared())
        context->updateFilListFromUndoManager(oldObj, newObj, blDelete);
}

void CPageAction::reportPaths(const std::string& strAdd, const std::string& strRemove)
{
    if (strAdd.empty() && strRemove.empty())
        return;
    if (CApplicationContext* context = CApplicationContext::shared())
        context->updateFilListFromUndoManager(strAdd, strRemove);
}
