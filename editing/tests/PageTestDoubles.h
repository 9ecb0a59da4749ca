#pragma once
#include "CAction.h"
#include "CPaintObj.h"
#include "CUndoManager.h"
#include "FOLDocument.h"

#include <memory>
#include <vector>

// The process-wide undo manager for the length of one test, as the application makes it
// at start-up.
struct UndoManagerScope {
    UndoManagerScope() { gUndoManager = new CUndoManager; }
    ~UndoManagerScope()
    {
        delete gUndoManager;
        gUndoManager = nullptr;
    }
    UndoManagerScope(const UndoManagerScope&) = delete;
    UndoManagerScope& operator=(const UndoManagerScope&) = delete;
};

// A page edit recorded the way the canvas records one: the object joins the page on Do
// and Redo and leaves it on Undo.
class AddObjectAction : public CAction {
public:
    AddObjectAction(FOLDocument& page, std::shared_ptr<CPaintObj> object)
        : CAction(&page, 33009, true)
        , m_page(page)
        , m_object(std::move(object))
    {
    }
    void Do() override
    {
        CAction::Do();
        m_page.Add(m_object, false);
    }
    void Undo() override
    {
        CAction::Undo();
        m_page.Remove(m_object.get());
    }
    void Redo() override
    {
        CAction::Redo();
        m_page.Add(m_object, false);
    }

    // Adds object to page as one undoable step; the page's view, if any, keeps it as its
    // pending action, as the canvas does.
    static void record(FOLDocument& page, std::shared_ptr<CPaintObj> object)
    {
        auto* action = new AddObjectAction(page, std::move(object));
        if (page.drawView())
            page.drawView()->setLastAction(action);
        action->Do();
    }

private:
    FOLDocument& m_page;
    std::shared_ptr<CPaintObj> m_object;
};

// The page's canvas view as far as the page talks to it; remembers what it was told.
struct RecordingView : FOLDocumentView {
    void Remove(CPaintObj* object) override { removed.push_back(object); }
    void Deselect(CPaintObj* object) override { deselected.push_back(object); }
    FOLRect getBgRect() const override { return FOLMakeRect(-50, -25, 100, 50); }
    void setPageSize(const FOLSize& size) override { pageSize = size; }
    void setLastAction(CAction* action) override
    {
        lastAction = action;
        ++lastActionSets;
    }
    std::vector<CPaintObj*> removed;
    std::vector<CPaintObj*> deselected;
    FOLSize pageSize;
    CAction* lastAction = nullptr;
    int lastActionSets = 0;
};
