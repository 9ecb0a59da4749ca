// The canvas's commands in the album designer on the demo album, through its menu bar, its
// context menus and keys: every command has an item that carries it, Reset Crop and the
// crop's Reset Rotation are offered, Delete reaches the canvas, Same Size and double clicks
// do what they say, and the margin rectangle keeps the user's choice.
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLMainWindows.h"
#include "GridLine.h"
#include "PaintPropertyId.h"
#include "support/AppTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Runs drive on the demo album's first page, in its window, with the program's menu bar.
void onDemoPage(const std::function<void(FOLController&, FOLMenuBars&, FOLDrawView&)>& drive)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), {}});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(windows && page);
        auto* view = static_cast<FOLDrawView*>(page->drawView());
        view->window()->show();
        view->onActivateView(true);
        view->setFocus();
        QApplication::processEvents();
        drive(controller, windows->menus(), *view);
        FOLDrawView::setContextMenuRunner({});
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}

// The actions of a menu and its submenus.
void collect(QMenu* menu, std::vector<QAction*>& into)
{
    for (QAction* a : menu->actions()) {
        into.push_back(a);
        if (a->menu())
            collect(a->menu(), into);
    }
}

// A right click at a page point; the menu that opens is given to `use` instead of shown.
void rightClick(FOLDrawView& view, const FOLPoint& p, const std::function<void(QMenu*)>& use)
{
    FOLDrawView::setContextMenuRunner([use](QMenu* menu, const QPoint&) { use(menu); });
    const QPoint local = view.pageTransform().map(QPointF(p.x, p.y)).toPoint();
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, view.mapToGlobal(local));
    QApplication::sendEvent(&view, &click);
    FOLDrawView::setContextMenuRunner({});
}

QAction* itemOf(QMenu* menu, const char* outlet)
{
    std::vector<QAction*> all;
    collect(menu, all);
    for (QAction* a : all)
        if (a->objectName() == QLatin1String(outlet))
            return a;
    return nullptr;
}

std::shared_ptr<CPaintPhoto> photoOn(FOLDocument& page, const FOLRect& frame)
{
    auto photo = std::make_shared<CPaintPhoto>(frame);
    photo->setPhotoFileName((std::filesystem::path(FOL_TEST_APP_DIR) / "Demo Album" / "Pictures" / "photo1.jpg").string());
    page.Add(photo, false);
    return photo;
}

TEST(FoliantoCanvasCommands, EveryCommandOfTheCanvasHasAnItemThatCarriesIt)
{
    // The item of the menu bar (by its selector) or of a context menu of the canvas (by
    // its outlet) that sends each command.
    const std::map<std::string, std::string> menuBar = {
        {"onEditCopy:", "copy:"}, {"onEditCut:", "cut:"}, {"onEditPaste:", "paste:"},
        {"onEditDelete:", "onDeleteObjectClick:"}, {"onCrop:", "onCropMenuClk:"},
        {"onLassoMode:", "launchNVXEnhancement:"}, {"onOpenWithRetintor:", "launchNVXEditor:"},
    };
    const std::map<std::string, const char*> contextMenus = {
        {"onRightClickPaste:", "otlcanvasmenupaste"}, {"onCopyProperties:", "otlcanvasmenucopyproperties"},
        {"onPasteProperties:", "otlcanvasmenupasteproerties"}, {"onClearProperties:", "otlcanvasmenuclearproperties"},
        {"onDeleteGrid:", "otlguidemenudelete"}, {"onGridUniversal:", "otlguidemenuuniversal"},
        {"onExitCrop:", "otlmenuexitcrop"}, {"onSelectPhotoInCrop:", "otlmenuphoto"},
        {"onSelectCropInCrop:", "otlmenucroparea"}, {"onResetCrop:", "otlcanvasmenuresetcrop"},
        {"onCropResetRotation:", "otlmenuresetrotation"},
    };
    onDemoPage([&](FOLController&, FOLMenuBars& menus, FOLDrawView& view) {
        for (const std::string& command : FOLDrawView::commandSelectors()) {
            SCOPED_TRACE(command);
            if (const auto in = contextMenus.find(command); in != contextMenus.end()) {
                QAction* item = nullptr;
                for (QMenu* menu : {view.objectContextMenu(), view.cropContextMenu(), view.guideLineMenu()})
                    if (!item)
                        item = itemOf(menu, in->second);
                ASSERT_TRUE(item) << in->second;
                EXPECT_EQ(item->property("folCommand").toString().toStdString(), command);
                continue;
            }
            const auto forwarded = menuBar.find(command);
            const std::string selector = forwarded == menuBar.end() ? command : forwarded->second;
            EXPECT_TRUE(menus.commandAction(selector)) << "no item of the menu bar sends " << selector;
        }
    });
}

TEST(FoliantoCanvasCommands, ResetCropAndTheCropsResetRotationFromTheirMenus)
{
    onDemoPage([&](FOLController&, FOLMenuBars&, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        // A photo showing a part of its picture: Reset Crop shows the whole picture again.
        auto photo = photoOn(page, FOLMakeRect(-200, -100, 200, 100));
        photo->m_iShape = 1;
        photo->m_rcShapeRect = FOLMakeRect(10, 10, 100, 50);
        photo->m_structImgInfo.m_nImageSize = FOLSize{400, 200};
        rightClick(view, {-100, -50}, [&](QMenu* menu) {
            ASSERT_EQ(menu, view.objectContextMenu());
            emit menu->aboutToShow();
            QAction* reset = itemOf(menu, "otlcanvasmenuresetcrop");
            ASSERT_TRUE(reset);
            EXPECT_EQ(reset->text(), "Reset Crop");
            ASSERT_TRUE(reset->isEnabled());
            reset->trigger();
        });
        EXPECT_EQ(photo->m_iShape, 0);
        EXPECT_EQ(photo->m_rcShapeRect, FOLRect{});

        // In crop mode the crop menu offers Reset Rotation for a turned photo.
        photo->setProperty(PROP_ROTATION_ANGLE, 30);
        view.select(photo.get(), false);
        ASSERT_TRUE(page.changeToCropMode(photo.get(), 1));
        photo->setProperty(PROP_ROTATION_ANGLE, 30);
        const FOLRect frame = photo->getPosition();
        rightClick(view, {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2},
                   [&](QMenu* menu) {
                       ASSERT_EQ(menu, view.cropContextMenu());
                       emit menu->aboutToShow();
                       QAction* reset = itemOf(menu, "otlmenuresetrotation");
                       ASSERT_TRUE(reset);
                       ASSERT_TRUE(reset->isEnabled());
                       reset->trigger();
                   });
        EXPECT_EQ(photo->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);
        page.cancelCropMode();
    });
}

// A vertical guide line of the page at x.
std::shared_ptr<GridLine> guideAt(FOLDocument& page, float x)
{
    auto line = std::make_shared<GridLine>();
    line->setGirddLine_Direction(1);
    line->setGirddLine_Start_Point({x, -400});
    line->setGirddLine_End_Point({x, 400});
    line->setGirddLineRect(FOLMakeRect(x - 5, -400, 10, 800));
    EXPECT_TRUE(page.addGridLine(line));
    return line;
}

TEST(FoliantoCanvasCommands, DeleteKeyDeletesTheCurrentGuideLineWithNothingSelected)
{
    onDemoPage([&](FOLController& controller, FOLMenuBars& menus, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        CActiveAlbumPage& entry = *view.pageEntry();
        // A line made album-wide from its menu is a change of the album to be saved.
        guideAt(page, -100);
        ASSERT_FALSE(controller.isAlbumSaveRequired());
        const int albumLines = controller.albumData()->getAlbumGridLinesCount();
        rightClick(view, {-100, 0}, [&](QMenu* menu) {
            ASSERT_EQ(menu, view.guideLineMenu());
            itemOf(menu, "otlguidemenuuniversal")->trigger();
        });
        EXPECT_EQ(controller.albumData()->getAlbumGridLinesCount(), albumLines + 1);
        EXPECT_TRUE(controller.isAlbumSaveRequired());

        // The key goes to the canvas that has the focus.
        auto line = guideAt(page, 100);
        entry.setCurrentActiveGridLine(line.get());
        view.select(nullptr, false);
        ASSERT_TRUE(menus.commandAction("onDeleteObjectClick:"));
        view.window()->activateWindow();
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.window()));
        ASSERT_EQ(QApplication::focusWidget(), &view);
        const int lines = entry.getPageGridLinesCount();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(entry.getPageGridLinesCount(), lines - 1);
        EXPECT_EQ(entry.currentActiveGridLine(), nullptr);
        // With a selection the key deletes the selection, as the Edit menu's item does.
        const size_t objects = page.getObjects().size();
        view.select(page.getObjects().back().get(), false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(page.getObjects().size(), objects - 1);
    });
}

TEST(FoliantoCanvasCommands, SameSizeFromTheEditMenuSizesPhotosToo)
{
    onDemoPage([&](FOLController&, FOLMenuBars& menus, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        auto photo = photoOn(page, FOLMakeRect(-300, -200, 120, 80));
        auto shape = std::make_shared<CPaintShape>(FOLMakeRect(100, 50, 90, 60), false);
        page.Add(shape, false);
        view.select(photo.get(), false);
        view.select(shape.get(), true);
        QAction* same = menus.commandAction("onObjectSizeSameBoth:");
        ASSERT_TRUE(same);
        ASSERT_TRUE(menus.perform(same));
        EXPECT_EQ(photo->getBaseRect().size, (FOLSize{90, 60}));
        EXPECT_EQ(photo->getPosition().origin, (FOLPoint{-300, -200}));
        // One undoable step gives the photo its frame back.
        ASSERT_TRUE(menus.perform(menus.commandAction("undoClicked:")));
        EXPECT_EQ(photo->getBaseRect().size, (FOLSize{120, 80}));
    });
}

TEST(FoliantoCanvasCommands, DoubleClicksAddPhotosToTheFavouritesAndResetTheCropRectangle)
{
    onDemoPage([&](FOLController& controller, FOLMenuBars&, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        CAlbumManager& album = *controller.albumData();
        auto photo = photoOn(page, FOLMakeRect(-250, -150, 200, 120));
        view.select(nullptr, false);
        const QPoint centre = view.pageTransform().map(QPointF(-150, -90)).toPoint();
        QTest::mouseDClick(&view, Qt::LeftButton, {}, centre);
        EXPECT_TRUE(album.isFileUsedInFavorites(QString::fromStdString(photo->getPhotoFileName())));

        // In crop mode a double click on the crop rectangle gives it the photo's frame.
        ASSERT_TRUE(page.changeToCropMode(photo.get(), 1));
        view.onSelectCropInCrop();
        CPaintShape* crop = page.m_CropRect.get();
        ASSERT_TRUE(crop && !crop->m_bLock);
        crop->m_rcPosition = FOLMakeRect(-240, -140, 50, 40);
        crop->updateBaseRect();
        // Clicks on the locked photo beside the rectangle list it in the selection once.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(&view, Qt::LeftButton, {}, view.pageTransform().map(QPointF(-100, -60)).toPoint());
        EXPECT_LE(std::count(view.selection().begin(), view.selection().end(), photo.get()), 1);
        QTest::mouseDClick(&view, Qt::LeftButton, {}, view.pageTransform().map(QPointF(-215, -120)).toPoint());
        EXPECT_EQ(crop->m_rcPosition, photo->m_rcPosition);
        EXPECT_TRUE(photo->m_bLock);
        EXPECT_FALSE(crop->m_bLock);
        page.cancelCropMode();
    });
}

TEST(FoliantoCanvasCommands, TheMarginRectangleKeepsTheUsersChoiceWhenAPageOpens)
{
    for (const int stored : {2, 1}) {
        SCOPED_TRACE(stored);
        AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), {}});
        ASSERT_TRUE(session.ready());
        const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
            CAlbumSetupState::sharedInstance().m_blUserDefined = true;
            controller.appInfo().setPrefrenceInfo(QStringLiteral("Show SafeArea"), stored);
            controller.openPage(1);
            EXPECT_EQ(controller.m_blShowSafeArea, stored == 2);
            CAlbumSetupState::sharedInstance().m_blUserDefined = false;
            session.application().exit(0);
        });
        EXPECT_TRUE(ran);
    }
}

} // namespace
