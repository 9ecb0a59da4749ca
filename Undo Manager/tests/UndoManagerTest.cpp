/*
 * Tests the global undo manager through its public calls: recording, undo, redo, capacity, the
 * clean index, removal and the conditions that abort the program. CountingAction and recordNote
 * write what happens to them into one global journal, and the tests compare it, the stack sizes
 * and the clean index with what they expect. The fixture makes a new manager and an empty journal
 * before each test; afterwards it deletes the manager and checks that no action is left alive. The
 * fixture object itself is the usual target and must be registered before anything is recorded for
 * it.
 */
#include "CAction.h"
#include "CActionManager.h"
#include "CUndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the actions and the notify function saw, shared by the tests of this file.
struct Journal {
    int live = 0;                        // actions constructed and not yet destroyed
    std::vector<std::string> calls;      // "Finish a", "Undo a", "Redo a", "~a"
    std::vector<UMNotificationData> notes;
    std::vector<void*> notedTargets;
};
Journal journal;

// Each override calls the base class first and then writes the call down, so the journal shows the
// order in which the manager drove its actions.
class CountingAction : public CAction {
public:
    CountingAction(void* target, const std::string& actionName, bool notify = true)
        : CAction(target, 33021, notify)
    {
        name = actionName;
        ++journal.live;
    }
    ~CountingAction() override
    {
        --journal.live;
        journal.calls.push_back("~" + name);
    }
    void Undo() override
    {
        CAction::Undo();
        journal.calls.push_back("Undo " + name);
    }
    void Redo() override
    {
        CAction::Redo();
        journal.calls.push_back("Redo " + name);
    }
    void Finish() override
    {
        CAction::Finish();
        journal.calls.push_back("Finish " + name);
    }
    bool isFinished() const { return finished; }
    bool isDone() const { return done; }
};

// Stores a copy of the data, so that a test can examine it after the notifying call has returned.
void recordNote(void* target, UMNotificationData& data)
{
    journal.notes.push_back(data);
    journal.notedTargets.push_back(target);
}

class UndoManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal is global, so without this reset the entries of the preceding test would
        // still be in it.
        journal = Journal{};
        gUndoManager = new CUndoManager;
    }
    void TearDown() override
    {
        // The registry owns every action handed to it: none outlives it.
        delete gUndoManager;
        gUndoManager = nullptr;
        // The count means something only after the delete, which destroys whatever is still on the
        // stacks.
        EXPECT_EQ(journal.live, 0);
    }

    // Records a new action named name for the target through its own Do().
    CountingAction* record(const std::string& actionName, void* target = nullptr)
    {
        // A null target stands for the fixture itself. The caller does not own the returned
        // pointer: it dangles once the manager drops, clears or trims the action.
        auto* action = new CountingAction(target ? target : this, actionName);
        action->Do();
        return action;
    }
    long undoSize(const void* target = nullptr) const
    {
        return gUndoManager->GetStackSize(target ? target : this, CUndoManager::UNDO);
    }
    long redoSize(const void* target = nullptr) const
    {
        return gUndoManager->GetStackSize(target ? target : this, CUndoManager::REDO);
    }
    // The undo depth at which the target counts as saved, or -1 when that state can no longer be
    // reached. FindActionManager() gives null for a removed target, so the target must be
    // registered here.
    long cleanIndex() const { return gUndoManager->FindActionManager(this)->GetCleanIndex(); }
    // The undo stack's names from the oldest to the top.
    std::vector<std::string> undoNames() const
    {
        std::vector<std::string> names;
        // Position 0 is the top, so counting down lists the oldest first: with a, b and c
        // recorded, positions 2, 1 and 0 give a, b, c.
        for (long pos = undoSize() - 1; pos >= 0; --pos)
            names.push_back(gUndoManager->GetActionName(this, CUndoManager::UNDO, pos));
        return names;
    }
};

TEST_F(UndoManagerTest, RecordUndoRedoAndTheirNotifications)
{
    gUndoManager->RegisterTarget(this, 3, recordNote);
    // One operation and the state expected after it: both stack sizes, the clean index, and the
    // kind, count and dirty flag of its notification. In the table, kind 0 goes with recording, 1
    // with undo and 2 with redo.
    struct Step {
        const char* what;
        std::function<void()> run;
        long undo, redo, clean;
        unsigned kind;
        long n;
        bool dirty;
    };
    // The inner lambda copies n, because it runs long after the outer call and its parameter are
    // gone.
    auto undo = [this](long n) { return [this, n] { gUndoManager->Undo(this, n); }; };
    auto redo = [this](long n) { return [this, n] { gUndoManager->Redo(this, n); }; };
    // The steps build on one another, so their order matters. The capacity is 3: recording d on
    // top of a, b and c drops a, and the way back to depth 0, the clean state, goes with it.
    // Undoing the remaining three empties the stack, yet the effect of a is still there, so the
    // target stays dirty.
    const std::vector<Step> steps = {
        {"record a", [&] { record("a"); }, 1, 0, 0, 0, 1, true},
        {"record b", [&] { record("b"); }, 2, 0, 0, 0, 1, true},
        {"undo one", undo(1), 1, 1, 0, 1, 1, true},
        {"undo back to the saved depth", undo(1), 0, 2, 0, 1, 1, false},
        {"redo both", redo(2), 2, 0, 0, 2, 2, true},
        {"undo none still notifies", undo(0), 2, 0, 0, 1, 0, true},
        {"redo none still notifies", redo(0), 2, 0, 0, 2, 0, true},
        {"record c fills the stack", [&] { record("c"); }, 3, 0, 0, 0, 1, true},
        {"record d drops the oldest", [&] { record("d"); }, 3, 0, -1, 0, 1, true},
        {"undo everything stays dirty", undo(3), 0, 3, -1, 1, 3, true},
        {"null finishes and notifies only", [&] { gUndoManager->SetLastAction(this, nullptr); }, 0, 3, -1, 0, 1, true},
    };
    for (const Step& step : steps) {
        const size_t notes = journal.notes.size();
        step.run();
        SCOPED_TRACE(step.what);
        EXPECT_EQ(undoSize(), step.undo);
        EXPECT_EQ(redoSize(), step.redo);
        EXPECT_EQ(cleanIndex(), step.clean);
        // Stops the test on a mismatch, since back() below needs at least one entry.
        ASSERT_EQ(journal.notes.size(), notes + 1);
        const UMNotificationData& note = journal.notes.back();
        EXPECT_EQ(note.manager, gUndoManager);
        EXPECT_EQ(note.kind, step.kind);
        EXPECT_EQ(note.nActions, step.n);
        EXPECT_EQ(note.dirty, step.dirty);
        EXPECT_EQ(journal.notedTargets.back(), this);
    }
    EXPECT_EQ(journal.live, 3);  // a dropped at capacity; b, c, d on the redo stack
}

TEST_F(UndoManagerTest, FinishComesBeforeANewerActionAndBeforeUndoButNeverOnRedo)
{
    gUndoManager->RegisterTarget(this, 10, recordNote);
    CountingAction* a = record("a");
    EXPECT_TRUE(a->isDone());
    EXPECT_FALSE(a->isFinished());
    record("b");
    EXPECT_TRUE(a->isFinished());  // finished before b was pushed
    // Removes the earlier "Finish a", so that the list holds only what the undo and redo cause.
    journal.calls.clear();
    gUndoManager->Undo(this, 2);
    gUndoManager->Redo(this, 2);
    // Only b is still unfinished, because recording b had already finished a. Undo works from the
    // top down and redo in the opposite order, which restores the original order of a and b.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Finish b", "Undo b", "Undo a", "Redo a", "Redo b"}));
    EXPECT_EQ(undoNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(gUndoManager->GetActionName(this, CUndoManager::UNDO, 0), "b");  // 0 is the top

    // A new action after an undo destroys everything that could be redone.
    gUndoManager->Undo(this, 1);
    journal.calls.clear();
    record("c");
    // No "Finish a" appears, as a was finished before and is not finished a second time.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"~b"}));
    EXPECT_EQ(undoNames(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(redoSize(), 0);

    // An action made without notify stays its creator's.
    {
        // Had Do() handed this action to the manager, the manager would later delete an object
        // that lives on the stack.
        CountingAction local(this, "local", false);
        local.Do();
        EXPECT_TRUE(local.isDone());
    }
    EXPECT_EQ(undoSize(), 2);

    // An undo of nothing on an empty redo stack changes nothing.
    EXPECT_TRUE(gUndoManager->CanRedo(this, 0));
    EXPECT_FALSE(gUndoManager->CanRedo(this, 1));
    // The undo stack holds a and c, so 2 is the largest count that can be undone.
    EXPECT_TRUE(gUndoManager->CanDo(this, CUndoManager::UNDO, 2));
    EXPECT_FALSE(gUndoManager->CanDo(this, CUndoManager::UNDO, 3));
}

TEST_F(UndoManagerTest, ASavedStateIsCleanOnlyWhileItCanBeReached)
{
    gUndoManager->RegisterTarget(this, 10, recordNote);
    record("a");
    record("b");
    // Saving with two actions done moves the clean index to 2 and also finishes b, which was still
    // open.
    gUndoManager->TargetCleaned(this);
    EXPECT_EQ(cleanIndex(), 2);
    EXPECT_TRUE(journal.calls.back() == "Finish b");

    gUndoManager->Undo(this, 1);
    EXPECT_TRUE(journal.notes.back().dirty);
    gUndoManager->Redo(this, 1);
    EXPECT_FALSE(journal.notes.back().dirty);

    // Recording after undoing past the saved state loses that state for good: the same
    // depth reached again is a different page.
    gUndoManager->Undo(this, 2);
    record("c");
    record("d");
    EXPECT_EQ(undoSize(), 2);
    EXPECT_TRUE(journal.notes.back().dirty);
    EXPECT_EQ(cleanIndex(), -1);
}

TEST_F(UndoManagerTest, ClearTargetKeepsTheCleanIndex)
{
    gUndoManager->RegisterTarget(this, 2, recordNote);
    record("a");
    const size_t notes = journal.notes.size();
    gUndoManager->ClearTarget(this);
    EXPECT_EQ(journal.notes.size(), notes);  // nothing notified
    EXPECT_EQ(undoSize(), 0);
    EXPECT_EQ(journal.live, 0);
    // The index stays at 0, so the emptied stack counts as clean: recording b reports dirty, and
    // undoing b reports clean again.
    EXPECT_EQ(cleanIndex(), 0);
    record("b");
    EXPECT_TRUE(journal.notes.back().dirty);
    gUndoManager->Undo(this, 1);
    EXPECT_FALSE(journal.notes.back().dirty);

    // Once the saved state has been dropped at capacity, clearing keeps the target dirty.
    record("c");
    record("d");
    // The capacity is 2, so e pushes c out, and depth 0 can no longer be reached by undoing.
    record("e");
    ASSERT_EQ(cleanIndex(), -1);
    gUndoManager->ClearTarget(this);
    EXPECT_EQ(cleanIndex(), -1);
    record("f");
    gUndoManager->Undo(this, 1);
    EXPECT_TRUE(journal.notes.back().dirty);
}

TEST_F(UndoManagerTest, CapacityOneKeepsOnlyTheNewestAndStaysDirty)
{
    gUndoManager->RegisterTarget(this, 1, recordNote);
    record("a");
    EXPECT_EQ(cleanIndex(), 0);
    journal.calls.clear();
    record("b");
    // As the newest action, a is finished first, and only then destroyed to make room for b.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Finish a", "~a"}));
    EXPECT_EQ(cleanIndex(), -1);
    gUndoManager->Undo(this, 1);
    EXPECT_TRUE(journal.notes.back().dirty);
}

TEST_F(UndoManagerTest, LoweringTheCapacityTrimsBothStacksFromTheirOldestEnds)
{
    // The first four numbers set up a case: how many actions are recorded, after how many of them
    // the target is saved, how many are undone, and the new capacity. The others are the expected
    // stack sizes and clean index.
    struct Case {
        long recorded, cleanAt, undone, capacity;
        long undo, redo, clean;
        const char* oldestKept;  // bottom of the undo stack afterwards
    };
    // In the fourth row, 8 recorded and 2 undone leave a0 to a5 on the undo stack; a capacity of 3
    // keeps a3 to a5, while the two redo actions fit. In the last row the undo stack holds a0 and
    // a1 and the redo stack six actions. Three of those are kept, so redoing reaches depth 5 at
    // most and the saved depth 8 is lost.
    const Case cases[] = {
        {4, 4, 0, 6, 4, 0, 4, "a0"},   // raising changes nothing
        {4, 4, 0, 4, 4, 0, -1, "a0"},  // a clean index at the new capacity is lost
        {4, 0, 2, 3, 2, 2, 0, "a0"},   // both stacks fit
        {8, 0, 2, 3, 3, 2, -1, "a3"},  // undo trimmed: its old depths are gone
        {5, 1, 0, 3, 3, 0, -1, "a2"},  // even a clean index below the capacity
        {8, 8, 6, 3, 2, 3, -1, "a0"},  // redo trimmed: the saved state lay among them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recorded << " recorded, clean at " << c.cleanAt << ", "
                                        << c.undone << " undone, capacity " << c.capacity);
        // Each case needs a new registration, because RemoveTarget() at the end of the loop
        // discards the stacks and the clean index together with the target.
        gUndoManager->RegisterTarget(this, 10, recordNote);
        for (long i = 0; i < c.recorded; ++i) {
            record("a" + std::to_string(i));
            // At this point i + 1 actions are done. A cleanAt of 0 therefore never matches, and
            // the clean index keeps its initial 0.
            if (i + 1 == c.cleanAt)
                gUndoManager->TargetCleaned(this);
        }
        gUndoManager->Undo(this, c.undone);
        gUndoManager->SetStackCapacity(this, c.capacity);
        EXPECT_EQ(gUndoManager->GetStackCapacity(this), c.capacity);
        EXPECT_EQ(undoSize(), c.undo);
        EXPECT_EQ(redoSize(), c.redo);
        EXPECT_EQ(cleanIndex(), c.clean);
        if (c.undo > 0)
            EXPECT_EQ(undoNames().front(), c.oldestKept);
        // Shows that trimmed actions were destroyed and not merely taken off the stacks.
        EXPECT_EQ(journal.live, c.undo + c.redo);
        gUndoManager->RemoveTarget(this);
        EXPECT_EQ(journal.live, 0);
    }
}

TEST_F(UndoManagerTest, TheUndoStackComesBackToItsCapacityAfterRedoingATrimmedHistory)
{
    gUndoManager->RegisterTarget(this, 10, recordNote);
    for (int i = 0; i < 6; ++i)
        record("a" + std::to_string(i));
    gUndoManager->Undo(this, 3);
    // The capacity applies to each stack by itself: three actions on either side fit, so nothing
    // is trimmed here.
    gUndoManager->SetStackCapacity(this, 3);
    gUndoManager->Redo(this, 3);
    EXPECT_EQ(undoSize(), 6);  // redo does not check the capacity
    record("b");
    EXPECT_EQ(undoSize(), 3);
    // Recording on top of six actions removes as many as needed, not just one: a0 to a3 go, and b
    // takes the third place.
    EXPECT_EQ(undoNames(), (std::vector<std::string>{"a4", "a5", "b"}));
    EXPECT_EQ(journal.live, 3);
}

TEST_F(UndoManagerTest, RemoveLastActionHandsTheActionBackUntouched)
{
    gUndoManager->RegisterTarget(this, 10, recordNote);
    record("a");
    record("b");
    gUndoManager->Undo(this, 1);
    const size_t notes = journal.notes.size();
    journal.calls.clear();
    // Ownership of the top undo action passes to the caller, so the manager no longer destroys it.
    // The undone b stays on the redo stack.
    std::unique_ptr<CAction> a = gUndoManager->RemoveLastAction(this);
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(undoSize(), 0);
    EXPECT_EQ(redoSize(), 1);
    EXPECT_EQ(journal.notes.size(), notes);
    EXPECT_TRUE(journal.calls.empty());  // neither undone nor destroyed
    EXPECT_EQ(journal.live, 2);
    a.reset();
    EXPECT_EQ(journal.live, 1);
}

TEST_F(UndoManagerTest, TargetsAreKeptApartAndRegisteringAgainKeepsTheActions)
{
    int other = 0;
    gUndoManager->RegisterTarget(this, 10, recordNote);
    gUndoManager->RegisterTarget(&other, 10, nullptr);
    record("a");
    record("b");
    record("c");
    record("x", &other);
    EXPECT_EQ(undoSize(), 3);
    EXPECT_EQ(undoSize(&other), 1);
    EXPECT_EQ(journal.notedTargets.size(), 3u);  // the other target has no notify function

    // The second registration replaces the capacity and the notify function but keeps the stack,
    // which is then trimmed from a, b, c to b, c.
    gUndoManager->RegisterTarget(this, 2, nullptr);
    EXPECT_EQ(gUndoManager->GetNotifyFn(this), nullptr);
    EXPECT_EQ(gUndoManager->GetStackCapacity(this), 2);
    EXPECT_EQ(undoNames(), (std::vector<std::string>{"b", "c"}));
    gUndoManager->SetNotifyFn(this, recordNote);
    EXPECT_EQ(gUndoManager->GetNotifyFn(this), recordNote);

    gUndoManager->RemoveTarget(&other);
    EXPECT_EQ(gUndoManager->FindActionManager(&other), nullptr);
    // Removing the other target destroyed x, and a went in the trimming, so b and c are left.
    EXPECT_EQ(journal.live, 2);
    EXPECT_NE(gUndoManager->FindActionManager(this), nullptr);
}

// Regular expression for the exact diagnostic text.
std::string literally(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // EXPECT_DEATH takes a regular expression, in which parentheses and the like have a
        // meaning of their own. Escaped, "CanUndo(1)" becomes "CanUndo\(1\)" and matches only
        // itself.
        if (std::string("()[]{}.*+?^$|\\").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

TEST_F(UndoManagerTest, BrokenPreconditionsStopWithTheirDiagnostic)
{
    int stranger = 0;
    gUndoManager->RegisterTarget(this, 2, recordNote);
    struct Case {
        const char* diagnostic;
        std::function<void()> run;
    };
    // The target has capacity 2 and no actions, so a single undo or redo, or a look at position 0,
    // already breaks the rule. The address of stranger is never registered.
    const Case cases[] = {
        {"nActions > 0", [&] { gUndoManager->SetStackCapacity(this, 0); }},
        {"nActions > 0", [&] { gUndoManager->RegisterTarget(&stranger, 0, nullptr); }},
        {"pos < (long)theStack.size()", [&] { gUndoManager->GetActionName(this, CUndoManager::REDO, 0); }},
        {"CanUndo(1)", [&] { gUndoManager->RemoveLastAction(this); }},
        {"CanUndo(nActions)", [&] { gUndoManager->Undo(this, 1); }},
        {"CanRedo(nActions)", [&] { gUndoManager->Redo(this, 1); }},
        {"tablePtr != amTable.end()", [&] { gUndoManager->CanUndo(&stranger, 1); }},
        {"tablePtr != amTable.end()", [&] { gUndoManager->ClearTarget(&stranger); }},
        {"kind == UNDO || kind == REDO",
         [&] { gUndoManager->CanDo(this, static_cast<CUndoManager::StackKind>(2), 1); }},
        {"gUndoManager",
         [&] {
             // The death test runs its statement in a child process, so the parent's manager is
             // still in place for the teardown.
             gUndoManager = nullptr;
             CountingAction(this, "orphan").Do();
         }},
    };
    // The pattern has to match only a part of stderr, so the file name and line printed before it
    // do not matter.
    for (const Case& c : cases)
        EXPECT_DEATH(c.run(), literally(std::string("Assertion failed: (") + c.diagnostic + ")")) << c.diagnostic;
}

} // namespace
