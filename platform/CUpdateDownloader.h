#pragma once
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

// Turns an encoded body into the file's content while it arrives.
class CDownloadDecoder {
public:
    // Takes decoded bytes; false stops the decoding (the file refused them).
    using Output = std::function<bool(const unsigned char* data, std::size_t length)>;
    virtual ~CDownloadDecoder() = default;
    // Decodes the next piece of the body; false when the body is damaged (error())
    // or the output refused what it yielded.
    virtual bool decode(const unsigned char* data, std::size_t length, const Output& out) = 0;
    // After the last piece: false when the body ended before its content did.
    virtual bool finish(const Output& out) = 0;
    const std::string& error() const { return m_error; }

protected:
    bool fail(std::string why)
    {
        m_error = std::move(why);
        return false;
    }

private:
    std::string m_error;
};

// What a finished file must match before it is kept. Sizes and the hash are those of
// the stored (decoded) file.
struct CDownloadExpectation {
    bool checkSize = false;   // the file must be exactly this size; more is refused as it arrives
    std::uint64_t size = 0;
    std::string sha256;       // lower-case hex; empty: not checked
    std::uint64_t maxBytes = 0;  // refuse anything larger; 0: no limit
    // The decoder for a reply of this content type (lower case, without parameters);
    // none: the body is stored as sent.
    std::function<std::unique_ptr<CDownloadDecoder>(const std::string& contentType)> decoderFor;
};

// One exchange whose reply is kept in memory (Result::body).
struct CHttpRequest {
    std::string url;
    bool post = false;       // POST the body, else GET
    std::string body;        // sent as it is
    std::string contentType = "application/xml; charset=UTF-8";
    int timeoutMs = 0;       // the whole exchange; 0: only the idle limit applies
    bool followRedirects = true;
    std::uint64_t maxBytes = 16u * 1024 * 1024;  // a longer reply is refused
};

// HTTP(S) transfers that run side by side on the calling thread's event loop (libcurl's
// multi interface, driven by a timer), so no exchange blocks the window that waits for
// it. A download's file is written to "<partial folder>/<name>"
// (".partial" beside its destination unless set) and renamed to its destination only
// when it arrived complete, with a success status and the expected size and hash;
// otherwise the partial file is deleted. A body that a decoder of the expectation takes
// is stored decoded, and one that does not decode fails. Certificates are always verified.
class CUpdateDownloader : public QObject {
    Q_OBJECT
public:
    using Id = int;

    struct Result {
        bool ok = false;
        std::string error;
        bool timedOut = false;  // nothing (or not all) came in the time allowed
        long httpStatus = 0;
        std::uint64_t received = 0;  // bytes of the body as sent
        std::string contentType;     // of the reply, lower case, without parameters
        bool decoded = false;        // the file holds the body decoded
        std::string body;  // the reply of send()
    };

    explicit CUpdateDownloader(QObject* parent = nullptr);
    ~CUpdateDownloader() override;

    // Only http and https are spoken; a transfer begun over https never follows a
    // redirect to plain http. A transfer that receives nothing for `idleSeconds` fails.
    void setIdleTimeout(int idleSeconds) { m_idleSeconds = idleSeconds; }
    // Where partial files lie, apart from the destinations, for transfers started later.
    void setPartialFolder(const std::filesystem::path& folder) { m_partialFolder = folder; }

    // Starts a transfer; an empty destination discards the body (a reachability check).
    // Returns 0 when the transfer cannot be set up.
    Id start(const std::string& url, const std::filesystem::path& destination,
             const CDownloadExpectation& expect = {});
    // Sends a request and keeps its reply in memory; 0 when it cannot be set up. A reply
    // with a status outside 200-299 is reported with its status and body, as an error.
    Id send(const CHttpRequest& request);
    void cancel(Id id);
    void cancelAll();
    bool isRunning(Id id) const { return m_transfers.count(id) != 0; }
    std::size_t runningCount() const { return m_transfers.size(); }

    // Called on the event loop. The announced length is -1 when the server gives none.
    std::function<void(Id, std::int64_t announcedLength)> onResponse;
    std::function<void(Id, std::size_t length)> onData;
    std::function<void(Id, const Result&)> onFinished;

private:
    struct Transfer;
    void poll();
    void finish(Id id, int curlCode);
    static std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user);
    void removeTransfer(Id id, bool keepFile);
    Id begin(std::unique_ptr<Transfer> t, const std::string& url, const CHttpRequest* request);

    void* m_multi = nullptr;
    QTimer m_timer;
    int m_idleSeconds = 120;
    std::filesystem::path m_partialFolder;
    Id m_nextId = 1;
    std::map<Id, std::unique_ptr<Transfer>> m_transfers;
};
