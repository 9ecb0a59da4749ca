// Writing a composed 300-DPI spread (4800 × 1800, 24-bit) as a protected QVZ file with an
// embedded JPEG stream through the bitmap object, against its floor: libjpeg alone encoding
// the same pixels at quality 100 into a file. Ours also makes the thumbnail, enciphers the
// stream and writes through a temporary file. The files go to /dev/shm when there is one,
// so no disk is timed. Peak memory is reported in full-size buffers (width × height × 3
// bytes). Both sides run at 1 thread and at every core (ours uses the shared pool for the
// thumbnail, the JPEG encoding, in bands of 64 rows, and the enciphering; libjpeg has one
// thread whatever the limit). The last line is the worst ratio.
#include "BenchSupport.h"
#include "BenchThreads.h"
#include "CxImage.h"
#include "FOLMacCMBitmap.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 4800;
constexpr int kHeight = 1800;
constexpr double kFullBuffer = double(kWidth) * kHeight * 3;
constexpr uint32_t kQvz = 8;

// A spread of photos: the test photograph enlarged to 1200 pixels wide, tiled (every other
// tile mirrored so that the seams stay smooth), with a little sensor grain on top, so that
// the JPEG coder meets edges, gradients and noise as in a real page.
std::unique_ptr<FOLMacCMBitmap> makeSpread()
{
    CxImage photo((std::string(FOL_TESTDATA_DIR) + "/images/jpeg/testorig.jpg").c_str(), CXIMAGE_FORMAT_JPG, false,
                  false);
    if (!photo.IsValid() || photo.GetBpp() != 24)
        return nullptr;
    const int tileW = 1200;
    const int tileH = static_cast<int>(photo.GetHeight() * tileW / photo.GetWidth());
    if (!photo.Resample(tileW, tileH, 0))
        return nullptr;
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    if (!bitmap->createBitmapImageRep(nullptr, kWidth, kHeight, 8, 3, false, kWidth * 3, 24))
        return nullptr;
    uint32_t noise = 2463534242u;
    for (int y = 0; y < kHeight; ++y) {
        const int ty = (y / tileH) % 2 ? tileH - 1 - y % tileH : y % tileH;
        const uint8_t* tile = photo.GetBits(static_cast<uint32_t>(ty));
        uint8_t* row = bitmap->bitmapData() + static_cast<size_t>(y) * bitmap->bytesPerRow();
        for (int x = 0; x < kWidth; ++x) {
            const int tx = (x / tileW) % 2 ? tileW - 1 - x % tileW : x % tileW;
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = static_cast<int>(noise & 7) - 3;
            for (int c = 0; c < 3; ++c) // the kit's B, G, R to the bitmap's R, G, B
                row[x * 3 + c] = static_cast<uint8_t>(std::clamp(tile[tx * 3 + 2 - c] + grain, 0, 255));
        }
    }
    bitmap->setXDpi(300);
    bitmap->setYDpi(300);
    return bitmap;
}

struct Fixture {
    fs::path dir;
    std::unique_ptr<FOLMacCMBitmap> spread;
    Fixture()
    {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("fol-save-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        spread = makeSpread();
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The floor: the bitmap's rows (bottom row first) handed to libjpeg top row first.
bool libraryJpeg(const FOLMacCMBitmap& bitmap, const std::string& path)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, fp);
    c.image_width = static_cast<JDIMENSION>(bitmap.pixelsWide());
    c.image_height = static_cast<JDIMENSION>(bitmap.pixelsHigh());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    const uint8_t* rows = bitmap.bitmapData();
    while (c.next_scanline < c.image_height) {
        const size_t stored = c.image_height - 1 - c.next_scanline;
        JSAMPROW row = const_cast<uint8_t*>(rows + stored * static_cast<size_t>(bitmap.bytesPerRow()));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(fp) == 0;
}

void BM_SaveQvzJpeg(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.spread) {
        state.SkipWithError("the test photograph could not be read");
        return;
    }
    const unsigned threads = bench::threadsOf(state, 0);
    bench::SameThreads same(threads);
    const std::string ours = (f.dir / "spread.qvz").string(), plain = (f.dir / "spread.jpg").string();
    const FOLSaveOptions options{1, ""};
    bool failed = false;
    bench::compare(
        state, bench::label("4800 x 1800 QVZ (JPEG 100) vs libjpeg-turbo q100", threads),
        [&] { failed |= !f.spread->saveImageToFile(ours, kQvz, 100, options); },
        [&] { failed |= !libraryJpeg(*f.spread, plain); }, {}, kFullBuffer);
    if (failed)
        state.SkipWithError("a save failed");
    state.counters["qvz_MB"] = double(fs::file_size(ours)) / 1e6;
    state.counters["jpeg_MB"] = double(fs::file_size(plain)) / 1e6;
}

// 1: one thread; 0: every core.
BENCHMARK(BM_SaveQvzJpeg)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(16);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("QVZ save through the bitmap / plain libjpeg encode");
    benchmark::Shutdown();
    return 0;
}
