/*
 * Removes objects from the page and puts them back on Undo. The constructor records the objects
 * and their list indices while they are still on the page, and the other methods work from those
 * two parallel vectors. Shared ownership keeps the objects alive while they are off the page.
 */
#include "CDeleteAction.h"

#include "CPaintObj.h"

#include <algorithm>

CDeleteAction::CDeleteAction(FOLDocumentView* view, unsigned int commandId, const std::vector<CPaintObj*>& objects)
    : CPageAction(view, commandId)
{
    FOLDocument* doc = page();
    if (!doc)
        return;
    std::vector<std::pair<int, std::shared_ptr<CPaintObj>>> found;
    for (CPaintObj* object : objects) {
        // A negative index means the object is not on this page; it is left out.
        const int at = GetObjectPosition(doc->getObjects(), object);
        if (at >= 0)
            found.emplace_back(at, doc->getObjects()[static_cast<size_t>(at)]);
    }
    // Objects passed in with indices 4 and 1 are stored as 1, 4.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [at, object] : found) {
        m_positions.push_back(at);
        m_objects.push_back(std::move(object));
    }
}

void CDeleteAction::Do()
{
    CPageAction::Do();
    PerformOperation();
    // Belongs to the first run only; Redo repeats just the removal.
    Finish();
}

void CDeleteAction::PerformOperation()
{
    FOLDocument* doc = page();
    if (!doc || m_objects.empty())
        return;
    m_objects.front()->deSelect();
    // Highest index first: removing 4 before 1 leaves the recorded index of the object still to go
    // valid.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        (*it)->deleteBitmapImages(false);
        doc->removeObjectFromList(it->get());
        reportObjects(it->get(), nullptr, true);
    }
    m_applied = true;
}

void CDeleteAction::Undo()
{
    CPageAction::Undo();
    FOLDocument* doc = page();
    if (!doc)
        return;
    const int count = static_cast<int>(doc->getObjects().size());
    for (size_t i = 0; i < m_objects.size(); ++i) {
        // Ascending indices: each earlier object is back before a later one needs it.
        if (m_positions[i] > count)
            doc->Add(m_objects[i], false);
        else
            insertAt(m_objects[i], m_positions[i]);
        reportObjects(nullptr, m_objects[i].get(), false);
    }
    m_applied = false;
}

void CDeleteAction::Redo()
{
    CPageAction::Redo();
    PerformOperation();
}
