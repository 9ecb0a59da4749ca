// The marching ants of a fragmented selection: 9,600 blobs over a 6000 x 4000 photo. One
// tick of ours (the dash phase moved and the shown outline drawn in its two colours)
// against drawing the same outline once as one path with a one-pixel pen, over the same
// visible area: the whole photo fitted into 1500 x 1000, and 1500 x 1000 pixels at 1:1.
// The last line is the worst ratio of our median time to the anchor's.
#include "BenchSupport.h"

#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLPictureRows.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstring>
#include <memory>

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kSpacing = 50, kRadius = 15;

class CutOutContext : public CEnhancementContext {
public:
    int currentMode() const override { return kModeLasso; }
};

struct Selection {
    CutOutContext context;
    FOLMacEnhancementDocument document;
    CEnhancementCanvas canvas;
    QPainterPath outline;

    Selection()
    {
        FOLSetEnhancementContext(&context);
        auto image = std::make_unique<FOLMacCMBitmap>();
        image->createBitmapImageRep(nullptr, kWidth, kHeight, 8, 3, false, kWidth * 3, 24);
        std::memset(image->bitmapData(), 0, static_cast<size_t>(image->bytesPerRow()) * kHeight);
        document.setmBitamp(std::move(image));
        FOLMacCMBitmap* mask = document.newSelectionImage();
        // A disc every 50 pixels: 120 x 80 blobs.
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = FOLPictureRow(*mask, y);
            const int dy = y % kSpacing - kSpacing / 2;
            for (int x = 0; x < kWidth; ++x) {
                const int dx = x % kSpacing - kSpacing / 2;
                if (dx * dx + dy * dy <= kRadius * kRadius)
                    std::memset(row + x * 3, 255, 3);
            }
        }
        canvas.setEnhancementDocument(&document);
        document.updateSelPts(&canvas);
        canvas.selectionProduced();
        for (const CSelRegion& region : canvas.selectionRegions().regions()) {
            const std::vector<FOLPoint>& points = region.points();
            if (points.empty())
                continue;
            outline.moveTo(points[0].x, points[0].y);
            for (size_t i = 1; i < points.size(); ++i)
                outline.lineTo(points[i].x, points[i].y);
        }
    }
    ~Selection() { FOLSetEnhancementContext(nullptr); }
};

Selection& selection()
{
    static Selection s;
    return s;
}

void compareTick(benchmark::State& state, const char* name, float zoom)
{
    Selection& s = selection();
    s.canvas.setZoomScale(zoom);
    QImage shown(1500, 1000, QImage::Format_ARGB32_Premultiplied);
    const QRectF visible(0, 0, shown.width() / zoom, shown.height() / zoom);
    bench::compare(
        state, name,
        [&] {
            s.canvas.onTimer();
            QPainter painter(&shown);
            painter.scale(zoom, zoom);
            s.canvas.drawAnts(painter, visible);
        },
        [&] {
            QPainter painter(&shown);
            painter.scale(zoom, zoom);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(Qt::white, 0));
            painter.drawPath(s.outline);
        });
    state.counters["regions"] = double(s.canvas.selectionRegions().count());
}

void BM_TickFitted(benchmark::State& state) { compareTick(state, "ants tick, 9,600 blobs, whole photo at zoom 0.25", 0.25f); }
BENCHMARK(BM_TickFitted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_TickActualSize(benchmark::State& state) { compareTick(state, "ants tick, 9,600 blobs, 1500 x 1000 at 1:1", 1.0f); }
BENCHMARK(BM_TickActualSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    selection();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("marching ants tick / the outline drawn once");
    benchmark::Shutdown();
    return 0;
}
