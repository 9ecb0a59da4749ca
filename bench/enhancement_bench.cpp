// One correction region's build over a 24-megapixel photo (feather 20, gamma, contrast, a
// colour axis, brightness) against the floor: reading the region file's bytes, one GBlur
// over an 8-bit mask of the same size, and one table pass over the colour bytes. A second
// comparison sharpens at 50 on top. The last line is the worst ratio of our median time to
// the floor's.
#include "BenchSupport.h"

#include "CDrawPhoto.h"
#include "FOLMacCMBitmap.h"
#include "GBlur.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// The region image: photo-like colour and an elliptic shape in the alpha, as a region writes it.
const std::string& regionFile()
{
    static const std::string file = [] {
        FOLMacCMBitmap b;
        b.createBitmapImageRep(nullptr, kWidth, kHeight, 8, 4, true, kWidth * 4, 32);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* p = b.bitmapData() + static_cast<size_t>(y) * b.bytesPerRow();
            const double dy = (y - kHeight / 2.0) / (kHeight / 2.0 - 150);
            for (int x = 0; x < kWidth; ++x, p += 4) {
                const double dx = (x - kWidth / 2.0) / (kWidth / 2.0 - 150);
                p[0] = static_cast<uint8_t>(x / 24 + y / 40);
                p[1] = static_cast<uint8_t>((x * 7 + y * 3) >> 5);
                p[2] = static_cast<uint8_t>((x ^ y) >> 4);
                p[3] = dx * dx + dy * dy <= 1.0 ? 255 : 0;
            }
        }
        const std::string path = (std::filesystem::temp_directory_path() / "enhancement_bench_region.tga").string();
        if (!b.saveImageToFile(path, "image/targa", 100, false))
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return path;
    }();
    return file;
}

void floorWork(std::vector<uint8_t>& mask)
{
    std::ifstream in(regionFile(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const size_t pixelBytes = static_cast<size_t>(kWidth) * kHeight * 4;
    if (bytes.size() < pixelBytes)
        return;
    const uint8_t* pixels = bytes.data() + (bytes.size() - pixelBytes);
    // A blur costs the same whatever the mask holds, so the mask is blurred in place.
    GBlur(mask.data(), kWidth, kHeight, 20, 20, kWidth, 1);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(std::min(255, i + 10));
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        out[i] = table[pixels[i]];
        out[i + 1] = table[pixels[i + 1]];
        out[i + 2] = table[pixels[i + 2]];
    }
    benchmark::DoNotOptimize(out.data());
}

void compareBuild(benchmark::State& state, const char* name, int sharp)
{
    CDrawPhoto photo;
    photo.m_szPhotoFileName = regionFile();
    photo.m_nFeather = 20;
    photo.m_nGamma = 3;
    photo.m_nContrast = 25;
    photo.m_nRed = 30;
    photo.m_nBrightness = 10;
    photo.m_nSharp = sharp;
    std::vector<uint8_t> mask(static_cast<size_t>(kWidth) * kHeight, 0);
    for (size_t i = 0; i < mask.size(); i += 3)
        mask[i] = 255;
    bench::compare(
        state, name,
        [&] {
            if (!photo.createPhotoObject())
                state.SkipWithError(photo.lastError().c_str());
            photo.pImg.reset();
        },
        [&] { floorWork(mask); }, {}, double(kWidth) * kHeight * 4);
}

void BM_RegionBuildVsFloor(benchmark::State& state)
{
    compareBuild(state, "24 MP region: feather 20, gamma, contrast, axis, brightness", 0);
}
BENCHMARK(BM_RegionBuildVsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_RegionBuildSharpenVsFloor(benchmark::State& state)
{
    compareBuild(state, "24 MP region, the same with sharpen 50", 50);
}
BENCHMARK(BM_RegionBuildSharpenVsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    regionFile();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("region correction build / floor");
    std::filesystem::remove(regionFile());
    benchmark::Shutdown();
    return 0;
}
