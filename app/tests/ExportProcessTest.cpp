/*
 * Checks an album export end to end: first the plain rules for size estimates, disk space and file
 * names, then whole exports of the demo album in a temporary folder. A test sets up a dialog
 * double and queued alert answers, starts an export through the controller, and turns the event
 * loop until the workers are done. The evidence is then read from the dialog's recorded calls, the
 * alerts, the export log and a list that the renderer script writes. Request kind 1 makes
 * slideshow frames through that script, and kind 2 composes pages for an e-mail without it.
 * Answers and gate files have to be in place before the export reaches the point that needs them.
 */
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "CPaintShape.h"
#include "CDefaultEffectRenderers.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLExportPlan.h"
#include "FOLExportRequester.h"
#include "FOLMac_Edtr_Alert.h"
#include "support/TestEventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// --- the worker's rules -----------------------------------------------------------------------------

TEST(ExportRules, PageEstimate)
{
    // The figures fit three bytes per unit of area plus a fixed 102400: 100 × 100 × 3 = 30000, so
    // "jpeg" gives 132400. Only the exact lower-case "jpg" is divided by five, giving 26480. For
    // 60000 × 60000 the product is 10.8 billion, which is above the 32-bit limit.
    const struct {
        float w, h;
        const char* ext;
        std::uint64_t bytes;
    } cases[] = {
        {100, 100, "jpeg", 30000 + 102400},
        {100, 100, "jpg", (30000 + 102400) / 5},
        {100, 100, "JPG", 30000 + 102400},  // the case counts
        {-1000, 1000, "qvz", 0},            // negative gives nothing
        {60000, 60000, "png", 4294967295u}, // clamped to 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(FOLExportPageEstimate(c.w, c.h, QString::fromLatin1(c.ext)), c.bytes) << c.ext << " " << c.w;
}

TEST(ExportRules, DiskCheck)
{
    // The same 132400 as the undivided 100 × 100 estimate in the table above.
    const std::uint64_t e = 132400;
    EXPECT_TRUE(FOLDiskIsFull(e, e));      // exactly the estimate: full
    EXPECT_FALSE(FOLDiskIsFull(e + 1, e)); // one byte more passes
    EXPECT_TRUE(FOLDiskIsFull(0, 0));
    // 4 << 30 is 4294967296, one more than the largest clamped estimate, so even the clamp leaves
    // a passing value. The cast keeps the shift in 64 bits.
    EXPECT_FALSE(FOLDiskIsFull(std::uint64_t(4) << 30, 4294967295u));
}

TEST(ExportRules, OutputNamesNeverOverwrite)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // Opening for writing creates an empty file, and the temporary QFile closes it again at the
    // end of the statement.
    auto touch = [&](const QString& name) { QFile(folder + "/" + name).open(QIODevice::WriteOnly); };
    EXPECT_EQ(FOLExportOutputPath(folder, "", "Page001", "jpg"), folder + "/Page001.jpg");
    touch("Page001.jpg");
    touch("Page001_0.jpg");
    // The plain name and "_0" are taken, so the first free suffix is "_1"; numbering starts at 0.
    EXPECT_EQ(FOLExportOutputPath(folder, "", "Page001", "jpg"), folder + "/Page001_1.jpg");
    // Together with "_0" from above this occupies every suffix from 0 to 99.
    for (int n = 1; n <= 99; ++n)
        touch(QStringLiteral("Page001_%1.jpg").arg(n));
    // Past "_99" the numbering goes on; the plain file is never overwritten.
    EXPECT_EQ(FOLExportOutputPath(folder, "", "Page001", "jpg"), folder + "/Page001_100.jpg");
    // The prefix is part of the name that is tested for a clash: "xPage001.jpg" is free although
    // "Page001.jpg" exists, so no number is added.
    EXPECT_EQ(FOLExportOutputPath(folder, "x", "Page001", "jpg"), folder + "/xPage001.jpg");
}

// --- the worker on the demo album -------------------------------------------------------------------

// A dialog that asks for an export and notes what it is told.
class TestRequester : public FOLExportRequester {
public:
    // The item count follows the selection vector, so a test sets both by filling "selected" with
    // one entry per album page.
    int listCount() const override { return int(selected.size()); }
    // at() throws for an item outside the list, so a wrong index shows up as a test failure
    // instead of a random answer.
    bool isItemSelected(int item) const override { return selected.at(size_t(item)); }
    int getSelectedItemCount() const override { return int(std::count(selected.begin(), selected.end(), true)); }
    // A low resolution keeps the composed pages small, and the expected image size in the e-mail
    // test depends on it.
    int exportDPI() const override { return 30; }
    QString fileType() const override { return QStringLiteral("image/jpeg"); }
    QString fileExtension() const override { return QStringLiteral("jpg"); }
    QString exportFolder() const override { return folder; }

    // Each callback appends one line, so a test can compare both the arguments and the order of
    // the calls. A bool is written as 0 or 1.
    void setGenerateEnabled(bool enabled) override { calls << QStringLiteral("generate %1").arg(enabled); }
    // This overload takes a text and is noted as "slides"; the one with two integers is noted as
    // "bar", which keeps them apart in the list.
    void onUpdateProgressBar(int handled, const QString& text) override
    {
        calls << QStringLiteral("slides %1 ").arg(handled) + text;
    }
    void onUpdateExport(int a, int b) override { calls << QStringLiteral("export %1 %2").arg(a).arg(b); }
    void onCancel() override { calls << QStringLiteral("cancel"); }
    int getssMovieState() const override { return 1; }
    QString getSSPath() const override { return folder + "/show.mov"; }
    void showStopButton(bool stopShown) override { calls << QStringLiteral("stop shown %1").arg(stopShown); }
    void onUpdateProgressBar(int value, int code) override { calls << QStringLiteral("bar %1 %2").arg(value).arg(code); }
    void onPageProgress(int nSteps, const QString& status, const QString& count) override
    {
        calls << QStringLiteral("page ") + status + QLatin1Char(' ') + count;
    }
    // Kept apart from "calls": a mailing leaves no line there, so tests look at "mailed" for it.
    void onThreadCompleteEMail(const QStringList& files) override { mailed = files; }

    std::vector<bool> selected;
    QString folder;
    QStringList calls;
    QStringList mailed;
};

// Gives each test its own copy of the application folder with the demo album open, so tests may
// delete or rewrite pages freely. The temporary folder is declared first and therefore destroyed
// last, after everything that uses paths inside it.
class ExportProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AppTestSupport::guiApplication("ExportProcessTest");
        FOLInstallDefaultEffectRenderers();
    }

    void SetUp() override
    {
        m_app = std::filesystem::path(m_dir.path().toStdString()) / "Folianto";
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_TRUE(m_controller);
        ASSERT_TRUE(m_controller->openAlbumFile(QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string())));
        // The first page is the page in front, as its window would make it.
        m_controller->documentController().setCurrentDocument(
            dynamic_cast<FOLDocument*>(m_controller->albumData()->getDocPtr(0)));
        ASSERT_TRUE(m_controller->getActiveDoc());
        m_controller->setExportLogViewer([this](const std::filesystem::path&) { ++m_logShown; });
        m_controller->setSlideShowOpener([this](const QString& path, bool movie) { m_opened << path; });
        // Alerts are answered without a window. The text is noted, and the answer is the next
        // queued button index, or 0 when the queue is empty. In the yes/no questions 0 is "Yes"
        // and 1 is "No", so a test that wants "No" must queue it.
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_alerts << informative;
            return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        });
        m_out = m_dir.path() + "/out";
        QDir().mkpath(m_out);
        m_dialog.folder = m_out;
        // Pages 1 and 3 of three: the gap shows whether indexes refer to the album or to the
        // selection.
        m_dialog.selected = {true, false, true};
    }

    void TearDown() override
    {
        // The controller goes first, while the answerer and the dialog it may still call exist.
        // The answerer is static and captures this fixture, so it must be cleared before the
        // fixture is gone.
        m_controller.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
    }

    static QString text(const char* key) { return FOLMac_Edtr_Alert::text(QLatin1String(key)); }

    // A stand-in renderer that writes its output file; with a gate it first waits for the
    // gate file (the test holds the export on a page).
    QString renderer(bool gated)
    {
        // The script gets the page file as $1 and the output file as $2. It notes $1 in "runs"
        // before it waits, so a new entry there means that a page is being held. It removes the
        // gate file once through, so one gate file releases one page.
        const QString path = m_dir.path() + (gated ? "/gated" : "/renderer");
        QByteArray body = "echo \"$1\" >> \"" + (m_dir.path() + "/runs").toUtf8() + "\"\n";
        if (gated)
            body += "while [ ! -e \"" + gate().toUtf8() + "\" ]; do sleep 0.02; done\nrm -f \"" + gate().toUtf8() +
                    "\"\n";
        body += "echo frame > \"$2\"\n";
        AppTestSupport::writeScript(path, body);
        m_controller->setOutpressProgram(path.toStdString());
        return path;
    }
    QString gate() const { return m_dir.path() + "/gate"; }
    void open(const QString& file) { QFile(file).open(QIODevice::WriteOnly); }
    // Lists the page files the renderer was started with, in order. It is empty when the script
    // has not run, because the file does not exist then.
    QStringList runs() const
    {
        QFile in(m_dir.path() + "/runs");
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts)
                                            : QStringList();
    }
    QByteArray exportLog() const
    {
        QFile in(QString::fromStdString((m_app / "Export.log").string()));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // Turns the event loop between looks, because the export needs it to make progress. After 3000
    // turns the assertion fails, but that leaves only this helper; the calling test runs on.
    void waitUntil(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 3000 && !condition(); ++i)
            FOLTestEventLoop::turn();
        ASSERT_TRUE(condition());
    }
    void request(int kind)
    {
        // The kind must be set before exportPages() is called, as the call itself carries only the
        // dialog. A finished export puts it back to -1, so each request sets it anew.
        m_controller->m_nDlgForExport = kind;
        m_controller->exportPages(&m_dialog);
    }
    void finish() { ASSERT_TRUE(m_controller->waitForExportWorkers(120000)); }

    QTemporaryDir m_dir;
    std::filesystem::path m_app;
    std::unique_ptr<FOLController> m_controller;
    TestRequester m_dialog;
    QString m_out;
    QStringList m_alerts;
    QList<int> m_answers;
    QStringList m_opened;
    int m_logShown = 0;
};

TEST_F(ExportProcessTest, EmailPagesAreComposedInProcessAndListedForTheMail)
{
    m_controller->oFlagEmailPage = m_controller->oFlagExportEmail = true;
    m_controller->m_blWaterMarkOn = false;
    // This empty file forces the first page to "Page001_0.jpg", while page 3 keeps its plain name.
    // Its size of 0 is checked afterwards to show it was not written to.
    QFile(m_out + "/Page001.jpg").open(QIODevice::WriteOnly);  // an earlier file stays
    request(2);
    // 0 while the export runs; the end of the test expects 2 once it is over.
    EXPECT_EQ(m_controller->m_Control, 0);
    finish();
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    const QStringList expected = {m_out + "/Page001_0.jpg", m_out + "/Page003.jpg"};
    EXPECT_EQ(m_dialog.mailed, expected);
    EXPECT_EQ(m_controller->marrFilePathArray, expected);
    EXPECT_EQ(QFile(m_out + "/Page001.jpg").size(), 0);
    for (const QString& file : expected) {
        const QImage page(file);
        ASSERT_FALSE(page.isNull()) << file.toStdString();
        EXPECT_EQ(page.size(), QSize(240, 180));  // 8 × 6 inches at 30 DPI
    }
    const QString status = text("Generating Email...");
    // The counts 1/2 and 2/2 run over the selected pages, while the names and the values 0 and 2
    // in the "bar" lines follow the position in the album.
    EXPECT_EQ(m_dialog.calls, QStringList({"stop shown 1", "page " + status + "Page001... 1/2", "bar -1 3", "bar 0 3",
                                           "page " + status + "Page003... 2/2", "bar -1 3", "bar 2 3", "export 0 0"}));
    // The open first page needs no heading; the third was read from its file.
    EXPECT_EQ(exportLog(), QByteArray("exported successfully\n**********\n") + CAlbumManager::getPageName(2).toUtf8() +
                               "\n**********\nexported successfully\n");
    // The state after an export: no kind set, the control value back at 2 and both running flags
    // cleared, so that the next request is accepted.
    EXPECT_EQ(m_controller->m_nDlgForExport, -1);
    EXPECT_EQ(m_controller->m_Control, 2);
    EXPECT_FALSE(m_controller->m_blExportOn);
    EXPECT_FALSE(m_controller->bExportIsOn);
}

TEST_F(ExportProcessTest, NothingSelectedStartsNothing)
{
    m_dialog.selected = {false, false, false};
    // An empty selection ends the request before a record is made, so there is nothing to wait for
    // and finish() is not called.
    request(2);
    EXPECT_EQ(m_controller->m_Control, 2);
    EXPECT_EQ(m_controller->getExportParam(), nullptr);
    EXPECT_TRUE(m_dialog.calls.isEmpty());
    EXPECT_TRUE(m_alerts.isEmpty());
}

TEST_F(ExportProcessTest, SlideshowFramesGoThroughTheRendererAndTheResultIsOffered)
{
    renderer(false);
    m_controller->m_blWaterMarkOn = true;
    request(1);
    // The record is looked at between the request and finish(), while it belongs to this export.
    // It holds the selection as one 0 or 1 per album page.
    const EXPORT_INFO* record = m_controller->getExportParam();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->szExportPath, m_out + "/SlideShow_Temp");
    EXPECT_EQ(record->arrSelection, std::vector<int>({1, 0, 1}));
    EXPECT_EQ(m_controller->m_szFilePath, m_out + "/SlideShow_Temp");
    finish();
    // The frames' folder is the dialog's to make; without it the folder cannot be used.
    EXPECT_EQ(m_alerts, QStringList({text("IDS_EXPORT_FOLDER_UNUSABLE").arg(m_out + "/SlideShow_Temp")}));
    // The unusable folder is noticed before any page: a single closing call, no progress lines and
    // no renderer run.
    EXPECT_EQ(m_dialog.calls, QStringList({"export 1 1"}));
    EXPECT_TRUE(runs().isEmpty());

    m_alerts.clear();
    m_dialog.calls.clear();
    QDir().mkpath(m_out + "/SlideShow_Temp");
    // The path is the one getSSPath() answers, and the opener is expected to receive exactly that.
    QFile(m_out + "/show.mov").open(QIODevice::WriteOnly);  // the slideshow the dialog made
    m_answers = {0};  // open the slideshow
    request(1);
    finish();
    const QString first = CAlbumManager::getPageName(0);
    const QString third = CAlbumManager::getPageName(2);
    // The renderer gets the album's own page files, in album order and without the unselected
    // second page.
    EXPECT_EQ(runs(), QStringList({QString::fromStdString((m_app / "Demo Album" / "Demo" / "Page001.xpg").string()),
                                   QString::fromStdString((m_app / "Demo Album" / "Demo" / "Page003.xpg").string())}));
    EXPECT_TRUE(QFile::exists(m_out + "/SlideShow_Temp/" + first + ".jpg"));
    EXPECT_TRUE(QFile::exists(m_out + "/SlideShow_Temp/" + third + ".jpg"));
    // The page information files: the page name, then the photos present, numbered.
    QFile info(m_out + "/SlideShow_Temp/" + third + ".inf");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(info.readAll(), third.toUtf8() + "\r1 : photo2\r2 : photo3\r3 : photo1\r");
    EXPECT_EQ(m_alerts, QStringList({text("IDS_SLIDESHOW_MSG6")}));
    EXPECT_EQ(m_opened, QStringList({m_out + "/show.mov"}));
    EXPECT_EQ(m_dialog.calls.last(), "export 0 0");
    EXPECT_EQ(m_controller->m_SelectedItem, std::vector<int>({1, 0, 1}));
}

TEST_F(ExportProcessTest, ASecondRequestIsRefusedAndTheRunningExportGoesOn)
{
    renderer(true);
    QDir().mkpath(m_out + "/SlideShow_Temp");
    request(1);
    const EXPORT_INFO* running = m_controller->getExportParam();
    // Once the first page is noted, the renderer waits at the gate, so the second request surely
    // meets a running export.
    waitUntil([&] { return runs().size() == 1; });
    TestRequester other;
    other.folder = m_dir.path();
    other.selected = {true, true, true};
    // Set by hand because request() would pass the fixture's own dialog, not the other one.
    m_controller->m_nDlgForExport = 1;
    m_controller->exportPages(&other);
    EXPECT_EQ(m_alerts, QStringList({text("IDS_DLGEXPORT_MSG2")}));
    // The refused dialog gets this one call and nothing of the running export's progress.
    EXPECT_EQ(other.calls, QStringList({"generate 0"}));
    EXPECT_EQ(m_controller->getExportParam(), running);
    // The refusal above was answered with the default 0; this 1 waits for a question that comes
    // later.
    m_answers = {1};
    open(gate());
    // The second page must have started before the gate file is made again. By then the first
    // script has removed its gate; made earlier, both openings could fall on the same file and the
    // second page would wait without end.
    waitUntil([&] { return runs().size() == 2; });
    open(gate());
    finish();
    EXPECT_EQ(runs().size(), 2);
    EXPECT_EQ(m_dialog.calls.last(), "export 0 0");
}

TEST_F(ExportProcessTest, ACancelIsConfirmedByTheWorkerBeforeTheNextPage)
{
    renderer(true);
    QDir().mkpath(m_out + "/SlideShow_Temp");
    m_dialog.selected = {true, true, true};
    request(1);
    waitUntil([&] { return runs().size() == 1; });
    // The cancel only lowers the status at once. The page in work is finished, and the question
    // comes before the next one.
    m_controller->cancelExport();
    EXPECT_FALSE(m_controller->getExportStatus());
    // Queued before the gate opens, since an empty queue would answer 0 and stop the export here.
    m_answers = {1};  // "No": go on
    open(gate());
    // The second page can start only after the "No", which also raises the status again.
    waitUntil([&] { return runs().size() == 2; });
    EXPECT_EQ(m_alerts, QStringList({text("IDS_EMAIL_ABORT_PROCESS")}));
    EXPECT_TRUE(m_controller->getExportStatus());
    m_controller->cancelExport();
    m_answers = {0};  // "Yes": stop
    open(gate());
    finish();
    // Three pages were selected, so two runs show that the third was not started after the "Yes".
    EXPECT_EQ(runs().size(), 2);
    EXPECT_EQ(m_alerts, QStringList({text("IDS_EMAIL_ABORT_PROCESS"), text("IDS_EMAIL_ABORT_PROCESS")}));
    ASSERT_GE(m_dialog.calls.size(), 2);
    EXPECT_EQ(m_dialog.calls.mid(m_dialog.calls.size() - 2), QStringList({"export 1 1", "export 0 0"}));
    EXPECT_TRUE(m_opened.isEmpty());
    // The cancel belonged to that export: a later composition goes on without a question.
    EXPECT_TRUE(m_controller->getExportStatus());
    // With no export running the cancel has no effect, and the status stays true.
    m_controller->cancelExport();
    EXPECT_TRUE(m_controller->getExportStatus());
}

TEST_F(ExportProcessTest, FreeSpaceIsMeasuredBeforeEveryPage)
{
    renderer(false);
    QDir().mkpath(m_out + "/SlideShow_Temp");
    m_dialog.selected = {true, true, true};
    // One answer per page: two of a tebibyte, then 1000, which is below even the 26480 estimated
    // for a 100 × 100 "jpg". takeFirst() needs a value for each question, so the list must be as
    // long as the selection.
    QList<std::uint64_t> free = {std::uint64_t(1) << 40, std::uint64_t(1) << 40, 1000};
    int asked = 0;
    m_controller->setFreeSpaceQuery([&](const std::filesystem::path& folder) -> std::optional<std::uint64_t> {
        EXPECT_EQ(QString::fromStdString(folder.string()), m_out + "/SlideShow_Temp");
        ++asked;
        return free.takeFirst();
    });
    request(1);
    finish();
    EXPECT_EQ(asked, 3);
    // Three questions but two runs: the space is checked before the page is rendered, so the third
    // leaves no frame.
    EXPECT_EQ(runs().size(), 2);
    EXPECT_EQ(m_alerts, QStringList({text("IDS_DISKSPACE_FULL")}));
    // A full disk ends with this call, without the "export 0 0" that follows it after a cancel or
    // a failed frame.
    EXPECT_EQ(m_dialog.calls.last(), "export 1 1");
    EXPECT_EQ(m_controller->m_Control, 2);
    EXPECT_EQ(m_controller->m_nDlgForExport, -1);
}

TEST_F(ExportProcessTest, PagesThatCannotBeExportedAreSaidSo)
{
    // The second page's file is gone, the third uses a photo that is gone.
    const std::filesystem::path pages = m_app / "Demo Album" / "Demo";
    std::filesystem::remove(pages / "Page002.xpg");
    QFile third(QString::fromStdString((pages / "Page003.xpg").string()));
    ASSERT_TRUE(third.open(QIODevice::ReadOnly));
    QByteArray xml = third.readAll();
    // Closed first because the same object is opened again for writing. The new name is shorter
    // than the old one, so the file has to be emptied or its former end would remain.
    third.close();
    xml.replace("photo2.jpg", "gone.jpg");
    ASSERT_TRUE(third.open(QIODevice::WriteOnly | QIODevice::Truncate));
    third.write(xml);
    third.close();

    m_dialog.selected = {false, true, true};
    request(2);
    finish();
    EXPECT_TRUE(m_dialog.mailed.isEmpty());
    // Once for each of the two failed pages.
    EXPECT_EQ(m_dialog.calls.count("bar 0 1"), 2);
    const QByteArray log = exportLog();
    EXPECT_FALSE(log.contains("exported successfully")) << log.constData();
    EXPECT_EQ(log.count("could not be exported"), 2) << log.constData();
    EXPECT_TRUE(log.contains("MISSING Photo     :- ")) << log.constData();
    EXPECT_TRUE(log.contains("gone.jpg\n")) << log.constData();
    // The log is shown once for the whole export, not once per failed page.
    EXPECT_EQ(m_logShown, 1);

    // A slideshow stops at the missing photo and closes its dialog.
    renderer(false);
    QDir().mkpath(m_out + "/SlideShow_Temp");
    m_dialog.calls.clear();
    m_alerts.clear();
    m_dialog.selected = {false, false, true};
    request(1);
    finish();
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].contains("gone.jpg (Photo)") && m_alerts[0].contains(CAlbumManager::getPageName(2)))
        << m_alerts[0].toStdString();
    // A missing photo is found before the renderer starts, so the dialog is only told to cancel
    // and "runs" stays empty.
    EXPECT_EQ(m_dialog.calls, QStringList({"cancel"}));
    EXPECT_TRUE(runs().isEmpty());
}

// A page whose file cannot be read is left out of an e-mail: the user is told which before
// the other pages go to the mail.
TEST_F(ExportProcessTest, AnEmailNamesThePagesItLeavesOutBeforeItIsMailed)
{
    std::filesystem::remove(m_app / "Demo Album" / "Demo" / "Page002.xpg");
    // Replaces the fixture's answerer to make the order visible: had the mail gone out first, the
    // text would carry the suffix and the comparison below would fail.
    FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
        m_alerts << informative + (m_dialog.mailed.isEmpty() ? "" : " (after the mail)");
        return 0;
    });
    m_dialog.selected = {true, true, false};
    request(2);
    finish();
    // The mail list may still be on its way when the workers are done, so the event loop is turned
    // until it arrives.
    waitUntil([&] { return !m_dialog.mailed.isEmpty(); });
    EXPECT_EQ(m_dialog.mailed, QStringList({m_out + "/Page001.jpg"}));
    EXPECT_EQ(m_alerts, QStringList({text("IDS_EMAIL_PAGES_LEFT_OUT").arg(m_controller->albumData()->getPageNameFromLst(1))}));
}

TEST_F(ExportProcessTest, AFailedFrameStopsTheSlideshowNamingThePage)
{
    // The script fails on the first page it gets. The alert must join the page name, the exit
    // status and what was written to the error output.
    const QString failing = AppTestSupport::writeScript(m_dir.path() + "/failing",
                                                        "echo 'Outpress: the photo cannot be drawn' >&2\nexit 1\n");
    m_controller->setOutpressProgram(failing.toStdString());
    QDir().mkpath(m_out + "/SlideShow_Temp");
    request(1);
    finish();
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].startsWith(text("IDS_EXPORT_FAILED")));
    EXPECT_TRUE(m_alerts[0].contains(CAlbumManager::getPageName(0) + ": Outpress ended with status 1: Outpress: the "
                                                                     "photo cannot be drawn"))
        << m_alerts[0].toStdString();
    ASSERT_GE(m_dialog.calls.size(), 2);
    EXPECT_EQ(m_dialog.calls.mid(m_dialog.calls.size() - 2), QStringList({"export 1 1", "export 0 0"}));
    EXPECT_FALSE(exportLog().contains("exported successfully"));
}

TEST_F(ExportProcessTest, OnlyTheActivePageStaysLoadedForAnExport)
{
    // Brings pages 2 and 3 into memory beside the first, which is then made the current one, so
    // that there is something to let go.
    m_controller->openPage(1);
    m_controller->openPage(2);
    CAlbumManager& album = *m_controller->albumData();
    auto* second = dynamic_cast<FOLDocument*>(album.getDocPtr(1));
    ASSERT_TRUE(second && album.getDocPtr(2));
    m_controller->documentController().setCurrentDocument(dynamic_cast<FOLDocument*>(album.getDocPtr(0)));
    // A changed page is saved before it goes.
    second->Add(std::make_shared<CPaintShape>(FOLMakeRect(-50, -50, 100, 100), false), false);
    // Marks the page as changed, which is what makes clearMemoryForExport() write it. The size is
    // taken after the edit but before that call, so a difference can only come from the saving.
    second->updateChangeCount(FOLDocument::kChangeDone);
    const qint64 before = QFileInfo(album.getAbsolutePathOfPage(1)).size();
    m_controller->clearMemoryForExport();
    EXPECT_TRUE(album.getDocPtr(0));
    EXPECT_FALSE(album.getDocPtr(1));
    EXPECT_FALSE(album.getDocPtr(2));
    EXPECT_NE(QFileInfo(album.getAbsolutePathOfPage(1)).size(), before);
}

TEST_F(ExportProcessTest, ExportCommandStopsWhenSaveAsDoesNotSave)
{
    int dialogs = 0;
    m_controller->setExportDialogOpener([&](FOLDocument&) { ++dialogs; });
    // An album not yet saved makes the export command ask first. Both ways of not saving, the "No"
    // and the cancelled panel, must leave the dialog count at 0.
    m_controller->albumData()->setSavedFile(false);
    m_controller->setSaveAsPanel([](CAlbumManager&) { return false; });  // cancelled
    m_answers = {1};  // "No"
    m_controller->onExportClick();
    m_answers = {0};  // "Yes", then the panel is cancelled
    m_controller->onExportClick();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(m_alerts, QStringList({text("IDS_SAVE_EXALBUM"), text("IDS_SAVE_EXALBUM")}));
    // With the album marked as saved the command asks nothing and opens the dialog directly.
    m_controller->albumData()->setSavedFile(true);
    m_controller->onExportClick();
    EXPECT_EQ(dialogs, 1);
}

} // namespace
