#include "FOLMenuValidation.h"

#include <gtest/gtest.h>

namespace {

using Kind = FOLMenuObject::Kind;

FOLMenuState openPage()
{
    FOLMenuState s;
    s.hasDocument = true;
    s.hasView = true;
    return s;
}

// Without a page in front (the album open, its page windows closed) what works on the page
// has nothing to act on; the settings' check marks still show.
TEST(MenuValidation, WithoutPageWhatWorksOnThePageIsGrey)
{
    FOLMenuState none;
    none.hasAlbum = true;
    none.templateSelectedCount = 1;
    none.rulersVisible = true;
    none.showGridLine = true;
    for (const char* action : {"onObjectBottomAlign:", "onObjectTopAlign:", "onObjectRightAlign:", "onObjectLeftAlign:",
                               "onAlignObCenter:", "onAlignVerCen:", "onAlignHorCen:", "lockObject:", "flipTemplates:",
                               "undoClicked:", "redoClicked:", "copy:", "paste:", "cut:", "selectAll:",
                               "onDeleteObjectClick:", "onCropMenuClk:", "launchNVXEnhancement:", "replacePage:",
                               "fillBackground:", "addTemplateToFavourite:", "onPageChangeProperties:", "onViewPageInfo:",
                               "onShowGridLine:", "onToggleRuler:", "onScaleZeroAtCenter:", "onRectangle:", "onTextMenuClick:"})
        EXPECT_FALSE(FOLValidateMenuItem(action, none).enabled) << action;
    EXPECT_EQ(FOLValidateMenuItem("onShowGridLine:", none).checked, std::optional<bool>(true));
    // The album's own commands and the settings kept for the next page act.
    for (const char* action : {"onFileSave:", "closeAlbum:", "newPage:", "onExportClick:", "onSnapToGrid:", "onGridShow:",
                               "onScaleRulerInCms:", "showHideGallery:"})
        EXPECT_TRUE(FOLValidateMenuItem(action, none).enabled) << action;
    // No check mark on the lock item without a selection.
    EXPECT_FALSE(FOLValidateMenuItem("lockObject:", none).checked.has_value());
}

TEST(MenuValidation, CropModeLeavesOnlyItsWhitelist)
{
    FOLMenuState s = openPage();
    s.editMode = 1;
    s.userDefined = true;  // the safe area needs a user-defined album besides
    s.selection = {{Kind::Photo, -1, 0}};
    for (const char* action : {"onZoomIn:", "onZoomOut:", "onZoomActual:", "onZoomFitToScreen:", "onClkImageInformation:",
                               "onShowGridLine:", "onShowSafeArea:", "onShowTracker:", "onToggleRuler:",
                               "onSelectPhotoInCrop:", "onSelectCropInCrop:", "onCropResetRotation:", "onExitCrop:"})
        EXPECT_TRUE(FOLValidateMenuItem(action, s).enabled) << action;
    for (const char* action : {"newDocument:", "onQuitFOL:", "showPrefsDlg:", "someUnknownAction:", "onGridShow:"})
        EXPECT_FALSE(FOLValidateMenuItem(action, s).enabled) << action;
    // The ruler scale items pass the filter but still need rulers.
    EXPECT_FALSE(FOLValidateMenuItem("onScaleRulerInInches:", s).enabled);
}

TEST(MenuValidation, RulerUnitsAreDisabledWithoutRulersAndExactlyOneIsChecked)
{
    for (bool visible : {false, true}) {
        for (int mode : {0, 1}) {
            FOLMenuState s;
            s.rulersVisible = visible;
            s.rulerMode = mode;
            const FOLMenuAnswer inches = FOLValidateMenuItem("onScaleRulerInInches:", s);
            const FOLMenuAnswer cms = FOLValidateMenuItem("onScaleRulerInCms:", s);
            EXPECT_EQ(inches.enabled, visible);
            EXPECT_EQ(cms.enabled, visible);
            ASSERT_TRUE(inches.checked && cms.checked);
            EXPECT_NE(*inches.checked, *cms.checked);
            EXPECT_EQ(*inches.checked, mode == 0);
        }
    }
}

TEST(MenuValidation, PageDeletionRule)
{
    struct Case {
        bool panoramic, cover, right;
        int pages, index;
        bool expected;
    };
    const Case cases[] = {
        // Panoramic, cover, first page right: X = 7.
        {true, true, true, 10, 0, false},  {true, true, true, 10, 1, false}, {true, true, true, 10, 6, false},
        {true, true, true, 10, 2, true},   {true, true, true, 10, 5, true},  {true, true, true, 10, 7, true},
        {true, true, true, 10, 9, true},   {true, true, true, 10, -1, true},
        // Panoramic, no cover, first page right: X = 6.
        {true, false, true, 10, 0, false}, {true, false, true, 10, 5, false}, {true, false, true, 10, 1, true},
        {true, false, true, 10, 4, true},
        // Panoramic, first page left: only the cover is kept.
        {true, true, false, 10, 0, false}, {true, true, false, 10, 1, true}, {true, false, false, 10, 0, true},
        // Single pages: the cover (index 0) only when there is one.
        {false, true, false, 10, 0, false}, {false, false, false, 10, 0, true}, {false, true, false, 10, 3, true},
        // At the product's minimum nothing is deleted.
        {false, false, false, 4, 2, false},
    };
    for (const Case& c : cases) {
        FOLMenuState s;
        s.panoramic = c.panoramic;
        s.hasCoverPage = c.cover;
        s.firstPageOnRight = c.right;
        s.projectPageCount = c.pages;
        s.minimumPageQuantity = 4;
        s.storyboardSelectedIndex = c.index;
        EXPECT_EQ(FOLValidateMenuItem("deletePage:", s).enabled, c.expected)
            << "panoramic " << c.panoramic << " cover " << c.cover << " right " << c.right << " index " << c.index;
    }
    // A user-defined album keeps its last page only.
    FOLMenuState user;
    user.userDefined = true;
    user.albumPageCount = 1;
    EXPECT_FALSE(FOLCanDeletePage(user));
    user.albumPageCount = 2;
    EXPECT_TRUE(FOLCanDeletePage(user));
}

TEST(MenuValidation, SelectionRules)
{
    FOLMenuState s = openPage();
    s.selection = {{Kind::Photo, -1, 0}, {Kind::Text, 0, 0}};
    // The newest selected object decides: a text is not a photo.
    EXPECT_FALSE(FOLValidateMenuItem("onClkImageInformation:", s).enabled);
    EXPECT_FALSE(FOLValidateMenuItem("onShowColorBalance:", s).enabled);
    s.selection.back().fillType = 2;  // a text filled with a texture
    EXPECT_TRUE(FOLValidateMenuItem("onShowColorBalance:", s).enabled);
    s.viewMode = 1;  // not while the big gallery is in use
    EXPECT_FALSE(FOLValidateMenuItem("onShowColorBalance:", s).enabled);
    s.viewMode = 0;
    EXPECT_TRUE(FOLValidateMenuItem("onAlignObCenter:", s).enabled);
    EXPECT_FALSE(FOLValidateMenuItem("onObjectResetRotation:", s).enabled);
    s.selection.front().rotationAngle = 30;
    EXPECT_TRUE(FOLValidateMenuItem("onObjectResetRotation:", s).enabled);
    s.selection.pop_back();
    EXPECT_FALSE(FOLValidateMenuItem("onAlignObCenter:", s).enabled);
    EXPECT_TRUE(FOLValidateMenuItem("onClkImageInformation:", s).enabled);
    s.lockButton = true;
    EXPECT_EQ(FOLValidateMenuItem("lockObject:", s).checked, std::optional<bool>(true));
}

TEST(MenuValidation, FlagsAndPanels)
{
    FOLMenuState s;
    EXPECT_TRUE(FOLValidateMenuItem("anActionNobodyKnows:", s).enabled);
    EXPECT_FALSE(FOLValidateMenuItem("appendPage:", s).enabled);
    EXPECT_EQ(FOLValidateMenuItem("onShowTracker:", s).checked, std::optional<bool>(false));  // hidden while YES
    EXPECT_FALSE(FOLValidateMenuItem("onShowSafeArea:", s).enabled);
    EXPECT_FALSE(FOLValidateMenuItem("onShowSafeArea:", s).checked.has_value());
    EXPECT_FALSE(FOLValidateMenuItem("onEmailPagesClick:", s).enabled);
    s.appMode = 1;
    EXPECT_TRUE(FOLValidateMenuItem("onEmailPagesClick:", s).enabled);
    // The dual page mode shows the page in front beside its neighbour: with a page, for a
    // product bound as spreads.
    s.hasDocument = true;
    EXPECT_FALSE(FOLValidateMenuItem("onDualPageClk:", s).enabled);
    s.albumRepresentation = 6;
    EXPECT_TRUE(FOLValidateMenuItem("onDualPageClk:", s).enabled);
    s.hasDocument = false;
    s.bigGalleryVisible = true;
    EXPECT_FALSE(FOLValidateMenuItem("showHideGallery:", s).enabled);
    EXPECT_FALSE(FOLValidateMenuItem("onMinMaxTempGallery:", s).enabled);
    EXPECT_EQ(FOLValidateMenuItem("onMinMaxGallery:", s).checked, std::optional<bool>(true));
    EXPECT_EQ(FOLValidateMenuItem("showHideStoryboard:", s).checked, std::optional<bool>(true));
    EXPECT_FALSE(FOLValidateMenuItem("setPhoAsBG:", s).enabled);
    s.thumbOpenMode = 3;
    s.galleryListItemCount = 1;
    EXPECT_TRUE(FOLValidateMenuItem("setPhoAsBG:", s).enabled);
}

TEST(MenuValidation, FlipTemplatesWithAPage)
{
    FOLMenuState s = openPage();
    s.editMode = 2;  // panels in their normal modes and the page in its second mode: refused
    EXPECT_FALSE(FOLValidateMenuItem("flipTemplates:", s).enabled);
    s.editMode = 0;
    EXPECT_FALSE(FOLValidateMenuItem("flipTemplates:", s).enabled);  // an empty page with a plain background
    s.canvasFillType = 1;
    EXPECT_TRUE(FOLValidateMenuItem("flipTemplates:", s).enabled);
    s.canvasFillType = 0;
    s.documentObjectCount = 1;
    EXPECT_TRUE(FOLValidateMenuItem("flipTemplates:", s).enabled);
}

} // namespace

TEST(MenuValidation, PrintNeedsAPageOutsideCropMode)
{
    FOLMenuState s;
    EXPECT_FALSE(FOLValidateMenuItem("onPrintBtnClick:", s).enabled);
    s.hasDocument = true;
    EXPECT_TRUE(FOLValidateMenuItem("onPrintBtnClick:", s).enabled);
    s.editMode = 1;
    EXPECT_FALSE(FOLValidateMenuItem("onPrintBtnClick:", s).enabled);
}

// What works on a page waits for a page: printing, the zoom and full screen; crop mode keeps
// only the zoom of them. Saving and closing wait for an album, which stays open without its
// page window.
TEST(MenuValidation, PageCommandsNeedAPageAlbumCommandsAnAlbum)
{
    struct Case {
        const char* action;
        bool inCropMode;
        bool albumWithoutPage;
    };
    const Case cases[] = {{"onPrintBtnClick:", false, false}, {"onFileSave:", false, true},
                          {"onFileSaveAs:", false, true},     {"closeAlbum:", false, true},
                          {"onZoomIn:", true, false},         {"onZoomOut:", true, false},
                          {"onZoomActual:", true, false},     {"onZoomFitToScreen:", true, false},
                          {"onFullScreen:", false, false}};
    for (const Case& c : cases) {
        FOLMenuState s;
        EXPECT_FALSE(FOLValidateMenuItem(c.action, s).enabled) << c.action << " without an album";
        s.hasAlbum = true;
        EXPECT_EQ(FOLValidateMenuItem(c.action, s).enabled, c.albumWithoutPage) << c.action << " with an album, no page";
        s.hasDocument = true;
        EXPECT_TRUE(FOLValidateMenuItem(c.action, s).enabled) << c.action << " with a page";
        s.editMode = 1;
        EXPECT_EQ(FOLValidateMenuItem(c.action, s).enabled, c.inCropMode) << c.action << " in crop mode";
    }
}
