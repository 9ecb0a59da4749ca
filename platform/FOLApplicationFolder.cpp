/*
 * Keeps one process-wide application folder behind a mutex, worked out at the first request unless
 * it was set before, and derives the work folder from it; the cache folder is independent of it.
 */
#include "FOLApplicationFolder.h"

#include <QStandardPaths>

#include <mutex>
#include <system_error>
#include <unistd.h>

namespace {
std::mutex g_folderLock;
std::filesystem::path g_folder;

std::filesystem::path executableFolder()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable /proc link the current folder stands in.
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}
} // namespace

std::filesystem::path FOLApplicationFolder()
{
    std::lock_guard lock(g_folderLock);
    // Empty means not yet known, so setting an empty folder brings the executable's own back.
    if (g_folder.empty())
        g_folder = executableFolder();
    return g_folder;
}

void FOLSetApplicationFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(g_folderLock);
    g_folder = folder;
}

std::filesystem::path FOLTempFolder()
{
    auto temp = FOLApplicationFolder() / "Temp";
    std::error_code ec;
    std::filesystem::create_directories(temp, ec);
    return temp;
}

std::filesystem::path FOLUserCacheFolder()
{
    const auto cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    auto folder = std::filesystem::path(cache.toStdString()) / "Folianto";
    std::error_code ec;
    // A failure is not reported; the path is returned regardless.
    std::filesystem::create_directories(folder, ec);
    return folder;
}
