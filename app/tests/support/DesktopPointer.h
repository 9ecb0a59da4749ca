#pragma once
// The X server's own pointer for the desktop tests: drags made with xdotool, while the
// program goes on answering the X server.
#include "../../../panels/controls/tests/support/XDesktop.h"

#include <QPoint>
#include <QProcess>
#include <QStringList>

namespace XDesktop {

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
