#pragma once
// Counts the tasks Qt hands to its thread pool (the raster engine splits large fills across
// it and waits). Include in one source file of a program: that program's definition of the
// pool's start stands before Qt's own for the callers in Qt's libraries, and passes every
// task on to it.
#include <QThreadPool>

#include <atomic>
#include <dlfcn.h>
#include <functional>

namespace bench {
inline std::atomic<long> qtPoolTasks{0};
} // namespace bench

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    // The by-value argument travels as the address of the caller's copy.
    using Start = void (*)(QThreadPool*, std::function<void()>*, int);
    static const auto next = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi"));
    ++bench::qtPoolTasks;
    next(this, &functionToRun, priority);
}
