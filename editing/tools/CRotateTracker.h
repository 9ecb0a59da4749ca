#pragma once
#include "FOLGeometry.h"
#include "FOLToolGeometry.h"

#include <array>

class QPainter;

// The canvas's rotation handle: while the user drags around the selected object it turns
// the pointer's movement into a whole-degree angle from the object's own one, and draws the
// object's outline at that angle, dashed, with the angle written at its centre. The canvas
// owns one, positions it when it enters rotation mode and reads the angle at mouse-up.
class CRotateTracker {
public:
    CRotateTracker() = default;
    virtual ~CRotateTracker() = default;

    // object: the position rectangle (the rotated bounding box); base: the size before
    // rotation (its origin is not used); angle: the object's rotation angle.
    void SetPosition(const FOLRect& object, const FOLRect& base, int angle);
    // The modifier flags are not used.
    void OnLButtonDown(unsigned long flags, const FOLPoint& p);
    void OnMouseMove(unsigned long flags, const FOLPoint& p);
    void OnLButtonUp(unsigned long flags, const FOLPoint& p);
    void AngleCalculation(const FOLPoint& unused, const FOLPoint& p);
    // The object's angle turned by delta, in (-180, 180].
    void SetAngle(int delta);
    // The rotated outline and its bounds for the current angle.
    void SetAllvalue();
    // Minimum x, minimum y, maximum x and maximum y of the turned object.
    FOLRect GetBoundRect() const;
    // While tracking: the dashed outline (1 / zoom wide, dashes 4 / zoom, gaps 5 / zoom) and
    // the angle, white with a black edge in "Arial" at 24 / zoom, at the same screen size
    // at every zoom. Nothing otherwise.
    void Draw(QPainter& painter, float zoomScale) const;
    void DrawCenter() const {}
    void DrawHandleOnTrackerRect() const {}

    int angle() const { return m_nAngle; }
    int startAngle() const { return m_nStartAngle; }
    int initialAngle() const { return m_nInitialAngle; }
    bool isTracking() const { return m_bTracking; }
    FOLPoint center() const { return m_ptCenter; }
    const FOLRect& baseRect() const { return m_rcBase; }
    const std::array<FOLPoint, 4>& rotatedCorners() const { return m_pRotatedCorners; }

private:
    int m_nAngle = 0;
    int m_nStartAngle = 0;
    FOLPoint m_ptCenter{};
    FOLRect m_rcObject{};
    FOLRect m_rcBase{};
    std::array<FOLPoint, 4> m_pRotatedCorners{};
    int m_nInitialAngle = 0;
    bool m_bTracking = false;
    FOLBound m_rcBound;
};
