#include "FOLThumbScan.h"

#include "FOLFileHelpers.h"
#include "FOLQImageBridge.h"
#include "FOLThumbListCtrl.h"
#include "ThumbCache.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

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

std::shared_ptr<ThumbCache> FOLMakeSharedCache(std::shared_ptr<void> hold)
{
    return std::shared_ptr<ThumbCache>(new ThumbCache, [hold = std::move(hold)](ThumbCache* cache) mutable {
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
            // Owned by the piece alone, so a piece the pool drops at exit still frees it, and
            // a piece that has already run leaves no last hold here.
            FOLThreadPool::shared()
                .submit(1,
                        [owner = std::shared_ptr<ThumbCache>(cache), hold = std::move(hold)](size_t) mutable {
                            owner.reset();
                            hold.reset();
                        },
                        1)
                .detach();
        } else {
            delete cache;
            hold.reset();
        }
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

void FOLThumbResults::push(FOLThumbResult result)
{
    bool wake = false;
    {
        std::lock_guard guard(lock);
        if (!open)
            return;
        queue.push_back(std::move(result));
        wake = !asked;
        asked = true;
    }
    if (wake)
        ask(0);
}

void FOLThumbResults::ask(int delayMs)
{
    // Posted to the application, which outlives every list; the results may be gone by then.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto deliver = [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->deliver();
    };
    if (delayMs > 0)
        QTimer::singleShot(delayMs, app, std::move(deliver));
    else
        QMetaObject::invokeMethod(app, std::move(deliver), Qt::QueuedConnection);
}

void FOLThumbResults::deliver()
{
    if (receiver)
        receiver->takeResults(shared_from_this());
}

void FOLThumbResults::take(std::vector<FOLThumbResult>& out)
{
    std::unique_lock guard(lock, std::try_to_lock);
    if (!guard.owns_lock()) {
        ask(1);
        return;
    }
    while (!queue.empty() && out.size() < kBatch) {
        out.push_back(std::move(queue.front()));
        queue.pop_front();
    }
    // The next batch comes after what else waits in the event loop.
    const bool more = !queue.empty();
    asked = more;
    guard.unlock();
    if (more)
        ask(0);
}

void FOLThumbResults::discard()
{
    std::deque<FOLThumbResult> dropped; // let go after the lock: a result may hold a cache
    std::lock_guard guard(lock);
    dropped.swap(queue);
}

void FOLThumbResults::setReceiver(FOLThumbListCtrl* list)
{
    receiver = list;
    std::deque<FOLThumbResult> dropped;
    std::lock_guard guard(lock);
    open = list != nullptr;
    if (!list) {
        dropped.swap(queue);
        asked = false;
    }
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
        made = FOLMakeSharedCache(writes ? writes->hold() : nullptr);
        if (n > 0)
            made->InitScan(folder, dbName, 0, std::string());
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

void FOLThumbTaskQueue::push(FOLThumbTask task, const std::shared_ptr<FOLThumbTaskQueue>& self)
{
    std::lock_guard lock(m);
    tasks.push_back(std::move(task));
    if (running)
        return;
    running = true;
    // The previous drain has left its loop: its handle is let go rather than waited on,
    // which would take the pool's lock on the main thread.
    job.detach();
    // Cells on screen wait for these: they go before the folder scan's files, whose pieces
    // hand their thread over between two files.
    job = FOLThreadPool::shared().submit(
        1,
        [self, hold = writes ? writes->hold() : nullptr](size_t) mutable {
            self->drain();
            hold.reset(); // the drain's caches have written their indexes
        },
        1, true);
}

void FOLThumbTaskQueue::drain()
{
    std::map<std::string, std::unique_ptr<ThumbCache>> caches;
    for (;;) {
        FOLThumbTask task;
        std::shared_ptr<ThumbCache> shared;
        std::string sharedDir;
        {
            std::lock_guard lock(m);
            if (tasks.empty() || cancel.load()) {
                running = false;
                return;
            }
            task = std::move(tasks.front());
            tasks.pop_front();
            shared = folderCache;
            sharedDir = folderCacheDir;
        }
        std::string dir;
        GetFilePathEx(task.item.szPath, dir);
        ThumbCache* cache = nullptr;
        if (shared && dir == sharedDir) {
            cache = shared.get();
        } else {
            auto& own = caches[dir];
            if (!own) {
                own = std::make_unique<ThumbCache>();
                own->InitScan(dir, dbName, 0, std::string());
            }
            cache = own.get();
        }
        FOLThumbRequest req;
        req.makeNew = task.makeNew;
        req.size = size;
        req.getDict = task.getDict ? &task.dict : nullptr;
        req.makeDict = task.makeDict ? &task.dict : nullptr;
        req.pageIndex = task.pageIndex;
        bool decoded = false;
        QImage image = FOLMakeThumbnail(*cache, task.item, req, decoded);
        if (cancel.load())
            continue;
        results->push(thumbResult(task.scan, task.index, task.item, std::move(image)));
    }
}

void FOLThumbTaskQueue::stop()
{
    cancel = true;
    std::lock_guard lock(m);
    tasks.clear();
    job.cancel();
    job.detach();
}
