#pragma once
// The X server's own pointer for the desktop tests: drags made with xdotool, while the
// program goes on answering the X server.
#include "../../../panels/controls/tests/support/XDesktop.h"

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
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

// A press at `from` with the keys of `chord` held (none when empty), the pointer moved in
// steps to `to` and released there.
inline bool chordDrag(const QString& chord, QPoint from, QPoint to)
{
    QStringList steps = moveTo(from) + QStringList{"sleep", "0.1"};
    if (!chord.isEmpty())
        steps += QStringList{"keydown", chord, "sleep", "0.1"};
    steps += QStringList{"mousedown", "1"};
    for (int i = 1; i <= 8 && from != to; ++i)
        steps += moveTo(from + (to - from) * i / 8) + QStringList{"sleep", "0.05"};
    steps += QStringList{"sleep", "0.1", "mouseup", "1"};
    if (!chord.isEmpty())
        steps += QStringList{"sleep", "0.1", "keyup", chord};
    return pointer(steps);
}

// Where the X server shows a window's inside, its frame left out.
inline QRect insideRectOf(quint64 window)
{
    const QString info = run("xwininfo", {"-id", QString::number(window)});
    const auto value = [&](const char* key) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(key) + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
}

inline QPoint insideOf(quint64 window) { return insideRectOf(window).topLeft(); }
inline QSize sizeOf(quint64 window) { return insideRectOf(window).size(); }

// A window's frame on the screen, title bar and borders included, as the window manager
// states their widths.
inline QRect frameOf(quint64 window)
{
    const QString extents = run("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"});
    QList<int> e;
    for (const QString& n : extents.mid(extents.indexOf('=') + 1).split(',', Qt::SkipEmptyParts))
        e << n.trimmed().toInt();
    if (e.size() != 4)
        return {};
    return insideRectOf(window).adjusted(-e[0], -e[2], e[1], e[3]);
}

} // namespace XDesktop
