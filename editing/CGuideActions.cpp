/*
 * Guide lines are added, removed and moved on the page's document, with each action holding a
 * shared reference so that a line taken off its list still exists for undo. Adding and deleting
 * identify the line by its pointer, while a move copies the line's whole value back into the same
 * object. No Do here calls redraw or Finish itself; Undo and Redo redraw after the change.
 */
#include "CGuideActions.h"

CGuideAddAction::CGuideAddAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<GridLine> guide)
    : CPageAction(view, commandId)
    , m_guide(std::move(guide))
{
}

void CGuideAddAction::PerformOperation()
{
    if (FOLDocument* doc = page())
        m_applied = doc->addGridLine(m_guide);
}

void CGuideAddAction::Do()
{
    CPageAction::Do();
    PerformOperation();
}

void CGuideAddAction::Redo()
{
    CPageAction::Redo();
    PerformOperation();
    redraw();
}

void CGuideAddAction::Undo()
{
    CPageAction::Undo();
    if (FOLDocument* doc = page())
        doc->removeGridLine(m_guide.get());
    m_applied = false;
    redraw();
}

CGuideDeleteAction::CGuideDeleteAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<GridLine> guide)
    : CPageAction(view, commandId)
    , m_guide(std::move(guide))
{
    if (FOLDocument* doc = page())
        m_albumWide = doc->isAlbumGridLine(m_guide.get());
}

void CGuideDeleteAction::remove()
{
    // The flag is set only when the document reports the removal as done, so a refused one leaves
    // it as it was.
    if (FOLDocument* doc = page())
        if (doc->removeGridLine(m_guide.get()))
            m_applied = true;
}

void CGuideDeleteAction::Do()
{
    CPageAction::Do();
    remove();
}

void CGuideDeleteAction::Redo()
{
    CPageAction::Redo();
    remove();
    redraw();
}

void CGuideDeleteAction::Undo()
{
    CPageAction::Undo();
    FOLDocument* doc = page();
    if (!doc || !m_guide)
        return;
    if (m_albumWide)
        doc->addAlbumGridLine(m_guide);
    else
        doc->addGridLine(m_guide);
    m_applied = false;
    redraw();
}

CGuideEditAction::CGuideEditAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<GridLine> guide)
    : CPageAction(view, commandId)
    , m_guide(std::move(guide))
{
    if (m_guide)
        m_before = *m_guide;
}

void CGuideEditAction::Do()
{
    CPageAction::Do();
    if (m_guide)
        m_after = *m_guide;
}

void CGuideEditAction::Undo()
{
    CPageAction::Undo();
    if (!m_guide)
        return;
    *m_guide = m_before;
    redraw();
}

void CGuideEditAction::Redo()
{
    CPageAction::Redo();
    // m_after is empty until Do has run, so an earlier Redo changes nothing.
    if (!m_guide || !m_after)
        return;
    *m_guide = *m_after;
    redraw();
}
