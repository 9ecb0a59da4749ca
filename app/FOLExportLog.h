#pragma once
#include <QByteArray>
#include <QString>

#include <atomic>
#include <filesystem>

// The one writer of the album designer's logs: every record is appended under one
// process-wide lock, the file opened and closed around it, so records of the export
// worker, the page check and the dialogs never mix. False when the file could not be
// opened or written (the caller's log goes on without the record).
bool FOLAppendToLog(const std::filesystem::path& file, const QByteArray& bytes, bool truncate = false);

// "Export.log" in the application folder: per page whether it was exported and which
// files were missing (UTF-8, one line each), and the page information files of a
// slideshow, one record per carriage return.
class FOLExportLog {
public:
    // Records are only written while exportOn (the controller's m_blExportOn) is set.
    FOLExportLog(std::filesystem::path applicationFolder, const std::atomic<bool>& exportOn);

    bool isOn() const { return m_on; }

    std::filesystem::path exportLogPath() const;
    // A new export starts with an empty log.
    void removeExportLog() const;

    // While the export runs: "text\n" (found) or "MISSING text\n". Answers found.
    bool notifyExportLog(const QString& text, bool found) const;
    // Appends the text to "<application folder>/<name>.log".
    bool write2LogFile(const QString& text, const QString& name) const;
    // The project verification's result lines: into "Export.log", whether or not an
    // export runs.
    bool write2LogFile(const QString& text) const;

    // One page information record: the text, then a carriage return; mode "w" starts the
    // file anew, "a" appends.
    static bool notifyPageLog(const std::filesystem::path& file, const QString& text, const char* mode);
    static bool write2PageFile(const QString& text, const std::filesystem::path& file, const char* mode);

private:
    std::filesystem::path m_applicationFolder;
    const std::atomic<bool>& m_on;
};

// The order root: the folder "Order" of the application folder, made when it is missing.
// Empty when there is no such folder and none can be made (no application folder, a file
// of that name, a read-only application folder).
std::filesystem::path getDefaultOrderPath(const std::filesystem::path& applicationFolder);

// The order dialog's log, "Order.log" in the order root.
std::filesystem::path FOLOrderLogPath(const std::filesystem::path& applicationFolder);

// The append-only text log of the export and order dialog ("Order.log"): each record is
// a line feed followed by the message (and the information text right after it), no
// time stamp, no line end. Records are appended at the file's end as it is then, so
// several loggers on one file interleave.
class FOLLogger {
public:
    // Creates an empty file when there is none. A file that cannot be made or opened
    // leaves the logger without a file; its messages are then dropped.
    explicit FOLLogger(std::filesystem::path file);

    bool hasFile() const { return m_ok; }
    const std::filesystem::path& path() const { return m_file; }

    void setLogMessage(const QString& message);
    void setLogMessage(const QString& message, const QString& infoLogMessage);

private:
    std::filesystem::path m_file;
    bool m_ok = false;
};
