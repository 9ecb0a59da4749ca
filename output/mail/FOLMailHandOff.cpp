/*
 * Hands mails to a command-line mail tool without blocking, and drives a run of several mails one
 * after another. FOLSendPageMails checks the files, splits them into mails and asks for consent
 * before anything is started. The mails then live in a shared MailRun, and handOverNext passes one
 * to FOLMailHandOff::start and calls itself again from the answer. Each start answers at most
 * once, from whichever comes first: a failed start, the tool's end or the grace timer. A context
 * that has gone gets no calls, and its run stops there.
 */
#include "FOLMailHandOff.h"

#include "FOLMailRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// Splits at commas, trims each piece and drops empty ones: "ann, , bob" gives ann and bob. Without
// the second check the blank piece would become an empty argument.
QStringList addressesOf(const QString& field)
{
    QStringList out;
    for (const QString& piece : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString address = piece.trimmed();
        if (!address.isEmpty())
            out << address;
    }
    return out;
}

} // namespace

FOLMailHandOff::FOLMailHandOff(QString program) : m_program(std::move(program)) {}

QString FOLMailHandOff::programPath() const
{
    // A name with a slash is taken as a path and must be an executable file; any other name is
    // searched for in PATH. Both ways give an empty string when nothing is found, which start
    // relies on.
    if (m_program.contains(QLatin1Char('/'))) {
        const QFileInfo info(m_program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(m_program);
}

// Every value is a list element of its own, so spaces, quotes and commas in a subject or path need
// no escaping. Each copy recipient and attachment repeats its option, and the main recipients come
// last, without one.
QStringList FOLMailHandOff::arguments(const FOLMailMessage& message)
{
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& cc : addressesOf(message.cc))
        args << QStringLiteral("--cc") << cc;
    for (const QString& bcc : addressesOf(message.bcc))
        args << QStringLiteral("--bcc") << bcc;
    args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString& file : message.attachments)
        args << QStringLiteral("--attach") << file;
    args << addressesOf(message.to);
    return args;
}

void FOLMailHandOff::start(const FOLMailMessage& message, QObject* context,
                           std::function<void(const FOLMailHandOffResult&)> done) const
{
    // The answer comes from the event loop in every case, never from inside start.
    QPointer<QObject> receiver(context);
    // The lambda is copied into several handlers, and all copies share this flag. If the grace
    // timer has already answered with success, a later exit with an error is dropped.
    auto answered = std::make_shared<bool>(false);
    auto answer = [receiver, answered, done](const FOLMailHandOffResult& result) {
        if (*answered)
            return;
        *answered = true;
        // The flag is set before this test, so a receiver that has gone uses up the answer without
        // a call.
        if (receiver && done)
            done(result);
    };
    const QString program = programPath();
    if (program.isEmpty()) {
        // The name is copied into the lambda because this object may be gone when the event loop
        // gets there.
        QTimer::singleShot(0, QCoreApplication::instance(), [answer, name = m_program] {
            answer({false, QStringLiteral("%1 is not installed.").arg(name), {}});
        });
        return;
    }
    // The process outlives a hand-off that succeeds while the mail program still runs: it
    // is the application's until it ends, and then deletes itself.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessEnvironment(m_environment);
    process->setProgram(program);
    process->setArguments(arguments(message));
    // With the null device as input the tool reads an end of file at once and cannot wait for
    // something to be typed.
    process->setStandardInputFile(QProcess::nullDevice());
    // The tool's own lines, both streams in the order written, for the report's details.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A crash is reported through this signal as well, but it is followed by finished, which
    // answers for it. After a failed start finished never comes, so this is the one case that must
    // be answered and cleaned up here.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer, program](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        answer({false, QStringLiteral("%1 could not be started: %2").arg(program, process->errorString()), {}});
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer, program](int code, QProcess::ExitStatus status) {
                         // Both streams are merged, so this one read returns everything the tool
                         // wrote.
                         const QString output = QString::fromLocal8Bit(process->readAll()).trimmed();
                         const QString name = QFileInfo(program).fileName();
                         if (status != QProcess::NormalExit)
                             answer({false, QStringLiteral("%1 crashed.").arg(name), output});
                         else if (code != 0)
                             answer({false, QStringLiteral("%1 ended with exit status %2.").arg(name).arg(code), output});
                         else
                             answer({true, {}, {}});
                         process->deleteLater();
                     });
    // A child of the process, so it is deleted together with it and cannot fire for a process that
    // is gone.
    auto* grace = new QTimer(process);
    grace->setSingleShot(true);
    QObject::connect(grace, &QTimer::timeout, process, [process, answer] {
        // A process that is still being started does not count as handed over; its answer comes
        // from one of the other two handlers.
        if (process->state() == QProcess::Running)
            answer({true, {}, {}});
    });
    process->start();
    grace->start(m_graceMs);
}

namespace {

// The mails of one run, handed over one after another.
struct MailRun {
    // A copy, since the run goes on after the caller's own object may have gone.
    FOLMailHandOff handOff;
    FOLMailMessage fields;
    std::vector<QStringList> mails;
    FOLMailOutcome outcome;
    QPointer<QObject> context;
    std::function<void(const FOLMailOutcome&)> done;
    std::function<void(int, int)> starting;
};

void handOverNext(const std::shared_ptr<MailRun>& run)
{
    // The number of mails sent is also the index of the next one. With three mails and one sent,
    // mails[1] goes out as mail 2 of 3. An empty list of mails ends here at once with the outcome
    // Sent.
    const size_t n = size_t(run->outcome.mailsSent);
    if (n >= run->mails.size()) {
        if (run->context && run->done)
            run->done(run->outcome);
        return;
    }
    // A fresh copy each time, so the number is put before the plain subject and does not pile up
    // as in "2_1_Photos".
    FOLMailMessage mail = run->fields;
    mail.subject = FOLMailSubject(run->fields.subject, int(n) + 1, int(run->mails.size()));
    mail.attachments = run->mails[n];
    if (run->context && run->starting)
        run->starting(int(n) + 1, int(run->mails.size()));
    // The lambda holds the shared pointer, and this alone keeps the run alive between two mails.
    run->handOff.start(mail, run->context, [run](const FOLMailHandOffResult& sent) {
        if (!sent.ok) {
            run->outcome.kind = FOLMailOutcome::Kind::HandOffFailed;
            run->outcome.error = sent.error;
            run->outcome.output = sent.output;
            if (run->done)
                run->done(run->outcome);
            return;
        }
        // Counted only after success, so after a failure the count still says how many mails were
        // handed over.
        ++run->outcome.mailsSent;
        handOverNext(run);
    });
}

} // namespace

void FOLSendPageMails(const FOLMailHandOff& handOff, const FOLMailMessage& fields, const QStringList& files,
                      const std::function<bool()>& confirmSplit, QObject* context,
                      std::function<void(const FOLMailOutcome&)> done, int limitMB,
                      std::function<void(int, int)> starting)
{
    FOLMailOutcome outcome;
    // Captures by reference, so it may only be called before this function returns; later answers
    // go through the run instead.
    auto finish = [&] {
        if (done)
            done(outcome);
    };
    std::vector<FOLMailFile> sized;
    for (const QString& path : files) {
        // Asked file by file, because the result for a whole list would not say which file is
        // missing.
        const std::optional<std::vector<FOLMailFile>> one = FOLMailFilesOf({path});
        if (!one) {
            outcome.kind = FOLMailOutcome::Kind::Unreadable;
            outcome.file = path;
            return finish();
        }
        sized.push_back(one->front());
    }
    if (const int big = FOLOversizedMailFile(sized, limitMB); big >= 0) {
        outcome.kind = FOLMailOutcome::Kind::Oversized;
        outcome.file = sized[size_t(big)].path;
        return finish();
    }
    // The callback done is copied and not moved, as finish may still need it when the user
    // declines.
    auto run = std::make_shared<MailRun>(MailRun{handOff, fields, FOLSplitFiles(sized, limitMB), {}, context, done, std::move(starting)});
    run->outcome.mailCount = int(run->mails.size());
    // The question is asked only when a split is needed, and having no confirmSplit counts as a
    // no. The run's outcome is copied back below so that the caller also learns how many mails it
    // would have taken.
    if (FOLMailNeedsSplit(sized, limitMB) && !(confirmSplit && confirmSplit())) {
        run->outcome.kind = FOLMailOutcome::Kind::Declined;
        outcome = run->outcome;
        return finish();
    }
    handOverNext(run);
}
