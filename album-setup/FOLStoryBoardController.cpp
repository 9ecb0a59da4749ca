/*
 * Keeps two thumbnail strips, the album's pages and its favourite photos, in step with the album.
 * Mouse and menu handlers change the album through the album manager and the controller; the
 * refresh methods refill or remake cells when the album or a page changes. A cell's index is used
 * as the page's index in the album, so a move or deletion must reach both sides exactly once. Menu
 * commands act later than the click that opened them, so the clicked cell, a pending cut and the
 * strip in use are remembered in m_nSelIdx, m_blPageCut and m_nMode.
 */
#include "FOLStoryBoardController.h"
#include "FOLApplicationOwned.h"

#include "BitmapImageRep.h"
#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "FOLAlbumGeometry.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLFavouritePlacing.h"
#include "FOLFilesList.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLStoryBoardRules.h"
#include "FOLThumbListCtrl.h"
#include "FOLWindowRoles.h"
#include "FOLXmlUnarchiver.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The strip moves its own items on a drop; the album follows alone.
class NoStrip : public FOLPageStripItems {
public:
    void swapItems(int, int, bool) override {}
    void deleteItem(int) override {}
};

// The favourites strip as the source of a drag onto the page.
class FavouritesSource : public FOLThumbListRole {
public:
    explicit FavouritesSource(FOLThumbListCtrl& list) : m_list(list) {}
    const QObject* thumbnailMatrix() const override { return m_list.getThumbnailMatrix(); }
    // An index outside the list gives an empty path, which the double-click handler takes as
    // nothing to place.
    QString getItemText(int index) const override
    {
        QString path;
        if (index >= 0 && index < m_list.getTotalCount())
            m_list.getItemText(index, &path);
        return path;
    }

private:
    FOLThumbListCtrl& m_list;
};

// For commands that start in a menu: the cells have not moved by themselves there, so the strip
// has to be changed along with the album.
class ThumbStrip : public FOLPageStripItems {
public:
    explicit ThumbStrip(FOLThumbListCtrl& list) : m_list(list) {}
    void swapItems(int s, int d, bool swap) override { m_list.swapItems(s, d, swap); }
    void deleteItem(int index) override { m_list.deleteItem(index); }

private:
    FOLThumbListCtrl& m_list;
};

// The album's used-file list and template list forget a page that is being deleted: its
// background texture, the files of its objects (as they stand in its window, else as in its
// file) and the template it was made from.
void forgetPageFiles(FOLController& c, CAlbumManager& album, int index)
{
    // An open page gives up the files its objects hold now; a closed one those its file names
    // as they stand: the page is going, so nothing is searched for and nobody is asked.
    if (auto* page = dynamic_cast<FOLDocument*>(album.getDocPtr(index))) {
        // A page without canvas data or without a texture has no texture entry to give up. The
        // page's objects are handled either way.
        const std::string texture = page->getCanvasData() ? page->getCanvasData()->getTextureFillFileName() : std::string();
        if (!texture.empty())
            album.removeFromFileList(QString::fromStdString(texture), false);
        for (const auto& object : page->getObjects())
            c.updateFilListFromUndoManager(object.get(), nullptr, true);
    } else if (FOLLoadedPageFile file; FOLLoadPageFileXml(album.getAbsolutePathOfPage(index), file)) {
        for (const FOLPageFileReference& reference : FOLPageFileLocatedReferences(file.document)) {
            const QString path = FOLStoredFilePath(FOLUnarchiver::textOf(reference.element));
            if (reference.listed && !path.isEmpty() && path.compare(QLatin1String("XXX"), Qt::CaseInsensitive) != 0)
                album.removeFromFileList(path, reference.kind == 2 || reference.kind == 3);
        }
        c.refreshRedIndicatorsCtrl();
    } else {
        qWarning().noquote() << "Folianto: the files of the deleted page stay listed:" << album.getAbsolutePathOfPage(index);
    }
    // Done whichever road was taken above, also when the page's file could not be read.
    album.appendOrReplaceTemplate(QString(), album.getAbsolutePathOfPage(index), 2);
}

_tThumbinfo stripInfo()
{
    _tThumbinfo info;
    info.nThumbWidth = info.nThumbHeight = 60;
    info.dwStyle = 0x2A12;
    info.clrBack = QColor::fromRgbF(0.74f, 0.74f, 0.74f);
    info.clrImageBack = Qt::darkGray;
    info.clrText = Qt::white;
    info.clrSelection = QColor::fromRgbF(0.22f, 0.46f, 0.84f);
    info.bAppIcon = 0xFFFFFFFF;
    info.nBmpId = 0xFFFFFFFF;
    return info;
}

FOLStripAlbum stripAlbum(const CAlbumManager& album)
{
    return {album.isPanaromic(), album.hasCoverPage(), album.isFirstPagePosInRight()};
}

// Takes the album's layout into account besides its two page counts, so it should not be exchanged
// for getNoOfAlbumPages(), which is used where entries are walked or an index is limited.
int stripCount(const CAlbumManager& album)
{
    return FOLStripItemCount(album.noOfPages(), album.getNoOfAlbumPages(), album.isPanaromic(), album.hasCoverPage(),
                             album.isFirstPagePosInRight());
}

QString pageExtension(const FOLController& controller)
{
    return QString::fromStdString(controller.getPageExt());
}

} // namespace

FOLStoryBoardController* FOLStoryBoardController::sharedStoryBoardController()
{
    static QPointer<FOLStoryBoardController> instance;
    if (!instance) {
        instance = new FOLStoryBoardController;
        FOLDeleteWithApplication(instance);
    }
    return instance;
}

FOLStoryBoardController::FOLStoryBoardController()
    : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("FOLStoryBoardController"));
    setWindowTitle(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_STORYBOARD")));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QHBoxLayout;
    m_THUMB_BTN_ALBUM = new QPushButton(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PAGES")), this);
    m_THUMB_BTN_FAVORITE = new QPushButton(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_FAVOURITES")), this);
    for (QPushButton* b : {m_THUMB_BTN_ALBUM, m_THUMB_BTN_FAVORITE}) {
        b->setCheckable(true);
        // Auto-exclusive buttons with the same parent act as one group: checking one unchecks the
        // other. albumClosed() has to lift this for a moment.
        b->setAutoExclusive(true);
        tabs->addWidget(b);
    }
    tabs->addStretch();
    layout->addLayout(tabs);
    m_boxes = new QStackedWidget(this);
    auto* pageBox = new QWidget(m_boxes);
    auto* favouriteBox = new QWidget(m_boxes);
    m_boxes->addWidget(pageBox);
    m_boxes->addWidget(favouriteBox);
    layout->addWidget(m_boxes, 1);
    resize(760, 150);

    const _tThumbinfo info = stripInfo();
    m_LstCtrlAlbumPages = new FOLThumbListCtrl(pageBox);
    m_LstCtrlAlbumPages->createThumbsCtrl(pageBox, &info, QStringLiteral("_thumbs"), 0);
    m_LstCtrlAlbumPages->setExtensions(QStringLiteral("xpg"), false);
    m_LstCtrlAlbumPages->setBorderColor(Qt::gray, 1);
    m_LstCtrlAlbumPages->setStoryBoard(true);
    m_LstCtrlFavPhotos = new FOLThumbListCtrl(favouriteBox);
    m_LstCtrlFavPhotos->createThumbsCtrl(favouriteBox, &info, QStringLiteral("_thumbs"), 0);
    m_LstCtrlFavPhotos->setExtensions(QStringLiteral("jpg bmp tif tiff tga tlb gif png lmc qvz prf"), false);
    m_LstCtrlFavPhotos->setBorderColor(Qt::gray, 1);
    // The page strip's drops land on its own grid.
    m_LstCtrlAlbumPages->setDropWindow(m_LstCtrlAlbumPages->getThumbnailMatrix());

    contextMenu = new QMenu(this);
    otlmenudelete = contextMenu->addAction(FOLMac_Edtr_Alert::text(QStringLiteral("Delete")), this, [this] { onMenuDelClk(); });
    otlmenucut = contextMenu->addAction(FOLMac_Edtr_Alert::text(QStringLiteral("ID_MENU_ECut")), this, [this] { onMenuCutClk(); });
    otlmenupaste =
        contextMenu->addAction(FOLMac_Edtr_Alert::text(QStringLiteral("ID_MENU_EPaste")), this, [this] { onMenuPasteClk(); });
    // The entries depend on the cell last clicked and on a pending cut, so they are worked out
    // afresh each time the menu is about to open.
    connect(contextMenu, &QMenu::aboutToShow, this, [this] { validateMenu(); });
    contextMenuforFavo = new QMenu(this);
    otlmenu1delete =
        contextMenuforFavo->addAction(FOLMac_Edtr_Alert::text(QStringLiteral("Delete")), this, [this] { onMenuDelClk(); });
    // It holds a reference to the favourites list, so the list must be made first and must outlive
    // every use of it.
    m_favouritesSource = std::make_unique<FavouritesSource>(*m_LstCtrlFavPhotos);

    FOLMacThumbnailMatrix* grid = m_LstCtrlAlbumPages->getThumbnailMatrix();
    connect(grid, &FOLMacThumbnailMatrix::ThumbDoubleClickedNotification, this,
            [this](int index, const QString&) { onAlbumPagesDblClk(index); });
    connect(grid, &FOLMacThumbnailMatrix::THCN_DRAGGING, this, [this](int index) { onDraggingImage(index); });
    connect(grid, &FOLMacThumbnailMatrix::ThumbRightClickedNotification, this,
            [this](int index, const QString&) { onRightClicked(index); });
    // A plain click opens nothing; it just records the cell that Cut and Paste will work on.
    connect(grid, &FOLMacThumbnailMatrix::ThumbClickedNotification, this,
            [this](int index, const QString&, int) { m_nSelIdx = index; });
    FOLMacThumbnailMatrix* favourites = m_LstCtrlFavPhotos->getThumbnailMatrix();
    connect(favourites, &FOLMacThumbnailMatrix::ThumbDoubleClickedNotification, this, [this](int index, const QString&) {
        const QString path = m_favouritesSource->getItemText(index);
        if (!path.isEmpty())
            OnFavListDblClk(path);
    });
    connect(favourites, &FOLMacThumbnailMatrix::ThumbRightClickedNotification, this,
            [this](int index, const QString&) { onRightClickedForFav(index); });
    connect(m_THUMB_BTN_ALBUM, &QPushButton::clicked, this, [this] { onAlbumThmClk(); });
    connect(m_THUMB_BTN_FAVORITE, &QPushButton::clicked, this, [this] { onFavouriteThmClk(); });
    // This comes last because it uses the buttons and boxes made above. It also gives m_nMode its
    // first value.
    onAlbumThmClk();
}

FOLController* FOLStoryBoardController::controller() const
{
    return m_controller ? m_controller : FOLController::sharedController();
}

CAlbumManager* FOLStoryBoardController::album() const
{
    FOLController* c = controller();
    return c ? c->albumData() : nullptr;
}

void FOLStoryBoardController::onAlbumThmClk()
{
    m_THUMB_BTN_ALBUM->setChecked(true);
    m_boxes->setCurrentIndex(0);
    // Delete and the page strip's right click tell the strips apart by m_nMode, not by the box in
    // view, so the two must be changed together. 1 stands for the pages, 0 for the favourites.
    m_nMode = 1;
}

void FOLStoryBoardController::onFavouriteThmClk()
{
    m_THUMB_BTN_FAVORITE->setChecked(true);
    m_boxes->setCurrentIndex(1);
    m_nMode = 0;
}

void FOLStoryBoardController::updateAlbumFacts()
{
    const CAlbumManager* a = album();
    if (!a)
        return;
    // The strip gets a copy of the album's layout, which goes stale when pages or the cover
    // change; it is set again on every refill.
    m_LstCtrlAlbumPages->setAlbDict({{QStringLiteral("ISPANAROMIC"), a->isPanaromic()},
                                     {QStringLiteral("HASCOVERPAGE"), a->hasCoverPage()},
                                     {QStringLiteral("TOTALPAGES"), stripCount(*a)},
                                     {QStringLiteral("ISTEMPLATE"), false},
                                     {QStringLiteral("FIRSTPAGEPOSITION"), a->isFirstPagePosInRight()}});
}

void FOLStoryBoardController::fillFromAlbum(const CAlbumManager& source)
{
    m_LstCtrlAlbumPages->clear();
    m_LstCtrlFavPhotos->clear();
    // A cut remembers nothing but an index, which would point at some other page in the newly
    // loaded album. The favourites are emptied here too, and come back one by one through
    // addFavourite().
    m_blPageCut = false;
    // After a closed album the switches come back, the album's pages first as at start.
    if (!m_THUMB_BTN_ALBUM->isEnabled()) {
        for (QPushButton* b : {m_THUMB_BTN_ALBUM, m_THUMB_BTN_FAVORITE})
            b->setEnabled(true);
        onAlbumThmClk();
    }
    if (!controller())
        return;
    // The album's layout is handed over before the first cell is added, so the strip already has
    // it when the pages arrive.
    updateAlbumFacts();
    addPages(source);
}

void FOLStoryBoardController::addPages(const CAlbumManager& source)
{
    FOLController* c = controller();
    if (!c)
        return;
    // Cells are added in album order from 0, which is what makes a cell's index usable as a page
    // index in the other methods.
    for (int i = 0; i < source.getNoOfAlbumPages(); ++i)
        m_LstCtrlAlbumPages->addFromDir(source.getPagePath(i, pageExtension(*c)), i, false, false, 0);
    // If the active document is not in this album its index is negative, and the first cell gets
    // the mark instead.
    markOpenPage(std::max(0, source.getIndex(c->getActiveDoc())));
}

void FOLStoryBoardController::albumFolderChanged()
{
    // Every cell names its file in the old folder, and a thumbnail on its way would still
    // be stored in that folder's cache: the old album is left as it was. The favourites
    // and a page cut wait as they are; they do not name page files.
    const int selected = m_LstCtrlAlbumPages->getNextSelectedItem(-1);
    m_LstCtrlAlbumPages->clearAndWaitForWrites();
    const CAlbumManager* a = album();
    if (!a)
        return;
    updateAlbumFacts();
    addPages(*a);
    // The selection was read before the strip was emptied. It is restored only where that cell
    // still exists: cell 7 is not selected again in a strip of 5.
    if (selected >= 0 && selected < m_LstCtrlAlbumPages->getTotalCount())
        m_LstCtrlAlbumPages->selectItem(selected, selected, false);
}

void FOLStoryBoardController::albumOpened()
{
    if (const CAlbumManager* a = album())
        fillFromAlbum(*a);
}

void FOLStoryBoardController::albumClosed()
{
    m_LstCtrlAlbumPages->clear();
    m_LstCtrlFavPhotos->clear();
    // Neither list has anything to show: both switches off and out of reach.
    for (QPushButton* b : {m_THUMB_BTN_ALBUM, m_THUMB_BTN_FAVORITE}) {
        // Qt does not let the checked button of an exclusive group be unchecked, so the
        // exclusivity is lifted while both are cleared. The disabled state set afterwards is also
        // how fillFromAlbum() knows that an album was closed before.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
        b->setEnabled(false);
    }
}

// Every border is reset first, so at most one cell is red. An index outside the strip leaves them
// all grey, which is why refreshPages() checks for an open page before calling.
void FOLStoryBoardController::markOpenPage(int index)
{
    for (int i = 0; i < m_LstCtrlAlbumPages->getTotalCount(); ++i)
        m_LstCtrlAlbumPages->setBorderColor(i, Qt::gray, 1);
    if (index >= 0 && index < m_LstCtrlAlbumPages->getTotalCount())
        m_LstCtrlAlbumPages->setBorderColor(index, Qt::red, 1);
}

void FOLStoryBoardController::refreshStoryBoardPage(const QString& path, int index, bool bMakeNewThumb)
{
    if (index < 0)
        return;
    // A page entering the album (still marked new) that the strip does not list yet gets a
    // cell of its own, wherever it went in; any other page's cell is made again.
    const CAlbumManager* a = album();
    const std::shared_ptr<CActiveAlbumPage> entry = a ? a->getActiveAlbumPage(index) : nullptr;
    // Both conditions are needed. With 10 cells, 11 album entries and a new page at 4, the old
    // cell 4 must stay, since it belongs to the page that is now at 5. Once the strip has 11
    // cells, a page still marked new is remade like any other.
    const bool entering = entry && entry->isNew() && m_LstCtrlAlbumPages->getTotalCount() < a->getNoOfAlbumPages();
    if (!entering && index < m_LstCtrlAlbumPages->getTotalCount())
        m_LstCtrlAlbumPages->deleteItem(index);
    // The comparison is made after the deletion above. Remaking the last of 10 cells leaves 9, so
    // 9 < 9 is false; remaking cell 4 gives 4 < 9, which is true.
    m_LstCtrlAlbumPages->addFromDir(path, index, index < m_LstCtrlAlbumPages->getTotalCount(), bMakeNewThumb, 0);
    markOpenPage(index);
    // A page added comes in front before its cell is made: the cell is chosen once it is.
    if (FOLController* c = controller(); c && a && a->getIndex(c->getActiveDoc()) == index)
        pageInFront(index);
}

void FOLStoryBoardController::refreshPages()
{
    // An empty strip is skipped, because count - 1 would be -1 and turn into a huge unsigned
    // number.
    if (const int count = m_LstCtrlAlbumPages->getTotalCount())
        m_LstCtrlAlbumPages->refreshItem(0, unsigned(count - 1));
    FOLController* c = controller();
    CAlbumManager* a = album();
    // Without a page in front the marks stay as they are.
    if (const int open = c && a ? a->getIndex(c->getActiveDoc()) : -1; open >= 0)
        markOpenPage(open);
}

void FOLStoryBoardController::setPageBorder(int index, const QColor& colour, unsigned size)
{
    if (index >= 0 && index < m_LstCtrlAlbumPages->getTotalCount())
        m_LstCtrlAlbumPages->setBorderColor(index, colour, size);
}

void FOLStoryBoardController::pageInFront(int index)
{
    // The page may come to the front before it has a cell; the call then does nothing, and
    // refreshStoryBoardPage() calls again after adding the cell.
    if (index < 0 || index >= m_LstCtrlAlbumPages->getTotalCount())
        return;
    m_LstCtrlAlbumPages->selectItem(index, index, true);
    // The menu's remembered cell follows the page in front, so Cut or Paste does not act on a cell
    // clicked earlier.
    m_nSelIdx = index;
    markOpenPage(index);
}

void FOLStoryBoardController::addFavourite(const QString& path)
{
    m_LstCtrlFavPhotos->addFromDir(path, m_LstCtrlFavPhotos->getTotalCount(), true, false, 0);
    setFavouritesBorder(m_LstCtrlFavPhotos->getTotalCount() != 0);
    m_LstCtrlFavPhotos->deSelectAll();
}

void FOLStoryBoardController::clearFavourites() { m_LstCtrlFavPhotos->clear(); }

// The switch is drawn flat while there are no favourites. Deleting one from the menu sets the same
// look directly.
void FOLStoryBoardController::setFavouritesBorder(bool border) { m_THUMB_BTN_FAVORITE->setFlat(!border); }

void FOLStoryBoardController::refreshFavourites()
{
    if (const int count = m_LstCtrlFavPhotos->getTotalCount())
        m_LstCtrlFavPhotos->refreshItem(0, unsigned(count - 1));
}

void FOLStoryBoardController::onAlbumPagesDblClk(int index)
{
    FOLController* c = controller();
    CAlbumManager* a = album();
    if (!c || !a || !a->isValidIdx(index))
        return;
    bISAlbumDlbClicked = true;
    c->m_blIsTemplateMode = false;
    // The page in front is saved first unless Shift is held.
    if (FOLDocument* active = c->getActiveDoc(); active && !(QApplication::keyboardModifiers() & Qt::ShiftModifier)) {
        std::string error;
        active->onFileSave(error);
    }
    // The current index is moved before the page is shown, so both branches below work with the
    // new page as the current one.
    c->m_nCurrentAlbIdx = index;
    // A page that already has a document is just brought to the front. Its unsaved edits stay in
    // it, and its file is not read again.
    if (auto* open = dynamic_cast<FOLDocument*>(a->getDocPtr(index))) {
        // The open cover takes the spine of the pages added or deleted since.
        c->updateCoverPageIfSpineFollows(*open);
        c->bringPageToFront(*open);
    } else {
        c->openPage(index);
    }
    markOpenPage(index);
}

void FOLStoryBoardController::onDraggingImage(int index)
{
    CAlbumManager* a = album();
    FOLMacThumbnailMatrix* grid = m_LstCtrlAlbumPages->getThumbnailMatrix();
    // Only a drop on the strip that moved its items re-orders the album.
    if (!a || !grid->lastDropMovedItems())
        return;
    // s is the cell the drag started from and d the cell it ended on. An exchange swaps those two;
    // otherwise one cell is moved.
    const int s = index, d = m_LstCtrlAlbumPages->destinationIndex();
    const bool exchange = grid->lastDropExchanged();
    if (FOLDragRefused(s, d, stripCount(*a), stripAlbum(*a))) {
        // The grid has already moved its cells, so a refused drop is undone by the opposite step.
        // A move from 2 to 5 is undone by one from 5 to 2, while an exchange of 2 and 5 is undone
        // by repeating it.
        m_LstCtrlAlbumPages->swapItems(exchange ? s : d, exchange ? d : s, exchange);  // the strip goes back
        return;
    }
    // The drop shifts page positions, so the index kept by a pending cut may no longer name the
    // page that was cut.
    m_blPageCut = false;
    // The cells already stand in their new order. Passing a strip that ignores the calls keeps
    // them from being moved a second time while the album catches up.
    NoStrip moved;
    if (!FOLMoveStripPage(*a, moved, s, d, exchange)) {
        m_LstCtrlAlbumPages->swapItems(exchange ? s : d, exchange ? d : s, exchange);
        FOLMac_Edtr_Alert::run(this, a->lastSaveError(), {QStringLiteral("OK")}, QStringLiteral("Error"));
    }
    FOLController* c = controller();
    // The shown number counts from 1. A document the album does not hold has index -1 and gives 0.
    displayPageIndex(c ? a->getIndex(c->getActiveDoc()) + 1 : 0);
    // The page windows name their pages by their place in the album.
    FOLRetitleAlbumWindows();
}

// Nothing leaves the album yet: just the index is kept, and the page moves on Paste. Refilling the
// strip or a drop on it cancels the cut.
void FOLStoryBoardController::onMenuCutClk()
{
    m_blPageCut = true;
    m_nPageCutIndex = m_nSelIdx;
}

void FOLStoryBoardController::onMenuPasteClk()
{
    CAlbumManager* a = album();
    if (!a || !m_blPageCut)
        return;
    // Unlike a drop, a paste starts with both sides unchanged, so the real strip is passed and
    // moves together with the album.
    ThumbStrip strip(*m_LstCtrlAlbumPages);
    if (!FOLMoveStripPage(*a, strip, m_nPageCutIndex, m_nSelIdx, false))
        FOLMac_Edtr_Alert::run(this, a->lastSaveError(), {QStringLiteral("OK")}, QStringLiteral("Error"));
    FOLController* c = controller();
    displayPageIndex(c ? a->getIndex(c->getActiveDoc()) + 1 : 0);
    FOLRetitleAlbumWindows();
    // A cut is good for one paste, because its index is out of date once the page has moved.
    m_blPageCut = false;
}

void FOLStoryBoardController::onMenuDelClk()
{
    CAlbumManager* a = album();
    if (!a)
        return;
    if (m_nMode != 1) {
        const int f = m_LstCtrlFavPhotos->getNextSelectedItem(-1);
        if (f < 0)
            return;
        // The path is read before the cell is deleted, because the album's favourites are removed
        // by path and not by index.
        const QString path = m_favouritesSource->getItemText(f);
        m_LstCtrlFavPhotos->deleteItem(f);
        a->removeFileFromFavPhotoList(path);
        m_THUMB_BTN_FAVORITE->setFlat(m_LstCtrlFavPhotos->getTotalCount() == 0);
        return;
    }
    const int i = m_LstCtrlAlbumPages->getNextSelectedItem(-1);
    if (i < 0 || !a->isValidIdx(i))
        return;  // nothing selected: nothing to ask about
    const QString question = FOLDeletePageQuestion(FOLStripPageLabel(i, stripAlbum(*a)));
    if (FOLMac_Edtr_Alert::ask(this, question, {QStringLiteral("Yes"), QStringLiteral("No")}) != 0)
        return;
    FOLController* c = controller();
    // This must come before the page is closed and removed. It looks the page up by its index, and
    // reads an open page's files from its objects, which are out of reach once the document is
    // closed.
    if (c)
        forgetPageFiles(*c, *a, i);
    if (auto* open = dynamic_cast<FOLDocument*>(a->getDocPtr(i)); open && c)
        c->documentController().closeDocument(open);
    ThumbStrip strip(*m_LstCtrlAlbumPages);
    // Taken before the deletion, so that the code at the end can tell whether the last page was
    // the one deleted.
    const int count = a->getNoOfAlbumPages();
    // Counted as every other road counts pages: the cover's spine, the strip's album facts
    // and the page windows' titles follow, and the album file keeps them.
    const bool saved = FOLDeleteStripPage(*a, strip, i, [c](int entries) {
        if (c)
            c->countPageEntries(entries);
    });
    if (!saved)
        FOLMac_Edtr_Alert::run(this, a->lastSaveError(), {QStringLiteral("OK")}, QStringLiteral("Error"));
    if (c) {
        c->refreshRedIndicatorsCtrl();
        c->refreshRedIndicatorsCtrlForTemplate();
    }
    // Another page is opened only when the deletion left none in front. Of 10 pages, deleting
    // index 9 opens the first page, and deleting index 4 opens index 4 again, where the following
    // page now stands.
    if (c && !c->getActiveDoc() && a->getNoOfAlbumPages() > 0)
        c->openPage(i == count - 1 ? 0 : std::min(i, a->getNoOfAlbumPages() - 1));
}

void FOLStoryBoardController::validateMenu()
{
    const CAlbumManager* a = album();
    if (!a)
        return;
    const auto cover = CAlbumConfigData::sharedInstance().getSelectedCoverObject();
    // The first entry of the cover's page quantities is passed as the smallest page count. Without
    // a selected cover, or with an empty list, it is 0.
    const int smallest = cover && !cover->getPageQty().isEmpty() ? cover->getPageQty().constFirst().toInt() : 0;
    const FOLStripMenu menu = FOLStripMenuState(m_nSelIdx, stripCount(*a), a->noOfPages(), smallest,
                                                CAlbumSetupState::sharedInstance().m_blUserDefined, m_blPageCut,
                                                stripAlbum(*a));
    otlmenudelete->setEnabled(menu.del);
    otlmenucut->setEnabled(menu.cut);
    otlmenupaste->setEnabled(menu.paste);
}

// The menu is attached or taken away on every right click, so a click beside the cells (-1) does
// not bring up one left from before. An album with fewer than two entries gets no menu, which
// keeps its last page from being deleted here.
void FOLStoryBoardController::onRightClicked(int index)
{
    const CAlbumManager* a = album();
    if (!a)
        return;
    m_nSelIdx = index;
    const bool menu = m_nSelIdx != -1 && m_nMode == 1 && a->getNoOfAlbumPages() >= 2;
    m_LstCtrlAlbumPages->setContextMenu(menu ? contextMenu : nullptr);
}

// A click beside the cells keeps the earlier index, so the menu can still open. Delete does not
// rely on that index for favourites: it asks the strip for its selected item and does nothing if
// there is none.
void FOLStoryBoardController::onRightClickedForFav(int index)
{
    if (index != -1)
        m_nSelIdx = index;
    m_LstCtrlFavPhotos->setContextMenu(m_nSelIdx != -1 ? contextMenuforFavo : nullptr);
}

void FOLStoryBoardController::OnFavListDblClk(const QString& path)
{
    FOLController* c = controller();
    FOLDocument* page = c ? c->getActiveDoc() : nullptr;
    if (auto* view = page ? dynamic_cast<FOLDrawView*>(page->drawView()) : nullptr)
        FOLPlaceFavourite(*view, path);
}

// n counts from 1, and 0 means that the page in front is not in the album: for 12 pages the label
// then reads "0 / 12". The page's document is looked up at n - 1.
void FOLStoryBoardController::displayPageIndex(int n)
{
    FOLController* c = controller();
    CAlbumManager* a = album();
    FOLWindowRoles* roles = c && c->windows() ? c->windows()->windowRoles() : nullptr;
    auto* gallery = roles ? dynamic_cast<FOLGalleryController*>(roles->gallery()) : nullptr;
    if (!gallery || !a)
        return;
    const int count = a->getNoOfAlbumPages();
    QLabel* label = gallery->btmParentButtonEditDisp();
    label->setText(QString::asprintf("%d / %d", n, count));
    label->setToolTip(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PAGENO1")) + QString::number(n) +
                      FOLMac_Edtr_Alert::text(QStringLiteral("IDS_PAGENO2")) + QString::number(count));
    gallery->displayPageNo(n, dynamic_cast<FOLDocument*>(a->getDocPtr(n - 1)));
}

// Puts the page's unsaved state on its cell without writing its file. The cell holds this picture
// until releaseThumbnail() is called, either when the page is saved or when it is no longer
// edited.
void FOLStoryBoardController::showUnsavedPage(const FOLDocument& page)
{
    const CAlbumManager* a = album();
    const int index = a ? a->getIndex(&page) : -1;
    catalogdata_type record;
    // Only a page the strip shows, made into the thumbnail a save would store.
    if (index < 0 || index >= m_LstCtrlAlbumPages->getTotalCount() || !page.unsavedThumbRecord(record) ||
        !record.pFileList || !record.pThmBmp || !record.pThmBmp->bitmapData())
        return;
    m_LstCtrlAlbumPages->holdThumbnail(index, *record.pFileList, record.pThmBmp->bitmapData(),
                                       int(record.pThmBmp->bytesPerRow()));
}

// Acts just on a cell that already holds an unsaved picture. A first edit therefore changes
// nothing here; showUnsavedPage() must have been called before.
void FOLStoryBoardController::unsavedPageChanged(const FOLDocument& page)
{
    const CAlbumManager* a = album();
    const int index = a ? a->getIndex(&page) : -1;
    if (index < 0 || !m_LstCtrlAlbumPages->holdsThumbnail(index))
        return;
    if (page.isDocumentEdited())
        showUnsavedPage(page);
    else
        m_LstCtrlAlbumPages->releaseThumbnail(index);  // back as its file has it
}

void FOLStoryBoardController::onUpdateprjCatalog(const catalogdata_type& record, bool templateMode)
{
    if (!record.pFileList || !record.pThmBmp || !record.pThmBmp->bitmapData())
        return;
    // The page is saved: its file is what the strip shows again.
    if (!templateMode)
        m_LstCtrlAlbumPages->releaseThumbnail(record.nPageIndex);
    m_LstCtrlAlbumPages->setAlbDict(record.albDict);
    // The record is const and may be used further by the caller, so the type is changed on a copy.
    // If getMaxFormats() were 20, a template page would get 120 and an album page 121.
    _tag_FILESLIST entry = *record.pFileList;
    // Page thumbnails are told apart from decoded pictures by a type above every format.
    entry.dwImageType = uint32_t(m_LstCtrlAlbumPages->getMaxFormats() + 100 + (templateMode ? 0 : 1));
    m_LstCtrlAlbumPages->addData(&entry, record.pThmBmp->bitmapData());
}
