/*
 * Shows the categories of one library with the thumbnails of the chosen one, and turns clicks,
 * keys and menu entries into placing on the page or into work on the files. The same class serves
 * the small panel and the big window; m_big picks the buttons and menus, and nThumbOpenMode, the
 * library's kind, decides what is allowed. Choosing a category sets szPathName and starts a
 * listing in m_ctrl. Selection signals then keep nsMutArr_ListItem in the order of choosing, which
 * placing and turning use, while copy, cut and delete ask the list itself.
 */
#include "FOLGallery.h"

#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "CPaintLine.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CuFolderListBox.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLEditorHandOver.h"
#include "FOLGalleryController.h"
#include "FOLGalleryPlacing.h"
#include "FOLKeyTable.h"
#include "FOLLibraryKinds.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

FOLController* controller() { return FOLController::sharedController(); }

QString text(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

void errorAlert(QWidget* parent, const QString& informative)
{
    FOLMac_Edtr_Alert::run(parent, informative, {QStringLiteral("OK")}, QStringLiteral("Error"),
                           FOLMac_Edtr_Alert::Style::Critical);
}

// "<key1> <count> <key2>", the form of the gallery's counting alerts.
QString counted(const char* before, int count, const char* after)
{
    return QStringLiteral("%1 %2 %3").arg(text(before)).arg(count).arg(text(after));
}

// The preference that keeps the folder of a kind's chosen category.
const char* folderKey(int kind)
{
    // The cases must cover the kinds isGalleryKind accepts: the category handler builds its key
    // from the result without testing for null.
    switch (kind) {
    case 2: return "NewCatBGPath";
    case 3: return "NewCatPhotoPath";
    case 4: return "NewCatClipartPath";
    case 7: return "NewCatMaskPath";
    case 8: return "NewCatBorderPath";
    default: return nullptr;
    }
}

// The kinds whose chosen category is looked up and remembered. For other kinds onSelectnChange
// drops the selection and greys the buttons.
bool isGalleryKind(int kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 7 || kind == 8; }

} // namespace

FOLGallery::FOLGallery(FOLGalleryController* panel, bool big, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_big(big)
{
    // Kind 3, the photos, is the library until another one is set; it matches the photo menu given
    // to the list below.
    nThumbOpenMode = 3;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_CategoryList = new CuFolderListBox(this);
    m_CategoryList->setFixedHeight(big ? 96 : 60);
    layout->addWidget(m_CategoryList);
    m_thumbnailBox = new QWidget(this);
    // The small panel yields on a low screen down to a row of thumbnails; the list scrolls.
    // The big window's list scrolls: low enough that the window with its button bar fits the
    // room a low screen leaves under the toolbar and the storyboard.
    m_thumbnailBox->setMinimumHeight(big ? 220 : 116);
    layout->addWidget(m_thumbnailBox, 1);
    // The menus must exist before the list is set up, since it is handed m_photoContextMenu.
    createContextMenu();

    // The thumbnail list: 100-pixel thumbnails on grey, dragged onto pages.
    m_ctrl = new FOLThumbListCtrl;
    _tThumbinfo info;
    info.nThumbWidth = 100;
    info.nThumbHeight = 100;
    info.dwStyle = 0x2018;
    info.clrBack = QColor::fromRgbF(0.74f, 0.74f, 0.74f);
    info.clrImageBack = QColor(Qt::darkGray);
    info.clrText = Qt::white;
    info.clrSelection = QColor::fromRgbF(0.22f, 0.46f, 0.84f);
    info.bAppIcon = 0xFFFFFFFF;
    info.szIconName = QStringLiteral("NORVANE_LOGO.ico");
    info.nBmpId = 0xFFFFFFFF;
    m_ctrl->createThumbsCtrl(m_thumbnailBox, &info, QStringLiteral("_thumbs"), 0);
    m_ctrl->setBorderColor(QColor(Qt::gray), 1);
    m_ctrl->setContextMenu(m_photoContextMenu);

    connect(m_CategoryList, &CFOLListBox::FOLListBoxSelectionChangeNotification, this,
            [this](CFOLListBox*) { onSelchangeLstcategory(); });
    FOLMacThumbnailMatrix* grid = m_ctrl->getThumbnailMatrix();
    connect(grid, &FOLMacThumbnailMatrix::ThumbClickedNotification, this,
            [this](int index, const QString& path, int) { onClick(index, path); });
    connect(grid, &FOLMacThumbnailMatrix::ThumbSelectionChangedNotification, this,
            [this](int index, const QString&, int state) { onSelectnChange(index, state); });
    connect(grid, &FOLMacThumbnailMatrix::ThumbRightClickedNotification, this, &FOLGallery::onRightClicked);
    connect(m_ctrl, &FOLThumbListCtrl::ThumbRightClickedNotification, this, &FOLGallery::onRightClicked);
    connect(grid, &FOLMacThumbnailMatrix::ThumbDoubleClickedNotification, this, &FOLGallery::onDoubleClicked);
    connect(grid, &FOLMacThumbnailMatrix::ThumbKeyDownNotification, this, &FOLGallery::onKeyDown);
    connect(grid, &FOLMacThumbnailMatrix::THCN_DROPOUTSIDE, this, &FOLGallery::onDroppedImage);
    // The files the album uses are marked once the folder is listed.
    connect(m_ctrl, &FOLThumbListCtrl::listingDone, this, [this](int) {
        // Runs at the end of each listing, which is the first moment a selection asked for by
        // selectIndexes can be applied.
        refreshRedIndicators();
        if (m_pendingSelection) {
            // Taken out and reset before use, so that the request is applied once and a later
            // listing does not find it again.
            const std::vector<int> indexes = std::move(*m_pendingSelection);
            m_pendingSelection.reset();
            applySelection(indexes);
        }
    });
}

// The list was made without a parent in its constructor call, so it is deleted here by hand.
FOLGallery::~FOLGallery() { delete m_ctrl; }

// Builds one menu for photos and one for the other libraries. The order of the entries is part of
// the contract with onRightClicked, which enables them by position.
void FOLGallery::createContextMenu()
{
    using Item = std::pair<const char*, void (FOLGallery::*)()>;
    const auto fill = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const auto& [key, action] : items) {
            QAction* item = menu->addAction(text(key));
            // The text key becomes the object name, so an entry can be found whatever text is
            // displayed.
            item->setObjectName(QString::fromLatin1(key));
            connect(item, &QAction::triggered, this, action);
        }
    };
    const Item rotateCW{"RotateCW", &FOLGallery::rotateCW90}, rotateCCW{"RotateCCW", &FOLGallery::rotateCCW90},
        del{"Delete", &FOLGallery::deletePhoto}, favourites{"Add to Photo", &FOLGallery::addToFavourites},
        cut{"Cut", &FOLGallery::onCutPhotos}, copy{"Copy", &FOLGallery::onCopyPhotos},
        paste{"Paste", &FOLGallery::onPastePhotos};
    m_photoContextMenu = new QMenu(this);
    m_contextMenu = new QMenu(this);
    // Turning and deleting serve every library; the clipboard and the editors only photos.
    if (m_big) {
        // Positions: 0 and 1 turn, 2 deletes, 3 is "Add to Photo", 4 to 6 are cut, copy and paste,
        // 7 is the editor.
        fill(m_photoContextMenu, {rotateCW, rotateCCW, del, favourites, cut, copy, paste,
                                  {"Open with Editor", &FOLGallery::onOpenWithNVXEditor}});
        fill(m_contextMenu, {rotateCW, rotateCCW, del, favourites});
    } else {
        // Without "Add to Photo" the later entries move up by one: 3 to 5 are cut, copy and paste,
        // 6 is the editor and 7 the viewer.
        fill(m_photoContextMenu, {rotateCW, rotateCCW, del, cut, copy, paste,
                                  {"Open with Editor", &FOLGallery::onOpenWithRetintor},
                                  {"IDS_VIEWER", &FOLGallery::onViewer}});
        fill(m_contextMenu, {rotateCW, rotateCCW, del});
    }
}

// Null when there is no panel or the panel has no view, so callers test it before they place
// anything.
FOLDrawView* FOLGallery::view() const { return m_panel ? m_panel->getView() : nullptr; }

const QObject* FOLGallery::thumbnailMatrix() const { return m_ctrl->getThumbnailMatrix(); }

// An index outside the list gives an empty string instead of reaching the list; several callers
// take an empty path as the sign to skip the item.
QString FOLGallery::getItemText(int index) const
{
    QString path;
    if (index >= 0 && index < m_ctrl->getTotalCount())
        m_ctrl->getItemText(index, &path);
    return path;
}

// --- categories ------------------------------------------------------------------------------------------

void FOLGallery::onSelchangeLstcategory()
{
    // A negative row means no category is selected; the thumbnails shown so far then stay.
    const int row = m_CategoryList->selectedItemIndex();
    if (row < 0)
        return;
    QString filter;
    const int kind = nThumbOpenMode;
    CAppInfo* settings = FOLLibraryKinds::categorySettings();
    if (isGalleryKind(kind)) {
        // Both pointers are members because onPastePhotos uses them later to find the destination
        // folder.
        l_ptrCatInfoGrp = FOLLibraryKinds::categoryGroup(kind);
        l_ptrCatInfo = l_ptrCatInfoGrp ? l_ptrCatInfoGrp->getCatInfoFromName(m_CategoryList->selectedItemText()) : nullptr;
        if (l_ptrCatInfo) {
            filter = l_ptrCatInfo->m_szFilter;
            szPathName = l_ptrCatInfo->m_szPath;
            // The choice is kept twice, in the kind's group and in the preferences. The folder has
            // a key for each kind, but "LastSelectedDrawer" is one key that the kinds share, so it
            // holds the row chosen last in whichever library.
            l_ptrCatInfoGrp->setLastSelIdx(row);
            l_ptrCatInfoGrp->setLastSelFile(szPathName);
            if (settings) {
                settings->setPrefrenceInfo(QString::fromLatin1(folderKey(kind)), QVariant(szPathName));
                settings->setPrefrenceInfo(QStringLiteral("LastSelectedDrawer"), row);
            }
        }
        m_ctrl->setContextMenu(kind == 3 ? m_photoContextMenu : m_contextMenu);
    } else {
        // Other kinds look up no category. They borrow the photo group only for the count below,
        // and szPathName and the empty filter are used as they stand.
        l_ptrCatInfoGrp = FOLLibraryKinds::categoryGroup(3);
    }
    // The stored indexes belong to the old folder and would name other files in the new one, so
    // they go before the listing starts. Add goes off with them, in the small panel even when the
    // big window made the change.
    nsMutArr_ListItem.clear();
    m_panel->btmParentButtonAdd()->setEnabled(false);
    if (m_big)
        m_panel->bigButton(FOLGalleryController::kAdd)->setEnabled(false);
    // The last argument counts the categories of the group, not files; 0 leaves the list empty.
    populateThumbnails(szPathName, FOLGalleryFiles::extensionFilter(filter),
                       l_ptrCatInfoGrp ? int(l_ptrCatInfoGrp->list().size()) : 0);
    refreshRedIndicators();
}

// Lists the selected category again with its current folder and filter, without writing the choice
// to the group or the preferences. When the name is not in the group it returns false and changes
// nothing.
bool FOLGallery::reloadCategory()
{
    CCategoryInfoGrp* group = FOLLibraryKinds::categoryGroup(nThumbOpenMode);
    const std::shared_ptr<CCategoryInfo> category =
        group ? group->getCatInfoFromName(m_CategoryList->selectedItemText()) : nullptr;
    if (!category)
        return false;
    nsMutArr_ListItem.clear();
    m_panel->btmParentButtonAdd()->setEnabled(false);
    if (m_big)
        m_panel->bigButton(FOLGalleryController::kAdd)->setEnabled(false);
    populateThumbnails(category->m_szPath, FOLGalleryFiles::extensionFilter(category->m_szFilter),
                       int(group->list().size()));
    return true;
}

void FOLGallery::populateThumbnails(const QString& folder, const QString& filter, int count)
{
    // A waiting selection was meant for the previous folder. For the same reason selectIndexes
    // must be called after this method, not before it.
    m_pendingSelection.reset();
    szPathName = folder;
    m_ctrl->clear();
    // The extensions are set before setFolder, so that the new listing works with them.
    m_ctrl->setExtensions(FOLGalleryFiles::listExtensions(filter), false);
    // No categories or no folder leaves an empty list, and no listing is started.
    if (count <= 0 || folder.isEmpty()) {
        m_ctrl->clear();
        return;
    }
    m_ctrl->setFolder(folder, false, 0);
}

void FOLGallery::refreshRedIndicators()
{
    if (FOLController* c = controller())
        c->refreshRedIndicatorsCtrl();
}

// --- the thumbnails' notifications --------------------------------------------------------------------

void FOLGallery::onSelectnChange(int index, int state)
{
    // Keeps nsMutArr_ListItem in step with the list: state 1 appends an index, state 0 removes it,
    // and a repeated 1 changes nothing. Choosing 4, then 7, then 4 again with state 1 gives {4,
    // 7}; state 0 for 4 leaves {7}.
    const int kind = nThumbOpenMode;
    FOLuBitmapButton* add = m_big ? m_panel->bigButton(FOLGalleryController::kAdd) : m_panel->btmParentButtonAdd();
    FOLuBitmapButton* bg = m_big ? m_panel->bigButton(FOLGalleryController::kSetAsBG) : m_panel->btmParentButtonBG();
    if (!isGalleryKind(kind)) {
        nsMutArr_ListItem.clear();
        add->setEnabled(false);
        bg->setEnabled(false);
        return;
    }
    const auto it = std::find(nsMutArr_ListItem.begin(), nsMutArr_ListItem.end(), index);
    if (it != nsMutArr_ListItem.end()) {
        if (state == 0) {
            nsMutArr_ListItem.erase(it);
            // Both buttons go off even if other thumbnails remain chosen; onClick lights them
            // again from the number still selected.
            add->setEnabled(false);
            bg->setEnabled(false);
        }
    } else if (state == 1) {
        nsMutArr_ListItem.push_back(index);
    }
}

void FOLGallery::onClick(int index, const QString& path)
{
    // A click that hit no thumbnail forgets the file name and leaves the buttons as they are.
    if (index < 0) {
        m_szFileName.clear();
        return;
    }
    m_szFileName = path;
    FOLDrawView* v = view();
    if (!v)
        return;
    const int kind = nThumbOpenMode;
    FOLuBitmapButton* add = m_big ? m_panel->bigButton(FOLGalleryController::kAdd) : m_panel->btmParentButtonAdd();
    // Asked of the list and not of nsMutArr_ListItem, so it counts what the list itself holds as
    // selected.
    const bool thumbs = m_ctrl->getSelectedItemCount() > 0;
    // A click that took the last thumbnail out of the selection leaves nothing to set.
    if (kind == 3)
        (m_big ? m_panel->bigButton(FOLGalleryController::kSetAsBG) : m_panel->btmParentButtonBG())
            ->setEnabled(thumbs && m_panel->pageTakesPhotoBackground());
    // For these kinds a click can only light Add; greying it is left to onSelectnChange and the
    // category change.
    if (thumbs && (kind == 2 || kind == 3 || kind == 4))
        add->setEnabled(true);
    // Masks and borders go onto objects already on the page, so without a selection there Add is
    // left untouched.
    if (!v->selection().empty() && (kind == 7 || kind == 8)) {
        add->setEnabled(thumbs);
        // Texts, lines, shapes and clip-art take no mask or border.
        const CPaintObj* last = v->lastSelectedObject();
        // The object selected last decides for the whole selection: with a photo and then a text
        // selected, Add is greyed in both windows.
        if (last->paintImageKind() == 1 || dynamic_cast<const CPaintText*>(last) ||
            dynamic_cast<const CPaintLine*>(last) || dynamic_cast<const CPaintShape*>(last)) {
            m_panel->btmParentButtonAdd()->setEnabled(false);
            m_panel->bigButton(FOLGalleryController::kAdd)->setEnabled(false);
        }
    }
}

void FOLGallery::onRightClicked(int index, const QString& path)
{
    // A grey list still opens its menu, but nothing in it acts on the list meanwhile (crop mode).
    const auto greyIfOff = qScopeGuard([this] {
        // The guard runs at every return below, after the branches have set their entries, so it
        // has the last word over them.
        if (!m_ctrl->getThumbnailMatrix()->isGridEnabled())
            for (QMenu* menu : {m_photoContextMenu, m_contextMenu})
                for (QAction* item : menu->actions())
                    item->setEnabled(false);
    });
    if (index >= 0)
        m_szFileName = path;
    const bool onThumb = index >= 0;
    if (m_big) {
        // "Add to Photo" is never offered here.
        m_photoContextMenu->actions()[3]->setEnabled(false);
        m_contextMenu->actions()[3]->setEnabled(false);
        if (nThumbOpenMode != 3) {
            m_ctrl->setContextMenu(m_contextMenu);
            return;
        }
        // The numbers follow the big photo menu: 6 is paste, which depends on the clipboard alone,
        // while turning, deleting, cutting and copying need a thumbnail under the mouse.
        const QList<QAction*> items = m_photoContextMenu->actions();
        items[6]->setEnabled(!m_clipboard.lstFiles2Copy.isEmpty());
        for (int i : {0, 1, 2, 4, 5})
            items[i]->setEnabled(onThumb);
        if (onThumb)
            items[7]->setEnabled(true);
        m_ctrl->setContextMenu(m_photoContextMenu);
        return;
    }
    if (nThumbOpenMode != 3) {
        m_ctrl->setContextMenu(m_contextMenu);
        for (QAction* item : m_contextMenu->actions())
            item->setEnabled(onThumb);
        return;
    }
    const QList<QAction*> items = m_photoContextMenu->actions();
    // In the small menu 4 is copy and 6 the editor. Entry 7, the viewer, is left out because it
    // works without a photo.
    for (int i : {0, 1, 2, 4, 6})
        items[i]->setEnabled(onThumb);
    // Cut is the one entry that also needs an open document.
    items[3]->setEnabled(onThumb && controller() && controller()->getActiveDoc());
    items[5]->setEnabled(!m_clipboard.lstFiles2Copy.isEmpty());
    m_ctrl->setContextMenu(m_photoContextMenu);
}

void FOLGallery::onDoubleClicked(int index, const QString& path)
{
    FOLDrawView* v = view();
    if (!v) {
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("DOC_ABSENT"));
        return;
    }
    // In kind 2 a double click beside the thumbnails is ignored; in the other kinds it is still
    // passed on to the placing below.
    if (index < 0 && nThumbOpenMode == 2)
        return;
    if (FOLGalleryPlacing::doubleClick(*v, nThumbOpenMode, path, pagePosition(), m_big) ==
        FOLGalleryPlacing::Placed::NotTaken)
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("DOC_ABSENT"));
    // The thumbnail is released and its name forgotten, so a double click leaves nothing chosen
    // for a later Add. The page then gets the focus.
    if (index >= 0)
        m_ctrl->deSelectItem(index, index);
    if (!m_big)
        m_panel->enableTemplateFlip(true);
    m_szFileName.clear();
    v->makeKeyWindow();
    v->setActive(true);
}

bool FOLGallery::onKeyDown(unsigned short keyCode, unsigned long modifiers)
{
    // The pane's Command keys: F2 to F6 switch the library, F7 places the chosen thumbnails.
    static const std::map<int, int> libraries{{kFOLKeyF2, FOLGalleryController::kPhotos},
                                              {kFOLKeyF3, FOLGalleryController::kClipArt},
                                              {kFOLKeyF4, FOLGalleryController::kBorders},
                                              {kFOLKeyF5, FOLGalleryController::kMasks},
                                              {kFOLKeyF6, FOLGalleryController::kBackgrounds}};
    const auto library = libraries.find(keyCode);
    const bool place = keyCode == kFOLKeyF7;
    if (library == libraries.end() && !place)
        return false;
    // F2 to F7 act only with the Command key and in the small panel. In the other cases they still
    // return true and so count as handled; false is kept for keys outside this set.
    if ((modifiers & kFOLCommandKeyMask) && !m_big) {
        if (place)
            m_panel->btnAddClk();
        else
            m_panel->pressBtmParentButton(library->second);
    }
    return true;
}

void FOLGallery::onDroppedImage(int)
{
    // The page placed the file when it took the drop.
    if (view())
        m_ctrl->deSelectAll();
}

// Gives the position that the placing calls share, or 0 when there is no controller to ask.
int FOLGallery::pagePosition()
{
    FOLController* c = controller();
    return c ? c->templatePagePosition() : 0;
}

void FOLGallery::applyTextureItem(int index, int side)
{
    if (FOLDrawView* v = view()) {
        const QString path = getItemText(index);
        // An index outside the list gives an empty path and stops here; the remove button is
        // touched only when setBackground reports success.
        if (!path.isEmpty() && FOLGalleryPlacing::setBackground(*v, path, side))
            m_panel->setRemoveButtons({true, std::nullopt, std::nullopt});
    }
}

// --- placing ------------------------------------------------------------------------------------------

void FOLGallery::addSelected()
{
    FOLDrawView* v = view();
    if (!v)
        return;
    std::vector<FOLGalleryPlacing::Item> items;
    // Indexes and paths are gathered before anything is placed, because deselecting below can
    // change nsMutArr_ListItem through onSelectnChange. The order of choosing is kept.
    for (int index : nsMutArr_ListItem)
        items.push_back({index, getItemText(index)});
    if (items.empty())
        return;
    // Only the indexes that add returns are deselected; the others stay chosen.
    for (int index : FOLGalleryPlacing::add(*v, nThumbOpenMode, items, pagePosition()))
        m_ctrl->deSelectItem(index, index);
    if (nThumbOpenMode == 2)
        m_panel->setRemoveButtons({true, std::nullopt, std::nullopt});
    v->makeKeyWindow();
    v->setActive(true);
}

void FOLGallery::setPhotoAsBackground()
{
    FOLDrawView* v = view();
    if (!v || nsMutArr_ListItem.empty() || nThumbOpenMode != 3)
        return;
    // A page has room for one photo as its background, so the one chosen last is taken: {2, 9, 5}
    // uses 5, and 2 and 9 stay selected.
    const int index = nsMutArr_ListItem.back();
    const QString path = getItemText(index);
    if (path.isEmpty())
        return;
    v->setPhotoAsBG(path, FOLDrawView::kKindPhoto);
    v->redrawRulerMarkers();
    m_ctrl->deSelectItem(index, index);
}

void FOLGallery::enableControls(bool enable)
{
    m_CategoryList->setEnabled(enable);
    m_ctrl->setViewEnabled(enable);
}

void FOLGallery::selectIndexes(const std::vector<int>& indexes)
{
    // A listing on its way has no items yet to select.
    if (m_ctrl->getTotalCount() == 0 && m_ctrl->isWorkerThreadRunning()) {
        // Only the latest request is kept. The end of the listing applies it, and
        // populateThumbnails drops it if another folder is opened first.
        m_pendingSelection = indexes;
        return;
    }
    applySelection(indexes);
}

void FOLGallery::applySelection(const std::vector<int>& indexes)
{
    // Adds to the present selection and skips indexes the list does not have: {0, 5, 12} in a list
    // of 10 selects 0 and 5.
    for (int index : indexes)
        if (index >= 0 && index < m_ctrl->getTotalCount()) {
            m_ctrl->selectItem(index, index, true);
            // selectItem may already have entered the index through onSelectnChange; the search
            // keeps it from being stored twice, which would place the item twice.
            if (std::find(nsMutArr_ListItem.begin(), nsMutArr_ListItem.end(), index) == nsMutArr_ListItem.end())
                nsMutArr_ListItem.push_back(index);
        }
    if (nsMutArr_ListItem.empty()) {
        // Nothing to add: the buttons lit for the selection go off.
        (m_big ? m_panel->bigButton(FOLGalleryController::kAdd) : m_panel->btmParentButtonAdd())->setEnabled(false);
        (m_big ? m_panel->bigButton(FOLGalleryController::kSetAsBG) : m_panel->btmParentButtonBG())->setEnabled(false);
    }
}

// --- file commands -----------------------------------------------------------------------------------

QStringList FOLGallery::getSelectedFiles() const
{
    QStringList files;
    // -1 starts the search before the first item, and a negative result ends it.
    for (int i = m_ctrl->getNextSelectedItem(-1); i >= 0; i = m_ctrl->getNextSelectedItem(i))
        files << getItemText(i);
    return files;
}

QStringList FOLGallery::selectedInIndexOrder() const
{
    // Collects the files from the top of the list down, whatever the order of clicking: choosing 7
    // and then 2 gives 2, 7. nsMutArr_ListItem would give 7, 2.
    QStringList files;
    for (int i = 0; i < m_ctrl->getTotalCount(); ++i)
        if (m_ctrl->isItemSelected(i))
            files << getItemText(i);
    return files;
}

FOLGalleryFiles::UsedInAlbum FOLGallery::usedInAlbum() const
{
    // The test asks for the controller and the album data on each call, so it follows the album
    // open at that moment. Without either, no file counts as used.
    return [](const QString& path) {
        FOLController* c = controller();
        return c && c->albumData() && c->albumData()->isFileUsedInAlbum(path);
    };
}

void FOLGallery::onCopyPhotos() { m_clipboard.copy(selectedInIndexOrder()); }

void FOLGallery::onCutPhotos()
{
    // cut gets the album test and returns how many files it left out; any number but 0 is
    // reported, with the count in the alert.
    if (const int leftOut = m_clipboard.cut(selectedInIndexOrder(), usedInAlbum()))
        errorAlert(this, counted("IDS_GALLERY_MSG3", leftOut, "IDS_FILEUSED"));
}

void FOLGallery::onPastePhotos()
{
    if (m_clipboard.lstFiles2Copy.isEmpty()) {
        refreshRedIndicators();
        return;
    }
    // Looked up again by name, so that the files go to the category selected now. Without a group
    // the category found last is used, and without a category nothing is pasted.
    if (l_ptrCatInfoGrp)
        l_ptrCatInfo = l_ptrCatInfoGrp->getCatInfoFromName(m_CategoryList->selectedItemText());
    if (!l_ptrCatInfo) {
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_NO_CATEGORY"));
        return;
    }
    const QString destination = l_ptrCatInfo->m_szPath;
    // Read before pasting, because paste works on the clipboard itself and the name is needed for
    // the alert afterwards.
    const QString first = QFileInfo(m_clipboard.lstFiles2Copy.first()).fileName();
    const FOLGalleryFiles::Clipboard::Pasted pasted = m_clipboard.paste(destination, usedInAlbum());
    if (pasted.samePlace) {
        errorAlert(this, text("Cant move") + first + text(":") + text("SAMEPATH_PASTE"));
        return;
    }
    // The folder is listed again only when paste asks for it, and szPathName moves with it so that
    // a later delete lists the same folder.
    if (pasted.reload) {
        szPathName = destination;
        m_ctrl->setFolder(destination, false, 0);
    }
    // Files that could not be pasted and originals that could not be deleted share one alert. A
    // blank line parts the two lists only if both exist.
    QString message;
    if (!pasted.failed.isEmpty())
        message = text("IDS_PASTE_FAILED") + QLatin1Char('\n') + pasted.failed.join(QLatin1Char('\n'));
    if (!pasted.notDeleted.isEmpty()) {
        if (!message.isEmpty())
            message += QLatin1String("\n\n");
        message += text("FILE_CUTERR") + QLatin1Char('\n') + pasted.notDeleted.join(QLatin1Char('\n'));
    }
    if (!message.isEmpty())
        errorAlert(this, message);
    refreshRedIndicators();
}

void FOLGallery::deletePhoto()
{
    const QStringList selected = selectedInIndexOrder();
    if (selected.isEmpty())
        return;
    // Splits the selection into read-only files, files in the album and files that can go. With 1,
    // 2 and 3 of them, two alerts come first and then the question about 3 files. If none can go,
    // it ends without asking.
    const FOLGalleryFiles::Classified c = FOLGalleryFiles::classify(selected, usedInAlbum());
    if (!c.readOnly.isEmpty())
        errorAlert(this, counted("DelErrNmbr", int(c.readOnly.size()), "DELREADONLY"));
    if (!c.used.isEmpty())
        errorAlert(this, counted("IDS_GALLERY_MSG2", int(c.used.size()), "IDS_FILEUSED"));
    if (c.writable.isEmpty())
        return;
    const QString question = text("DelNmbr") + text("DELETE") + QString::number(c.writable.size()) + text("DELFRMDISK");
    // ask returns the position of the button: 0 is Yes, and any other answer deletes nothing.
    if (FOLMac_Edtr_Alert::ask(this, question, {QStringLiteral("Yes"), QStringLiteral("No")}) != 0)
        return;
    const QStringList left = FOLGalleryFiles::deleteFiles(c.writable);
    if (!left.isEmpty())
        errorAlert(this, counted("DelErrNmbr", int(left.size()), "DELREADONLY"));
    // Listed again even when some files were left. The remaining items move up, so the old indexes
    // would point to other files and are cleared.
    m_ctrl->setFolder(szPathName, false, 0);
    nsMutArr_ListItem.clear();
    refreshRedIndicators();
}

void FOLGallery::rotate(bool clockwise)
{
    // Turning is all or nothing as far as the album goes: one used file among five stops all five,
    // unlike deletePhoto, which passes over the used ones and goes on.
    const FOLGalleryFiles::UsedInAlbum used = usedInAlbum();
    int usedCount = 0;
    for (const QString& path : selectedInIndexOrder())
        usedCount += used(path) ? 1 : 0;
    if (usedCount) {
        errorAlert(this, counted("IDS_GALLERY_MSG4", usedCount, "IDS_FILEUSED"));
        return;
    }
    // A copy, because deSelectItem in the loop can remove entries from nsMutArr_ListItem while it
    // is being walked.
    const std::vector<int> order = nsMutArr_ListItem;
    for (int index : order) {
        const QString path = getItemText(index);
        switch (FOLGalleryFiles::turnFile(path, clockwise)) {
        case FOLGalleryFiles::TurnResult::Turned:
            // The file on the disk has changed, so its thumbnail is drawn anew; after a failure
            // the old one still fits.
            m_ctrl->refreshItem(unsigned(index), unsigned(index));
            break;
        case FOLGalleryFiles::TurnResult::NoFormat:
            errorAlert(this, text("FILENAME") + path + text("IDS_CANT_ROTATE_FORMAT"));
            break;
        default:
            errorAlert(this, text("FILENAME") + path + text("CANTROTATE"));
            break;
        }
        // Deselected after success and failure alike, so no index of this run stays chosen.
        m_ctrl->deSelectItem(index, index);
    }
}

void FOLGallery::onOpenWithRetintor()
{
    FOLController* c = controller();
    if (!c)
        return;
    const std::filesystem::path app = c->getApplicationPath();
    // If the program is not there, the command ends without an alert.
    if (!std::filesystem::exists(FOLEditorHandOver::programPath(app, FOLEditorHandOver::kRetintorProgram)))
        return;
    const QStringList photos = getSelectedFiles();
    if (photos.isEmpty()) {
        // The editor starts all the same, with nothing handed over.
        FOLEditorHandOver::startProgram(FOLEditorHandOver::programPath(app, FOLEditorHandOver::kRetintorProgram));
        return;
    }
    FOLEditorHandOver::openInRetintor(app, photos);
}

void FOLGallery::onOpenWithNVXEditor()
{
    FOLController* c = controller();
    if (!c)
        return;
    const std::filesystem::path program =
        FOLEditorHandOver::programPath(c->getApplicationPath(), FOLEditorHandOver::kRetintorProgram);
    if (!std::filesystem::exists(program))
        return;
    const QString editor = QString::fromStdString(program.string());
    // Each photo starts the program anew, so three photos make three processes and an empty
    // selection none; onOpenWithRetintor hands its whole list over in one call. The processes are
    // detached and do not end with this program.
    for (const QString& file : selectedInIndexOrder())
        QProcess::startDetached(editor, {file}, QFileInfo(editor).absolutePath());
}

void FOLGallery::addToFavourites()
{
    FOLController* c = controller();
    if (m_big || !c || !c->getActiveDoc())
        return;
    // Walks a copy, so a selection that changes while the favourites are updated cannot disturb
    // the loop.
    for (int index : std::vector<int>(nsMutArr_ListItem)) {
        const QString path = getItemText(index);
        if (!path.isEmpty())
            c->onUpdateFavourites(path, true);
    }
}

void FOLGallery::onViewer()
{
    FOLController* c = controller();
    // Without a controller the path stays empty, which ends in the same alert as a viewer that
    // fails to start.
    const QString viewer = c ? QString::fromStdString((c->getApplicationPath() / "Viewer").string()) : QString();
    if (viewer.isEmpty() || !QProcess::startDetached(viewer, {}, QFileInfo(viewer).absolutePath()))
        FOLMac_Edtr_Alert::run(this, text("Viewer"), {QStringLiteral("OK")}, QStringLiteral("Error"),
                               FOLMac_Edtr_Alert::Style::Critical);
}
