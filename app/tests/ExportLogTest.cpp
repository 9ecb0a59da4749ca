/*
 * Checks the records an export leaves and the programs it runs: export log, page information
 * files, order log, renderer runs and the zipped crash report. The tests work in temporary
 * folders, and shell scripts stand in for the renderer, so that the test chooses the error output
 * and exit status. Log files are compared byte for byte because each kind separates its records
 * differently: a line feed after each in the export log, a carriage return after each in the page
 * files, a line feed before each in the order log.
 */
#include "support/AppTestSupport.h"

#include "FOLDocument.h"
#include "FOLExportLog.h"
#include "FOLOutpressRunner.h"
#include "FOLSystemReport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

namespace {

class ExportLogTest : public ::testing::Test {
protected:
    std::filesystem::path folder() const { return m_dir.path().toStdString(); }
    QByteArray read(const std::filesystem::path& file) const
    {
        QFile in(QString::fromStdString(file.string()));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<none>");
    }
    // A stand-in renderer: a script run through its argument list like the real one.
    QString script(const char* name, const QByteArray& body) const
    {
        return AppTestSupport::writeScript(m_dir.path() + QLatin1Char('/') + QLatin1String(name), body);
    }

    QTemporaryDir m_dir;
    // The export log follows this flag after it is constructed, so a test can switch recording on
    // and off under a living log.
    std::atomic<bool> m_exportOn{false};
};

TEST_F(ExportLogTest, ExportLogRecordsOnlyWhileAnExportRuns)
{
    FOLExportLog log(folder(), m_exportOn);
    // With the flag off the call must not even create the file, which the next line checks.
    EXPECT_FALSE(log.notifyExportLog(QStringLiteral("Photo     :- /a.jpg"), false));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(log.exportLogPath().string())));
    m_exportOn = true;
    EXPECT_TRUE(log.notifyExportLog(QStringLiteral("Seite 1 \u00e9"), true));
    // False here does not mean that nothing was written: the record goes in with MISSING in front,
    // because the second argument is false. The accented letter of the record before it must
    // arrive as the two UTF-8 bytes C3 A9.
    EXPECT_FALSE(log.notifyExportLog(QStringLiteral("Photo     :- /a.jpg"), false));
    EXPECT_EQ(read(log.exportLogPath()), QByteArray("Seite 1 \xc3\xa9\nMISSING Photo     :- /a.jpg\n"));
    // The project verification's lines go to the same log, export or not.
    m_exportOn = false;
    EXPECT_TRUE(log.write2LogFile(QStringLiteral("Verified")));
    EXPECT_TRUE(read(log.exportLogPath()).endsWith("/a.jpg\nVerified\n"));
    log.removeExportLog();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(log.exportLogPath().string())));
}

TEST_F(ExportLogTest, PageInformationRecordsEndWithACarriageReturn)
{
    const std::filesystem::path file = folder() / "Page 001.inf";
    // This text must be gone at the end: the "w" of the next call starts the file afresh, while
    // "a" adds to it.
    EXPECT_TRUE(FOLExportLog::write2PageFile(QStringLiteral("old"), file, "w"));
    EXPECT_TRUE(FOLExportLog::notifyPageLog(file, QStringLiteral("Page 001"), "w"));
    EXPECT_TRUE(FOLExportLog::notifyPageLog(file, QStringLiteral("1 : photo"), "a"));
    EXPECT_EQ(read(file), QByteArray("Page 001\r1 : photo\r"));
    // The folder of a page file is not made on demand; the write fails and says so.
    EXPECT_FALSE(FOLExportLog::write2PageFile(QStringLiteral("x"), folder() / "no folder" / "p.inf", "w"));
}

// The page check's records: the page name, then one per photo present when the watermark
// option is on.
TEST_F(ExportLogTest, PageCheckNumbersThePhotosPresent)
{
    std::vector<std::string> photos;
    FOLPageFiles files;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        photos.push_back((folder() / name).string());
        // Empty files are enough here, as the check passes without any picture data in them.
        QFile(QString::fromStdString(photos.back())).open(QIODevice::WriteOnly);
        files.photos.push_back({photos.back(), 0, {}, {}});
    }
    for (const bool waterMark : {true, false}) {
        FOLPageCheck check;
        check.exportDialogMode = 1;
        check.reportFolder = folder().string();
        check.waterMarkOn = waterMark;
        check.exportOn = true;
        // The check writes its records through this callback, which hands them to the real page
        // log together with the mode the check chose.
        check.pageLog = [](const std::string& file, const std::string& text, const char* mode) {
            FOLExportLog::notifyPageLog(file, QString::fromStdString(text), mode);
        };
        EXPECT_TRUE(FOLIsValidDoc(files, "Page 002", check));
        // Records carry the photo's name without folder and extension, counted from 1, so a.jpg
        // becomes "1 : a". The second round finds the first round's file and must replace it,
        // leaving the page name alone.
        EXPECT_EQ(read(folder() / "Page 002.inf"),
                  waterMark ? QByteArray("Page 002\r1 : a\r2 : b\r3 : c\r") : QByteArray("Page 002\r"));
    }
}

TEST_F(ExportLogTest, TheOrderRootIsMadeWhenMissingAndNeverReplacesAFile)
{
    namespace fs = std::filesystem;
    // prepare lays out the application folder before the call; found says whether a usable order
    // root is expected from it.
    struct Case {
        const char* what;
        std::function<void(const fs::path& app)> prepare;
        bool found;
    } cases[] = {
        {"missing", [](const fs::path&) {}, true},
        {"there, with an order", [](const fs::path& app) {
             fs::create_directories(app / "Order" / "Order_01012026_101010");
             std::ofstream(app / "Order" / "Order.log") << "\nearlier";
         }, true},
        {"a link to a folder", [](const fs::path& app) {
             fs::create_directories(app / "elsewhere");
             fs::create_directory_symlink(app / "elsewhere", app / "Order");
         }, true},
        {"a file of that name", [](const fs::path& app) { std::ofstream(app / "Order") << "a file"; }, false},
        {"a dangling link", [](const fs::path& app) { fs::create_symlink(app / "nowhere", app / "Order"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const fs::path app(dir.path().toStdString());
        c.prepare(app);
        // Entries in the order root before the call, to show later that none were added or lost.
        // The count follows a link to a folder; a missing root and a dangling link both give 0.
        const auto before = fs::exists(app / "Order") && fs::is_directory(app / "Order")
                                ? std::distance(fs::directory_iterator(app / "Order"), fs::directory_iterator())
                                : 0;
        const fs::path root = getDefaultOrderPath(app);
        if (!c.found) {
            // The refusal is passed along: an empty root gives an empty log path, and a logger on
            // that path has no file.
            EXPECT_TRUE(root.empty()) << root;
            EXPECT_TRUE(FOLOrderLogPath(app).empty());
            EXPECT_FALSE(FOLLogger(FOLOrderLogPath(app)).hasFile());
            continue;
        }
        EXPECT_EQ(root, app / "Order");
        EXPECT_TRUE(fs::is_directory(root));
        // Finding the root must leave its content alone: the case with an earlier order has two
        // entries, the order folder and Order.log, before and after.
        EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), before);
        EXPECT_EQ(FOLOrderLogPath(app), app / "Order" / "Order.log");
        FOLLogger log(FOLOrderLogPath(app));
        log.setLogMessage(QStringLiteral("Inside FOLMacDlgExportController init Method"));
        // Only the end is compared, because one case already has "\nearlier" in the log and the
        // new record must follow it.
        EXPECT_TRUE(read(root / "Order.log").endsWith("\nInside FOLMacDlgExportController init Method"));
    }
    // Without an application folder there is no order root, and none is made.
    EXPECT_TRUE(getDefaultOrderPath({}).empty());
    QTemporaryDir dir;
    const fs::path absent = fs::path(dir.path().toStdString()) / "absent";
    EXPECT_TRUE(getDefaultOrderPath(absent).empty());
    // The application folder itself must not be created as a by-product of looking for the order
    // root.
    EXPECT_FALSE(fs::exists(absent));
}

TEST_F(ExportLogTest, OrderLogRecordsStartWithALineFeedAndInterleave)
{
    const std::filesystem::path file = folder() / "Order" / "Order.log";
    std::filesystem::create_directories(file.parent_path());
    FOLLogger first(file);
    ASSERT_TRUE(first.hasFile());
    first.setLogMessage(QStringLiteral("A"));
    // Opened while the first logger is still in use, and it must not cut off "A". Later "E" from
    // the first logger has to land behind the second's "D", so neither may write at a position it
    // remembers from its own last record.
    FOLLogger second(file);
    // The two texts form one record with nothing between them, "BC".
    first.setLogMessage(QStringLiteral("B"), QStringLiteral("C"));
    second.setLogMessage(QStringLiteral("D"));
    first.setLogMessage(QStringLiteral("E"));
    EXPECT_EQ(read(file), QByteArray("\nA\nBC\nD\nE"));

    FOLLogger nowhere(folder() / "missing folder" / "Order.log");
    EXPECT_FALSE(nowhere.hasFile());
    // Without a file the message is dropped quietly, and the missing folder is still not made.
    nowhere.setLogMessage(QStringLiteral("dropped"));
    EXPECT_FALSE(std::filesystem::exists(folder() / "missing folder"));
}

TEST_F(ExportLogTest, RecordsFromManyThreadsStayWhole)
{
    m_exportOn = true;
    FOLExportLog log(folder(), m_exportOn);
    std::vector<std::thread> threads;
    // The threads share one log object; t is copied into each of them because the loop goes on
    // changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.notifyExportLog(QStringLiteral("thread %1 record %2 ").arg(t).arg(i) + QString(40, QLatin1Char('x')),
                                    true);
        });
    for (std::thread& thread : threads)
        thread.join();
    const QList<QByteArray> lines = read(log.exportLogPath()).split('\n');
    // 4 threads with 200 records each make 800 lines. The line feed after the last one adds an
    // empty piece to the split, hence 801, and the loop below leaves that piece out.
    ASSERT_EQ(lines.size(), 801);
    // Start and tail are both checked: a record broken up by another thread's would lose one or
    // the other.
    for (int i = 0; i < 800; ++i)
        EXPECT_TRUE(lines[i].startsWith("thread ") && lines[i].endsWith(QByteArray(40, 'x'))) << lines[i].constData();
}

// --- the renderer's runs ---------------------------------------------------------------------------

TEST_F(ExportLogTest, RunnerPassesTheArgumentsAndKeepsTheLastErrorLine)
{
    const QString args = m_dir.path() + "/args";
    // Writes each argument it receives on a line of its own. The paths below contain spaces and a
    // semicolon, which a shell command line would split; three whole lines show that they came
    // through as separate arguments. The text on the error output must not count as a failure when
    // the exit status is 0.
    const QString good = script("good", "printf '%s\\n' \"$@\" > \"" + args.toUtf8() + "\"\necho 'progress' >&2\n");
    const FOLOutpressResult ok = FOLOutpressRunner(good.toStdString())
                                     .run(QStringLiteral("/a b/page 1.xpg"), QStringLiteral("/out; rm x.qvz"),
                                          QString::fromLatin1(FOLOutpressRunner::kExport));
    EXPECT_TRUE(ok.succeeded());
    EXPECT_TRUE(ok.failureText().isEmpty());
    EXPECT_EQ(read(args.toStdString()), QByteArray("/a b/page 1.xpg\n/out; rm x.qvz\nExport\n"));

    // The first script shows which line is quoted: the last one with text in it, so neither
    // "reading" nor the blank line at the end. The second kills itself and so leaves no exit
    // status to report.
    const struct {
        QByteArray body;
        bool started;
        const char* text;
    } cases[] = {
        {"echo 'reading' >&2\necho 'Outpress: page.xpg: no Document' >&2\necho >&2\nexit 1\n", true,
         "Outpress ended with status 1: Outpress: page.xpg: no Document"},
        {"kill -9 $$\n", true, "Outpress was ended before it finished"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString program = script(("bad" + std::to_string(n++)).c_str(), c.body);
        const FOLOutpressResult run = FOLOutpressRunner(program.toStdString()).run("p", "o", "Slideshow");
        EXPECT_FALSE(run.succeeded());
        EXPECT_EQ(run.started, c.started);
        EXPECT_EQ(run.failureText(), QString::fromLatin1(c.text));
    }
    // No program of that name is in the folder. This must be told apart from a run that started
    // and failed, and the message has to name the path.
    const FOLOutpressResult missing = FOLOutpressRunner(folder() / "Outpress").run("p", "o", "Export");
    EXPECT_FALSE(missing.started);
    EXPECT_TRUE(missing.failureText().startsWith("Outpress could not be started: ")) << missing.failureText().toStdString();
    EXPECT_TRUE(missing.failureText().contains(QString::fromStdString((folder() / "Outpress").string())));
}

TEST_F(ExportLogTest, EndAllEndsTheRunningRenderersByTheirPid)
{
    // Never ends by itself, so the join below returns only if the run was ended from outside.
    const QString waiting = script("waiting", "while true; do sleep 0.05; done\n");
    std::atomic<bool> stop{false};
    FOLOutpressResult result;
    std::thread worker([&] { result = FOLOutpressRunner(waiting.toStdString()).run("p", "o", "Export", &stop); });
    // endAll reaches only renderers already running, so the test waits until this one is counted.
    while (FOLOutpressRunner::runningCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The flag goes up before endAll: it holds back runs that have not started, while endAll ends
    // those that have.
    stop = true;
    FOLOutpressRunner::endAll();
    worker.join();
    // Read only after the join, since the worker thread writes the result. A renderer ended this
    // way counts as started but not as succeeded.
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(FOLOutpressRunner::runningCount(), 0);
    // A run asked for after the stop does not start at all.
    const FOLOutpressResult late = FOLOutpressRunner(waiting.toStdString()).run("p", "o", "Export", &stop);
    EXPECT_FALSE(late.started);
}

// --- the system and crash report --------------------------------------------------------------------

TEST_F(ExportLogTest, SystemReportTextEndsTheLabNameAtItsZero)
{
    FOLSystemReportInfo info;
    info.applicationName = QStringLiteral("Folianto");
    info.applicationVersion = QStringLiteral("1.2");
    // Put together from pieces because a plain literal would be cut at its zero on conversion to a
    // string. What follows the zero must not appear in the report.
    info.labName = std::u16string(u"Demo Lab") + u'\0' + u"left over";
    info.language = QStringLiteral("en");
    EXPECT_EQ(FOLSystemReportText(QStringLiteral("PROFILE"), info),
              QStringLiteral("PROFILE\n\nApplication Name\t:\tFolianto\n\nApplication Version\t:\t1.2"
                             "\n\nLabName\t\t\t:\tDemo Lab\n\nLanguage Used\t\t:\ten"));
    const QString profile = FOLSystemProfile();
    EXPECT_TRUE(profile.contains(QStringLiteral("Kernel Name\t:\tLinux"))) << profile.toStdString();
    EXPECT_TRUE(profile.contains(QStringLiteral("Number Of Processors"))) << profile.toStdString();
}

TEST_F(ExportLogTest, CrashReportZipsTheReportAndTheOrderLog)
{
    std::filesystem::create_directories(folder() / "Order");
    FOLAppendToLog(folder() / "Order" / "Order.log", "\nOrder step");
    FOLSystemReportInfo info;
    info.applicationName = QStringLiteral("Folianto");
    info.labName = u"Demo Lab";
    QString error;
    const std::filesystem::path archive = FOLGenerateCrashReport(folder(), info, error);
    ASSERT_FALSE(archive.empty()) << error.toStdString();
    // The archive's name without its extension is also the name of the folder inside it, as the
    // entries below show.
    const QString name = QString::fromStdString(archive.stem().string());
    EXPECT_TRUE(name.startsWith("CrashReport_"));
    // The pattern serves only for its length: 12 characters of prefix, 8 for the date, an
    // underscore and 6 for the time make 27.
    EXPECT_EQ(name.size(), QString("CrashReport_ddMMyyyy_HHmmss").size());
    QProcess unzip;
    // With -Z1 unzip lists the bare entry names, one to a line.
    unzip.start("unzip", {"-Z1", QString::fromStdString(archive.string())});
    ASSERT_TRUE(unzip.waitForFinished());
    QStringList entries = QString::fromUtf8(unzip.readAll()).split('\n', Qt::SkipEmptyParts);
    // Sorted so that the test does not depend on the order in which entries were packed.
    entries.sort();
    EXPECT_EQ(entries, QStringList({name + "/", name + "/Order.log", name + "/SystemReport.sys"}));
    // Only the archive stays.
    EXPECT_EQ(QDir(QString::fromStdString((folder() / "Crash Report").string())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({name + ".zip"}));
}

TEST_F(ExportLogTest, CrashReportFailuresAreReportedAndLeaveNothing)
{
    FOLSystemReportInfo info;
    QString error;
    // Takes the place of the zip program through the last argument. The error has to carry both
    // its exit status and what it printed.
    const QString failing = script("zip", "echo 'zip error: disk full' >&2\nexit 12\n");
    EXPECT_TRUE(FOLGenerateCrashReport(folder(), info, error, failing).empty());
    EXPECT_TRUE(error.contains("status 12") && error.contains("disk full")) << error.toStdString();
    EXPECT_TRUE(QDir(QString::fromStdString((folder() / "Crash Report").string())).isEmpty());

    // Cleared so that the text of the previous failure cannot satisfy the next check.
    error.clear();
    EXPECT_TRUE(FOLGenerateCrashReport(folder(), info, error, m_dir.path() + "/no zip").empty());
    EXPECT_TRUE(error.startsWith("zip could not be started")) << error.toStdString();

    // A file where the report folder should be.
    QTemporaryDir other;
    // A plain file takes the name, so the folder cannot be created. This needs a directory of its
    // own, as the earlier calls may have left a report folder in the fixture's.
    QFile(other.path() + "/Crash Report").open(QIODevice::WriteOnly);
    error.clear();
    EXPECT_TRUE(FOLGenerateCrashReport(other.path().toStdString(), info, error).empty());
    EXPECT_TRUE(error.contains("could not be made")) << error.toStdString();
}

} // namespace
