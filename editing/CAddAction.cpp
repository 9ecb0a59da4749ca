/*
 * Puts an object on the page and takes it off again, sharing ownership of it so that it outlives
 * its removal in Undo and Redo puts back the same instance.
 */
#include "CAddAction.h"

#include "CPaintObj.h"
#include "CPaintPhoto.h"

CAddAction::CAddAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<CPaintObj> object)
    : CPageAction(view, commandId)
    , m_object(std::move(object))
{
}

void CAddAction::Do()
{
    CPageAction::Do();
    PerformOperation();
}

void CAddAction::Redo()
{
    CPageAction::Redo();
    PerformOperation();
}

void CAddAction::PerformOperation()
{
    if (!page() || !m_object)
        return;
    addToPage();
    pageView()->select(m_object.get(), false);
    reportObjects(nullptr, m_object.get(), false);
    m_applied = true;
}

void CAddAction::addToPage()
{
    page()->Add(m_object, false);
    // The kind check makes the static_cast valid; the image check runs each time a photo is added
    // here, so on Redo as well.
    if (m_object->objectKind() == PaintObjectKind::Photo)
        static_cast<CPaintPhoto*>(m_object.get())->checkImageExistenceOnDisk();
}

void CAddAction::Undo()
{
    CPageAction::Undo();
    if (!page() || !m_object)
        return;
    redraw();
    page()->Remove(m_object.get());
    reportObjects(m_object.get(), nullptr, true);
    m_applied = false;
}

CAddHeadAction::CAddHeadAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<CPaintObj> object)
    : CAddAction(view, commandId, std::move(object))
{
}

void CAddHeadAction::Redo()
{
    CAddAction::Redo();
    redraw();
}

// Replaces the base step whole, so a photo added at the back skips the image check on disk.
void CAddHeadAction::addToPage()
{
    page()->Add(m_object, true);
}
