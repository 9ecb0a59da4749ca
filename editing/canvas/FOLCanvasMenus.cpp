// The canvas's commands by selector, their validation, and its three context menus: the
// object menu, the crop menu and the guide-line menu.
#include "FOLDrawView.h"

#include "CAlbumManager.h"
#include "CDrawTool.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLPasteboardArchive.h"
#include "FOLStringTable.h"
#include "GridLine.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace {

using Command = void (*)(FOLDrawView&);

// Every command the canvas takes, by its selector.
const std::map<std::string, Command, std::less<>>& commands()
{
    // Built once, on the first call. The lambdas capture nothing, which lets them convert to plain
    // function pointers, and std::less<> allows a lookup without making a std::string first. A
    // selector must have an entry here to be validated or run at all; several entries may share
    // one method and differ only in the arguments they pass.
    static const std::map<std::string, Command, std::less<>> table = {
        {"onEditCopy:", [](FOLDrawView& v) { v.onEditCopy(); }},
        {"onEditCut:", [](FOLDrawView& v) { v.onEditCut(); }},
        {"onEditPaste:", [](FOLDrawView& v) { v.onEditPaste(); }},
        {"onRightClickPaste:", [](FOLDrawView& v) { v.onRightClickPaste(); }},
        {"onEditDelete:", [](FOLDrawView& v) { v.onEditDelete(); }},
        {"onCopyProperties:", [](FOLDrawView& v) { v.onCopyProperties(); }},
        {"onPasteProperties:", [](FOLDrawView& v) { v.onPasteProperties(); }},
        {"onClearProperties:", [](FOLDrawView& v) { v.onClearProperties(); }},
        {"CustomMoveFront:", [](FOLDrawView& v) { v.CustomMoveFront(); }},
        {"CustomMoveBack:", [](FOLDrawView& v) { v.CustomMoveBack(); }},
        {"CustomMoveForward:", [](FOLDrawView& v) { v.CustomMoveForward(); }},
        {"CustomMoveBackward:", [](FOLDrawView& v) { v.CustomMoveBackward(); }},
        {"onObjectLeftAlign:", [](FOLDrawView& v) { v.alignObjects(0, true); }},
        {"onObjectTopAlign:", [](FOLDrawView& v) { v.alignObjects(1, true); }},
        {"onObjectRightAlign:", [](FOLDrawView& v) { v.alignObjects(2, true); }},
        {"onObjectBottomAlign:", [](FOLDrawView& v) { v.alignObjects(3, true); }},
        {"onAlignObCenter:", [](FOLDrawView& v) { v.alignObjects(17, true); }},
        // The menu's "horizontal centre" lines the objects up on one horizontal line.
        {"onAlignHorCen:", [](FOLDrawView& v) { v.onAlignVerticalCenter(); }},
        {"onAlignVerCen:", [](FOLDrawView& v) { v.onAlignHorizontalCenter(); }},
        {"onObjectVerticalCenter:", [](FOLDrawView& v) { v.alignObjects(4, true); }},
        {"onObjectHorizontalCenter:", [](FOLDrawView& v) { v.alignObjects(5, true); }},
        {"pgLeft:", [](FOLDrawView& v) { v.pgAnchor("l"); }},
        {"pgRight:", [](FOLDrawView& v) { v.pgAnchor("r"); }},
        {"pgTop:", [](FOLDrawView& v) { v.pgAnchor("t"); }},
        {"pgBottom:", [](FOLDrawView& v) { v.pgAnchor("b"); }},
        {"pgTopLeft:", [](FOLDrawView& v) { v.pgAnchor("tl"); }},
        {"pgTopRight:", [](FOLDrawView& v) { v.pgAnchor("tr"); }},
        {"pgBottomLeft:", [](FOLDrawView& v) { v.pgAnchor("bl"); }},
        {"pgBottomRight:", [](FOLDrawView& v) { v.pgAnchor("br"); }},
        {"pgCenterHV:", [](FOLDrawView& v) { v.pgCenterHV(); }},
        {"onPgLeftCenter:", [](FOLDrawView& v) { v.onPgCentreAndAnchor(4, "l"); }},
        {"onPgRightCenter:", [](FOLDrawView& v) { v.onPgCentreAndAnchor(4, "r"); }},
        {"onPgTopCenter:", [](FOLDrawView& v) { v.onPgCentreAndAnchor(5, "t"); }},
        {"onPgBottomCenter:", [](FOLDrawView& v) { v.onPgCentreAndAnchor(5, "b"); }},
        {"onAlignMenuWithinSafeArea:", [](FOLDrawView& v) { v.onAlignMenuWithinSafeArea(); }},
        {"onObjectSizeSameWidth:", [](FOLDrawView& v) { v.makeSameSize(0); }},
        {"onObjectSizeSameHeight:", [](FOLDrawView& v) { v.makeSameSize(1); }},
        {"onObjectSizeSameBoth:", [](FOLDrawView& v) { v.makeSameSize(2); }},
        {"onEqualHorizontalSpace:", [](FOLDrawView& v) { v.onEqualSpace(false); }},
        {"onEqualVerticalSpace:", [](FOLDrawView& v) { v.onEqualSpace(true); }},
        {"onEqualSpacingHorizontalWhSafeArea:", [](FOLDrawView& v) { v.onEqualSpacingAcrossPage(false, false); }},
        {"onEqualSpacingVerticalWhSafeArea:", [](FOLDrawView& v) { v.onEqualSpacingAcrossPage(true, false); }},
        {"onEqualSpacingHorizontalWSafeArea:", [](FOLDrawView& v) { v.onEqualSpacingAcrossPage(false, true); }},
        {"onEqualSpacingVerticalWSafeArea:", [](FOLDrawView& v) { v.onEqualSpacingAcrossPage(true, true); }},
        {"onDeleteGrid:", [](FOLDrawView& v) { v.onDeleteGrid(); }},
        {"onGridUniversal:", [](FOLDrawView& v) { v.onGridUniversal(); }},
        {"onProByWidth:", [](FOLDrawView& v) { v.onProByWidth(); }},
        {"onCrop:", [](FOLDrawView& v) { v.onCrop(); }},
        {"onExitCrop:", [](FOLDrawView& v) { v.onExitCrop(); }},
        {"onSelectPhotoInCrop:", [](FOLDrawView& v) { v.onSelectPhotoInCrop(); }},
        {"onSelectCropInCrop:", [](FOLDrawView& v) { v.onSelectCropInCrop(); }},
        {"onResetCrop:", [](FOLDrawView& v) { v.onResetCrop(); }},
        {"onEditSwapPhotos:", [](FOLDrawView& v) { v.onEditSwapPhotos(); }},
        {"onCropResetRotation:", [](FOLDrawView& v) { v.onCropResetRotation(); }},
        {"onObjectResetRotation:", [](FOLDrawView& v) { v.onCropResetRotation(); }},
        {"onPrepareSlides:", [](FOLDrawView& v) { v.onPrepareSlides(); }},
        {"onLassoMode:", [](FOLDrawView& v) { v.onLassoMode(); }},
        {"onOpenWithRetintor:", [](FOLDrawView& v) { v.onOpenWithRetintor(); }},
    };
    return table;
}

// The commands that share the rule of pageEnable. A new page command has to be added here as well
// as to the command table, or validateCommand lets it through at its end without looking at the
// selection. The array's size must follow: too many entries do not compile, too few leave empty
// names.
constexpr std::array<std::string_view, 15> kPageActions = {
    "pgLeft:",          "pgRight:",          "pgTop:",           "pgBottom:",       "pgCenterHV:",
    "pgTopLeft:",       "pgTopRight:",       "pgBottomLeft:",    "pgBottomRight:",  "onPgLeftCenter:",
    "onPgRightCenter:", "onPgTopCenter:",    "onPgBottomCenter:", "onObjectVerticalCenter:",
    "onObjectHorizontalCenter:",
};

template <std::size_t N>
bool isOneOf(std::string_view action, const std::array<std::string_view, N>& actions)
{
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// One runner for all views, kept in a local static so that it exists before its first use. It is
// returned by reference because setContextMenuRunner assigns through it.
std::function<void(QMenu*, const QPoint&)>& menuRunner()
{
    static std::function<void(QMenu*, const QPoint&)> runner;
    return runner;
}

QString title(const char* key) { return QString::fromStdString(FOLLocalizedString(key)); }

// One titled item: its outlet, title key and command.
struct Item {
    // Becomes the object name of the menu action, by which it can be found again.
    const char* outlet;
    const char* key;
    // Null marks a separator; addItems tests this field alone and then reads neither of the other
    // two.
    const char* action;
};

} // namespace

// Replaces the way context menus are opened, for every view at once. An empty function brings back
// the normal QMenu::exec.
void FOLDrawView::setContextMenuRunner(std::function<void(QMenu*, const QPoint&)> runner)
{
    menuRunner() = std::move(runner);
}

// --- the canvas's own menu answers ----------------------------------------------------------------------

bool FOLDrawView::pageEnable() const
{
    // Crop mode is enough by itself, even with nothing selected; in the other modes, or without a
    // document, there must be a selection.
    FOLDocument* document = folDocument();
    return (document && document->getEditMode() == FOLDocument::kEditModeCrop) || !m_selection.empty();
}

// The rule for the three same-size commands. It needs at least two objects in normal edit mode,
// and a single text or line among them disables the commands for the whole selection.
bool FOLDrawView::onUpdateMultiSelect() const
{
    FOLDocument* document = folDocument();
    if (m_selection.size() < 2 || !document || document->getEditMode() != FOLDocument::kEditModeNormal)
        return false;
    return std::none_of(m_selection.begin(), m_selection.end(), [](const CPaintObj* o) {
        return o->objectKind() == PaintObjectKind::Text || o->objectKind() == PaintObjectKind::Line;
    });
}

bool FOLDrawView::onUpdateLassoMode() const
{
    FOLDocument* document = folDocument();
    // Judges the object selected last, not the whole selection. The cast gives null when that
    // object is not a photo, so an empty selection and a wrong kind fail the same test below.
    const auto* photo = m_selection.empty() ? nullptr : dynamic_cast<const CPaintPhoto*>(m_selection.back());
    return photo && photo->m_nPaintImg == 0 && document && document->getEditMode() != FOLDocument::kEditModeCrop;
}

bool FOLDrawView::handlesCommand(const std::string& selector) const { return commands().count(selector) > 0; }

std::vector<std::string> FOLDrawView::commandSelectors()
{
    // The map is ordered, so the selectors come out sorted by name and not in the order they are
    // written in the table.
    std::vector<std::string> selectors;
    for (const auto& [selector, command] : commands())
        selectors.push_back(selector);
    return selectors;
}

// Decides whether a command may run now. The order matters: unknown selectors fail first, then the
// document can veto, and only then does the command's own rule count, so no rule below can enable
// what the document refuses. checked may be null and is written for the one command that carries a
// tick.
bool FOLDrawView::validateCommand(const std::string& a, std::optional<bool>* checked) const
{
    if (!handlesCommand(a))
        return false;
    FOLDocument* document = folDocument();
    // In crop mode only the view, ruler and crop commands.
    if (document && !document->validateMenuItem(a))
        return false;
    if (a == "onCropResetRotation:" || a == "onObjectResetRotation:")
        return onUpdateResetRotation();
    if (a == "onEditSwapPhotos:")
        return onUpdateEditSwapPhotos();
    if (a == "onProByWidth:")
        return onUpdateProByWidth();
    if (a == "onResetCrop:")
        return onUpdateResetCrop();
    if (a == "onCrop:")
        return onUpdateCrop();
    if (a == "onPrepareSlides:")
        return onUpdatePrepareSlides();
    if (a == "onLassoMode:")
        return onUpdateLassoMode();
    if (a == "onEditCopy:")
        return onUpdateEditCopy();
    if (a == "onEditPaste:" || a == "onRightClickPaste:")
        return onUpdateEditPaste();
    // Counts the objects of the document, not the selected ones: with a single object there is no
    // stacking order to change.
    if (a == "CustomMoveFront:" || a == "CustomMoveBack:" || a == "CustomMoveForward:" || a == "CustomMoveBackward:")
        return !document || document->getObjects().size() >= 2;
    if (a == "onEditDelete:")
        return onUpdateEditDelete();
    if (a == "onEditCut:")
        return onUpdateEditCut();
    if (a == "onCopyProperties:")
        return onUpdateCopyProperties();
    if (a == "onPasteProperties:")
        return onUpdatePasteProperties();
    if (a == "onClearProperties:")
        return onUpdateClearProperties();
    if (a == "onObjectSizeSameBoth:" || a == "onObjectSizeSameWidth:" || a == "onObjectSizeSameHeight:")
        return onUpdateMultiSelect();
    if (a == "onAlignMenuWithinSafeArea:") {
        // The command stays enabled whether the setting is on or off, and the tick alone shows the
        // state. Callers that only want the answer pass null.
        if (checked)
            *checked = isSafeAreaAlignment();
        return true;
    }
    if (isOneOf(a, kPageActions))
        return pageEnable();
    // Spacing inside a group needs a middle object to move, so three are asked for: of two, each
    // already lies at an end. Spacing across the page, below, makes do with two.
    if (a == "onEqualHorizontalSpace:" || a == "onEqualVerticalSpace:")
        return m_selection.size() >= 3;
    if (a == "onEqualSpacingHorizontalWSafeArea:" || a == "onEqualSpacingHorizontalWhSafeArea:" ||
        a == "onEqualSpacingVerticalWSafeArea:" || a == "onEqualSpacingVerticalWhSafeArea:")
        return m_selection.size() >= 2;
    // Commands without a rule of their own, such as the edge alignments, leaving crop mode or the
    // guide-line commands, are enabled whenever the document lets them pass.
    return true;
}

bool FOLDrawView::performCommand(const std::string& selector)
{
    const auto found = commands().find(selector);
    // Validated again at the moment of running, because the state can have changed since a menu
    // was opened and because callers other than menus can pass a selector. An unknown or disabled
    // command does nothing and returns false.
    if (found == commands().end() || !validateCommand(selector, nullptr))
        return false;
    found->second(*this);
    // Says that the command was called, not that it changed anything.
    return true;
}

// --- context menus --------------------------------------------------------------------------------------------

void FOLDrawView::buildContextMenus()
{
    // All three menus are made in one call, so this one pointer stands for the whole set. Without
    // the check every right click would add new menus and connections.
    if (m_pObjectContextMenu)
        return;
    auto addItems = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& item : items) {
            if (!item.action) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(title(item.key));
            a->setObjectName(QString::fromLatin1(item.outlet));
            // validateContextMenu reads the selector back from this property, so an item without
            // it would always be disabled.
            a->setProperty("folCommand", QString::fromLatin1(item.action));
            // The handler gets its own copy of the selector, as it runs long after the item list
            // is gone. Since the view is the context of the connection, the handler goes when the
            // view does.
            const std::string selector = item.action;
            connect(a, &QAction::triggered, this, [this, selector] { performCommand(selector); });
        }
    };
    // Makes a submenu whose name sits on its menu action, the entry seen in the parent. It needs
    // its own validation on opening, because validateContextMenu skips entries that hold a
    // submenu.
    auto submenu = [this](QMenu* parent, const char* outlet, const char* key) {
        QMenu* sub = parent->addMenu(title(key));
        sub->menuAction()->setObjectName(QString::fromLatin1(outlet));
        connect(sub, &QMenu::aboutToShow, this, [this, sub] { validateContextMenu(sub); });
        return sub;
    };
    const Item separator{nullptr, nullptr, nullptr};

    // The view is the parent of each menu and so deletes it; nothing else has to free them.
    m_pObjectContextMenu = new QMenu(this);
    m_pObjectContextMenu->setObjectName(QStringLiteral("m_pObjectContextMenu"));
    // The paste item here runs onRightClickPaste: and not onEditPaste:, since this menu opens at a
    // point on the page, which onContextMenu stores beforehand.
    addItems(m_pObjectContextMenu, {
                                       {"otlcanvasmenucut", "ID_MENU_ECut", "onEditCut:"},
                                       {"otlcanvasmenucopy", "ID_MENU_ECopy", "onEditCopy:"},
                                       {"otlcanvasmenupaste", "ID_MENU_EPaste", "onRightClickPaste:"},
                                       {"otlcanvasmenudelete", "Delete", "onEditDelete:"},
                                       separator,
                                       {"otlcanvasmenumovetofront", "ID_MENU_EMovetoFront", "CustomMoveFront:"},
                                       {"otlcanvasmenumovetoback", "ID_MENU_EmovetoBack", "CustomMoveBack:"},
                                       {"otlcanvasmenumoveforward", "ID_MENU_EmoveForward", "CustomMoveForward:"},
                                       {"otlcanvasmenumovebackward", "ID_MENU_EMoveBackward", "CustomMoveBackward:"},
                                       separator,
                                       {"otlcanvasmenucopyproperties", "IDS_COPY_PROPERTIES", "onCopyProperties:"},
                                       {"otlcanvasmenupasteproerties", "IDS_PASTE_PROPERTIES", "onPasteProperties:"},
                                       {"otlcanvasmenuclearproperties", "IDS_CLEAR_PROPERTIES", "onClearProperties:"},
                                       separator,
                                   });
    // Items appear in the order they are added, so the submenu is made between the two halves of
    // the list.
    QMenu* spacing = submenu(m_pObjectContextMenu, "otlcanvasmenuequalspacing", "IDS_POPUP_MENU_EQSPC");
    addItems(spacing, {
                          {"otlcanvasmenuspacH", "IDS_HORIZONTAL_SPACING", "onEqualHorizontalSpace:"},
                          {"otlcanvasmenuspacV", "IDS_VERTICAL_SPACING", "onEqualVerticalSpace:"},
                      });
    addItems(m_pObjectContextMenu, {
                                       separator,
                                       {"otlcanvasmenuresetimag", "IDS_EDIT_PROPORTIONATEBYW", "onProByWidth:"},
                                       {"otlcanvasmenucrop", "ID_MENU_EImgCtlOption_Crop", "onCrop:"},
                                       {"otlcanvasmenuresetcrop", "IDS_RESET_CROP", "onResetCrop:"},
                                       {"otlcanvasmenuswap", "IDS_SWAP_PHOTOS", "onEditSwapPhotos:"},
                                   });
    // Enabled states are worked out each time the menu opens and not when the selection changes,
    // so items may be out of date while it is closed.
    connect(m_pObjectContextMenu, &QMenu::aboutToShow, this, [this] { validateContextMenu(m_pObjectContextMenu); });

    m_pCropContextMenu = new QMenu(this);
    m_pCropContextMenu->setObjectName(QStringLiteral("m_pCropContextMenu"));
    // This submenu must stay the first entry of the crop menu, with the photo first and the crop
    // area second: onContextMenu finds both choices by position to set their ticks.
    QMenu* choose = submenu(m_pCropContextMenu, "otlmenuselect", "IDS_CROP_SELECT");
    addItems(choose, {
                         {"otlmenuphoto", "ID_CANVAS_Photo", "onSelectPhotoInCrop:"},
                         {"otlmenucroparea", "IDS_SELECTCROP", "onSelectCropInCrop:"},
                     });
    // Made checkable here because validateCommand reports no tick for these two, so
    // validateContextMenu would never do it.
    for (QAction* a : choose->actions())
        a->setCheckable(true);
    addItems(m_pCropContextMenu, {{"otlmenuresetrotation", "ID_MENU_EResetRotation", "onCropResetRotation:"},
                                  {"otlmenuexitcrop", "IDS_EXIT_CROP", "onExitCrop:"}});
    connect(m_pCropContextMenu, &QMenu::aboutToShow, this, [this] { validateContextMenu(m_pCropContextMenu); });

    m_guideLineMenu = new QMenu(this);
    m_guideLineMenu->setObjectName(QStringLiteral("m_guideLineMenu"));
    addItems(m_guideLineMenu, {
                                  {"otlguidemenudelete", "Delete", "onDeleteGrid:"},
                                  {"otlguidemenuuniversal", "IDS_GRID_UNIVERSAL", "onGridUniversal:"},
                              });
    // It opens in crop mode too, where its commands do nothing: they show so.
    connect(m_guideLineMenu, &QMenu::aboutToShow, this, [this] { validateContextMenu(m_guideLineMenu); });
}

// Like the two getters after it, builds the menus on first use, so it can be called before any
// right click.
QMenu* FOLDrawView::objectContextMenu()
{
    buildContextMenus();
    return m_pObjectContextMenu;
}

QMenu* FOLDrawView::cropContextMenu()
{
    buildContextMenus();
    return m_pCropContextMenu;
}

QMenu* FOLDrawView::guideLineMenu()
{
    buildContextMenus();
    return m_guideLineMenu;
}

void FOLDrawView::validateContextMenu(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        // Fresh for each item, so the tick of one cannot carry over to the next. It stays empty
        // for commands without a tick, and those items keep the checkable state they had.
        std::optional<bool> checked;
        a->setEnabled(validateCommand(a->property("folCommand").toString().toStdString(), &checked));
        if (checked) {
            a->setCheckable(true);
            a->setChecked(*checked);
        }
    }
}

void FOLDrawView::contextMenuEvent(QContextMenuEvent* event)
{
    // The page point serves to find what was clicked, the global one to place the menu on the
    // screen.
    onContextMenu(toPage(event->pos()), event->globalPos());
    event->accept();
}

// Picks the menu for what lies at p, updates the selection to match and opens it. A guide line
// comes before objects, then the object hit, then the empty page. Returns the menu it opened, or
// null when there was no document or nothing to offer.
QMenu* FOLDrawView::onContextMenu(const FOLPoint& p, const QPoint& globalPos)
{
    FOLDocument* document = folDocument();
    if (!document)
        return nullptr;
    // Has to come before the choice below, which reads the menu pointers and the entries of the
    // crop menu.
    buildContextMenus();
    QMenu* menu = nullptr;
    CActiveAlbumPage* entry = pageEntry();
    const bool crop = document->getEditMode() == FOLDocument::kEditModeCrop;
    // Crop mode draws no guide lines: a click where one lies reaches the crop objects.
    std::shared_ptr<GridLine> line = entry && !crop ? entry->getGridLineFromPoint(p) : nullptr;
    // The page's own lines are asked first, so where a page line and an album line both lie at p,
    // the page line is taken.
    if (!line && entry && !crop && document->getAlbum())
        line = document->getAlbum()->getGridLineFromPoint(p);
    if (line) {
        // entry cannot be null here, as both searches above require it. The page entry is told of
        // the line even when it came from the album.
        entry->setCurrentActiveGridLine(line.get());
        m_selection.clear();
        update();
        menu = m_guideLineMenu;
    } else {
        // Stored for every click that misses the guide lines, before it is known whether a menu
        // will open.
        m_PtRightClkPastePoint = p;
        CPaintObj* hit = document->objectAt(p);
        if (hit && crop) {
            CPaintPhoto* photo = document->m_CropPhoto.get();
            CPaintShape* area = document->m_CropRect.get();
            if (hit == photo || hit == area) {
                // The tick follows the lock and not simply the object clicked: a click on a locked
                // crop area ticks the photo, and one on a locked photo ticks the crop area.
                const bool photoActive = (hit == photo && !photo->m_bLock) || (hit == area && area->m_bLock);
                const QList<QAction*> choices = m_pCropContextMenu->actions().front()->menu()->actions();
                choices[0]->setChecked(photoActive);
                choices[1]->setChecked(!photoActive);
                menu = m_pCropContextMenu;
            }
        } else if (hit) {
            // A click on an object already selected keeps the whole selection, so the menu can act
            // on several objects; any other object is selected first.
            if (!isSelected(hit))
                select(hit, false);
            menu = m_pObjectContextMenu;
        }
        // Runs for every hit, including an object in crop mode that is neither the photo nor the
        // crop area and gets no menu.
        if (hit)
            CDrawTool::setDrawShape(0);
        else {
            m_selection.clear();
            update();
            // On the empty page the object menu is worth opening only for pasting. Just the
            // presence of the canvas's format is tested here, not its content, and both the
            // clipboard and its data may be null.
            const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
            if (data && data->hasFormat(QString::fromLatin1(kFOLPasteBoardMimeType)))
                menu = m_pObjectContextMenu;
        }
    }
    if (!menu)
        return nullptr;
    // The runner gets the menu in place of exec, which blocks until the menu is closed. Validation
    // hangs on aboutToShow, so a runner that does not show the menu finds the items as they were
    // last validated.
    if (menuRunner())
        menuRunner()(menu, globalPos);
    else
        menu->exec(globalPos);
    return menu;
}
