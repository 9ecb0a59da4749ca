// The gallery panel on the demo album: the library it opens on, the library switches, the
// selection list, its keys, crop mode and page navigation.
#include "CAppInfo.h"
#include "CuFolderListBox.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "PaintPropertyId.h"
#include "FOLKeyTable.h"
#include "FOLLibraryKinds.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "support/CanvasFixture.h"
#include "support/DemoCategory.h"
#include "support/PagePictures.h"
#include "support/StandInRoles.h"
#include "support/TestEventLoop.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <functional>

namespace {

using G = FOLGalleryController;

// Base of the panel tests. It reaches the gallery through the shared controller and adds shortcuts
// to the settings, the demo category and the grid's selection signal.
class GalleryPanel : public Canvas {
protected:
    G& panel() { return *G::sharedGalleryController(); }
    CAppInfo& settings() { return m_controller->appInfo(); }
    QVariant preference(const char* key) { return settings().getPrefrenceInfo(QString::fromLatin1(key)); }
    // The photo library's "Demo" category, listed.
    FOLGallery& demoPhotos()
    {
        // The library is switched before the category is listed, so the listing is done with the
        // photo kind whatever an earlier step had shown.
        panel().pressBtmParentButton(G::kPhotos);
        FOLGallery& gallery = *panel().dlgGallery();
        listDemoCategory(gallery);
        return gallery;
    }
    // Emits the grid's own signal in place of a mouse click: state 1 adds the index to the
    // gallery's list, 0 takes it out. The gallery reacts through its normal connection.
    void select(FOLGallery& gallery, int index, int state)
    {
        emit gallery.thumbList()->getThumbnailMatrix()->ThumbSelectionChangedNotification(
            index, gallery.getItemText(index), state);
    }
};

TEST_F(GalleryPanel, LastLibraryChoosesTheLibraryAtStart)
{
    // The saved number, the kind shown and the gallery mode are three separate numberings: a saved
    // 4 opens kind 7 in gallery mode 3.
    struct Case {
        QVariant last;
        int kind, galleryMode;
        const char* addTitle;
    };
    // No saved value, 5 and 7 all fall back to photos, which is kind 3 with mode 0.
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
        // Run again on the same panel for each case, so it has to replace everything the previous
        // library left behind.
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
    // Its presence after a press shows whether that press wrote the settings to disk or only
    // changed them in memory.
    const std::filesystem::path file = m_app / "settings.cfg";
    struct Case {
        int tag, listMode, kind;
        bool written;
    };
    // The listMode column uses the numbering that the start reads back from "Last Library". Photos
    // must stay last, as the check after the loop relies on that library being shown. Only clip
    // art and photos write the file.
    const Case cases[] = {
        {G::kBorders, 3, 8, false}, {G::kMasks, 4, 7, false}, {G::kBackgrounds, 6, 2, false},
        {G::kClipArt, 2, 4, true},  {G::kPhotos, 1, 3, true},
    };
    for (const Case& c : cases) {
        // Removed before each press, so that a file found afterwards was written by this press.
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
    // Photos was pressed last, so the gallery's path is still the photo category's folder.
    EXPECT_EQ(preference("NewCatPhotoPath").toString(), panel().dlgGallery()->szPathName);
}

TEST_F(GalleryPanel, SelectionListKeepsTheOrderOfSelection)
{
    FOLGallery& gallery = demoPhotos();
    ASSERT_GE(gallery.thumbList()->getTotalCount(), 3);
    // Neither rising nor falling, so a list that sorted its entries would not pass.
    for (int i : {2, 0, 1})
        select(gallery, i, 1);
    select(gallery, 0, 1);  // already listed: no second entry
    EXPECT_EQ(gallery.nsMutArr_ListItem, (std::vector<int>{2, 0, 1}));
    // Switched on by hand, so that the check below shows the deselection turning it off.
    panel().btmParentButtonAdd()->setEnabled(true);
    // Taking 0 out of {2, 0, 1} leaves {2, 1}: the rest keep their order. Add goes grey even
    // though two entries remain.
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
    // Thumbnails arrive through the event loop, so it is turned until the condition holds or 20
    // seconds pass. The condition is asked once more at the end, so success at the last moment
    // still counts.
    const auto waitFor = [](const std::function<bool()>& done) {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            FOLTestEventLoop::turn();
        return done();
    };
    // The old thumbnail has to exist before the file changes; otherwise the red one could simply
    // be the first ever made, and the refresh would prove nothing.
    ASSERT_TRUE(waitFor([&] { return list->hasThumbnail(1); }));

    // The photo editor saved the selected picture over itself: its thumbnail is made anew,
    // the others are left as they are.
    const QString edited = gallery.getItemText(1);
    QImage red(120, 90, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(edited, "JPG"));
    // refreshSelectedItems works on the selection, so the picture has to be selected before the
    // call.
    select(gallery, 1, 1);
    panel().refreshSelectedItems();
    ASSERT_TRUE(waitFor([&] {
        // The centre pixel is tested with margins, since JPEG and scaling shift the colour. A cell
        // without a picture counts as not ready yet.
        const QImage cell = list->cellImage(1);
        return !cell.isNull() && cell.pixelColor(cell.rect().center()).red() > 200 &&
               cell.pixelColor(cell.rect().center()).green() < 60;
    }));
    // A refresh keeps the selection, unlike the new listing further down.
    EXPECT_EQ(gallery.nsMutArr_ListItem, std::vector<int>{1});

    // The viewer added a picture to the category's folder: the list shows it, the selection
    // is gone.
    ASSERT_TRUE(red.save(QFileInfo(edited).path() + "/zz added by the viewer.jpg", "JPG"));
    // Set up before the reload so that the signal cannot slip by. The wait below needs an emission
    // while it runs, so it counts on the listing ending after reloadCategoryFolder has returned.
    QSignalSpy listed(list, &FOLThumbListCtrl::listingDone);
    ASSERT_TRUE(panel().reloadCategoryFolder());
    ASSERT_TRUE(listed.wait(20000));
    EXPECT_EQ(list->getTotalCount(), count + 1);
    EXPECT_TRUE(gallery.nsMutArr_ListItem.empty());
    EXPECT_FALSE(panel().btmParentButtonAdd()->isEnabled());

    // A library kind without categories: nothing is listed again.
    const int kind = nThumbOpenMode;
    // Set directly, without a library button, to a value that is no library's kind, and put back
    // right after the call.
    nThumbOpenMode = 99;
    EXPECT_FALSE(panel().reloadCategoryFolder());
    nThumbOpenMode = kind;
    EXPECT_EQ(list->getTotalCount(), count + 1);
}

TEST_F(GalleryPanel, TheLastLibraryIsRestoredAfterAnotherKindWasShown)
{
    // With nothing saved the kind stays at 12, whereas initializeDialog opens photos in that case.
    // The saved values 0 and 5 do lead to photos.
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
    // Fetched once and used for every key below, so a library switch has to keep the same grid
    // object.
    FOLMacThumbnailMatrix* grid = gallery.thumbList()->getThumbnailMatrix();
    // The key code as the grid reports it, and the kind that Command with this key leads to.
    const struct {
        unsigned short key;
        int kind;
    } keys[] = {{99, 4}, {118, 8}, {96, 7}, {97, 2}, {120, 3}};
    // The last entry ends on kind 3. With Command, key 99 would give 4, so a kind still at 3 after
    // the plain key shows that nothing was switched.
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
    // Answers alerts in place of the user: the text is recorded and the returned number is the
    // index of the button pressed.
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts.push_back(text);
        return 1;  // "No": leave without applying
    });
    // Nothing selected: the alert, no mode.
    view().select(nullptr, false);
    panel().btnCropClk();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_EQ(alerts.size(), 1u);
    // blShow is true outside crop mode and false within it, so here it confirms that the refused
    // press changed nothing.
    EXPECT_TRUE(panel().blShow);

    // The loop does not stop at a match, so the last fitting photo on the page is taken.
    CPaintPhoto* photo = nullptr;
    for (const auto& o : objects())
        if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0)
            photo = p;
    ASSERT_TRUE(photo);
    view().select(photo, false);
    panel().btnCropClk();
    // Fatal on failure, because the checks that follow only make sense in crop mode.
    ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
    EXPECT_FALSE(panel().blShow);
    // The other controls are off; crop stays on to leave.
    EXPECT_FALSE(panel().button(G::kPhotos)->isEnabled());
    EXPECT_FALSE(panel().btmParentButtonAdd()->isEnabled());
    EXPECT_TRUE(panel().getCropButtonRef()->isEnabled());
    // Leaving does not depend on what is selected in crop mode.
    view().select(nullptr, false);
    // The same button leaves the mode; the answerer's 1 settles the question it asks.
    panel().btnCropClk();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_TRUE(panel().blShow);
    EXPECT_TRUE(panel().button(G::kPhotos)->isEnabled());
    // No Border follows what is picked once the mode has ended: a border to remove, or none.
    const CPaintObj* picked = view().selection().empty() ? nullptr : view().lastSelectedObject();
    // Both outcomes are allowed: with nothing picked the right side is false and the button must
    // be grey, otherwise it follows whether the picked object has a frame file.
    EXPECT_EQ(panel().button(G::kRemoveBorder)->isEnabled(),
              picked && !picked->getStringPropertyValue(PROP_FRAME_FILE).empty())
        << (picked ? "a picture is picked" : "nothing is picked");
}

TEST_F(GalleryPanel, NavigationWrapsAndWritesTheLabel)
{
    CAlbumManager* album = m_controller->albumData();
    const int pages = album->getNoOfAlbumPages();
    ASSERT_GE(pages, 2);
    ASSERT_EQ(album->getIndex(page()), 0);
    // Going left from page 0 wraps to the last page, and going right from there returns to 0.
    panel().navigateLeftClk();
    EXPECT_EQ(album->getIndex(m_controller->getActiveDoc()), pages - 1);
    panel().navigateRightClk();
    EXPECT_EQ(album->getIndex(m_controller->getActiveDoc()), 0);
    // A number past the end is taken modulo the page count: with 5 pages, 6 leads to index 1.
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
    // Read after the album was replaced, so the comparison covers only what the two navigation
    // calls do.
    const QString label = panel().btmParentButtonEditDisp()->text();
    panel().gotoPage(3);
    panel().navigateRightClk();
    EXPECT_EQ(panel().btmParentButtonEditDisp()->text(), label);
}

// The windows beside the page as navigation reaches them: a toolbar whose dual-page mode can
// be on and a storyboard that records its refreshes and borders.
struct NavigationToolbar : StandInToolbar {
    bool viewModeSelected() const override { return dual; }
    // Counts the calls besides clearing the flag, so a test can also tell that it was not called.
    void leaveDualPageMode() override
    {
        dual = false;
        ++left;
    }
    void setCropMode(bool cropping, bool bigGallery, bool fullScreen) override
    {
        crop.push_back({cropping, bigGallery, fullScreen});
    }
    // Set by a test to put the toolbar in dual-page mode.
    bool dual = false;
    int left = 0;
    // One entry for each setCropMode call, in order: cropping, big gallery, full screen.
    std::vector<std::array<bool, 3>> crop;
};

// Keeps only the state of the child windows; the other calls of the role do nothing here.
struct CropEffectsBox : FOLEffectsBoxRole {
    void On_Object_Enter(const I_UI_Object_Info_Updater&, CPaintObj*) override {}
    void On_Object_Leave(const I_UI_Object_Info_Updater&, CPaintObj*) override {}
    void deselect() override {}
    bool toggleEffectsWindow() override { return false; }
    void setChildWindowsEnabled(bool enabled) override { childWindows = enabled; }
    // Starts on, so a false value can only come from a call.
    bool childWindows = true;
};

struct NavigationStoryBoard : StandInStoryBoard {
    void refreshPages() override { ++refreshes; }
    // A border in another colour is recorded with width 0, so one comparison of the list checks
    // page, width and colour together.
    void setPageBorder(int index, const QColor& colour, unsigned size) override
    {
        borders.push_back({index, colour == QColor(Qt::red) ? size : 0});
    }
    int refreshes = 0;
    std::vector<std::pair<int, unsigned>> borders;  // index, width of a red border
};

class GalleryNavigation : public GalleryPanel {
protected:
    void SetUp() override
    {
        // The base goes first, since it prepares the controller used below.
        GalleryPanel::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp; without this check
        // the lines below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        m_windows.roles.setToolbar(&m_toolbar);
        m_windows.roles.setStoryBoard(&m_storyBoard);
        m_windows.roles.setEffectsBox(&m_effects);
        m_windows.roles.setWindow(FOLPanel::Storyboard, &m_storyBoardWindow);
        m_windows.roles.setWindow(FOLPanel::Template, &m_templateWindow);
        // Done last, once all roles are filled in. The controller now points into this fixture
        // until TearDown takes the pointer back.
        m_controller->setWindows(&m_windows);
    }
    void TearDown() override
    {
        if (panel().m_nViewMode)
            panel().onShowSmallGallery();
        m_controller->setWindows(nullptr);
        GalleryPanel::TearDown();
    }
    int current() { return m_controller->albumData()->getIndex(m_controller->getActiveDoc()); }
    StandInWindows m_windows;
    NavigationToolbar m_toolbar;
    NavigationStoryBoard m_storyBoard;
    CropEffectsBox m_effects;
    // Plain widgets, used only for their enabled state.
    QWidget m_storyBoardWindow, m_templateWindow;
};

TEST_F(GalleryNavigation, StoryBoardFramesThePageShown)
{
    const int pages = m_controller->albumData()->getNoOfAlbumPages();
    panel().navigateRightClk();
    EXPECT_EQ(current(), 1);
    panel().navigateLeftClk();
    panel().navigateLeftClk();
    EXPECT_EQ(current(), pages - 1);
    EXPECT_EQ(m_storyBoard.refreshes, 3);
    // Starting at page 0, right leads to 1, left to 0 and left again wraps to the last page. Each
    // stop gets one refresh and one red border of width 3.
    EXPECT_EQ(m_storyBoard.borders, (std::vector<std::pair<int, unsigned>>{{1, 3}, {0, 3}, {pages - 1, 3}}));
    // In dual-page mode the pair moves and the storyboard is marked all the same.
    m_toolbar.dual = true;
    panel().navigateRightClk();
    EXPECT_EQ(m_storyBoard.refreshes, 4);
    // Moving with the arrows keeps dual-page mode; opening a page that is not loaded yet is what
    // ends it.
    EXPECT_EQ(m_toolbar.left, 0);
}

TEST_F(GalleryNavigation, CropModeSwitchesTheWindowsAround)
{
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });  // "No"
    CPaintPhoto* photo = nullptr;
    for (const auto& o : objects())
        if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0)
            photo = p;
    ASSERT_TRUE(photo);
    struct Case {
        const char* name;
        bool big, fullScreen;
    };
    const Case cases[] = {{"small panel", false, false}, {"big window", true, false}, {"full screen", false, true}};
    // The crop button of the window in use, pressed as the user presses it.
    const auto pressCrop = [&](bool big) {
        FOLuBitmapButton* crop = big ? panel().bigButton(G::kCrop) : panel().button(G::kCrop);
        // Pending events are handled first, so that the button is tested and clicked in its
        // current state.
        QApplication::processEvents();
        EXPECT_TRUE(crop->isEnabled()) << "Crop is grey";
        QTest::mouseClick(crop, Qt::LeftButton, {}, crop->rect().center());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switches only when the window in use differs from the one this case needs; a non-zero
        // m_nViewMode means the big gallery.
        if (c.big != bool(panel().m_nViewMode))
            c.big ? panel().onShowBigGallery() : panel().onShowSmallGallery();
        m_controller->m_layoutFlags.m_bFullScreenMode = c.fullScreen;
        m_toolbar.crop.clear();
        // Set in each round, because entering crop mode clears it.
        m_toolbar.dual = true;
        // Both Photos buttons start lit, so a grey one further down was switched off by crop mode.
        panel().button(G::kPhotos)->setEnabled(true);
        panel().bigButton(G::kPhotos)->setEnabled(true);
        view().select(photo, false);
        // The program's windows hand the page's selection to the gallery, which lights Crop;
        // the stand-in windows do not.
        panel().setValue(photo);
        pressCrop(c.big);
        ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
        EXPECT_FALSE(m_toolbar.dual);  // single pages first
        // The window in use is off but its crop button; the other keeps its buttons. The
        // template windows are off whichever gallery window entered: a template cannot act on
        // a page in crop mode.
        EXPECT_EQ(panel().button(G::kPhotos)->isEnabled(), c.big);
        EXPECT_EQ(panel().bigButton(G::kPhotos)->isEnabled(), !c.big);
        // The category list goes with the small panel: it stays usable only when crop was entered
        // from the big window.
        EXPECT_EQ(panel().dlgGallery()->categoryList()->isEnabled(), c.big);
        EXPECT_FALSE(m_templateWindow.isEnabled());
        EXPECT_TRUE(panel().getCropButtonRef()->isEnabled());
        EXPECT_TRUE(panel().bigButton(G::kCrop)->isEnabled());
        // Only the big window's own crop button shows as pressed, and only when it was the one
        // used.
        EXPECT_EQ(panel().bigButton(G::kCrop)->state(), c.big ? 1 : 0);
        EXPECT_EQ(panel().getCropButtonRef()->toolTip(), FOLMac_Edtr_Alert::text(QStringLiteral("IDS_EXIT_CROP")));
        EXPECT_FALSE(m_storyBoardWindow.isEnabled());
        EXPECT_FALSE(m_effects.childWindows);
        // Leaving: everything back, but what full screen keeps off.
        pressCrop(c.big);
        ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
        EXPECT_TRUE(panel().blShow);
        EXPECT_TRUE(panel().button(G::kPhotos)->isEnabled());
        EXPECT_TRUE(panel().bigButton(G::kPhotos)->isEnabled());
        EXPECT_TRUE(panel().dlgGallery()->categoryList()->isEnabled());
        EXPECT_TRUE(m_templateWindow.isEnabled());
        EXPECT_TRUE(m_storyBoardWindow.isEnabled());
        EXPECT_TRUE(m_effects.childWindows);
        // In full screen the button for the big gallery stays grey even after crop mode has ended.
        EXPECT_EQ(panel().button(G::kBigGallery)->isEnabled(), !c.fullScreen);
        EXPECT_EQ(panel().bigButton(G::kCrop)->state(), 0);
        // Exactly two calls per round, one entering and one leaving, both with the same window
        // flags. A repeated notice would show up as a third entry.
        EXPECT_EQ(m_toolbar.crop, (std::vector<std::array<bool, 3>>{{true, c.big, c.fullScreen},
                                                                     {false, c.big, c.fullScreen}}));
    }
    m_controller->m_layoutFlags.m_bFullScreenMode = false;
    // With nothing selected Crop is grey, as the page's windows leave it, and a press on it
    // enters nothing.
    m_toolbar.crop.clear();
    view().select(nullptr, false);
    panel().deselect();
    QApplication::processEvents();
    FOLuBitmapButton* crop = panel().button(G::kCrop);
    EXPECT_FALSE(crop->isEnabled()) << "Crop is lit with nothing selected";
    QTest::mouseClick(crop, Qt::LeftButton, {}, crop->rect().center());
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_TRUE(m_toolbar.crop.empty());
    EXPECT_TRUE(m_storyBoardWindow.isEnabled());
}

TEST_F(GalleryNavigation, CropModeEndedOnThePageRestoresTheWindows)
{
    // The real panel takes the gallery role here, so that a crop mode ended by the page itself
    // reaches it and it can restore the windows.
    m_windows.roles.setGallery(&panel());
    CPaintPhoto* photo = nullptr;
    for (const auto& o : objects())
        if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0)
            photo = p;
    ASSERT_TRUE(photo);
    int answer = 0;
    // The answer is captured by reference and read when the alert appears, so each case can choose
    // its button without a new answerer.
    FOLMac_Edtr_Alert::setAnswerer([&](const QString&, const QStringList&) { return answer; });
    struct Case {
        const char* name;
        // The way out under test; it acts on the page's view and not on the panel's button.
        std::function<void(FOLDrawView&)> leave;
        int answer;
    };
    const Case cases[] = {
        {"Return applies", [](FOLDrawView& v) { v.handleKey(kFOLKeyReturn, 0); }, 0},
        {"Escape cancels", [](FOLDrawView& v) { v.handleKey(kFOLKeyEscape, 0); }, 0},
        {"crop command, Yes", [](FOLDrawView& v) { v.onCrop(); }, 0},
        {"crop command, No", [](FOLDrawView& v) { v.onCrop(); }, 1},
    };
    // Each round enters through the panel and leaves through the page, and both ways out must end
    // in the same restored state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_toolbar.crop.clear();
        view().select(photo, false);
        panel().btnCropClk();
        ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
        ASSERT_FALSE(m_storyBoardWindow.isEnabled());
        // Set after entering and before leaving, so it applies to the question asked on the way
        // out.
        answer = c.answer;
        c.leave(view());
        ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
        EXPECT_TRUE(panel().blShow);
        EXPECT_TRUE(panel().button(G::kPhotos)->isEnabled());
        EXPECT_TRUE(m_templateWindow.isEnabled());
        EXPECT_TRUE(m_storyBoardWindow.isEnabled());
        EXPECT_TRUE(m_effects.childWindows);
        // The tooltip is back to the normal crop text after having offered to leave the mode.
        EXPECT_EQ(panel().getCropButtonRef()->toolTip(),
                  FOLMac_Edtr_Alert::text(QStringLiteral("ID_GALERY_TOOLTIP_Crop")));
        // One entry and one exit however the mode was ended, so the windows are not restored
        // twice.
        EXPECT_EQ(m_toolbar.crop, (std::vector<std::array<bool, 3>>{{true, false, false}, {false, false, false}}));
    }
    // The page's own crop command enters as the button does; the button then asks to leave.
    m_toolbar.dual = true;
    view().select(photo, false);
    // Now the other way round: the page enters and the panel's button leaves.
    view().onCrop();
    ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
    EXPECT_FALSE(m_toolbar.dual);
    EXPECT_FALSE(panel().blShow);
    EXPECT_FALSE(m_storyBoardWindow.isEnabled());
    answer = 1;
    panel().btnCropClk();
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_TRUE(m_storyBoardWindow.isEnabled());
    m_windows.roles.setGallery(&m_windows.gallery);
}

TEST_F(GalleryNavigation, OpeningAPageLeavesDualPageMode)
{
    CAlbumManager* album = m_controller->albumData();
    ASSERT_GE(album->getNoOfAlbumPages(), 3);
    // Page 2 must not be loaded yet, because the test compares a page that is open with one that
    // first has to be opened.
    ASSERT_FALSE(album->getDocPtr(2));
    m_toolbar.dual = true;
    panel().gotoPage(0);  // already open: shown as it is
    EXPECT_EQ(m_toolbar.left, 0);
    panel().gotoPage(2);
    EXPECT_EQ(current(), 2);
    // Exactly one call, made for page 2; the earlier step to the open page 0 left the count at 0.
    EXPECT_EQ(m_toolbar.left, 1);
    EXPECT_FALSE(m_toolbar.dual);
}

} // namespace
