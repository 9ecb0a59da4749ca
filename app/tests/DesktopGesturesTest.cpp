// The album designer's modifier gestures on a real X11 desktop (Xvfb and openbox in its own
// configuration, started and ended by the test), made with the X server's own keys and
// pointer: the window manager sees them first, as it sees a user's.
#include "support/DesktopPointer.h"
#include "support/AppTestSupport.h"
#include "support/WholeProgram.h"

#include "CAlbumManager.h"
#include "CPaintShape.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLGalleryController.h"
#include "FOLMainWindows.h"
#include "FOLTemplateController.h"
#include "FOLuBitmapButton.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace XDesktop;
using AppTestSupport::onScreen;
using AppTestSupport::rectText;

// The file goes into the working directory under a name built from the argument, so a later call
// with the same name overwrites the earlier picture.
void screenshot(const QString& name)
{
    // Window 0 stands for the whole screen, so the picture also shows menus and other windows
    // lying over the page.
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-gesture-%1.png").arg(name));
}

} // namespace

// The gestures the page window and the template panel build on Option and Control, sent as
// X events: Option as Ctrl+Alt (openbox moves the window on Alt with the left button),
// Control as Super (the key table's Control is Meta).
TEST(DesktopGestures, OptionAndControlGesturesReachThePageAndTheTemplatePanel)
{
    // Declared before the session, so it is destroyed after it: the program's windows are gone
    // before their X server ends.
    Desktop desktop;
    // start() returns the reason it failed, or an empty string on success. A machine that cannot
    // run the desktop skips the test instead of failing it.
    if (const QString why = desktop.start(QStringLiteral("1280x1024x24")); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) {
                                                 FOLGalleryController::install(windows);
                                                 FOLInstallAlbumSetup(windows);
                                                 FOLTemplateController::install(windows);
                                             },
                                             1280, 1024, 1, "xcb"});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_NE(windows, nullptr);
        CAlbumManager* album = controller.albumData();
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(album && page);
        auto* view = dynamic_cast<FOLDrawView*>(page->drawView());
        ASSERT_NE(view, nullptr);
        QWidget* pageWindow = view->window();
        // X sends keys to the active window, so no chord may start before the window manager has
        // activated the page window.
        ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(pageWindow); }, kPatience)) << "the page window has no keys";
        // Two shapes on the page, the upper one covering the middle of the lower one.
        auto lower = std::make_shared<CPaintShape>(FOLMakeRect(-150, -150, 200, 200), false);
        // Page coordinates: the lower shape spans -150 to 50 both ways, this one -100 to 100.
        // Added last, it lies on top where they overlap.
        auto upper = std::make_shared<CPaintShape>(FOLMakeRect(-100, -100, 200, 200), false);
        page->Add(lower, false);
        page->Add(upper, false);
        view->update();
        settle();
        // Context menus run their own loop: a timer notes the one that opens and closes it.
        QStringList menus;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Any popup is closed here, whichever gesture opened it; without that its own loop
            // would keep running and the gesture would not return to its check.
            if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible()) {
                menus << popup->metaObject()->className();
                screenshot(QStringLiteral("context-menu"));
                popup->close();
            }
        });
        poll.start();
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        ASSERT_NE(templates, nullptr);

        // Inside both shapes (-20 is below 50 and above -100), so a press here would normally
        // reach the upper one.
        const FOLPoint overlap{-20, -20};
        struct Gesture {
            const char* name;
            // Arranging and finding the points are separate calls, because arranging can move or
            // show windows and the points must be computed afterwards.
            std::function<void()> arrange;
            QString chord;
            std::function<std::pair<QPoint, QPoint>()> where;  // press and release on the screen
            std::function<std::string()> check;                // empty when the gesture did its work
        };
        // Shared by the closures below through references: each arrange step stores the values its
        // own check compares with.
        FOLRect lowerBefore, upperBefore;
        int pages = 0, active = 0;
        // The order matters, as all gestures work on the same shapes and the first leaves the
        // lower one moved. The later points, 60 and 80, rely on the upper shape staying where it
        // was put, on top.
        const Gesture gestures[] = {
            {"option-drag: the selected object under another dragged",
             [&] {
                 // False replaces the selection, true adds to it, as the command-click entry does
                 // to select both.
                 view->select(lower.get(), false);
                 lowerBefore = lower->getPosition();
                 upperBefore = upper->getPosition();
             },
             QStringLiteral("ctrl+alt"),
             [&] { return std::pair{onScreen(view, overlap), onScreen(view, overlap) + QPoint(60, 40)}; },
             [&]() -> std::string {
                 const FOLRect moved = lower->getPosition();
                 // The X events arrive some time after they are sent, hence the wait. The pointer
                 // travels 60 pixels to the right, and more than 10 page units counts as a move,
                 // so the page's scale need not be known exactly.
                 if (!waitFor([&] { return lower->getPosition().origin.x > lowerBefore.origin.x + 10; }, kPatience))
                     return "the selected object did not move: " + rectText(lower->getPosition());
                 if (rectText(upper->getPosition()) != rectText(upperBefore))
                     return "the object above moved: " + rectText(upper->getPosition());
                 (void)moved;
                 return view->selection() == std::vector<CPaintObj*>{lower.get()} ? "" : "the selection changed";
             }},
            {"control-click: the context menu, not the tool",
             [&] {
                 // A menu noted during an earlier gesture must not satisfy this check.
                 menus.clear();
                 view->select(lower.get(), false);
                 upperBefore = upper->getPosition();
             },
             // Dragged on: a tool that got the press would move the object under it.
             QStringLiteral("super"),
             [&] { return std::pair{onScreen(view, {60, 60}), onScreen(view, {60, 60}) + QPoint(60, 40)}; },
             [&]() -> std::string {
                 if (!waitFor([&] { return !menus.isEmpty(); }, kPatience))
                     return "no context menu";
                 if (rectText(upper->getPosition()) != rectText(upperBefore))
                     return "the tool moved the object: " + rectText(upper->getPosition());
                 // As after a right click: the object under the pointer alone is chosen.
                 return view->selection() == std::vector<CPaintObj*>{upper.get()} ? "" : "the selection is not the object clicked";
             }},
            {"shift-click: the object clicked joins the selection",
             [&] { view->select(lower.get(), false); },
             QStringLiteral("shift"),
             [&] { return std::pair{onScreen(view, {80, 80}), onScreen(view, {80, 80})}; },
             [&]() -> std::string {
                 const std::vector<CPaintObj*> both{lower.get(), upper.get()};
                 // The result is ignored on purpose: after a timeout the comparison below fails
                 // and its message tells how many objects are selected.
                 waitFor([&] { return view->selection().size() == 2; }, kPatience);
                 // The order of selection does not matter, and ranges of different length compare
                 // as unequal.
                 return std::is_permutation(both.begin(), both.end(), view->selection().begin(), view->selection().end())
                            ? ""
                            : "the selection holds " + std::to_string(view->selection().size()) + " objects, not both";
             }},
            {"command-click: the object clicked leaves the selection",
             [&] {
                 view->select(lower.get(), false);
                 view->select(upper.get(), true);
                 // A failure here leaves only this lambda; the ASSERT_NO_FATAL_FAILURE around
                 // arrange() in the loop then ends the walk.
                 ASSERT_EQ(view->selection().size(), 2u);
             },
             QStringLiteral("ctrl"),
             [&] { return std::pair{onScreen(view, {80, 80}), onScreen(view, {80, 80})}; },
             [&]() -> std::string {
                 waitFor([&] { return view->selection().size() == 1; }, kPatience);
                 return view->selection() == std::vector<CPaintObj*>{lower.get()} ? "" : "the clicked object is still selected, or the other left";
             }},
            {"control-blank-page: Add a blank page with Control goes after the active page",
             [&] {
                 // The command toggles the panel, so performing it while the panel shows would
                 // hide it.
                 if (!templates->isVisible())
                     windows->menus().perform(windows->menus().commandAction("showHideTemplate:"));
                 // Qt may call the panel visible before the window manager has it among its
                 // windows, and a click sent then could land on something else.
                 ASSERT_TRUE(waitFor([&] { return templates->isVisible() && stacking().contains(xid(templates)); }, kPatience));
                 pages = album->getNoOfAlbumPages();
                 active = album->getIndex(controller.getActiveDoc());
                 // On the last page "after the active page" and "at the end" are the same place.
                 // With 5 pages and index 1 active they differ: 2 against 5.
                 ASSERT_LT(active, pages - 1) << "the active page is the last";
             },
             QStringLiteral("super"),
             [&] {
                 FOLuBitmapButton* blank = templates->button(FOLTemplateController::kBlank);
                 const QPoint at = blank->mapToGlobal(blank->rect().center());
                 // Equal press and release points turn the drag into a click.
                 return std::pair{at, at};
             },
             [&]() -> std::string {
                 if (!waitFor([&] { return album->getNoOfAlbumPages() == pages + 1; }, kPatience))
                     return "no page added";
                 // The check relies on the added page having become the active one, so its index
                 // is where it was inserted.
                 const int index = album->getIndex(controller.getActiveDoc());
                 return index == active + 1 ? "" : "the page went to " + std::to_string(index) + ", not after " + std::to_string(active);
             }},
        };
        for (const Gesture& g : gestures) {
            SCOPED_TRACE(g.name);
            ASSERT_NO_FATAL_FAILURE(g.arrange());
            settle();
            // Taken after arranging and settling, so that only a move caused by the gesture itself
            // shows as a difference.
            const QRect frame = pageWindow->frameGeometry();
            const auto [from, to] = g.where();
            ASSERT_TRUE(chordDrag(g.chord, from, to));
            EXPECT_EQ(g.check(), "");
            settle();
            // Catches the window manager taking the chord for its own window move, which a check
            // of the shapes alone would not explain.
            EXPECT_EQ(pageWindow->frameGeometry(), frame) << "the page window moved";
            // The name up to its colon is the file's, as in desktop-gesture-option-drag.png.
            screenshot(QString::fromLatin1(g.name).section(':', 0, 0));
        }
        poll.stop();
        // Ends the application's event loop, so that the session's run can return.
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}
