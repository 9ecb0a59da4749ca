// The big gallery window on the demo album: which of its buttons the selected object
// allows, its context menus, its editor opener, and the favourites and cameo commands of
// the panel.
#include "../../output/dialogs/tests/support/EventWait.h"
#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CCover.h"
#include "CDisplaySides.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CCategoryInfo.h"
#include "CuFolderListBox.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLLibraryKinds.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "PaintPropertyId.h"
#include "support/CanvasFixture.h"
#include "support/DemoCategory.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <set>

namespace {

using G = FOLGalleryController;

// The tests drive the one shared gallery panel on top of the Canvas fixture, which supplies the
// page, the view, the controller and the application folder. big() brings up the big window with
// the Demo category listed, choose() picks thumbnails, add() and photo() put objects on the page,
// and the checks then mostly read which buttons are lit. The panel outlives a test, so TearDown
// returns it to the small pane.
class BigGallery : public Canvas {
protected:
    G& panel() { return *G::sharedGalleryController(); }
    void TearDown() override
    {
        // m_nViewMode is nonzero while the big window is up. It is closed before the base class
        // takes down what the panel works on.
        if (panel().m_nViewMode)
            panel().onShowSmallGallery();
        Canvas::TearDown();
    }
    // The "Demo" category of the library shown, listed in this gallery.
    void listDemo(FOLGallery& gallery)
    {
        listDemoCategory(gallery);
        ASSERT_GE(gallery.thumbList()->getTotalCount(), 1);
    }
    // Waits for the gallery's listing unless it already lists something.
    static void waitForListing(FOLGallery& gallery)
    {
        // The spy is connected before the count is read, so a listing that ends after that is not
        // missed. A list that already has items is not waited for, since no further signal need
        // come.
        QSignalSpy done(gallery.thumbList(), &FOLThumbListCtrl::listingDone);
        if (gallery.thumbList()->getTotalCount() == 0)
            ASSERT_TRUE(done.wait(20000));
    }
    // Opens the big window only if it is not up yet, then switches to the library of the tag and
    // lists its Demo category. A test can call it again to change the library, and it gets the
    // same gallery back.
    FOLGallery& big(int tag)
    {
        if (!panel().m_nViewMode)
            panel().onShowBigGallery();
        panel().pressBtmParentButton(tag);
        FOLGallery& gallery = *panel().bigGallery();
        listDemo(gallery);
        return gallery;
    }
    // Selects the items one after the other and emits the grid's notification for each by hand, as
    // no mouse is involved. The order is kept: {2, 0} picks item 2 first.
    void choose(FOLGallery& gallery, std::initializer_list<int> indexes)
    {
        for (int i : indexes) {
            gallery.thumbList()->selectItem(i, i, true);
            emit gallery.thumbList()->getThumbnailMatrix()->ThumbSelectionChangedNotification(
                i, gallery.getItemText(i), 1);
        }
    }
    FOLuBitmapButton* bigButton(int tag) { return panel().bigButton(tag); }
    // The first photo (not clip art) on the page.
    static CPaintPhoto* firstPhoto(FOLDocument& page)
    {
        for (const auto& o : page.getObjects())
            if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0)
                return p;
        return nullptr;
    }
    // A click on a button that must be lit.
    static void click(FOLuBitmapButton* b)
    {
        // Qt gives a disabled widget no clicks, so without this check a grey button would show up
        // only later, as an effect that did not come.
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A photo category of its own, chosen in the panel's list and listed.
    void listCategory(const QString& name, const QString& folder)
    {
        // Group 3 holds the photo categories.
        CCategoryInfoGrp* photos = FOLLibraryKinds::categoryGroup(3);
        ASSERT_TRUE(photos);
        // A test may list the same category twice, so it is inserted only the first time.
        if (!photos->getCatInfoFromName(name))
            photos->insertCatInfo(std::make_shared<CCategoryInfo>(name, folder, QStringLiteral("All format")));
        QTest::mouseClick(panel().button(G::kPhotos), Qt::LeftButton);
        FOLGallery& gallery = *panel().dlgGallery();
        CuFolderListBox* list = gallery.categoryList();
        list->populateDrawerFromSerialize(); // as the category dialog leaves it
        // Selects row after row until the text matches. If no row does, the last one stays
        // selected and the check below fails on its name.
        for (int i = 0; i < list->count(); ++i) {
            list->setSelectedByIndex(i);
            if (list->selectedItemText() == name)
                break;
        }
        ASSERT_EQ(list->selectedItemText(), name);
        // Connected before the selection is announced, so the end of the listing cannot slip past
        // the wait.
        QSignalSpy listed(gallery.thumbList(), &FOLThumbListCtrl::listingDone);
        // Announces the choice by hand. The listing awaited below is the gallery's answer to it.
        emit list->FOLListBoxSelectionChangeNotification(list);
        ASSERT_TRUE(listed.wait(20000));
    }
    // Objects of each sort, added to the page (not selected).
    CPaintObj* add(std::shared_ptr<CPaintObj> object)
    {
        page()->Add(object, false);
        // The page now holds the object, so the plain pointer stays good as long as the object is
        // on the page.
        return object.get();
    }
    // The photo names no file. An imageKind of 0 makes a photo, and 1 what the tests treat as
    // clip-art.
    std::shared_ptr<CPaintPhoto> photo(int imageKind)
    {
        auto p = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 50, 50));
        p->m_nPaintImg = imageKind;
        return p;
    }
};

// For each kind of object, setValue must leave the buttons showing what the object can take: a
// photo allows lasso, crop and Add, clip-art only crop, and shapes and texts none of them.
TEST_F(BigGallery, SelectedObjectChoosesTheButtons)
{
    struct Case {
        const char* name;
        int libraryTag;
        // A maker and not an object, because each case puts a new object on the page of the same
        // test.
        std::function<std::shared_ptr<CPaintObj>()> make;
        bool lasso, crop, add;  // expected; lasso and crop start off, Add starts on
    };
    // A photo with a border, as far as the panel can tell: only the frame file property is set.
    const auto bordered = [this] {
        auto p = photo(0);
        p->setProperty(PROP_FRAME_FILE, std::string("/frame.png"));
        return p;
    };
    const Case cases[] = {
        {"photo, photos", G::kPhotos, [this] { return photo(0); }, true, true, true},
        {"clip-art, photos", G::kPhotos, [this] { return photo(1); }, false, true, false},
        {"shape, photos", G::kPhotos, [] { return std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 9, 9), false); },
         false, false, false},
        {"text, clip-art", G::kClipArt, [] { return std::make_shared<CPaintText>(); }, false, false, false},
        {"text block, photos", G::kPhotos, [] { return std::make_shared<CPaintMultiLineText>(); }, false, false,
         false},
        {"bordered photo, masks", G::kMasks, bordered, true, true, true},
        {"clip-art, masks", G::kMasks, [this] { return photo(1); }, false, true, false},
        {"shape, borders", G::kBorders, [] { return std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 9, 9), false); },
         false, false, false},
    };
    for (const Case& c : cases) {
        FOLGallery& gallery = big(c.libraryTag);
        // A thumbnail is chosen in every case, so a grey Add comes from the selected object and
        // not from an empty choice.
        choose(gallery, {0});
        CPaintObj* o = add(c.make());
        view().select(o, false);
        // Set opposite to what a photo gives for lasso and crop, so a lit button there must have
        // been lit by setValue. Add starts lit, so for Add it is the grey results that prove
        // something.
        for (int tag : {G::kLasso, G::kCrop})
            bigButton(tag)->setEnabled(false);
        bigButton(G::kAdd)->setEnabled(true);
        panel().setValue(o);
        EXPECT_EQ(bigButton(G::kLasso)->isEnabled(), c.lasso) << c.name;
        EXPECT_EQ(bigButton(G::kCrop)->isEnabled(), c.crop) << c.name;
        EXPECT_EQ(bigButton(G::kAdd)->isEnabled(), c.add) << c.name;
        // Remove Border depends on the frame property in every library, so of these cases only the
        // bordered photo lights it.
        EXPECT_EQ(bigButton(G::kRemoveBorder)->isEnabled(), !o->getStringPropertyValue(PROP_FRAME_FILE).empty())
            << c.name;
        // None of the objects has a mask, the bordered photo included.
        EXPECT_FALSE(bigButton(G::kRemoveMask)->isEnabled()) << c.name;
    }
}

// Compares the two ways of having no object: deselect turns off all the buttons that act on one,
// while setValue with null reaches only the two remove buttons.
TEST_F(BigGallery, LeavingTheObjectTurnsItsButtonsOff)
{
    for (int libraryTag : {G::kPhotos, G::kMasks}) {
        big(libraryTag);
        // All are lit first, so each grey button below was turned off by deselect.
        for (int tag : {G::kLasso, G::kCrop, G::kRemoveBorder, G::kRemoveMask, G::kRemoveTexture, G::kAdd})
            bigButton(tag)->setEnabled(true);
        panel().deselect();
        for (int tag : {G::kLasso, G::kCrop, G::kRemoveBorder, G::kRemoveMask, G::kRemoveTexture})
            EXPECT_FALSE(bigButton(tag)->isEnabled()) << tag;
        // Add waits for a frame only where it needs one.
        EXPECT_EQ(bigButton(G::kAdd)->isEnabled(), libraryTag == G::kPhotos);
    }
    // No object: only the two remove buttons.
    for (int tag : {G::kRemoveBorder, G::kRemoveMask, G::kLasso})
        bigButton(tag)->setEnabled(true);
    panel().setValue(nullptr);
    EXPECT_FALSE(bigButton(G::kRemoveBorder)->isEnabled());
    EXPECT_FALSE(bigButton(G::kRemoveMask)->isEnabled());
    // Lasso was lit just before and stays so, which sets this call apart from deselect.
    EXPECT_TRUE(bigButton(G::kLasso)->isEnabled());
}

// Crop is also the way out of crop mode, so it has to survive the switch-off of everything around
// it, or the user could not leave.
TEST_F(BigGallery, DisablingLeavesCropToLeaveCropMode)
{
    FOLGallery& gallery = big(G::kPhotos);
    // Lit beforehand, so that finding it lit afterwards shows it was left alone.
    bigButton(G::kCrop)->setEnabled(true);
    panel().enableBigControls(false);
    for (int tag : {G::kPhotos, G::kClipArt, G::kBorders, G::kMasks, G::kBackgrounds, G::kAdd, G::kSetAsBG,
                    G::kRemoveBorder, G::kRemoveMask, G::kRemoveTexture, G::kLasso, G::kBigGallery})
        EXPECT_FALSE(bigButton(tag)->isEnabled()) << tag;
    EXPECT_FALSE(gallery.categoryList()->isEnabled());
    EXPECT_TRUE(bigButton(G::kCrop)->isEnabled());
    panel().enableBigControls(true);
    EXPECT_TRUE(bigButton(G::kRemoveTexture)->isEnabled());
    EXPECT_TRUE(gallery.categoryList()->isEnabled());
}

// Reads the menus through the grid's right-click notification, first on an item, then on empty
// space, then in another library.
TEST_F(BigGallery, ContextMenusOfferAddToPhotoNever)
{
    FOLGallery& gallery = big(G::kPhotos);
    FOLMacThumbnailMatrix* grid = gallery.thumbList()->getThumbnailMatrix();
    const QList<QAction*> items = gallery.photoContextMenu()->actions();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[3]->objectName(), QStringLiteral("Add to Photo"));
    EXPECT_EQ(items[7]->objectName(), QStringLiteral("Open with Editor"));
    // One digit per action in menu order. In 11101101 the zeros stand at 3, Add to Photo, and at
    // 6, paste.
    const auto states = [&] {
        std::string s;
        for (QAction* a : items)
            s += a->isEnabled() ? '1' : '0';
        return s;
    };
    emit grid->ThumbRightClickedNotification(1, gallery.getItemText(1));
    EXPECT_EQ(states(), "11101101");  // nothing copied: no paste
    // Filled directly, without the copy command, so paste has something to offer.
    gallery.m_clipboard.lstFiles2Copy = {gallery.getItemText(0)};
    // Index -1 with an empty name is a click beside the thumbnails.
    emit grid->ThumbRightClickedNotification(-1, QString());
    EXPECT_EQ(states(), "00000011");  // empty space: paste only, the editor keeps its state
    gallery.m_clipboard.lstFiles2Copy.clear();
    // From this window the command leaves the album without a favourite.
    // SmallPaneAddsItsSelectionToTheFavouritesOnce covers the pane where it adds some.
    gallery.addToFavourites();
    EXPECT_EQ(m_controller->albumData()->getNoFavPhotosInAlbum(), 0);

    // Other libraries: turning and deleting as they were, "Add to Photo" off.
    big(G::kClipArt);
    // The grid taken from the photo library still serves, as big() returns the same gallery for
    // every library.
    emit grid->ThumbRightClickedNotification(1, gallery.getItemText(1));
    const QList<QAction*> other = gallery.thumbList()->contextMenu()->actions();
    ASSERT_EQ(other.size(), 4);
    EXPECT_TRUE(other[0]->isEnabled());
    EXPECT_FALSE(other[3]->isEnabled());
}

// A small shell script plays the editor and logs how it was called. The test chooses two files and
// expects two separate starts.
TEST_F(BigGallery, OpenWithEditorStartsTheEditorOncePerFile)
{
    FOLGallery& gallery = big(G::kPhotos);
    const QString log = QString::fromStdString((m_app / "opened.txt").string());
    const std::filesystem::path editor = m_app / "Retintor";
    // The first call below has to find no editor, whatever an earlier run left in the folder.
    std::filesystem::remove(editor);
    choose(gallery, {2, 0});
    // Without the editor nothing happens.
    gallery.onOpenWithNVXEditor();
    {
        // The inner block closes the stream before the script is started. A file still open for
        // writing cannot be executed on Linux.
        std::ofstream script(editor);
        // Writes the number of arguments and the first of them. A line that starts with 1: shows
        // that this start got a single file.
        script << "#!/bin/sh\necho \"$#:$1\" >> '" << log.toStdString() << "'\n";
    }
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    gallery.onOpenWithNVXEditor();
    // A set, because the two processes run on their own and may write their lines in either order.
    std::set<QString> lines;
    // Polls for at most 200 x 25 ms, five seconds, and stops as soon as both lines are there. The
    // log is read from the start each time, so the lines are cleared first.
    for (int i = 0; i < 200 && lines.size() < 2; ++i) {
        QTest::qWait(25);
        QFile file(log);
        lines.clear();
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    lines.insert(QString::fromUtf8(line));
    }
    EXPECT_EQ(lines, (std::set<QString>{"1:" + gallery.getItemText(0), "1:" + gallery.getItemText(2)}));
    // No temporary file may stay behind in the application folder.
    EXPECT_FALSE(std::filesystem::exists(m_app / "EdtrTempfile"));
}

// The command is run twice on the same two thumbnails, and the second run must find them already
// there.
TEST_F(BigGallery, SmallPaneAddsItsSelectionToTheFavouritesOnce)
{
    panel().pressBtmParentButton(G::kPhotos);
    FOLGallery& gallery = *panel().dlgGallery();
    listDemo(gallery);
    choose(gallery, {2, 0});
    CAlbumManager& album = *m_controller->albumData();
    // The album may already have favourites, so the test counts from here: two more, not four.
    const int before = album.getNoFavPhotosInAlbum();
    gallery.addToFavourites();
    gallery.addToFavourites();
    EXPECT_EQ(album.getNoFavPhotosInAlbum(), before + 2);
    EXPECT_TRUE(album.isFileUsedInFavorites(gallery.getItemText(2)));
    EXPECT_TRUE(album.isFileUsedInFavorites(gallery.getItemText(0)));
    // Adding a file that is already a favourite returns false.
    EXPECT_FALSE(m_controller->onUpdateFavourites(gallery.getItemText(0), true));
}

// The command acts on the page's display rects whose fill file is the cover's cameo image, and
// only for a cover of type 5. The print value of such a rect changes, and with it whether the
// cameo is drawn.
TEST_F(BigGallery, CameoButtonHidesAndShowsTheCameoOverlay)
{
    CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    // The configuration is one shared object, so a copy is kept and put back at the end.
    const CAlbumConfigData saved = chosen;
    auto rect = [](const char* file, int print) {
        auto r = std::make_shared<CDisplayRect>();
        CConfigFillPattern fill;
        fill.setFillPattFileName(QString::fromLatin1(file));
        r->setfillPattern(&fill);
        r->setPrint(print);
        return r;
    };
    // Three rects for three reasons: one with another picture, one cameo that is printed, and one
    // cameo with the value 0. Only the middle one should react.
    page()->displayRects() = {rect("other.png", 0), rect("cameo.png", 1), rect("cameo.png", 0)};
    const auto prints = [this] {
        std::vector<int> p;
        for (const auto& r : page()->displayRects())
            p.push_back(r->getetPrint());
        return p;
    };
    // Type 4 comes first and must leave the values at 0, 1, 0, so type 5 starts from the same row.
    for (int coverType : {4, 5}) {
        CCover cover;
        cover.setCoverType(QString::number(coverType));
        cover.setCameoImage(QStringLiteral("cameo.png"));
        chosen.setSelectedCoverObj(&cover);
        panel().refreshPageLabel();
        // isVisibleTo asks whether the button would show if the panel did, so the panel itself
        // need not be on screen.
        EXPECT_EQ(panel().btnCameo()->isVisibleTo(&panel()), coverType == 5);
        if (coverType == 5) {
            // Saves a picture of the panel for looking at. Nothing is checked on it.
            QDir().mkpath(QStringLiteral("grabs"));
            panel().grab().save(QStringLiteral("grabs/gallery-panel-cameo.png"));
        }
        panel().onBnClickedCameo();
        // With type 5 the printed cameo goes from 1 to 2, and the next click takes it from 2 to 0.
        // The other picture and the cameo at 0 keep their values.
        EXPECT_EQ(prints(), coverType == 5 ? (std::vector<int>{0, 2, 0}) : (std::vector<int>{0, 1, 0}));
    }
    panel().onBnClickedCameo();
    EXPECT_EQ(prints(), (std::vector<int>{0, 0, 0}));
    // Only the first page shows the button.
    panel().gotoPage(1);
    panel().refreshPageLabel();
    EXPECT_FALSE(panel().btnCameo()->isVisibleTo(&panel()));
    chosen = saved;
}

// Files copied together share one modification time, so only the cache tells their
// pictures apart: both windows list the chosen category, and each cell shows its own file
// after Big gallery, back, and a fresh listing.
TEST_F(BigGallery, BothWindowsOnOneFolderShowEachFilesOwnPicture)
{
    constexpr int kFiles = 24;
    // Spreads the hues over the circle in steps of 14 or 15 degrees, from 0 to 344 for the 24
    // files, so no two files share a colour and fromHsv stays within its range.
    const auto colour = [](int i) { return QColor::fromHsv(i * 359 / kFiles, 255, 220); };
    QTemporaryDir folder;
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-2);
    for (int i = 0; i < kFiles; ++i) {
        QImage picture(48, 36, QImage::Format_RGB32);
        picture.fill(colour(i));
        const QString path = folder.filePath(QString::asprintf("same%02d.png", i));
        ASSERT_TRUE(picture.save(path));
        QFile file(path);
        // Qt sets a file time only on an open file. Every file gets the same stamp, so name and
        // content are all that differ.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // Waits until every cell has its thumbnail, then compares each with the colour of its own
    // file. It runs after each change of window and once more after a new listing.
    const auto checkCells = [&](FOLGallery& gallery, const char* when) {
        FOLThumbListCtrl* list = gallery.thumbList();
        ASSERT_EQ(list->getTotalCount(), kFiles) << when;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (int i = 0; i < kFiles; ++i)
                    if (!list->hasThumbnail(i))
                        return false;
                return true;
            },
            20000));
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QFileInfo(gallery.getItemText(i)).completeBaseName();
            // The number comes from the file name, same07 giving 7, so the order of the list does
            // not matter.
            const QColor want = colour(name.mid(4).toInt());
            const QImage cell = list->cellImage(i);
            const QColor got = cell.pixelColor(cell.width() / 2, cell.height() / 2);
            // Sums the differences of the three channels. Neighbouring colours are at least about
            // 51 apart (220 x 14 / 60), so the limit of 24 allows for scaling and still catches
            // another file's picture.
            EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                          std::abs(got.blue() - want.blue()),
                      24)
                << when << ": " << name.toStdString();
        }
    };
    panel().show();
    listCategory(QStringLiteral("Same Stamp"), folder.path());
    checkCells(*panel().dlgGallery(), "panel");
    // The same tag leads both ways: on the panel it opens the big window, and on the big window it
    // returns to the panel.
    QTest::mouseClick(panel().button(G::kBigGallery), Qt::LeftButton);
    ASSERT_EQ(panel().m_nViewMode, 1);
    ASSERT_NO_FATAL_FAILURE(waitForListing(*panel().bigGallery()));
    checkCells(*panel().bigGallery(), "big gallery");
    QTest::mouseClick(bigButton(G::kBigGallery), Qt::LeftButton);
    ASSERT_EQ(panel().m_nViewMode, 0);
    ASSERT_NO_FATAL_FAILURE(waitForListing(*panel().dlgGallery()));
    checkCells(*panel().dlgGallery(), "panel again");
    // Chooses the category again, which lists the folder anew while thumbnails from the earlier
    // listings may be cached.
    listCategory(QStringLiteral("Same Stamp"), folder.path());
    checkCells(*panel().dlgGallery(), "relisted");
}

// The thumbnail chosen in one window is chosen in the other once its listing is there, and
// Add places it.
TEST_F(BigGallery, SelectionCrossesBetweenTheWindowsAndAddPlacesIt)
{
    panel().show();
    // Nothing is selected on the page, so what Add does depends on the chosen thumbnail alone.
    view().select(nullptr, false);
    // A real click in the middle of the cell, so the grid's own mouse handling makes the
    // selection, unlike choose().
    const auto clickCell = [](FOLGallery& gallery, int index) {
        FOLMacThumbnailMatrix* grid = gallery.thumbList()->getThumbnailMatrix();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(index).center());
    };
    QTest::mouseClick(panel().button(G::kClipArt), Qt::LeftButton);
    FOLGallery& small = *panel().dlgGallery();
    listDemo(small);
    // The test uses items 1 and 0, so it needs at least two.
    ASSERT_GE(small.thumbList()->getTotalCount(), 2);
    clickCell(small, 1);
    ASSERT_EQ(small.nsMutArr_ListItem, std::vector<int>{1});
    const size_t before = page()->getObjects().size();

    QTest::mouseClick(panel().button(G::kBigGallery), Qt::LeftButton);
    FOLGallery& bigOne = *panel().bigGallery();
    ASSERT_NO_FATAL_FAILURE(waitForListing(bigOne));
    // Both records are checked: the gallery's own list of chosen indexes and the selection in its
    // thumbnail list.
    EXPECT_EQ(bigOne.nsMutArr_ListItem, std::vector<int>{1});
    EXPECT_TRUE(bigOne.thumbList()->isItemSelected(1));
    ASSERT_TRUE(bigButton(G::kAdd)->isEnabled());
    QTest::mouseClick(bigButton(G::kAdd), Qt::LeftButton);
    ASSERT_EQ(page()->getObjects().size(), before + 1);
    // A new object goes to the end of the page's list, so the last one is the one Add just placed.
    auto* placed = dynamic_cast<CPaintPhoto*>(page()->getObjects().back().get());
    ASSERT_TRUE(placed);
    EXPECT_EQ(QString::fromStdString(placed->getPhotoFileName()), bigOne.getItemText(1));

    view().select(nullptr, false);
    // Item 0 this time, so the small pane cannot pass by still having item 1 from before.
    clickCell(bigOne, 0);
    QTest::mouseClick(bigButton(G::kBigGallery), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(waitForListing(small));
    EXPECT_EQ(small.nsMutArr_ListItem, std::vector<int>{0});
    ASSERT_TRUE(panel().button(G::kAdd)->isEnabled());
    QTest::mouseClick(panel().button(G::kAdd), Qt::LeftButton);
    ASSERT_EQ(page()->getObjects().size(), before + 2);
    placed = dynamic_cast<CPaintPhoto*>(page()->getObjects().back().get());
    ASSERT_TRUE(placed);
    EXPECT_EQ(QString::fromStdString(placed->getPhotoFileName()), small.getItemText(0));
}

// Photos chosen in the small pane stay chosen through the big window and back, and "As
// Background" stays alive in every window the whole way, as Add does.
TEST_F(BigGallery, AsBackgroundFollowsTheChosenPhotosThereAndBack)
{
    panel().show();
    // Clears the page's selection first, so the state of the button comes from the thumbnails.
    view().select(nullptr, false);
    QTest::mouseClick(panel().button(G::kPhotos), Qt::LeftButton);
    FOLGallery& small = *panel().dlgGallery();
    listDemo(small);
    FOLMacThumbnailMatrix* grid = small.thumbList()->getThumbnailMatrix();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(0).center());
    ASSERT_EQ(small.nsMutArr_ListItem, std::vector<int>{0});
    ASSERT_TRUE(panel().button(G::kSetAsBG)->isEnabled());

    QTest::mouseClick(panel().button(G::kBigGallery), Qt::LeftButton);
    FOLGallery& bigOne = *panel().bigGallery();
    ASSERT_NO_FATAL_FAILURE(waitForListing(bigOne));
    EXPECT_EQ(bigOne.nsMutArr_ListItem, std::vector<int>{0});
    EXPECT_TRUE(bigButton(G::kSetAsBG)->isEnabled()) << "in the big window";

    QTest::mouseClick(bigButton(G::kBigGallery), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(waitForListing(small));
    // Both the choice and the button have to survive the return, since the click that follows uses
    // them together.
    ASSERT_EQ(small.nsMutArr_ListItem, std::vector<int>{0});
    ASSERT_TRUE(panel().button(G::kSetAsBG)->isEnabled()) << "back in the small pane";
    QTest::mouseClick(panel().button(G::kSetAsBG), Qt::LeftButton);
    // Looks for the photo flagged as the page's background and compares its file with the chosen
    // thumbnail. It stays false if no photo has the flag.
    bool background = false;
    for (const auto& object : page()->getObjects())
        if (const auto* p = dynamic_cast<const CPaintPhoto*>(object.get()); p && p->m_bSetAsBG)
            background = QString::fromStdString(p->getPhotoFileName()) == small.getItemText(0);
    EXPECT_TRUE(background) << "the chosen photo is not the page's background";
}

// As Background sets the chosen photo: in either window it goes grey when a Ctrl-click takes
// the only chosen photo out of the selection, and after crop mode it is lit exactly while a
// photo is chosen.
TEST_F(BigGallery, AsBackgroundIsGreyWithNoPhotoChosen)
{
    panel().show();
    view().select(nullptr, false);
    // The small pane comes first, while the panel is still in that mode. big() then switches over
    // for the second round.
    for (const bool bigWindow : {false, true}) {
        SCOPED_TRACE(bigWindow ? "big window" : "small pane");
        FOLGallery* gallery = nullptr;
        if (bigWindow) {
            gallery = &big(G::kPhotos);
        } else {
            QTest::mouseClick(panel().button(G::kPhotos), Qt::LeftButton);
            gallery = panel().dlgGallery();
            listDemo(*gallery);
        }
        FOLuBitmapButton* asBackground = bigWindow ? bigButton(G::kSetAsBG) : panel().button(G::kSetAsBG);
        FOLMacThumbnailMatrix* grid = gallery->thumbList()->getThumbnailMatrix();
        const QPoint cell = grid->cellFrame(0).center();
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell);
        ASSERT_TRUE(asBackground->isEnabled());
        // A Ctrl-click on the chosen cell takes it out again and leaves nothing selected.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, cell);
        ASSERT_EQ(gallery->thumbList()->getSelectedItemCount(), 0);
        EXPECT_FALSE(asBackground->isEnabled()) << "lit with no photo chosen";
        // The order counts: the first pass uses the selection the Ctrl-click has just emptied, and
        // the second chooses the photo again.
        for (const bool chosen : {false, true}) {
            if (chosen)
                QTest::mouseClick(grid, Qt::LeftButton, {}, cell);
            // Crop mode is announced to the panel and ended at once, without cropping a page. The
            // end must look at the selection and not simply light the button.
            panel().cropModeChanged(true);
            panel().cropModeChanged(false);
            EXPECT_EQ(asBackground->isEnabled(), chosen) << "after crop mode, a photo chosen: " << chosen;
        }
        // Leaves nothing chosen for the next round, since a selection is carried from one window
        // to the other.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::ControlModifier, cell);
    }
}

// A photo double-clicked while a clip-art is the only selected object: the small pane says
// the object cannot take it, the big window passes over it silently; neither places it.
TEST_F(BigGallery, LoneClipArtRefusesAPhotoOnlyInTheSmallPane)
{
    QStringList alerts;
    // Answers the alerts in place of the user and collects their texts, so no dialog stops the
    // test and the messages can be counted.
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return 0;
    });
    panel().show();
    CPaintObj* clip = add(photo(1));
    const size_t objects = page()->getObjects().size();
    // Selects the clip-art again before each double-click, so both windows meet the same lone
    // object.
    const auto doubleClickPhoto = [&](FOLGallery& gallery) {
        view().select(clip, false);
        doubleClickCell(gallery.thumbList()->getThumbnailMatrix(), 0);
    };
    QTest::mouseClick(panel().button(G::kPhotos), Qt::LeftButton);
    listDemo(*panel().dlgGallery());
    doubleClickPhoto(*panel().dlgGallery());
    // Exactly one alert with this text. A second one would make the list longer and fail.
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text(QStringLiteral("DOC_ABSENT"))});
    alerts.clear();
    doubleClickPhoto(big(G::kPhotos));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
    // No new object was placed, and the check below shows that the photo did not go into the
    // clip-art either.
    EXPECT_EQ(page()->getObjects().size(), objects);
    EXPECT_TRUE(static_cast<CPaintPhoto*>(clip)->getPhotoFileName().empty());
}

// Crop mode left with each window's own Crop: the buttons that act on the picked picture
// show that picture again (a plain photo has no border or mask to remove; clip-art takes no
// enhancement), not the blanket switch-on of the crop mode's end.
TEST_F(BigGallery, AfterCropModeTheButtonsFollowThePickedPicture)
{
    panel().show();
    struct Row {
        const char* name;
        bool big;
        int imageKind;
        // Only the buttons named in a row are checked.
        std::vector<std::pair<int, bool>> lit;  // button tag, lit
    };
    const Row rows[] = {
        {"small pane, photo", false, 0,
         {{G::kRemoveBorder, false}, {G::kRemoveMask, false}, {G::kLasso, true}, {G::kRetintor, true}}},
        {"small pane, clip-art", false, 1, {{G::kLasso, false}, {G::kRetintor, false}, {G::kRemoveMask, false}}},
        {"big window, photo", true, 0, {{G::kRemoveBorder, false}, {G::kRemoveMask, false}, {G::kLasso, true}}},
        {"big window, clip-art", true, 1, {{G::kRemoveBorder, false}, {G::kLasso, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows run on one panel, so each first sees to its own window. big() does nothing to
        // the mode if the big window is already up.
        if (row.big)
            big(G::kPhotos);
        else if (panel().m_nViewMode)
            panel().onShowSmallGallery();
        const auto buttonOf = [&](int tag) { return row.big ? bigButton(tag) : panel().button(tag); };
        auto picture = photo(row.imageKind);
        // A real picture from the application folder, as the object is about to be cropped.
        picture->setPhotoFileName(m_app.string() + "/Backgrounds/Demo/pixels-l.jpg");
        CPaintObj* o = add(picture);
        // Picked on the page, as the page announces it to the panel.
        view().select(o, false);
        panel().setValue(o);
        FOLuBitmapButton* crop = buttonOf(G::kCrop);
        ASSERT_TRUE(crop->isEnabled());
        QTest::mouseClick(crop, Qt::LeftButton);
        ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
        // The same button enters and leaves crop mode. The edit mode of the page is checked after
        // each click, so a click without effect is noticed here.
        QTest::mouseClick(crop, Qt::LeftButton);
        ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
        // The picture must still be the selected object, or the buttons would have nothing to
        // follow.
        ASSERT_EQ(view().lastSelectedObject(), o);
        for (const auto& [tag, lit] : row.lit)
            EXPECT_EQ(buttonOf(tag)->isEnabled(), lit) << "button " << tag;
    }
}

// While one page is being cropped, another page window brought forward (the task bar, a
// click) leaves As Background grey: the gallery waits for the crop to end.
TEST_F(BigGallery, AsBackgroundStaysGreyWhileAPageIsCropped)
{
    FOLDocument* first = page();
    // The photo already on the first page is the one to be cropped.
    CPaintPhoto* onPage = firstPhoto(*first);
    ASSERT_TRUE(onPage);
    panel().show();
    // A second page opened and the first brought back: both have windows.
    click(panel().button(G::kNext));
    FOLDocument* second = page();
    ASSERT_NE(second, first);
    click(panel().button(G::kPrevious));
    ASSERT_EQ(page(), first);
    QTest::mouseClick(panel().button(G::kPhotos), Qt::LeftButton);
    FOLGallery& gallery = *panel().dlgGallery();
    listDemo(gallery);
    // Starts from an empty selection, so the click below is certain to choose the first photo.
    gallery.thumbList()->deSelectAll();
    FOLMacThumbnailMatrix* grid = gallery.thumbList()->getThumbnailMatrix();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(0).center());
    // Lit here, with a photo chosen, so a grey button later is due to the crop and not to the
    // selection.
    ASSERT_TRUE(panel().button(G::kSetAsBG)->isEnabled());

    view().select(onPage, false);
    panel().setValue(onPage);
    click(panel().button(G::kCrop));
    ASSERT_EQ(first->getEditMode(), FOLDocument::kEditModeCrop);
    QWidget* other = m_controller->documentController().windowOf(second);
    ASSERT_TRUE(other);
    m_controller->bringPageToFront(*second);
    // The window system activates a window in its own time, so the test waits up to five seconds
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->isActiveWindow(); }, 5000)) << "the other page never became active";
    EXPECT_FALSE(panel().button(G::kSetAsBG)->isEnabled()) << "As Background lit while a page is cropped";
    // The big window's button is kept in step even though that window is not open.
    EXPECT_FALSE(bigButton(G::kSetAsBG)->isEnabled());

    // Goes back and ends the crop with its own button, so the page is in normal mode when the test
    // ends.
    m_controller->bringPageToFront(*first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() == first; }, 5000));
    QTest::mouseClick(panel().button(G::kCrop), Qt::LeftButton);
    EXPECT_EQ(first->getEditMode(), FOLDocument::kEditModeNormal);
}

// On the first page of an album whose cover is of type 4 no photo can become the page's
// background; with another cover it can. As Background follows that page on every road
// that lights it: a photo clicked in the list, crop mode left with Crop, the page brought
// back with "<", and the selection carried to the big window and back.
TEST_F(BigGallery, CoverOfType4TakesNoPhotoAsBackground)
{
    CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    const CAlbumConfigData saved = chosen;
    CAlbumManager& album = *m_controller->albumData();
    // Both the album's cover setting and the shared cover choice are changed below, so the former
    // values are kept to be put back.
    const bool hadCover = album.hasCoverPage();
    album.setHasCoverPage(true);
    // The rule holds for the first page only, so the test must start there. The road with the <
    // button also needs a second page.
    ASSERT_EQ(album.getIndex(page()), 0);
    ASSERT_GE(album.getNoOfAlbumPages(), 2);
    FOLDocument* first = page();
    CPaintPhoto* onPage = firstPhoto(*first);
    ASSERT_TRUE(onPage);
    panel().show();
    const auto chooseFirstPhoto = [](FOLGallery& gallery) {
        gallery.thumbList()->deSelectAll();
        FOLMacThumbnailMatrix* grid = gallery.thumbList()->getThumbnailMatrix();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(0).center());
    };
    // Each road is a way to end with a photo chosen on the first page, and big names the window
    // whose button is then read.
    struct Road {
        const char* name;
        std::function<void()> take;  // from a photo chosen in the small pane on the first page
        bool big;                    // the window that shows As Background at the end
    };
    const Road roads[] = {
        {"a photo clicked in the list", [] {}, false},
        {"crop mode left with Crop",
         [&] {
             // Picked on the page, as the page announces it to the panel.
             view().select(onPage, false);
             panel().setValue(onPage);
             click(panel().button(G::kCrop));
             ASSERT_EQ(first->getEditMode(), FOLDocument::kEditModeCrop);
             click(panel().button(G::kCrop));
             ASSERT_EQ(first->getEditMode(), FOLDocument::kEditModeNormal);
         },
         false},
        {"the page brought back with <",
         [&] {
             click(panel().button(G::kNext));
             ASSERT_NE(page(), first);
             chooseFirstPhoto(*panel().dlgGallery());
             // Lit on the second page even with a type 4 cover, so returning to the first page has
             // to turn it off.
             ASSERT_TRUE(panel().button(G::kSetAsBG)->isEnabled()) << "grey on the second page";
             click(panel().button(G::kPrevious));
             ASSERT_EQ(page(), first);
         },
         false},
        {"to the big window", [&] { click(panel().button(G::kBigGallery)); }, true},
        {"to the big window and back",
         [&] {
             click(panel().button(G::kBigGallery));
             // The big window must have its listing, and with it the selection, before the way
             // back is taken.
             ASSERT_NO_FATAL_FAILURE(waitForListing(*panel().bigGallery()));
             click(bigButton(G::kBigGallery));
         },
         false},
    };
    for (const Road& road : roads) {
        // Type 5 is the counter-check: the same road must light the button there, so grey under
        // type 4 is not just a road that never lights it.
        for (int coverType : {4, 5}) {
            SCOPED_TRACE(std::string(road.name) + ", cover type " + std::to_string(coverType));
            CCover cover;
            cover.setCoverType(QString::number(coverType));
            chosen.setSelectedCoverObj(&cover);
            // The road to the big window ends there, and the next round has to start from the
            // small pane.
            if (panel().m_nViewMode)
                panel().onShowSmallGallery();
            QTest::mouseClick(panel().button(G::kPhotos), Qt::LeftButton);
            FOLGallery& gallery = *panel().dlgGallery();
            listDemo(gallery);
            view().select(nullptr, false);
            chooseFirstPhoto(gallery);
            // A fatal assertion inside a road only leaves that lambda, so it is checked for here
            // and ends the test.
            ASSERT_NO_FATAL_FAILURE(road.take());
            // Waits in the window where the road ended, since the selection arrives there only
            // with the listing.
            if (road.big)
                ASSERT_NO_FATAL_FAILURE(waitForListing(*panel().bigGallery()));
            else
                ASSERT_NO_FATAL_FAILURE(waitForListing(gallery));
            ASSERT_EQ(page(), first);
            FOLuBitmapButton* asBackground = road.big ? bigButton(G::kSetAsBG) : panel().button(G::kSetAsBG);
            EXPECT_EQ(asBackground->isEnabled(), coverType != 4)
                << "As Background is drawn " << (asBackground->isEnabled() ? "lit" : "grey");
        }
    }
    // The shared configuration outlives the test, so the cover setting and the chosen cover go
    // back to what they were.
    album.setHasCoverPage(hadCover);
    chosen = saved;
}

} // namespace
