#pragma once
#include "FOLGeometry.h"

#include <optional>

// The screen layout of the enhancement editor's windows, in screen coordinates with the
// origin at the lower left (y upward): toolbar across the top, sidebar down the left,
// document window in the rest, the bottom panel when shown. Sizes and frames are the
// windows' frames, title bar and border included.
struct FOLEnhancementLayoutInput {
    FOLRect visible{};        // the main screen's visible frame
    float toolbarHeight = 0;  // Th
    float sidebarWidth = 0;   // Sw
    float colourPanelHeight = 0; // Ch
    float touchUpPanelHeight = 0; // Uh
    int mode = 2;             // 0 touch-up, 1 cut-out, 2 colour correction
    int colordlg = 0;
    int touchupdlg = 0;
    int sidebarConvert = 0;   // the sidebar's m_iConvert
    bool hasDocument = true;
};

// How the canvas is fitted: with a factor (DoZoomFitToScreen) or into a size.
struct FOLEnhancementFit {
    bool forSize = false;
    FOLSize size{};
};

struct FOLEnhancementLayout {
    FOLRect toolbar{};
    FOLRect sidebar{};
    std::optional<FOLRect> document;
    std::optional<FOLRect> colourPanel;
    std::optional<FOLRect> touchUpPanel;
    // The fit before the document frame is set, and the final fit, in that order.
    std::optional<FOLEnhancementFit> fitBefore;
    std::optional<FOLEnhancementFit> fitAfter;
};

FOLEnhancementLayout FOLArrangeEnhancementWindows(const FOLEnhancementLayoutInput& in);
