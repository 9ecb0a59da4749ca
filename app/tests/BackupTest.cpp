// Project backup and restore: the demo album packed into one archive, restored into a second
// application folder and rendered as before; damaged archives refused; nothing replaced.
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CZipPackage.h"
#include "FOLApplicationFolder.h"
#include "FOLBackupWindows.h"
#include "FOLController.h"
#include "FOLDummyWindowController.h"
#include "FOLImageKeys.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLPagePreviewBlocks.h"
#include "FOLProjectBackup.h"
#include "FOLQImageBridge.h"
#include "FOLSmallControls.h"
#include "FOLStringTable.h"
#include "WindowTestApplication.h"
#include "../../panels/controls/tests/support/SharedChooserRun.h"
#include "ZipWriter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

// Stream-buffer iterators copy the bytes unformatted, so white space and zero bytes survive. A
// file that cannot be opened gives an empty string, not an error.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file below the folder with its bytes, by relative path.
std::map<std::string, std::string> contents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    // A missing folder counts as an empty one; the recursive iterator would throw on it.
    if (!fs::exists(folder))
        return files;
    // Folders themselves are not recorded, so two snapshots are equal when they hold the same
    // files with the same bytes, whatever empty folders lie between them.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = readAll(entry.path());
    return files;
}

// The image files a page names, in the order of the check.
std::vector<std::string> referencesOf(const fs::path& page)
{
    std::vector<std::string> files;
    FOLLoadedPageFile loaded;
    // A page that does not load gives an empty list, the same as a page that names no files.
    if (!FOLLoadPageFileXml(QString::fromStdString(page.string()), loaded))
        return files;
    // An element without text gives null, from which no std::string may be made, so it is passed
    // over.
    for (const FOLPageFileReference& reference : FOLPageFileReferences(loaded.document))
        if (const char* text = reference.element->GetText())
            files.push_back(text);
    return files;
}

// Runs the given program on one page in a process of its own and reads back the bitmap file it
// wrote. The result is a null image when that file cannot be read, so a caller checks for null
// before it compares.
QImage rendered(const fs::path& outpress, const fs::path& page, const fs::path& out)
{
    QProcess process;
    // The arguments go as a list and through no shell, so the space in "Demo Album" needs no
    // quoting. The wait below allows 300000 ms, five minutes.
    process.start(QString::fromStdString(outpress.string()),
                  {QString::fromStdString(page.string()), QString::fromStdString(out.string()), "Export"});
    EXPECT_TRUE(process.waitForFinished(300000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    auto bitmap = FOLMacCMBitmap::fromFile(out.string(), FOLImagePassword().c_str(), false);
    // Both sides of a comparison are brought to one pixel format, because QImage's comparison also
    // looks at the format.
    return bitmap ? FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGB32) : QImage();
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the controller can make any window.
        WindowTestApplication();
        m_root = fs::path(m_dir.path().toStdString());
        // Restored fonts go to the user's font folder, here the test's own.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((m_root / "data").string()));
        m_app = m_root / "First";
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_NE(m_controller, nullptr);
        ASSERT_TRUE(m_controller->openAlbumFile(QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string())));
        // The answerer is process-wide and holds this fixture's pointer, so TearDown has to take
        // it out before the fixture goes.
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            m_alerts << alert.title + ": " + alert.informative;
            m_styles << alert.style;
            return 0;
        });
    }
    void TearDown() override
    {
        // The controller goes first, while the answerer, the environment and the application
        // folder it worked with are still in place. The rest puts process-wide settings back,
        // since the next test runs in the same process and the temporary folder is about to
        // vanish.
        m_controller.reset();
        FOLMac_Edtr_Alert::setFullAnswerer({});
        qunsetenv("XDG_DATA_HOME");
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
    }

    // A second application folder to restore into.
    fs::path secondFolder()
    {
        const fs::path second = m_root / "Second";
        // Copied on the first call alone, so a later call in the same test finds what was restored
        // there in between.
        if (!fs::exists(second))
            AppTestSupport::copyApplicationFolder(second);
        return second;
    }

    // Describes a backup of the album now open. The chosen name lies in the temporary root and its
    // extension is exchanged for the archive's: "Keep.xlb" is written as Keep.dat.
    FOLProjectBackup::BackupRequest request(const std::string& chosen) const
    {
        FOLProjectBackup::BackupRequest r;
        r.applicationFolder = m_app;
        r.albumFile = m_controller->albumData()->get_LBM_FilePath();
        r.pageFolder = m_controller->albumData()->getPageFolder();
        r.chosenFile = QString::fromStdString((m_root / chosen).string());
        return r;
    }

    // Declared first and so destroyed last: the folder on disk outlives the other members, which
    // refer to paths in it.
    QTemporaryDir m_dir;
    fs::path m_root, m_app;
    std::unique_ptr<FOLController> m_controller;
    QStringList m_alerts;
    // Filled alongside m_alerts by the answerer from SetUp. Tests clear m_alerts alone, so the two
    // lists match by index only until then.
    QList<FOLMac_Edtr_Alert::Style> m_styles;
};

// Follows one album all the way: backed up with a favourite, its archive listed, restored into the
// second folder, its pages rendered against the originals, then opened. Two more restores of the
// same archive check the numbering and the typed name, so each later step relies on the folders
// the earlier ones left.
TEST_F(BackupTest, TheDemoAlbumComesBackWholeInAnotherApplicationFolder)
{
    CAlbumManager* original = m_controller->albumData();
    // A backup request names the album by its file on disk, so the favourite is saved into that
    // file before the backup is made.
    original->addFileToFavPhotoList(QString::fromStdString((m_app / "Demo Album" / "Pictures" / "photo2.jpg").string()));
    ASSERT_TRUE(saveProject(*original));
    ASSERT_TRUE(m_controller->backupTo(QString::fromStdString((m_root / "Trip.xlb").string())));
    // Success notes: the information icon, titled with the program's name.
    EXPECT_EQ(m_alerts, QStringList{QGuiApplication::applicationDisplayName() + ": " + FOLMac_Edtr_Alert::text("IDS_MSG_EXPORT_SUCCESS")});
    EXPECT_EQ(m_styles, QList<FOLMac_Edtr_Alert::Style>{FOLMac_Edtr_Alert::Style::Informational});
    // The chosen Trip.xlb gives Trip.dat beside it, and "Trip" is also the one top folder that
    // holds every entry.
    const fs::path archive = m_root / "Trip.dat";
    const CZipListing listing = CCheckZipFile(archive);
    ASSERT_TRUE(listing.ok) << listing.error;
    // A search backwards from position 0 can match only at the start: it gives 0 for
    // "Trip/Demo.xlb" and npos for a name outside the folder.
    for (const std::string& name : listing.names)
        EXPECT_EQ(name.rfind("Trip/", 0), 0u) << name;
    const auto has = [&](const std::string& name) {
        return std::find(listing.names.begin(), listing.names.end(), name) != listing.names.end();
    };
    // One or more entries of each kind the archive carries. The album and its page folder keep
    // their own name, Demo, inside the folder named after the archive.
    for (const char* entry : {"Trip/Demo.xlb", "Trip/Demo/Page001.xpg", "Trip/Demo/Page003.xpg", "Trip/Photos/photo1.jpg",
                              "Trip/Photos/photo3.jpg", "Trip/Brushes/clipart1.png", "Trip/Masks/Oval mask.png",
                              "Trip/Borders/Gold frame.png", "Trip/Fonts/DejaVuSans.ttf", "Trip/Fonts/DejaVuSerif.ttf"})
        EXPECT_TRUE(has(entry)) << entry;
    EXPECT_FALSE(fs::exists(m_app / "BackupTemp"));
    // A photo used on several pages is packed once; every page points where a restore puts it.
    EXPECT_EQ(std::count(listing.names.begin(), listing.names.end(), "Trip/Photos/photo1.jpg"), 1);

    const fs::path second = secondFolder();
    FOLController restoring(AppTestSupport::controllerOptions(second));
    // From here the process-wide application folder is the second copy. The first controller keeps
    // its album open, so `original` can still be compared with the restored album further down.
    FOLSetApplicationFolder(second);
    m_alerts.clear();
    ASSERT_TRUE(restoring.RestoreProcessClk(QString::fromStdString(archive.string())));
    EXPECT_EQ(m_alerts, QStringList{QGuiApplication::applicationDisplayName() + ": " + FOLMac_Edtr_Alert::text("IDS_MSG_IMPORT_SUCCESS")});
    // The restored names are the archive's folder name with a suffix for the kind: Trip becomes
    // Trip_Album under Projects, Trip_Photos under Photos and Trip_Brushes under Brushes.
    const fs::path album = second / "Projects" / "Trip_Album.xlb";
    ASSERT_TRUE(fs::exists(album));
    EXPECT_FALSE(fs::exists(second / "BackupTemp"));
    EXPECT_TRUE(fs::exists(second / "Photos" / "Trip_Photos" / "photo2.jpg"));
    EXPECT_TRUE(fs::exists(second / "Brushes" / "Trip_Brushes" / "clipart2.png"));
    // SetUp pointed XDG_DATA_HOME at "data" in the temporary root, so the font arrives there and
    // the fonts of the user running the tests are left alone.
    EXPECT_TRUE(fs::exists(m_root / "data" / "fonts" / "DejaVuSerif.ttf"));

    for (int page = 1; page <= 3; ++page) {
        const std::string name = "Page00" + std::to_string(page) + ".xpg";
        SCOPED_TRACE(name);
        const fs::path restoredPage = second / "Projects" / "Trip_Album" / name;
        // The restored pages name the files this restore put in place.
        for (const std::string& file : referencesOf(restoredPage)) {
            // The slash after the folder matters: without it a path in a neighbour such as
            // "Second2" would pass as well.
            EXPECT_EQ(file.rfind(second.string() + "/", 0), 0u) << file;
            EXPECT_TRUE(fs::exists(file)) << file;
        }
        // Each restored page renders as the original does.
        const QImage before = rendered(fs::path(FOL_TEST_APP_DIR) / "Outpress", m_app / "Demo Album" / "Demo" / name,
                                       m_root / ("before" + std::to_string(page) + ".qvz"));
        // Both renders use the same Outpress from the test application folder, so the two runs
        // differ in the page they are given and not in the program.
        const QImage after = rendered(fs::path(FOL_TEST_APP_DIR) / "Outpress", restoredPage,
                                      m_root / ("after" + std::to_string(page) + ".qvz"));
        // Two null images compare equal, so without this check two failed renders would pass for a
        // match.
        ASSERT_FALSE(before.isNull());
        EXPECT_EQ(before.size(), after.size());
        EXPECT_TRUE(before == after);
    }

    // The restored album opens, under its new name.
    FOLStringTable::resetShared();
    // The restore above ran on a controller that had not been started; opening an album comes
    // after start().
    ASSERT_EQ(restoring.start(), FOLController::StartResult::Running);
    ASSERT_TRUE(restoring.openAlbumFile(QString::fromStdString(album.string())));
    CAlbumManager* restoredAlbum = restoring.albumData();
    EXPECT_EQ(restoredAlbum->getProjectName(), "Trip_Album");
    EXPECT_EQ(restoredAlbum->getNoOfAlbumPages(), 3);
    // Its lists of used files, unique photos and favourites name the restored files (the
    // file lists keep paths upper-cased; a favourite is found on disk in its own case).
    std::set<QString> restoredFiles;
    // Paths are upper-cased here and again at the lookup, so a listed file is found whichever case
    // its list keeps.
    for (const auto& entry : fs::recursive_directory_iterator(second))
        restoredFiles.insert(QString::fromStdString(entry.path().string()).toUpper());
    QStringList listed = restoredAlbum->getFileList() + restoredAlbum->getUniquePhotoList();
    for (int i = 0; i < restoredAlbum->getNoFavPhotosInAlbum(); ++i)
        listed << restoredAlbum->getAtOfFavFileName(i);
    EXPECT_EQ(restoredAlbum->getNoFavPhotosInAlbum(), 1);
    EXPECT_EQ(restoredAlbum->getFileList().size(), original->getFileList().size());
    // With an empty list the loop below would pass without having looked at a single photo.
    ASSERT_FALSE(restoredAlbum->getUniquePhotoList().isEmpty());
    for (const QString& file : listed)
        EXPECT_TRUE(restoredFiles.count(file.toUpper())) << file.toStdString();
    EXPECT_TRUE(restoredAlbum->isFileUsedInFavorites(
        QString::fromStdString((second / "Photos" / "Trip_Photos" / "photo2.jpg").string())));
    EXPECT_NE(readAll(album).find("<Name>Trip_Album</Name>"), std::string::npos);
    // The favourite is written as it is kept, in its own case, by the backup and the restore.
    EXPECT_NE(readAll(album).find("<FavPhFileName>" + (second / "Photos" / "Trip_Photos" / "photo2.jpg").string() +
                                  "</FavPhFileName>"),
              std::string::npos);

    // Restored a second time, it comes beside the first, which stays as it was.
    const auto firstRestore = contents(second / "Projects");
    const auto firstPhotos = contents(second / "Photos" / "Trip_Photos");
    ASSERT_TRUE(restoring.RestoreProcessClk(QString::fromStdString(archive.string())));
    // The number goes before the suffix and is shared by the folders of one restore: with
    // Trip_Album taken, the album becomes Trip_2_Album and its photos go to Trip_2_Photos.
    EXPECT_TRUE(fs::exists(second / "Projects" / "Trip_2_Album.xlb"));
    EXPECT_TRUE(fs::exists(second / "Photos" / "Trip_2_Photos" / "photo1.jpg"));
    // New files may have joined Projects, so only those from the first restore are compared. The
    // first photo folder must match as a whole, since the second restore has a folder of its own.
    for (const auto& [file, bytes] : firstRestore)
        EXPECT_EQ(readAll(second / "Projects" / file), bytes) << file;
    EXPECT_EQ(contents(second / "Photos" / "Trip_Photos"), firstPhotos);
    // The second album has to use its own copies. A reference to Trip_Photos would still open, but
    // it would tie the two albums together.
    for (const std::string& file : referencesOf(second / "Projects" / "Trip_2_Album" / "Page003.xpg"))
        EXPECT_NE(file.find("_2_"), std::string::npos) << file;

    // Under a name the user typed: the album takes it, the pictures the next free folders;
    // a name already taken is refused with nothing moved.
    ASSERT_TRUE(restoring.RestoreProcessClk(QString::fromStdString(archive.string()), {}, "Holiday"));
    // A typed name is used as it is, without "_Album". The picture folders still go by the
    // archive's name, and as Trip and Trip_2 are taken they get Trip_3.
    EXPECT_NE(readAll(second / "Projects" / "Holiday.xlb").find("<Name>Holiday</Name>"), std::string::npos);
    for (const std::string& file : referencesOf(second / "Projects" / "Holiday" / "Page001.xpg"))
        EXPECT_NE(file.find("/Trip_3_"), std::string::npos) << file;
    const auto beforeRefusal = contents(second / "Projects");
    m_alerts.clear();
    EXPECT_FALSE(restoring.RestoreProcessClk(QString::fromStdString(archive.string()), {}, "Holiday"));
    EXPECT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(contents(second / "Projects"), beforeRefusal);
    // Trip_4 would be the next free number, so its absence shows that the refused restore left no
    // picture folder either.
    EXPECT_FALSE(fs::exists(second / "Photos" / "Trip_4_Photos"));
}

// File > Back Up Project's own panel, shown for real: its archive is the name typed with
// ".dat", and the question about a file already there is about that archive. No keeps it byte
// for byte and leaves the panel up; Yes writes the backup over it.
TEST_F(BackupTest, TheBackupPanelAsksAboutTheArchiveItWrites)
{
    FOLMainWindows windows(*m_controller);
    m_controller->setWindows(&windows);
    // The controller holds a plain pointer to the windows. This object is declared after them and
    // so is destroyed before them, which clears the pointer in time even when an ASSERT leaves the
    // test early.
    struct Detach {
        FOLController& controller;
        ~Detach() { controller.setWindows(nullptr); }
    } detach{*m_controller};
    QAction* backUp = windows.menus().commandAction("onBackUpPro:");
    ASSERT_NE(backUp, nullptr);
    // The album's menu bar, as the album opened before these windows came would have it.
    windows.installMenuBar(true);
    // The File menu validated as it opens.
    for (QAction* a : windows.backdrop()->menuBar()->actions())
        if (a->menu())
            windows.menus().validateMenu(a->menu());
    // Triggering a disabled action does nothing, so this tells a command left disabled from a
    // panel that failed to show.
    ASSERT_TRUE(backUp->isEnabled());
    const QString archive = QString::fromStdString((m_root / "Trip.dat").string());
    const QByteArray mine("an archive the user made, not to be lost");
    {
        // The inner block closes the file, so its bytes are on disk before the panel looks for it.
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }
    // Hides the folder helper of the same name. The archive is read afresh on each call, and a
    // file that cannot be opened reads as empty.
    const auto contents = [&] {
        QFile f(archive);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Typed without an extension: the panel adds ".dat", and the check for a Trip.xlb below makes
    // sure the album's extension is not used instead.
    const QString typed = QString::fromStdString((m_root / "Trip").string());
    ChooserSeen seen;
    bool stayedUp = false;
    // For the replace question 1 is No and 0 is Yes.
    int answer = 1;
    FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
        // The text is added before the count is looked at: the first alert sees a size of 1 and
        // gets 0, the second sees 2 and gets `answer`.
        m_alerts << alert.informative;
        // Yes to back up at all; the replace question gets `answer`.
        return m_alerts.size() == 1 ? 0 : answer;
    });
    // Set up before the trigger, because the panel opens and closes inside trigger() and nothing
    // here could reach it afterwards.
    workSharedChooserOrCancel(seen, typed, stayedUp);
    backUp->trigger();
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(stayedUp) << "No ends the panel's run";
    ASSERT_EQ(m_alerts.size(), 2) << m_alerts.join("|").toStdString();
    EXPECT_TRUE(m_alerts[1].contains("Trip.dat")) << m_alerts[1].toStdString();
    EXPECT_EQ(contents(), mine);
    EXPECT_FALSE(QFile::exists(typed + ".xlb"));

    // The answerer counts by this list, so it must be empty for the first alert of the second run
    // to be taken as the first again.
    m_alerts.clear();
    answer = 0;
    workSharedChooser(seen, typed);
    backUp->trigger();
    // A finished backup shows a success note after its two questions, hence at least two alerts
    // here where the refused run had exactly two.
    ASSERT_GE(m_alerts.size(), 2) << m_alerts.join("|").toStdString();
    EXPECT_TRUE(m_alerts[1].contains("Trip.dat")) << m_alerts[1].toStdString();
    EXPECT_NE(contents(), mine);
    // A deleted archive would also differ from the user's bytes; this shows that something was
    // written in their place.
    EXPECT_FALSE(contents().isEmpty());
}

// Two different photos share the file name same.jpg. Page 1 is pointed at one and page 3 at the
// other, and after a backup and a restore each page must still find its own picture.
TEST_F(BackupTest, FilesOfOneNameFromTwoFoldersStayApart)
{
    // Pages 1 and 3 each get their own "same.jpg".
    const std::string photo1 = (fs::path(FOL_TEST_APP_DIR) / "Demo Album" / "Pictures" / "photo1.jpg").string();
    const std::string photo3 = (fs::path(FOL_TEST_APP_DIR) / "Demo Album" / "Pictures" / "photo3.jpg").string();
    fs::create_directories(m_root / "x");
    fs::create_directories(m_root / "y");
    fs::copy_file(photo1, m_root / "x" / "same.jpg");
    fs::copy_file(photo3, m_root / "y" / "same.jpg");
    // Changes a path inside a page file. The file is XML followed by preview blocks, so only the
    // part before the blocks is searched, and the blocks are put back behind it. The bytes are all
    // in memory before the file is truncated.
    const auto repoint = [](const fs::path& page, const std::string& from, const fs::path& to) {
        const std::string bytes = readAll(page);
        std::string xml = bytes.substr(0, FOLPagePreviewBlocksStart(bytes));
        // The search goes on one character past each replacement. It comes to an end because the
        // new path, ending in same.jpg, does not contain the old one.
        for (size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + 1))
            xml.replace(at, from.size(), to.string());
        // The blocks are requested for the offset where the new XML ends, which has moved because
        // the new path is not as long as the old.
        std::ofstream(page, std::ios::binary | std::ios::trunc) << xml + FOLPagePreviewBlocksAt(bytes, xml.size());
    };
    // The demo album names its pictures relative to the application folder.
    const fs::path pages = m_app / "Demo Album" / "Demo";
    repoint(pages / "Page001.xpg", "Demo Album/Pictures/photo1.jpg", m_root / "x" / "same.jpg");
    repoint(pages / "Page003.xpg", "Demo Album/Pictures/photo3.jpg", m_root / "y" / "same.jpg");

    // Called directly and not through the controller, so the result is read from the Outcome; its
    // path is handed on to the restore.
    const FOLProjectBackup::Outcome backup = FOLProjectBackup::backup(request("Same.xlb"));
    ASSERT_EQ(backup.status, FOLProjectBackup::Status::Done) << backup.error.toStdString();
    const fs::path second = secondFolder();
    const FOLProjectBackup::Outcome restore =
        FOLProjectBackup::restore(second, backup.path, m_root / "data" / "fonts");
    ASSERT_EQ(restore.status, FOLProjectBackup::Status::Done) << restore.error.toStdString();
    const fs::path restored = second / "Photos" / "Same_Photos";
    // The bytes tell which photo took which name: the one from page 1 keeps same.jpg and the one
    // from page 3 becomes same_2.jpg.
    EXPECT_EQ(readAll(restored / "same.jpg"), readAll(photo1));
    EXPECT_EQ(readAll(restored / "same_2.jpg"), readAll(photo3));
    const auto names = [](const fs::path& page) {
        std::set<std::string> files;
        for (const std::string& f : referencesOf(page))
            files.insert(fs::path(f).filename().string());
        return files;
    };
    // The pages must follow the renaming, otherwise page 3 would show the photo of page 1.
    EXPECT_TRUE(names(second / "Projects" / "Same_Album" / "Page001.xpg").count("same.jpg"));
    EXPECT_TRUE(names(second / "Projects" / "Same_Album" / "Page003.xpg").count("same_2.jpg"));
}

// Lets a backup fail at two points, in the zip program and at a page that cannot be read, and
// checks the disk after each: an earlier archive keeps its bytes and no new one appears.
TEST_F(BackupTest, AFailedBackupLeavesNoArchiveAndAnEarlierOneWhole)
{
    std::ofstream(m_root / "Keep.dat") << "an earlier archive";
    FOLProjectBackup::BackupRequest failing = request("Keep.xlb");
    // /bin/false does nothing and exits with a failure whatever its arguments are, so the packing
    // step fails without a damaged album.
    failing.zipProgram = "/bin/false";
    FOLProjectBackup::Outcome outcome = FOLProjectBackup::backup(failing);
    EXPECT_EQ(outcome.status, FOLProjectBackup::Status::Failed);
    // The message has to name the zip step, which shows that the backup got as far as packing and
    // did not fail sooner.
    EXPECT_NE(outcome.error.indexOf("zip failed"), -1) << outcome.error.toStdString();
    EXPECT_EQ(readAll(m_root / "Keep.dat"), "an earlier archive");

    // An unreadable page: no archive at all.
    std::ofstream(m_app / "Demo Album" / "Demo" / "Page002.xpg", std::ios::trunc) << "<not a page";
    outcome = FOLProjectBackup::backup(request("Broken.xlb"));
    EXPECT_EQ(outcome.status, FOLProjectBackup::Status::Failed);
    EXPECT_FALSE(fs::exists(m_root / "Broken.dat"));
    // Through the command, the user is told.
    EXPECT_FALSE(m_controller->backupTo(QString::fromStdString((m_root / "Broken.xlb").string())));
    // The two direct calls above raised no alert. Telling the user is the controller's part, so
    // the whole test has just this one.
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].contains(FOLMac_Edtr_Alert::text("IDS_BACKUP_FAILED")));
    EXPECT_FALSE(fs::exists(m_root / "Broken.dat"));
    // No staging or half archive is left behind.
    EXPECT_FALSE(fs::exists(m_app / "BackupTemp"));
    // Only the root itself is listed, not the folders in it, because that is where the archives
    // are written.
    for (const auto& entry : fs::directory_iterator(m_root))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

TEST_F(BackupTest, DamagedArchivesAreRefusedWithNothingMoved)
{
    const QByteArray album = "<Album><AlbumManager><ProjectSetting><Name>T</Name></ProjectSetting></AlbumManager></Album>";
    // The smallest archive that restores: one top folder with an album, its page folder and a
    // photo. It is the source of the shortened case and restores in full at the end.
    const QByteArray whole = MakeZip({{"T/T.xlb", album}, {"T/T/", ""}, {"T/Photos/a.jpg", "a"}});
    // Each case spoils one thing. The link entry's mode 0120777 is the Unix mode of a symbolic
    // link, with its target as the content. Cutting 30 bytes off the end reaches the zip's closing
    // record, which takes 22 bytes when there is no comment.
    struct Case {
        const char* name;
        QByteArray archive;
    } cases[] = {
        {"a link entry", MakeZip({{"T/T.xlb", album}, {"T/Photos/a.jpg", "/etc/passwd", 0120777}})},
        {"a climb out", MakeZip({{"T/T.xlb", album}, {"T/../../escaped.jpg", "x"}})},
        {"an absolute name", MakeZip({{"T/T.xlb", album}, {"/tmp/absolute.jpg", "x"}})},
        {"cut short", whole.left(whole.size() - 30)},
        {"two top folders", MakeZip({{"T/T.xlb", album}, {"U/a.jpg", "x"}})},
        {"no album", MakeZip({{"T/Photos/a.jpg", "a"}})},
        {"not a zip", "PK but nothing else"},
    };
    // What a restore may touch: the projects, the library folders, its work folder, the fonts.
    const fs::path second = m_root / "Bare";
    // A bare folder instead of a copy of the application keeps the snapshot small. It holds the
    // single file Projects/Kept.xlb, as empty folders are not recorded.
    fs::create_directories(second / "Projects" / "Kept");
    std::ofstream(second / "Projects" / "Kept.xlb") << "kept";
    const auto before = contents(second);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromStdString((m_root / "damaged.dat").string());
        ASSERT_TRUE(WriteFile(file, c.archive));
        const FOLProjectBackup::Outcome outcome = FOLProjectBackup::restore(second, file, m_root / "data" / "fonts");
        EXPECT_EQ(outcome.status, FOLProjectBackup::Status::Failed);
        EXPECT_FALSE(outcome.error.isEmpty());
        // The snapshot was taken once, before the loop, so something left by an earlier case would
        // show up here too.
        EXPECT_EQ(contents(second), before);
        EXPECT_FALSE(fs::exists(m_root / "data" / "fonts"));
        // Unpacked in "Bare", T/../../escaped.jpg would land in the root, where this looks.
        // Unpacked in a work folder one level down it would land in "Bare" and break the
        // comparison above.
        EXPECT_FALSE(fs::exists(m_root / "escaped.jpg"));
    }
    // The whole archive of the same shape restores.
    ASSERT_TRUE(WriteFile(QString::fromStdString((m_root / "whole.dat").string()), whole));
    // Shows that the refusals came from the damage and not from the small size of these archives.
    EXPECT_EQ(FOLProjectBackup::restore(second, QString::fromStdString((m_root / "whole.dat").string()),
                                        m_root / "data" / "fonts")
                  .status,
              FOLProjectBackup::Status::Done);
    // The name comes from inside the archive, where the folder and the album are both called T,
    // and not from the file name whole.dat.
    EXPECT_TRUE(fs::exists(second / "Projects" / "T_Album.xlb"));
}

// Works the restore window with a callback that only notes what it was given, so no archive is
// opened. The order matters: first a cancelled search, then a chosen archive, then refused names,
// and last a good name, which closes the window.
TEST(BackupWindows, TheRestoreWindowRunsTheArchiveChosenUnderTheNameTyped)
{
    WindowTestApplication();
    QTemporaryDir dir;
    const QString projects = dir.filePath("Projects");
    // Two ways for a name to be in use: "Taken" exists as a project folder, "Kept" as an album
    // file without one.
    QDir().mkpath(projects + "/Taken");
    std::ofstream((projects + "/Kept.xlb").toStdString()) << "kept";
    QStringList alerts;
    FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
        alerts << alert.informative;
        return 0;
    });
    QStringList restored;
    FOLRestoreProjectWindow window(projects, [&](const QString& archive, const QString& project,
                                                 const std::function<void(int, int)>& progress) {
        restored << archive + " as " + project;
        progress(4, 10);
    });
    window.onRestoreBackupClk();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.otlStartRestore->isEnabled());
    EXPECT_FALSE(window.otlRestoreProgressbar->isVisible());
    QStringList asked;
    FOL_Mac_OpenPanel::setAnswerer([&](const QString& folder, const QStringList& types) {
        asked << folder + " " + types.join(",");
        // The request is noted before it is counted, so the first search gets an empty path, which
        // is a cancel, and the second gets the archive.
        return asked.size() == 1 ? QString() : QStringLiteral("/backups/Trip.dat");
    });
    // A cancelled look still enables Start, which does nothing without an archive.
    window.otlBrowse->click();
    EXPECT_TRUE(window.otlStartRestore->isEnabled());
    window.otlStartRestore->click();
    EXPECT_TRUE(restored.isEmpty());
    window.otlBrowse->click();
    FOL_Mac_OpenPanel::setAnswerer({});
    EXPECT_EQ(asked, (QStringList{projects + " dat", projects + " dat"}));
    EXPECT_EQ(window.otlRestoreProjectText->text(), "/backups/Trip.dat");
    // The proposed name follows the archive's file name, Trip.dat giving Trip_Album, the name a
    // restore uses when none is typed.
    EXPECT_EQ(window.otlProjectText->text(), "Trip_Album");
    ASSERT_TRUE(GrabWindowToPng(window, "restore"));

    // Names already taken, or no names at all, are refused and stay to be edited.
    for (const char* refused : {"Taken", "Kept", "", "  ", "..", "a/b"}) {
        SCOPED_TRACE(refused);
        // Emptied for each name, so the comparison below demands exactly one message per refusal.
        alerts.clear();
        window.otlProjectText->setText(refused);
        window.otlStartRestore->click();
        EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("IDS_PROJECT_AL_EXIST")});
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.otlProjectText->isEnabled() && !window.otlProjectText->isReadOnly());
    }
    EXPECT_TRUE(restored.isEmpty());
    // Blanks around the name are dropped before it is used, so " Holiday " reaches the callback as
    // "Holiday".
    window.otlProjectText->setText(" Holiday ");
    window.otlStartRestore->click();
    EXPECT_EQ(restored, QStringList{"/backups/Trip.dat as Holiday"});
    EXPECT_FALSE(window.isVisible());
    // The answerer refers to the local alert list and must not outlive it.
    FOLMac_Edtr_Alert::setFullAnswerer({});

    FOLBackupProgressWindow progress;
    progress.showProgress(3, 13);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.otlBackUpProgressbar->maximum(), 13);
    ASSERT_TRUE(GrabWindowToPng(progress, "backup"));
}

// The restore's search runs the program's shared chooser, shown for real: it is titled for the
// restore, not with what another dialog's run left, and opens on the projects folder for one
// archive; Escape leaves the fields as they were.
TEST(BackupWindows, TheRestoreChooserIsTitledForTheRestore)
{
    WindowTestApplication();
    FOL_Mac_OpenPanel::setAnswerer(nullptr);
    QTemporaryDir dir;
    const QString projects = dir.filePath("Projects");
    QDir().mkpath(projects);
    FOLRestoreProjectWindow window(projects, [](const QString&, const QString&, const std::function<void(int, int)>&) {});
    window.onRestoreBackupClk();
    // Another dialog's run of the chooser under a title of its own.
    FOL_Mac_OpenPanel::sharedOpenPanel()->setTitle(QStringLiteral("Somebody else's"));
    ChooserSeen seen;
    workSharedChooser(seen, std::nullopt);
    // This run leaves a foreign title and folder in the shared panel, the state from which the
    // restore's own search has to recover.
    FOL_Mac_OpenPanel::sharedOpenPanel()->runModalForDirectory(dir.path(), QString(), {});
    // Run twice, so that the second search starts from what the restore's own first one left
    // behind.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        workSharedChooser(seen, std::nullopt);
        window.otlBrowse->click();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.title.toStdString(), FOLMac_Edtr_Alert::text("Restore project").toStdString());
        EXPECT_EQ(seen.folder.toStdString(), QDir(projects).absolutePath().toStdString());
        EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
        EXPECT_TRUE(window.otlRestoreProjectText->text().isEmpty());
    }
}

// Looks fonts up among those installed, so the DejaVu family has to be present where the tests
// run.
TEST(BackupFonts, PageFontNamesFindTheirFiles)
{
    const auto names = [](const QString& font) {
        std::set<std::string> files;
        // Only file names are kept, because the folder a font is installed in differs between
        // systems.
        for (const fs::path& f : FOLProjectBackup::fontFilesFor(font))
            files.insert(f.filename().string());
        return files;
    };
    EXPECT_TRUE(names("DejaVu Sans").count("DejaVuSans.ttf"));
    // Case and spaces do not count, and the file may have the longer name: "dejavusans" also finds
    // the bold file.
    EXPECT_TRUE(names("dejavusans").count("DejaVuSans-Bold.ttf"));
    // The page's name may be the longer one.
    EXPECT_TRUE(names("DejaVu Serif Bold Extra").count("DejaVuSerif-Bold.ttf"));
    // The two names share "DejaVu" but neither begins with the other, so a common start alone is
    // no match.
    EXPECT_FALSE(names("DejaVu Serif").count("DejaVuSans.ttf"));
    EXPECT_TRUE(names("No Such Font").empty());
    // A name of blanks packs nothing rather than every font.
    EXPECT_TRUE(names("   ").empty());
}

} // namespace
