#pragma once
// The background work of a thumbnail list: one folder scan (one job on the shared pool: a
// piece lists the folder, every piece then thumbnails the item at an atomic cursor that a
// scroll moves to the first visible row) and a queue of single thumbnails (files added by
// the owner, remade ones, and thumbnails read back after they were dropped from memory).
// Results reach the list on the main thread through FOLThumbResults; the list detaches
// itself before it goes.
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

// A listed folder's items, made on the worker for the list to take over whole: the main
// thread then spends no time on ten thousand copies.
struct FOLListedItems {
    std::vector<_tag_FILESLIST*> items; // owned until taken
    std::map<long, long> pending;       // every index, thumbnail still to come
    uint32_t borderColour = 0;          // what every item's border was given
    int32_t borderSize = 0;
    FOLListedItems() = default;
    FOLListedItems(const FOLListedItems&) = delete;
    FOLListedItems& operator=(const FOLListedItems&) = delete;
    ~FOLListedItems()
    {
        for (_tag_FILESLIST* item : items)
            delete item;
    }
};

// What the workers hand to the list: a folder listed, a thumbnail, a scan's end. The main
// thread takes them in small batches, so that a flood of results never keeps its event
// loop from timers, input and painting.
struct FOLThumbResult {
    enum Kind { Thumb, Listed, ScanEnd };
    Kind kind = Thumb;
    int scan = 0;
    int index = -1;
    std::string path;
    QImage image;
    bool stored = false; // Thumb without image: the cache holds it, to be read back when shown
    _tag_FILESLIST words;
    std::shared_ptr<FOLListedItems> listed; // Listed: the folder's files, sorted
    std::shared_ptr<ThumbCache> cache;      // Listed: the folder's cache
};

// The one way from the workers to the list. The main thread never waits here for a
// worker: workers wake it only after letting the queue go, and when a worker holds the
// queue at the moment the main thread comes for it, the main thread comes back later
// instead of waiting (a worker runs below the main thread and may be kept from the
// processor for a long while).
struct FOLThumbResults : std::enable_shared_from_this<FOLThumbResults> {
    static constexpr size_t kBatch = 32;
    // Any thread; dropped while no list takes results.
    void push(FOLThumbResult result);
    // Main thread: moves up to kBatch results into out; when more wait, a further take
    // is already asked of the list.
    void take(std::vector<FOLThumbResult>& out);
    // Main thread: the list that takes the results, or null (what waits is dropped).
    void setReceiver(FOLThumbListCtrl* list);
    // Main thread: drops what waits (all of it stale after a cancel).
    void discard();

private:
    void ask(int delayMs);
    void deliver();
    std::mutex lock;
    std::deque<FOLThumbResult> queue; // guarded by lock
    bool asked = false;               // guarded by lock: a delivery is on its way
    bool open = false;                // guarded by lock: a list takes results
    FOLThumbListCtrl* receiver = nullptr; // main thread only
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

// Counts the work of one list that may still write in a folder (a cache alive, a queue of
// single thumbnails draining), so that the list can wait for it before its folder goes.
struct FOLPendingWrites : std::enable_shared_from_this<FOLPendingWrites> {
    // Any thread: a hold that counts until it is let go.
    std::shared_ptr<void> hold();
    // True once no hold is left; false after waiting that long.
    bool waitFor(int ms);

private:
    std::mutex m;
    std::condition_variable cv;
    int count = 0; // guarded by m
};

// A cache shared with the workers. Its last owner may be the main thread; the index it
// writes when it goes is then written on the pool, never on the main thread. The hold
// (if any) is let go once the index is written.
std::shared_ptr<ThumbCache> FOLMakeSharedCache(std::shared_ptr<void> hold = nullptr);

// The thumbnail of one item: from the cache, else decoded (and then stored), else the
// cache's stale one; a ".mov" takes the poster frame provider's. Null when none. With
// stored given, a thumbnail the cache holds (or has just stored) is not made: *stored
// is set and the result is null.
QImage FOLMakeThumbnail(ThumbCache& cache, _tag_FILESLIST& item, const FOLThumbRequest& request, bool& decoded,
                        bool* stored = nullptr);

struct FOLThumbScanState {
    int scanNo = 0;
    std::string folder, dbName;
    QString extensions;
    SortParam sort;
    FOLThumbRequest request;
    QVariantMap albDict;
    std::shared_ptr<FOLPendingWrites> writes; // counts the folder's cache while it lives
    uint32_t borderColour = 0; // of the items made
    int32_t borderSize = 0;
    std::shared_ptr<FOLThumbResults> results;

    std::atomic<bool> cancel{false};
    std::atomic<bool> suspended{false};
    std::mutex m;
    std::condition_variable cv;
    bool listed = false;

    // The listed files as the workers read them (only once listed): all paths in one
    // block, so that listing makes no second copy of each.
    struct File {
        size_t pathAt = 0, pathLength = 0;
        uint32_t modTime = 0;
        uint64_t size = 0;
    };
    std::vector<File> files;
    std::string paths;
    // Guarded by m. Each piece works on its own hold of it; stop() lets the scan's hold go
    // at once, so that a cancelled scan keeps the cache (and its files) only while a piece
    // still runs.
    std::shared_ptr<ThumbCache> cache;
    std::atomic<size_t> cursor{0};
    std::atomic<long> imagesLeft{0}; // thumbnails still made whole, the list's bound
    std::unique_ptr<std::atomic<uint8_t>[]> claimed;
    std::atomic<size_t> unclaimed{0};
    std::atomic<int> piecesLeft{0};
    size_t shownCells = 0; // cells on screen when the scan started

    // Piece 0 lists the folder and makes the cells on screen; the others make thumbnails
    // once it is listed.
    void run(size_t piece);
    void stop();
    void setSuspended(bool on);

private:
    std::shared_ptr<ThumbCache> list();
    void thumbnails(ThumbCache& cache);
    void firstScreenful(ThumbCache& cache);
    FOLThumbRequest scanRequest();
    // The thumbnail of file i, unless another piece has taken it.
    void makeThumbnail(size_t i, const FOLThumbRequest& req, ThumbCache& cache);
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

struct FOLThumbTaskQueue {
    std::shared_ptr<FOLThumbResults> results;
    std::shared_ptr<FOLPendingWrites> writes; // counts each drain until its caches are written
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
