/*
 * Checks how CMAction objects work with a view that remembers one pending action. Doing a new
 * action first completes the pending one, undo and redo ask for the key window, and clearing the
 * target makes the view forget its action. Each test runs against a fresh global undo manager,
 * with the address of an int as the target.
 */
#include "CMAction.h"
#include "CUndoManager.h"

#include <gtest/gtest.h>

namespace {

class TestView : public CMActionView {
public:
    void* getActionTarget() const override { return target; }
    CMAction* lastAction() const override { return pending; }
    void setLastAction(CMAction* action) override { pending = action; }
    void makeKeyWindow() override { ++keyRequests; }
    void* target = nullptr;
    CMAction* pending = nullptr;
    int keyRequests = 0;
};

class CMActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gUndoManager = new CUndoManager;
        view.target = &target;
        gUndoManager->RegisterTarget(&target, 20, nullptr);
    }
    void TearDown() override
    {
        delete gUndoManager;
        gUndoManager = nullptr;
    }
    long undoSize() const { return gUndoManager->GetStackSize(&target, CUndoManager::UNDO); }
    int target = 0;
    TestView view;
};

TEST_F(CMActionTest, DoCompletesThePendingActionFirst)
{
    auto* first = new CMAction(&view, 7);
    EXPECT_EQ(first->GetTarget(), &target);
    view.setLastAction(first); // made, not yet done
    auto* second = new CMAction(&view, 8);
    second->Do();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(first->IsFinished());
    // Completing first pushed it before second, hence two entries from a single explicit Do().
    EXPECT_EQ(undoSize(), 2);
    // Its own pending self is not done twice.
    view.setLastAction(second);
    auto* third = new CMAction(&view, 9);
    view.setLastAction(third);
    third->Do();
    EXPECT_EQ(undoSize(), 3);
}

TEST_F(CMActionTest, UndoAndRedoBringTheWindowForwardAndDroppedActionsAreForgotten)
{
    auto* action = new CMAction(&view, 7);
    view.setLastAction(action);
    action->Do();
    gUndoManager->Undo(&target, 1);
    EXPECT_TRUE(action->IsUndone());
    gUndoManager->Redo(&target, 1);
    EXPECT_FALSE(action->IsUndone());
    // One request comes from the undo and one from the redo; Do() adds none.
    EXPECT_EQ(view.keyRequests, 2);
    gUndoManager->ClearTarget(&target);
    EXPECT_EQ(view.lastAction(), nullptr);
}

} // namespace
