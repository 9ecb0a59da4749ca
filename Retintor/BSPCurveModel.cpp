/*
 * Edits a curve's control points and turns them into integer samples or a 256-entry table. The
 * edits limit a point's x by its neighbours. Both outputs take the points from allPoints, solve x
 * and y separately with tangents and evaluate each piece through Segments. Nothing is cached, so
 * each call works from the points as they stand.
 */
#include "BSPCurveModel.h"

#include <algorithm>
#include <cmath>

void BSPCurveModel::reset()
{
    m_start = QPointF(0, 255);
    m_end = QPointF(255, 0);
    m_interior.clear();
}

bool BSPCurveModel::insertPoint(int after, QPointF p)
{
    if (static_cast<int>(m_interior.size()) >= kMaxInteriorPoints)
        return false;
    // An index out of range is pulled in rather than refused: with 3 points, −1 inserts at 0 and 9
    // appends at 3.
    const int at = std::clamp(after + 1, 0, static_cast<int>(m_interior.size()));
    m_interior.insert(m_interior.begin() + at, p);
    movePoint(at, p); // keeps it between its neighbours
    return true;
}

void BSPCurveModel::movePoint(int index, QPointF p)
{
    if (index < 0 || index >= static_cast<int>(m_interior.size()))
        return;
    const double left = index == 0 ? m_start.x() : m_interior[index - 1].x();
    const double right = index + 1 == static_cast<int>(m_interior.size()) ? m_end.x() : m_interior[index + 1].x();
    // Neighbours at 10 and 20 confine x to 11..19.
    p.setX(std::clamp(p.x(), std::min(left + 1, right), std::max(right - 1, left)));
    p.setY(std::clamp(p.y(), 0.0, 255.0));
    m_interior[index] = p;
}

void BSPCurveModel::moveStart(QPointF p)
{
    // A first interior point at 40 stops the start at 37. The clamp to 0..255 comes last, so near
    // the border the gap may shrink: a point at 2 gives the limit −1, and the start stops at 0.
    const double limit = m_interior.empty() ? m_end.x() - 5 : m_interior.front().x() - 3;
    m_start = QPointF(std::clamp(std::min(p.x(), limit), 0.0, 255.0), std::clamp(p.y(), 0.0, 255.0));
}

void BSPCurveModel::moveEnd(QPointF p)
{
    const double limit = m_interior.empty() ? m_start.x() + 5 : m_interior.back().x() + 3;
    m_end = QPointF(std::clamp(std::max(p.x(), limit), 0.0, 255.0), std::clamp(p.y(), 0.0, 255.0));
}

void BSPCurveModel::removePoint(int index)
{
    if (index >= 0 && index < static_cast<int>(m_interior.size()))
        m_interior.erase(m_interior.begin() + index);
}

std::vector<QPointF> BSPCurveModel::allPoints() const
{
    std::vector<QPointF> points;
    points.push_back(m_start);
    points.insert(points.end(), m_interior.begin(), m_interior.end());
    points.push_back(m_end);
    return points;
}

// Needs at least two values, which allPoints guarantees by holding both ends. The end offsets are
// fixed at a third of their chord; the inner ones follow from them. For 0, 60, 255 the ends give
// 20 and 65, and the middle (255 − 20 − 65) / 4 = 42.5.
void BSPCurveModel::tangents(const std::vector<double>& p, std::vector<double>& d) const
{
    const size_t n = p.size();
    d.assign(n, 0.0);
    d[0] = (p[1] - p[0]) / 3;
    d[n - 1] = (p[n - 1] - p[n - 2]) / 3;
    if (n < 3)
        return;
    // d[i-1] + 4 d[i] + d[i+1] = p[i+1] - p[i-1], solved forwards and back.
    std::vector<double> a(n, 0.0), bi(n, 0.0);
    bi[1] = -0.25;
    a[1] = (p[2] - p[0] - d[0]) * 0.25;
    for (size_t l = 2; l <= n - 2; ++l) {
        // The factors stay between −0.27 and −0.25, so the divisor stays above 3.7 and cannot
        // reach zero.
        bi[l] = -1 / (bi[l - 1] + 4);
        a[l] = -(p[l + 1] - p[l - 1] - a[l - 1]) * bi[l];
    }
    for (size_t i = n - 2; i >= 1; --i)
        d[i] = d[i + 1] * bi[i] + a[i];
}

namespace {
// The offset at a point is added for the segment leaving it and subtracted for the one arriving,
// so the two join without a kink.
struct Segments {
    std::vector<QPointF> points;
    std::vector<double> dx, dy;
    QPointF at(size_t i, double t) const
    {
        const double s = 1 - t;
        const double b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
        const QPointF& p0 = points[i];
        const QPointF& p1 = points[i + 1];
        return {p0.x() * b0 + (p0.x() + dx[i]) * b1 + (p1.x() - dx[i + 1]) * b2 + p1.x() * b3,
                p0.y() * b0 + (p0.y() + dy[i]) * b1 + (p1.y() - dy[i + 1]) * b2 + p1.y() * b3};
    }
};
} // namespace

std::vector<QPoint> BSPCurveModel::samples() const
{
    Segments s{allPoints(), {}, {}};
    std::vector<double> px, py;
    for (const QPointF& p : s.points) {
        px.push_back(p.x());
        py.push_back(p.y());
    }
    tangents(px, s.dx);
    tangents(py, s.dy);
    std::vector<QPoint> out;
    for (size_t i = 0; i + 1 < s.points.size(); ++i)
        for (int k = 0; k < kSamplesPerSegment; ++k) {
            // t reaches both 0 and 1, so an inner point is sampled twice and each segment keeps
            // its full run: one interior point gives 52 samples.
            const QPointF q = s.at(i, k / double(kSamplesPerSegment - 1));
            // The curve can swing beyond its control points, hence the clamp; the cast drops the
            // fraction, so 99.9 becomes 99.
            out.emplace_back(std::clamp(static_cast<int>(q.x()), 0, 255), std::clamp(static_cast<int>(q.y()), 0, 255));
        }
    return out;
}

FOLEdtrTable BSPCurveModel::table() const
{
    Segments s{allPoints(), {}, {}};
    std::vector<double> px, py;
    for (const QPointF& p : s.points) {
        px.push_back(p.x());
        py.push_back(p.y());
    }
    tangents(px, s.dx);
    tangents(py, s.dy);

    auto output = [](double y) { return static_cast<uint8_t>(std::clamp(std::lround(255.0 - y), 0L, 255L)); };
    FOLEdtrTable lut{};
    const int startX = static_cast<int>(std::ceil(m_start.x()));
    const int endX = static_cast<int>(std::floor(m_end.x()));
    // A start at 10.2 fills entries 0 to 11, an end at 200.7 entries 200 to 255; the walk below
    // writes only between them.
    for (int a = 0; a <= std::min(255, startX); ++a)
        lut[a] = output(m_start.y());
    for (int a = std::max(0, endX); a <= 255; ++a)
        lut[a] = output(m_end.y());

    // A dense walk along every segment; each input between two consecutive samples takes
    // the output interpolated between them, so no entry is left out.
    constexpr int kDense = 512;
    QPointF prev = s.points.front();
    for (size_t i = 0; i + 1 < s.points.size(); ++i)
        for (int k = 1; k <= kDense; ++k) {
            const QPointF q = s.at(i, k / double(kDense));
            const double x0 = std::min(prev.x(), q.x()), x1 = std::max(prev.x(), q.x());
            // Most steps are short: one from 40.3 to 41.2 writes entry 41 alone, one holding no
            // whole number writes nothing. Where the curve doubles back in x, the later step wins.
            for (int a = std::max(startX + 1, static_cast<int>(std::ceil(x0))); a <= std::min(endX - 1, static_cast<int>(std::floor(x1)));
                 ++a) {
                // Measured from prev, not x0, so t is also right for a step running leftwards; a
                // step without width would divide by zero.
                const double t = x1 > x0 ? (a - prev.x()) / (q.x() - prev.x()) : 0.0;
                lut[a] = output(prev.y() + t * (q.y() - prev.y()));
            }
            prev = q;
        }
    return lut;
}
