#pragma once
#include "FOLLogger.h"

#include <QString>

#include <atomic>
#include <filesystem>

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
