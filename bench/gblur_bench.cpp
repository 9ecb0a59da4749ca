// GBlur against libvips' gaussblur on a 24-megapixel RGB image (6000 × 4000), at the
// same standard deviation, one radius value small and one large. libvips runs once on
// one thread (like GBlur) and once with its own thread pool. Prints time ratios at the end.
#include "GBlur.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef FOL_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kBpp = 3;
constexpr int kRadii[] = {3, 10, 100};

const std::vector<unsigned char>& sourcePixels()
{
    static const std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> p(static_cast<size_t>(kWidth) * kHeight * kBpp);
        std::mt19937 rng(1234);
        for (auto& b : p)
            b = static_cast<unsigned char>(rng() >> 24);
        return p;
    }();
    return pixels;
}

// The standard deviation GBlur derives from a radius value for both passes.
double sigmaOf(int radius)
{
    return GBlurSigma(radius + 1.0);
}

void BM_GBlur(benchmark::State& state)
{
    const int radius = static_cast<int>(state.range(0));
    std::vector<unsigned char> img = sourcePixels();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(img.data(), sourcePixels().data(), img.size());
        state.ResumeTiming();
        GBlur(img.data(), kWidth, kHeight, radius, radius, kWidth * kBpp, kBpp);
        benchmark::DoNotOptimize(img.data());
    }
    state.counters["sigma"] = sigmaOf(radius);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(img.size()));
}

#ifdef FOL_HAVE_VIPS
void vipsBlur(benchmark::State& state, int threads)
{
    const int radius = static_cast<int>(state.range(0));
    vips_concurrency_set(threads);
    const std::vector<unsigned char>& src = sourcePixels();
    for (auto _ : state) {
        VipsImage* in = vips_image_new_from_memory(src.data(), src.size(), kWidth, kHeight, kBpp, VIPS_FORMAT_UCHAR);
        VipsImage* out = nullptr;
        VipsImage* target = vips_image_new_memory();
        if (!in || vips_gaussblur(in, &out, sigmaOf(radius), nullptr) || vips_image_write(out, target)) {
            state.SkipWithError(vips_error_buffer());
            vips_error_clear();
        }
        benchmark::DoNotOptimize(target);
        if (out)
            g_object_unref(out);
        g_object_unref(target);
        if (in)
            g_object_unref(in);
    }
    state.counters["sigma"] = sigmaOf(radius);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}

void BM_VipsGaussblur1Thread(benchmark::State& state) { vipsBlur(state, 1); }
void BM_VipsGaussblurThreads(benchmark::State& state) { vipsBlur(state, 0); }
#endif

void radii(benchmark::internal::Benchmark* b)
{
    for (int r : kRadii)
        b->Arg(r);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
}

BENCHMARK(BM_GBlur)->Apply(radii);
#ifdef FOL_HAVE_VIPS
BENCHMARK(BM_VipsGaussblur1Thread)->Apply(radii);
BENCHMARK(BM_VipsGaussblurThreads)->Apply(radii);
#endif

// Keeps each run's time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
#ifdef FOL_HAVE_VIPS
    if (VIPS_INIT(argv[0]))
        return 1;
    vips_cache_set_max(0); // every iteration computes
#endif
    benchmark::Initialize(&argc, argv);
    sourcePixels();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nGBlur time / libvips gaussblur time (below 1: GBlur faster)\n");
    for (int r : kRadii) {
        const std::string suffix = "/" + std::to_string(r) + "/min_time:1.000/real_time";
        const auto ours = reporter.times.find("BM_GBlur" + suffix);
        if (ours == reporter.times.end())
            continue;
        for (const char* other : {"BM_VipsGaussblur1Thread", "BM_VipsGaussblurThreads"}) {
            const auto theirs = reporter.times.find(other + suffix);
            if (theirs != reporter.times.end())
                std::printf("radius %3d (sigma %6.3f) vs %-24s %.2f\n", r, sigmaOf(r), other,
                            ours->second / theirs->second);
        }
    }
    benchmark::Shutdown();
#ifdef FOL_HAVE_VIPS
    vips_shutdown();
#endif
    return 0;
}
