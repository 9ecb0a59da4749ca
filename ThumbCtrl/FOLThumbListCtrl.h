#pragma once
#include "FOLThumbTypes.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QSizeF>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FOLMacThumbnailMatrix;
class QMenu;
class ThumbCache;
struct FOLListedItems;
struct FOLPendingWrites;
struct FOLThumbResults;
struct FOLThumbScanState;
struct FOLThumbTaskQueue;

// The scrolling grid of file thumbnails that every content window reuses. A list is filled
// from a folder in the background (setFolder: the folder is listed, sorted and thumbnailed
// on the process's thread pool, visible rows first, while the caller goes on) or one file
// at a time by its owner (addFromDir). Only the main thread touches items, images and
// cells; workers hand their results over through queued calls, and a scan number drops
// what belongs to a folder no longer shown.
//
// Item index = image index = cell index = row × columns + column.
class FOLThumbListCtrl : public QScrollArea {
    Q_OBJECT
public:
    explicit FOLThumbListCtrl(QWidget* parent = nullptr);
    ~FOLThumbListCtrl() override;

    // Builds the list inside the parent (which it fills); 0 (after an alert) for a
    // thumbnail height outside 56..100.
    int createThumbsCtrl(QWidget* parent, const _tThumbinfo* ThumbInfo, const QString& DBname, unsigned mode);

    // Starts listing the folder and returns at once: 0, or -1 when refused (no folder,
    // scanning off). listingDone tells the count.
    int setFolder(const QString& folder, bool bMakeNewThumb, unsigned nFrame);
    void setExtensions(const QString& list, bool rescan);
    bool isAllowed(const QString& name) const;
    // Stops the scan and the queued thumbnails, empties grid, items and images; never waits.
    void clear();
    // clear(), then waits until nothing the list started still writes in a folder: the
    // scan, the queued thumbnails and the index of every cache they used. Blocks; for an
    // owner about to remove or move a folder the list showed.
    void clearAndWaitForWrites();
    // clearAndWaitForWrites for every list of the application: the program is ending, and
    // work left to the workers after its last wait for them may be dropped with them.
    static void clearAllAndWaitForWrites();
    void suspendWorkerThread();
    void resumeWorkerThread();
    bool isWorkerThreadRunning() const;
    int sortItems(int key, bool _basc);
    void setSortParam(SortParam param);
    int getLastSortType() const { return m_nLastSortType; }

    // Adds one file: the placeholder at once, its thumbnail (cached or decoded) from the
    // pool. The index used, or -1 for a missing or refused file.
    int addFromDir(const QString& path, int _indx, bool bInsert, bool bMakeNewThumb, unsigned nFrame);
    bool refreshItem(unsigned first, unsigned _indxEnd);
    void deleteItem(int index);
    void swapItems(int source, int destination, bool swap);
    int getTotalCount() const { return int(m_hImageList.size()); }
    int itemCount() const;
    const _tag_FILESLIST* item(int index) const;
    void getItemText(int index, QString* szText) const;
    QRect getItemRect(int index) const;
    QColor getBorderColor(int index) const;
    void setBorderColor(const QColor& colour, unsigned size);
    void setBorderColor(int index, const QColor& col, unsigned size);
    bool setToolTip(int index, const QString& desc);
    void setBackColor(const QColor& colour);
    int getSelectedItemCount() const;
    int getNextSelectedItem(int index) const;
    bool isItemSelected(int index) const;
    void selectItem(int first, int _toindx, bool bEnsureVisibility);
    // Adds the items to the selection; the others keep theirs.
    void selectItems(const std::vector<int>& items);
    void deSelectSingleItem(int index);
    void deSelectItem(int first, int _toindx);
    void deSelectAll();
    void selectAllCells();
    void inverseSelection();
    void setViewEnabled(bool enabled);
    void setContextMenu(QMenu* menu) { nsMenu_ContextMenu = menu; }
    QMenu* contextMenu() const { return nsMenu_ContextMenu; }
    void setDropWindow(QWidget* view);
    QWidget* dropWindow() const { return _hDropWnd; }
    void setAlbDict(const QVariantMap& dict) { albDict = dict; }
    const QVariantMap& getAlbDict() const { return albDict; }
    void setStoryBoard(bool on) { bIsStoryBoard = on; }
    void setOpenAlbum(bool on) { bIsOpenAlbum = on; }
    void setExportWindow(bool on) { bIsExportWindow = on; }
    bool isStoryBoard() const { return bIsStoryBoard; }
    bool isExportWindow() const { return bIsExportWindow; }
    void setSlideShowMode() { m_bSlideShowMode = true; }
    unsigned getStyle() const { return _dwStyle; }
    FOLMacThumbnailMatrix* getThumbnailMatrix() const { return m_pThumbnailMatrix; }
    ThumbCache* cache() const { return m_Cache.get(); }
    int destinationIndex() const;
    int getMaxFormats() const { return _nCtrlType == 1 ? -1 : 9; }
    // Stores a caller-made 100 × 100 24-bit thumbnail (kit order) for the item in the cache
    // of the item's folder; false for list type 1 or when nothing was stored.
    bool addData(const _tag_FILESLIST* item, const uint8_t* bits);
    // A picture of an item's file given by the list's owner (the page strip's look of a
    // page changed but not saved): 100 × 100 24-bit bytes in the cache's order, rows of
    // rowBytes, shown as the cache shows a stored thumbnail and kept over the thumbnail of
    // the file through reloads and moves until let go. Deleting the item or emptying the
    // list lets it go too. False for an index past the items or no bytes.
    bool holdThumbnail(int index, const _tag_FILESLIST& words, const uint8_t* bits, int rowBytes);
    // Lets the held picture of the item go: its cell shows its file's thumbnail again.
    // False when none was held.
    bool releaseThumbnail(int index);
    bool holdsThumbnail(int index) const;
    // Takes a file's entry out of the cache of the listed folder (category mode) and
    // rewrites its index; false when no folder is listed.
    bool removeThumbnail(const QString& folder, const QString& strFName);
    int numberOfColumns() const { return iNumberOfColumns; }
    QSizeF thumbSize() const { return _szThumb; }
    QString folder() const { return _strDir; }

    // Cell drawing, called by the grid.
    void onDrawCell(QPainter& painter, const QRect& frame, int index);
    QRectF adjustTextRect(const QRectF& frame) const;
    void setToolTipForCellAtIndex(int index);
    // The tooltip of the item at index: a blank, its file name, a line feed, its
    // description; null while it has no thumbnail or no description.
    QString toolTipText(int index) const;
    // The image a cell shows: its thumbnail, or the placeholder (null when none is set).
    QImage cellImage(int index) const;
    bool hasThumbnail(int index) const;

    // How many decoded thumbnails the list keeps; the others are read back from the
    // folder's cache when their cells are drawn again.
    void setMaxDecodedThumbs(size_t n) { m_maxDecoded = std::max<size_t>(n, 1); }
    size_t decodedThumbCount() const { return m_decodedCount; }

    // The poster frame of a ".mov" file (movie support fills it in). Without it, movies
    // keep the placeholder. Called on a worker thread.
    using PosterFrameProvider = std::function<QImage(const QString& path)>;
    static void setPosterFrameProvider(PosterFrameProvider provider);
    static PosterFrameProvider posterFrameProvider();
    // Tests: called on the workers before a folder is listed (stage 0, the folder) and
    // before each file is thumbnailed (stage 1, the file).
    using WorkHook = std::function<void(int stage, const std::string& path)>;
    static void setWorkHook(WorkHook hook);
    static void runWorkHook(int stage, const std::string& path);

    // Called from the grid.
    void onVerticalScroll();

signals:
    // The folder of the last setFolder is listed: count files, shown as placeholders.
    void listingDone(int count);
    // Every thumbnail of the last scan has been handled.
    void scanFinished();
    // A right click on the list's empty area (index -1: no item).
    void ThumbRightClickedNotification(int index, const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend struct FOLThumbScanState;
    friend struct FOLThumbTaskQueue;
    friend class FOLMacThumbnailMatrix;

    void onCreate(QWidget* parent);
    void cancelWork();
    void onListed(int scan, FOLListedItems& listed, std::shared_ptr<ThumbCache> cache);
    void onThumb(int scan, int index, const std::string& path, const QImage& image, const _tag_FILESLIST& words,
                 bool stored);
    void onScanEnded(int scan);
    void takeResults();
    void watchResults();
    void queueTask(int index, bool makeNew, bool check);
    void requestReload(int index);
    void storeImage(int index, const QImage& image);
    void evictImages();
    // Hands what the main thread let go of since the last call to the pool, to be freed there.
    void releaseWorkerMade();
    void adjustThumbnailMatrix(int n);
    void arrangeThumbListCtrl(int k);
    void reArrangeThumbnails(int first, int last);
    void disableUnusedCells(int n);
    void refillCell(int i, bool tooltip);
    void replaceImgList(int index, const QImage& image);
    void relayout();
    int visibleFirstIndex() const;
    bool isIndexVisible(int index) const;
    int availableWidth() const;
    void deleteAllItems();
    QPoint gridPoint(const QPoint& viewportPoint) const;
    void rubberBand(const QPoint& gridPoint);

    QMenu* nsMenu_ContextMenu = nullptr;
    QPointer<QWidget> _hDropWnd;
    FOLMacThumbnailMatrix* m_pThumbnailMatrix = nullptr;
    std::vector<int> m_selectedCells;
    bool m_bShiftSelection = false, m_bCmdSelection = false;
    bool m_bBanding = false;
    QPoint srcPoint;
    unsigned _nCtrlType = 0;
    unsigned _nCtrlMode = 0;
    unsigned _dwStyle = 0;
    QColor _dwColor = Qt::white;
    QColor _dwBorderColor = Qt::black;
    QColor _ImgBackClr = Qt::white;
    QColor _ItemSelClr = QColor(56, 117, 215);
    QColor _TextClr = Qt::black;
    unsigned _dwBorderSize = 1;
    bool _bVisibleCtrl = true;
    QString _strDir;
    QString _grext = QString::fromLatin1(kFOLDefaultExtensions);
    QString _dbname;
    unsigned m_nTotalCount = 0;
    std::unique_ptr<ThumbCache> m_Cache; // holds the items (m_FileList) and the pending set
    QSizeF _szItem{108, 108};
    QSizeF _szThumb{100, 100};
    bool _bMakeNewThumb = false;
    unsigned _nFrame = 0;
    int m_nLastSortType = SORT_BY_NAME;
    bool m_bLastSortOrder = true;
    QFont m_hFont;
    std::vector<QImage> m_hImageList; // null: the placeholder
    // Pictures held over the files' thumbnails, by file; each made again for the place and
    // the album facts it is shown with.
    struct Held {
        std::vector<uint8_t> bytes;
        _tag_FILESLIST words;
        QImage image;
        int madeAt = -1;
        QVariantMap madeWith;
    };
    mutable std::map<std::string, Held> m_held;
    QImage heldImage(int index) const;
    int iNumberOfColumns = 1;
    QImage m_hIcon;
    bool bDisplayIcon = true;
    bool m_bSlideShowMode = false;
    QVariantMap albDict;
    bool bIsStoryBoard = false, bIsOpenAlbum = false, bIsExportWindow = false;

    // Background work.
    int m_scanNo = 0;
    std::shared_ptr<FOLThumbScanState> m_scan;
    std::shared_ptr<FOLThumbTaskQueue> m_tasks;
    std::shared_ptr<FOLThumbResults> m_results;
    // Wakes the list when results wait; made in the running application's event loop and gone
    // with it.
    QPointer<QObject> m_resultsWatch;
    std::shared_ptr<FOLPendingWrites> m_writes;
    std::shared_ptr<ThumbCache> m_folderCache; // the scanned folder's cache, shared with the workers
    bool m_scanRunning = false;
    bool m_suspended = false;
    // Decoded thumbnails kept, oldest first.
    std::deque<int> m_decodedOrder;
    size_t m_decodedCount = 0;
    size_t m_maxDecoded = 1200;
    std::vector<char> m_reloadAsked;
    // Memory the workers made that the main thread has let go of (evicted pixels, the pending
    // set's entries), kept until releaseWorkerMade: freeing it here would take the workers'
    // allocator locks, which a worker below this thread's priority may hold for long.
    struct WorkerMade;
    std::shared_ptr<WorkerMade> m_workerMade;
    WorkerMade& workerMade();
};
