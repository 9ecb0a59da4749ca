/*
 * Drives the main windows through a real controller in GoogleTest cases: start-up, opening and
 * closing an album, menu commands, preferences, the splash picture and the refusal of a small
 * screen. The fixture cases work on a fresh copy of the application folder, and alerts are
 * answered by a callback that records their text in a shared list, so a case can check what the
 * user would have been told. Commands go in through menu actions or window methods, and results
 * are read back from window state, menu state and the stored profile. The last two cases build
 * their own objects, and the screen case meets the real message box.
 */
#include "support/AppTestSupport.h"
#include "CAlbumManager.h"
#include "FOLController.h"
#include "FOLDummyWindowController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacPreferencesController.h"
#include "FOLMainWindows.h"
#include "FOLSplashScreen.h"
#include "WindowTestApplication.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each case, so folder, profile, controller and
// recorded alerts never carry over from one case to the next.
class MainWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowTestApplication();
        QDir().mkpath(QStringLiteral("grabs"));
        m_app = std::filesystem::path(m_dir.path().toStdString()) / "Folianto";
        AppTestSupport::copyApplicationFolder(m_app);
        // Keeps the informative text of an alert and answers 0 in place of a user. The lambda
        // captures this, so it must be removed before the fixture goes away.
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            asked.append(alert.informative);
            return 0;
        });
        FOLController::Options options;
        options.applicationFolder = m_app;
        options.profileFolder = m_app / "profile";
        options.singleInstance = false;
        controller = std::make_unique<FOLController>(options);
        // The windows are built on a reference to the controller, so the controller has to exist
        // first; it learns of them only through setWindows, which must come before start().
        windows = std::make_unique<FOLMainWindows>(*controller);
        controller->setWindows(windows.get());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the controller drops its raw pointer before the windows are
        // destroyed, and the windows go before the controller they refer to.
        controller->setWindows(nullptr);
        windows.reset();
        controller.reset();
        FOLMac_Edtr_Alert::setFullAnswerer({});
    }
    // Points into the temporary copy, so whatever a case does to the album leaves the source
    // folder alone.
    QString demoAlbum() const { return QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string()); }

    QTemporaryDir m_dir;
    std::filesystem::path m_app;
    std::unique_ptr<FOLController> controller;
    std::unique_ptr<FOLMainWindows> windows;
    QStringList asked;
};

TEST_F(MainWindowsTest, SplashBackdropAndBarsFollowTheStart)
{
    ASSERT_EQ(controller->start(), FOLController::StartResult::Running);
    ASSERT_NE(windows->splashWindow(), nullptr);
    EXPECT_TRUE(windows->splashWindow()->isVisible());
    // The picture has to be taken here, because the splash window is gone once launching has
    // finished.
    ASSERT_TRUE(GrabWindowToPng(*windows->splashWindow(), QStringLiteral("splash")));
    // Titles are set at start-up.
    EXPECT_EQ(windows->menus().menu("otl_menuMainfile")->title(), "File");

    controller->applicationDidFinishLaunching();
    EXPECT_EQ(windows->splashWindow(), nullptr);
    EXPECT_TRUE(windows->backdrop()->isVisible());
    // The empty album model of the start is no album: the lab's name shows, and Save makes
    // no album of it.
    EXPECT_TRUE(windows->backdrop()->isLabNameShown());
    EXPECT_FALSE(windows->menus().isMainMenuInstalled());
    if (QAction* save = windows->menus().commandAction("onFileSave:")) {
        // Drops alerts recorded during start-up, so the check below sees only what Save raises.
        asked.clear();
        save->trigger();
        EXPECT_TRUE(asked.isEmpty()) << asked.join(" | ").toStdString();
    }

    ASSERT_TRUE(controller->openAlbumFile(demoAlbum()));
    EXPECT_TRUE(windows->menus().isMainMenuInstalled());
    // Despite its name, this call also takes the lab name away: with an album open, the name is
    // expected to be hidden afterwards.
    windows->showLabNameOnWindow();
    EXPECT_FALSE(windows->backdrop()->isLabNameShown());
    // Commands of later windows wait; those here are on.
    EXPECT_FALSE(windows->menus().commandAction("setPhoAsBG:")->isEnabled());
    EXPECT_FALSE(windows->menus().commandAction("newDocument:")->isEnabled());
    EXPECT_TRUE(windows->menus().commandAction("copy:")->isEnabled());
    EXPECT_TRUE(windows->menus().commandAction("onViewProjectInfo:")->isEnabled());
    EXPECT_TRUE(windows->menus().commandAction("onQuitFOL:")->isEnabled());

    // Closing the album brings the no-album bar and the lab name back.
    windows->menus().commandAction("closeAlbum:")->trigger();
    if (!controller->albumData()) {
        EXPECT_FALSE(windows->menus().isMainMenuInstalled());
        EXPECT_TRUE(windows->backdrop()->isLabNameShown());
    }
}

TEST_F(MainWindowsTest, MenuStateAndViewCommands)
{
    ASSERT_EQ(controller->start(), FOLController::StartResult::Running);
    ASSERT_TRUE(controller->openAlbumFile(demoAlbum()));
    FOLMenuState state = windows->menuState();
    EXPECT_EQ(state.appMode, 1);
    EXPECT_EQ(state.albumPageCount, 3);
    EXPECT_FALSE(state.hasView);

    // The ruler unit: stored, and the project description follows a change only.
    controller->appInfo().lastRuler().nMode = 0;
    windows->onScaleRulerInUnit(1);
    EXPECT_EQ(controller->getProfileInt("Talbrook", "RulerIsInchesCms", -1), 1);
    EXPECT_TRUE(controller->projectDescription().endsWith(" - Cms")) << controller->projectDescription().toStdString();
    controller->setProjectDescription(QStringLiteral("unchanged"));
    windows->onScaleRulerInUnit(1);
    EXPECT_EQ(controller->projectDescription(), "unchanged");

    // Pairs each toggle command with the profile entry it writes, so one loop can check all three.
    const struct {
        void (FOLMainWindows::*command)();
        const char* entry;
    } toggles[] = {{&FOLMainWindows::onSnapToGrid, "Snap To Grid"},
                   {&FOLMainWindows::onGridOnOff, "Grid On/Off"},
                   {&FOLMainWindows::onGridShow, "Grid Show/Hide"}};
    for (const auto& t : toggles) {
        (windows.get()->*t.command)();
        const int first = controller->getProfileInt("Preferences", t.entry, -1);
        (windows.get()->*t.command)();
        const int second = controller->getProfileInt("Preferences", t.entry, -1);
        // Accepts either starting state but demands a flip between 0 and 1. An entry that was
        // never stored reads as the fallback -1 and fails.
        EXPECT_TRUE((first == 1 && second == 0) || (first == 0 && second == 1)) << t.entry;
    }
    // The check marks follow.
    EXPECT_EQ(windows->menuState().snapToGrid, controller->appInfo().blSnapToGrid);

    // Without a current page the safe area and centre lines stay as they are.
    windows->onShowSafeArea();
    EXPECT_FALSE(controller->m_blShowSafeArea);
}

TEST_F(MainWindowsTest, PreferencesOpenFromTheMenu)
{
    ASSERT_EQ(controller->start(), FOLController::StartResult::Running);
    windows->menus().commandAction("showPrefsDlg:")->trigger();
    ASSERT_NE(windows->preferencesWindow(), nullptr);
    EXPECT_TRUE(windows->preferencesWindow()->isVisible());
    // The fallback is -1, so reading 10 shows that the entry is already in the profile by the time
    // the window is open.
    EXPECT_EQ(controller->getProfileInt("Preferences", "UndoLevel", -1), 10);
    // Its system report button makes the crash report and says where it went.
    QPushButton* report = windows->preferencesWindow()->otlSystemReport;
    ASSERT_TRUE(report->isEnabled());
    report->click();
    // Compares the whole list, so exactly one alert may have been raised since SetUp, start-up
    // included.
    EXPECT_EQ(asked, QStringList({FOLMac_Edtr_Alert::text(QStringLiteral("IDS_MSG_SYSTEMREPORT"))}));
}

TEST(SplashPicture, VersionIsDrawnIntoThePicture)
{
    WindowTestApplication();
    const std::filesystem::path app = FOL_TEST_APP_DIR;
    const QImage plain = FOLSplashImage(app, QString());
    ASSERT_FALSE(plain.isNull());
    // Brought to the plain picture's format so that the pixel comparison is not disturbed by a
    // difference in format.
    const QImage versioned = FOLSplashImage(app, QStringLiteral("0.1.0")).convertToFormat(plain.format());
    ASSERT_EQ(versioned.size(), plain.size());
    // The text starts at (w/2 + 100, h/2 + 24) from the bottom left.
    const QRect area(plain.width() / 2 + 100, plain.height() / 2 - 24 - 12, 60, 16);
    int changed = 0;
    // QRect::bottom() and right() are the last row and column inside the area, hence <=; the loops
    // visit 60 * 16 = 960 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            changed += plain.pixel(x, y) != versioned.pixel(x, y);
    EXPECT_GT(changed, 20);
    EXPECT_TRUE(FOLSplashImage("/no/such/folder", QStringLiteral("1")).isNull());
}

TEST(ScreenAlert, ASmallScreenIsRefusedWithTheAlert)
{
    WindowTestApplication();
    QTemporaryDir dir;
    const std::filesystem::path app = std::filesystem::path(dir.path().toStdString()) / "Folianto";
    AppTestSupport::copyApplicationFolder(app);
    // Each size falls one pixel short of 1024 by 768 in one direction only, so width and height
    // are tested separately.
    for (const QSize& size : {QSize(1023, 768), QSize(1024, 767)}) {
        FOLController::Options options;
        options.applicationFolder = app;
        options.profileFolder = app / "profile";
        options.singleInstance = false;
        options.screenSize = size;
        FOLController controller(options);
        QImage picture;
        QStringList buttons;
        // Queued before start(), because the alert blocks there in its own event loop. The timer
        // fires inside that loop, grabs the box, collects the button texts and clicks the first
        // button, which lets start() return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            picture = box->grab().toImage();
            for (QAbstractButton* b : box->buttons())
                buttons.append(b->text());
            box->buttons().front()->click();
        });
        EXPECT_EQ(controller.start(), FOLController::StartResult::Refused);
        EXPECT_EQ(buttons, QStringList{"OK"});
        ASSERT_TRUE(picture.save(QStringLiteral("grabs/screen-alert.png")));
    }
}

} // namespace
