// The thumbnail list as its owners use it: building, filling from folders and files,
// moving and removing items, the signals of scripted mouse and key sequences, drags, the
// background work that never holds up the main thread, and a look at each style.
#include "../../output/dialogs/tests/support/EventWait.h"
#include "../../panels/controls/tests/support/TestApplication.h"

#include "FOLApplicationFolder.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLCoverDrag.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLThreadPool.h"
#include "FOLThumbListCtrl.h"
#include "ThumbCache.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct App {
    App()
    {
        TestApplication();
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    }
};

// A small picture with a marked corner, so a flipped thumbnail shows.
void writePicture(const QString& path, QColor colour, int w = 80, int h = 60)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(colour);
    QPainter p(&img);
    p.fillRect(0, 0, w / 4, h / 4, Qt::black);
    p.end();
    ASSERT_TRUE(img.save(path, "PNG"));
}

struct Folder {
    QTemporaryDir dir;
    // A list lets its cache go on the pool, which then writes the folder's index: the
    // folder is removed once that has happened.
    ~Folder()
    {
        for (int i = 0; i < 80 && QDir(dir.path()).exists(); ++i) {
            QTest::qWait(25);
            QDir(dir.path()).removeRecursively();
        }
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    void add(const QStringList& names)
    {
        int n = 0;
        for (const QString& name : names)
            writePicture(path(name), QColor::fromHsv((n++ * 47) % 360, 160, 220));
    }
};

_tThumbinfo info(unsigned style, int side = 100)
{
    _tThumbinfo i;
    i.nThumbWidth = side;
    i.nThumbHeight = side;
    i.dwStyle = style;
    return i;
}

// A list in a parent of the given size.
struct List {
    QWidget parent;
    FOLThumbListCtrl* ctrl = new FOLThumbListCtrl;
    explicit List(unsigned style, QSize size = QSize(360, 300), int side = 100)
    {
        parent.resize(size);
        const _tThumbinfo ti = info(style, side);
        EXPECT_EQ(ctrl->createThumbsCtrl(&parent, &ti, "_thumbs", 0), 1);
        parent.show();
        QApplication::processEvents();
    }
    FOLMacThumbnailMatrix* grid() const { return ctrl->getThumbnailMatrix(); }
    QPoint cell(int i) const { return grid()->cellFrame(i).center(); }
    // Adds files synchronously and waits for their thumbnails.
    void add(const Folder& f, const QStringList& names)
    {
        for (const QString& name : names)
            ASSERT_GE(ctrl->addFromDir(f.path(name), -1, false, false, 0), 0) << name.toStdString();
        waitThumbs();
    }
    void waitThumbs()
    {
        ASSERT_TRUE(waitUntil(
            [&] {
                for (int i = 0; i < ctrl->itemCount(); ++i)
                    if (!ctrl->item(i)->bThumbDone)
                        return false;
                return true;
            },
            10000));
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < ctrl->itemCount(); ++i)
            out << QString::fromStdString(ctrl->item(i)->szPath).section('/', -1);
        return out;
    }
    int load(const Folder& f)
    {
        QSignalSpy listed(ctrl, &FOLThumbListCtrl::listingDone);
        EXPECT_EQ(ctrl->setFolder(f.dir.path(), false, 0), 0);
        EXPECT_TRUE(listed.wait(10000));
        return listed.isEmpty() ? -1 : listed.first().first().toInt();
    }
};

// Every signal of a list, in order, as short words.
struct Log {
    QStringList lines;
    explicit Log(List& l)
    {
        auto* g = l.grid();
        QObject::connect(g, &FOLMacThumbnailMatrix::ThumbClickedNotification, [this](int i, const QString&, int) {
            lines << QString("click %1").arg(i);
        });
        QObject::connect(g, &FOLMacThumbnailMatrix::ThumbDoubleClickedNotification,
                         [this](int i, const QString&) { lines << QString("double %1").arg(i); });
        QObject::connect(g, &FOLMacThumbnailMatrix::ThumbRightClickedNotification,
                         [this](int i, const QString&) { lines << QString("right %1").arg(i); });
        QObject::connect(l.ctrl, &FOLThumbListCtrl::ThumbRightClickedNotification,
                         [this](int i, const QString&) { lines << QString("list right %1").arg(i); });
        QObject::connect(g, &FOLMacThumbnailMatrix::ThumbSelectionChangedNotification,
                         [this](int i, const QString&, int s) { lines << QString("sel %1 %2").arg(i).arg(s); });
        QObject::connect(g, &FOLMacThumbnailMatrix::ThumbKeyDownNotification,
                         [this](unsigned short c, unsigned long m) { lines << QString("key %1 %2").arg(c).arg(m, 0, 16); });
        QObject::connect(g, &FOLMacThumbnailMatrix::THCN_DRAGGING, [this](int i) { lines << QString("dragging %1").arg(i); });
        QObject::connect(g, &FOLMacThumbnailMatrix::THCN_DROPOUTSIDE, [this](int i) { lines << QString("outside %1").arg(i); });
    }
    QStringList take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }
};

// Holds the workers at one stage (0 listing, 1 thumbnail) for files under a folder until
// opened. Shared with the hook, so a worker that reaches it late finds it still there.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> held{0};
    static std::shared_ptr<Gate> install(int stage, const std::string& under)
    {
        auto gate = std::make_shared<Gate>();
        FOLThumbListCtrl::setWorkHook([gate, stage, under](int s, const std::string& path) {
            if (s != stage || path.rfind(under, 0) != 0)
                return;
            ++gate->held;
            std::unique_lock lock(gate->m);
            gate->cv.wait(lock, [&] { return gate->open; });
        });
        return gate;
    }
    void release()
    {
        {
            std::lock_guard lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

QStringList letters(int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QString("%1.png").arg(QChar('a' + i));
    return names;
}

} // namespace

class ThumbList : public ::testing::Test {
protected:
    App app;
    void TearDown() override
    {
        FOLThumbListCtrl::setWorkHook(nullptr);
        FOLMacThumbnailMatrix::setDragRunner(nullptr);
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
    }
};

TEST_F(ThumbList, CellSizesAndRefusals)
{
    const struct {
        int w, h;
        int result;
        int cell;
    } cases[] = {{60, 60, 1, 68}, {50, 50, 0, 0}, {100, 100, 1, 108}, {101, 101, 0, 0}, {100, 60, 1, 68}, {56, 56, 1, 64}};
    for (const auto& c : cases) {
        QStringList alerts;
        FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList& buttons) {
            alerts << text;
            return 0;
        });
        QWidget parent;
        parent.resize(300, 300);
        FOLThumbListCtrl ctrl;
        _tThumbinfo ti = info(0x2018);
        ti.nThumbWidth = c.w;
        ti.nThumbHeight = c.h;
        EXPECT_EQ(ctrl.createThumbsCtrl(&parent, &ti, "/x/_thumbs", 0), c.result) << c.h;
        EXPECT_EQ(alerts.size(), c.result ? 0 : 1) << c.h;
        if (c.result) {
            EXPECT_EQ(ctrl.getThumbnailMatrix()->cellSize(), QSize(c.cell, c.cell));
            EXPECT_EQ(ctrl.thumbSize(), QSizeF(c.w, c.h));
        } else {
            EXPECT_EQ(ctrl.getThumbnailMatrix(), nullptr);
            EXPECT_EQ(ctrl.setFolder("/tmp", false, 0), -1);
        }
    }
}

TEST_F(ThumbList, ColumnsRowsAndUnusedCells)
{
    Folder f;
    f.add(letters(5));
    // 250 points of cells beside the scroller: two columns of 108-point cells.
    List l(0x2018, QSize(250, 400));
    l.parent.resize(250 + l.ctrl->verticalScrollBar()->sizeHint().width(), 400);
    QApplication::processEvents();
    EXPECT_EQ(l.ctrl->numberOfColumns(), 2);
    l.add(f, letters(5));
    EXPECT_EQ(l.grid()->numberOfColumns(), 2);
    EXPECT_EQ(l.grid()->numberOfRows(), 3);
    EXPECT_TRUE(l.grid()->isCellEnabled(4));
    EXPECT_FALSE(l.grid()->isCellEnabled(5));
    EXPECT_EQ(l.ctrl->getItemRect(3), QRect(112, 112, 108, 108));
    // Wider: three columns, items keep their selection.
    l.ctrl->selectItem(4, -1, false);
    l.parent.resize(336 + l.ctrl->verticalScrollBar()->sizeHint().width(), 400);
    QApplication::processEvents();
    EXPECT_EQ(l.grid()->numberOfColumns(), 3);
    EXPECT_EQ(l.grid()->numberOfRows(), 2);
    EXPECT_TRUE(l.ctrl->isItemSelected(4));
}

TEST_F(ThumbList, SwapAndDelete)
{
    Folder f;
    f.add(letters(6));
    const struct {
        int s, d;
        bool swap;
        const char* order;
    } swaps[] = {
        {2, 2, false, "abcdef"}, {0, 3, false, "bcdaef"}, {3, 0, false, "dabcef"}, {1, 4, true, "aecdbf"},
        {4, 1, true, "aecdbf"},  {-1, 2, false, "abcdef"}, {0, 6, false, "abcdef"},
    };
    for (const auto& c : swaps) {
        List l(0x2018);
        l.add(f, letters(6));
        std::vector<QImage> images;
        for (int i = 0; i < 6; ++i)
            images.push_back(l.ctrl->cellImage(i));
        l.ctrl->swapItems(c.s, c.d, c.swap);
        QString order;
        for (const QString& n : l.names())
            order += n[0];
        EXPECT_EQ(order, c.order) << c.s << "->" << c.d;
        // Images travel with their items.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(l.ctrl->cellImage(i), images[size_t(order[i].unicode() - 'a')]) << i;
    }
    const struct {
        int index;
        const char* order;
    } deletes[] = {{0, "bcdef"}, {5, "abcde"}, {2, "abdef"}, {6, "abcdef"}, {-1, "abcdef"}};
    for (const auto& c : deletes) {
        List l(0x2018);
        l.add(f, letters(6));
        const QImage last = l.ctrl->cellImage(5);
        l.ctrl->deleteItem(c.index);
        QString order;
        for (const QString& n : l.names())
            order += n[0];
        EXPECT_EQ(order, c.order) << c.index;
        EXPECT_EQ(l.ctrl->getTotalCount(), l.ctrl->itemCount());
        if (c.index >= 0 && c.index < 5)
            EXPECT_EQ(l.ctrl->cellImage(4), last);
    }
}

TEST_F(ThumbList, AddFromDirRefusesAndInserts)
{
    Folder f;
    f.add({"a.png", "b.png", "c.png"});
    writePicture(f.path("notes.txt"), Qt::red);
    List l(0x2018);
    EXPECT_EQ(l.ctrl->addFromDir(f.path("missing.png"), -1, false, false, 0), -1);
    EXPECT_EQ(l.ctrl->addFromDir(f.path("notes.txt"), -1, false, false, 0), -1);
    EXPECT_EQ(l.ctrl->addFromDir(f.path("a.png"), -1, false, false, 0), 0);
    EXPECT_EQ(l.ctrl->addFromDir(f.path("b.png"), -1, false, false, 0), 1);
    EXPECT_EQ(l.ctrl->addFromDir(f.path("c.png"), 0, true, false, 0), 0);
    EXPECT_EQ(l.ctrl->addFromDir(f.path("c.png"), 9, true, false, 0), 3);
    l.waitThumbs();
    EXPECT_EQ(l.names(), QStringList({"c.png", "a.png", "b.png", "c.png"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(l.ctrl->hasThumbnail(i)) << i;
    // Replacing keeps the count.
    EXPECT_EQ(l.ctrl->addFromDir(f.path("b.png"), 0, false, false, 0), 0);
    EXPECT_EQ(l.names(), QStringList({"b.png", "a.png", "b.png", "c.png"}));
    QString text = "untouched";
    l.ctrl->getItemText(7, &text);
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(l.ctrl->setToolTip(7, "x"));
    EXPECT_FALSE(l.ctrl->getBorderColor(7).isValid());
}

TEST_F(ThumbList, RefreshRemakesFromTheFile)
{
    Folder f;
    writePicture(f.path("a.png"), Qt::red);
    List l(0x2018);
    l.add(f, {"a.png"});
    const QPoint middle(l.ctrl->cellImage(0).width() / 2, l.ctrl->cellImage(0).height() * 3 / 4);
    EXPECT_EQ(l.ctrl->cellImage(0).pixelColor(middle).red(), 255);
    writePicture(f.path("a.png"), Qt::blue);
    EXPECT_TRUE(l.ctrl->refreshItem(0, 0));
    ASSERT_TRUE(waitUntil([&] { return l.ctrl->cellImage(0).pixelColor(middle).blue() > 200; }, 10000));
    EXPECT_FALSE(l.ctrl->refreshItem(0, 3));
    QFile::remove(f.path("a.png"));
    EXPECT_FALSE(l.ctrl->refreshItem(0, 0));
}

TEST_F(ThumbList, ListingAFolder)
{
    Folder f;
    f.add({"a2.png", "a10.png", "B.png"});
    writePicture(f.path("notes.txt"), Qt::red);
    QDir(f.dir.path()).mkdir("sub.png");
    List l(0x2018);
    EXPECT_EQ(l.load(f), 3);
    EXPECT_EQ(l.names(), QStringList({"B.png", "a10.png", "a2.png"}));
    QSignalSpy done(l.ctrl, &FOLThumbListCtrl::scanFinished);
    if (l.ctrl->isWorkerThreadRunning())
        ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(l.ctrl->isWorkerThreadRunning());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(l.ctrl->hasThumbnail(i)) << i;
    // Tooltips name the item under the pointer, and follow it when it moves.
    EXPECT_TRUE(l.grid()->cellToolTip(0).startsWith(" B.png\n ")) << l.grid()->cellToolTip(0).toStdString();
    EXPECT_EQ(l.grid()->cellToolTip(0), " B.png\n" + QString::fromStdString(l.ctrl->item(0)->szDesc));
    // Sorted again on the main thread once the thumbnails are in.
    EXPECT_EQ(l.ctrl->sortItems(SORT_BY_NAME, false), 0);
    EXPECT_EQ(l.names(), QStringList({"a2.png", "a10.png", "B.png"}));
    EXPECT_TRUE(l.grid()->cellToolTip(0).startsWith(" a2.png\n "));
    EXPECT_TRUE(l.grid()->cellToolTip(3).isEmpty());
    List plain(0x2010); // no tooltips asked
    EXPECT_EQ(plain.load(f), 3);
    QSignalSpy plainDone(plain.ctrl, &FOLThumbListCtrl::scanFinished);
    if (plain.ctrl->isWorkerThreadRunning())
        ASSERT_TRUE(plainDone.wait(10000));
    EXPECT_TRUE(plain.grid()->cellToolTip(0).isEmpty());

    Folder empty;
    EXPECT_EQ(l.load(empty), 0);
    EXPECT_EQ(l.ctrl->getTotalCount(), 0);
    EXPECT_FALSE(l.grid()->isCellEnabled(0));
    QSignalSpy listed(l.ctrl, &FOLThumbListCtrl::listingDone);
    EXPECT_EQ(l.ctrl->setFolder(f.path("missing"), false, 0), 0);
    ASSERT_TRUE(listed.wait(10000));
    EXPECT_EQ(listed.first().first().toInt(), 0);
    EXPECT_EQ(l.ctrl->setFolder("", false, 0), -1);
}

TEST_F(ThumbList, SortRefusedWhileThumbnailing)
{
    Folder f;
    f.add(letters(3));
    auto gate = Gate::install(1, f.dir.path().toStdString());
    QStringList alerts;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return 0;
    });
    {
        List l(0x2018);
        EXPECT_EQ(l.load(f), 3);
        EXPECT_TRUE(l.ctrl->isWorkerThreadRunning());
        EXPECT_EQ(l.ctrl->sortItems(SORT_BY_NAME, false), 1);
        EXPECT_EQ(alerts.size(), 1);
        EXPECT_EQ(l.names(), letters(3));
    }
    gate->release();
}

// With the listing or a decode held, nothing the owner does waits for the workers, and
// nothing of the held work shows afterwards.
TEST_F(ThumbList, NeverBlocks)
{
    Folder first, second;
    first.add(letters(4));
    second.add({"x.png", "y.png"});
    for (int stage : {0, 1}) {
        auto gate = Gate::install(stage, first.dir.path().toStdString());
        auto* l = new List(0x2018);
        QSignalSpy listed(l->ctrl, &FOLThumbListCtrl::listingDone);
        EXPECT_EQ(l->ctrl->setFolder(first.dir.path(), false, 0), 0);
        ASSERT_TRUE(waitUntil([&] { return gate->held.load() > 0; }, 10000));
        // The event loop runs.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        ASSERT_TRUE(waitUntil([&] { return ticked; }));
        // Clear and a rescan of another folder go through while the first is held.
        l->ctrl->clear();
        EXPECT_EQ(l->ctrl->getTotalCount(), 0);
        listed.clear();
        EXPECT_EQ(l->ctrl->setFolder(second.dir.path(), false, 0), 0);
        ASSERT_TRUE(listed.wait(10000));
        EXPECT_EQ(listed.last().first().toInt(), 2);
        l->waitThumbs();
        // The same folder again, then the list goes while its work is held.
        EXPECT_EQ(l->ctrl->setFolder(first.dir.path(), false, 0), 0);
        ASSERT_TRUE(waitUntil([&] { return gate->held.load() > 1; }, 10000));
        delete l;
        gate->release();
        // The released work finishes and hands over to nobody.
        QTest::qWait(100);
    }
}

// What a folder holds: names, sizes and modification times.
QStringList folderState(const QString& path)
{
    QStringList out;
    for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        out << QString("%1 %2 %3").arg(f.fileName()).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
    return out;
}

// Once clearAndWaitForWrites returns, nothing the list started writes in the folder any
// more (an owner removes it next), whether a scan or a queued thumbnail held its cache.
TEST_F(ThumbList, ClearAndWaitForWritesLeavesTheFolderAlone)
{
    const struct {
        const char* name;
        bool scan;
    } cases[] = {{"folder scan", true}, {"added files", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        f.add(letters(3));
        auto gate = Gate::install(1, f.dir.path().toStdString());
        List l(0x2018);
        if (c.scan)
            EXPECT_EQ(l.load(f), 3);
        else
            for (const QString& name : letters(3))
                ASSERT_GE(l.ctrl->addFromDir(f.path(name), -1, false, false, 0), 0);
        ASSERT_TRUE(waitUntil([&] { return gate->held.load() > 0; }, 10000));
        // The held thumbnail goes on only while the list waits.
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate->release();
        });
        l.ctrl->clearAndWaitForWrites();
        opener.join();
        EXPECT_EQ(l.ctrl->getTotalCount(), 0);
        const QStringList after = folderState(f.dir.path());
        EXPECT_TRUE(after.join(' ').contains("_thumbs")) << "the cache was written before the wait ended";
        FOLThreadPool::shared().waitUntilIdle();
        QApplication::processEvents();
        FOLThreadPool::shared().waitUntilIdle();
        EXPECT_EQ(folderState(f.dir.path()), after);
        // And the folder then goes for good.
        EXPECT_TRUE(QDir(f.dir.path()).removeRecursively());
        FOLThreadPool::shared().waitUntilIdle();
        EXPECT_FALSE(QFileInfo::exists(f.dir.path()));
        FOLThumbListCtrl::setWorkHook(nullptr);
    }
}

// A rescan mid-scan drops what the old scan still hands over.
TEST_F(ThumbList, RescanDropsLateResults)
{
    Folder a, b;
    a.add(letters(3));
    b.add({"x.png"});
    auto gate = Gate::install(1, a.dir.path().toStdString());
    List l(0x2018);
    EXPECT_EQ(l.load(a), 3);
    ASSERT_TRUE(waitUntil([&] { return gate->held.load() > 0; }, 10000));
    EXPECT_EQ(l.load(b), 1);
    gate->release();
    l.waitThumbs();
    QTest::qWait(100);
    EXPECT_EQ(l.names(), QStringList({"x.png"}));
    EXPECT_EQ(l.ctrl->getTotalCount(), 1);
}

TEST_F(ThumbList, KeepsABoundedNumberOfThumbnails)
{
    Folder f;
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QString("p%1.png").arg(i, 2, 10, QChar('0'));
    f.add(names);
    List l(0x2018, QSize(360, 250));
    l.ctrl->setMaxDecodedThumbs(8);
    EXPECT_EQ(l.load(f), 40);
    QSignalSpy done(l.ctrl, &FOLThumbListCtrl::scanFinished);
    if (l.ctrl->isWorkerThreadRunning())
        ASSERT_TRUE(done.wait(20000));
    QApplication::processEvents();
    // What is on screen stays whatever the bound.
    const int step = 108 + 4;
    const size_t shown = size_t(l.grid()->numberOfColumns()) * size_t((l.ctrl->viewport()->height() + step - 1) / step);
    EXPECT_LE(l.ctrl->decodedThumbCount(), std::max<size_t>(8, shown));
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(l.ctrl->item(i)->bThumbDone) << i;
    // Scrolled to the end: the cells shown read their thumbnails back from the cache.
    l.ctrl->verticalScrollBar()->setValue(l.ctrl->verticalScrollBar()->maximum());
    l.grid()->repaint();
    ASSERT_TRUE(waitUntil([&] { return l.ctrl->hasThumbnail(39) && l.ctrl->hasThumbnail(37); }, 10000));
    EXPECT_LE(l.ctrl->decodedThumbCount(), std::max<size_t>(8, shown));

    // Opened again from the cache: every item done, no more thumbnails made than the bound
    // and the screen, and the first screen shows its own.
    l.ctrl->clear();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(f.path("_thumbs.idx")).size() > 4; }, 10000));
    List again(0x2018, QSize(360, 250));
    again.ctrl->setMaxDecodedThumbs(8);
    QSignalSpy doneAgain(again.ctrl, &FOLThumbListCtrl::scanFinished);
    EXPECT_EQ(again.load(f), 40);
    if (again.ctrl->isWorkerThreadRunning())
        ASSERT_TRUE(doneAgain.wait(20000));
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(again.ctrl->item(i)->bThumbDone) << i;
    EXPECT_FALSE(again.ctrl->item(39)->szDesc.empty());
    ASSERT_TRUE(waitUntil([&] { return again.ctrl->hasThumbnail(0) && again.ctrl->hasThumbnail(int(shown) - 1); }, 10000));
    EXPECT_LE(again.ctrl->decodedThumbCount(), std::max<size_t>(8, shown));
}

namespace {

// A fresh list on the folder, filled and done; the colour at the middle of item 0.
QColor shownColour(const Folder& f)
{
    List l(0x2018);
    QSignalSpy done(l.ctrl, &FOLThumbListCtrl::scanFinished);
    EXPECT_EQ(l.load(f), 1);
    if (l.ctrl->isWorkerThreadRunning())
        EXPECT_TRUE(done.wait(10000));
    const QImage image = l.ctrl->cellImage(0);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() * 3 / 4);
}

_tag_FILESLIST entryOf(const QString& path)
{
    _tag_FILESLIST e;
    e.szPath = path.toStdString();
    e.dwModTime = uint32_t(QFileInfo(path).lastModified().toSecsSinceEpoch());
    e.dwFileSize = uint64_t(QFileInfo(path).size());
    e.dwImageType = 4;
    e.nImageWidth = e.nImageHeight = 100;
    e.dwBpp = 24;
    return e;
}

} // namespace

// A caller-made thumbnail lands in the cache of the item's folder, where the next list of
// that folder finds it instead of decoding the file.
TEST_F(ThumbList, AddDataStoresTheCallersThumbnail)
{
    // Green reads the same in either byte order; the file itself is red.
    const std::vector<uint8_t> green = [] {
        std::vector<uint8_t> px(100 * 100 * 3, 0);
        for (size_t i = 1; i < px.size(); i += 3)
            px[i] = 255;
        return px;
    }();
    const struct {
        unsigned type;
        bool entry, bits;
        bool result;
    } cases[] = {{0, true, true, true}, {1, true, true, false}, {0, false, true, false}, {0, true, false, false}};
    for (const auto& c : cases) {
        Folder f;
        writePicture(f.path("a.png"), Qt::red);
        QWidget parent;
        FOLThumbListCtrl ctrl;
        _tThumbinfo ti = info(0x2018);
        ti.nCtrlType = c.type;
        ASSERT_EQ(ctrl.createThumbsCtrl(&parent, &ti, "_thumbs", 0), 1);
        EXPECT_EQ(ctrl.getMaxFormats(), c.type == 1 ? -1 : 9);
        const _tag_FILESLIST e = entryOf(f.path("a.png"));
        EXPECT_EQ(ctrl.addData(c.entry ? &e : nullptr, c.bits ? green.data() : nullptr), c.result) << c.type;
        const QColor shown = shownColour(f);
        if (c.result)
            EXPECT_EQ(shown, QColor(0, 255, 0));
        else
            EXPECT_EQ(shown, QColor(255, 0, 0)) << c.type << c.entry << c.bits;
    }
}

TEST_F(ThumbList, RemoveThumbnail)
{
    Folder f;
    f.add({"a.png", "b.png"});
    {
        List l(0x2018);
        QSignalSpy done(l.ctrl, &FOLThumbListCtrl::scanFinished);
        EXPECT_EQ(l.load(f), 2);
        if (l.ctrl->isWorkerThreadRunning())
            ASSERT_TRUE(done.wait(10000));
        l.ctrl->clear();
        // The released cache writes its index on the pool.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(f.path("_thumbs.idx")).size() > 4; }, 10000));
        QFile::remove(f.path("b.png"));
        EXPECT_TRUE(l.ctrl->removeThumbnail(f.dir.path(), "b.png"));
    }
    // The file still there keeps its thumbnail.
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(f.dir.path().toStdString(), "_thumbs", 0, std::string()));
    _tag_FILESLIST a = entryOf(f.path("a.png"));
    EXPECT_NE(cache.Get(&a, QSizeF(100, 100), true, nullptr, -1), nullptr);

    // A category list lists no folder: nothing to remove, and nothing written where the
    // program happens to run.
    QTemporaryDir cwd;
    const QString was = QDir::currentPath();
    const bool rootHad = QFileInfo::exists("/_thumbs.idx");
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    {
        QWidget parent;
        FOLThumbListCtrl ctrl;
        const _tThumbinfo ti = info(0x2018);
        ASSERT_EQ(ctrl.createThumbsCtrl(&parent, &ti, "_thumbs", 1), 1);
        EXPECT_EQ(ctrl.setFolder(f.dir.path(), false, 0), -1);
        EXPECT_FALSE(ctrl.removeThumbnail("Holiday", "a.png"));
    }
    EXPECT_TRUE(QDir(cwd.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(QFileInfo::exists("/_thumbs.idx"), rootHad);
    QDir::setCurrent(was);
}

// ---------------------------------------------------------------------------------------
// mouse and keys

TEST_F(ThumbList, ClicksInHighlightMode)
{
    Folder f;
    f.add(letters(7));
    List l(0x2018, QSize(360, 500)); // three columns
    l.add(f, letters(7));
    Log log(l);
    auto* g = l.grid();
    QTest::mouseClick(g, Qt::LeftButton, {}, l.cell(0));
    EXPECT_EQ(log.take(), QStringList({"sel 0 1", "click 0"}));
    QTest::mouseClick(g, Qt::LeftButton, {}, l.cell(1));
    EXPECT_EQ(log.take(), QStringList({"sel 0 0", "sel 1 1", "click 1"}));
    // A double click as the window system delivers it: press, release, double, release.
    QTest::mouseClick(g, Qt::LeftButton, {}, l.cell(1));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(l.cell(1)), g->mapToGlobal(QPointF(l.cell(1))), Qt::LeftButton,
                    Qt::LeftButton, {});
    QApplication::sendEvent(g, &dbl);
    QTest::mouseRelease(g, Qt::LeftButton, {}, l.cell(1));
    EXPECT_EQ(log.take(), QStringList({"sel 1 0", "sel 1 1", "click 1", "sel 1 0", "sel 1 1", "click 1", "double 1"}));
    // Command (Ctrl) toggles one item.
    QTest::mouseClick(g, Qt::LeftButton, Qt::ControlModifier, l.cell(4));
    EXPECT_EQ(log.take(), QStringList({"sel 4 1", "click 4"}));
    QTest::mouseClick(g, Qt::LeftButton, Qt::ControlModifier, l.cell(1));
    EXPECT_EQ(log.take(), QStringList({"sel 1 0", "click 1"}));
    // Shift: the rectangle from the anchor (largest row, largest column) to the click.
    l.ctrl->deSelectAll();
    log.take();
    l.ctrl->selectItem(1, -1, false);
    log.take();
    QTest::mouseClick(g, Qt::LeftButton, Qt::ShiftModifier, l.cell(5));
    EXPECT_EQ(log.take(), QStringList({"sel 1 1", "sel 2 1", "sel 4 1", "sel 5 1", "click 5"}));
    // The empty part of the grid with Shift keeps the selection; without, it clears it.
    const QPoint gap = g->cellFrame(0).bottomRight() + QPoint(2, 2);
    QTest::mouseClick(g, Qt::LeftButton, Qt::ShiftModifier, gap);
    EXPECT_TRUE(log.take().isEmpty());
    QTest::mouseClick(g, Qt::LeftButton, {}, gap);
    EXPECT_EQ(log.take(), QStringList({"sel 1 0", "sel 2 0", "sel 4 0", "sel 5 0"}));
    // Control-click with a menu: the item becomes the selection, a right click, no click.
    QMenu menu;
    menu.addAction("Open");
    l.ctrl->setContextMenu(&menu);
    QTest::mouseClick(g, Qt::LeftButton, Qt::MetaModifier, l.cell(3));
    EXPECT_EQ(log.take(), QStringList({"right 3", "sel 3 1"}));
    EXPECT_TRUE(l.ctrl->isItemSelected(3));
    menu.hide();
    // Keys: right on the last item keeps it; down moves a row; others pass as key codes.
    l.ctrl->deSelectAll();
    l.ctrl->selectItem(6, -1, false);
    log.take();
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(log.take(), QStringList({"sel 6 1"}));
    QTest::keyClick(g, Qt::Key_Up);
    EXPECT_EQ(log.take(), QStringList({"sel 6 0", "key 126 0", "sel 3 1"}));
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(log.take(), QStringList({"key 117 100000"}));
    // A disabled grid answers every click as a right click on no item.
    l.ctrl->setViewEnabled(false);
    QTest::mouseClick(g, Qt::LeftButton, {}, l.cell(0));
    EXPECT_EQ(log.take(), QStringList({"right -1"}));
    l.ctrl->setViewEnabled(true);
}

TEST_F(ThumbList, TickMarkAndSelectionMode)
{
    Folder f;
    f.add(letters(4));
    {
        List l(0x4018);
        l.add(f, letters(4));
        Log log(l);
        QTest::mouseClick(l.grid(), Qt::LeftButton, {}, l.cell(2));
        log.take();
        QTest::mouseClick(l.grid(), Qt::LeftButton, {}, l.cell(2));
        EXPECT_EQ(log.take(), QStringList({"sel 2 0", "sel 2 0", "click 2"}));
        EXPECT_EQ(l.ctrl->getSelectedItemCount(), 0);
    }
    {
        List l(0x2A12); // storyboard style: selection mode
        l.add(f, letters(4));
        Log log(l);
        ASSERT_TRUE(l.grid()->isUseSelectionMode());
        QTest::mouseClick(l.grid(), Qt::LeftButton, {}, l.cell(1));
        QTest::mouseClick(l.grid(), Qt::LeftButton, {}, l.cell(3));
        EXPECT_EQ(log.take(), QStringList({"sel 1 1", "click 1", "sel 1 0", "sel 3 1", "click 3"}));
        // In selection mode a single deselection tells nobody.
        l.ctrl->deSelectSingleItem(3);
        EXPECT_TRUE(log.take().isEmpty());
        EXPECT_EQ(l.ctrl->getNextSelectedItem(-1), -1);
        // A range past the end stops at the last item.
        l.ctrl->selectItem(2, 40, false);
        EXPECT_EQ(log.take(), QStringList({"sel 2 1", "sel 3 1"}));
        EXPECT_EQ(l.ctrl->getNextSelectedItem(-1), 2);
        EXPECT_EQ(l.ctrl->getNextSelectedItem(2), 3);
        l.ctrl->inverseSelection();
        EXPECT_EQ(log.take(), QStringList({"sel 0 1", "sel 1 1", "sel 2 0", "sel 3 0"}));
        l.ctrl->deSelectItem(0, 2);
        EXPECT_EQ(log.take(), QStringList({"sel 0 0", "sel 1 0"}));
    }
}

// Every item selected, a selection change for each in order, whatever was selected;
// refused items are selected without telling; the unused cells of the last row stay out.
TEST_F(ThumbList, SelectAllCells)
{
    Folder f;
    f.add(letters(5));
    const QStringList all = {"sel 0 1", "sel 1 1", "sel 2 1", "sel 3 1", "sel 4 1"};
    const struct {
        unsigned style;
        int items;
        int preselect;
        const char* extensions;
        QStringList log;
    } cases[] = {
        {0x2018, 5, -1, nullptr, all},       {0x2018, 5, 2, nullptr, all}, {0x2A12, 5, -1, nullptr, all},
        {0x2A12, 5, 4, nullptr, all},        {0x2018, 0, -1, nullptr, {}}, {0x2A12, 0, -1, nullptr, {}},
        {0x2018, 5, -1, "jpg tif", {}},
    };
    for (const auto& c : cases) {
        List l(c.style, QSize(360, 400)); // three columns: cell 5 is unused
        l.add(f, letters(c.items));
        if (c.preselect >= 0)
            l.ctrl->selectItem(c.preselect, -1, false);
        if (c.extensions)
            l.ctrl->setExtensions(c.extensions, false);
        Log log(l);
        l.ctrl->selectAllCells();
        EXPECT_EQ(log.take(), c.log) << c.style << " " << c.items << " " << c.preselect;
        EXPECT_EQ(l.ctrl->getSelectedItemCount(), c.items) << c.style;
        for (int i = 0; i < c.items; ++i)
            EXPECT_TRUE(l.ctrl->isItemSelected(i)) << i;
        EXPECT_FALSE(l.grid()->isCellSelected(5));
    }
}

TEST_F(ThumbList, RubberBandAndTheEmptyArea)
{
    Folder f;
    f.add(letters(5));
    List l(0x2018, QSize(400, 400)); // three columns, two rows
    l.add(f, letters(5));
    Log log(l);
    QWidget* vp = l.ctrl->viewport();
    const QPoint below(20, l.grid()->height() + 20);
    ASSERT_LT(below.y(), vp->height());
    l.ctrl->selectItem(2, -1, false);
    log.take();
    // From below the cells up into the first column: items 0 and 3; item 2 leaves.
    QTest::mousePress(vp, Qt::LeftButton, {}, below);
    EXPECT_EQ(log.take(), QStringList({"sel 2 0"}));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), vp->mapToGlobal(QPointF(30, 40)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    EXPECT_EQ(log.take(), QStringList({"sel 0 1", "sel 3 1"}));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(l.ctrl->getSelectedItemCount(), 2);
    // Command band over item 0 again drops it (it was selected before the band).
    QTest::mousePress(vp, Qt::LeftButton, Qt::ControlModifier, below);
    QMouseEvent move2(QEvent::MouseMove, QPointF(30, 150), vp->mapToGlobal(QPointF(30, 150)), Qt::NoButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(vp, &move2);
    EXPECT_EQ(log.take(), QStringList({"sel 3 0"}));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 150));
    // A right click on the empty area with a menu: everything deselected, then the signal.
    QMenu menu;
    menu.addAction("Paste");
    l.ctrl->setContextMenu(&menu);
    QTest::mouseClick(vp, Qt::RightButton, {}, below);
    EXPECT_EQ(log.take(), QStringList({"sel 0 0", "list right -1"}));
    menu.hide();
}

namespace {

// Plays the drop side of a drag: over the cells of the path, then a drop.
FOLMacThumbnailMatrix::DragRunner dropRunner(std::vector<QPoint> path)
{
    return [path](FOLMacThumbnailMatrix* grid, QDrag* drag) {
        const Qt::DropActions actions = Qt::MoveAction;
        QDragEnterEvent enter(path.front(), actions, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(grid, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        bool moved = true;
        for (const QPoint& p : path) {
            QDragMoveEvent move(p, actions, drag->mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(grid, &move);
            moved = move.isAccepted();
        }
        if (!moved)
            return Qt::IgnoreAction;
        QDropEvent drop(path.back(), actions, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(grid, &drop);
        return drop.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction;
    };
}

void dragFromTo(List& l, int from, int to, Qt::KeyboardModifiers mods = {})
{
    FOLMacThumbnailMatrix::setDragRunner(dropRunner({l.cell(to) + QPoint(1, 0), l.cell(to)}));
    QTest::mousePress(l.grid(), Qt::LeftButton, mods, l.cell(from));
    QMouseEvent move(QEvent::MouseMove, l.cell(from) + QPoint(30, 0),
                     l.grid()->mapToGlobal(QPointF(l.cell(from) + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(l.grid(), &move);
    QTest::mouseRelease(l.grid(), Qt::LeftButton, mods, l.cell(from) + QPoint(30, 0));
}

} // namespace

TEST_F(ThumbList, StoryboardDrags)
{
    Folder f;
    f.add(letters(7));
    List l(0x2A12, QSize(600, 300), 60);
    l.ctrl->setStoryBoard(true);
    l.ctrl->setAlbDict({{"TOTALPAGES", 7}, {"ISPANAROMIC", true}, {"HASCOVERPAGE", true}, {"FIRSTPAGEPOSITION", 1}});
    l.add(f, letters(7));
    Log log(l);
    // Page 3 onto page 5: it moves there, then THCN_DRAGGING for the dragged item.
    dragFromTo(l, 3, 5);
    QStringList got = log.take();
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.last(), "dragging 3");
    EXPECT_TRUE(got.contains("sel 5 1"));
    EXPECT_EQ(l.names().join(""), "a.pngb.pngc.pnge.pngf.pngd.pngg.png");
    // With Command the two exchange places.
    dragFromTo(l, 2, 4, Qt::ControlModifier);
    EXPECT_EQ(log.take().last(), "dragging 2");
    EXPECT_EQ(l.names().join(""), "a.pngb.pngf.pnge.pngc.pngd.pngg.png");
    // Fixed pages neither move nor take a drop; a refused drop tells nobody.
    dragFromTo(l, 1, 4);
    EXPECT_TRUE(log.take().filter("dragging").isEmpty());
    dragFromTo(l, 3, 1);
    EXPECT_TRUE(log.take().filter("dragging").isEmpty());
    EXPECT_EQ(l.names().join(""), "a.pngb.pngf.pnge.pngc.pngd.pngg.png");
    // To another view: THCN_DROPOUTSIDE once it took the drop.
    QWidget page;
    l.ctrl->setDropWindow(&page);
    FOLMacThumbnailMatrix::setDragRunner([&](FOLMacThumbnailMatrix*, QDrag* drag) {
        const std::optional<FOLCoverDrag> cover = FOLCoverDragOf(drag->mimeData());
        EXPECT_TRUE(cover && cover->index == 2 && cover->from(l.grid()));
        return Qt::CopyAction;
    });
    QTest::mousePress(l.grid(), Qt::LeftButton, {}, l.cell(2));
    QMouseEvent move(QEvent::MouseMove, l.cell(2) + QPoint(30, 0), l.grid()->mapToGlobal(QPointF(l.cell(2) + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(l.grid(), &move);
    QTest::mouseRelease(l.grid(), Qt::LeftButton, {}, l.cell(2));
    EXPECT_EQ(log.take().last(), "outside 2");
}

TEST_F(ThumbList, NoDragWithoutCoverDrop)
{
    Folder f;
    f.add(letters(3));
    List l(0x0210);
    l.add(f, letters(3));
    l.ctrl->selectItem(0, -1, false);
    Log log(l);
    bool ran = false;
    FOLMacThumbnailMatrix::setDragRunner([&](FOLMacThumbnailMatrix*, QDrag*) {
        ran = true;
        return Qt::MoveAction;
    });
    QTest::mousePress(l.grid(), Qt::LeftButton, {}, l.cell(1));
    QMouseEvent move(QEvent::MouseMove, l.cell(1) + QPoint(30, 0), l.grid()->mapToGlobal(QPointF(l.cell(1) + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(l.grid(), &move);
    QTest::mouseRelease(l.grid(), Qt::LeftButton, {}, l.cell(1));
    EXPECT_FALSE(ran);
    // No drag, no drag signal, and the selection stays as it was.
    EXPECT_EQ(log.take(), QStringList({"click 1"}));
    EXPECT_TRUE(l.ctrl->isItemSelected(0));
    EXPECT_FALSE(l.ctrl->isItemSelected(1));
}

TEST_F(ThumbList, MoviesWaitForThePosterHook)
{
    Folder f;
    f.add({"a.png"});
    writePicture(f.path("clip.mov"), Qt::red); // not a movie: only the hook may show it
    List l(0x0210);
    l.ctrl->setExtensions("vls", false);
    EXPECT_EQ(l.ctrl->addFromDir(f.path("clip.mov"), -1, false, false, 0), 0);
    QTest::qWait(200);
    EXPECT_FALSE(l.ctrl->hasThumbnail(0));
    FOLThumbListCtrl::setPosterFrameProvider([](const QString&) {
        QImage poster(64, 48, QImage::Format_RGB888);
        poster.fill(Qt::green);
        return poster;
    });
    EXPECT_EQ(l.ctrl->addFromDir(f.path("clip.mov"), 0, false, false, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return l.ctrl->hasThumbnail(0); }, 10000));
    FOLThumbListCtrl::setPosterFrameProvider(nullptr);
}

// Thumbnails dropped from memory were made by workers: their pixels are freed on the pool,
// never on the main thread, where freeing them would wait on the workers' allocator locks.
TEST_F(ThumbList, DroppedThumbnailsAreFreedOffTheMainThread)
{
    Folder f;
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names << QString("clip%1.mov").arg(i);
        writePicture(f.path(names.back()), Qt::red);
    }
    struct Frees {
        std::mutex m;
        std::vector<std::thread::id> threads;
    };
    auto frees = std::make_shared<Frees>();
    FOLThumbListCtrl::setPosterFrameProvider([frees](const QString&) {
        struct Block {
            std::shared_ptr<Frees> frees;
            uchar pixels[64 * 48 * 4];
        };
        auto* block = new Block{frees, {}};
        QImage poster(
            block->pixels, 64, 48, 64 * 4, QImage::Format_RGB32,
            [](void* p) {
                auto* b = static_cast<Block*>(p);
                {
                    std::lock_guard lock(b->frees->m);
                    b->frees->threads.push_back(std::this_thread::get_id());
                }
                delete b;
            },
            block);
        poster.fill(Qt::green);
        return poster;
    });
    {
        // One column and one row on screen, two thumbnails kept: each arriving thumbnail
        // drops the one before it. Added one by one, so that the worker's next result has
        // freed the hand-over of the one before: the list holds the last reference.
        List l(0x0210, QSize(130, 110));
        l.ctrl->setExtensions("vls", false);
        l.ctrl->setMaxDecodedThumbs(2);
        for (const QString& name : names)
            l.add(f, {name});
        EXPECT_TRUE(l.ctrl->hasThumbnail(0));
        EXPECT_TRUE(l.ctrl->hasThumbnail(5));
        EXPECT_EQ(l.ctrl->decodedThumbCount(), 2u);
        ASSERT_TRUE(waitUntil(
            [&] {
                std::lock_guard lock(frees->m);
                return frees->threads.size() >= 4;
            },
            10000));
        std::lock_guard lock(frees->m);
        EXPECT_GE(frees->threads.size(), 4u);
        for (std::thread::id freedOn : frees->threads)
            EXPECT_NE(freedOn, std::this_thread::get_id());
    }
    FOLThumbListCtrl::setPosterFrameProvider(nullptr);
}

// ---------------------------------------------------------------------------------------
// a look

TEST_F(ThumbList, GrabbedOnTheDemoPictures)
{
    const QString pictures = QString::fromStdString((FOLApplicationFolder() / "Demo Album" / "Pictures").string());
    ASSERT_TRUE(QDir(pictures).exists()) << pictures.toStdString();
    const struct {
        const char* name;
        unsigned style;
        int side;
        bool storyBoard;
    } styles[] = {
        {"gallery", 0x2018, 100, false},       {"storyboard", 0x2A12, 60, true}, {"ticks", 0x4212, 100, false},
        {"shortnames", 0x0110 | 0x0008, 100, false}, {"noname", 0x0210, 100, false},
    };
    for (const auto& s : styles) {
        List l(s.style, QSize(380, 260), s.side);
        if (s.storyBoard) {
            l.ctrl->setStoryBoard(true);
            l.ctrl->setAlbDict({{"TOTALPAGES", 6}, {"ISPANAROMIC", true}, {"HASCOVERPAGE", true}, {"FIRSTPAGEPOSITION", 1}});
        }
        l.ctrl->setExtensions("jpg png tif", false);
        EXPECT_GT(l.load(Folder{}), -1);
        for (const QString& name : QDir(pictures).entryList({"*.jpg", "*.png"}, QDir::Files, QDir::Name))
            l.ctrl->addFromDir(pictures + "/" + name, -1, false, false, 0);
        l.ctrl->addFromDir(QString::fromStdString((FOLApplicationFolder() / "Resources" / "Lock.tif").string()), -1,
                           false, false, 0);
        l.waitThumbs();
        l.ctrl->selectItem(1, 2, false);
        l.ctrl->setBorderColor(0, Qt::red, 2);
        QApplication::processEvents();
        const QImage shot = l.parent.grab().toImage();
        ASSERT_TRUE(shot.save(QString("thumblist_%1.png").arg(s.name)));
        // The first thumbnail is drawn (not the blank background) and upright: its dark
        // marked corner, if any, is not at the bottom.
        const QRect c0 = l.grid()->cellFrame(0);
        EXPECT_NE(shot.pixelColor(c0.center()), shot.pixelColor(c0.right() + 2, c0.center().y())) << s.name;
    }
}

// A list that takes no click looks it, whichever way it was switched off: pictures, the red
// used border and the selection are all drawn grey, and come back in colour when it is on again.
TEST_F(ThumbList, AListThatTakesNoClickIsDrawnGrey)
{
    const auto colouredPixels = [](const QImage& shot) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QColor c = shot.pixelColor(x, y); c.hsvSaturation() > 60 && c.value() > 60)
                    ++n;
        return n;
    };
    const struct {
        const char* name;
        std::function<void(List&, bool)> enable;
    } roads[] = {
        {"its own switch", [](List& l, bool on) { l.ctrl->setViewEnabled(on); }},
        {"its window", [](List& l, bool on) { l.parent.setEnabled(on); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        Folder f;
        f.add(letters(3));
        List l(0x2018);
        l.add(f, letters(3));
        l.ctrl->setBorderColor(0, Qt::red, 2);
        l.ctrl->selectItem(1, 1, false);
        QApplication::processEvents();
        ASSERT_GT(colouredPixels(l.grid()->grab().toImage()), 100) << "the lit list shows no colour";
        road.enable(l, false);
        QApplication::processEvents();
        const QImage off = l.grid()->grab().toImage();
        off.save(QStringLiteral("thumblist_disabled.png"));
        EXPECT_EQ(colouredPixels(off), 0) << "a list that takes no click is drawn in colour";
        road.enable(l, true);
        QApplication::processEvents();
        EXPECT_GT(colouredPixels(l.grid()->grab().toImage()), 100) << "the list switched on again stays grey";
    }
}
