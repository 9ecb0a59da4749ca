/*
 * Decides from an action selector and a state snapshot whether a menu item is enabled and what
 * check mark it carries. FOLValidateMenuItem passes the selector to validateItem, where the
 * crop-mode gate runs first, then the shared lists, then the rules for single selectors, and the
 * first match gives the answer. The result comes back to FOLValidateMenuItem, which greys page
 * commands when there is no document. The page deletion rule is a public function of its own, used
 * here for "deletePage:". Nothing is kept between calls, so an answer is only as fresh as the
 * snapshot passed in.
 */
#include "FOLMenuValidation.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using Kind = FOLMenuObject::Kind;

// The match is exact, trailing colon and letter case included. The array sizes are written by
// hand: a count that is too small does not compile, while one that is too large pads the list with
// empty entries.
template <std::size_t N>
bool isOneOf(const std::string& action, const std::array<std::string_view, N>& actions)
{
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// The commands that stay available while a photo is cropped.
constexpr std::array<std::string_view, 16> kCropModeActions = {
    "onZoomIn:",        "onZoomOut:",           "onZoomActual:",         "onZoomFitToScreen:",
    "onClkImageInformation:", "onShowGridLine:", "onShowSafeArea:",       "onShowTracker:",
    "onToggleRuler:",   "onScaleZeroAtCenter:", "onScaleRulerInInches:", "onScaleRulerInCms:",
    "onSelectPhotoInCrop:", "onSelectCropInCrop:", "onCropResetRotation:", "onExitCrop:",
};

// Enabled with or without a document, but not while cropping: none of these is in
// kCropModeActions, and that gate runs earlier.
constexpr std::array<std::string_view, 16> kAlwaysActions = {
    "newDocument:",     "onOpenAlbumMenuClick:", "onlaunchProductUpdate:", "onlaunchSoftwareUpdate:",
    "onQuitFOL:",       "launchNVXEditor:",      "launchNVXViewer:",       "launchNVXMailer:",
    "launchNVXFTP:",    "launchNVXVellumo:",     "showAboutDlg:",          "onSSPlay:",
    "newPage:",         "showPrefsDlg:",         "onPrepareSlides:",       "onExportClick:",
};

constexpr std::array<std::string_view, 6> kPageActions = {
    "onPrintBtnClick:", "onZoomIn:", "onZoomOut:", "onZoomActual:", "onZoomFitToScreen:", "onFullScreen:",
};

constexpr std::array<std::string_view, 3> kAlbumActions = {"onFileSave:", "onFileSaveAs:", "closeAlbum:"};

constexpr std::array<std::string_view, 7> kObjectAlignActions = {
    "onObjectBottomAlign:", "onObjectTopAlign:", "onObjectRightAlign:", "onObjectLeftAlign:",
    "onAlignObCenter:",     "onAlignVerCen:",    "onAlignHorCen:",
};

// The commands that work on the page in front and on nothing else: with the album open and
// its page windows all closed they have nothing to act on, and are grey rather than lit and
// doing nothing. Their check marks still show the settings.
constexpr std::array<std::string_view, 27> kPageInFrontActions = {
    "replacePage:",         "fillBackground:",     "flipTemplates:",        "addTemplateToFavourite:",
    "onPageChangeProperties:", "onViewPageInfo:",  "onShowGridLine:",       "onShowSafeArea:",
    "onShowTracker:",       "onToggleRuler:",      "onScaleZeroAtCenter:",  "lockObject:",
    "onObjectBottomAlign:", "onObjectTopAlign:",   "onObjectRightAlign:",   "onObjectLeftAlign:",
    "onAlignObCenter:",     "onAlignVerCen:",      "onAlignHorCen:",        "onTextMenuClick:",
    "onRectangle:",         "onEllipse:",          "onRoundRectangle:",     "onLine:",
    "viewPreviousPage:",    "viewNextPage:",       "onDualPageClk:",
};

// The empty check value means that the answer says nothing about a check mark, which differs from
// an explicit false.
FOLMenuAnswer enabledIf(bool enabled) { return FOLMenuAnswer{enabled, std::nullopt}; }

// Enabled as far as validateItem is concerned; FOLValidateMenuItem can still grey the item if it
// is listed in kPageInFrontActions.
FOLMenuAnswer checkedAlways(std::optional<bool> checked) { return FOLMenuAnswer{true, checked}; }

// The emptiness test has to come first, since back() on an empty vector is undefined.
bool lastIsPhoto(const FOLMenuState& s) { return !s.selection.empty() && s.selection.back().kind == Kind::Photo; }

bool colourBalanceAllowed(const FOLMenuState& s)
{
    if (!s.hasDocument || !s.hasView || s.selection.empty() || s.viewMode == 1 || s.editMode == 1)
        return false;
    // Only the object at the end of the selection counts. A shape with fillType 0 followed by a
    // photo is allowed; the same two in the other order are refused.
    const FOLMenuObject& last = s.selection.back();
    if (last.kind == Kind::Photo)
        return true;
    return (last.kind == Kind::Shape || last.kind == Kind::Text) && last.fillType == 2;
}

bool flipTemplatesAllowed(const FOLMenuState& s)
{
    // This yes does not reach the menu: "flipTemplates:" is in kPageInFrontActions, so
    // FOLValidateMenuItem greys it without a document.
    if (!s.hasDocument)
        return true;
    if (s.templateMode == 0 && s.viewMode != 1 && s.editMode != 0 && s.bigTemplateMode == 0)
        return false;
    // There must be something to flip: with no objects, canvasFillType 0 refuses and
    // canvasFillType 2 allows.
    return s.documentObjectCount > 0 || s.canvasFillType == 1 || s.canvasFillType == 2;
}

// One rotated object is enough, and an empty selection gives false. The angle is compared with
// exactly 0, so 360 would count as rotated.
bool someObjectRotated(const FOLMenuState& s)
{
    return std::any_of(s.selection.begin(), s.selection.end(),
                       [](const FOLMenuObject& o) { return o.rotationAngle != 0; });
}

} // namespace

bool FOLCanDeletePage(const FOLMenuState& s)
{
    // User-defined albums skip the minimum, cover and panoramic rules below; they only have to
    // keep one page, so 1 page refuses and 2 allow.
    if (s.userDefined)
        return s.albumPageCount > 1;
    const int P = s.projectPageCount;
    const int I = s.storyboardSelectedIndex;
    // Being at the minimum already refuses: with a minimum of 20, 20 pages stop here and 21 go on
    // to the position rules.
    if (P <= s.minimumPageQuantity)
        return false;
    if (!s.panoramic)
        return I != 0 || !s.hasCoverPage;
    // In a panoramic album the storyboard index counts spreads, two pages each, plus one when the
    // first page stands alone on the right. X adds the cover, so X - 1 is the index of the last
    // spread. For 22 pages starting on the right, H is 12, and X is 13 with a cover.
    const int H = P / 2 + (s.firstPageOnRight ? 1 : 0);
    const int X = H + (s.hasCoverPage ? 1 : 0);
    if (s.hasCoverPage) {
        if (I == 0)
            return false;
        // With a cover, 22 pages and the first page on the right, index 0 is the cover and 1 and
        // 12 are the end spreads, all refused; 2 to 11 are allowed.
        if (I > 0 && I < X)
            return !(s.firstPageOnRight && (I == 1 || I == X - 1));
        return true;
    }
    // Without a cover the spreads start at 0, so the same 22 pages give X = 12 and protect 0 and
    // 11.
    return !(s.firstPageOnRight && (I == 0 || I == X - 1));
}

namespace {

FOLMenuAnswer validateItem(const std::string& a, const FOLMenuState& s)
{
    const bool D = s.hasDocument;
    const bool V = s.hasDocument && s.hasView;
    // Must stay ahead of every other rule, because most of them do not test for cropping. Passing
    // it is not yet a yes: "onScaleRulerInCms:" still needs visible rulers.
    if (D && s.editMode == 1 && !isOneOf(a, kCropModeActions))
        return enabledIf(false);

    if (isOneOf(a, kAlwaysActions))
        return enabledIf(true);
    // Printing and the zoom work on a page: without one there is nothing for them to do.
    if (isOneOf(a, kPageActions))
        return enabledIf(D);
    // Saving and closing work on the album, which stays open when its page window is closed.
    if (isOneOf(a, kAlbumActions))
        return enabledIf(D || s.hasAlbum);
    if (a == "launchNVXConverter:" || a == "onEmailPagesClick:")
        return enabledIf(s.appMode == 1);
    if (a == "launchNVXEnhancement:")
        return enabledIf(V && s.viewUpdateLassoMode);
    if (a == "onDualPageClk:")
        return enabledIf(s.albumRepresentation == 5 || s.albumRepresentation == 6);
    if (a == "deletePage:")
        return enabledIf(FOLCanDeletePage(s));
    if (a == "onShowColorBalance:")
        return FOLMenuAnswer{colourBalanceAllowed(s), s.colorBalanceButton};
    if (a == "onCropMenuClk:")
        return FOLMenuAnswer{V && s.viewUpdateCrop, s.cropButton};
    if (a == "onEffectsMenuClk:")
        return checkedAlways(s.effectsButton);
    if (a == "onRectangle:")
        return checkedAlways(s.rectButton);
    if (a == "onEllipse:")
        return checkedAlways(s.circleButton);
    if (a == "onRoundRectangle:")
        return checkedAlways(s.roundRectButton);
    if (a == "onLine:")
        return checkedAlways(s.lineButton);
    if (a == "onToggleRuler:")
        return checkedAlways(s.rulersVisible);
    if (a == "onScaleZeroAtCenter:")
        return FOLMenuAnswer{s.rulersVisible, s.rulerZeroFromCenter};
    // The check mark follows rulerMode even while hidden rulers grey the item; modes 0 and 1 tick
    // this item and the centimetre one respectively, never both.
    if (a == "onScaleRulerInInches:")
        return FOLMenuAnswer{s.rulersVisible, s.rulerMode == 0};
    if (a == "onSnapToGrid:")
        return checkedAlways(s.snapToGrid);
    if (a == "onScaleRulerInCms:")
        return FOLMenuAnswer{s.rulersVisible, s.rulerMode == 1};
    if (a == "onShowSafeArea:") {
        if (!s.userDefined)
            return enabledIf(false);
        return checkedAlways(s.showSafeArea);
    }
    if (a == "onShowGridLine:")
        return checkedAlways(s.showGridLine);
    if (a == "onGridOnOff:")
        return checkedAlways(s.gridOnOff);
    if (a == "onGridShow:")
        return checkedAlways(s.gridShow);
    if (a == "onObjectResetRotation:")
        return enabledIf(someObjectRotated(s));
    if (a == "undoClicked:")
        return enabledIf(V && s.canUndo);
    if (a == "redoClicked:")
        return enabledIf(V && s.canRedo);
    if (a == "onPhotosClk:")
        return checkedAlways(s.photoTab);
    if (a == "onClipArtsClk:")
        return checkedAlways(s.clipartTab);
    if (a == "onBorderClk:")
        return checkedAlways(s.borderTab);
    if (a == "onMaskClk:")
        return checkedAlways(s.maskTab);
    if (a == "onBGTextureClk:")
        return checkedAlways(s.textureTab);
    // Needs its own refusal, as the fallback at the end would enable it.
    if (a == "appendPage:")
        return enabledIf(false);
    if (a == "replacePage:")
        return enabledIf(s.templateSelectedCount >= 1);
    if (a == "addTemplateToFavourite:")
        return enabledIf(s.templateMode == 0);
    if (a == "flipTemplates:")
        return enabledIf(flipTemplatesAllowed(s));
    if (a == "setPhoAsBG:")
        return enabledIf(s.thumbOpenMode == 3 && s.galleryListItemCount > 0);
    if (a == "onAddObjClk:") {
        if (s.viewMode == 0)
            return enabledIf(s.smallAddButtonEnabled);
        return enabledIf(s.viewMode == 1 && s.bigAddButtonEnabled);
    }
    if (a == "onDeleteObjectClick:")
        return enabledIf(V && s.viewUpdateEditDelete);
    // With a document, a selection is required and the check mark is given only then. The yes
    // given without a document is withdrawn by FOLValidateMenuItem.
    if (a == "lockObject:") {
        const bool selected = V && !s.selection.empty();
        return FOLMenuAnswer{!D || selected, selected ? s.lockButton : std::nullopt};
    }
    if (a == "showHideGallery:")
        return FOLMenuAnswer{!s.bigGalleryVisible, s.galleryVisible};
    if (a == "showHideTemplate:")
        return FOLMenuAnswer{!s.bigGalleryVisible, s.templateVisible};
    if (a == "showHideStoryboard:")
        return checkedAlways(s.storyboardVisible);
    if (a == "onViewInfoWindowONOFF:")
        return checkedAlways(s.infoWindowOpen);
    if (a == "onClkImageInformation:")
        return enabledIf(lastIsPhoto(s));
    if (a == "copy:")
        return enabledIf(V && s.viewUpdateEditCopy);
    if (a == "paste:")
        return enabledIf(V && s.viewUpdateEditPaste);
    // Aligning needs at least two selected objects.
    if (isOneOf(a, kObjectAlignActions))
        return enabledIf(!D || (V && s.selection.size() > 1));
    if (a == "onShowTracker:")
        return checkedAlways(!s.showTracker);
    if (a == "cut:")
        return enabledIf(V && s.viewUpdateEditCut);
    if (a == "selectAll:")
        return enabledIf(V && s.viewUpdateEditSelectAll);
    if (a == "onShowCurCursorPos:")
        return FOLMenuAnswer{V && s.viewUpdateCurCursorPos, s.showCursorPosition};
    if (a == "onMinMaxGallery:")
        return checkedAlways(s.bigGalleryVisible);
    if (a == "onMinMaxTempGallery:") {
        const bool notCropping = !(D && s.editMode == 1);
        return FOLMenuAnswer{notCropping && !s.bigGalleryVisible,
                             notCropping ? std::optional<bool>(s.bigTemplateVisible) : std::nullopt};
    }
    // A selector without a rule is enabled, "fillBackground:" for example, and so is a misspelt
    // one. A new command that depends on state needs a rule above.
    return enabledIf(true);
}

} // namespace

FOLMenuAnswer FOLValidateMenuItem(const std::string& a, const FOLMenuState& s)
{
    FOLMenuAnswer answer = validateItem(a, s);
    // Only takes permission away and leaves the check mark alone: without a document,
    // "onRectangle:" with rectButton true goes from enabled and checked to greyed and checked.
    if (!s.hasDocument && isOneOf(a, kPageInFrontActions))
        answer.enabled = false;
    return answer;
}
