// Making the working copies of ten 24-MP photos through the working-bitmap cache on the
// shared pool (decode, reduction and the copy file written) against ten plain libjpeg
// decodes of the same files at the same full size on the same threads, alternating round by
// round. Every round starts with an empty cache and an empty work folder, so each copy is
// decoded and written anew. The cache reduces a JPEG while decoding it, which must give
// the copy of the whole picture reduced: the program checks that first. The program keeps
// freed picture memory for the next picture; the anchor keeps its ten buffers between
// rounds too, so that neither side measures the kernel handing out fresh pages. The files
// lie in memory (/dev/shm when there is one). The last line is the worst ratio.
#include "BenchJpeg.h"
#include "BenchSupport.h"
#include "BenchThreads.h"
#include "CCommonInterface.h"
#include "CExportDetails.h"
#include "CHeadlessApplicationContext.h"
#include "FOLMacCMBitmap.h"
#include "FOLThreadPool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPhotos = 10;

struct Fixture {
    fs::path dir;
    std::vector<std::string> photos;
    std::unique_ptr<CHeadlessApplicationContext> context;
    Fixture()
    {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("fol-workingcopy-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir / "app");
        for (int i = 0; i < kPhotos; ++i) {
            photos.push_back((dir / ("photo" + std::to_string(i) + ".jpg")).string());
            bench::writePhotoJpeg(photos.back(), kWidth, kHeight, i);
        }
        CHeadlessApplicationContext::Options options;
        options.applicationFolder = dir / "app";
        options.profileFolder = dir / "profile";
        context = std::make_unique<CHeadlessApplicationContext>(options);
        CApplicationContext::setShared(context.get());
    }
    ~Fixture()
    {
        CApplicationContext::setShared(nullptr);
        fs::remove_all(dir);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_WorkingCopies(benchmark::State& state)
{
    Fixture& f = fixture();
    const unsigned threads = bench::threadsOf(state, 0);
    bench::SameThreads same(threads);
    std::atomic<int> failed{0};
    std::vector<std::vector<uint8_t>> decoded(kPhotos);
    const fs::path workFolder = f.dir / "app" / "Temp";
    bench::compare(
        state, bench::label("ten 24-MP working copies vs ten libjpeg decodes", threads),
        [&] {
            CExportDetails cache;
            FOLThreadPool::shared().parallelFor(kPhotos, [&](size_t i) {
                // A third of each side: the copy was reduced from the full picture.
                const auto copy = cache.GetBitmap(f.photos[i]);
                if (!copy || copy->pixelsWide() != kWidth / 3 || copy->pixelsHigh() != kHeight / 3)
                    ++failed;
            });
        },
        [&] {
            FOLThreadPool::shared().parallelFor(kPhotos, [&](size_t i) {
                if (bench::libraryJpegInto(f.photos[i], 1, decoded[i]) == 0)
                    ++failed;
            });
        },
        [&] {
            // The copies of the round before go, with the cache that knew them.
            std::error_code ec;
            fs::remove_all(workFolder, ec);
        });
    if (failed)
        state.SkipWithError("a photo could not be read, or its copy has the wrong size");
}

// 1: one thread; 0: every core.
BENCHMARK(BM_WorkingCopies)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The cache decodes as the program's loader does: at the photo's full size, like the anchor.
    auto full = FOLMacCMBitmap::fromFile(fixture().photos.front(), "");
    if (!full || full->pixelsWide() != kWidth || full->pixelsHigh() != kHeight) {
        std::fprintf(stderr, "the loader does not decode the photo at its full size\n");
        return 1;
    }
    // The copy the cache makes is the full picture reduced, byte for byte.
    {
        CExportDetails cache;
        const auto copy = cache.GetBitmap(fixture().photos.front());
        const auto expected = CCommonInterface::GetThumbnailImage(kWidth / 3, kHeight / 3, full.get());
        const size_t bytes = expected ? size_t(expected->bytesPerRow()) * size_t(expected->pixelsHigh()) : 0;
        if (!copy || !expected || copy->pixelsWide() != expected->pixelsWide() ||
            copy->pixelsHigh() != expected->pixelsHigh() || copy->bytesPerRow() != expected->bytesPerRow() ||
            copy->bitsPerPixel() != expected->bitsPerPixel() ||
            std::memcmp(copy->bitmapData(), expected->bitmapData(), bytes) != 0) {
            std::fprintf(stderr, "the cache's copy is not the full picture reduced\n");
            return 1;
        }
        std::error_code ec;
        fs::remove_all(fixture().dir / "app" / "Temp", ec);
    }
    full.reset();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("working copies through the cache / plain libjpeg decodes");
    benchmark::Shutdown();
    return 0;
}
