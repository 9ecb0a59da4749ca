#pragma once
#include "CDrawTool.h"

#include <vector>

class FOLMacCMBitmap;

// The freehand lasso of the cut-out mode (draw action 4): a press starts a lasso, the drag
// draws it, and the release fills it even-odd into the document's selection image, white
// (a new selection, or added with Shift) or black (removed with Option).
class CFreeHandTool : public CDrawTool {
public:
    CFreeHandTool();

    // The cut-out mode hands over the document's selection image whenever it selects a tool.
    void setToolParam(FOLMacCMBitmap* selectionImage) { m_ptrSelImage = selectionImage; }

    void onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonDblClk(CEnhancementCanvas*, const FOLToolEvent&, const FOLPoint&) override {}
    void onKeyDown(CEnhancementCanvas* pView, const FOLToolEvent& event) override;
    void onKeyUp(CEnhancementCanvas* pView, const FOLToolEvent& event) override;

    // Shows the lasso so far on the canvas (until its next redraw).
    void plotPoints(CEnhancementCanvas* pView);
    // Burns the finished lasso into the selection image.
    void updateSelImage(CEnhancementCanvas* pView);

    int mode() const { return m_nMode; }
    const std::vector<FOLPoint>& points() const { return m_SelPts; }

private:
    void setModeFromFlags(CEnhancementCanvas* pView, unsigned long flags);
    void showModeCursor(CEnhancementCanvas* pView) const;

    FOLMacCMBitmap* m_ptrSelImage = nullptr;
    std::vector<FOLPoint> m_SelPts;
    FOLPoint m_firstpt{};
    int m_nMode = 0;
};
