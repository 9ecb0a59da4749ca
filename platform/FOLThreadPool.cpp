#include "FOLThreadPool.h"

#include <algorithm>
#include <exception>
#include <sys/resource.h>
#include <unistd.h>

namespace {
thread_local FOLWorkScope::State t_scope;
} // namespace

// ---------------------------------------------------------------------------------------
// scopes

bool FOLWorkScope::State::cancelled() const
{
    for (const std::atomic<bool>* flag : cancels)
        if (flag->load(std::memory_order_relaxed))
            return true;
    return false;
}

FOLWorkScope::FOLWorkScope(unsigned maxThreads, const std::atomic<bool>* cancel) : m_saved(t_scope)
{
    if (maxThreads && (t_scope.maxThreads == 0 || maxThreads < t_scope.maxThreads))
        t_scope.maxThreads = maxThreads;
    if (cancel)
        t_scope.cancels.push_back(cancel);
}

FOLWorkScope::FOLWorkScope(const State& inherited) : m_saved(t_scope)
{
    t_scope = inherited;
}

FOLWorkScope::State FOLWorkScope::current()
{
    return t_scope;
}

FOLWorkScope::~FOLWorkScope()
{
    t_scope = std::move(m_saved);
}

unsigned FOLWorkScope::maxThreads()
{
    return t_scope.maxThreads;
}

bool FOLWorkScope::cancelled()
{
    return t_scope.cancelled();
}

// ---------------------------------------------------------------------------------------
// jobs

// Everything below except the cancel flag is guarded by the pool's mutex.
struct FOLThreadJob::State {
    std::function<void(size_t)> piece;
    size_t count = 0;
    size_t next = 0;          // first piece not taken yet
    size_t running = 0;       // pieces taken and not finished
    unsigned maxWorkers = 0;  // pool workers at once (a helping caller not counted)
    unsigned workersIn = 0;
    bool dropped = false;     // pieces were left out
    bool urgent = false;
    std::atomic<bool> cancelFlag{false};
    FOLWorkScope::State scope; // what the pieces inherit, this job's flag included
    std::exception_ptr error;
    std::condition_variable done;

    bool finished() const { return running == 0 && next >= count; }
};

FOLThreadJob::~FOLThreadJob()
{
    if (m_state) {
        m_pool->cancel(*m_state);
        m_pool->wait(*m_state, false);
    }
}

FOLThreadJob& FOLThreadJob::operator=(FOLThreadJob&& other) noexcept
{
    if (this != &other) {
        FOLThreadJob gone(std::move(*this));
        m_pool = other.m_pool;
        m_state = std::move(other.m_state);
    }
    return *this;
}

void FOLThreadJob::cancel()
{
    if (m_state)
        m_pool->cancel(*m_state);
}

void FOLThreadJob::detach()
{
    m_state.reset();
    m_pool = nullptr;
}

bool FOLThreadJob::wait()
{
    return m_state ? m_pool->wait(*m_state, false) : true;
}

// ---------------------------------------------------------------------------------------
// the pool

FOLThreadPool& FOLThreadPool::shared()
{
    static FOLThreadPool pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}

FOLThreadPool::FOLThreadPool(unsigned workers)
{
    m_workers.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] {
            // Background work yields to the thread that started it: with every core busy
            // decoding, the user's thread still gets the processor when it wakes.
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + kWorkerNiceness);
            workerLoop(false);
        });
    if (workers > 0)
        m_urgentWorker = std::thread([this] { workerLoop(true); });
}

FOLThreadPool::~FOLThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        takeSubmitted();
        for (auto& job : m_queue) {
            job->cancelFlag = true;
            if (job->next < job->count) {
                job->dropped = true;
                job->next = job->count;
            }
            if (job->finished())
                job->done.notify_all();
        }
        m_queue.clear();
        m_urgentQueued = 0;
    }
    wakeWorkers();
    for (std::thread& t : m_workers)
        t.join();
    if (m_urgentWorker.joinable())
        m_urgentWorker.join();
}

unsigned FOLThreadPool::threadsForCaller() const
{
    const unsigned all = std::max(1u, workerCount());
    const unsigned limit = FOLWorkScope::maxThreads();
    return limit ? std::min(limit, all) : all;
}

std::shared_ptr<FOLThreadPool::JobState> FOLThreadPool::makeJob(size_t count, std::function<void(size_t)> piece,
                                                                unsigned maxWorkers)
{
    auto job = std::make_shared<JobState>();
    job->piece = std::move(piece);
    job->count = count;
    job->maxWorkers = maxWorkers;
    job->scope = t_scope;
    job->scope.cancels.push_back(&job->cancelFlag);
    return job;
}

void FOLThreadPool::takeSubmitted()
{
    Submitted* list = m_submitted.exchange(nullptr, std::memory_order_acquire);
    // Newest first: turned round, the jobs keep the order they were submitted in.
    Submitted* ordered = nullptr;
    while (list) {
        Submitted* next = list->next;
        list->next = ordered;
        ordered = list;
        list = next;
    }
    while (ordered) {
        std::unique_ptr<Submitted> node(ordered);
        ordered = node->next;
        if (node->job->urgent) {
            // After the urgent work already waiting, before everything else.
            auto at = std::find_if(m_queue.begin(), m_queue.end(), [](const auto& j) { return !j->urgent; });
            m_queue.insert(at, std::move(node->job));
        } else {
            m_queue.push_back(std::move(node->job));
        }
    }
}

void FOLThreadPool::wakeWorkers()
{
    m_wakeCount.fetch_add(1);
    m_wakeCount.notify_all();
}

bool FOLThreadPool::dropIfCancelled(JobState& job)
{
    if (job.next < job.count && job.scope.cancelled()) {
        job.dropped = true;
        job.next = job.count;
    }
    return job.next >= job.count;
}

bool FOLThreadPool::claim(JobState& job, size_t& index)
{
    if (dropIfCancelled(job))
        return false;
    index = job.next++;
    ++job.running;
    return true;
}

std::deque<std::shared_ptr<FOLThreadPool::JobState>>::iterator
FOLThreadPool::unqueue(std::deque<std::shared_ptr<JobState>>::iterator it)
{
    if ((*it)->urgent)
        --m_urgentQueued;
    return m_queue.erase(it);
}

void FOLThreadPool::runPiece(JobState& job, size_t index)
{
    FOLWorkScope::State saved = std::move(t_scope);
    t_scope = job.scope;
    try {
        job.piece(index);
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!job.error)
            job.error = std::current_exception();
        job.cancelFlag = true;
    }
    t_scope = std::move(saved);
}

void FOLThreadPool::workerLoop(bool urgentOnly)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Read before looking, so that work handed over after the look ends the wait.
        const uint32_t seen = m_wakeCount.load();
        takeSubmitted();
        std::shared_ptr<JobState> job;
        size_t index = 0;
        // Urgent jobs stand at the front of the queue. They are the urgent worker's while
        // it is free: on a loaded machine a worker below the starter's priority would take
        // many times as long over what the user waits to see.
        const bool takeUrgent = urgentOnly || m_urgentWorkerBusy;
        for (auto it = m_queue.begin(); it != m_queue.end() && (!urgentOnly || (*it)->urgent);) {
            JobState& candidate = **it;
            if (candidate.urgent && !takeUrgent) {
                ++it;
            } else if (candidate.workersIn >= candidate.maxWorkers) {
                ++it;
            } else if (claim(candidate, index)) {
                job = *it;
                break;
            } else {
                if (candidate.finished())
                    candidate.done.notify_all();
                it = unqueue(it);
            }
        }
        if (!job) {
            if (m_stopping)
                return;
            lock.unlock();
            m_wakeCount.wait(seen);
            lock.lock();
            continue;
        }
        ++job->workersIn;
        ++m_piecesRunning;
        const bool moreUrgent = urgentOnly && m_urgentQueued.load() > 0;
        if (urgentOnly)
            m_urgentWorkerBusy = true;
        lock.unlock();
        // The urgent work still waiting goes to the other threads now.
        if (moreUrgent)
            wakeWorkers();
        runPiece(*job, index);
        lock.lock();
        if (urgentOnly)
            m_urgentWorkerBusy = false;
        pieceEnded(*job);
    }
}

void FOLThreadPool::pieceEnded(JobState& job)
{
    --job.workersIn;
    --job.running;
    if (job.finished())
        job.done.notify_all();
    if (--m_piecesRunning == 0)
        m_idle.notify_all();
}

void FOLThreadPool::waitUntilIdle()
{
    for (;;) {
        std::vector<std::shared_ptr<JobState>> over;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_idle.wait(lock, [this] {
                takeSubmitted();
                return m_piecesRunning == 0 &&
                       std::all_of(m_queue.begin(), m_queue.end(), [this](const auto& j) { return dropIfCancelled(*j); });
            });
            // Cancelled or wholly taken: nothing of these is left to run.
            while (!m_queue.empty()) {
                over.push_back(m_queue.front());
                unqueue(m_queue.begin());
            }
        }
        if (over.empty())
            return;
        // What their pieces held goes now, outside the lock: it may start more work.
        over.clear();
    }
}

void FOLThreadPool::cancel(JobState& job)
{
    job.cancelFlag = true;
    // Without waiting for the lock: whoever next looks at the job (a worker, a waiter)
    // drops its pieces not started.
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (lock.owns_lock()) {
        dropIfCancelled(job);
        if (job.finished())
            job.done.notify_all();
        lock.unlock();
    }
    wakeWorkers();
}

bool FOLThreadPool::wait(JobState& job, bool help)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    dropIfCancelled(job);
    if (help) {
        size_t index = 0;
        while (claim(job, index)) {
            lock.unlock();
            runPiece(job, index);
            lock.lock();
            --job.running;
        }
    }
    job.done.wait(lock, [&] {
        dropIfCancelled(job);
        return job.finished();
    });
    // Leave nothing of the job in the queue: its piece may refer to the caller's frame.
    takeSubmitted();
    for (auto it = m_queue.begin(); it != m_queue.end();)
        it = it->get() == &job ? unqueue(it) : it + 1;
    return !job.dropped;
}

bool FOLThreadPool::parallelFor(size_t count, const std::function<void(size_t)>& piece)
{
    if (count == 0)
        return true;
    const unsigned threads = threadsForCaller();
    if (threads <= 1 || count == 1 || workerCount() == 0) {
        for (size_t i = 0; i < count; ++i) {
            if (FOLWorkScope::cancelled())
                return false;
            piece(i);
        }
        return true;
    }
    const unsigned helpers = static_cast<unsigned>(std::min<size_t>(threads - 1, count - 1));
    auto job = makeJob(count, piece, helpers);
    job->scope.maxThreads = threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(job);
    }
    wakeWorkers();
    const bool complete = wait(*job, true);
    if (job->error)
        std::rethrow_exception(job->error);
    return complete;
}

FOLThreadJob FOLThreadPool::submit(size_t count, std::function<void(size_t)> piece, unsigned maxThreads,
                                   bool urgent)
{
    unsigned limit = maxThreads ? maxThreads : FOLWorkScope::maxThreads();
    if (limit == 0 || limit > workerCount())
        limit = std::max(1u, workerCount());
    auto job = makeJob(count, std::move(piece), limit);
    job->scope.maxThreads = limit; // work the pieces start themselves stays within it
    job->urgent = urgent;
    if (m_stopping.load() || count == 0) {
        job->next = job->count; // nothing will ever run it
        return FOLThreadJob(this, std::move(job));
    }
    if (urgent)
        ++m_urgentQueued;
    // Handed over without the lock (see the header); a worker moves it into the queue.
    auto* node = new Submitted{job, m_submitted.load(std::memory_order_relaxed)};
    while (!m_submitted.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
    wakeWorkers();
    return FOLThreadJob(this, std::move(job));
}

bool FOLThreadPool::runUrgentPiece()
{
    // A free urgent worker runs it at the starter's priority, above the lender's. Both
    // looks go without the lock, which the lender (below the starter's priority) would
    // otherwise take between all its steps.
    if (m_urgentQueued.load(std::memory_order_relaxed) == 0 || !m_urgentWorkerBusy.load(std::memory_order_relaxed))
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_urgentWorkerBusy)
        return false;
    takeSubmitted();
    std::shared_ptr<JobState> job;
    size_t index = 0;
    for (auto it = m_queue.begin(); it != m_queue.end() && (*it)->urgent;) {
        JobState& candidate = **it;
        if (candidate.workersIn >= candidate.maxWorkers) {
            ++it;
        } else if (claim(candidate, index)) {
            job = *it;
            break;
        } else {
            // Every piece taken: it leaves the queue, as a worker would take it out.
            if (candidate.finished())
                candidate.done.notify_all();
            it = unqueue(it);
        }
    }
    if (!job)
        return false;
    ++job->workersIn;
    ++m_piecesRunning;
    lock.unlock();
    runPiece(*job, index);
    lock.lock();
    pieceEnded(*job);
    return true;
}
