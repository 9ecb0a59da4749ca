#pragma once
#include <QCoreApplication>
#include <QDeadlineTimer>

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

// Runs the event loop until done() holds or the time is up; answers done().
template <typename Condition>
bool runUntil(Condition done, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace FOLTestEventLoop
