/*
 * Drives UpdateController from check to installation against a local HTTP server and a throwaway
 * application folder, and runs the two built programs as processes at the end. A test lays out the
 * folder, serves a release description with its files, and writes the hand-over file that tells
 * the controller where to look. After that it calls awakeFromNib, then onNextButtonClk, then
 * onFinishBtnClk, turning the event loop between the steps until outcome() moves on. The
 * application folder and the string table are shared by the whole process, so the fixture switches
 * them together and puts them back afterwards. Helpers near the encoding tests build gzip,
 * MacBinary and BinHex bodies for the decoders to read.
 */
#include "UpdateController.h"

#include "CDownloadDecoders.h"
#include "CUpdateDownloader.h"
#include "CUpdatePaths.h"
#include "CUpdateStatusFile.h"
#include "FOLApplicationFolder.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLLinkTextField.h"
#include "FOLStringTable.h"
#include "support/LocalHttpServer.h"
#include "support/TestFiles.h"
#include "support/ZipWriter.h"
#include "support/TestEventLoop.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>


namespace fs = std::filesystem;

namespace {

// Looks the key up in the string table of the current application folder, so tests compare with
// the resource text and not with wording of their own.
QString text(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

// The controller with its two ways out of the program recorded instead of taken.
class TestController : public UpdateController {
public:
    using UpdateController::UpdateController;
    // Empty until terminate() is called, which keeps "still running" apart from an exit with
    // status 0.
    std::optional<int> exitStatus;
    // The reply confirmCancel() gives in place of a dialog; asked counts how often the question
    // came up, so a test can also prove that it did not.
    bool answerOK = true;
    int asked = 0;

    // Finds the label by its object name. A missing one yields "<no progressField>" or the like,
    // so the comparison fails with a readable text where a null pointer would have ended the run.
    QString label(const char* outlet) const
    {
        auto* l = panel()->findChild<QLabel*>(outlet);
        return l ? l->text() : QString("<no %1>").arg(outlet);
    }
    // Returns null when the panel has no button of that name; the tests use the result without
    // checking it.
    QPushButton* button(const char* outlet) const { return panel()->findChild<QPushButton*>(outlet); }

protected:
    bool confirmCancel() override
    {
        ++asked;
        return answerOK;
    }
    void terminate(int status) override { exitStatus = status; }
};

// The application object lives from the first test to the last, and ends before the
// program's exit handlers run.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Qt (and the programs the tests start) would otherwise make a runtime folder in
        // the shared temporary folder.
        if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
            // The process id keeps test programs that run at the same time out of each other's
            // runtime folder.
            m_runtime = fs::path(FOL_TEST_APP_DIR) / "Temp" / ("runtime-" + std::to_string(::getpid()));
            fs::create_directories(m_runtime);
            // Qt expects a runtime folder that its owner alone can enter, and warns about other
            // permissions.
            fs::permissions(m_runtime, fs::perms::owner_all);
            // Has to be set before the QApplication below is made; processes started by the tests
            // inherit it.
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_runtime.string()));
        }
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override
    {
        // The application goes first, so nothing of Qt still uses the runtime folder when it is
        // deleted.
        m_app.reset();
        // An empty path means the variable was already set from outside; that folder is not ours
        // to remove.
        if (!m_runtime.empty()) {
            qunsetenv("XDG_RUNTIME_DIR");
            std::error_code ec;
            fs::remove_all(m_runtime, ec);
        }
    }

private:
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // members. They are declared before m_app and therefore outlive it.
    int m_argc = 1;
    char m_name[40] = "UpdateManager_UpdateControllerTest";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
    fs::path m_runtime;
};
// Registered during static initialisation, before the tests are run. GoogleTest takes ownership of
// the environment and deletes it, so it must not be deleted here.
const auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct ServedFile {
    std::string name;
    QByteArray body;
    // Whether the release lists a SHA256 for the file; without it the listing carries the size
    // alone.
    bool withHash = false;
};

// A file served under a content type, listed as other bytes (size and hash) than sent.
struct Encoding {
    QByteArray contentType;
    QByteArray listed;
};

class UpdateControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so no two tests of this fixture work in the same
        // folder.
        m_root = fs::path(FOL_TEST_APP_DIR) / "Temp" /
                 ("controller-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        freshFolder();
        ASSERT_TRUE(m_server.listen());
    }
    void TearDown() override
    {
        // Undoes freshFolder's switch before the folder is deleted, so the process is not left
        // pointing at a folder that no longer exists.
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
        fs::remove_all(m_root);
    }

    // Builds the application folder anew with just the strings and Magnata.sys. Tests that loop
    // over cases call it for each case, so a status file or download of one case cannot decide the
    // next. The server's resources and m_encodings are not cleared here: a later case has to
    // overwrite what it shares with an earlier one.
    void freshFolder()
    {
        fs::remove_all(m_root);
        m_app = m_root / "app";
        fs::create_directories(m_app / "Resources");
        fs::copy_file(fs::path(FOL_TEST_APP_DIR) / "Resources" / "English.strings",
                      m_app / "Resources" / "English.strings");
        fs::copy_file(fs::path(FOL_TEST_APP_DIR) / "Magnata.sys", m_app / "Magnata.sys");
        FOLSetApplicationFolder(m_app);
        FOLStringTable::resetShared();
    }

    // With "manual" and the default element this writes
    // <LABINFO><Indicator>manual</Indicator><UPDATEURL>address</UPDATEURL></LABINFO>; an empty
    // indicator leaves that element out altogether. The address is inserted unescaped, so it must
    // not contain XML's special characters.
    void handOver(const std::string& indicator, const QString& address, const char* element = "UPDATEURL")
    {
        writeText(m_app / "Updater" / "UpdateXMLPath.xml",
                  "<LABINFO>" + (indicator.empty() ? "" : "<Indicator>" + indicator + "</Indicator>") + "<" +
                      element + ">" + address.toStdString() + "</" + element + "></LABINFO>");
    }

    // Serves a release description at /lab/a/b/release.xml and its files under /lab/a/b/<version>/.
    void serveRelease(const std::string& version, const std::vector<ServedFile>& files,
                      const std::string& programs = "")
    {
        std::string entries;
        for (const ServedFile& f : files) {
            const auto encoding = m_encodings.find(f.name);
            // Size and hash come from the listed bytes, while the body sent is always f.body. For
            // a file without an entry in m_encodings the two are the same, so entries must be made
            // before this is called.
            const QByteArray& listed = encoding != m_encodings.end() ? encoding->second.listed : f.body;
            entries += "<File Name=\"" + f.name + "\" Size=\"" + std::to_string(listed.size()) + "\"";
            if (f.withHash)
                entries += " SHA256=\"" +
                           QCryptographicHash::hash(listed, QCryptographicHash::Sha256).toHex().toStdString() + "\"";
            entries += "/>";
            LocalHttpServer::Resource r{f.body};
            if (encoding != m_encodings.end())
                r.contentType = encoding->second.contentType;
            // The name is percent-encoded in the path, as a client has to request it: "b c.txt" is
            // served as b%20c.txt. A test that wants a bad reply puts another resource at this
            // path afterwards, and the listing keeps describing the original.
            m_server.put(QString::fromStdString("/lab/a/b/" + version + "/") +
                             QUrl::toPercentEncoding(QString::fromStdString(f.name)),
                         r);
        }
        // The directory name is <ApplicationDir>, escaped because it stands in an attribute. The
        // programs text goes beside the FileList within the same inner Release.
        m_server.put("/lab/a/b/release.xml",
                     QByteArray::fromStdString("<Release><UpdateVersion>" + version +
                                               "</UpdateVersion><ReleaseHistory><Release><FileList>"
                                               "<Directory Name=\"&lt;ApplicationDir&gt;\">" + entries +
                                               "</Directory></FileList>" + programs +
                                               "</Release></ReleaseHistory></Release>"));
    }

    QString releaseAddress() const { return m_server.base() + "/lab/a/b/release.xml"; }

    // Turns the event loop until the condition holds or the time is up. The server and the
    // controller live in this thread's loop, so blocking here would stall both. The condition is
    // tested once more at the end, so one that became true in the last turn still counts; it must
    // bear being called repeatedly.
    static bool waitFor(const std::function<bool()>& done, int ms = 15000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            FOLTestEventLoop::turn();
        return done();
    }

    // A check ends either in a new outcome or, in a quiet run, with the program ending; waiting
    // for just one of them could run into the deadline.
    static bool settled(const TestController& c)
    {
        return c.outcome() != UpdateController::Outcome::Checking || c.exitStatus.has_value();
    }

    // Runs the check, presses Next and waits until the downloads have ended.
    static void checkAndDownload(TestController& c)
    {
        c.awakeFromNib();
        ASSERT_TRUE(waitFor([&] { return settled(c); }));
        ASSERT_EQ(c.outcome(), UpdateController::Outcome::UpdateAvailable);
        c.onNextButtonClk();
        ASSERT_TRUE(waitFor([&] { return c.outcome() != UpdateController::Outcome::Downloading; }));
    }

    // Pending events are handled first so that the picture shows the latest texts and layout. The
    // pictures land beside the test application folder and are not compared with anything.
    static void grab(const TestController& c, const std::string& file)
    {
        QCoreApplication::processEvents();
        c.panel()->grab().save(QString::fromStdString((fs::path(FOL_TEST_APP_DIR).parent_path() / file).string()));
    }

    fs::path m_root, m_app;
    LocalHttpServer m_server;
    std::map<std::string, Encoding> m_encodings;
};

TEST_F(UpdateControllerTest, ChecksDownloadsInstallsAndRestartsAManualContentUpdate)
{
    // The entries sit below a folder named after the package. That level is dropped on
    // installation: Pack/X.app/run must end up as X.app/run in the application folder.
    const QByteArray pack = MakeZip({{"Pack/X.app/run", "x"}, {"Pack/Y", "y"}});
    // Mixes files with and without a hash and a name with a space. The programs are listed with
    // ".app" and partly with a Windows-style "..\" in front, yet they must match plain files in
    // the application folder. Missing.app has no such file, and the installation must succeed all
    // the same.
    serveRelease("2.1", {{"a.txt", "new a", true}, {"b c.txt", "bee"}, {"Pack.zip", pack, true}},
                 "<Terminate><L><Terminate Name=\"Retintor.app\"/><Terminate Name=\"bash\"/>"
                 "<Terminate Name=\"Folianto.app\"/></L></Terminate>"
                 "<Execute><L><Execute Name=\"..\\Outpress.app\"/><Execute Name=\"..\\Missing.app\"/></L></Execute>");
    // Given without its scheme: fetched over http.
    handOver("manual", releaseAddress().mid(int(std::strlen("http://"))));
    // The postpone value has no part in the update; it is there to show that recording version 2.1
    // keeps the other elements of the file.
    writeText(m_app / "Updater" / "UpdateClient_Status.xml",
              "<Configuration><ApplicationVersion>2.0</ApplicationVersion>"
              "<UpdatePostponeTick>4</UpdatePostponeTick></Configuration>");
    writeText(m_app / "a.txt", "old a");
    // Writes to a relative path that is later read from m_app, so the test also proves that the
    // program is restarted with the application folder as its working directory.
    writeText(m_app / "Outpress", "#!/bin/sh\necho restarted > outpress-ran\n");
    fs::permissions(m_app / "Outpress", fs::perms::owner_all);
    // A copy of sleep under the listed name gives a real process to stop. Its 30 seconds outlast
    // the 5 second wait further down, so it cannot pass by ending on its own.
    fs::copy_file("/bin/sleep", m_app / "Retintor");
    QProcess retintor;
    retintor.start(QString::fromStdString((m_app / "Retintor").string()), {"30"});
    ASSERT_TRUE(retintor.waitForStarted());

    // Listens over a bus connection of its own, as another program would, so the notification
    // really has to travel over the session bus.
    FOLDistributedNotificationCenter listener(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "folianto-updater-test"));
    std::vector<FOLDistributedNotification> seen;
    listener.addObserver("terminateFOL", {}, [&](const auto& n) { seen.push_back(n); });

    TestController c(1);
    c.awakeFromNib();
    EXPECT_TRUE(c.panel()->isVisible());  // a manual run shows the window at once
    EXPECT_EQ(c.panel()->windowTitle(), "Nuvello");
    ASSERT_TRUE(waitFor([&] { return settled(c); }));
    ASSERT_EQ(c.outcome(), UpdateController::Outcome::UpdateAvailable) << c.label("progressField").toStdString();
    EXPECT_EQ(c.releaseVersion(), "2.1");
    EXPECT_EQ(c.installedVersion(), QString("2.0"));
    // The files are expected in a folder named after the version, next to the description:
    // /lab/a/b/release.xml leads to /lab/a/b/2.1.
    EXPECT_TRUE(c.downloadFolderAddress().endsWith("/lab/a/b/2.1"));
    EXPECT_EQ(c.filesToDownload(), (QStringList{"a.txt", "b c.txt", "Pack.zip"}));
    EXPECT_EQ(c.label("progressField"), text("IDS_TEXTMSG_NOTE"));
    EXPECT_TRUE(c.button("otlNextButton")->isVisible());
    auto* link = c.panel()->findChild<FOLLinkTextField*>("otlCNorvaneonline");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), text("ISD_SUPPORT"));
    EXPECT_EQ(link->linkAddress(), UpdateWebAddress());
    EXPECT_FALSE(link->linkAddress().isEmpty());
    grab(c, "nuvello-update-available.png");

    c.onNextButtonClk();
    ASSERT_TRUE(waitFor([&] { return c.outcome() != UpdateController::Outcome::Downloading; }));
    ASSERT_EQ(c.outcome(), UpdateController::Outcome::Downloaded);
    EXPECT_TRUE(m_server.requests().contains("/lab/a/b/2.1/b%20c.txt")) << m_server.requests().join(" ").toStdString();
    EXPECT_TRUE(c.button("otlFinishBtn")->isVisible());
    EXPECT_FALSE(c.button("otlButton")->isVisible());
    // Nothing is recorded before the release is installed.
    EXPECT_EQ(CReadInstalledVersion(m_app / "Updater" / "UpdateClient_Status.xml"), "2.0");

    // The album designer hears "terminateFOL" and ends by itself once its user has answered:
    // here a second later. No signal may cut that short.
    fs::copy_file("/bin/sleep", m_app / "Folianto", fs::copy_options::overwrite_existing);
    QProcess folianto;
    folianto.start(QString::fromStdString((m_app / "Folianto").string()), {"1"});
    ASSERT_TRUE(folianto.waitForStarted());
    // Installs synchronously: outcome, files and exit status are examined right after the call,
    // without waiting.
    c.onFinishBtnClk();
    ASSERT_TRUE(c.exitStatus.has_value());
    EXPECT_EQ(*c.exitStatus, 0);
    EXPECT_EQ(c.outcome(), UpdateController::Outcome::Installed);
    EXPECT_EQ(readAll(m_app / "a.txt"), "new a");
    EXPECT_EQ(readAll(m_app / "b c.txt"), "bee");
    EXPECT_EQ(readAll(m_app / "X.app" / "run"), "x");
    EXPECT_EQ(readAll(m_app / "Y"), "y");
    // The package was unpacked rather than installed as a file, and it must be gone from the
    // download folder afterwards.
    EXPECT_FALSE(fs::exists(CDownloadFolder(c.temporaryFolder()) / "Pack.zip"));
    const std::string status = readAll(m_app / "Updater" / "UpdateClient_Status.xml");
    EXPECT_EQ(CReadInstalledVersion(m_app / "Updater" / "UpdateClient_Status.xml"), "2.1");
    EXPECT_NE(status.find("<UpdatePostponeTick>4</UpdatePostponeTick>"), std::string::npos);
    // The updater's own event loop may already have seen them end.
    EXPECT_TRUE(retintor.state() == QProcess::NotRunning || retintor.waitForFinished(5000));  // stopped by its process id
    ASSERT_TRUE(folianto.state() == QProcess::NotRunning || folianto.waitForFinished(5000));
    // QProcess reports CrashExit for a process that a signal ended, so NormalExit shows that the
    // copy of sleep ran its full second.
    EXPECT_EQ(folianto.exitStatus(), QProcess::NormalExit) << "the album designer was ended before it could end by itself";
    // The restarted program is a separate process that may still be running when the installation
    // returns, hence the polling.
    EXPECT_TRUE(waitFor([&] { return readAll(m_app / "outpress-ran") == "restarted\n"; }, 5000));
    ASSERT_TRUE(waitFor([&] { return !seen.empty(); }, 5000));
    EXPECT_EQ(seen[0].object, "");
    EXPECT_EQ(seen[0].userInfo.value("terminateFOL").toString(), "Folianto Demo Lab");
}

TEST_F(UpdateControllerTest, ProgressCountsEveryFileAndSuccessWaitsForTheLast)
{
    // The three files make 100 + 200 + 700 = 1000 bytes. The server stops after 690 bytes of the
    // last, which leaves the total at 100 + 200 + 690 = 990 until the test lets go.
    LocalHttpServer::Resource held{QByteArray(700, 'c')};
    held.holdAfter = 690;
    serveRelease("3", {{"a", QByteArray(100, 'a')}, {"b", QByteArray(200, 'b')}, {"c", held.body}});
    // Replaces the plain reply that serveRelease has just put at this path, so it has to come
    // second.
    m_server.put("/lab/a/b/3/c", held);
    handOver("", releaseAddress(), "UPDATEURL_SOFTWARE");  // no Indicator: a manual run

    // A controller made with 0 reads UPDATEURL_SOFTWARE and is titled Folianto; one made with 1
    // reads UPDATEURL and is titled Nuvello.
    TestController c(0);
    c.awakeFromNib();
    EXPECT_EQ(c.panel()->windowTitle(), "Folianto");
    ASSERT_TRUE(waitFor([&] { return settled(c); }));
    ASSERT_EQ(c.outcome(), UpdateController::Outcome::UpdateAvailable);  // no status file: offered
    EXPECT_EQ(c.totalDownloadSize(), 1000);
    grab(c, "nuvaro-update-available.png");
    c.onNextButtonClk();

    // 990 of 1000 bytes have arrived; the last file is still running.
    ASSERT_TRUE(waitFor([&] { return c.label("otlPercentofDownload") == "0.97 KB of 0.98 KB"; }))
        << c.label("otlPercentofDownload").toStdString();
    // Gives a premature success the chance to show itself: two files are complete by now, but the
    // outcome must not change before the third is.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(c.outcome(), UpdateController::Outcome::Downloading);
    EXPECT_EQ(c.panel()->findChild<QProgressBar*>("progressIndicator")->value(), 99);
    EXPECT_TRUE(QRegularExpression("^About \\d+ min \\d+ sec left$").match(c.label("otlEstimateTime")).hasMatch())
        << c.label("otlEstimateTime").toStdString();
    grab(c, "nuvaro-downloading.png");

    m_server.release("/lab/a/b/3/c");
    ASSERT_TRUE(waitFor([&] { return c.outcome() != UpdateController::Outcome::Downloading; }));
    EXPECT_EQ(c.outcome(), UpdateController::Outcome::Downloaded);
    EXPECT_EQ(c.label("otlPercentofDownload"), "0.98 KB of 0.98 KB");
    EXPECT_EQ(c.label("progressField"), text("IDS_STRTEXT_DOWNLOADCOMPLETE"));
    grab(c, "nuvaro-downloaded.png");
}

TEST_F(UpdateControllerTest, VersionsDecideBetweenOfferNoUpdateAndQuitting)
{
    // Versions compare part by part as numbers: 1.10 is newer than 1.9 because 10 > 9, although it
    // sorts lower as text. An equal or older release is no update. An automatic run then ends with
    // 0 and never shows its window, while a found update brings the window up even in an automatic
    // run.
    struct Case {
        const char* installed;  // nullptr: no status file
        const char* release;
        const char* indicator;
        UpdateController::Outcome outcome;
        bool windowShown;
        std::optional<int> exit;
    } cases[] = {
        {nullptr, "1.0", "manual", UpdateController::Outcome::UpdateAvailable, true, {}},
        {"1.9", "1.10", "manual", UpdateController::Outcome::UpdateAvailable, true, {}},
        {"1.10", "1.9", "manual", UpdateController::Outcome::NoUpdate, true, {}},
        {"2.0", "2.0", "manual", UpdateController::Outcome::NoUpdate, true, {}},
        {"2.0", "2.0", "auto", UpdateController::Outcome::NoUpdate, false, 0},
        {"1.9", "1.10", "auto", UpdateController::Outcome::UpdateAvailable, true, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.installed ? k.installed : "none") + " -> " + k.release + " " + k.indicator);
        freshFolder();
        serveRelease(k.release, {{"f", "1"}});
        handOver(k.indicator, releaseAddress());
        if (k.installed)
            ASSERT_TRUE(CRecordInstalledVersion(m_app / "Updater" / "UpdateClient_Status.xml", k.installed));
        TestController c(1);
        c.awakeFromNib();
        ASSERT_TRUE(waitFor([&] { return settled(c); }));
        EXPECT_EQ(c.outcome(), k.outcome);
        EXPECT_EQ(c.panel()->isVisible(), k.windowShown);
        // Compares two optionals, so an empty expected value demands that the program has not
        // ended.
        EXPECT_EQ(c.exitStatus, k.exit);
        if (k.outcome == UpdateController::Outcome::NoUpdate && k.windowShown) {
            EXPECT_EQ(c.label("progressField"), text("IDS_STRTEXT_NOTEVERSION"));
            EXPECT_EQ(c.button("otlButton")->text(), text("Finish"));
            c.onCancelButtonClk();  // reads "Finish": quits without asking
            EXPECT_EQ(c.asked, 0);
            EXPECT_EQ(c.exitStatus, 0);
        }
    }
}

TEST_F(UpdateControllerTest, IncompleteOrWrongDownloadsAreNeverInstalled)
{
    // Each entry replaces the reply for f, which is listed as the 8 bytes "12345678" with their
    // hash. "tampered" also has 8 bytes, so there the hash alone tells the difference.
    struct Case {
        const char* what;
        std::function<void(LocalHttpServer&)> serve;
    } cases[] = {
        {"hash differs",
         [](LocalHttpServer& s) { s.put("/lab/a/b/4/f", QByteArray("tampered")); }},
        {"shorter than announced",
         [](LocalHttpServer& s) {
             // Sends 8 bytes, just as many as listed, but announces 100, so the transfer ends
             // before its own length is reached.
             LocalHttpServer::Resource r{"partial!"};
             r.claimLength = 100;
             s.put("/lab/a/b/4/f", r);
         }},
        {"unannounced and not the listed size",
         [](LocalHttpServer& s) {
             // Nine bytes against a listed eight, with no announced length to compare them with.
             LocalHttpServer::Resource r{"12345678x"};
             r.announceLength = false;
             s.put("/lab/a/b/4/f", r);
         }},
        {"not found", [](LocalHttpServer& s) { s.put("/lab/a/b/4/f", LocalHttpServer::Resource{"", 404}); }},
        // The server's own length agrees with what it sent; the release's does not.
        {"shorter than listed, with a short Content-Length",
         [](LocalHttpServer& s) { s.put("/lab/a/b/4/f", QByteArray("1234")); }},
        {"longer than listed", [](LocalHttpServer& s) { s.put("/lab/a/b/4/f", QByteArray("123456789")); }},
        {"longer than listed, unannounced",
         [](LocalHttpServer& s) {
             LocalHttpServer::Resource r{QByteArray(1 << 20, 'x')};
             r.announceLength = false;
             s.put("/lab/a/b/4/f", r);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        freshFolder();
        serveRelease("4", {{"f", "12345678", true}, {"g", "fine"}});
        // Must follow serveRelease, which puts the correct file at the same path.
        k.serve(m_server);
        handOver("manual", releaseAddress());
        TestController c(1);
        ASSERT_NO_FATAL_FAILURE(checkAndDownload(c));
        // One bad file fails the whole download, although g arrives intact.
        EXPECT_EQ(c.outcome(), UpdateController::Outcome::Failed);
        EXPECT_EQ(c.label("progressField"), text("IDS_MSGTEXT_UPDATEFAIL"));
        EXPECT_FALSE(c.button("otlFinishBtn")->isVisible());
        // Neither the finished nor the partial folder may keep a rejected file, and no version may
        // be recorded for it.
        EXPECT_FALSE(fs::exists(CDownloadFolder(c.temporaryFolder()) / "f"));
        EXPECT_FALSE(fs::exists(CPartialFolder(c.temporaryFolder()) / "f"));
        EXPECT_FALSE(fs::exists(m_app / "Updater" / "UpdateClient_Status.xml"));
        c.onCancelButtonClk();
        // Leaving after a failure reports status 1, unlike a confirmed cancel, which reports 0.
        EXPECT_EQ(c.exitStatus, 1);
        EXPECT_EQ(readAll(m_app / "Magnata.sys"), readAll(fs::path(FOL_TEST_APP_DIR) / "Magnata.sys"));
    }

    // Without an announced length, the listed size is what counts.
    freshFolder();
    serveRelease("4", {{"f", "12345678"}});
    LocalHttpServer::Resource r{"12345678"};
    r.announceLength = false;
    m_server.put("/lab/a/b/4/f", r);
    handOver("manual", releaseAddress());
    TestController c(1);
    ASSERT_NO_FATAL_FAILURE(checkAndDownload(c));
    EXPECT_EQ(c.outcome(), UpdateController::Outcome::Downloaded);
}

// The three encodings as their published formats lay them out, written here apart from
// the program's decoders.
QByteArray gzipped(const QByteArray& data)
{
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for this stream's settings, so it is asked after
    // deflateInit2. With that much room a single deflate call with Z_FINISH completes the stream,
    // and the buffer is then cut down to total_out.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// Writes the lowest bytes of the value, highest first: 700 is 0x2BC, so four bytes give 00 00 02
// BC. Higher bits that do not fit are dropped.
void appendBigEndian(QByteArray& to, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        to.append(char(value >> (8 * i)));
}

// Uses the program's own CRC routine, so a fault in it would not show up as a mismatch between
// encoder and decoder. The encoding test therefore first checks it against a known value.
unsigned short crc(const QByteArray& bytes)
{
    return CCrc16Xmodem(0, reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()));
}

// The outer remainder keeps full blocks as they are: 5 bytes get 123 zeros, while 128 bytes or an
// empty fork get none.
QByteArray padded128(QByteArray fork)
{
    fork.append(QByteArray((128 - fork.size() % 128) % 128, '\0'));
    return fork;
}

// MacBinary II: header with its CRC, data fork and resource fork padded to 128 bytes.
QByteArray macBinary(const QByteArray& data, const QByteArray& resource)
{
    // The replaced pieces have the same length as what they overwrite, so the header stays at 128
    // bytes and the offsets stay right.
    QByteArray h(128, '\0');
    h[1] = 4;
    h.replace(2, 4, "Data");
    h.replace(65, 8, "TEXTttxt");
    QByteArray lengths;
    appendBigEndian(lengths, std::uint32_t(data.size()), 4);
    appendBigEndian(lengths, std::uint32_t(resource.size()), 4);
    h.replace(83, 8, lengths);
    h[122] = char(129);
    h[123] = char(129);
    QByteArray sum;
    // The CRC covers the first 124 bytes, so it is computed after the name, type, lengths and
    // version bytes are in place.
    appendBigEndian(sum, crc(h.left(124)), 2);
    h.replace(124, 2, sum);
    return h + padded128(data) + padded128(resource);
}

// BinHex 4.0: header, forks and CRCs, run-length encoded, six bits a character, in lines.
QByteArray binHex(const QByteArray& data, const QByteArray& resource)
{
    // The name's length, the name and a zero byte come first, then type and creator, two bytes of
    // flags and both fork lengths.
    QByteArray header;
    header.append(char(4)).append("Data").append('\0').append("TEXTttxt").append(2, '\0');
    appendBigEndian(header, std::uint32_t(data.size()), 4);
    appendBigEndian(header, std::uint32_t(resource.size()), 4);
    QByteArray plain;
    // Header, data fork and resource fork each carry a CRC of their own, taken before the
    // run-length encoding.
    for (const QByteArray& part : {header, data, resource}) {
        plain += part;
        appendBigEndian(plain, crc(part), 2);
    }
    // A run is written as the byte, 0x90 and the total count: five 'a' become 'a' 90 05. A literal
    // 0x90 is followed by a zero, so three of them become 90 00 90 03. Pairs are written out,
    // since the marked form would be longer. Runs stop at 255, the most that one count byte can
    // hold.
    QByteArray runs;
    for (int i = 0; i < plain.size();) {
        int n = 1;
        while (i + n < plain.size() && plain[i + n] == plain[i] && n < 255)
            ++n;
        runs.append(plain[i]);
        if (uchar(plain[i]) == 0x90)
            runs.append('\0');
        if (n > 2)
            runs.append(char(0x90)).append(char(n));
        else if (n == 2)
            runs.append(uchar(plain[i]) == 0x90 ? QByteArray("\x90\0", 2) : QByteArray(1, plain[i]));
        i += n;
    }
    static const char alphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    QByteArray text = "(This file must be converted with BinHex 4.0)\r\n:";
    unsigned bits = 0;
    // The opening colon already takes a place, so the first line holds 63 encoded characters and
    // the following ones 64.
    int count = 0, column = 1;
    auto put = [&](unsigned value) {
        text.append(alphabet[value & 63]);
        if (++column == 64) {
            text.append("\r\n");
            column = 0;
        }
    };
    // Collects bits and hands them out six at a time from the top. A lone 0x41 (01000001) gives
    // 010000 = 16 and leaves the bits 01, which the step after the loop fills with zeros to 010000
    // = 16 again. Older bits remain in the variable, but put() masks them away.
    for (char c : runs) {
        bits = bits << 8 | uchar(c);
        count += 8;
        while (count >= 6)
            put(bits >> (count -= 6));
    }
    if (count > 0)
        put(bits << (6 - count));
    return text + ":\r\n";
}

TEST_F(UpdateControllerTest, EncodedDownloadsAreInstalledDecodedOrNotAtAll)
{
    ASSERT_EQ(crc("123456789"), 0x31C3);  // the CRC's published check value
    // Longer than the decoders' pieces, with runs (of 0x90 too) for BinHex's encoding.
    QByteArray content;
    // Every seventh byte is 0x90, and the rest alternates in blocks of 300 between 'r' and a
    // changing pattern. In the 'r' blocks six equal bytes stand between two markers, as at 302 to
    // 307, which exercises both the runs and the escaped 0x90.
    for (int i = 0; i < 150000; ++i)
        content.append(char(i % 7 == 0 ? 0x90 : (i / 300) % 2 ? 'r' : (i * 31 + i / 5) & 0xFF));
    const QByteArray resource = "resource fork, dropped";
    QByteArray badCrc = binHex(content, resource);
    // Swaps one character for another of the alphabet, so the text still looks like BinHex but
    // decodes differently. Position 200 after the colon is the third character of the fourth line,
    // clear of the line breaks.
    badCrc[badCrc.indexOf(':') + 200] = badCrc[badCrc.indexOf(':') + 200] == 'A' ? 'B' : 'A';
    QByteArray badGzip = gzipped(content);
    // Inverts a byte in the middle, well past the gzip header, so the stream starts out readable.
    badGzip[badGzip.size() / 2] = char(~badGzip[badGzip.size() / 2]);

    // body is what the server sends, listed is what the release describes, and size and hash must
    // match the decoded result. The "not BinHex" case lists exactly the bytes sent, so nothing but
    // the failing decoder can reject it. The last two list one byte less and one byte more than
    // the 150000 that come out.
    struct Case {
        const char* what;
        QByteArray type;
        QByteArray body;
        QByteArray listed;
        bool installed;
    } cases[] = {
        {"gzip", "application/gzip", gzipped(content), content, true},
        {"MacBinary", "application/macbinary", macBinary(content, resource), content, true},
        {"BinHex", "application/binhex", binHex(content, resource), content, true},
        {"typed with parameters", "Application/GZIP; charset=binary", gzipped("small"), "small", true},
        {"another type is stored as sent", "application/octet-stream", gzipped("as sent"), gzipped("as sent"), true},
        {"damaged gzip", "application/gzip", badGzip, content, false},
        {"BinHex with a wrong CRC", "application/binhex", badCrc, content, false},
        {"MacBinary cut short", "application/macbinary", macBinary(content, resource).left(5000), content, false},
        {"gzip cut short", "application/gzip", gzipped(content).chopped(40), content, false},
        {"not BinHex at all", "application/binhex", "<html>moved</html>", "<html>moved</html>", false},
        {"decodes to more than listed", "application/gzip", gzipped(content), content.chopped(1), false},
        {"decodes to less than listed", "application/macbinary", macBinary(content, resource), content + "x",
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        freshFolder();
        writeText(m_app / "f", "old");
        // serveRelease reads this entry, so it is set first; it also replaces the one of the
        // previous case.
        m_encodings["f"] = {k.type, k.listed};
        serveRelease("8", {{"f", k.body, true}});
        handOver("manual", releaseAddress());
        TestController c(1);
        ASSERT_NO_FATAL_FAILURE(checkAndDownload(c));
        if (!k.installed) {
            EXPECT_EQ(c.outcome(), UpdateController::Outcome::Failed);
            EXPECT_EQ(c.label("progressField"), text("IDS_MSGTEXT_UPDATEFAIL"));
            EXPECT_FALSE(c.button("otlFinishBtn")->isVisible());
            EXPECT_FALSE(fs::exists(CDownloadFolder(c.temporaryFolder()) / "f"));
            EXPECT_FALSE(fs::exists(CPartialFolder(c.temporaryFolder()) / "f"));
            // The old file must survive a download that could not be decoded.
            EXPECT_EQ(readAll(m_app / "f"), "old");
            continue;
        }
        ASSERT_EQ(c.outcome(), UpdateController::Outcome::Downloaded) << c.label("progressField").toStdString();
        c.onFinishBtnClk();
        EXPECT_EQ(c.outcome(), UpdateController::Outcome::Installed);
        // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 150000 bytes.
        EXPECT_TRUE(readAll(m_app / "f") == k.listed.toStdString());
    }
}

// A file listed with its size stops as soon as it grows past it: nothing near the
// server's whole body is written, announced or not.
TEST_F(UpdateControllerTest, ADownloadStopsAsSoonAsItExceedsItsListedSize)
{
    // 16 MiB are offered for a file listed with 16 bytes. Fewer than 4 MiB may be received, which
    // leaves room for data already under way when the transfer is stopped.
    const QByteArray big(16 << 20, 'x');
    LocalHttpServer::Resource unannounced{big};
    unannounced.announceLength = false;
    m_server.put("/announced", big);
    m_server.put("/unannounced", unannounced);
    const fs::path folder = m_root / "downloads";
    fs::create_directories(folder);
    for (const char* path : {"/announced", "/unannounced"}) {
        SCOPED_TRACE(path);
        CUpdateDownloader downloader;
        downloader.setPartialFolder(m_root / "partial");
        std::optional<CUpdateDownloader::Result> result;
        // Set before start(), so that the result is caught however early the transfer ends.
        downloader.onFinished = [&](CUpdateDownloader::Id, const CUpdateDownloader::Result& r) { result = r; };
        CDownloadExpectation expect;
        expect.checkSize = true;
        expect.size = 16;
        ASSERT_NE(downloader.start((m_server.base() + path).toStdString(), folder / "f", expect), 0);
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
        EXPECT_FALSE(result->ok);
        EXPECT_LT(result->received, std::uint64_t(4 << 20)) << result->error;
        EXPECT_FALSE(fs::exists(folder / "f"));
        // The partial folder itself remains, since is_empty would throw if it were missing; it
        // must just hold nothing.
        EXPECT_TRUE(fs::is_empty(m_root / "partial"));
    }
}

// Serves a release description at path listing one file of the given name; its address.
QString listing(LocalHttpServer& server, const QString& path, const std::string& file)
{
    server.put(path, QByteArray::fromStdString("<R><UpdateVersion>9</UpdateVersion><ReleaseHistory><Release>"
                                               "<FileList><Directory Name=\"&lt;ApplicationDir&gt;\">"
                                               "<File Name=\"" + file + "\" Size=\"1\"/></Directory></FileList>"
                                               "</Release></ReleaseHistory></R>"));
    return server.base() + path;
}

TEST_F(UpdateControllerTest, FailedChecksAreReportedInManualRunsAndQuitInAutomaticOnes)
{
    // address prepares the server where needed and returns where to look. Unreachable descriptions
    // are reported as a missing connection, and unusable ones as a failed update. "...zip" without
    // its ".zip" ending is "..", the parent folder. A file called release.xml would share its name
    // with the description, which is itself stored in the download folder.
    struct Case {
        const char* what;
        std::function<QString(LocalHttpServer&)> address;
        const char* text;
    } cases[] = {
        {"nobody listens", [](LocalHttpServer&) { return QString("http://127.0.0.1:1/release.xml"); },
         "IDS_TEXTMSG_NOINTERNET"},
        {"no description", [](LocalHttpServer& s) { return s.base() + "/none/release.xml"; }, "IDS_TEXTMSG_NOINTERNET"},
        {"not a description", [](LocalHttpServer& s) {
             s.put("/junk/release.xml", QByteArray("<html>sorry</html>"));
             return s.base() + "/junk/release.xml";
         }, "IDS_MSGTEXT_UPDATEFAIL"},
        {"names a package \"...zip\"", [](LocalHttpServer& s) { return listing(s, "/y/release.xml", "...zip"); },
         "IDS_MSGTEXT_UPDATEFAIL"},
        {"names the description as a file",
         [](LocalHttpServer& s) { return listing(s, "/x/release.xml", "release.xml"); }, "IDS_MSGTEXT_UPDATEFAIL"},
    };
    for (const Case& k : cases) {
        for (const char* indicator : {"manual", "auto"}) {
            SCOPED_TRACE(std::string(k.what) + " " + indicator);
            freshFolder();
            handOver(indicator, k.address(m_server));
            TestController c(1);
            c.awakeFromNib();
            ASSERT_TRUE(waitFor([&] { return settled(c); }));
            EXPECT_EQ(c.outcome(), UpdateController::Outcome::Failed);
            if (std::string(indicator) == "manual") {
                EXPECT_EQ(c.label("progressField"), text(k.text));
                EXPECT_EQ(c.button("otlButton")->text(), text("Finish"));
                // A manual run stays open with its message until the user presses the button,
                // whereas an automatic one ends with status 1.
                EXPECT_FALSE(c.exitStatus);
            } else {
                EXPECT_EQ(c.exitStatus, 1);
                EXPECT_FALSE(c.panel()->isVisible());
            }
        }
    }

    // No hand-over file, or none for this build: no window, and the program ends.
    freshFolder();
    // The pass without a file has to come first, because the file written by the second stays in
    // the folder. A controller made with 1 finds no UPDATEURL in it. Both end within awakeFromNib,
    // so there is nothing to wait for.
    for (bool withFile : {false, true}) {
        if (withFile)
            handOver("manual", releaseAddress(), "UPDATEURL_SOFTWARE");
        TestController c(1);
        c.awakeFromNib();
        EXPECT_EQ(c.exitStatus, 1);
        EXPECT_FALSE(c.panel()->isVisible());
    }
}

TEST_F(UpdateControllerTest, CancelAsksFirstAndRemovesPartialDownloads)
{
    // The server stops after 100 of 500 bytes, which keeps the download unfinished while the
    // cancel button is tried; 100 / 1024 shows as 0.10 KB.
    LocalHttpServer::Resource held{QByteArray(500, 'h')};
    held.holdAfter = 100;
    serveRelease("5", {{"h", held.body}});
    m_server.put("/lab/a/b/5/h", held);
    handOver("manual", releaseAddress());
    TestController c(1);
    c.awakeFromNib();
    ASSERT_TRUE(waitFor([&] { return settled(c); }));
    c.onNextButtonClk();
    ASSERT_TRUE(waitFor([&] { return fs::exists(CPartialFolder(c.temporaryFolder()) / "h") &&
                                     c.label("otlPercentofDownload").startsWith("0.10 KB"); }));

    // A refused question must leave everything as it was: the program goes on and the partial file
    // stays.
    c.answerOK = false;
    c.onCancelButtonClk();
    EXPECT_EQ(c.asked, 1);
    EXPECT_FALSE(c.exitStatus);
    EXPECT_TRUE(fs::exists(CPartialFolder(c.temporaryFolder()) / "h"));

    c.answerOK = true;
    c.onCancelButtonClk();
    EXPECT_EQ(c.asked, 2);
    // Confirmed by the user, so the exit counts as a success and not as a failure.
    EXPECT_EQ(c.exitStatus, 0);
    EXPECT_FALSE(fs::exists(CPartialFolder(c.temporaryFolder()) / "h"));
    m_server.release("/lab/a/b/5/h");
}

TEST_F(UpdateControllerTest, AFailedInstallationChangesNothingAndStaysOnScreen)
{
    writeText(m_app / "a.txt", "old a");
    // The package downloads without complaint because its size is right; its entry points two
    // folders up, which comes to light during installation. a.txt would be fine by itself but must
    // not be replaced either.
    serveRelease("6", {{"a.txt", "new a"}, {"Bad.zip", MakeZip({{"../../escape", "x"}})}});
    handOver("manual", releaseAddress());
    ASSERT_TRUE(CRecordInstalledVersion(m_app / "Updater" / "UpdateClient_Status.xml", "5"));
    TestController c(1);
    ASSERT_NO_FATAL_FAILURE(checkAndDownload(c));
    ASSERT_EQ(c.outcome(), UpdateController::Outcome::Downloaded);
    c.onFinishBtnClk();
    EXPECT_EQ(c.outcome(), UpdateController::Outcome::Failed);
    // The program stays open so that the error can be read; it ends with status 1 once the button
    // is pressed.
    EXPECT_FALSE(c.exitStatus);
    EXPECT_EQ(c.label("errorField"), text("IDS_MSG_FAILFILETRANSFER"));
    EXPECT_EQ(readAll(m_app / "a.txt"), "old a");
    EXPECT_FALSE(fs::exists(m_root / "escape"));
    EXPECT_EQ(CReadInstalledVersion(m_app / "Updater" / "UpdateClient_Status.xml"), "5");
    grab(c, "nuvello-install-failed.png");
    c.onCancelButtonClk();
    EXPECT_EQ(c.exitStatus, 1);
}

TEST_F(UpdateControllerTest, BothProgramsRunFromTheirApplicationFolder)
{
    struct Case {
        const char* program;
        const char* element;
        fs::path status;
    } cases[] = {
        {"Nuvello", "UPDATEURL", fs::path("Updater") / "UpdateClient_Status.xml"},
        {"Nuvaro", "UPDATEURL_SOFTWARE", "UpdateClient_Status.xml"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.program);
        freshFolder();
        serveRelease("7", {{"f", "1"}});
        // The server keeps its list of requests across both cases, so the comparison below starts
        // from this count.
        const int before = int(m_server.requests().size());
        // An automatic run of a program whose installed version is current quits quietly.
        handOver("auto", releaseAddress(), k.element);
        // Recorded as version 7, the same as the release; the two programs keep their status file
        // in different places.
        ASSERT_TRUE(CRecordInstalledVersion(m_app / k.status, "7"));
        // The program is copied so that it runs from the prepared folder and finds its resources
        // and hand-over file there.
        fs::copy_file(fs::path(FOL_TEST_APP_DIR) / k.program, m_app / k.program);
        QProcess program;
        program.start(QString::fromStdString((m_app / k.program).string()), {"temp"});
        ASSERT_TRUE(program.waitForStarted(5000));
        // The program fetches its description from the server in this process, so the event loop
        // has to turn while it runs; a blocking wait would leave its requests unanswered.
        ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        // A check asks for the description twice and, with nothing to update, never for the file
        // f.
        EXPECT_EQ(m_server.requests().mid(before), (QStringList{"/lab/a/b/release.xml", "/lab/a/b/release.xml"}));
        EXPECT_TRUE(fs::exists(m_app / (std::string(k.program) == "Nuvello" ? "#UpdateProductTemp" : "#Updatetemp") /
                               "download" / "release.xml"));

        // Without the hand-over file it ends at once with a failure status.
        fs::remove(m_app / "Updater" / "UpdateXMLPath.xml");
        program.start(QString::fromStdString((m_app / k.program).string()), {"temp"});
        // Blocking is fine this time: without a hand-over file the program has no address to ask,
        // so it needs no answer from this process.
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 1);
    }
}

} // namespace
