#pragma once
#include "CAction.h"
#include "CPaintObj.h"
#include "CUndoManager.h"
#include "FOLDocument.h"
#include "support/FakeDocumentView.h"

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

// The undo target of an action made without a canvas: the page itself.
struct PageOnlyView : CMActionView {
    explicit PageOnlyView(FOLDocument& page) : page(page) {}
    void* getActionTarget() const override { return &page; }
    CMAction* lastAction() const override { return nullptr; }
    void setLastAction(CMAction*) override {}
    void makeKeyWindow() override {}
    FOLDocument& page;
};

// A page edit recorded the way the canvas records one: the object joins the page on Do
// and Redo and leaves it on Undo.
class AddObjectAction : private PageOnlyView, public CMAction {
public:
    AddObjectAction(FOLDocument& page, std::shared_ptr<CPaintObj> object)
        : PageOnlyView(page)
        , CMAction(static_cast<PageOnlyView*>(this), 33009)
        , m_object(std::move(object))
    {
    }
    void Do() override
    {
        CMAction::Do();
        page.Add(m_object, false);
    }
    void Undo() override
    {
        CMAction::Undo();
        page.Remove(m_object.get());
    }
    void Redo() override
    {
        CMAction::Redo();
        page.Add(m_object, false);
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
    std::shared_ptr<CPaintObj> m_object;
};

// The page's canvas view as far as the page talks to it; remembers what it was told.
struct RecordingView : FakeDocumentView {
    void setLastAction(CMAction* action) override
    {
        lastAction = action;
        ++lastActionSets;
    }
    CAction* lastAction = nullptr;
    int lastActionSets = 0;
};
