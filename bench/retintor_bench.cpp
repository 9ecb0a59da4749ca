// The photo editor on 24-megapixel photos, each against its floor:
// - levels, curves and colour balance folded and applied in place, and one slider step as
//   the pages make it (the reference read once into the shown image), against one plain
//   lookup-table pass over the same pixels (goal for the step: at most 1.5 times);
// - opening a 24-MP JPEG in the editor until its window is drawn, against the plain libjpeg
//   decode of the same file (goal: at most 1.3 times);
// - the resident and the peak memory of six photos handed over and stepped through, in MiB
//   (goal: under 1 GiB).
// The last lines are the ratios of our median times to the floors.
#include "BenchJpeg.h"
#include "BenchSupport.h"

#include "BSPCurveModel.h"
#include "BitmapImageRep.h"
#include "FOLMac_Edtr_Adjustments.h"
#include "FOLMac_Edtr_ColorBalance.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_DrawWindowCtrller.h"
#include "FOLMac_Edtr_Histogramdata.h"

#include "FOLApplicationFolder.h"
#include "FOLThreadPool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

void BM_SliderStepVsPlainTable(benchmark::State& state)
{
    FOLMac_Edtr_Histogramdata levels;
    BSPCurveModel curves[4];
    FOLMac_Edtr_ColorBalance balance;
    BitmapImageRep shown = source();
    FOLEdtrTable plain{};
    for (int i = 0; i < 256; ++i)
        plain[i] = static_cast<uint8_t>(255 - i);
    int step = 0;
    bench::compare(
        state, "24 MP, one colour-balance slider step",
        [&] {
            // What the pages do for one step: the tables as the values stand, then one pass
            // from the reference into the shown image.
            balance.crsval[1] = ++step % 100;
            FOLMac_Edtr_Histogramdata l = levels;
            l.CalculateLUT();
            FOLMac_Edtr_ColorBalance b = balance;
            b.CreateRGBLUT();
            FOLEdtrApplyCombined(source(), shown, FOLEdtrCombine(l, curves, b));
        },
        [&] {
            uint8_t* p = shown.bitmapData();
            const size_t n = shown.dataSize();
            for (size_t i = 0; i < n; ++i)
                p[i] = plain[p[i]];
        },
        {}, double(shown.dataSize()));
}
BENCHMARK(BM_SliderStepVsPlainTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

struct Photos {
    std::unique_ptr<QTemporaryDir> dir;
    QString jpeg;
    Photos()
    {
        std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
        uint32_t noise = 12345;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
                p[0] = uint8_t((x * 255 / kWidth + (noise >> 28)) & 0xFF);
                p[1] = uint8_t((y * 255 / kHeight + (noise >> 28)) & 0xFF);
                p[2] = uint8_t(((x + y) / 40) & 0xFF);
            }
        // In memory when the system has a memory file system: no disk is read.
        dir = QDir("/dev/shm").exists() ? std::make_unique<QTemporaryDir>("/dev/shm/retintor_bench_XXXXXX")
                                        : std::make_unique<QTemporaryDir>();
        jpeg = dir->path() + "/photo24.jpg";
        bench::writeJpeg(jpeg.toStdString(), rgb, kWidth, kHeight);
    }
};

Photos& photos()
{
    static Photos p;
    return p;
}

// The editor as the user meets it: its windows made, the hand-over's note answered.
struct Editor {
    QTemporaryDir app;
    std::unique_ptr<FOLMac_Edtr_Controller> controller;
    Editor()
    {
        FOLSetApplicationFolder(app.path().toStdString());
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
        controller = std::make_unique<FOLMac_Edtr_Controller>();
        controller->start(false);
    }
};

void BM_OpenUntilDrawnVsLibjpeg(benchmark::State& state)
{
    const QString path = photos().jpeg;
    Editor editor;
    std::vector<uint8_t> rows;
    bench::compare(
        state, "opening a 24 MP JPEG until its window is drawn vs libjpeg",
        [&] {
            // One thread, as the anchor decodes.
            FOLWorkScope one(1);
            if (!editor.controller->documents().empty())
                std::abort();  // the photo must be read again
            FOLMac_Edtr_Document* document = editor.controller->openPhotoFile(path);
            if (!document)
                std::abort();
            // The window as the screen gets it: both sides painted.
            benchmark::DoNotOptimize(document->windowController()->grab());
        },
        // The floor: the decode alone into a buffer made and touched before the rounds,
        // without the cost of fresh memory that every real open pays.
        [&] { bench::libraryJpegInto(path.toStdString(), 1, rows); },
        [&] {
            editor.controller->onCloseAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        },
        double(kWidth) * kHeight * 3);
}
BENCHMARK(BM_OpenUntilDrawnVsLibjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// Six photos stepped through, unchanged (0) or each corrected (1) before the next step.
void BM_SixPhotosMemory(benchmark::State& state)
{
    const bool corrected = state.range(0) == 1;
    QTemporaryDir app;
    FOLSetApplicationFolder(app.path().toStdString());
    // The hand-over's note on several photos is answered at once.
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        paths << photos().dir->path() + QString("/photo%1.jpg").arg(i);
        QFile::remove(paths.back());
        QFile::copy(photos().jpeg, paths.back());
    }
    double peak = 0, resident = 0;
    for (auto _ : state) {
        const long before = bench::statusKiB("VmRSS:");
        std::unique_ptr<FOLMac_Edtr_Controller> controller;
        peak = bench::peakExtraBytes([&] {
            QFile handOver(app.path() + "/EdtrTempfile");
            if (handOver.open(QIODevice::WriteOnly))
                handOver.write((paths.join("\n") + "\n").toUtf8());
            handOver.close();
            controller = std::make_unique<FOLMac_Edtr_Controller>();
            controller->start(false);
            // A user's steps come from the event loop, which frees a photo let go at one step
            // before the next: its window may still be in the middle of its own event then.
            // Each photo is drawn before the next step.
            for (int i = 0; i < 6; ++i) {
                if (i > 0)
                    controller->onNext();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                FOLMac_Edtr_Document* d = controller->currentDocument();
                if (!d)
                    std::abort();
                d->windowController()->grab();
                // A corrected photo stays open when stepped away from.
                if (corrected)
                    d->windowController()->onAutoLevels();
                QCoreApplication::processEvents();
            }
        });
        // What the six photos still hold while the editor runs on the last one.
        resident = double(bench::statusKiB("VmRSS:") - before) * 1024.0;
        controller.reset();
    }
    state.counters["peak_MiB"] = peak / 1048576.0;
    state.counters["resident_MiB"] = resident / 1048576.0;
    std::printf("six 24 MP photos handed over and stepped through%s: resident %.0f MiB, peak %.0f MiB above the "
                "start (goal: under 1024)\n",
                corrected ? ", each corrected" : "", resident / 1048576.0, peak / 1048576.0);
}
BENCHMARK(BM_SixPhotosMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The editor's windows on no screen, but one of a common desktop's size.
    QTemporaryDir config;
    QFile screens(config.filePath("screens.json"));
    if (screens.open(QIODevice::WriteOnly))
        screens.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]})");
    screens.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    source();
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("ours / floor");
    benchmark::Shutdown();
    return 0;
}
