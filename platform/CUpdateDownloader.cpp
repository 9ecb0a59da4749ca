/*
 * Runs HTTP transfers side by side on one curl multi handle, driven by a timer on the object's own
 * thread, so no locks are used. start (to a file) and send (to memory) fill a Transfer and pass it
 * to begin, which configures curl and registers it under an id. On each tick poll lets curl work;
 * curl calls writeBody, which passes the body through an optional decoder into store. poll then
 * reports progress and hands completed transfers to finish, which checks the result, moves the
 * file into place and calls onFinished.
 */
#include "CUpdateDownloader.h"

#include <QCryptographicHash>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

// The state of one transfer. curl holds its address as callback data and the output function
// captures this, so it must not be copied or moved; the map therefore keeps it behind a
// unique_ptr.
struct CUpdateDownloader::Transfer {
    CURL* easy = nullptr;
    std::string url;
    fs::path destination;
    fs::path partial;
    FILE* file = nullptr;
    bool inMemory = false;
    std::string body;          // the reply of an in-memory exchange
    std::string requestBody;   // kept alive while curl sends it
    curl_slist* headers = nullptr;
    CDownloadExpectation expect;
    std::optional<std::uint64_t> limit;  // refused as soon as more arrives
    QCryptographicHash hash{QCryptographicHash::Sha256};
    // received counts bytes as they came over the wire, stored counts them after decoding. They
    // are equal for a plain body, while a 300-byte encoded body may give received 300 and stored
    // 1000.
    std::uint64_t received = 0;
    std::uint64_t stored = 0;
    // Wire bytes since the last poll, handed to onData and then reset.
    std::size_t pendingData = 0;
    bool responded = false;
    bool tooLarge = false;
    bool writeFailed = false;
    // The body's type is looked at once, when its first byte (or its end) arrives.
    bool typed = false;
    std::string contentType;
    std::unique_ptr<CDownloadDecoder> decoder;
    // Limit on the wire bytes of an encoded body; limit itself applies to the decoded bytes.
    std::optional<std::uint64_t> encodedLimit;
    bool decodeFailed = false;
    CDownloadDecoder::Output output = [this](const unsigned char* data, std::size_t length) {
        return store(data, length);
    };

    bool store(const unsigned char* data, std::size_t length);
    bool takeType();
};

// The common end of the plain and decoded paths. False means stop, with the reason left in
// tooLarge or writeFailed for finish to report.
bool CUpdateDownloader::Transfer::store(const unsigned char* data, std::size_t length)
{
    // Counted before the check, so the chunk that crosses the limit is not written at all: with
    // limit 1000 and 900 stored, a chunk of 200 is refused whole.
    stored += length;
    if (limit && stored > *limit) {
        tooLarge = true;
        return false;
    }
    if (inMemory)
        body.append(reinterpret_cast<const char*>(data), length);
    if (file) {
        if (std::fwrite(data, 1, length, file) != length) {
            writeFailed = true;
            return false;
        }
        // Hashes the decoded bytes as they are written, so the file need not be read again at the
        // end.
        hash.addData(QByteArrayView(data, static_cast<qsizetype>(length)));
    }
    return true;
}

// Picks the decoder from the response's type and applies the limits that depend on that choice. It
// can run only once the headers are in, hence the call from the first writeBody, or from finish
// for an empty body.
bool CUpdateDownloader::Transfer::takeType()
{
    typed = true;
    const char* type = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
    // curl returns null when the response names no type. The string belongs to the easy handle, so
    // it is copied.
    contentType = type ? type : "";
    // Drops parameters and normalizes, so "Text/HTML ; charset=UTF-8" becomes "text/html". Without
    // a semicolon find gives npos and the whole string stays.
    contentType = contentType.substr(0, contentType.find(';'));
    while (!contentType.empty() && std::isspace(static_cast<unsigned char>(contentType.back())))
        contentType.pop_back();
    while (!contentType.empty() && std::isspace(static_cast<unsigned char>(contentType.front())))
        contentType.erase(0, 1);
    for (char& c : contentType)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (file && expect.decoderFor)
        decoder = expect.decoderFor(contentType);
    if (decoder) {
        // An encoded body is longer than its content by a bounded factor at most.
        if (limit)
            encodedLimit = *limit > (std::uint64_t(1) << 60) ? *limit : *limit * 4 + (1u << 20);
        return true;
    }
    // A plain body announced beyond the limit is refused before a byte of it is stored.
    curl_off_t announced = -1;
    // The length stays negative when the server announces none, as with chunked replies; store
    // then enforces the limit while data arrives.
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (limit && announced >= 0 && static_cast<std::uint64_t>(announced) > *limit) {
        tooLarge = true;
        return false;
    }
    return true;
}

namespace {
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};
} // namespace

CUpdateDownloader::CUpdateDownloader(QObject* parent) : QObject(parent)
{
    // curl's global setup must come before any other curl call and happen once; the function-local
    // static does this at the first downloader and cleans up at program exit.
    static CurlGlobal global;
    m_multi = curl_multi_init();
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &CUpdateDownloader::poll);
}

// Easy handles must leave the multi handle before it is cleaned up, so the transfers go first.
// They end without an onFinished call.
CUpdateDownloader::~CUpdateDownloader()
{
    cancelAll();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

// curl's write callback. Returning anything but the full length makes curl abort with a write
// error, and finish then prefers the flags set here over that general code.
std::size_t CUpdateDownloader::writeBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (!t->typed && !t->takeType())
        return 0;  // aborts the transfer
    t->received += length;
    t->pendingData += length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (t->decoder) {
        if (t->encodedLimit && t->received > *t->encodedLimit) {
            t->tooLarge = true;
            return 0;
        }
        if (!t->decoder->decode(bytes, length, t->output)) {
            // A refusal by store can also end the decoding, so it counts as a decoding error only
            // when neither store flag is set.
            t->decodeFailed = !t->tooLarge && !t->writeFailed;
            return 0;
        }
        return length;
    }
    if (!t->store(bytes, length))
        return 0;
    return length;
}

CUpdateDownloader::Id CUpdateDownloader::start(const std::string& url, const fs::path& destination,
                                               const CDownloadExpectation& expect)
{
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->destination = destination;
    t->expect = expect;
    if (expect.maxBytes)
        t->limit = expect.maxBytes;
    // A file listed with its size is refused as soon as it grows past it.
    if (expect.checkSize && (!t->limit || expect.size < *t->limit))
        t->limit = expect.size;
    if (!destination.empty()) {
        // Partial files lie apart, so that no listed name can meet one.
        const fs::path folder = m_partialFolder.empty() ? destination.parent_path() / ".partial" : m_partialFolder;
        t->partial = folder / destination.filename();
        std::error_code ec;
        fs::create_directories(t->partial.parent_path(), ec);
        t->file = std::fopen(t->partial.c_str(), "wb");
        // An id of 0 means the transfer never started, and onFinished will not be called for it.
        if (!t->file)
            return 0;
    }
    return begin(std::move(t), url, nullptr);
}

CUpdateDownloader::Id CUpdateDownloader::send(const CHttpRequest& request)
{
    auto t = std::make_unique<Transfer>();
    t->url = request.url;
    t->inMemory = true;
    if (request.maxBytes)
        t->limit = request.maxBytes;
    return begin(std::move(t), request.url, &request);
}

// Takes ownership of the transfer. On failure it closes and deletes the partial file itself,
// because removeTransfer knows only transfers already in the map. A null request means a file
// download.
CUpdateDownloader::Id CUpdateDownloader::begin(std::unique_ptr<Transfer> t, const std::string& url,
                                               const CHttpRequest* request)
{
    t->easy = curl_easy_init();
    if (!t->easy) {
        if (t->file) {
            std::fclose(t->file);
            std::error_code ec;
            fs::remove(t->partial, ec);
        }
        return 0;
    }
    CURL* e = t->easy;
    const bool secure = url.rfind("https://", 0) == 0;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A transfer begun over https may not be redirected down to http; one begun over http may go
    // to either.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, !request || request->followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Downloads stop at an error status; an in-memory exchange keeps the error's body.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, request ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_idleSeconds));
    // Less than one byte per second for m_idleSeconds ends the transfer. This catches a stalled
    // server without limiting how long a large but steady download may take.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_idleSeconds));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CUpdateDownloader::writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, request ? "Folianto" : "Folianto-Updater");
    if (request) {
        if (request->timeoutMs > 0) {
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request->timeoutMs));
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                             std::min(static_cast<long>(request->timeoutMs), m_idleSeconds * 1000L));
        }
        if (request->post) {
            // curl does not copy CURLOPT_POSTFIELDS, so the body has to live in the Transfer and
            // not be changed afterwards. The explicit size lets it contain zero bytes.
            t->requestBody = request->body;
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->requestBody.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->requestBody.size()));
            // No "Expect: 100-continue" round trip before the body.
            t->headers = curl_slist_append(t->headers, "Expect:");
            if (!request->contentType.empty())
                t->headers = curl_slist_append(t->headers, ("Content-Type: " + request->contentType).c_str());
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        }
    }
    // A length announced beyond the limit ends the transfer before any byte is stored.
    // A body that may come encoded is judged by its type when it arrives.
    if (t->limit && *t->limit > 0 && !t->expect.decoderFor)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*t->limit));

    const Id id = m_nextId++;
    // The id travels with the easy handle, so poll can map a completion message back to its
    // transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        curl_slist_free_all(t->headers);
        t->easy = nullptr;
        if (t->file) {
            std::fclose(t->file);
            std::error_code ec;
            fs::remove(t->partial, ec);
        }
        return 0;
    }
    // The timer runs only while transfers exist; removeTransfer stops it with the last one.
    m_transfers.emplace(id, std::move(t));
    if (!m_timer.isActive())
        m_timer.start();
    return id;
}

// The single way out of the map, for success, failure and cancelling alike. An unknown id is
// ignored, so cancelling twice does no harm.
void CUpdateDownloader::removeTransfer(Id id, bool keepFile)
{
    auto it = m_transfers.find(id);
    if (it == m_transfers.end())
        return;
    Transfer& t = *it->second;
    // curl requires this order: out of the multi handle, then cleanup, and the header list last
    // because the easy handle still refers to it. The file is closed before its removal.
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), t.easy);
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headers);
    if (t.file)
        std::fclose(t.file);
    if (!keepFile && !t.partial.empty()) {
        std::error_code ec;
        fs::remove(t.partial, ec);
    }
    m_transfers.erase(it);
    if (m_transfers.empty())
        m_timer.stop();
}

void CUpdateDownloader::cancel(Id id)
{
    removeTransfer(id, false);
}

void CUpdateDownloader::cancelAll()
{
    // Takes the first entry anew each time, since removeTransfer erases it and would invalidate a
    // running iterator.
    while (!m_transfers.empty())
        removeTransfer(m_transfers.begin()->first, false);
}

void CUpdateDownloader::poll()
{
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);

    // Tell about responses and data after curl has returned, so that a handler may
    // cancel transfers.
    std::vector<std::pair<Id, std::int64_t>> responses;
    std::vector<std::pair<Id, std::size_t>> data;
    for (auto& [id, t] : m_transfers) {
        // The response is reported with the first body bytes, so an empty body leads to onFinished
        // without onResponse. The length is -1 when unknown.
        if (!t->responded && t->received > 0) {
            t->responded = true;
            curl_off_t length = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            responses.emplace_back(id, static_cast<std::int64_t>(length));
        }
        if (t->pendingData) {
            data.emplace_back(id, t->pendingData);
            t->pendingData = 0;
        }
    }
    std::vector<std::pair<Id, int>> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        void* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        // Id and result are copied out because curl's message does not survive the removal of its
        // handle.
        done.emplace_back(static_cast<Id>(reinterpret_cast<std::intptr_t>(priv)), msg->data.result);
    }

    // Handlers may cancel any transfer, so each later step asks isRunning again. For one transfer
    // the order is response, data, finish.
    for (const auto& [id, length] : responses)
        if (isRunning(id) && onResponse)
            onResponse(id, length);
    for (const auto& [id, length] : data)
        if (isRunning(id) && onData)
            onData(id, length);
    for (const auto& [id, code] : done)
        if (isRunning(id))
            finish(id, code);
}

void CUpdateDownloader::finish(Id id, int curlCode)
{
    // This reference dies in removeTransfer below; what the handler needs is gathered in r before
    // that.
    Transfer& t = *m_transfers.at(id);
    Result r;
    r.received = t.received;
    r.body = std::move(t.body);
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.httpStatus);
    curl_off_t announced = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);

    if (curlCode == CURLE_OK && !t.typed)
        t.takeType();  // an empty body
    // A decoder holds back what it has not decoded yet until the body's end.
    const bool decodedToTheEnd = curlCode != CURLE_OK || !t.decoder || t.decodeFailed || t.tooLarge ||
                                 t.writeFailed || t.decoder->finish(t.output);
    if (!decodedToTheEnd)
        t.decodeFailed = !t.tooLarge && !t.writeFailed;
    r.contentType = t.contentType;
    r.decoded = t.decoder != nullptr;

    // The first matching cause wins, from specific to general: an own abort also reaches here as a
    // curl write error. The announced length is compared with the wire bytes, the listed size and
    // SHA-256 with the decoded ones. The digest is compared as lower-case hex.
    if (t.tooLarge)
        r.error = "larger than expected";
    else if (t.writeFailed)
        r.error = "cannot write " + t.partial.string();
    else if (t.decodeFailed)
        r.error = "the " + t.contentType + " body does not decode: " + t.decoder->error();
    else if (curlCode != CURLE_OK) {
        r.error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
        r.timedOut = curlCode == CURLE_OPERATION_TIMEDOUT;
    }
    else if (r.httpStatus < 200 || r.httpStatus > 299)
        r.error = "HTTP status " + std::to_string(r.httpStatus);
    else if (announced >= 0 && static_cast<std::uint64_t>(announced) != t.received)
        r.error = "received " + std::to_string(t.received) + " of " + std::to_string(announced) + " bytes";
    else if (t.expect.checkSize && t.expect.size != t.stored)
        r.error = std::string(t.decoder ? "decoded to " : "received ") + std::to_string(t.stored) +
                  " bytes, the release lists " + std::to_string(t.expect.size);
    else if (!t.expect.sha256.empty() && t.hash.result().toHex().toStdString() != t.expect.sha256)
        r.error = "the SHA-256 does not match";

    if (r.error.empty() && t.file) {
        // Closing flushes buffered data and can fail on a full disk, so it is checked before the
        // rename. The destination name thus appears only after every check has passed.
        const bool closed = std::fclose(t.file) == 0;
        t.file = nullptr;
        std::error_code ec;
        if (closed)
            fs::rename(t.partial, t.destination, ec);
        if (!closed || ec)
            r.error = "cannot store " + t.destination.string();
    }
    r.ok = r.error.empty();
    // On failure this deletes the partial file; on success that name is already gone through the
    // rename.
    removeTransfer(id, r.ok);
    // Called last, when the id is no longer registered, so the handler may start another transfer.
    if (onFinished)
        onFinished(id, r);
}
