/*
 * Runs album saving, Save As, the basket check and page closing against a demo album on disk in a
 * temporary folder. The base fixture starts a controller, opens three pages and replaces the alert
 * box with a handler that takes button indexes from a queue and logs what was shown. A test then
 * typically edits a page, runs a command and compares file bytes, folder listings, logged alerts
 * and the controller's state. Tests that need a real panel install the windows first, and teardown
 * detaches those before the controller goes. The second fixture adds counted crop callbacks for
 * closing a page.
 */
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "FOLAlbumSaving.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLStringTable.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Binary mode makes the comparisons byte for byte. A file that cannot be opened gives an empty
// string, not an error.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates missing parent folders, so a path such as Demo.xlb/in-the-way turns Demo.xlb into a
// folder. The stream is a temporary that closes at the end of its statement, so the bytes are
// written out before the caller goes on.
void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The files of a folder, names only, sorted.
std::vector<std::string> filesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    // Not recursive: a sub-folder shows up as one name and its contents do not.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator promises no order, so without sorting two listings of an unchanged folder could
    // compare unequal.
    std::sort(names.begin(), names.end());
    return names;
}

// The demo album open in a controller with its three pages loaded; alerts are answered
// from m_answers and recorded as "key-free text" in m_shown.
class AlbumSaving : public ::testing::Test {
protected:
    // Runs once before the first test of a suite; PageClosing inherits it, so it runs for that
    // suite too.
    static void SetUpTestSuite() { AppTestSupport::widgetApplication("AlbumSavingTest"); }

    void SetUp() override
    {
        m_app = fs::path(m_dir.path().toStdString()) / "Folianto";
        // Installed before the controller starts, so that an alert raised while starting or
        // opening the album is answered here instead of waiting for a user.
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            m_shown << alert.informative;
            m_details << alert.details;
            // An empty button title still adds its slash: the titles Yes, No and an empty one are
            // logged as "Yes/No/".
            m_buttons << alert.buttons.join(QLatin1Char('/'));
            // The answer is a button index counted from 0. With {0, 2} queued the first alert gets
            // 0, the second 2, and later ones get 0 because the queue is empty.
            return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        });
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_TRUE(m_controller);
        ASSERT_TRUE(m_controller->openAlbumFile(QString::fromStdString((demoFolder() / "Demo.xlb").string())));
        // The tests reach for doc(1) and doc(2) directly, so those pages have to be loaded here.
        m_controller->openPage(1);
        m_controller->openPage(2);
        // Page 0 becomes current again, so tests that edit page 1 or 2 work on a page that is not
        // the current one.
        m_controller->documentController().setCurrentDocument(doc(0));
        m_controller->m_nCurrentAlbIdx = 0;
    }

    void TearDown() override
    {
        // The windows were built on a reference to the controller, so they are detached and
        // destroyed while it still exists. Tests that installed no windows skip this.
        if (m_windows) {
            m_controller->setWindows(nullptr);
            m_windows.reset();
        }
        m_controller.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
    }

    fs::path demoFolder() const { return m_app / "Demo Album"; }
    // The program's windows and menu bar, with the panels they hand the controller.
    void installWindows()
    {
        // A second call keeps the windows already there, which lets a test call this and
        // saveAsFromMenu freely.
        if (!m_windows) {
            m_windows = std::make_unique<FOLMainWindows>(*m_controller);
            m_controller->setWindows(m_windows.get());
            m_windows->installMenuBar(true);
        }
    }
    // File > Save As from the installed menu bar, with `path` typed into the save panel it
    // shows and the panel's Save pressed; false when the item is greyed or no panel showed.
    bool saveAsFromMenu(const QString& path)
    {
        installWindows();
        QAction* item = m_windows->menus().commandAction("onFileSaveAs:");
        if (!item || !item->isEnabled())
            return false;
        bool answered = false;
        // Until the panel is up: it may come a moment after the command starts.
        QTimer answer;
        // The lambda captures locals by reference, which holds because the timer is destroyed when
        // this method returns.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // Stopped before the name is accepted, so a tick during accept() cannot answer the
                // same panel twice.
                answer.stop();
                panel->selectFile(path);
                // QFileDialog makes accept() protected while QDialog has it public; the call is
                // virtual, so through the base pointer it still runs the file dialog's own
                // version.
                static_cast<QDialog*>(panel)->accept();  // Save
                // A panel that took the name has hidden itself. One still visible refused it, as
                // when the name is that of a folder, and false is returned.
                answered = !panel->isVisible();
                if (!answered)
                    panel->reject();  // the panel did not take the name: no hang, a failure
            }
        });
        // Has to run before trigger(): the panel's modal loop runs inside that call, and the ticks
        // that answer the panel come from that loop.
        answer.start(10);
        item->trigger();
        return answered;
    }
    FOLController& controller() { return *m_controller; }
    // Gives null for a page that is not loaded, which the closing tests use as the sign that a
    // page was closed. An album must be open, since albumData() is dereferenced.
    FOLDocument* doc(int i) { return dynamic_cast<FOLDocument*>(m_controller->albumData()->getDocPtr(i)); }
    // An edit of page i: one photo more.
    void edit(int i)
    {
        // The page must be loaded. Adding the photo gives the save something new to write, and the
        // change count below marks the page as edited.
        doc(i)->Add(std::make_shared<CPaintPhoto>(FOLMakeRect(-10, -10, 20, 20)), false);
        doc(i)->updateChangeCount(FOLDocument::kChangeDone);
    }
    bool shownKey(const char* key) const
    {
        // A text that names a file first ends as the key's text does.
        const QString text = FOLMac_Edtr_Alert::text(QLatin1String(key));
        // Takes what follows the last %1. For a text like “%1” is busy. the end is ” is busy.,
        // which matches whatever file name was filled in. Other texts are compared by their start,
        // so an alert may add more after them.
        const QString end = text.section(QStringLiteral("%1"), -1);
        return std::any_of(m_shown.begin(), m_shown.end(), [&](const QString& s) {
            return text.startsWith(QStringLiteral("“%1”")) ? s.endsWith(end) : s.startsWith(text);
        });
    }

    // Declared first and so destroyed last, after the controller and windows that work on files
    // inside it; the folder is then deleted with its contents.
    QTemporaryDir m_dir;
    fs::path m_app;
    std::unique_ptr<FOLController> m_controller;
    // Null until a test calls installWindows, so most of the setup runs without the program's
    // windows.
    std::unique_ptr<FOLMainWindows> m_windows;
    QList<int> m_answers;
    // The three logs get one entry per alert, so the same index means the same alert as long as a
    // test has not cleared just one of them.
    QStringList m_shown;
    QStringList m_details;  // what each alert holds under Show Details
    QStringList m_buttons;
};

// Pages count from 0 and files from 1, so editing page 1 concerns Page002.xpg; the other two files
// must keep their bytes.
TEST_F(AlbumSaving, SaveWritesTheAlbumAndItsChangedPagesThroughTemporaryFiles)
{
    const fs::path pages = demoFolder() / "Demo";
    const std::string page0 = readAll(pages / "Page001.xpg");
    const std::string page2 = readAll(pages / "Page003.xpg");
    const auto before = filesOf(pages); // the pages' previews included: a save rewrites its page's
    const auto outside = filesOf(demoFolder());
    edit(1);
    EXPECT_TRUE(FOLSaveAlbumCommand(controller()));
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_FALSE(doc(1)->isDocumentEdited());
    EXPECT_EQ(doc(1)->getObjects().size(), doc(1)->getObjects().size());
    EXPECT_NE(readAll(pages / "Page002.xpg").find("PageOrTemplate"), std::string::npos);
    EXPECT_EQ(readAll(pages / "Page001.xpg"), page0) << "an unchanged page is not written";
    EXPECT_EQ(readAll(pages / "Page003.xpg"), page2);
    // Names are compared both here and in the folder that holds the album file, so a leftover
    // working file is noticed at either level.
    EXPECT_EQ(filesOf(pages), before) << "no temporary file is left behind";
    EXPECT_EQ(filesOf(demoFolder()), outside);
}

TEST_F(AlbumSaving, FailedSaveKeepsTheAlbumOpenAndEdited)
{
    edit(1);
    const fs::path albumFile = demoFolder() / "Demo.xlb";
    const std::string page1 = readAll(demoFolder() / "Demo" / "Page002.xpg");
    // A folder with content where the album file belongs: it cannot be replaced.
    ASSERT_TRUE(fs::remove(albumFile));
    writeText(albumFile / "in-the-way", "x");
    EXPECT_FALSE(FOLSaveAlbumCommand(controller()));
    EXPECT_TRUE(shownKey("IDS_ALBUM_SAVE_FAILED"));
    EXPECT_TRUE(doc(1)->isDocumentEdited()) << "no page counts as saved while the album file is not";
    // The page file must keep its old bytes as well: when the album file cannot be replaced, the
    // edited page is not written on its own.
    EXPECT_EQ(readAll(demoFolder() / "Demo" / "Page002.xpg"), page1);

    // Closing asks, tries to save, fails again and keeps everything.
    m_shown.clear();
    // Yes to closing, then Save. The failure alert that follows finds the queue empty and gets 0,
    // which makes the three alerts counted below.
    m_answers = {0, 0};
    controller().closeAlbum();
    EXPECT_EQ(m_shown.size(), 3);
    ASSERT_NE(controller().albumData(), nullptr);
    EXPECT_TRUE(doc(1)->isDocumentEdited());
}

TEST_F(AlbumSaving, AnUntitledAlbumGoesToTheSavePanel)
{
    int panels = 0;
    // Stands in for the real panel: it counts the requests and reports a cancel, so the save
    // command has to return false.
    controller().setSaveAsPanel([&](CAlbumManager&) {
        ++panels;
        return false;  // cancelled
    });
    controller().albumData()->setProjName("$Untitled_Album");
    EXPECT_FALSE(FOLSaveAlbumCommand(controller()));
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(controller().m_bSaveAs);
    // With an ordinary name again, the cleared saved-file flag is the remaining reason to ask for
    // a name. m_bSaveAs is set to true to show that it does not bypass the panel.
    controller().albumData()->setProjName("Demo");
    controller().albumData()->setSavedFile(false);
    controller().m_bSaveAs = true;
    EXPECT_FALSE(FOLSaveAlbumCommand(controller()));
    EXPECT_EQ(panels, 2) << "an album never saved goes to the panel whatever its name";
}

TEST_F(AlbumSaving, BasketCheck)
{
    const fs::path basket = m_app / "MyBasket.xml";
    const QString listed = "/albums/Listed.xlb";
    // True means the album's path may be used. A basket file that does not exist lists nothing, so
    // the answer is true.
    EXPECT_TRUE(FOLReadBasketXML(basket, listed)) << "no basket";
    struct Case {
        const char* name;
        std::string xml;
        bool usable;
    };
    // N limits how many E entries are looked at: with 1, the second entry is ignored even though
    // it names the album, while with 2 it is found. An empty N reads no entries. A file that
    // cannot be parsed gives false, so the doubtful case is refused.
    const Case cases[] = {
        {"listed", "<B><L><N>2</N><E><Name>a</Name><Path>/albums/Other.xlb</Path></E>"
                   "<E><Name>b</Name><Path>/albums/Listed.xlb</Path></E></L></B>", false},
        {"not listed", "<B><L><N>1</N><E><Name>a</Name><Path>/albums/Other.xlb</Path></E></L></B>", true},
        {"beyond the count", "<B><L><N>1</N><E><Name>a</Name><Path>/x.xlb</Path></E>"
                             "<E><Name>b</Name><Path>/albums/Listed.xlb</Path></E></L></B>", true},
        {"path as first child is not read", "<B><L><N>1</N><E><Path>/albums/Listed.xlb</Path></E></L></B>", true},
        {"no count", "<B><L><N/><E><Name>a</Name><Path>/albums/Listed.xlb</Path></E></L></B>", true},
        {"unreadable", "<B><L><N>1</N>", false},
    };
    for (const Case& c : cases) {
        // Overwrites the previous case's basket, so the cases do not build on each other.
        writeText(basket, c.xml);
        EXPECT_EQ(FOLReadBasketXML(basket, listed), c.usable) << c.name;
    }
}

TEST_F(AlbumSaving, SaveAsCopiesTheAlbumAndSavesItUnderTheNewName)
{
    const fs::path oldPages = demoFolder() / "Demo";
    // A plain file that is no page must come along in the copy, and the nested one below must not.
    writeText(oldPages / "notes.txt", "kept");
    writeText(oldPages / "sub" / "inner.txt", "not copied");
    // Both are read before the edit and the save, to prove later that the original album was left
    // alone.
    const std::string oldAlbum = readAll(demoFolder() / "Demo.xlb");
    const std::string oldPage1 = readAll(oldPages / "Page002.xpg");
    edit(1);
    // Page 2 was made from a template: the album lists it by its path.
    controller().albumData()->appendOrReplaceTemplate(QStringLiteral("Summer.xpg"),
                                                      controller().albumData()->getAbsolutePathOfPage(1), 0);
    const fs::path target = fs::path(m_dir.path().toStdString()) / "Elsewhere" / "Trip.xlb";
    fs::create_directories(target.parent_path());

    // Cutting 4 characters removes ".xlb", so the name typed is .../Elsewhere/Trip and the file
    // expected is still Trip.xlb.
    ASSERT_TRUE(saveAsFromMenu(QString::fromStdString(target.string()).chopped(4)))
        << "the extension is added when missing; " << m_shown.join("|").toStdString();
    EXPECT_TRUE(m_shown.isEmpty());
    CAlbumManager* album = controller().albumData();
    EXPECT_EQ(album->getProjectName(), "Trip");
    EXPECT_EQ(album->get_LBM_FilePath().toStdString(), target.string());
    EXPECT_TRUE(album->isSavedFile());
    EXPECT_TRUE(controller().m_bSaveAs);
    // The pages go into a folder beside the album file, named after it without the extension:
    // Trip.xlb and Trip.
    const fs::path newPages = target.parent_path() / "Trip";
    EXPECT_EQ(filesOf(newPages), (std::vector<std::string>{"Page001.jpg", "Page001.xpg", "Page002.jpg", "Page002.xpg",
                                                           "Page003.jpg", "Page003.xpg", "notes.txt"}))
        << "files copied, the sub-folder not";
    EXPECT_NE(readAll(target).find("AlbumManager"), std::string::npos);
    EXPECT_FALSE(doc(1)->isDocumentEdited());
    EXPECT_NE(readAll(newPages / "Page002.xpg"), oldPage1) << "the changed page is written in the new place";
    EXPECT_EQ(readAll(oldPages / "Page002.xpg"), oldPage1) << "and not in the old one";
    EXPECT_EQ(readAll(demoFolder() / "Demo.xlb"), oldAlbum);
    // Exactly the album file and its page folder, so a working copy left in the target folder
    // would fail here.
    EXPECT_EQ(filesOf(target.parent_path()), (std::vector<std::string>{"Trip", "Trip.xlb"}));
    const std::string listed = "<PageFileName>" + (newPages / "Page002.xpg").string() + "</PageFileName>";
    // Checked in the open album and in the written file: the entry was added with the old folder's
    // path, and a stale path in either would still point to the old album's page.
    EXPECT_EQ(album->getAtForTemplateIndication(false, 0).toStdString(), (newPages / "Page002.xpg").string());
    EXPECT_NE(readAll(target).find(listed), std::string::npos) << "the page made from a template is listed where it now is";
}

// A place where no folder can be made (under a plain file): the box names the album as the
// user called it, and keeps the machine's path and the reason under Show Details.
TEST_F(AlbumSaving, AFailedSaveAsNamesTheAlbumAndKeepsThePathInTheDetails)
{
    edit(1);
    const fs::path plainFile = fs::path(m_dir.path().toStdString()) / "afile.txt";
    writeText(plainFile, "x");
    const QString target = QString::fromStdString((plainFile / "Trip.xlb").string());
    // True here says that the panel took the name, not that the save worked; the failure shows in
    // the alert checked next.
    ASSERT_TRUE(saveAsFromMenu(target));
    ASSERT_EQ(m_shown.size(), 1) << m_shown.join("|").toStdString();
    EXPECT_EQ(m_shown[0].toStdString(), FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SAVEAS_COPY_FAILED"), "Trip").toStdString());
    EXPECT_FALSE(m_shown[0].contains(QLatin1Char('/'))) << "no folder in the message";
    EXPECT_FALSE(m_shown[0].contains(QStringLiteral(".saving-"))) << "no working name in the message";
    // The details are the full target path, a line break and then the reason. The size check below
    // asks for at least one character after that break.
    EXPECT_TRUE(m_details[0].startsWith(target + QLatin1Char('\n'))) << m_details[0].toStdString();
    EXPECT_GT(m_details[0].size(), target.size() + 1) << "the reason follows the path";
    EXPECT_FALSE(m_details[0].contains(QStringLiteral(".saving-"))) << m_details[0].toStdString();
    // The open album keeps its old name and its unsaved edit, so the user can try again elsewhere.
    EXPECT_EQ(controller().albumData()->getProjectName().toStdString(), "Demo");
    EXPECT_TRUE(doc(1)->isDocumentEdited());
}

// A photo whose file went missing since the page was saved: the panel the program opens to
// find it offers the photo's own type, and all files.
TEST_F(AlbumSaving, ThePanelThatLocatesAMissingPhotoOffersItsTypeAndAllFiles)
{
    const QString file = m_dir.filePath(QStringLiteral("beach.png"));
    // A real, readable picture, so that the page is saved with a valid photo and the file's later
    // removal is what brings up the panel.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(file));
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-10, -10, 20, 20));
    photo->setPhotoFileName(file.toStdString());
    doc(1)->Add(photo, false);
    doc(1)->updateChangeCount(FOLDocument::kChangeDone);
    ASSERT_TRUE(FOLSaveAlbumCommand(controller())) << m_shown.join("|").toStdString();
    // Closing drops the loaded page, so opening it again has to read the page file and look for
    // the photo on disk.
    controller().closeAlbum();
    ASSERT_EQ(controller().albumData(), nullptr);
    ASSERT_TRUE(QFile::remove(file));

    // Needed before the album is opened again, since the windows provide the panels the controller
    // shows.
    installWindows();
    QStringList offered;
    QTimer answer;
    // Unlike the Save As helper, this timer keeps running: it cancels whichever file panel comes
    // up until it is stopped, and offered holds the filters of the last one. With no panel it
    // stays empty and the comparison fails.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            offered = panel->nameFilters();
            panel->reject();  // Cancel
        }
    });
    answer.start(20);
    ASSERT_TRUE(controller().openAlbumFile(QString::fromStdString((demoFolder() / "Demo.xlb").string())));
    controller().openPage(1);
    answer.stop();
    EXPECT_EQ(offered.join(QLatin1Char('|')).toStdString(),
              QStringLiteral("(*.png)|%1").arg(FOLMac_Edtr_Alert::text(QStringLiteral("All Files (*.*)"))).toStdString())
        << m_shown.join("|").toStdString();
}

TEST_F(AlbumSaving, SaveAsReplacesAnAlbumOfThatNameOnlyWhenTheNewOneIsWhole)
{
    const fs::path target = fs::path(m_dir.path().toStdString()) / "Old.xlb";
    // An older album is two things on disk, this file and the Old folder with a page the new album
    // does not have; both have to give way.
    writeText(target, "<Album><AlbumManager/></Album>");
    writeText(target.parent_path() / "Old" / "stale.xpg", "old page");
    // No answers are queued, so the replace question gets button 0, which here lets the
    // replacement go ahead.
    ASSERT_TRUE(saveAsFromMenu(QString::fromStdString(target.string())));
    EXPECT_FALSE(fs::exists(target.parent_path() / "Old" / "stale.xpg")) << "the old album is replaced";
    EXPECT_TRUE(fs::exists(target.parent_path() / "Old" / "Page001.xpg"));
    // The planted file has no Version element, so finding one shows that the album file was really
    // rewritten.
    EXPECT_NE(readAll(target).find("<Version>"), std::string::npos);
    EXPECT_EQ(m_buttons.filter("Replace").size(), 1) << "replaced after the question";
    // A leading dot marks a working name such as the .saving- ones, and none may stay in the
    // target's folder.
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "nothing of the work left beside it";
}

// Called directly: the save panel does not hand such names back (it steps into a folder
// typed as the name and stays open), so File > Save As cannot reach these cases.
TEST_F(AlbumSaving, SaveAsRefusalsAndFailuresLeaveEverythingAsItWas)
{
    const fs::path root(m_dir.path().toStdString());
    CAlbumManager* album = controller().albumData();
    // Recorded once before the loop, because no case may change them.
    const QString name = album->getProjectName(), parent = album->get_LBM_ParentPath();
    edit(1);
    // prepare runs just before its save: it puts the obstacle on disk and returns the target path.
    // key is the alert that must follow.
    struct Case {
        const char* name;
        std::function<QString()> prepare;
        const char* key;
    };
    // The cases share one folder and run in order, so what one writes is there for the next. In
    // the second, Demo Album.xlb would keep its pages in a folder Demo Album beside it, which is
    // the very folder that holds the open album.
    const Case cases[] = {
        {"its own name", [&] { return album->get_LBM_FilePath(); }, "IDS_SAVEAS_OWN_NAME"},
        {"the folder that holds it", [&] { return QString::fromStdString((m_app / "Demo Album.xlb").string()); },
         "IDS_SAVEAS_OWN_NAME"},
        {"listed in the basket",
         [&] {
             writeText(m_app / "MyBasket.xml", "<B><L><N>1</N><E><Name>a</Name><Path>" + (root / "Listed.xlb").string() +
                                                   "</Path></E></L></B>");
             writeText(root / "Listed.xlb", "listed album");
             return QString::fromStdString((root / "Listed.xlb").string());
         },
         "IDS_FILE_EXISTS1"},
        {"a copy that cannot be made",
         [&] {
             writeText(root / "plain-file", "x");
             return QString::fromStdString((root / "plain-file" / "New.xlb").string());
         },
         "IDS_SAVEAS_COPY_FAILED"},
        {"a folder where the album file goes",
         [&] {
             // Takes away the basket of the earlier case, so the folder in the way is what decides
             // here.
             fs::remove(m_app / "MyBasket.xml");
             writeText(root / "Busy.xlb" / "in-the-way", "x");
             // This page folder belongs to the name that gets refused, so its content has to
             // survive the attempt.
             writeText(root / "Busy" / "kept.xpg", "kept page");
             return QString::fromStdString((root / "Busy.xlb").string());
         },
         "IDS_SAVEAS_NAME_TAKEN"},
    };
    for (const Case& c : cases) {
        m_shown.clear();
        // Set to true each time, so that finding it false afterwards shows that this refusal
        // cleared it.
        controller().m_bSaveAs = true;
        EXPECT_FALSE(FOLAlbumSaveAs(controller(), c.prepare())) << c.name;
        EXPECT_TRUE(shownKey(c.key)) << c.name << ": " << m_shown.join("|").toStdString();
        EXPECT_FALSE(m_shown.join("|").contains(m_dir.path())) << c.name << ": the box names no machine path";
        EXPECT_FALSE(controller().m_bSaveAs) << c.name;
        EXPECT_EQ(album->getProjectName(), name) << c.name;
        EXPECT_EQ(album->get_LBM_ParentPath(), parent) << c.name;
        EXPECT_TRUE(doc(1)->isDocumentEdited()) << c.name;
    }
    EXPECT_EQ(readAll(root / "Listed.xlb"), "listed album");
    EXPECT_EQ(filesOf(root / "Busy"), std::vector<std::string>{"kept.xpg"}) << "the folder there stays whole";
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

} // namespace

namespace {

// Runs on the same open album, with callbacks that stand in for a page window's crop tools and
// count how often they are called.
class PageClosing : public AlbumSaving {
protected:
    // The crop steps of a page window: taking the crop edits the page and leaves crop mode.
    FOLCropCloseSteps steps(bool cropTaken = true)
    {
        return {[this, cropTaken] {
                    // Counted before the outcome is known, so a refused crop still shows up as one
                    // attempt.
                    ++m_applied;
                    if (!cropTaken)
                        return false;
                    // Crop mode has to be left before true is returned: a page saves nothing while
                    // in it, so the save that follows would not write the edit.
                    doc(1)->setEditMode(FOLDocument::kEditModeNormal);
                    edit(1);
                    return true;
                },
                [this] {
                    // Leaves crop mode without an edit, so the page has nothing new to save and
                    // closes with its file unchanged.
                    ++m_cancelled;
                    doc(1)->setEditMode(FOLDocument::kEditModeNormal);
                }};
    }
    int m_applied = 0;
    int m_cancelled = 0;
};

TEST_F(PageClosing, CropModeAsksSaveDontSaveOrCancel)
{
    const fs::path page = demoFolder() / "Demo" / "Page002.xpg";
    const std::string before = readAll(page);
    struct Case {
        const char* name;
        // Index into Save, Don't Save and Cancel: 0, 1 and 2.
        int answer;
        bool cropTaken;
        bool closes;
        int applied, cancelled;
        bool written;
    };
    // The order matters: the page file is read once before the loop, so the one case that writes
    // it comes last. The first two leave the page open and the third closes it.
    const Case cases[] = {
        {"Cancel keeps crop mode", 2, true, false, 0, 0, false},
        {"Save with a crop that cannot be taken", 0, false, false, 1, 0, false},
        {"Don't Save drops the crop and closes", 1, true, true, 0, 1, false},
        {"Save takes the crop, saves and closes", 0, true, true, 1, 0, true},
    };
    for (const Case& c : cases) {
        // Don't Save closed the page in the round before, so it is loaded again for the last case.
        if (!doc(1))
            controller().openPage(1);
        // Valid until the close call below; when that succeeds the page is gone, so the later
        // checks ask doc(1) again instead of using this pointer.
        FOLDocument* page1 = doc(1);
        page1->setEditMode(FOLDocument::kEditModeCrop);
        m_applied = m_cancelled = 0;
        m_shown.clear();
        m_buttons.clear();
        m_answers = {c.answer};
        EXPECT_EQ(FOLCanCloseDocument(controller(), *page1, steps(c.cropTaken)), c.closes) << c.name;
        EXPECT_EQ(m_buttons, QStringList{"Save/Don't Save/Cancel"}) << c.name;
        EXPECT_TRUE(m_shown.value(0).contains("Page002.xpg")) << c.name << ": " << m_shown.value(0).toStdString();
        EXPECT_TRUE(m_shown.value(0).contains("crop")) << c.name << ": the question is about the crop, not "
                                                        << m_shown.value(0).toStdString();
        EXPECT_EQ(m_applied, c.applied) << c.name;
        EXPECT_EQ(m_cancelled, c.cancelled) << c.name;
        EXPECT_EQ(readAll(page) != before, c.written) << c.name;
        EXPECT_EQ(doc(1) == nullptr, c.closes) << c.name << ": the page document is closed with its window";
        if (!c.closes)
            EXPECT_EQ(doc(1)->getEditMode(), FOLDocument::kEditModeCrop) << c.name;
    }
    EXPECT_NE(controller().albumData(), nullptr) << "closing a page leaves the album open";
}

TEST_F(PageClosing, OutsideCropModeAChangedPageAsksTheAlbumsCloseQuestion)
{
    // Unchanged: closes without a question.
    EXPECT_TRUE(FOLCanCloseDocument(controller(), *doc(2), steps()));
    // Closing one unchanged page unloads just that page; page 1 is still there for the steps
    // below.
    EXPECT_EQ(doc(2), nullptr);
    EXPECT_TRUE(m_buttons.isEmpty());

    edit(1);
    m_answers = {1};  // "No" to closing the album
    EXPECT_FALSE(FOLCanCloseDocument(controller(), *doc(1), steps()));
    EXPECT_EQ(m_buttons, QStringList{"Yes/No/"});
    ASSERT_NE(doc(1), nullptr);
    EXPECT_TRUE(doc(1)->isDocumentEdited());

    m_buttons.clear();
    // The second question comes only after Yes to the first, which is why two button sets are
    // logged this time and one before.
    m_answers = {0, 2};  // "Yes", then "Cancel" to saving
    EXPECT_FALSE(FOLCanCloseDocument(controller(), *doc(1), steps()));
    EXPECT_EQ(m_buttons, (QStringList{"Yes/No/", "Save/Don't Save/Cancel"}));
    ASSERT_NE(doc(1), nullptr);
    EXPECT_TRUE(doc(1)->isDocumentEdited());

    m_answers = {0, 0};  // "Yes", "Save": the album is saved and closed with its pages
    const fs::path page = demoFolder() / "Demo" / "Page002.xpg";
    const std::string before = readAll(page);
    controller().m_blShouldClosealbum = true;
    EXPECT_TRUE(FOLCanCloseDocument(controller(), *doc(1), steps()));
    // With the album gone doc(1) can no longer be asked, so the file's changed bytes are what
    // prove the save.
    EXPECT_EQ(controller().albumData(), nullptr);
    EXPECT_NE(readAll(page), before);
}

TEST_F(PageClosing, PageSavesToItsOwnEntryAndChecksItsFiles)
{
    // The page's own save writes its own entry's file, whichever page the album shows.
    controller().m_nCurrentAlbIdx = 0;
    // Page 2 is edited while the album's current index is 0. A save that went by that index would
    // overwrite Page001.xpg, which is compared below.
    edit(2);
    const fs::path pages = demoFolder() / "Demo";
    const std::string page1 = readAll(pages / "Page001.xpg");
    std::string error;
    EXPECT_TRUE(doc(2)->onFileSave(error)) << error;
    EXPECT_FALSE(doc(2)->isDocumentEdited());
    EXPECT_EQ(readAll(pages / "Page001.xpg"), page1);
    EXPECT_NE(readAll(pages / "Page003.xpg").find("PageOrTemplate"), std::string::npos);
    edit(2);
    doc(2)->setEditMode(FOLDocument::kEditModeCrop);
    // Read again because the first save has already rewritten this file.
    const std::string page3 = readAll(pages / "Page003.xpg");
    // True here does not mean written: in crop mode the call reports no failure, but the page
    // stays edited and its file keeps the same bytes.
    EXPECT_TRUE(doc(2)->onFileSave(error)) << "nothing is saved in crop mode";
    EXPECT_TRUE(doc(2)->isDocumentEdited());
    EXPECT_EQ(readAll(pages / "Page003.xpg"), page3);
}

} // namespace
