#pragma once
#include "FOLGeometry.h"

#include <optional>
#include <vector>

// The geometry of the canvas's paste, alignment, anchor, spacing and sizing commands, on
// page rectangles (y grows downwards). Rectangles are given in selection order; the
// reference object of alignment and sizing is the last. Lengths the commands truncate are
// truncated here, as whole-number arithmetic where the commands halve or divide.

// The group bounds: the smallest x and y, the largest x + width and y + height.
struct FOLPageBounds {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};
std::optional<FOLPageBounds> FOLGroupBounds(const std::vector<FOLRect>& rects);

// Right-click paste: the rectangles moved so that the union of the pasted objects has its
// left edge at click.x (a single object its origin exactly at the click). Objects of no
// size make no union; the first rectangle then places the group.
std::vector<FOLRect> FOLRightClickPasteRects(const std::vector<FOLRect>& rects, const FOLPoint& click);

// Alignment to the reference: codes 0 left, 1 top, 2 right, 3 bottom (every rectangle,
// normalised) and 17 centre (every rectangle but the reference); other codes change
// nothing.
std::vector<FOLRect> FOLAlignToReference(const std::vector<FOLRect>& rects, int code);
// Codes 4 (vertically) and 5 (horizontally): the translation that centres the group on
// the page rectangle; (0, 0) for other codes or no rectangles.
FOLPoint FOLCentreOnPageOffset(const std::vector<FOLRect>& rects, const FOLRect& page, int code);
// The centre-line commands: every rectangle but the reference centred on the reference's
// vertical centre line (horizontal false: its horizontal centre line), its size made even.
std::vector<FOLRect> FOLCentreOnReference(const std::vector<FOLRect>& rects, bool onVerticalLine);
// Page anchors: the translation that puts the group against the edges named ('l', 'r',
// 't', 'b') of the target rectangle.
FOLPoint FOLAnchorOffset(const std::vector<FOLRect>& rects, const FOLRect& target, const char* edges);
// The rectangles moved by d, normalised.
std::vector<FOLRect> FOLTranslated(const std::vector<FOLRect>& rects, const FOLPoint& d);
// The page inset by the left margin horizontally and the top margin vertically.
FOLRect FOLSafeAreaRect(const FOLRect& page, float leftMargin, float topMargin);

// Equal spacing: the new x (vertical: y) of every rectangle, in the order given. Within
// the group the right-most (bottom-most) object stays and the others follow with equal
// gaps; across the target rectangle equal gaps also lie at both of its edges. Each object
// is placed once, from the largest truncated edge down, equal edges in the order given.
std::vector<float> FOLEqualSpacingWithin(const std::vector<FOLRect>& rects, bool vertical);
std::vector<float> FOLEqualSpacingAcross(const std::vector<FOLRect>& rects, bool vertical, const FOLRect& target);

// Same size of a photo: mode 0 the reference's width with the picture's proportions, mode
// 1 its height. A picture without width or height keeps the other dimension.
FOLSize FOLSameSizeForPicture(const FOLSize& base, const FOLSize& reference, int mode, int pictureWidth,
                              int pictureHeight);
