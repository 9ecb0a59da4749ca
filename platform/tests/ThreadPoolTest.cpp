#include "FOLThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(ThreadPool, EveryPieceRunsOnceWithinTheThreadLimit)
{
    FOLThreadPool pool(4);
    const struct { size_t count; unsigned limit; } cases[] = {{1, 0}, {7, 0}, {500, 0}, {64, 1}, {64, 2}, {3, 8}};
    for (const auto& c : cases) {
        std::vector<std::atomic<int>> hits(c.count);
        std::mutex m;
        std::set<std::thread::id> threads;
        bool complete = false;
        {
            FOLWorkScope scope(c.limit);
            complete = pool.parallelFor(c.count, [&](size_t i) {
                hits[i]++;
                std::this_thread::sleep_for(50us);
                std::lock_guard<std::mutex> lock(m);
                threads.insert(std::this_thread::get_id());
            });
        }
        EXPECT_TRUE(complete);
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(hits[i].load(), 1) << "piece " << i << " of " << c.count;
        const size_t allowed = c.limit ? c.limit : 4;
        EXPECT_LE(threads.size(), allowed) << c.count << " pieces, limit " << c.limit;
        if (c.limit == 1) {
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}

TEST(ThreadPool, ACancelledJobStopsItsPendingPieces)
{
    FOLThreadPool pool(2);
    std::atomic<int> ran{0};
    FOLThreadJob job = pool.submit(1000, [&](size_t) {
        ran++;
        std::this_thread::sleep_for(1ms);
    });
    while (ran.load() < 4)
        std::this_thread::yield();
    job.cancel();
    EXPECT_FALSE(job.wait());
    const int stopped = ran.load();
    EXPECT_LT(stopped, 1000);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ran.load(), stopped); // nothing ran after the wait
}

// The job is the owner's last member, so it goes first: every piece has finished or been
// dropped before the buffer it writes into is freed.
struct Owner {
    std::vector<int> results = std::vector<int>(2000, 0);
    FOLThreadJob job;
};

TEST(ThreadPool, NoPieceRunsAfterItsOwnerIsGone)
{
    FOLThreadPool pool(3);
    std::atomic<bool> gone{false};
    std::atomic<int> started{0}, afterwards{0};
    auto owner = std::make_unique<Owner>();
    Owner* raw = owner.get();
    owner->job = pool.submit(raw->results.size(), [&gone, &started, &afterwards, raw](size_t i) {
        if (gone)
            afterwards++;
        started++;
        std::this_thread::sleep_for(200us);
        raw->results[i] = 1; // AddressSanitizer reports any write after the owner is freed
    });
    while (started.load() < 10)
        std::this_thread::yield();
    owner.reset();
    gone = true;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(afterwards.load(), 0);
    EXPECT_LT(started.load(), 2000);
}

// Work left to finish on its own, and what a cancelled job's pieces held (a file written
// as it goes), are done when the wait returns.
TEST(ThreadPool, WaitingUntilIdleOutlastsDetachedAndCancelledWork)
{
    struct WrittenAsItGoes {
        std::atomic<bool>* written = nullptr;
        ~WrittenAsItGoes()
        {
            std::this_thread::sleep_for(20ms);
            *written = true;
        }
    };
    FOLThreadPool pool(3);
    std::atomic<int> ran{0};
    std::atomic<bool> written{false};
    pool.submit(40, [&](size_t) {
        std::this_thread::sleep_for(1ms);
        ran++;
    }).detach();
    auto held = std::make_shared<WrittenAsItGoes>();
    held->written = &written;
    FOLThreadJob cancelled = pool.submit(5, [held](size_t) { std::this_thread::sleep_for(1ms); });
    held.reset();
    cancelled.cancel();
    cancelled.detach();
    pool.waitUntilIdle();
    EXPECT_EQ(ran.load(), 40);
    EXPECT_TRUE(written.load());
    pool.waitUntilIdle(); // and returns at once when nothing is left
}

TEST(ThreadPool, ARaisedScopeFlagCancelsNestedWork)
{
    FOLThreadPool pool(4);
    std::atomic<bool> cancel{false};
    std::atomic<int> inner{0};
    bool complete = true;
    {
        FOLWorkScope scope(0, &cancel);
        complete = pool.parallelFor(200, [&](size_t i) {
            // Work the piece starts itself inherits the caller's flag.
            pool.parallelFor(4, [&](size_t) { inner++; });
            if (i == 5)
                cancel = true;
            std::this_thread::sleep_for(100us);
        });
    }
    EXPECT_FALSE(complete);
    EXPECT_LT(inner.load(), 200 * 4);
    EXPECT_FALSE(FOLWorkScope::cancelled()); // the scope is gone
}

TEST(ThreadPool, OneThreadScopeHoldsForNestedWorkOnWorkers)
{
    FOLThreadPool pool(4);
    std::atomic<int> badNesting{0};
    FOLThreadJob job = pool.submit(8, [&](size_t) {
        const auto self = std::this_thread::get_id();
        pool.parallelFor(16, [&](size_t) {
            if (std::this_thread::get_id() != self)
                badNesting++;
        });
    }, 1);
    EXPECT_TRUE(job.wait());
    EXPECT_EQ(badNesting.load(), 0);
}

TEST(ThreadPool, APieceThatThrowsStopsTheRestAndReachesTheCaller)
{
    FOLThreadPool pool(3);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.parallelFor(400,
                                  [&](size_t i) {
                                      ran++;
                                      if (i == 2)
                                          throw std::runtime_error("piece failed");
                                      // The others wait (a bounded while) until the failure has
                                      // cancelled the job, so a thread that took the failing piece
                                      // and lost the processor cannot let the rest run out first.
                                      for (int n = 0; !FOLWorkScope::cancelled() && n < 2000; ++n)
                                          std::this_thread::sleep_for(100us);
                                  }),
                 std::runtime_error);
    EXPECT_LT(ran.load(), 400);
}

// Pool work runs below the thread that starts it, so a busy pool leaves the user's thread
// its share of the processor.
TEST(ThreadPool, WorkersRunBelowTheirStarter)
{
    const int mine = getpriority(PRIO_PROCESS, 0);
    FOLThreadPool pool(3);
    std::mutex m;
    std::vector<int> seen;
    FOLThreadJob job = pool.submit(3, [&](size_t) {
        std::this_thread::sleep_for(5ms);
        std::lock_guard lock(m);
        seen.push_back(getpriority(PRIO_PROCESS, 0));
    });
    job.wait();
    ASSERT_EQ(seen.size(), 3u);
    for (int nice : seen)
        EXPECT_EQ(nice, std::min(19, mine + FOLThreadPool::kWorkerNiceness));
    // The caller helping a parallel loop keeps its own.
    pool.parallelFor(4, [](size_t) {});
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), mine);
}

// A job whose pieces run until released; made while every normal worker is busy, an
// urgent one holds the pool's urgent worker.
struct Blocker {
    std::atomic<bool> started{false}, release{false};
    FOLThreadJob job;
    Blocker(FOLThreadPool& pool, bool urgent)
    {
        job = pool.submit(1, [this](size_t) {
            started = true;
            while (!release.load())
                std::this_thread::yield();
        }, 1, urgent);
        while (!started.load())
            std::this_thread::yield();
    }
    ~Blocker()
    {
        release = true;
        job.wait();
    }
};

// Pieces that hold every worker for long lend their thread to urgent work between their
// steps: it runs while they still hold the pool, not after them.
TEST(ThreadPool, UrgentWorkRunsOnThreadsThatLongPiecesLend)
{
    FOLThreadPool pool(2);
    std::atomic<bool> stop{false}, lend{false};
    std::atomic<int> holding{0};
    FOLThreadJob scan = pool.submit(2, [&](size_t) {
        holding++;
        while (!stop.load()) {
            if (lend.load())
                pool.runUrgentPiece();
            std::this_thread::yield();
        }
    });
    while (holding.load() < 2)
        std::this_thread::yield();
    Blocker urgentWorker(pool, true);
    lend = true;
    std::atomic<int> urgentRan{0};
    FOLThreadJob urgent = pool.submit(3, [&](size_t) { urgentRan++; }, 1, true);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (urgentRan.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    const int ranWhileHeld = urgentRan.load();
    stop = true;
    EXPECT_TRUE(urgent.wait());
    EXPECT_TRUE(scan.wait());
    EXPECT_EQ(ranWhileHeld, 3);
    // Nothing urgent waiting: a long piece keeps its thread.
    EXPECT_FALSE(pool.runUrgentPiece());
}

TEST(ThreadPool, UrgentWorkGoesBeforeWorkQueuedEarlier)
{
    FOLThreadPool pool(1);
    auto worker = std::make_unique<Blocker>(pool, false);
    Blocker urgentWorker(pool, true);
    std::mutex m;
    std::vector<int> order;
    auto note = [&](int what) {
        std::lock_guard lock(m);
        order.push_back(what);
    };
    FOLThreadJob first = pool.submit(1, [&](size_t) { note(1); });
    FOLThreadJob second = pool.submit(1, [&](size_t) { note(2); });
    FOLThreadJob urgentA = pool.submit(1, [&](size_t) { note(3); }, 0, true);
    FOLThreadJob urgentB = pool.submit(1, [&](size_t) { note(4); }, 0, true);
    worker.reset();
    for (FOLThreadJob* job : {&first, &second, &urgentA, &urgentB})
        EXPECT_TRUE(job->wait());
    EXPECT_EQ(order, (std::vector<int>{3, 4, 1, 2}));
}

// Urgent work is not held up by a pool whose workers are all busy, nor run at their lower
// priority.
TEST(ThreadPool, UrgentWorkHasAWorkerOfItsOwnAtTheStartersPriority)
{
    const int mine = getpriority(PRIO_PROCESS, 0);
    FOLThreadPool pool(2);
    std::atomic<bool> release{false};
    std::atomic<int> holding{0};
    FOLThreadJob busy = pool.submit(2, [&](size_t) {
        holding++;
        while (!release.load())
            std::this_thread::yield();
    });
    while (holding.load() < 2)
        std::this_thread::yield();
    std::atomic<int> nice{-100};
    FOLThreadJob urgent = pool.submit(1, [&](size_t) { nice = getpriority(PRIO_PROCESS, 0); }, 1, true);
    const bool ranWhileBusy = urgent.wait();
    release = true;
    EXPECT_TRUE(busy.wait());
    EXPECT_TRUE(ranWhileBusy);
    EXPECT_EQ(nice.load(), mine);
}

// With the urgent worker free, urgent work is its own even when the other workers idle too:
// none of them runs it at their lower priority.
TEST(ThreadPool, UrgentWorkGoesToTheFreeUrgentWorker)
{
    const int mine = getpriority(PRIO_PROCESS, 0);
    FOLThreadPool pool(3);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> nice{-100};
        FOLThreadJob urgent = pool.submit(1, [&](size_t) { nice = getpriority(PRIO_PROCESS, 0); }, 1, true);
        EXPECT_TRUE(urgent.wait());
        ASSERT_EQ(nice.load(), mine) << "round " << round;
    }
}

TEST(ThreadPool, SharedPoolHasAWorkerPerCore)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(FOLThreadPool::shared().workerCount(), cores);
    FOLWorkScope one(1);
    EXPECT_EQ(FOLThreadPool::shared().threadsForCaller(), 1u);
}

} // namespace
