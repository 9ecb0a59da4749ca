#include "FOLEnhancementLayout.h"

FOLEnhancementLayout FOLArrangeEnhancementWindows(const FOLEnhancementLayoutInput& in)
{
    const FOLRect& V = in.visible;
    const float x = V.origin.x, y = V.origin.y, w = V.size.width, h = V.size.height;
    const float Th = in.toolbarHeight, Sw = in.sidebarWidth;
    FOLEnhancementLayout out;
    out.toolbar = FOLMakeRect(x, y + h - Th + 10, w, Th);
    out.sidebar = FOLMakeRect(x, y, Sw, h - Th + 10);
    const FOLEnhancementFit finalFit{false, {}};
    if (!in.hasDocument)
        return out;
    auto fitSize = [](float fw, float fh) { return FOLEnhancementFit{true, FOLSize{fw, fh}}; };
    bool lastFit = true;
    switch (in.mode) {
    case 2:
        if (in.colordlg == 0) {
            out.fitBefore = in.sidebarConvert == 0 ? fitSize(w - Sw, h - Th + 32) : finalFit;
            out.document = FOLMakeRect(x + Sw, y, w - Sw, h - Th + 32);
        } else if (in.colordlg == 1) {
            const float Ch = in.colourPanelHeight;
            out.colourPanel = FOLMakeRect(x + Sw, y, w - Sw, Ch);
            out.fitBefore = finalFit;
            out.document = FOLMakeRect(x + Sw, y + Ch, w - Sw, h - Th - Ch + 32);
            lastFit = false;
        }
        break;
    case 0:
        if (in.touchupdlg == 0) {
            out.document = FOLMakeRect(x + Sw, y, w - Sw, h - Th + 32);
        } else if (in.touchupdlg == 1) {
            const float Uh = in.touchUpPanelHeight;
            out.touchUpPanel = FOLMakeRect(x, y, w, Uh);
            out.fitBefore = fitSize(w, h - Th - Uh + 32);
            out.document = FOLMakeRect(x, y + Uh, w, h - Th - Uh + 32);
        }
        break;
    default:
        out.fitBefore = fitSize(w - Sw, h - Th + 32);
        out.document = FOLMakeRect(x + Sw, y, w - Sw, h - Th + 32);
        break;
    }
    if (lastFit)
        out.fitAfter = finalFit;
    return out;
}
