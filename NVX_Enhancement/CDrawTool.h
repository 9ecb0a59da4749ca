#pragma once
#include "CDrawObj.h"
#include "FOLGeometry.h"
#include "FOLToolEvent.h"

#include <memory>
#include <string>
#include <vector>

class CEnhancementCanvas;


// The gesture state the shape and selection tools share (one gesture at a time).
struct CToolGesture {
    int selectMode = 0;   // 0 nothing, 1 nothing was hit, 2 move, 3 resize
    int nDragHandle = 0;  // the handle being dragged, 0 for none
    FOLPoint lastPoint{}; // the previous drag point
    FOLPoint lastPoint1{}; // the press point
};
CToolGesture& FOLToolGesture();

// The base of every tool: the canvas's handlers, each with the canvas, the event and the
// point in image pixels.
class CDrawTool {
public:
    explicit CDrawTool(int drawAction);
    virtual ~CDrawTool();

    int mDrawAction() const { return m_DrawAction; }
    void setEnabled(bool enabled) { m_IsEnabled = enabled; }
    bool isEnabled() const { return m_IsEnabled; }
    virtual void initTool() {}
    // Run the tool's UI updater (through the program's context).
    virtual void onSelect();
    virtual void onDeSelect();

    // Records the press point.
    virtual void onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point);
    virtual void onLButtonDblClk(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) {}
    // A release at the press point selects the select tool and shows the arrow.
    virtual void onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point);
    virtual void onRButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) {}
    virtual void onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) {}
    virtual void onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) {}
    virtual void onKeyDown(CEnhancementCanvas* pView, const FOLToolEvent& event) {}
    // Clears the capture flag; Escape also selects the select tool.
    virtual void onKeyUp(CEnhancementCanvas* pView, const FOLToolEvent& event);
    virtual void onCancel(CEnhancementCanvas* pView);

    static FOLPoint c_down();
    // The name of the shape tools' crosshair cursor image.
    static const char* creationCursor() { return "Cross"; }

protected:
    int m_DrawAction;
    bool m_IsEnabled = true;
};

// The application's tools, keyed by draw action, and the active one.
class CToolBox {
public:
    CToolBox();
    virtual ~CToolBox();
    // Adds the select, rectangle and ellipse tools, then whatever the program adds.
    void InitialiseTools();
    // Appends a tool (the program adds the pen, freehand, magic wand and clone tools).
    void AddTool(std::unique_ptr<CDrawTool> tool);
    CDrawTool* FindTool(int action) const;
    void SetEnableTool(int action, bool enabled);
    // Deselects the active tool and selects the tool of the action (none for 5 and 6).
    void SetActiveTool(int action);
    CDrawTool* GetActiveTool() const { return m_pActiveTool; }

private:
    std::vector<std::unique_ptr<CDrawTool>> m_tools;
    CDrawTool* m_pActiveTool = nullptr;
};

// Selects, moves and resizes objects.
class CSelectTool : public CDrawTool {
public:
    CSelectTool();
    void onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    bool m_bSecondClick = false;
};

// Draws a rectangle (shape 0) or ellipse (shape 2) region by dragging.
class CShapeTool : public CDrawTool {
public:
    CShapeTool(int drawAction, int nShape);
    void onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;

private:
    CSelectTool* selectTool() const;
    int m_nShape;
};

class CRectTool : public CShapeTool {
public:
    CRectTool() : CShapeTool(kDrawRect, 0) {}
};

class CEllipseTool : public CShapeTool {
public:
    CEllipseTool() : CShapeTool(kDrawEllipse, 2) {}
};

// The application's tool box (made on first use).
CToolBox& GetTheTools();
