#pragma once
#include "FOLWindowRoles.h"

#include <QPointer>
#include <QWidget>

#include <map>

class CPaintObj;
class FOLDocument;
class FOLDrawView;
class FOLGallery;
class FOLMainWindows;
class FOLuBitmapButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// A box that lives in one of the gallery panel's hosts (colour balance, shapes, text,
// multi-line text): the panel hands it the selected object and switches its controls.
class FOLGalleryChildBox {
public:
    virtual ~FOLGalleryChildBox() = default;
    virtual QWidget* widget() = 0;
    virtual void setValue(CPaintObj* object) = 0;
    virtual void setControls(bool enabled) = 0;
    virtual void setInitialValues() = 0;
    // The shapes box shows this drawing shape's tool as the chosen one.
    virtual void showTool(int drawShape) {}
    // The text-block box takes the keyboard, its text emptied first when asked.
    virtual void takeFocus(bool empty) {}
    // The text box: its field emptied, a new empty text placed on the page.
    virtual void newEmptyText() {}
};

// The place of one child box in the panel: empty until a box is installed; the panel's
// calls reach whatever is installed.
class FOLGalleryBoxHost : public QWidget {
    Q_OBJECT
public:
    explicit FOLGalleryBoxHost(QWidget* parent = nullptr);
    QVBoxLayout* hostLayout() const { return m_layout; }
    void install(FOLGalleryChildBox* box);  // not owned; its widget goes into the layout
    FOLGalleryChildBox* box() const { return m_box; }
    void setValue(CPaintObj* object);
    void setControls(bool enabled);
    void setInitialValues();
    void showTool(int drawShape);
    void takeFocus(bool empty);
    void newEmptyText();

private:
    QVBoxLayout* m_layout;
    FOLGalleryChildBox* m_box = nullptr;
};

// The library panel beside the page window: the gallery pane or one of the child boxes
// above, the row of tool buttons with the page label below, and the big gallery window it
// switches to. It follows the page selection (which buttons and which box fit the selected
// object) and forwards its buttons to the page view, the galleries and the editors.
class FOLGalleryController : public QWidget, public FOLLibraryPanelsRole, public FOLGalleryRole {
    Q_OBJECT
public:
    // Button tags.
    enum Tag {
        kShapes = 0, kPhotos = 1, kClipArt = 2, kBorders = 3, kMasks = 4, kBackgrounds = 5, kAdd = 6, kColorBal = 7,
        kSetAsBG = 8, kRemoveBorder = 10, kRemoveMask = 11, kRemoveTexture = 12, kEffects = 13, kCrop = 14,
        kLasso = 15, kRetintor = 16, kPrevious = 17, kNext = 18, kText = 19, kMultiLineText = 20, kBigGallery = 21,
    };
    // Child views of the upper area.
    enum Child { kGalleryPane, kColorBox, kShapesBox, kTextBox, kMultiLineTextBox };

    static FOLGalleryController* sharedGalleryController();
    // Makes the panel, its big window and their galleries the windows' gallery.
    static void install(FOLMainWindows& windows);

    // Set-up at launch: "Last Library" and "LastSelectedDrawer" restored.
    void initializeDialog();

    // Buttons.
    void pressBtmParentButton(int tag);
    // The library buttons: 1 photos, 2 clip-art, 3 borders, 4 masks, 6 backgrounds.
    void showLibrary(int listMode);
    void btnPhotoClk() { showLibrary(1); }
    void btnClipArtClk() { showLibrary(2); }
    void btnBorderClk() { showLibrary(3); }
    void btnMaskClk() { showLibrary(4); }
    void btnBGClk() { showLibrary(6); }
    void btnAddClk();
    void btnCropClk();
    // Everything that could change the album elsewhere is switched off while a photo is
    // cropped, and on again afterwards.
    void switchWindowsForCrop(bool cropping);
    // Single pages again before crop mode switches; entering closes the size panel.
    void prepareForCrop(bool entering);
    // The template panel's flip-composition button, when there is a template panel.
    void enableTemplateFlip(bool enabled);
    // On a cameo cover (cover type 5) the cameo overlay of the page is hidden or shown again.
    void onBnClickedCameo();
    // The cameo button is there only on the first page of an album with a cameo cover.
    void updateCameoButton();
    // The small panel's buttons on or off together; remove border, mask and texture only go
    // off, crop is left alone.
    void enableControls(bool enable);
    // States off: set photo as background, the libraries, colour balance, shapes and texts.
    void buttonsStateReset();
    // The same buttons but set photo as background, all to one state.
    void setCheck(bool on);
    // The shapes button: the last shape tool chosen ("SelectedShape": 1 rectangle, 2 rounded
    // rectangle, 3 ellipse, 4 line) becomes the page's tool; any other number chooses none.
    void chooseShapeTool();
    // The big window's category list, thumbnails and buttons on or off together, crop
    // left alone so that it can still leave crop mode.
    void enableBigControls(bool enable);
    void showChild(Child child);
    Child shownChild() const;

    // The page selection.
    void setValue(CPaintObj* object) override;
    void deselect() override;
    void cropModeChanged(bool cropping) override;
    void albumClosed() override;
    void effectsBoxShown(bool shown) override;
    // The big window's share of the two above.
    void bigSetValue(CPaintObj* object);
    void bigDeselect();
    // A photo chosen in the photo library can become the background of the page in front:
    // there is one, and it is not the first page of an album whose cover is of type 4.
    bool pageTakesPhotoBackground() const;

    // Pages.
    void navigateLeftClk();
    void navigateRightClk();
    void navigatePages(int step) override { navigate(step); }
    // The storyboard's thumbnails drawn again, the current page's framed in red.
    void markCurrentPageInStoryBoard();
    void gotoPage(int index);
    void displayDualPages(int code);
    void displayPageNo(int n, FOLDocument* document);
    // The label of the active page (the page view's activation writes it).
    void refreshPageLabel();
    void pageCountChanged() override { refreshPageLabel(); }

    // Switching to the big window and back.
    void onShowBigGallery();
    void onShowSmallGallery();

    // FOLLibraryPanelsRole
    void setBigGalleryButtonEnabled(bool enabled) override;
    void setDualPageIndex(int index) override { nDualPgLastPg = index; }
    void refreshStoryBoard() override;
    void setSmallTemplateMode() override {}
    int viewMode() const override { return m_nViewMode; }
    void showBigGallery(bool big) override;
    void showBigTemplate(bool big) override;
    void setRemoveButtons(const FOLRemoveButtons& buttons) override;
    // The page in front changed (the page steps, the strip, a click on a page window): the
    // buttons that work on the selection follow the new page's selection.
    void followPageInFront();
    // No page window is left in front (the last one closed): the commands that work on a
    // page or its selection go grey until a page opens again.
    void noPageInFront();

    // FOLGalleryRole
    bool performKeyEquivalent(int macKeyCode, unsigned long flags) override;
    int itemCount() const override;
    QString itemText(bool big, int index) const override;
    void setBorderColor(bool big, int index, const QColor& colour, unsigned size) override;
    void refreshSelectedItems() override;
    bool reloadCategoryFolder() override;
    void restoreLastLibrary() override;

    // The gallery in use (the big window's while it is shown).
    FOLGallery* currentGallery() const;
    FOLGallery* dlgGallery() const { return m_dlgGallery; }
    FOLGallery* bigGallery() const { return m_bigGallery; }
    QWidget* otlBigGalleryWindow() const { return m_bigWindow; }
    FOLGalleryBoxHost* otlColorBox() const { return m_colorBox; }
    FOLGalleryBoxHost* otlShapesBox() const { return m_shapesBox; }
    FOLGalleryBoxHost* otlTextBox() const { return m_textBox; }
    FOLGalleryBoxHost* otlMultiLineTextBox() const { return m_multiLineTextBox; }
    FOLuBitmapButton* button(int tag) const { return m_buttons.count(tag) ? m_buttons.at(tag) : nullptr; }
    FOLuBitmapButton* bigButton(int tag) const { return m_bigButtons.count(tag) ? m_bigButtons.at(tag) : nullptr; }
    FOLuBitmapButton* btmParentButtonAdd() const { return button(kAdd); }
    FOLuBitmapButton* btmParentButtonBG() const { return button(kSetAsBG); }
    FOLuBitmapButton* getCropButtonRef() const { return button(kCrop); }
    FOLuBitmapButton* btnCameo() const { return m_ubtnCameo; }
    QLabel* btmParentButtonEditDisp() const { return m_pageLabel; }

    // The page view of the current document, or null.
    FOLDrawView* getView() const;
    int getSelectedObjsPosition() const;

    bool blShow = true;  // crop mode can be entered
    int nDualPgLastPg = 0;
    int m_nViewMode = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The libraries are restored when the panel first shows, once the settings are read.
    void showEvent(QShowEvent* event) override;

private:
    FOLGalleryController();
    ~FOLGalleryController() override;
    // A page is in front: the page controls wait for its window to go.
    void pageInFront(FOLDrawView* view);
    FOLuBitmapButton* makeButton(QWidget* parent, std::map<int, FOLuBitmapButton*>& into, int tag, const char* strip,
                                 const char* label, const char* tooltip, unsigned short type);
    void buildBigWindow();
    // One page (or spread) back (-1) or on (1).
    void navigate(int step);
    // Both windows' As Background lit exactly while their list has a photo chosen for the
    // page in front to take.
    void enableAsBackground();
    // The button of a library in the small panel and the big window.
    static int tagOfListMode(int listMode);
    void setAddTitle(int listMode);

    FOLGallery* m_dlgGallery = nullptr;
    FOLGallery* m_bigGallery = nullptr;
    QStackedWidget* m_stack = nullptr;
    FOLGalleryBoxHost* m_colorBox = nullptr;
    FOLGalleryBoxHost* m_shapesBox = nullptr;
    FOLGalleryBoxHost* m_textBox = nullptr;
    FOLGalleryBoxHost* m_multiLineTextBox = nullptr;
    QWidget* m_bigWindow = nullptr;
    QLabel* m_pageLabel = nullptr;
    FOLuBitmapButton* m_ubtnCameo = nullptr;
    std::map<int, FOLuBitmapButton*> m_buttons;
    std::map<int, FOLuBitmapButton*> m_bigButtons;
    bool m_bLastSelObj = false;
    // The page whose selection the buttons last followed.
    QPointer<FOLDrawView> m_followedView;
    // A page was in front when the page controls were last set: a page window gone without
    // another in front greys them.
    bool m_pageInFront = false;
    bool m_initialized = false;
    QPointer<FOLMainWindows> m_windows;
};
