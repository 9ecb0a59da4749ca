/*
 * Implements the undoable edits of the canvas: adding, moving, resizing, editing and deleting
 * objects. An action is built around an edit, Do records or performs it, and Undo and Redo then
 * switch between the two states. Move and size do so by exchanging a stored value with the
 * object's current one, edit by keeping a clone of each state, and add and delete by passing
 * ownership of the object between the document and the action.
 */
#include "CEnhancementActions.h"

#include "CDrawObj.h"
#include "CDrawPhoto.h"
#include "CEnhancementCanvas.h"
#include "FOLMacEnhancementDocument.h"

#include <algorithm>
#include <numeric>

// Pairs the plain pointer with a weak token of the object's life, so an action kept in the history
// can tell that its object is gone. The actions test get() for null before they use it.
CObjRef::CObjRef(CDrawObj* o)
    : object(o)
    , alive(o ? o->aliveToken() : std::weak_ptr<void>())
{
}

// An object that is not in the list gives 0, the same as the first one.
long GetObjectPosition(const std::vector<CDrawObj*>& list, const CDrawObj* object)
{
    auto it = std::find(list.begin(), list.end(), object);
    return it == list.end() ? 0 : static_cast<long>(it - list.begin());
}

CEnhancementAction::CEnhancementAction(CEnhancementCanvas* canvas, unsigned int commandId)
    : CMAction(canvas, commandId)
    , m_pCanvas(canvas)
{
}

// Names CAction directly and so passes over CMAction, the immediate base.
void CEnhancementAction::Do()
{
    CAction::Do();
}

FOLMacEnhancementDocument* CEnhancementAction::document() const
{
    return m_pCanvas ? m_pCanvas->enhancementDocument() : nullptr;
}

// --- CAddAction ---------------------------------------------------------------------------

CAddAction::CAddAction(CEnhancementCanvas* canvas, unsigned int commandId, std::unique_ptr<CDrawObj> object)
    : CEnhancementAction(canvas, commandId)
    , m_pObject(object.get())
    , m_owned(std::move(object))
{
}

// Does not call Finish, unlike the other Do methods here: the action stays open while the new
// shape is dragged, and CShapeTool finishes it on the release.
void CAddAction::Do()
{
    CEnhancementAction::Do();
    PerformOperation();
    m_bInDocument = true;
}

void CAddAction::PerformOperation()
{
    FOLMacEnhancementDocument* doc = document();
    // m_owned is empty while the document holds the object, so a repeated call cannot add it
    // twice.
    if (!doc || !m_owned)
        return;
    doc->addDrawObject(std::move(m_owned));
    // Uses the plain pointer, as m_owned has just been given away.
    m_pCanvas->select(m_pObject, false);
}

void CAddAction::Undo()
{
    CEnhancementAction::Undo();
    m_pCanvas->setNeedsDisplay();
    if (FOLMacEnhancementDocument* doc = document()) {
        // Ownership returns to the action, which keeps the object alive for Redo. If the document
        // no longer has the object, m_owned is left as it was.
        if (auto owned = doc->removeObject(m_pObject))
            m_owned = std::move(owned);
    }
    m_bInDocument = false;
}

void CAddAction::Redo()
{
    CEnhancementAction::Redo();
    PerformOperation();
    m_pCanvas->setNeedsDisplay();
    m_bInDocument = true;
}

// --- CMoveAction --------------------------------------------------------------------------

CMoveAction::CMoveAction(CEnhancementCanvas* canvas, unsigned int commandId, const std::vector<CDrawObj*>& objects)
    : CEnhancementAction(canvas, commandId)
{
    // Stores the positions at construction, so the action has to be made before the first move.
    for (CDrawObj* object : objects) {
        m_objects.emplace_back(object);
        m_rects.push_back(object->m_position);
    }
}

void CMoveAction::Do()
{
    CEnhancementAction::Do();
    Finish();
}

// Exchanges stored and current positions, so one routine serves both directions. With x stored as
// 10 and the object at 30, Undo moves it to 10 and stores 30, and Redo does the reverse. Objects
// that are gone are skipped, and their entries stay so that the two lists keep matching.
void CMoveAction::PerformOperation(bool)
{
    m_pCanvas->setNeedsDisplay();
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CDrawObj* object = m_objects[i].get();
        if (!object)
            continue;
        const FOLRect before = object->m_position;
        const bool locked = object->m_blLock;
        // The lock is lifted only for this call, so the object is moved as an unlocked one and
        // then gets its own setting back.
        object->m_blLock = false;
        object->moveTo(m_rects[i], m_pCanvas);
        object->m_blLock = locked;
        m_rects[i] = before;
    }
}

void CMoveAction::Undo()
{
    CEnhancementAction::Undo();
    PerformOperation();
}

void CMoveAction::Redo()
{
    CEnhancementAction::Redo();
    PerformOperation();
}

// --- CSizeAction --------------------------------------------------------------------------

CSizeAction::CSizeAction(CEnhancementCanvas* canvas, unsigned int commandId, int nHandle, const FOLPoint& point,
                         CDrawObj* object)
    : CEnhancementAction(canvas, commandId)
    , m_object(object)
    , m_nHandle(nHandle)
    , m_point(point)
{
}

void CSizeAction::Do()
{
    CEnhancementAction::Do();
    Finish();
}

// Exchanges the handle's place with the stored point: with (20, 20) stored and the handle at (50,
// 50), the handle goes to (20, 20) and (50, 50) is stored. The current place must be read before
// the move, and the returned handle is kept because a resize can change which handle is held.
void CSizeAction::swap()
{
    CDrawObj* object = m_object.get();
    if (!object)
        return;
    m_pCanvas->setNeedsDisplay();
    const FOLPoint current = object->getHandle(m_nHandle);
    m_nHandle = object->moveHandleTo(m_nHandle, m_point, m_pCanvas);
    m_point = current;
    m_pCanvas->setNeedsDisplay();
}

void CSizeAction::Undo()
{
    CEnhancementAction::Undo();
    swap();
}

void CSizeAction::Redo()
{
    CEnhancementAction::Redo();
    swap();
}

// --- CEditAction --------------------------------------------------------------------------

CEditAction::CEditAction(CEnhancementCanvas* canvas, unsigned int commandId, CDrawObj* object)
    : CEnhancementAction(canvas, commandId)
    , m_object(object)
    , m_before(object ? object->clone(object->m_pDocument) : nullptr)
{
}

CEditAction::~CEditAction() = default;

// Takes the second clone, so the action must be built before the edit and done after it.
void CEditAction::Do()
{
    CEnhancementAction::Do();
    if (CDrawObj* object = m_object.get())
        m_after = object->clone(object->m_pDocument);
    Finish();
}

void CEditAction::Undo()
{
    CEnhancementAction::Undo();
    CDrawObj* object = m_object.get();
    if (!object || !m_before)
        return;
    object->retrieveData(*m_before);
    object->setDocument(static_cast<FOLMacEnhancementDocument*>(GetTarget()));
    selectEdited(object);
    m_pCanvas->setNeedsDisplay();
}

void CEditAction::selectEdited(CDrawObj* object)
{
    // Anything but a photo is selected directly.
    if (!dynamic_cast<CDrawPhoto*>(object)) {
        m_pCanvas->select(object, false);
        return;
    }
    // A correction photo is no object of the list: the region that carries it becomes the
    // selection, so the settings panel shows the values of the region selected. A region
    // gone from the list leaves the selection and the panel as they are.
    if (FOLMacEnhancementDocument* doc = document())
        for (const auto& region : doc->getObjects())
            if (region->correctionPhoto() == object) {
                m_pCanvas->select(region.get(), false);
                return;
            }
}

void CEditAction::Redo()
{
    CEnhancementAction::Redo();
    CDrawObj* object = m_object.get();
    if (!object || !m_after)
        return;
    object->retrieveData(*m_after);
    m_pCanvas->setNeedsDisplay();
    selectEdited(object);
}

// --- CDeleteAction ------------------------------------------------------------------------

CDeleteAction::CDeleteAction(CEnhancementCanvas* canvas, unsigned int commandId, const std::vector<CDrawObj*>& objects)
    : CEnhancementAction(canvas, commandId)
{
    FOLMacEnhancementDocument* doc = document();
    std::vector<std::pair<long, CDrawObj*>> entries;
    for (CDrawObj* object : objects) {
        // An object the document doesn't know is entered with index 0.
        const long index = doc ? doc->indexOfObject(object) : -1;
        entries.emplace_back(index < 0 ? 0 : index, object);
    }
    // Ascending order is what lets Undo insert by index. With B and C deleted from A B C D, B goes
    // back at 1 and then C at 2; the other way round would give A B D C.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, object] : entries) {
        m_indexes.push_back(index);
        m_objects.push_back(object);
    }
    // One slot per object, empty until the document hands that object over.
    m_owned.resize(m_objects.size());
}

CDeleteAction::~CDeleteAction() = default;

void CDeleteAction::Do()
{
    CEnhancementAction::Do();
    PerformOperation();
    Finish();
}

void CDeleteAction::PerformOperation()
{
    FOLMacEnhancementDocument* doc = document();
    if (!doc)
        return;
    for (size_t i = m_objects.size(); i-- > 0;) {
        // A deleted photo gives up its hold on its image while it waits in the history, and its
        // changed flag is raised with it.
        if (CDrawPhoto* photo = dynamic_cast<CDrawPhoto*>(m_objects[i])) {
            photo->pImg.reset();
            photo->m_blValueChanged = true;
        }
        if (auto owned = doc->removeObject(m_objects[i]))
            m_owned[i] = std::move(owned);
    }
    // The pointers of the removed objects are still valid here, because m_owned now keeps those
    // objects alive.
    m_pCanvas->onUpdate(3, &m_objects);
    m_bDeleted = true;
}

void CDeleteAction::Undo()
{
    CEnhancementAction::Undo();
    FOLMacEnhancementDocument* doc = document();
    if (doc) {
        for (size_t i = 0; i < m_objects.size(); ++i) {
            // An empty slot means the document didn't hand this object over, so there is nothing
            // to put back.
            if (!m_owned[i])
                continue;
            const auto index = static_cast<size_t>(m_indexes[i]);
            // The list may have become shorter since the deletion; an index beyond its end appends
            // instead. An index equal to the count still goes through insertObject, as the end
            // position.
            if (index > doc->objectCount())
                doc->addDrawObject(std::move(m_owned[i]));
            else
                doc->insertObject(std::move(m_owned[i]), index);
        }
    }
    m_pCanvas->onUpdate(2, &m_objects);
    m_bDeleted = false;
}

void CDeleteAction::Redo()
{
    CEnhancementAction::Redo();
    PerformOperation();
}
