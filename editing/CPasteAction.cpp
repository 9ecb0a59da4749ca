/*
 * Do asks the view for the pasteboard's objects once and keeps them; Undo and Redo then remove and
 * add those same objects, so a later change of the pasteboard does not matter to them. Each pass
 * also moves the view's paste counter by one and reports the objects.
 */
#include "CPasteAction.h"

#include "CPaintObj.h"

CPasteAction::CPasteAction(FOLDocumentView* view, unsigned int commandId)
    : CPageAction(view, commandId)
{
}

void CPasteAction::Do()
{
    CPageAction::Do();
    FOLDocument* doc = page();
    if (doc) {
        pageView()->select(nullptr, false);
        for (std::shared_ptr<CPaintObj>& object : pageView()->pasteNative()) {
            m_objects.push_back(object);
            // object is moved away here, so the report below uses the reference kept in m_objects.
            doc->Add(std::move(object), false);
            reportObjects(nullptr, m_objects.back().get(), false);
        }
        m_applied = true;
        pageView()->setPasteCount(pageView()->pasteCount() + 1);
    }
    Finish();
}

void CPasteAction::Undo()
{
    CPageAction::Undo();
    FOLDocument* doc = page();
    if (!doc)
        return;
    // The topmost is removed first, the reverse of the adding order.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        doc->Remove(it->get());
        reportObjects(it->get(), nullptr, true);
    }
    pageView()->setPasteCount(pageView()->pasteCount() - 1);
    m_applied = false;
}

void CPasteAction::Redo()
{
    CPageAction::Redo();
    FOLDocument* doc = page();
    if (!doc)
        return;
    for (const std::shared_ptr<CPaintObj>& object : m_objects) {
        doc->Add(object, false);
        reportObjects(nullptr, object.get(), false);
    }
    pageView()->setPasteCount(pageView()->pasteCount() + 1);
    m_applied = true;
}
