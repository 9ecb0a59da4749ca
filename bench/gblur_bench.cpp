// GBlur against libvips' gaussblur on a 24-megapixel RGB picture in memory (6000 × 4000),
// at the same standard deviation and the same thread count (one thread, then every core),
// the two alternating round by round. Radius values 2 … 276 give σ 0.54 … 49.9.
// The last line is the worst ratio of GBlur's median time to libvips'.
#include "BenchSupport.h"
#include "FOLThreadPool.h"
#include "GBlur.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef FOL_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kBpp = 3;
constexpr double kBuffer = double(kWidth) * kHeight * kBpp;
constexpr int kRadii[] = {2, 3, 5, 10, 30, 99, 276};

// A photo-like picture: gradients with fine noise.
const std::vector<unsigned char>& sourcePixels()
{
    static const std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> p(static_cast<size_t>(kWidth) * kHeight * kBpp);
        std::mt19937 rng(1234);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * kBpp; ++x)
                p[static_cast<size_t>(y) * kWidth * kBpp + x] =
                    static_cast<unsigned char>((x / 40 + y / 30 + (rng() >> 28)) & 0xFF);
        return p;
    }();
    return pixels;
}

// The standard deviation GBlur derives from a whole radius value, for both passes.
double sigmaOf(int radius)
{
    return GBlurSigma(radius + 1.0);
}

unsigned allCores()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

#ifdef FOL_HAVE_VIPS
void vipsBlur(double sigma)
{
    const std::vector<unsigned char>& src = sourcePixels();
    VipsImage* in = vips_image_new_from_memory(src.data(), src.size(), kWidth, kHeight, kBpp, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    VipsImage* target = vips_image_new_memory();
    if (!in || vips_gaussblur(in, &out, sigma, nullptr) || vips_image_write(out, target)) {
        std::fprintf(stderr, "vips: %s\n", vips_error_buffer());
        vips_error_clear();
    }
    benchmark::DoNotOptimize(target);
    if (out)
        g_object_unref(out);
    g_object_unref(target);
    if (in)
        g_object_unref(in);
}

void BM_GBlurVsVips(benchmark::State& state)
{
    const int radius = static_cast<int>(state.range(0));
    const unsigned threads = state.range(1) ? static_cast<unsigned>(state.range(1)) : allCores();
    const double sigma = sigmaOf(radius);
    vips_concurrency_set(static_cast<int>(threads));
    std::vector<unsigned char> img(sourcePixels().size());
    FOLWorkScope scope(threads);
    char name[96];
    std::snprintf(name, sizeof(name), "sigma %6.2f (radius %3d), %u thread%s", sigma, radius, threads,
                  threads == 1 ? "" : "s");
    bench::compare(
        state, name, [&] { GBlur(img.data(), kWidth, kHeight, radius, radius, kWidth * kBpp, kBpp); },
        [&] { vipsBlur(sigma); }, [&] { std::memcpy(img.data(), sourcePixels().data(), img.size()); }, kBuffer);
    state.counters["sigma"] = sigma;
}

void cases(benchmark::internal::Benchmark* b)
{
    for (int threads : {1, 0})
        for (int r : kRadii)
            b->Args({r, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

BENCHMARK(BM_GBlurVsVips)->Apply(cases);
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef FOL_HAVE_VIPS
    if (VIPS_INIT(argv[0]))
        return 1;
    vips_cache_set_max(0); // every round computes
#endif
    benchmark::Initialize(&argc, argv);
    sourcePixels();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("GBlur / libvips gaussblur");
    benchmark::Shutdown();
#ifdef FOL_HAVE_VIPS
    vips_shutdown();
#endif
    return 0;
}
