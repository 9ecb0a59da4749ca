// Thin strokes cut into clip rectangles few enough pixels each for Qt to paint them on the
// calling thread.
#include "FOLStrokePieces.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

struct Segment {
    QPointF a, b;
};

class Pieces {
public:
    Pieces(const QList<QPolygonF>& outline, const QList<qreal>& dashes, double pixelsPerUnit)
        : m_scale(pixelsPerUnit)
    {
        for (const QPolygonF& polygon : outline)
            for (qsizetype i = 1; i < polygon.size(); ++i)
                m_segments.push_back({polygon[i - 1], polygon[i]});
        qreal on = 0, all = 0;
        for (qsizetype i = 0; i < dashes.size(); ++i) {
            all += dashes[i];
            if (i % 2 == 0) {
                on += dashes[i];
                m_longestDash = std::max(m_longestDash, std::ceil(dashes[i]));
            }
        }
        if (all > 0)
            m_onShare = on / all;
    }

    // Cuts off the largest slice that fits from one end of `r`, across its longer side if
    // one fits there, until the rest fits; halves `r` where no slice fits either way.
    void split(QRect r, std::vector<QRect>& out) const
    {
        for (;;) {
            const double pixels = pixelsIn(r);
            if (pixels <= 0)
                return;
            // A rectangle this small cannot hold a batch, whatever the estimate says.
            if (pixels < kFOLThreadedSpanBatch || (r.width() <= 6 && r.height() <= 6)) {
                out.push_back(r);
                return;
            }
            const bool wide = r.width() >= r.height();
            bool acrossX = wide;
            int cut = largestCut(r, acrossX);
            if (!cut) {
                acrossX = !acrossX;
                cut = largestCut(r, acrossX);
            }
            if (!cut) {
                const int half = (wide ? r.width() : r.height()) / 2;
                split(slice(r, wide, half), out);
                r = rest(r, wide, half);
                continue;
            }
            if (pixelsIn(slice(r, acrossX, cut)) > 0)
                out.push_back(slice(r, acrossX, cut));
            r = rest(r, acrossX, cut);
        }
    }

private:
    static QRect slice(const QRect& r, bool acrossX, int k)
    {
        return acrossX ? QRect(r.x(), r.y(), k, r.height()) : QRect(r.x(), r.y(), r.width(), k);
    }
    static QRect rest(const QRect& r, bool acrossX, int k)
    {
        return acrossX ? r.adjusted(k, 0, 0, 0) : r.adjusted(0, k, 0, 0);
    }

    // The widest slice from the start of `r` across x (or y) that holds fewer pixels than a
    // batch and leaves some of `r`; 0 if not even one pixel's slice does.
    int largestCut(const QRect& r, bool acrossX) const
    {
        const auto fits = [&](int k) { return pixelsIn(slice(r, acrossX, k)) < kFOLThreadedSpanBatch; };
        int lo = 1, hi = (acrossX ? r.width() : r.height()) - 1;
        if (hi < lo || !fits(lo))
            return 0;
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (fits(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }

    // At least as many pixels as the pen paints in `r`. The stroker steps one pixel along
    // the longer axis and may round a pixel off the exact line or add one at a join, hence
    // the margin and the two extra steps per piece of a segment.
    double pixelsIn(const QRect& r) const
    {
        const double x0 = r.x() - 2.0, x1 = r.x() + r.width() + 2.0;
        const double y0 = r.y() - 2.0, y1 = r.y() + r.height() + 2.0;
        double sum = 0;
        for (const Segment& s : m_segments) {
            const double dx = s.b.x() - s.a.x(), dy = s.b.y() - s.a.y();
            double t0 = 0, t1 = 1;
            // Liang-Barsky: the part of the segment inside the widened rectangle.
            const auto keep = [&](double p, double q) {
                if (p == 0)
                    return q >= 0;
                const double t = q / p;
                if (p < 0) {
                    if (t > t1)
                        return false;
                    t0 = std::max(t0, t);
                } else {
                    if (t < t0)
                        return false;
                    t1 = std::min(t1, t);
                }
                return true;
            };
            if (!keep(-dx, s.a.x() - x0) || !keep(dx, x1 - s.a.x()) || !keep(-dy, s.a.y() - y0) ||
                !keep(dy, y1 - s.a.y()))
                continue;
            const double steps = (std::max(std::abs(dx), std::abs(dy)) * (t1 - t0) + 2) * m_scale;
            sum += std::min(steps, m_onShare * steps + m_longestDash + 1);
        }
        return sum;
    }

    std::vector<Segment> m_segments;
    double m_scale = 1;
    double m_onShare = 1;
    double m_longestDash = 0;
};

} // namespace

std::vector<QRect> FOLStrokePieces(const QList<QPolygonF>& outline, const QList<qreal>& dashes, const QRect& area,
                                   double pixelsPerUnit)
{
    std::vector<QRect> pieces;
    if (area.isEmpty())
        return pieces;
    Pieces(outline, dashes, pixelsPerUnit).split(area, pieces);
    return pieces;
}

void FOLStrokeOnPaintingThread(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    QPaintDevice* device = painter.device();
    const QPaintEngine* engine = painter.paintEngine();
    const qreal ratio = device ? device->devicePixelRatio() : 1;
    // Only the raster engine splits its fills, and only a cosmetic pen of one pixel at most
    // is walked pixel by pixel; a clip rectangle lands on whole device pixels only at a
    // whole pixel ratio.
    const bool thin = pen.style() != Qt::NoPen && pen.isCosmetic() && pen.widthF() <= 1;
    if (!device || !engine || engine->type() != QPaintEngine::Raster || !thin || ratio != std::round(ratio)) {
        painter.strokePath(path, pen);
        return;
    }
    const QTransform toDevice = painter.combinedTransform();
    const QList<QPolygonF> outline = path.toSubpathPolygons(toDevice);
    QRectF bounds;
    for (const QPolygonF& polygon : outline)
        bounds |= polygon.boundingRect();
    QRectF reach = bounds.adjusted(-3, -3, 3, 3) & QRectF(0, 0, device->width(), device->height());
    if (painter.hasClipping())
        reach &= toDevice.mapRect(painter.clipBoundingRect()).adjusted(-1, -1, 1, 1);
    if (!std::isfinite(reach.x()) || !std::isfinite(reach.y()) || !std::isfinite(reach.width()) ||
        !std::isfinite(reach.height())) {
        painter.strokePath(path, pen);
        return;
    }
    const QRect area = reach.toAlignedRect();
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    const QList<qreal> dashes = pen.style() == Qt::SolidLine ? QList<qreal>{} : pen.dashPattern();
    const std::vector<QRect> pieces = FOLStrokePieces(outline, dashes, area, ratio * (smooth ? 2 : 1));
    if (pieces.size() <= 1) {
        painter.strokePath(path, pen);
        return;
    }
    const bool world = painter.worldMatrixEnabled(), view = painter.viewTransformEnabled();
    for (const QRect& piece : pieces) {
        painter.save();
        // The clip in device units; the path keeps the painter's transform, so every piece
        // walks the very same line.
        painter.setWorldMatrixEnabled(false);
        painter.setViewTransformEnabled(false);
        painter.setClipRect(piece, Qt::IntersectClip);
        painter.setWorldMatrixEnabled(world);
        painter.setViewTransformEnabled(view);
        painter.strokePath(path, pen);
        painter.restore();
    }
}
