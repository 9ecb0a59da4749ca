/*
 * Carries a release from the download folder into the application folder as one undoable step.
 * After the refusal check, install lets installEntries walk the description; makeFolder and
 * replace do the actual changes and append them to m_changes, with a replaced item moved to the
 * backup folder. A failure makes rollBack go through that list backwards; success makes
 * discardBackups drop it. The length of m_changes also numbers the backups and unpack folders, so
 * a replacement that is not recorded would let two backups share a name.
 */
#include "CUpdateInstaller.h"

#include "CUpdatePaths.h"
#include "CZipPackage.h"

#include <algorithm>

namespace fs = std::filesystem;

CUpdateInstaller::CUpdateInstaller(fs::path appFolder, fs::path tempFolder)
    : m_appFolder(std::move(appFolder)), m_tempFolder(std::move(tempFolder)),
      m_downloadFolder(CDownloadFolder(m_tempFolder)), m_backupFolder(CBackupFolder(m_tempFolder))
{
}

bool CUpdateInstaller::install(const CReleaseDescription& d, std::string& error)
{
    m_changes.clear();
    m_installed.clear();
    if (!d.refusal.empty()) {
        error = d.refusal;
        return false;
    }
    // Backup numbers start at 0 again with each installation, so leftovers must go first: a filled
    // folder of the same number would make the rename in replace fail.
    CClearFolder(m_tempFolder, m_backupFolder);
    if (!installEntries(d, error)) {
        rollBack();
        return false;
    }
    discardBackups();
    return true;
}

bool CUpdateInstaller::installEntries(const CReleaseDescription& d, std::string& error)
{
    if (!d.hasInstallRoot)
        return true;  // a description without a file list installs nothing
    std::optional<fs::path> root = d.rootName == "<ApplicationDir>" ? std::optional(m_appFolder)
                                                                     : CConfinedPath(m_appFolder, d.rootName);
    if (!root) {
        error = "the install folder \"" + d.rootName + "\" lies outside the application folder";
        return false;
    }
    if (!makeFolder(*root, error))
        return false;
    if (d.hasSubRoot) {
        // Confined to the application folder, not to the root: with the root "bin", a sub root
        // "..\Fonts" is accepted as Fonts beside it.
        root = CConfinedPath(m_appFolder, (*root / d.subRoot).string());
        if (!root) {
            error = "the install folder \"" + d.subRoot + "\" lies outside the application folder";
            return false;
        }
        if (!makeFolder(*root, error))
            return false;
    }
    for (const CInstallEntry& entry : d.entries) {
        if (entry.kind == CInstallEntry::Kind::File) {
            const fs::path source = m_downloadFolder / entry.name;
            std::error_code ec;
            if (!fs::is_regular_file(source, ec))
                continue;  // not part of this download
            // A package goes to the application folder itself, whatever root the description
            // names. The test is case-sensitive, so "a.ZIP" is copied as an ordinary file.
            const bool package = source.extension() == ".zip";
            if (!(package ? installPackage(source, error) : replace(source, *root / entry.name, error)))
                return false;
            continue;
        }
        const fs::path folder = *root / entry.name;
        if (!makeFolder(folder, error))
            return false;
        if (entry.name2.empty())
            continue;
        const fs::path inner = folder / entry.name2;
        if (!makeFolder(inner, error))
            return false;
        for (const std::string& name : entry.files) {
            const fs::path source = m_downloadFolder / name;
            std::error_code ec;
            if (fs::is_regular_file(source, ec) && !replace(source, inner / name, error))
                return false;
        }
    }
    return true;
}

bool CUpdateInstaller::makeFolder(const fs::path& folder, std::string& error)
{
    if (!CIsInside(m_appFolder, folder)) {
        error = folder.string() + " lies outside the application folder";
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    // Record each folder made, outermost first, so that a rollback removes them.
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path())
        missing.push_back(p);
    if (!fs::create_directories(folder, ec) || ec) {
        error = "cannot create " + folder.string();
        return false;
    }
    // For a/b/c with only a present, the list holds c and b, and b is recorded before c. The
    // rollback then removes c first.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        m_changes.push_back({*it, {}, true});
    return true;
}

bool CUpdateInstaller::replace(const fs::path& source, const fs::path& destination, std::string& error)
{
    // The parent is tested because the destination itself may be a link, which is moved aside and
    // not followed. A path that is its own parent is a file system root.
    if (!CIsInside(m_appFolder, destination.parent_path()) || destination.parent_path() == destination) {
        error = destination.string() + " lies outside the application folder";
        return false;
    }
    std::error_code ec;
    Change change{destination, {}, false};
    const auto previous = fs::symlink_status(destination, ec);
    fs::perms keep = fs::perms::unknown;
    if (fs::exists(previous)) {
        if (fs::is_regular_file(previous))
            keep = previous.permissions();
        fs::create_directories(m_backupFolder, ec);
        change.backup = m_backupFolder / std::to_string(m_changes.size());
        // A rename cannot cross file systems, so replacing needs the temporary folder on the same
        // one as the application folder. A folder is moved whole: files that only the old one held
        // are not merged into the new one.
        fs::rename(destination, change.backup, ec);
        if (ec) {
            error = "cannot move aside " + destination.string();
            return false;
        }
    }
    // Recorded after the move and before the copy, so that a copy that breaks off is removed and
    // the backup put back.
    m_changes.push_back(change);
    if (fs::is_directory(source, ec))
        fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    else
        fs::copy_file(source, destination, ec);
    if (ec) {
        error = "cannot copy " + source.filename().string() + " to " + destination.string() + ": " + ec.message();
        return false;
    }
    // A replaced program stays executable.
    if (keep != fs::perms::unknown)
        fs::permissions(destination, keep, ec);
    m_installed.push_back(destination);
    return true;
}

bool CUpdateInstaller::installPackage(const fs::path& package, std::string& error)
{
    // Unpacked into a folder of the installer's own naming (the package's name could be
    // "..zip" or name another folder); a package whose only top-level item is a folder
    // named like the package unpacks into it directly.
    const fs::path staging = CUnpackFolder(m_tempFolder) / std::to_string(m_changes.size());
    std::error_code ec;
    // A package without items records no change, so the next one gets the same number and finds
    // this folder in use.
    if (fs::exists(staging, ec) && !CClearFolder(m_tempFolder, staging)) {
        error = "cannot clear " + staging.string();
        return false;
    }
    fs::create_directories(staging.parent_path(), ec);
    std::string why;
    const bool unpacked = CUnpackZip(package, staging, m_unpackTimeoutMs, why);
    fs::remove(package, ec);
    if (!unpacked) {
        error = package.filename().string() + ": " + why;
        return false;
    }
    fs::path folder = staging;
    std::vector<fs::path> items;
    for (const auto& e : fs::directory_iterator(staging, ec))
        items.push_back(e.path());
    if (items.size() == 1 && items[0].filename() == package.stem() && fs::is_directory(items[0], ec)) {
        folder = items[0];
        items.clear();
        for (const auto& e : fs::directory_iterator(folder, ec))
            items.push_back(e.path());
    }
    std::sort(items.begin(), items.end());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (onPackageProgress)
            onPackageProgress(-1);
        if (!replace(items[i], m_appFolder / items[i].filename(), error))
            return false;
        // Four items report 25, 50, 75 and 100, with -1 before each.
        if (onPackageProgress)
            onPackageProgress(double(i + 1) / double(items.size()) * 100.0);
    }
    return true;
}

void CUpdateInstaller::rollBack()
{
    std::error_code ec;
    // Backwards, so files leave a new folder before the folder itself, and an item replaced twice
    // ends as its first version: the later backup is put back, then removed to make room for the
    // earlier one. Errors are passed over so that the remaining changes are still undone.
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
        fs::remove_all(it->destination, ec);
        if (!it->backup.empty())
            fs::rename(it->backup, it->destination, ec);
    }
    m_changes.clear();
    m_installed.clear();
    CClearFolder(m_tempFolder, m_backupFolder);
}

void CUpdateInstaller::discardBackups()
{
    CClearFolder(m_tempFolder, m_backupFolder);
    // m_installed is kept for the caller, unlike after a rollback.
    m_changes.clear();
}
