// The thumbnail list on a folder of 10,000 JPEGs (200 photos of 1600 × 1200 linked under
// 10,000 names), offscreen at 800 × 600, against the plain work it cannot avoid:
//   listed            against a directory walk with a stat of every file;
//   first screenful   against that walk plus a scaled libjpeg decode of the files shown,
//                     on as many threads as the list's pool;
//   all cold          against the scaled decode of every file on those threads;
//   warm reopen       against reading the cache's data file once.
// It also reports the peak memory of a cold fill, the longest gap of a 1 ms timer on the
// main thread while one runs (beside that timer's longest gap with the list idle right
// after, which is what the machine's load alone gives, and both less the time the thread
// waited for a processor), and vipsthumbnail run as one process per core.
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
#include <fcntl.h>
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

// The longest gaps a 1 ms timer on the main thread saw: as measured, and less the time the
// thread waited for a processor within each gap (the kernel's run-queue time of the thread),
// which is what the machine's load alone causes. What is left is the thread's own work and
// the time it was blocked, the part the list answers for on a loaded machine. On a virtual
// machine whose host is loaded, time the virtual processor itself did not run is neither:
// it shows as time running or asleep, with the list idle as much as filling, which is why
// each fill is followed by an idle window of the same length.
struct Gaps {
    double longest = 0;         // ms
    double longestRunQueue = 0; // ms of the longest gap spent waiting for a processor
    double longestHeld = 0;     // ms: the longest gap less its run-queue wait
    double heldRunning = 0;     // ms of that one spent on a processor (the rest blocked or asleep)
    void add(const Gaps& other)
    {
        if (other.longest > longest) {
            longest = other.longest;
            longestRunQueue = other.longestRunQueue;
        }
        if (other.longestHeld > longestHeld) {
            longestHeld = other.longestHeld;
            heldRunning = other.heldRunning;
        }
    }
};
Gaps g_fillGaps, g_idleGaps;

// The timer keeps the main thread busy (the event loop wakes a thousand times a second), so
// timed runs go without it.
class GapProbe {
public:
    GapProbe() : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_lastTimes = times();
        m_tick.start();
    }
    ~GapProbe()
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    GapProbe(const GapProbe&) = delete;
    GapProbe& operator=(const GapProbe&) = delete;
    const Gaps& gaps() const { return m_gaps; }

private:
    // Nanoseconds this thread has run and waited on a run queue (zeros where the kernel keeps
    // no count).
    struct Times {
        long long run = 0, wait = 0;
    };
    Times times() const
    {
        char text[96] = {};
        unsigned long long run = 0, wait = 0;
        if (m_schedstat < 0 || ::pread(m_schedstat, text, sizeof text - 1, 0) <= 0 ||
            std::sscanf(text, "%llu %llu", &run, &wait) != 2)
            return {};
        return {(long long)run, (long long)wait};
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const Times t = times();
        const double gap = double(now - m_last) / 1e6;
        const double queued = std::min(gap, double(t.wait - m_lastTimes.wait) / 1e6);
        if (gap > m_gaps.longest) {
            m_gaps.longest = gap;
            m_gaps.longestRunQueue = queued;
        }
        if (gap - queued > m_gaps.longestHeld) {
            m_gaps.longestHeld = gap - queued;
            m_gaps.heldRunning = std::min(gap - queued, double(t.run - m_lastTimes.run) / 1e6);
        }
        m_last = now;
        m_lastTimes = t;
    }

    int m_schedstat;
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    Times m_lastTimes;
    Gaps m_gaps;
};

// A cold fill of all 10,000; with the gap probe when asked for the gaps.
double coldFill(Screen& screen, Gaps* gaps)
{
    Photos& set = photos();
    set.dropCache();
    bool finished = false;
    auto c = QObject::connect(screen.list, &FOLThumbListCtrl::scanFinished, [&] { finished = true; });
    std::unique_ptr<GapProbe> probe = gaps ? std::make_unique<GapProbe>() : nullptr;
    const double s = bench::seconds([&] {
        screen.list->setFolder(QString::fromStdString(set.folder.string()), false, 0);
        spinUntil([&] { return finished; });
    });
    QObject::disconnect(c);
    if (gaps)
        *gaps = probe->gaps();
    return s;
}

// The gaps of the probe with nothing else to do, as the machine's load allows.
Gaps idleGaps(int ms)
{
    GapProbe probe;
    QElapsedTimer t;
    t.start();
    spinUntil([&] { return t.elapsed() >= ms; });
    return probe.gaps();
}

void BM_AllCold(benchmark::State& state)
{
    Photos& set = photos();
    Screen screen;
    g_coldPeakMiB = bench::peakExtraBytes([&] { coldFill(screen, nullptr); }) / 1048576.0;
    compareTimed(
        state, "all 10,000 cold / scaled decode of all", [&] { return coldFill(screen, nullptr); },
        [&] { return bench::seconds([&] { decodeFiles(set.files, set.files.size()); }); });
    state.counters["peak_MiB"] = g_coldPeakMiB;
}

// The gaps of the main-thread timer during cold fills, each followed by a window of the
// same length with the list idle: the load of a shared machine changes by the minute, so a
// gap is judged against what that load alone gives at that moment.
void BM_MainThreadGap(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state) {
        settle();
        Gaps fill;
        const double window = coldFill(screen, &fill);
        const Gaps idle = idleGaps(int(window * 1000));
        g_fillGaps.add(fill);
        g_idleGaps.add(idle);
        std::printf("cold fill %.1f s: longest gap %.1f ms (%.1f waiting for a processor), longest less that wait "
                    "%.1f ms (%.1f running); idle list just after, as long: %.1f ms (%.1f), %.1f ms (%.1f)\n",
                    window, fill.longest, fill.longestRunQueue, fill.longestHeld, fill.heldRunning, idle.longest,
                    idle.longestRunQueue, idle.longestHeld, idle.heldRunning);
        std::fflush(stdout);
    }
    state.counters["longest_gap_ms"] = g_fillGaps.longest;
    state.counters["longest_held_ms"] = g_fillGaps.longestHeld;
    state.counters["idle_gap_ms"] = g_idleGaps.longest;
    state.counters["idle_held_ms"] = g_idleGaps.longestHeld;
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
BENCHMARK(BM_MainThreadGap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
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
    std::printf("cold fill: peak %.1f MiB above the start\n", g_coldPeakMiB);
    std::printf("main-thread timer (1 ms), goal: longest gap < 16 ms; during cold fills: longest gap %.1f ms (%.1f of "
                "it waiting for a processor), longest gap less that wait %.1f ms (%.1f of it running); with the "
                "list idle just after, as long: %.1f ms (%.1f), %.1f ms (%.1f)\n",
                g_fillGaps.longest, g_fillGaps.longestRunQueue, g_fillGaps.longestHeld, g_fillGaps.heldRunning,
                g_idleGaps.longest, g_idleGaps.longestRunQueue, g_idleGaps.longestHeld, g_idleGaps.heldRunning);
    bench::printRatios("thumbnail list");
    return 0;
}
