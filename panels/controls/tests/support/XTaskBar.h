#pragma once
// A task bar (tint2's panel) beside the window manager of an XDesktop::Desktop, for the tests
// that check what a user with a task bar gets.
#include "XDesktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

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
    ~TaskBar()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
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

} // namespace XDesktop
