/*
 * Undo and redo write a whole saved state back into the live object or canvas data, which keeps
 * its identity; the edit itself is not replayed. The first copy comes from the constructor and the
 * second from Do, so the change has to happen between the two. Each restore then reports the state
 * it left and the state it reached, which keeps the used-file list in step.
 */
#include "CEditAction.h"

#include "CCanvasData.h"
#include "CPaintObj.h"

namespace {

constexpr int kTextureFill = 2;

std::string textureOf(const CCanvasData& canvas)
{
    return canvas.getFillType() == kTextureFill ? canvas.getTextureFillFileName() : std::string();
}

} // namespace

// The members are initialised in their declared order, so the copy is taken from m_object after
// the parameter has been moved into it.
CEditAction::CEditAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<CPaintObj> object)
    : CPageAction(view, commandId)
    , m_object(std::move(object))
    , m_before(m_object ? m_object->Clone1() : nullptr)
{
}

CEditAction::~CEditAction() = default;

void CEditAction::Do()
{
    CPageAction::Do();
    if (m_object) {
        m_after = m_object->Clone1();
        reportObjects(m_before.get(), m_after.get(), false);
    }
    Finish();
}

void CEditAction::Undo()
{
    CPageAction::Undo();
    if (!m_object || !m_before)
        return;
    m_object->retrieveData1(*m_before);
    pageView()->InvalObj(m_object.get());
    pageView()->select(m_object.get(), false);
    reportObjects(m_after.get(), m_object.get(), false);
    redraw();
}

void CEditAction::Redo()
{
    CPageAction::Redo();
    if (!m_object || !m_after)
        return;
    m_object->retrieveData1(*m_after);
    redraw();
    pageView()->select(m_object.get(), false);
    reportObjects(m_before.get(), m_after.get(), false);
}

CChangeBGAction::CChangeBGAction(FOLDocumentView* view, unsigned int commandId, CCanvasData* canvas)
    : CPageAction(view, commandId)
    , m_canvas(canvas)
    , m_before(canvas ? canvas->clone1() : nullptr)
{
}

CChangeBGAction::~CChangeBGAction() = default;

CCanvasData* CChangeBGAction::liveCanvas() const
{
    FOLDocument* doc = page();
    return doc && m_canvas && doc->getCanvasData() == m_canvas ? m_canvas : nullptr;
}

void CChangeBGAction::Do()
{
    CPageAction::Do();
    if (CCanvasData* canvas = liveCanvas()) {
        m_after = canvas->clone1();
        // The new texture is added and the old one removed: going from a.jpg to another kind of
        // fill reports an empty path and a.jpg.
        reportPaths(textureOf(*m_after), textureOf(*m_before));
    }
    Finish();
}

void CChangeBGAction::Undo()
{
    CPageAction::Undo();
    CCanvasData* canvas = liveCanvas();
    // m_after is missing when Do found other canvas data on the page; there is then no change to
    // take back.
    if (!canvas || !m_before || !m_after)
        return;
    canvas->retrieveData(*m_before);
    reportPaths(textureOf(*canvas), textureOf(*m_after));
    pageView()->onActivateView(true);
}

void CChangeBGAction::Redo()
{
    CPageAction::Redo();
    CCanvasData* canvas = liveCanvas();
    if (!canvas || !m_after || !m_before)
        return;
    canvas->retrieveData(*m_after);
    reportPaths(textureOf(*canvas), textureOf(*m_before));
    pageView()->onActivateView(true);
}
