/*
 * Queues FTP commands on the calling thread and carries them out with libcurl on one worker
 * thread. The public methods turn a request into a Job with its own copy of the access data; run()
 * takes jobs in order and keeps one curl handle between them until a Disconnect job closes it.
 * Results return through post(), so handlers run on the controller's thread. The threads share the
 * queue and m_stop, guarded by m_mutex, and the atomic m_abort. connect() has to succeed first,
 * because enqueue() drops jobs while m_connected is false.
 */
#include "ftpcontroller.h"

#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>

namespace {

// Lives on runJob()'s stack for one transfer and is reached by readFile() through
// CURLOPT_READDATA. lastPercent starts at -1 so that even 0 percent counts as a change and is
// reported.
struct UploadState {
    FILE* file = nullptr;
    std::uint64_t offset = 0;  // bytes already on the server
    std::uint64_t total = 0;   // the file's size
    std::uint64_t sent = 0;    // read for this transfer
    int lastPercent = -1;
    std::function<void(std::size_t)> onData;
    std::function<void(int)> onPercent;
};

// libcurl calls this on the worker thread, inside curl_easy_perform(), whenever it wants more of
// the file. Returning 0 tells it that the file has ended.
std::size_t readFile(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto* s = static_cast<UploadState*>(user);
    const std::size_t n = std::fread(buffer, 1, size * count, s->file);
    // A read error also gives n == 0, which libcurl would take for the end of the file; the abort
    // code makes the transfer fail instead.
    if (n == 0 && std::ferror(s->file))
        return CURL_READFUNC_ABORT;
    s->sent += n;
    // Reported before the percentage, so the progress event posted below already finds these bytes
    // in m_trsferData.
    if (n)
        s->onData(n);
    // Progress covers the whole file, not just this transfer: with 400 of 1000 bytes on the
    // server, a first read of 100 gives 500 * 100 / 1000 = 50 percent. An empty file counts as
    // 100, which also avoids dividing by zero.
    const std::uint64_t done = s->offset + s->sent;
    const int percent = s->total ? static_cast<int>(done * 100 / s->total) : 100;
    // Many reads fall within the same percent; posting only changes keeps the event queue short.
    if (percent != s->lastPercent) {
        s->lastPercent = percent;
        s->onPercent(percent);
    }
    return n;
}

// A remote path as the server takes it from the login folder.
QString fromLogin(QString path)
{
    while (path.startsWith('/'))
        path.remove(0, 1);
    return path;
}

QString lastComponent(const QString& path)
{
    return path.section('/', -1);
}

// What an FTP command answers besides its status (the size query's header lines) is not needed.
std::size_t discard(char*, std::size_t size, std::size_t count, void*)
{
    // libcurl treats a smaller count as a write error, and without a write function it would print
    // the data to stdout.
    return size * count;
}

// libcurl calls this regularly, also while no data moves, so a stop gets through to a stalled
// transfer. A non-zero result ends curl_easy_perform() with an error.
int abortCheck(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*>(abort)->load() ? 1 : 0;
}

// Prefers the text libcurl wrote into the error buffer, and falls back to the general text for the
// code when the buffer is empty.
QString curlError(CURLcode code, const char* detail)
{
    return QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(code));
}

} // namespace

ftpcontroller::ftpcontroller(QObject* parent) : QObject(parent)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

ftpcontroller::~ftpcontroller()
{
    // Set before the join, so that a transfer in progress breaks off rather than being waited for
    // to its end.
    m_abort = true;
    {
        std::lock_guard lock(m_mutex);
        // Changed under the mutex: otherwise the worker could test its wait condition, miss the
        // change and then sleep through the notification, and join() would never return.
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

bool ftpcontroller::connect()
{
    QString address = m_hostname.trimmed();
    if (address.startsWith("ftp://", Qt::CaseInsensitive))
        address = address.mid(6);
    // The scheme is cut off and put back so that an address with or without it parses alike. A
    // port in the address wins over the default one: "host:2121" gives 2121.
    const QUrl parsed("ftp://" + address);
    m_host = parsed.host();
    m_port = parsed.port(m_defaultPort > 0 ? m_defaultPort : 21);
    if (!parsed.isValid() || m_host.isEmpty()) {
        if (onError)
            onError("The upload address \"" + m_hostname + "\" cannot be used.");
        return false;
    }
    // Jobs copy this snapshot, so values set later through the setters count only from the next
    // connect().
    m_access = {m_host, m_port, m_userName, m_Password, m_idleSeconds};
    m_connected = true;
    m_trsferData = 0;
    // The worker outlives a disconnect and is reused by later connects. m_stop can be reset
    // without the lock here because no worker is running yet.
    if (!m_worker.joinable()) {
        m_stop = false;
        m_worker = std::thread([this] { run(); });
    }
    return true;
}

void ftpcontroller::createdirectory(const QString& remotePath)
{
    enqueue({Job::MakeFolder, remotePath, {}});
}

void ftpcontroller::uploadingFile(const QString& localPath, const QString& remotePath, bool resume)
{
    Job job{Job::Upload, localPath, remotePath};
    job.resume = resume;
    enqueue(std::move(job));
}

void ftpcontroller::renameDirectory(const QString& from, const QString& to)
{
    enqueue({Job::Rename, from, to});
}

void ftpcontroller::checkFolder(const std::vector<std::pair<QString, std::uint64_t>>& files)
{
    Job job{Job::Check, {}, {}};
    job.files = files;
    enqueue(std::move(job));
}

void ftpcontroller::disConnect()
{
    enqueue({Job::Disconnect, {}, {}});
}

// Unlike disConnect(), which waits its turn behind queued jobs, this replaces the queue with a
// single Disconnect job.
void ftpcontroller::stopUpload()
{
    if (!m_connected)
        return;
    m_connected = false;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.clear();
        m_jobs.push_back({Job::Disconnect, {}, {}});
        // Set while the lock is still held: the worker clears m_abort when it takes the Disconnect
        // job, and a flag set after that would break off the next connection's first command.
        m_abort = true;
    }
    m_wake.notify_all();
}

// A Disconnect job closes the queue behind itself: m_connected turns false at once, and later jobs
// are dropped until connect() is called again.
void ftpcontroller::enqueue(Job job)
{
    if (!m_connected)
        return;
    if (job.kind == Job::Disconnect)
        m_connected = false;
    job.access = m_access;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

// Queues the event for the event loop of the controller's thread. Events arrive in the order they
// were posted, which the handlers' sequence (begin, progress, finished, error, disconnected)
// relies on.
void ftpcontroller::post(std::function<void()> event)
{
    QMetaObject::invokeMethod(this, std::move(event), Qt::QueuedConnection);
}

// Percent-encodes everything but the slashes, so that "a b#1" becomes "a%20b%231" and the "#" does
// not cut the path short.
QString ftpcontroller::url(const Access& access, const QString& remotePath)
{
    const QString path = fromLogin(remotePath);
    return "ftp://" + access.host + ":" + QString::number(access.port) + "/" +
           QString::fromUtf8(QUrl::toPercentEncoding(path, "/"));
}

void ftpcontroller::run()
{
    CURL* curl = nullptr;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Tested before the queue is touched, so that destruction does not wait for remaining
            // jobs.
            if (m_stop)
                break;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        if (job.kind == Job::Disconnect) {
            // The stop has done its work once its Disconnect job is reached; left set, the flag
            // would abort every command of the next connection.
            m_abort = false;
            if (curl)
                curl_easy_cleanup(curl);
            curl = nullptr;
            post([this] {
                m_isUploading = false;
                if (onDisconnected)
                    onDisconnected(m_trsferData);
            });
            continue;
        }
        if (!curl)
            curl = curl_easy_init();
        if (curl)
            runJob(curl, job);
    }
    if (curl)
        curl_easy_cleanup(curl);
}

void ftpcontroller::runJob(void* handle, const Job& job)
{
    CURL* curl = static_cast<CURL*>(handle);
    char detail[CURL_ERROR_SIZE] = {};
    // One handle for every command keeps the one connection; each command starts from
    // clean options.
    auto prepare = [&](const QString& remote) {
        // Clears the options but keeps the open connection. It also drops the pointers to the
        // previous command's buffers.
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, url(job.access, remote).toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_USERNAME, job.access.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, job.access.password.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        // Every command names its path from the login folder, so the commands of one
        // connection never depend on where an earlier one left it.
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job.access.idleSeconds));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(job.access.idleSeconds));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
        // libcurl calls the progress function, and with it abortCheck(), only when progress is not
        // switched off.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &abortCheck);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_abort);
        // Otherwise a message from an earlier command could be reported for this one.
        detail[0] = 0;
    };
    auto fail = [&](const QString& error) {
        // The rest of the queue cannot arrive through a broken exchange: the connection
        // ends, before anyone hears of the error and queues a retry.
        {
            std::lock_guard lock(m_mutex);
            // Clearing first leaves exactly one Disconnect job, even when stopUpload() has already
            // queued its own.
            m_jobs.clear();
            m_jobs.push_back({Job::Disconnect, {}, {}});
        }
        // A stop asked for is no error to show.
        if (m_abort)
            return;
        post([this, error] {
            if (onError)
                onError(error);
        });
    };

    if (job.kind == Job::Check) {
        // An empty list answers no. After that, the first file that does not match ends the loop.
        bool complete = !job.files.empty();
        for (const auto& [remote, size] : job.files) {
            if (!complete || m_abort)
                break;
            prepare(remote);
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
            // Stays -1 when the request fails or the server gives no size, so an unknown size
            // never equals the expected one.
            curl_off_t length = -1;
            if (curl_easy_perform(curl) == CURLE_OK)
                curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            complete = length >= 0 && static_cast<std::uint64_t>(length) == size;
        }
        post([this, complete] {
            if (onFolderChecked)
                onFolderChecked(complete);
        });
        return;
    }

    if (job.kind == Job::MakeFolder || job.kind == Job::Rename) {
        prepare({});
        curl_slist* commands = nullptr;
        // The "*" before MKD tells libcurl to carry on when the server refuses the command. RNFR
        // and RNTO have none: a refused RNFR ends the exchange before RNTO is sent.
        if (job.kind == Job::MakeFolder) {
            // A folder already there (a resumed upload) is no error.
            commands = curl_slist_append(commands, ("*MKD " + fromLogin(job.a)).toUtf8().constData());
        } else {
            commands = curl_slist_append(commands, ("RNFR " + fromLogin(job.a)).toUtf8().constData());
            commands = curl_slist_append(commands, ("RNTO " + fromLogin(job.b)).toUtf8().constData());
        }
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_QUOTE, commands);
        const CURLcode code = curl_easy_perform(curl);
        // libcurl does not copy the list, so it can be freed only after the command has run.
        curl_slist_free_all(commands);
        const QString error = code == CURLE_OK ? QString() : curlError(code, detail);
        if (job.kind == Job::Rename)
            post([this, job, error] {
                // Cleared before onRenamed, so the handler already sees isUploading() as false.
                if (error.isEmpty())
                    m_isUploading = false;
                if (onRenamed)
                    onRenamed(job.a, job.b, error);
                // The folder is complete under its own name: nothing more to say.
                if (error.isEmpty())
                    disConnect();
            });
        if (!error.isEmpty())
            fail(error);
        return;
    }

    // Upload: what the server already holds of the file is kept.
    std::error_code ec;
    const std::uint64_t total = std::filesystem::file_size(job.a.toStdString(), ec);
    FILE* file = ec ? nullptr : std::fopen(job.a.toUtf8().constData(), "rb");
    const QString remote = job.b;
    post([this, remote] {
        m_isUploading = true;
        if (onUploadBegin)
            onUploadBegin(lastComponent(remote));
    });
    if (!file) {
        const QString error = "Cannot read " + job.a;
        post([this, remote, error] {
            if (onUploadFinished)
                onUploadFinished(remote, error, m_trsferData);
        });
        fail(error);
        return;
    }
    std::uint64_t onServer = 0;
    if (job.resume) {
        prepare(remote);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }
    if (job.resume && curl_easy_perform(curl) == CURLE_OK) {
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // A remote file longer than the local one cannot be its beginning, so it is sent again
        // from the start, as it is when no size is known.
        if (length > 0 && static_cast<std::uint64_t>(length) <= total)
            onServer = static_cast<std::uint64_t>(length);
    }
    CURLcode code = CURLE_OK;
    UploadState state;
    state.file = file;
    state.offset = onServer;
    state.total = total;
    state.onData = [this](std::size_t n) {
        post([this, n] { m_trsferData += n; });
    };
    state.onPercent = [this, remote](int percent) {
        post([this, remote, percent] {
            if (onUploadProgress)
                onUploadProgress(lastComponent(remote), percent, m_trsferData);
        });
    };
    // With 400 of 1000 bytes on the server, the last 600 are appended. A file already whole is not
    // sent at all, while an empty one still is, so that it gets created.
    if (onServer < total || total == 0) {
        std::fseek(file, static_cast<long>(onServer), SEEK_SET);
        prepare(remote);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_APPEND, onServer > 0 ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, &state);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(total - onServer));
        code = curl_easy_perform(curl);
    }
    std::fclose(file);
    const QString error = code == CURLE_OK ? QString() : curlError(code, detail);
    // Posted before fail() queues the Disconnect job, so the file's own result reaches its handler
    // ahead of onError and onDisconnected.
    post([this, remote, error] {
        if (onUploadFinished)
            onUploadFinished(remote, error, m_trsferData);
    });
    if (!error.isEmpty())
        fail(error);
}
