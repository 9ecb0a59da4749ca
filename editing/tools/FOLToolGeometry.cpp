/*
 * Computes the geometry of editing gestures: angles for rotation, steps for moves, constrained
 * line ends, selection bands, guide positions and the snap to guides. The functions keep no state
 * between calls, so the caller holds the press point, the last point and the starting angles and
 * passes them in. Page y grows downward, so positive angles turn clockwise on screen. Fractions
 * are mostly cut toward zero, which makes steps and angles whole numbers. The direction from
 * FOLMovingDirection is the code that FOLConstrainStep expects, and both guide movers write their
 * result through placeGuide.
 */
#include "FOLToolGeometry.h"

#include "FOLKeyTable.h"
#include "GridLine.h"

#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace {

int wholeDegrees(double degrees)
{
    // Trigonometry can land a hair below a whole degree, and plain truncation would then lose one:
    // 44.9999999999 gives 45 here, while 44.7 still gives 44 and -44.7 gives -44.
    const double nearest = std::round(degrees);
    if (std::abs(degrees - nearest) < 1e-9)
        return static_cast<int>(nearest);
    return static_cast<int>(std::trunc(degrees));
}

} // namespace

int FOLWholeDegrees(double radians)
{
    return wholeDegrees(radians * 180.0 / std::numbers::pi);
}

int FOLPointerAngle(const FOLPoint& centre, const FOLPoint& p)
{
    return FOLWholeDegrees(std::atan2(double(p.y) - centre.y, double(p.x) - centre.x));
}

// The result lies above -180 and up to 180. The remainder keeps its sign in C++, so both sides
// need a fold: 270 becomes -90, -270 becomes 90, and -180 becomes 180.
int FOLReduceAngle(int degrees)
{
    int n = degrees % 360;
    if (n > 180)
        n -= 360;
    else if (n <= -180)
        n += 360;
    return n;
}

int FOLTrackerAngle(const FOLPoint& centre, const FOLPoint& p, int startAngle, int initialAngle)
{
    // The vector from the pointer to the centre, turned back by 180 degrees.
    const double radians = std::atan2(double(centre.y) - p.y, double(centre.x) - p.x);
    const double degrees = radians * 180.0 / std::numbers::pi;
    // Adding 180 makes this the pointer's direction from the centre, measured from startAngle.
    // With centre (0,0), pointer (0,10) and startAngle 0 it is -90 + 180 = 90; an initialAngle of
    // 100 then makes 190, folded to -170.
    double a = degrees - startAngle + 180.0;
    if (a >= 360.0)
        a -= 360.0;
    const int whole = wholeDegrees(a);
    int n = (whole + initialAngle) % 360;
    if (n > 180)
        n -= 360;
    return n;
}

namespace {

QTransform turnAbout(const FOLPoint& centre, double degrees)
{
    // Qt applies the last call first: the centre moves to the origin, the turn happens there, and
    // the first translate moves it back. Swapping the translates would turn about another point.
    QTransform t;
    t.translate(centre.x, centre.y);
    t.rotate(degrees);
    t.translate(-centre.x, -centre.y);
    return t;
}

FOLPoint centreOf(const FOLRect& r)
{
    return FOLPoint{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

} // namespace

std::vector<FOLPoint> FOLRotatedCorners(const FOLRect& object, const FOLRect& base, int angle)
{
    // The pivot is the centre of object, not of base, so a base that is larger or offset still
    // turns together with the object.
    const QTransform t = turnAbout(centreOf(object), angle);
    const float x = base.origin.x, y = base.origin.y, w = base.size.width, h = base.size.height;
    const QPointF corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    std::vector<FOLPoint> turned;
    for (const QPointF& c : corners) {
        const QPointF m = t.map(c);
        turned.push_back(FOLPoint{float(m.x()), float(m.y())});
    }
    return turned;
}

FOLBound FOLTurnedBound(const FOLRect& object, int delta)
{
    const FOLPoint c = centreOf(object);
    QPainterPath path;
    path.addRect(object.origin.x, object.origin.y, object.size.width, object.size.height);
    // Only the size of the turned outline is used, laid evenly around the unchanged centre. A 100
    // by 50 object at (0,0) turned by 90 gives left 25, top -25, right 75, bottom 75.
    const QRectF b = turnAbout(c, delta).map(path).boundingRect();
    const float w = float(b.width()), h = float(b.height());
    return FOLBound{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
}

bool FOLInRotationRing(const FOLRect& handleRect, const FOLPoint& p)
{
    const FOLRect& r = handleRect;
    const auto inside = [&p](float x, float y, float w, float h) {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    };
    if (!inside(r.origin.x, r.origin.y, r.size.width, r.size.height))
        return false;
    // The inner half of each side is cut out. In an 8 by 8 handle the ring is the outer 2 units,
    // and a point exactly on the inner border is not in it.
    const float dx = r.size.width / 4, dy = r.size.height / 4;
    return !inside(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

FOLPoint FOLConstrainLineEnd(const FOLPoint& anchor, const FOLPoint& p)
{
    const double dx = double(anchor.x) - p.x, dy = double(anchor.y) - p.y;
    const double length = std::trunc(std::sqrt(dx * dx + dy * dy));
    // The direction from the anchor to the pointer, in degrees from 0 to 360.
    const double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi + 180.0;
    // Pointer (10,6) from anchor (0,0) has length 11 and about 31 degrees, which rounds to 45; 11
    // * 0.707 is cut to 7, so the end is (7,7).
    const double snapped = std::round(degrees / 45.0) * 45.0 * std::numbers::pi / 180.0;
    // The tiny push away from zero keeps a product such as 9.9999999999 from being cut to 9.
    const double ox = std::trunc(length * std::cos(snapped) + (std::cos(snapped) >= 0 ? 1e-9 : -1e-9));
    const double oy = std::trunc(length * std::sin(snapped) + (std::sin(snapped) >= 0 ? 1e-9 : -1e-9));
    return FOLPoint{float(anchor.x + ox), float(anchor.y + oy)};
}

FOLPoint FOLDragStep(const FOLPoint& last, const FOLPoint& p)
{
    return FOLPoint{std::trunc(p.x - last.x), std::trunc(p.y - last.y)};
}

FOLPoint FOLConstrainStep(const FOLPoint& step, int movingDirection)
{
    if (movingDirection == 1)
        return FOLPoint{step.x, 0};
    if (movingDirection == 2)
        return FOLPoint{0, step.y};
    return step;
}

int FOLMovingDirection(const FOLPoint& press, const FOLPoint& p)
{
    // A pointer still on the press point also gives 1, the horizontal direction.
    return p.y == press.y ? 1 : 2;
}

FOLPoint FOLArrowOffset(int keyCode, float zoomScale)
{
    // One screen unit in page units: 0.5 at zoom 2. A zoom of zero or less falls back to 1, which
    // avoids the division.
    const float unit = zoomScale > 0 ? 1.0f / zoomScale : 1.0f;
    switch (keyCode) {
    case kFOLKeyLeftArrow: return FOLPoint{-unit, 0};
    case kFOLKeyRightArrow: return FOLPoint{unit, 0};
    case kFOLKeyDownArrow: return FOLPoint{0, unit};
    case kFOLKeyUpArrow: return FOLPoint{0, -unit};
    default: return FOLPoint{0, 0};
    }
}

namespace {

// Keeps the end points and the rectangle in step; the rectangle is 10 units thick and centred on
// the line, so a horizontal guide at y 200 covers 195 to 205.
void placeGuide(GridLine& guide, const FOLPoint& start, const FOLPoint& end)
{
    guide.setGirddLine_Start_Point(start);
    guide.setGirddLine_End_Point(end);
    if (guide.getGirddLine_Direction() == 0)
        guide.setGirddLineRect(FOLMakeRect(start.x, start.y - 5, end.x - start.x, 10));
    else
        guide.setGirddLineRect(FOLMakeRect(start.x - 5, start.y, 10, std::abs(end.y - start.y)));
}

} // namespace

// A guide moves only across its own direction. Other keys return false and leave it untouched.
bool FOLNudgeGuide(GridLine& guide, int keyCode)
{
    const bool horizontal = guide.getGirddLine_Direction() == 0;
    FOLPoint d{0, 0};
    if (!horizontal && keyCode == kFOLKeyLeftArrow)
        d.x = -1;
    else if (!horizontal && keyCode == kFOLKeyRightArrow)
        d.x = 1;
    else if (horizontal && keyCode == kFOLKeyDownArrow)
        d.y = 1;
    else if (horizontal && keyCode == kFOLKeyUpArrow)
        d.y = -1;
    else
        return false;
    const FOLPoint s = guide.getGirddLine_Start_Point(), e = guide.getGirddLine_End_Point();
    placeGuide(guide, FOLPoint{s.x + d.x, s.y + d.y}, FOLPoint{e.x + d.x, e.y + d.y});
    return true;
}

bool FOLDragGuide(GridLine& guide, const FOLRect& bounds, const FOLPoint& p)
{
    const float left = bounds.origin.x, top = bounds.origin.y;
    const float right = left + bounds.size.width, bottom = top + bounds.size.height;
    // Both coordinates are tested whichever way the guide runs; within 10 units of an edge the
    // guide stays where it was.
    if (p.x < left + 10 || p.x > right - 10 || p.y < top + 10 || p.y > bottom - 10)
        return false;
    if (guide.getGirddLine_Direction() == 0)
        placeGuide(guide, FOLPoint{left, p.y}, FOLPoint{right, p.y});
    else
        placeGuide(guide, FOLPoint{p.x, top}, FOLPoint{p.x, bottom});
    return true;
}

FOLRect FOLBandRect(const FOLPoint& press, const FOLPoint& p)
{
    return FOLMakeRect(std::min(press.x, p.x), std::min(press.y, p.y), std::abs(p.x - press.x),
                       std::abs(p.y - press.y));
}

namespace {

// One axis of the snap: the far edge is tried before the near one against each line.
// Answers the last non-zero offset within tolerance (0 when none).
int axisOffset(float nearEdge, float farEdge, const std::vector<float>& lines, int tolerance)
{
    int k = 0;
    int found = 0;
    for (const float g : lines) {
        const int far = static_cast<int>(std::trunc(farEdge - g));
        if (std::abs(far) <= tolerance) {
            // A far edge exactly on the line gives 0 and the near edge is not tried; an offset
            // found earlier stays.
            k = far;
        } else {
            const int near = static_cast<int>(std::trunc(nearEdge - g));
            if (std::abs(near) <= tolerance)
                k = near;
        }
        if (k != 0)
            found = k;
    }
    return found;
}

} // namespace

bool FOLSnapRect(FOLRect& rect, const std::vector<FOLSnapGuide>& guides, int tolerance)
{
    std::vector<float> horizontal, vertical;
    for (const FOLSnapGuide& g : guides)
        (g.direction == 0 ? horizontal : vertical).push_back(g.direction == 0 ? g.start.y : g.start.x);
    float l = rect.origin.x, t = rect.origin.y;
    float r = l + rect.size.width, b = t + rect.size.height;
    const int ky = axisOffset(t, b, horizontal, tolerance);
    const int kx = axisOffset(l, r, vertical, tolerance);
    // An object already aligned, or out of reach, leaves rect untouched, fractions included.
    if (ky == 0 && kx == 0)
        return false;
    t -= ky;
    b -= ky;
    l -= kx;
    r -= kx;
    rect = FOLMakeRect(l, t, std::abs(std::trunc(r - l)), std::abs(std::trunc(b - t)));
    return true;
}
