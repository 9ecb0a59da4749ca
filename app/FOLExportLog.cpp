/*
 * Turns export results into UTF-8 records and hands them to FOLAppendToLog. Lines for the export
 * log go through the two-argument write2LogFile, which adds no line end itself, so its callers
 * must; page records use static methods that consult neither the folder nor the export flag.
 */
#include "FOLExportLog.h"

#include <cstring>
#include <utility>

// Holds exportOn by reference: the flag must outlive this object, and a change to it counts from
// the next record.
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
    FOLRemoveLog(exportLogPath());
}

bool FOLExportLog::notifyExportLog(const QString& text, bool found) const
{
    // The write's result is dropped, so a failed write never changes the answer.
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
    // Empty text becomes a blank line.
    if (!line.endsWith(QLatin1Char('\n')))
        line += QLatin1Char('\n');
    return write2LogFile(line, QStringLiteral("Export"));
}

bool FOLExportLog::notifyPageLog(const std::filesystem::path& file, const QString& text, const char* mode)
{
    write2PageFile(text, file, mode);
    // True even when the write failed.
    return true;
}

bool FOLExportLog::write2PageFile(const QString& text, const std::filesystem::path& file, const char* mode)
{
    QByteArray record = text.toUtf8();
    record += '\r';
    // Exactly "w" starts anew; null, "a" or "wb" appends.
    const bool fresh = mode && std::strcmp(mode, "w") == 0;
    return FOLAppendToLog(file, record, fresh);
}
