/*
 * Approximates a point run stretch by stretch, solving for the cubic that passes through four
 * samples of each. SetBoundryPointsArray must come first. Points between the samples do not
 * influence the curve, so a larger factor gives a coarser outline.
 */
#include "CBezierPath.h"

#include <algorithm>

void CBezierPath::SetBoundryPointsArray(const FOLPoint* points, uint32_t count, uint32_t factor)
{
    m_pPoints = points;
    m_nPoints = points ? count : 0;
    // The factor compounds over calls: 2 given twice takes 4 to 8 and then to 16.
    m_nPointsPerCurve *= factor;
}

std::vector<FOLPoint> CBezierPath::GetDrawBeziersPoints()
{
    m_nFitted = 0;
    const uint32_t n = m_nPoints, r = m_nPointsPerCurve;
    if (r == 0 || n < r)
        return {};
    std::vector<FOLPoint> fitted;
    fitted.reserve(3 * ((n + r - 1) / r) + 1);
    for (uint32_t s = 0; s < n; s += r) {
        // The last stretch may be short. With n = 10 and r = 4 it starts at 8 with a = 2, samples
        // points 8, 8 and 9, and ends at 9, the last point.
        const uint32_t a = std::min(r, n - s);
        const FOLPoint p0 = m_pPoints[s];
        const FOLPoint q1 = m_pPoints[s + a / 3];
        const FOLPoint q2 = m_pPoints[s + 2 * a / 3];
        const FOLPoint p3 = m_pPoints[s + a < n ? s + a : n - 1];
        // The control points of the cubic through p0, q1, q2 and p3 at t = 0, 1/3, 2/3, 1.
        auto c1 = [](float p0, float q1, float q2, float p3) { return (-5 * p0 + 18 * q1 - 9 * q2 + 2 * p3) / 6; };
        auto c2 = [](float p0, float q1, float q2, float p3) { return (2 * p0 - 9 * q1 + 18 * q2 - 5 * p3) / 6; };
        if (s == 0)
            fitted.push_back(p0);
        fitted.push_back(FOLPoint{c1(p0.x, q1.x, q2.x, p3.x), c1(p0.y, q1.y, q2.y, p3.y)});
        fitted.push_back(FOLPoint{c2(p0.x, q1.x, q2.x, p3.x), c2(p0.y, q1.y, q2.y, p3.y)});
        fitted.push_back(p3);
        // Guards against a run of more than 2^32 points wrapping s round.
        if (s > UINT32_MAX - r)
            break;
    }
    m_nFitted = static_cast<uint32_t>(fitted.size());
    return fitted;
}
