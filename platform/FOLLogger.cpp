/*
 * Appends records to text logs and keeps a FOLLogger's file under its size limit. The entry points
 * that write, trim or remove a log take the one mutex and then call helpers ending in Locked,
 * which take no lock themselves, because std::mutex cannot be locked twice by one thread.
 * FOLAppendToLog never trims; a FOLLogger trims on construction and after each record it appends.
 */
#include "FOLLogger.h"

#include "FOLXmlFile.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>

namespace {

std::mutex& logLock()
{
    // Built on first use, which C++ makes thread-safe, so a logger made during static
    // initialisation also finds it ready.
    static std::mutex lock;
    return lock;
}

bool appendLocked(const std::filesystem::path& file, const QByteArray& bytes, bool truncate)
{
    QFile out(QString::fromStdString(file.string()));
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (truncate ? QIODevice::Truncate : QIODevice::Append);
    if (!out.open(mode))
        return false;
    // A short write counts as failure. The flush stands first so that it runs even then, and its
    // result shows errors that buffering had hidden.
    const bool written = out.write(bytes) == bytes.size();
    return out.flush() && written;
}

// Keeps the newest records of a log over its limit: about half the limit, beginning at a
// record's line feed, so no record is left cut at its start.
bool trimLocked(const std::filesystem::path& file, std::uintmax_t limit)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size <= limit)
        return true;
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // With a limit of 2097152 bytes the last 1048576 are read. The size is above the limit here,
    // so the seek position is positive.
    const qint64 keep = qint64(limit / 2);
    if (!in.seek(in.size() - keep))
        return false;
    QByteArray tail = in.readAll();
    in.close();
    const qsizetype start = tail.indexOf('\n');
    // A tail without a line feed, as after one record longer than half the limit, leaves the log
    // empty.
    tail = start < 0 ? QByteArray() : tail.mid(start);
    std::string error;
    if (FOLWriteFileSafely(file, tail.toStdString(), &error))
        return true;
    qWarning().noquote() << "The log" << QString::fromStdString(file.string()) << "cannot be cut down:"
                         << QString::fromStdString(error);
    return false;
}

} // namespace

bool FOLAppendToLog(const std::filesystem::path& file, const QByteArray& bytes, bool truncate)
{
    std::lock_guard lock(logLock());
    return appendLocked(file, bytes, truncate);
}

void FOLRemoveLog(const std::filesystem::path& file)
{
    std::lock_guard lock(logLock());
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// --- Order.log -------------------------------------------------------------------------------------

std::filesystem::path getDefaultOrderPath(const std::filesystem::path& applicationFolder)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(applicationFolder, ec))
        return {};
    const std::filesystem::path folder = applicationFolder / "Order";
    // The error is ignored because the check below decides: a folder that already exists is just
    // as good.
    std::filesystem::create_directory(folder, ec);
    if (std::filesystem::is_directory(folder, ec))
        return folder;
    qWarning().noquote() << "The order folder" << QString::fromStdString(folder.string()) << "cannot be made.";
    return {};
}

std::filesystem::path FOLOrderLogPath(const std::filesystem::path& applicationFolder)
{
    const std::filesystem::path folder = getDefaultOrderPath(applicationFolder);
    return folder.empty() ? std::filesystem::path() : folder / "Order.log";
}

FOLLogger::FOLLogger(std::filesystem::path file, std::uintmax_t sizeLimit)
    : m_file(std::move(file)), m_sizeLimit(std::max<std::uintmax_t>(sizeLimit, 2))
{
    std::lock_guard lock(logLock());
    // Appending no bytes creates a missing file and leaves an existing one unchanged.
    m_ok = appendLocked(m_file, QByteArray(), false);
    if (!m_ok)
        qWarning().noquote() << "The log" << QString::fromStdString(m_file.string()) << "cannot be written.";
    else
        trimLocked(m_file, m_sizeLimit);
}

void FOLLogger::setLogMessage(const QString& message)
{
    setLogMessage(message, QString());
}

void FOLLogger::setLogMessage(const QString& message, const QString& infoLogMessage)
{
    // Set only in the constructor, so it is read without the lock, and a logger that failed there
    // never tries again.
    if (!m_ok)
        return;
    std::lock_guard lock(logLock());
    if (appendLocked(m_file, (QLatin1Char('\n') + message + infoLogMessage).toUtf8(), false))
        trimLocked(m_file, m_sizeLimit);
}
