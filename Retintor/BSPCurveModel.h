#pragma once
#include "FOLMac_Edtr_Tables.h"

#include <QPoint>
#include <QPointF>
#include <vector>

// One tone curve of the curves adjustment, in the curve view's coordinates: x the input
// level 0..255 left to right, y = 255 − output level. A start and an end point and up to 15
// interior control points, joined by cubic Bézier segments whose tangents solve the
// smooth-spline system; the curve gives a 256-entry table of output levels.
class BSPCurveModel {
public:
    static constexpr int kMaxInteriorPoints = 15;
    static constexpr int kSamplesPerSegment = 26;

    BSPCurveModel() { reset(); }

    // Straight from (0, 255) to (255, 0), no interior points.
    void reset();
    const std::vector<QPointF>& interior() const { return m_interior; }
    QPointF startPoint() const { return m_start; }
    QPointF endPoint() const { return m_end; }

    // Inserts a point after interior index `after` (−1 before the first); false when full.
    bool insertPoint(int after, QPointF p);
    // Moves an interior point, kept strictly between its neighbours' inputs.
    void movePoint(int index, QPointF p);
    // The ends stay left and right of the interior points.
    void moveStart(QPointF p);
    void moveEnd(QPointF p);
    void removePoint(int index);

    // All points in curve order: start, interior, end.
    std::vector<QPointF> allPoints() const;
    // Integer samples along the curve, 26 a segment: for drawing and hit testing.
    std::vector<QPoint> samples() const;
    // Every entry filled: below the start input the start's output, above the end input
    // the end's output, between them the curve's output at that input, rounded.
    FOLEdtrTable table() const;
    bool isIdentity() const { return table() == FOLEdtrIdentityTable(); }

private:
    // Offsets to the neighbouring Bézier control points, one third of the derivative.
    void tangents(const std::vector<double>& p, std::vector<double>& d) const;

    QPointF m_start, m_end;
    std::vector<QPointF> m_interior;
};
