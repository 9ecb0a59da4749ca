#pragma once
// The whole-program tests' wait for a condition, the program's events running meanwhile.
#include "support/TestEventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace AppTestSupport {

// Runs the events until done answers true or the time is up; answers done.
inline bool waitUntil(const std::function<bool()>& done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    QCoreApplication::processEvents();
    return done();
}

} // namespace AppTestSupport
