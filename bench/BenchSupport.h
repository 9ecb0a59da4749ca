#pragma once
// Shared by the benchmarks: ours and the anchor alternate within one run, each round timed
// with a steady clock; the medians and their ratio go into the counters, and peak memory is
// the kernel's high-water mark of resident memory above the resident size before the call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::stol(line.substr(n + 1));
    return -1;
}

// Peak resident bytes above the resident size before the call; -1 when the kernel does not
// let the high-water mark be reset (writing "5" to clear_refs).
inline double peakExtraBytes(const std::function<void()>& work)
{
    {
        std::ofstream clear("/proc/self/clear_refs");
        if (!(clear << "5"))
            return -1;
    }
    const long before = statusKiB("VmRSS:");
    work();
    const long peak = statusKiB("VmHWM:");
    return before < 0 || peak < 0 ? -1 : double(peak - before) * 1024.0;
}

inline double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One comparison: the times of each round and the peaks.
struct Result {
    std::string name;
    double oursSeconds = 0, anchorSeconds = 0;
    double oursPeak = -1, anchorPeak = -1;
    double ratio() const { return anchorSeconds > 0 ? oursSeconds / anchorSeconds : 0; }
};

inline std::vector<Result>& results()
{
    static std::vector<Result> all;
    return all;
}

// Runs one round per benchmark iteration, the anchor and ours in turn (the anchor first
// in even rounds, ours first in odd ones), after one untimed warm-up of each; an even
// number of rounds in all.
// `prepare` runs before every timed call of ours, untimed (restoring the input of an
// in-place operation).
inline void compare(benchmark::State& state, const std::string& name, const std::function<void()>& ours,
                    const std::function<void()>& anchor, const std::function<void()>& prepare = {},
                    double bufferBytes = 0)
{
    Result r;
    r.name = name;
    if (prepare)
        prepare();
    r.oursPeak = peakExtraBytes(ours);
    r.anchorPeak = peakExtraBytes(anchor);
    std::vector<double> mine, theirs;
    int round = 0;
    for (auto _ : state) {
        const auto runOurs = [&] {
            if (prepare)
                prepare();
            mine.push_back(seconds(ours));
        };
        const auto runAnchor = [&] { theirs.push_back(seconds(anchor)); };
        if (round++ % 2) {
            runOurs();
            runAnchor();
        } else {
            runAnchor();
            runOurs();
        }
    }
    // Each side must run as often after the other as after itself: with an odd count the
    // median of one side would fall among its runs in a cache the other side has just
    // emptied. One more round evens the count.
    if (round % 2) {
        if (prepare)
            prepare();
        mine.push_back(seconds(ours));
        theirs.push_back(seconds(anchor));
    }
    r.oursSeconds = median(mine);
    r.anchorSeconds = median(theirs);
    state.counters["ours_ms"] = r.oursSeconds * 1e3;
    state.counters["anchor_ms"] = r.anchorSeconds * 1e3;
    state.counters["ratio"] = r.ratio();
    if (bufferBytes > 0 && r.oursPeak >= 0 && r.anchorPeak >= 0) {
        state.counters["ours_peak_buffers"] = r.oursPeak / bufferBytes;
        state.counters["anchor_peak_buffers"] = r.anchorPeak / bufferBytes;
    } else {
        state.counters["ours_peak_MiB"] = r.oursPeak / 1048576.0;
        state.counters["anchor_peak_MiB"] = r.anchorPeak / 1048576.0;
    }
    results().push_back(r);
}

// The table of every comparison, then the worst ratio as the last line.
inline void printRatios(const char* what)
{
    const auto& all = results();
    if (all.empty())
        return;
    std::printf("\n%-56s %10s %10s %10s %12s %12s\n", "comparison", "ours ms", "anchor ms", "ratio", "ours peak MiB",
                "anchor MiB");
    const Result* worst = &all.front();
    for (const Result& r : all) {
        std::printf("%-56s %10.2f %10.2f %10.3f %12.1f %12.1f\n", r.name.c_str(), r.oursSeconds * 1e3,
                    r.anchorSeconds * 1e3, r.ratio(), r.oursPeak / 1048576.0, r.anchorPeak / 1048576.0);
        if (r.ratio() > worst->ratio())
            worst = &r;
    }
    std::printf("%s: worst ratio (ours / anchor, median time) %.3f at %s\n", what, worst->ratio(),
                worst->name.c_str());
}

} // namespace bench
