#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

class ftpcontroller;

// The name an order folder has on the lab's server until all of it arrived:
// "Order_12062009_153000" goes up as "Uploading_12062009_153000"; a name without "_" as
// "Uploading".
QString FOLUploadingName(const QString& orderFolderName);

// One order folder's way to the lab: its files and first-level folders go up under the
// temporary name, and the folder gets its own name only when every file arrived. Complete
// means renamed after every file arrived without an error; anything else (an error, a
// broken connection) leaves it incomplete, to be resumed by starting again.
class FOLOrderUpload {
public:
    explicit FOLOrderUpload(ftpcontroller& ftp);

    // Queues the folder on the connection (which must be connected); false when the
    // folder is missing. resume (a retry, a pending order): a folder of the final name that
    // holds every file whole is taken as arrived (onDone(true) without a transfer), and
    // files partly on the server are completed, not sent again.
    bool start(const std::filesystem::path& orderFolder, bool resume = false);

    std::uint64_t dataToBeUploaded() const { return m_total; }
    int fileCount() const { return m_fileCount; }
    bool isUploadOrderSuccessfull() const { return m_complete; }

    // Once per start: whether the order arrived whole and under its own name.
    std::function<void(bool complete)> onDone;
    std::function<void(const QString& file)> onBegin;
    std::function<void(const QString& file, int percent, std::uint64_t transferred)> onProgress;
    // What went wrong, as the connection reported it (onDone(false) follows).
    std::function<void(const QString& error)> onError;

private:
    struct PlannedFile {
        QString local;
        QString relative;  // inside the order folder
        std::uint64_t size = 0;
    };
    void finish(bool complete);
    void queueTransfer();

    ftpcontroller& m_ftp;
    std::set<QString> m_outstanding;
    QStringList m_folders;
    std::vector<PlannedFile> m_files;
    bool m_resume = false;
    QString m_temporary;
    QString m_final;
    std::uint64_t m_total = 0;
    int m_fileCount = 0;
    bool m_failed = false;
    bool m_complete = false;
    bool m_running = false;
};
