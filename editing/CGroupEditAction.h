#pragma once
#include "CPageAction.h"

#include <memory>
#include <vector>

// One gesture changed the properties of several objects (33021): a single undo step
// whatever the number of objects, so that a history of a few steps still takes back a
// change made to a large selection. A copy of each object is kept at construction; the
// caller then changes the objects and asks collectChanges, which takes the copies after the
// change and leaves out the objects the change did not touch. Do records the step (only
// when something changed: a caller drops an action without changes instead) and finishes
// it; Undo and Redo give every object back its state and select them again.
class CGroupEditAction : public CPageAction {
public:
    CGroupEditAction(FOLDocumentView* view, unsigned int commandId, std::vector<std::shared_ptr<CPaintObj>> objects);
    ~CGroupEditAction() override;

    // Takes the objects' states after the change; false when none of them changed.
    bool collectChanges();
    // Takes the states again after a further change of the same objects, so that the one
    // step takes back a whole run of edits (typing into a text block).
    void extend();
    void Do() override;
    void Undo() override;
    void Redo() override;

    // The objects the step holds (after collectChanges: those that changed).
    size_t objectCount() const { return m_entries.size(); }

private:
    struct Entry {
        std::shared_ptr<CPaintObj> object;
        std::unique_ptr<CPaintObj> before;
        std::unique_ptr<CPaintObj> after;
    };
    // Gives each object the chosen state, selects them in their order and redraws once.
    void restore(bool toBefore);

    std::vector<Entry> m_entries;
    bool m_collected = false;
};
