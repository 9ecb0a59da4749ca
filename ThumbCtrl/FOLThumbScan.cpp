#include "FOLThumbScan.h"

#include "FOLFileHelpers.h"
#include "FOLQImageBridge.h"
#include "FOLThumbListCtrl.h"
#include "ThumbCache.h"

#include <QCoreApplication>
#include <QThread>

#include <map>
#include <mutex>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

bool isMovie(const std::string& path)
{
    std::string ext;
    return FindExtensionThm(path, ext) == "mov";
}

// What travels back with a thumbnail: the item's words without the pixels left for Add.
_tag_FILESLIST wordsOf(const _tag_FILESLIST& item)
{
    _tag_FILESLIST words = item;
    words.thumbPixels.clear();
    words.thumbPixels.shrink_to_fit();
    return words;
}

FOLThumbResult thumbResult(int scan, int index, const _tag_FILESLIST& item, QImage image, bool stored = false)
{
    FOLThumbResult r;
    r.stored = stored;
    r.scan = scan;
    r.index = index;
    r.path = item.szPath;
    r.image = std::move(image);
    r.words = wordsOf(item);
    return r;
}

} // namespace

std::shared_ptr<void> FOLPendingWrites::hold()
{
    {
        std::lock_guard lock(m);
        ++count;
    }
    return std::shared_ptr<void>(nullptr, [self = shared_from_this()](void*) {
        {
            std::lock_guard lock(self->m);
            --self->count;
        }
        self->cv.notify_all();
    });
}

bool FOLPendingWrites::waitFor(int ms)
{
    std::unique_lock lock(m);
    return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return count == 0; });
}

std::shared_ptr<ThumbCache> FOLFolderCache(const std::string& folder, const std::string& dbName,
                                           std::shared_ptr<void> hold)
{
    // Never destroyed: a pool worker may still ask for a cache while the program exits.
    static auto* lock = new std::mutex;
    static auto* open = new std::map<std::pair<std::string, std::string>, std::weak_ptr<ThumbCache>>;
    std::shared_ptr<ThumbCache> core;
    {
        std::lock_guard guard(*lock);
        auto& slot = (*open)[{folder, dbName}];
        core = slot.lock();
        if (!core) {
            for (auto it = open->begin(); it != open->end();)
                it = it->second.expired() && it->first != std::make_pair(folder, dbName) ? open->erase(it) : ++it;
            core = std::make_shared<ThumbCache>();
            core->InitScan(folder, dbName, 0, std::string());
            slot = core;
        }
    }
    // Each holder's share carries its hold; members go in reverse order, so the last share
    // lets the cache go (writing the index) before the hold.
    struct Share {
        std::shared_ptr<void> hold;
        std::shared_ptr<ThumbCache> core;
    };
    auto* share = new Share{std::move(hold), core};
    return std::shared_ptr<ThumbCache>(core.get(), [share](ThumbCache*) {
        std::shared_ptr<Share> owned(share);
        // Owned by the piece alone, so a piece the pool drops at exit still frees it.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            FOLThreadPool::shared().submit(1, [owned = std::move(owned)](size_t) mutable { owned.reset(); }, 1).detach();
    });
}

QImage FOLMakeThumbnail(ThumbCache& cache, _tag_FILESLIST& item, const FOLThumbRequest& request, bool& decoded,
                        bool* stored)
{
    decoded = false;
    if (stored)
        *stored = false;
    FOLThumbListCtrl::runWorkHook(1, item.szPath);
    if (!request.makeNew && isMovie(item.szPath)) {
        // Poster frames are never stored in the cache.
        const auto provider = FOLThumbListCtrl::posterFrameProvider();
        return provider ? provider(QString::fromStdString(item.szPath)) : QImage();
    }
    if (stored && !request.makeNew && cache.GetWords(&item, true)) {
        *stored = true;
        return QImage();
    }
    std::unique_ptr<BitmapImageRep> rep;
    if (!request.makeNew && !stored)
        rep = cache.Get(&item, request.size, true, request.getDict, request.getDict ? request.pageIndex : -1);
    if (!rep) {
        rep = cache.MakeThumb(item.szPath, &item, request.size, request.frame, request.makeDict,
                              request.makeDict ? request.pageIndex : -1);
        if (rep) {
            decoded = true;
        } else {
            _tag_FILESLIST copy = item;
            rep = cache.Get(&copy, request.size, false, nullptr, -1);
        }
    }
    if (!rep)
        return QImage();
    if (decoded) {
        const bool added = cache.Add(&item, false);
        item.thumbPixels.clear();
        item.thumbPixels.shrink_to_fit();
        if (added && stored) {
            *stored = true;
            return QImage();
        }
    }
    return FOLImageFromBitmap(*rep);
}

// ---------------------------------------------------------------------------------------
// results

FOLThumbResults::FOLThumbResults() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

FOLThumbResults::~FOLThumbResults()
{
    Nodes::free(m_pending);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void FOLThumbResults::wake()
{
    if (m_wakeFd < 0)
        return;
    const uint64_t one = 1;
    // Only a full counter refuses, and then a wake-up is raised already.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void FOLThumbResults::push(FOLThumbResult result)
{
    if (!m_open.load())
        return;
    // What the main thread has finished with is freed here, on a worker.
    Nodes::free(m_spent.takeAll());
    m_incoming.push(new Node{std::move(result)});
    if (!m_asked.exchange(true))
        wake();
}

void FOLThumbResults::take(const std::function<void(FOLThumbResult&)>& each)
{
    if (m_wakeFd >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
    }
    // Lowered before the list is taken: a push after the take raises it again.
    m_asked.store(false);
    Node** tail = &m_pending;
    while (*tail)
        tail = &(*tail)->next;
    *tail = m_incoming.takeInOrder();

    Node* batch = m_pending;
    Node* last = nullptr;
    size_t n = 0;
    for (Node* node = batch; node && n < kBatch; node = node->next, ++n)
        last = node;
    if (!last)
        return;
    m_pending = last->next;
    last->next = nullptr;
    if (m_pending)
        wake();
    for (Node* node = batch; node; node = node->next)
        each(node->value);
    m_spent.push(batch, last); // handed back whole; the next push frees them
}

void FOLThumbResults::discard()
{
    Nodes::free(m_incoming.takeAll());
    Nodes::free(m_spent.takeAll());
    Nodes::free(m_pending);
    m_pending = nullptr;
}

void FOLThumbResults::setOpen(bool open)
{
    m_open = open;
    if (!open)
        discard();
}

// ---------------------------------------------------------------------------------------
// the folder scan

void FOLThumbScanState::run(size_t piece)
{
    struct End {
        FOLThumbScanState* s;
        ~End()
        {
            if (s->piecesLeft.fetch_sub(1) == 1) {
                // The list holds the cache it was handed; were this the last hold, its
                // index is written here, inside the scan, not whenever the pool lets
                // the scan go.
                std::shared_ptr<ThumbCache> last;
                {
                    std::lock_guard lock(s->m);
                    last.swap(s->cache);
                }
                last.reset();
                FOLThumbResult end;
                end.kind = FOLThumbResult::ScanEnd;
                end.scan = s->scanNo;
                if (!s->cancel.load())
                    s->results->push(std::move(end));
            }
        }
    } end{this};
    if (piece == 0) {
        // The cells on screen are what the user waits for: this piece runs at the
        // starter's priority, so it makes them too, beside the other pieces.
        const std::shared_ptr<ThumbCache> mine = list();
        if (mine && !cancel.load())
            firstScreenful(*mine);
        return;
    }
    std::shared_ptr<ThumbCache> mine;
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return listed || cancel.load(); });
        mine = cache;
    }
    if (mine && !cancel.load())
        thumbnails(*mine);
}

std::shared_ptr<ThumbCache> FOLThumbScanState::list()
{
    std::shared_ptr<ThumbCache> made;
    FOLThumbListCtrl::runWorkHook(0, folder);
    FOLFolderListing found;
    FOLThumbListFolder(folder, extensions, found, &cancel);
    if (!cancel.load()) {
        FOLThumbSortListing(found, sort);
        const size_t n = found.files.size();
        if (n > 0)
            made = FOLFolderCache(folder, dbName, writes ? writes->hold() : nullptr);
        claimed = std::make_unique<std::atomic<uint8_t>[]>(n);
        unclaimed = n;
        FOLThumbResult listedResult;
        listedResult.kind = FOLThumbResult::Listed;
        listedResult.scan = scanNo;
        listedResult.cache = made;
        auto listedItems = std::make_shared<FOLListedItems>();
        listedItems->borderColour = borderColour;
        listedItems->borderSize = borderSize;
        listedItems->items.reserve(n);
        files.reserve(n);
        const std::string prefix = folder + "/";
        paths.reserve(n * prefix.size() + found.names.size());
        for (size_t i = 0; i < n; ++i) {
            const FOLFolderListing::File& f = found.files[i];
            const size_t at = paths.size();
            paths.append(prefix).append(found.name(f));
            files.push_back({at, paths.size() - at, f.modTime, f.size});
            auto* item = new _tag_FILESLIST;
            item->szPath.assign(paths, at, paths.size() - at);
            item->dwModTime = f.modTime;
            item->dwFileSize = f.size;
            item->clrBorder = borderColour;
            item->nBorderSize = borderSize;
            listedItems->items.push_back(item);
            listedItems->pending.emplace_hint(listedItems->pending.end(), long(i), long(i));
        }
        listedResult.listed = std::move(listedItems);
        results->push(std::move(listedResult));
    }
    {
        std::lock_guard lock(m);
        listed = true;
        if (!cancel.load())
            cache = made;
    }
    cv.notify_all();
    return made;
}

FOLThumbRequest FOLThumbScanState::scanRequest()
{
    FOLThumbRequest req = request;
    req.makeDict = req.makeDict ? &albDict : nullptr;
    return req;
}

void FOLThumbScanState::thumbnails(ThumbCache& cache)
{
    const size_t n = files.size();
    if (n == 0)
        return;
    const FOLThumbRequest req = scanRequest();
    while (!cancel.load() && unclaimed.load() > 0) {
        FOLThreadPool::shared().runUrgentPiece();
        if (suspended.load()) {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return !suspended.load() || cancel.load(); });
            continue;
        }
        // Visible rows first: a scroll moves the cursor; walking on wraps around to what
        // a jump skipped.
        makeThumbnail(cursor.fetch_add(1) % n, req, cache);
    }
}

void FOLThumbScanState::firstScreenful(ThumbCache& cache)
{
    const size_t n = files.size();
    const FOLThumbRequest req = scanRequest();
    const size_t first = cursor.load() % std::max<size_t>(n, 1);
    for (size_t k = 0; k < shownCells && first + k < n && !cancel.load() && !suspended.load(); ++k)
        makeThumbnail(first + k, req, cache);
}

void FOLThumbScanState::makeThumbnail(size_t i, const FOLThumbRequest& req, ThumbCache& cache)
{
    if (claimed[i].exchange(1))
        return;
    unclaimed.fetch_sub(1);
    _tag_FILESLIST item;
    item.szPath.assign(paths, files[i].pathAt, files[i].pathLength);
    item.dwModTime = files[i].modTime;
    item.dwFileSize = files[i].size;
    // Past the list's bound of decoded thumbnails a cached one is only checked; its
    // cell reads it back when it is drawn.
    bool decoded = false, stored = false;
    const bool withImage = imagesLeft.fetch_sub(1) > 0;
    QImage image = FOLMakeThumbnail(cache, item, req, decoded, withImage ? nullptr : &stored);
    if (cancel.load())
        return;
    results->push(thumbResult(scanNo, int(i), item, std::move(image), stored));
}

void FOLThumbScanState::stop()
{
    cancel = true;
    std::shared_ptr<ThumbCache> dropped; // let go after the lock
    {
        std::lock_guard lock(m);
        dropped.swap(cache);
    }
    cv.notify_all();
}

void FOLThumbScanState::setSuspended(bool on)
{
    {
        std::lock_guard lock(m);
        suspended = on;
    }
    cv.notify_all();
}

// ---------------------------------------------------------------------------------------
// single thumbnails

void FOLThumbTaskQueue::releaseDone()
{
    Nodes::free(m_done.takeAll());
}

void FOLThumbTaskQueue::push(FOLThumbTask task, const std::shared_ptr<FOLThumbTaskQueue>& self)
{
    releaseDone();
    m_incoming.push(new Node{std::move(task)});
    if (m_cancel.load() || m_running.exchange(true))
        return;
    // The previous drain has left its loop: its handle is let go rather than waited on,
    // which would take the pool's lock on the main thread.
    m_job.detach();
    // Cells on screen wait for these: they go before the folder scan's files, whose pieces
    // hand their thread over between two files.
    m_job = FOLThreadPool::shared().submit(
        1,
        [self, hold = writes ? writes->hold() : nullptr](size_t) mutable {
            self->drain();
            hold.reset(); // the drain's caches have written their indexes
        },
        1, true);
}

void FOLThumbTaskQueue::drain()
{
    std::map<std::string, std::shared_ptr<ThumbCache>> caches;
    for (;;) {
        Node* last = nullptr;
        Node* oldest = m_incoming.takeInOrder(&last);
        if (!oldest) {
            m_running.store(false);
            // A task linked in before the flag went down finds no drain: take it here.
            if (m_incoming.empty() || m_running.exchange(true))
                return;
            continue;
        }
        for (Node* node = oldest; node; node = node->next) {
            const FOLThumbTask& task = node->value;
            if (m_cancel.load() || task.scan != currentScan.load())
                continue;
            // Worked on as a copy: the task stays as the main thread made it, for it to free.
            _tag_FILESLIST item = task.item;
            std::string dir;
            GetFilePathEx(item.szPath, dir);
            ThumbCache* cache = nullptr;
            if (task.folderCache && dir == task.folderCacheDir) {
                cache = task.folderCache.get();
            } else {
                auto& own = caches[dir];
                if (!own)
                    own = FOLFolderCache(dir, dbName);
                cache = own.get();
            }
            FOLThumbRequest req;
            req.makeNew = task.makeNew;
            req.size = size;
            req.getDict = task.getDict ? &task.dict : nullptr;
            req.makeDict = task.makeDict ? &task.dict : nullptr;
            req.pageIndex = task.pageIndex;
            bool decoded = false;
            QImage image = FOLMakeThumbnail(*cache, item, req, decoded);
            if (m_cancel.load() || task.scan != currentScan.load())
                continue;
            results->push(thumbResult(task.scan, task.index, item, std::move(image)));
        }
        m_done.push(oldest, last);
    }
}

void FOLThumbTaskQueue::stop()
{
    m_cancel = true;
    m_job.cancel();
    m_job.detach();
}
