/*
 * Several objects are changed and restored as one step, by copies taken on either side of the
 * edit. The constructor fills the entries, collectChanges adds the later copies and drops the
 * entries that stayed alike, and Do, Undo and Redo then walk the same list.
 */
#include "CGroupEditAction.h"

#include "CPaintObj.h"
#include "FOLArchiver.h"

namespace {

// Two states are the same when they archive alike (place, lock, flips, effects, fills,
// texts) and agree on what the undo copy keeps beyond the archive.
std::vector<uint8_t> archived(const CPaintObj& object)
{
    FOLArchiveWriter writer;
    object.encodeWithCoder(writer);
    writer.encodeBool(object.m_bRotation);
    writer.encodeRect(object.m_rcShapeRect);
    return writer.toBytes();
}

} // namespace

CGroupEditAction::CGroupEditAction(FOLDocumentView* view, unsigned int commandId,
                                   std::vector<std::shared_ptr<CPaintObj>> objects)
    : CPageAction(view, commandId)
{
    for (std::shared_ptr<CPaintObj>& object : objects) {
        if (!object)
            continue;
        // An object that gives no copy is left out, since there would be no state to put back.
        std::unique_ptr<CPaintObj> before = object->Clone1();
        if (before)
            m_entries.push_back({std::move(object), std::move(before), nullptr});
    }
}

CGroupEditAction::~CGroupEditAction() = default;

bool CGroupEditAction::collectChanges()
{
    // The comparison runs once; a later call, such as the one in Do, only answers whether entries
    // remain.
    if (!m_collected) {
        m_collected = true;
        std::vector<Entry> changed;
        for (Entry& e : m_entries) {
            e.after = e.object->Clone1();
            if (e.after && archived(*e.before) != archived(*e.after))
                changed.push_back(std::move(e));
        }
        m_entries = std::move(changed);
    }
    return !m_entries.empty();
}

void CGroupEditAction::extend()
{
    // The first copy is left alone, so Undo still goes back to the start of the run; a failed copy
    // keeps the previous later state.
    for (Entry& e : m_entries)
        if (std::unique_ptr<CPaintObj> now = e.object->Clone1())
            e.after = std::move(now);
}

void CGroupEditAction::Do()
{
    collectChanges();
    CPageAction::Do();
    for (const Entry& e : m_entries)
        reportObjects(e.before.get(), e.after.get(), false);
    Finish();
}

void CGroupEditAction::restore(bool toBefore)
{
    FOLDocumentView* view = pageView();
    bool first = true;
    for (const Entry& e : m_entries) {
        e.object->retrieveData1(toBefore ? *e.before : *e.after);
        e.object->m_bValueChanged = true;
        if (view) {
            view->InvalObj(e.object.get());
            // The first object starts a new selection and the others are added to it.
            view->select(e.object.get(), !first);
        }
        reportObjects(toBefore ? e.after.get() : e.before.get(), e.object.get(), false);
        first = false;
    }
    redraw();
}

void CGroupEditAction::Undo()
{
    CPageAction::Undo();
    restore(true);
}

void CGroupEditAction::Redo()
{
    CPageAction::Redo();
    restore(false);
}
