// The template windows on the demo album, driven by their own buttons, clicks and menus:
// the big window's favourites menu offers what the click was on, and a deleted favourite
// takes its preview along.
#include "CAlbumManager.h"
#include "FOLBigTemplateController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "support/AppTestSupport.h"
#include "support/CanvasFixture.h"
#include "support/DemoCategory.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>

namespace {

using T = FOLTemplateController;

class TemplateWindows : public Canvas {
protected:
    T& panel() { return *T::sharedTemplateController(); }
    void TearDown() override
    {
        // The panel is the process's: the next test finds it as a start does, small and on
        // the templates.
        if (panel().iTemplateType())
            panel().onShowSmallTemplate();
        if (panel().mode() != FOLTemplateFolders::Templates)
            panel().onTemplatesClk();
        Canvas::TearDown();
    }
    // Favourite templates of their own in "My Favorites".
    QStringList writeFavourites(std::initializer_list<const char*> names)
    {
        const QDir folder(QDir(panel().folders().favouritesPath()).filePath(QLatin1String(FOLTemplateFolders::kMyFavorites)));
        QDir().mkpath(folder.path());
        QStringList paths;
        for (const char* name : names) {
            QFile file(folder.filePath(QLatin1String(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("template");
            paths << file.fileName();
            // The preview its saving wrote beside it.
            QFile preview(QString(file.fileName()).replace(QStringLiteral(".xtp"), QStringLiteral(".jpg")));
            EXPECT_TRUE(preview.open(QIODevice::WriteOnly));
        }
        return paths;
    }
    // A right click where no thumbnail is, in the list's own window.
    static void rightClickEmptySpace(FOLThumbListCtrl* list)
    {
        QWidget* viewport = list->viewport();
        const QPoint corner(viewport->width() - 4, viewport->height() - 4);
        QWidget* target = viewport->childAt(corner);
        target = target ? target : viewport;
        QTest::mouseClick(target, Qt::RightButton, {}, target->mapFrom(viewport, corner));
    }
};

TEST_F(TemplateWindows, BigWindowDeletesOnlyTheFavouriteClickedOn)
{
    const QStringList favourites = writeFavourites({"a.xtp", "b.xtp"});
    panel().initializeDialog();
    QTest::mouseClick(panel().button(T::kBig), Qt::LeftButton);
    FOLBigTemplateController* big = panel().bigController();
    ASSERT_TRUE(big->isVisible());
    QSignalSpy listed(big->thumbList(), &FOLThumbListCtrl::listingDone);
    QTest::mouseClick(big->button(T::kFavourites), Qt::LeftButton);
    ASSERT_EQ(panel().mode(), FOLTemplateFolders::Favourites);
    ASSERT_EQ(big->categoryFolder(), QFileInfo(favourites[0]).path());
    if (big->thumbList()->getTotalCount() < 2)
        ASSERT_TRUE(listed.wait(20000));
    ASSERT_EQ(big->thumbList()->getTotalCount(), 2);
    FOLMacThumbnailMatrix* grid = big->thumbList()->getThumbnailMatrix();
    QMenu* menu = big->contextMenu(true);
    QAction* remove = menu->actions().at(0);

    // A favourite chosen, then a right click beside the thumbnails: nothing to delete.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(0).center());
    rightClickEmptySpace(big->thumbList());
    EXPECT_EQ(big->thumbList()->contextMenu(), menu);
    EXPECT_FALSE(remove->isEnabled());
    if (remove->isEnabled())
        remove->trigger();
    menu->hide();
    EXPECT_TRUE(QFile::exists(favourites[0]));
    EXPECT_TRUE(QFile::exists(favourites[1]));

    // A right click on the other favourite: Delete removes that one, after the question.
    const QString chosen = big->getItemText(0), clicked = big->getItemText(1);
    QTest::mouseClick(grid, Qt::RightButton, {}, grid->cellFrame(1).center());
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    menu->hide();
    EXPECT_FALSE(QFile::exists(clicked));
    EXPECT_TRUE(QFile::exists(chosen));
    const auto preview = [](QString path) { return path.replace(QStringLiteral(".xtp"), QStringLiteral(".jpg")); };
    EXPECT_FALSE(QFile::exists(preview(clicked))) << "its preview goes with it";
    EXPECT_TRUE(QFile::exists(preview(chosen)));
}

// The big template window shows more templates side by side than the small panel, its reason to
// be, and stays inside the screen.
TEST_F(TemplateWindows, BigWindowShowsMoreTemplatesAcrossThanTheSmallPanel)
{
    panel().initializeDialog();
    panel().show();
    QCoreApplication::processEvents();
    const int small = panel().thumbListControl()->numberOfColumns();
    QTest::mouseClick(panel().button(T::kBig), Qt::LeftButton);
    FOLBigTemplateController* big = panel().bigController();
    ASSERT_TRUE(big->isVisible());
    QCoreApplication::processEvents();
    const int across = big->thumbList()->numberOfColumns();
    EXPECT_GT(across, small) << "the big window is " << big->width() << " wide, the small panel " << panel().width();
    EXPECT_TRUE(big->screen()->availableGeometry().contains(big->frameGeometry()));
    big->grab().save(QStringLiteral("big-template-window.png"));
}

// With no album open, a double click in the big window asks to make one; the new album's
// page then takes the template.
TEST_F(TemplateWindows, BigWindowDoubleClickWithoutAlbumLoadsTheTemplateIntoTheNewAlbum)
{
    QStringList alerts;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return 0; // Yes
    });
    panel().initializeDialog();
    QTest::mouseClick(panel().button(T::kBig), Qt::LeftButton);
    FOLBigTemplateController* big = panel().bigController();
    QSignalSpy listed(big->thumbList(), &FOLThumbListCtrl::listingDone);
    if (big->thumbList()->getTotalCount() == 0)
        ASSERT_TRUE(listed.wait(20000));
    ASSERT_GT(big->thumbList()->getTotalCount(), 0);
    const QString chosen = big->getItemText(0);

    const QString albumFile = QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string());
    m_controller->closeAlbum();
    ASSERT_FALSE(m_controller->albumData());
    int made = 0;
    m_controller->setNewAlbumCommand([&] {
        ++made;
        m_controller->openAlbumFile(albumFile);
    });
    alerts.clear();
    doubleClickCell(big->thumbList()->getThumbnailMatrix(), 0);
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text(QStringLiteral("IDS_CREATE_LBM"))});
    ASSERT_EQ(made, 1);
    CAlbumManager* album = m_controller->albumData();
    FOLDocument* page = m_controller->getActiveDoc();
    ASSERT_TRUE(album && page);
    const QString pagePath = album->getAbsolutePathOfPage(album->getIndex(page));
    QString loaded;
    for (int i = 0; i < album->getSizeForTemplateIndication(false); ++i)
        if (album->getAtForTemplateIndication(false, i) == pagePath)
            loaded = album->getAtForTemplateIndication(true, i);
    EXPECT_EQ(loaded, chosen);
    EXPECT_TRUE(panel().fileName().isEmpty());
    // The album file names the page's template at once, as after the other template roads.
    QFile written(albumFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(QFileInfo(chosen).fileName()))
        << "the album file does not name " << QFileInfo(chosen).fileName().toStdString();
}

// "Add the page to the favourites" in both windows: alive in favourites mode while a page
// is open, grey in templates mode and without a page, whichever window switched the mode.
TEST_F(TemplateWindows, AddToFavouritesFollowsTheModeInBothWindows)
{
    panel().initializeDialog();
    QTest::mouseClick(panel().button(T::kBig), Qt::LeftButton);
    FOLBigTemplateController* big = panel().bigController();
    ASSERT_TRUE(big->isVisible());
    const auto expectAdd = [&](bool alive, const char* when) {
        EXPECT_EQ(big->button(T::kAddToFav)->isEnabled(), alive) << "big window, " << when;
        EXPECT_EQ(panel().button(T::kAddToFav)->isEnabled(), alive) << "small panel, " << when;
    };
    QTest::mouseClick(big->button(T::kFavourites), Qt::LeftButton);
    ASSERT_EQ(panel().mode(), FOLTemplateFolders::Favourites);
    expectAdd(true, "favourites with a page");
    QTest::mouseClick(big->button(T::kTemplates), Qt::LeftButton);
    ASSERT_EQ(panel().mode(), FOLTemplateFolders::Templates);
    expectAdd(false, "templates with a page");
    QTest::mouseClick(big->button(T::kBig), Qt::LeftButton);
    ASSERT_FALSE(panel().iTemplateType());
    QTest::mouseClick(panel().button(T::kFavourites), Qt::LeftButton);
    expectAdd(true, "favourites from the small panel");

    m_controller->closeAlbum();
    ASSERT_FALSE(m_controller->getActiveDoc());
    QTest::mouseClick(panel().button(T::kTemplates), Qt::LeftButton);
    QTest::mouseClick(panel().button(T::kFavourites), Qt::LeftButton);
    expectAdd(false, "favourites without a page");
}

// With the album's page open, the panel's fill-background and import buttons work, in
// both windows; fill background opens the fill dialog.
TEST(TemplatePanelSession, PageCommandsWorkOnceAPageIsOpen)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { T::install(windows); }, 1440, 1024});
    ASSERT_TRUE(session.ready());
    int fills = 0;
    T::setFillDialog([&](FOLBackgroundFill&) {
        ++fills;
        return false;
    });
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        T* panel = T::sharedTemplateController();
        ASSERT_TRUE(controller.getActiveDoc());
        for (int tag : {T::kBackground, T::kImport}) {
            EXPECT_TRUE(panel->button(tag)->isEnabled()) << tag;
            EXPECT_TRUE(panel->bigController()->button(tag)->isEnabled()) << tag;
        }
        EXPECT_FALSE(panel->button(T::kAddToFav)->isEnabled()) << "templates are shown, not favourites";
        QTest::mouseClick(panel->button(T::kBackground), Qt::LeftButton);
        EXPECT_EQ(fills, 1);

        // With the album closed they go grey in both windows, and mirror with them; an album
        // opened again brings them back.
        FOLMenuBars& menus = dynamic_cast<FOLMainWindows*>(controller.windows())->menus();
        ASSERT_TRUE(menus.perform(menus.commandAction("closeAlbum:")));
        ASSERT_FALSE(controller.albumData());
        for (int tag : {T::kBackground, T::kImport, T::kFlip}) {
            EXPECT_FALSE(panel->button(tag)->isEnabled()) << tag;
            EXPECT_FALSE(panel->bigController()->button(tag)->isEnabled()) << tag;
        }
        QDir().mkpath(QStringLiteral("grabs"));
        panel->grab().save(QStringLiteral("grabs/template-panel-album-closed.png"));
        ASSERT_TRUE(controller.openAlbumFile(session.demoAlbum()));
        for (int tag : {T::kBackground, T::kImport})
            EXPECT_TRUE(panel->button(tag)->isEnabled()) << tag;
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
    T::setFillDialog({});
}

} // namespace
