// The album designer's windows on a real X11 desktop (Xvfb and openbox, started and ended
// by the test): what only a window manager shows, stacking, raising and focus.
#include "support/DesktopDrops.h"
#include "support/DesktopPointer.h"
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "FOLAlbumSetup.h"
#include "FOLBigTemplateController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "DlgAlbumPageController.h"
#include "FOLDocumentController.h"
#include "FOLGalleryController.h"
#include "FOLMacInfoPanelController.h"
#include "FOLOutputDialogs.h"
#include "FOLPageNavigation.h"
#include "FOLStoryBoardController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLThumbListCtrl.h"
#include "FOLTemplateController.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"
#include "FOLDrawWindowController.h"
#include "FOLDrawView.h"
#include "CPaintPhoto.h"
#include "PaintPropertyId.h"
#include "FOLDummyWindowController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacPreferencesController.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLMacAboutDlg.h"
#include "FOLBackupWindows.h"
#include "FOLProjectWindows.h"
#include "FOLProgram.h"
#include "FOLStringTable.h"
#include "FOLProgramWindows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QStyleOptionSlider>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace XDesktop;

// Runs open(), which shows a modal window, and check() on that window once it is up;
// then closes it.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& check)
{
    QTimer::singleShot(0, [check] {
        QWidget* modal = nullptr;
        const bool shown = waitFor([&] { return (modal = QApplication::activeModalWidget()) && modal->isVisible(); }, kPatience);
        EXPECT_TRUE(shown) << "the modal window never showed";
        if (!shown)
            return;
        check(modal);
        modal->close();
    });
    open();
}

void screenshot(const QString& name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-%1.png").arg(name));
}

TEST(DesktopStacking, PageWindowSplashPreferencesAndInformationStayAboveTheBackdrop)
{
    Desktop desktop;
    if (const QString why = desktop.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    AppTestSupport::OwnRun run(dir.path().toStdString());
    ASSERT_FALSE(run.busAddress().isEmpty());
    const std::filesystem::path& app = run.app();
    qputenv("QT_QPA_PLATFORM", "xcb");
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });

    int argc = 1;
    char name[] = "Folianto";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QString album = QString::fromStdString((app / "Demo Album" / "Demo.xlb").string());

    // The album's first page opens in its window, as the program's own start does.
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    // Every frame the windows show, also for a moment, lies inside the available area and
    // below the menu bar.
    FrameRecorder frames;
    bool ran = false;
    FOLRunFolianto(application, {QStringLiteral("Folianto"), album}, [&](FOLController& controller) {
        ran = true;
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_NE(windows, nullptr);
        QWidget* backdrop = windows->backdrop();
        const quint64 backdropId = backdrop->winId();
        QWidget* page = controller.documentController().windowOf(controller.getActiveDoc());
        ASSERT_NE(page, nullptr);

        // After launch the page window is up above the backdrop, and has the focus.
        EXPECT_TRUE(waitFor([&] { return stacking().contains(backdropId) && isAbove(page, backdrop); }, kPatience))
            << "page window above the backdrop";
        EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(page); }, kPatience))
            << "active " << activeWindow() << " page " << xid(page) << " backdrop " << backdropId;
        // Its frame, title bar included, lies below the backdrop's menu bar, also once the
        // window manager has framed it.
        const QWidget* menu = windows->backdrop()->menuWidget();
        ASSERT_NE(menu, nullptr);
        const int menuBottom = menu->mapToGlobal(QPoint(0, menu->height())).y();
        EXPECT_TRUE(waitFor([&] { return page->frameGeometry().top() >= menuBottom && page->geometry().y() > page->frameGeometry().y(); },
                            kPatience))
            << "page frame top " << page->frameGeometry().top() << ", menu bar bottom " << menuBottom;
        // A toolbar that the window manager frames after the layout: the page follows below it.
        QWidget toolbar(nullptr, Qt::Tool);
        toolbar.resize(backdrop->width(), 60);
        windows->registerPanel(FOLPanel::Toolbar, &toolbar);
        windows->reArrangeWindows();
        EXPECT_TRUE(waitFor(
            [&] {
                return toolbar.geometry().y() > toolbar.frameGeometry().y() &&
                       page->frameGeometry().top() > toolbar.frameGeometry().bottom();
            },
            kPatience))
            << "page frame top " << page->frameGeometry().top() << ", toolbar frame bottom "
            << toolbar.frameGeometry().bottom();
        settle();
        screenshot(QStringLiteral("page-window"));
        toolbar.hide();
        windows->registerPanel(FOLPanel::Toolbar, nullptr);

        // A click on the backdrop's empty part does not bury the page window.
        EXPECT_EQ(clickUncovered(backdrop).toStdString(), std::string()) << "a click on the backdrop";
        EXPECT_TRUE(waitFor([&] { return isAbove(page, backdrop); }, kPatience)) << "page window after a click on the backdrop";
        screenshot(QStringLiteral("page-window-after-click"));
        // Raised again and made key, it is the active window once more.
        page->raise();
        page->activateWindow();
        EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(page) && isAbove(page, backdrop); }, kPatience))
            << "page window raised and focused";

        // The splash shows above the backdrop.
        windows->showSplashScreen();
        QWidget* splash = windows->splashWindow();
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(waitFor([&] { return isAbove(splash, backdrop); }, kPatience)) << "splash";
        settle();
        screenshot(QStringLiteral("splash"));
        windows->closeSplashScreen();

        // Preferences and the project information: above the backdrop, focused, and still
        // above it after a click on the backdrop's empty part; the focus returns after.
        auto staysAbove = [&](QWidget* window, const QString& what) {
            EXPECT_TRUE(waitFor([&] { return isAbove(window, backdrop) && activeWindow() == xid(window); }, kPatience))
                << what.toStdString() << " shown";
            settle();
            screenshot(what);
            EXPECT_EQ(clickUncovered(backdrop).toStdString(), std::string()) << "a click on the backdrop under " << what.toStdString();
            EXPECT_TRUE(waitFor([&] { return isAbove(window, backdrop); }, kPatience)) << what.toStdString() << " after a click on the backdrop";
            EXPECT_TRUE(waitFor([&] { return isAbove(page, backdrop); }, kPatience)) << "page window under " << what.toStdString();
            screenshot(what + QStringLiteral("-after-click"));
        };
        windows->showPrefsDlg();
        QWidget* preferences = windows->preferencesWindow();
        staysAbove(preferences, QStringLiteral("preferences"));
        windows->preferencesWindow()->close();
        whileModal([&] { windows->onViewProjectInfo(); },
                   [&](QWidget* info) { staysAbove(info, QStringLiteral("project-info")); });
        settle();

        // The About, backup, restore and refresh windows: above
        // the backdrop and focused, and still above it after a click on the backdrop.
        windows->showAboutDlg();
        staysAbove(windows->aboutWindow(), QStringLiteral("about"));
        windows->aboutWindow()->close();
        windows->showBackupProgress(3, 10);
        QWidget* backup = backdrop->findChild<QWidget*>(QStringLiteral("otlBackUpProjectWin"));
        ASSERT_NE(backup, nullptr);
        staysAbove(backup, QStringLiteral("backup"));
        windows->hideBackupProgress();
        windows->showRestoreWindow();
        staysAbove(windows->restoreWindow(), QStringLiteral("restore"));
        windows->restoreWindow()->close();
        windows->showRefreshWindow();
        staysAbove(windows->refreshWindow(), QStringLiteral("refresh"));
        windows->refreshWindow()->close();
        settle();
        EXPECT_TRUE(waitFor([&] { return activeWindow() == backdropId || activeWindow() == xid(page); }, kPatience))
            << "focus back on the program's windows";
        EXPECT_TRUE(waitFor([&] { return isAbove(page, backdrop); }, kPatience)) << "page window at the end";
        application.exit(0);
    });
    FOLController::setPageWindowFactory({});
    EXPECT_TRUE(ran);
    EXPECT_EQ(frames.report().toStdString(), std::string()) << "misplaced window frames";
    FOLMac_Edtr_Alert::setAnswerer({});
    FOLStringTable::resetShared();
}

// Waits until the program's focus window has stayed the same for `quiet` milliseconds; false
// when it still changes hands at the deadline.
bool activationSettles(int quiet, int deadline)
{
    int changes = 0;
    QObject guard;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &guard, [&changes] { ++changes; });
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < deadline) {
        const int before = changes;
        waitFor([] { return false; }, quiet);
        if (changes == before)
            return true;
    }
    return false;
}

// The album designer on the demo album under the test's X server, with the windows around
// the page that the tests below stack: the galleries, the album setup, the output dialogs
// and the template windows. drive gets the program's windows, its page window and a check
// that a shown window stays above the backdrop, also after a click on the backdrop's empty
// part.
struct Stage {
    FOLController& controller;
    FOLMainWindows& windows;
    QWidget* backdrop;
    QWidget* page;
    Desktop& desktop;

    bool menu(const char* selector)
    {
        return windows.menus().perform(windows.menus().commandAction(selector));
    }
    void staysAbove(QWidget* window, const QString& what)
    {
        ASSERT_TRUE(window && window->isVisible()) << what.toStdString() << " not shown";
        EXPECT_TRUE(waitFor([&] { return isAbove(window, backdrop); }, kPatience)) << what.toStdString() << " shown";
        settle();
        screenshot(what);
        EXPECT_EQ(clickUncovered(backdrop).toStdString(), std::string()) << "a click on the backdrop under " << what.toStdString();
        EXPECT_TRUE(waitFor([&] { return isAbove(window, backdrop) && isAbove(page, backdrop); }, kPatience))
            << what.toStdString() << " after a click on the backdrop";
        screenshot(what + QStringLiteral("-after-click"));
    }
};

void installPanels(FOLMainWindows& windows)
{
    FOLGalleryController::install(windows);
    FOLInstallAlbumSetup(windows);
    FOLOutputDialogs::install(windows);
    FOLTemplateController::install(windows);
}

// The program on a desktop of the given screen ("<width>x<height>x<depth>"); every frame its
// windows show while drive runs, also for a moment, must lie inside the screen's available
// area (in the directions asked) and below the menu bar.
void onTheDesktop(const std::function<void(Stage&)>& drive, const QString& screen = QStringLiteral("1280x1024x24"),
                  const std::function<void(FOLMainWindows&)>& panels = installPanels,
                  Qt::Orientations within = Qt::Horizontal | Qt::Vertical)
{
    Desktop desktop;
    if (const QString why = desktop.start(screen); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), panels, 1280, 1024, 1, "xcb"});
    ASSERT_TRUE(session.ready());
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    FrameRecorder frames(within);
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_NE(windows, nullptr);
        Stage stage{controller, *windows, windows->backdrop(),
                    controller.documentController().windowOf(controller.getActiveDoc()), desktop};
        ASSERT_NE(stage.page, nullptr);
        EXPECT_TRUE(waitFor([&] { return isAbove(stage.page, stage.backdrop); }, kPatience))
            << "page window above the backdrop";
        drive(stage);
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(frames.report().toStdString(), std::string()) << "misplaced window frames";
}

// The panels around the page: above the backdrop, also after a click on it.
TEST(DesktopStacking, ContentPanelsAndTheSizePanelStayAboveTheBackdrop)
{
    onTheDesktop([](Stage& stage) {
        // The galleries: the panel launching showed, and the big window in its place.
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        stage.staysAbove(gallery, QStringLiteral("gallery"));
        stage.menu("onMinMaxGallery:");
        stage.staysAbove(gallery->otlBigGalleryWindow(), QStringLiteral("big-gallery"));
        gallery->onShowSmallGallery();

        // The size panel.
        stage.menu("onViewInfoWindowONOFF:");
        stage.staysAbove(FOLMacInfoPanelController::sharedInfoPanelController(), QStringLiteral("size-panel"));
        stage.menu("onViewInfoWindowONOFF:");

        // The template panel and its big window.
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        if (!templates->isVisible())
            stage.menu("showHideTemplate:");
        stage.staysAbove(templates, QStringLiteral("template-panel"));
        templates->onShowBigTemplate();
        stage.staysAbove(templates->bigController(), QStringLiteral("big-template"));
        templates->onShowSmallTemplate();
    });
}

// Another program's window over the album designer, which the user leaves for the page or the
// photos panel by their task-bar entries (the window manager raises that window alone): the
// backdrop with the menu bar, the panels and the page come above the other program together.
// The same with Preferences open, which stays above them all.
TEST(DesktopStacking, AWindowBroughtOverAnotherProgramBringsTheOthersWithIt)
{
    if (QStandardPaths::findExecutable("xmessage").isEmpty())
        GTEST_SKIP() << "xmessage missing";
    onTheDesktop([](Stage& stage) {
        QWidget* gallery = FOLGalleryController::sharedGalleryController()->window();
        ASSERT_TRUE(waitFor([&] { return gallery->isVisible() && isAbove(gallery, stage.backdrop); }, kPatience));
        OtherProgram other("AnotherProgram", "1200x900+40+60", "Another program");
        ASSERT_NE(other.id(), 0u) << "the other program did not come up";
        // The album designer's windows lying under the other program's, by their class.
        auto under = [&] {
            const QList<quint64> ids = stacking();
            QStringList out;
            for (const QWidget* w : managedWindows())
                if (ids.indexOf(xid(w)) < ids.indexOf(other.id()))
                    out << QString::fromLatin1(w->metaObject()->className());
            return out.join(", ");
        };
        for (const bool preferences : {false, true}) {
            SCOPED_TRACE(preferences ? "with Preferences open" : "alone");
            if (preferences) {
                ASSERT_TRUE(stage.menu("showPrefsDlg:"));
                ASSERT_TRUE(waitFor([&] { return stage.windows.preferencesWindow() && stage.windows.preferencesWindow()->isVisible(); },
                                    kPatience));
                settle();
            }
            for (QWidget* entry : {stage.page, gallery}) {
                const QString what = entry == stage.page ? QStringLiteral("page") : QStringLiteral("photos-panel");
                SCOPED_TRACE(what.toStdString());
                ASSERT_TRUE(other.toFront()) << "the other program did not come to the front";
                ASSERT_TRUE(waitFor([&] { return !under().isEmpty(); }, kPatience));
                settle();
                run("xdotool", {"windowactivate", QString::number(xid(entry))});
                QString left;
                EXPECT_TRUE(waitFor([&] { return (left = under()).isEmpty(); }, kPatience))
                    << "under the other program: " << left.toStdString();
                // Preferences, kept on top, stays above the windows that came with the page.
                if (preferences) {
                    QWidget* window = stage.windows.preferencesWindow();
                    EXPECT_TRUE(waitFor([&] {
                        const QList<const QWidget*> shown = managedWindows();
                        return std::all_of(shown.cbegin(), shown.cend(), [&](const QWidget* w) { return w == window || isAbove(window, w); });
                    }, kPatience)) << "Preferences went under the album designer's other windows";
                }
                settle();
                screenshot(QStringLiteral("over-another-program-%1%2").arg(what, preferences ? "-preferences" : ""));
            }
        }
        if (QWidget* preferences = stage.windows.preferencesWindow())
            preferences->close();
    });
}

// The size and position panel floats over the program's windows: a photo selected with a click
// on the page, then a click in the strip, the photos panel and the page leave it on top (as the
// window manager stacks it) and in sight while View > Position and Size Window is checked; the
// window manager's maximise (its button's place and a double click on the title bar) never
// spreads it over the menu bar and the toolbar; its frame's close button takes the menu's check
// away as its own close button does.
TEST(DesktopStacking, TheSizePanelStaysOnTopOfThePanelsAndThePage)
{
    onTheDesktop(
        [](Stage& stage) {
            QWidget* panel = FOLMacInfoPanelController::sharedInfoPanelController();
            QWidget* storyboard = FOLStoryBoardController::sharedStoryBoardController();
            QWidget* gallery = FOLGalleryController::sharedGalleryController();
            QWidget* toolbar = FOLToolbarController::sharedToolbarController();
            ASSERT_TRUE(stage.menu("onViewInfoWindowONOFF:"));
            ASSERT_TRUE(waitFor([&] { return panel->isVisible() && isAbove(panel, storyboard); }, kPatience)) << "not shown";
            FOLDocument* page = stage.controller.getActiveDoc();
            auto* view = page ? dynamic_cast<FOLDrawView*>(page->drawView()) : nullptr;
            ASSERT_NE(view, nullptr);
            const CPaintPhoto* photo = nullptr;
            for (const auto& object : page->getObjects())
                if (const auto* p = dynamic_cast<const CPaintPhoto*>(object.get()); p && !photo)
                    photo = p;
            ASSERT_NE(photo, nullptr);
            const FOLRect r = photo->getPosition();
            const std::optional<QPoint> at = pageOnScreen(view, {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
            ASSERT_TRUE(at) << "the photo is covered";
            ASSERT_TRUE(pointer(moveTo(*at) + QStringList{"sleep", "0.1", "click", "1"}));
            ASSERT_TRUE(waitFor([&] { return !view->selection().empty(); }, kPatience)) << "the click selected nothing";
            const auto onTop = [&] {
                const QList<quint64> order = stacking();
                const qsizetype own = order.indexOf(xid(panel));
                for (const QWidget* w : {storyboard, gallery, stage.page})
                    if (own < 0 || order.indexOf(xid(w)) > own)
                        return false;
                return panel->isVisible();
            };
            const auto state = [&] {
                QStringList order;
                for (const quint64 id : stacking())
                    order << QString::number(id, 16);
                return (run("xprop", {"-id", QString::number(xid(panel)), "_NET_WM_STATE", "WM_STATE"}).simplified() +
                        QStringLiteral(" panel %1 at %2,%3 %4x%5 visible %6; stacking %7")
                            .arg(xid(panel), 0, 16)
                            .arg(frameOf(xid(panel)).x())
                            .arg(frameOf(xid(panel)).y())
                            .arg(frameOf(xid(panel)).width())
                            .arg(frameOf(xid(panel)).height())
                            .arg(panel->isVisible())
                            .arg(order.join(' ')))
                    .toStdString();
            };
            EXPECT_TRUE(waitFor(onTop, kPatience)) << "after the click on the photo; " << state();
            for (QWidget* w : {storyboard, gallery, stage.page}) {
                const QString name = QString::fromLatin1(w->metaObject()->className());
                EXPECT_EQ(clickUncovered(w).toStdString(), std::string()) << "a click on " << name.toStdString();
                EXPECT_TRUE(waitFor(onTop, kPatience)) << "buried by a click on " << name.toStdString() << "; " << state();
                screenshot(QStringLiteral("size-panel-after-click-on-%1").arg(name));
            }
            // Its frame offers a close and no maximise; it asks for no minimise either (stock
            // openbox keeps a minimise on every utility window whatever the hints say).
            const QString actions = run("xprop", {"-id", QString::number(xid(panel)), "_NET_WM_ALLOWED_ACTIONS"});
            EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << actions.toStdString();
            EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << actions.toStdString();
            const QStringList motif =
                run("xprop", {"-id", QString::number(xid(panel)), "_MOTIF_WM_HINTS"}).section('=', 1).split(',', Qt::SkipEmptyParts);
            ASSERT_GE(motif.size(), 3) << motif.join(',').toStdString();
            const uint functions = motif[1].trimmed().toUInt(nullptr, 16), decorations = motif[2].trimmed().toUInt(nullptr, 16);
            EXPECT_EQ(functions & 0x38u, 0x20u) << "minimise 0x8, maximise 0x10, close 0x20: " << functions;
            EXPECT_EQ(decorations & 0x60u, 0u) << "minimise 0x20, maximise 0x40: " << decorations;
            // The window manager's ways to maximise.
            const QRect frame = frameOf(xid(panel));
            const int insideTop = insideRectOf(xid(panel)).top();
            ASSERT_TRUE(pointer(moveTo(titleBarPoint(frame, insideTop, int(FrameButton::Maximise))) + QStringList{"sleep", "0.2", "click", "1"}));
            ASSERT_TRUE(pointer(moveTo(QPoint(frame.left() + 20, titleBarPoint(frame, insideTop, 0).y())) +
                                QStringList{"sleep", "0.2", "click", "--repeat", "2", "--delay", "80", "1"}));
            settle();
            EXPECT_FALSE(panel->windowState() & Qt::WindowMaximized);
            EXPECT_GT(frameOf(xid(panel)).top(), frameOf(xid(toolbar)).bottom()) << "over the toolbar";
            EXPECT_TRUE(panel->isVisible());
            screenshot(QStringLiteral("size-panel-maximise"));
            // Its frame's close.
            const QRect closing = frameOf(xid(panel));
            ASSERT_TRUE(pointer(moveTo(titleBarPoint(closing, insideRectOf(xid(panel)).top(), int(FrameButton::Close))) +
                                QStringList{"sleep", "0.2", "click", "1"}));
            EXPECT_TRUE(waitFor([&] { return !panel->isVisible(); }, kPatience)) << "the frame's close left it";
            const FOLMenuAnswer check = stage.windows.menus().validate(stage.windows.menus().commandAction("onViewInfoWindowONOFF:"));
            EXPECT_EQ(check.checked, std::optional<bool>(false)) << "View > Position and Size Window still checked";
        },
        QStringLiteral("1024x768x24"));
}

// A modal window (the export dialog) stands in front of every panel and is active, also after
// a click on a panel, the page window or the backdrop.
TEST(DesktopStacking, ModalWindowsStayInFrontOfEveryPanel)
{
    onTheDesktop([](Stage& stage) {
        const QList<QWidget*> panels{FOLGalleryController::sharedGalleryController(),
                                     FOLTemplateController::sharedTemplateController(),
                                     FOLStoryBoardController::sharedStoryBoardController(), stage.page, stage.backdrop};
        const auto inFront = [](QWidget* modal) {
            for (const QWidget* w : managedWindows())
                if (w != modal && w->window() != modal && !isAbove(modal, w))
                    return false;
            return activeWindow() == xid(modal);
        };
        const auto staysInFront = [&](QWidget* modal, const QString& what) {
            EXPECT_TRUE(waitFor([&] { return inFront(modal); }, kPatience)) << what.toStdString() << " in front when shown";
            settle();
            screenshot(what);
            for (QWidget* panel : panels) {
                if (!panel || !panel->isVisible())
                    continue;
                const QString name = QString::fromLatin1(panel->metaObject()->className());
                EXPECT_EQ(clickUncovered(panel).toStdString(), std::string()) << "a click on " << name.toStdString();
                EXPECT_TRUE(waitFor([&] { return inFront(modal); }, kPatience))
                    << what.toStdString() << " after a click on " << name.toStdString();
            }
            screenshot(what + QStringLiteral("-after-clicks"));
        };
        whileModal([&] { stage.menu("onExportClick:"); },
                   [&](QWidget* dialog) { staysInFront(dialog, QStringLiteral("export-in-front")); });
        settle();
    });
}

// Started without an album, the program shows the new-album wizard in front of every panel,
// active with its buttons clickable, also after a click on a panel.
TEST(DesktopStacking, TheWizardAtStartIsInFrontOfEveryPanel)
{
    Desktop desktop;
    if (const QString why = desktop.start(QStringLiteral("1600x1000x24")); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    AppTestSupport::FoliantoSession session(
        {AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), installPanels, 1600, 1000, 1, "xcb"});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(QString(), [&](FOLController&) {
        const auto quit = qScopeGuard([&] { session.application().exit(0); });
        QWidget* wizard = nullptr;
        ASSERT_TRUE(waitFor([&] { return (wizard = QApplication::activeModalWidget()) && wizard->isVisible(); }, kPatience))
            << "no wizard at start";
        const auto inFront = [&] {
            for (const QWidget* w : managedWindows())
                if (w != wizard && w->window() != wizard && !isAbove(wizard, w))
                    return false;
            return activeWindow() == xid(wizard);
        };
        EXPECT_TRUE(waitFor(inFront, kPatience)) << "wizard in front at start";
        settle();
        screenshot(QStringLiteral("wizard-at-start"));
        for (QWidget* panel : {static_cast<QWidget*>(FOLGalleryController::sharedGalleryController()),
                               static_cast<QWidget*>(FOLTemplateController::sharedTemplateController())}) {
            if (!panel->isVisible())
                continue;
            EXPECT_EQ(clickUncovered(panel).toStdString(), std::string()) << panel->metaObject()->className();
            EXPECT_TRUE(waitFor(inFront, kPatience)) << "wizard after a click on " << panel->metaObject()->className();
        }
        screenshot(QStringLiteral("wizard-after-clicks"));
        wizard->close();
    });
    EXPECT_TRUE(ran);
}

// The export dialog comes above the page window, and a double click on a template in the big
// template window appends a page whose window comes on top.
TEST(DesktopStacking, TheExportDialogAndTheAppendedPageComeOnTopWithTheFocus)
{
    onTheDesktop([](Stage& stage) {
        FOLController& controller = stage.controller;

        // The export dialog: modal, above the page window with the focus, and still above it
        // after a click on the backdrop.
        whileModal([&] { stage.menu("onExportClick:"); },
                   [&](QWidget* dialog) {
                       EXPECT_TRUE(waitFor([&] { return isAbove(dialog, stage.page) && activeWindow() == xid(dialog); },
                                           kPatience))
                           << "export dialog above and focused";
                       stage.staysAbove(dialog, QStringLiteral("export-dialog"));
                   });
        settle();

        // The template panel's big window.
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        if (!templates->isVisible())
            stage.menu("showHideTemplate:");
        templates->onShowBigTemplate();
        FOLBigTemplateController* big = templates->bigController();
        ASSERT_TRUE(big->isVisible());

        // A double click on a template there appends a page: its window comes on top with the
        // focus, the earlier page's window goes out of sight (not left unseen beneath it),
        // and the activation comes to rest.
        CAlbumManager* album = controller.albumData();
        const int pages = album->getNoOfAlbumPages();
        templates->onTemplateOpenDblClk(QString::fromStdString(
            (controller.getApplicationPath() / "Templates" / "Travel" / "Holiday" / "Two photos.xtp").string()));
        ASSERT_EQ(album->getNoOfAlbumPages(), pages + 1);
        QWidget* appended = controller.documentController().windowOf(controller.getActiveDoc());
        ASSERT_NE(appended, nullptr);
        ASSERT_NE(appended, stage.page);
        EXPECT_TRUE(waitFor(
            [&] {
                return isAbove(appended, big) && !stacking().contains(xid(stage.page)) && activeWindow() == xid(appended);
            },
            kPatience))
            << "appended page window on top and focused";
        // It takes the area the layout leaves beside the big template window: from that
        // window's right edge to the screen's, whole on the screen.
        const QRect screen = appended->screen()->availableGeometry();
        // (The window inside its frame: Qt's record of the frame around a page window that
        // came up as the other one went out of sight can stay without the border, so the
        // border's few points are allowed for.)
        constexpr int kBorder = 8;
        const auto besideTheBigWindow = [&] {
            const QRect f = appended->geometry();
            const int bigRight = big->frameGeometry().right();
            return screen.contains(f) && f.left() > bigRight && f.left() <= bigRight + kBorder && f.right() <= screen.right() &&
                   f.right() >= screen.right() - kBorder;
        };
        EXPECT_TRUE(waitFor(besideTheBigWindow, kPatience))
            << "appended page window " << appended->geometry().x() << ", " << appended->geometry().y() << ", "
            << appended->geometry().width() << " x " << appended->geometry().height() << "; big template window frame "
            << big->frameGeometry().x() << ", " << big->frameGeometry().width() << " wide; screen " << screen.width() << " x "
            << screen.height();
        settle();
        screenshot(QStringLiteral("template-appended"));
        // The page windows must not hand the activation to each other without end.
        EXPECT_TRUE(activationSettles(500, kPatience / 3)) << "activation passes between the page windows after the append";
        templates->onShowSmallTemplate();
        settle();
    });
}

// With no album open, a double click on a template in the big template window makes the
// album through the wizard; the gallery's page label and arrows then show the new album's
// page, not "0 / 0" with grey arrows.
TEST(DesktopStacking, TheGalleryShowsThePageOfAnAlbumMadeFromTheBigTemplateWindow)
{
    onTheDesktop([](Stage& stage) {
        FOLController& controller = stage.controller;
        // Every question answered with its first button: close, and make an album.
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
        ASSERT_TRUE(stage.menu("closeAlbum:"));
        ASSERT_FALSE(controller.albumData());
        FOLGalleryController& gallery = *FOLGalleryController::sharedGalleryController();
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        if (!templates->isVisible())
            stage.menu("showHideTemplate:");
        QTest::mouseClick(templates->button(FOLTemplateController::kBig), Qt::LeftButton);
        FOLBigTemplateController* big = templates->bigController();
        ASSERT_TRUE(big->isVisible());
        ASSERT_TRUE(waitFor([&] { return big->thumbList()->getTotalCount() > 0; }, kPatience));
        settle();

        // The wizard, once it shows, takes its first product with its first cover.
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* wizard = qobject_cast<DlgAlbumPageController*>(QApplication::activeModalWidget());
            if (!wizard || !wizard->isVisible())
                return;
            poll.stop();
            answered = true;
            wizard->otlNext->click();
        });
        poll.start(50);
        FOLMacThumbnailMatrix* grid = big->thumbList()->getThumbnailMatrix();
        const QPoint at = grid->cellFrame(0).center();
        QTest::mouseClick(grid, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), grid->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(grid, &twice);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, at);
        ASSERT_TRUE(waitFor([&] { return answered && controller.albumData() && controller.getActiveDoc(); }, kPatience));
        settle();

        CAlbumManager* album = controller.albumData();
        FOLPageNavigation::Album shape;
        shape.pages = album->noOfPages();
        shape.panoramic = album->isPanaromic();
        shape.cover = album->hasCoverPage();
        shape.firstPageOnRight = album->isFirstPagePosInRight();
        const std::optional<QString> label = FOLPageNavigation::pageLabel(
            album->getIndex(controller.getActiveDoc()) + 1, shape, controller.getActiveDoc()->m_blTemplateFlag);
        ASSERT_TRUE(label);
        EXPECT_EQ(gallery.btmParentButtonEditDisp()->text(), *label);
        EXPECT_TRUE(gallery.button(FOLGalleryController::kPrevious)->isEnabled());
        EXPECT_TRUE(gallery.button(FOLGalleryController::kNext)->isEnabled());
        screenshot(QStringLiteral("album-from-big-template-window"));
        templates->onShowSmallTemplate();
        settle();
    });
}

// On the narrowest screen the program takes, the toolbar spans the screen's width below the
// menu bar, above the backdrop, and no window reaches out of the screen's sides or over the
// menu bar. (The panels' own heights do not leave room for the template panel on a screen
// this low: what is below the screen is not checked.)
TEST(DesktopStacking, TheToolbarAndThePanelsFitTheNarrowestScreen)
{
    onTheDesktop(
        [](Stage& stage) {
            auto* toolbar = FOLToolbarController::sharedToolbarController();
            const QRect area = stage.backdrop->screen()->availableGeometry();
            ASSERT_EQ(area.width(), 1024);
            const QRect expected(area.topLeft() + QPoint(0, stage.windows.backdrop()->menuWidget()->height()),
                                 QSize(area.width(), toolbar->height()));
            EXPECT_TRUE(waitFor(
                [&] {
                    return stage.page->geometry().y() > stage.page->frameGeometry().y() && toolbar->frameGeometry() == expected &&
                           isAbove(toolbar, stage.backdrop) && misplacedFrames(Qt::Horizontal).isEmpty();
                },
                kPatience))
                << misplacedFrames(Qt::Horizontal).toStdString() << "; toolbar frame " << toolbar->frameGeometry().x() << ", "
                << toolbar->frameGeometry().y() << ", " << toolbar->frameGeometry().width() << " x " << toolbar->frameGeometry().height()
                << (toolbar->isVisible() ? ", shown" : ", hidden") << "; stacking index " << stacking().indexOf(xid(toolbar))
                << " above the backdrop's " << stacking().indexOf(xid(stage.backdrop));
            for (int i = 0; i < FOLToolbarController::ButtonCount; ++i)
                EXPECT_TRUE(toolbar->rect().contains(toolbar->button(FOLToolbarController::Button(i))->geometry())) << i;
            settle();
            screenshot(QStringLiteral("narrow-screen"));
        },
        QStringLiteral("1024x768x24"),
        [](FOLMainWindows& windows) {
            FOLToolbarController::install(windows);
            installPanels(windows);
        },
        Qt::Horizontal);
}

// The page windows of the program that the window manager shows now.
QList<QWidget*> mappedPageWindows()
{
    const QList<quint64> ids = stacking();
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<FOLDrawWindowController*>(w) && w->windowHandle() && ids.contains(xid(w)))
            out << w;
    return out;
}

// Spreads opened one after another from the storyboard with a real double click: one page
// window stays on the desktop, the active one, in the place beside the panels; the earlier
// pages' windows do not lie unseen beneath it, and an earlier spread comes back in its own.
TEST(DesktopStacking, SpreadsOpenedFromTheStoryboardShowOnePageWindow)
{
    onTheDesktop([](Stage& stage) {
        FOLController& controller = stage.controller;
        CAlbumManager* album = controller.albumData();
        ASSERT_GE(album->getNoOfAlbumPages(), 3);
        FOLStoryBoardController* storyboard = FOLStoryBoardController::sharedStoryBoardController();
        if (!storyboard->isVisible())
            stage.menu("showHideStoryboard:");
        ASSERT_TRUE(waitFor([&] { return storyboard->isVisible() && isAbove(storyboard, stage.backdrop); }, kPatience));
        FOLMacThumbnailMatrix* grid = storyboard->m_LstCtrlAlbumPages->getThumbnailMatrix();
        const auto doubleClick = [&](int index) {
            const int columns = std::max(1, grid->numberOfColumns());
            grid->scrollCellToVisibleAtRow(index / columns, index % columns);
            settle();
            const QPoint at = grid->mapToGlobal(grid->cellFrame(index).center());
            run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click", "--repeat",
                            "2", "--delay", "80", "1"});
        };
        const auto showsAlone = [&](int index, const QString& what) {
            QWidget* page = nullptr;
            const auto alone = [&] {
                auto* document = dynamic_cast<FOLDocument*>(album->getDocPtr(index));
                page = document ? controller.documentController().windowOf(document) : nullptr;
                const QList<QWidget*> mapped = mappedPageWindows();
                return page && controller.getActiveDoc() == document && mapped.size() == 1 && mapped.front() == page &&
                       activeWindow() == xid(page);
            };
            EXPECT_TRUE(waitFor(alone, kPatience))
                << what.toStdString() << ": " << mappedPageWindows().size() << " page windows mapped, the page "
                << (page ? "loaded" : "not loaded") << ", active " << activeWindow();
            if (!page)
                return;
            // In the client rectangle: right of the template panel, above the gallery, below
            // the storyboard, whole on the screen.
            const QRect f = page->frameGeometry();
            const QRect screen = page->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(f)) << what.toStdString();
            QWidget* templates = FOLTemplateController::sharedTemplateController();
            if (templates->isVisible())
                EXPECT_GT(f.left(), templates->frameGeometry().right() - 2) << what.toStdString();
            if (storyboard->isVisible())
                EXPECT_GT(f.top(), storyboard->frameGeometry().bottom() - 2) << what.toStdString();
            QWidget* gallery = FOLGalleryController::sharedGalleryController();
            if (gallery->isVisible())
                EXPECT_LT(f.bottom(), gallery->frameGeometry().top() + 2) << what.toStdString();
            settle();
            screenshot(what);
        };
        doubleClick(1);
        showsAlone(1, QStringLiteral("storyboard-spread-2"));
        doubleClick(2);
        showsAlone(2, QStringLiteral("storyboard-spread-3"));
        // Back to the first spread, still loaded: its own window comes back, alone.
        ASSERT_NE(album->getDocPtr(0), nullptr);
        doubleClick(0);
        showsAlone(0, QStringLiteral("storyboard-spread-1-again"));
        doubleClick(2);
        showsAlone(2, QStringLiteral("storyboard-spread-3-again"));
    });
}

// The window of `w` is what the X server shows at the point of the screen (its frame, title
// bar included, or the window itself).
bool shows(const QWidget* w, QPoint global)
{
    return liesWithin(xid(w), topLevelUnder(global));
}

// Where another window covers a control of `w`: each visible button's centre, and the
// middle and right end of its title bar. Empty when nothing is covered.
QString coveredControls(const QWidget* w, const QString& what)
{
    QStringList out;
    QList<QPoint> points;
    const QRect frame = w->frameGeometry();
    if (w->geometry().top() > frame.top() + 4) {
        const int bar = (frame.top() + w->geometry().top()) / 2;
        points << QPoint(frame.center().x(), bar) << QPoint(frame.right() - 12, bar);
    }
    for (const QAbstractButton* button : w->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->window() == w)
            points << button->mapToGlobal(button->rect().center());
    // The fields, sliders, scroll bars and tabs, where their window shows them (a panel that
    // scrolls its controls shows only some).
    for (const QWidget* control : w->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->window() != w || qobject_cast<const QAbstractButton*>(control) ||
            !(qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
              qobject_cast<const QAbstractSlider*>(control) || qobject_cast<const QTabBar*>(control)))
            continue;
        if (const QRegion seen = control->visibleRegion(); !seen.isEmpty())
            points << control->mapToGlobal(seen.boundingRect().center());
    }
    // What lies below the screen (a panel taller than a low screen) is not looked at.
    const QRect screen = w->screen()->geometry();
    for (const QPoint& at : points)
        if (screen.contains(at) && frame.contains(at) && !shows(w, at))
            out << QStringLiteral("%1 at (%2, %3)").arg(what).arg(at.x()).arg(at.y());
    return out.join(QStringLiteral(", "));
}

// Keeps tool tips away while the pointer goes over the buttons to look at them.
class NoToolTips : public QObject {
public:
    NoToolTips() { qApp->installEventFilter(this); }
    ~NoToolTips() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

// With the effects box open and the page's first photo picked with the pointer: a real wheel
// over a box that scrolls its panels scrolls them, and leaves the photo and the undo history
// as they were; the storyboard's strip beside the box shows its last page and its scroll
// bar uncovered.
void wheelOverTheBoxAndReachTheStrip(Stage& stage, QWidget* box, const QString& name)
{
    FOLDocument* document = stage.controller.getActiveDoc();
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<FOLDrawView*>(document->drawView());
    ASSERT_NE(view, nullptr);
    CPaintPhoto* photo = nullptr;
    for (const auto& object : document->getObjects())
        if (auto* p = dynamic_cast<CPaintPhoto*>(object.get()); p && !photo)
            photo = p;
    ASSERT_NE(photo, nullptr);
    const FOLRect& at = photo->getPosition();
    const QPointF centre(at.origin.x + at.size.width / 2, at.origin.y + at.size.height / 2);
    clickAndSettle(view, view->pageTransform().map(centre).toPoint());
    ASSERT_TRUE(waitFor([&] { return view->lastSelectedObject() == photo; }, kPatience)) << "the photo was not picked";
    const int opacity = photo->getIntPropertyValue(PROP_ALPHA_OPACITY);
    const bool undo = view->canUndoStep();
    auto* panels = box->findChild<QScrollArea*>();
    ASSERT_NE(panels, nullptr);
    QScrollBar* bar = panels->verticalScrollBar();
    if (bar->maximum() > 0) {
        bar->setValue(0);
        settle();
        const QPoint over = panels->viewport()->mapToGlobal(panels->viewport()->rect().center());
        ASSERT_TRUE(pointer(moveTo(over) + QStringList{"sleep", "0.2", "click", "--repeat", "6", "--delay", "60", "5"}));
        EXPECT_TRUE(waitFor([&] { return bar->value() > 0; }, kPatience)) << "the wheel did not scroll the effects box";
        settle();
        EXPECT_EQ(photo->getIntPropertyValue(PROP_ALPHA_OPACITY), opacity) << "the wheel changed the photo's opacity";
        EXPECT_EQ(view->canUndoStep(), undo) << "the wheel left a step to undo";
        screenshot(QStringLiteral("screen-%1-wheel").arg(name));
    }
    // The strip scrolled to its end: the last page and the scroll bar lie where the pointer
    // reaches them.
    auto* storyboard = FOLStoryBoardController::sharedStoryBoardController();
    FOLThumbListCtrl* strip = storyboard->m_LstCtrlAlbumPages;
    EXPECT_FALSE(storyboard->frameGeometry().intersects(box->frameGeometry()))
        << "the effects box lies over the storyboard";
    QScrollBar* along = strip->horizontalScrollBar();
    along->setValue(along->maximum());
    settle();
    if (along->isVisible())
        EXPECT_TRUE(shows(storyboard, along->mapToGlobal(along->rect().center())))
            << "the strip's scroll bar is covered";
    FOLMacThumbnailMatrix* cells = strip->getThumbnailMatrix();
    const int last = strip->getTotalCount() - 1;
    ASSERT_GE(last, 0);
    const QPoint lastCell = cells->mapToGlobal(cells->cellFrame(last).center());
    EXPECT_TRUE(storyboard->screen()->geometry().contains(lastCell) && shows(storyboard, lastCell))
        << "the strip's last page at (" << lastCell.x() << ", " << lastCell.y() << ") is out of sight";
    screenshot(QStringLiteral("screen-%1-strip").arg(name));
}

// A 60-page book made through File > New: the wizard's first product with its largest page
// count, chosen with the keyboard, and its Next button clicked with the pointer.
void makeASixtyPageBook(Stage& stage)
{
    // Every question answered with its first button: close the album, save its changes.
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    ASSERT_TRUE(stage.menu("closeAlbum:"));
    ASSERT_FALSE(stage.controller.albumData()) << "the album did not close";
    QString chosen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* wizard = qobject_cast<DlgAlbumPageController*>(QApplication::activeModalWidget());
        if (!wizard || !wizard->isVisible() || !wizard->otlNext->isEnabled())
            return;
        poll.stop();
        QComboBox* pages = wizard->otlNoOfPages;
        pages->setFocus();
        for (int i = 0; i < pages->count() && pages->currentText() != QLatin1String("60"); ++i)
            QTest::keyClick(pages, Qt::Key_Down);
        chosen = pages->currentText();
        click(wizard->otlNext, wizard->otlNext->rect().center());
    });
    poll.start(50);
    ASSERT_TRUE(stage.menu("newDocument:"));
    ASSERT_TRUE(waitFor([&] { return stage.controller.albumData() && stage.controller.getActiveDoc(); }, kPatience))
        << "no album made through the wizard";
    ASSERT_EQ(chosen.toStdString(), "60");
    ASSERT_EQ(stage.controller.albumData()->noOfPages(), 60);
}

// With the effects box open, the strip of a 60-page book is used with the X server's pointer:
// the wheel over the strip scrolls it to its end, its scroll bar's handle is dragged back to the
// top and down to the bottom, and a double click on the last spread, then in sight and
// uncovered, opens that spread.
void reachTheLastSpreadBesideTheBox(Stage& stage, QWidget* box, const QString& name)
{
    CAlbumManager* album = stage.controller.albumData();
    ASSERT_NE(album, nullptr);
    const int last = album->getNoOfAlbumPages() - 1;
    ASSERT_GE(last, 30);
    auto* storyboard = FOLStoryBoardController::sharedStoryBoardController();
    ASSERT_TRUE(waitFor([&] { return storyboard->isVisible() && box->isVisible() && isAbove(box, stage.backdrop); }, kPatience));
    FOLThumbListCtrl* strip = storyboard->m_LstCtrlAlbumPages;
    ASSERT_TRUE(waitFor([&] { return strip->getTotalCount() == last + 1; }, kPatience)) << "the strip does not list every spread";
    settle();
    screenshot(QStringLiteral("screen-%1-book").arg(name));
    EXPECT_FALSE(storyboard->frameGeometry().intersects(box->frameGeometry())) << "the effects box lies over the storyboard";
    QScrollBar* bar = strip->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the strip shows every spread at once";
    ASSERT_EQ(bar->value(), 0);

    // The wheel over the strip takes it to its end.
    QWidget* viewport = strip->viewport();
    const QPoint middle = viewport->mapToGlobal(viewport->rect().center());
    ASSERT_TRUE(shows(storyboard, middle)) << "the strip's middle is covered";
    ASSERT_TRUE(pointer(moveTo(middle) + QStringList{"sleep", "0.2", "click", "--repeat", "40", "--delay", "40", "5"}));
    EXPECT_TRUE(waitFor([&] { return bar->value() == bar->maximum(); }, kPatience))
        << "the wheel over the strip left it at " << bar->value() << " of " << bar->maximum();

    // The scroll bar is in sight, and its handle drags the strip to either end.
    ASSERT_TRUE(bar->isVisible()) << "the strip's scroll bar is hidden";
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const auto handle = [&] {
        option.sliderPosition = option.sliderValue = bar->value();
        return bar->mapToGlobal(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center());
    };
    const QPoint top = bar->mapToGlobal(QPoint(bar->width() / 2, 0));
    const QPoint bottom = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() - 1));
    EXPECT_TRUE(shows(storyboard, handle())) << "the strip's scroll bar is covered at " << handle().x() << ", " << handle().y();
    ASSERT_TRUE(drag(handle(), top));
    EXPECT_TRUE(waitFor([&] { return bar->value() == 0; }, kPatience)) << "the handle dragged up left the strip at " << bar->value();
    ASSERT_TRUE(drag(handle(), bottom));
    EXPECT_TRUE(waitFor([&] { return bar->value() == bar->maximum(); }, kPatience))
        << "the handle dragged down left the strip at " << bar->value() << " of " << bar->maximum();
    settle();

    // The last spread: in the strip's sight, uncovered, and opened by a double click.
    FOLMacThumbnailMatrix* cells = strip->getThumbnailMatrix();
    const QPoint lastCell = cells->mapToGlobal(cells->cellFrame(last).center());
    EXPECT_TRUE(viewport->rect().contains(viewport->mapFromGlobal(lastCell)) && shows(storyboard, lastCell))
        << "the last spread at (" << lastCell.x() << ", " << lastCell.y() << ") is out of sight";
    screenshot(QStringLiteral("screen-%1-book-end").arg(name));
    ASSERT_TRUE(pointer(moveTo(lastCell) + QStringList{"sleep", "0.1", "click", "--repeat", "2", "--delay", "80", "1"}));
    EXPECT_TRUE(waitFor(
        [&] { return stage.controller.getActiveDoc() && album->getIndex(stage.controller.getActiveDoc()) == last; }, kPatience))
        << "a double click on the last spread did not open it";
    settle();
    screenshot(QStringLiteral("screen-%1-book-last").arg(name));
}

// On the common screens, with the effects box open and each tab of the photos panel chosen
// with the pointer, and then with the big template window shown through its button: no window
// covers another's buttons or title bar, the page's included, and the page window keeps about
// half the screen: the effects box lies over the storyboard's end where beside the page it
// would leave less. On the two low screens a 60-page book made through File > New follows, the
// last spread of its strip reached with the pointer beside the box.
class DesktopScreens : public ::testing::TestWithParam<const char*> {};

TEST_P(DesktopScreens, PanelsLeaveEachOthersControlsFree)
{
    // The template windows fill backgrounds through the program's fill dialog.
    FOLInstallProgramWindows();
    const QString screen = QString::fromLatin1(GetParam());
    const QString name = screen.section(QLatin1Char('x'), 0, 1);
    onTheDesktop(
        [&](Stage& stage) {
            const NoToolTips quiet;
            FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
            QWidget* box = stage.windows.roles().window(FOLPanel::EffectsBox);
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(waitFor([&] { return gallery->isVisible() && isAbove(gallery, stage.backdrop); }, kPatience));
            FOLuBitmapButton* effects = gallery->button(FOLGalleryController::kEffects);
            click(effects, effects->rect().center());
            ASSERT_TRUE(waitFor([&] { return box->isVisible() && isAbove(box, stage.backdrop); }, kPatience));
            auto* templates = FOLTemplateController::sharedTemplateController();
            QWidget* big = templates->otlBigTemplateWin();
            const int screenWidth = stage.backdrop->screen()->geometry().width();
            const auto check = [&](const QString& what) {
                settle();
                QWidget* page = stage.controller.documentController().windowOf(stage.controller.getActiveDoc());
                ASSERT_NE(page, nullptr);
                QStringList covered;
                const auto nothingCovered = [&] {
                    covered.clear();
                    for (const auto& [window, label] :
                         {std::pair<const QWidget*, QString>{gallery, "photos panel"}, {box, "effects box"},
                          {FOLToolbarController::sharedToolbarController(), "toolbar"},
                          {FOLStoryBoardController::sharedStoryBoardController(), "storyboard"},
                          {templates, "template panel"}, {big, "big template window"}, {page, "page window"}})
                        if (window && window->isVisible())
                            if (const QString c = coveredControls(window, label); !c.isEmpty())
                                covered << c;
                    return covered.isEmpty();
                };
                // The windows may still be moving to their places after the last change: looked
                // at until they lie right, or the patience is out.
                waitFor(nothingCovered, kPatience);
                EXPECT_TRUE(covered.isEmpty()) << what.toStdString() << ": covered " << covered.join("; ").toStdString();
                // The page keeps the whole room right of the left panel, or up to an effects box
                // beside it, and about half the screen (45 %) wherever the left panel leaves that
                // much: rather than squeeze it, the box lies over the storyboard's end and
                // scrolls its panels there.
                QWidget* left = big->isVisible() ? big : templates;
                const QRect p = page->frameGeometry();
                const QRect b = box->frameGeometry();
                const bool boxBeside = box->isVisible() && b.top() < p.bottom() && b.bottom() > p.top();
                const int leftRoom = screenWidth - 1 - left->frameGeometry().right();
                EXPECT_GE(p.width(), std::min(int(0.45 * screenWidth), leftRoom))
                    << what.toStdString() << ": page window " << p.width() << " wide on a screen " << screenWidth << " wide";
                EXPECT_LE(p.left(), left->frameGeometry().right() + 2) << what.toStdString() << ": room left of the page";
                EXPECT_GE(p.right(), (boxBeside ? b.left() : screenWidth) - 3) << what.toStdString() << ": room right of the page";
                if (box->isVisible() && box->height() < box->sizeHint().height()) {
                    const auto* panels = box->findChild<QScrollArea*>();
                    ASSERT_NE(panels, nullptr);
                    EXPECT_TRUE(panels->verticalScrollBar()->isVisible() && panels->verticalScrollBar()->maximum() > 0)
                        << what.toStdString() << ": the effects box is lower than its panels and does not scroll them";
                }
                screenshot(QStringLiteral("screen-%1-%2").arg(name, what));
            };
            check(QStringLiteral("effects"));
            wheelOverTheBoxAndReachTheStrip(stage, box, name);
            const std::pair<int, const char*> tabs[] = {{FOLGalleryController::kPhotos, "photos"},
                                                        {FOLGalleryController::kClipArt, "clip-art"},
                                                        {FOLGalleryController::kBorders, "borders"},
                                                        {FOLGalleryController::kMasks, "masks"},
                                                        {FOLGalleryController::kBackgrounds, "backgrounds"}};
            for (const auto& [tab, label] : tabs) {
                FOLuBitmapButton* button = gallery->button(tab);
                clickAndSettle(button, button->rect().center());
                check(QStringLiteral("effects-%1").arg(QLatin1String(label)));
            }
            // The big template window in the template panel's place: its command rows are free as
            // it shows, before it is clicked.
            FOLuBitmapButton* bigButton = templates->button(FOLTemplateController::kBig);
            click(bigButton, bigButton->rect().center());
            ASSERT_TRUE(waitFor([&] { return big->isVisible() && isAbove(big, stage.backdrop); }, kPatience));
            check(QStringLiteral("big-template"));
            // And with the effects box closed again through the photos panel's button.
            click(effects, effects->rect().center());
            ASSERT_TRUE(waitFor([&] { return !box->isVisible(); }, kPatience));
            check(QStringLiteral("big-template-alone"));

            // A 60-page book, with the template panel and the effects box open: every spread of
            // its strip is reached with the pointer, on the screens where the box and the strip
            // share the width.
            if (name == QLatin1String("1600x1000"))
                return;
            FOLuBitmapButton* smallButton = templates->bigController()->button(FOLTemplateController::kBig);
            click(smallButton, smallButton->rect().center());
            ASSERT_TRUE(waitFor([&] { return !big->isVisible() && templates->isVisible(); }, kPatience));
            makeASixtyPageBook(stage);
            if (::testing::Test::HasFatalFailure())
                return;
            click(effects, effects->rect().center());
            ASSERT_TRUE(waitFor([&] { return box->isVisible() && isAbove(box, stage.backdrop); }, kPatience));
            reachTheLastSpreadBesideTheBox(stage, box, name);
        },
        QStringLiteral("%1x24").arg(screen), FOLInstallProgramPanels, Qt::Horizontal);
}

INSTANTIATE_TEST_SUITE_P(Common, DesktopScreens, ::testing::Values("1024x768", "1280x800", "1600x1000"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QString::fromLatin1(info.param).replace('x', '_').toStdString();
                         });

// The palettes a user opens and closes, each through its own road: the menu bar's commands,
// and the photos panel's Effects button clicked with the pointer. Two stand for a state rather
// than a window: the storyboard put away, and full screen.
enum class Palette { Photos, Effects, SizePanel, Templates, BigTemplates, BigGallery, Storyboard, StoryboardAway, FullScreen };

const char* nameOf(Palette p)
{
    switch (p) {
    case Palette::Photos: return "photos-panel";
    case Palette::Effects: return "effects-box";
    case Palette::SizePanel: return "size-panel";
    case Palette::Templates: return "template-panel";
    case Palette::BigTemplates: return "big-template-window";
    case Palette::BigGallery: return "big-gallery";
    case Palette::Storyboard: return "storyboard";
    case Palette::StoryboardAway: return "storyboard-away";
    case Palette::FullScreen: return "full-screen";
    }
    return "";
}

QWidget* windowOf(Stage& stage, Palette p)
{
    switch (p) {
    case Palette::Photos: return FOLGalleryController::sharedGalleryController();
    case Palette::Effects: return stage.windows.roles().window(FOLPanel::EffectsBox);
    case Palette::SizePanel: return FOLMacInfoPanelController::sharedInfoPanelController();
    case Palette::Templates: return FOLTemplateController::sharedTemplateController();
    case Palette::BigTemplates: return FOLTemplateController::sharedTemplateController()->otlBigTemplateWin();
    case Palette::BigGallery: return FOLGalleryController::sharedGalleryController()->otlBigGalleryWindow();
    case Palette::Storyboard: return FOLStoryBoardController::sharedStoryBoardController();
    case Palette::StoryboardAway:
    case Palette::FullScreen: return nullptr;
    }
    return nullptr;
}


// Opens or closes the palette the way a user does, and waits until it is there or gone.
void setShown(Stage& stage, Palette p, bool shown)
{
    if (p == Palette::StoryboardAway) {
        setShown(stage, Palette::Storyboard, !shown);
        return;
    }
    if (p == Palette::FullScreen) {
        bool& on = stage.controller.m_layoutFlags.m_bFullScreenMode;
        if (on != shown)
            ASSERT_TRUE(stage.menu("onFullScreen:"));
        ASSERT_TRUE(waitFor([&] { return on == shown; }, kPatience)) << "full screen did not " << (shown ? "begin" : "end");
        return;
    }
    QWidget* w = windowOf(stage, p);
    ASSERT_NE(w, nullptr) << nameOf(p);
    for (int tries = 0; tries < 2 && w->isVisible() != shown; ++tries) {
        switch (p) {
        case Palette::Photos: ASSERT_TRUE(stage.menu("showHideGallery:")); break;
        case Palette::Templates: ASSERT_TRUE(stage.menu("showHideTemplate:")); break;
        case Palette::Storyboard: ASSERT_TRUE(stage.menu("showHideStoryboard:")); break;
        case Palette::SizePanel: ASSERT_TRUE(stage.menu("onViewInfoWindowONOFF:")); break;
        case Palette::BigTemplates: ASSERT_TRUE(stage.menu("onMinMaxTempGallery:")); break;
        case Palette::BigGallery: ASSERT_TRUE(stage.menu("onMinMaxGallery:")); break;
        case Palette::StoryboardAway:
        case Palette::FullScreen: break;
        case Palette::Effects:
            if (FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController(); gallery->isVisible()) {
                FOLuBitmapButton* effects = gallery->button(FOLGalleryController::kEffects);
                ASSERT_TRUE(pointer(moveTo(effects->mapToGlobal(effects->rect().center())) + QStringList{"sleep", "0.1", "click", "1"}));
            } else {
                ASSERT_TRUE(stage.menu("onEffectsMenuClk:"));
            }
            break;
        }
        waitFor([&] { return w->isVisible() == shown; }, kPatience);
    }
    ASSERT_EQ(w->isVisible(), shown) << nameOf(p) << (shown ? " did not open" : " did not close");
}

// The program's windows as the window manager stacks them, bottom first, with their frames.
QString stackedFrames()
{
    QStringList out;
    const QList<quint64> order = stacking();
    for (const quint64 id : order)
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle() && xid(w) == id) {
                const QRect f = frameOf(id);
                out << QStringLiteral("%1 (%2, %3, %4 x %5)")
                           .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                           .arg(f.x())
                           .arg(f.y())
                           .arg(f.width())
                           .arg(f.height());
            }
    return out.join(QStringLiteral(", "));
}

// Two palettes opened one after the other, from the state where both are away.
struct PalettePair {
    Palette first, second;
};

class DesktopPalettePairs : public ::testing::TestWithParam<const char*> {};

// On the common screens, each pair of palettes opened in both orders: no control of one (its
// buttons, fields, sliders, scroll bars, tabs, title bar) lies under another window, the page
// window's included, as the X server shows them. The pairs are those of the size and position
// panel, which floats above the others, and of the effects box, which the layout lays over the
// storyboard's end on a low screen, with each other and with every palette whose coming or
// going moves what they stand on: the storyboard put away and full screen among them.
TEST_P(DesktopPalettePairs, NoPaletteCoversAnothersControlsWhateverTheOrder)
{
    FOLInstallProgramWindows();
    const QString screen = QString::fromLatin1(GetParam());
    const QString size = screen.section(QLatin1Char('x'), 0, 1);
    const PalettePair pairs[] = {
        {Palette::SizePanel, Palette::Effects},    {Palette::SizePanel, Palette::Storyboard},
        {Palette::SizePanel, Palette::Templates},  {Palette::SizePanel, Palette::BigTemplates},
        {Palette::SizePanel, Palette::BigGallery}, {Palette::SizePanel, Palette::Photos},
        {Palette::Effects, Palette::Storyboard},   {Palette::Effects, Palette::Templates},
        {Palette::Effects, Palette::BigTemplates}, {Palette::Effects, Palette::Photos},
        {Palette::SizePanel, Palette::StoryboardAway}, {Palette::Effects, Palette::StoryboardAway},
        {Palette::SizePanel, Palette::FullScreen}, {Palette::Effects, Palette::FullScreen},
    };
    onTheDesktop(
        [&](Stage& stage) {
            const NoToolTips quiet;
            const auto startingState = [&] {
                for (Palette p : {Palette::FullScreen, Palette::BigGallery, Palette::BigTemplates, Palette::Effects, Palette::SizePanel})
                    setShown(stage, p, false);
                for (Palette p : {Palette::Photos, Palette::Templates, Palette::Storyboard})
                    setShown(stage, p, true);
            };
            for (const PalettePair& pair : pairs)
                for (const auto& [a, b] : {std::pair{pair.first, pair.second}, std::pair{pair.second, pair.first}}) {
                    const QString what = QStringLiteral("%1-then-%2").arg(QLatin1String(nameOf(a)), QLatin1String(nameOf(b)));
                    startingState();
                    setShown(stage, a, false);
                    setShown(stage, b, false);
                    setShown(stage, a, true);
                    setShown(stage, b, true);
                    if (::testing::Test::HasFatalFailure())
                        return;
                    QStringList covered;
                    const auto nothingCovered = [&] {
                        covered.clear();
                        QList<std::pair<const QWidget*, QString>> windows{
                            {FOLToolbarController::sharedToolbarController(), "toolbar"},
                            {stage.controller.documentController().windowOf(stage.controller.getActiveDoc()), "page window"}};
                        // The big gallery stands in for the panels on the left, which stay under it.
                        const bool bigGallery = windowOf(stage, Palette::BigGallery)->isVisible();
                        for (Palette p : {Palette::Photos, Palette::Effects, Palette::SizePanel, Palette::Templates,
                                          Palette::BigTemplates, Palette::BigGallery, Palette::Storyboard})
                            if (!bigGallery || (p != Palette::Templates && p != Palette::BigTemplates))
                                windows << std::pair<const QWidget*, QString>{windowOf(stage, p), QLatin1String(nameOf(p))};
                        for (const auto& [window, label] : windows)
                            if (window && window->isVisible())
                                if (const QString c = coveredControls(window, label); !c.isEmpty())
                                    covered << c;
                        return covered.isEmpty();
                    };
                    settle();
                    waitFor(nothingCovered, kPatience);
                    EXPECT_TRUE(covered.isEmpty()) << size.toStdString() << ", " << what.toStdString() << ": covered "
                                                   << covered.join("; ").toStdString() << "; stacked " << stackedFrames().toStdString();
                    screenshot(QStringLiteral("pair-%1-%2").arg(size, what));
                }
        },
        QStringLiteral("%1x24").arg(screen), FOLInstallProgramPanels, Qt::Horizontal);
}

// A palette closed and opened again while the window manager is busy (held still here): the
// program places it before the window manager has framed it again, in the frame it had, so it
// comes where it stood, its border inside the screen and its title bar clear of its neighbour,
// also for the moment before the next placement.
TEST(DesktopStacking, APaletteOpenedAgainWhileTheWindowManagerIsBusyComesWhereItStood)
{
    FOLInstallProgramWindows();
    onTheDesktop(
        [&](Stage& stage) {
            const NoToolTips quiet;
            const auto rectText = [](const std::optional<QRect>& r) {
                return r ? QStringLiteral("(%1, %2, %3 x %4)").arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height())
                         : QStringLiteral("no frame");
            };
            const std::pair<Palette, const char*> palettes[] = {
                {Palette::BigGallery, "onMinMaxGallery:"}, {Palette::Effects, "onEffectsMenuClk:"}, {Palette::BigTemplates, "onMinMaxTempGallery:"}};
            for (const auto& [p, command] : palettes) {
                SCOPED_TRACE(nameOf(p));
                QWidget* w = windowOf(stage, p);
                setShown(stage, p, true);
                // Where it stands once the placing is over: two looks a moment apart agree.
                std::optional<QRect> before;
                QRect client;
                ASSERT_TRUE(waitFor([&] {
                    const std::optional<QRect> now = serverFrameOf(xid(w));
                    const bool same = w->windowHandle()->isExposed() && now && now == before && w->geometry() == client;
                    before = now;
                    client = w->geometry();
                    return same;
                }, kPatience)) << "never came to rest";
                setShown(stage, p, false);
                // The window manager is held only once it is done with the window, so that it
                // holds no grab of the server the program would wait on.
                ASSERT_TRUE(waitFor([&] { return !stacking().contains(xid(w)); }, kPatience)) << "still managed";
                settle();
                {
                    stage.desktop.pauseWindowManager();
                    const auto resume = qScopeGuard([&] { stage.desktop.resumeWindowManager(); });
                    // From the menu bar: the pointer's road waits for the window manager.
                    ASSERT_TRUE(stage.menu(command));
                    ASSERT_TRUE(waitFor([&] { return w->isVisible(); }, kPatience)) << "not opened";
                    // Placed before the window manager took it: where it stood, for the frame it had.
                    waitFor([] { return false; }, 500);
                    EXPECT_TRUE(w->geometry() == client) << "placed before it was framed at " << qPrintable(rectText(w->geometry()))
                                                         << ", not at " << qPrintable(rectText(client));
                }
                std::optional<QRect> after;
                EXPECT_TRUE(waitFor([&] {
                    after = serverFrameOf(xid(w));
                    return w->windowHandle()->isExposed() && after == before;
                }, kPatience)) << "stood at " << qPrintable(rectText(before)) << ", came at " << qPrintable(rectText(after));
                setShown(stage, p, false);
            }
        },
        QStringLiteral("1280x800x24"), FOLInstallProgramPanels, Qt::Horizontal);
}

INSTANTIATE_TEST_SUITE_P(Common, DesktopPalettePairs, ::testing::Values("1024x768", "1280x800", "1600x1000"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QString::fromLatin1(info.param).replace('x', '_').toStdString();
                         });

} // namespace
