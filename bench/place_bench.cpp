// Placing a 24-megapixel JPEG on a page (its pixel size from the header, the photo object,
// its frame and picture window) against reading the same header with plain libjpeg,
// alternating round by round. The file lies in memory (/dev/shm when there is one). Goal:
// at most 1.5 times the plain header read. The last line is the ratio.
#include "BenchJpeg.h"
#include "BenchSupport.h"
#include "CPaintPhoto.h"
#include "FOLPictureGeometry.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Fixture {
    fs::path dir;
    std::string jpeg;
    Fixture()
    {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("fol-place-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        jpeg = (dir / "photo.jpg").string();
        bench::writePhotoJpeg(jpeg, kWidth, kHeight, 1);
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// What placing does with the file: the picture's pixel size from its header, a new photo
// object showing it, its frame on an 800 x 600 page and its picture window.
bool place(const std::string& path)
{
    const std::optional<FOLSize> picture = FOLPictureSizeOf(path);
    if (!picture)
        return false;
    auto photo = std::make_unique<CPaintPhoto>(FOLRect{});
    photo->setPhotoFileName(path);
    photo->m_structImgInfo.m_nImageSize = *picture;
    photo->m_rcPosition = photo->m_rcBaseRect = FOLPlacedFrame(FOLMakeRect(-400, -300, 800, 600), *picture);
    photo->m_rcShapeRect = FOLPictureWindow(photo->m_rcPosition.size, *picture);
    benchmark::DoNotOptimize(photo.get());
    return photo->m_rcPosition.size.width > 0;
}

bool libraryHeader(const std::string& path)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, fp);
    const bool ok = jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK && d.image_width == kWidth;
    jpeg_destroy_decompress(&d);
    std::fclose(fp);
    return ok;
}

void BM_PlaceJpeg(benchmark::State& state)
{
    bool failed = false;
    const std::string& path = fixture().jpeg;
    bench::compare(
        state, "place a 6000 x 4000 JPEG vs libjpeg header", [&] { failed |= !place(path); },
        [&] { failed |= !libraryHeader(path); });
    if (failed)
        state.SkipWithError("a header could not be read");
}

BENCHMARK(BM_PlaceJpeg)->Unit(benchmark::kMicrosecond)->Iterations(400);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("placing / plain libjpeg header read");
    benchmark::Shutdown();
    return 0;
}
