#pragma once
#include <functional>
#include <memory>

class QObject;

// How an export worker reaches the main thread: calls on the dialogs are queued to it in
// order, and a question (an alert) is queued while the worker waits for its answer. The
// main thread never waits for a worker; when the owner goes away it abandons the bridge,
// which wakes every waiting worker with the fallback answer and drops later calls.
class FOLMainThreadBridge {
public:
    // Calls run in the thread of the receiver (the controller, on the main thread).
    explicit FOLMainThreadBridge(QObject* receiver);
    ~FOLMainThreadBridge();
    FOLMainThreadBridge(const FOLMainThreadBridge&) = delete;
    FOLMainThreadBridge& operator=(const FOLMainThreadBridge&) = delete;

    // Queues the call; on the receiver's thread itself it runs at once.
    void post(std::function<void()> call);
    // Runs the question on the receiver's thread and waits for its answer; fallback when
    // the bridge is or gets abandoned.
    int ask(std::function<int()> question, int fallback);
    // Wakes every waiting worker with its fallback; later calls are dropped.
    void abandon();
    bool abandoned() const;

private:
    struct State;
    QObject* m_receiver;
    std::shared_ptr<State> m_state;
};
