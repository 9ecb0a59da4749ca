// The album designer with its page windows, page strip and gallery and the real enhancement
// editor on a real X11 desktop (Xvfb and openbox, started and ended by the test), the
// editor's user played over the bus: a page window brought forward while the editor works
// keeps the user's click, the Enhancement command brings the editor forward on its photo or
// hands it the chosen one, and every result the user saves, also over the same file, reaches
// the page whose photo it is. Nothing closes under the editor: File > Close, Quit and the page
// window's close button are refused with a word why.
#include "../../panels/controls/tests/support/XDesktop.h"
#include "support/AppTestSupport.h"
#include "support/EnhancementEditorRun.h"

#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLDummyWindowController.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMainWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;
using namespace XDesktop;
using AppTestSupport::drive;
using AppTestSupport::waitUntil;

CPaintPhoto* firstPhoto(FOLDocument& page)
{
    for (const auto& object : page.getObjects())
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0)
            return photo;
    return nullptr;
}

FOLDrawView* viewOf(FOLDocument& page) { return static_cast<FOLDrawView*>(page.drawView()); }

// Until the editor's document window is the active one. The editor asks the window manager
// for the front from its own event loop, which on a loaded machine can send that request after
// it has already answered the bus: a page brought forward in between would be covered again.
bool editorInFront()
{
    return waitFor([] { return activeWindow() == drive("documentWindow").toULongLong(); }, kPatience);
}

QPoint onScreen(FOLDrawView* view, const FOLPoint& p)
{
    return view->mapToGlobal(view->pageTransform().map(QPointF(p.x, p.y))).toPoint();
}

// The page brought forward as the user brings it back, also while the editor covers the
// screen: the page strip's window activated as a task bar does it, then a double click on
// the page's cell; the page is shown whole around its photo.
void fromTheStrip(FOLController& controller, int index, FOLDocument& page, const CPaintPhoto& photo)
{
    FOLStoryBoardController* storyboard = FOLStoryBoardController::sharedStoryBoardController();
    // A window manager kept busy can pass over an activation: it is asked again, each second,
    // until the strip lies on top. The strip takes no keys, so it is raised, not made active.
    const QPoint middle = storyboard->mapToGlobal(storyboard->rect().center());
    QElapsedTimer asked;
    ASSERT_TRUE(waitFor(
        [&] {
            if (liesWithin(xid(storyboard), topLevelUnder(middle)))
                return true;
            if (!asked.isValid() || asked.elapsed() > 1000) {
                run("xdotool", {"windowactivate", QString::number(xid(storyboard))});
                asked.start();
            }
            return false;
        },
        kPatience))
        << "the page strip did not come forward";
    FOLMacThumbnailMatrix* grid = storyboard->m_LstCtrlAlbumPages->getThumbnailMatrix();
    const int columns = std::max(1, grid->numberOfColumns());
    grid->scrollCellToVisibleAtRow(index / columns, index % columns);
    settle();
    const QPoint at = grid->mapToGlobal(grid->cellFrame(index).center());
    run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click", "--repeat", "2",
                    "--delay", "80", "1"});
    FOLDrawView* view = viewOf(page);
    ASSERT_TRUE(waitFor([&] { return controller.getActiveDoc() == &page && activeWindow() == xid(view->window()); }, kPatience))
        << "the page did not come to the front from its cell: the page in front is "
        << (controller.getActiveDoc() ? controller.albumData()->getIndex(controller.getActiveDoc()) : -1)
        << ", the active window " << std::hex << activeWindow() << " (the page's is " << xid(view->window())
        << ", the editor's " << drive("documentWindow").toULongLong() << "); the page's "
        << run("xprop", {"-id", QString::number(xid(view->window())), "_NET_WM_STATE", "_NET_WM_USER_TIME"}).toStdString()
        << "; the editor's " << run("xprop", {"-id", QString::number(activeWindow()), "_NET_WM_USER_TIME", "WM_NAME"}).toStdString();
    const FOLRect r = photo.getPosition();
    const QPoint centre = view->pageTransform().map(QPointF(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2)).toPoint();
    if (QScrollArea* area = view->scrollArea())
        area->ensureVisible(centre.x(), centre.y(), 100, 100);
    settle();
}

// The item of the installed menu bar under these titles (string keys), found by its text as a
// user reads it, each menu validated as it opens; null when one is missing.
QAction* menuBarItem(FOLMainWindows& windows, std::initializer_list<const char*> keys)
{
    QList<QAction*> items = windows.backdrop()->menuBar()->actions();
    QAction* found = nullptr;
    for (const char* key : keys) {
        const QString title = FOLMac_Edtr_Alert::text(QString::fromLatin1(key));
        const auto it = std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->text() == title; });
        if (it == items.end())
            return nullptr;
        found = *it;
        if (QMenu* menu = found->menu()) {
            windows.menus().validateMenu(menu);
            items = menu->actions();
        }
    }
    return found;
}

// Chooses the menu bar's item under these titles; false when it is missing or greyed.
bool chooseFromMenuBar(FOLMainWindows& windows, std::initializer_list<const char*> keys)
{
    QAction* item = menuBarItem(windows, keys);
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    return true;
}

// The mean colour the screen shows over the photo's frame, its edges left out.
QColor shownOver(FOLDrawView* view, const CPaintPhoto& photo, const QString& grab)
{
    const FOLRect r = photo.getPosition();
    const QRect area(onScreen(view, {r.origin.x + r.size.width / 8, r.origin.y + r.size.height / 8}),
                     onScreen(view, {r.origin.x + r.size.width * 7 / 8, r.origin.y + r.size.height * 7 / 8}));
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    screen.save(QStringLiteral("desktop-enhancement-round-trip-%1.png").arg(grab));
    long red = 0, green = 0, blue = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (screen.rect().contains(x, y)) {
                const QRgb c = screen.pixel(x, y);
                red += qRed(c), green += qGreen(c), blue += qBlue(c), ++n;
            }
    return n ? QColor(int(red / n), int(green / n), int(blue / n)) : QColor();
}

// The page strip shown, as the View menu shows it.
void showTheStrip(FOLMainWindows& windows)
{
    FOLStoryBoardController* storyboard = FOLStoryBoardController::sharedStoryBoardController();
    if (!storyboard->isVisible())
        ASSERT_TRUE(windows.menus().perform(windows.menus().commandAction("showHideStoryboard:")));
    ASSERT_TRUE(waitFor([&] { return storyboard->isVisible() && stacking().contains(xid(storyboard)); }, kPatience));
}

// The album designer with its page windows, page strip and gallery on the demo album, and the
// real editor in its application folder, on a desktop of their own.
class PageWindowEnhancement : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = desktop.start(QStringLiteral("1280x1024x24")); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        session = std::make_unique<AppTestSupport::FoliantoSession>(AppTestSupport::FoliantoSession::Setup{
            AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
            [](FOLMainWindows& windows) {
                FOLGalleryController::install(windows);
                FOLInstallAlbumSetup(windows);
            },
            1280, 1024, 0, "xcb"});
        ASSERT_TRUE(session->ready());
        editor = std::make_unique<AppTestSupport::EnhancementEditorRun>(session->app(), FOL_ENHANCEMENT_DRIVER);
        ASSERT_TRUE(editor->written());
    }
    void TearDown() override
    {
        editor.reset();
        session.reset();
    }

    // Runs the program and drive in its event loop; the run ends when drive returns.
    void runWithTheEditor(const std::function<void(FOLController&, FOLMainWindows*)>& drive)
    {
        const bool ran = session->run(session->demoAlbum(), [&](FOLController& controller) {
            const auto quit = qScopeGuard([&] { session->application().exit(0); });
            auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
            ASSERT_NE(windows, nullptr);
            drive(controller, windows);
        });
        EXPECT_TRUE(ran);
    }

    Desktop desktop;
    std::unique_ptr<AppTestSupport::FoliantoSession> session;
    std::unique_ptr<AppTestSupport::EnhancementEditorRun> editor;
};

TEST_F(PageWindowEnhancement, AnActivatedPageKeepsItsClickAndEverySaveReachesItsPhotosPage)
{
    runWithTheEditor([&](FOLController& controller, FOLMainWindows* windows) {
        controller.openPage(2);
        CAlbumManager* album = controller.albumData();
        auto* pageA = dynamic_cast<FOLDocument*>(album->getDocPtr(0));
        auto* pageB = dynamic_cast<FOLDocument*>(album->getDocPtr(2));
        ASSERT_TRUE(pageA && pageB && pageA->drawView() && pageB->drawView());
        CPaintPhoto* photoA = firstPhoto(*pageA);
        CPaintPhoto* photoB = firstPhoto(*pageB);
        ASSERT_TRUE(photoA && photoB);
        const std::string a = photoA->getPhotoFileName(), b = photoB->getPhotoFileName();
        ASSERT_NE(a, b);

        // A chosen on its page and handed over with the Enhancement command of the menu bar.
        ASSERT_NO_FATAL_FAILURE(showTheStrip(*windows));
        ASSERT_NO_FATAL_FAILURE(fromTheStrip(controller, 0, *pageA, *photoA));
        pageA->drawView()->select(photoA, false);
        ASSERT_TRUE(windows->menus().perform(windows->menus().commandAction("launchNVXEnhancement:")));
        ASSERT_TRUE(AppTestSupport::waitForEditor(true)) << "the editor never came up";
        ASSERT_EQ(drive("docName").toString().toStdString(), a);
        ASSERT_TRUE(editorInFront()) << "the editor did not come forward";
        settle();

        // B's page comes to the front from the page strip with B chosen: the editor stays
        // behind, and a click on B's page, away from B, is the page's: B is no longer chosen,
        // the editor's document has no new path.
        pageB->drawView()->select(photoB, false);
        int raised = drive("raised").toInt();
        const int objects = drive("objectCount").toInt();
        ASSERT_NO_FATAL_FAILURE(fromTheStrip(controller, 2, *pageB, *photoB));
        FOLDrawView* viewB = viewOf(*pageB);
        const FOLRect rb = photoB->getPosition();
        const QPoint beside = onScreen(viewB, {rb.origin.x + rb.size.width + 12, rb.origin.y + rb.size.height / 2});
        ASSERT_TRUE(viewB->rect().contains(viewB->mapFromGlobal(beside))) << "no room beside B on its page";
        const quint64 under = windowUnder(beside);
        EXPECT_TRUE(run("xwininfo", {"-tree", "-id", QString::number(under)}).contains(QString("0x%1 ").arg(xid(viewB->window()), 0, 16)))
            << "B's page is not under the pointer";
        run("xdotool", {"mousemove", QString::number(beside.x()), QString::number(beside.y()), "click", "1"});
        EXPECT_TRUE(waitFor([&] { return viewB->selection() != std::vector<CPaintObj*>{photoB}; }, 10000))
            << "the click did not reach the page";
        settle();
        EXPECT_EQ(drive("raised").toInt(), raised) << "the editor came forward";
        EXPECT_EQ(drive("objectCount").toInt(), objects) << "the click went into the editor's document";
        EXPECT_EQ(drive("docName").toString().toStdString(), a);
        EXPECT_EQ(activeWindow(), xid(viewB->window()));
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-enhancement-round-trip-page-click.png"));

        // B chosen again and the gallery's Enhancement button clicked: the editor takes B.
        viewB->select(photoB, false);
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        FOLuBitmapButton* enhance = gallery->button(FOLGalleryController::kLasso);
        ASSERT_TRUE(enhance && enhance->isVisible() && enhance->isEnabled()) << "no Enhancement button in the gallery";
        const QPoint onEnhance = enhance->mapToGlobal(enhance->rect().center());
        ASSERT_TRUE(run("xwininfo", {"-tree", "-id", QString::number(windowUnder(onEnhance))})
                        .contains(QString("0x%1 ").arg(xid(gallery->window()), 0, 16)))
            << "the gallery's button is covered";
        click(enhance, enhance->rect().center());
        EXPECT_TRUE(waitFor([&] { return drive("docName").toString().toStdString() == b; }, kPatience))
            << "the gallery's button did not hand B over: the editor has " << drive("docName").toString().toStdString();
        ASSERT_TRUE(editorInFront()) << "the editor did not come forward with B";
        // A's page from the strip, A still chosen, and Enhancement from the menu bar: A goes over.
        ASSERT_NO_FATAL_FAILURE(fromTheStrip(controller, 0, *pageA, *photoA));
        ASSERT_EQ(viewOf(*pageA)->selection(), std::vector<CPaintObj*>{photoA});
        ASSERT_TRUE(windows->menus().perform(windows->menus().commandAction("launchNVXEnhancement:")));
        EXPECT_TRUE(waitFor([&] { return drive("docName").toString().toStdString() == a; }, kPatience))
            << "the menu did not hand A over: the editor has " << drive("docName").toString().toStdString();
        ASSERT_TRUE(editorInFront()) << "the editor did not come forward with A";
        // The same again: the editor, on A already, only comes forward.
        ASSERT_NO_FATAL_FAILURE(fromTheStrip(controller, 0, *pageA, *photoA));
        raised = drive("raised").toInt();
        ASSERT_TRUE(windows->menus().perform(windows->menus().commandAction("launchNVXEnhancement:")));
        EXPECT_TRUE(waitFor([&] { return drive("raised").toInt() > raised; }, kPatience)) << "the editor did not come forward";
        EXPECT_TRUE(editorInFront()) << "the page kept the front";
        EXPECT_EQ(drive("docName").toString().toStdString(), a);

        // A corrected and saved: A's page shows the result at once. Then A darkened and saved
        // again over the same file, and Back: A's page shows the second save.
        ASSERT_NO_FATAL_FAILURE(fromTheStrip(controller, 0, *pageA, *photoA));
        FOLDrawView* viewA = viewOf(*pageA);
        const QColor original = shownOver(viewA, *photoA, QStringLiteral("original"));
        const QSize size = QImageReader(QString::fromStdString(a)).size();
        ASSERT_TRUE(size.isValid());
        const std::string result = session->scratchPath(QStringLiteral("result A.tlb")).toStdString();
        const int w = size.width(), h = size.height();
        drive("correctRegion", {w / 4, h / 4, w / 2, h / 2, 60});
        drive("queueAnswer", {0});
        drive("setSavePath", {QString::fromStdString(result)});
        drive("saveAs");
        ASSERT_TRUE(waitUntil([&] { return photoA->getPhotoFileName() == result; })) << photoA->getPhotoFileName();
        settle();
        const QColor first = shownOver(viewA, *photoA, QStringLiteral("first-save"));
        // The first save shows the photo grey around its corrected region.
        const int change = std::abs(first.red() - original.red()) + std::abs(first.green() - original.green()) +
                           std::abs(first.blue() - original.blue());
        EXPECT_GT(change, 15) << "the first save is not shown: " << first.name().toStdString() << " after "
                              << original.name().toStdString();
        pageA->updateChangeCount(FOLDocument::kChangeCleared);
        drive("correctRegion", {w / 8, h / 8, w * 3 / 4, h * 3 / 4, -100});
        drive("queueAnswer", {0});
        drive("saveAs");
        drive("back");
        ASSERT_TRUE(waitUntil([&] { return !controller.m_bIsEnhancementRunning; })) << "no Back";
        EXPECT_TRUE(AppTestSupport::waitForEditor(false)) << "the editor did not end";
        settle();
        EXPECT_EQ(photoA->getPhotoFileName(), result);
        EXPECT_EQ(photoB->getPhotoFileName(), b);
        EXPECT_TRUE(pageA->isDocumentEdited()) << "the second save did not mark the page changed";
        const QColor second = shownOver(viewA, *photoA, QStringLiteral("second-save"));
        EXPECT_LT(second.lightness(), first.lightness() - 5)
            << "the page still shows the first save: " << second.name().toStdString() << " after " << first.name().toStdString();
    });
}

// While the editor works on a page's photo, File > Close and Quit from the menu bar and the
// page window's close button pressed with the pointer are each refused with a word why, and
// nothing closes. Another page, unchanged, closes with its button after the refused Close and
// after a Close the user declined. The result saved then and Back reach the page, and the
// album closed afterwards writes it into the page's file.
TEST_F(PageWindowEnhancement, CloseQuitAndThePageWindowsCloseButtonWaitForTheEditor)
{
    runWithTheEditor([&](FOLController& controller, FOLMainWindows* windows) {
        CAlbumManager* album = controller.albumData();
        // The window of an unchanged page that holds no photo of the editor's, brought to the
        // front and its close button pressed with the pointer: the page closes.
        const auto anotherPageClosesWithItsButton = [&](const char* after) {
            controller.openPage(2);
            auto* other = dynamic_cast<FOLDocument*>(album->getDocPtr(2));
            ASSERT_TRUE(other && other->drawView()) << after;
            ASSERT_FALSE(other->isDocumentEdited()) << after;
            CPaintPhoto* shown = firstPhoto(*other);
            ASSERT_NE(shown, nullptr) << after;
            ASSERT_NO_FATAL_FAILURE(fromTheStrip(controller, 2, *other, *shown)) << after;
            QWidget* window = viewOf(*other)->window();
            const QPoint button =
                titleBarPoint(window->frameGeometry(), window->geometry().top(), static_cast<int>(FrameButton::Close));
            ASSERT_TRUE(liesWithin(xid(window), windowUnder(button))) << after << ": the close button is covered";
            const qsizetype said = session->alerts().size();
            ASSERT_TRUE(pointer(moveTo(button) + QStringList{"sleep", "0.1", "click", "1"}));
            const auto open = [&] {
                const auto& documents = controller.documentController().documents();
                return std::any_of(documents.begin(), documents.end(), [&](const auto& d) { return d.get() == other; });
            };
            EXPECT_TRUE(waitFor([&] { return !open(); }, kPatience)) << after << ": the unchanged page stayed open";
            EXPECT_EQ(session->alerts().mid(said).join('\n').toStdString(), "") << after;
            EXPECT_EQ(controller.albumData(), album) << after;
        };
        auto* page = dynamic_cast<FOLDocument*>(album->getDocPtr(0));
        ASSERT_TRUE(page && page->drawView());
        CPaintPhoto* photo = firstPhoto(*page);
        ASSERT_NE(photo, nullptr);
        const QString pageFile = album->getAbsolutePathOfPage(0);
        ASSERT_NO_FATAL_FAILURE(showTheStrip(*windows));
        ASSERT_NO_FATAL_FAILURE(fromTheStrip(controller, 0, *page, *photo));
        page->drawView()->select(photo, false);
        ASSERT_TRUE(chooseFromMenuBar(*windows, {"ID_MENU_File", "ID_MENU_FModules", "ID_MENU_FModEnhancement"}));
        ASSERT_TRUE(AppTestSupport::waitForEditor(true)) << "the editor never came up";
        ASSERT_TRUE(waitUntil([&] { return controller.m_bIsEnhancementRunning; })) << "the editor did not take the photo";
        ASSERT_TRUE(editorInFront()) << "the editor did not come forward";
        drive("correctRegion", {10, 10, 60, 40, 60});
        const auto alertsSince = [&](qsizetype from) { return session->alerts().mid(from).join('\n').toStdString(); };

        // File > Close: refused, with a word why.
        const QString why = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN"));
        qsizetype seen = session->alerts().size();
        ASSERT_TRUE(chooseFromMenuBar(*windows, {"ID_MENU_File", "ID_MENU_FCloseAP"}));
        EXPECT_EQ(alertsSince(seen), why.toStdString());
        ASSERT_EQ(controller.albumData(), album) << "the album closed under the editor";
        ASSERT_NO_FATAL_FAILURE(anotherPageClosesWithItsButton("after the refused Close"));

        // The page window's close button, pressed with the pointer, the page in front.
        ASSERT_NO_FATAL_FAILURE(fromTheStrip(controller, 0, *page, *photo));
        QWidget* pageWindow = viewOf(*page)->window();
        const QPoint closeButton =
            titleBarPoint(pageWindow->frameGeometry(), pageWindow->geometry().top(), static_cast<int>(FrameButton::Close));
        ASSERT_TRUE(liesWithin(xid(pageWindow), windowUnder(closeButton))) << "the page window's close button is covered";
        seen = session->alerts().size();
        ASSERT_TRUE(pointer(moveTo(closeButton) + QStringList{"sleep", "0.1", "click", "1"}));
        EXPECT_TRUE(waitFor([&] { return session->alerts().size() > seen; }, kPatience)) << "the close said nothing";
        settle();
        // The page's own word: it is the page that waits, not the album.
        const QString pageWhy = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN_PAGE"));
        EXPECT_NE(pageWhy, QStringLiteral("IDS_ENH_STILL_OPEN_PAGE"));
        EXPECT_EQ(alertsSince(seen), pageWhy.toStdString());
        ASSERT_EQ(album->getDocPtr(0), page) << "the page closed under the editor";
        EXPECT_TRUE(pageWindow->isVisible() && stacking().contains(xid(pageWindow))) << "the page window went";

        // Quit: refused too, and the user is told why.
        QSignalSpy ended(&controller, &FOLController::terminated);
        seen = session->alerts().size();
        ASSERT_TRUE(chooseFromMenuBar(*windows, {"ID_MENU_Folianto", "ID_MENU_FoliantoQuit"}));
        EXPECT_EQ(alertsSince(seen), FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN_QUIT")).toStdString());
        EXPECT_EQ(ended.count(), 0);
        ASSERT_EQ(controller.albumData(), album);

        // Saved and Back: the page shows the result.
        const std::string result = session->scratchPath(QStringLiteral("result.tlb")).toStdString();
        drive("queueAnswer", {0});
        drive("setSavePath", {QString::fromStdString(result)});
        drive("saveAs");
        drive("back");
        ASSERT_TRUE(waitUntil([&] { return !controller.m_bIsEnhancementRunning; })) << "no Back";
        EXPECT_TRUE(AppTestSupport::waitForEditor(false)) << "the editor did not end";
        EXPECT_EQ(photo->getPhotoFileName(), result);

        // File > Close answered "No": the album stays, and another page still closes.
        seen = session->alerts().size();
        session->answerNext({1});
        ASSERT_TRUE(chooseFromMenuBar(*windows, {"ID_MENU_File", "ID_MENU_FCloseAP"}));
        ASSERT_EQ(controller.albumData(), album) << alertsSince(seen);
        ASSERT_NO_FATAL_FAILURE(anotherPageClosesWithItsButton("after the declined Close"));

        // File > Close now closes the album, saved (every question answered with its first
        // button): the page's file names the result.
        ASSERT_TRUE(chooseFromMenuBar(*windows, {"ID_MENU_File", "ID_MENU_FCloseAP"}));
        EXPECT_EQ(controller.albumData(), nullptr) << session->alerts().join('|').toStdString();
        QFile file(pageFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pageFile.toStdString();
        EXPECT_TRUE(file.readAll().contains(QFileInfo(QString::fromStdString(result)).fileName().toUtf8()))
            << "the page file does not name the result";
    });
}


// The photo taken off its page while the editor works on it: the result saved then cannot be
// put on the page, and the album designer says so in an alert, which brings its windows up.
// Once the alert is answered with the pointer, the editor is in front again, active above
// every window of the album designer: the work goes on there, and with no photo chosen the
// album designer's menus could not bring the editor back.
TEST_F(PageWindowEnhancement, AResultThatCannotBePlacedLeavesTheEditorInFront)
{
    runWithTheEditor([&](FOLController& controller, FOLMainWindows* windows) {
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(page && page->drawView());
        CPaintPhoto* photo = firstPhoto(*page);
        ASSERT_NE(photo, nullptr);
        FOLDrawView* view = viewOf(*page);
        view->select(photo, false);
        ASSERT_TRUE(windows->menus().perform(windows->menus().commandAction("launchNVXEnhancement:")));
        ASSERT_TRUE(AppTestSupport::waitForEditor(true)) << "the editor never came up";
        ASSERT_TRUE(waitUntil([&] { return controller.m_bIsEnhancementRunning; })) << "the editor did not take the photo";
        const quint64 editor = drive("documentWindow").toULongLong();
        ASSERT_NE(editor, 0u);

        // The photo deleted from its page, then the editor brought back as a task bar does.
        view->select(photo, false);
        view->onEditDelete();
        const auto& objects = page->getObjects();
        ASSERT_TRUE(std::none_of(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == photo; }))
            << "the photo is still on its page";
        QElapsedTimer asked;
        ASSERT_TRUE(waitFor(
            [&] {
                if (activeWindow() == editor)
                    return true;
                if (!asked.isValid() || asked.elapsed() > 1000) {
                    run("xdotool", {"windowactivate", QString::number(editor)});
                    asked.start();
                }
                return false;
            },
            kPatience))
            << "the editor did not come forward";
        settle();

        // The alert shown as the program shows it, and answered with the pointer.
        FOLMac_Edtr_Alert::setAnswerer({});
        QStringList alerts;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !alerts.isEmpty() || !stacking().contains(xid(box)))
                return;
            alerts << box->text() + box->informativeText();
            settle();
            QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-enhancement-result-not-placed.png"));
            QAbstractButton* ok = box->buttons().value(0);
            if (ok)
                click(ok, ok->rect().center());
            else
                box->reject();
        });
        poll.start();
        drive("correctRegion", {10, 10, 60, 40, 60});
        drive("setSavePath", {session->scratchPath(QStringLiteral("not placed.tlb"))});
        drive("saveAs");
        ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty() && !QApplication::activeModalWidget(); }, kPatience))
            << "no alert, or it stayed";
        poll.stop();
        EXPECT_TRUE(alerts.value(0).contains(QStringLiteral("not placed.tlb"))) << alerts.value(0).toStdString();

        // The editor is in front, above every window of the album designer.
        const auto editorOnTop = [&] {
            const QList<quint64> ids = stacking();
            if (activeWindow() != editor || !ids.contains(editor))
                return false;
            for (const QWidget* w : managedWindows())
                if (ids.indexOf(xid(w)) > ids.indexOf(editor))
                    return false;
            return true;
        };
        EXPECT_TRUE(waitFor(editorOnTop, kPatience))
            << "the active window is " << activeWindow() << ", the editor's " << editor << ", stacked "
            << run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}).toStdString();
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-enhancement-after-not-placed.png"));
    });
}

} // namespace
