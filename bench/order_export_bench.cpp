// The order export of the demo album through the album designer's worker (the basket read,
// one Outpress run per page on the order worker, the dialog told on the main thread)
// against the same Outpress runs in a plain loop of child processes.
#include "BenchSupport.h"

#include "FOLController.h"
#include "FOLExportRequester.h"
#include "FOLMac_Edtr_Alert.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

namespace {

// Each side writes one .qvz per .xpg page into its own temporary folder and empties that folder at
// the start of its round, so leftovers cannot pass for new output. The dialog object hands the
// album and target to the controller and counts completions, which are checked with the alerts and
// exit codes after the rounds.
const QString kApp = QStringLiteral(FOL_APP_DIR);

class BasketDialog : public FOLOrderExportRequester {
public:
    QStringList arrAddName() const override { return {QStringLiteral("Demo")}; }
    QStringList arrAddPath() const override { return {kApp + QStringLiteral("/Demo Album/Demo.xlb")}; }
    QStringList arrAddOrderPath() const override { return {folder}; }
    int deliveryMode() const override { return 1; }
    void orderProcess() override { ++completed; }
    // Read when the paths are asked for, so it must be set before BeginExport.
    QString folder;
    int completed = 0;
};

void emptyFolder(const QString& folder)
{
    QDir dir(folder);
    // Subfolders are left alone, so the profile folder inside ours outlasts the rounds.
    for (const QString& file : dir.entryList(QDir::Files))
        dir.remove(file);
}

void BM_OrderExport(benchmark::State& state)
{
    QTemporaryDir ours, plain;
    FOLController::Options options;
    options.applicationFolder = kApp.toStdString();
    options.profileFolder = (ours.path() + QStringLiteral("/profile")).toStdString();
    options.checkScreen = false;
    options.singleInstance = false;
    FOLController controller(options);
    // A failed page would be shown and counted as an error below.
    int alerts = 0;
    // The comma expression counts the alert, then answers 0. It captures a local by reference, so
    // the answerer is replaced before this function returns.
    FOLMac_Edtr_Alert::setAnswerer([&](const QString&, const QStringList&) { return ++alerts, 0; });
    BasketDialog dialog;
    dialog.folder = ours.path();
    const QStringList pages = QDir(kApp + QStringLiteral("/Demo Album/Demo")).entryList({QStringLiteral("*.xpg")});
    bool plainFailed = false;
    bench::compare(
        state, "order export of the demo album (" + std::to_string(pages.size()) + " pages)",
        [&] {
            emptyFolder(ours.path());
            controller.BeginExport(&dialog);
            // Keeps the page runs inside the timed round and ahead of the next emptying.
            controller.waitForExportWorkers(600000);
        },
        [&] {
            emptyFolder(plain.path());
            for (const QString& page : pages) {
                QProcess outpress;
                // replace() edits in place, hence the copy of the const name: a.xpg gives a.qvz.
                outpress.start(kApp + QStringLiteral("/Outpress"),
                               {kApp + QStringLiteral("/Demo Album/Demo/") + page,
                                plain.path() + QLatin1Char('/') + QString(page).replace(".xpg", ".qvz"),
                                QStringLiteral("Export")});
                // -1 waits without limit; a process that failed to start also gives false, and |=
                // keeps an earlier failure.
                plainFailed |= !outpress.waitForFinished(-1) || outpress.exitCode() != 0;
            }
        });
    // The files counted are those of our last round only.
    if (alerts || plainFailed || dialog.completed == 0 ||
        QDir(ours.path()).entryList({QStringLiteral("*.qvz")}).size() != pages.size())
        state.SkipWithError("the pages were not all written");
    state.counters["pages"] = pages.size();
    FOLMac_Edtr_Alert::setAnswerer({});
}

BENCHMARK(BM_OrderExport)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("order export through the worker / plain Outpress loop");
    benchmark::Shutdown();
    return 0;
}
