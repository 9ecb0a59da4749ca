// The start-up scan of the content folders into library categories against a plain
// recursive walk of the same tree: a "Backgrounds" folder of 2,000 folders in three levels
// (10 x 14 x 14), each deepest folder holding one picture file.
#include "BenchSupport.h"

#include "CAppInfo.h"
#include "FOLContentCategories.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Tree {
    fs::path root;
    int folders = 0;
    Tree()
    {
        // The benchmark's own folder under TMPDIR (or /tmp), unique to this run.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/categoryscan-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        root = pattern;
        const fs::path content = root / "Backgrounds";
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 14; ++b)
                for (int c = 0; c < 14; ++c) {
                    const fs::path leaf = content / ("Set" + std::to_string(a)) / ("Theme" + std::to_string(a) + "_" + std::to_string(b))
                        / ("Paper" + std::to_string(a) + "_" + std::to_string(b) + "_" + std::to_string(c));
                    fs::create_directories(leaf);
                    std::ofstream(leaf / "paper.jpg") << "x";
                }
        folders = 10 + 10 * 14 + 10 * 14 * 14;
    }
    ~Tree()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

const Tree& tree()
{
    static Tree t;
    return t;
}

void BM_CategoryScan(benchmark::State& state)
{
    const Tree& t = tree();
    const QString root = QString::fromStdString(t.root.string());
    int categories = 0;
    size_t walked = 0;
    bench::compare(
        state, "scan of " + std::to_string(t.folders) + " content folders",
        [&] {
            CAppInfo settings;
            FOLContentCategories::updateAllCategoriesForPath(settings, root);
            categories = settings.getCategoryGrp(CAppInfo::kBackgrounds)->count();
        },
        [&] {
            walked = 0;
            for (const auto& entry : fs::recursive_directory_iterator(t.root))
                if (entry.is_directory())
                    ++walked;
        });
    if (categories != t.folders)
        state.SkipWithError("the scan did not find every folder");
    state.counters["categories"] = categories;
    state.counters["walked"] = static_cast<double>(walked);
}

BENCHMARK(BM_CategoryScan)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("content folders into categories / plain recursive walk");
    benchmark::Shutdown();
    return 0;
}
