#include "FOLLogger.h"

#include <QDebug>
#include <QFile>

#include <mutex>
#include <system_error>
#include <utility>

namespace {

std::mutex& logLock()
{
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
    const bool written = out.write(bytes) == bytes.size();
    return out.flush() && written;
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

FOLLogger::FOLLogger(std::filesystem::path file)
    : m_file(std::move(file))
{
    m_ok = FOLAppendToLog(m_file, QByteArray());
    if (!m_ok)
        qWarning().noquote() << "The log" << QString::fromStdString(m_file.string()) << "cannot be written.";
}

void FOLLogger::setLogMessage(const QString& message)
{
    setLogMessage(message, QString());
}

void FOLLogger::setLogMessage(const QString& message, const QString& infoLogMessage)
{
    if (m_ok)
        FOLAppendToLog(m_file, (QLatin1Char('\n') + message + infoLogMessage).toUtf8());
}
