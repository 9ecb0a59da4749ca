#pragma once
#include "FOLDocument.h"
#include "FOLGeometry.h"
#include "FOLToolEvent.h"

#include <memory>
#include <vector>

// Shape numbers of the canvas tools.
inline constexpr int kShapeSelect = 0;
inline constexpr int kShapeLine = 1;
inline constexpr int kShapeRect = 2;
inline constexpr int kShapeRoundRect = 3;
inline constexpr int kShapeEllipse = 4;
inline constexpr int kShapeArrow = 6;
inline constexpr int kShapeTextPlacing = 7;  // the text panels place a text: no tool

// A tool of the page canvas: the canvas hands every mouse event and arrow key to the tool
// registered for the current shape number. The registry, the current shape and the press
// and last points are kept for the whole program (one canvas is edited with the mouse at a
// time); main thread only.
class CDrawTool {
public:
    explicit CDrawTool(int shape = kShapeSelect);
    virtual ~CDrawTool() = default;
    CDrawTool(const CDrawTool&) = delete;
    CDrawTool& operator=(const CDrawTool&) = delete;

    int drawShape() const { return m_drawShape; }

    // --- the registry -------------------------------------------------------------------------
    // Made on first use: line, select, rectangle, rounded rectangle, ellipse, arrow.
    static void initialize();
    static void deallocate();
    // The tool of a shape number (searched from the last registered); null for 7 and
    // numbers without a tool.
    static CDrawTool* findTool(int shape);
    static CDrawTool* selectTool();

    static int c_drawShape();
    static void setDrawShape(int shape);
    static FOLPoint c_down();
    static FOLPoint c_last();
    // The name of the shape tools' crosshair picture.
    static const char* creationCursor() { return "Cross"; }

    // --- the canvas's handlers (point in page coordinates) -----------------------------------
    virtual void onLButtonDown(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point);
    virtual void onMouseMove(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point);
    virtual void onMouseDrag(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point);
    // A release at the press point (a click) returns to the select tool and the shapes box
    // shows it.
    virtual void onLButtonUp(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point);
    virtual void onLButtonDblClk(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) {}
    virtual void moveSelection(FOLDocumentView& view, const FOLToolEvent& event) {}
    virtual void changeMode(int mode) {}
    virtual void onCancel() {}

protected:
    static void setLast(const FOLPoint& point);

private:
    int m_drawShape;
};
