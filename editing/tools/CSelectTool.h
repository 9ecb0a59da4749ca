#pragma once
#include "CDrawTool.h"

class CPaintObj;

// What the select tool's gesture shares with the shape tool (one gesture at a time).
struct CSelectToolState {
    int selectMode = 0;         // 0 none, 1 selection band, 2 move, 3 size, 4 rotate
    int nDragHandle = 0;        // the handle being dragged (0 none, 1..8 frame, 9 roundness)
    FOLPoint lastPoint{};       // the previous drag point
    FOLPoint atMouseDown{};     // the press (the band's anchor)
    int nMoveon = 0;            // 1 a resize is armed, 2 it is being recorded
    bool makeMoveAction = false;
    bool m_bNoOutlineSize = false;  // a roundness drag lent the shape a centre outline
};
CSelectToolState& FOLSelectToolState();

// The tool of shape number 0: selecting by click, Shift, Command and band; moving by drag
// and arrow keys; resizing by handles; rotating from the outer ring of a corner handle;
// dragging and nudging guide lines; snapping to guide lines at the release; and the cursor
// feedback of all of these. Moves and resizes are undoable, and a gesture that changed
// nothing leaves no undo step and the page unchanged.
class CSelectTool : public CDrawTool {
public:
    CSelectTool();

    void onLButtonDown(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseMove(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseDrag(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonUp(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonDblClk(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) override;
    // Arrow keys: the selection moves by one screen unit (in move mode), the current guide
    // line by one page unit.
    void moveSelection(FOLDocumentView& view, const FOLToolEvent& event) override;
    // Move mode, whatever the argument.
    void changeMode(int mode) override;
    void moveGrid(FOLDocumentView& view, int keyCode);
    void snapToGrid(CPaintObj* object, FOLDocumentView& view);

    bool secondClick() const { return m_bSecondClick; }
    int movingDirection() const { return m_nMovingDirection; }

private:
    void dragGuide(FOLDocumentView& view, const FOLPoint& point);
    void dragObjects(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& step, const FOLPoint& point);
    // The pending move or resize is recorded when it changed anything, else dropped.
    void completePendingEdit(FOLDocumentView& view);
    bool hoverGuide(FOLDocumentView& view, const FOLPoint& point);

    bool m_bSecondClick = false;
    int m_nMovingDirection = 0;
    FOLPoint m_ptLBPoint{};
};

// The canvas's side of an arrow key: the select tool nudges the selection and the current
// guide line, and each move that changed something is one undo step.
void FOLCanvasArrowKey(FOLDocumentView& view, const FOLToolEvent& event);

// Rotation mode of the canvas. Begin: for the single selected object, a property edit is
// made the pending action and the tracker is placed on the object; false (nothing done)
// without exactly one unlocked object. End (at the release): the tracker's angle goes to
// every selected object and the edit is recorded, unless no angle changed. The canvas
// calls End at a release in rotation mode, before it hands the release to the tool.
bool FOLBeginRotationMode(FOLDocumentView& view);
void FOLEndRotationMode(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point);
