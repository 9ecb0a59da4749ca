#pragma once
#include "FOLDiscTool.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

// One erase or burn by the disc tool while the caller's event loop goes on: the progress is
// read from the tool's lines as they come, and a cancel stops the tool.
class FOLDiscJob {
public:
    using Progress = std::function<void(double percent)>;
    using Finished = std::function<void(const FOLDiscRun& run, bool cancelled)>;

    FOLDiscJob(const FOLDiscTool& tool, QStringList arguments);
    // A tool still running is stopped and waited for.
    ~FOLDiscJob();
    FOLDiscJob(const FOLDiscJob&) = delete;
    FOLDiscJob& operator=(const FOLDiscJob&) = delete;

    // Starts the tool. The callbacks come from the event loop; finished comes once, also
    // when the tool could not be started (then before start returns).
    void start(Progress progress, Finished finished);
    // Asks the tool to stop, and ends it for good when it has not stopped within
    // killAfterMs.
    void cancel(int killAfterMs = 3000);
    bool isRunning() const;

private:
    void readLines(bool all);
    void finish(int exitCode, bool crashed);

    QString m_program;
    QStringList m_arguments;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending;  // a line not yet ended
    QString m_output;
    Progress m_progress;
    Finished m_finished;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_done = false;
};
