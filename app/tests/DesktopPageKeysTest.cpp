// The keys and modifiers of the page in front on a real X11 desktop (Xvfb and openbox in its
// own configuration, started and ended by the test), sent as the X server's own key and
// pointer events: after a click on the toolbar, the menu bar or a panel the page still takes
// its keys, and Shift held on a handle resizes about the centre.
#include "support/DesktopPointer.h"
#include "support/AppTestSupport.h"
#include "support/WholeProgram.h"

#include "CPaintPhoto.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLGalleryController.h"
#include "FOLMacInfoPanelController.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLProgramWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLTemplateController.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace XDesktop;
using AppTestSupport::onScreen;
using AppTestSupport::rectText;
using G = FOLGalleryController;

void screenshot(const QString& name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-page-keys-%1.png").arg(name));
}

// The demo album's first page on the desktop with one photo alone on it, a 200 x 200 frame
// around the page's centre.
struct PageScene {
    AppTestSupport::FoliantoSession& session;
    FOLController& controller;
    FOLDrawView* view = nullptr;
    std::shared_ptr<CPaintPhoto> photo;

    // The photo picked with a click of the pointer, which leaves the page window active.
    void pick()
    {
        const FOLRect at = photo->getPosition();
        const FOLPoint centre{at.origin.x + at.size.width / 2, at.origin.y + at.size.height / 2};
        ASSERT_TRUE(pointer(moveTo(onScreen(view, centre)) + QStringList{"sleep", "0.2", "click", "1"}));
        ASSERT_EQ(view->selection(), std::vector<CPaintObj*>{photo.get()}) << "the click did not pick the photo";
        ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(view->window()); }, kPatience)) << "the page window is not active";
    }
};

void onTheDesktop(const std::function<void(PageScene&)>& drive)
{
    Desktop desktop;
    if (const QString why = desktop.start(QStringLiteral("1280x1024x24")); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    FOLInstallProgramWindows();
    AppTestSupport::FoliantoSession session(
        {AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), FOLInstallProgramPanels, 1280, 1024, 0, "xcb"});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        const auto quit = qScopeGuard([&] { session.application().exit(0); });
        PageScene scene{session, controller, nullptr, nullptr};
        scene.view = AppTestSupport::frontView(controller);
        ASSERT_NE(scene.view, nullptr);
        QWidget* page = scene.view->window();
        ASSERT_TRUE(waitFor([&] { return page->isVisible() && activeWindow() == xid(page); }, kPatience))
            << "the page window is not up";
        FOLDocument* document = scene.view->folDocument();
        scene.view->select(nullptr, false);
        document->getObjects().clear();
        scene.photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-100, -100, 200, 200));
        scene.photo->setPhotoFileName(session.appPath(QStringLiteral("Backgrounds/Demo/wood-l.jpg")).toStdString());
        scene.photo->m_iShape = 1;
        scene.photo->m_rcShapeRect = FOLMakeRect(400, 400, 800, 800);
        document->Add(scene.photo, false);
        scene.view->update();
        const QPoint centre = scene.view->pageTransform().map(QPointF(0, 0)).toPoint();
        if (QScrollArea* area = scene.view->scrollArea())
            area->ensureVisible(centre.x(), centre.y(), 300, 300);
        settle();
        drive(scene);
    });
    EXPECT_TRUE(ran);
}

// The item of the menu bar chosen with the pointer: its menu's title clicked, then the item.
void chooseFromMenuBar(FOLController& controller, const char* menuOutlet, const char* itemOutlet)
{
    auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
    ASSERT_NE(windows, nullptr);
    QMenuBar* bar = windows->backdrop()->menuBar();
    QMenu* menu = windows->menus().menu(menuOutlet);
    QAction* item = windows->menus().action(itemOutlet);
    ASSERT_TRUE(bar && menu && item);
    clickAndSettle(bar, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, kPatience)) << "the menu did not open";
    ASSERT_TRUE(item->isEnabled()) << itemOutlet << " is greyed";
    clickAndSettle(menu, menu->actionGeometry(item).center());
    ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }, kPatience)) << "the menu stayed open";
}

// The keys pressed as the X server sends them, to whichever window holds the focus.
bool press(const QStringList& keys)
{
    return pointer(QStringList{"key", "--delay", "40"} + keys);
}

// What the window manager holds active, named for a failure message.
std::string activeName(const PageScene& scene)
{
    const quint64 active = activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && xid(w) == active)
            return (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString()) +
                   (w == scene.view->window() ? " (the page)" : "");
    return "window " + std::to_string(active);
}

} // namespace

// The photo picked, then a click elsewhere (the toolbar's zoom-in, Edit > Copy from the menu
// bar, a button of the Photos panel, the template panel or the storyboard), then Right ten times: the photo moves ten screen
// pixels to the right. Delete at the end takes it off the page.
TEST(DesktopPageKeys, ThePageTakesItsKeysAfterAClickOnTheToolbarTheMenuBarOrAPanel)
{
    onTheDesktop([](PageScene& scene) {
        FOLToolbarController* toolbar = FOLToolbarController::sharedToolbarController();
        G* gallery = G::sharedGalleryController();
        ASSERT_TRUE(toolbar && gallery);
        struct Road {
            const char* name;
            const char* shot;
            std::function<void()> click;
        };
        const Road roads[] = {
            {"the toolbar's zoom-in", "toolbar",
             [&] {
                 FOLuBitmapButton* zoomIn = toolbar->button(FOLToolbarController::ZoomIn);
                 const float before = scene.view->zoomScale();
                 clickAndSettle(zoomIn, zoomIn->rect().center());
                 EXPECT_GT(scene.view->zoomScale(), before) << "the zoom-in did not zoom";
             }},
            {"Edit > Copy from the menu bar", "menu-bar",
             [&] { ASSERT_NO_FATAL_FAILURE(chooseFromMenuBar(scene.controller, "otl_menuEdit", "otl_menuEditCopy")); }},
            {"the Photos panel's Photos button", "photos-panel",
             [&] {
                 FOLuBitmapButton* photos = gallery->button(G::kPhotos);
                 ASSERT_TRUE(photos && photos->isVisible());
                 clickAndSettle(photos, photos->rect().center());
             }},
            {"the template panel's Both pages button", "template-panel",
             [&] {
                 FOLuBitmapButton* both = FOLTemplateController::sharedTemplateController()->button(FOLTemplateController::kBoth);
                 ASSERT_TRUE(both && both->isVisible());
                 clickAndSettle(both, both->rect().center());
             }},
            {"View > Page Information, closed with Escape", "page-information",
             [&] {
                 // The panel runs its own loop: a timer closes it as a hand would, with the X
                 // server's Escape.
                 bool shown = false;
                 QTimer closer;
                 closer.setInterval(100);
                 QObject::connect(&closer, &QTimer::timeout, [&] {
                     if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && !shown &&
                                                                          activeWindow() == xid(modal)) {
                         shown = true;
                         screenshot(QStringLiteral("page-information-open"));
                         press({QStringLiteral("Escape")});
                     }
                 });
                 closer.start();
                 ASSERT_NO_FATAL_FAILURE(chooseFromMenuBar(scene.controller, "otl_menuView", "otl_menuViewpageinfo"));
                 ASSERT_TRUE(waitFor([&] { return shown && !QApplication::activeModalWidget(); }, kPatience))
                     << "the page information did not come and go";
             }},
            {"S typed on the page, which opens the gallery's shapes", "gallery-key",
             [&] {
                 ASSERT_TRUE(press({QStringLiteral("s")}));
                 ASSERT_TRUE(waitFor([&] { return gallery->shownChild() == G::kShapesBox; }, kPatience))
                     << "S on the page did not reach the gallery";
                 // Back to the photos, which leaves the shape tool, and the photo picked again
                 // for the arrows (the shapes left nothing picked).
                 FOLuBitmapButton* photos = gallery->button(G::kPhotos);
                 clickAndSettle(photos, photos->rect().center());
                 scene.view->select(scene.photo.get(), false);
             }},
            {"the storyboard's Pages button", "storyboard",
             [&] {
                 QPushButton* pages = FOLStoryBoardController::sharedStoryBoardController()->m_THUMB_BTN_ALBUM;
                 ASSERT_TRUE(pages && pages->isVisible());
                 clickAndSettle(pages, pages->rect().center());
             }},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            ASSERT_NO_FATAL_FAILURE(scene.pick());
            ASSERT_NO_FATAL_FAILURE(road.click());
            const FOLRect before = scene.photo->getPosition();
            const float step = 1 / scene.view->zoomScale();
            ASSERT_TRUE(press(QStringList(10, QStringLiteral("Right"))));
            const auto moved = [&] { return scene.photo->getPosition().origin.x - before.origin.x; };
            waitFor([&] { return std::abs(moved() - 10 * step) < 0.01f; }, 5000);
            EXPECT_NEAR(moved(), 10 * step, 0.01f)
                << "Right x10 moved the photo from " << rectText(before) << " to " << rectText(scene.photo->getPosition())
                << "; the active window is " << activeName(scene);
            EXPECT_EQ(scene.photo->getPosition().origin.y, before.origin.y);
            screenshot(QString::fromLatin1(road.shot));
        }
        // Delete after a click on the toolbar: the picked photo leaves the page.
        ASSERT_NO_FATAL_FAILURE(scene.pick());
        FOLuBitmapButton* zoomOut = toolbar->button(FOLToolbarController::ZoomOut);
        clickAndSettle(zoomOut, zoomOut->rect().center());
        ASSERT_TRUE(press({QStringLiteral("Delete")}));
        EXPECT_TRUE(waitFor([&] { return scene.view->folDocument()->getObjects().empty(); }, 5000))
            << "Delete left the photo on the page; the active window is " << activeName(scene);
    });
}

// The size and position panel opened from the menu bar leaves the keys with the page; a
// click in its width field gives them to the field, arrows and Delete included; Escape or a
// click on the page gives them back to the page.
TEST(DesktopPageKeys, APanelsFieldTakesTheKeysOnlyWhileTypedIn)
{
    onTheDesktop([](PageScene& scene) {
        QWidget* page = scene.view->window();
        ASSERT_NO_FATAL_FAILURE(scene.pick());
        ASSERT_NO_FATAL_FAILURE(chooseFromMenuBar(scene.controller, "otl_menuView", "otl_menuViewPositionsizeWindow"));
        FOLMacInfoPanelController* panel = FOLMacInfoPanelController::sharedInfoPanelController();
        ASSERT_TRUE(waitFor([&] { return panel->isVisible() && stacking().contains(xid(panel)); }, kPatience))
            << "the size and position panel did not come";
        EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(page); }, 5000))
            << "the panel took the keys as it came; the active window is " << activeName(scene);
        QLineEdit* width = panel->otlWField;
        ASSERT_TRUE(width->isEnabled());
        const QString shown = width->text();
        ASSERT_FALSE(shown.isEmpty());
        const QString last = shown.right(1) == QLatin1String(".") ? QStringLiteral("period") : shown.right(1);
        // The ways out of the field: Escape, or a click on the page.
        const std::pair<const char*, std::function<void()>> leaves[] = {
            {"Escape", [] { ASSERT_TRUE(press({QStringLiteral("Escape")})); }},
            {"a click on the page", [&] { ASSERT_NO_FATAL_FAILURE(scene.pick()); }},
        };
        for (const auto& [how, leave] : leaves) {
            SCOPED_TRACE(how);
            clickAndSettle(width, width->rect().center());
            EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(panel); }, kPatience))
                << "a click in the width field left the keys with " << activeName(scene);
            // The field keeps the arrows and Delete for itself while it is typed in.
            const FOLRect held = scene.photo->getPosition();
            ASSERT_TRUE(press({QStringLiteral("End"), QStringLiteral("Left"), QStringLiteral("Delete")}));
            EXPECT_EQ(width->text(), shown.chopped(1)) << "the field did not take the keys typed";
            EXPECT_EQ(rectText(scene.photo->getPosition()), rectText(held)) << "the page took keys typed in the field";
            EXPECT_FALSE(scene.view->folDocument()->getObjects().empty()) << "Delete in the field took the photo off the page";
            ASSERT_TRUE(press({QStringLiteral("End"), last}));
            EXPECT_EQ(width->text(), shown);
            screenshot(QStringLiteral("size-panel-typed-in"));
            ASSERT_NO_FATAL_FAILURE(leave());
            EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(page); }, 5000))
                << "leaving the field left the keys with " << activeName(scene);
            const FOLRect before = scene.photo->getPosition();
            const float step = 1 / scene.view->zoomScale();
            ASSERT_TRUE(press(QStringList(10, QStringLiteral("Right"))));
            waitFor([&] { return std::abs(scene.photo->getPosition().origin.x - before.origin.x - 10 * step) < 0.01f; }, 5000);
            EXPECT_NEAR(scene.photo->getPosition().origin.x - before.origin.x, 10 * step, 0.01f)
                << "Right x10 after leaving the field; the active window is " << activeName(scene);
        }
    });
}

// Crop mode entered with the Photos panel's Crop, the page zoomed in with the toolbar (which
// crop mode leaves usable for this), then the crop's own keys: Escape cancels it, Return
// applies it.
TEST(DesktopPageKeys, CropModeTakesReturnAndEscapeAfterTheToolbarsZoomIn)
{
    onTheDesktop([](PageScene& scene) {
        FOLToolbarController* toolbar = FOLToolbarController::sharedToolbarController();
        FOLuBitmapButton* crop = G::sharedGalleryController()->button(G::kCrop);
        FOLuBitmapButton* zoomIn = toolbar->button(FOLToolbarController::ZoomIn);
        ASSERT_TRUE(crop && zoomIn);
        for (const char* key : {"Escape", "Return"}) {
            SCOPED_TRACE(key);
            ASSERT_NO_FATAL_FAILURE(scene.pick());
            ASSERT_TRUE(waitFor([&] { return crop->isEnabled(); }, kPatience)) << "Crop stays grey with a photo picked";
            clickAndSettle(crop, crop->rect().center());
            ASSERT_EQ(scene.view->folDocument()->getEditMode(), FOLDocument::kEditModeCrop)
                << "Crop did not enter crop mode; alerts: " << scene.session.alerts().join(" / ").toStdString();
            ASSERT_TRUE(zoomIn->isEnabled()) << "crop mode greyed the zoom-in";
            clickAndSettle(zoomIn, zoomIn->rect().center());
            ASSERT_TRUE(press({QString::fromLatin1(key)}));
            EXPECT_TRUE(waitFor([&] { return scene.view->folDocument()->getEditMode() == FOLDocument::kEditModeNormal; }, 5000))
                << key << " after the zoom-in left the page in crop mode; the active window is " << activeName(scene);
            EXPECT_EQ(scene.view->folDocument()->m_CropRect, nullptr);
            screenshot(QStringLiteral("crop-%1").arg(QString::fromLatin1(key).toLower()));
        }
    });
}

// A corner handle and a side handle of the picked photo dragged with Shift held: the photo
// grows about its centre. With the size panel's Keep proportions ticked the side handles do
// nothing. The page saved and opened again holds the frame the screen showed.
TEST(DesktopPageKeys, ShiftOnAHandleResizesAboutTheCentreAndKeepProportionsHoldsTheSides)
{
    onTheDesktop([](PageScene& scene) {
        struct Drag {
            int handle;
            QPoint by;  // screen pixels, outwards
        };
        // Handle 3 is the corner drawn at the lower right (page y grows downwards), 4 the right side.
        for (const Drag& d : {Drag{3, QPoint(30, 30)}, Drag{4, QPoint(30, 0)}}) {
            SCOPED_TRACE(d.handle);
            ASSERT_NO_FATAL_FAILURE(scene.pick());
            const FOLRect before = scene.photo->getPosition();
            const FOLPoint handle = scene.photo->getHandle(d.handle);
            ASSERT_TRUE(chordDrag(QStringLiteral("shift"), onScreen(scene.view, handle), onScreen(scene.view, handle) + d.by));
            const FOLRect after = scene.photo->getPosition();
            EXPECT_GT(after.size.width, before.size.width + 10) << rectText(after);
            EXPECT_NEAR(after.origin.x + after.size.width / 2, before.origin.x + before.size.width / 2, 0.01f)
                << "from " << rectText(before) << " to " << rectText(after);
            EXPECT_NEAR(after.origin.y + after.size.height / 2, before.origin.y + before.size.height / 2, 0.01f)
                << "from " << rectText(before) << " to " << rectText(after);
            screenshot(QStringLiteral("shift-handle-%1").arg(d.handle));
        }
        // Keep proportions ticked in the size and position panel: the side handles do nothing,
        // the corners still resize.
        ASSERT_NO_FATAL_FAILURE(chooseFromMenuBar(scene.controller, "otl_menuView", "otl_menuViewPositionsizeWindow"));
        FOLMacInfoPanelController* panel = FOLMacInfoPanelController::sharedInfoPanelController();
        ASSERT_TRUE(waitFor([&] { return panel->isVisible() && stacking().contains(xid(panel)); }, kPatience));
        QCheckBox* keep = panel->otlProportionSwitch;
        clickAndSettle(keep, QPoint(8, keep->height() / 2));
        ASSERT_TRUE(keep->isChecked()) << "the click did not tick Keep proportions";
        for (const int handle : {4, 3}) {
            SCOPED_TRACE(handle);
            ASSERT_NO_FATAL_FAILURE(scene.pick());
            const FOLRect before = scene.photo->getPosition();
            const FOLPoint at = scene.photo->getHandle(handle);
            ASSERT_TRUE(drag(onScreen(scene.view, at), onScreen(scene.view, at) + QPoint(30, 30)));
            const FOLRect after = scene.photo->getPosition();
            if (handle == 4)
                EXPECT_EQ(rectText(after), rectText(before)) << "a side handle resized with Keep proportions ticked";
            else
                EXPECT_GT(after.size.width, before.size.width + 10) << "a corner handle did not resize: " << rectText(after);
        }
        const FOLRect resized = scene.photo->getPosition();
        const std::string file = scene.photo->getPhotoFileName();
        ASSERT_TRUE(scene.controller.saveAlbum());
        scene.controller.closeAlbum();
        ASSERT_TRUE(scene.controller.openAlbumFile(scene.session.demoAlbum()));
        FOLDocument* page = scene.controller.getActiveDoc();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->getObjects().size(), 1u);
        const auto* saved = dynamic_cast<const CPaintPhoto*>(page->getObjects().front().get());
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->getPhotoFileName(), file);
        EXPECT_EQ(rectText(saved->getPosition()), rectText(resized)) << "the saved page holds another frame";
    });
}
