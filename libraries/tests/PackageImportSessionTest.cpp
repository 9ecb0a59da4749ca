// The album designer on the demo album imports the demo lab's content package from its
// menu's dialog: the border, mask and background land under their libraries' volume
// folders and the galleries list the new categories; the template lands below the
// templates folder, reads back as a page, is offered at once by the template panel with its
// own picture and makes a page without a question.
#include "CAppInfo.h"
#include "CPaintPhoto.h"
#include "CuFolderListBox.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawWindowController.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLSmallControls.h"
#include "FOLTemplateController.h"
#include "FOLuBitmapButton.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlUnarchiver.h"
#include "ImportTemplateDlgController.h"
#include "support/AppTestSupport.h"
#include "support/DemoCategory.h"
#include "support/TestEventLoop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using G = FOLGalleryController;

// The steps depend on each other: the import fills the folders, then the template panel, the
// galleries and the settings are checked, and the imported template is appended last. An ASSERT
// inside the callback returns from the callback alone, so the steps after it, onQuitFOL included,
// are left out.
TEST(PackageImportSession, TheDemoPackageFillsTheLibrariesAndTheGalleries)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) {
                                                 FOLGalleryController::install(windows);
                                                 ImportTemplateDlgController::install(windows);
                                                 FOLTemplateController::install(windows);
                                             },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    QString chooserStart;
    // Stands in for the user at the folder panel: it notes the start folder and accepts that same
    // folder, so the dialog goes on with the package folder it proposed.
    FOL_Mac_OpenPanel::setAnswerer([&](const QString& start, const QStringList&) {
        chooserStart = start;
        return start;
    });
    const QDir app(QString::fromStdString(session.app().string()));

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        EXPECT_TRUE(windows->menus().isRegistered("onImportTemplate:"));
        EXPECT_TRUE(windows->menus().validateCommand("onImportTemplate:").enabled);
        {
            // The dialog has its own block so that it is gone before the files, alerts and panels
            // are checked.
            ImportTemplateDlgController dialog;
            // The spy is set up before the click because the listing may finish inside it. A
            // signal already counted passes at once; wait() alone sees only later signals and
            // would time out.
            QSignalSpy listed(dialog.list(), &FOLThumbListCtrl::listingDone);
            dialog.findChild<QPushButton*>(QStringLiteral("otlSetPathBtn"))->click();
            ASSERT_TRUE(listed.count() > 0 || listed.wait(10000));
            QApplication::processEvents();
            EXPECT_EQ(chooserStart, app.filePath(QStringLiteral("ImportTemplate")));
            ASSERT_EQ(dialog.list()->getTotalCount(), 1);
            EXPECT_EQ(dialog.fieldText("otlVolume"), QStringLiteral("Demo Gold"));
            EXPECT_EQ(dialog.fieldText("otlFileName"), QStringLiteral("Demo Gold"));
            // This holds only while the dialog is open with the package listed; once the import
            // has ended and the dialog is closed, the whole TempPackage folder must be gone.
            EXPECT_TRUE(QFile::exists(app.filePath(QStringLiteral("TempPackage/KSVPackage.jpg"))));
            // The dialog describing the demo package, kept for a look.
            QDir().mkpath(QStringLiteral("grabs"));
            dialog.grab().save(QStringLiteral("grabs/import-dialog-demo.png"));
            QSignalSpy ended(&dialog, &ImportTemplateDlgController::importEnded);
            dialog.findChild<QPushButton*>(QStringLiteral("otlStartStopBtn"))->click();
            // wait() counts signals emitted after it starts, so the import has to end from the
            // event loop, within 20 seconds, and not during the click.
            ASSERT_TRUE(ended.wait(20000));
        }
        EXPECT_FALSE(QFile::exists(app.filePath(QStringLiteral("TempPackage"))));
        // The whole list is compared, so a second alert or a different one fails as well as a
        // missing one.
        EXPECT_EQ(session.alerts(), QStringList{FOLMac_Edtr_Alert::text(QStringLiteral("Import_sucess"))});
        for (const char* file : {"Borders/Demo Gold/Gold border.png", "Masks/Demo Gold/Oval mask.png",
                                 "Backgrounds/Demo Gold/Warm gradient.jpg",
                                 "Templates/LUMIO Vistara/Demo Gold/Demo Gold.xtp"})
            EXPECT_TRUE(QFile::exists(app.filePath(QLatin1String(file)))) << file;
        // Reads the template straight from disk, independent of the panels; a file that exists but
        // cannot be parsed fails here with the reader's error text.
        FOLDocument page;
        std::string error;
        EXPECT_TRUE(FOLUnarchiver().unarchivePage(
            app.filePath(QStringLiteral("Templates/LUMIO Vistara/Demo Gold/Demo Gold.xtp")).toUtf8().constData(), &page,
            &error))
            << error;
        EXPECT_EQ(page.getObjects().size(), 3u);

        // The template panel lists the new title without being asked, and shows its template.
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        // findText gives -1 for a missing title, so index 0 is a valid find; the failure message
        // prints how many titles there are.
        const int title = templates->titleList()->findText(QStringLiteral("LUMIO Vistara"));
        ASSERT_GE(title, 0) << templates->titleList()->count();
        templates->titleList()->setCurrentIndex(title);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand to make the panel react as to a real pick.
        emit templates->titleList()->activated(title);
        EXPECT_EQ(templates->categoryList()->currentText(), QStringLiteral("Demo Gold"));
        QSignalSpy templateListed(templates->thumbListControl(), &FOLThumbListCtrl::listingDone);
        // The spy starts after the title was chosen and cannot know of a listing already finished,
        // so the item count decides whether there is anything to wait for.
        if (templates->thumbListControl()->getTotalCount() == 0)
            ASSERT_TRUE(templateListed.wait(10000));
        ASSERT_EQ(templates->thumbListControl()->getTotalCount(), 1);
        EXPECT_TRUE(templates->getItemText(0).endsWith(QStringLiteral("/Demo Gold.xtp")));
        // Listed with its own picture: a page of several colours, not the blank placeholder.
        FOLThumbListCtrl* list = templates->thumbListControl();
        // The picture may come later than the listing, so events are processed until cell 0 has
        // one or 20 seconds pass; the ASSERT below tells the two endings apart.
        for (QDeadlineTimer made(20000); !list->hasThumbnail(0) && !made.hasExpired();)
            FOLTestEventLoop::turn();
        ASSERT_TRUE(list->hasThumbnail(0));
        const QImage picture = list->cellImage(0);
        QSet<QRgb> colours;
        // Samples every second pixel both ways, so a 100 by 80 picture gives 50 * 40 = 2000
        // samples. At least 9 different colours are needed; an empty picture yields none and
        // fails.
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 8);
        list->grab().save(QStringLiteral("grabs/import-template-listed.png"));

        G* panel = G::sharedGalleryController();
        EXPECT_TRUE(listedIndex(*panel, G::kBorders, QStringLiteral("Demo Gold"), QStringLiteral("Gold border.png")) >= 0);
        EXPECT_TRUE(listedIndex(*panel, G::kMasks, QStringLiteral("Demo Gold"), QStringLiteral("Oval mask.png")) >= 0);
        EXPECT_TRUE(listedIndex(*panel, G::kBackgrounds, QStringLiteral("Demo Gold"), QStringLiteral("Warm gradient.jpg")) >= 0);
        // What a run started now would read: the package's categories are written at once.
        {
            // A fresh object reads the settings from the application path, so categories held only
            // in the running program's memory would not pass.
            CAppInfo stored;
            stored.readAppSettings(controller.getApplicationPath(), controller);
            for (int kind : {CAppInfo::kBorders, CAppInfo::kMasks, CAppInfo::kBackgrounds}) {
                CCategoryInfoGrp* group = stored.getCategoryGrp(kind);
                ASSERT_TRUE(group) << kind;
                EXPECT_TRUE(group->getCatInfoFromName(QStringLiteral("Demo Gold")))
                    << "the package's category of kind " << kind << " is not in the settings file before Quit";
            }
        }

        // Appended as a page, it asks nothing: its photo frames show the placeholder pictures
        // the program knows.
        FOLMacThumbnailMatrix* grid = list->getThumbnailMatrix();
        // Selects the only template in the grid. The page count is taken after this click and
        // before the append, so the difference of one belongs to the append button.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(0).center());
        const int pages = controller.albumData()->getNoOfAlbumPages();
        QTest::mouseClick(templates->button(FOLTemplateController::kAppend), Qt::LeftButton);
        ASSERT_EQ(controller.albumData()->getNoOfAlbumPages(), pages + 1);
        // Still just the import's message: the list is unchanged since the earlier check, which
        // shows that appending raised no alert.
        EXPECT_EQ(session.alerts(), QStringList{FOLMac_Edtr_Alert::text(QStringLiteral("Import_sucess"))});
        FOLDocument* appended = controller.getActiveDoc();
        ASSERT_TRUE(appended);
        int frames = 0;
        // Counts photo objects whose m_nPaintImg is 0; other objects and other photos are passed
        // over. Each one counted must name an existing file, so an empty name or a folder fails
        // too.
        for (const auto& object : appended->getObjects())
            if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0) {
                ++frames;
                EXPECT_TRUE(QFileInfo(QString::fromStdString(photo->getPhotoFileName())).isFile())
                    << photo->getPhotoFileName();
            }
        EXPECT_EQ(frames, 2);
        if (auto* view = dynamic_cast<QWidget*>(appended->drawView()))
            view->grab().save(QStringLiteral("grabs/import-template-appended.png"));
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
    // The answerer is set for the panel as a whole and holds a reference to chooserStart, so it
    // must be removed before this function's locals go away.
    FOL_Mac_OpenPanel::setAnswerer({});
}


// The package folder chooser starts at the lab's package folder, then at the folder last
// chosen in this dialog, also in a new window of it and after another dialog's chooser (the
// same shared panel) went elsewhere; a chosen folder that went away gives the package folder.
TEST(PackageImportSession, TheFolderChooserStartsAtItsOwnLastFolder)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { ImportTemplateDlgController::install(windows); },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    const QDir app(QString::fromStdString(session.app().string()));
    const QString mine = session.scratchPath(QStringLiteral("My packages"));
    const QString other = session.scratchPath(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(QDir().mkpath(mine) && QDir().mkpath(other));
    QStringList starts;
    QString answer;
    // Every chooser opened through the panel adds its start folder here, in order, whichever
    // dialog asked; the reply is whatever answer holds at that moment.
    FOL_Mac_OpenPanel::setAnswerer([&](const QString& start, const QStringList&) {
        starts << start;
        return answer;
    });
    // Each call makes a new dialog and destroys it again, so a folder remembered between calls
    // cannot be kept in the dialog object itself.
    const auto choose = [&](const QString& folder) {
        answer = folder;
        ImportTemplateDlgController dialog;
        dialog.findChild<QPushButton*>(QStringLiteral("otlSetPathBtn"))->click();
        QApplication::processEvents();
    };
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        choose(mine);
        // Another dialog's chooser goes elsewhere.
        FOL_Mac_OpenPanel* shared = FOL_Mac_OpenPanel::sharedOpenPanel();
        answer = other;
        // Uses the shared panel directly, as another dialog would. It adds the second entry to
        // starts and must not change where the import dialog starts next.
        ASSERT_EQ(shared->runModalForDirectory(other, QString(), {}), 1);
        // With no folder as the answer, this call serves only to record the start, which must
        // still be the folder chosen first.
        choose(QString());
        // The remembered folder must really vanish before the last call, or that call would start
        // there again and not at the package folder.
        ASSERT_TRUE(QDir(mine).removeRecursively());
        choose(QString());
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
    FOL_Mac_OpenPanel::setAnswerer({});
    // One entry per chooser: the first dialog has nothing remembered and gives ImportTemplate, the
    // direct call gives other, the second dialog gives mine, and the third, with mine deleted,
    // gives ImportTemplate again.
    const QStringList expected{app.filePath(QStringLiteral("ImportTemplate")), other, mine,
                               app.filePath(QStringLiteral("ImportTemplate"))};
    // Joined into one string each, so a failure prints both full sequences and shows a missing,
    // extra or misplaced start at a glance.
    EXPECT_EQ(starts.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
}

} // namespace
