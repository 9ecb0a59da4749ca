#pragma once
#include "CMAction.h"
#include "FOLDocument.h"
#include "FOLSafeAreaDrawing.h"
#include "FOLToolEvent.h"
#include "FOLZoomView.h"
#include "GridLine.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

class CActiveAlbumPage;
class FOLDrawWindowController;
class CGuideEditAction;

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
    bool isInfoPanelOpen() const override { return false; }
    void showPointInInfoPanel(const FOLPoint&) override {}
    void refreshInfoPanel() override {}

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

    // Draws the page into a painter already set to page coordinates (the paint pass without
    // the desk); the drawing of the canvas and of its tests.
    void drawPage(QPainter& painter, const FOLRect& dirty);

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
    // Tab and Shift-Tab step through the page's objects and guides, not the focus chain.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void drawObjects(QPainter& painter);
    void drawPageBorder(QPainter& painter);
    void drawPhotoMarkers(QPainter& painter);
    void drawPixelQualityIndicator(QPainter& painter, const CPaintPhoto& photo);
    void DisbleQualityIndicator();
    void drawPosition(QPainter& painter);
    void drawGuideLines(QPainter& painter);
    // The product's zones: safe area bands and frame, display rectangles.
    void drawProductZones(QPainter& painter);
    void drawCenterGridLines(QPainter& painter);
    void drawCaption(QPainter& painter);
    // The steps a paint only asks for: they run after it, outside the paint.
    void afterPaint();
    void onTab(bool shift);
    bool tabGuideLine();
    void onLButtonDown(const FOLPoint& p, const FOLToolEvent& event);
    void onLButtonUp(const FOLPoint& p, const FOLToolEvent& event);
    void onLButtonDblClk(const FOLPoint& p, const FOLToolEvent& event);
    // Texts without content leave the page as one undoable step.
    void dropEmptyTexts();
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
    std::set<const CPaintObj*> m_failedObjects;
    CPaintObj* m_placeholderToSelect = nullptr;
    bool m_afterPaintQueued = false;
    bool m_painting = false;
    FOLSafeAreaBands m_safeAreaBands;
    std::unique_ptr<CRotateTracker> m_RotateTracker;
    // The move of a picked guide line, recorded at the release when the line moved.
    CGuideEditAction* m_guideEdit = nullptr;
    std::optional<GridLine> m_guideBefore;
};
