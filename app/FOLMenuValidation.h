#pragma once
#include <optional>
#include <string>
#include <vector>

// Which menu items of the application controller are enabled and which carry a check
// mark. The answer is a pure function of a snapshot of the state the rules read, taken
// when a menu is about to be shown and again when a shortcut fires.

// What the rules read of one selected page object.
struct FOLMenuObject {
    enum class Kind { Photo, Shape, Text, MultiLineText, Line, Other };
    Kind kind = Kind::Other;
    int fillType = -1;      // getFillType of shapes and texts: 0 solid, 1 gradient, 2 texture
    int rotationAngle = 0;  // integer property 9729
};

struct FOLMenuState {
    // The current page document D, its page view V and the view's selection S.
    bool hasDocument = false;
    // An album is open, with or without a page window (its page window can be closed alone).
    bool hasAlbum = false;
    int editMode = 0;  // 0 normal, 1 crop mode, 2 the second editing mode
    bool hasView = false;
    std::vector<FOLMenuObject> selection;  // in selection order; the last is the newest
    int documentObjectCount = 0;
    int canvasFillType = 0;  // the page background's fill type (getCanvasData getFillType)

    // The page view's own answers (only read when the view exists).
    bool viewUpdateLassoMode = false;
    bool viewUpdateCrop = false;
    bool viewUpdateEditDelete = false;
    bool viewUpdateEditCopy = false;
    bool viewUpdateEditPaste = false;
    bool viewUpdateEditCut = false;
    bool viewUpdateEditSelectAll = false;
    bool viewUpdateCurCursorPos = false;
    // The undo manager for the view's action target, one step.
    bool canUndo = false;
    bool canRedo = false;

    int appMode = 0;               // CCommonInterface::GetAppMode
    int albumRepresentation = 0;   // CAlbumConfigData GetAlbumReprestation

    // Page deletion.
    bool userDefined = false;      // the album set-up dialog's m_blUserDefined
    int albumPageCount = 0;        // getNoOfAlbumPages
    int projectPageCount = 0;      // getProjectSettings noOfPages
    int minimumPageQuantity = 0;   // first of the chosen cover's page quantities
    int storyboardSelectedIndex = -1;
    bool hasCoverPage = false;
    bool firstPageOnRight = false;
    bool panoramic = false;

    // Flags of the application controller.
    bool showGridLine = false;
    bool showSafeArea = false;
    bool showTracker = true;
    bool storyboardVisible = true;
    bool templateVisible = true;
    bool galleryVisible = true;
    bool bigGalleryVisible = false;
    bool bigTemplateVisible = false;
    bool infoWindowOpen = false;  // oFlagOpen

    // Settings object: grid, snap and ruler record.
    bool gridShow = true;
    bool snapToGrid = false;
    bool rulersVisible = false;
    bool rulerZeroFromCenter = false;
    int rulerMode = 0;  // 0 inches, else centimetres
    bool showCursorPosition = false;
    bool gridOnOff = false;

    // Content libraries.
    int viewMode = 0;        // 0 small gallery panel, 1 big gallery window
    int thumbOpenMode = 0;   // kind of library shown; 3 photos
    int galleryListItemCount = 0;
    // Panel buttons whose state becomes a check mark; none while the panel does not exist.
    std::optional<bool> colorBalanceButton, cropButton, effectsButton;
    std::optional<bool> rectButton, circleButton, roundRectButton, lineButton;
    std::optional<bool> photoTab, clipartTab, borderTab, maskTab, textureTab;
    std::optional<bool> lockButton;
    bool smallAddButtonEnabled = false;
    bool bigAddButtonEnabled = false;
    int templateSelectedCount = 0;
    int templateMode = 0;     // the template panel's m_nMode
    int bigTemplateMode = 0;  // the big template window's m_nMode
};

struct FOLMenuAnswer {
    bool enabled = true;
    std::optional<bool> checked;  // none: the check mark stays as it is
};

// The answer for an item identified by its action selector (e.g. "copy:").
FOLMenuAnswer FOLValidateMenuItem(const std::string& action, const FOLMenuState& state);

// The page-deletion rule on its own.
bool FOLCanDeletePage(const FOLMenuState& state);
