#pragma once
#include <cstdint>
#include <string>

// One undoable change. Its creator owns it until Do() hands it to the undo manager; from
// then on the stacks of its target own it and destroy it when they drop it. Actions are
// therefore always made with new. Subclasses extend Do, Undo and Redo and call the base
// versions first.
class CAction {
public:
    CAction(void* target, unsigned int commandId, bool notify);
    virtual ~CAction();
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;

    // Hands the action to gUndoManager for its target when notify is set; then done.
    virtual void Do();
    virtual void Undo();
    virtual void Redo();
    virtual void Finish();
    virtual bool IsUndone() const;

    const std::string& GetName() const { return name; }
    void* GetTarget() const { return target; }
    uint32_t GetCommandId() const { return commandId; }
    bool IsFinished() const { return finished; }
    bool IsDone() const { return done; }
    // The hand-over of Do() without marking the action done.
    void NotifyUndoManager();

protected:
    // The stacks finish an action before a newer one is pushed and before it is undone.
    friend class CActionManager;

    std::string name;
    void* target;
    bool notify;
    bool finished = false;
    bool undone = false;
    uint32_t commandId;
    bool done = false;
};
