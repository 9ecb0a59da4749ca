#pragma once
#include "CDrawTool.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FOLMacCMBitmap;
class QPainter;

// The clone brush of the touch-up mode (draw action 0): an Option-click chooses the source
// point; every mouse event of a stroke paints one round, soft dab that copies the pixels
// around the source onto those around the pointer. The source follows the pointer at a
// fixed offset; in aligned mode the offset carries over from stroke to stroke. Each stroke
// is one undo step that keeps only the stroke's rectangle.
class CCloneTool : public CDrawTool {
public:
    CCloneTool();
    ~CCloneTool() override;

    // Forgets the source image, the brush and the source choice (keeps the settings).
    void initTool() override;
    // The document's bitmap becomes the target and a copy of it the source.
    void setImage(FOLMacCMBitmap* documentBitmap);
    // A copy of the bitmap becomes the source.
    void setFromBmp(const FOLMacCMBitmap& bitmap);
    bool hasImage() const { return m_MainImgFrom != nullptr; }
    FOLMacCMBitmap* MainImgFrom() const { return m_MainImgFrom.get(); }
    FOLMacCMBitmap* MainImgTo() const { return m_MainImgTo; }
    void setMainImgTo(FOLMacCMBitmap* bitmap) { m_MainImgTo = bitmap; }

    // The brush weights (0..255), w × h, drawn with the radial gradient: opacity in the
    // middle, falling to 0 over the feather ring.
    void makeBrushAlpha(int width, int height);
    const QImage& brushAlpha() const { return m_BrushAlpha; }
    int brushWeight(int x, int y) const;
    // Paints one dab copying the source square around p onto the square around q.
    void drawCloneBmp(CEnhancementCanvas* pView, const FOLPoint& p, const FOLPoint& q);

    void onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonDblClk(CEnhancementCanvas*, const FOLToolEvent&, const FOLPoint&) override {}
    void onKeyDown(CEnhancementCanvas* pView, const FOLToolEvent& event) override;
    void onKeyUp(CEnhancementCanvas* pView, const FOLToolEvent& event) override;
    void onCancel(CEnhancementCanvas* pView) override;

    // The brush outline around pt and the source cross, drawn by the canvas in image pixels.
    void drawCursor(QPainter& painter, float zoom, const FOLPoint& pt) const;
    static void drawPlus(QPainter& painter, float zoom, const FOLPoint& pt);
    void clearPreviousCursor(CEnhancementCanvas* pView) const;
    // The current source point of a running stroke.
    FOLPoint currentSource() const;

    // How a changed brush size reaches the touch-up panel's apply (the panel installs it);
    // without a panel the size is applied here.
    static void setSizeApplier(std::function<void(int size)> applier);

    int m_nBrushSize = 50;
    float m_nSoftness = 50;
    int m_nOpacity = 100;
    bool m_blAlign = true;
    int m_nType = 1;
    FOLPoint m_ClonePoint{};
    FOLPoint m_PaintPoint{};
    FOLPoint m_lastpoint{-1, -1};
    bool m_IsSelectedClone = false;
    bool m_IsSelectedPaint = false;
    // A stroke was made since the source was chosen (aligned cloning moves the source then).
    bool m_blStrokeMade = false;
    bool m_blIsBrushChanging = false;
    int m_nKeyCnt = 0;
    FOLRect m_UpdateRect{{-1, -1}, {0, 0}};
    FOLRect m_CurrentRect{};

private:
    void updatePaintRect(const FOLRect& rect);
    void updateFromBitmap(CEnhancementCanvas* pView);
    void changeBrushSizeFromKeys(CEnhancementCanvas* pView, int size);

    std::unique_ptr<FOLMacCMBitmap> m_MainImgFrom;
    FOLMacCMBitmap* m_MainImgTo = nullptr;
    QImage m_BrushAlpha; // 8-bit grey weights
};
