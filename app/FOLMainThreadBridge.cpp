/*
 * Lets worker threads run calls and questions on the receiver's thread. Both go through its event
 * loop, and ask then blocks on a condition variable until the answer or abandonment arrives.
 * Queued calls share ownership of the state, so they can still check the abandoned flag after the
 * bridge is gone.
 */
#include "FOLMainThreadBridge.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <optional>

struct FOLMainThreadBridge::State {
    std::mutex lock;
    std::condition_variable answered;
    bool abandoned = false;
};

FOLMainThreadBridge::FOLMainThreadBridge(QObject* receiver)
    : m_receiver(receiver),
      m_state(std::make_shared<State>())
{
}

FOLMainThreadBridge::~FOLMainThreadBridge()
{
    abandon();
}

void FOLMainThreadBridge::post(std::function<void()> call)
{
    if (abandoned())
        return;
    if (QThread::currentThread() == m_receiver->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(
        m_receiver,
        [state = m_state, call = std::move(call)] {
            {
                std::lock_guard lock(state->lock);
                if (state->abandoned)
                    return;
            }
            // Runs with the lock released, because the call may use the bridge itself and
            // std::mutex is not recursive.
            call();
        },
        Qt::QueuedConnection);
}

int FOLMainThreadBridge::ask(std::function<int()> question, int fallback)
{
    if (abandoned())
        return fallback;
    // Waiting here for a queued question would block the very thread that has to run it.
    if (QThread::currentThread() == m_receiver->thread())
        return question();
    struct Answer {
        std::optional<int> value;
    };
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        m_receiver,
        [state = m_state, answer, question = std::move(question)] {
            {
                std::lock_guard lock(state->lock);
                if (state->abandoned)
                    return;
            }
            const int value = question();
            // The value is set under the lock the waiter holds while testing it, so the wake-up
            // cannot be missed.
            std::lock_guard lock(state->lock);
            answer->value = value;
            state->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_state->lock);
    m_state->answered.wait(lock, [&] { return answer->value.has_value() || m_state->abandoned; });
    return answer->value.value_or(fallback);
}

void FOLMainThreadBridge::abandon()
{
    std::lock_guard lock(m_state->lock);
    m_state->abandoned = true;
    m_state->answered.notify_all();
}

bool FOLMainThreadBridge::abandoned() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->abandoned;
}
