#pragma once
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGTERM (a logout, a shutdown, the program updater) delivered to the event loop: the
// handler only writes a byte into a pipe, and `onSignal` runs on the main thread. The
// previous handling comes back when the object goes.
class FOLTerminateSignal : public QObject {
    Q_OBJECT
public:
    explicit FOLTerminateSignal(std::function<void()> onSignal);
    ~FOLTerminateSignal() override;
    // False when the pipe or the handler could not be set up.
    bool installed() const { return m_installed; }

private:
    std::function<void()> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_ownsPipe = false;
    bool m_installed = false;
};
