// Decoding a large photo through the bitmap object against the plain library decode of the
// same file (libjpeg-turbo, libpng's simplified API, libtiff's scanline reader) into one
// R, G, B buffer, alternating round by round. The files lie in memory (/dev/shm when there
// is one, so no disk is read). Peak memory is reported in full-size buffers
// (width × height × 3 bytes), so "one buffer" reads as 1. The last line is the worst ratio.
#include "BenchJpeg.h"
#include "BenchSupport.h"
#include "FOLMacCMBitmap.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kFullBuffer = double(kWidth) * kHeight * 3;

// A photo-like picture: smooth gradients with fine texture, so the codecs have real work.
std::vector<uint8_t> makePicture()
{
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28);
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            p[0] = uint8_t((x * 255 / kWidth + n) & 0xFF);
            p[1] = uint8_t((y * 255 / kHeight + n) & 0xFF);
            p[2] = uint8_t(((x + y) / 30 + n * 2) & 0xFF);
        }
    return rgb;
}

void writeJpeg(const std::string& path, const std::vector<uint8_t>& rgb)
{
    bench::writeJpeg(path, rgb, kWidth, kHeight);
}

void writePng(const std::string& path, const std::vector<uint8_t>& rgb)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
}

void writeTiff(const std::string& path, const std::vector<uint8_t>& rgb)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    for (int y = 0; y < kHeight; ++y)
        TIFFWriteScanline(tif, const_cast<uint8_t*>(&rgb[size_t(y) * kWidth * 3]), uint32_t(y), 0);
    TIFFClose(tif);
}

struct Fixtures {
    fs::path dir;
    std::string jpeg, png, tiff;
    Fixtures()
    {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("fol-decode-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        jpeg = (dir / "photo.jpg").string();
        png = (dir / "photo.png").string();
        tiff = (dir / "photo.tif").string();
        const auto rgb = makePicture();
        writeJpeg(jpeg, rgb);
        writePng(png, rgb);
        writeTiff(tiff, rgb);
    }
    ~Fixtures() { fs::remove_all(dir); }
};

Fixtures& fixtures()
{
    static Fixtures f;
    return f;
}

// --- the plain library decodes ------------------------------------------------------------

size_t libraryJpeg(const std::string& path) { return bench::libraryJpeg(path); }

size_t libraryPng(const std::string& path)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, path.c_str());
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rows(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rows.data(), 0, nullptr);
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

size_t libraryTiff(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    const size_t stride = size_t(w) * 3;
    std::vector<uint8_t> rows(stride * h);
    for (uint32_t y = 0; y < h; ++y)
        TIFFReadScanline(tif, &rows[y * stride], y, 0);
    TIFFClose(tif);
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

size_t ours(const std::string& path)
{
    auto bitmap = FOLMacCMBitmap::fromFile(path, static_cast<const char*>(nullptr));
    if (!bitmap)
        return 0;
    benchmark::DoNotOptimize(bitmap->bitmapData());
    return bitmap->dataSize();
}

// --- measuring ----------------------------------------------------------------------------

void compare(benchmark::State& state, const char* name, const std::string& path,
             size_t (*library)(const std::string&))
{
    bool failed = false;
    bench::compare(
        state, name, [&] { failed |= ours(path) == 0; }, [&] { failed |= library(path) == 0; }, {}, kFullBuffer);
    if (failed)
        state.SkipWithError("a decode failed");
}

void BM_DecodeJpeg(benchmark::State& state)
{
    compare(state, "4000 x 3000 JPEG vs libjpeg-turbo", fixtures().jpeg, &libraryJpeg);
}
void BM_DecodePng(benchmark::State& state)
{
    compare(state, "4000 x 3000 PNG vs libpng", fixtures().png, &libraryPng);
}
void BM_DecodeTiff(benchmark::State& state)
{
    compare(state, "4000 x 3000 TIFF (LZW) vs libtiff", fixtures().tiff, &libraryTiff);
}

BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_DecodeTiff)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixtures();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("bitmap object load / plain library decode");
    benchmark::Shutdown();
    return 0;
}
