// The photo editor's levels, curves and colour balance applied to a 24-megapixel photo,
// against the floor: one plain lookup-table pass over the same pixels.
// The last line is the ratio of our median time to the plain pass.
#include "BenchSupport.h"

#include "BSPCurveModel.h"
#include "BitmapImageRep.h"
#include "FOLMac_Edtr_Adjustments.h"
#include "FOLMac_Edtr_ColorBalance.h"
#include "FOLMac_Edtr_Histogramdata.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

const BitmapImageRep& source()
{
    static BitmapImageRep bitmap = [] {
        BitmapImageRep b;
        b.initWithGeometry(nullptr, kWidth, kHeight, 8, 3, false, kWidth * 3, 24);
        uint8_t* p = b.bitmapData();
        for (size_t i = 0; i < b.dataSize(); ++i)
            p[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
        return b;
    }();
    return bitmap;
}

void BM_LevelsCurvesColourVsPlainTable(benchmark::State& state)
{
    FOLMac_Edtr_Histogramdata levels;
    levels.low_input_level[0] = 12;
    levels.high_input_level[0] = 240;
    levels.fGamma[2] = 1.3f;
    levels.CalculateLUT();
    BSPCurveModel curves[4];
    curves[0].insertPoint(-1, QPointF(90, 140));
    curves[1].insertPoint(-1, QPointF(160, 80));
    FOLMac_Edtr_ColorBalance balance;
    balance.crsval[1] = 30;
    balance.ysbval[0] = -20;
    balance.CreateRGBLUT();

    BitmapImageRep work = source();
    FOLEdtrTable plain{};
    for (int i = 0; i < 256; ++i)
        plain[i] = static_cast<uint8_t>(255 - i);
    bench::compare(
        state, "24 MP, levels + curves + colour balance",
        [&] { FOLEdtrApplyCombined(work, FOLEdtrCombine(levels, curves, balance)); },
        [&] {
            // The floor: one table for every byte, no tables to build.
            uint8_t* p = work.bitmapData();
            const size_t n = work.dataSize();
            for (size_t i = 0; i < n; ++i)
                p[i] = plain[p[i]];
        },
        [&] { std::memcpy(work.bitmapData(), source().bitmapData(), work.dataSize()); }, double(work.dataSize()));
}
BENCHMARK(BM_LevelsCurvesColourVsPlainTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    source();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("levels + curves + colour balance / plain table pass");
    benchmark::Shutdown();
    return 0;
}
