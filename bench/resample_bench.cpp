// The image object's resampling and quarter turn against Qt's smooth scaling and
// transform of the same 24-bit picture.
#include "CxImage.h"

#include <QImage>
#include <QTransform>
#include <benchmark/benchmark.h>

namespace {

constexpr uint32_t kWidth = 2400, kHeight = 1600;

CxImage picture()
{
    CxImage img;
    img.Create(kWidth, kHeight, 24);
    for (uint32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = img.GetBits(y);
        for (uint32_t x = 0; x < kWidth * 3; ++x)
            row[x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
    }
    return img;
}

QImage qpicture()
{
    QImage img(int(kWidth), int(kHeight), QImage::Format_RGB888);
    for (uint32_t y = 0; y < kHeight; ++y) {
        uint8_t* row = img.scanLine(int(y));
        for (uint32_t x = 0; x < kWidth * 3; ++x)
            row[x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
    }
    return img;
}

// Reductions to a thumbnail and a working copy, and an enlargement.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({100, 67})->Args({1200, 800})->Args({3600, 2400})->Unit(benchmark::kMillisecond);
}

void BM_CxImageResampleBilinear(benchmark::State& state)
{
    CxImage src = picture(); // read only: the result goes into out
    for (auto _ : state) {
        CxImage out;
        src.Resample(int32_t(state.range(0)), int32_t(state.range(1)), 0, &out);
        benchmark::DoNotOptimize(out.GetBits());
    }
}
BENCHMARK(BM_CxImageResampleBilinear)->Apply(sizes);

void BM_QImageScaledSmooth(benchmark::State& state)
{
    const QImage src = qpicture();
    for (auto _ : state) {
        QImage out = src.scaled(int(state.range(0)), int(state.range(1)), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_QImageScaledSmooth)->Apply(sizes);

void BM_CxImageRotate90(benchmark::State& state)
{
    CxImage src = picture(); // read only: the result goes into out
    for (auto _ : state) {
        CxImage out;
        src.Rotate(90, &out);
        benchmark::DoNotOptimize(out.GetBits());
    }
}
BENCHMARK(BM_CxImageRotate90)->Unit(benchmark::kMillisecond);

void BM_QImageRotate90(benchmark::State& state)
{
    const QImage src = qpicture();
    for (auto _ : state) {
        QImage out = src.transformed(QTransform().rotate(-90));
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_QImageRotate90)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
