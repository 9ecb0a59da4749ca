#include "FOLExportLog.h"

#include <QDebug>
#include <QFile>

#include <cstring>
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

// --- Export.log ------------------------------------------------------------------------------------

FOLExportLog::FOLExportLog(std::filesystem::path applicationFolder, const std::atomic<bool>& exportOn)
    : m_applicationFolder(std::move(applicationFolder)),
      m_on(exportOn)
{
}

std::filesystem::path FOLExportLog::exportLogPath() const
{
    return m_applicationFolder / "Export.log";
}

void FOLExportLog::removeExportLog() const
{
    std::lock_guard lock(logLock());
    std::error_code ec;
    std::filesystem::remove(exportLogPath(), ec);
}

bool FOLExportLog::notifyExportLog(const QString& text, bool found) const
{
    if (m_on)
        write2LogFile((found ? text : QStringLiteral("MISSING ") + text) + QLatin1Char('\n'),
                      QStringLiteral("Export"));
    return found;
}

bool FOLExportLog::write2LogFile(const QString& text, const QString& name) const
{
    const std::filesystem::path file = m_applicationFolder / (name + QStringLiteral(".log")).toStdString();
    return FOLAppendToLog(file, text.toUtf8());
}

bool FOLExportLog::write2LogFile(const QString& text) const
{
    QString line = text;
    if (!line.endsWith(QLatin1Char('\n')))
        line += QLatin1Char('\n');
    return write2LogFile(line, QStringLiteral("Export"));
}

bool FOLExportLog::notifyPageLog(const std::filesystem::path& file, const QString& text, const char* mode)
{
    write2PageFile(text, file, mode);
    return true;
}

bool FOLExportLog::write2PageFile(const QString& text, const std::filesystem::path& file, const char* mode)
{
    QByteArray record = text.toUtf8();
    record += '\r';
    const bool fresh = mode && std::strcmp(mode, "w") == 0;
    return FOLAppendToLog(file, record, fresh);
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
