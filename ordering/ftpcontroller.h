#pragma once
#include <QObject>
#include <QString>

#include <atomic>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Uploads an order folder over FTP: one connection for every command, folders made,
// files sent in queue order, the finished folder renamed (RNFR/RNTO). TLS is used when
// the server offers it. When resuming, a file already partly on the server is completed:
// its size there is asked (SIZE) and only the rest is sent (APPE). The transfers run on a worker thread;
// every event reaches its handler on the thread that made the controller.
class ftpcontroller : public QObject {
    Q_OBJECT
public:
    explicit ftpcontroller(QObject* parent = nullptr);
    ~ftpcontroller() override;

    // "ftpurl" of the upload-control reply: a host, optionally with "ftp://" and a port.
    void setUplUrl(const QString& url) { m_hostname = url; }
    void setUserName(const QString& user) { m_userName = user; }
    void setUplUrlPassword(const QString& password) { m_Password = password; }
    // The port when the address names none (the lab configuration's; 21 unless set).
    void setDefaultPort(int port) { m_defaultPort = port; }
    // How long a silent connection is waited for.
    void setIdleSeconds(int seconds) { m_idleSeconds = seconds; }

    // Prepares the connection; false (and onError) when the address cannot be used.
    bool connect();
    void createdirectory(const QString& remotePath);
    // resume: a retry or a pending order; what the server holds of the file is kept.
    void uploadingFile(const QString& localPath, const QString& remotePath, bool resume = false);
    void renameDirectory(const QString& from, const QString& to);
    // Whether the server holds every one of these files (path, size in bytes) whole;
    // onFolderChecked answers. A file that is missing or of another size says no, and is no
    // error.
    void checkFolder(const std::vector<std::pair<QString, std::uint64_t>>& files);
    // Ends the connection after what is queued.
    void disConnect();
    // Stops at once: the file in transfer is broken off, queued work dropped, and the
    // connection ended (onDisconnected follows).
    void stopUpload();

    bool isUploading() const { return m_isUploading; }
    std::uint64_t transferredData() const { return m_trsferData; }
    const QString& host() const { return m_host; }
    int port() const { return m_port; }

    std::function<void(const QString& remoteName)> onUploadBegin;
    std::function<void(const QString& remoteName, int percent, std::uint64_t transferred)> onUploadProgress;
    // error is empty when the file arrived whole.
    std::function<void(const QString& remotePath, const QString& error, std::uint64_t transferred)> onUploadFinished;
    std::function<void(const QString& error)> onError;
    std::function<void(const QString& from, const QString& to, const QString& error)> onRenamed;
    std::function<void(std::uint64_t transferred)> onDisconnected;
    std::function<void(bool complete)> onFolderChecked;

private:
    // Where and as whom, copied into every job: the worker never reads the fields the
    // dialog may change meanwhile.
    struct Access {
        QString host;
        int port = 21;
        QString user;
        QString password;
        int idleSeconds = 60;
    };
    struct Job {
        enum Kind { MakeFolder, Upload, Rename, Disconnect, Check } kind;
        QString a;
        QString b;
        Access access = {};
        bool resume = false;
        std::vector<std::pair<QString, std::uint64_t>> files = {};
    };
    void enqueue(Job job);
    void run();
    void runJob(void* curl, const Job& job);
    static QString url(const Access& access, const QString& remotePath);
    void post(std::function<void()> event);

    QString m_hostname;
    QString m_userName;
    QString m_Password;
    QString m_host;
    int m_port = 21;
    Access m_access;  // as connect() found it
    int m_defaultPort = 21;
    int m_idleSeconds = 60;
    bool m_connected = false;
    bool m_isUploading = false;
    std::uint64_t m_trsferData = 0;  // main thread's copy

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;               // the worker ends
    std::atomic<bool> m_abort = false;  // the command in progress is broken off
    std::thread m_worker;
};
