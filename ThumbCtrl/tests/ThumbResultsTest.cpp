// The hand-overs between the main thread and the workers: nothing lost, nothing twice,
// each side's items in its order, a wake-up for every result that waits (a spare one does
// no harm), and nothing freed by the thread that did not make it.
#include "FOLThumbScan.h"
#include "ThumbCache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

FOLThumbResult numbered(int index, std::shared_ptr<FOLListedItems> held = nullptr)
{
    FOLThumbResult r;
    r.index = index;
    r.path = "/photos/" + std::to_string(index) + ".jpg";
    r.listed = std::move(held);
    return r;
}

bool readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

// Pushes from a thread of its own, as a worker does.
void pushFromWorker(FOLThumbResults& results, FOLThumbResult r)
{
    std::thread([&results, r = std::move(r)]() mutable { results.push(std::move(r)); }).join();
}

std::vector<int> takeAll(FOLThumbResults& results)
{
    std::vector<int> got;
    results.take([&](FOLThumbResult& r) { got.push_back(r.index); });
    return got;
}

} // namespace

TEST(ThumbResults, EveryResultArrivesOnceInItsWorkersOrder)
{
    FOLThumbResults results;
    results.setOpen(true);
    ASSERT_GE(results.wakeFd(), 0);
    constexpr int kWorkers = 4, kEach = 3000;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&results, w] {
            for (int i = 0; i < kEach; ++i) {
                FOLThumbResult r = numbered(w * kEach + i);
                r.path.assign(size_t(100 + i % 300), 'x'); // sizes the allocator keeps in its arenas
                results.push(std::move(r));
            }
        });
    // The taker looks only when woken, as the event loop does: a lost wake-up stalls it.
    std::vector<int> next(kWorkers, 0);
    int received = 0;
    while (received < kWorkers * kEach) {
        ASSERT_TRUE(readable(results.wakeFd(), 10000)) << "no wake-up after " << received << " results";
        size_t batch = 0;
        results.take([&](FOLThumbResult& r) {
            ++batch;
            const int w = r.index / kEach, i = r.index % kEach;
            ASSERT_GE(w, 0);
            ASSERT_LT(w, kWorkers);
            EXPECT_EQ(i, next[size_t(w)]) << "worker " << w;
            next[size_t(w)] = i + 1;
            ++received;
        });
        EXPECT_LE(batch, FOLThumbResults::kBatch);
    }
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(next, std::vector<int>(kWorkers, kEach));
    EXPECT_TRUE(takeAll(results).empty());
}

TEST(ThumbResults, TakenResultsAreFreedByTheNextPushNotByTheTaker)
{
    FOLThumbResults results;
    results.setOpen(true);
    auto held = std::make_shared<FOLListedItems>();
    const std::weak_ptr<FOLListedItems> watch = held;
    pushFromWorker(results, numbered(1, std::move(held)));
    EXPECT_EQ(takeAll(results), std::vector<int>{1});
    EXPECT_FALSE(watch.expired()) << "the taking thread freed a result";
    pushFromWorker(results, numbered(2));
    EXPECT_TRUE(watch.expired()) << "the next push left a taken result";
    EXPECT_EQ(takeAll(results), std::vector<int>{2});
}

TEST(ThumbResults, DiscardAndClosingLetGoOfEverything)
{
    // One result waiting to be taken, one taken and waiting to be freed, one left over by
    // a short batch: discard lets go of all three at once.
    FOLThumbResults results;
    results.setOpen(true);
    std::vector<std::weak_ptr<FOLListedItems>> watch;
    auto heldResult = [&] {
        auto held = std::make_shared<FOLListedItems>();
        watch.push_back(held);
        return held;
    };
    pushFromWorker(results, numbered(0, heldResult()));
    takeAll(results);
    for (int i = 1; i <= int(FOLThumbResults::kBatch) + 1; ++i)
        pushFromWorker(results, numbered(i, heldResult()));
    EXPECT_EQ(takeAll(results).size(), FOLThumbResults::kBatch);
    EXPECT_TRUE(readable(results.wakeFd(), 0)) << "no wake-up for the rest of a full batch";
    pushFromWorker(results, numbered(99, heldResult()));
    results.discard();
    for (size_t i = 0; i < watch.size(); ++i)
        EXPECT_TRUE(watch[i].expired()) << "result " << i;
    EXPECT_TRUE(takeAll(results).empty());

    // Closed, the results take nothing and keep nothing.
    results.setOpen(false);
    auto late = std::make_shared<FOLListedItems>();
    const std::weak_ptr<FOLListedItems> lateWatch = late;
    pushFromWorker(results, numbered(7, std::move(late)));
    EXPECT_TRUE(lateWatch.expired());
    EXPECT_TRUE(takeAll(results).empty());
}

TEST(ThumbTasks, MadeInOrderStaleOnesSkippedAndFreedByTheMainThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QImage picture(40, 30, QImage::Format_RGB888);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/" + name)));
    }
    auto results = std::make_shared<FOLThumbResults>();
    results->setOpen(true);
    auto queue = std::make_shared<FOLThumbTaskQueue>();
    queue->results = results;
    queue->dbName = "_thumbs";
    queue->size = QSizeF(64, 64);
    auto cache = std::make_shared<ThumbCache>();
    cache->InitScan(folder, "_thumbs", 0, std::string());
    const std::weak_ptr<ThumbCache> watch = cache;
    auto task = [&](int scan, int index, const std::string& name) {
        FOLThumbTask t;
        t.scan = scan;
        t.index = index;
        t.item.szPath = folder + "/" + name;
        t.folderCache = cache;
        t.folderCacheDir = folder;
        return t;
    };
    queue->currentScan = 1;
    queue->push(task(0, 0, "a.png"), queue); // queued before a rescan: skipped
    queue->push(task(1, 1, "b.png"), queue);
    queue->push(task(1, 2, "c.png"), queue);
    cache.reset();

    std::vector<int> got;
    while (got.size() < 2) {
        ASSERT_TRUE(readable(results->wakeFd(), 10000)) << "no thumbnail after " << got.size();
        results->take([&](FOLThumbResult& r) {
            EXPECT_FALSE(r.image.isNull()) << r.path;
            got.push_back(r.index);
        });
    }
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
    FOLThreadPool::shared().waitUntilIdle();
    EXPECT_TRUE(takeAll(*results).empty()) << "a skipped task was made";
    // The tasks, done with, still hold the folder's cache: the main thread frees them.
    EXPECT_FALSE(watch.expired()) << "a worker freed a task";
    queue->releaseDone();
    EXPECT_TRUE(watch.expired());
    queue->stop(); // as its owner does before it goes
}
