/*
 * Builds the application's floating toolbar from a table of button rows and routes its clicks: a
 * selector string goes to the command sink, while the lock and dual-page switches are worked here.
 * Attaching to the main windows supplies that sink and a validator, which refreshFromCommands asks
 * on each focus change what may run. Selection reports, undo changes, crop mode and album closing
 * adjust the buttons between those refreshes. The page and its selection are read afresh through
 * FOLPanelPage::current(), whereas viewmodeselected and the lock button's state are kept and
 * decide what the next click does.
 */
#include "FOLToolbarController.h"
#include "FOLApplicationOwned.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CPaintObj.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDummyDualWindowController.h"
#include "FOLIconStrips.h"
#include "FOLMainWindows.h"
#include "FOLPanelBase.h"
#include "FOLStringTable.h"
#include "FOLWindowLayout.h"
#include "FOLuBitmapButton.h"
#include "GridLine.h"
#include "NVX_ReadSysLib.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTextBrowser>

#include <algorithm>

namespace {

// The information bar's width where the screen leaves room for it.
constexpr int kInfobarWidth = 260;

// One button of the strip. The rows must stand in the order of FOLToolbarController::Button,
// because one number indexes both kButtons and m_buttons: row 4, TbExport, is the enumerator
// Export. A new row needs its enumerator at the same place.
struct ButtonRow {
    const char* strip;
    const char* label;
    const char* tooltipKey;
    unsigned short type;
    // The enabled state that setInitStateOfButtons gives the button. CloseAlbum, LaunchViewer and
    // Help are passed over there, so their values have no effect.
    bool onAfterSetUp;
    // Empty for the lock and dual-page rows, which the toolbar handles itself; refreshFromCommands
    // skips an empty selector instead of asking the validator about it.
    const char* selector;  // the application command the button runs
};
constexpr unsigned short P = FOLuBitmapButton::Push;
constexpr unsigned short T = FOLuBitmapButton::Toggle;
const ButtonRow kButtons[FOLToolbarController::ButtonCount] = {
    {"TbNew", "New", "IDS_TOOLBAR_NEW", P, true, "newDocument:"},
    {"TbOpen", "Open", "IDS_TOOLBAR_OPEN", P, true, "onOpenAlbumMenuClick:"},
    {"TbSave", "Save", "IDS_TOOLBAR_SAVE", P, false, "onFileSave:"},
    {"TbSaveAs", "Save As", "IDS_TOOLBAR_SAVEAS", P, false, "onFileSaveAs:"},
    {"TbExport", "Export", "IDS_TOOLBAR_EXPORT", P, false, "onExportClick:"},
    {"TbEmail", "E-mail", "IDS_TOOLBAR_EMAIL", P, false, "onEmailPagesClick:"},
    {"TbPrint", "Print", "IDS_TOOLBAR_PRINT", P, false, "onPrintBtnClick:"},
    {"TbSlides", "Slides", "IDS_TOOLBAR_SLIDESHOW", P, false, "onPrepareSlides:"},
    {"TbPlay", "Play", "IDS_TOOLBAR_PLAY_SLIDESHOW", P, true, "onSSPlay:"},
    {"TbCut", "Cut", "IDS_TOOLBAR_CUT", P, false, "cut:"},
    {"TbCopy", "Copy", "IDS_TOOLBAR_COPY", P, false, "copy:"},
    {"TbPaste", "Paste", "IDS_TOOLBAR_PASTE", P, false, "paste:"},
    {"TbUndo", "Undo", "IDS_TOOLBAR_UNDO", P, false, "undoClicked:"},
    {"TbRedo", "Redo", "IDS_TOOLBAR_REDO", P, false, "redoClicked:"},
    {"TbZoomIn", "+", "IDS_TOOLBAR_ZOOM_IN", P, false, "onZoomIn:"},
    {"TbZoomOut", "-", "IDS_TOOLBAR_ZOOM_OUT", P, false, "onZoomOut:"},
    {"TbActual", "1:1", "IDS_TOOLBAR_1IS1", P, false, "onZoomActual:"},
    {"TbFit", "Fit", "IDS_TOOLBAR_FULLSCREEN", P, false, "onZoomFitToScreen:"},
    {"TbFull", "Full", "IDS_TOOLBAR_FULL_SCREEN", T, false, "onFullScreen:"},
    {"TbDual", "Dual", "IDS_TOOLBAR_VIEWMODE", T, false, ""},
    {"TbGallery", "Gallery", "IDS_TOOLBAR_BTN_SHOWHIDE_GALLERY", T, true, "onViewShowGallery:"},
    {"TbStory", "Pages", "IDS_TOOLBAR_BTN_SHOWHIDE_STORYBRD", T, true, "onViewShowStoryBoard:"},
    {"TbTemplates", "Layouts", "IDS_TOOLBAR_BTN_SHOWHIDE_TEMPL", T, true, "onViewShowTemplates:"},
    {"TbLock", "Lock", "IDS_TOOLBAR_LOCK", T, false, ""},
    {"TbViewer", "Viewer", "IDS_TOOLBAR_VIEWER", P, true, "launchNVXViewer:"},
    {"TbHelp", "Help", "IDS_TOOLBAR_BTN_HELP", P, true, "onShowHelp:"},
    {"TbClose", "Close", "IDS_TOOLBAR_CLOSE_ALBUM", P, false, "closeAlbum:"},
};

// The album commands, off while full screen lasts.
constexpr FOLToolbarController::Button kAlbumCommands[] = {
    FOLToolbarController::CloseAlbum, FOLToolbarController::NewAlbum,   FOLToolbarController::OpenAlbum,
    FOLToolbarController::SaveAlbumAs, FOLToolbarController::Export,    FOLToolbarController::EmailPages,
    FOLToolbarController::GenerateSlideShow, FOLToolbarController::PlaySlideShow, FOLToolbarController::Print};

// Held as a static inside the function, so it is constructed on first use, whatever the order of
// static initialisation. While it is empty, openInfobarLink falls back to the desktop's browser.
FOLToolbarController::LinkOpener& linkOpener()
{
    static FOLToolbarController::LinkOpener opener;
    return opener;
}

// The string table turns the key into a file name, which is then taken relative to the application
// folder.
QString applicationFile(const char* key)
{
    const QString name = QString::fromStdString(FOLLocalizedString(key));
    return QString::fromStdString((FOLApplicationFolder() / name.toStdString()).string());
}

// The buttons' pictures: the toolbar's icon set in the application's resources.
void registerButtonStrips()
{
    std::vector<FOLIconStrip> strips;
    for (const ButtonRow& r : kButtons)
        strips.push_back({r.strip, r.label});
    // The pending-order button has no row in kButtons, so its strip is added by hand.
    strips.push_back({"TbPending", "Orders"});
    const QString folder = QString::fromStdString((FOLApplicationFolder() / "Resources" / "ToolbarIcons").string());
    const QStringList missing = FOLRegisterIconStrips(folder, strips, QSize(34, 32), 26);
    if (!missing.isEmpty())
        qWarning("Toolbar pictures missing from %s, shown as words: %s", qPrintable(folder),
                 qPrintable(missing.join(QStringLiteral(", "))));
}

} // namespace

// Works from the parity of a. With the first page on the right, even indexes are right-hand pages:
// 0 stands alone as {-1, 0}, 4 gives {3, 4}, and 5 as the last of 6 pages gives {5, -1}. Otherwise
// odd indexes are on the right: in an album of two pages 0 and 1 both give {0, 1}, and a single
// page gives {0, -1}. Expects a from 0 to n - 1.
std::pair<int, int> FOLDualPagePair(bool firstPageOnRight, int a, int n)
{
    // The page whose index has the right's parity sits on the right of its spread.
    const bool onRight = firstPageOnRight ? a % 2 == 0 : a % 2 == 1;
    if (firstPageOnRight && a == 0)
        return {-1, 0};
    if (onRight)
        return {a - 1, a};
    return {a, a == n - 1 ? -1 : a + 1};
}

// A web address without a host is refused as well as other schemes, so a file: or mailto: link in
// the bar's page does nothing when clicked.
bool FOLInfobarLinkAllowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void FOLToolbarController::setLinkOpener(LinkOpener opener) { linkOpener() = std::move(opener); }

// Creates the logo, the table's buttons, the information bar and the pending button in the order
// they stand in the row, then sets their first states. That last step needs m_pending, because
// setInitStateOfButtons ends in verifyPendingOrder. Until a sink is set, clicks on the command
// buttons have no effect.
FOLToolbarController::FOLToolbarController(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FOLToolbar"));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);

    m_background.load(QString::fromStdString((FOLApplicationFolder() / "layout" / "BG.jpg").string()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    m_logo = new QLabel(this);
    // A lab without a logo gets an empty place, and the log says which file is missing.
    const QString logoFile = applicationFile("LOGO_FILE_PATH");
    if (const QPixmap logo(logoFile); !logo.isNull())
        m_logo->setPixmap(logo.scaledToHeight(40, Qt::SmoothTransformation));
    else
        qWarning("Toolbar logo missing or unreadable: %s", qPrintable(logoFile));
    row->addWidget(m_logo);
    // The strips are registered before the first button is made, because a button is built from
    // its strip's name and its size hint is read straight away.
    registerButtonStrips();
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonRow& r = kButtons[i];
        auto* b = new FOLuBitmapButton(QString::fromLatin1(r.strip), this);
        b->setButtonType(r.type);
        // fitToWidth adds up these minimum widths, and the layout does not squeeze a button below
        // them when the screen is narrow.
        b->setMinimumSize(b->sizeHint());
        b->setToolTip(FOLPanelText(r.tooltipKey));
        const std::string selector = r.selector;
        // The sink is looked up at the click, so one that attach sets after construction is still
        // used. The three switches with handlers of their own are tested first; of these, full
        // screen has a selector, which its handler sends on.
        connect(b, &QAbstractButton::clicked, this, [this, i, selector] {
            if (i == LockUnlock)
                onLockBtnClk();
            else if (i == DualPageMode)
                onBtnViewModeClk();
            else if (i == FullScreen)
                onBtnFullScreenClk();
            else if (m_sink && !selector.empty())
                m_sink(selector);
        });
        row->addWidget(b);
        m_buttons[i] = b;
    }
    m_infobar = new QTextBrowser(this);
    // Links open in the user's browser, never in the bar.
    m_infobar->setOpenLinks(false);
    m_infobar->setOpenExternalLinks(false);
    m_infobar->setFixedSize(kInfobarWidth, 44);
    m_infobar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_infobar->setToolTip(QString::fromStdU16String(G590299()));
    connect(m_infobar, &QTextBrowser::anchorClicked, this, &FOLToolbarController::openInfobarLink);
    row->addWidget(m_infobar);
    m_pending = new FOLuBitmapButton(QStringLiteral("TbPending"), this);
    m_pending->setMinimumSize(m_pending->sizeHint());
    connect(m_pending, &QAbstractButton::clicked, this, &FOLToolbarController::onClickPendingOrder);
    row->addWidget(m_pending);
    row->addStretch();
    // The window takes the screen's width, which may be less than all of the row wants.
    row->setSizeConstraint(QLayout::SetNoConstraint);

    showInfobar();
    setInitStateOfButtons();
    // setInitStateOfButtons leaves the close button out, so it is switched off here.
    m_buttons[CloseAlbum]->setEnabled(false);
    // Undo and redo follow the undo stacks as they change.
    FOLDocument::setUndoListener([this](FOLDocument&) {
        onUpdateEditUndo();
        onUpdateEditRedo();
    });
}

void FOLToolbarController::paintEvent(QPaintEvent*)
{
    // The picture is stretched over the whole bar; without it the bar stays plain grey.
    if (!m_background.isNull())
        QPainter(this).drawPixmap(rect(), m_background);
}

void FOLToolbarController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

// Hands out the width in a fixed order: the buttons first, then the logo if it fits whole, then
// the information bar, which takes what is left up to kInfobarWidth.
void FOLToolbarController::fitToWidth()
{
    // The constructor installs a QHBoxLayout, which is what the cast relies on.
    const auto* row = static_cast<QBoxLayout*>(layout());
    const int spacing = row->spacing();
    const QMargins margins = row->contentsMargins();
    // One spacing is counted with each button, which covers the gap up to the pending button; the
    // logo and the information bar bring their own spacing below.
    int buttons = margins.left() + margins.right() + m_pending->minimumWidth();
    for (const FOLuBitmapButton* b : m_buttons)
        buttons += b->minimumWidth() + spacing;
    int room = width() - buttons;
    const int logo = m_logo->sizeHint().width() + spacing;
    m_logo->setVisible(room >= logo);
    // isVisibleTo tells whether the logo will show once the toolbar does; isVisible would be false
    // while the toolbar itself is still hidden.
    if (m_logo->isVisibleTo(this))
        room -= logo;
    // With a spacing of 2, a remaining room of 300 gives the full 260 and 200 gives 198, while 45
    // gives 43, which is below the bar's height of 44 and hides it.
    const int infobar = std::min(kInfobarWidth, room - spacing);
    // Narrower than it is high, the bar would show nothing readable.
    m_infobar->setVisible(infobar >= m_infobar->height());
    if (m_infobar->isVisibleTo(this))
        m_infobar->setFixedWidth(infobar);
}

// The listener set in the constructor captures this, so it is taken out here; otherwise the next
// undo change would call into a deleted toolbar.
FOLToolbarController::~FOLToolbarController() { FOLDocument::setUndoListener({}); }

// Creates the toolbar on first use and hands it to the application for deletion. The QPointer
// turns null when that happens, so no dangling pointer is returned; a call after that would build
// a new toolbar.
FOLToolbarController* FOLToolbarController::sharedToolbarController()
{
    static QPointer<FOLToolbarController> toolbar;
    if (!toolbar) {
        toolbar = new FOLToolbarController;
        FOLDeleteWithApplication(toolbar);
    }
    return toolbar;
}

// Attaches before showing, so the buttons already follow the commands when the bar appears. The
// bar goes to the top left of the primary screen's available area and takes that area's width; the
// resize leads to fitToWidth, which shares the width out.
void FOLToolbarController::install(FOLMainWindows& windows)
{
    FOLToolbarController* toolbar = sharedToolbarController();
    toolbar->attach(windows);
    windows.registerPanel(FOLPanel::DualBackdrop, FOLDummyDualWindowController::sharedDummyDualWindowController());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        toolbar->setGeometry(QRect(screen->availableGeometry().topLeft(), QSize(screen->availableGeometry().width(),
                                                                                toolbar->sizeHint().height())));
    toolbar->show();
}

// The sink and the validator hold a raw pointer to the menu bars, and the registered menu commands
// hold this toolbar. commandsGone drops the sink and the validator, and has to be called before
// the menu bars are destroyed.
void FOLToolbarController::attach(FOLMainWindows& windows)
{
    m_windows = &windows;
    windows.setToolbar(this);
    windows.registerPanel(FOLPanel::Toolbar, this);
    FOLMenuBars* menus = &windows.menus();
    setCommandSink([menus](const std::string& selector) { menus->performCommand(selector); });
    menus->registerCommand("onDualPageClk:", [this](QAction*) { onBtnViewModeClk(); });
    // The menu's lock turns the switch over and runs the switch's command.
    menus->registerCommand("lockObject:", [this](QAction*) {
        // onLockBtnClk reads the wanted lock from the button's state, so the state is turned
        // before the call; choosing the menu item has not touched the button.
        m_buttons[LockUnlock]->setState(m_buttons[LockUnlock]->state() != 0 ? 0 : 1);
        onLockBtnClk();
    });
    // A command the application has not got (yet) leaves its button disabled.
    setCommandValidator([menus](const std::string& selector) { return menus->validateCommand(selector).enabled; });
}

// The old focus connection goes first, so replacing a validator does not leave refreshFromCommands
// connected twice. An empty validator makes no new connection, and the refresh then returns at
// once with the buttons as they stood.
void FOLToolbarController::setCommandValidator(CommandValidator validator)
{
    m_validator = std::move(validator);
    QObject::disconnect(m_focus);
    if (m_validator)
        m_focus = connect(qApp, &QApplication::focusChanged, this, &FOLToolbarController::refreshFromCommands);
    refreshFromCommands();
}

// From here on the window lookups find null and give up early, and clicks that need a sink are
// ignored. The toolbar itself stays and can be attached again.
void FOLToolbarController::commandsGone()
{
    m_windows = nullptr;
    setCommandValidator({});
    m_sink = {};
}

// Sets the buttons in layers, where a later layer can switch off what an earlier one switched on:
// the validator's answers, then full screen, then the state of the page. The order must stay. The
// lock can only be switched off here; setValue switches it on for a selected object.
void FOLToolbarController::refreshFromCommands()
{
    if (!m_validator)
        return;
    const FOLPanelPage page = FOLPanelPage::current();
    for (int i = 0; i < ButtonCount; ++i) {
        // Lock and dual page have no selector to ask about. The clipboard buttons depend on the
        // selection, so they are left to setValue and deselect.
        if (!*kButtons[i].selector || i == Cut || i == Copy || i == Paste)
            continue;
        // Export, e-mail and the slideshow work on the pages: they wait for a page in front,
        // however the menu offers its own items.
        const bool needsPage = i == Export || i == EmailPages || i == GenerateSlideShow;
        m_buttons[i]->setEnabled((!needsPage || page.document) && m_validator(kButtons[i].selector));
    }
    // Full screen keeps the album commands off until it ends, wherever the focus goes.
    if (const FOLController* c = FOLController::sharedController(); c && c->m_layoutFlags.m_bFullScreenMode)
        for (Button b : kAlbumCommands)
            m_buttons[b]->setEnabled(false);
    // The lock and dual-page switches work on a page outside crop mode; the lock lights up
    // with a selection.
    if (!page.document || page.editMode() != 0) {
        for (Button b : {LockUnlock, DualPageMode})
            m_buttons[b]->setEnabled(false);
    } else {
        m_buttons[DualPageMode]->setEnabled(dualPagesOffered());
    }
}

// Resets the dual-page flag and button directly instead of calling switchOfDualPageMode, which
// would arrange and show a page window again.
void FOLToolbarController::albumClosed()
{
    viewmodeselected = false;
    for (Button b : {LockUnlock, DualPageMode}) {
        m_buttons[b]->setState(0);
        m_buttons[b]->setEnabled(false);
    }
    // Out of the dual-page view: its grey stand-in for a missing half goes with the pages.
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    if (QWidget* standIn = roles ? roles->window(FOLPanel::DualBackdrop) : nullptr)
        standIn->hide();
    // Save, Save As, Print and the rest have no album to work on now: grey at once, not when
    // the keyboard focus next moves.
    refreshFromCommands();
}

bool FOLToolbarController::dualPagesOffered()
{
    const int representation = CAlbumConfigData::sharedInstance().GetAlbumReprestation();
    return representation == 5 || representation == 6 || CAlbumSetupState::sharedInstance().m_blUserDefined;
}

// Run by the button and by the menu's dual-page command alike. The direction comes from
// viewmodeselected and not from the button's state, so both ways turn the same mode over. In edit
// modes 1 and 2 the mode stays as it is.
void FOLToolbarController::onBtnViewModeClk()
{
    if (m_buttons[ActualSize]->state() != 0)
        m_buttons[ActualSize]->setState(0);
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document || page.editMode() == 1 || page.editMode() == 2)
        return;
    if (viewmodeselected)
        switchOfDualPageMode();
    else
        switchOnToDualPageMode();
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    if (FOLLibraryPanelsRole* libraries = roles ? roles->libraryPanels() : nullptr)
        libraries->refreshStoryBoard();
}

void FOLToolbarController::setInitStateOfButtons()
{
    for (int i = 0; i < ButtonCount; ++i)
        if (i != CloseAlbum && i != LaunchViewer && i != Help)
            m_buttons[i]->setEnabled(kButtons[i].onAfterSetUp);
    verifyPendingOrder();
}

// Cut, Copy and Paste go off whichever way the call goes; setValue brings Cut and Copy back once
// something is selected. Undo and Redo are corrected last from the view's stacks, since the sweep
// switches them on even with nothing to undo.
void FOLToolbarController::enableControls(bool e)
{
    for (Button b : {NewAlbum, OpenAlbum, SaveAlbum, ActualSize, LockUnlock, Print, Export, EmailPages,
                     GenerateSlideShow, PlaySlideShow, ZoomOut, ZoomIn, Help, Undo, Redo, FullScreen, FitToScreen,
                     SaveAlbumAs, CloseAlbum, LaunchViewer, ShowHideGallery, ShowHideStoryBoard, ShowHideTemplateBox})
        m_buttons[b]->setEnabled(e);
    for (Button b : {Cut, Copy, Paste})
        m_buttons[b]->setEnabled(false);
    m_buttons[DualPageMode]->setEnabled(e && dualPagesOffered());
    if (e) {
        onUpdateEditUndo();
        onUpdateEditRedo();
    }
}

// Both directions start with the sweep of enableControls and make their exceptions afterwards, so
// the order matters. Cropping leaves the four zoom buttons on and ignores the other two flags;
// leaving it applies the limits that a big gallery or full screen still sets.
void FOLToolbarController::setCropMode(bool cropping, bool bigGallery, bool fullScreen)
{
    enableControls(!cropping);
    if (cropping) {
        for (Button b : {ZoomIn, ZoomOut, ActualSize, FitToScreen})
            m_buttons[b]->setEnabled(true);
        return;
    }
    if (bigGallery)
        for (Button b : {ShowHideGallery, ShowHideTemplateBox})
            m_buttons[b]->setEnabled(false);
    if (fullScreen)
        for (Button b : kAlbumCommands)
            m_buttons[b]->setEnabled(false);
}

// Without a view, or with a view that has no action target, the button keeps its last state and is
// not switched off.
void FOLToolbarController::onUpdateEditUndo()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (page.view && page.view->getActionTarget())
        m_buttons[Undo]->setEnabled(page.view->canUndoStep());
}

void FOLToolbarController::onUpdateEditRedo()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (page.view && page.view->getActionTarget())
        m_buttons[Redo]->setEnabled(page.view->canRedoStep());
}

// Takes the lock switch over from the reported object. A null object is ignored here, since
// deselect is what switches Cut and Copy off. In edit mode 1 nothing changes, so a report arriving
// then cannot switch buttons back on.
void FOLToolbarController::setValue(CPaintObj* object)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!object || !page.document || page.editMode() == 1)
        return;
    m_buttons[LockUnlock]->setEnabled(true);
    m_buttons[LockUnlock]->setState(object->m_bLock ? 1 : 0);
    // A locked object cannot be moved or resized from the size and position panel.
    if (FOLInfoPanelRole* panel = openInfoPanel())
        panel->enableControls(!object->m_bLock);
    if (page.hasSelection()) {
        m_buttons[Copy]->setEnabled(true);
        m_buttons[Cut]->setEnabled(true);
    }
}

// The windows, their roles or the panel may each be absent, for instance before attach or after
// commandsGone, so callers test the result for null.
FOLInfoPanelRole* FOLToolbarController::openInfoPanel() const
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    FOLInfoPanelRole* panel = roles ? roles->infoPanel() : nullptr;
    return panel && panel->isInfoPanelOpen() ? panel : nullptr;
}

void FOLToolbarController::onBtnFullScreenClk()
{
    // Full screen puts the size and position panel away with the other panels, and brings it
    // back when it ends.
    if (m_sink)
        m_sink(kButtons[FullScreen].selector);
}

// The lock switch is left as it is, since onLockBtnClk can also lock a picked guide line when
// nothing is selected.
void FOLToolbarController::deselect()
{
    m_buttons[Copy]->setEnabled(false);
    m_buttons[Cut]->setEnabled(false);
}

// The switch's state is the wanted lock, so it must be set before the call. With both a guide line
// and a selection, both are changed; with neither, nothing happens.
void FOLToolbarController::onLockBtnClk()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document || page.editMode() != 0)
        return;
    const bool lock = m_buttons[LockUnlock]->state() != 0;
    // The guide line the canvas picked takes the switch too; without one, the command
    // is for the selection alone.
    CActiveAlbumPage* entry = page.document->pageEntry();
    if (GridLine* guide = entry ? entry->currentActiveGridLine() : nullptr)
        guide->setGridLineLock(lock);
    else if (!page.hasSelection())
        return;
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::None;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.select = FOLCommitOptions::Select::None;
    options.textBlocks = true;
    FOLCommitToSelection(options, [lock](CPaintObj& o) { o.m_bLock = lock; });
    if (FOLInfoPanelRole* panel = openInfoPanel())
        panel->enableControls(!lock);
}

// --- views ----------------------------------------------------------------------------------------------------

FOLuBitmapButton* FOLToolbarController::roleButton(FOLToolbarButton b) const
{
    // The role has its own enum, so its values cannot index m_buttons directly. A value without a
    // case gives null, which buttonState reads as off and setButtonState ignores.
    switch (b) {
    case FOLToolbarButton::ShowHideGallery: return m_buttons[ShowHideGallery];
    case FOLToolbarButton::ShowHideStoryBoard: return m_buttons[ShowHideStoryBoard];
    case FOLToolbarButton::ShowHideTemplateBox: return m_buttons[ShowHideTemplateBox];
    case FOLToolbarButton::ActualSize: return m_buttons[ActualSize];
    case FOLToolbarButton::FullScreen: return m_buttons[FullScreen];
    case FOLToolbarButton::LockUnlock: return m_buttons[LockUnlock];
    }
    return nullptr;
}

bool FOLToolbarController::buttonState(FOLToolbarButton b) const
{
    const FOLuBitmapButton* button = roleButton(b);
    return button && button->state() != 0;
}

void FOLToolbarController::setButtonState(FOLToolbarButton b, bool on)
{
    if (FOLuBitmapButton* button = roleButton(b))
        button->setState(on ? 1 : 0);
}

void FOLToolbarController::switchOnToDualPageMode()
{
    viewmodeselected = true;
    m_buttons[DualPageMode]->setState(1);
    const FOLPanelPage page = FOLPanelPage::current();
    CAlbumManager* album = page.document ? page.document->getAlbum() : nullptr;
    if (!album)
        return;
    // Kept in a member because lastPair reports it as well. Index 4 of 10 pages with the first
    // page on the right gives {3, 4}.
    m_lastPair = FOLDualPagePair(album->isFirstPagePosInRight(), album->getIndex(page.document),
                                 album->getNoOfAlbumPages());
    if (m_windows)
        m_windows->withLayout(
            [this](FOLWindowLayout& layout) { layout.arrangeWindowsAsDualPage(m_lastPair.first, m_lastPair.second); });
}

// Hides the loaded page windows, gives the current one its single-page place back and then shows
// that one alone. The zoom comes last, because a fit to the window needs the final frame.
void FOLToolbarController::switchOfDualPageMode()
{
    viewmodeselected = false;
    m_buttons[DualPageMode]->setState(0);
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    FOLPageWindowsRole* pages = roles ? roles->pageWindows() : nullptr;
    // Past this point m_windows and roles are known not to be null, since pages could not have
    // been found without them.
    if (!pages)
        return;
    QWidget* current = pages->currentPageWindow();
    for (int i = 0; i < pages->pageCount(); ++i)
        if (QWidget* w = pages->loadedPageWindow(i))
            w->hide();
    m_windows->withLayout([current](FOLWindowLayout& layout) {
        if (!layout.flags().m_bFullScreenMode) {
            // Back to the single page's place, not left at half the width.
            layout.reArrangeWindows();
        } else if (current) {
            // In full screen the windows are not arranged anew: the width grows back to the
            // visible frame, while the position and height stay.
            FOLScreenRect frame = FOLWindowFrame(current);
            frame.width = layout.visibleFrame().width;
            FOLSetWindowFrame(current, frame);
        }
    });
    if (current) {
        current->show();
        current->raise();
        current->activateWindow();
        pages->zoomToFit(current);
    }
    if (QWidget* backdrop = roles->window(FOLPanel::DualBackdrop))
        backdrop->hide();
}

// --- information bar and pending orders --------------------------------------------------------------------------

void FOLToolbarController::showInfobar()
{
    // The preference counts as on when there is no controller to ask, and 1 is also the default
    // passed for the setting.
    FOLController* c = FOLController::sharedController();
    m_ShowInfobar = !c || c->getProfileInt("Preferences", "Showinfobar", 1) != 0;
    m_infobar->setVisible(m_ShowInfobar);
    const QString file = applicationFile("ADDBAR_FILE_PATH");
    if (QFileInfo(file).isFile()) {
        m_infobar->setSource(QUrl::fromLocalFile(file));
    } else {
        qWarning("Information bar page missing: %s", qPrintable(file));
        // Emptied, so that a page loaded earlier does not stay in the bar.
        m_infobar->clear();
    }
}

void FOLToolbarController::openInfobarLink(const QUrl& url)
{
    // The link the user clicked; anything but a web address stays unopened.
    if (!FOLInfobarLinkAllowed(url))
        return;
    // An opener given to setLinkOpener takes the link in place of the desktop, after the same
    // check.
    if (linkOpener())
        linkOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

// The button follows the file alone, as found at the last check; a folder with that name does not
// count.
void FOLToolbarController::verifyPendingOrder()
{
    m_pending->setEnabled(QFileInfo(QString::fromStdString((FOLApplicationFolder() / "PendingOrder.xml").string())).isFile());
}

void FOLToolbarController::orderDialogClosed()
{
    bIsPendingOrderClicked = false;
    verifyPendingOrder();
}

void FOLToolbarController::onClickPendingOrder()
{
    // Looks again, because the file may have gone since the button was last enabled; the click
    // then just greys the button.
    verifyPendingOrder();
    if (!m_pending->isEnabled())
        return;
    // Set before the command runs: if the dialog opened and closed within that call, setting it
    // afterwards would undo the reset made by orderDialogClosed.
    bIsPendingOrderClicked = true;
    if (m_sink)
        m_sink("onPendingOrders:");
}
