/*
 * Sends one order folder to the lab over a shared FTP connection and reports once whether it
 * arrived whole. Starting plans the files from disk, then queues folders, files and a final
 * rename; from there the connection's callbacks drive everything. Each finished file leaves the
 * outstanding set, and the answer to the rename decides the outcome. A resumed order is first
 * looked up under its final name and transferred only if something is missing there.
 */
#include "FOLOrderUpload.h"

#include "ftpcontroller.h"

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

QString FOLUploadingName(const QString& orderFolderName)
{
    // split gives at least one part even for a name without "_", so parts[0] exists.
    QStringList parts = orderFolderName.split('_');
    parts[0] = "Uploading";
    return parts.join('_');
}

FOLOrderUpload::FOLOrderUpload(ftpcontroller& ftp) : m_ftp(ftp)
{
    m_ftp.onUploadBegin = [this](const QString& file) {
        if (onBegin)
            onBegin(file);
    };
    m_ftp.onUploadProgress = [this](const QString& file, int percent, std::uint64_t transferred) {
        if (onProgress)
            onProgress(file, percent, transferred);
    };
    // A failed file stays in m_outstanding and also sets m_failed, so either one keeps the later
    // rename from counting as success.
    m_ftp.onUploadFinished = [this](const QString& remote, const QString& error, std::uint64_t) {
        // The connection's error report follows a failed file.
        if (error.isEmpty())
            m_outstanding.erase(remote);
        else
            m_failed = true;
    };
    m_ftp.onError = [this](const QString& error) {
        m_failed = true;
        if (onError)
            onError(error);
    };
    // The rename is queued last, so its answer comes when the files are settled. It can succeed
    // although a file failed, hence the two further conditions.
    m_ftp.onRenamed = [this](const QString&, const QString&, const QString& error) {
        finish(error.isEmpty() && !m_failed && m_outstanding.empty());
    };
    m_ftp.onDisconnected = [this](std::uint64_t) { finish(false); };
    m_ftp.onFolderChecked = [this](bool complete) {
        // An answer arriving after the upload has ended must not queue a new transfer.
        if (!m_running)
            return;
        if (!complete) {
            queueTransfer();
            return;
        }
        m_ftp.disConnect();
        finish(true);
    };
}

namespace {

std::vector<fs::directory_entry> listing(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename() != ".DS_Store")
            entries.push_back(e);
    // Directory iteration has no defined order; sorting makes the files go up in the same order on
    // every attempt.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    return entries;
}

} // namespace

bool FOLOrderUpload::start(const fs::path& orderFolder, bool resume)
{
    std::error_code ec;
    if (!fs::is_directory(orderFolder, ec))
        return false;
    m_final = QString::fromStdString(orderFolder.filename().string());
    m_temporary = FOLUploadingName(m_final);
    m_outstanding.clear();
    m_folders.clear();
    m_files.clear();
    m_total = 0;
    m_fileCount = 0;
    m_failed = false;
    m_complete = false;
    m_running = true;
    m_resume = resume;
    auto planFile = [&](const fs::path& file, const QString& relative) {
        std::error_code sizeError;
        const std::uint64_t size = fs::file_size(file, sizeError);
        m_total += size;
        ++m_fileCount;
        m_files.push_back({QString::fromStdString(file.string()), relative, size});
    };
    for (const auto& entry : listing(orderFolder)) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (entry.is_directory(ec)) {
            m_folders << name;
            // Only files directly inside a first-level folder are planned; deeper folders are left
            // out.
            for (const auto& file : listing(entry.path()))
                if (file.is_regular_file(ec))
                    planFile(file.path(), name + "/" + QString::fromStdString(file.path().filename().string()));
        } else if (entry.is_regular_file(ec)) {
            planFile(entry.path(), name);
        }
    }
    if (!resume) {
        queueTransfer();
        return true;
    }
    // An earlier attempt may have finished, its rename done, with only the answer lost: a
    // folder of the final name holding every file whole is the order arrived.
    std::vector<std::pair<QString, std::uint64_t>> arrived;
    for (const PlannedFile& f : m_files)
        arrived.push_back({"/" + m_final + "/" + f.relative, f.size});
    m_ftp.checkFolder(arrived);
    return true;
}

void FOLOrderUpload::queueTransfer()
{
    // Folders come before the files they hold, and the rename after all of them, so the final name
    // appears last.
    m_ftp.createdirectory(m_temporary);
    for (const QString& folder : m_folders)
        m_ftp.createdirectory("/" + m_temporary + "/" + folder);
    for (const PlannedFile& f : m_files) {
        const QString remote = "/" + m_temporary + "/" + f.relative;
        m_outstanding.insert(remote);
        m_ftp.uploadingFile(f.local, remote, m_resume);
    }
    m_ftp.renameDirectory(m_temporary, m_final);
}

void FOLOrderUpload::finish(bool complete)
{
    if (!m_running)
        return;
    // Cleared before onDone, so that later callbacks, such as the disconnect after a success,
    // report nothing more, and onDone may itself call start again.
    m_running = false;
    m_complete = complete;
    if (onDone)
        onDone(complete);
}
