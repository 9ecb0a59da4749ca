#pragma once
// The background work of a thumbnail list: one folder scan (one job on the shared pool: a
// piece lists the folder, every piece then thumbnails the item at an atomic cursor that a
// scroll moves to the first visible row) and a queue of single thumbnails (files added by
// the owner, remade ones, and thumbnails read back after they were dropped from memory).
// Results reach the list through queued calls; the list detaches itself before it goes.
#include "FOLThreadPool.h"
#include "FOLThumbTypes.h"

#include <QImage>
#include <QSizeF>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FOLThumbListCtrl;
class ThumbCache;

// Hands results to the list on the main thread while the list is there.
struct FOLThumbPoster {
    std::mutex postLock;
    FOLThumbListCtrl* receiver = nullptr;
    template <typename F>
    void post(F&& f);
    void detachReceiver()
    {
        std::lock_guard guard(postLock);
        receiver = nullptr;
    }
};

// The thumbnails on their way to the list. The main thread takes them in small batches,
// so that a flood of results never keeps its event loop from timers, input and painting.
struct FOLThumbResult {
    int scan = 0;
    int index = -1;
    bool scanEnd = false; // the scan's last piece has ended (after all its thumbnails)
    std::string path;
    QImage image;
    _tag_FILESLIST words;
};

struct FOLThumbResults : std::enable_shared_from_this<FOLThumbResults> {
    static constexpr size_t kBatch = 32;
    // Any thread.
    void push(FOLThumbResult result);
    // Main thread: moves up to kBatch results into out; when more wait, a further take
    // is already asked of the list.
    void take(std::vector<FOLThumbResult>& out);
    void setReceiver(FOLThumbListCtrl* list);

private:
    void askLocked();
    std::mutex lock;
    std::deque<FOLThumbResult> queue;
    bool asked = false;
    FOLThumbListCtrl* receiver = nullptr;
};

// How one thumbnail is asked for.
struct FOLThumbRequest {
    bool makeNew = false;       // decode even when the cache has it
    unsigned frame = 0;
    QSizeF size{100, 100};
    const QVariantMap* getDict = nullptr;  // album description for the cache's read
    const QVariantMap* makeDict = nullptr; // and for a decode
    int pageIndex = -1;
};

// A cache shared with the workers. Its last owner may be the main thread; the index it
// writes when it goes is then written on the pool, never on the main thread.
std::shared_ptr<ThumbCache> FOLMakeSharedCache();

// The thumbnail of one item: from the cache, else decoded (and then stored), else the
// cache's stale one; a ".mov" takes the poster frame provider's. Null when none.
QImage FOLMakeThumbnail(ThumbCache& cache, _tag_FILESLIST& item, const FOLThumbRequest& request, bool& decoded);

struct FOLThumbScanState : FOLThumbPoster {
    int scanNo = 0;
    std::string folder, dbName;
    QString extensions;
    SortParam sort;
    FOLThumbRequest request;
    QVariantMap albDict;
    std::shared_ptr<FOLThumbResults> results;

    std::atomic<bool> cancel{false};
    std::atomic<bool> suspended{false};
    std::mutex m;
    std::condition_variable cv;
    bool listed = false;

    std::shared_ptr<const std::vector<_tag_FILESLIST>> items; // read only once listed
    std::shared_ptr<ThumbCache> cache;
    std::atomic<size_t> cursor{0};
    std::unique_ptr<std::atomic<uint8_t>[]> claimed;
    std::atomic<size_t> unclaimed{0};
    std::atomic<int> piecesLeft{0};

    void run(size_t piece);
    void stop();
    void setSuspended(bool on);

private:
    void list();
    void thumbnails();
};

struct FOLThumbTask {
    int scan = 0;
    int index = 0;
    _tag_FILESLIST item;
    bool makeNew = false;
    QVariantMap dict;
    bool getDict = false, makeDict = false;
    int pageIndex = -1;
};

struct FOLThumbTaskQueue : FOLThumbPoster {
    std::shared_ptr<FOLThumbResults> results;
    std::string dbName;
    QSizeF size{100, 100};
    std::atomic<bool> cancel{false};
    std::mutex m;
    std::deque<FOLThumbTask> tasks;
    bool running = false;
    std::shared_ptr<ThumbCache> folderCache; // the scanned folder's, used for its files
    std::string folderCacheDir;
    FOLThreadJob job; // main thread only

    // Main thread: queues a task and starts a drain when none runs.
    void push(FOLThumbTask task, const std::shared_ptr<FOLThumbTaskQueue>& self);
    void stop();

private:
    void drain();
};
