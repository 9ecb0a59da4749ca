#include "FOLOrderUpload.h"

#include "ftpcontroller.h"

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

QString FOLUploadingName(const QString& orderFolderName)
{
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
    m_ftp.onRenamed = [this](const QString&, const QString&, const QString& error) {
        finish(error.isEmpty() && !m_failed && m_outstanding.empty());
    };
    m_ftp.onDisconnected = [this](std::uint64_t) { finish(false); };
}

namespace {

std::vector<fs::directory_entry> listing(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename() != ".DS_Store")
            entries.push_back(e);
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
    m_total = 0;
    m_fileCount = 0;
    m_failed = false;
    m_complete = false;
    m_running = true;
    auto queueFile = [&](const fs::path& file, const QString& remote) {
        std::error_code sizeError;
        m_total += fs::file_size(file, sizeError);
        ++m_fileCount;
        m_outstanding.insert(remote);
        m_ftp.uploadingFile(QString::fromStdString(file.string()), remote, resume);
    };
    m_ftp.createdirectory(m_temporary);
    for (const auto& entry : listing(orderFolder)) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (entry.is_directory(ec)) {
            m_ftp.createdirectory("/" + m_temporary + "/" + name);
            for (const auto& file : listing(entry.path()))
                if (file.is_regular_file(ec))
                    queueFile(file.path(), "/" + m_temporary + "/" + name + "/" +
                                               QString::fromStdString(file.path().filename().string()));
        } else if (entry.is_regular_file(ec)) {
            queueFile(entry.path(), "/" + m_temporary + "/" + name);
        }
    }
    m_ftp.renameDirectory(m_temporary, m_final);
    return true;
}

void FOLOrderUpload::finish(bool complete)
{
    if (!m_running)
        return;
    m_running = false;
    m_complete = complete;
    if (onDone)
        onDone(complete);
}
