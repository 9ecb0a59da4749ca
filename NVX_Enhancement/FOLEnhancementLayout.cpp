/*
 * Works out the frames of the editor's windows from the visible rectangle by plain arithmetic,
 * without touching a window. The toolbar and sidebar are placed in every state; mode and the panel
 * flags then decide the other frames and which canvas fits surround the setting of the document
 * frame.
 */
#include "FOLEnhancementLayout.h"

FOLEnhancementLayout FOLArrangeEnhancementWindows(const FOLEnhancementLayoutInput& in)
{
    const FOLRect& V = in.visible;
    const float x = V.origin.x, y = V.origin.y, w = V.size.width, h = V.size.height;
    const float Th = in.toolbarHeight, Sw = in.sidebarWidth;
    FOLEnhancementLayout out;
    // The frames, title bars included, lie side by side on the screen: the toolbar over the
    // others, none over the document window's menu bar.
    out.toolbar = FOLMakeRect(x, y + h - Th, w, Th);
    out.sidebar = FOLMakeRect(x, y, Sw, h - Th);
    const FOLEnhancementFit finalFit{false, {}};
    // The optional frames and fits stay empty here, so a caller must test them before use.
    if (!in.hasDocument)
        return out;
    auto fitSize = [](float fw, float fh) { return FOLEnhancementFit{true, FOLSize{fw, fh}}; };
    bool lastFit = true;
    switch (in.mode) {
    case 2:
        if (in.colordlg == 0) {
            out.fitBefore = in.sidebarConvert == 0 ? fitSize(w - Sw, h - Th) : finalFit;
            out.document = FOLMakeRect(x + Sw, y, w - Sw, h - Th);
        } else if (in.colordlg == 1) {
            const float Ch = in.colourPanelHeight;
            out.colourPanel = FOLMakeRect(x + Sw, y, w - Sw, Ch);
            out.fitBefore = finalFit;
            // The panel's height is added to y and taken from the height, so the document's top
            // edge stays under the toolbar.
            out.document = FOLMakeRect(x + Sw, y + Ch, w - Sw, h - Th - Ch);
            // The fit by factor already stands in fitBefore, so none follows the frame.
            lastFit = false;
        }
        break;
    case 0:
        if (in.touchupdlg == 0) {
            out.document = FOLMakeRect(x + Sw, y, w - Sw, h - Th);
        } else if (in.touchupdlg == 1) {
            const float Uh = in.touchUpPanelHeight;
            out.touchUpPanel = FOLMakeRect(x, y, w, Uh);
            out.fitBefore = fitSize(w, h - Th - Uh);
            out.document = FOLMakeRect(x, y + Uh, w, h - Th - Uh);
        }
        break;
    default:
        out.fitBefore = fitSize(w - Sw, h - Th);
        out.document = FOLMakeRect(x + Sw, y, w - Sw, h - Th);
        break;
    }
    if (lastFit)
        out.fitAfter = finalFit;
    return out;
}
