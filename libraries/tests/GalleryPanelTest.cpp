// The gallery panel on the demo album: the library it opens on, the library switches, the
// selection list, its keys, crop mode and page navigation.
#include "CAppInfo.h"
#include "CuFolderListBox.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLKeyTable.h"
#include "FOLLibraryKinds.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "support/CanvasFixture.h"
#include "support/PagePictures.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>

namespace {

using G = FOLGalleryController;

class GalleryPanel : public Canvas {
protected:
    G& panel() { return *G::sharedGalleryController(); }
    CAppInfo& settings() { return m_controller->appInfo(); }
    QVariant preference(const char* key) { return settings().getPrefrenceInfo(QString::fromLatin1(key)); }
    // The photo library's "Demo" category, listed.
    FOLGallery& demoPhotos()
    {
        panel().pressBtmParentButton(G::kPhotos);
        FOLGallery& gallery = *panel().dlgGallery();
        CuFolderListBox* list = gallery.categoryList();
        for (int i = 0; i < list->count(); ++i) {
            list->setSelectedByIndex(i);
            if (list->selectedItemText() == QLatin1String("Demo"))
                break;
        }
        QSignalSpy listed(gallery.thumbList(), &FOLThumbListCtrl::listingDone);
        gallery.onSelchangeLstcategory();
        if (gallery.thumbList()->getTotalCount() == 0)
            EXPECT_TRUE(listed.wait(20000));
        return gallery;
    }
    void select(FOLGallery& gallery, int index, int state)
    {
        emit gallery.thumbList()->getThumbnailMatrix()->ThumbSelectionChangedNotification(
            index, gallery.getItemText(index), state);
    }
};

TEST_F(GalleryPanel, LastLibraryChoosesTheLibraryAtStart)
{
    struct Case {
        QVariant last;
        int kind, galleryMode;
        const char* addTitle;
    };
    const Case cases[] = {
        {QVariant(), 3, 0, "Add_Photo"}, {4, 7, 3, "Add_Mask"},  {5, 3, 0, "Add_Photo"},
        {7, 3, 0, "Add_Photo"},          {6, 2, 4, "Add_BG"},    {2, 4, 1, "Add_CLipart"},
        {3, 8, 2, "Add_Frame"},
    };
    for (const Case& c : cases) {
        if (c.last.isValid())
            settings().setPrefrenceInfo(QStringLiteral("Last Library"), c.last);
        else
            settings().setPrefrenceInfo(QStringLiteral("Last Library"), QVariant());
        panel().initializeDialog();
        EXPECT_EQ(nThumbOpenMode, c.kind) << c.last.toInt();
        EXPECT_EQ(m_controller->m_GalleryMode, c.galleryMode) << c.last.toInt();
        EXPECT_EQ(panel().btmParentButtonAdd()->title().toStdString(), c.addTitle);
        EXPECT_FALSE(panel().btmParentButtonAdd()->isEnabled());
        EXPECT_FALSE(panel().btmParentButtonBG()->isEnabled());
        EXPECT_EQ(panel().shownChild(), G::kGalleryPane);
    }
}

TEST_F(GalleryPanel, LibraryButtonsRecordTheLibraryAndTheCategory)
{
    const std::filesystem::path file = m_app / "settings.cfg";
    struct Case {
        int tag, listMode, kind;
        bool written;
    };
    const Case cases[] = {
        {G::kBorders, 3, 8, false}, {G::kMasks, 4, 7, false}, {G::kBackgrounds, 6, 2, false},
        {G::kClipArt, 2, 4, true},  {G::kPhotos, 1, 3, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file);
        panel().pressBtmParentButton(c.tag);
        EXPECT_EQ(preference("Last Library").toInt(), c.listMode);
        EXPECT_EQ(nThumbOpenMode, c.kind);
        EXPECT_EQ(std::filesystem::exists(file), c.written) << c.tag;
        EXPECT_EQ(panel().button(c.tag)->state(), 1);
        // The chosen category's folder is remembered by kind.
        EXPECT_FALSE(panel().dlgGallery()->szPathName.isEmpty()) << c.tag;
        EXPECT_TRUE(preference("LastSelectedDrawer").isValid());
    }
    EXPECT_EQ(preference("NewCatPhotoPath").toString(), panel().dlgGallery()->szPathName);
}

TEST_F(GalleryPanel, SelectionListKeepsTheOrderOfSelection)
{
    FOLGallery& gallery = demoPhotos();
    ASSERT_GE(gallery.thumbList()->getTotalCount(), 3);
    for (int i : {2, 0, 1})
        select(gallery, i, 1);
    select(gallery, 0, 1);  // already listed: no second entry
    EXPECT_EQ(gallery.nsMutArr_ListItem, (std::vector<int>{2, 0, 1}));
    panel().btmParentButtonAdd()->setEnabled(true);
    select(gallery, 0, 0);
    EXPECT_EQ(gallery.nsMutArr_ListItem, (std::vector<int>{2, 1}));
    EXPECT_FALSE(panel().btmParentButtonAdd()->isEnabled());
    // A library switch empties it.
    panel().pressBtmParentButton(G::kClipArt);
    EXPECT_TRUE(panel().dlgGallery()->nsMutArr_ListItem.empty());
}

TEST_F(GalleryPanel, EditorAndViewerReturnsShowTheFilesAsTheyAreNow)
{
    FOLGallery& gallery = demoPhotos();
    FOLThumbListCtrl* list = gallery.thumbList();
    const int count = list->getTotalCount();
    ASSERT_GE(count, 2);
    const auto waitFor = [](const std::function<bool()>& done) {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return list->hasThumbnail(1); }));

    // The photo editor saved the selected picture over itself: its thumbnail is made anew,
    // the others are left as they are.
    const QString edited = gallery.getItemText(1);
    QImage red(120, 90, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(edited, "JPG"));
    select(gallery, 1, 1);
    panel().refreshSelectedItems();
    ASSERT_TRUE(waitFor([&] {
        const QImage cell = list->cellImage(1);
        return !cell.isNull() && cell.pixelColor(cell.rect().center()).red() > 200 &&
               cell.pixelColor(cell.rect().center()).green() < 60;
    }));
    EXPECT_EQ(gallery.nsMutArr_ListItem, std::vector<int>{1});

    // The viewer added a picture to the category's folder: the list shows it, the selection
    // is gone.
    ASSERT_TRUE(red.save(QFileInfo(edited).path() + "/zz added by the viewer.jpg", "JPG"));
    QSignalSpy listed(list, &FOLThumbListCtrl::listingDone);
    ASSERT_TRUE(panel().reloadCategoryFolder());
    ASSERT_TRUE(listed.wait(20000));
    EXPECT_EQ(list->getTotalCount(), count + 1);
    EXPECT_TRUE(gallery.nsMutArr_ListItem.empty());
    EXPECT_FALSE(panel().btmParentButtonAdd()->isEnabled());

    // A library kind without categories: nothing is listed again.
    const int kind = nThumbOpenMode;
    nThumbOpenMode = 99;
    EXPECT_FALSE(panel().reloadCategoryFolder());
    nThumbOpenMode = kind;
    EXPECT_EQ(list->getTotalCount(), count + 1);
}

TEST_F(GalleryPanel, TheLastLibraryIsRestoredAfterAnotherKindWasShown)
{
    const struct {
        QVariant last;
        int kind;
    } cases[] = {{1, 3}, {2, 4}, {3, 8}, {4, 7}, {6, 2}, {5, 3}, {0, 3}, {QVariant(), 12}};
    for (const auto& c : cases) {
        settings().setPrefrenceInfo(QStringLiteral("Last Library"), c.last);
        nThumbOpenMode = 12;  // the slideshows' kind, as the slideshow library leaves it
        panel().restoreLastLibrary();
        EXPECT_EQ(nThumbOpenMode, c.kind) << c.last.toString().toStdString();
    }
}

TEST_F(GalleryPanel, CommandFunctionKeysSwitchTheLibrary)
{
    FOLGallery& gallery = demoPhotos();
    FOLMacThumbnailMatrix* grid = gallery.thumbList()->getThumbnailMatrix();
    const struct {
        unsigned short key;
        int kind;
    } keys[] = {{99, 4}, {118, 8}, {96, 7}, {97, 2}, {120, 3}};
    for (const auto& k : keys) {
        emit grid->ThumbKeyDownNotification(k.key, kFOLCommandKeyMask);
        EXPECT_EQ(nThumbOpenMode, k.kind) << k.key;
    }
    emit grid->ThumbKeyDownNotification(99, 0);  // F3 alone does nothing
    EXPECT_EQ(nThumbOpenMode, 3);
}

TEST_F(GalleryPanel, CropSwitchEntersAndLeavesWhateverIsSelected)
{
    std::vector<QString> alerts;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts.push_back(text);
        return 1;  // "No": leave without applying
    });
    // Nothing selected: the alert, no mode.
    view().select(nullptr, false);
    panel().btnCropClk();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(panel().blShow);

    CPaintPhoto* photo = nullptr;
    for (const auto& o : objects())
        if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0)
            photo = p;
    ASSERT_TRUE(photo);
    view().select(photo, false);
    panel().btnCropClk();
    ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
    EXPECT_FALSE(panel().blShow);
    // The other controls are off; crop stays on to leave.
    EXPECT_FALSE(panel().button(G::kPhotos)->isEnabled());
    EXPECT_FALSE(panel().btmParentButtonAdd()->isEnabled());
    EXPECT_TRUE(panel().getCropButtonRef()->isEnabled());
    // Leaving does not depend on what is selected in crop mode.
    view().select(nullptr, false);
    panel().btnCropClk();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_TRUE(panel().blShow);
    EXPECT_TRUE(panel().button(G::kPhotos)->isEnabled());
    EXPECT_FALSE(panel().button(G::kRemoveBorder)->isEnabled());
}

TEST_F(GalleryPanel, NavigationWrapsAndWritesTheLabel)
{
    CAlbumManager* album = m_controller->albumData();
    const int pages = album->getNoOfAlbumPages();
    ASSERT_GE(pages, 2);
    ASSERT_EQ(album->getIndex(page()), 0);
    panel().navigateLeftClk();
    EXPECT_EQ(album->getIndex(m_controller->getActiveDoc()), pages - 1);
    panel().navigateRightClk();
    EXPECT_EQ(album->getIndex(m_controller->getActiveDoc()), 0);
    panel().gotoPage(pages + 1);
    EXPECT_EQ(album->getIndex(m_controller->getActiveDoc()), 1);
    EXPECT_FALSE(panel().btmParentButtonEditDisp()->text().isEmpty());
    EXPECT_EQ(panel().btmParentButtonEditDisp()->text(), panel().btmParentButtonEditDisp()->toolTip());
}

TEST_F(GalleryPanel, GotoPageWithoutPagesDoesNothing)
{
    // An album whose pages are all gone: nowhere to go, and no division by zero.
    m_controller->setAlbumData(std::make_unique<CAlbumManager>());
    ASSERT_EQ(m_controller->albumData()->getNoOfAlbumPages(), 0);
    const QString label = panel().btmParentButtonEditDisp()->text();
    panel().gotoPage(3);
    panel().navigateRightClk();
    EXPECT_EQ(panel().btmParentButtonEditDisp()->text(), label);
}

} // namespace
