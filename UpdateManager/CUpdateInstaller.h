#pragma once
#include "CReleaseDescription.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Copies a downloaded release from the temporary folder's download folder into the
// application folder, as
// its description lays out, unpacking zip packages into the application folder. Nothing
// is written outside the application folder. Everything that is replaced is kept aside
// until the end; when any step fails, the installation is undone as a whole.
class CUpdateInstaller {
public:
    CUpdateInstaller(std::filesystem::path appFolder, std::filesystem::path tempFolder);

    // The longest wait for the unzip program, per package.
    void setUnpackTimeout(int ms) { m_unpackTimeoutMs = ms; }

    // Called while a package's items are copied: the share done in percent, or -1 while
    // an item is being copied (an indeterminate moment).
    std::function<void(double percent)> onPackageProgress;

    // True when every file of the description was installed (files missing from the
    // temporary folder are skipped). On failure everything is rolled back and `error` says why.
    bool install(const CReleaseDescription& d, std::string& error);

    // Which files were installed, for the log and the tests.
    const std::vector<std::filesystem::path>& installed() const { return m_installed; }

private:
    struct Change {
        std::filesystem::path destination;
        std::filesystem::path backup;  // empty: nothing was there before
        bool createdFolder = false;
    };

    bool installEntries(const CReleaseDescription& d, std::string& error);
    bool makeFolder(const std::filesystem::path& folder, std::string& error);
    bool replace(const std::filesystem::path& source, const std::filesystem::path& destination, std::string& error);
    bool installPackage(const std::filesystem::path& package, std::string& error);
    void rollBack();
    void discardBackups();

    std::filesystem::path m_appFolder;
    std::filesystem::path m_tempFolder;
    std::filesystem::path m_downloadFolder;
    std::filesystem::path m_backupFolder;
    int m_unpackTimeoutMs = 120000;
    std::vector<Change> m_changes;
    std::vector<std::filesystem::path> m_installed;
};
