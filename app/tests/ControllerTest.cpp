/*
 * Drives the controller without real windows through its start, the opening and closing of albums,
 * quitting, and the guard that limits loaded pages. The fixture copies the application folder,
 * builds the controller on first use and answers alerts from a queue while recording their
 * buttons. Tests queue the answers, call one command and then compare the questions asked, the
 * files on disk and the state of the album. A page file is often deleted after loading, so that
 * its return proves a save. The memory guard tests add an album of eight pages on top of the same
 * fixture.
 */
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLEditorHandOver.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLStringTable.h"
#include "FOLWindowRoles.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

class ControllerTest : public ::testing::Test {
protected:
    // Runs once per test suite, so it runs again for MemoryGuardTest, which inherits it.
    static void SetUpTestSuite()
    {
        AppTestSupport::guiApplication("ControllerTest");
    }

    void SetUp() override
    {
        m_app = std::filesystem::path(m_dir.path().toStdString()) / "Folianto";
        AppTestSupport::copyApplicationFolder(m_app);
        // The application folder is set before the shared string table is reset, so a table from
        // the previous test's folder is not carried over.
        FOLSetApplicationFolder(m_app);
        FOLStringTable::resetShared();
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList& buttons) {
            // The titles are joined with slashes, so an untitled button shows as an empty part:
            // "Yes/No/" has three buttons and "OK//" too.
            m_asked << buttons.join(QLatin1Char('/'));
            // Answers are taken from the front of the queue. Once it is empty, each further alert
            // gets 0, which in the questions here means "Yes" or "Save".
            if (m_answers.isEmpty())
                return 0;
            return m_answers.takeFirst();
        });
    }

    void TearDown() override
    {
        // The controller goes while the answerer is still in place, so an alert raised during its
        // destruction would not wait for a user.
        m_controller.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
    }

    FOLController& controller()
    {
        // The controller is made on first use, which lets a test change files in m_app beforehand.
        // Further calls return the same one until m_controller is reset.
        if (!m_controller) {
            FOLController::Options options;
            options.applicationFolder = m_app;
            options.profileFolder = m_app / "profile";
            // Without the screen check the tests do not depend on the display they run on.
            options.checkScreen = false;
            options.singleInstance = false;
            m_controller = std::make_unique<FOLController>(options);
        }
        return *m_controller;
    }

    QString demoAlbum() const { return QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string()); }
    // Needs a controller that exists already and has an album open, because controller_const()
    // does not create one.
    QString pagePath(int i) const { return controller_const().albumData()->getAbsolutePathOfPage(i); }
    const FOLController& controller_const() const { return *m_controller; }

    // The demo album open with its three pages loaded and page 0 in front.
    void openDemo()
    {
        ASSERT_EQ(controller().start(), FOLController::StartResult::Running);
        ASSERT_TRUE(controller().openAlbumFile(demoAlbum()));
        // Opening the album has loaded page 0 already, so two more pages make three.
        controller().openPage(1);
        controller().openPage(2);
        ASSERT_EQ(controller().albumData()->getOpenDocumentCount(), 3);
        // Page 0 was not the last one opened, so it is made current in both places: the document
        // controller and the page index.
        controller().documentController().setCurrentDocument(doc(0));
        controller().m_nCurrentAlbIdx = 0;
    }

    // Gives null for a page that is not loaded.
    FOLDocument* doc(int i) { return dynamic_cast<FOLDocument*>(controller().albumData()->getDocPtr(i)); }

    QTemporaryDir m_dir;
    std::filesystem::path m_app;
    std::unique_ptr<FOLController> m_controller;
    QList<int> m_answers;
    QStringList m_asked;
};

TEST_F(ControllerTest, ScreenCheckRefusesBelow1024By768)
{
    struct Case {
        QSize size;
        bool ok;
    };
    // Both sides must reach their limit: 800 x 800 is high enough but too narrow.
    for (const Case& c : {Case{{1024, 768}, true}, Case{{1023, 768}, false}, Case{{1024, 767}, false},
                          Case{{1280, 1024}, true}, Case{{800, 800}, false}})
        EXPECT_EQ(FOLController::isScreenLargeEnough(c.size), c.ok) << c.size.width() << "x" << c.size.height();

    // The options are filled in by hand because controller() turns the screen check off. The size
    // given here makes the refusal independent of the real display.
    FOLController::Options options;
    options.applicationFolder = m_app;
    options.profileFolder = m_app / "profile";
    options.singleInstance = false;
    options.screenSize = QSize(1023, 768);
    auto refused = std::make_unique<FOLController>(options);
    // A complete start empties Temp, so a folder that is still there shows that the refusal came
    // before that step.
    ASSERT_TRUE(std::filesystem::create_directories(m_app / "Temp" / "kept"));
    EXPECT_EQ(refused->start(), FOLController::StartResult::Refused);
    EXPECT_EQ(m_asked, QStringList{"OK//"}) << "one alert, its two untitled buttons hidden";
    EXPECT_TRUE(std::filesystem::exists(m_app / "Temp" / "kept")) << "nothing else of the start-up ran";
    EXPECT_EQ(CApplicationContext::shared(), nullptr);
}

TEST_F(ControllerTest, UnreadableCatalogueRefusesTheStart)
{
    // The catalogue is removed before controller() is first called, so the start meets the gap.
    std::filesystem::remove(m_app / "Config" / "software_config.xml");
    EXPECT_EQ(controller().start(), FOLController::StartResult::Refused);
}

TEST_F(ControllerTest, StartEmptiesTheWorkFolderWithoutFollowingLinks)
{
    QTemporaryDir outside;
    // The file lies outside the application folder and can be reached only through the link made
    // below. If the clean-up followed links, it would be deleted.
    const std::filesystem::path keep = std::filesystem::path(outside.path().toStdString()) / "keep.txt";
    { QFile f(QString::fromStdString(keep.string())); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    std::filesystem::create_directories(m_app / "Temp" / "old");
    std::filesystem::create_directory_symlink(outside.path().toStdString(), m_app / "Temp" / "link");
    // The counter starts at 17 so that the reset to 0 can be seen.
    controller().writeProfileInt("WorkingBitmapFileName", "LastWorkingBitmapNo", 17);

    ASSERT_EQ(controller().start(), FOLController::StartResult::Running);
    EXPECT_TRUE(std::filesystem::is_directory(m_app / "Temp"));
    EXPECT_TRUE(std::filesystem::is_empty(m_app / "Temp"));
    EXPECT_TRUE(std::filesystem::exists(keep)) << "a link in the work folder is removed, not followed";
    // The default of -1 keeps a missing entry apart from one that was set to 0.
    EXPECT_EQ(controller().getProfileInt("WorkingBitmapFileName", "LastWorkingBitmapNo", -1), 0);
    EXPECT_EQ(controller().appInfo().albumPgsGrp().count(), 4);
    // The picture is expected only where the copied folder has one in Resources; without it the
    // check passes.
    EXPECT_TRUE(std::filesystem::exists(m_app / "H.jpg") || !std::filesystem::exists(m_app / "Resources" / "H.jpg"));
    EXPECT_EQ(CApplicationContext::shared(), &controller());
    EXPECT_EQ(controller().getActiveDoc(), nullptr) << "no page window yet";
}

TEST_F(ControllerTest, WorkFolderFollowsConfigPath)
{
    QTemporaryDir config;
    // The path is written before start(), which settles where the work folder lies.
    controller().writeProfileString("Talbrook", "ConfigPath", config.path().toStdString());
    ASSERT_EQ(controller().start(), FOLController::StartResult::Running);
    EXPECT_EQ(controller().workFolder(), std::filesystem::path(config.path().toStdString()) / "Temp");
    EXPECT_TRUE(std::filesystem::is_directory(controller().workFolder()));
}

TEST_F(ControllerTest, ApplicationContextAnswersFromTheController)
{
    ASSERT_EQ(controller().start(), FOLController::StartResult::Running);
    // The calls go through the base class, as code that knows only the context would make them.
    CApplicationContext& context = controller();
    EXPECT_EQ(context.getPrefrenceInfo("DefaultColorForShadow").value<QColor>(), QColor(Qt::black));
    context.setPrefrenceInfo("Last Library", 3);
    EXPECT_EQ(controller().appInfo().getPrefrenceInfo("Last Library").toInt(), 3);
    const std::string demo = demoAlbum().toStdString();
    EXPECT_EQ(context.browseImageFile(demo, 2, {}, "", false), demo);
    // A photo nobody locates shows the placeholder; one whose folder is gone keeps its path.
    EXPECT_EQ(context.browseImageFile((m_app / "a.jpg").string(), 2, {}, "", false), (m_app / "H.jpg").string());
    EXPECT_EQ(context.browseImageFile("/nowhere/a.jpg", 2, {}, "", false), "/nowhere/a.jpg");
    // The record maps the lost path to an existing file, so the same question that returned the
    // lost path above now returns the recorded one.
    controller().addSearchRecord("/nowhere/a.jpg", demo);
    EXPECT_EQ(context.browseImageFile("/nowhere/a.jpg", 2, {}, "", false), demo);
    EXPECT_EQ(controller().findInFileVector("/NOWHERE/a.jpg"), "") << "recorded paths compare exactly";
    EXPECT_FALSE(context.isAlbumOpen());
    EXPECT_EQ(context.getPageExt(), ".xpg");
    EXPECT_EQ(context.zoomScale(), 1.0f);
    EXPECT_EQ(context.currentCanvas(), nullptr);
    EXPECT_FALSE(context.applicationVersion().empty());
}

TEST_F(ControllerTest, OpensAnAlbumFileAtItsFirstPage)
{
    ASSERT_EQ(controller().start(), FOLController::StartResult::Running);
    ASSERT_TRUE(controller().openAlbumFile(demoAlbum()));
    CAlbumManager* album = controller().albumData();
    EXPECT_EQ(album->getNoOfAlbumPages(), 3);
    EXPECT_EQ(album->getProjectName(), "Demo");
    EXPECT_NE(album->getDocPtr(0), nullptr);
    // The album has three pages, but only the first is loaded.
    EXPECT_EQ(album->getOpenDocumentCount(), 1);
    EXPECT_EQ(controller().m_nCurrentAlbIdx, 0);
    EXPECT_TRUE(controller().isAlbumOpen());
    EXPECT_EQ(controller().getDocName(), album->getAbsolutePathOfPage(0));

    EXPECT_FALSE(controller().openAlbumFile(QString::fromStdString((m_app / "none.xlb").string())));
    // The pointer is compared, so the failed open must not even have replaced the album by an
    // equal one.
    EXPECT_EQ(controller().albumData(), album) << "a failed open leaves the album as it was";
}

TEST_F(ControllerTest, CloseDecisionsForEveryAnswer)
{
    const QStringList confirm{"Yes/No/"};
    const QStringList both{"Yes/No/", "Save/Don't Save/Cancel"};
    struct Case {
        const char* what;
        bool changed;
        // The answers are used up in the order of the questions: {0, 2} is "Yes" to the
        // confirmation and "Cancel" to the save question. "No" or the untitled third button ends
        // the matter before the second question.
        QList<int> answers;
        QStringList asked;
        bool closed;
        bool pageWritten;
        bool markedChanged;
    };
    const Case cases[] = {
        {"nothing changed: no save question", false, {0}, confirm, true, false, false},
        {"No to the confirmation", true, {1}, confirm, false, false, true},
        {"the untitled third button", true, {2}, confirm, false, false, true},
        {"Yes, Save", true, {0, 0}, both, true, true, false},
        {"Yes, Don't Save", true, {0, 1}, both, true, false, false},
        {"Yes, Cancel", true, {0, 2}, both, false, false, true},
    };
    const std::filesystem::path page1File = m_app / "Demo Album" / "Demo" / "Page002.xpg";
    const std::filesystem::path page1Copy = m_app / "Page002.xpg";
    // The cases delete or rewrite the page file, so a copy is kept and put back before each one.
    // Page index 1 is the file Page002.xpg.
    std::filesystem::copy_file(page1File, page1Copy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new controller, so no album, flag or change mark is left from the case
        // before.
        m_controller.reset();
        m_asked.clear();
        std::filesystem::copy_file(page1Copy, page1File, std::filesystem::copy_options::overwrite_existing);
        openDemo();
        // The page file is taken away once the page is loaded: a save writes it anew.
        const QString page1 = pagePath(1);
        ASSERT_TRUE(QFile::remove(page1));
        if (c.changed)
            doc(1)->updateChangeCount(FOLDocument::kChangeDone);
        m_answers = c.answers;
        // Page 1 is made the current one, so that the last page recorded below is not the 0 of a
        // fresh album.
        controller().m_nCurrentAlbIdx = 1;
        controller().closeAlbum();
        EXPECT_EQ(m_asked, c.asked);
        EXPECT_EQ(controller().m_blShouldClosealbum, c.closed);
        EXPECT_EQ(controller().albumData() == nullptr, c.closed);
        EXPECT_EQ(QFile::exists(page1), c.pageWritten);
        // Once the album is closed there is no album data, and doc(1) would go through a null
        // pointer. The document is therefore looked at only while the album is open.
        if (!c.closed) {
            EXPECT_EQ(doc(1)->isDocumentEdited(), c.markedChanged);
            EXPECT_EQ(controller().albumData()->getOpenDocumentCount(), 3);
        } else {
            EXPECT_EQ(controller().documentController().documentCount(), 0);
            EXPECT_TRUE(controller().m_bSaveAs);
        }
        // These are the cases with "Yes" to the confirmation. The last page is recorded at that
        // point, even when the save question is then cancelled.
        if (c.answers.size() == 2 || c.answers.value(0) == 0)
            EXPECT_EQ(controller().appInfo().getLastSelInfo("Last Album Page").toInt(), 1);
    }
}

TEST_F(ControllerTest, ClosingTheAlbumLeavesTheToolbarAndTheFavouritesBorder)
{
    struct Toolbar : FOLToolbarRole {
        bool viewModeSelected() const override { return false; }
        bool buttonState(FOLToolbarButton) const override { return false; }
        void setButtonState(FOLToolbarButton, bool) override {}
        void switchOnToDualPageMode() override {}
        void deselect() override { calls.push_back("toolbar deselect"); }
        std::vector<std::string>& calls;
        explicit Toolbar(std::vector<std::string>& c) : calls(c) {}
    };
    struct StoryBoard : FOLStoryBoardRole {
        bool performKeyEquivalent(int, unsigned long) override { return false; }
        void setFavouritesBorder(bool border) override { calls.push_back(border ? "border" : "no border"); }
        std::vector<std::string>& calls;
        explicit StoryBoard(std::vector<std::string>& c) : calls(c) {}
    };
    struct Windows : FOLControllerWindows {
        FOLWindowRoles* windowRoles() override { return &roles; }
        FOLWindowRoles roles;
    };
    // The list is declared before the toolbar and the story board because both keep a reference to
    // it.
    std::vector<std::string> calls;
    Toolbar toolbar(calls);
    StoryBoard storyBoard(calls);
    Windows windows;
    windows.roles.setToolbar(&toolbar);
    windows.roles.setStoryBoard(&storyBoard);
    openDemo();
    controller().setWindows(&windows);
    // Kept open: nothing is left.
    m_answers = {1};
    // The answer 1 is "No", so the album stays open and neither role may be called.
    controller().closeAlbum();
    ASSERT_TRUE(controller().albumData());
    EXPECT_TRUE(calls.empty());
    m_answers = {0};
    controller().closeAlbum();
    ASSERT_FALSE(controller().albumData());
    EXPECT_EQ(calls, (std::vector<std::string>{"toolbar deselect", "no border"}));
    // The windows are local to this test, while the controller lives until TearDown(). It must let
    // go of them before they are destroyed.
    controller().setWindows(nullptr);
}

TEST_F(ControllerTest, CloseQuestionsDependOnModeAndName)
{
    openDemo();
    // Crop mode and full-screen mode leave everything as it is, without a question.
    doc(0)->setEditMode(FOLDocument::kEditModeCrop);
    controller().closeAlbum();
    // Full-screen mode is switched on before crop mode is left, so the second close is held back
    // by full-screen mode alone.
    controller().m_layoutFlags.m_bFullScreenMode = true;
    doc(0)->setEditMode(FOLDocument::kEditModeNormal);
    controller().closeAlbum();
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_NE(controller().albumData(), nullptr);
    controller().m_layoutFlags.m_bFullScreenMode = false;

    // Adding another product: a changed album is saved without a question.
    controller().blisAddmorePdt = true;
    // The change mark would normally bring up the save question. No answer is queued, and the
    // empty m_asked below shows that none was needed.
    doc(2)->updateChangeCount(FOLDocument::kChangeDone);
    const QString page2 = pagePath(2);
    // With the file gone, finding it again after the close proves that the page was saved.
    ASSERT_TRUE(QFile::remove(page2));
    controller().closeAlbum();
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(controller().albumData(), nullptr);
    EXPECT_TRUE(QFile::exists(page2));
}

TEST_F(ControllerTest, UntitledAlbumAsksToSaveAndStaysOpenWhenTheSaveAsIsCancelled)
{
    openDemo();
    // With this name "Save" leads on to a save panel, for which the test provides no answer.
    controller().albumData()->setProjName("$Untitled_Album");
    m_answers = {0, 0};
    controller().closeAlbum();
    EXPECT_EQ(m_asked, (QStringList{"Yes/No/", "Save/Don't Save/Cancel"}));
    EXPECT_FALSE(controller().m_bSaveAs) << "no save panel answered: cancelled";
    EXPECT_NE(controller().albumData(), nullptr);
    // The queue is empty by now, so both questions get 0, "Yes" and "Save", and the save panel
    // again stops the quit.
    EXPECT_FALSE(controller().applicationShouldTerminate()) << "quitting asks again and stays";
}

TEST_F(ControllerTest, FailedSaveKeepsTheAlbumOpen)
{
    openDemo();
    doc(1)->updateChangeCount(FOLDocument::kChangeDone);
    // A folder where the page file belongs: the page cannot be written, whatever the rights.
    const QString page1 = pagePath(1);
    ASSERT_TRUE(QFile::remove(page1));
    // The folder is made with something inside it, so it cannot simply be replaced by a file.
    ASSERT_TRUE(std::filesystem::create_directories(page1.toStdString() + "/in-the-way"));
    m_answers = {0, 0};
    controller().closeAlbum();
    // The alert about the failure finds the queue empty and gets 0.
    EXPECT_EQ(m_asked.size(), 3) << "the two questions, then the failure";
    EXPECT_FALSE(controller().m_blShouldClosealbum);
    ASSERT_NE(controller().albumData(), nullptr);
    EXPECT_TRUE(doc(1)->isDocumentEdited()) << "nothing is lost";
    EXPECT_FALSE(controller().applicationShouldTerminate());
}

TEST_F(ControllerTest, QuitIsRefusedWhileTheEnhancementEditorRuns)
{
    openDemo();
    bool editorOnTheBus = true;
    // The hook answers whether the editor is still there. It holds a reference to a local
    // variable, so it has to be removed before the test ends.
    FOLEditorHandOver::setEnhancementEditorHooks([&] { return editorOnTheBus; }, {});
    controller().m_bIsEnhancementRunning = true;
    EXPECT_FALSE(controller().applicationShouldTerminate());
    EXPECT_EQ(m_asked, QStringList{"OK"}) << "the user is told why, not asked to close";
    m_asked.clear();
    // The editor crashed or was killed: its notice never comes, and the quit asks as usual.
    editorOnTheBus = false;
    m_answers = {1};
    EXPECT_FALSE(controller().applicationShouldTerminate()) << "No to the confirmation";
    EXPECT_EQ(m_asked, QStringList{"Yes/No/"});
    // The flag was still set, but the hook reported the editor as gone; the attempt to quit
    // cleared the flag itself.
    EXPECT_FALSE(controller().m_bIsEnhancementRunning);
    FOLEditorHandOver::setEnhancementEditorHooks({}, {});
    m_answers = {1};
    EXPECT_FALSE(controller().applicationShouldTerminate()) << "No to the confirmation";
    m_answers = {0};
    // Nothing has been changed, so the single "Yes" is enough and the quit is allowed.
    EXPECT_TRUE(controller().applicationShouldTerminate());
    controller().applicationWillTerminate();
    EXPECT_TRUE(std::filesystem::exists(m_app / "settings.cfg"));
}

// File > Close, as Quit, waits for the enhancement editor: the photo it saves comes back to
// its page. The user is told why the album stays; once the editor is gone, Close asks as usual.
TEST_F(ControllerTest, CloseIsRefusedWhileTheEnhancementEditorRuns)
{
    openDemo();
    bool editorOnTheBus = true;
    FOLEditorHandOver::setEnhancementEditorHooks([&] { return editorOnTheBus; }, {});
    controller().m_bIsEnhancementRunning = true;
    controller().m_bSaveAs = true;
    controller().closeAlbum();
    EXPECT_NE(controller().albumData(), nullptr);
    EXPECT_FALSE(controller().m_blShouldClosealbum);
    EXPECT_EQ(m_asked, QStringList{"OK"}) << "the user is told, not asked to close";
    // The flag stays set as long as the editor is there, so a further close would be refused too.
    EXPECT_TRUE(controller().m_bIsEnhancementRunning);
    // The editor is gone: Close asks and closes.
    editorOnTheBus = false;
    m_asked.clear();
    // The second answer is "Don't Save", in case the save question comes up; the check below looks
    // at the first question only.
    m_answers = {0, 1};
    controller().m_bSaveAs = true;
    controller().closeAlbum();
    EXPECT_EQ(controller().albumData(), nullptr);
    EXPECT_EQ(m_asked.value(0), "Yes/No/");
    FOLEditorHandOver::setEnhancementEditorHooks({}, {});
}

// An album of eight pages in memory, each page file a copy of a demo page.
class MemoryGuardTest : public ControllerTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: it makes m_app, on which the controller and the page files
        // depend.
        ControllerTest::SetUp();
        ASSERT_EQ(controller().start(), FOLController::StartResult::Running);
        auto album = std::make_unique<CAlbumManager>();
        const std::filesystem::path folder = m_app / "Guard";
        // The page files belong in a folder named after the project, inside the project path. It
        // must exist before the pages are copied into it.
        std::filesystem::create_directories(folder / "Eight");
        album->setProjPath(QString::fromStdString(folder.string()));
        album->setProjName("Eight");
        const std::filesystem::path demoPage = m_app / "Demo Album" / "Demo" / "Page001.xpg";
        for (int i = 0; i < 8; ++i) {
            auto page = std::make_shared<CActiveAlbumPage>();
            page->setAlbumPageName(CAlbumManager::getPageName(i));
            album->setActiveAlbumPageAt(i, page, 0);
        }
        // The album now belongs to the controller and the local pointer is empty, so the loop
        // below asks the controller for the paths.
        controller().setAlbumData(std::move(album));
        for (int i = 0; i < 8; ++i)
            std::filesystem::copy_file(demoPage, controller().albumData()->getAbsolutePathOfPage(i).toStdString());
    }

    // Loads the pages by hand, as an import would, past what the guard allows.
    void load(const std::vector<int>& pages)
    {
        // openPage() would close pages to stay within the limit, so the documents are created
        // directly. Each one gets its album and the current page index before it is opened, and
        // the album is then expected to hand it out under that index.
        for (int i : pages) {
            auto document = std::make_unique<FOLDocument>();
            document->setAlbum(controller().albumData());
            controller().m_nCurrentAlbIdx = i;
            ASSERT_TRUE(document->onOpenDocument(controller().albumData()->getAbsolutePathOfPage(i)));
            m_loaded.push_back(std::move(document));
        }
    }

    std::vector<int> loadedPages()
    {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i)
            if (controller().albumData()->getDocPtr(i))
                out.push_back(i);
        return out;
    }

    // Owns the documents loaded by hand. TearDown() destroys the controller before this member is
    // destroyed, so the album never points to a deleted document.
    std::vector<std::unique_ptr<FOLDocument>> m_loaded;
};

TEST_F(MemoryGuardTest, ClosesTheFarthestPageOnTheFullerSide)
{
    struct Case {
        std::vector<int> loaded;
        int active;
        std::vector<int> after;
    };
    // F and B count the loaded pages after and before the active one, each including the active
    // page. With {0, 1, 2, 3, 7} and page 3 active, F counts 3 and 7 and B counts 0 to 3, so page
    // 0 closes. In {2, 4, 6} both are 2, and page 6 goes.
    const Case cases[] = {
        {{0, 1, 2, 3, 7}, 3, {1, 2, 3, 7}},  // F = 2, B = 4: the farthest before goes
        {{1, 3, 5, 6}, 3, {1, 3, 5}},        // F = 3, B = 2: the farthest after goes
        {{2, 4, 6}, 4, {2, 4}},              // a tie: the page after
        {{2, 4}, 4, {2, 4}},                 // two loaded pages: nothing closes
    };
    for (const Case& c : cases) {
        // The pages are taken out of the album before m_loaded deletes their documents, or the
        // album would keep pointers to deleted objects.
        for (int i = 0; i < 8; ++i)
            controller().albumData()->removeDocument(i);
        m_loaded.clear();
        load(c.loaded);
        auto* active = dynamic_cast<FOLDocument*>(controller().albumData()->getDocPtr(c.active));
        ASSERT_NE(active, nullptr);
        // The page window would report it; the guard asks the album for its index.
        controller().documentController().setCurrentDocument(active);
        controller().closeDocWhenVirtualMemoryIsLow();
        EXPECT_EQ(loadedPages(), c.after) << "active " << c.active;
    }
}

TEST_F(MemoryGuardTest, SavesAChangedPageFirstAndKeepsOneThatCannotBeSaved)
{
    load({0, 1, 5});
    // No document is current here; with pages 0, 1 and 5 loaded, page 5 is the one the guard
    // picks.
    controller().documentController().setCurrentDocument(nullptr);
    const std::string page5 = controller().albumData()->getAbsolutePathOfPage(5).toStdString();
    auto* victim = dynamic_cast<FOLDocument*>(controller().albumData()->getDocPtr(5));
    victim->updateChangeCount(FOLDocument::kChangeDone);

    // A folder where the page file belongs: the save fails, whatever the rights.
    std::filesystem::remove(page5);
    std::filesystem::create_directories(page5 + "/in-the-way");
    controller().closeDocWhenVirtualMemoryIsLow();
    // The guard gives up on this page and does not close another in its place, so three pages stay
    // loaded.
    EXPECT_EQ(loadedPages(), (std::vector<int>{0, 1, 5})) << "the page that cannot be saved stays open";
    EXPECT_TRUE(victim->isDocumentEdited());

    // The obstacle has contents, so remove_all is needed. With the path free, the same call saves
    // the page and closes it.
    std::filesystem::remove_all(page5);
    controller().closeDocWhenVirtualMemoryIsLow();
    EXPECT_EQ(loadedPages(), (std::vector<int>{0, 1}));
    // A regular file is asked for, since mere existence would also be true of the folder that
    // stood there.
    EXPECT_TRUE(std::filesystem::is_regular_file(page5)) << "saved before it was closed";
}

TEST_F(MemoryGuardTest, OpeningAFourthPageClosesOneFirst)
{
    // openPage() applies the limit itself: the fourth page makes one of the first three close, so
    // the count stays at 3.
    for (int i : {0, 1, 2, 3})
        controller().openPage(i);
    EXPECT_EQ(controller().albumData()->getOpenDocumentCount(), 3);
    // A closed document must leave both the album and the document controller, so the two counts
    // have to agree.
    EXPECT_EQ(controller().documentController().documentCount(), 3);
    EXPECT_NE(controller().albumData()->getDocPtr(3), nullptr);
}

} // namespace
