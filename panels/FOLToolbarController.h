#pragma once
#include "FOLWindowRoles.h"

#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>

class CPaintObj;
class FOLMainWindows;
class FOLuBitmapButton;
class QLabel;
class QTextBrowser;

// The facing pair of the dual-page view for album index a of n pages (-1: no page).
std::pair<int, int> FOLDualPagePair(bool firstPageOnRight, int a, int n);
// The information bar opens web links only: http and https.
bool FOLInfobarLinkAllowed(const QUrl& url);

// The floating toolbar across the top of the screen: album, output, clipboard, undo, zoom,
// view and lock commands as bitmap buttons, the lab's logo, the information bar and the
// pending-order button.
class FOLToolbarController : public QWidget, public FOLToolbarRole {
    Q_OBJECT
public:
    // The buttons, in the order of the strip.
    enum Button {
        NewAlbum, OpenAlbum, SaveAlbum, SaveAlbumAs, Export, EmailPages, Print, GenerateSlideShow, PlaySlideShow,
        Cut, Copy, Paste, Undo, Redo, ZoomIn, ZoomOut, ActualSize, FitToScreen, FullScreen, DualPageMode,
        ShowHideGallery, ShowHideStoryBoard, ShowHideTemplateBox, LockUnlock, LaunchViewer, Help, CloseAlbum,
        ButtonCount
    };

    explicit FOLToolbarController(QWidget* parent = nullptr);
    ~FOLToolbarController() override;

    // The program's one toolbar, registered with its windows: its buttons run the
    // application's commands and the dual-page menu command comes here.
    static FOLToolbarController* sharedToolbarController();
    static void install(FOLMainWindows& windows);
    // Runs the buttons through the windows' commands and takes the toolbar's own ones
    // (dual page, lock); forgotten again when the windows go.
    void attach(FOLMainWindows& windows);
    void onBtnViewModeClk();

    FOLuBitmapButton* button(Button b) const { return m_buttons[b]; }
    FOLuBitmapButton* otlPendingButton() const { return m_pending; }
    QTextBrowser* otlWebView() const { return m_infobar; }
    QLabel* otlLogoView() const { return m_logo; }
    // The toolbar's background picture, "layout/BG.jpg" of the application folder.
    const QPixmap& otlBGView() const { return m_background; }

    // Where the commands go: the application's command of the selector ("undoClicked:"…).
    using CommandSink = std::function<void(const std::string& selector)>;
    void setCommandSink(CommandSink sink) { m_sink = std::move(sink); }
    // Whether the application's command of a selector can run now; the buttons follow it
    // whenever the focus moves between windows (a page window opens, closes or comes
    // forward).
    using CommandValidator = std::function<bool(const std::string& selector)>;
    void setCommandValidator(CommandValidator validator);
    void refreshFromCommands() override;

    void setInitStateOfButtons();
    void enableControls(bool enable);
    void onUpdateEditUndo();
    void onUpdateEditRedo();
    // Selection reports.
    void setValue(CPaintObj* object) override;
    void deselect() override;
    void onLockBtnClk();
    // Full screen on or off; going full screen closes the size and position panel.
    void onBtnFullScreenClk();

    // The information bar and the pending orders.
    void showInfobar() override;
    void openInfobarLink(const QUrl& url);
    using LinkOpener = std::function<void(const QUrl&)>;
    static void setLinkOpener(LinkOpener opener);
    void verifyPendingOrder();
    void onClickPendingOrder();

    // FOLToolbarRole
    bool viewModeSelected() const override { return viewmodeselected; }
    bool buttonState(FOLToolbarButton button) const override;
    void setButtonState(FOLToolbarButton button, bool on) override;
    void switchOnToDualPageMode() override;
    void commandsGone() override;
    void orderDialogClosed() override;
    // Leaves the dual-page view: the page that was current stays alone on screen.
    void switchOfDualPageMode();
    void leaveDualPageMode() override { switchOfDualPageMode(); }
    void setCropMode(bool cropping, bool bigGallery, bool fullScreen) override;
    void albumClosed() override;
    std::pair<int, int> lastPair() const { return m_lastPair; }

    bool viewmodeselected = false;
    bool bIsPendingOrderClicked = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FOLuBitmapButton* roleButton(FOLToolbarButton b) const;
    // Fits the bar to its width: the buttons keep their size, the information bar and then
    // the logo give way where the screen is too narrow for all.
    void fitToWidth();
    // The size and position panel while it is open; null otherwise.
    FOLInfoPanelRole* openInfoPanel() const;
    // Facing pages are offered for the products laid out as spreads and the user's page sizes.
    static bool dualPagesOffered();

    FOLuBitmapButton* m_buttons[ButtonCount] = {};
    FOLuBitmapButton* m_pending = nullptr;
    QTextBrowser* m_infobar = nullptr;
    bool m_ShowInfobar = true;  // the preference "Showinfobar" when the bar was last shown
    QLabel* m_logo = nullptr;
    QPixmap m_background;
    FOLMainWindows* m_windows = nullptr;  // while attached
    CommandSink m_sink;
    CommandValidator m_validator;
    QMetaObject::Connection m_focus;
    std::pair<int, int> m_lastPair{-1, -1};
};
