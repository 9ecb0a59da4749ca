/*
 * Asks the disc tool about drives and media and has it make images, erase, eject and burn. Each
 * question or action is a process run of its own that blocks until the tool ends, and the answers
 * go through the parsers of FOLDiscOutput. Nothing is remembered between runs, so FOLCheckDevice
 * and FOLCheckSpace combine several runs into one verdict and ask the drive afresh each time.
 */
#include "FOLDiscTool.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The tool carries out its commands in order, so the drive has to be named before anything that
// works on it: {"-toc"} becomes -outdev, the device, -toc.
QStringList onDevice(const QString& device, QStringList commands)
{
    commands.prepend(device);
    commands.prepend(QStringLiteral("-outdev"));
    return commands;
}

bool isFileDevice(const QString& device) { return device.startsWith(QLatin1String("stdio:")); }

} // namespace

// When the tool did not start, the output holds the reason put there by run or FOLDiscJob and is
// returned as it is. Otherwise the last problem line wins, and the exit status stands in when
// there is none.
QString FOLDiscRun::failureText() const
{
    if (!started)
        return output.isEmpty() ? QStringLiteral("The disc tool could not be started.") : output;
    // xorriso names its problems "FAILURE", "SORRY" or "FATAL"; the last one says why.
    QString why;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String(": FAILURE :")) || line.contains(QLatin1String(": SORRY :")) ||
            line.contains(QLatin1String(": FATAL :")))
            why = line.trimmed();
    if (why.isEmpty())
        why = QStringLiteral("exit status %1").arg(exitCode);
    return why;
}

FOLDiscTool::FOLDiscTool(QString program) : m_program(std::move(program)) {}

// A name with a slash is taken as a path and checked here; any other is searched in PATH. An empty
// answer means the tool cannot be run. It is looked up anew on each call, so a tool installed
// meanwhile is found.
QString FOLDiscTool::programPath() const
{
    if (m_program.contains(QLatin1Char('/'))) {
        const QFileInfo info(m_program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(m_program);
}

FOLDiscRun FOLDiscTool::run(const QStringList& arguments) const
{
    FOLDiscRun result;
    const QString program = programPath();
    if (program.isEmpty()) {
        result.output = QStringLiteral("%1 is not installed.").arg(m_program);
        return result;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        result.output = process.errorString();
        // started is still false here, which makes ok() false and lets failureText show the
        // system's message.
        return result;
    }
    // Closing its input lets the tool see the end of input instead of waiting for some.
    process.closeWriteChannel();
    // A burn takes as long as it takes; the tool ends by itself.
    process.waitForFinished(-1);
    result.started = true;
    // exitCode() means nothing after a crash, so -1 is reported and cannot pass for success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

FOLDiscRun FOLDiscTool::makeImage(const QString& isoPath, const QString& folder) const
{
    FOLDiscRun r = run({QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-R"), QStringLiteral("-J"),
                        QStringLiteral("-o"), isoPath, folder});
    // A clean exit without the file counts as a failure too, so ok() also promises that the image
    // exists.
    if (r.ok() && !QFileInfo(isoPath).isFile()) {
        r.exitCode = -1;
        r.output += QStringLiteral("\nNo image was written.");
    }
    return r;
}

std::vector<FOLDiscDevice> FOLDiscTool::devices() const
{
    // Without drives the tool ends with a complaint: that is an empty list.
    return FOLParseDiscDevices(run({QStringLiteral("-devices")}).output);
}

FOLDiscDriveCaps FOLDiscTool::capabilities(const QString& device) const
{
    // A plain file has no drive profiles to list, so the answer is given without running the tool.
    if (isFileDevice(device)) {
        FOLDiscDriveCaps caps;
        caps.canWriteOther = true;
        return caps;
    }
    return FOLParseDiscProfiles(run(onDevice(device, {QStringLiteral("-list_profiles"), QStringLiteral("out")})).output);
}

FOLDiscMedium FOLDiscTool::medium(const QString& device) const
{
    return FOLParseDiscToc(run(onDevice(device, {QStringLiteral("-toc")})).output);
}

std::vector<unsigned> FOLDiscTool::speeds(const QString& device) const
{
    return FOLParseDiscSpeeds(run(onDevice(device, {QStringLiteral("-list_speeds")})).output);
}

std::optional<std::uint64_t> FOLDiscTool::freeBlocks(const QString& device) const
{
    return FOLParseDiscMediaSpace(run(onDevice(device, {QStringLiteral("-tell_media_space")})).output);
}

QStringList FOLDiscTool::blankArguments(const QString& device)
{
    return onDevice(device, {QStringLiteral("-blank"), QStringLiteral("as_needed")});
}

FOLDiscRun FOLDiscTool::blank(const QString& device) const { return run(blankArguments(device)); }

FOLDiscRun FOLDiscTool::eject(const QString& device) const
{
    return run(onDevice(device, {QStringLiteral("-eject"), QStringLiteral("all")}));
}

QStringList FOLDiscTool::burnArguments(const QString& device, const QString& folder, unsigned speedKBps)
{
    QStringList commands;
    // With 0 no speed command is sent and the choice stays with the tool; 1764 is sent as "1764k".
    // It comes before -commit, which starts the writing.
    if (speedKBps > 0)
        commands << QStringLiteral("-speed") << QString::number(speedKBps) + QLatin1Char('k');
    // The folder /tmp/Order1 is mapped to /Order1 on the disc. The path must not end in a slash,
    // as fileName() would then be empty and the target would be the root. The mapping is only
    // planned until -commit writes it.
    commands << QStringLiteral("-map") << folder << QLatin1Char('/') + QFileInfo(folder).fileName()
             << QStringLiteral("-commit");
    return onDevice(device, commands);
}

FOLDiscRun FOLDiscTool::burn(const QString& device, const QString& folder, unsigned speedKBps) const
{
    return run(burnArguments(device, folder, speedKBps));
}

// The first test that applies decides, so their order matters: what the drive can write comes
// before blankness, and a blank DVD in a CD-only writer gives CantWriteDVD, not Ready. A drive
// that writes nothing returns at once with the default CantWrite, and its medium is not asked for.
FOLDeviceCheck FOLCheckDevice(const FOLDiscTool& tool, const QString& device)
{
    using V = FOLDeviceCheck::Verdict;
    FOLDeviceCheck check;
    const FOLDiscDriveCaps caps = tool.capabilities(device);
    if (!caps.canWrite())
        return check;
    check.medium = tool.medium(device);
    const FOLDiscMedium& m = check.medium;
    if (!m.present)
        check.verdict = V::NoMedium;
    else if (m.mediaClass == QLatin1String("DVD") && !caps.canWriteDVD)
        check.verdict = V::CantWriteDVD;
    else if (m.mediaClass == QLatin1String("CD") && !caps.canWriteCD)
        check.verdict = V::CantWriteCD;
    else if (m.blank)
        check.verdict = V::Ready;
    else if (!m.erasable)
        check.verdict = V::NotEmpty;
    else
        check.verdict = V::AskErase;
    if (check.verdict != V::Ready && check.verdict != V::AskErase)
        return check;
    // Speeds are read only for CD and DVD, which have a 1x speed to label them by; for other media
    // both lists stay empty. speeds and speedLabels share their indexes.
    if (m.mediaClass.compare(QLatin1String("CD"), Qt::CaseInsensitive) == 0 ||
        m.mediaClass.compare(QLatin1String("DVD"), Qt::CaseInsensitive) == 0) {
        check.speeds = tool.speeds(device);
        const bool dvd = m.mediaClass.compare(QLatin1String("DVD"), Qt::CaseInsensitive) == 0;
        for (unsigned s : check.speeds)
            check.speedLabels << FOLDiscSpeedLabel(s, dvd);
    }
    return check;
}

FOLSpaceCheck FOLCheckSpace(const FOLDiscTool& tool, const QString& device, const QString& orderFolder)
{
    if (!tool.medium(device).present)
        return FOLSpaceCheck::NoMedium;
    const std::optional<std::uint64_t> free = tool.freeBlocks(device);
    // Unknown free space is answered like a missing medium, so a burn is not declared to fit
    // without a figure.
    if (!free)
        return FOLSpaceCheck::NoMedium;
    return FOLOrderFitsOnMedium(FOLSizeOnDisk(orderFolder), *free) ? FOLSpaceCheck::Fits : FOLSpaceCheck::NoSpace;
}
