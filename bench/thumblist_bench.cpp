// The thumbnail list on a folder of 10,000 JPEGs (200 photos of 1600 × 1200 linked under
// 10,000 names), offscreen at 800 × 600, against the plain work it cannot avoid:
//   listed            against a directory walk with a stat of every file;
//   first screenful   against that walk plus a scaled libjpeg decode of the files shown,
//                     on as many threads as the list's pool;
//   all cold          against the scaled decode of every file on those threads;
//   warm reopen       against reading the cache's data file once.
// It also reports the peak memory of a cold fill, the longest gap of a 1 ms timer on the
// main thread while one runs (beside that timer's longest gap with the list idle, which is
// what the machine's load alone gives), and vipsthumbnail run as one process per core.
#include "BenchJpeg.h"
#include "BenchSupport.h"
#include "FOLThreadPool.h"
#include "FOLThumbListCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 200, kNames = 10000;
constexpr int kWidth = 1600, kHeight = 1200;
constexpr unsigned kScale = 8; // what the cache's JPEG reader picks for 100-point thumbnails

struct Photos {
    fs::path root, folder;
    std::vector<std::string> files; // the 10,000 names, in the list's order
    Photos()
    {
        char pattern[] = "/tmp/thumblist-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        root = pattern;
        folder = root / "list";
        fs::create_directories(root / "src");
        fs::create_directories(folder);
        for (int i = 0; i < kPhotos; ++i)
            bench::writePhotoJpeg(source(i).string(), kWidth, kHeight, i);
        for (int i = 0; i < kNames; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "photo%05d.jpg", i);
            const fs::path link = folder / name;
            fs::create_hard_link(source(i % kPhotos), link);
            files.push_back(link.string());
        }
    }
    fs::path source(int i) const
    {
        char name[32];
        std::snprintf(name, sizeof(name), "p%03d.jpg", i);
        return root / "src" / name;
    }
    ~Photos()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void dropCache() const
    {
        fs::remove(folder / "_thumbs.idx");
        fs::remove(folder / "_thumbs.ctl");
    }
};

Photos& photos()
{
    static Photos set;
    return set;
}

size_t walkWithStat(const std::string& folder)
{
    size_t n = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    while (dirent* e = readdir(dir)) {
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            ++n;
    }
    closedir(dir);
    return n;
}

void decodeFiles(const std::vector<std::string>& files, size_t count)
{
    FOLThreadPool::shared().parallelFor(count, [&](size_t i) { bench::libraryJpegScaled(files[i], kScale); });
}

// One list on screen (offscreen), as an owner builds it.
struct Screen {
    QWidget parent;
    FOLThumbListCtrl* list = new FOLThumbListCtrl;
    Screen()
    {
        parent.resize(800, 600);
        _tThumbinfo info;
        info.nThumbWidth = info.nThumbHeight = 100;
        info.dwStyle = 0x2018;
        list->createThumbsCtrl(&parent, &info, "_thumbs", 0);
        parent.show();
        QApplication::processEvents();
    }
    int shownCells() const
    {
        const int step = 112;
        return list->numberOfColumns() * ((600 + step - 1) / step);
    }
};

// Runs the event loop until done() holds, sleeping between events as an application's
// loop does (processEvents with a time limit never waits, and a busy main thread would
// take the processor from the workers it measures).
void spinUntil(const std::function<bool()>& done)
{
    QTimer wake; // a check now and then, whatever the events
    wake.start(5);
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Lets the workers of a cleared list finish what they held before the next timing.
void settle()
{
    QElapsedTimer t;
    t.start();
    spinUntil([&] { return t.elapsed() >= 150; });
}

double g_longestGapMs = 0;
double g_idleGapMs = 0;
double g_coldPeakMiB = -1;

// Like bench::compare, for work that times itself. Each run starts after an untimed pause,
// so that neither inherits what the other left running or the scheduler's memory of it.
void compareTimed(benchmark::State& state, const std::string& name, const std::function<double()>& ourRun,
                  const std::function<double()>& anchorRun)
{
    auto ours = [&] {
        settle();
        return ourRun();
    };
    auto anchor = [&] {
        settle();
        return anchorRun();
    };
    bench::Result r;
    r.name = name;
    ours();
    anchor();
    std::vector<double> mine, theirs;
    int round = 0;
    for (auto _ : state) {
        if (round++ % 2) {
            mine.push_back(ours());
            theirs.push_back(anchor());
        } else {
            theirs.push_back(anchor());
            mine.push_back(ours());
        }
    }
    if (round % 2) {
        mine.push_back(ours());
        theirs.push_back(anchor());
    }
    r.oursSeconds = bench::median(mine);
    r.anchorSeconds = bench::median(theirs);
    state.counters["ours_ms"] = r.oursSeconds * 1e3;
    state.counters["anchor_ms"] = r.anchorSeconds * 1e3;
    state.counters["ratio"] = r.ratio();
    bench::results().push_back(r);
}

void BM_Listed(benchmark::State& state)
{
    Photos& set = photos();
    Screen screen;
    // Thumbnailing is held off so that only the listing runs.
    std::atomic<bool> hold{true};
    FOLThumbListCtrl::setWorkHook([&](int stage, const std::string&) {
        while (stage == 1 && hold.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    compareTimed(
        state, "listed 10,000 / walk with stat",
        [&] {
            set.dropCache();
            hold = true;
            int count = -1;
            auto c = QObject::connect(screen.list, &FOLThumbListCtrl::listingDone, [&](int n) { count = n; });
            const double s = bench::seconds([&] {
                screen.list->setFolder(QString::fromStdString(set.folder.string()), false, 0);
                spinUntil([&] { return count >= 0; });
            });
            QObject::disconnect(c);
            screen.list->clear();
            hold = false;
            settle();
            return s;
        },
        [&] { return bench::seconds([&] { benchmark::DoNotOptimize(walkWithStat(set.folder.string())); }); });
    FOLThumbListCtrl::setWorkHook(nullptr);
}

void BM_FirstScreenful(benchmark::State& state)
{
    Photos& set = photos();
    Screen screen;
    const int shown = screen.shownCells();
    compareTimed(
        state, "first screenful / walk + scaled decode of it",
        [&] {
            set.dropCache();
            const double s = bench::seconds([&] {
                screen.list->setFolder(QString::fromStdString(set.folder.string()), false, 0);
                spinUntil([&] {
                    if (screen.list->getTotalCount() < shown)
                        return false;
                    for (int i = 0; i < shown; ++i)
                        if (!screen.list->hasThumbnail(i))
                            return false;
                    return true;
                });
            });
            screen.list->clear();
            settle();
            return s;
        },
        [&] {
            return bench::seconds([&] {
                benchmark::DoNotOptimize(walkWithStat(set.folder.string()));
                decodeFiles(set.files, size_t(shown));
            });
        });
    state.counters["cells"] = shown;
}

// A 1 ms timer on the main thread that keeps its longest gap. It keeps the main thread
// busy (the event loop wakes a thousand times a second), so timed runs go without it.
struct GapProbe {
    QElapsedTimer clock;
    double longest = 0;
    qint64 last = 0;
    QTimer tick;
    GapProbe()
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, double(now - last) / 1e6);
            last = now;
        });
        clock.start();
        tick.start();
    }
};

// A cold fill of all 10,000; with the gap probe when asked for the longest gap.
double coldFill(Screen& screen, double* longestGapMs)
{
    Photos& set = photos();
    set.dropCache();
    bool finished = false;
    auto c = QObject::connect(screen.list, &FOLThumbListCtrl::scanFinished, [&] { finished = true; });
    std::unique_ptr<GapProbe> probe = longestGapMs ? std::make_unique<GapProbe>() : nullptr;
    const double s = bench::seconds([&] {
        screen.list->setFolder(QString::fromStdString(set.folder.string()), false, 0);
        spinUntil([&] { return finished; });
    });
    QObject::disconnect(c);
    if (longestGapMs)
        *longestGapMs = probe->longest;
    return s;
}

// The longest gap of the probe with nothing else to do, as the machine's load allows.
double idleGap(int ms)
{
    GapProbe probe;
    QElapsedTimer t;
    t.start();
    spinUntil([&] { return t.elapsed() >= ms; });
    return probe.longest;
}

void BM_AllCold(benchmark::State& state)
{
    Photos& set = photos();
    Screen screen;
    g_coldPeakMiB = bench::peakExtraBytes([&] { coldFill(screen, nullptr); }) / 1048576.0;
    coldFill(screen, &g_longestGapMs);
    g_idleGapMs = idleGap(5000);
    compareTimed(
        state, "all 10,000 cold / scaled decode of all", [&] { return coldFill(screen, nullptr); },
        [&] { return bench::seconds([&] { decodeFiles(set.files, set.files.size()); }); });
    state.counters["peak_MiB"] = g_coldPeakMiB;
    state.counters["longest_gap_ms"] = g_longestGapMs;
    state.counters["idle_gap_ms"] = g_idleGapMs;
}

void BM_WarmReopen(benchmark::State& state)
{
    Photos& set = photos();
    const std::string data = (set.folder / "_thumbs.ctl").string();
    {
        Screen screen;
        coldFill(screen, nullptr);
    }
    // The cache writes its index when the last worker lets it go.
    spinUntil([&] { return fs::exists(set.folder / "_thumbs.idx"); });
    std::vector<char> buffer(1 << 20);
    compareTimed(
        state, "warm reopen / reading the cache file",
        [&] {
            auto screen = std::make_unique<Screen>();
            bool finished = false;
            QObject::connect(screen->list, &FOLThumbListCtrl::scanFinished, [&] { finished = true; });
            const double s = bench::seconds([&] {
                screen->list->setFolder(QString::fromStdString(set.folder.string()), false, 0);
                spinUntil([&] { return finished; });
            });
            screen.reset();
            settle();
            return s;
        },
        [&] {
            return bench::seconds([&] {
                FILE* f = std::fopen(data.c_str(), "rb");
                while (f && std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
                }
                if (f)
                    std::fclose(f);
            });
        });
    state.counters["cache_MiB"] = double(fs::file_size(data)) / 1048576.0;
}

// vipsthumbnail, one process per core over a share of the files each.
void BM_Vipsthumbnail(benchmark::State& state)
{
    Photos& set = photos();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const fs::path out = set.root / "vips";
    fs::create_directories(out);
    Screen screen;
    compareTimed(
        state, "all 10,000 cold / vipsthumbnail, a process a core",
        [&] { return coldFill(screen, nullptr); },
        [&] {
            return bench::seconds([&] {
                std::vector<std::unique_ptr<QProcess>> runs;
                for (unsigned p = 0; p < cores; ++p) {
                    QStringList args{"--size", "100x100", "-o", QString::fromStdString((out / "%s.jpg").string())};
                    for (size_t i = p; i < set.files.size(); i += cores)
                        args << QString::fromStdString(set.files[i]);
                    runs.push_back(std::make_unique<QProcess>());
                    runs.back()->start("vipsthumbnail", args);
                }
                for (auto& run : runs)
                    if (!run->waitForFinished(600000) || run->exitCode() != 0)
                        state.SkipWithError("vipsthumbnail failed (is libvips-tools installed?)");
            });
        });
}

BENCHMARK(BM_Listed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_FirstScreenful)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_AllCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_WarmReopen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\ngoals: listed <= 2, first screenful <= 1.5, all cold <= 1.3 and < 1 against vipsthumbnail, "
                "warm reopen <= 2\n");
    std::printf("cold fill: peak %.1f MiB above the start, longest gap of the 1 ms main-thread timer %.1f ms "
                "(goal < 16; the same timer on an idle list, 5 s: %.1f ms)\n",
                g_coldPeakMiB, g_longestGapMs, g_idleGapMs);
    bench::printRatios("thumbnail list");
    return 0;
}
