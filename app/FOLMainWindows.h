#pragma once
#include "FOLController.h"
#include "FOLCursorTable.h"
#include "FOLMenuBars.h"
#include "FOLWindowLayout.h"
#include "FOLWindowRoles.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class FOLDocumentView;
class CAlbumManager;
class FOLDummyWindowController;
class FOLMacPreferencesController;
class FOLMacAboutDlg;
class FOLRefreshProjectWindow;
class FOLValidationWindow;
class FOLBackupProgressWindow;
class FOLRestoreProjectWindow;

// The application controller's own windows: the splash, the grey backdrop with the two
// menu bars, the window layout over the windows that register their roles, the
// preferences and the information windows, and the menu commands that reach them. The
// program gives one to its controller (setWindows) before the controller starts.
class FOLMainWindows : public QObject, public FOLControllerWindows {
public:
    explicit FOLMainWindows(FOLController& controller);
    ~FOLMainWindows() override;

    // FOLControllerWindows
    void showSplashScreen() override;
    void closeSplashScreen() override;
    void showBackdrop() override;
    void showLabNameOnWindow() override;
    void installMenuBar(bool albumOpen) override;
    void setAllMenuTitle() override;
    void reArrangeWindows() override;
    void fullScreenModeOn() override;
    void fullScreenModeOff() override;
    void bringForward() override;
    void bringGalleryForward() override;
    FOLWindowRoles* windowRoles() override { return &m_roles; }
    void showAboutDlg() override;
    void showRefreshWindow() override;
    void showValidation(const QString& logPath) override;
    QString runBackupSavePanel(const QString& folder) override;
    void showBackupProgress(int value, int maximum) override;
    void hideBackupProgress() override;
    void showRestoreWindow() override;
    FOLRestoreProjectWindow* restoreWindow() const { return m_restore.get(); }
    FOLRefreshProjectWindow* refreshWindow() const { return m_refresh.get(); }
    FOLValidationWindow* validationWindow() const { return m_validation.get(); }
    FOLMacAboutDlg* aboutWindow() const { return m_about.get(); }
    void objectInfoEnter(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override;
    void objectInfoLeave(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override;
    void effectsBoxDeselect() override;

    // Every window of the program that shows gets the backdrop as its transient parent (see
    // keepAboveBackdrop).
    bool eventFilter(QObject* watched, QEvent* event) override;

    FOLController& controller() const { return m_controller; }
    FOLMenuBars& menus() { return m_menus; }
    FOLWindowRoles& roles() { return m_roles; }
    FOLDummyWindowController* backdrop() const { return m_backdrop; }
    QWidget* splashWindow() const { return m_splash.get(); }
    FOLMacPreferencesController* preferencesWindow() const { return m_preferences.get(); }

    // A panel window of a later part registers here; the commands that need it come with it.
    void registerPanel(FOLPanel panel, QWidget* window);
    // The toolbar, the page windows and the library panels register their roles here.
    void setToolbar(FOLToolbarRole* toolbar);
    void setPageWindows(FOLPageWindowsRole* pages);
    void setLibraryPanels(FOLLibraryPanelsRole* panels);
    // The album commands' dialogs; their menu items are enabled only while registered.
    void setAlbumDialogs(FOLAlbumDialogsRole* dialogs);
    // The e-mail dialog for pages; its menu item is enabled only while registered.
    void setEmailDialog(FOLEmailDialogRole* dialog);
    // The effects box and its window; the Effects menu command shows and hides it.
    void setEffectsBox(FOLEffectsBoxRole* box, QWidget* window);

    // The palettes the program has, made and registered with every main-window set (the
    // program sets it once, before its controller starts).
    using PanelInstaller = std::function<void(FOLMainWindows& windows)>;
    static void setPanelInstaller(PanelInstaller installer);

    // The cursors the canvas and its tools ask for by number (made with the windows).
    std::optional<QCursor> getCursor(int number) const { return m_cursors.getCursor(number); }

    // What the menu rules read now.
    FOLMenuState menuState() const;

    // Commands of the controller that live here.
    void showPrefsDlg();
    void onViewProjectInfo();
    void onViewPageInfo();
    void onClkImageInformation();
    void onScaleRulerInUnit(unsigned mode);
    void onSnapToGrid();
    void onGridOnOff();
    void onGridShow();
    void onShowSafeArea();
    void onShowGridLine();
    void onShowHelp();
    void onShowTracker();
    void onShowCurCursorPos();
    void onToggleRuler();
    void onScaleZeroAtCenter();
    // Every loaded page draws again, its rulers shown as the settings say.
    void redrawPages();
    // The album commands (FOLEditCommands.cpp).
    void onOpenAlbumClick();
    void onEmailPagesClick();

    // Runs a layout step (on the controller's panel flags).
    template <class Step>
    void withLayout(Step step)
    {
        step(m_layout);
    }

private:
    void keepAboveBackdrop(QWidget* window);
    void keepBelowMenuBar(QWidget* window);
    // The modal window, when one is up, goes (back) in front of every other window and
    // becomes active: after another window shows or is raised, or takes the activation.
    void keepModalInFront();
    bool m_modalFrontPending = false;
    // The page window beside the effects box as it now stands (shown or gone).
    void effectsBoxShownOrHidden();
    void registerCommands();
    // The edit and alignment commands and the canvas's items of the menu bar, which go to
    // the active page's canvas (FOLEditCommands.cpp).
    void registerEditCommands();
    // Runs a command on the active page's canvas, when there is one.
    void registerViewCommand(const char* selector, void (*command)(FOLDocumentView&));
    // The save panel of Save As: a new album file in the album's parent folder.
    bool runSaveAsPanel(CAlbumManager& album);

    FOLController& m_controller;
    FOLMenuBars m_menus;
    FOLWindowRoles m_roles;
    FOLWindowLayout m_layout{m_roles, m_controller.m_layoutFlags};
    FOLDummyWindowController* m_backdrop = nullptr;
    std::unique_ptr<QWidget> m_splash;
    FOLCursorTable m_cursors;
    std::unique_ptr<FOLMacPreferencesController> m_preferences;
    std::unique_ptr<FOLMacAboutDlg> m_about;
    std::unique_ptr<FOLRefreshProjectWindow> m_refresh;
    std::unique_ptr<FOLValidationWindow> m_validation;
    std::unique_ptr<FOLBackupProgressWindow> m_backupProgress;
    std::unique_ptr<FOLRestoreProjectWindow> m_restore;
    std::unique_ptr<FOLPageWindowsRole> m_pageWindows;
};
