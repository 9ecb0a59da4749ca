// Locating moved image files, the question to the user, the refresh that reads every page
// again, and the validation window.
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CCanvasData.h"
#include "CHeadlessApplicationContext.h"
#include "CApplicationContext.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMainWindows.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLPageModel.h"
#include "FOLPagePreviewBlocks.h"
#include "FOLProjectWindows.h"
#include "FOLStringTable.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"
#include "WindowTestApplication.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowTestApplication();
        m_root = fs::path(m_dir.path().toStdString());
        m_app = m_root / "app";
        fs::create_directories(m_app);
        FOLController::Options options = AppTestSupport::controllerOptions(m_app);
        m_controller = std::make_unique<FOLController>(options);
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            m_alerts << alert.informative;
            return 0;
        });
    }
    void TearDown() override
    {
        m_controller.reset();
        FOLMac_Edtr_Alert::setFullAnswerer({});
    }

    std::string find(const fs::path& path, int kind = 2, FOLSize size = {300, 200})
    {
        return m_controller->browseImageFile(path.string(), kind, size, "", true);
    }
    std::string placeholder(const char* key) const { return m_app.string() + "/" + FOLLocalizedString(key); }

    QTemporaryDir m_dir;
    fs::path m_root, m_app;
    std::unique_ptr<FOLController> m_controller;
    QStringList m_alerts;
};

TEST_F(FileSearchTest, MovedFoldersAreJumpedOver)
{
    touch(m_root / "Photos" / "2019" / "a.jpg");
    touch(m_root / "b.jpg");
    touch(m_root / "x" / "c.jpg");
    // A copied application folder: the program file "Folianto" beside the album's folder.
    touch(m_root / "Folianto");
    touch(m_root / "Demo Album" / "Pictures" / "d.jpg");
    struct Case {
        fs::path recorded;
        std::string found;
    } cases[] = {
        // The middle folder went away: the later components are tried one level higher.
        {m_root / "Photos" / "Trip" / "2019" / "a.jpg", (m_root / "Photos" / "2019" / "a.jpg").string()},
        {m_root / "Old" / "Older" / "b.jpg", (m_root / "b.jpg").string()},
        // The file lies elsewhere, not on the way.
        {m_root / "y" / "c.jpg", ""},
        // A file of a folder's name on the way leads nowhere and is jumped over too.
        {m_root / "Folianto" / "Demo Album" / "Pictures" / "d.jpg", (m_root / "Demo Album" / "Pictures" / "d.jpg").string()},
        {m_root / "Photos" / "2019", (m_root / "Photos" / "2019").string()},
        {"a.jpg", ""},
        {"/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded.string());
        EXPECT_EQ(FOLController::searchFolder(c.recorded.string()), c.found);
    }
}

TEST_F(FileSearchTest, TheSearchGoesThroughItsFoldersInOrder)
{
    const fs::path extra = m_root / "extra";
    touch(m_root / "kept.jpg");
    touch(m_app / "data" / "pics" / "under-app.jpg");
    touch(extra / "more" / "in-extra.jpg");
    touch(m_app / "Library" / "deep" / "by-name.jpg");
    touch(m_app / "Library" / "twin.tlb");
    m_controller->writeProfileInt("Talbrook", "UpdateCount", 1);
    m_controller->writeProfileString("Talbrook", "Update1", extra.string());

    struct Case {
        fs::path recorded;
        fs::path found;
        bool remembered;
    } cases[] = {
        {m_root / "kept.jpg", m_root / "kept.jpg", false},
        {m_root / "gone" / "kept.jpg", m_root / "kept.jpg", true},
        // The whole recorded path below the application folder.
        {"/data/pics/under-app.jpg", m_app / "data" / "pics" / "under-app.jpg", false},
        // Below an extra content folder.
        {"/more/in-extra.jpg", extra / "more" / "in-extra.jpg", true},
        // By name anywhere below the application folder.
        {"/elsewhere/by-name.jpg", m_app / "Library" / "deep" / "by-name.jpg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded.string());
        EXPECT_EQ(find(c.recorded), c.found.string());
        EXPECT_EQ(m_controller->findInFileVector(c.recorded.string()), c.remembered ? c.found.string() : "");
    }
    // The working-format twin of a missing photo is the search's find, not remembered; the
    // page keeps the photo's path (the drawing shows the twin), and nobody is asked.
    EXPECT_EQ(m_controller->searchImageFile("/elsewhere/twin.jpg", 2), (m_app / "Library" / "twin.tlb").string());
    EXPECT_EQ(find("/elsewhere/twin.jpg"), "/elsewhere/twin.jpg");
    EXPECT_EQ(m_controller->findInFileVector("/elsewhere/twin.jpg"), "");
    // A remembered find that moved on is still the memory's answer, but a page takes the
    // file for missing instead of a path that names nothing.
    fs::remove(m_app / "Library" / "deep" / "by-name.jpg");
    EXPECT_EQ(m_controller->searchImageFile("/elsewhere/by-name.jpg", 2), (m_app / "Library" / "deep" / "by-name.jpg").string());
    EXPECT_EQ(find("/elsewhere/by-name.jpg"), "/elsewhere/by-name.jpg");
    EXPECT_TRUE(m_controller->m_blIsFilemissing);
    // The program's numbered working copies in the work folder are nobody's twin.
    touch(m_app / "Temp" / "7.tlb");
    EXPECT_EQ(m_controller->searchImageFile("/elsewhere/7.jpg", 2), "");

    // "UpdateCount" 2 with an empty first entry: no extra folder is searched.
    m_controller->writeProfileInt("Talbrook", "UpdateCount", 2);
    m_controller->writeProfileString("Talbrook", "Update1", "");
    m_controller->writeProfileString("Talbrook", "Update2", extra.string());
    EXPECT_TRUE(m_controller->extraContentFolders().empty());
    // A count of 0 is written back.
    m_controller->writeProfileInt("Talbrook", "UpdateCount", 0);
    EXPECT_TRUE(m_controller->extraContentFolders().empty());
    EXPECT_EQ(m_controller->getProfileString("Talbrook", "UpdateCount", "none"), "0");
}

TEST_F(FileSearchTest, ALinkCycleEndsTheWalk)
{
    fs::create_directories(m_app / "a" / "b");
    fs::create_directory_symlink(m_app, m_app / "a" / "b" / "up");
    fs::create_directory_symlink(m_app / "a", m_app / "a" / "side");
    touch(m_app / "a" / "b" / "z" / "deep.jpg");
    EXPECT_EQ(FOLController::recurseSearch(m_app, "nowhere.jpg"), "");
    EXPECT_NE(FOLController::recurseSearch(m_app, "deep.jpg"), "");
    EXPECT_EQ(find("/gone/nowhere.jpg", 4), "");
}

TEST_F(FileSearchTest, WhatIsNotFoundWithoutAskingAnybody)
{
    struct Case {
        int kind;
        FOLSize size;
        std::string answer;
    } cases[] = {
        {2, {300, 200}, placeholder("IDS_DUMMY_PHOTO1")},
        {2, {200, 300}, placeholder("IDS_DUMMY_PHOTO2")},
        {3, {300, 200}, "XXX"},
        {1, {300, 200}, ""},
        {4, {300, 200}, ""},
        {5, {300, 200}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_controller->m_blIsFilemissing = false;
        EXPECT_EQ(find(m_root / "missing.png", c.kind, c.size), c.answer);
        EXPECT_TRUE(m_controller->m_blIsFilemissing);
    }
    // A folder missing as a whole (a disk not mounted): photo and clip-art keep their path.
    for (const int kind : {2, 3})
        EXPECT_EQ(find("/gone/missing.png", kind), "/gone/missing.png") << kind;
    EXPECT_TRUE(m_alerts.isEmpty()) << "no panel, no question";
}

TEST_F(FileSearchTest, TheUserIsAskedUntilAnExistingFileIsChosen)
{
    const fs::path chosen = m_root / "chosen.jpg";
    touch(chosen);
    m_controller->albumData()->setProjName("Trip");
    const QString missing = QString::fromStdString((m_root / "gone" / "a.jpg").string());
    m_controller->albumData()->addToFileList(missing, true);
    QStringList answers{QString::fromStdString((m_root / "nope.jpg").string()), QString::fromStdString(chosen.string())};
    QStringList asked;  // the panel is handed the file it is to find: its folder and type
    m_controller->setLocateFilePanel([&](const QString& file, const QStringList& types) {
        asked << file;
        EXPECT_EQ(types.first(), "tlb");
        EXPECT_EQ(types.size(), 15);
        return answers.takeFirst();
    });
    EXPECT_EQ(find(missing.toStdString()), chosen.string());
    ASSERT_EQ(m_alerts.size(), 2);
    EXPECT_TRUE(m_alerts[0].contains(missing) && m_alerts[0].contains("Trip")) << m_alerts[0].toStdString();
    EXPECT_TRUE(m_alerts[1].contains(QString::fromStdString((m_root / "nope.jpg").string())));
    EXPECT_EQ(asked, (QStringList{missing, QString::fromStdString((m_root / "nope.jpg").string())}));
    EXPECT_FALSE(m_controller->albumData()->isFileUsedInAlbum(missing));
    EXPECT_TRUE(m_controller->albumData()->isFileUsedInAlbum(QString::fromStdString(chosen.string())));
    // The user's choice is remembered as a find: a later page that names the file finds it.
    EXPECT_EQ(m_controller->findInFileVector(missing.toStdString()), chosen.string());

    // Cancelled: clip-art is dropped, a photo gets its placeholder; a file declined once
    // is not asked about again.
    answers = {QString(), QString()};
    const fs::path clip = m_root / "clip.png", photo = m_root / "photo.jpg";
    EXPECT_EQ(find(clip, 3), "XXX");
    EXPECT_EQ(find(photo, 2, {200, 300}), placeholder("IDS_DUMMY_PHOTO2"));
    EXPECT_EQ(m_alerts.size(), 4);
    EXPECT_EQ(find(photo, 2, {300, 200}), placeholder("IDS_DUMMY_PHOTO1"));
    EXPECT_EQ(find(clip, 3), "XXX");
    EXPECT_EQ(m_alerts.size(), 4);
    EXPECT_TRUE(answers.isEmpty());

    // Cancelled for a picture on a disk not mounted: it keeps its path and stays in the album.
    const QString unmounted = QStringLiteral("/media/not-mounted/trip/b.jpg");
    m_controller->albumData()->addToFileList(unmounted, true);
    answers = {QString()};
    EXPECT_EQ(find(unmounted.toStdString()), unmounted.toStdString());
    EXPECT_TRUE(m_controller->albumData()->isFileUsedInAlbum(unmounted));
}

TEST_F(FileSearchTest, AnExportAndOtherThreadsAskNobody)
{
    int asked = 0;
    m_controller->setLocateFilePanel([&](const QString&, const QStringList&) {
        ++asked;
        return QString();
    });
    QStringList logged;
    m_controller->setExportLog([&](const QString& line, bool found) {
        EXPECT_FALSE(found);
        logged << line;
    });
    m_controller->m_blExportOn = true;
    const char* labels[] = {"Background", "Background", "Photo", "Brushes", "Alphashapes", "Frame"};
    for (int kind = 1; kind <= 5; ++kind)
        EXPECT_EQ(find("/gone/f.png", kind), "/gone/f.png");
    ASSERT_EQ(logged.size(), 5);
    for (int kind = 1; kind <= 5; ++kind)
        EXPECT_EQ(logged[kind - 1], QString("%1 :- /gone/f.png").arg(labels[kind]));
    m_controller->m_blExportOn = false;

    // The export worker's thread searches and remembers beside the main thread.
    touch(m_app / "Library" / "w.jpg");
    std::string fromWorker, missingFromWorker;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            fromWorker = find("/gone/w.jpg");
        missingFromWorker = find("/gone/never.jpg");
    });
    for (int i = 0; i < 50; ++i)
        m_controller->addSearchRecord("/main/" + std::to_string(i), "x");
    worker.join();
    EXPECT_EQ(fromWorker, (m_app / "Library" / "w.jpg").string());
    EXPECT_EQ(missingFromWorker, "/gone/never.jpg");
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(m_alerts.isEmpty());
}

// The demo album in a copy of the application folder, for the refresh.
class RefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowTestApplication();
        m_app = fs::path(m_dir.path().toStdString()) / "Folianto";
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_NE(m_controller, nullptr);
        ASSERT_TRUE(m_controller->openAlbumFile(QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string())));
    }
    void TearDown() override
    {
        m_controller.reset();
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
    }

    static std::vector<std::string> photosOf(FOLDocument* page)
    {
        std::vector<std::string> files;
        for (const auto& object : page->getObjects())
            if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()))
                files.push_back(photo->getPhotoFileName());
        return files;
    }

    // Points a page's references from one path to another, keeping its preview block.
    static void repoint(const QString& page, const std::string& from, const std::string& to)
    {
        std::ifstream in(page.toStdString(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string xml = bytes.substr(0, FOLPagePreviewBlocksStart(bytes));
        // The demo album names its pictures relative to the application folder.
        const std::string relative = FOLFileNameRelativeToApplication(from);
        for (const std::string& name : {from, relative}) {
            for (size_t at = xml.find(name); at != std::string::npos; at = xml.find(name, at + to.size()))
                xml.replace(at, name.size(), to);
            if (relative == from)
                break;
        }
        std::ofstream(page.toStdString(), std::ios::binary | std::ios::trunc) << xml + FOLPagePreviewBlocksAt(bytes, xml.size());
    }

    QTemporaryDir m_dir;
    fs::path m_app;
    std::unique_ptr<FOLController> m_controller;
};

TEST_F(RefreshTest, EveryPageIsReadAgainAndItsMovedFilesFound)
{
    CAlbumManager* album = m_controller->albumData();
    EXPECT_FALSE(m_controller->StartRefreshprojectprocess()) << "no current page";

    // A photo of page 2 now lies in the application folder, under a folder the page does
    // not know.
    m_controller->openPage(1);
    ASSERT_NE(album->getDocPtr(1), nullptr);
    const std::string original = photosOf(static_cast<FOLDocument*>(album->getDocPtr(1))).at(0);
    const fs::path moved = m_app / "Moved" / "deep" / fs::path(original).filename();
    fs::create_directories(moved.parent_path());
    fs::copy_file(original, moved);
    const std::string gone = (m_app / "Gone" / fs::path(original).filename()).string();
    repoint(album->getAbsolutePathOfPage(1), original, gone);

    auto* first = static_cast<FOLDocument*>(album->getDocPtr(0));
    m_controller->documentController().setCurrentDocument(first);
    // A mark only this copy of the page carries.
    first->m_iOldTemplatePos = 7;
    std::vector<std::pair<int, int>> progress;
    ASSERT_TRUE(m_controller->StartRefreshprojectprocess([&](int v, int max) { progress.emplace_back(v, max); }));
    const int count = album->getNoOfAlbumPages();
    ASSERT_EQ(int(progress.size()), count + 1);
    for (int i = 0; i <= count; ++i)
        EXPECT_EQ(progress[i], std::make_pair(i, count + 2));
    // The first page was read again last (the memory guard may have let others go since).
    ASSERT_NE(album->getDocPtr(0), nullptr);
    EXPECT_EQ(static_cast<FOLDocument*>(album->getDocPtr(0))->m_iOldTemplatePos, -2);
    EXPECT_EQ(m_controller->findInFileVector(gone), moved.string());
    if (auto* second = static_cast<FOLDocument*>(album->getDocPtr(1)))
        EXPECT_EQ(photosOf(second).at(0), moved.string());
}

// The export command on the demo album whose pictures were moved away, with the program's
// windows.
class ExportValidationTest : public RefreshTest {
protected:
    void SetUp() override
    {
        RefreshTest::SetUp();
        m_windows = std::make_unique<FOLMainWindows>(*m_controller);
        m_controller->setWindows(m_windows.get());
        m_controller->setExportDialogOpener([this](FOLDocument&) { ++m_exportDialogs; });
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            m_alerts << alert.informative;
            return 0;
        });
        // The copied pages point at the pictures of this copy, which then go elsewhere.
        CAlbumManager* album = m_controller->albumData();
        const std::string built = (fs::path(FOL_TEST_APP_DIR) / "Demo Album").string();
        const std::string copy = (m_app / "Demo Album").string();
        for (int i = 0; i < album->getNoOfAlbumPages(); ++i)
            repoint(album->getAbsolutePathOfPage(i), built, copy);
        m_controller->documentController().setCurrentDocument(static_cast<FOLDocument*>(album->getDocPtr(0)));
        m_moved = fs::path(m_dir.path().toStdString()) / "Moved";
        fs::rename(m_app / "Demo Album" / "Pictures", m_moved);
    }
    void TearDown() override
    {
        m_controller->setWindows(nullptr);
        m_windows.reset();
        FOLMac_Edtr_Alert::setFullAnswerer({});
        RefreshTest::TearDown();
    }

    // Runs the export command; answers whether the validation window came up, and what it
    // showed behind its details button.
    bool exportShowsValidation(QString* details)
    {
        bool shown = false;
        // Bound to the windows: when no window comes up, the pending look must not outlive them.
        QTimer::singleShot(0, m_windows.get(), [&] {
            FOLValidationWindow* window = m_windows->validationWindow();
            if (!window || !window->isVisible())
                return;
            shown = window->isModal();
            window->otlViewdetailsbtn->click();
            *details = window->otlmissingfilestxtview->toPlainText();
            window->otlViewdetailsbtn->click();
        });
        m_controller->onExportClick();
        return shown;
    }
    std::string pageText(int index) const
    {
        std::ifstream in(m_controller->albumData()->getAbsolutePathOfPage(index).toStdString(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<FOLMainWindows> m_windows;
    fs::path m_moved;
    int m_exportDialogs = 0;
    QStringList m_alerts;
};

TEST_F(ExportValidationTest, DeclinedPicturesStopTheExportInTheValidationWindow)
{
    QStringList asked;
    m_controller->setLocateFilePanel([&](const QString& file, const QStringList&) {
        asked << file;
        return QString();
    });
    const std::string before = pageText(0);
    QString details;
    ASSERT_TRUE(exportShowsValidation(&details));
    EXPECT_EQ(m_exportDialogs, 0);
    EXPECT_FALSE(asked.isEmpty());
    const QString gone = QString::fromStdString((m_app / "Demo Album" / "Pictures" / "photo1.jpg").string());
    EXPECT_TRUE(details.contains(gone)) << details.toStdString();
    EXPECT_TRUE(details.contains("Album page : ")) << details.toStdString();
    // The pages keep their own paths: nothing points at the placeholder.
    EXPECT_EQ(pageText(0), before);

    // Each export the user starts asks again, and stops again when declined.
    const int questions = asked.size();
    ASSERT_TRUE(exportShowsValidation(&details));
    EXPECT_EQ(asked.size(), 2 * questions);
    EXPECT_EQ(m_exportDialogs, 0);
}

TEST_F(ExportValidationTest, PicturesFoundAgainAreWrittenIntoThePagesAndTheExportGoesOn)
{
    m_controller->setLocateFilePanel([&](const QString&, const QStringList&) -> QString {
        // The question names the file it is about; the user points to it in its new folder.
        const QString message = m_alerts.isEmpty() ? QString() : m_alerts.last();
        for (const auto& entry : fs::directory_iterator(m_moved)) {
            const QString name = QString::fromStdString(entry.path().filename().string());
            if (message.contains("/" + name))
                return QString::fromStdString(entry.path().string());
        }
        return QString();
    });
    QString details;
    EXPECT_FALSE(exportShowsValidation(&details));
    EXPECT_EQ(m_exportDialogs, 1);
    EXPECT_FALSE(fs::exists(fs::path(m_controller->albumData()->getPageFolder().toStdString()) /
                            CAlbumManager::missingFilesLogName().toStdString()));
    EXPECT_NE(pageText(0).find((m_moved / "photo1.jpg").string()), std::string::npos);
    EXPECT_EQ(pageText(0).find("Demo Album/Pictures"), std::string::npos);
}

TEST(ValidationWindow, DetailsGrowTheWindowAndShowTheLog)
{
    WindowTestApplication();
    QTemporaryDir dir;
    const QString log = dir.filePath(" MissingFilesLog.txt");
    const QString text = "\n" + QString(63, '_') + " \nAlbum page : Page002 \nFile Name:\n/gone/a.jpg\n/gone/b.png";
    {
        std::ofstream(log.toStdString()) << text.toStdString();
    }
    FOLValidationWindow window;
    window.prepare(log);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(584, 117));
    EXPECT_FALSE(window.otlmissingfilestxtview->isVisible());
    EXPECT_EQ(window.otlViewdetailsbtn->text(), FOLMac_Edtr_Alert::text("IDS_ValidationViewDetailsbtn"));
    const QPoint top = window.pos();
    ASSERT_TRUE(GrabWindowToPng(window, "validation-small"));

    window.otlViewdetailsbtn->click();
    EXPECT_EQ(window.size(), QSize(584, 325));
    EXPECT_EQ(window.pos(), top);
    EXPECT_TRUE(window.otlmissingfilestxtview->isVisible());
    EXPECT_EQ(window.otlmissingfilestxtview->toPlainText(), text);
    EXPECT_EQ(window.otlViewdetailsbtn->text(), FOLMac_Edtr_Alert::text("IDS_IG_Close"));
    ASSERT_TRUE(GrabWindowToPng(window, "validation-details"));

    window.otlViewdetailsbtn->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(584, 117));

    // Without a log the details are empty.
    window.prepare(dir.filePath("absent.txt"));
    window.otlViewdetailsbtn->setText(FOLMac_Edtr_Alert::text("IDS_ValidationViewDetailsbtn"));
    window.otlViewdetailsbtn->click();
    EXPECT_EQ(window.otlmissingfilestxtview->toPlainText(), "");
}

TEST(RefreshWindow, TheStartButtonRunsTheRefresh)
{
    WindowTestApplication();
    int runs = 0;
    FOLRefreshProjectWindow window([&](const FOLController::FOLProgress& progress) {
        ++runs;
        progress(3, 5);
    });
    window.onRefreshProject();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), FOLMac_Edtr_Alert::text("IDS_REFRESH_PROJECT_TITLE"));
    EXPECT_EQ(window.otlRefreshProjProgress->value(), 0);
    ASSERT_TRUE(GrabWindowToPng(window, "refresh"));
    window.otlstartRefresh->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(window.otlRefreshProjProgress->value(), 3);
    EXPECT_FALSE(window.isVisible());
}


// A file found again that went away in turn and was found once more: the latest find answers
// for the first path too, unless the file between is back; a cycle of records ends.
TEST_F(FileSearchTest, AChainOfFindsAnswersWithTheLatest)
{
    const fs::path first = m_root / "Trip" / "2019" / "a.jpg";
    const fs::path second = m_root / "Trip" / "a.jpg";
    const fs::path third = m_root / "a.jpg";
    touch(second);
    EXPECT_EQ(find(first), second.string());
    fs::rename(second, third);
    fs::remove(m_root / "Trip");
    EXPECT_EQ(find(second), third.string());
    EXPECT_EQ(find(first), third.string());
    touch(second);
    EXPECT_EQ(m_controller->findInFileVector(first.string()), second.string());

    m_controller->addSearchRecord("/gone/x.jpg", "/gone/y.jpg");
    m_controller->addSearchRecord("/gone/y.jpg", "/gone/x.jpg");
    EXPECT_EQ(m_controller->findInFileVector("/gone/y.jpg"), "/gone/y.jpg");
    EXPECT_TRUE(m_alerts.isEmpty());
}


// Every file the page reader looks for is a reference that a file found again is written
// into, with the kind the reader asks for; the album's file list counts all but the textures
// that fill objects and their outlines.
TEST(PageFileReferences, TheFilesRewrittenInAPageAreTheFilesItsReaderLooksFor)
{
    const auto file = [](int n) { return "/gone/" + std::to_string(n) + ".png"; };
    const auto name = [&](int n) { return "<FileName>" + file(n) + "</FileName>"; };
    const auto texture = [&](const char* fill, int n) {
        return std::string("<") + fill + "><TextureFill><TextureFileName>" + file(n) + "</TextureFileName></TextureFill></" + fill + ">";
    };
    const auto properties = [](const std::string& inside) { return "<BaseObj><ObjectProperties>" + inside + "</ObjectProperties></BaseObj>"; };
    const std::string text =
        "<PageOrTemplate><Document><CanvasData>"
        "<PaintShape>" + texture("ShFillPattern", 1) + "</PaintShape>"
        "<PaintShapeRight>" + properties("<AlphaData>" + name(2) + "</AlphaData>") + texture("ShFillPattern", 3) + "</PaintShapeRight>"
        "</CanvasData><Objects>"
        "<PaintShape>" + properties("<FrameData>" + name(4) + "</FrameData><OutlineData>" + texture("OutLnFillPattern", 5)
                                    + "</OutlineData><OutlineData>" + texture("OutLnFillPattern", 6) + "</OutlineData>")
        + texture("ShFillPattern", 7) + "</PaintShape>"
        "<PaintText>" + texture("TxtFillPattern", 8) + "</PaintText>"
        "<PaintLine>" + texture("LnFillPattern", 9) + "</PaintLine>"
        "<paintphoto>" + properties("<AlphaData>" + name(10) + "</AlphaData>") + name(11) + "</paintphoto>"
        "<PaintPhoto><PaintImgType>1</PaintImgType>" + name(12) + "</PaintPhoto>"
        "<PaintTextBlock>" + properties("<FrameData>" + name(13) + "</FrameData>") + "</PaintTextBlock>"
        "</Objects></Document></PageOrTemplate>";

    // What the reader asks for, kind by file.
    struct Reader : CHeadlessApplicationContext {
        using CHeadlessApplicationContext::CHeadlessApplicationContext;
        std::map<std::string, int> asked;
        std::string browseImageFile(const std::string& path, int flag, FOLSize, const std::string&, bool) override
        {
            asked[path] = flag;
            return path;
        }
    };
    QTemporaryDir dir;
    Reader reader({.applicationFolder = FOL_TEST_APP_DIR, .profileFolder = dir.path().toStdString()});
    CApplicationContext* const before = CApplicationContext::shared();
    CApplicationContext::setShared(&reader);
    FOLPageModel page;
    page.setCanvasData(std::make_unique<CCanvasData>());
    std::string error;
    const bool read = FOLUnarchiver().unarchivePageText(text, "p.xpg", &page, &error);
    CApplicationContext::setShared(before);
    ASSERT_TRUE(read) << error;

    TiXmlDocument xml;
    ASSERT_TRUE(FOLParseXmlText(xml, text, "p.xpg", false, &error)) << error;
    std::map<std::string, int> kinds;
    std::set<std::string> unlisted;
    for (const FOLPageFileReference& reference : FOLPageFileLocatedReferences(xml.RootElement()->FirstChildElement("Document"))) {
        const std::string path = FOLUnarchiver::textOf(reference.element).toStdString();
        EXPECT_TRUE(kinds.emplace(path, reference.kind).second) << path << " twice";
        if (!reference.listed)
            unlisted.insert(path);
    }
    EXPECT_EQ(reader.asked.size(), 13u);
    EXPECT_EQ(kinds, reader.asked);
    EXPECT_EQ(unlisted, (std::set<std::string>{file(5), file(6), file(7), file(8), file(9)}));
}

// The folders of the application folder opened meanwhile, as the system reports them.
class FolderOpenings {
public:
    explicit FolderOpenings(const fs::path& folder) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, folder.c_str(), IN_OPEN);
    }
    ~FolderOpenings()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    int count()
    {
        int events = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                ++events;
        return events;
    }

private:
    int m_fd;
};

// A photo only its working-format twin stands in for is drawn from the twin; the twin is
// remembered for the drawing, so that drawing the photo again does not walk the application
// folder once more (by the photo's name and then by the twin's), while the page reader still
// keeps the photo's own path.
TEST_F(FileSearchTest, ATwinDrawnOnceIsNotSearchedForAgain)
{
    touch(m_app / "Library" / "deep" / "other.jpg");
    touch(m_app / "Twins" / "Beach.tlb");
    const std::string photo = (m_root / "Trip" / "Beach.jpg").string();
    FolderOpenings openings(m_app / "Library" / "deep");
    ASSERT_TRUE(openings.watching());
    CApplicationContext* const shared = CApplicationContext::shared();
    CApplicationContext::setShared(m_controller.get());
    g_ExportDetails().GetBitmap(photo);
    const int first = openings.count();
    g_ExportDetails().GetBitmap(photo);
    const int again = openings.count();
    CApplicationContext::setShared(shared);
    EXPECT_GT(first, 0) << "the first drawing did not search";
    EXPECT_EQ(again, 0) << "the application folder is walked again for each drawing";
    EXPECT_EQ(find(photo), photo);
    EXPECT_EQ(m_controller->findInFileVector(photo), "");
}

} // namespace
