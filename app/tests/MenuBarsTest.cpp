/*
 * Exercises the menu bars end to end: titles from the table, shortcuts, command registration,
 * validation against a state snapshot, switching bars, and the look of the bars on the backdrop
 * window. Each test builds its own FOLMenuBars, so registered commands and the installed bar do
 * not carry over; the backdrop is a shared object that its test releases at the end. A command
 * becomes usable in steps: it is registered, its bar is installed, then validation applies the
 * rules to the current state.
 */
#include "FOLDummyWindowController.h"
#include "FOLMenuBars.h"
#include "FOLMenuTitles.h"
#include "FOLScreenGeometry.h"
#include "FOLStringTable.h"
#include "WindowTestApplication.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include <set>

namespace {

class MenuBarsTest : public ::testing::Test {
protected:
    // Runs before each test, so a test picked out by a filter gets the same start as in a full
    // run.
    void SetUp() override
    {
        WindowTestApplication();
        // The path is relative to the working directory. QImage::save() creates no directories, so
        // the pictures of the backdrop test would fail to save without this.
        QDir().mkpath(QStringLiteral("grabs"));
    }
};

// Controls of other windows named by the title table, not menu outlets.
const std::set<std::string> kWindowControls = {
    "otlLabelProj",  "otlcancelBtnTitle", "otlTstartrestore", "otlCsalesonline",    "otlCsupportonline",
    "otlprodthomepag", "otlCdefaultprojpath", "otlCundolab",  "otlCpreference",     "otlCallign",
    "otlCundo",      "otlCinfobar",       "otlTclose",        "otlTSoinfobar",      "otlTwithinsafrarea",
    "otlTOK",        "otlTSystemReport",
};

TEST_F(MenuBarsTest, EveryMenuOutletOfTheTitleTableGetsItsText)
{
    FOLMenuBars bars;
    bars.setAllMenuTitle();
    // Pins the table's size: adding or removing a row means changing this number too. A mismatch
    // ends the test before the loop.
    ASSERT_EQ(FOLMenuTitleTable().size(), 157u);
    for (const FOLTitleRow& row : FOLMenuTitleTable()) {
        EXPECT_TRUE(FOLStringTable::shared().contains(row.key)) << "no English text for " << row.key;
        // Only the outlet lookup is skipped; the check above still demands an English text for
        // these rows.
        if (kWindowControls.count(row.outlet))
            continue;
        const QString expected = QString::fromStdString(FOLLocalizedString(row.key));
        // An outlet is looked up as an action first and as a menu second, so a row fails only when
        // neither knows it.
        if (QAction* a = bars.action(row.outlet))
            EXPECT_EQ(a->text(), expected) << row.outlet;
        else if (QMenu* m = bars.menu(row.outlet))
            EXPECT_EQ(m->title(), expected) << row.outlet;
        else
            ADD_FAILURE() << "no menu outlet " << row.outlet;
    }
    // Items without an outlet of the table carry titles of their own.
    for (const std::string& selector : bars.commands())
        EXPECT_FALSE(bars.commandAction(selector)->text().isEmpty()) << selector;
}

TEST_F(MenuBarsTest, ShortcutsAreUniqueAndApplicationWide)
{
    FOLMenuBars bars;
    std::set<QString> seen;
    for (const std::string& selector : bars.commands()) {
        QAction* a = bars.commandAction(selector);
        EXPECT_EQ(a->shortcutContext(), Qt::ApplicationShortcut);
        // Commands without a shortcut all give the same empty string, so the second of them would
        // count as a duplicate.
        if (a->shortcut().isEmpty())
            continue;
        // insert() returns false in its second member when the text is already in the set.
        EXPECT_TRUE(seen.insert(a->shortcut().toString()).second) << "shortcut used twice: " << selector;
    }
}

TEST_F(MenuBarsTest, CommandsAreEnabledOnlyWhenRegisteredAndInTheInstalledBar)
{
    FOLMenuBars bars;
    QAction* quit = bars.commandAction("onQuitFOL:");
    QAction* save = bars.commandAction("onFileSave:");
    ASSERT_TRUE(quit && save);
    EXPECT_FALSE(quit->isEnabled()) << "no command registered yet";
    int quits = 0;
    bars.registerCommand("onQuitFOL:", [&](QAction*) { ++quits; });
    bars.registerCommand("onFileSave:", [](QAction*) {});
    EXPECT_TRUE(quit->isEnabled());
    // Save is on the album bar only.
    EXPECT_FALSE(save->isEnabled());
    // Installing the album bar is enough to enable Save; its handler was registered earlier and is
    // not registered again.
    bars.installMainMenu();
    EXPECT_TRUE(save->isEnabled());
    quit->trigger();
    EXPECT_EQ(quits, 1);
    bars.unregisterCommand("onQuitFOL:");
    EXPECT_FALSE(quit->isEnabled());
    // With the handler gone perform() reports false, and the count stays at the 1 from the trigger
    // above.
    EXPECT_FALSE(bars.perform(quit));
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuBarsTest, RulesAreAskedWhenTheMenuShowsAndAgainWhenTheShortcutFires)
{
    FOLMenuBars bars;
    bars.installMainMenu();
    FOLMenuState state;
    state.hasDocument = state.hasView = true;
    // The lambda captures the local state by reference, so later changes to it reach the bars
    // without setting the source again.
    bars.setStateSource([&] { return state; });
    int copies = 0;
    bars.registerCommand("copy:", [&](QAction*) { ++copies; });
    QAction* copy = bars.commandAction("copy:");
    // Between menus the item waits enabled, so that its shortcut reaches the rules.
    EXPECT_TRUE(copy->isEnabled());
    // The item is enabled, yet the rules are asked at this moment and stop the handler, so the
    // count stays 0.
    copy->trigger();
    EXPECT_EQ(copies, 0) << "the view refuses copying";
    bars.validateMenu(bars.otlEditMenu());
    EXPECT_FALSE(copy->isEnabled());
    state.viewUpdateEditCopy = true;
    // Changing the state does not by itself update the item; the menu has to be validated again.
    bars.validateMenu(bars.otlEditMenu());
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(copies, 1);

    // Check marks follow the snapshot.
    bars.registerCommand("onToggleRuler:", [](QAction*) {});
    state.rulersVisible = true;
    QMenu* rulers = bars.menu("otl_menuViewRuler");
    bars.validateMenu(rulers);
    EXPECT_TRUE(bars.commandAction("onToggleRuler:")->isChecked());
    state.rulersVisible = false;
    bars.validateMenu(rulers);
    EXPECT_FALSE(bars.commandAction("onToggleRuler:")->isChecked());

    // A command may bring its own rule.
    bars.registerCommand("pgLeft:", [](QAction*) {}, [](const FOLMenuState& s) { return FOLMenuAnswer{s.selection.size() > 2, {}}; });
    // The selection is empty here, and 0 > 2 is false, so the command's own rule answers disabled.
    EXPECT_FALSE(bars.validate(bars.commandAction("pgLeft:")).enabled);
}

TEST_F(MenuBarsTest, EnglishDropsTheEditMenusLastTwoItemsOnce)
{
    // The removal tested below belongs to English, so another language ends the test here.
    ASSERT_EQ(FOLLocalizedString("Language"), "English");
    FOLMenuBars bars;
    const int before = int(bars.otlEditMenu()->actions().size());
    bars.installMainMenu();
    const int after = int(bars.otlEditMenu()->actions().size());
    EXPECT_EQ(after, before - 2);
    // Registered first, so that a missing handler cannot be the reason the item is off.
    bars.registerCommand("onEditSwapPhotos:", [](QAction*) {});
    EXPECT_FALSE(bars.validate(bars.commandAction("onEditSwapPhotos:")).enabled) << "the removed item stays off";
    // Three rounds install the main bar six more times, with and without a change of bar between.
    // Dropping two items each time would show as a smaller count.
    for (int round = 0; round < 3; ++round) {
        bars.installNoAlbumMenu();
        bars.installMainMenu();
        bars.installMainMenu();
    }
    EXPECT_EQ(int(bars.otlEditMenu()->actions().size()), after);
}

// The backdrop's picture with one of its menus open below its title.
QImage withMenuOpen(FOLDummyWindowController& backdrop, QMenu* menu)
{
    // grab() draws the window and its child widgets only. A popup menu is a window of its own, so
    // it is painted in separately below.
    QImage image = backdrop.grab().toImage();
    QMenuBar* bar = backdrop.menuBar();
    const QRect title = bar->actionGeometry(menu->menuAction());
    menu->adjustSize();
    menu->popup(bar->mapToGlobal(title.bottomLeft()));
    QPainter painter(&image);
    // The same title corner as for popup(), but in the backdrop's coordinates, since the image
    // starts at the backdrop's corner and not the screen's.
    painter.drawPixmap(bar->mapTo(&backdrop, title.bottomLeft()), menu->grab());
    menu->hide();
    return image;
}

TEST_F(MenuBarsTest, BackdropShowsEachBarAndTheLabNameWithoutAnAlbum)
{
    FOLDummyWindowController* backdrop = FOLDummyWindowController::sharedDummyWindowController();
    EXPECT_EQ(backdrop, FOLDummyWindowController::sharedDummyWindowController());
    FOLMenuBars bars;
    bars.setAllMenuTitle();
    // Empty handlers for all commands, so that no item is greyed in the pictures merely for want
    // of one.
    for (const std::string& selector : bars.commands())
        bars.registerCommand(selector, [](QAction*) {});
    bars.attach(backdrop->menuBar());
    backdrop->showWindow();
    // Over the screen's available area.
    EXPECT_EQ(backdrop->frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
    // Shortcuts work from the backdrop window whichever window is active.
    EXPECT_TRUE(backdrop->actions().contains(bars.commandAction("onQuitFOL:")));

    // The argument tells whether an album is open: false shows the lab's name, true hides it.
    backdrop->showLabNameOnWindow(false);
    EXPECT_TRUE(backdrop->isLabNameShown());
    EXPECT_EQ(backdrop->menuBar()->actions().size(), int(bars.otlMenu().size()));
    ASSERT_TRUE(withMenuOpen(*backdrop, bars.menu("otl_menuMainfile")).save("grabs/backdrop-no-album-file.png"));

    bars.installMainMenu();
    backdrop->showLabNameOnWindow(true);
    EXPECT_FALSE(backdrop->isLabNameShown());
    EXPECT_EQ(backdrop->menuBar()->actions().size(), int(bars.otlMainMenu().size()));
    for (const char* outlet : {"otl_menufile", "otl_menuEdit", "otl_menuView", "otl_menuAllignment", "otl_menuWindow"}) {
        QMenu* m = bars.menu(outlet);
        bars.validateMenu(m);
        ASSERT_TRUE(withMenuOpen(*backdrop, m).save(QStringLiteral("grabs/backdrop-album-%1.png").arg(outlet)));
    }
    int clicks = 0;
    backdrop->setClickHandler([&] { ++clicks; });
    // Built by hand with the same point as local and global position. sendEvent() delivers it
    // before returning, so the count can be checked at once, and the press alone counts without a
    // release.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(400, 400), QPointF(400, 400), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(backdrop, &press);
    EXPECT_EQ(clicks, 1);
    // The click handler refers to the local counter, so the shared backdrop must not carry it past
    // this test.
    FOLDummyWindowController::releaseShared();
}

} // namespace
