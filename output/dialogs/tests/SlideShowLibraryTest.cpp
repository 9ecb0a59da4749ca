// The slideshow library dialog over a folder of bundles and movies.
#include "support/AppTestSupport.h"
#include "TestApplication.h"
#include "support/LibraryWait.h"
#include "support/EventWait.h"

#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "CDlgSlideShowPlay.h"
#include "FOLController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacCMBitmap.h"
#include "FOLPagePreviewTrailer.h"
#include "FOLQImageBridge.h"
#include "FOLSlideShowBundle.h"
#include "FOLMoviePoster.h"
#include "FOLSlideShowMovie.h"
#include "FOLThumbListCtrl.h"
#include "FOLWindowRoles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Alert wording is looked up by key here instead of being spelled out, so rewording a message does
// not break an expectation. The second form fills one argument into the text, such as a path.
QString text(const char* key) { return FOLMac_Edtr_Alert::text(QLatin1String(key)); }
QString text(const char* key, const QString& a) { return FOLMac_Edtr_Alert::text(QLatin1String(key), a); }

// Each test gets its own application folder and a "Shows" category folder holding A.app, B.app,
// C.mov and D.txt. Only A and C qualify for the list, so item 0 is the bundle and item 1 the
// movie, and tests rely on those indexes. Alerts and launches go to hooks that note them in
// m_alerts and m_launched, so nothing blocks on a user. Slideshows a test adds are made before it
// builds the dialog.
class SlideShowLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestApplication(); }

    void SetUp() override
    {
        // The application folder lies inside the temporary folder, so whatever the program writes
        // there goes away with m_dir.
        m_app = fs::path(m_dir.path().toStdString()) / "Folianto";
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_TRUE(m_controller);
        // The hook notes the text and answers with the first entry of m_answers, or 0 when none is
        // queued. A test therefore queues answers only where it wants something other than button
        // 0.
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_alerts << informative;
            return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        });
        // No player is run: the path and the kind are noted, for example "/x/C.mov movie", and
        // true reports the launch as done. Tests of the real launch put the default back with an
        // empty function.
        CDlgSlideShowPlay::setLauncher([this](const QString& slideshow, bool movie) {
            m_launched << slideshow + (movie ? " movie" : " bundle");
            return true;
        });
        m_shows = fs::path(m_dir.path().toStdString()) / "Shows";
        fs::create_directories(m_shows);
        // makeBundle and makeMovie write into m_shows, so the path must be set and the folder
        // created before they are called.
        makeBundle("A");
        fs::create_directories(m_shows / "B.app" / "Contents" / "Resources");  // no thumbnail: not listed
        makeMovie("C");
        std::ofstream(m_shows / "D.txt") << "text";
        // "Gone" points to a folder that is never created, which lets a test check that such a
        // category is left out while "Shows" is offered.
        CCategoryInfoGrp* group = m_controller->appInfo().getCategoryGrp(CAppInfo::kSlideShows);
        group->insertCatInfo("Gone", m_dir.path() + "/gone", ".app", true, true);
        group->insertCatInfo("Shows", QString::fromStdString(m_shows.string()), ".app", true, true);
    }

    // The hooks belong to the classes, not to this object, and their lambdas hold its this
    // pointer. They must be emptied here, or a later alert would write into a fixture that no
    // longer exists. The controller goes first, while the alert hook can still answer it.
    void TearDown() override
    {
        m_controller.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
        CDlgSlideShowPlay::setLauncher({});
    }

    // Writes m_shows/name.app through the program's own bundle writer, so the dialog reads the
    // real format. The ASSERT in here ends only this helper; the calling test goes on after a
    // failure.
    void makeBundle(const std::string& name)
    {
        const fs::path player = fs::path(m_dir.path().toStdString()) / "player.app";
        fs::create_directories(player / "Contents");
        // The player is a few letters of text and no real program. The Play test relies on this
        // for its bundle whose player cannot start.
        std::ofstream(player / "Contents" / "Lanternia") << "player";
        QImage square(100, 100, QImage::Format_RGB888);
        square.fill(Qt::darkBlue);
        FOLSlideShowBundleJob job;
        job.player = player;
        job.bundle = m_shows / (name + ".app");
        // Two pages, five photos and four different ones: distinct numbers, so a label showing the
        // wrong count is noticed.
        job.info = {"Bundle album", "20 x 20 cm", 2, 5, 4};
        // The thumbnail is what gets a bundle listed: B.app, which has none, stays out of the
        // list.
        job.thumbnail = FOLPagePreviewTrailerBlock(*FOLBitmapFromImage(square, true), {2000, 2000}, 72, 0);
        ASSERT_TRUE(FOLWriteSlideShowBundle(job).ok);
    }

    // Writes m_shows/name.mov from a single frame. Each call saves the same frame.jpg again, and
    // the information differs from the bundle's in every value, so a test can tell which item the
    // fields describe.
    void makeMovie(const std::string& name)
    {
        const fs::path frame = fs::path(m_dir.path().toStdString()) / "frame.jpg";
        QImage image(64, 48, QImage::Format_RGB888);
        // The poster check in the first test looks for this colour, so changing it means changing
        // the limits there.
        image.fill(Qt::darkRed);
        ASSERT_TRUE(image.save(QString::fromStdString(frame.string()), "JPG"));
        FOLSlideShowMovieJob job;
        job.frames = {frame};
        job.output = m_shows / (name + ".mov");
        job.info = {"Movie album", "A4", 1, 3, 2};
        ASSERT_TRUE(FOLWriteSlideShowMovie(job).ok);
    }

    // Both helpers find a widget by its object name and use it unchecked, so the name must be one
    // the dialog really gives to a label or a push button.
    QString field(CDlgSlideShowPlay& d, const char* name) { return d.findChild<QLabel*>(name)->text(); }
    bool enabled(CDlgSlideShowPlay& d, const char* name) { return d.findChild<QPushButton*>(name)->isEnabled(); }
    // Clicks the library's Mail button.
    static void clickMail(CDlgSlideShowPlay& d)
    {
        QTest::mouseClick(d.findChild<QPushButton*>("otlMail"), Qt::LeftButton);
    }

    // Declared first and so destroyed last: the folder is still there while the other members are
    // taken down.
    QTemporaryDir m_dir;
    fs::path m_app;
    fs::path m_shows;
    std::unique_ptr<FOLController> m_controller;
    // The text of each alert in the order shown. It grows until a test clears it, so tests that
    // compare the whole list clear it just before the step they check.
    QStringList m_alerts;
    // Button indexes to answer with, used up from the front.
    QList<int> m_answers;
    QStringList m_launched;
};

}  // namespace

TEST_F(SlideShowLibraryTest, ListsTheSlideshowsWithTheirInformation)
{
    // As the program sets it: a movie shows its first picture.
    FOLThumbListCtrl::setPosterFrameProvider([](const QString& movie) { return FOLMoviePosterFrame(movie); });
    CDlgSlideShowPlay d(*m_controller);
    waitForThumbnails(d);
    auto* list = d.findChild<FOLThumbListCtrl*>();
    // The poster is read from the cell, so item 1 must have its picture before cellImage is asked
    // for it.
    ASSERT_TRUE(waitUntil([&] { return list->hasThumbnail(1); }));
    const QImage poster = list->cellImage(1);
    const QColor middle = poster.pixelColor(poster.rect().center());
    // Dark red is 128, 0, 0. The limits of 100 and 40 leave room for what JPEG and scaling change,
    // yet a blank or grey cell would still fail.
    EXPECT_TRUE(middle.red() > 100 && middle.green() < 40 && middle.blue() < 40) << middle.name().toStdString();
    // The provider is shared by all lists, so it is taken away again before other tests build
    // theirs.
    FOLThumbListCtrl::setPosterFrameProvider(nullptr);
    auto* categories = d.findChild<QListWidget*>("m_CategoryList");
    ASSERT_EQ(categories->count(), 1);  // a category whose folder is gone is not offered
    EXPECT_EQ(categories->item(0)->text(), "Shows");
    // B.app has no thumbnail and D.txt is no slideshow, which leaves two of the four entries.
    ASSERT_EQ(d.items().size(), 2u);
    EXPECT_EQ(d.items()[0].slideshow, m_shows / "A.app");
    EXPECT_EQ(d.items()[1].slideshow, m_shows / "C.mov");
    // The first item is chosen as the dialog opens, so its fields are filled without a call to
    // selectItem.
    EXPECT_EQ(d.selectedItem(), 0);
    EXPECT_EQ(field(d, "txtAlbumName"), "Bundle album");
    EXPECT_EQ(field(d, "txtAlbumSize"), "20 x 20 cm");
    EXPECT_EQ(field(d, "txtAlbumNoOfPages"), "2");
    EXPECT_EQ(field(d, "txtAlbumNoOfPhotos"), "5");
    EXPECT_EQ(field(d, "txtAlbumNoOfUniqPhotos"), "4");
    EXPECT_EQ(field(d, "txtSlideShowPath"), QString::fromStdString((m_shows / "A.app").string()));
    EXPECT_TRUE(enabled(d, "otlPlay") && enabled(d, "otlMail") && enabled(d, "otlDelete"));
    d.resize(900, 420);
    // Saving does not create folders, so "grabs" must exist beside the test application folder or
    // this expectation fails.
    EXPECT_TRUE(d.grab().save(QString::fromStdString(
        (fs::path(FOL_TEST_APP_DIR).parent_path() / "grabs" / "SlideShowLibrary.png").string())));

    // Item 0 is still chosen here, so the first launch is the bundle and the one after
    // selectItem(1) is the movie. The check of m_launched depends on that order.
    d.onDlgSSPlayBtnPlay();
    d.selectItem(1);
    EXPECT_EQ(field(d, "txtAlbumName"), "Movie album");
    // The expected text is worked out from the real file size with the program's own formatter, as
    // the size of the written movie is not fixed here.
    EXPECT_EQ(field(d, "txtSlideShowSize"),
              QString::fromStdString(FOLSlideShowSizeText(fs::file_size(m_shows / "C.mov"))));
    d.onDlgSSPlayBtnPlay();
    EXPECT_EQ(m_launched, QStringList({QString::fromStdString((m_shows / "A.app").string()) + " bundle",
                                       QString::fromStdString((m_shows / "C.mov").string()) + " movie"}));
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_EQ(m_controller->appInfo().getPrefrenceInfo("Last SlideShow Drawer").toInt(), 0);
}

TEST_F(SlideShowLibraryTest, AMalformedSlideshowIsAReadingError)
{
    // A movie whose items are cut off, and a bundle whose resources are not an archive.
    const std::string junk(200, 'x');
    std::ofstream(m_shows / "E.mov") << junk;
    // The bundle is written whole first and then only its resource file is overwritten. Its
    // thumbnail stays, so it is still listed and the error comes up on choosing it.
    makeBundle("F");
    std::ofstream(m_shows / "F.app" / "Contents" / "Resources" / kSlideShowResourceFile) << junk;
    CDlgSlideShowPlay d(*m_controller);
    waitForThumbnails(d);
    // A, C, E and F are listed in that order, which puts the two damaged ones at 2 and 3.
    ASSERT_EQ(d.items().size(), 4u);
    for (int index : {2, 3}) {
        // Cleared in each round, so the comparison also proves that one choice raises exactly one
        // alert.
        m_alerts.clear();
        d.selectItem(index);
        EXPECT_EQ(m_alerts, QStringList({text("IDS_SS_READING_ERR")})) << index;
        EXPECT_EQ(field(d, "txtAlbumName"), "Bundle album");  // the fields keep what they showed
    }
}

TEST_F(SlideShowLibraryTest, DeleteRemovesOnlyTheChosenSlideshow)
{
    CDlgSlideShowPlay d(*m_controller);
    waitForThumbnails(d);
    d.selectItem(1);
    // The one queued answer is used up by the first Delete. The second finds the queue empty, gets
    // 0 and goes ahead.
    m_answers = {1};  // "No"
    d.onDlgSSPlayBtnDelete();
    EXPECT_TRUE(fs::exists(m_shows / "C.mov"));
    m_alerts.clear();
    d.onDlgSSPlayBtnDelete();
    // The file name is joined to the end of the message, not filled in as an argument.
    EXPECT_EQ(m_alerts, QStringList({text("IDS_SS_DELETE_MSG") + "C.mov"}));
    EXPECT_FALSE(fs::exists(m_shows / "C.mov"));
    // With C.mov gone only A.app remains, so index 0 below is the bundle.
    ASSERT_EQ(d.items().size(), 1u);
    EXPECT_TRUE(fs::exists(m_shows / "D.txt"));
    d.selectItem(0);
    d.onDlgSSPlayBtnDelete();
    EXPECT_FALSE(fs::exists(m_shows / "A.app"));
    // B.app was never listed, and deleting its neighbours must leave it alone, as with D.txt
    // above.
    EXPECT_TRUE(fs::exists(m_shows / "B.app"));
    EXPECT_TRUE(d.items().empty());
    EXPECT_FALSE(enabled(d, "otlPlay") || enabled(d, "otlMail") || enabled(d, "otlDelete"));
}

TEST_F(SlideShowLibraryTest, MailHandsTheMovieOrTheZippedBundleToTheMailProgram)
{
    // The real xdg-email, with a stand-in mail program that notes the address it is given.
    const QString record = m_dir.path() + "/mailto";
    // The script appends its first argument as a line of its own, so two mails give two lines in
    // the record, in the order sent.
    const QString mailer = AppTestSupport::writeScript(m_dir.path() + "/mailer", "echo \"$1\" >> \"" +
                                                                                     record.toUtf8() + "\"\n");
    // xdg-email takes the mail program from MAILER. It is set in this process because the tools
    // started from here inherit the environment.
    qputenv("MAILER", mailer.toUtf8());
    CDlgSlideShowPlay d(*m_controller);
    waitForThumbnails(d);
    // The mail program is started while the program goes on; Mail waits for the hand-off.
    d.selectItem(1);
    clickMail(d);
    // Mail is off while a hand-off runs, so a second one cannot be started by clicking again.
    // isMailing tells when it has ended.
    EXPECT_FALSE(enabled(d, "otlMail"));
    ASSERT_TRUE(waitUntil([&] { return !d.isMailing(); }));
    EXPECT_TRUE(enabled(d, "otlMail"));
    d.selectItem(0);
    clickMail(d);
    ASSERT_TRUE(waitUntil([&] { return !d.isMailing(); }));
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    QFile in(record);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QStringList mails = QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(mails.size(), 2);
    EXPECT_TRUE(mails[0].startsWith("mailto:")) << mails[0].toStdString();
    EXPECT_TRUE(mails[0].contains("subject=C")) << mails[0].toStdString();
    // The movie is attached from where it lies, without a copy or a zip.
    EXPECT_TRUE(mails[0].endsWith("&attach=" + QString::fromStdString((m_shows / "C.mov").string())))
        << mails[0].toStdString();
    // The bundle went zipped, from a mail folder of its own.
    const QString attach = "&attach=";
    ASSERT_TRUE(mails[1].contains(attach)) << mails[1].toStdString();
    // Everything after the last "&attach=" is the path, with its percent codes turned back into
    // characters so that it can be opened as a file.
    const QString zip = QUrl::fromPercentEncoding(mails[1].mid(mails[1].lastIndexOf(attach) + attach.size()).toUtf8());
    EXPECT_TRUE(zip.endsWith("/A.app.zip")) << zip.toStdString();
    // The archive is listed with unzip to show that A.app itself is its top folder, so unpacking
    // gives back a whole bundle.
    QProcess list;
    list.start("unzip", {"-l", zip});
    ASSERT_TRUE(list.waitForFinished());
    EXPECT_TRUE(list.readAllStandardOutput().contains("A.app/Contents/Resources/SS_Thumb.vls"));

    // A mail program that fails is reported, with where the zip to attach was kept.
    const QString failing = AppTestSupport::writeScript(m_dir.path() + "/failing", "exit 3\n");
    qputenv("MAILER", failing.toUtf8());
    // The bundle chosen for the second mail is still chosen, so this click mails A.app once more.
    clickMail(d);
    ASSERT_TRUE(waitUntil([&] { return !d.isMailing(); }));
    ASSERT_EQ(m_alerts.size(), 1);
    // Filling a line break in as the argument and splitting there gives the wording before and
    // after the path. This works only while the message has no line break of its own, hence the
    // check for two parts.
    const QStringList around = text("IDS_SS_MAIL_KEPT", "\n").split('\n');
    ASSERT_EQ(around.size(), 2);
    EXPECT_TRUE(m_alerts[0].startsWith(around[0]) && m_alerts[0].endsWith(around[1])) << m_alerts[0].toStdString();
    // Cutting both parts off leaves the path. With 20 characters before it, 1 after it and an
    // alert of 60, this takes 39 characters from position 20.
    const QString kept = m_alerts[0].mid(around[0].size(), m_alerts[0].size() - around[0].size() - around[1].size());
    EXPECT_TRUE(kept.endsWith("/A.app.zip") && QFileInfo::exists(kept)) << kept.toStdString();
    // The variable belongs to the whole process and would otherwise reach the tests that follow.
    qunsetenv("MAILER");

    // A new library clears the mail folders of earlier days, beside the e-mail dialog's,
    // and keeps today's: a draft may still attach their zips.
    const fs::path folder = fs::path(zip.toStdString()).parent_path();
    // The zip lies in a folder of its own one level below the mail root, so its parent's parent is
    // the root.
    const fs::path root = folder.parent_path();
    EXPECT_EQ(root, m_app / "Email");
    const fs::path old = root / "2026-12-01 09-00-00";
    fs::create_directories(old);
    // The zip is written before the time is set, because creating a file in a folder renews the
    // folder's own time.
    std::ofstream(old / "B.app.zip") << "zip";
    // One folder is made 49 hours old and must go, the other 20 hours old and must stay, so the
    // limit has to lie between the two.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(49));
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(20));
    // Building a second dialog is what sets off the clearing; the first one is still alive at this
    // point.
    CDlgSlideShowPlay again(*m_controller);
    waitForThumbnails(again);
    EXPECT_TRUE(QFileInfo::exists(zip)) << zip.toStdString();
    EXPECT_FALSE(fs::exists(old));
}

// Play with the desktop as it is: a movie goes to xdg-open; when no program shows it, or the
// bundle's player cannot start, the user is told so and where the slideshow lies.
TEST_F(SlideShowLibraryTest, PlaySaysWhyNothingShowsTheSlideshowAndWhereItIs)
{
    // The noting hook from SetUp is removed, so Play takes its real way through the desktop's
    // opener or the bundle's player.
    CDlgSlideShowPlay::setLauncher({});
    const QByteArray path = qgetenv("PATH");
    // The guard puts PATH back even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    const QString desktop = m_dir.path() + "/desktop";  // the only folder of PATH
    const QString opened = m_dir.path() + "/opened";
    const QString movie = QString::fromStdString((m_shows / "C.mov").string());
    const QString bundle = QString::fromStdString((m_shows / "A.app").string());
    // The exit codes are those of xdg-open: 3 says a needed tool was not found, 4 that the action
    // failed. Code 3 must give the same message as having no xdg-open at all, and code 4 a
    // different one.
    const struct {
        const char* what;
        QByteArray opener;  // xdg-open's body; none on the desktop when empty
        int item;           // 0 the bundle, 1 the movie
        QString alert;      // empty: shown without a word
    } cases[] = {
        {"no opener", {}, 1, text("IDS_SS_NO_MOVIE_PROGRAM", movie)},
        {"no program for movies", "exit 3\n", 1, text("IDS_SS_NO_MOVIE_PROGRAM", movie)},
        {"a program that fails", "exit 4\n", 1, text("IDS_SS_MOVIE_NOT_SHOWN", movie)},
        {"a program that shows it", "printf '%s' \"$1\" > '" + opened.toUtf8() + "'\n", 1, {}},
        {"a bundle whose player cannot start", {}, 0, text("IDS_SS_PLAYER_NOT_STARTED", bundle)},
    };
    CDlgSlideShowPlay d(*m_controller);
    waitForThumbnails(d);
    auto* play = d.findChild<QPushButton*>("otlPlay");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied for each case, so an opener from the case before cannot answer for
        // this one.
        QDir(desktop).removeRecursively();
        QDir().mkpath(desktop);
        if (!c.opener.isEmpty())
            AppTestSupport::writeScript(desktop + "/xdg-open", c.opener);
        qputenv("PATH", desktop.toUtf8());
        m_alerts.clear();
        // A record left by an earlier case would end the wait below at once.
        QFile::remove(opened);
        d.selectItem(c.item);
        ASSERT_TRUE(play->isEnabled());
        QTest::mouseClick(play, Qt::LeftButton);
        if (c.alert.isEmpty()) {
            // The opener runs as a separate process, so its record may appear some time after the
            // click.
            ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(opened); }));
            QFile in(opened);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(in.readAll()), movie);
            // The opener may still be running when its record appears. The extra 200 ms gives an
            // alert about its end time to show up before the list is checked for being empty.
            QTest::qWait(200);
            EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
        } else {
            // A failure is known only after the started program ends or cannot start, so the alert
            // is waited for and not expected straight after the click.
            ASSERT_TRUE(waitUntil([&] { return !m_alerts.isEmpty(); }));
            EXPECT_EQ(m_alerts, QStringList{c.alert});
        }
    }
}

// Mail on a desktop that lacks what it needs: the user hears which part is missing or
// failed, and where the slideshow lies to send it by hand; nothing is handed over.
TEST_F(SlideShowLibraryTest, MailSaysWhyTheSlideshowCannotGoAndWhereItIs)
{
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    const QString desktop = m_dir.path() + "/desktop";  // the only folder of PATH
    const QString handed = m_dir.path() + "/handed";
    const QString movie = QString::fromStdString((m_shows / "C.mov").string());
    const QString bundle = QString::fromStdString((m_shows / "A.app").string());
    const QByteArray mailTool = "touch '" + handed.toUtf8() + "'\n";
    // Each case takes away or breaks one thing. The second has a zip that succeeds, so the missing
    // xdg-email is what gets reported, and the last has both tools, so only the blocked folder can
    // stop it. That last message takes no path.
    const struct {
        const char* what;
        QByteArray mailer;  // xdg-email's body; not on the desktop when empty
        QByteArray zipper;  // zip's body; not on the desktop when empty
        bool blockedFolder; // a file where the mail folders go
        int item;           // 0 the bundle, 1 the movie
        QString alert;
    } cases[] = {
        {"a movie without xdg-email", {}, {}, false, 1, text("IDS_SS_NO_MAIL_TOOL", movie)},
        {"a bundle without xdg-email", {}, "exit 0\n", false, 0, text("IDS_SS_NO_MAIL_TOOL", bundle)},
        {"a bundle without zip", mailTool, {}, false, 0, text("IDS_SS_NOT_ZIPPED", bundle)},
        {"a bundle zip fails on", mailTool, "exit 15\n", false, 0, text("IDS_SS_NOT_ZIPPED", bundle)},
        {"no room for the mail folder", mailTool, "exit 0\n", true, 0, text("IDS_MSG_EMAILCONTL")},
    };
    CDlgSlideShowPlay d(*m_controller);
    waitForThumbnails(d);
    const QString root = QString::fromStdString((m_app / "Email").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(desktop).removeRecursively();
        QDir().mkpath(desktop);
        if (!c.mailer.isEmpty())
            AppTestSupport::writeScript(desktop + "/xdg-email", c.mailer);
        if (!c.zipper.isEmpty())
            AppTestSupport::writeScript(desktop + "/zip", c.zipper);
        // The root may be a folder or, after a blocked case, a plain file. The two calls cover one
        // kind each, so every case starts with nothing there.
        QDir(root).removeRecursively();
        QFile::remove(root);
        // A plain file under the name of the mail root keeps any folder from being made below it.
        if (c.blockedFolder) {
            QFile blocker(root);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        qputenv("PATH", desktop.toUtf8());
        m_alerts.clear();
        d.selectItem(c.item);
        clickMail(d);
        // Both conditions are needed: the alert may come up before mailing has ended, and the
        // check that Mail is enabled again would then run too early.
        ASSERT_TRUE(waitUntil([&] { return !d.isMailing() && !m_alerts.isEmpty(); }));
        EXPECT_EQ(m_alerts.join('|').toStdString(), c.alert.toStdString());
        EXPECT_FALSE(QFileInfo::exists(handed));
        EXPECT_TRUE(enabled(d, "otlMail"));
    }
    QFile::remove(root);
}

// A slideshow moved or deleted outside the program while the library was open: choosing it,
// Play and Mail say it is gone from where the list shows it, rather than calling it damaged or
// blaming the player or the mailer, and it leaves the list, nothing chosen in its place.
TEST_F(SlideShowLibraryTest, AGoneSlideshowIsSaidSoAndLeavesTheList)
{
    // Play has to go its real way here, or the noting hook would report a launch of a slideshow
    // that is gone.
    CDlgSlideShowPlay::setLauncher({});
    const QString handed = m_dir.path() + "/handed";
    qputenv("MAILER", AppTestSupport::writeScript(m_dir.path() + "/mailer", "touch '" + handed.toUtf8() + "'\n").toUtf8());
    // With these two the list holds A, C, E and F: a bundle and a movie for Mail, besides the ones
    // used for choosing and for Play.
    makeBundle("E");
    makeMovie("F");
    CDlgSlideShowPlay d(*m_controller);
    waitForThumbnails(d);
    auto* list = d.findChild<FOLThumbListCtrl*>();
    // Finds a row by the file name in its text, or gives -1. Rows move up as slideshows leave, so
    // an index from an earlier case cannot be used again. The match is by part of the text, so no
    // file name may contain another.
    const auto indexOf = [&](const fs::path& slideshow) {
        for (int i = 0; i < list->getTotalCount(); ++i) {
            QString path;
            list->getItemText(i, &path);
            if (path.contains(QString::fromStdString(slideshow.filename().string())))
                return i;
        }
        return -1;
    };
    const struct {
        const char* button;  // none: the slideshow went before it was chosen
        fs::path gone;
    } cases[] = {{nullptr, m_shows / "C.mov"}, {"otlPlay", m_shows / "A.app"}, {"otlMail", m_shows / "F.mov"},
                 {"otlMail", m_shows / "E.app"}};
    // Counts down by one for each case, from 4 to 0, which shows that a case takes out one row and
    // no more.
    int listed = list->getTotalCount();
    ASSERT_EQ(listed, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button ? c.button : "choosing") + " " + c.gone.filename().string());
        const int index = indexOf(c.gone);
        ASSERT_GE(index, 0);
        // With a button the slideshow is chosen while it still exists, so the loss is met by the
        // button. Without one it is chosen only after it is gone.
        if (c.button)
            d.selectItem(index);
        // remove_all serves both kinds, since a bundle is a folder and a movie a single file.
        fs::remove_all(c.gone);
        m_alerts.clear();
        if (c.button) {
            QTest::mouseClick(d.findChild<QPushButton*>(c.button), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !d.isMailing() && !m_alerts.isEmpty(); }));
            // Gives a second alert time to arrive; joined to the first, it would fail the
            // comparison below.
            QTest::qWait(100);
        } else {
            // Choosing reports the loss before it returns, so this branch needs no wait.
            d.selectItem(index);
        }
        EXPECT_EQ(m_alerts.join('|').toStdString(), text("IDS_SS_GONE", QString::fromStdString(c.gone.string())).toStdString());
        EXPECT_EQ(list->getTotalCount(), --listed);
        EXPECT_EQ(indexOf(c.gone), -1) << "still listed";
        // Nothing is chosen in place of the lost item, so all three buttons are off even while
        // other slideshows remain.
        for (const char* button : {"otlPlay", "otlMail", "otlDelete"})
            EXPECT_FALSE(enabled(d, button)) << button;
    }
    EXPECT_FALSE(QFileInfo::exists(handed));
    qunsetenv("MAILER");
}

TEST_F(SlideShowLibraryTest, AMovieAboveTheMailLimitIsNotMailed)
{
    const QString record = m_dir.path() + "/mailto";
    const QString mailer = AppTestSupport::writeScript(m_dir.path() + "/mailer", "echo \"$1\" >> \"" +
                                                                                     record.toUtf8() + "\"\n");
    qputenv("MAILER", mailer.toUtf8());
    const fs::path big = m_shows / "Big.mov";
    fs::copy_file(m_shows / "C.mov", big);
    // The copy is stretched to 5 * 1048576 + 1 = 5242881 bytes, one byte above 5 MiB, so the limit
    // is tested right at its edge.
    fs::resize_file(big, 5 * 1048576 + 1);
    CDlgSlideShowPlay d(*m_controller);
    waitForThumbnails(d);
    // The new file's place in the list is looked up by path, so the test does not depend on how
    // the names are sorted.
    int index = -1;
    for (size_t i = 0; i < d.items().size(); ++i)
        if (d.items()[i].slideshow == big)
            index = int(i);
    ASSERT_GE(index, 0);
    d.selectItem(index);
    // Whatever choosing the stretched file may have reported is dropped, so only what Mail says is
    // compared.
    m_alerts.clear();
    clickMail(d);
    ASSERT_TRUE(waitUntil([&] { return !d.isMailing(); }));
    EXPECT_EQ(m_alerts, QStringList{text("IDS_MESSAGE_NOT_SENT") + "\n" + QString::fromStdString(big.string())});
    EXPECT_FALSE(QFileInfo::exists(record));
    qunsetenv("MAILER");
}

TEST_F(SlideShowLibraryTest, WithoutCategoriesNothingCanBeChosen)
{
    CCategoryInfoGrp* group = m_controller->appInfo().getCategoryGrp(CAppInfo::kSlideShows);
    // Removing entry 0 moves the rest down, so the loop ends when the group is empty, however many
    // categories it began with.
    while (group->count() > 0)
        group->delCatInfoFromIdx(0);
    CDlgSlideShowPlay d(*m_controller);
    EXPECT_TRUE(d.items().empty());
    EXPECT_FALSE(enabled(d, "otlPlay") || enabled(d, "otlMail") || enabled(d, "otlDelete"));
    // The buttons are off and a click would do nothing, so the handlers are called directly. Each
    // must notice by itself that nothing is chosen, which gives the same alert twice.
    d.onDlgSSPlayBtnPlay();
    d.onDlgSSPlayBtnGenearteEmail();
    EXPECT_EQ(m_alerts, QStringList({text("IDS_SELECT_EXE_MSG"), text("IDS_SELECT_EXE_MSG")}));
}

TEST_F(SlideShowLibraryTest, CloseGivesTheGalleriesTheirLibraryBack)
{
    // A gallery that only counts how often it is told to restore its library. The other overrides
    // are there because the role cannot be created without them.
    struct Gallery : FOLGalleryRole {
        bool performKeyEquivalent(int, unsigned long) override { return false; }
        int itemCount() const override { return 0; }
        QString itemText(bool, int) const override { return {}; }
        void setBorderColor(bool, int, const QColor&, unsigned) override {}
        void restoreLastLibrary() override { ++restored; }
        int restored = 0;
    } gallery;
    // Stands in for the program's windows and gives the controller the roles in which the gallery
    // is entered.
    struct Windows : FOLControllerWindows {
        FOLWindowRoles* windowRoles() override { return &roles; }
        FOLWindowRoles roles;
    } windows;
    windows.roles.setGallery(&gallery);
    m_controller->setWindows(&windows);
    {
        CDlgSlideShowPlay d(*m_controller);
        d.show();
        // The Close button both hides the dialog and restores the gallery, once.
        d.findChild<QPushButton*>("otlClose")->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(gallery.restored, 1);
    }
    // Closed any other way, the kind is left as it is.
    {
        CDlgSlideShowPlay d(*m_controller);
        d.show();
        d.close();
        // The count is still the 1 from the first dialog, so close() added nothing.
        EXPECT_EQ(gallery.restored, 1);
    }
    // The windows object is local to this test while the controller lives on until TearDown, so
    // the pointer is taken back before it would dangle.
    m_controller->setWindows(nullptr);
}
