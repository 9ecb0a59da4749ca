// The image object's resampling (both modes), quarter turn, mirror and flip against Qt's
// scaling and transforms of the same 24-bit picture in memory, at one thread and at every
// core (Qt's smooth scaling uses its own thread pool; it is limited to the same count),
// alternating round by round. The last line is the worst ratio.
#include "BenchSupport.h"
#include "BenchThreads.h"
#include "CxImage.h"
#include "FOLThreadPool.h"

#include <QImage>
#include <QThreadPool>
#include <QTransform>

#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr uint32_t kWidth = 2400, kHeight = 1600;

CxImage& picture()
{
    static CxImage img = [] {
        CxImage i;
        i.Create(kWidth, kHeight, 24);
        for (uint32_t y = 0; y < kHeight; ++y) {
            uint8_t* row = i.GetBits(y);
            for (uint32_t x = 0; x < kWidth * 3; ++x)
                row[x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
        }
        return i;
    }();
    return img;
}

const QImage& qpicture()
{
    static const QImage img = [] {
        QImage q(int(kWidth), int(kHeight), QImage::Format_RGB888);
        for (uint32_t y = 0; y < kHeight; ++y) {
            uint8_t* row = q.scanLine(int(y));
            for (uint32_t x = 0; x < kWidth * 3; ++x)
                row[x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
        }
        return q;
    }();
    return img;
}

using bench::label;
using bench::SameThreads;
using bench::threadsOf;

void BM_Resample(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), mode = int(state.range(2));
    const unsigned threads = threadsOf(state, 3);
    SameThreads same(threads);
    const Qt::TransformationMode qtMode = mode == 0 ? Qt::SmoothTransformation : Qt::FastTransformation;
    char what[80];
    std::snprintf(what, sizeof(what), "Resample %s to %d x %d", mode == 0 ? "mode 0 (smooth)" : "mode 1 (nearest)",
                  w, h);
    bench::compare(
        state, label(what, threads),
        [&] {
            CxImage out;
            picture().Resample(w, h, mode, &out);
            benchmark::DoNotOptimize(out.GetBits());
        },
        [&] {
            QImage out = qpicture().scaled(w, h, Qt::IgnoreAspectRatio, qtMode);
            benchmark::DoNotOptimize(out.constBits());
        });
}

void BM_Rotate90(benchmark::State& state)
{
    const unsigned threads = threadsOf(state, 0);
    SameThreads same(threads);
    bench::compare(
        state, label("Rotate 90", threads),
        [&] {
            CxImage out;
            picture().Rotate(90, &out);
            benchmark::DoNotOptimize(out.GetBits());
        },
        [&] {
            QImage out = qpicture().transformed(QTransform().rotate(-90));
            benchmark::DoNotOptimize(out.constBits());
        });
}

// Mirror and Flip work in place; Qt's give a new picture.
void BM_MirrorFlip(benchmark::State& state)
{
    const bool flip = state.range(0) != 0;
    const unsigned threads = threadsOf(state, 1);
    SameThreads same(threads);
    CxImage img(picture());
    bench::compare(
        state, label(flip ? "Flip" : "Mirror", threads),
        [&] {
            flip ? img.Flip() : img.Mirror();
            benchmark::DoNotOptimize(img.GetBits());
        },
        [&] {
            QImage out = qpicture().mirrored(!flip, flip);
            benchmark::DoNotOptimize(out.constBits());
        });
}

void resampleCases(benchmark::internal::Benchmark* b)
{
    for (int threads : {1, 0})
        for (int mode : {0, 1}) {
            b->Args({100, 67, mode, threads});
            b->Args({1200, 800, mode, threads});
            b->Args({3600, 2400, mode, threads});
        }
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
}

BENCHMARK(BM_Resample)->Apply(resampleCases);
BENCHMARK(BM_Rotate90)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(21);
// An even count of rounds: each side runs after itself in half the rounds and after the
// other in the rest, and both medians mix the two alike. With an odd count our median
// would fall among the rounds after Qt's (whose result evicts our picture from the cache)
// and Qt's among the rounds after its own.
BENCHMARK(BM_MirrorFlip)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(22);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    picture();
    qpicture();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("image object / QImage");
    benchmark::Shutdown();
    return 0;
}
