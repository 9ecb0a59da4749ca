// Save As in the album designer with its own windows: afterwards the page strip and every
// later edit belong to the album in its new folder, and the album saved from stays as it was;
// the untitled album saved under a name is not asked about by a New after a restart.
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "CPaintShape.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawWindowController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLStoryBoardController.h"
#include "FOLThreadPool.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlUnarchiver.h"
#include "support/TestEventLoop.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

QString grabPath(const char* name)
{
    const QString folder = QStringLiteral(FOL_TEST_APP_DIR "/../grabs");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
}

AppTestSupport::FoliantoSession::Setup albumDesigner()
{
    return {AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
            [](FOLMainWindows& windows) { FOLInstallAlbumSetup(windows); }};
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    return done();
}

// Runs open(), which shows a modal window, and act() on that window once its loop runs.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& act)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            acted = true;
            act(*modal);
        }
    });
    open();
    EXPECT_TRUE(acted) << "no modal window showed";
}

// A menu command that shows the save panel, answered with `albumFile`.
void saveThroughPanel(FOLController& controller, const char* selector, const QString& albumFile)
{
    auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
    ASSERT_TRUE(windows);
    FOLMenuBars& menus = windows->menus();
    whileModal([&] { EXPECT_TRUE(menus.perform(menus.commandAction(selector))) << selector; },
               [&](QWidget& modal) {
                   auto* panel = qobject_cast<QFileDialog*>(&modal);
                   ASSERT_TRUE(panel) << modal.metaObject()->className();
                   panel->selectFile(albumFile);
                   static_cast<QDialog*>(panel)->accept();
               });
}

void menuCommand(FOLController& controller, const char* selector)
{
    auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
    ASSERT_TRUE(windows);
    EXPECT_TRUE(windows->menus().perform(windows->menus().commandAction(selector))) << selector;
}

// The page strip has a thumbnail in every cell and nothing it started still runs.
void waitForTheStrip(FOLThumbListCtrl& strip)
{
    const bool made = waitUntil(
        [&] {
            for (int i = 0; i < strip.getTotalCount(); ++i)
                if (!strip.hasThumbnail(i))
                    return false;
            return true;
        },
        60000);
    EXPECT_TRUE(made) << "the page strip's thumbnails did not all arrive";
    FOLThreadPool::shared().waitUntilIdle();
    QCoreApplication::processEvents();
}

// Each file, and every file of each folder (hidden ones and caches too): its bytes and time.
std::map<QString, QString> filesState(const QStringList& paths)
{
    std::map<QString, QString> found;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QFileInfoList files =
            info.isDir() ? QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System) : QFileInfoList{info};
        for (const QFileInfo& entry : files) {
            QFile file(entry.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            found[entry.filePath()] =
                QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()) +
                QLatin1Char(' ') + QString::number(entry.lastModified().toMSecsSinceEpoch());
        }
    }
    return found;
}

std::unique_ptr<FOLDocument> readPage(const QString& path)
{
    auto page = std::make_unique<FOLDocument>();
    page->setCanvasData(std::make_unique<CCanvasData>());
    if (!FOLUnarchiver().unarchivePage(path.toUtf8().constData(), page.get()))
        return nullptr;
    return page;
}

// The album's pages whose files are there.
int pagesOf(const QString& albumFile)
{
    FOLUnarchiver reader;
    const auto read = reader.unarchiveAlbumForLists(albumFile);
    int found = 0;
    for (int i = 0; read && i < read->getNoOfAlbumPages(); ++i)
        found += QFileInfo::exists(read->getAbsolutePathOfPage(i)) ? 1 : 0;
    return found;
}

// Adds a rectangle to the page, as a change to be saved.
void addRectangle(FOLDocument& page)
{
    page.Add(std::make_shared<CPaintShape>(FOLMakeRect(-100, -80, 200, 160), false), false);
    page.updateChangeCount(FOLDocument::kChangeDone);
}

// Makes the new album the start offers, then calls then() once the wizard has gone.
void makeTheOfferedAlbum(FOLController& controller, const std::function<void()>& then)
{
    auto* wizard = qobject_cast<DlgAlbumPageController*>(QApplication::activeModalWidget());
    ASSERT_TRUE(wizard) << "no new-album wizard at the start";
    wizard->otlNext->click();
    QTimer::singleShot(0, &controller, [&controller, then] {
        if (controller.albumData())
            then();
        else
            ADD_FAILURE() << "no album was made";
        // A failed assertion in then() leaves nobody to end the run.
        if (!controller.albumData() || ::testing::Test::HasFatalFailure())
            QCoreApplication::exit(1);
    });
}

// Every cell of the page strip shows its page's file as the album has it now.
void expectTheStripShowsTheAlbum(FOLThumbListCtrl& strip, const CAlbumManager& album)
{
    ASSERT_EQ(strip.getTotalCount(), album.getNoOfAlbumPages());
    for (int i = 0; i < strip.getTotalCount(); ++i) {
        QString path;
        strip.getItemText(i, &path);
        EXPECT_EQ(QDir::cleanPath(path).toStdString(), QDir::cleanPath(album.getAbsolutePathOfPage(i)).toStdString()) << i;
    }
}

TEST(AlbumSaveAsSession, TheStripAndLaterEditsGoToTheNewAlbumAndTheOldOneStaysAsItWas)
{
    AppTestSupport::FoliantoSession session(albumDesigner());
    ASSERT_TRUE(session.ready());
    const QString holiday = session.appPath(QStringLiteral("Projects/Holiday.xlb"));
    const QString holidayFolder = session.appPath(QStringLiteral("Projects/Holiday"));
    const QString copy = session.appPath(QStringLiteral("Projects/Holiday copy.xlb"));

    const bool ran = session.run({}, [&](FOLController& controller) {
        makeTheOfferedAlbum(controller, [&] {
            CAlbumManager* album = controller.albumData();
            FOLStoryBoardController* board = FOLStoryBoardController::sharedStoryBoardController();
            FOLThumbListCtrl& strip = *board->m_LstCtrlAlbumPages;
            ASSERT_EQ(strip.getTotalCount(), 11);
            // File > Save of the untitled album runs the save panel.
            saveThroughPanel(controller, "onFileSave:", holiday);
            ASSERT_EQ(album->getProjectName().toStdString(), "Holiday") << session.alerts().join(" | ").toStdString();
            expectTheStripShowsTheAlbum(strip, *album);
            waitForTheStrip(strip);
            const auto before = filesState({holiday, holidayFolder});
            const auto thirdBefore = readPage(album->getAbsolutePathOfPage(2));
            ASSERT_TRUE(thirdBefore);

            saveThroughPanel(controller, "onFileSaveAs:", copy);
            ASSERT_EQ(album->getProjectName().toStdString(), "Holiday copy") << session.alerts().join(" | ").toStdString();
            expectTheStripShowsTheAlbum(strip, *album);
            EXPECT_EQ(strip.getBorderColor(album->getIndex(controller.getActiveDoc())), QColor(Qt::red));

            // Edits after Save As: the page in front, and a page opened from the strip.
            FOLDocument* front = controller.getActiveDoc();
            ASSERT_TRUE(front);
            const int frontIndex = album->getIndex(front);
            const size_t frontObjects = front->getObjects().size();
            addRectangle(*front);
            board->onAlbumPagesDblClk(2);
            FOLDocument* third = controller.getActiveDoc();
            ASSERT_TRUE(third && album->getIndex(third) == 2);
            addRectangle(*third);
            menuCommand(controller, "onFileSave:");
            // Page navigation draws every thumbnail of the strip again.
            controller.refreshStoryBoard();
            waitForTheStrip(strip);
            expectTheStripShowsTheAlbum(strip, *album);
            board->show();
            board->grab().save(grabPath("storyboard-after-save-as"));

            const auto frontSaved = readPage(album->getAbsolutePathOfPage(frontIndex));
            const auto thirdSaved = readPage(album->getAbsolutePathOfPage(2));
            ASSERT_TRUE(frontSaved && thirdSaved);
            EXPECT_EQ(frontSaved->getObjects().size(), frontObjects + 1);
            EXPECT_EQ(thirdSaved->getObjects().size(), thirdBefore->getObjects().size() + 1);
            EXPECT_TRUE(filesState({holiday, holidayFolder}) == before)
                << "the album saved from was changed";
            EXPECT_EQ(pagesOf(holiday), 11);
            EXPECT_TRUE(session.alerts().isEmpty()) << session.alerts().join(" | ").toStdString();
            session.application().exit(0);
        });
    });
    EXPECT_TRUE(ran);
}

// Two page windows stay open through a Save of the untitled album and two Save As: after
// each, both titles name the album by its new name, and name their own pages still.
TEST(AlbumSaveAsSession, EveryOpenPageWindowNamesTheAlbumByItsNameAfterEachSaveAs)
{
    AppTestSupport::FoliantoSession session(albumDesigner());
    ASSERT_TRUE(session.ready());

    const bool ran = session.run({}, [&](FOLController& controller) {
        makeTheOfferedAlbum(controller, [&] {
            CAlbumManager* album = controller.albumData();
            FOLStoryBoardController* board = FOLStoryBoardController::sharedStoryBoardController();
            ASSERT_TRUE(controller.getActiveDoc());
            board->onAlbumPagesDblClk(2);
            std::vector<FOLDrawWindowController*> windows;
            for (const auto& document : controller.documentController().documents())
                if (auto* w = qobject_cast<FOLDrawWindowController*>(controller.documentController().windowOf(document.get())))
                    windows.push_back(w);
            ASSERT_EQ(windows.size(), 2u);
            // "project : page -- description": what follows the project's name stays.
            std::vector<QString> pageParts;
            for (FOLDrawWindowController* w : windows) {
                ASSERT_TRUE(w->windowTitle().startsWith(QStringLiteral("$Untitled_Album : "))) << w->windowTitle().toStdString();
                pageParts.push_back(w->windowTitle().section(QStringLiteral(" : "), 1));
            }
            EXPECT_NE(pageParts[0], pageParts[1]);

            const std::pair<const char*, const char*> saves[] = {
                {"onFileSave:", "Holiday"}, {"onFileSaveAs:", "Trip"}, {"onFileSaveAs:", "Journey"}};
            for (const auto& [command, name] : saves) {
                SCOPED_TRACE(name);
                saveThroughPanel(controller, command, session.appPath(QStringLiteral("Projects/%1.xlb").arg(QLatin1String(name))));
                ASSERT_EQ(album->getProjectName().toStdString(), name) << session.alerts().join(" | ").toStdString();
                for (size_t i = 0; i < windows.size(); ++i)
                    EXPECT_EQ(windows[i]->windowTitle().toStdString(),
                              (QLatin1String(name) + QStringLiteral(" : ") + pageParts[i]).toStdString());
            }
            // The canvas's caption at the bottom names the new album too.
            windows.back()->show();
            QCoreApplication::processEvents();
            windows.back()->grab().save(grabPath("page-window-after-second-save-as"));
            EXPECT_TRUE(session.alerts().isEmpty()) << session.alerts().join(" | ").toStdString();
            session.application().exit(0);
        });
    });
    EXPECT_TRUE(ran);
}

// The untitled album saved under a name, then a New in the next run on the same application
// folder: asked about only when Save As left something of the user's in its folder (here a
// folder of photos, which Save As does not copy).
TEST(AlbumSaveAsSession, NewAfterARestartAsksAboutTheSavedUntitledAlbumOnlyWhenSomethingIsLeftInIt)
{
    AppTestSupport::FoliantoSession session(albumDesigner());
    ASSERT_TRUE(session.ready());
    const QString untitled = session.appPath(QStringLiteral("Projects/$Untitled_Album"));
    const QString question = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_REPLACE_UNTITLED"));
    struct Run {
        const char* name;
        int questions;   // asked at the New of this run
        bool leaveSomething;  // before Save As, something Save As does not take
        const char* savedAs;
    };
    const Run runs[] = {
        {"first run", 0, false, "Holiday"},
        {"after saving it whole", 0, true, "Trip"},
        {"after saving it with a folder left in it", 1, false, "Party"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        // A new process: nothing of the last run is in memory.
        CAlbumSetupState::sharedInstance() = CAlbumSetupState();
        const int alertsBefore = int(session.alerts().size());
        const QString saved = session.appPath(QStringLiteral("Projects/%1.xlb").arg(QLatin1String(r.savedAs)));
        const bool ran = session.run({}, [&](FOLController& controller) {
            makeTheOfferedAlbum(controller, [&] {
                // Every question is answered "Yes".
                EXPECT_EQ(session.alerts().mid(alertsBefore).filter(question).size(), r.questions)
                    << session.alerts().join(" | ").toStdString();
                ASSERT_EQ(controller.albumData()->getProjectName().toStdString(), "$Untitled_Album");
                ASSERT_EQ(QDir::cleanPath(controller.albumData()->getPageFolder()).toStdString(), QDir::cleanPath(untitled).toStdString());
                if (r.leaveSomething) {
                    ASSERT_TRUE(QDir().mkpath(untitled + QStringLiteral("/Photos")));
                    QFile photo(untitled + QStringLiteral("/Photos/beach.jpg"));
                    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
                }
                saveThroughPanel(controller, "onFileSave:", saved);
                EXPECT_EQ(controller.albumData()->getProjectName().toStdString(), r.savedAs);
                EXPECT_EQ(pagesOf(saved), 11);
                EXPECT_EQ(QFileInfo::exists(untitled), r.leaveSomething);
                EXPECT_EQ(QFileInfo::exists(untitled + QStringLiteral(".xlb")), r.leaveSomething);
                EXPECT_EQ(session.alerts().size(), alertsBefore + r.questions)
                    << session.alerts().join(" | ").toStdString();
                session.application().exit(0);
            });
        });
        ASSERT_TRUE(ran);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    // What the runs saved stays whole.
    for (const char* name : {"Holiday", "Trip", "Party"})
        EXPECT_EQ(pagesOf(session.appPath(QStringLiteral("Projects/%1.xlb").arg(QLatin1String(name)))), 11) << name;
}


// Save As from the File menu onto names that are taken: only an album of that name is
// replaced, and only after the question; the user's own folder or file of that name is left
// byte for byte and the album keeps its name.
TEST(AlbumSaveAsSession, OnlyAnAlbumOfTheChosenNameIsReplacedAndOnlyWhenTheUserSaysSo)
{
    AppTestSupport::FoliantoSession session(albumDesigner());
    ASSERT_TRUE(session.ready());
    const auto path = [&](const char* name) { return session.scratchPath(QLatin1String(name)); };
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    // The user's photo folder "Holiday" (with a folder inside), a letter named "Letter", a
    // file "Notes.xlb" that is no album, and the album "Trip" with the user's photos in a
    // folder inside its page folder.
    write(path("Holiday/IMG_0001.jpg"), "photo one");
    write(path("Holiday/Beach/IMG_0002.jpg"), "photo two");
    write(path("Letter"), "dear album");
    write(path("Notes.xlb"), "<Album><AlbumManager/>");
    write(path("Notes/page.xpg"), "not a page");

    const QString question = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SAVEAS_REPLACE"), QString(), QString()).left(14);
    // The box names what is in the way as the user sees it; where it lies is under Show Details.
    const auto taken = [&](const char* name) {
        return FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SAVEAS_NAME_TAKEN"), QLatin1String(name));
    };
    const QString ownName = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SAVEAS_OWN_NAME"));
    struct Case {
        const char* name;
        const char* target;      // in the scratch folder, "" for the album's own file
        bool asked;              // whether the replace question comes
        int answer;              // to it: 0 replace, 1 cancel
        const char* albumAfter;  // the album's name afterwards
        QString alert;           // the one other alert, empty for none
        QStringList untouched;   // what stays byte for byte
    };
    const Case cases[] = {
        {"a new name", "First.xlb", false, 0, "First", {}, {}},
        {"its own name", "", false, 0, "First", ownName, {path("First.xlb")}},
        {"a folder of photos", "Holiday.xlb", false, 0, "First", taken("Holiday"), {path("Holiday"), path("Holiday/Beach")}},
        {"a file named as the page folder", "Letter.xlb", false, 0, "First", taken("Letter"), {path("Letter")}},
        {"a file that is no album", "Notes.xlb", false, 0, "First", taken("Notes.xlb"), {path("Notes.xlb"), path("Notes")}},
        {"a second album", "Second.xlb", false, 0, "Second", {}, {}},
        {"an album, not replaced", "First.xlb", true, 1, "Second", {}, {path("First"), path("First.xlb")}},
        {"an album, replaced", "First.xlb", true, 0, "First", {}, {}},
    };
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        QStringList shown;
        int answer = 0;
        FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
            shown << text;
            return text.startsWith(question) ? answer : 0;
        });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CAlbumManager* album = controller.albumData();
            ASSERT_TRUE(album);
            const QString target = *c.target ? path(c.target) : album->get_LBM_FilePath();
            if (c.asked && c.answer == 0)
                write(path("First/stale.xpg"), "a page of the album replaced");
            const auto before = filesState(c.untouched);
            shown.clear();
            answer = c.answer;
            saveThroughPanel(controller, "onFileSaveAs:", target);
            EXPECT_EQ(controller.albumData()->getProjectName().toStdString(), c.albumAfter);
            EXPECT_TRUE(filesState(c.untouched) == before) << "changed by Save As";
            QStringList others = shown;
            const int asked = int(others.removeIf([&](const QString& text) { return text.startsWith(question); }));
            EXPECT_EQ(asked, c.asked ? 1 : 0) << shown.join(" | ").toStdString();
            EXPECT_EQ(others, c.alert.isEmpty() ? QStringList() : QStringList{c.alert});
        }
        EXPECT_EQ(pagesOf(path("First.xlb")), 3);
        EXPECT_FALSE(QFileInfo::exists(path("First/stale.xpg"))) << "the album replaced goes whole";
        EXPECT_EQ(pagesOf(path("Second.xlb")), 3);
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}

// Two page windows open; the one made active marks its page in the page strip, whichever
// was opened last.
TEST(AlbumSaveAsSession, ThePageStripMarksThePageWhoseWindowIsActive)
{
    AppTestSupport::FoliantoSession session(albumDesigner());
    ASSERT_TRUE(session.ready());
    const bool ran = session.run({}, [&](FOLController& controller) {
        makeTheOfferedAlbum(controller, [&] {
            FOLStoryBoardController* board = FOLStoryBoardController::sharedStoryBoardController();
            FOLThumbListCtrl& strip = *board->m_LstCtrlAlbumPages;
            board->onAlbumPagesDblClk(2);
            QWidget* second = controller.documentController().windowOf(controller.getActiveDoc());
            board->onAlbumPagesDblClk(3);
            QWidget* third = controller.documentController().windowOf(controller.getActiveDoc());
            ASSERT_TRUE(second && third && second != third);
            EXPECT_EQ(strip.getBorderColor(3), QColor(Qt::red));
            for (const auto& [window, at] : {std::pair{second, 2}, std::pair{third, 3}, std::pair{second, 2}}) {
                const int index = at;
                QWidget* const shown = window;
                // The page in front settles: the other page's window goes out of sight. Then
                // the window comes back and is activated, as the window manager does.
                ASSERT_TRUE(waitUntil([&] { return shown->isHidden(); }, 5000)) << index;
                window->show();
                window->activateWindow();
                ASSERT_TRUE(waitUntil([&] { return controller.m_nCurrentAlbIdx == index; }, 5000)) << index;
                EXPECT_EQ(strip.getBorderColor(index), QColor(Qt::red)) << index;
                EXPECT_EQ(strip.getBorderColor(5 - index), QColor(Qt::gray)) << index;
            }
            session.application().exit(0);
        });
    });
    EXPECT_TRUE(ran);
}


} // namespace
