#pragma once
#include "FOLGeometry.h"

#include <cstdint>
#include <vector>

// Fits a run of points with a chain of cubic Bezier curves, each through four of its
// points; consecutive curves share their end points. Serves the enhancement editor's
// selection outlines.
class CBezierPath {
public:
    virtual ~CBezierPath() = default;

    // Keeps the points (not copied: they must outlive the fitting) and multiplies the
    // points per curve, 4 to start with, by factor.
    void SetBoundryPointsArray(const FOLPoint* points, uint32_t count, uint32_t factor);
    // The fitted points, start, two control points and end of the first curve, then two
    // control points and the end of each later one (3k + 1 points for k curves); empty
    // when there are fewer points than one curve takes.
    std::vector<FOLPoint> GetDrawBeziersPoints();
    // The number of points the last GetDrawBeziersPoints gave.
    uint32_t GetDrawBeziersTotalPoints() const { return m_nFitted; }

private:
    const FOLPoint* m_pPoints = nullptr;
    uint32_t m_nPoints = 0;
    uint32_t m_nPointsPerCurve = 4;
    uint32_t m_nFitted = 0;
};
