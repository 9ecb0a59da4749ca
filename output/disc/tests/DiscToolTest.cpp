// Disc images and burns through the real xorriso (a plain file stands in for the disc), and
// the drive-only states through a stand-in xorriso that prints recorded answers.
#include "FOLDiscJob.h"
#include "FOLDiscTool.h"
#include "support/TestEventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <csignal>

namespace {

class DiscToolTest : public ::testing::Test {
protected:
    // A fatal failure here, also one inside writeStandIn, keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeStandIn();
    }

    // Nothing is created here: the name is only placed under the temporary folder, so it also
    // serves for paths that must not exist.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Opening for writing truncates, so a second call with the same name replaces the content. The
    // tests rely on this to change the drive's answer between two questions. It returns void
    // because ASSERT_TRUE needs that.
    void write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // An order folder with two album order folders of one page each.
    QString makeOrder(const QString& root)
    {
        // The two folder names differ only in the last digit, and the pages differ in type and
        // size.
        write(root + "/Order_14122026_100000/Mac_14122026_100000/Page001.qvz", QByteArray(5000, 'a'));
        write(root + "/Order_14122026_100000/Mac_14122026_100001/Page001.jpg", QByteArray(300, 'b'));
        return path(root + "/Order_14122026_100000");
    }

    // The root's entries as xorriso lists them.
    QStringList listing(const QString& indev)
    {
        // The listing prints each entry in single quotes on a line of its own, mixed with other
        // messages. Only lines quoted at both ends are kept, and the quotes are cut off: a
        // 9-character line holding Order_2 in quotes gives the 7 characters between them.
        const FOLDiscRun r = FOLDiscTool().run({"-indev", indev, "-ls", "/"});
        // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. After a
        // failure the caller gets whatever names were found.
        EXPECT_TRUE(r.ok()) << r.output.toStdString();
        QStringList names;
        for (const QString& line : r.output.split('\n'))
            if (line.startsWith('\'') && line.endsWith('\''))
                names << line.mid(1, line.size() - 2);
        return names;
    }

    // A stand-in that records its arguments and prints the answers of the files named after
    // the command (devices.txt, profiles.txt, toc.txt, speeds.txt, space.txt).
    void writeStandIn()
    {
        const QString script = path("fake-xorriso");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The call is logged before any answer, so calls without a known command are recorded too.
        // The loop then answers the first argument it knows and exits. Arguments such as -outdev
        // or -map match nothing, and a call made only of those ends with status 0 and no output.
        // The temporary stream flushes at the end of this statement, before the file is closed.
        QTextStream(&f) << "#!/bin/sh\n"
                        << "d='" << m_dir.path() << "'\n"
                        << "echo \"$*\" >> \"$d/args.log\"\n"
                        << "for a in \"$@\"; do case \"$a\" in\n"
                        << "  -devices) cat \"$d/devices.txt\"; exit 0;;\n"
                        << "  -list_profiles) cat \"$d/profiles.txt\"; exit 0;;\n"
                        << "  -toc) cat \"$d/toc.txt\"; exit 0;;\n"
                        << "  -list_speeds) cat \"$d/speeds.txt\"; exit 0;;\n"
                        << "  -tell_media_space) cat \"$d/space.txt\"; exit 0;;\n"
                        << "  -eject) exit 0;;\n"
                        << "esac; done\nexit 0\n";
        f.close();
        // Without the owner's execute bit the script could not be started as a program.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // One entry per call, in the order made, with the arguments joined by single spaces. The log
    // grows through the whole test; before the first call there is no file, and the list is empty.
    QStringList standInCalls() const
    {
        QFile f(path("args.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Removed with everything in it when the fixture is destroyed, after each test.
    QTemporaryDir m_dir;
};

TEST_F(DiscToolTest, AnImageHoldsTheAlbumOrderFoldersAtItsRoot)
{
    // Skipped rather than failed when the real program is missing, as the steps below cannot run
    // without it.
    if (FOLDiscTool().programPath().isEmpty())
        GTEST_SKIP() << "xorriso is not installed (scripts/deps installs it)";
    const QString order = makeOrder("Folianto Order");
    const QString iso = path("Export/Demo.iso");
    QDir().mkpath(path("Export"));
    const FOLDiscRun r = FOLDiscTool().makeImage(iso, order);
    ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
    // The image holds what is inside the order folder, not the order folder itself. A burn
    // differs: there the order folder is the root's only entry.
    EXPECT_EQ(listing(iso), (QStringList{"Mac_14122026_100000", "Mac_14122026_100001"}));

    // A folder that is not there makes no image, and says so.
    const FOLDiscRun missing = FOLDiscTool().makeImage(path("Export/none.iso"), path("no such folder"));
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.failureText().isEmpty());
    EXPECT_FALSE(FOLDiscTool(path("no-xorriso")).makeImage(iso, order).ok());
}

TEST_F(DiscToolTest, AFileDiscIsErasedAndBurntWithTheOrderFolderAtItsRoot)
{
    if (FOLDiscTool().programPath().isEmpty())
        GTEST_SKIP() << "xorriso is not installed (scripts/deps installs it)";
    makeOrder("Folianto Order");
    // Opening the file for writing creates it empty, and the temporary closes it at the end of the
    // statement. The stdio: prefix in the next line makes xorriso treat this file as a drive.
    QFile(path("disc.img")).open(QIODevice::WriteOnly);
    const QString disc = "stdio:" + path("disc.img");
    const FOLDiscTool tool;

    // An empty file counts as a blank medium, so nothing has to be erased before the first burn.
    FOLDeviceCheck first = FOLCheckDevice(tool, disc);
    EXPECT_EQ(first.verdict, FOLDeviceCheck::Verdict::Ready);
    EXPECT_TRUE(first.speedLabels.isEmpty());  // neither a CD nor a DVD
    const QString order = path("Folianto Order/Order_14122026_100000");
    EXPECT_EQ(FOLCheckSpace(tool, disc, order), FOLSpaceCheck::Fits);
    const FOLDiscRun burnt = tool.burn(disc, order);
    // Fatal, because the listing and the erase below need the burnt content.
    ASSERT_TRUE(burnt.ok()) << burnt.failureText().toStdString();
    EXPECT_EQ(listing(path("disc.img")), QStringList{"Order_14122026_100000"});

    // Written now: the file can be erased, and then takes the next order.
    EXPECT_EQ(FOLCheckDevice(tool, disc).verdict, FOLDeviceCheck::Verdict::AskErase);
    const FOLDiscRun erased = tool.blank(disc);
    ASSERT_TRUE(erased.ok()) << erased.failureText().toStdString();
    // After the erase the same file is judged like the new one at the start, with no question to
    // the user.
    EXPECT_EQ(FOLCheckDevice(tool, disc).verdict, FOLDeviceCheck::Verdict::Ready);
    write("Second/Order_2/Mac_2/Page001.qvz", "x");
    ASSERT_TRUE(tool.burn(disc, path("Second/Order_2")).ok());
    // Only the second order is listed. Had the erase left the first session in place, both orders
    // would appear here.
    EXPECT_EQ(listing(path("disc.img")), QStringList{"Order_2"});
}

TEST_F(DiscToolTest, DriveStatesFromRecordedAnswers)
{
    const FOLDiscTool tool(path("fake-xorriso"));
    // Lists CD profiles only, so a DVD in this drive must give CantWriteDVD however blank it is.
    const char* cdWriter = "Profile      : 0x0009 (CD-R)\nProfile      : 0x000A (CD-RW)\n";
    const char* dvdWriter = "Profile      : 0x0009 (CD-R)\nProfile      : 0x0011 (DVD-R sequential recording)\n";
    // The same three speeds serve CDs and DVDs; only the labels made of them differ by medium.
    const char* speeds = "Write speed  :  1764k ,  10.0xC\nWrite speed  :  3528k ,  20.0xC\nWrite speed  :  7056k ,  40.0xC\n";
    using V = FOLDeviceCheck::Verdict;
    // Each row pairs a drive with a medium, and the rows that refuse a burn expect no speed labels
    // although speeds.txt has answers. The last row shows the DVD unit with rounding: 1764 / 1385
    // = 1.27 gives 1x, 3528 / 1385 = 2.55 gives 3x and 7056 / 1385 = 5.09 gives 5x. A written CD-R
    // cannot be erased and gives NotEmpty, while a written CD-RW gives AskErase and still gets its
    // labels.
    const struct {
        const char* profiles;
        const char* toc;
        V verdict;
        QStringList labels;
    } cases[] = {
        {"Profile      : 0x0008 (CD-ROM)\n", "Media current: CD-R\nMedia status : is blank\n", V::CantWrite, {}},
        {cdWriter, "Media current: is not present\n", V::NoMedium, {}},
        {cdWriter, "Media current: DVD-R\nMedia status : is blank\n", V::CantWriteDVD, {}},
        {"Profile      : 0x001A (DVD+RW)\n", "Media current: CD-R\nMedia status : is blank\n", V::CantWriteCD, {}},
        {cdWriter, "Media current: CD-R\nMedia status : is written , is closed\n", V::NotEmpty, {}},
        {cdWriter, "Media current: CD-RW\nMedia status : is written , is appendable\n", V::AskErase,
         {"10x", "20x", "40x"}},
        {cdWriter, "Media current: CD-R\nMedia status : is blank\n", V::Ready, {"10x", "20x", "40x"}},
        {dvdWriter, "Media current: DVD-R\nMedia status : is blank\n", V::Ready, {"1x", "3x", "5x"}},
    };
    write("speeds.txt", speeds);
    for (const auto& c : cases) {
        // The answers are replaced before each check, so no row sees the drive or the medium of
        // the row before it.
        write("profiles.txt", c.profiles);
        write("toc.txt", c.toc);
        const FOLDeviceCheck check = FOLCheckDevice(tool, "/dev/sr0");
        EXPECT_EQ(check.verdict, c.verdict) << c.toc;
        EXPECT_EQ(check.speedLabels, c.labels) << c.toc;
    }
    // Every question went to the chosen drive.
    for (const QString& call : standInCalls())
        EXPECT_TRUE(call.startsWith("-outdev /dev/sr0 ")) << call.toStdString();

    // The drives are listed only after the log has been checked, so this call is not among those
    // that must start with the chosen drive.
    write("devices.txt", "0  -dev '/dev/sr0' rwrw-- :  'ACME' 'Burner 1'\n1  -dev '/dev/sr1' rwrw-- :  'ACME' 'Burner 2'\n");
    const std::vector<FOLDiscDevice> devices = tool.devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].displayName, "ACME Burner 2");
}

TEST_F(DiscToolTest, SpaceCheckAtBurnTime)
{
    const FOLDiscTool tool(path("fake-xorriso"));
    // 700 MB of pages (a sparse file) on a medium with 650 MB free.
    QDir().mkpath(path("Order/Mac_1"));
    // Resizing sets the length without writing any data, so the 700 MB take hardly any room or
    // time. The space check goes by the file's length.
    QFile big(path("Order/Mac_1/Page001.qvz"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(700ll * 1024 * 1024));
    big.close();
    write("toc.txt", "Media current: CD-R\nMedia status : is blank\n");
    // 650 MB is written as 332800 blocks and 800 MB below as 409600. The order needs 358400, which
    // lies between them, so the same order is refused first and accepted next.
    write("space.txt", QStringLiteral("Media space  : %1s\n").arg(650 * 1024 * 1024 / 2048).toUtf8());
    EXPECT_EQ(FOLCheckSpace(tool, "/dev/sr0", path("Order")), FOLSpaceCheck::NoSpace);
    write("space.txt", QStringLiteral("Media space  : %1s\n").arg(800 * 1024 * 1024 / 2048).toUtf8());
    EXPECT_EQ(FOLCheckSpace(tool, "/dev/sr0", path("Order")), FOLSpaceCheck::Fits);
    // space.txt still promises 800 MB here, so the verdict has to come from the missing medium and
    // not from the space.
    write("toc.txt", "Media current: is not present\n");
    EXPECT_EQ(FOLCheckSpace(tool, "/dev/sr0", path("Order")), FOLSpaceCheck::NoMedium);
    // The burn asks for the chosen speed.
    tool.burn("/dev/sr0", path("Order"), 3528);
    // The last log line is the burn. The speed goes in with a k after it, and the folder is mapped
    // to its own name below the root; without that its content would land in the root itself.
    EXPECT_EQ(standInCalls().last(), "-outdev /dev/sr0 -speed 3528k -map " + path("Order") + " /Order -commit");
}

TEST(DiscProgress, ProgressLinesOfEraseAndBurn)
{
    // A line can hold several percentages, and the first one is the progress: the first row gives
    // 49.4 and not the fifo's 100. Lines without a percentage give no value, and neither does
    // 250%, which is out of range. No value differs from 0.0, which is real progress at the start
    // of a burn.
    const struct {
        const char* line;
        std::optional<double> percent;
    } cases[] = {
        {"xorriso : UPDATE : Writing:      96832s   49.4%   fifo 100%  buf  99%   10.3xC", 49.4},
        {"xorriso : UPDATE : Writing:          4s    0.0%   fifo  75%  buf  50%", 0.0},
        {"xorriso : UPDATE : Writing:     359424s  100.0%   fifo   0%  buf   0%", 100.0},
        {"xorriso : UPDATE : Blanking  ( 12.5% done in 4 seconds )", 12.5},
        {"xorriso : UPDATE : Formatting  ( 80% done in 40 seconds )", 80.0},
        {"xorriso : UPDATE :       2 files added in 1 seconds", std::nullopt},
        {"Media summary: 1 session, 14674 data blocks, 28.7m data, 24.0g free", std::nullopt},
        {"xorriso : UPDATE : Writing:      32s  250.0%   fifo 100%", std::nullopt},
        {"Writing:      32s   12.0%", std::nullopt},  // not the tool's progress message
        {"", std::nullopt},
    };
    // Comparing optionals checks both things at once: whether there is a value and which one it
    // is.
    for (const auto& c : cases)
        EXPECT_EQ(FOLParseDiscProgress(QString::fromUtf8(c.line)), c.percent) << c.line;
}

// Adds what a job needs to run: a Qt application for the event loop, small scripts as tools, and a
// loop that waits for the end. The folder and the file helpers come from the base fixture.
class DiscJobTest : public DiscToolTest {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these must outlast this function.
        static int argc = 1;
        static char name[] = "DiscJobTest";
        static char* argv[] = {name, nullptr};
        // Only one application object may exist in a process, so one that is already there is
        // used.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // A tool that prints what it is given, then runs the rest of the script.
    FOLDiscTool tool(const QByteArray& rest)
    {
        // The script notes its own process id first, so a test can later ask whether that process
        // still exists. Each call writes the same file: a tool made earlier would then run the
        // newer script, so a job must have ended before the next one is made.
        write("tool", "#!/bin/sh\necho $$ > '" + path("pid").toUtf8() + "'\n" + rest);
        QFile(path("tool")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return FOLDiscTool(path("tool"));
    }

    // Here ended tells a job that reported its end from one that ran into the time limit; the
    // other fields of the run mean something only when it is true.
    struct Outcome {
        std::vector<double> progress;
        FOLDiscRun run;
        bool cancelled = false;
        bool ended = false;
    };
    // Runs the job until it ends; cancels it at the first progress when asked to.
    Outcome runJob(FOLDiscJob& job, bool cancelAtFirstProgress)
    {
        Outcome o;
        job.start(
            [&](double p) {
                o.progress.push_back(p);
                // The cancel comes from inside the job's own progress callback, so the job has to
                // bear being stopped while it is still handing out progress.
                if (cancelAtFirstProgress)
                    job.cancel(200);
            },
            [&](const FOLDiscRun& run, bool cancelled) {
                o.run = run;
                o.cancelled = cancelled;
                o.ended = true;
            });
        // A job that never reports its end makes the test fail after 20 seconds instead of hanging
        // it. The callbacks run inside turn(), which is why the loop has to keep turning.
        QDeadlineTimer deadline(20000);
        while (!o.ended && !deadline.hasExpired())
            FOLTestEventLoop::turn();
        return o;
    }
};

TEST_F(DiscJobTest, ProgressArrivesAsTheToolWritesAndTheEndIsReported)
{
    // The three progress lines arrive in three ways: on standard output, on standard error, and
    // ended by a carriage return without a newline. In printf the doubled percent sign prints one.
    FOLDiscTool t = tool("echo \"$*\" > '" + path("args").toUtf8() + "'\n"
                         "echo 'xorriso : UPDATE : Writing:        100s   10.0%   fifo 100%  buf  99%'\n"
                         "echo 'xorriso : UPDATE : Writing:        400s   49.4%   fifo 100%  buf  99%' >&2\n"
                         "printf 'xorriso : UPDATE : Writing:        800s  100.0%%   fifo 0%%\\r'\n"
                         "echo 'Writing to stdio completed successfully.'\n");
    FOLDiscJob job(t, FOLDiscTool::burnArguments("stdio:/x.img", path("Order_1"), 3528));
    const Outcome o = runJob(job, false);
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.run.ok());
    EXPECT_FALSE(o.cancelled);
    // All three values in the order written, so both streams are read and a carriage return ends a
    // line as well as a newline does.
    EXPECT_EQ(o.progress, (std::vector<double>{10.0, 49.4, 100.0}));
    EXPECT_TRUE(o.run.output.contains("completed successfully"));
    QFile args(path("args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The script saw the arguments exactly as burnArguments built them, with the folder's last
    // path part as its name on the disc.
    EXPECT_EQ(args.readAll().trimmed(), "-outdev stdio:/x.img -speed 3528k -map " + path("Order_1").toUtf8() + " /Order_1 -commit");

    // A failing tool: its status and its complaint come back.
    FOLDiscJob failing(tool("echo 'xorriso : FAILURE : Cannot blank' >&2\nexit 3\n"), FOLDiscTool::blankArguments("/dev/sr0"));
    const Outcome f = runJob(failing, false);
    ASSERT_TRUE(f.ended);
    EXPECT_FALSE(f.run.ok());
    // The tool's own status comes through unchanged, and the text it wrote to standard error is
    // part of the failure text.
    EXPECT_EQ(f.run.exitCode, 3);
    EXPECT_TRUE(f.run.failureText().contains("Cannot blank")) << f.run.failureText().toStdString();

    // No tool: the end comes at once, not started.
    FOLDiscJob missing(FOLDiscTool(path("no-such-tool")), {});
    // Even without a program the end callback has to come; a caller waiting for it would otherwise
    // wait for ever.
    const Outcome m = runJob(missing, false);
    ASSERT_TRUE(m.ended);
    EXPECT_FALSE(m.run.started);
}

TEST_F(DiscJobTest, CancelStopsTheTool)
{
    // A tool that reports a quarter and then would write for half a minute.
    FOLDiscJob job(tool("echo 'xorriso : UPDATE : Blanking  ( 25.0% done in 1 seconds )'\nexec sleep 30\n"),
                   FOLDiscTool::blankArguments("/dev/sr0"));
    // The sleep of 30 seconds is longer than runJob's limit of 20, so a cancel that did nothing
    // shows up as a job that has not ended.
    const Outcome o = runJob(job, true);
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.cancelled);
    EXPECT_FALSE(o.run.ok());
    EXPECT_EQ(o.progress, std::vector<double>{25.0});
    EXPECT_FALSE(job.isRunning());
    QFile pidFile(path("pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    // Text that is not a number gives 0, and kill with 0 would ask about the test's own process
    // group, so that is ruled out first.
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only asks whether the process exists. An ended process that
    // nobody has waited for would still answer, so this also shows that it was collected. The
    // script's exec keeps the noted id valid for the sleep itself.
    EXPECT_NE(::kill(pid, 0), 0);  // the tool is gone
}

} // namespace
