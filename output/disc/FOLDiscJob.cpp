/*
 * Runs one disc command as a child process while the caller's event loop goes on. Output arrives
 * in chunks; readLines cuts it into lines, keeps the text and passes on percentages, and finish
 * then hands the collected text to the caller once. The signal handlers capture this, so the
 * destructor has to cut them off before the object goes.
 */
#include "FOLDiscJob.h"

#include "FOLDiscOutput.h"

#include <QProcess>
#include <QTimer>

FOLDiscJob::FOLDiscJob(const FOLDiscTool& tool, QStringList arguments)
    : m_program(tool.programPath()), m_arguments(std::move(arguments))
{
    // The reason is stored here already; start then hands it over as the output of a run that
    // never began.
    if (m_program.isEmpty())
        m_output = QStringLiteral("%1 is not installed.").arg(tool.program());
}

FOLDiscJob::~FOLDiscJob()
{
    // Disconnected first, as the wait after kill would otherwise emit finished and call back into
    // an object being destroyed.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect();
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool FOLDiscJob::isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }

void FOLDiscJob::start(Progress progress, Finished finished)
{
    m_progress = std::move(progress);
    m_finished = std::move(finished);
    if (m_program.isEmpty()) {
        finish(-1, true);
        return;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(m_process.get(), &QProcess::started, [this] { m_started = true; });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, [this] { readLines(false); });
    QObject::connect(m_process.get(), &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
        readLines(true);
        finish(code, status != QProcess::NormalExit);
    });
    // A tool that fails to start emits no finished signal, so that case ends here; a crash arrives
    // through finished.
    QObject::connect(m_process.get(), &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_output += m_process->errorString();
            finish(-1, true);
        }
    });
    m_process->start(m_program, m_arguments);
    if (m_process->state() != QProcess::NotRunning)
        m_process->closeWriteChannel();
}

void FOLDiscJob::cancel(int killAfterMs)
{
    if (!isRunning())
        return;
    m_cancelled = true;
    m_process->terminate();
    QProcess* process = m_process.get();
    // The process is the timer's context, so the timer is dropped with it and the captured pointer
    // stays valid.
    QTimer::singleShot(killAfterMs, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
}

void FOLDiscJob::readLines(bool all)
{
    m_pending += m_process->readAllStandardOutput();
    // The tool ends its progress lines with a line feed, or a carriage return on a terminal.
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i] != '\n' && m_pending[i] != '\r')
            continue;
        // Decoded by whole lines, so a multibyte character split between two reads stays intact.
        const QString line = QString::fromLocal8Bit(m_pending.mid(start, i - start));
        m_output += line + QLatin1Char('\n');
        if (const std::optional<double> percent = FOLParseDiscProgress(line); percent && m_progress)
            m_progress(*percent);
        start = i + 1;
    }
    m_pending.remove(0, start);
    if (all && !m_pending.isEmpty()) {
        m_output += QString::fromLocal8Bit(m_pending);
        m_pending.clear();
    }
}

void FOLDiscJob::finish(int exitCode, bool crashed)
{
    if (m_done)
        return;
    m_done = true;
    FOLDiscRun run;
    run.started = m_started;
    // A crash becomes -1, so ok() is false whatever code came with it.
    run.exitCode = crashed ? -1 : exitCode;
    run.output = m_output;
    if (m_finished)
        m_finished(run, m_cancelled);
}
