#pragma once
#include <QDeadlineTimer>
#include <QTest>

// Runs the event loop until done() holds or the time is up, and answers done(): checked
// with the test framework's own assertions, a wait that runs out fails the test (a failed
// Qt test macro would only leave the test body).
template <typename Condition>
bool waitUntil(Condition done, int milliseconds = 20000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(10);
    return done();
}
