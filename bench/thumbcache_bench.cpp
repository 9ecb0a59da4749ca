// Filling a folder's thumbnail cache against vipsthumbnail making thumbnails of the same
// folder, side by side: 100 JPEG photos of 3000 × 2000 pixels.
#include "BenchJpeg.h"
#include "ThumbCache.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>


namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 100;
constexpr int kWidth = 3000, kHeight = 2000;

// If the temporary folder can't be made, both members stay empty. Otherwise the destructor removes
// the folder with all that the benchmarks left in it.
struct Photos {
    fs::path folder;
    std::vector<std::string> files;
    Photos()
    {
        // mkdtemp replaces the X's in place, so this must be a writable array, not a pointer to a
        // literal.
        char pattern[] = "/tmp/thumbcache-bench-XXXXXX";
        folder = mkdtemp(pattern) ? fs::path(pattern) : fs::path();
        for (int i = 0; i < kPhotos && !folder.empty(); ++i) {
            fs::path file = folder / ("photo" + std::to_string(i) + ".jpg");
            if (bench::writePhotoJpeg(file.string(), kWidth, kHeight, i))
                files.push_back(file.string());
        }
    }
    ~Photos()
    {
        // Taking the error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// The photos are written on the first call, which each benchmark makes before its loop, so their
// making is never timed.
Photos& photos()
{
    static Photos set;
    return set;
}

// Mean seconds for one pass over the whole folder; zero until that benchmark has run to its end.
double g_cacheSeconds = 0, g_vipsSeconds = 0;

void BM_ThumbCacheFill(benchmark::State& state)
{
    Photos& set = photos();
    double total = 0;
    for (auto _ : state) {
        // Without this, later passes would start with the files of the pass before. It comes
        // before the clock is read, so it stays out of the total.
        fs::remove(set.folder / "thumbs.idx");
        fs::remove(set.folder / "thumbs.ctl");
        auto start = std::chrono::steady_clock::now();
        ThumbCache cache;
        cache.InitScan(set.folder.string(), "thumbs", 0, "");
        for (const std::string& file : set.files) {
            _tag_FILESLIST entry;
            entry.szPath = file;
            entry.dwModTime = 1;
            if (!cache.MakeThumb(file, &entry, QSizeF(100, 100), 0, nullptr, -1) || !cache.Add(&entry, false)) {
                state.SkipWithError(cache.GetLastError().c_str());
                return;
            }
        }
        // Writing the index counts as part of the fill.
        cache.WriteIndexFile("", "");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_cacheSeconds = total / double(state.iterations());
    // With 100 photos, 2 s a pass gives 20 ms per photo.
    state.counters["ms_per_photo"] = 1000.0 * g_cacheSeconds / double(set.files.size());
}

void BM_Vipsthumbnail(benchmark::State& state)
{
    Photos& set = photos();
    const fs::path out = set.folder / "vips";
    fs::create_directories(out);
    // vipsthumbnail puts the input's base name for %s, so photo7.jpg becomes vips/photo7.jpg.
    QStringList args{"--size", "100x100", "-o", QString::fromStdString((out / "%s.jpg").string())};
    for (const std::string& file : set.files)
        args << QString::fromStdString(file);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        QProcess vips;
        vips.start("vipsthumbnail", args);
        // The wait is at most ten minutes. The exit code means something only after a normal exit,
        // so the status is tested first.
        if (!vips.waitForFinished(600000) || vips.exitStatus() != QProcess::NormalExit || vips.exitCode() != 0) {
            state.SkipWithError("vipsthumbnail failed (is libvips-tools installed?)");
            return;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_vipsSeconds = total / double(state.iterations());
    state.counters["ms_per_photo"] = 1000.0 * g_vipsSeconds / double(set.files.size());
}

BENCHMARK(BM_ThumbCacheFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Either value is zero when a filter left its benchmark out or it stopped on an error; then no
    // ratio is printed.
    if (g_cacheSeconds > 0 && g_vipsSeconds > 0)
        std::printf("thumbnail cache fill / vipsthumbnail = %.2f (goal <= 1.5)\n", g_cacheSeconds / g_vipsSeconds);
    benchmark::Shutdown();
    return 0;
}
