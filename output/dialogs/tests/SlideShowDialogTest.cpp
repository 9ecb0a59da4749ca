// The slideshow generator on the demo album: frames from the export worker, the movie,
// and what the dialog does when something fails.
#include "support/AppTestSupport.h"
#include "TestApplication.h"
#include "support/EscapeAsCancel.h"
#include "support/EventWait.h"
#include "support/LibraryWait.h"

#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "CDefaultEffectRenderers.h"
#include "CDlgSlideShow.h"
#include "CDlgSlideShowPlay.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMovieMetadata.h"
#include "CSlideShowPlayer.h"
#include "FOLSlideShowBundle.h"
#include "FOLThumbListCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Expectations fetch their wording by key from the same lookup the alerts use, so a reworded or
// translated message does not break the tests.
QString text(const char* key) { return FOLMac_Edtr_Alert::text(QLatin1String(key)); }
QString text(const char* key, const QString& a, const QString& b)
{
    return FOLMac_Edtr_Alert::text(QLatin1String(key), a, b);
}

// Each test gets its own temporary folder, a started controller with the demo album as current
// document, and recorders in place of alerts and choosers. A test fills m_answers if it needs
// other buttons than the first, builds a dialog with dialog(), runs it with generate(), then
// compares m_alerts and m_opened with what should have been shown and opened.
class SlideShowDialogTest : public ::testing::Test {
protected:
    // Runs once per suite, so it runs again for the derived desktop fixture.
    static void SetUpTestSuite()
    {
        TestApplication();
        FOLInstallDefaultEffectRenderers();
    }

    void SetUp() override
    {
        // The user's folders (videos) are the test's own.
        qputenv("HOME", m_dir.path().toUtf8());
        m_app = fs::path(m_dir.path().toStdString()) / "Folianto";
        // HOME has to be set before this call, or startup would see the real user's folders. A
        // failed assertion here makes the framework skip the test body, while TearDown still runs.
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_TRUE(m_controller);
        ASSERT_TRUE(m_controller->openAlbumFile(QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string())));
        m_controller->documentController().setCurrentDocument(
            dynamic_cast<FOLDocument*>(m_controller->albumData()->getDocPtr(0)));
        // Asking a virtual method works here because SetUp runs on the fully constructed fixture;
        // in the constructor the derived override would not be seen yet.
        if (!desktopShows())
            m_controller->setSlideShowOpener([this](const QString& path, bool movie) { m_opened << path; });
        // Alerts are answered at once instead of waiting for a click. The text is recorded before
        // the answer is given, so m_alerts keeps the order in which they came up.
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_alerts << informative;
            // The answer is a button index taken from the front of the queue. An empty queue gives
            // 0, the first button, which is "Yes" for the questions here; {0, 1} answers the first
            // question yes and the second no, and later ones yes again.
            return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        });
        m_out = m_dir.path() + "/Shows";
        QDir().mkpath(m_out);
        // The folder chooser always picks m_out, and the file chooser returns an empty string, so
        // no file is picked.
        CDlgSlideShow::setChoosers([this](QWidget*, const QString&) { return m_out; },
                                   [](QWidget*, const QString&, const QStringList&, int&) { return QString(); });
    }

    // Whether the desktop as it is shows what is made, rather than the test noting it.
    virtual bool desktopShows() const { return false; }

    void TearDown() override
    {
        // The controller goes first, so an alert raised while it shuts down still finds the
        // answerer. The answerer holds this fixture's pointer and is dropped before the fixture is
        // gone.
        m_controller.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
    }

    // A dialog saving into m_out with the pages chosen.
    std::unique_ptr<CDlgSlideShow> dialog(const std::vector<int>& pages)
    {
        auto d = std::make_unique<CDlgSlideShow>(*m_controller);
        // Pressing the folder button runs the chooser set in SetUp, which makes m_out the save
        // folder.
        d->btnMainExePathClk();
        auto* list = d->findChild<FOLThumbListCtrl*>();
        EXPECT_TRUE(list);
        // Clears whatever the dialog selected on opening, so exactly the given pages are chosen.
        // Page indices count from zero: 2 is the album's third page.
        list->deSelectAll();
        for (int page : pages)
            list->selectItem(page, page, false);
        return d;
    }

    // Starts the generation and waits until the dialog is idle again.
    bool generate(CDlgSlideShow& d)
    {
        bool ended = false, made = false;
        QEventLoop loop;
        // The loop is the connection's context object, so the connection ends with it and the
        // lambda cannot touch these locals after the function returns, even though the dialog
        // lives on.
        QObject::connect(&d, &CDlgSlideShow::generationEnded, &loop, [&](bool ok) {
            ended = true;
            made = ok;
            loop.quit();
        });
        // After five minutes the loop quits with ended still false, and the expectation below
        // reports it instead of the test run hanging.
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);  // a guard against a hang only
        d.btnStartStopClk();
        // A run may end before the click returns. Quitting a loop that has not started has no
        // effect, so entering it then would wait for the guard timer.
        if (d.isRunning())
            loop.exec();
        EXPECT_TRUE(ended);
        // The dialog's signal does not by itself show that the workers are done, so they are
        // awaited too; events still queued are then delivered before the caller checks anything.
        EXPECT_TRUE(m_controller->waitForExportWorkers(120000));
        QCoreApplication::processEvents();
        return made;
    }

    // A stand-in renderer: a JPEG for the pages whose file name contains `good`, text
    // (no picture) for the others.
    void standInRenderer(const QString& good)
    {
        const QString jpeg = m_dir.path() + "/frame.jpg";
        QImage frame(64, 48, QImage::Format_RGB888);
        frame.fill(Qt::darkCyan);
        ASSERT_TRUE(frame.save(jpeg, "JPG"));
        // The script gets the page file as its first argument and the output path as its second.
        // With "Page003" as the good part, a file name containing it gets the JPEG and any other
        // gets the word "frame". Both branches succeed, so the bad picture has to be noticed from
        // its content and not from the exit status.
        const QByteArray body = "case \"$1\" in *" + good.toUtf8() + "*) cp \"" + jpeg.toUtf8() +
                                "\" \"$2\" ;; *) echo frame > \"$2\" ;; esac\n";
        m_controller->setOutpressProgram(AppTestSupport::writeScript(m_dir.path() + "/renderer", body).toStdString());
    }

    // The generator's own work folders under "Temp".
    QStringList workFolders() const
    {
        // Matches the folders by name prefix, so a folder left behind by any run shows up.
        return QDir(QString::fromStdString(m_controller->workFolder().string()))
            .entryList({"SlideShow-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Checked after successful and failed runs alike: the button offers a start again, the name
    // field can be edited, and no work folder is left.
    void expectIdle(CDlgSlideShow& d)
    {
        auto* start = d.findChild<QPushButton*>("m_GenSS");
        EXPECT_EQ(start->text(), text("StartExport"));
        EXPECT_TRUE(start->isEnabled());
        EXPECT_TRUE(d.findChild<QLineEdit*>("m_references")->isEnabled());
        EXPECT_FALSE(d.isRunning());
        EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(',').toStdString();
    }

    // Declared first and so destroyed last: the folder must outlast the members that use files in
    // it.
    QTemporaryDir m_dir;
    fs::path m_app;
    std::unique_ptr<FOLController> m_controller;
    QString m_out;
    QStringList m_alerts;
    // Button indices for the coming alerts, used front to back.
    QList<int> m_answers;
    // Paths handed to the slideshow opener; stays empty in the desktop fixture, which sets no
    // opener.
    QStringList m_opened;
};

}  // namespace

TEST_F(SlideShowDialogTest, PagesBecomeAMovieWithTheAlbumsInformation)
{
    auto d = dialog({0, 2});
    d->findChild<QLineEdit*>("m_references")->setText("Holiday");
    ASSERT_TRUE(generate(*d)) << d->lastResult().error << " | " << m_alerts.join('|').toStdString();
    // The file name is the text of the name field plus the extension.
    const QString movie = m_out + "/Holiday.mov";
    ASSERT_TRUE(QFileInfo::exists(movie));
    EXPECT_EQ(d->lastResult().frameCount, 2);
    EXPECT_TRUE(d->lastResult().missingFrames.empty());
    std::string error;
    const auto archive = FOLReadMovieInfoArchive(movie.toStdString(), error);
    ASSERT_TRUE(archive) << error;
    const auto info = FOLDecodeSlideShowInfo(*archive);
    ASSERT_TRUE(info);
    const CAlbumManager& album = *m_controller->albumData();
    // The name stored in the movie is the album's project name, not the "Holiday" typed for the
    // file, and the size field carries the album's description.
    EXPECT_EQ(info->Name, album.getProjectName().toStdString());
    EXPECT_EQ(info->Size, album.getDescription().toStdString());
    // The page count covers the two chosen pages, while the photo counts below are those of the
    // whole album.
    EXPECT_EQ(info->NoOfPages, 2);
    EXPECT_EQ(info->NoOfPhotos, album.getNoOfPhotosUsedInAlbum());
    EXPECT_EQ(info->NoOfUnqPhotos, album.getNoOfUniquePhotosUsedInAlbum());

    // Offered once the movie is there, and opened on "Yes".
    EXPECT_EQ(m_alerts, QStringList({text("IDS_SLIDESHOW_MSG6")}));
    EXPECT_EQ(m_opened, QStringList({movie}));
    expectIdle(*d);
    // The save folder is a slideshow category now, and the album remembers the run.
    const CCategoryInfoGrp* group = m_controller->appInfo().getCategoryGrp(CAppInfo::kSlideShows);
    // The category is named after the last part of the save folder, here "Shows" from m_out.
    ASSERT_TRUE(group && group->getCatInfoFromName("Shows"));
    EXPECT_EQ(group->getCatInfoFromName("Shows")->m_szPath, m_out);
    EXPECT_EQ(album.m_SlideShowInfo.szName, "Holiday");
    // The fallback of 0 makes a value that was never stored fail the check.
    EXPECT_EQ(m_controller->getProfileInt("Preferences", "ExportDPI", 0), 72);

    // The library lists the movie with the album's information.
    {
        CDlgSlideShowPlay library(*m_controller);
        waitForThumbnails(library);
        ASSERT_EQ(library.items().size(), 1u);
        EXPECT_EQ(library.items()[0].slideshow, fs::path(movie.toStdString()));
        EXPECT_EQ(library.projectName, album.getProjectName());
        EXPECT_EQ(library.albumSize, album.getDescription());
        EXPECT_EQ(library.nNoOfPages, 2);
    }

    // A second dialog for the album starts from that run; a second run adds no category.
    EXPECT_TRUE(GrabToPng(*d, "SlideShowDialog"));
    d.reset();
    // Built directly, because dialog() would press the folder button and so hide whether the save
    // folder was remembered.
    auto again = std::make_unique<CDlgSlideShow>(*m_controller);
    EXPECT_EQ(again->findChild<QLineEdit*>("m_references")->text(), "Holiday");
    EXPECT_EQ(again->m_szExePath, m_out);
    const int categories = group->count();
    again->findChild<FOLThumbListCtrl*>()->deSelectAll();
    // One page this time, so a frame count of 1 proves that the result is not left over from the
    // first run with its two frames.
    again->findChild<FOLThumbListCtrl*>()->selectItem(1, 1, false);
    m_alerts.clear();
    m_answers = {0, 1};  // replace the movie; do not open it
    ASSERT_TRUE(generate(*again));
    EXPECT_EQ(m_alerts, QStringList({text("IDS_MSG_1083", "Holiday.mov", m_out), text("IDS_SLIDESHOW_MSG6")}));
    EXPECT_EQ(group->count(), categories);
    EXPECT_EQ(again->lastResult().frameCount, 1);
}

// Leaves the slideshow opener unset, so answering "Yes" goes through the program's own way of
// opening a movie.
class SlideShowOnTheDesktopTest : public SlideShowDialogTest {
protected:
    bool desktopShows() const override { return true; }
};

// "Open it now?" Yes on a desktop without a program for movies (no xdg-open in PATH): the
// user is told so and where the movie is.
TEST_F(SlideShowOnTheDesktopTest, YesWithoutAProgramForMoviesSaysSoAndWhereTheMovieIs)
{
    const QByteArray path = qgetenv("PATH");
    // Restores PATH even when an assertion leaves the test early; the change would otherwise reach
    // later tests in the same process.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    qputenv("PATH", m_dir.path().toUtf8() + "/nothing");
    auto d = dialog({0});
    d->findChild<QLineEdit*>("m_references")->setText("Holiday");
    ASSERT_TRUE(generate(*d)) << d->lastResult().error << " | " << m_alerts.join('|').toStdString();
    const QString movie = m_out + "/Holiday.mov";
    ASSERT_TRUE(QFileInfo::exists(movie));
    // The second alert may come after the generation has ended, so it is awaited before the list
    // is compared.
    ASSERT_TRUE(waitUntil([&] { return m_alerts.size() >= 2; })) << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts, QStringList({text("IDS_SLIDESHOW_MSG6"), FOLMac_Edtr_Alert::text("IDS_SS_NO_MOVIE_PROGRAM", movie)}));
}

TEST_F(SlideShowDialogTest, FailuresAreReportedAndTheDialogIsIdleAgain)
{
    struct Case {
        // Serves as trace label and as movie name. The names differ, so no case meets an earlier
        // case's movie and its replace question.
        const char* what;
        const char* good;  // the pages the renderer draws
        bool failing;      // the renderer fails
        const char* alert;
        bool made;
    };
    // Pages 0 and 2 are exported in each case. In the last one only the third page's file name
    // contains "Page003", so one frame remains, the movie is still made, and the alert names the
    // first page as left out.
    const Case cases[] = {
        {"renderer fails", "", true, "IDS_EXPORT_FAILED", false},
        {"no frame is a picture", "nothing", false, "IDS_SLIDESHOW_MOVIE_ERR", false},
        {"one frame is not a picture", "Page003", false, "IDS_SLIDESHOW_FRAMES_LEFT_OUT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.failing)
            m_controller->setOutpressProgram(
                AppTestSupport::writeScript(m_dir.path() + "/failing", "exit 1\n").toStdString());
        else
            standInRenderer(c.good);
        auto d = dialog({0, 2});
        d->findChild<QLineEdit*>("m_references")->setText(c.what);
        m_alerts.clear();
        m_opened.clear();
        EXPECT_EQ(generate(*d), c.made);
        // Fatal, because the next check reads the first alert.
        ASSERT_FALSE(m_alerts.isEmpty());
        // Compares only the text before the first placeholder, since the rest holds values filled
        // in at run time: "Left out: %1" would be compared as "Left out: ".
        EXPECT_TRUE(m_alerts[0].startsWith(text(c.alert).section('%', 0, 0))) << m_alerts[0].toStdString();
        const QString movie = m_out + "/" + c.what + ".mov";
        EXPECT_EQ(QFileInfo::exists(movie), c.made);
        // "Show it?" only for a movie that was made.
        EXPECT_EQ(m_alerts.contains(text("IDS_SLIDESHOW_MSG6")), c.made);
        EXPECT_EQ(m_opened, c.made ? QStringList({movie}) : QStringList());
        if (c.made) {
            EXPECT_TRUE(m_alerts[0].contains(CAlbumManager::getPageName(0)));
            EXPECT_EQ(d->lastResult().frameCount, 1);
        }
        expectIdle(*d);
    }
}

// Idle, Escape closes the dialog as its Cancel does, wherever the focus is: the page list's
// thumbnails, a field, a button.
TEST_F(SlideShowDialogTest, EscapeClosesTheIdleDialogWhereverTheFocusIs)
{
    CDlgSlideShow d(*m_controller);
    // Collects the controls on which Escape did not close the dialog, so a failure names them all
    // at once.
    const QStringList kept = controlsKeepingEscape(d);
    EXPECT_TRUE(kept.isEmpty()) << "Escape left the dialog open on " << kept.join(", ").toStdString();
}

TEST_F(SlideShowDialogTest, StartingChecksTheRequest)
{
    CAppInfo& prefs = m_controller->appInfo();
    // Nothing stored: the user's videos folder is the save folder; a stored option file
    // that is gone starts off, its key holding the option's default folder.
    prefs.setPrefrenceInfo("AudioPathForSlideShow", m_dir.path() + "/gone.mp3");
    {
        // A scope of its own, so this dialog is gone before the next ones store their own save
        // folder.
        CDlgSlideShow d(*m_controller);
        EXPECT_EQ(d.m_szExePath, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
        EXPECT_TRUE(QFileInfo(d.m_szExePath).isDir());
        EXPECT_FALSE(d.findChild<QCheckBox*>("m_chkAudio")->isChecked());
        EXPECT_EQ(prefs.getPrefrenceInfo("AudioPathForSlideShow").toString(),
                  QString::fromStdString(m_app.string()) + "/Audio");
    }

    auto d = dialog({});
    m_alerts.clear();
    // Clicked directly and not through generate(), which expects a run to end; here the request is
    // refused and the alert is there when the call returns.
    d->btnStartStopClk();
    EXPECT_EQ(m_alerts, QStringList({text("IDS_MSG_1256")}));
    // The resolution and the save folder are stored even though the request was refused.
    EXPECT_EQ(m_controller->getProfileInt("Preferences", "ExportDPI", 0), 72);
    EXPECT_EQ(prefs.getPrefrenceInfo("ExePathForSlideShow").toString(), m_out);

    const struct {
        const char* name;
        const char* alert;
    } names[] = {{"", "IDS_SLIDESHOW_MSG1"}, {"a/b", "IDS_SLIDESHOW_BAD_NAME"}};
    for (const auto& n : names) {
        auto named = dialog({0});
        named->findChild<QLineEdit*>("m_references")->setText(n.name);
        m_alerts.clear();
        named->btnStartStopClk();
        EXPECT_EQ(m_alerts, QStringList({text(n.alert)})) << n.name;
        EXPECT_FALSE(named->isRunning());
    }

    // An existing movie kept on "No".
    QFile(m_out + "/Keep.mov").open(QIODevice::WriteOnly);
    auto keep = dialog({0});
    keep->findChild<QLineEdit*>("m_references")->setText("Keep");
    m_alerts.clear();
    // Index 1 is the "No" button of the replace question.
    m_answers = {1};
    keep->btnStartStopClk();
    EXPECT_EQ(m_alerts, QStringList({text("IDS_MSG_1083", "Keep.mov", m_out)}));
    EXPECT_FALSE(keep->isRunning());
    // The file was created empty, so a size of 0 shows that nothing was written over it.
    EXPECT_EQ(QFileInfo(m_out + "/Keep.mov").size(), 0);
}

TEST_F(SlideShowDialogTest, PagesBecomeAPlayerBundleThatPlays)
{
    auto d = dialog({0, 2});
    d->findChild<QLineEdit*>("m_references")->setText("Trip");
    d->findChild<QRadioButton*>("ssModeApp")->setChecked(true);
    ASSERT_TRUE(generate(*d)) << d->lastResult().error << " | " << m_alerts.join('|').toStdString();
    const fs::path bundle = (m_out + "/Trip.app").toStdString();
    EXPECT_TRUE(fs::is_regular_file(bundle / "Contents" / "Lanternia"));
    // Masks out the owner's execute bit, so the other permission bits do not matter.
    EXPECT_EQ(fs::status(bundle / "Contents" / "Lanternia").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(fs::file_size(bundle / "Contents" / "Resources" / kSlideShowThumbFile), 30099u);
    EXPECT_EQ(m_opened, QStringList({m_out + "/Trip.app"}));
    expectIdle(*d);

    std::string error;
    const auto resource = FOLReadSlideShowResource(bundle / "Contents" / "Resources" / kSlideShowResourceFile, error);
    ASSERT_TRUE(resource) << error;
    EXPECT_EQ(resource->info.Name, m_controller->albumData()->getProjectName().toStdString());
    // One flag for each album page, 1 for chosen: pages 0 and 2 of three give 1, 0, 1.
    EXPECT_EQ(resource->selection, (std::vector<int>{1, 0, 1}));
    ASSERT_EQ(resource->pages.size(), 2u);
    // The number is the page's place in the album counted from one, not its place in the show: the
    // second slide is index 2, hence 3.
    EXPECT_EQ(resource->pages[1].number, 3);

    // The library lists it with the album's information.
    {
        CDlgSlideShowPlay library(*m_controller);
        waitForThumbnails(library);
        ASSERT_EQ(library.items().size(), 1u);
        EXPECT_EQ(library.items()[0].slideshow, bundle);
        EXPECT_EQ(library.projectName, m_controller->albumData()->getProjectName());
        EXPECT_EQ(library.nNoOfPages, 2);
    }

    // The bundle's player shows the first page as the renderer drew it.
    CSlideShowPlayer player(*resource);
    ASSERT_EQ(player.slides().size(), 2u);
    // The image keeps the size it was drawn in; the window size set next is only for the saved
    // picture.
    EXPECT_EQ(player.slides()[0].image.size(), QSize(1024, 768));
    player.resize(800, 660);
    EXPECT_TRUE(player.grab().save("LanterniaDemoFirstSlide.png"));
}
