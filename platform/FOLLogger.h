#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>

// The one writer of the album designer's logs: every record is appended under one
// process-wide lock, the file opened and closed around it, so records of the export
// worker, the page check and the dialogs never mix. False when the file could not be
// opened or written (the caller's log goes on without the record).
bool FOLAppendToLog(const std::filesystem::path& file, const QByteArray& bytes, bool truncate = false);
// Removes a log under the same lock, so no record lands in a file on its way out.
void FOLRemoveLog(const std::filesystem::path& file);

// The order root: the folder "Order" of the application folder, made when it is missing.
// Empty when there is no such folder and none can be made (no application folder, a file
// of that name, a read-only application folder).
std::filesystem::path getDefaultOrderPath(const std::filesystem::path& applicationFolder);

// The order dialog's log, "Order.log" in the order root.
std::filesystem::path FOLOrderLogPath(const std::filesystem::path& applicationFolder);

// The append-only text log of the export and order dialog ("Order.log"): each record is
// a line feed followed by the message (and the information text right after it), no
// time stamp, no line end. Records are appended at the file's end as it is then, so
// several loggers on one file interleave. The file never grows past its size limit: when
// a record takes it over, the oldest records go and about half the limit of the newest
// stays (the last few orders).
class FOLLogger {
public:
    static constexpr std::uintmax_t kDefaultSizeLimit = 2u * 1024u * 1024u;

    // Creates an empty file when there is none. A file that cannot be made or opened
    // leaves the logger without a file; its messages are then dropped. A file already over
    // the limit is cut down at once.
    explicit FOLLogger(std::filesystem::path file, std::uintmax_t sizeLimit = kDefaultSizeLimit);

    bool hasFile() const { return m_ok; }
    const std::filesystem::path& path() const { return m_file; }
    std::uintmax_t sizeLimit() const { return m_sizeLimit; }

    void setLogMessage(const QString& message);
    void setLogMessage(const QString& message, const QString& infoLogMessage);

private:
    std::filesystem::path m_file;
    std::uintmax_t m_sizeLimit;
    bool m_ok = false;
};
