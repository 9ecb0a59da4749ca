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

TEST(ThreadPool, SharedPoolHasAWorkerPerCore)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(FOLThreadPool::shared().workerCount(), cores);
    FOLWorkScope one(1);
    EXPECT_EQ(FOLThreadPool::shared().threadsForCaller(), 1u);
}

} // namespace
