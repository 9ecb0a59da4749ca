#include "FOLMailHandOff.h"

#include "FOLMailRules.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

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

// The mail program starts through the desktop; it may take a while to come up the first
// time, but a hand-off that never ends is reported rather than waited for forever.
constexpr int kHandOffTimeoutMs = 120000;

} // namespace

FOLMailHandOff::FOLMailHandOff(QString program) : m_program(std::move(program)) {}

QString FOLMailHandOff::programPath() const
{
    if (m_program.contains(QLatin1Char('/'))) {
        const QFileInfo info(m_program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(m_program);
}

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

FOLMailHandOffResult FOLMailHandOff::send(const FOLMailMessage& message) const
{
    const QString program = programPath();
    if (program.isEmpty())
        return {false, QStringLiteral("%1 is not installed.").arg(m_program)};
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setProgram(program);
    process.setArguments(arguments(message));
    process.start();
    if (!process.waitForStarted())
        return {false, QStringLiteral("%1 could not be started: %2").arg(program, process.errorString())};
    process.closeWriteChannel();
    if (!process.waitForFinished(kHandOffTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {false, QStringLiteral("%1 did not finish.").arg(program)};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {false, QStringLiteral("%1 crashed.").arg(program)};
    if (process.exitCode() != 0) {
        QString why = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (why.isEmpty())
            why = QStringLiteral("exit status %1").arg(process.exitCode());
        return {false, QStringLiteral("%1: %2").arg(QFileInfo(program).fileName(), why)};
    }
    return {true, {}};
}

FOLMailOutcome FOLSendPageMails(const FOLMailHandOff& handOff, const FOLMailMessage& fields, const QStringList& files,
                                const std::function<bool()>& confirmSplit, int limitMB)
{
    FOLMailOutcome outcome;
    std::vector<FOLMailFile> sized;
    for (const QString& path : files) {
        const std::optional<std::vector<FOLMailFile>> one = FOLMailFilesOf({path});
        if (!one) {
            outcome.kind = FOLMailOutcome::Kind::Unreadable;
            outcome.file = path;
            return outcome;
        }
        sized.push_back(one->front());
    }
    if (const int big = FOLOversizedMailFile(sized, limitMB); big >= 0) {
        outcome.kind = FOLMailOutcome::Kind::Oversized;
        outcome.file = sized[size_t(big)].path;
        return outcome;
    }
    const std::vector<QStringList> mails = FOLSplitFiles(sized, limitMB);
    outcome.mailCount = int(mails.size());
    if (FOLMailNeedsSplit(sized, limitMB) && !(confirmSplit && confirmSplit())) {
        outcome.kind = FOLMailOutcome::Kind::Declined;
        return outcome;
    }
    for (size_t n = 0; n < mails.size(); ++n) {
        FOLMailMessage mail = fields;
        mail.subject = FOLMailSubject(fields.subject, int(n) + 1, int(mails.size()));
        mail.attachments = mails[n];
        const FOLMailHandOffResult sent = handOff.send(mail);
        if (!sent.ok) {
            outcome.kind = FOLMailOutcome::Kind::HandOffFailed;
            outcome.error = sent.error;
            return outcome;
        }
        ++outcome.mailsSent;
    }
    return outcome;
}
