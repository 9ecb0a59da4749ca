#pragma once
// Re-laying a page's objects when the page size changes, and mirroring the layout. The
// page document runs these over its object list (back to front) and its canvas data,
// then marks itself edited.
#include "FOLGeometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCanvasData;
class CPaintObj;
class CPaintPhoto;
class CPaintText;

struct FOLRelayoutOptions {
    // The parent-album form: objects keep their page half, and effect sizes (outline
    // thickness, shadow depth, glow sizes) scale with the width.
    bool forParentAlbum = false;
    // The template library's page position on a spread: -1 left, 0 both, 1 right.
    int pagePosition = 0;
    // Objects are not moved to their page half (while an export runs or pages are imported).
    bool keepPagePosition = false;
    // The resolution the old page size was counted at; 0 when it is the canvas's own. Point
    // sizes follow the printed page, so a page of another resolution corrects the pixel ratio;
    // its effect sizes (outlines, shadow depth, glows, line widths) follow the resolutions'
    // ratio, rounded and held at their limits.
    int oldDPI = 0;
    // Called for each text whose font size changed (the text panel shows it again).
    std::function<void(CPaintText&)> textResized;
};

// Scales every object from the old to the new page size. Both sizes are checked first:
// nothing changes, and the answer is false with error saying why, unless both are
// finite and at least one whole pixel wide and high.
bool FOLRearrangeObjects(const std::vector<std::shared_ptr<CPaintObj>>& objects, const CCanvasData& canvas, FOLSize oldSize,
                         FOLSize newSize, const FOLRelayoutOptions& options, std::string* error = nullptr);

// Reflects every object about the page centre, horizontally (vertical 0: left and right
// exchanged) or vertically, with its flip flags, rotation and skew, and then the page
// background. Mirroring twice restores the page.
void FOLFlipObjectArrangements(const std::vector<std::shared_ptr<CPaintObj>>& objects, CCanvasData& canvas, unsigned vertical,
                               int pageIndex);

// Gives a photo object a new picture (a template's placeholder photo): the object shows
// the largest centred part of the picture with its frame's aspect ratio. False, and the
// object unchanged, when the picture cannot be read.
bool FOLReplacePhotoPicture(CPaintPhoto& photo, const std::string& path);
