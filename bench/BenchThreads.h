#pragma once
// Thread counts for the benchmarks that compare ours and the anchor at 1 thread and at
// every core: argument 0 means every core.
#include "FOLThreadPool.h"

#include <QThreadPool>

#include <algorithm>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

namespace bench {

inline unsigned threadsOf(const benchmark::State& state, int arg)
{
    const unsigned all = std::max(1u, std::thread::hardware_concurrency());
    return state.range(arg) ? static_cast<unsigned>(state.range(arg)) : all;
}

inline std::string label(const char* what, unsigned threads)
{
    return std::string(what) + ", " + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

// Both sides limited to the same number of threads for the time of one comparison.
struct SameThreads {
    FOLWorkScope scope;
    int qtBefore;
    explicit SameThreads(unsigned n) : scope(n), qtBefore(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(int(n));
    }
    ~SameThreads() { QThreadPool::globalInstance()->setMaxThreadCount(qtBefore); }
};

} // namespace bench
