#pragma once
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

// The tests' event loop: the application object that Qt's sockets, timers and queued
// calls need, made once, and a wait that runs it until a condition holds.
namespace FOLTestEventLoop {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// One turn of a test's wait: handles what is pending, then sleeps until an event arrives or
// a few milliseconds pass, for conditions that other threads or programs change without
// posting anything. processEvents with a time limit never sleeps: a test waiting with it
// keeps a processor busy that the workers, programs and servers it waits for need.
inline void turn(int wakeAfterMs = 5)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(wakeAfterMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until done() holds or the time is up; answers done().
template <typename Condition>
bool runUntil(Condition done, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        turn();
    return done();
}

} // namespace FOLTestEventLoop
