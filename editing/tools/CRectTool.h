#pragma once
#include "CDrawTool.h"

// The shape tool: a press starts a new line, rectangle, rounded rectangle or ellipse (an
// undoable add), the drag sizes it by the select tool's handle logic, and a release on the
// press's row or column takes it away again. A click without movement also returns to the
// select tool.
class CRectTool : public CDrawTool {
public:
    explicit CRectTool(int shape);

    void onLButtonDown(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseDrag(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseMove(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonUp(FOLDocumentView& view, const FOLToolEvent& event, const FOLPoint& point) override;

    // The cursor picture of a shape number; null for numbers without one.
    static const char* cursorName(int shape);
};
