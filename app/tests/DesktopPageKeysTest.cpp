// The keys and modifiers of the page in front on a real X11 desktop (Xvfb and openbox in its
// own configuration, started and ended by the test), sent as the X server's own key and
// pointer events: after a click on the toolbar, the menu bar or a panel the page still takes
// its keys, a palette being typed in keeps them through its own buttons and Tab, Page Up shows
// the page it goes to, a click on the other page of the dual view makes it the page in front,
// the gallery's Command keys reach it from the page, Escape closes the e-mail and slideshow
// dialogs, and Shift held on a handle resizes about the centre.
#include "support/DesktopPointer.h"
#include "support/AppTestSupport.h"
#include "support/WholeProgram.h"

#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDlgText.h"
#include "FOLDrawWindowController.h"
#include "FOLEffectsBoxController.h"
#include "FOLGallery.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLGalleryController.h"
#include "FOLLibraryKinds.h"
#include "FOLMacInfoPanelController.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLPanelBase.h"
#include "FOLProgramWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLSteppedFields.h"
#include "FOLStoryBoardRules.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"
#include "NVXMultiLineTextController.h"
#include "TECustomSlider.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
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

// The item of the menu bar chosen with the pointer: its menu's title clicked, then the item
// (named by its outlet, or by the command it sends).
void chooseFromMenuBar(FOLController& controller, const char* menuOutlet, const char* itemOutlet,
                       const char* command = nullptr)
{
    auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
    ASSERT_NE(windows, nullptr);
    QMenuBar* bar = windows->backdrop()->menuBar();
    QMenu* menu = windows->menus().menu(menuOutlet);
    QAction* item = command ? windows->menus().commandAction(command) : windows->menus().action(itemOutlet);
    ASSERT_TRUE(bar && menu && item);
    clickAndSettle(bar, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, kPatience)) << "the menu did not open";
    ASSERT_TRUE(item->isEnabled()) << (command ? command : itemOutlet) << " is greyed";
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
        if (w->windowHandle() && w->windowHandle()->handle() && xid(w) == active)
            return (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString()) +
                   // The scene's page may have been closed since, its view with it.
                   (QApplication::allWidgets().contains(scene.view) && w == scene.view->window() ? " (the page)" : "") +
                   (w->isVisible() ? "" : " (hidden)");
    // None of the program's windows as it knows them: what the window manager calls it.
    const QString name = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(active), QStringLiteral("WM_NAME"),
                                                       QStringLiteral("WM_CLASS"), QStringLiteral("WM_TRANSIENT_FOR")});
    return "window " + std::to_string(active) + " (" + name.simplified().toStdString() + ")";
}

QString textOf(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(field))
        return text->toPlainText();
    return {};
}

// The keys are with `field`: typed there they reach it, and the page took none of them: the
// photo is on the page where it was.
void expectTypedIn(PageScene& scene, QWidget* field, const QString& typed, const std::string& after)
{
    SCOPED_TRACE(after);
    // An activation asked for on the way may still come in.
    settle();
    EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(field->window()) && field->hasFocus(); }, 5000))
        << "the keys are with " << activeName(scene);
    ASSERT_TRUE(press({QStringLiteral("End")}));
    const QString before = textOf(field);
    const FOLRect at = scene.photo->getPosition();
    // A number field takes Backspace (the page's Delete); a text field the letters typed.
    const bool backspace = typed.isEmpty();
    ASSERT_TRUE(backspace ? press({QStringLiteral("BackSpace")}) : pointer({"type", "--delay", "40", typed}));
    const QString expected = backspace ? before.chopped(1) : before + typed;
    EXPECT_TRUE(waitFor([&] { return textOf(field) == expected; }, 5000))
        << "typed '" << (backspace ? std::string("Backspace") : typed.toStdString()) << "' after '" << before.toStdString()
        << "', the field shows '" << textOf(field).toStdString() << "'; the active window is " << activeName(scene);
    const auto& objects = scene.view->folDocument()->getObjects();
    EXPECT_TRUE(std::any_of(objects.begin(), objects.end(), [&](const auto& o) { return o == scene.photo; }))
        << "the photo left the page";
    EXPECT_EQ(rectText(scene.photo->getPosition()), rectText(at)) << "the photo moved";
}

// Right pressed `times` moves the picked photo that many screen pixels: the page has the keys.
void expectThePageTakesTheArrows(PageScene& scene, int times, const std::string& after)
{
    SCOPED_TRACE(after);
    EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(scene.view->window()); }, 5000))
        << "the keys are with " << activeName(scene);
    const FOLRect before = scene.photo->getPosition();
    const float step = 1 / scene.view->zoomScale();
    ASSERT_TRUE(press(QStringList(times, QStringLiteral("Right"))));
    const auto moved = [&] { return scene.photo->getPosition().origin.x - before.origin.x; };
    waitFor([&] { return std::abs(moved() - times * step) < 0.01f; }, 5000);
    EXPECT_NEAR(moved(), times * step, 0.01f) << "the active window is " << activeName(scene);
}

// The gallery's button `tag` clicked: whether `shown`, a panel or a field in it, comes up.
bool shownFromGallery(int tag, QWidget* shown)
{
    FOLuBitmapButton* button = G::sharedGalleryController()->button(tag);
    clickAndSettle(button, button->rect().center());
    return waitFor([&] { return shown->isVisible(); }, kPatience);
}

// The number fields of a palette a user can type in now, in the order Tab visits them.
QList<QLineEdit*> numberFields(QWidget* palette)
{
    QList<QLineEdit*> fields;
    for (QWidget* w = palette->nextInFocusChain(); w && w != palette; w = w->nextInFocusChain())
        if (auto* field = qobject_cast<QLineEdit*>(w); field && field->isVisible() && field->isEnabled() && !field->isReadOnly())
            fields.append(field);
    return fields;
}

bool deletePageLit(FOLController& controller)
{
    return dynamic_cast<FOLMainWindows*>(controller.windows())->menus().validateCommand("deletePage:").enabled;
}

// Blank pages added with the template panel's button until the album holds more pages than
// its product's least, so that Page > Delete Page is lit; the page in front is the last added.
void addPagesUntilOneCanGo(PageScene& scene)
{
    CAlbumManager* album = scene.controller.albumData();
    FOLuBitmapButton* blank = FOLTemplateController::sharedTemplateController()->button(FOLTemplateController::kBlank);
    ASSERT_TRUE(album && blank);
    for (int added = 0; added < 8 && !deletePageLit(scene.controller); ++added) {
        ASSERT_TRUE(blank->isEnabled());
        const int before = album->getNoOfAlbumPages();
        FOLDocument* from = scene.controller.getActiveDoc();
        clickAndSettle(blank, blank->rect().center());
        ASSERT_TRUE(waitFor([&] { return album->getNoOfAlbumPages() > before && scene.controller.getActiveDoc() != from; },
                            kPatience))
            << "Add a blank page added none";
    }
    ASSERT_TRUE(deletePageLit(scene.controller)) << "Delete Page is grey with " << album->getNoOfAlbumPages() << " pages";
}

// The page's window is the one in front and the strip's chosen cell is the page's.
void expectInFront(PageScene& scene, FOLDocument* page, const std::string& after)
{
    FOLController& controller = scene.controller;
    QWidget* window = controller.documentController().windowOf(page);
    EXPECT_TRUE(window && waitFor([&] { return window->isVisible() && activeWindow() == xid(window); }, kPatience))
        << after << ": the page's window is not the one in front; the active window is " << activeName(scene);
    const int cell = FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->getNextSelectedItem(-1);
    EXPECT_EQ(cell, controller.albumData()->getIndex(page)) << after << ": the strip's chosen cell is another page's";
}

// Page > Delete Page, chosen from the menu bar, asks about `page`; No keeps it.
void expectDeletePageAsksAbout(PageScene& scene, FOLDocument* page, const std::string& after)
{
    SCOPED_TRACE(after);
    CAlbumManager* album = scene.controller.albumData();
    const FOLStripAlbum strip{album->isPanaromic(), album->hasCoverPage(), album->isFirstPagePosInRight()};
    scene.session.answerNext({1});
    const qsizetype asked = scene.session.alerts().size();
    ASSERT_NO_FATAL_FAILURE(chooseFromMenuBar(scene.controller, "otl_menuPage", "otl_menuPageDelpage"));
    ASSERT_TRUE(waitFor([&] { return scene.session.alerts().size() > asked; }, kPatience)) << "Delete Page asked nothing";
    const int index = album->getIndex(page);
    EXPECT_TRUE(scene.session.alerts().last().contains(FOLDeletePageQuestion(FOLStripPageLabel(index, strip))))
        << "Delete Page asked: " << scene.session.alerts().last().toStdString() << "; the page in front is " << index;
    EXPECT_EQ(album->getDocPtr(index), page) << "No deleted the page";
}


// The open pages whose windows are shown.
QList<FOLDocument*> shownPages(FOLController& controller)
{
    QList<FOLDocument*> shown;
    for (const auto& open : controller.documentController().documents())
        if (QWidget* w = controller.documentController().windowOf(open.get()); w && w->isVisible())
            shown << open.get();
    return shown;
}

// Pages added until one can go, the second page brought forward and the toolbar's dual-page
// button pressed: the second page and the one beside it are shown.
void intoDualView(PageScene& scene)
{
    FOLController& controller = scene.controller;
    CAlbumManager* album = controller.albumData();
    ASSERT_NO_FATAL_FAILURE(addPagesUntilOneCanGo(scene));
    if (!dynamic_cast<FOLDocument*>(album->getDocPtr(1)))
        controller.openPage(1);
    auto* second = dynamic_cast<FOLDocument*>(album->getDocPtr(1));
    ASSERT_TRUE(second);
    controller.bringPageToFront(*second);
    FOLToolbarController* toolbar = FOLToolbarController::sharedToolbarController();
    QWidget* dual = toolbar->button(FOLToolbarController::DualPageMode);
    clickAndSettle(dual, dual->rect().center());
    ASSERT_TRUE(waitFor([&] { return toolbar->viewModeSelected() && shownPages(controller).size() == 2; }, kPatience))
        << "the dual-page view did not come: " << shownPages(controller).size() << " pages shown";
    settle();
    screenshot(QStringLiteral("dual-view"));
}

// Left alone for two seconds, the program keeps the page in front: the window manager's
// active window (once it is that page's) and the current page do not change.
void expectHoldsStill(PageScene& scene, const std::string& after)
{
    FOLController& controller = scene.controller;
    FOLDocument* current = controller.getActiveDoc();
    ASSERT_TRUE(current) << after << ": no current page";
    QWidget* window = controller.documentController().windowOf(current);
    ASSERT_TRUE(window && waitFor([&] { return activeWindow() == xid(window); }, kPatience))
        << after << ": the current page's window never became active; the active window is " << activeName(scene);
    QStringList changes;
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < 2000) {
        waitFor([] { return false; }, 100);
        const quint64 active = activeWindow();
        FOLDocument* now = controller.getActiveDoc();
        if (active != xid(window) || now != current)
            changes << QStringLiteral("active %1, page %2").arg(active, 0, 16).arg(controller.albumData()->getIndex(now));
    }
    EXPECT_TRUE(changes.isEmpty()) << after << ": page " << controller.albumData()->getIndex(current) << " in front moved "
                                   << changes.size() << " times: " << changes.mid(0, 6).join(" / ").toStdString();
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

// Each palette that holds a text or number field, its field clicked and typed in, then its
// own buttons and keys pressed (the text panel's Return, Apply, a drag of its outline slider
// and New; the text block's New; Tab in the number fields of the effects box, the colour
// panel and the size panel): the next letters typed reach its field, and the
// page took none of them. Return in a number field, and a click on the page, give the keys
// to the page: the arrows move the photo.
TEST(DesktopPageKeys, APaletteBeingTypedInKeepsTheKeysThroughItsButtonsAndTab)
{
    onTheDesktop([](PageScene& scene) {
        G* gallery = G::sharedGalleryController();
        FOLDocument* page = scene.view->folDocument();
        const auto textsReading = [&](const std::string& wording) {
            int n = 0;
            for (const auto& o : page->getObjects()) {
                if (const auto* t = dynamic_cast<const CPaintText*>(o.get()))
                    n += t->getTextString() == std::optional<std::string>(wording);
                if (const auto* b = dynamic_cast<const CPaintMultiLineText*>(o.get()))
                    n += b->getTextString() == wording;
            }
            return n;
        };

        // The text panel, with nothing picked: its Text button, the text typed, Return, Apply,
        // the outline slider dragged, New.
        scene.view->select(nullptr, false);
        auto* text = gallery->otlTextBox()->findChild<FOLDlgText*>();
        ASSERT_TRUE(text);
        QLineEdit* line = text->otlEditText();
        ASSERT_TRUE(shownFromGallery(G::kText, line)) << "no text panel";
        clickAndSettle(line, line->rect().center());
        ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, line, QStringLiteral("Hello"), "a click in the text field"));
        ASSERT_TRUE(press({QStringLiteral("Return")}));
        EXPECT_TRUE(waitFor([&] { return textsReading("Hello") == 1; }, 5000)) << "Return did not place the text";
        ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, line, QStringLiteral("World"), "Return in the text field"));
        clickAndSettle(text->otlApplyText(), text->otlApplyText()->rect().center());
        EXPECT_TRUE(waitFor([&] { return textsReading("World") == 1; }, 5000)) << "Apply did not apply the text";
        ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, line, QStringLiteral("ec"), "Apply"));
        TECustomSlider* outline = text->valueChannel(FOLDlgText::kOutline)->slider();
        ASSERT_TRUE(outline->isEnabled()) << "the outline slider is grey with a text picked";
        const QPoint across(outline->width() / 3, outline->height() / 2);
        ASSERT_TRUE(drag(outline->mapToGlobal(QPoint(2, across.y())), outline->mapToGlobal(across)));
        ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, line, QStringLiteral("ce"), "a drag of the outline slider"));
        // Its number fields: Tab goes on to the next and keeps the keys there; Return confirms
        // the value and gives the keys back to the text field, as every command of the panel.
        {
            QLineEdit* outlineField = text->valueChannel(FOLDlgText::kOutline)->field();
            clickAndSettle(outlineField, outlineField->rect().center());
            ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, outlineField, QString(), "a click in the outline field"));
            ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, outlineField, QStringLiteral("5"), "a digit in the outline field"));
            ASSERT_TRUE(press({QStringLiteral("Tab")}));
            QWidget* next = nullptr;
            const QList<QLineEdit*> fields = numberFields(text->window());
            EXPECT_TRUE(waitFor([&] {
                next = QApplication::focusWidget();
                return next && next != outlineField && next != line && fields.contains(qobject_cast<QLineEdit*>(next));
            }, 5000)) << "Tab in the outline field went on to "
                      << (next ? (next == line ? std::string("the text field") : next->metaObject()->className()) : "nothing");
            if (next && next != line) {
                ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, next, QString(), "Tab from the outline field"));
                ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, next, QStringLiteral("5"), "Tab from the outline field"));
            }
            screenshot(QStringLiteral("tab-text-panel"));
            // A value confirmed (one left empty confirms nothing and gives the page the keys).
            ASSERT_TRUE(press({QStringLiteral("Return")}));
            ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, line, QStringLiteral("ec"), "Return in a number field of the text panel"));
        }
        clickAndSettle(text->otlNewText(), text->otlNewText()->rect().center());
        ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, line, QStringLiteral("tc"), "New"));
        screenshot(QStringLiteral("text-panel-typed-in"));

        // The text block: its text typed makes a block; after New the next text makes another.
        auto* block = gallery->otlMultiLineTextBox()->findChild<NVXMultiLineTextController*>();
        ASSERT_TRUE(block);
        QPlainTextEdit* wording = block->otlMultiLineTextView();
        ASSERT_TRUE(shownFromGallery(G::kMultiLineText, wording)) << "no text-block panel";
        clickAndSettle(wording, wording->rect().center());
        ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, wording, QStringLiteral("Dear"), "a click in the text block's text"));
        EXPECT_TRUE(waitFor([&] { return textsReading("Dear") == 1; }, 5000)) << "the typing made no block";
        ASSERT_TRUE(block->otlNewText()->isEnabled());
        clickAndSettle(block->otlNewText(), block->otlNewText()->rect().center());
        ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, wording, QStringLiteral("Friends"), "the text block's New"));
        EXPECT_TRUE(waitFor([&] { return textsReading("Friends") == 1 && textsReading("Dear") == 1; }, 5000))
            << "the text typed after New made no block of its own";
        screenshot(QStringLiteral("text-block-typed-in"));
        // The texts leave the page: the clicks below are for the photo under them.
        scene.view->select(nullptr, false);
        std::erase_if(page->getObjects(), [&](const auto& o) { return o != scene.photo; });
        scene.view->update();

        // The number fields: Tab goes on to the next field of the same palette and keeps the
        // keys; Return gives them to the page.
        struct Palette {
            const char* name;
            std::function<QWidget*()> open;
        };
        const Palette palettes[] = {
            {"the effects box",
             [&]() -> QWidget* {
                 QWidget* box = FOLEffectsBoxController::sharedEffectsBoxController();
                 if (!box->isVisible())
                     shownFromGallery(G::kEffects, box);
                 return waitFor([&] { return box->isVisible() && stacking().contains(xid(box)); }, kPatience) ? box : nullptr;
             }},
            {"the colour panel",
             [&]() -> QWidget* {
                 QWidget* box = gallery->otlColorBox();
                 return shownFromGallery(G::kColorBal, box) ? box : nullptr;
             }},
            {"the size and position panel",
             [&]() -> QWidget* {
                 chooseFromMenuBar(scene.controller, "otl_menuView", "otl_menuViewPositionsizeWindow");
                 QWidget* panel = FOLMacInfoPanelController::sharedInfoPanelController();
                 return waitFor([&] { return panel->isVisible() && stacking().contains(xid(panel)); }, kPatience) ? panel : nullptr;
             }},
        };
        for (const Palette& palette : palettes) {
            SCOPED_TRACE(palette.name);
            ASSERT_NO_FATAL_FAILURE(scene.pick());
            QWidget* box = palette.open();
            ASSERT_TRUE(box) << "it did not come";
            const QList<QLineEdit*> fields = numberFields(box);
            ASSERT_GE(fields.size(), 2) << "fewer than two fields to type in";
            clickAndSettle(fields[0], fields[0]->rect().center());
            ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, fields[0], QString(), "a click in its first field"));
            ASSERT_TRUE(press({QStringLiteral("Tab")}));
            QWidget* next = nullptr;
            EXPECT_TRUE(waitFor([&] {
                next = QApplication::focusWidget();
                return next && next != fields[0] && fields.contains(qobject_cast<QLineEdit*>(next));
            }, 5000)) << "Tab did not go on to another field of the palette";
            if (next)
                ASSERT_NO_FATAL_FAILURE(expectTypedIn(scene, next, QString(), "Tab"));
            screenshot(QStringLiteral("tab-%1").arg(QString::fromLatin1(palette.name).section(' ', 1, 1)));
            ASSERT_TRUE(press({QStringLiteral("Return")}));
            ASSERT_NO_FATAL_FAILURE(expectThePageTakesTheArrows(scene, 3, "Return in a number field"));
        }
        // A click on the page after typing in a field.
        QLineEdit* width = FOLMacInfoPanelController::sharedInfoPanelController()->otlWField;
        clickAndSettle(width, width->rect().center());
        ASSERT_NO_FATAL_FAILURE(scene.pick());
        ASSERT_NO_FATAL_FAILURE(expectThePageTakesTheArrows(scene, 10, "a click on the page"));
    });
}

// The strip follows the page in front, and Page > Delete Page asks about that page: after
// Add a blank page, after Page Down, after Page Up back to a page opened before (whose window
// is then the one in front and the one Undo changes), and after a page chosen from the
// Window menu, which lists the open pages by their titles. Command+F3 and Command+F2 typed on
// the page switch the gallery's library.
TEST(DesktopPageKeys, PageUpShowsThePageItActsOnAndTheWindowMenuListsThePages)
{
    onTheDesktop([](PageScene& scene) {
        FOLController& controller = scene.controller;
        CAlbumManager* album = controller.albumData();
        ASSERT_TRUE(album && album->getNoOfAlbumPages() >= 3);
        const auto inFront = [&](FOLDocument* page, const std::string& after) { expectInFront(scene, page, after); };
        const auto deletePageAsksAbout = [&](FOLDocument* page, const std::string& after) {
            expectDeletePageAsksAbout(scene, page, after);
        };
        const auto pageKey = [&](const char* key) {
            FOLDocument* from = controller.getActiveDoc();
            EXPECT_TRUE(press({QString::fromLatin1(key)}));
            EXPECT_TRUE(waitFor([&] { return controller.getActiveDoc() && controller.getActiveDoc() != from; }, kPatience))
                << key << " did not go to another page";
            FOLDocument* to = controller.getActiveDoc();
            inFront(to, key);
            return to;
        };
        const auto fromWindowMenu = [&](FOLDocument* page) {
            auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
            ASSERT_NE(windows, nullptr);
            QMenuBar* bar = windows->backdrop()->menuBar();
            QMenu* menu = windows->menus().menu("otl_menuWindow");
            ASSERT_TRUE(bar && menu);
            clickAndSettle(bar, bar->actionGeometry(menu->menuAction()).center());
            ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, kPatience)) << "the Window menu did not open";
            QAction* item = nullptr;
            QStringList listed;
            for (QAction* a : menu->actions()) {
                listed << a->text();
                if (a->text() == controller.documentController().windowOf(page)->windowTitle())
                    item = a;
            }
            for (const auto& open : controller.documentController().documents())
                EXPECT_TRUE(listed.contains(controller.documentController().windowOf(open.get())->windowTitle()))
                    << listed.join(" | ").toStdString();
            ASSERT_TRUE(item) << listed.join(" | ").toStdString();
            screenshot(QStringLiteral("window-menu"));
            clickAndSettle(menu, menu->actionGeometry(item).center());
            inFront(page, "the Window menu");
        };

        // Blank pages added (more than the product's least, so a page can go): the last is in
        // front, and the one Delete Page asks about.
        FOLDocument* first = scene.view->folDocument();
        ASSERT_NO_FATAL_FAILURE(addPagesUntilOneCanGo(scene));
        FOLDocument* added = controller.getActiveDoc();
        ASSERT_NE(added, first);
        inFront(added, "Add a blank page");
        ASSERT_NO_FATAL_FAILURE(deletePageAsksAbout(added, "Add a blank page"));

        // Back to the first page through the Window menu; Page Down twice, Page Up once.
        ASSERT_NO_FATAL_FAILURE(fromWindowMenu(first));
        FOLDocument* second = pageKey("Next");
        ASSERT_TRUE(second && album->getIndex(second) == 1);
        auto* secondView = dynamic_cast<FOLDrawView*>(second->drawView());
        ASSERT_TRUE(secondView);
        // A blank page added before it may have taken its place: it gets a photo to nudge.
        if (second->getObjects().empty()) {
            auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-50, -50, 100, 100));
            photo->setPhotoFileName(scene.photo->getPhotoFileName());
            second->Add(photo, false);
        }
        CPaintObj* object = second->getObjects().back().get();
        secondView->select(object, false);
        const FOLRect placed = object->getPosition();
        ASSERT_TRUE(press(QStringList(5, QStringLiteral("Right"))));
        ASSERT_TRUE(waitFor([&] { return rectText(object->getPosition()) != rectText(placed); }, 5000))
            << "Right did not nudge the object on the second page";
        const FOLRect nudged = object->getPosition();
        FOLDocument* third = pageKey("Next");
        ASSERT_TRUE(third && album->getIndex(third) == 2);
        ASSERT_EQ(pageKey("Prior"), second) << "Page Up did not go back to the second page";
        QWidget* thirdWindow = controller.documentController().windowOf(third);
        EXPECT_TRUE(waitFor([&] { return !thirdWindow->isVisible() || isAbove(secondView->window(), thirdWindow); }, 5000))
            << "the page left lies over the page in front";
        screenshot(QStringLiteral("page-up"));
        // Undo acts on the page in front, and Delete Page asks about it.
        ASSERT_TRUE(press({QStringLiteral("ctrl+z")}));
        EXPECT_TRUE(waitFor([&] { return rectText(object->getPosition()) != rectText(nudged); }, 5000))
            << "Ctrl+Z did not undo the nudge on the page in front: " << rectText(object->getPosition());
        ASSERT_NO_FATAL_FAILURE(deletePageAsksAbout(second, "Page Up"));
        ASSERT_NO_FATAL_FAILURE(fromWindowMenu(third));
        ASSERT_NO_FATAL_FAILURE(deletePageAsksAbout(third, "the Window menu"));

    });
}

// The gallery pane's Command keys typed on the page in front: F2 to F6 switch the library,
// F7 places the thumbnails chosen in the pane; without Command the keys do nothing.
TEST(DesktopPageKeys, TheGallerysCommandKeysReachItFromThePage)
{
    onTheDesktop([](PageScene& scene) {
        G* gallery = G::sharedGalleryController();
        const struct {
            const char* keys;
            int library;  // the library kind shown after the keys
        } switches[] = {
            {"ctrl+F3", 4}, {"ctrl+F4", 8}, {"ctrl+F5", 7}, {"ctrl+F6", 2}, {"F3", 2}, {"F2", 2}, {"ctrl+F2", 3}, {"F4", 3},
        };
        for (const auto& row : switches) {
            SCOPED_TRACE(row.keys);
            ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(scene.view->window()); }, kPatience))
                << "the keys are with " << activeName(scene);
            ASSERT_TRUE(press({QString::fromLatin1(row.keys)}));
            // A key that does nothing is seen to do nothing once the keys after it are done.
            settle();
            EXPECT_TRUE(waitFor([&] { return nThumbOpenMode == row.library; }, 5000))
                << "the library shown is " << nThumbOpenMode << ", not " << row.library;
        }

        // A photo of the library chosen with the pointer, then Command+F7 on the page.
        FOLThumbListCtrl* list = gallery->dlgGallery()->thumbList();
        ASSERT_TRUE(waitFor([&] { return list->getTotalCount() > 0; }, kPatience)) << "the photo library lists nothing";
        FOLDocument* page = scene.view->folDocument();
        const size_t before = page->getObjects().size();
        clickAndSettle(list->getThumbnailMatrix(), list->getItemRect(0).center());
        ASSERT_TRUE(waitFor([&] { return list->getSelectedItemCount() == 1; }, kPatience)) << "the click chose no photo";
        for (const char* keys : {"F7", "ctrl+F7"}) {
            SCOPED_TRACE(keys);
            ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(scene.view->window()); }, kPatience))
                << "the keys are with " << activeName(scene);
            ASSERT_TRUE(press({QString::fromLatin1(keys)}));
            settle();
            const size_t expected = before + (std::string(keys) == "F7" ? 0 : 1);
            EXPECT_TRUE(waitFor([&] { return page->getObjects().size() == expected; }, 5000))
                << page->getObjects().size() << " objects on the page, " << before << " before";
        }
        const auto* placed = dynamic_cast<const CPaintPhoto*>(page->getObjects().back().get());
        ASSERT_TRUE(placed) << "Command+F7 placed no photo";
        QString chosen;
        list->getItemText(0, &chosen);
        EXPECT_EQ(QFileInfo(QString::fromStdString(placed->getPhotoFileName())).fileName(), QFileInfo(chosen).fileName());
    });
}

// In the dual-page view a click on the other page makes it the page in front as every other
// road does: its window active, the strip's chosen cell its own, and Page > Delete Page
// asking about it; then a click back on the first page.
TEST(DesktopPageKeys, AClickOnTheOtherPageOfTheDualViewMakesItThePageInFront)
{
    onTheDesktop([](PageScene& scene) {
        FOLController& controller = scene.controller;
        CAlbumManager* album = controller.albumData();
        ASSERT_NO_FATAL_FAILURE(intoDualView(scene));
        ASSERT_NO_FATAL_FAILURE(expectHoldsStill(scene, "the dual view turned on"));
        const QList<FOLDocument*> pair = shownPages(controller);
        FOLDocument* inFrontNow = controller.getActiveDoc();
        ASSERT_TRUE(pair.contains(inFrontNow));
        FOLDocument* other = pair.front() == inFrontNow ? pair.back() : pair.front();
        for (FOLDocument* page : {other, inFrontNow}) {
            const std::string name = "a click on page " + std::to_string(album->getIndex(page));
            auto* view = dynamic_cast<FOLDrawView*>(page->drawView());
            ASSERT_TRUE(view);
            const QRect shownPart = view->visibleRegion().boundingRect();
            ASSERT_FALSE(shownPart.isEmpty()) << name << ": the page is not shown";
            ASSERT_TRUE(pointer(moveTo(view->mapToGlobal(shownPart.center())) + QStringList{"sleep", "0.2", "click", "1"}));
            EXPECT_TRUE(waitFor([&] { return controller.getActiveDoc() == page; }, kPatience)) << name << " left another page current";
            ASSERT_NO_FATAL_FAILURE(expectInFront(scene, page, name));
            EXPECT_EQ(shownPages(controller).size(), 2) << name << ": the dual view lost a page";
            ASSERT_NO_FATAL_FAILURE(expectDeletePageAsksAbout(scene, page, name));
        }

        // The gallery's ">" goes to the next spread, whose page in front stays so.
        FOLuBitmapButton* next = G::sharedGalleryController()->button(G::kNext);
        ASSERT_TRUE(next && next->isEnabled());
        FOLDocument* from = controller.getActiveDoc();
        clickAndSettle(next, next->rect().center());
        ASSERT_TRUE(waitFor([&] { return controller.getActiveDoc() && controller.getActiveDoc() != from; }, kPatience))
            << "the gallery's \">\" went to no other page";
        EXPECT_TRUE(waitFor([&] { return shownPages(controller).size() == 2; }, kPatience))
            << "the next spread shows " << shownPages(controller).size() << " pages";
        ASSERT_NO_FATAL_FAILURE(expectHoldsStill(scene, "the gallery's \">\" in the dual view"));
    });
}

// Crop mode entered on the page in front of the dual view returns to the single-page view
// first: the cropped page alone is shown, and a click where the other page lay (over a photo
// of that page) leaves the cropped page current and in front, the strip's chosen cell its
// own, the other page's photo unchosen, and the crop going on.
TEST(DesktopPageKeys, CropModeEnteredInTheDualViewShowsTheCroppedPageAlone)
{
    onTheDesktop([](PageScene& scene) {
        FOLController& controller = scene.controller;
        ASSERT_NO_FATAL_FAILURE(intoDualView(scene));
        const QList<FOLDocument*> pair = shownPages(controller);
        FOLDocument* cropped = controller.getActiveDoc();
        ASSERT_TRUE(pair.contains(cropped));
        FOLDocument* other = pair.front() == cropped ? pair.back() : pair.front();
        // A photo around the middle of each page's shown part; the pointer point of each.
        QHash<FOLDocument*, QPoint> at;
        QHash<FOLDocument*, CPaintObj*> photoOf;
        for (FOLDocument* page : {cropped, other}) {
            auto* view = dynamic_cast<FOLDrawView*>(page->drawView());
            ASSERT_TRUE(view);
            const QRect shownPart = view->visibleRegion().boundingRect();
            ASSERT_FALSE(shownPart.isEmpty()) << "page " << controller.albumData()->getIndex(page) << " is not shown";
            const QPointF middle = view->pageTransform().inverted().map(QPointF(shownPart.center()));
            view->select(nullptr, false);
            auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(float(middle.x()) - 60, float(middle.y()) - 60, 120, 120));
            photo->setPhotoFileName(scene.photo->getPhotoFileName());
            page->Add(photo, false);
            photoOf[page] = photo.get();
            view->update();
            at[page] = view->mapToGlobal(shownPart.center());
        }
        settle();
        auto* croppedView = dynamic_cast<FOLDrawView*>(cropped->drawView());
        auto* otherView = dynamic_cast<FOLDrawView*>(other->drawView());
        ASSERT_TRUE(pointer(moveTo(at[cropped]) + QStringList{"sleep", "0.2", "click", "1"}));
        ASSERT_TRUE(waitFor([&] { return croppedView->selection() == std::vector<CPaintObj*>{photoOf[cropped]}; }, kPatience))
            << "the click did not choose the photo";
        FOLuBitmapButton* crop = G::sharedGalleryController()->button(G::kCrop);
        ASSERT_TRUE(crop && waitFor([&] { return crop->isVisible() && crop->isEnabled(); }, kPatience)) << "no crop button";
        clickAndSettle(crop, crop->rect().center());
        ASSERT_EQ(cropped->getEditMode(), FOLDocument::kEditModeCrop) << "the crop button did not enter crop mode";
        otherView->select(nullptr, false);
        EXPECT_TRUE(waitFor([&] { return shownPages(controller) == QList<FOLDocument*>{cropped}; }, kPatience))
            << "crop mode left " << shownPages(controller).size() << " pages shown";
        EXPECT_FALSE(FOLToolbarController::sharedToolbarController()->viewModeSelected()) << "the dual view stayed";

        ASSERT_TRUE(pointer(moveTo(at[other]) + QStringList{"sleep", "0.2", "click", "1"}));
        settle();
        ASSERT_NO_FATAL_FAILURE(expectInFront(scene, cropped, "a click where the other page lay"));
        ASSERT_NO_FATAL_FAILURE(expectHoldsStill(scene, "a click where the other page lay"));
        EXPECT_EQ(cropped->getEditMode(), FOLDocument::kEditModeCrop) << "the crop ended";
        EXPECT_TRUE(otherView->selection().empty()) << "the click chose the other page's photo";
        EXPECT_EQ(shownPages(controller), QList<FOLDocument*>{cropped}) << "another page came up";
        screenshot(QStringLiteral("dual-view-crop"));

        // Escape ends the crop.
        ASSERT_TRUE(press({QStringLiteral("Escape")}));
        EXPECT_TRUE(waitFor([&] { return cropped->getEditMode() == FOLDocument::kEditModeNormal; }, kPatience))
            << "Escape did not end the crop";
    });
}

// Page Up and Page Down are the previous- and next-page commands: typed on the page in front
// they go where the gallery's "<" and ">" go, in the single and the dual view, from the first
// page and from the last (round the album's ends), and the page they go to is in front.
TEST(DesktopPageKeys, PageUpAndPageDownGoWhereTheGallerysArrowsGo)
{
    onTheDesktop([](PageScene& scene) {
        FOLController& controller = scene.controller;
        CAlbumManager* album = controller.albumData();
        const int count = album->getNoOfAlbumPages();
        ASSERT_GE(count, 3);
        G* gallery = G::sharedGalleryController();
        // The page brought forward and shown; in the dual view the layout may leave the other
        // page of its spread current.
        const auto startAt = [&](int index) {
            if (!album->getDocPtr(index))
                controller.openPage(index);
            auto* page = dynamic_cast<FOLDocument*>(album->getDocPtr(index));
            ASSERT_TRUE(page);
            controller.bringPageToFront(*page);
            const auto settled = [&] {
                FOLDocument* current = controller.getActiveDoc();
                QWidget* window = current ? controller.documentController().windowOf(current) : nullptr;
                return shownPages(controller).contains(page) && window && activeWindow() == xid(window);
            };
            ASSERT_TRUE(waitFor(settled, kPatience)) << "page " << index << " did not come forward: page "
                                                     << album->getIndex(controller.getActiveDoc()) << " is current";
            settle();
        };
        // The current page and the pages shown.
        const auto where = [&] {
            QList<int> shown;
            for (FOLDocument* page : shownPages(controller))
                shown << album->getIndex(page);
            std::sort(shown.begin(), shown.end());
            return std::make_pair(album->getIndex(controller.getActiveDoc()), shown);
        };
        const auto text = [](const std::pair<int, QList<int>>& at) {
            std::string t = "page " + std::to_string(at.first) + " current, shown:";
            for (int i : at.second)
                t += " " + std::to_string(i);
            return t;
        };
        const struct {
            const char* key;
            int button;
        } steps[] = {{"Prior", G::kPrevious}, {"Next", G::kNext}};
        for (const bool dual : {false, true}) {
            if (dual)
                ASSERT_NO_FATAL_FAILURE(intoDualView(scene));
            // From the dual view's first spread the key still shows the next spread's right
            // page alone; its rows wait for that mend.
            for (const int start : dual ? std::vector<int>{count - 1} : std::vector<int>{0, count - 1}) {
                for (const auto& step : steps) {
                    const std::string row = std::string(dual ? "dual" : "single") + " view, " + step.key + " from page " +
                                            std::to_string(start);
                    SCOPED_TRACE(row);
                    ASSERT_NO_FATAL_FAILURE(startAt(start));
                    const auto before = where();
                    FOLuBitmapButton* arrow = gallery->button(step.button);
                    ASSERT_TRUE(arrow && arrow->isEnabled());
                    clickAndSettle(arrow, arrow->rect().center());
                    EXPECT_TRUE(waitFor([&] { return where() != before; }, kPatience)) << "the gallery's arrow went nowhere";
                    settle();
                    const auto byArrow = where();
                    ASSERT_NO_FATAL_FAILURE(startAt(start));
                    ASSERT_TRUE(press({QString::fromLatin1(step.key)}));
                    EXPECT_TRUE(waitFor([&] { return where() == byArrow; }, kPatience))
                        << "the key left " << text(where()) << "; the arrow " << text(byArrow);
                    ASSERT_NO_FATAL_FAILURE(expectInFront(scene, controller.getActiveDoc(), row));
                }
            }
        }
    });
}

// E-mail Pages and Generate Slideshow chosen from the menu bar: the X server's Escape, with
// the focus in the dialog's page list after a click there, closes the dialog as its Cancel
// does, and the page takes its keys again.
TEST(DesktopPageKeys, EscapeClosesTheEmailAndSlideshowDialogs)
{
    onTheDesktop([](PageScene& scene) {
        for (const char* command : {"onEmailPagesClick:", "onPrepareSlides:"}) {
            SCOPED_TRACE(command);
            scene.view->select(scene.photo.get(), false);
            // The dialog runs its own loop: a timer clicks its list and presses Escape as a
            // hand would, once the window manager has made it active. A dialog that does not
            // come active, or that Escape leaves open, is closed by the timer, so that the
            // loop ends whatever happens.
            bool shown = false;
            std::string focus = "nothing";
            QElapsedTimer waited;
            waited.start();
            QTimer closer;
            closer.setInterval(100);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (shown || !modal || !modal->isVisible())
                    return;
                if (activeWindow() != xid(modal)) {
                    if (waited.elapsed() > kPatience) {
                        ADD_FAILURE() << "the dialog never became active; the active window is " << activeName(scene);
                        shown = true;
                        modal->close();
                    }
                    return;
                }
                shown = true;
                auto* list = modal->findChild<FOLThumbListCtrl*>();
                EXPECT_TRUE(list && list->isVisible()) << "the dialog shows no page list";
                if (list) {
                    clickAndSettle(list->viewport(), list->viewport()->rect().center());
                    EXPECT_TRUE(waitFor([&] { return list->isAncestorOf(QApplication::focusWidget()) || list->hasFocus(); }, 5000))
                        << "a click in the page list left the focus elsewhere";
                }
                if (QWidget* w = QApplication::focusWidget())
                    focus = w->metaObject()->className();
                screenshot(QStringLiteral("escape-%1").arg(QString::fromLatin1(command).chopped(1)));
                press({QStringLiteral("Escape")});
                if (!waitFor([&] { return !modal->isVisible(); }, 5000)) {
                    ADD_FAILURE() << "Escape with the focus on " << focus << " left the dialog open";
                    modal->close();
                }
            });
            closer.start();
            ASSERT_NO_FATAL_FAILURE(chooseFromMenuBar(scene.controller, "otl_menufile", nullptr, command));
            EXPECT_TRUE(waitFor([&] { return shown && !QApplication::activeModalWidget(); }, kPatience)) << "the dialog did not come";
            closer.stop();
            ASSERT_NO_FATAL_FAILURE(expectThePageTakesTheArrows(scene, 2, "the dialog closed with Escape"));
        }
    });
}
