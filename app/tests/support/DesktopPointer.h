#pragma once
// The X server's own pointer for the desktop tests: moves, presses and drags made with
// xdotool, while the program goes on answering the X server.
#include "../../../panels/controls/tests/support/XDesktop.h"

#include <QPoint>
#include <QProcess>
#include <QStringList>

namespace XDesktop {

// Runs xdotool with the steps given while the program goes on answering the X server (a drag
// or a context menu runs a loop of its own until it ends); false when it failed or hung.
inline bool pointer(const QStringList& steps)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), steps);
    if (!xdotool.waitForStarted(5000))
        return false;
    const bool done = waitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kPatience);
    if (!done)
        xdotool.kill();
    xdotool.waitForFinished(1000);
    settle();
    return done && xdotool.exitCode() == 0;
}

inline QStringList moveTo(QPoint p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }

// A press at `from`, a pointer moved in steps as a hand moves it, a release at `to`.
inline bool drag(QPoint from, QPoint to)
{
    QStringList steps = moveTo(from) + QStringList{"sleep", "0.1", "mousedown", "1"};
    for (int i = 1; i <= 8; ++i)
        steps += moveTo(from + (to - from) * i / 8) + QStringList{"sleep", "0.08"};
    steps += moveTo(to + QPoint(1, 1)) + QStringList{"sleep", "0.2"} + moveTo(to) + QStringList{"sleep", "0.2", "mouseup", "1"};
    return pointer(steps);
}

} // namespace XDesktop
