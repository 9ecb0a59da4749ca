/*
 * Builds a plain-text profile of the machine, appends the program's own values and stores the text
 * as a file, alone or inside a zipped crash report. FOLGenerateCrashReport drives the other steps:
 * it gathers the files in a work folder, lets zip write a partial archive beside that folder and
 * renames it at the end. Failures to write, copy or zip are described in `error`. Child processes
 * are waited for without a time limit, so the calling thread stands still until they end.
 */
#include "FOLSystemReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <system_error>

#include <sys/utsname.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty text, in which the parsers below find no value, so
// callers need no error path of their own.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The first value of a "key : value" line of a /proc file.
QString procValue(const QString& text, const QString& key)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // The first colon splits the line, so a value may hold further colons. For the key
        // "MemTotal" the line "MemTotal:   16384 kB" has its colon at 8 and gives "16384 kB".
        // Trimming the left part drops the tabs /proc puts before a colon.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QString osReleaseName(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("PRETTY_NAME="))) {
            // The prefix is 12 characters long. PRETTY_NAME="My Linux" leaves 10 characters with
            // the quotes, and mid(1, 8) below takes the 8 between them. The size check keeps a
            // lone quote from counting as both the opening and the closing one.
            QString value = line.mid(12).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

} // namespace

QString FOLRunCommand(const QString& tool, const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.setWorkingDirectory(QDir::homePath());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    const bool started = process.waitForStarted(-1);
    if (started)
        process.waitForFinished(-1);
    // An exit code means something only after a normal exit, so both are asked. A tool that did
    // not start gives false.
    if (ok)
        *ok = started && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAll());
}

QString FOLSystemProfile()
{
    QString text;
    QTextStream out(&text);
    out << "Software:\n\n";
    struct utsname name {};
    if (::uname(&name) == 0) {
        out << "    Kernel Name\t:\t" << name.sysname << '\n';
        out << "    Kernel Release\t:\t" << name.release << '\n';
        out << "    Kernel Version\t:\t" << name.version << '\n';
        out << "    Machine\t\t:\t" << name.machine << '\n';
        out << "    Computer Name\t:\t" << name.nodename << '\n';
    }
    const QString system = osReleaseName(readText(QStringLiteral("/etc/os-release")));
    if (!system.isEmpty())
        out << "    System Version\t:\t" << system << '\n';
    out << "\nHardware:\n\n";
    const QString cpu = readText(QStringLiteral("/proc/cpuinfo"));
    const QString model = procValue(cpu, QStringLiteral("model name"));
    if (!model.isEmpty())
        out << "    Processor Name\t:\t" << model << '\n';
    // On x86 the file has one such line per logical processor: four cores with two threads each
    // count as 8. An unreadable file gives 0.
    out << "    Number Of Processors\t:\t" << cpu.count(QLatin1String("processor\t:")) << '\n';
    const QString memory = procValue(readText(QStringLiteral("/proc/meminfo")), QStringLiteral("MemTotal"));
    if (!memory.isEmpty())
        out << "    Memory\t\t:\t" << memory << '\n';
    return text;
}

QString FOLSystemReportText(const QString& profile, const FOLSystemReportInfo& info)
{
    // Cut in a copy, as `info` is const. Without the cut, the zeros and whatever follows them in
    // the name would end up in the report.
    std::u16string lab = info.labName;
    if (const auto zero = lab.find(u'\0'); zero != std::u16string::npos)
        lab.resize(zero);
    return profile + QStringLiteral("\n\nApplication Name\t:\t") + info.applicationName +
           QStringLiteral("\n\nApplication Version\t:\t") + info.applicationVersion +
           QStringLiteral("\n\nLabName\t\t\t:\t") + QString::fromStdU16String(lab) +
           QStringLiteral("\n\nLanguage Used\t\t:\t") + info.language;
}

bool FOLGenerateSystemReport(const std::filesystem::path& folder, const FOLSystemReportInfo& info, QString& error)
{
    const QString path = QString::fromStdString((folder / "SystemReport.sys").string());
    QFile file(path);
    const QByteArray bytes = FOLSystemReportText(FOLSystemProfile(), info).toUtf8();
    // QFile buffers what it writes: flush() brings a full disk to light here, while the error can
    // still be returned, and not first when the file closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        error = QStringLiteral("The system report %1 could not be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

std::filesystem::path FOLGenerateCrashReport(const std::filesystem::path& applicationFolder,
                                             const FOLSystemReportInfo& info, QString& error,
                                             const QString& zipTool)
{
    const std::filesystem::path reportFolder = applicationFolder / "Crash Report";
    // Stamped to the second. The work folder, the archive and the partial archive share this name.
    const QString name = QStringLiteral("CrashReport_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyy_HHmmss"));
    const std::filesystem::path work = reportFolder / name.toStdString();
    const std::filesystem::path archive = reportFolder / (name + QStringLiteral(".zip")).toStdString();
    const std::filesystem::path partial = reportFolder / (name + QStringLiteral(".zip.part")).toStdString();
    std::error_code ec;
    std::filesystem::create_directories(work, ec);
    if (ec) {
        error = QStringLiteral("The folder %1 could not be made: %2")
                    .arg(QString::fromStdString(work.string()), QString::fromStdString(ec.message()));
        return {};
    }
    // Uses an error code of its own, so a failed removal neither touches `ec` nor hides the first
    // error. After a successful rename the partial file is gone and only the work folder is left
    // to remove.
    auto cleanUp = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
        std::filesystem::remove(partial, ignored);
    };
    if (!FOLGenerateSystemReport(work, info, error)) {
        cleanUp();
        return {};
    }
    const std::filesystem::path orderLog = applicationFolder / "Order" / "Order.log";
    if (std::filesystem::exists(orderLog)) {
        std::filesystem::copy_file(orderLog, work / "Order.log", ec);
        if (ec) {
            error = QStringLiteral("The ordering log %1 could not be copied: %2")
                        .arg(QString::fromStdString(orderLog.string()), QString::fromStdString(ec.message()));
            cleanUp();
            return {};
        }
    }
    // zip adds to an archive that exists: it always starts from a fresh name.
    std::filesystem::remove(partial, ec);
    QProcess zip;
    // zip runs in the report folder and gets the work folder's bare name, so the entries begin
    // with that name and not with the whole path. The partial archive is passed with its path,
    // which zip resolves from this working directory: the application folder has to be absolute.
    zip.setWorkingDirectory(QString::fromStdString(reportFolder.string()));
    zip.setProcessChannelMode(QProcess::MergedChannels);
    zip.start(zipTool, {QStringLiteral("-r"), QStringLiteral("-q"), QString::fromStdString(partial.string()), name});
    const bool started = zip.waitForStarted(-1);
    if (started)
        zip.waitForFinished(-1);
    if (!started || zip.exitStatus() != QProcess::NormalExit || zip.exitCode() != 0) {
        const QString output = QString::fromUtf8(zip.readAll()).trimmed();
        // zip's output goes in with the last arg(), so a "%1" inside it is not taken for a
        // placeholder.
        error = started ? QStringLiteral("zip could not make the crash report (status %1): %2")
                              .arg(zip.exitCode())
                              .arg(output)
                        : QStringLiteral("zip could not be started: %1").arg(zip.errorString());
        cleanUp();
        return {};
    }
    // On Linux a rename silently replaces an existing file, so a second report made within the
    // same second is refused here first.
    if (std::filesystem::exists(archive)) {
        error = QStringLiteral("The crash report %1 exists already.").arg(QString::fromStdString(archive.string()));
        cleanUp();
        return {};
    }
    std::filesystem::rename(partial, archive, ec);
    if (ec) {
        error = QStringLiteral("The crash report %1 could not be written: %2")
                    .arg(QString::fromStdString(archive.string()), QString::fromStdString(ec.message()));
        cleanUp();
        return {};
    }
    cleanUp();
    return archive;
}
