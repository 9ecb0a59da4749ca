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
#include <functional>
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

// A list that threads link chains of nodes into with one atomic exchange and that is taken
// whole the same way: neither side ever waits for the other.
template <typename T>
class FOLLinkedNodes {
public:
    struct Node {
        T value;
        Node* next = nullptr;
    };
    FOLLinkedNodes() = default;
    ~FOLLinkedNodes() { free(takeAll()); }
    FOLLinkedNodes(const FOLLinkedNodes&) = delete;
    FOLLinkedNodes& operator=(const FOLLinkedNodes&) = delete;

    // Links first … last (joined by next) in.
    void push(Node* first, Node* last)
    {
        last->next = m_head.load(std::memory_order_relaxed);
        while (!m_head.compare_exchange_weak(last->next, first, std::memory_order_release, std::memory_order_relaxed)) {
        }
    }
    void push(Node* node) { push(node, node); }
    bool empty() const { return !m_head.load(); }
    // Everything linked in, newest first.
    Node* takeAll() { return m_head.exchange(nullptr, std::memory_order_acquire); }
    // Everything linked in, oldest first; *last (when asked) is the newest.
    Node* takeInOrder(Node** last = nullptr)
    {
        Node* newest = takeAll();
        if (last)
            *last = newest;
        Node* oldest = nullptr;
        while (newest) {
            Node* next = newest->next;
            newest->next = oldest;
            oldest = newest;
            newest = next;
        }
        return oldest;
    }
    static void free(Node* chain)
    {
        while (chain) {
            Node* next = chain->next;
            delete chain;
            chain = next;
        }
    }

private:
    std::atomic<Node*> m_head{nullptr};
};

// The one way from the workers to the list, without a lock on either side: the main
// thread must never wait for a worker, which runs below it and may be kept from the
// processor for a long while on a loaded machine, mutexes of the allocator included. So a
// worker links its result into a list with one atomic exchange and wakes the main thread
// through an eventfd; the main thread takes the whole list the same way and, once done
// with a batch, hands its nodes back whole for the next worker that pushes to free: it
// frees nothing a worker allocated, which would take that worker's arena lock.
struct FOLThumbResults {
    static constexpr size_t kBatch = 32;
    FOLThumbResults();
    ~FOLThumbResults();
    FOLThumbResults(const FOLThumbResults&) = delete;
    FOLThumbResults& operator=(const FOLThumbResults&) = delete;

    // Any thread; dropped while no list takes results.
    void push(FOLThumbResult result);
    // Main thread: hands up to kBatch results, oldest first, to each; when more wait, the
    // wake-up is raised again for after what else waits in the event loop.
    void take(const std::function<void(FOLThumbResult&)>& each);
    // Readable while results wait (-1 when the system gave no eventfd: the taker polls).
    int wakeFd() const { return m_wakeFd; }
    // Main thread: whether a list takes results; closing drops what waits.
    void setOpen(bool open);
    // Main thread: drops what waits or was taken, now (all of it stale after a cancel):
    // a result may hold a folder's cache that the caller waits to see written.
    void discard();

private:
    using Nodes = FOLLinkedNodes<FOLThumbResult>;
    using Node = Nodes::Node;
    void wake();

    Nodes m_incoming;                 // pushed
    Nodes m_spent;                    // handed back by the main thread, to be freed
    std::atomic<bool> m_asked{false}; // a wake-up is raised and not yet taken
    std::atomic<bool> m_open{false};
    Node* m_pending = nullptr; // main thread only: taken, oldest first
    int m_wakeFd = -1;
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

// Lets go of the owner's hold on the pool: what the workers made for it (a scan's listing,
// say) is then freed there, never on the main thread.
template <typename T>
void FOLReleaseOnPool(std::shared_ptr<T>&& owner)
{
    if (owner)
        FOLThreadPool::shared().submit(1, [held = std::move(owner)](size_t) mutable { held.reset(); }, 1).detach();
}

// The one cache of a folder in this process, opened on first use and shared by every list
// and worker that shows the folder: two caches of one folder would each write slots and
// an index the other does not know. The folder's index is written when its last holder
// lets go; a holder letting go on the main thread hands that to the pool. The hold (if
// any) is let go after this holder's share, and with it the index when it was the last.
std::shared_ptr<ThumbCache> FOLFolderCache(const std::string& folder, const std::string& dbName,
                                           std::shared_ptr<void> hold = nullptr);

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
    std::shared_ptr<ThumbCache> folderCache; // the scanned folder's, used for its files
    std::string folderCacheDir;
};

// Single thumbnails, made one after another by one piece on the pool at a time. Like the
// results, the queue has no lock: the main thread links a task in with one atomic exchange,
// and the piece hands the tasks it is done with back whole, for the main thread to free
// what it made itself.
struct FOLThumbTaskQueue {
    std::shared_ptr<FOLThumbResults> results;
    std::shared_ptr<FOLPendingWrites> writes; // counts each drain until its caches are written
    std::string dbName;
    QSizeF size{100, 100};
    std::atomic<int> currentScan{0}; // tasks of another scan are stale and skipped

    // Main thread: queues a task and starts a drain when none runs.
    void push(FOLThumbTask task, const std::shared_ptr<FOLThumbTaskQueue>& self);
    // Main thread: frees the tasks done with, and what they hold (a folder's cache).
    void releaseDone();
    // Main thread: no task starts any more.
    void stop();

private:
    using Nodes = FOLLinkedNodes<FOLThumbTask>;
    using Node = Nodes::Node;
    void drain();

    std::atomic<bool> m_cancel{false};
    Nodes m_incoming;
    Nodes m_done;                       // handed back by the drain
    std::atomic<bool> m_running{false}; // a drain is queued or runs
    FOLThreadJob m_job;                 // main thread only
};
