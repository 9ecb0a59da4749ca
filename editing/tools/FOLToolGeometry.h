#pragma once
#include "FOLGeometry.h"

#include <vector>

class GridLine;

// The arithmetic of the canvas tools, apart from any view: angles of the rotation handle,
// the 45-degree rule of lines, snapping to guide lines, drag steps, nudges and the
// selection band. Page coordinates (y down) throughout.

// Degrees from radians, truncated towards zero. A value within a hair of a whole degree
// counts as that degree, so that a quarter turn reads 90 and not 89.
int FOLWholeDegrees(double radians);

// The pointer's angle about the centre, in whole degrees (the rotation's start angle).
int FOLPointerAngle(const FOLPoint& centre, const FOLPoint& p);

// The tracker's angle for pointer p: how far the pointer has turned about the centre since
// the press (startAngle), added to the object's own angle, in (-180, 180].
int FOLTrackerAngle(const FOLPoint& centre, const FOLPoint& p, int startAngle, int initialAngle);

// An angle in whole degrees brought into (-180, 180] (the remainder keeps the sign of the
// dividend, as integer division does).
int FOLReduceAngle(int degrees);

// The rotated outline of the tracker: the corners of base (x, y), (x + w, y), (x + w, y + h),
// (x, y + h) turned by angle degrees about the centre of object.
std::vector<FOLPoint> FOLRotatedCorners(const FOLRect& object, const FOLRect& base, int angle);
// The bounds of object turned by delta degrees about its centre, as minimum x, minimum y,
// maximum x and maximum y.
struct FOLBound {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
FOLBound FOLTurnedBound(const FOLRect& object, int delta);

// The rotation ring of a corner handle: inside the handle's square but outside its core
// (the square inset by a quarter of its width and height on each side).
bool FOLInRotationRing(const FOLRect& handleRect, const FOLPoint& p);

// A line's free end with Shift held: at the pointer's distance from the anchor (the whole
// part), in the nearest of the eight 45-degree directions, each offset cut to its whole part.
FOLPoint FOLConstrainLineEnd(const FOLPoint& anchor, const FOLPoint& p);

// A drag step from the last point to p, each component truncated to whole units.
FOLPoint FOLDragStep(const FOLPoint& last, const FOLPoint& p);
// Shift held: the first step's direction keeps the drag on one axis (1 horizontal, dy
// dropped; 2 vertical, dx dropped; 0 not known yet, unchanged).
FOLPoint FOLConstrainStep(const FOLPoint& step, int movingDirection);
// The direction the first step of a drag takes: 1 when it kept the press's y, else 2.
int FOLMovingDirection(const FOLPoint& press, const FOLPoint& p);

// The offset an arrow key moves the selection by: one screen unit (1 / zoom); zero for any
// other key.
FOLPoint FOLArrowOffset(int keyCode, float zoomScale);
// An arrow key nudges a guide line by one page unit: left and right move a vertical line,
// up and down a horizontal one; the grab band follows. False when the key does not fit.
bool FOLNudgeGuide(GridLine& guide, int keyCode);
// A dragged guide line follows the pointer across the view's bounds; false (unchanged)
// when p lies closer than 10 units to an edge of the bounds.
bool FOLDragGuide(GridLine& guide, const FOLRect& bounds, const FOLPoint& p);

// The selection band between the press and the pointer.
FOLRect FOLBandRect(const FOLPoint& press, const FOLPoint& p);

// A guide line as snapping sees it: where it lies and whether it is horizontal.
struct FOLSnapGuide {
    FOLPoint start;
    int direction = 0;  // 0 horizontal (offers its y), 1 vertical (offers its x)
};
// Snapping an object's rectangle to guide lines within the tolerance: the bottom edge is
// tried before the top against each horizontal line, the right before the left against
// each vertical line; the last non-zero offset within tolerance wins on each axis. Page
// lines come first, then the album's. Answers whether the rectangle moved; the moved
// rectangle keeps its origin's fractions and has whole width and height.
bool FOLSnapRect(FOLRect& rect, const std::vector<FOLSnapGuide>& guides, int tolerance);
