// Decoding a large photo through the bitmap object against the plain library decode of the
// same file, in one run: libjpeg-turbo, libpng's simplified API and libtiff's RGBA reader.
//
// Each benchmark iteration decodes the file both ways and times each with a steady clock;
// the counters give both times and their ratio (ours ÷ library). Peak memory is measured
// once per format, outside the timed loop: the kernel's high-water mark of resident memory
// (VmHWM in /proc/self/status) is reset by writing "5" to /proc/self/clear_refs, the decode
// runs, and the peak above the resident size before the decode is read back. It is reported
// in full-size buffers (width × height × 3 bytes) so "one extra buffer" reads as +1.
#include "FOLMacCMBitmap.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
    FILE* fp = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, fp);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(c.next_scanline) * kWidth * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(fp);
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
        dir = fs::temp_directory_path() / ("fol-decode-bench-" + std::to_string(::getpid()));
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

size_t libraryJpeg(const std::string& path)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, fp);
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    const size_t stride = size_t(d.output_width) * 3;
    std::vector<uint8_t> rows(stride * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &rows[d.output_scanline * stride];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(fp);
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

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
    std::vector<uint32_t> rows(size_t(w) * h);
    TIFFReadRGBAImage(tif, w, h, rows.data(), 0);
    TIFFClose(tif);
    benchmark::DoNotOptimize(rows.data());
    return rows.size() * 4;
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

long statusKiB(const char* field)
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
// let the high-water mark be reset.
double peakExtraBytes(const std::function<size_t()>& decode)
{
    {
        std::ofstream clear("/proc/self/clear_refs");
        if (!(clear << "5"))
            return -1;
    }
    const long before = statusKiB("VmRSS:");
    decode();
    const long peak = statusKiB("VmHWM:");
    return before < 0 || peak < 0 ? -1 : double(peak - before) * 1024.0;
}

double seconds(const std::function<size_t()>& decode, size_t& bytes)
{
    const auto start = std::chrono::steady_clock::now();
    bytes = decode();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void compare(benchmark::State& state, const std::string& path, size_t (*library)(const std::string&))
{
    const auto ourDecode = [&] { return ours(path); };
    const auto libDecode = [&] { return library(path); };
    const double ourPeak = peakExtraBytes(ourDecode);
    const double libPeak = peakExtraBytes(libDecode);

    double ourTime = 0, libTime = 0;
    for (auto _ : state) {
        size_t ourBytes = 0, libBytes = 0;
        libTime += seconds(libDecode, libBytes);
        ourTime += seconds(ourDecode, ourBytes);
        if (ourBytes == 0 || libBytes == 0) {
            state.SkipWithError("a decode failed");
            return;
        }
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ourTime / n * 1e3;
    state.counters["library_ms"] = libTime / n * 1e3;
    state.counters["ratio"] = libTime > 0 ? ourTime / libTime : 0;
    if (ourPeak >= 0 && libPeak >= 0) {
        state.counters["ours_peak_buffers"] = ourPeak / kFullBuffer;
        state.counters["library_peak_buffers"] = libPeak / kFullBuffer;
        state.counters["extra_buffers"] = (ourPeak - libPeak) / kFullBuffer;
    }
}

void BM_DecodeJpeg(benchmark::State& state)
{
    compare(state, fixtures().jpeg, &libraryJpeg);
}
void BM_DecodePng(benchmark::State& state)
{
    compare(state, fixtures().png, &libraryPng);
}
void BM_DecodeTiff(benchmark::State& state)
{
    compare(state, fixtures().tiff, &libraryTiff);
}

BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeTiff)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
