/*
 * Builds two menu bars, one for an open album and one for none, from static trees of nodes, and
 * routes their items to handlers registered by selector. Both bars share one QAction per selector,
 * so a title, shortcut or enabled state set on it shows in either bar. A click or shortcut
 * triggers the action, which goes through perform, where the rules are asked before the handler
 * runs. Enabled states have two modes: the rules decide them as a menu opens, and restoreIdle
 * resets them when it closes or when the bar or the registrations change. Install calls may come
 * before attach, since the choice of bar is remembered.
 */
#include "FOLMenuBars.h"

#include "FOLMenuTitles.h"
#include "FOLStringTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>

// One item of a menu description: a command item (action set), a submenu (children
// set), or a separator (neither). Items without an outlet of the title table carry
// their own title key.
struct FOLMenuBars::Node {
    // The strings default to empty literals, not null, because build tests their first character
    // to tell the kinds of node apart.
    const char* outlet = "";
    const char* action = "";
    const char* key = "";
    const char* shortcut = "";
    // build looks at this before the action, so a child node with neither children nor action
    // becomes a separator, even if it was given a title.
    std::vector<Node> children;
};

namespace {

using Node = FOLMenuBars::Node;

// An item whose title comes from the title table: build leaves its text alone, and setAllMenuTitle
// fills it in through the outlet name.
Node item(const char* outlet, const char* action, const char* shortcut = "")
{
    return Node{outlet, action, "", shortcut, {}};
}
// An item with its own title key. build sets its text once, at construction; setAllMenuTitle finds
// items by outlet and so does not reach it through this node.
Node keyed(const char* key, const char* action, const char* shortcut = "")
{
    return Node{"", action, key, shortcut, {}};
}
// The key counts only when the outlet is empty, because build checks the outlet first. A menu
// titled by key is not entered in m_outletMenus, so menu() cannot find it.
Node sub(const char* outlet, std::vector<Node> children, const char* key = "")
{
    return Node{outlet, "", key, "", std::move(children)};
}
Node separator() { return Node{}; }

// The application menu for either bar. The two versions differ in outlet names only; the selectors
// are the same, so both versions show the same actions.
std::vector<Node> applicationMenuItems(bool albumBar)
{
    // Picks one outlet of a pair. As both bars get built, both outlets end up in m_outletActions
    // pointing at one action: "otl_menuFolianto_hide" and "otl_menuMainFolianto_hide" both lead to
    // the action of "hide:".
    auto o = [albumBar](const char* album, const char* noAlbum) { return albumBar ? album : noAlbum; };
    return {
        item(o("otl_menuFolianto_about", "otl_menuMainFolianto_about"), "showAboutDlg:"),
        separator(),
        item(o("otl_menuFolianto_ChkPrudtupdate", "otl_menuMainFolianto_ChkPrudtupdate"), "onlaunchProductUpdate:"),
        item(o("otl_menuFolianto_ChkSoftwareupdate", "otl_menuMainFolianto_ChkSoftwareupdate"),
             "onlaunchSoftwareUpdate:"),
        separator(),
        item(o("otl_menuFolianto_preferences", "otl_menuMainFolianto_preferences"), "showPrefsDlg:", "Ctrl+,"),
        separator(),
        item(o("otl_menuFolianto_hide", "otl_menuMainFolianto_hide"), "hide:", "Ctrl+H"),
        item(o("otl_menuFolianto_hideother", "otl_menuMainFolianto_hideother"), "hideOtherApplications:"),
        item(o("otl_menuFoliantoSoall", "otl_MainmenuFoliantoSoall"), "unhideAllApplications:"),
        separator(),
        item(o("otl_menuFoliantoquit", "otl_MainmenuFoliantoquit"), "onQuitFOL:", "Ctrl+Q"),
    };
}

Node modulesMenu()
{
    // With no outlet, this submenu gets its title from the key at the end, set once when it is
    // built.
    return sub("",
               {
                   keyed("ID_MENU_FModEditor", "launchNVXEditor:"),
                   keyed("ID_MENU_FModEnhancement", "launchNVXEnhancement:"),
                   keyed("ID_MENU_FModViewer", "launchNVXViewer:"),
                   keyed("ID_MENU_FModMailer", "launchNVXMailer:"),
                   keyed("ID_MENU_FModFTP", "launchNVXFTP:"),
                   keyed("ID_MENU_FModVellumo", "launchNVXVellumo:"),
                   keyed("ID_MENU_FModConverter", "launchNVXConverter:"),
               },
               "ID_MENU_FModules");
}

// The album bar: every command of the album designer.
std::vector<Node> albumBar()
{
    // The selectors are the keys that registerCommand must be given, character for character and
    // with the colon; an item whose selector is not registered stays disabled. The order matters
    // at the end of the Edit menu, where installMainMenu removes entries by position: a new Edit
    // item belongs before the final separator.
    return {
        sub("", applicationMenuItems(true), "ID_MENU_Folianto"),
        sub("otl_menufile",
            {
                item("otl_menufilenew", "newDocument:", "Ctrl+N"),
                item("otl_menufileopen", "onOpenAlbumMenuClick:", "Ctrl+O"),
                item("otl_menufileclose", "closeAlbum:", "Ctrl+W"),
                separator(),
                item("otl_menufilesave", "onFileSave:", "Ctrl+S"),
                item("otl_menufilesaveas", "onFileSaveAs:", "Ctrl+Shift+S"),
                item("otl_menufileBackupPrj", "onBackUpPro:"),
                item("otlMenuRefresh", "onRefreshProject:"),
                separator(),
                item("otl_menufileorder", "onExportClick:"),
                keyed("ID_MENU_FEmailPages", "onEmailPagesClick:"),
                item("otl_menufileGenrtSlidSo", "onPrepareSlides:"),
                item("otl_menufileplaySlidSo", "onSSPlay:"),
                keyed("ID_MENU_FPrint", "onPrintBtnClick:", "Ctrl+P"),
                separator(),
                item("otl_menufileselsource", "onSelectSource:"),
                item("otl_menufileAcquire", "onAcquire:"),
                separator(),
                modulesMenu(),
            }),
        sub("otl_menuEdit",
            {
                item("otl_menuEditUndo", "undoClicked:", "Ctrl+Z"),
                item("otl_menuEditRedo", "redoClicked:", "Ctrl+Shift+Z"),
                separator(),
                item("otl_menuEditcut", "cut:", "Ctrl+X"),
                item("otl_menuEditCopy", "copy:", "Ctrl+C"),
                item("otl_menuEditPaste", "paste:", "Ctrl+V"),
                item("otl_menuEditDelObj", "onDeleteObjectClick:", "Del"),
                item("otl_menuEditSelAll", "selectAll:", "Ctrl+A"),
                separator(),
                item("otl_menuEditAddObj", "onAddObjClk:"),
                item("otl_menuEditSetphotoasBg", "setPhoAsBG:"),
                item("otl_menuEditmovetoback", "CustomMoveBack:"),
                item("otl_menuEditMovetoFront", "CustomMoveFront:"),
                item("otl_menuEditmovebackward", "CustomMoveBackward:"),
                item("otl_menuEditmoveforward", "CustomMoveForward:"),
                item("otl_menuEditLockObj", "lockObject:", "Ctrl+L"),
                item("otl_menuEditResetImgsize", "onProByWidth:"),
                keyed("ID_MENU_EResetRotation", "onObjectResetRotation:"),
                item("otl_menuEditsameheight", "onObjectSizeSameHeight:"),
                item("otl_menuEditsamewidth", "onObjectSizeSameWidth:"),
                keyed("ID_MENU_EsameSize", "onObjectSizeSameBoth:"),
                sub("otlequalspace",
                    {
                        item("otlequalspaceH", "onEqualHorizontalSpace:"),
                        item("otlequalspaceV", "onEqualVerticalSpace:"),
                        separator(),
                        keyed("IDS_HORIZONTAL_SPACING_PAGE", "onEqualSpacingHorizontalWhSafeArea:"),
                        keyed("IDS_VERTICAL_SPACING_PAGE", "onEqualSpacingVerticalWhSafeArea:"),
                        keyed("IDS_HORIZONTAL_SPACING_SAFEAREA", "onEqualSpacingHorizontalWSafeArea:"),
                        keyed("IDS_VERTICAL_SPACING_SAFEAREA", "onEqualSpacingVerticalWSafeArea:"),
                    }),
                separator(),
                sub("otl_menuEditopenlibraries",
                    {
                        item("otl_menuEditopenlibraries_photo", "onPhotosClk:"),
                        item("otl_menuEditopenlibraries_Clipart", "onClipArtsClk:"),
                        item("otl_menuEditopenlibraries_Border", "onBorderClk:"),
                        item("otl_menuEditopenlibraries_mask", "onMaskClk:"),
                        item("otl_menuEditopenlibraries_BGTexture", "onBGTextureClk:"),
                    }),
                sub("otl_menuEditImgContlOption",
                    {
                        item("otl_menuEditImgContlOption_ColBalance", "onShowColorBalance:"),
                        item("otl_menuEditImgContlOption_Effects", "onEffectsMenuClk:"),
                        item("otl_menuEditImgContlOption_Crop", "onCropMenuClk:"),
                    }),
                // The last two items: an English menu goes without them.
                separator(),
                item("otl_menuEditsamephoto", "onEditSwapPhotos:"),
            }),
        sub("otl_menuView",
            {
                item("otl_menuViewzoomin", "onZoomIn:", "Ctrl++"),
                item("otl_menuViewzoomout", "onZoomOut:", "Ctrl+-"),
                item("otl_menuViewActlsize", "onZoomActual:", "Ctrl+0"),
                item("otl_menuViewFirtoscreen", "onZoomFitToScreen:"),
                keyed("ID_MENU_VFullScreen", "onFullScreen:"),
                separator(),
                item("otl_menuViewPreviosPage", "viewPreviousPage:", "Ctrl+PgUp"),
                item("otl_menuViewNextpage", "viewNextPage:", "Ctrl+PgDown"),
                separator(),
                item("otl_menuViewpageinfo", "onViewPageInfo:"),
                item("otl_menuViewImginfo", "onClkImageInformation:", "Ctrl+I"),
                item("otl_menuViewProjInfo", "onViewProjectInfo:"),
                separator(),
                item("otl_menuViewsocenterline", "onShowGridLine:"),
                item("otl_menuViewSoSafeArea", "onShowSafeArea:"),
                item("otl_menuViewSoTrackerline", "onShowTracker:"),
                sub("otl_menuViewGuideline",
                    {
                        item("otl_menuViewGuidelineonoff", "onGridOnOff:"),
                        item("otl_menuViewGuidelineShow", "onGridShow:"),
                        item("otl_menuViewGuidelinesnaptoGL", "onSnapToGrid:"),
                    }),
                sub("otl_menuViewRuler",
                    {
                        item("otl_menuViewRuleronoff", "onToggleRuler:", "Ctrl+R"),
                        item("otl_menuViewRulerScalzeroatcenter", "onScaleZeroAtCenter:"),
                        item("otl_menuViewRulerInch", "onScaleRulerInInches:"),
                        item("otl_menuViewRulerCM", "onScaleRulerInCms:"),
                        keyed("ID_MENU_VRCursorPos", "onShowCurCursorPos:"),
                    }),
                item("otl_menuViewPositionsizeWindow", "onViewInfoWindowONOFF:"),
            }),
        sub("otl_menuInsert",
            {
                sub("otl_menuInsertShapes",
                    {
                        item("otl_menuInsertshape_Rectangle", "onRectangle:"),
                        item("otl_menuInsertshape_RoundRectangle", "onRoundRectangle:"),
                        item("otl_menuInsertshape_Ellipse", "onEllipse:"),
                        item("otl_menuInsertshape_Line", "onLine:"),
                    }),
                item("otl_menuInsertText", "onTextMenuClick:"),
            }),
        sub("otl_menuPage",
            {
                item("otl_menuPageAppend", "appendPage:"),
                item("otl_menuPageReplace", "replacePage:"),
                item("otl_menuPageAddBlnkpage", "newPage:"),
                item("otl_menuPageDelpage", "deletePage:"),
                separator(),
                item("otl_menuPageFilBakgnd", "fillBackground:"),
                keyed("ID_MENU_PFlipPage", "flipTemplates:"),
                keyed("ID_MENU_PAddToFavourite", "addTemplateToFavourite:"),
                keyed("ID_MENU_PChangeProperties", "onPageChangeProperties:"),
                separator(),
                keyed("ID_MENU_PImportPages", "importPages:"),
                item("otl_menuPageImportVistaraPackg", "onImportTemplate:"),
            }),
        sub("otl_menuAllignment",
            {
                sub("otl_menuAllignmentPagebased",
                    {
                        item("otl_menuAllignPBAlignleft", "pgLeft:"),
                        item("otl_menuAllignPBAlignRight", "pgRight:"),
                        item("otl_menuAllignPBAlignTop", "pgTop:"),
                        item("otl_menuAllignPBAlignBottom", "pgBottom:"),
                        separator(),
                        item("otl_menuAllignPBAlignTopleft", "pgTopLeft:"),
                        item("otl_menuAllignPBAlignTopRight", "pgTopRight:"),
                        item("otl_menuAllignPBAlignBottomleft", "pgBottomLeft:"),
                        item("otl_menuAllignPBAlignBottomRight", "pgBottomRight:"),
                        separator(),
                        item("otl_menuAllignPBAlignleftcenter", "onPgLeftCenter:"),
                        item("otl_menuAllignPBAlignRightcenter", "onPgRightCenter:"),
                        item("otl_menuAllignPBAlignTopcenter", "onPgTopCenter:"),
                        item("otl_menuAllignPBAlignBottomcenter", "onPgBottomCenter:"),
                        separator(),
                        item("otl_menuAllignPBAlignHorizntalCenter", "onObjectHorizontalCenter:"),
                        item("otl_menuAllignPBAlignVerticalCenter", "onObjectVerticalCenter:"),
                        item("otl_menuAllignPBAlignCenter", "pgCenterHV:"),
                        separator(),
                        keyed("Align within Safe Area (Page Based)", "onAlignMenuWithinSafeArea:"),
                    }),
                sub("otl_menuAllignmentObjbased",
                    {
                        item("otl_menuAllignmentOBLeft", "onObjectLeftAlign:"),
                        item("otl_menuAllignmentOBRight", "onObjectRightAlign:"),
                        item("otl_menuAllignmentOBTop", "onObjectTopAlign:"),
                        item("otl_menuAllignmentOBBottom", "onObjectBottomAlign:"),
                        separator(),
                        item("otl_menuAllignmentOBHorizantalCenter", "onAlignHorCen:"),
                        item("otl_menuAllignmentOBVerticalCenter", "onAlignVerCen:"),
                        item("otl_menuAllignmentOBCenter", "onAlignObCenter:"),
                    }),
            }),
        sub("otl_menuWindow",
            {
                item("otl_menuWindowSostoryBoard", "showHideStoryboard:"),
                item("otl_menuWindowSoTemplat_FavoritTab", "showHideTemplate:"),
                item("otl_menuWindowSoGaller", "showHideGallery:"),
                separator(),
                keyed("ID_MENU_Window_BigGallery", "onMinMaxGallery:"),
                keyed("ID_MENU_Window_BigTemplate", "onMinMaxTempGallery:"),
                item("otl_menuWindowDualpagemode", "onDualPageClk:"),
            }),
        sub("otlMainMenuhelp",
            {
                keyed("ID_MENU_HelpFolianto", "onShowHelp:", "F1"),
                keyed("IDS_TOTIL_SYSTEMREPORT", "onSystemReportBtnClk:"),
            }),
    };
}

// The bar while no album is open.
std::vector<Node> noAlbumBar()
{
    // Commands that the album bar also has reuse its actions, shortcuts included: "newDocument:"
    // names no shortcut here but still answers to Ctrl+N. "onRestoreBackupClk:" is listed in this
    // bar only, so inInstalledBar turns it down while the album bar is installed.
    return {
        sub("", applicationMenuItems(false), "ID_MENU_Folianto"),
        sub("otl_menuMainfile",
            {
                item("otl_menuMainfilenew", "newDocument:"),
                item("otl_menuMainfileopen", "onOpenAlbumMenuClick:"),
                item("otl_menuMainfileRestorePrj", "onRestoreBackupClk:"),
                separator(),
                item("otl_menuMainfileplaySlidSo", "onSSPlay:"),
                separator(),
                item("otl_menuMainfilesoStoryBoard", "showHideStoryboard:"),
                item("otl_menuMainfileSoGallery", "showHideGallery:"),
                item("otl_menuMainfileSoTemplate", "showHideTemplate:"),
            }),
        sub("otlMehuHelp",
            {
                keyed("ID_MENU_HelpFolianto", "onShowHelp:", "F1"),
                keyed("IDS_TOTIL_SYSTEMREPORT", "onSystemReportBtnClk:"),
            }),
    };
}

// Looks up a title key and converts the result, taken as UTF-8, to a QString.
QString localized(const char* key) { return QString::fromStdString(FOLLocalizedString(key)); }

} // namespace

FOLMenuBars::FOLMenuBars(QObject* parent) : QObject(parent)
{
    // Both bars are built once, here. Switching later only changes which menus hang on the menu
    // bar, so pointers to menus and actions stay good across a switch.
    for (const Node& top : albumBar())
        m_mainMenus.push_back(build(top, m_mainActions));
    // For a selector the album bar already has, this pass adds the existing action to a second
    // menu and lists it in m_noAlbumActions as well.
    for (const Node& top : noAlbumBar())
        m_noAlbumMenus.push_back(build(top, m_noAlbumActions));
    // "Delete" of the second File menu names no item of these bars; it keeps its title
    // for whoever shows it.
    auto* orphan = new QAction(this);
    // It is entered by outlet so that action() and setAllMenuTitle reach it. It carries no
    // "folCommand" property and is not in m_commandActions, so restoreIdle passes it by.
    orphan->setObjectName(QStringLiteral("otl_menufiledelete"));
    m_outletActions["otl_menufiledelete"] = orphan;
    // No command is registered yet, so this disables every command action; registerCommand enables
    // them one by one.
    restoreIdle();
}

// Each menu, submenus included, was made without a parent and listed once in m_ownedMenus, so each
// is deleted once here. The command actions are children of this object and go with it afterwards.
FOLMenuBars::~FOLMenuBars()
{
    // Menus are kept off the menu bar's ownership so that either bar can be shown again.
    for (QMenu* m : m_ownedMenus)
        delete m;
}

// Finds the one action of a selector, or makes it on first use. Keeping a single action per
// selector is what lets both bars share state and keeps a shortcut from being claimed by two
// actions of the same command.
QAction* FOLMenuBars::actionForCommand(const std::string& selector)
{
    auto found = m_commandActions.find(selector);
    if (found != m_commandActions.end())
        return found->second;
    auto* a = new QAction(this);
    // The way back from an action to its command: validate, validateMenu and perform all read the
    // selector from this property.
    a->setProperty("folCommand", QString::fromStdString(selector));
    // The shortcut answers whichever window of the program is active, not just the one that holds
    // the menu bar.
    a->setShortcutContext(Qt::ApplicationShortcut);
    // Qt emits triggered for a menu click and for a shortcut alike, so both take the same checked
    // path through perform.
    connect(a, &QAction::triggered, this, [this, a] { perform(a); });
    m_commandActions[selector] = a;
    return a;
}

// Turns a node into a menu and calls itself for each child that has children. Every command item
// is also appended to barActions, the flat list that inInstalledBar searches; separators and
// submenus are not.
QMenu* FOLMenuBars::build(const Node& node, std::vector<QAction*>& barActions)
{
    auto* m = new QMenu();
    m_ownedMenus.push_back(m);
    // A menu with an outlet has no title yet after this; setAllMenuTitle gives it one.
    if (*node.outlet) {
        m->setObjectName(QString::fromLatin1(node.outlet));
        m_outletMenus[node.outlet] = m;
    } else if (*node.key) {
        m->setTitle(localized(node.key));
    }
    // Submenus pass through here too, so each menu validates its own items as it opens and
    // validateMenu need not descend.
    connect(m, &QMenu::aboutToShow, this, [this, m] { validateMenu(m); });
    connect(m, &QMenu::aboutToHide, this, [this] { restoreIdle(); });
    for (const Node& child : node.children) {
        // The order of these tests defines the node kinds: children first, then a missing action
        // for a separator, and what remains is a command.
        if (!child.children.empty()) {
            m->addMenu(build(child, barActions));
        } else if (!*child.action) {
            m->addSeparator();
        } else {
            QAction* a = actionForCommand(child.action);
            // Several outlets may lead to one action, but an outlet leads to one action only: a
            // repeated outlet name would replace the earlier entry.
            if (*child.outlet)
                m_outletActions[child.outlet] = a;
            else if (*child.key)
                a->setText(localized(child.key));
            // An empty shortcut leaves the action as it is, so a second mention of a command
            // cannot wipe the shortcut set by the first.
            if (*child.shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(child.shortcut)));
            m->addAction(a);
            // A command listed twice in one bar is entered twice here, which is why
            // installMainMenu erases a single mention.
            barActions.push_back(a);
        }
    }
    return m;
}

// Returns null for an unknown outlet. Several outlets can return the same action, so a change made
// through one shows under the others.
QAction* FOLMenuBars::action(const std::string& outlet) const
{
    auto found = m_outletActions.find(outlet);
    return found == m_outletActions.end() ? nullptr : found->second;
}

QMenu* FOLMenuBars::menu(const std::string& outlet) const
{
    auto found = m_outletMenus.find(outlet);
    return found == m_outletMenus.end() ? nullptr : found->second;
}

// Unlike actionForCommand, this makes nothing: a selector without an action gives null.
QAction* FOLMenuBars::commandAction(const std::string& selector) const
{
    auto found = m_commandActions.find(selector);
    return found == m_commandActions.end() ? nullptr : found->second;
}

// Lists the selectors that have an action, whether or not a handler is registered for them.
std::vector<std::string> FOLMenuBars::commands() const
{
    std::vector<std::string> all;
    for (const auto& [selector, a] : m_commandActions)
        all.push_back(selector);
    return all;
}

QMenu* FOLMenuBars::otlEditMenu() const { return menu("otl_menuEdit"); }

// Can be called again to reread the titles. It covers outlets only; titles set from a node's key
// stay as build set them.
void FOLMenuBars::setAllMenuTitle()
{
    for (const FOLTitleRow& row : FOLMenuTitleTable()) {
        const QString text = localized(row.key);
        // Actions are tried before menus, and a row whose outlet is neither is skipped. Where two
        // rows name the same action, as "otl_menufilenew" and "otl_menuMainfilenew" do for
        // "newDocument:", the later row's text stays, in both bars.
        if (QAction* a = action(row.outlet))
            a->setText(text);
        else if (QMenu* m = menu(row.outlet))
            m->setTitle(text);
    }
}

// Connects the menus to a real menu bar and shows whichever bar was last chosen. A null bar is
// accepted: nothing is shown then until the next attach.
void FOLMenuBars::attach(QMenuBar* bar)
{
    m_bar = bar;
    if (QWidget* window = bar ? bar->window() : nullptr) {
        // The window gets the actions of both bars, so shortcuts do not depend on which menus are
        // on the bar. A disabled action's shortcut does not fire, and restoreIdle disables those
        // outside the installed bar.
        for (const auto& [selector, a] : m_commandActions)
            window->addAction(a);
    }
    showBar(m_mainInstalled ? m_mainMenus : m_noAlbumMenus);
}

void FOLMenuBars::showBar(const std::vector<QMenu*>& menus)
{
    // Before attach there is nothing to fill; m_mainInstalled keeps the choice, and attach shows
    // the right bar later.
    if (!m_bar)
        return;
    // Only takes the menus off the bar. The bar does not own them, so they can be added again at
    // the next switch.
    m_bar->clear();
    for (QMenu* m : menus)
        m_bar->addMenu(m);
}

void FOLMenuBars::installMainMenu()
{
    // A repeated call while the album bar is installed leaves the bar alone instead of clearing
    // and refilling it.
    if (m_mainInstalled)
        return;
    // Must be set before restoreIdle below, which reads it through inInstalledBar.
    m_mainInstalled = true;
    // The flag makes the removal happen once; without it, each return to the album bar would cut
    // two more Edit items. It is set in the English case only, so under another language the test
    // is made again at the next switch.
    if (!m_languageRuleDone && FOLLocalizedString("Language") == "English") {
        m_languageRuleDone = true;
        if (QMenu* edit = otlEditMenu()) {
            // Works from the end: the first pass takes out "onEditSwapPhotos:", the second the
            // separator above it, which leaves the image control submenu last.
            for (int i = 0; i < 2; ++i) {
                const QList<QAction*> items = edit->actions();
                if (items.isEmpty())
                    break;
                QAction* last = items.back();
                edit->removeAction(last);
                // Dropping the action from this list makes inInstalledBar answer no, so
                // restoreIdle keeps it disabled and perform refuses it. A separator was never
                // listed, so the search finds nothing for it.
                auto at = std::find(m_mainActions.begin(), m_mainActions.end(), last);
                // The command may still appear elsewhere in the bar; drop one mention only.
                if (at != m_mainActions.end())
                    m_mainActions.erase(at);
                // Only the separator is deleted. A command action lives on in m_commandActions and
                // m_outletActions, which would otherwise hold a dangling pointer.
                if (last->isSeparator())
                    last->deleteLater();
            }
        }
    }
    showBar(m_mainMenus);
    // The set of installed actions has just changed, so the enabled states are worked out afresh.
    restoreIdle();
}

// The Edit items removed for English stay removed; coming back to the album bar shows the menus as
// they were left.
void FOLMenuBars::installNoAlbumMenu()
{
    m_mainInstalled = false;
    showBar(m_noAlbumMenus);
    restoreIdle();
}

// Registering a selector again replaces its handler and validator. With an empty validator the
// shared rules of FOLValidateMenuItem decide; with an empty handler the command counts as
// performed but does nothing.
void FOLMenuBars::registerCommand(const std::string& selector, Handler handler, Validator validator)
{
    m_commands[selector] = Command{std::move(handler), std::move(validator)};
    // Makes the item and its shortcut usable at once if the installed bar lists the command.
    restoreIdle();
}

// An unknown selector is harmless: nothing is erased and the states are merely recomputed.
void FOLMenuBars::unregisterCommand(const std::string& selector)
{
    m_commands.erase(selector);
    restoreIdle();
}

bool FOLMenuBars::isRegistered(const std::string& selector) const { return m_commands.count(selector) > 0; }

// Tells whether the action belongs to the bar now chosen, attached or not. For "onFileSave:",
// which only the album bar lists, it is false while no album menu is installed.
bool FOLMenuBars::inInstalledBar(QAction* a) const
{
    const std::vector<QAction*>& bar = m_mainInstalled ? m_mainActions : m_noAlbumActions;
    return std::find(bar.begin(), bar.end(), a) != bar.end();
}

// Asks the state source anew at each call; with no source set, the rules see a default-constructed
// state.
FOLMenuState FOLMenuBars::snapshot() const { return m_stateSource ? m_stateSource() : FOLMenuState{}; }

// The full check for an action: it must exist, have a registered command and be listed in the
// installed bar before any rule is asked. An answer without a checked value says nothing about a
// check mark.
FOLMenuAnswer FOLMenuBars::validate(QAction* a) const
{
    if (!a)
        return FOLMenuAnswer{false, std::nullopt};
    const std::string selector = a->property("folCommand").toString().toStdString();
    auto found = m_commands.find(selector);
    if (found == m_commands.end() || !inInstalledBar(a))
        return FOLMenuAnswer{false, std::nullopt};
    const FOLMenuState state = snapshot();
    // A command's own validator takes the place of the shared rules; the two are not combined.
    if (found->second.validator)
        return found->second.validator(state);
    return FOLValidateMenuItem(selector, state);
}

void FOLMenuBars::validateMenu(QMenu* m)
{
    // One snapshot serves the whole menu, so all items are judged against the same state and the
    // source is asked once, not once per item.
    const FOLMenuState state = snapshot();
    for (QAction* a : m->actions()) {
        // A submenu's entry carries no command of its own, and its items are validated when that
        // submenu opens.
        if (a->isSeparator() || a->menu())
            continue;
        const std::string selector = a->property("folCommand").toString().toStdString();
        auto found = m_commands.find(selector);
        // Starts from disabled, so an unregistered item, or one outside the installed bar, is
        // greyed without asking the rules.
        FOLMenuAnswer answer{false, std::nullopt};
        if (found != m_commands.end() && inInstalledBar(a))
            answer = found->second.validator ? found->second.validator(state) : FOLValidateMenuItem(selector, state);
        a->setEnabled(answer.enabled);
        // Only commands whose rule gives a checked value become checkable. Qt flips the mark of a
        // checkable action when it is triggered; this sets it from the state again at the next
        // opening.
        if (answer.checked) {
            a->setCheckable(true);
            a->setChecked(*answer.checked);
        }
    }
}

// Between menus every registered item of the installed bar is enabled, so its shortcut
// reaches perform, which asks the rules at that moment.
void FOLMenuBars::restoreIdle()
{
    // The rules are not asked here, so an item can be enabled that they would refuse; perform
    // makes up for that. Call this after any change to m_commands, m_mainInstalled or the lists of
    // bar actions.
    for (const auto& [selector, a] : m_commandActions)
        a->setEnabled(m_commands.count(selector) > 0 && inInstalledBar(a));
}

// Checks a command by selector. Unlike validate, it does not ask whether the installed bar lists
// the command, so code can run commands that have no item there.
FOLMenuAnswer FOLMenuBars::validateCommand(const std::string& selector) const
{
    auto found = m_commands.find(selector);
    if (found == m_commands.end())
        return FOLMenuAnswer{false, std::nullopt};
    const FOLMenuState state = snapshot();
    return found->second.validator ? found->second.validator(state) : FOLValidateMenuItem(selector, state);
}

// Runs a command from code. False means it is unregistered or refused by its rule; true means it
// was allowed, even if its handler is empty.
bool FOLMenuBars::performCommand(const std::string& selector)
{
    if (!validateCommand(selector).enabled)
        return false;
    // The check above succeeds only for a registered selector, so the lookup finds an entry. The
    // handler is copied so that it survives a call that unregisters or replaces its own command.
    Handler handler = m_commands[selector].handler;
    // Handlers receive the command's action; for a command in neither bar, actionForCommand makes
    // one now.
    if (handler)
        handler(actionForCommand(selector));
    return true;
}

// The end point of clicks and shortcuts.
bool FOLMenuBars::perform(QAction* a)
{
    // The rules are asked again because the enabled state may be the idle one: with a shortcut, no
    // menu has opened to validate the item.
    const FOLMenuAnswer answer = validate(a);
    if (!answer.enabled)
        return false;
    const std::string selector = a->property("folCommand").toString().toStdString();
    // Copied: the handler may unregister its own command.
    Handler handler = m_commands[selector].handler;
    if (handler)
        handler(a);
    return true;
}
