#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The process's one pool of worker threads for parallel image work (blur, resampling,
// thumbnails, export). Work is a job of numbered pieces; workers and, for a synchronous
// call, the calling thread take pieces one at a time until none is left.
//
// A job belongs to its handle: cancelling it drops the pieces not yet started, and
// destroying the handle cancels and waits for the pieces already running, so no piece
// ever runs after its owner is gone.

class FOLThreadPool;

// Limits that work started on this thread inherits, pieces run for it included: at most
// maxThreads threads (0: every core; 1: the calling thread alone) and a cancel flag that
// stops the pending pieces of that work once it is raised. Scopes nest: the smaller
// thread limit holds, and any raised flag of the enclosing scopes cancels.
class FOLWorkScope {
public:
    explicit FOLWorkScope(unsigned maxThreads, const std::atomic<bool>* cancel = nullptr);
    struct State;
    // Puts another thread's scope in force on this one, for work handed to a thread that
    // is not the pool's.
    explicit FOLWorkScope(const State& inherited);
    ~FOLWorkScope();
    FOLWorkScope(const FOLWorkScope&) = delete;
    FOLWorkScope& operator=(const FOLWorkScope&) = delete;

    // The limit in force on this thread (0: every core).
    static unsigned maxThreads();
    // True when a cancel flag in force on this thread has been raised.
    static bool cancelled();
    // The scope in force on this thread.
    static State current();

    struct State {
        unsigned maxThreads = 0;
        std::vector<const std::atomic<bool>*> cancels;
        bool cancelled() const;
    };

private:
    State m_saved;
};

// The owner's handle of a job started with FOLThreadPool::submit.
class FOLThreadJob {
public:
    FOLThreadJob() = default;
    ~FOLThreadJob(); // cancel() and wait()
    FOLThreadJob(FOLThreadJob&&) noexcept = default;
    FOLThreadJob& operator=(FOLThreadJob&& other) noexcept;
    FOLThreadJob(const FOLThreadJob&) = delete;
    FOLThreadJob& operator=(const FOLThreadJob&) = delete;

    // Drops the pieces not started yet; running pieces finish. Takes no lock.
    void cancel();
    // Returns when every piece has finished or was dropped; false when any was dropped.
    bool wait();
    bool valid() const { return static_cast<bool>(m_state); }
    // Lets the job go on by itself: the handle no longer waits for it (cancel first to
    // stop it). For owners that must not block; the pieces then may use only what they
    // hold themselves.
    void detach();

private:
    friend class FOLThreadPool;
    struct State;
    FOLThreadJob(FOLThreadPool* pool, std::shared_ptr<State> state) : m_pool(pool), m_state(std::move(state)) {}

    FOLThreadPool* m_pool = nullptr;
    std::shared_ptr<State> m_state;
};

class FOLThreadPool {
public:
    // One worker a core; created on first use and kept until the process ends.
    static FOLThreadPool& shared();

    explicit FOLThreadPool(unsigned workers);
    ~FOLThreadPool(); // drops pending pieces, joins the workers
    FOLThreadPool(const FOLThreadPool&) = delete;
    FOLThreadPool& operator=(const FOLThreadPool&) = delete;

    // How much lower than the process the workers run (a nice value), so that a thread
    // the user waits on is never crowded out by pool work. One more worker, at the
    // priority of the thread that made the pool, takes urgent work only: what the user
    // waits to see is not starved by the machine's other programs either.
    static constexpr int kWorkerNiceness = 10;

    unsigned workerCount() const { return static_cast<unsigned>(m_workers.size()); }
    // Threads that work under the current scope may use (the caller counted).
    unsigned threadsForCaller() const;

    // Runs piece(0) … piece(count − 1) on the calling thread and up to the scope's limit
    // of threads in all; returns when all have run (true) or the work was cancelled and
    // its pending pieces dropped (false). A piece that throws cancels the rest; the
    // exception is rethrown here.
    bool parallelFor(size_t count, const std::function<void(size_t)>& piece);

    // Starts the pieces on the workers alone and returns at once; at most maxThreads of
    // them at a time (0: the scope's limit). Urgent work (what the user waits to see)
    // goes before all other work not started yet, and long pieces that call
    // runUrgentPiece between their steps lend it their thread. Takes no lock a worker
    // holds: a worker runs below the caller's priority and may be kept from the
    // processor for a long while, and the caller may be the user's thread.
    FOLThreadJob submit(size_t count, std::function<void(size_t)> piece, unsigned maxThreads = 0,
                        bool urgent = false);

    // Runs one piece of urgent work waiting for a thread, on the calling thread; false when
    // there is none, or when the urgent worker is free to take it. For pieces that hold a
    // worker for long, between their steps.
    bool runUrgentPiece();

    // Returns once no piece is running or waiting on the workers: work started and left
    // to finish on its own (files it writes as it ends) is done. Work that never ends
    // keeps it waiting.
    void waitUntilIdle();

private:
    friend class FOLThreadJob;
    using JobState = FOLThreadJob::State;

    void workerLoop(bool urgentOnly);
    std::shared_ptr<JobState> makeJob(size_t count, std::function<void(size_t)> piece, unsigned maxWorkers);
    // Moves the jobs submitted since the last look into the queue, in their order (under
    // the lock).
    void takeSubmitted();
    // Wakes the waiting workers to look at the queue again.
    void wakeWorkers();
    // Drops the pieces not started of a cancelled job (under the lock); true when none is
    // left to take.
    bool dropIfCancelled(JobState& job);
    // Takes the next piece of job under the lock; false when none is left to take.
    bool claim(JobState& job, size_t& index);
    // Takes job out of the queue (under the lock).
    std::deque<std::shared_ptr<JobState>>::iterator unqueue(std::deque<std::shared_ptr<JobState>>::iterator it);
    void runPiece(JobState& job, size_t index);
    // A worker's piece is over (under the lock).
    void pieceEnded(JobState& job);
    void cancel(JobState& job);
    bool wait(JobState& job, bool help);

    // Jobs submitted and not yet in m_queue, newest first: submit hands a job over with
    // one atomic exchange.
    struct Submitted {
        std::shared_ptr<JobState> job;
        Submitted* next = nullptr;
    };
    std::atomic<Submitted*> m_submitted{nullptr};
    // Bumped whenever there may be new work; idle workers wait for it to change.
    std::atomic<uint32_t> m_wakeCount{0};

    std::mutex m_mutex;
    std::condition_variable m_idle;
    unsigned m_piecesRunning = 0; // on the workers or lent by runUrgentPiece
    std::deque<std::shared_ptr<JobState>> m_queue;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_urgentWorkerBusy{false}; // the urgent worker runs a piece; others may take urgent work
    std::atomic<unsigned> m_urgentQueued{0}; // urgent jobs submitted, not yet out of m_queue: runUrgentPiece's quick look
    std::vector<std::thread> m_workers;
    std::thread m_urgentWorker;
};
