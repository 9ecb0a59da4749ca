#pragma once
#include "CMAction.h"
#include "FOLDragSources.h"
#include "FOLDocument.h"
#include "FOLSafeAreaDrawing.h"
#include "FOLToolEvent.h"
#include "FOLZoomView.h"
#include "GridLine.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CActiveAlbumPage;
class CPaintPhoto;
class FOLDrawWindowController;
class CGuideEditAction;
class CMoveAction;
class QMenu;

// The canvas of one page window: it draws the page and its objects, owns the selection
// (most recent last), turns mouse and key events into the current drawing tool's calls,
// and holds the page's hooks into the undo framework. The page document reaches it as
// its FOLDocumentView; the undo actions reach it as their CMActionView.
class FOLDrawView : public FOLZoomView, public FOLDocumentView {
    Q_OBJECT
public:
    explicit FOLDrawView(QWidget* parent = nullptr);
    ~FOLDrawView() override;

    void setFOLWindowController(FOLDrawWindowController* controller);
    FOLDrawWindowController* FOLWindowController() const { return m_WindowController; }
    FOLDocument* folDocument() const override;
    // The page entry of this canvas's page in its album; null outside an album.
    CActiveAlbumPage* pageEntry() const;

    // --- FOLDocumentView: the page ------------------------------------------------------------
    FOLRect getBgRect() const override;
    void setPageSize(const FOLSize& size) override { setDocumentSize(size); }
    FOLRect viewBounds() const override { return visiblePageRect(); }
    float zoomScale() const override { return m_zoomScale; }
    void onActivateView(bool active) override;

    // --- selection --------------------------------------------------------------------------------
    const std::vector<CPaintObj*>& selection() const override { return m_selection; }
    void select(CPaintObj* object, bool bAdd) override;
    void selectWithInRect(const FOLRect& rect, bool bAdd) override;
    bool isSelected(const CPaintObj* object) const override;
    void Remove(CPaintObj* object) override;
    void Deselect(CPaintObj* object) override;
    FOLRect netSelection() const override { return mc_NetSelection; }
    void setNetSelection(const FOLRect& rect) override;
    void onEditSelectAll() override;
    bool onUpdateEditSelectAll() const override;
    CPaintObj* lastSelectedObject() const override { return m_selection.empty() ? nullptr : m_selection.back(); }

    // --- redraw hints -------------------------------------------------------------------------------
    void InvalObj(CPaintObj* object) override;
    // 0 whole view; 1 the first object; 2 every object (the selection when objects is null);
    // 3 every object leaves the selection, unless the list is the selection.
    void onUpdate(int hint, const std::vector<CPaintObj*>* objects) override;
    void setNeedsDisplayInRect(const FOLRect& rect) override;
    void redrawRulerMarkers() override;

    // --- undo ---------------------------------------------------------------------------------------
    void* getActionTarget() const override { return actionTarget; }
    void setActionTarget(void* target);
    CMAction* lastAction() const override { return m_lastAction; }
    void setLastAction(CMAction* action) override { m_lastAction = action; }
    void makeKeyWindow() override;
    bool canAddNewAction() const override;
    void removeLastAction() override;
    bool isUndoRecording() const override { return m_nAddAction != 0; }
    void Lock_UnlockUndoAction(int add) { m_nAddAction = add; }
    bool canUndoStep() const override;
    bool canRedoStep() const override;
    void onEditUndo() override;
    void onEditRedo() override;

    // --- rotation, paste, cursors and the windows around ----------------------------------------------
    int rotateMode() const override { return m_rotate; }
    void setRotateMode(int mode) override { m_rotate = mode; }
    CRotateTracker* rotateTracker() override { return m_RotateTracker.get(); }
    bool rotateFlag() const override { return m_blRotateFlag; }
    void setRotateFlag(bool inZone) override { m_blRotateFlag = inZone; }
    int pasteCount() const override { return n_Copies; }
    void setPasteCount(int count) override { n_Copies = count; }
    std::vector<std::shared_ptr<CPaintObj>> pasteNative() override;
    void setCursor(const std::string& name) override;
    void setCursorNumber(int number) override;
    bool isMouseInVisibleEffectsBox() const override;
    void showSelectToolInShapesBox() override {}
    FOLCanvasToolSettings toolSettings() const override;
    bool isGuideDragging() const override { return m_guidePressed; }
    void setShapeArrowFlags(bool shape, bool arrow) override;
    bool isInfoPanelOpen() const override;
    void showPointInInfoPanel(const FOLPoint& point) override;
    void refreshInfoPanel() override;

    // --- what the controller forwards ----------------------------------------------------------------
    bool isViewActive() const override { return m_bActive; }
    void processCommand(unsigned code) override;
    bool canZoomIn() const override { return FOLZoomView::canZoomIn(); }
    bool canZoomOut() const override { return FOLZoomView::canZoomOut(); }
    void doZoomIn() override { FOLZoomView::doZoomIn(); }
    void doZoomOut() override { FOLZoomView::doZoomOut(); }
    void doZoomActualSize() override { FOLZoomView::doZoomActualSize(); }
    void doZoomFitToScreen() override { FOLZoomView::doZoomFitToScreen(); }
    void updateFrame() override { FOLZoomView::updateFrame(); }

    // --- activation and full screen -------------------------------------------------------------------
    bool isActive() const { return m_bActive; }
    void setActive(bool active) { m_bActive = active; }
    void onInitialUpdate();
    void processFullScreen();

    // --- guide lines ------------------------------------------------------------------------------------
    void onDeleteGrid();
    void onGridUniversal();
    // True when the press was taken by the guide lines (a line created or picked, or no
    // page entry): no tool gets it.
    bool guidePress(const FOLPoint& p);
    void guideRelease(const FOLPoint& p);
    // The strips along the top and left of the visible area where a press pulls a line.
    static bool inTopStrip(const FOLRect& visible, const FOLPoint& p);
    static bool inLeftStrip(const FOLRect& visible, const FOLPoint& p);
    // A release in the visible strip deletes the line.
    static bool inDeleteZone(const FOLRect& visible, const FOLPoint& p);

    // --- keys ------------------------------------------------------------------------------------------
    // Handles one key by its virtual key code; false for keys the canvas drops.
    bool handleKey(int macKeyCode, unsigned long flags);
    bool handleKeyUp(int macKeyCode);
    // Command-"=" zooms in as the toolbar's zoom-in button does; false for every other key.
    bool performKeyEquivalent(int macKeyCode, unsigned long flags);
    // S, E, T and C are the gallery's own keys, F and Q the storyboard's: the key goes to
    // that panel when it is there.
    void forwardKeyToPanel(int macKeyCode, unsigned long flags);
    bool isSpaceBarPressed() const { return bIsSpaceBarPressed; }

    // --- drawing state ------------------------------------------------------------------------------------
    // The template panel's quality indicator: 0 no selection, 1 best .. 5 worst.
    int qualityIndicatorLevel() const { return m_qualityLevel; }
    QString qualityToolTip() const { return m_qualityToolTip; }
    // The objects that failed to draw in the last pass (they stay on the page, marked).
    const std::set<const CPaintObj*>& failedObjects() const { return m_failedObjects; }
    bool m_bSelPhotoA = false;
    FOLRect mc_NetSelection;
    int m_nAddAction = 1;
    int m_rotate = 0;
    bool m_blRotateFlag = false;
    int n_Copies = 0;
    bool oFlagShape = false;
    bool oFlagArrow = false;
    bool m_bOnlineRot = false;
    FOLRect m_rcHorPosRect;
    FOLRect m_rcVerPosRect;

    // --- clipboard, object properties, drawing order, arrangement, menus ---------------------
    // (FOLDrawViewClipboard.cpp, FOLDrawViewOrder.cpp, FOLDrawViewArrange.cpp, FOLCanvasMenus.cpp)
    // Clipboard: the selection archived under the private type, each change one undo step.
    bool onUpdateEditCopy() const;
    bool onUpdateEditCut() const { return onUpdateEditCopy(); }
    bool onUpdateEditDelete() const { return onUpdateEditCopy(); }
    bool onUpdateEditPaste() const;
    void onEditCopy();
    void onEditCut();
    void onEditPaste();
    void onEditDelete();
    // Pastes with the pasted objects' union placed at m_PtRightClkPastePoint.
    void onRightClickPaste();
    // Object properties: the effects of one object copied onto others.
    bool onUpdateCopyProperties() const;
    bool onUpdatePasteProperties() const;
    bool onUpdateClearProperties() const;
    void onCopyProperties();
    void onPasteProperties();
    void onClearProperties();
    // The gallery's remove-texture, remove-mask and remove-border buttons follow the page
    // and the selection.
    void setButtonStates();
    // m_pCopyObj: the property source, kept across pages until the next Copy Properties.
    static CPaintObj* propertySource();
    static void clearPropertySource();
    // The title of the page window of the last copy (g_strPageNameBforeCopy).
    static const QString& pageNameBeforeCopy();
    // The page's own reference to one of its objects; null when it is not on the page.
    std::shared_ptr<CPaintObj> sharedObject(const CPaintObj* object) const;
    const char* m_pFOLPasteBoardType = "FOL Paste Board Type";
    FOLPoint m_PtRightClkPastePoint;

    // Drawing order of the first selected object, each one undo step.
    void CustomMoveFront() { onObjectMoveToFront(); }
    void CustomMoveBack() { onObjectMoveToBack(); }
    void CustomMoveForward() { onObjectMoveForward(); }
    void CustomMoveBackward() { onObjectMoveBack(); }
    void onObjectMoveToFront();
    void onObjectMoveToBack();
    void onObjectMoveForward();
    void onObjectMoveBack();

    // Arrangement: alignment to the reference (last selected) object, to the page, equal
    // spacing and same size; each command one undo step.
    void alignObjects(int code, bool isUpdate);
    void onAlignHorizontalCenter();
    void onAlignVerticalCenter();
    // Page anchors: edges 'l', 'r', 't', 'b' combined ("lt" top left ...).
    void pgAnchor(const char* edges);
    void pgCenterHV();
    // Centre one way (alignment code 4 or 5), anchor the other.
    void onPgCentreAndAnchor(int code, const char* edges);
    void onAlignMenuWithinSafeArea();
    bool isSafeAreaAlignment() const;
    void makeSameSize(int mode);
    // Equal gaps within the group bounds, or across the page (inside the margins with
    // insideMargins).
    void onEqualSpace(bool vertical);
    void onEqualSpacingAcrossPage(bool vertical, bool insideMargins);
    // The group bounds of the selection; false (bounds untouched) for an empty selection.
    bool getBoundRectForPg(FOLRect& bounds) const;

    // Menus: the canvas's commands by selector, their validation, and the context menus.
    bool pageEnable() const;
    bool onUpdateMultiSelect() const;
    bool onUpdateLassoMode() const;
    bool handlesCommand(const std::string& selector) const override;
    // Every command the canvas takes, by selector.
    static std::vector<std::string> commandSelectors();
    bool validateCommand(const std::string& selector, std::optional<bool>* checked) const override;
    bool performCommand(const std::string& selector) override;
    // Chooses and opens the context menu for a right click at a view point (page
    // coordinates p). Returns the menu opened, or null.
    QMenu* onContextMenu(const FOLPoint& p, const QPoint& globalPos);
    // The context menus with their titled items (made on first use).
    QMenu* objectContextMenu();
    QMenu* cropContextMenu();
    QMenu* guideLineMenu();
    // Context menus open through this hook when set (tests), else with exec.
    static void setContextMenuRunner(std::function<void(QMenu*, const QPoint&)> runner);

    // Draws the page into a painter already set to page coordinates (the paint pass without
    // the desk); the drawing of the canvas and of its tests.
    void drawPage(QPainter& painter, const FOLRect& dirty);

    // --- placing pictures, drops, crop mode, editor hand-offs, crop reset, swap, rotation ------
    // Kind texts of placed pictures.
    static const QString kKindPhoto;     // "Photo"
    static const QString kKindCliparts;  // "Cliparts"
    static const QString kKindTitles;    // "Titles"

    // A new photo or clip-art object of the picture's pixel size (40 % of the page when
    // larger), centred on the page or with its corner where the dropped thumbnail's was; one
    // undo step. Null, with nothing placed, when the picture cannot be read.
    CPaintPhoto* creatPlacePhoto(const QString& path, const QString& kind);
    CPaintPhoto* creatPlacePhoto(const QString& path, const QString& kind, const FOLPoint& ptPos);
    // The photo shows the picture, refitted to its frame (clip-art shown in the clip-art
    // library takes the picture's own size about its centre). False, with nothing changed,
    // when the picture cannot be read. Makes no undo step: callers wrap it in an edit.
    bool replaceDummyPhoto(CPaintPhoto* photo, const QString& path);
    // The file a favourite is placed from: its own while it exists; else where the search
    // finds it, or where the user locates it when asked (the favourite, and the pages that
    // name the file, then follow it). Empty when the user cancels: nothing is to be placed.
    QString locatedFavourite(const QString& path);
    // The photo gets the picture and a new frame (l, t, w, h), its window refitted. False,
    // with nothing changed, when the picture cannot be read.
    bool setPhotoSize(CPaintPhoto* photo, const QString& path, float width, float height, float left, float top,
                      const QString& kind);
    // The picture becomes every background photo of the page (one undo step each), or a new
    // locked one behind all objects. False when the picture cannot be read.
    bool setPhotoAsBG(const QString& path, const QString& kind);
    // The size and position panel's frame (the controller's fX, fY, fWidth, fHeight) for
    // the selection; nothing at all when a value is unusable.
    void onUpdatePhoto(int wp, int lp);
    // The selected photos halfway to their pictures' proportions; one undo step each.
    void onProByWidth();
    bool onUpdateProByWidth() const;
    // The page as drawn, without guides, handles or selection.
    QImage getImage();

    // Editor hand-offs and the slideshow dialog.
    void onLassoMode();
    void onOpenWithRetintor();
    void onPrepareSlides();
    bool onUpdatePrepareSlides() const;

    // Crop mode: the crop button's click (enter with the last selected photo, or ask and
    // apply or cancel), Return's apply, Escape's cancel.
    void onCrop();
    void onExitCrop();
    bool onUpdateCrop() const;
    // Applies the crop and leaves crop mode; a crop whose picture cannot be read is
    // cancelled with an alert. False when nothing was applied.
    bool applyCrop();
    // Leaves crop mode without applying (nothing outside it).
    void cancelCropMode();
    void onCancelEdit();
    void selectObjInCrop(int which);  // 0 the photo, 1 the crop rectangle
    void onSelectPhotoInCrop();
    void onSelectCropInCrop();
    // What the crop menu chose last: 1 the photo, 0 the crop rectangle, -1 nothing yet.
    int m_blMenu = 0;
    // A press on the crop frame's corner where the edited photo's own corner lies on it takes
    // the crop frame, unless the photo was chosen from the crop menu: the frame, not the
    // picture, is sized there.
    void takeCropFrameAtItsCorner(const FOLPoint& p);

    // Crop reset, picture swap and rotation; each change is one undo step per object.
    void onResetCrop();
    bool onUpdateResetCrop() const;
    void onEditSwapPhotos();
    bool onUpdateEditSwapPhotos() const;
    void onCropResetRotation();
    bool onUpdateResetRotation() const;
    void onSetRotationMode();

    // Drops of list thumbnails ("Cover" drags from the lists of FOLDragSources.h): by the
    // list, the library shown and what lies under the page point, a picture is replaced,
    // a photo placed, a border or mask set, a texture applied or a page appended. A picture
    // that cannot be read changes nothing and records nothing.
    void onDropImage(FOLDragSource source, int index, const FOLPoint& point, bool commandKey);
    // The drop highlight on the photo that would take a drop at the point; false where a
    // drop is refused (the deny cursor).
    bool draggingUpdated(FOLDragSource source, const FOLPoint& point);
    void clearDropHighlight();

signals:
    void activated(FOLDocument* document);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Tab and Shift-Tab step through the page's objects and guides, not the focus chain.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // After an undo or a redo: the page strip's unsaved look of this page follows it.
    void unsavedLookChanged();
    // Placing, crop and swap helpers: the page's own reference to an object, and one
    // undoable edit of it around a change that may fail (then nothing is recorded).
    std::shared_ptr<CPaintObj> pageObjectOf(const CPaintObj* object) const;
    bool recordEdit(CPaintObj* object, const std::function<bool()>& change);
    CPaintPhoto* placeNewPhoto(const QString& path, const QString& kind, const FOLPoint* dropPoint);
    // A favourite dropped: the photo under the drop takes it, else it is placed at the point.
    void dropFavourite(const QString& path, CPaintPhoto* target, const FOLPoint& point);
    // The list a drag came from, by the identity of its thumbnail matrix.
    std::optional<FOLDragSource> dragSourceOf(const FOLCoverDrag& drag) const;

    // The page from its objects at index `first` on: the canvas and the objects under them
    // are there already when first is set.
    void drawPageFrom(QPainter& painter, const FOLRect& dirty, std::optional<size_t> first);
    void drawObjects(QPainter& painter, const FOLRect& dirty, size_t first);
    void drawObject(QPainter& painter, CPaintObj& object);
    // While objects are dragged, everything under the lowest of them stays as it is: it is
    // drawn once into a picture of the view and copied from there at every step. Answers
    // the number of objects the picture holds, or nothing when there is none to use.
    std::optional<size_t> dragBackdrop();
    void endObjectDrag();
    void drawPageBorder(QPainter& painter);
    void drawPhotoMarkers(QPainter& painter);
    // Draws the photo's warning sign; answers its level when the photo is selected.
    std::optional<int> drawPixelQualityIndicator(QPainter& painter, const CPaintPhoto& photo);
    void DisbleQualityIndicator();
    // The level the template panel's indicator shows.
    void setQualityLevel(int level);
    // Gives the template panel's indicator this page's level when the page is in front.
    void publishQualityLevel() const;
    void drawPosition(QPainter& painter);
    void drawGuideLines(QPainter& painter);
    // The product's zones: safe area bands and frame, display rectangles.
    void drawProductZones(QPainter& painter);
    void drawCenterGridLines(QPainter& painter);
    void drawCaption(QPainter& painter, const FOLRect& dirty);
    // The steps a paint only asks for: they run after it, outside the paint.
    void afterPaint();
    void onTab(bool shift);
    bool tabGuideLine();
    void onLButtonDown(const FOLPoint& p, const FOLToolEvent& event);
    void onLButtonUp(const FOLPoint& p, const FOLToolEvent& event);
    void onLButtonDblClk(const FOLPoint& p, const FOLToolEvent& event);
    // Texts without content leave the page as one undoable step; with keepSelected, only
    // those no longer selected (their editing has ended).
    void dropEmptyTexts(bool keepSelected = false);
    // Once the current event is done: the empty texts no longer selected leave the page.
    void dropEmptyTextsLeftBehind();
    // A text or text block without wording, which draws nothing.
    static bool isEmptyText(const CPaintObj& object);
    // Delete: the selection as one undoable step.
    void onEditClear();
    void finishGuideEdit(bool keep);

    FOLDrawWindowController* m_WindowController = nullptr;
    std::vector<CPaintObj*> m_selection;
    void* actionTarget = nullptr;
    CMAction* m_lastAction = nullptr;
    bool m_bActive = false;
    bool m_bFirstInstance = false;
    bool bIsSpaceBarPressed = false;
    bool m_guidePressed = false;  // oFlagStart
    QPoint startPt;
    QPoint startOrigin;
    int m_qualityLevel = 0;
    QString m_qualityToolTip;
    FOLRect m_toolTipArea;
    // Where each photo's warning sign was drawn: it reaches far past a small photo, so a
    // change to the photo redraws the sign's place as well as its own.
    std::map<const CPaintObj*, FOLRect> m_signsDrawn;
    std::set<const CPaintObj*> m_failedObjects;
    CPaintObj* m_placeholderToSelect = nullptr;
    bool m_afterPaintQueued = false;
    bool m_painting = false;
    // What was asked to be redrawn since the last paint: its bounding rectangle and the sum
    // of the areas asked for.
    QRect m_pendingUpdate;
    qint64 m_pendingArea = 0;
    bool m_objectsDragged = false;  // a move of the selection by the mouse is under way
    bool m_contextClick = false;    // the left button went down as a Control-click
    bool m_emptyTextDropQueued = false;
    struct DragBackdrop {
        QImage image;
        const FOLDocument* document = nullptr;
        std::vector<const CPaintObj*> objects;  // the objects drawn into it, bottom first
        QTransform transform;
        QSize size;
        qreal pixelRatio = 0;
    } m_dragBackdrop;
    FOLSafeAreaBands m_safeAreaBands;
    std::unique_ptr<CRotateTracker> m_RotateTracker;
    // The move of a picked guide line, recorded at the release when the line moved.
    CGuideEditAction* m_guideEdit = nullptr;
    std::optional<GridLine> m_guideBefore;
    // A line just pulled from a ruler: on the page while it is dragged, recorded as one add
    // step where the drag leaves it, and gone without a step when dropped back on a ruler.
    std::shared_ptr<GridLine> m_guidePulled;
    // The context menus and their items by outlet (FOLCanvasMenus.cpp).
    QMenu* m_pObjectContextMenu = nullptr;
    QMenu* m_pCropContextMenu = nullptr;
    QMenu* m_guideLineMenu = nullptr;
    void buildContextMenus();
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Validates every item of a context menu before it shows.
    void validateContextMenu(QMenu* menu);
    // The paste shared by the menu's Paste and the right-click Paste: the pasted objects,
    // none when the pasteboard yields nothing (no undo step is recorded then).
    std::vector<CPaintObj*> pasteObjects();
    // One undoable move of the selection, recorded before the objects move: always, or
    // when undo recording is on (off inside a command made of several). An action still
    // pending (a turn under way) becomes a step of its own first. endSelectionMove drops
    // the move again when nothing moved.
    CMoveAction* beginSelectionMove(bool always);
    void endSelectionMove(CMoveAction* move);
    // Gives the selected objects new rectangles (selection order), each with its base
    // rectangle following.
    void placeSelection(const std::vector<FOLRect>& rects);
    std::vector<FOLRect> selectionRects() const;
    // The target of the page anchors: the page, inset by its margins with the safe-area
    // alignment on (or always with insideMargins).
    FOLRect anchorTarget(bool insideMargins) const;
    // Centres every selected object but the reference on its centre line (alignX: the
    // vertical line through its centre), one undo step.
    void centreOnReference(bool alignX);
    // Gives the selected objects new x (vertical: y) positions as one undo step, then lets
    // the selection go.
    void placeAlong(const std::vector<float>& placed, bool vertical);
    // What the paste in progress takes from the pasteboard (read once, before its action).
    FOLObjectList m_pendingPaste;
};
