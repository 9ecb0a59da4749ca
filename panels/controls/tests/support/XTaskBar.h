#pragma once
// A task bar (tint2's panel) beside the window manager of an XDesktop::Desktop, for the tests
// that check what a user with a task bar gets.
#include "XDesktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <utility>

namespace XDesktop {

// Started and ended by its process id; ready once it has taken its strip of the screen.
class TaskBar {
public:
    TaskBar()
    {
        m_process.start("tint2", {});
        const QScreen* screen = QGuiApplication::primaryScreen();
        m_ready = m_process.waitForStarted(5000) && screen
            && waitFor([&] { return screen->availableGeometry().height() < screen->geometry().height(); }, kPatience);
    }
    ~TaskBar() { stopProcess(m_process); }
    TaskBar(const TaskBar&) = delete;
    TaskBar& operator=(const TaskBar&) = delete;

    // Empty when a task bar can run here; otherwise why not.
    static QString missing()
    {
        return QStandardPaths::findExecutable("tint2").isEmpty() ? QStringLiteral("tint2 missing: no window manager with a task bar to run under")
                                                                 : QString();
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// The managed windows a task bar gives an entry of their own (as tint2 does: not the docks,
// toolbars, menus, splashes and desktops, nor a window that asks to be left out), with the
// title each entry reads.
inline QList<std::pair<quint64, QString>> taskBarEntries()
{
    QList<std::pair<quint64, QString>> entries;
    for (quint64 id : stacking()) {
        const QString window = QString::number(id);
        const QString type = run("xprop", {"-id", window, "_NET_WM_WINDOW_TYPE"});
        if (type.contains("DOCK") || type.contains("TOOLBAR") || type.contains("DESKTOP") || type.contains("SPLASH")
            || type.contains("MENU") || run("xprop", {"-id", window, "_NET_WM_STATE"}).contains("SKIP_TASKBAR"))
            continue;
        entries.append({id, run("xprop", {"-id", window, "WM_NAME"}).section('=', 1).trimmed().remove('"')});
    }
    return entries;
}

} // namespace XDesktop
