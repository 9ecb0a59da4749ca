// A magic wand press on a 24-megapixel photo: the fill over most of the photo from the
// pressed pixel, the write-back into the selection image and the tracing of the selection
// into regions. The floor is a plain 4-connected fill over the same pixels with one 32-bit
// index queue and a visited byte per pixel, then one read of the result. Goal: at most 1.5
// times the floor's time and peak extra memory. A second run reports the memory that 20
// clone strokes on the same photo keep. The last line is the worst time ratio.
#include "BenchSupport.h"

#include "CCloneTool.h"
#include "CDrawTool.h"
#include "CEnhancementCanvas.h"
#include "CMagicWandTool.h"
#include "CSelRegion.h"
#include "CUndoManager.h"
#include "FOLKeyTable.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLPictureRows.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kTolerance = 32;

// A sky-like ground whose colour drifts within the tolerance, with darker discs the fill
// goes round.
std::unique_ptr<FOLMacCMBitmap> makePhoto()
{
    auto photo = std::make_unique<FOLMacCMBitmap>();
    photo->createBitmapImageRep(nullptr, kWidth, kHeight, 8, 3, false, kWidth * 3, 24);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* p = FOLPictureRow(*photo, y);
        for (int x = 0; x < kWidth; ++x, p += 3) {
            const int cx = (x % 500) - 250, cy = (y % 500) - 250;
            const bool disc = cx * cx + cy * cy < 90 * 90;
            p[0] = disc ? 20 : uint8_t(100 + (x * 20) / kWidth);
            p[1] = disc ? 30 : uint8_t(140 + (y * 20) / kHeight);
            p[2] = disc ? 40 : uint8_t(200 + ((x + y) % 7));
        }
    }
    return photo;
}

bool withinTolerance(const uint8_t* p, const uint8_t* seed)
{
    for (int c = 0; c < 3; ++c)
        if (p[c] < std::max(0, seed[c] - kTolerance) || p[c] > std::min(255, seed[c] + kTolerance))
            return false;
    return true;
}

// The floor: one queue of 32-bit indexes, one visited byte per pixel, one read at the end.
size_t floorFill(const FOLMacCMBitmap& photo, int sx, int sy)
{
    const size_t w = size_t(photo.pixelsWide()), h = size_t(photo.pixelsHigh());
    std::vector<uint8_t> visited(w * h, 0);
    std::vector<uint32_t> queue;
    const uint8_t* seed = FOLPictureRow(photo, sy) + size_t(sx) * 3;
    uint8_t colour[3] = {seed[0], seed[1], seed[2]};
    const size_t start = size_t(sy) * w + size_t(sx);
    visited[start] = 1;
    queue.push_back(uint32_t(start));
    for (size_t i = 0; i < queue.size(); ++i) {
        const size_t index = queue[i], y = index / w, x = index - y * w;
        auto visit = [&](size_t nx, size_t ny) {
            const size_t n = ny * w + nx;
            if (!visited[n] && withinTolerance(FOLPictureRow(photo, int(ny)) + nx * 3, colour)) {
                visited[n] = 1;
                queue.push_back(uint32_t(n));
            }
        };
        if (x + 1 < w)
            visit(x + 1, y);
        if (x > 0)
            visit(x - 1, y);
        if (y > 0)
            visit(x, y - 1);
        if (y + 1 < h)
            visit(x, y + 1);
    }
    size_t filled = 0;
    for (uint8_t v : visited)
        filled += v;
    return filled;
}

void BM_WandPressVsFloor(benchmark::State& state)
{
    const std::unique_ptr<FOLMacCMBitmap> photo = makePhoto();
    FOLMacCMBitmap selection;
    selection.createBitmapImageRep(nullptr, kWidth, kHeight, 8, 3, false, kWidth * 3, 24);
    CMagicWandTool wand;
    wand.configure(std::make_unique<FOLMacCMBitmap>(*photo), &selection, kTolerance);
    CSelRegionManager regions;
    size_t floorFilled = 0;
    const uint8_t* seed = FOLPictureRow(*photo, 10) + 10 * 3;
    bench::compare(
        state, "wand press on 24 MP: fill, write-back, tracing",
        [&] {
            wand.setPointAtLBDColor(seed[0], seed[1], seed[2]);
            wand.findSelImage(10, 10);
            regions.traceSelectionImage(selection);
        },
        [&] { floorFilled = floorFill(*photo, 10, 10); });
    size_t selected = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            selected += FOLPictureRow(selection, y)[x * 3] != 0;
    state.counters["filled_share"] = double(selected) / (double(kWidth) * kHeight);
    state.counters["regions"] = double(regions.count());
    if (selected != floorFilled)
        state.SkipWithError("the wand and the floor filled different pixels");
}
BENCHMARK(BM_WandPressVsFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_TwentyCloneStrokesMemory(benchmark::State& state)
{
    if (!gUndoManager)
        gUndoManager = new CUndoManager;
    if (!GetTheTools().FindTool(kDrawClone))
        GetTheTools().AddTool(std::make_unique<CCloneTool>());
    auto* tool = dynamic_cast<CCloneTool*>(GetTheTools().FindTool(kDrawClone));
    double kept = 0, peak = 0;
    for (auto _ : state) {
        auto document = std::make_unique<FOLMacEnhancementDocument>();
        document->setmBitamp(makePhoto());
        CEnhancementCanvas canvas;
        canvas.setEnhancementDocument(document.get());
        tool->initTool();
        tool->setImage(document->mCMBitmap());
        tool->m_nBrushSize = 200;
        const long before = bench::statusKiB("VmRSS:");
        peak = bench::peakExtraBytes([&] {
            tool->onLButtonDown(&canvas, FOLToolEvent{kFOLAlternateKeyMask, -1}, FOLPoint{1000, 1000});
            for (int s = 0; s < 20; ++s) {
                const float y = 300.0f + 180.0f * float(s);
                tool->onLButtonDown(&canvas, FOLToolEvent{}, FOLPoint{2000, y});
                for (int d = 1; d <= 40; ++d)
                    tool->onMouseDrag(&canvas, FOLToolEvent{}, FOLPoint{2000.0f + 20.0f * float(d), y});
                tool->onLButtonUp(&canvas, FOLToolEvent{}, FOLPoint{2800, y});
            }
        });
        kept = double(bench::statusKiB("VmRSS:") - before) * 1024.0;
        tool->initTool();
    }
    state.counters["kept_MB"] = kept / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    std::printf("20 clone strokes (brush 200, 800 px long) on a 24 MP photo: %.1f MB kept, peak %.1f MB above the start "
                "(one picture is %.0f MB)\n",
                kept / 1e6, peak / 1e6, double(kWidth) * kHeight * 3 / 1e6);
}
BENCHMARK(BM_TwentyCloneStrokesMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("wand press / floor");
    benchmark::Shutdown();
    return 0;
}
