#pragma once
#include "FOLMenuValidation.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

// The album designer's two menu bars: `otlMainMenu` while an album page is open and
// `otlMenu` while no album is open. Both are made of one set of actions, one action per
// command, so a command's shortcut is one and works in whichever window has the focus
// (application-wide). The bar shown is the backdrop window's, standing for the system's.
//
// An item is enabled only when its command is registered (a command that a window or
// panel brings registers when it exists), it belongs to the bar installed, and the
// controller's rules allow it for the state snapshot taken when its menu is about to be
// shown, and again when its shortcut fires.
class FOLMenuBars : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QAction* sender)>;
    // A command's own rule, for commands the controller's table does not cover.
    using Validator = std::function<FOLMenuAnswer(const FOLMenuState& state)>;
    using StateSource = std::function<FOLMenuState()>;
    // One item of the bars' description (defined with the description).
    struct Node;

    explicit FOLMenuBars(QObject* parent = nullptr);
    ~FOLMenuBars() override;

    // The outlets: a menu item's action, or a menu; null for an unknown outlet.
    QAction* action(const std::string& outlet) const;
    QMenu* menu(const std::string& outlet) const;
    // The action of a command selector ("copy:"); null when no item sends it.
    QAction* commandAction(const std::string& selector) const;
    std::vector<std::string> commands() const;
    // The top-level menus of each bar, in order.
    const std::vector<QMenu*>& otlMainMenu() const { return m_mainMenus; }
    const std::vector<QMenu*>& otlMenu() const { return m_noAlbumMenus; }
    QMenu* otlEditMenu() const;

    // Sets every title of the title table that names one of the menus' outlets; the
    // controls of windows register their outlets with registerTitledWidget.
    void setAllMenuTitle();

    // Shows the bars in the menu bar given (the backdrop's), and adds every action to its
    // window so that shortcuts work while any window of the program is active.
    void attach(QMenuBar* bar);
    // Installs the album bar; nothing when it is installed already. The first install
    // removes the Edit menu's last two items when the string "Language" is "English".
    void installMainMenu();
    // Installs the no-album bar.
    void installNoAlbumMenu();
    bool isMainMenuInstalled() const { return m_mainInstalled; }

    // Commands.
    void registerCommand(const std::string& selector, Handler handler, Validator validator = {});
    void unregisterCommand(const std::string& selector);
    bool isRegistered(const std::string& selector) const;
    void setStateSource(StateSource source) { m_stateSource = std::move(source); }

    // The answer for an action now: registered, in the installed bar, and allowed.
    FOLMenuAnswer validate(QAction* action) const;
    // Applies validation to every item of a menu (what happens when it is about to show).
    void validateMenu(QMenu* menu);
    // Runs the command of an action as a click or a shortcut does: validated first.
    bool perform(QAction* action);
    // The same for a command reached from elsewhere (the toolbar), whichever bar shows.
    FOLMenuAnswer validateCommand(const std::string& selector) const;
    bool performCommand(const std::string& selector);

private:
    QMenu* build(const Node& node, std::vector<QAction*>& barActions);
    QAction* actionForCommand(const std::string& selector);
    void restoreIdle();
    void showBar(const std::vector<QMenu*>& menus);
    bool inInstalledBar(QAction* action) const;
    FOLMenuState snapshot() const;

    struct Command {
        Handler handler;
        Validator validator;
    };
    std::map<std::string, QAction*> m_commandActions;  // selector → action
    std::map<std::string, QAction*> m_outletActions;
    std::map<std::string, QMenu*> m_outletMenus;
    std::map<std::string, Command> m_commands;
    std::vector<QMenu*> m_mainMenus;
    std::vector<QMenu*> m_noAlbumMenus;
    std::vector<QAction*> m_mainActions;
    std::vector<QAction*> m_noAlbumActions;
    std::vector<QMenu*> m_ownedMenus;
    QPointer<QMenuBar> m_bar;
    bool m_mainInstalled = false;
    bool m_languageRuleDone = false;
    StateSource m_stateSource;
};
