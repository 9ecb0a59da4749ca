#pragma once
#include "CMAction.h"
#include "CSelRegion.h"
#include "FOLGeometry.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CDrawObj;
class FOLMacEnhancementDocument;
struct FOLToolEvent;

// The model half of the enhancement canvas: the selected objects, the pending undo action,
// the action target and the zoom. The canvas widget derives from it and supplies the
// drawing hooks; the tests use a headless one. Main thread only.
class CEnhancementCanvas : public CMActionView {
public:
    CEnhancementCanvas();
    // Clears the target's history first, so no action outlives the canvas it refers to.
    ~CEnhancementCanvas() override;
    CEnhancementCanvas(const CEnhancementCanvas&) = delete;
    CEnhancementCanvas& operator=(const CEnhancementCanvas&) = delete;

    // --- the widget's hooks ------------------------------------------------------------
    // Marks a rectangle of image pixels for redrawing.
    virtual void setNeedsDisplayInRect(const FOLRect& rect) { (void)rect; }
    // Marks the whole canvas.
    virtual void setNeedsDisplay() {}
    // The document's image changed inside the rectangle (image pixels): what is shown follows.
    virtual void imageChangedInRect(const FOLRect& rect) { setNeedsDisplayInRect(rect); }
    void makeKeyWindow() override {}
    // The canvas cursor: a cursor image's name, or "ARROW".
    virtual void setCursor(const std::string& name) { (void)name; }
    // Starts the marching ants' repeating 0.2-second timer (the widget's; onTimer at each
    // tick) and stops it. The model only keeps whether it runs.
    virtual void startMarchingAnts() { m_valid = true; }
    virtual void stopMarchingAnts() { m_valid = false; }

    // --- document and undo -----------------------------------------------------------------
    void setEnhancementDocument(FOLMacEnhancementDocument* document);
    FOLMacEnhancementDocument* enhancementDocument() const { return m_pDocument; }
    // A null target is ignored.
    void setActionTarget(void* target);
    void* getActionTarget() const override { return m_actionTarget; }
    CMAction* lastAction() const override { return m_lastAction; }
    void setLastAction(CMAction* action) override { m_lastAction = action; }
    // No pending action, or it is finished.
    bool canAddNewAction() const;
    // Drops the newest action of the target's history without undoing it.
    void removeLastAction();
    bool canDoUndo() const;
    bool canDoRedo() const;
    void onEditUndo();
    void onEditRedo();
    // Deletes the selection as one undo step, unless it is empty or starts with the
    // background region.
    void onEditDelete();

    // A path was closed or a region switched into correction. In the colour-correction
    // mode the first time makes the background region (the whole image, behind every
    // object, correction on, grayscale); 0 when it already exists, else 1.
    int onBezierMessage(int wparam, int lparam);

    // --- events as the tools see them (the widget's and the tests' entry) -------------------
    // A left press: the pen ignores a second click; the select tool does nothing in the
    // cut-out mode; a path under the point may go to the pen first. The document is marked
    // changed when the press, or its drag up to the release, changed it.
    void onLButtonDown(const FOLToolEvent& event, const FOLPoint& point);
    void onLButtonUp(const FOLToolEvent& event, const FOLPoint& point);
    void onRButtonDown(const FOLToolEvent& event, const FOLPoint& point);
    void onMouseMove(const FOLToolEvent& event, const FOLPoint& point);
    void onMouseDrag(const FOLToolEvent& event, const FOLPoint& point);
    // The click count of the press being handled (2 and more for a double click).
    int m_clickCount = 1;

    // --- paths ---------------------------------------------------------------------------------
    // In the region modes, before a press reaches the active tool: the first path with a
    // node or control point under the point is handed to the pen. A left press borrows the
    // pen from another tool (display flag 4) or gives a finished pen the path; a right press
    // makes the pen active and keeps the point for the node menu. A miss lets go of a
    // finished path the pen holds.
    void penTakeOver(const FOLPoint& point, bool rightButton);
    // After a left release: a borrowed pen goes back to the select tool.
    void penRelease();
    // The node menu ("Add Node", "Delete Node") at a point of the canvas.
    virtual void showNodeMenu(const FOLPoint& point) { (void)point; }
    // The node menu's commands on every selected path, at the node point.
    void addNode();
    void deleteNode();
    FOLPoint m_lassoNode{};

    // --- selection ---------------------------------------------------------------------------
    const std::vector<CDrawObj*>& m_selection() const { return m_selected; }
    // Without add, empties the selection first; then appends the object (when not yet
    // selected), tells it onSelect and redraws it.
    void select(CDrawObj* object, bool add);
    void deselect(CDrawObj* object);
    bool isSelected(const CDrawObj* object) const;
    void removeSelObject(CDrawObj* object);
    void removeAllSelObj();
    void invalidateObject(CDrawObj* object);
    // 0 the whole canvas; 1 the list's first object; 2 every object of the list (of the
    // selection when null); 3 the list's objects redrawn and deselected, unless the list
    // is the selection.
    void onUpdate(int hint, const std::vector<CDrawObj*>* list);

    // --- marching ants ------------------------------------------------------------------------
    bool marchingAntsRunning() const { return m_valid; }
    // A selection producer's ending: the regions are copied again, drawn, and the timer runs.
    void selectionProduced();
    // Stops the timer and erases the canvas's regions.
    void clearSelection();
    // One tick: the dash phase moves one image pixel along the outline. The outline is not
    // walked again: only the shown part is drawn anew.
    void onTimer();
    // Builds the two dash paths from the canvas's copy of the regions (copied again first
    // when m_blConvertPts is set, with the outline's runs) and asks for a redraw.
    void drawSelection();
    // One dash walk from (x0, y0) to (x1, y1) into the two paths: one step per image pixel
    // along the longer axis, as many steps as that distance rounded, whatever the points.
    void LineDDA(float x0, float y0, float x1, float y1);
    const CSelRegionManager& selectionRegions() const { return m_selRgnManager; }
    // The dash paths of the current phase (walked again after ticks, when asked).
    const QPainterPath& pthBlack();
    const QPainterPath& pthWhite();
    // Draws the dashes of the current phase that lie in the visible rectangle (image
    // pixels) with a one-device-pixel pen: light and dark runs of the outline's straight
    // stretches, made once per selection change.
    void drawAnts(QPainter& painter, const QRectF& visible) const;
    // The lasso being drawn (drawn over everything until it is emptied).
    void setLassoTrail(std::vector<FOLPoint> points)
    {
        m_lassoTrail = std::move(points);
        setNeedsDisplay();
    }
    const std::vector<FOLPoint>& lassoTrail() const { return m_lassoTrail; }
    bool m_blConvertPts = false;
    long m_SelCount = 0;
    long m_SelShift = 0;

    // --- zoom --------------------------------------------------------------------------------
    float mZoomScale() const { return m_zoomScale; }
    // Sets the zoom and the dash period that follows it.
    void setZoomScale(float zoom);
    int dashPeriod() const { return m_count; }

private:
    bool historyAtSavedState() const;

    FOLMacEnhancementDocument* m_pDocument = nullptr;
    // The document as the last left press found it.
    std::vector<uint8_t> m_pressStamp;
    bool m_bEditedAtPress = false;
    void* m_actionTarget = nullptr;
    CMAction* m_lastAction = nullptr;
    std::vector<CDrawObj*> m_selected;
    float m_zoomScale = 1.0f;
    int m_count = 4;
    bool m_valid = false;
    // A straight stretch of the outline: `count` dash steps of `step` from `start`, the first
    // being step number `first` of the whole walk.
    struct AntRun {
        QPointF start, step;
        long first = 0;
        long count = 0;
    };
    // Runs [begin, end) of the list and the rectangle they lie in.
    struct AntChunk {
        QRectF bounds;
        size_t begin = 0, end = 0;
    };
    void buildAnts();
    void walkPaths();

    CSelRegionManager m_selRgnManager;
    QPainterPath m_pthBlack;
    QPainterPath m_pthWhite;
    bool m_pathsStale = false;
    std::vector<AntRun> m_antRuns;
    std::vector<AntChunk> m_antChunks;
    // The shown outline: its pixels in the overlay with their step numbers, for one
    // selection (generation), zoom and shown area of the canvas.
    long m_antsGeneration = 0;
    mutable long m_antsBuiltFor = -1;
    mutable QRect m_antsDevice;
    mutable double m_antsZoom = 0;
    mutable std::vector<std::pair<uint32_t, uint32_t>> m_antPixels;
    mutable QImage m_antsOverlay;
    std::vector<FOLPoint> m_lassoTrail;
};
