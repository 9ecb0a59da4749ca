#pragma once
#include "CDrawTool.h"

#include <cstdint>
#include <memory>
#include <vector>

class BitmapImageRep;
class FOLMacCMBitmap;

// The magic wand of the cut-out mode (draw action 3): a press selects the 4-connected area
// around the pressed pixel whose three samples each lie within ± tolerance of the pressed
// pixel's, and writes it into the document's selection image (a new selection; added with
// Shift; removed with Option), which is then traced into regions.
class CMagicWandTool : public CDrawTool {
public:
    enum Status : uint8_t {
        kReady = 0,
        kNoImageCopy = 1,   // the image could not be taken
        kNoQueue = 3,       // the fill queue could not be allocated
        kNoVisited = 5,     // the visited table could not be allocated
        kNoPixels = 8,
        kBadSeedColour = 9,
        kBadTolerance = 10,
        kOutside = 11,
    };

    CMagicWandTool();
    ~CMagicWandTool() override;

    // Sent by the cut-out mode whenever it selects a tool: the tool takes a fresh copy of
    // the image (its pixels are read in place, so no separate colour planes are kept), the
    // document's selection image and the toolbar's tolerance.
    void configure(std::unique_ptr<FOLMacCMBitmap> imageCopy, FOLMacCMBitmap* selectionImage, int tolerance);
    // Refused (status 10) above 255; a status 10 turns back into 0.
    void setTolerance(int tolerance);
    int tolerance() const { return m_iTolerance; }
    // Refused (status 9) outside 0..255; a status 9 turns back into 0.
    void setPointAtLBDColor(int red, int green, int blue);

    // The fill from the seed pixel (column, row counted from the top) into the selection
    // image, in the current mode; answers the status.
    int findSelImage(int x, int y);
    void getSelImageMinMaxXY(unsigned* xmin, unsigned* xmax, unsigned* ymin, unsigned* ymax) const;
    int getStatus() const { return m_byStatus; }
    int mode() const { return m_nMode; }

    void onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onLButtonUp(CEnhancementCanvas*, const FOLToolEvent&, const FOLPoint&) override {}
    void onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point) override;
    void onKeyDown(CEnhancementCanvas* pView, const FOLToolEvent& event) override;
    void onKeyUp(CEnhancementCanvas* pView, const FOLToolEvent& event) override;

private:
    bool insideImage(const FOLPoint& point) const;
    void showModeCursor(CEnhancementCanvas* pView) const;
    // Writes the filled pixels (visited bytes) into the selection image by the mode.
    void writeBack(const std::vector<uint8_t>& visited);

    std::unique_ptr<FOLMacCMBitmap> m_image; // the configured copy of the document's image
    FOLMacCMBitmap* m_ptrSelMaskImg = nullptr;
    unsigned m_uiWidth = 0;
    unsigned m_uiHeight = 0;
    unsigned m_uiXmin = 0, m_uiXmax = 0, m_uiYmin = 0, m_uiYmax = 0;
    int m_byRed = 0, m_byGreen = 0, m_byBlue = 0;
    int m_iTolerance = 0;
    int m_nMode = 0;
    uint8_t m_byStatus = kReady;
};
