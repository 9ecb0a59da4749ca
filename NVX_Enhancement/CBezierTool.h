#pragma once
#include "CDrawTool.h"

#include <memory>

class CDrawBezier;

// The pen: draws Bezier paths click by click (a press adds a node, a drag shapes its
// control points, a press on node 0 or Return closes the path), and edits the nodes and
// control points of a closed path the canvas hands it (Command: control points, Shift:
// moving points). The right button takes back the last node of an open path, or opens the
// node menu on a node of a closed one. While a path is open the window's capture flag is set.
class CBezierTool : public CDrawTool {
public:
    CBezierTool();
    ~CBezierTool() override;

    void onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onRButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onKeyDown(CEnhancementCanvas* pView, const FOLToolEvent& event) override;
    // Forgets the held path and turns the pen's buttons on.
    void onSelect() override;
    // Turns the buttons off and lets go of the held path (an open one is removed).
    void onDeSelect() override;
    void onCancel(CEnhancementCanvas* pView) override;

    // The canvas hands a path under the pointer over (setColour: the kind of new paths
    // follows the path's).
    void takeOver(CDrawBezier* path, bool setColour);
    // Lets go of a closed held path (a press missed every path).
    void letGo();

    CDrawBezier* m_bzObj = nullptr;
    int mode = 1;
    bool IsFinished = false;
    bool m_blIsClrCorrect = false;

private:
    void closePath(CEnhancementCanvas* pView);
    void dropOpenPath();
    // The current point follows the pointer; the opposite control point mirrors it (by whole
    // pixels while no button is held).
    void followPointer(const FOLPoint& point, bool wholePixels);
    void moveCurrentPoint(const FOLPoint& point);
    const char* penCursor() const { return m_blIsClrCorrect ? "Pen_1" : "Pen_2"; }
    void editCursor(CEnhancementCanvas* pView, const FOLPoint& point);

    // A path made while no document exists is held here.
    std::unique_ptr<CDrawBezier> m_ownedPath;
};
