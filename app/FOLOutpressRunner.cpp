/*
 * Runs the renderer as a child process and turns its end into a result that can be tested and
 * printed. Each started run puts its pid into a process-wide list and takes it out after the wait;
 * endAll kills what the list holds under the same lock. With the stop flag raised before endAll, a
 * renderer just starting is caught either by the list or by the flag check made at registration.
 */
#include "FOLOutpressRunner.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace {

std::mutex g_runningLock;
std::vector<qint64> g_running;  // pids of the renderers started and not yet ended

void endProcess(qint64 pid)
{
    // kill() with 0 or a negative pid would signal whole process groups.
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

QString lastLineOf(const QByteArray& output)
{
    // Searches from the end, so "warning\nbad file\n\n" gives "bad file".
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

} // namespace

QString FOLOutpressResult::failureText() const
{
    if (succeeded())
        return {};
    QString text;
    if (!started)
        text = QStringLiteral("Outpress could not be started");
    else if (!normalExit)
        text = QStringLiteral("Outpress was ended before it finished");
    else
        text = QStringLiteral("Outpress ended with status %1").arg(exitCode);
    if (!lastErrorLine.isEmpty())
        text += QStringLiteral(": ") + lastErrorLine;
    return text;
}

FOLOutpressRunner::FOLOutpressRunner(std::filesystem::path program)
    : m_program(std::move(program))
{
}

std::filesystem::path FOLOutpressRunner::programIn(const std::filesystem::path& applicationFolder)
{
    return applicationFolder / "Outpress";
}

FOLOutpressResult FOLOutpressRunner::run(const QString& pageFile, const QString& outputFile, const QString& mode,
                                         const std::atomic<bool>* stop) const
{
    FOLOutpressResult result;
    if (stop && stop->load()) {
        result.lastErrorLine = QStringLiteral("the export was stopped");
        return result;
    }
    QProcess process;
    process.setProgram(QString::fromStdString(m_program.string()));
    process.setArguments({pageFile, outputFile, mode});
    // Standard output is discarded, while standard error stays piped to be read after the end.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        result.lastErrorLine = process.errorString() + QStringLiteral(" (") +
                               QString::fromStdString(m_program.string()) + QStringLiteral(")");
        return result;
    }
    result.started = true;
    // Taken while the process runs, as processId() is 0 once it has ended.
    const qint64 pid = process.processId();
    {
        std::lock_guard lock(g_runningLock);
        g_running.push_back(pid);
        // endAll may have run between the start and this registration.
        if (stop && stop->load())
            endProcess(pid);
    }
    // Waits without the lock, otherwise endAll and other runs would block until this renderer
    // ended.
    process.waitForFinished(-1);
    {
        std::lock_guard lock(g_runningLock);
        g_running.erase(std::find(g_running.begin(), g_running.end(), pid));
    }
    result.normalExit = process.exitStatus() == QProcess::NormalExit;
    // An exit code means something only after a normal exit; a killed renderer reports -1.
    result.exitCode = result.normalExit ? process.exitCode() : -1;
    result.lastErrorLine = lastLineOf(process.readAllStandardError());
    return result;
}

void FOLOutpressRunner::endAll()
{
    std::lock_guard lock(g_runningLock);
    for (qint64 pid : g_running)
        endProcess(pid);
}

int FOLOutpressRunner::runningCount()
{
    std::lock_guard lock(g_runningLock);
    return static_cast<int>(g_running.size());
}
