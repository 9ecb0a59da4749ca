/*
 * Shows the files of a folder, or files added one by one, as a scrolling grid of thumbnails.
 * Items, decoded pictures and reload flags lie in parallel vectors under one index, which is also
 * the grid's cell index, so whatever adds, deletes, moves or sorts items must change them
 * together. setFolder starts detached pool work; the listing, the thumbnails and the end of the
 * scan come back through m_results, and takeResults hands them to onListed, onThumb and
 * onScanEnded. Decoded pictures are limited in number: drawing a finished cell whose picture was
 * dropped queues a task that brings it back. createThumbsCtrl must succeed first, because it makes
 * the grid the other methods work on.
 */
#include "FOLThumbListCtrl.h"

#include "FOLApplicationFolder.h"
#include "FOLFileHelpers.h"
#include "FOLKeyTable.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLQImageBridge.h"
#include "FOLThumbScan.h"
#include "ThumbCache.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Guards both g_workHook and g_poster. Readers copy the function out under the lock and use the
// copy after letting go.
std::mutex g_hookLock;
FOLThumbListCtrl::WorkHook g_workHook;
std::atomic<bool> g_hasWorkHook{false}; // spares every thumbnail the lock when none is set
FOLThumbListCtrl::PosterFrameProvider g_poster;

// Takes the entry at from out and puts it back so that it ends at index to, counted in the
// finished vector. Moving 1 to 3 in a b c d gives a c d b. Both must be valid indexes before the
// call; the size does not change.
template <typename T>
void moveEntry(std::vector<T>& v, int from, int to)
{
    T value = std::move(v[size_t(from)]);
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, std::move(value));
}

// Modification time and size of a readable file, as the list records them.
bool readStatus(const std::string& path, _tag_FILESLIST& item)
{
    struct stat st;
    // A missing path or a directory is refused and the item stays untouched.
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // A file that exists but cannot be read still counts as found; its item merely keeps the time
    // and size it had.
    if (::access(path.c_str(), R_OK) == 0) {
        item.dwModTime = uint32_t(st.st_mtime);
        item.dwFileSize = uint64_t(st.st_size);
    }
    return true;
}

// Accepts null, so callers can pass the result of item() for an index out of range. A description
// alone is not enough: the thumbnail has to be finished too.
bool hasToolTip(const _tag_FILESLIST* item)
{
    return item && item->bThumbDone && !item->szDesc.empty();
}

const QImage& tickMark()
{
    // Loaded once, at the first use. If the file cannot be read the image stays null, which
    // onDrawCell tests before drawing it.
    static const QImage image(QString::fromStdString((FOLApplicationFolder() / "Resources" / "TickMark.png").string()));
    return image;
}

} // namespace

void FOLThumbListCtrl::setWorkHook(WorkHook hook)
{
    std::lock_guard guard(g_hookLock);
    g_workHook = std::move(hook);
    // Set under the same lock as the hook, so the flag and the hook agree whenever the lock is
    // free. Setting an empty hook turns the flag off again.
    g_hasWorkHook = static_cast<bool>(g_workHook);
}

void FOLThumbListCtrl::runWorkHook(int stage, const std::string& path)
{
    if (!g_hasWorkHook.load())
        return;
    // The hook runs from a copy, outside the lock: a slow hook then blocks no other thread, and
    // one that calls setWorkHook does not deadlock. It may have been cleared between the flag test
    // and the lock, so the copy is tested again before the call.
    WorkHook hook;
    {
        std::lock_guard guard(g_hookLock);
        hook = g_workHook;
    }
    if (hook)
        hook(stage, path);
}

void FOLThumbListCtrl::setPosterFrameProvider(PosterFrameProvider provider)
{
    std::lock_guard guard(g_hookLock);
    g_poster = std::move(provider);
}

FOLThumbListCtrl::PosterFrameProvider FOLThumbListCtrl::posterFrameProvider()
{
    std::lock_guard guard(g_hookLock);
    return g_poster;
}

// Collects pictures and index nodes that workers allocated and the main thread has since taken out
// of use, so that they can be freed on the pool in one go. An extracted map node keeps its
// allocation until its handle is destroyed, which is why the handles are kept here.
struct FOLThumbListCtrl::WorkerMade {
    std::vector<QImage> images;
    std::vector<std::map<long, long>::node_type> pending;
};

FOLThumbListCtrl::WorkerMade& FOLThumbListCtrl::workerMade()
{
    if (!m_workerMade)
        m_workerMade = std::make_shared<WorkerMade>();
    return *m_workerMade;
}

void FOLThumbListCtrl::releaseWorkerMade()
{
    FOLReleaseOnPool(std::move(m_workerMade));
    // Leaves the pointer empty however the argument was taken, so the next workerMade() starts a
    // fresh collection instead of adding to one already handed over.
    m_workerMade.reset();
}

// ---------------------------------------------------------------------------------------
// creation and tear-down

FOLThumbListCtrl::FOLThumbListCtrl(QWidget* parent)
    : QScrollArea(parent), m_Cache(std::make_unique<ThumbCache>()), m_tasks(std::make_shared<FOLThumbTaskQueue>()),
      m_results(std::make_shared<FOLThumbResults>()), m_writes(std::make_shared<FOLPendingWrites>())
{
    m_results->setOpen(true);
    watchResults();
    // The queue gets the results and the pending writes here, before any queueTask can push work
    // that needs them.
    m_tasks->results = m_results;
    m_tasks->writes = m_writes;
    m_hFont = QFont(QStringLiteral("Helvetica"));
    m_hFont.setPixelSize(11);
    setFrameShape(QFrame::NoFrame);
    // The grid sets its own size from its cells in sizeToCells; a resizable widget would be
    // stretched to the viewport instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Work is cancelled and the queue stopped before the items go. The watch may already have been
// deleted by dropResultWatches when the application ended; its guarded pointer is then null and
// deleting it does nothing.
FOLThumbListCtrl::~FOLThumbListCtrl()
{
    cancelWork();
    m_tasks->stop();
    delete m_resultsWatch.data(); // before the results, whose descriptor it watches, may go
    m_results->setOpen(false);
    deleteAllItems();
}

// Returns 1 once the grid exists, and 0 without info or when the cell side is out of range. A
// refusal for size comes after the icon, style and colours were stored but before onCreate, so no
// grid is made by that call.
int FOLThumbListCtrl::createThumbsCtrl(QWidget* parent, const _tThumbinfo* info, const QString& DBname, unsigned mode)
{
    if (!info)
        return 0;
    QImage icon;
    if (!info->szIconName.isEmpty())
        icon = QImage(QString::fromStdString((FOLApplicationFolder() / "Resources").string()) + "/" + info->szIconName);
    else if (info->bAppIcon)
        icon = QApplication::windowIcon().pixmap(32, 32).toImage();
    // A named icon wins over the application icon, and one that fails to load is not replaced by
    // it: the cells then have no placeholder until their thumbnails arrive.
    if (!icon.isNull()) {
        m_hIcon = icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        bDisplayIcon = true;
    } else {
        m_hIcon = QImage();
        bDisplayIcon = false;
    }
    _nCtrlType = info->nCtrlType;
    _nCtrlMode = mode;
    _dwStyle = info->dwStyle;
    _dwColor = info->clrBack;
    _ImgBackClr = info->clrImageBack;
    _TextClr = info->clrText;
    _ItemSelClr = info->clrSelection;
    setExtensions(info->szExtensions, false);
    _szThumb = QSizeF(info->nThumbWidth, info->nThumbHeight);
    // Cells are square, with 8 added to the thumbnail height. A height of 100 gives 108, the
    // largest side accepted, and a height of 56 gives 64, the smallest.
    const int side = info->nThumbHeight + 8;
    _szItem = QSizeF(side, side);
    if (side < 64 || side > 108) {
        FOLMac_Edtr_Alert::run(parent, FOLMac_Edtr_Alert::text(QStringLiteral("Width or Height cannot be < 64 to > 100.")),
                               {QStringLiteral("Ok")}, QString(), FOLMac_Edtr_Alert::Style::Warning);
        return 0;
    }
    m_tasks->size = _szThumb;
    onCreate(parent);
    // Only the last path component is kept: a/b/thumbs becomes thumbs. The queue's copy is set
    // right after, so tasks and folder scans use the same name.
    _dbname = DBname.contains(QLatin1Char('/')) ? DBname.section(QLatin1Char('/'), -1) : DBname;
    m_tasks->dbName = _dbname.toStdString();
    return 1;
}

void FOLThumbListCtrl::onCreate(QWidget* parent)
{
    // Made with the list as its control but without a parent widget; setWidget below makes the
    // scroll area its owner, which deletes it with the list.
    m_pThumbnailMatrix = new FOLMacThumbnailMatrix(this);
    m_pThumbnailMatrix->setCellSize(_szItem.toSize());
    m_pThumbnailMatrix->setSelectionMode(_dwStyle & THS_SINGLESEL);
    m_pThumbnailMatrix->clearThumbnailMatrix();
    // The grid's one cell holds no item yet: nothing may select it.
    m_pThumbnailMatrix->setCellEnabled(0, false);
    setWidget(m_pThumbnailMatrix);
    if (parent) {
        // A layout the parent already has is used as it is; only a parent without one gets a new
        // layout with no margins.
        if (!parent->layout()) {
            auto* layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        parent->layout()->addWidget(this);
        resize(parent->size());
    }
    // Counted after the list was given its parent's size, since the available width depends on it.
    iNumberOfColumns = FOLThumbColumnCount(availableWidth(), _szItem.toSize().height());
    setBackColor(_dwColor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (_dwStyle & THS_BORDER)
        setFrameShape(QFrame::Box);
    // One arrow click moves exactly one row.
    verticalScrollBar()->setSingleStep(_szItem.toSize().height() + 4);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onVerticalScroll(); });
    // Null makes the grid itself the drop target, if the style allows drops.
    setDropWindow(nullptr);
    m_pThumbnailMatrix->setDragSupported(true);
    m_pThumbnailMatrix->setFocus();
}

void FOLThumbListCtrl::cancelWork()
{
    // The scan is only told to stop and is not waited for. Its pieces on the pool hold their own
    // reference to the state, so dropping the list's reference here leaves them something valid to
    // work on until they finish.
    if (m_scan) {
        m_scan->stop();
        FOLReleaseOnPool(std::move(m_scan));
    }
    m_scanRunning = false;
    m_suspended = false;
    // New work gets a new number: whatever the old work still hands over is dropped.
    ++m_scanNo;
    m_tasks->currentScan = m_scanNo; // the tasks queued so far are skipped
    m_folderCache.reset();
    // Tasks done with hold the folder's cache too: let go of them now, so its index is
    // written when the list leaves the folder, not at the next thumbnail asked for.
    m_tasks->releaseDone();
}

void FOLThumbListCtrl::deleteAllItems()
{
    // The items and pictures are freed on the pool: the main thread only hands them over.
    // Most were made by workers, and freeing them here would take the workers' allocator
    // locks, which a worker below this thread's priority may hold for long.
    struct Dropped {
        // The file list owns its items through plain pointers, so each must be deleted exactly
        // once. The swap below empties the list and makes this piece their sole owner.
        std::vector<_tag_FILESLIST*> items;
        std::vector<QImage> images;
        ~Dropped()
        {
            for (_tag_FILESLIST* item : items)
                delete item;
        }
    };
    auto dropped = std::make_shared<Dropped>();
    dropped->items.swap(m_Cache->m_FileList);
    dropped->images.swap(m_hImageList);
    // Moved into the piece: with a copy kept here, a piece that had already run would leave
    // the freeing to this thread after all.
    if (!dropped->items.empty() || !dropped->images.empty())
        FOLReleaseOnPool(std::move(dropped));
    // These refer to items by index or by path and would be wrong for the next set of items, so
    // they go together with them.
    m_reloadAsked.clear();
    m_decodedOrder.clear();
    m_decodedCount = 0;
    m_held.clear();
    releaseWorkerMade();
}

// ---------------------------------------------------------------------------------------
// folder scans

namespace {

// The result watches made in the running application's event loop. A watch of a descriptor is
// known to that loop only, and the loop's part of it stays in the event sources the process
// shares: a watch must go while its application still stands, not when the next one (of the
// same process, with a list kept in a shared panel) makes its own.
QList<QPointer<QObject>>& resultWatches()
{
    static QList<QPointer<QObject>> watches;
    return watches;
}

void dropResultWatches()
{
    // The shared list is emptied before the watches are deleted, so an application started later
    // in the same process finds it empty and registers this routine again. Watches that went with
    // their list are null by now, and deleting them does nothing.
    const QList<QPointer<QObject>> watches = std::exchange(resultWatches(), {});
    for (const QPointer<QObject>& watch : watches)
        delete watch.data();
}

} // namespace

// Does nothing while a watch exists. setFolder and queueTask call it again because the watch may
// have gone with an earlier application while the list lived on; without a new one their results
// would wait unseen.
void FOLThumbListCtrl::watchResults()
{
    if (m_resultsWatch)
        return;
    // An empty list means that no watch was made yet under this application, so the clean-up is
    // registered once for it and not once for each list.
    if (resultWatches().isEmpty())
        qAddPostRoutine(dropResultWatches); // called as the application goes, before its event loop
    if (m_results->wakeFd() >= 0) {
        auto* notifier = new QSocketNotifier(qintptr(m_results->wakeFd()), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { takeResults(); });
        m_resultsWatch = notifier;
    } else {
        // Without an eventfd the results are looked for now and then.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] { takeResults(); });
        poll->start(10);
        m_resultsWatch = poll;
    }
    resultWatches() << m_resultsWatch;
}

// Starts listing a folder and returns 0 at once; the items arrive later in onListed. Returns -1,
// with the old contents kept, if the control is not visible, is not in mode 0, has no grid or is
// given an empty folder.
int FOLThumbListCtrl::setFolder(const QString& folder, bool bMakeNewThumb, unsigned nFrame)
{
    if (!_bVisibleCtrl || _nCtrlMode != 0 || folder.isEmpty() || !m_pThumbnailMatrix)
        return -1;
    // Has to come before the scan state is filled in: it raises m_scanNo, and the new scan must
    // carry the new number or its results would be dropped.
    cancelWork();
    deleteAllItems();
    m_pThumbnailMatrix->clearThumbnailMatrix();
    m_pThumbnailMatrix->setCellEnabled(0, false);
    _bMakeNewThumb = bMakeNewThumb;
    _nFrame = nFrame;
    m_nTotalCount = 0;
    _strDir = folder;

    // The state takes its own values of the settings, so that later changes to the list do not
    // reach a scan already running.
    auto scan = std::make_shared<FOLThumbScanState>();
    scan->results = m_results;
    scan->writes = m_writes;
    scan->scanNo = m_scanNo;
    scan->folder = folder.toStdString();
    scan->dbName = _dbname.toStdString();
    scan->extensions = _grext;
    scan->sort = SortParam{m_nLastSortType, char(m_bLastSortOrder)};
    scan->request.makeNew = bMakeNewThumb;
    scan->request.frame = nFrame;
    scan->request.size = _szThumb;
    scan->albDict = albDict;
    scan->imagesLeft = long(m_maxDecoded);
    scan->borderColour = _dwBorderColor.rgba();
    scan->borderSize = int32_t(_dwBorderSize);
    // Points into the scan's own copy of the dictionary, not the list's, so it stays valid for as
    // long as the scan state does.
    scan->request.makeDict = bIsStoryBoard ? &scan->albDict : nullptr;
    FOLThreadPool& pool = FOLThreadPool::shared();
    const unsigned workers = std::max(1u, pool.workerCount());
    // One piece lists the folder and the others make thumbnails. With 4 workers that is 5 pieces:
    // run(0) for the listing and run(1) to run(4) behind it.
    scan->piecesLeft = int(workers + 1);
    const int step = _szItem.toSize().height() + 4;
    // Rows are rounded up so that a partly visible one counts. With a step of 112, a viewport 500
    // high and 6 columns, (500 + 111) / 112 gives 5 rows, so 30 cells. At least one column is
    // assumed.
    scan->shownCells = size_t(std::max(1, iNumberOfColumns) * ((viewport()->height() + step - 1) / std::max(1, step)));
    m_scan = scan;
    m_scanRunning = true;
    watchResults();
    // The listing is what the user waits for; the thumbnails fill in behind it. Both hold
    // all they use: the list never waits for them.
    pool.submit(1, [scan](size_t) { scan->run(0); }, 1, true).detach();
    pool.submit(workers, [scan](size_t piece) { scan->run(piece + 1); }, workers).detach();
    return 0;
}

void FOLThumbListCtrl::onListed(int scan, FOLListedItems& listed, std::shared_ptr<ThumbCache> cache)
{
    if (scan != m_scanNo)
        return;
    m_folderCache = cache;
    // Also removes items that were added by addFromDir while the folder was being listed. The swap
    // after it makes this list the owner of the listed items.
    deleteAllItems();
    m_Cache->m_FileList.swap(listed.items);
    m_Cache->m_PendingIndex.swap(listed.pending);
    const size_t n = m_Cache->m_FileList.size();
    // Made with the border of the list's start; one set since then holds for them.
    if (listed.borderColour != _dwBorderColor.rgba() || listed.borderSize != int32_t(_dwBorderSize))
        for (_tag_FILESLIST* item : m_Cache->m_FileList) {
            item->clrBorder = _dwBorderColor.rgba();
            item->nBorderSize = int32_t(_dwBorderSize);
        }
    m_nTotalCount = unsigned(n);
    // Pictures and reload flags get one entry for each item before the grid is laid out, because
    // drawing a cell reads them by the item's index.
    m_hImageList.assign(n, QImage());
    m_reloadAsked.assign(n, 0);
    m_pThumbnailMatrix->clearThumbnailMatrix();
    adjustThumbnailMatrix(int(n));
    // The workers are told the first visible row now that the grid has its rows, without waiting
    // for the user to scroll.
    onVerticalScroll();
    // Sent last, so that a slot finds the items, the pictures and the grid already in agreement.
    emit listingDone(int(n));
}

// Puts a finished thumbnail, or word of one, into its item. It serves scans and single tasks
// alike, and the index it brings is only a hint: insertions, deletions and sorting may have moved
// the item since, so the path is compared as well.
void FOLThumbListCtrl::onThumb(int scan, int index, const std::string& path, const QImage& image,
                               const _tag_FILESLIST& words, bool stored)
{
    if (scan != m_scanNo)
        return;
    const int count = itemCount();
    if (index < 0 || index >= count || m_Cache->m_FileList[size_t(index)]->szPath != path) {
        // The item moved while its thumbnail was made: find it by its file.
        index = -1;
        for (int i = 0; i < count; ++i) {
            const _tag_FILESLIST* it = m_Cache->m_FileList[size_t(i)];
            // The same file can be in the list twice; the entry still waiting for its thumbnail is
            // the one wanted.
            if (it->szPath == path && !it->bThumbDone) {
                index = i;
                break;
            }
        }
        if (index < 0)
            return;
    }
    _tag_FILESLIST* item = m_Cache->m_FileList[size_t(index)];
    item->dwImageType = words.dwImageType;
    item->nImageWidth = words.nImageWidth;
    item->nImageHeight = words.nImageHeight;
    item->dwBpp = words.dwBpp;
    // An empty text does not wipe out a description the item already has, such as one given
    // through setToolTip.
    if (!words.szDesc.empty())
        item->szDesc = words.szDesc;
    // The set's entries were made by the listing worker.
    if (auto entry = m_Cache->m_PendingIndex.extract(long(index)); !entry.empty())
        workerMade().pending.push_back(std::move(entry));
    // The request has been answered, whatever came of it. Without this a picture evicted later
    // could not be asked for again.
    m_reloadAsked[size_t(index)] = 0;
    if (!image.isNull()) {
        item->bThumbDone = true;
        replaceImgList(index, image);
    } else if (stored) {
        // In the cache only: a cell on screen reads it back as it is drawn.
        item->bThumbDone = true;
        if (isIndexVisible(index))
            m_pThumbnailMatrix->update(getItemRect(index));
    }
    // Comes after bThumbDone and the description were set, because both are needed for a cell to
    // get a tooltip.
    if (_dwStyle & THS_TOOLTIP)
        setToolTipForCellAtIndex(index);
}

void FOLThumbListCtrl::takeResults()
{
    const std::shared_ptr<FOLThumbResults> results = m_results; // a slot may let the list's go
    results->take([this](FOLThumbResult& r) {
        switch (r.kind) {
        case FOLThumbResult::Listed: onListed(r.scan, *r.listed, r.cache); break;
        case FOLThumbResult::ScanEnd: onScanEnded(r.scan); break;
        case FOLThumbResult::Thumb: onThumb(r.scan, r.index, r.path, r.image, r.words, r.stored); break;
        }
    });
    // What the whole batch replaced or evicted goes to the pool as one piece, not one for each
    // result.
    releaseWorkerMade();
}

void FOLThumbListCtrl::onScanEnded(int scan)
{
    if (scan != m_scanNo || !m_scanRunning)
        return;
    // Cleared before the signal, so that a slot may sort at once: sortItems refuses while the scan
    // counts as running.
    m_scanRunning = false;
    FOLReleaseOnPool(std::move(m_scan)); // what its workers made is freed there
    emit scanFinished();
}

// The filter is replaced in any case, but a list of two characters or fewer does not start a
// rescan even when one is asked for.
void FOLThumbListCtrl::setExtensions(const QString& list, bool rescan)
{
    _grext = FOLThumbExtensionList(list);
    if (list.size() <= 2)
        return;
    // The folder is passed by reference to the very member setFolder assigns at its end. That
    // works only as long as nothing on the way there, cancelWork and deleteAllItems included,
    // clears _strDir.
    if (rescan)
        setFolder(_strDir, false, 0);
}

bool FOLThumbListCtrl::isAllowed(const QString& name) const
{
    return FOLThumbIsAllowed(_grext, name);
}

// Cancels first, so that results still on their way are stale by the time the items are gone.
// _strDir is kept: removeThumbnail and a rescan still refer to the folder last listed.
void FOLThumbListCtrl::clear()
{
    cancelWork();
    if (m_pThumbnailMatrix) {
        m_pThumbnailMatrix->clearThumbnailMatrix();
        m_pThumbnailMatrix->setCellEnabled(0, false);
    }
    deleteAllItems();
    m_nTotalCount = 0;
}

// Blocks the calling thread until the pending writes are done.
void FOLThumbListCtrl::clearAndWaitForWrites()
{
    clear();
    // Results on their way and tasks done with may hold a folder's cache; after the clear
    // all are stale.
    do {
        // Repeated in each round because work that was under way can hand over more results while
        // this waits, and the event loop, which would otherwise take them, does not run meanwhile.
        m_results->discard();
        m_tasks->releaseDone();
    } while (!m_writes->waitFor(5));
}

void FOLThumbListCtrl::clearAllAndWaitForWrites()
{
    // Goes through every widget of the application, hidden ones and those without a parent
    // included, so lists in closed windows are cleared too.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* list = qobject_cast<FOLThumbListCtrl*>(w))
            list->clearAndWaitForWrites();
}

// Pauses the folder scan. queueTask does not test m_suspended, and the next cancelWork, so also
// the next setFolder, clears it.
void FOLThumbListCtrl::suspendWorkerThread()
{
    m_suspended = true;
    if (m_scan)
        m_scan->setSuspended(true);
}

void FOLThumbListCtrl::resumeWorkerThread()
{
    m_suspended = false;
    if (m_scan)
        m_scan->setSuspended(false);
}

// True from setFolder until the scan's end has been taken or the work was cancelled. Single tasks
// from queueTask do not count.
bool FOLThumbListCtrl::isWorkerThreadRunning() const
{
    return m_scanRunning;
}

// Only remembers the order for the next setFolder; items already shown keep their places until
// sortItems is called.
void FOLThumbListCtrl::setSortParam(SortParam param)
{
    m_nLastSortType = param.nSortType;
    m_bLastSortOrder = param.bAscending;
}

void FOLThumbListCtrl::onVerticalScroll()
{
    // The workers go on from the first visible row.
    if (m_scan && m_scanRunning)
        m_scan->cursor.store(size_t(visibleFirstIndex()));
}

int FOLThumbListCtrl::visibleFirstIndex() const
{
    if (!m_pThumbnailMatrix)
        return 0;
    const int step = _szItem.toSize().height() + 4;
    // A row cut off at the top counts as visible. With a step of 112, 6 columns and a scroll value
    // of 300, 300 / 112 gives row 2, so index 12.
    return (verticalScrollBar()->value() / step) * m_pThumbnailMatrix->numberOfColumns();
}

bool FOLThumbListCtrl::isIndexVisible(int index) const
{
    if (!m_pThumbnailMatrix)
        return false;
    // The grid's position inside the viewport is negative once scrolled: at a scroll value of 300
    // it is -300, so the visible part starts at 300 in the grid's own coordinates.
    const QRect seen(-m_pThumbnailMatrix->pos(), viewport()->size());
    return m_pThumbnailMatrix->cellFrame(index).intersects(seen);
}

// Returns 0 when sorted, 1 when refused. The item pointers are reordered in place, then pictures,
// reload flags and selection are brought to the new positions.
int FOLThumbListCtrl::sortItems(int key, bool _basc)
{
    if (!m_pThumbnailMatrix)
        return 1;
    if (isWorkerThreadRunning()) {
        FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text(QStringLiteral("Can't sort before displaying all Images")),
                               {QStringLiteral("Ok")}, QString(), FOLMac_Edtr_Alert::Style::Critical);
        return 1;
    }
    // The caller's direction counts only for keys 0 to 3; any other key is passed on as not
    // ascending.
    const bool ascending = key >= 0 && key <= 3 ? _basc : false;
    std::vector<_tag_FILESLIST*>& items = m_Cache->m_FileList;
    // Items are recognised by address, which sorting does not change and which no two entries
    // share.
    std::map<const _tag_FILESLIST*, int> oldIndex;
    for (size_t i = 0; i < items.size(); ++i)
        oldIndex[items[i]] = int(i);
    // Copies are needed because the originals are overwritten position by position below. Copying
    // the pictures is cheap: QImage shares its pixels until one is changed.
    const std::vector<QImage> images = m_hImageList;
    const std::vector<char> reload = m_reloadAsked;
    std::vector<char> wasSelected(items.size(), 0);
    for (int i : m_pThumbnailMatrix->selectedCells())
        if (size_t(i) < wasSelected.size())
            wasSelected[size_t(i)] = 1;
    quickSort(items, SortParam{key, char(ascending)});
    deSelectAll();
    for (size_t i = 0; i < items.size(); ++i) {
        // If the item that was at 5 is now at 0, entry 0 takes picture, flag and selection from
        // entry 5 of the copies.
        const int old = oldIndex[items[i]];
        const int row = int(i) / m_pThumbnailMatrix->numberOfColumns(), col = int(i) % m_pThumbnailMatrix->numberOfColumns();
        if (wasSelected[size_t(old)]) {
            if (m_pThumbnailMatrix->isUseSelectionMode())
                m_pThumbnailMatrix->selectCellAtRow(row, col);
            else
                m_pThumbnailMatrix->highlightCell(true, row, col);
            m_pThumbnailMatrix->handleSelectionChange(int(i), 1);
        }
        m_hImageList[i] = images[size_t(old)];
        m_reloadAsked[i] = reload[size_t(old)];
        if ((_dwStyle & THS_TOOLTIP) && !items[i]->szDesc.empty())
            setToolTipForCellAtIndex(int(i));
    }
    m_pThumbnailMatrix->update();
    return 0;
}

// ---------------------------------------------------------------------------------------
// items

int FOLThumbListCtrl::itemCount() const
{
    return int(m_Cache->m_FileList.size());
}

const _tag_FILESLIST* FOLThumbListCtrl::item(int index) const
{
    // Null for any index out of range, which lets the other methods use this as their range check.
    return index >= 0 && index < itemCount() ? m_Cache->m_FileList[size_t(index)] : nullptr;
}

// Asks the pool for the thumbnail of one item. The index must be valid, as it is not checked here.
// The answer comes back through onThumb under the current scan number, so a cancelWork in between
// makes it void.
void FOLThumbListCtrl::queueTask(int index, bool makeNew, bool)
{
    FOLThumbTask task;
    task.scan = m_scanNo;
    task.index = index;
    // A copy, so that the worker does not read an item the main thread may change or delete
    // meanwhile.
    task.item = *m_Cache->m_FileList[size_t(index)];
    task.makeNew = makeNew;
    task.dict = albDict;
    task.getDict = bIsStoryBoard || bIsOpenAlbum || bIsExportWindow;
    task.makeDict = bIsStoryBoard;
    task.pageIndex = index;
    // Set only after a folder was listed and until the next cancelWork. Tasks for files added to a
    // list without a folder go out without a cache.
    if (m_folderCache) {
        task.folderCache = m_folderCache;
        task.folderCacheDir = _strDir.toStdString();
    }
    watchResults();
    m_tasks->push(std::move(task), m_tasks);
}

// Adds, inserts or replaces one file and returns the index it got, or -1 if refused. An index of
// -1 appends, and so does one past the end: with 10 items, index 25 ends up as 10. Inside the list
// bInsert decides between pushing later items back and replacing the one there.
int FOLThumbListCtrl::addFromDir(const QString& path, int _indx, bool bInsert, bool bMakeNewThumb, unsigned)
{
    if (!m_pThumbnailMatrix)
        return -1;
    const int total = getTotalCount();
    // Owned here until the list takes it, so the early returns below free it.
    auto item = std::make_unique<_tag_FILESLIST>();
    std::string folder, name;
    GetFilePathEx(path.toStdString(), folder);
    GetFileNameEx(path.toStdString(), name);
    PathCombine(item->szPath, folder, name);
    if (name.empty() || !isAllowed(path) || !readStatus(item->szPath, *item))
        return -1;
    item->clrBorder = _dwBorderColor.rgba();
    item->nBorderSize = int32_t(_dwBorderSize);
    std::vector<_tag_FILESLIST*>& items = m_Cache->m_FileList;
    int p = _indx == -1 ? total : _indx;
    if (p < 0)
        return -1;
    // Worked out before the list grows. After an append p would lie inside the list as well, and
    // the new item would pass for a replacement.
    const bool replacing = p < int(items.size()) && !bInsert;
    if (p < int(items.size())) {
        if (bInsert) {
            items.insert(items.begin() + p, item.release());
            m_hImageList.insert(m_hImageList.begin() + p, QImage());
            m_reloadAsked.insert(m_reloadAsked.begin() + p, 0);
        } else {
            delete items[size_t(p)];
            items[size_t(p)] = item.release();
        }
    } else {
        items.push_back(item.release());
        m_hImageList.emplace_back();
        m_reloadAsked.push_back(0);
        p = total;
    }
    // A replacement changes neither the number of items nor their places, so the grid keeps its
    // shape.
    if (!replacing)
        arrangeThumbListCtrl(p);
    // The cell shows the placeholder (or, replaced, its previous picture) until the
    // thumbnail comes from the pool: cached, or decoded.
    queueTask(p, bMakeNewThumb, true);
    return p;
}

// Makes the thumbnails from first to _indxEnd anew, both included; an end before first means first
// alone. It stops with false at the first item that is missing or unreadable, with the earlier
// ones already queued.
bool FOLThumbListCtrl::refreshItem(unsigned first, unsigned _indxEnd)
{
    for (unsigned i = first; i <= std::max(first, _indxEnd); ++i) {
        if (i >= unsigned(itemCount()))
            return false;
        _tag_FILESLIST* it = m_Cache->m_FileList[i];
        if (!it || ::access(it->szPath.c_str(), R_OK) != 0)
            return false;
        struct stat st;
        // Updated before queueTask, which copies the item: the task then carries the file's
        // present time.
        if (::stat(it->szPath.c_str(), &st) == 0)
            it->dwModTime = uint32_t(st.st_mtime);
        queueTask(int(i), true, false);
    }
    return true;
}

void FOLThumbListCtrl::deleteItem(int index)
{
    // Items and images stay aligned: an index past the items is refused.
    if (index < 0 || index >= itemCount() || index >= getTotalCount())
        return;
    // The count covers pictures in memory, so it has to be corrected while the slot can still be
    // looked at.
    if (!m_hImageList[size_t(index)].isNull())
        --m_decodedCount;
    // Looked up by the item's own path, so this must come before the item is deleted.
    m_held.erase(m_Cache->m_FileList[size_t(index)]->szPath);
    m_hImageList.erase(m_hImageList.begin() + index);
    m_reloadAsked.erase(m_reloadAsked.begin() + index);
    delete m_Cache->m_FileList[size_t(index)];
    m_Cache->m_FileList.erase(m_Cache->m_FileList.begin() + index);
    // Later items have all moved down by one, so every cell from here on shows something else.
    arrangeThumbListCtrl(index);
    // Read after the new layout, which may have fewer columns than before.
    const int cols = m_pThumbnailMatrix->numberOfColumns();
    if (index % cols != 0)
        m_pThumbnailMatrix->scrollCellToVisibleAtRow((index - 1) / cols, (index - 1) % cols);
}

// Moves item s to place d, shifting those between, or exchanges the two if swap is set. Equal or
// invalid indexes change nothing.
void FOLThumbListCtrl::swapItems(int s, int d, bool swap)
{
    const int count = itemCount();
    if (s == d || s < 0 || d < 0 || s >= count || d >= count)
        return;
    std::vector<_tag_FILESLIST*>& items = m_Cache->m_FileList;
    moveEntry(items, s, d);
    if (swap) {
        // The first move shifted the other item by one towards s, so it is fetched from there.
        // With a b c d e, s = 1 and d = 3, the first move gives a c d b e; d now stands at 2 and
        // goes to 1, giving a d c b e. When s is behind d it stands at d + 1 instead.
        moveEntry(items, s < d ? d - 1 : d + 1, s);
        setToolTipForCellAtIndex(s);
        setToolTipForCellAtIndex(d);
        std::swap(m_hImageList[size_t(s)], m_hImageList[size_t(d)]);
        std::swap(m_reloadAsked[size_t(s)], m_reloadAsked[size_t(d)]);
    } else {
        moveEntry(m_hImageList, s, d);
        moveEntry(m_reloadAsked, s, d);
    }
    // Only cells from the lower to the higher index can have changed, whichever way the item went.
    reArrangeThumbnails(std::min(s, d), std::max(s, d));
}

void FOLThumbListCtrl::getItemText(int index, QString* szText) const
{
    if (szText && item(index))
        *szText = QString::fromStdString(item(index)->szPath);
}

QRect FOLThumbListCtrl::getItemRect(int index) const
{
    return m_pThumbnailMatrix ? m_pThumbnailMatrix->cellFrame(index) : QRect();
}

QColor FOLThumbListCtrl::getBorderColor(int index) const
{
    return item(index) ? QColor::fromRgba(item(index)->clrBorder) : QColor();
}

// Sets the border for items listed or added from now on; items already there keep theirs.
void FOLThumbListCtrl::setBorderColor(const QColor& colour, unsigned size)
{
    _dwBorderColor = colour;
    _dwBorderSize = size;
}

void FOLThumbListCtrl::setBorderColor(int index, const QColor& col, unsigned size)
{
    if (!item(index))
        return;
    m_Cache->m_FileList[size_t(index)]->clrBorder = col.rgba();
    m_Cache->m_FileList[size_t(index)]->nBorderSize = int32_t(size);
    // Four points more on each side, so the gap around the cell is repainted too.
    m_pThumbnailMatrix->update(getItemRect(index).adjusted(-4, -4, 4, 4));
}

// Stores the text only. It is shown once the item's thumbnail is finished and its cell has been
// marked by setToolTipForCellAtIndex.
bool FOLThumbListCtrl::setToolTip(int index, const QString& desc)
{
    if (!item(index))
        return false;
    m_Cache->m_FileList[size_t(index)]->szDesc = desc.toStdString();
    return true;
}

// The colour is remembered in any case but used only with THS_BACKCOLOR; without that style the
// viewport takes the application's button colour.
void FOLThumbListCtrl::setBackColor(const QColor& colour)
{
    _dwColor = colour;
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window,
                 (_dwStyle & THS_BACKCOLOR) ? colour : QApplication::palette().color(QPalette::Button));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
}

int FOLThumbListCtrl::destinationIndex() const
{
    return m_pThumbnailMatrix ? m_pThumbnailMatrix->getIndexForRow(m_pThumbnailMatrix->destinationRow(),
                                                                   m_pThumbnailMatrix->destinationCol())
                              : -1;
}

bool FOLThumbListCtrl::addData(const _tag_FILESLIST* entry, const uint8_t* bits)
{
    if (_nCtrlType == 1 || !entry)
        return false;
    std::string folder;
    GetFilePathEx(entry->szPath, folder);
    const std::shared_ptr<ThumbCache> cache = FOLFolderCache(folder, _dbname.toStdString());
    // AddUserData is given a copy because it takes a pointer it could write through; the caller's
    // entry stays as it was.
    _tag_FILESLIST copy = *entry;
    // A thumbnail that was not stored (no bytes, a file that cannot be written) is no success.
    return cache->AddUserData(&copy, bits);
}

// Shows the given pixels for an item in place of its own thumbnail until releaseThumbnail. They
// are copied, so the caller may free bits afterwards. Refused without an item or pixels, or if a
// row is shorter than a thumbnail's width at 3 bytes a pixel.
bool FOLThumbListCtrl::holdThumbnail(int index, const _tag_FILESLIST& words, const uint8_t* bits, int rowBytes)
{
    const _tag_FILESLIST* it = item(index);
    if (!it || !bits || rowBytes < int(ThumbCache::kThumbSide * 3))
        return false;
    Held held;
    held.words = words;
    // Held under the list's own path, not the one in words. The held picture therefore follows its
    // item when it moves, and entries for the same file share it.
    held.words.szPath = it->szPath;
    held.words.thumbPixels.clear();
    held.bytes.resize(size_t(ThumbCache::kThumbSide) * ThumbCache::kThumbSide * 3);
    // Source rows may end in padding, so they are read rowBytes apart and stored without gaps.
    for (uint32_t y = 0; y < ThumbCache::kThumbSide; ++y)
        std::memcpy(&held.bytes[size_t(y) * ThumbCache::kThumbSide * 3], bits + size_t(y) * size_t(rowBytes), ThumbCache::kThumbSide * 3);
    m_held[it->szPath] = std::move(held);
    if (m_pThumbnailMatrix)
        m_pThumbnailMatrix->update(getItemRect(index));
    return true;
}

bool FOLThumbListCtrl::releaseThumbnail(int index)
{
    const _tag_FILESLIST* it = item(index);
    if (!it || m_held.erase(it->szPath) == 0)
        return false;
    if (m_pThumbnailMatrix)
        m_pThumbnailMatrix->update(getItemRect(index));
    return true;
}

bool FOLThumbListCtrl::holdsThumbnail(int index) const
{
    const _tag_FILESLIST* it = item(index);
    return it && m_held.count(it->szPath) != 0;
}

// Builds the picture from the held bytes when it is first needed and keeps it until the item's
// index or the album dictionary changes. A picture that could not be made is remembered as null
// too, and is not tried again at each repaint.
QImage FOLThumbListCtrl::heldImage(int index) const
{
    const _tag_FILESLIST* it = item(index);
    const auto found = it ? m_held.find(it->szPath) : m_held.end();
    if (found == m_held.end())
        return QImage();
    Held& held = found->second;
    // A page's place and the album's page count decide whether it shows as half a spread.
    if (held.madeAt != index || held.madeWith != albDict) {
        // Outside the three album modes no dictionary and a page index of -1 are passed, so the
        // thumbnail is not treated as a page.
        const bool pages = bIsStoryBoard || bIsOpenAlbum || bIsExportWindow;
        const std::unique_ptr<BitmapImageRep> rep =
            m_Cache->ShowUserData(held.words, held.bytes.data(), _szThumb, pages ? &albDict : nullptr, pages ? index : -1);
        held.image = rep ? FOLImageFromBitmap(*rep) : QImage();
        held.madeAt = index;
        held.madeWith = albDict;
    }
    return held.image;
}

bool FOLThumbListCtrl::removeThumbnail(const QString& folder, const QString& strFName)
{
    // Without a listed folder (category lists never list one) there is no cache to change,
    // and a cache opened on "" would land in the current folder.
    if (_strDir.isEmpty())
        return false;
    if (_nCtrlMode == 0) {
        // The folder's cache is the one its lists share: rewritten and open again at once.
        const std::shared_ptr<ThumbCache> cache = FOLFolderCache(_strDir.toStdString(), _dbname.toStdString());
        cache->Rewrite(folder.toStdString(), strFName.toStdString());
        return true;
    }
    // In the other modes a cache of its own is opened for this one change, and its index is
    // written out again after the entry is taken out.
    ThumbCache cache;
    cache.InitScan(_strDir.toStdString(), _dbname.toStdString(), _nCtrlMode, folder.toStdString());
    cache.DeleteCacheEntry(folder.toStdString(), strFName.toStdString());
    cache.WriteIndexFile(folder.toStdString(), strFName.toStdString());
    return true;
}

// ---------------------------------------------------------------------------------------
// images

void FOLThumbListCtrl::replaceImgList(int index, const QImage& image)
{
    if (index < 0 || size_t(index) >= m_hImageList.size() || image.isNull())
        return;
    QImage& slot = m_hImageList[size_t(index)];
    // Only a slot that was empty adds to the count and the order. A picture that replaces another
    // keeps its place in the queue, and the old one is set aside to be freed on the pool.
    if (slot.isNull()) {
        ++m_decodedCount;
        m_decodedOrder.push_back(index);
    } else {
        workerMade().images.push_back(std::move(slot));
    }
    slot = image;
    // Run after the new picture is in its slot, so it is counted against the limit as well.
    evictImages();
    if (m_pThumbnailMatrix)
        m_pThumbnailMatrix->update(getItemRect(index));
}

void FOLThumbListCtrl::evictImages()
{
    // Oldest first; what is on screen stays.
    size_t guard = m_decodedOrder.size();
    // The guard lets each queued entry be looked at once at most. Visible pictures go back to the
    // end, so if more were on screen than m_maxDecoded allows, the loop would otherwise go round
    // for ever; it ends with the limit exceeded instead.
    while (m_decodedCount > m_maxDecoded && !m_decodedOrder.empty() && guard-- > 0) {
        const int i = m_decodedOrder.front();
        m_decodedOrder.pop_front();
        // The queue may hold indexes that no longer exist or whose picture is gone; they are
        // simply taken out.
        if (i < 0 || size_t(i) >= m_hImageList.size() || m_hImageList[size_t(i)].isNull())
            continue;
        if (isIndexVisible(i)) {
            m_decodedOrder.push_back(i);
            continue;
        }
        workerMade().images.push_back(std::move(m_hImageList[size_t(i)]));
        // The slot must test as null from here on: hasThumbnail relies on it, and through it the
        // reload when the cell is next drawn.
        m_hImageList[size_t(i)] = QImage();
        --m_decodedCount;
    }
}

// Called while drawing, so the flag keeps repeated repaints from queueing the same item again
// before its answer comes. makeNew is false: the stored thumbnail will do.
void FOLThumbListCtrl::requestReload(int index)
{
    if (m_reloadAsked[size_t(index)])
        return;
    m_reloadAsked[size_t(index)] = 1;
    queueTask(index, false, true);
}

bool FOLThumbListCtrl::hasThumbnail(int index) const
{
    return index >= 0 && size_t(index) < m_hImageList.size() && !m_hImageList[size_t(index)].isNull();
}

// A held picture comes before the item's own thumbnail, and the placeholder icon is used only if
// there is neither. The result is null if no icon was set.
QImage FOLThumbListCtrl::cellImage(int index) const
{
    if (const QImage held = heldImage(index); !held.isNull())
        return held;
    if (hasThumbnail(index))
        return m_hImageList[size_t(index)];
    return bDisplayIcon ? m_hIcon : QImage();
}

// ---------------------------------------------------------------------------------------
// layout

int FOLThumbListCtrl::availableWidth() const
{
    // The width beside the vertical scroller, so that columns never need a horizontal one.
    return std::max(0, maximumViewportSize().width() - verticalScrollBar()->sizeHint().width());
}

// Fits the grid to n items. With 6 columns, 14 items give (14 + 5) / 6 = 3 rows, and the last 4 of
// the 18 cells are disabled. Fewer items than columns narrow the grid: 3 items give one row of 3.
// No items leave a single disabled cell.
void FOLThumbListCtrl::adjustThumbnailMatrix(int n)
{
    const int cols = std::max(1, std::min(iNumberOfColumns, n));
    const int rows = std::max(1, (n + iNumberOfColumns - 1) / iNumberOfColumns);
    m_pThumbnailMatrix->renewRows(rows, cols);
    m_pThumbnailMatrix->sizeToCells();
    disableUnusedCells(n);
}

void FOLThumbListCtrl::disableUnusedCells(int n)
{
    const int cells = m_pThumbnailMatrix->numberOfRows() * m_pThumbnailMatrix->numberOfColumns();
    for (int i = 0; i < cells; ++i)
        m_pThumbnailMatrix->setCellEnabled(i, i < n);
}

// Lays the grid out anew after items came or went. k is the first index whose item changed; cells
// before it need no new tooltip or repaint of their own.
void FOLThumbListCtrl::arrangeThumbListCtrl(int k)
{
    const int n = getTotalCount();
    adjustThumbnailMatrix(n);
    for (int i = std::max(0, k); i < n; ++i)
        refillCell(i, _dwStyle & THS_TOOLTIP);
}

void FOLThumbListCtrl::reArrangeThumbnails(int first, int last)
{
    for (int i = first; i <= last; ++i)
        refillCell(i, true);
}

void FOLThumbListCtrl::refillCell(int i, bool tooltip)
{
    if (tooltip)
        setToolTipForCellAtIndex(i);
    m_pThumbnailMatrix->update(getItemRect(i));
}

void FOLThumbListCtrl::relayout()
{
    if (!m_pThumbnailMatrix)
        return;
    // Resizing calls this often, but only a change in the number of columns moves the cells.
    const int cols = FOLThumbColumnCount(availableWidth(), _szItem.toSize().height());
    if (cols == iNumberOfColumns)
        return;
    // Selection and tooltips belong to items, so they follow them into the new columns.
    const std::vector<int> selected = m_pThumbnailMatrix->selectedCells();
    iNumberOfColumns = cols;
    m_pThumbnailMatrix->clearThumbnailMatrix();
    adjustThumbnailMatrix(getTotalCount());
    for (int i : selected)
        m_pThumbnailMatrix->setSelectionFrom(i, i, i, true);
    for (int i = 0; i < getTotalCount(); ++i)
        refillCell(i, true);
}

void FOLThumbListCtrl::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so the viewport has its new size when the columns are counted.
    QScrollArea::resizeEvent(event);
    relayout();
}

// ---------------------------------------------------------------------------------------
// drawing

QRectF FOLThumbListCtrl::adjustTextRect(const QRectF& f) const
{
    // A strip at the foot of the cell: in a frame of 108 by 108 at 0,0 it starts at 7,88 and is 94
    // wide and 19 high.
    return QRectF(f.x() + 7, f.y() + f.height() - 20, f.width() - 14, 19);
}

// Paints one cell from back to front: selection colour, border, picture, page numbers, name, tick
// mark. An index without an item paints nothing.
void FOLThumbListCtrl::onDrawCell(QPainter& painter, const QRect& frame, int index)
{
    const _tag_FILESLIST* it = item(index);
    if (!it)
        return;
    const bool selected = m_pThumbnailMatrix->isCellSelected(index);
    if (selected)
        painter.fillRect(frame, _ItemSelClr);
    const int bw = std::max(0, int(it->nBorderSize));
    if (bw > 0) {
        const QColor border = QColor::fromRgba(it->clrBorder);
        painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), bw), border);
        // bottom() is the last row inside the rectangle, hence the + 1: with a height of 108 and a
        // border of 2 the strip covers rows 106 and 107. The right edge works the same way.
        painter.fillRect(QRect(frame.left(), frame.bottom() - bw + 1, frame.width(), bw), border);
        painter.fillRect(QRect(frame.left(), frame.top(), bw, frame.height()), border);
        painter.fillRect(QRect(frame.right() - bw + 1, frame.top(), bw, frame.height()), border);
    }
    if (it->bThumbDone && !hasThumbnail(index))
        requestReload(index); // dropped from memory: read back from the cache
    const QImage image = cellImage(index);
    if (!image.isNull()) {
        QSize size = image.size();
        // Pictures are only ever made smaller to fit; a small one keeps its size.
        if (size.width() > frame.width() || size.height() > frame.height())
            size.scale(frame.size(), Qt::KeepAspectRatio);
        // The + 1 balances center(), which rounds down: in a frame 108 wide the centre is 53, so a
        // picture 100 wide starts at 53 - 50 + 1 = 4 and leaves 4 on both sides.
        const QRect target(frame.center().x() - size.width() / 2 + 1, frame.center().y() - size.height() / 2 + 1,
                           size.width(), size.height());
        painter.drawImage(target, image);
    }
    painter.setFont(m_hFont);
    auto drawText = [&](const QString& text, const QRectF& rect) {
        const QRectF used = painter.boundingRect(rect, Qt::AlignHCenter | Qt::AlignTop, text);
        // Only the area the text really takes gets a background, cut to the strip, so the picture
        // stays visible beside a short name.
        painter.fillRect(used.intersected(rect), _ImgBackClr);
        painter.setPen(_TextClr);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, text);
    };
    if (_dwStyle & THS_PAGENUMBERS)
        for (const FOLPageLabel& label : FOLThumbPageLabels(albDict, index, frame))
            drawText(label.text, label.rect);
    if (!(_dwStyle & THS_NONAME)) {
        QRectF rect = adjustTextRect(frame);
        const QString path = QString::fromStdString(it->szPath);
        QString name = FOLThumbCaption(path, m_bSlideShowMode, _dwStyle & THS_SHORTNAME);
        // A name that was really shortened gets a strip one point higher at the top and three at
        // the bottom, so 17 high instead of 19. Without THS_SHORTNAME the full caption is cut with
        // an ellipsis to fit the width.
        if ((_dwStyle & THS_SHORTNAME) && name != FOLThumbCaption(path, m_bSlideShowMode, false))
            rect.adjust(0, -1, 0, -3);
        else if (!(_dwStyle & THS_SHORTNAME))
            name = painter.fontMetrics().elidedText(name, Qt::ElideRight, int(rect.width()));
        drawText(name, rect);
    }
    if ((_dwStyle & THS_TICKMARK) && selected && !tickMark().isNull())
        painter.drawImage(frame.topLeft(), tickMark());
}

// Only marks the cell as having a tooltip; the text itself is put together by toolTipText.
void FOLThumbListCtrl::setToolTipForCellAtIndex(int index)
{
    if (m_pThumbnailMatrix && hasToolTip(item(index)))
        m_pThumbnailMatrix->setCellToolTip(index);
}

QString FOLThumbListCtrl::toolTipText(int index) const
{
    const _tag_FILESLIST* it = item(index);
    if (!hasToolTip(it))
        return QString();
    const QString name = QString::fromStdString(it->szPath).section(QLatin1Char('/'), -1);
    // A file /a/b.jpg described as 100 x 80 gives a space and b.jpg on the first line and 100 x 80
    // on the second.
    return " " + name + "\n" + QString::fromStdString(it->szDesc);
}

// ---------------------------------------------------------------------------------------
// selection

int FOLThumbListCtrl::getSelectedItemCount() const
{
    return m_pThumbnailMatrix ? int(m_pThumbnailMatrix->selectedCells().size()) : 0;
}

// Start with -1 and pass each result back in to walk through the selection; -1 means there is no
// further one. This relies on selectedCells being in ascending order.
int FOLThumbListCtrl::getNextSelectedItem(int index) const
{
    if (!m_pThumbnailMatrix)
        return -1;
    for (int i : m_pThumbnailMatrix->selectedCells())
        if (i > index)
            return i;
    return -1;
}

bool FOLThumbListCtrl::isItemSelected(int index) const
{
    return m_pThumbnailMatrix && m_pThumbnailMatrix->isCellSelected(index);
}

// Selects first to _toindx, both included; -1 or an end before first means a single item. In
// selection mode the range replaces the old selection, in highlight mode it is added to it.
void FOLThumbListCtrl::selectItem(int first, int _toindx, bool)
{
    const int count = getTotalCount();
    if (!m_pThumbnailMatrix || count == 0 || first < 0)
        return;
    int last = (_toindx == -1 || _toindx < first) ? first : _toindx;
    // A range past the end stops at the last item.
    last = std::min(last, count - 1);
    // A start past the end is pulled back too: with 10 items, 12 to 15 becomes 9 to 9, so the last
    // item is selected.
    first = std::min(first, last);
    FOLMacThumbnailMatrix* grid = m_pThumbnailMatrix;
    const int cols = grid->numberOfColumns();
    if (grid->isUseSelectionMode()) {
        grid->deselectAllCells();
        grid->setSelectionFrom(first, last, first, true);
        for (int k = first; k <= last; ++k)
            grid->handleSelectionChange(k, 1);
    } else {
        for (int k = first; k <= last; ++k) {
            grid->highlightCell(true, k / cols, k % cols);
            grid->handleSelectionChange(k, 1);
        }
    }
}

// Deselects nothing beforehand. Indexes out of range are skipped and the others still selected,
// each with its own change report.
void FOLThumbListCtrl::selectItems(const std::vector<int>& items)
{
    if (!m_pThumbnailMatrix)
        return;
    FOLMacThumbnailMatrix* grid = m_pThumbnailMatrix;
    const int count = getTotalCount(), cols = grid->numberOfColumns();
    for (int k : items) {
        if (k < 0 || k >= count)
            continue;
        if (grid->isUseSelectionMode())
            grid->setSelectionFrom(k, k, k, true);
        else
            grid->highlightCell(true, k / cols, k % cols);
        grid->handleSelectionChange(k, 1);
    }
}

void FOLThumbListCtrl::deSelectSingleItem(int index)
{
    if (index < 0 || !m_pThumbnailMatrix)
        return;
    FOLMacThumbnailMatrix* grid = m_pThumbnailMatrix;
    const int cols = grid->numberOfColumns();
    if (!grid->isUseSelectionMode()) {
        grid->highlightCell(false, index / cols, index % cols);
        grid->handleSelectionChange(index, 0);
        return;
    }
    // In selection mode one cell is taken out by clearing the grid and selecting the others again.
    // This branch does not call handleSelectionChange; inverseSelection does so itself after
    // calling here.
    std::vector<int> keep = grid->selectedCells();
    keep.erase(std::remove(keep.begin(), keep.end(), index), keep.end());
    grid->deselectAllCells();
    for (int i : keep)
        grid->setSelectionFrom(i, i, i, true);
}

// In highlight mode a change is reported for each index in the range, selected or not. In
// selection mode only cells that were selected are reported.
void FOLThumbListCtrl::deSelectItem(int first, int _toindx)
{
    const int count = getTotalCount();
    if (!m_pThumbnailMatrix || count == 0 || first < 0)
        return;
    int last = (_toindx == -1 || _toindx < first) ? first : _toindx;
    // Only the end is limited. A start past the last item leaves an empty range, so nothing is
    // deselected.
    last = std::min(last, count - 1);
    FOLMacThumbnailMatrix* grid = m_pThumbnailMatrix;
    const int cols = grid->numberOfColumns();
    if (!grid->isUseSelectionMode()) {
        for (int k = first; k <= last; ++k) {
            grid->highlightCell(false, k / cols, k % cols);
            grid->handleSelectionChange(k, 0);
        }
        return;
    }
    // Taken before the grid is cleared, as it tells which cells to report and which to select
    // again.
    const std::vector<int> was = grid->selectedCells();
    grid->deselectAllCells();
    for (int i : was) {
        if (i >= first && i <= last)
            grid->handleSelectionChange(i, 0);
        else
            grid->setSelectionFrom(i, i, i, true);
    }
}

void FOLThumbListCtrl::deSelectAll()
{
    if (!m_pThumbnailMatrix)
        return;
    // Must come before the cells are deselected, since afterwards the grid no longer knows which
    // ones to report.
    m_pThumbnailMatrix->notifyForDeselectedItems();
    m_pThumbnailMatrix->deselectAllCells();
}

void FOLThumbListCtrl::selectAllCells()
{
    if (!m_pThumbnailMatrix)
        return;
    FOLMacThumbnailMatrix* grid = m_pThumbnailMatrix;
    const int n = getTotalCount(), cols = grid->numberOfColumns();
    // Selection mode selects everything in one call and leaves the loop only the reports; in
    // highlight mode the loop does both.
    if (grid->isUseSelectionMode())
        grid->selectAll();
    for (int k = 0; k < n; ++k) {
        if (!grid->isUseSelectionMode())
            grid->highlightCell(true, k / cols, k % cols);
        grid->handleSelectionChange(k, 1);
    }
}

// Turns each item's state over in a single pass. This works because changing cell k leaves the
// state of later cells alone: even deSelectSingleItem selects the others again.
void FOLThumbListCtrl::inverseSelection()
{
    if (!m_pThumbnailMatrix)
        return;
    FOLMacThumbnailMatrix* grid = m_pThumbnailMatrix;
    const int n = getTotalCount(), cols = grid->numberOfColumns();
    for (int k = 0; k < n; ++k) {
        if (grid->isCellSelected(k)) {
            if (grid->isUseSelectionMode())
                deSelectSingleItem(k);
            else
                grid->highlightCell(false, k / cols, k % cols);
            grid->handleSelectionChange(k, 0);
        } else {
            if (grid->isUseSelectionMode())
                grid->setSelectionFrom(k, k, k, true);
            else
                grid->highlightCell(true, k / cols, k % cols);
            grid->handleSelectionChange(k, 1);
        }
    }
}

void FOLThumbListCtrl::setViewEnabled(bool enabled)
{
    verticalScrollBar()->setEnabled(enabled);
    horizontalScrollBar()->setEnabled(enabled);
    if (!m_pThumbnailMatrix)
        return;
    m_pThumbnailMatrix->setGridEnabled(enabled);
    m_pThumbnailMatrix->setAllCellsEnabled(enabled);
    // The call before it enabled the cells past the last item as well; they must be disabled again
    // or they could be selected with no item behind them.
    if (enabled)
        disableUnusedCells(getTotalCount());
}

// Chooses where drops are taken: the given view or, for null, the grid itself. With another view
// the grid stops accepting drops, and the view is switched on only with THS_COVERDROP.
void FOLThumbListCtrl::setDropWindow(QWidget* view)
{
    if (!m_pThumbnailMatrix)
        return;
    if (view) {
        _hDropWnd = view;
        m_pThumbnailMatrix->setAcceptDrops(false);
        if (_dwStyle & THS_COVERDROP)
            view->setAcceptDrops(true);
    } else {
        _hDropWnd = m_pThumbnailMatrix;
        m_pThumbnailMatrix->setAcceptDrops(_dwStyle & THS_COVERDROP);
    }
}

// ---------------------------------------------------------------------------------------
// the list's own area: clicks below and beside the cells, rubber band

QPoint FOLThumbListCtrl::gridPoint(const QPoint& viewportPoint) const
{
    // With the grid scrolled down by 300 its position is -300, so a point at 20 in the viewport
    // lies at 320 in the grid.
    return m_pThumbnailMatrix ? viewportPoint - m_pThumbnailMatrix->pos() : viewportPoint;
}

void FOLThumbListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (bIsExportWindow || event->button() != Qt::LeftButton || !m_pThumbnailMatrix)
        return;
    const unsigned long flags = FOLMacFlagsFromQtModifiers(event->modifiers());
    if (nsMenu_ContextMenu && (flags & kFOLControlKeyMask)) {
        // Index -1 stands for a click on no item. The signal goes first, so directly connected
        // slots have run before the menu opens.
        emit ThumbRightClickedNotification(-1, QString());
        nsMenu_ContextMenu->popup(event->globalPosition().toPoint());
    }
    if (!m_pThumbnailMatrix->isGridEnabled())
        return;
    // Kept in grid coordinates, so the band's start stays with the same cells while the list
    // scrolls under the pointer.
    srcPoint = gridPoint(event->position().toPoint());
    m_bShiftSelection = m_bCmdSelection = false;
    // The selection at the press is what rubberBand measures its changes against. With both keys
    // held Shift wins; with neither the old selection goes at once.
    if (flags & (kFOLCommandKeyMask | kFOLShiftKeyMask)) {
        m_selectedCells = m_pThumbnailMatrix->selectedCells();
        if (flags & kFOLShiftKeyMask)
            m_bShiftSelection = true;
        else
            m_bCmdSelection = true;
    } else {
        m_selectedCells.clear();
        deSelectAll();
    }
    m_bBanding = true;
}

void FOLThumbListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bBanding || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    rubberBand(gridPoint(at));
    // Scroll on while the pointer is outside the visible part.
    if (!viewport()->rect().contains(at)) {
        const QPoint g = gridPoint(at);
        ensureVisible(g.x(), g.y(), 0, 0);
    }
}

// Works out each item's state for the present band, drawn from srcPoint to the pointer. Without a
// key an item is selected exactly while the band touches it. With Command the band inverts the
// remembered selection: with 2 and 3 remembered and the band over 3 and 4, the result is 2 and 4,
// and shrinking the band restores the rest.
void FOLThumbListCtrl::rubberBand(const QPoint& point)
{
    FOLMacThumbnailMatrix* grid = m_pThumbnailMatrix;
    // Normalized because the band may be drawn upwards or to the left, which would give a negative
    // size.
    const QRect band = QRect(srcPoint, point).normalized();
    const int cols = grid->numberOfColumns();
    for (int i = 0; i < itemCount(); ++i) {
        const bool inside = getItemRect(i).intersects(band);
        auto remembered = std::find(m_selectedCells.begin(), m_selectedCells.end(), i);
        const bool isRemembered = remembered != m_selectedCells.end();
        const bool selected = grid->isCellSelected(i);
        bool now = selected;
        if (selected) {
            if (m_bShiftSelection) {
                // With Shift, remembered items outside the band stay selected. Once the band has
                // touched one it is forgotten, so it is deselected when the band leaves it again,
                // like an item the band itself had added.
                if (inside && isRemembered)
                    m_selectedCells.erase(remembered);
                else if (!inside && !isRemembered)
                    now = false;
            } else if (m_bCmdSelection) {
                now = inside ? !isRemembered : isRemembered;
            } else {
                now = inside;
            }
        } else if (m_bCmdSelection) {
            now = inside ? !isRemembered : isRemembered;
        } else {
            now = inside;
        }
        // Every mouse move comes through here, so only real changes reach the grid and the
        // observers.
        if (now != selected) {
            grid->highlightCell(now, i / cols, i % cols);
            grid->handleSelectionChange(i, now ? 1 : 0);
        }
    }
}

void FOLThumbListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bBanding = false;
        return;
    }
    // A right click beside the cells clears the selection, but only while the grid is enabled. The
    // signal and the menu follow even for a disabled grid, provided a menu is set.
    if (event->button() != Qt::RightButton || !m_pThumbnailMatrix)
        return;
    if (m_pThumbnailMatrix->isGridEnabled())
        deSelectAll();
    if (nsMenu_ContextMenu) {
        emit ThumbRightClickedNotification(-1, QString());
        nsMenu_ContextMenu->popup(event->globalPosition().toPoint());
    }
}

void FOLThumbListCtrl::wheelEvent(QWheelEvent* event)
{
    // A disabled list does not scroll with the wheel either, in keeping with the scroll bars that
    // setViewEnabled turns off.
    if (m_pThumbnailMatrix && m_pThumbnailMatrix->isGridEnabled())
        QScrollArea::wheelEvent(event);
}
