/*
 * Stores a cubic path as one run of nodes and control points, edits it, hit-tests it, draws it and
 * archives it. The building and editing methods keep the node count in step with the point count,
 * and the index arithmetic in the hit tests and drawing relies on that. Hit tests record the
 * current point and handle, which burn reads to draw the tangent lines. For a finished, live
 * correction region burn also makes the photo on demand, and it ends by refreshing the bounds that
 * draw and moveTo start from.
 */
#include "CDrawBezier.h"

#include "CDrawPhoto.h"
#include "CDrawRect.h"
#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacEnhancementDocument.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Limit for archived coordinates, applied to the absolute value.
constexpr float kMaxCoordinate = 1.0e6f;
constexpr float kDefaultLineWidth = 1.0f;
// More nodes than any outline of a photo has; a larger count marks a damaged file.
constexpr int32_t kMaxPathPoints = 3 * 4'000'000;

// Gives 1 for a missing canvas and for a zoom of zero or less, so callers can divide by the
// result.
float zoomOf(const CEnhancementCanvas* canvas)
{
    const float z = canvas ? canvas->mZoomScale() : 1.0f;
    return z > 0 ? z : 1.0f;
}

const CEnhancementCanvas* canvasOf(const FOLMacEnhancementDocument* document)
{
    return document ? document->canvas() : nullptr;
}

QPointF qp(const FOLPoint& p) { return {p.x, p.y}; }

bool inSquare(const FOLPoint& p, const FOLPoint& centre, float half)
{
    return FOLPointInRect(p, FOLMakeRect(centre.x - half, centre.y - half, 2 * half, 2 * half));
}

} // namespace

CDrawBezier::CDrawBezier()
{
    // Handle size until burn first runs with a view and sets it to 5; hitHalfSide reads it too.
    m_nSize = 3;
}

CDrawBezier::~CDrawBezier() = default;

// --- building ---------------------------------------------------------------------------------

void CDrawBezier::AddPoint(const FOLPoint& point)
{
    // Adding (10, 20) to an empty path stores (10, 20) and (11, 21). A second point brings the run
    // to 5 points and 2 nodes, with index 4, its outgoing control point, current. To close, the
    // caller sets IsFinished first and calls once more: the argument is then ignored and the run
    // becomes 7 points and 3 nodes.
    if (m_nArrPts.empty()) {
        m_nArrPts = {point, FOLPoint{point.x + 1, point.y + 1}};
        m_nCurPt = 1;
    } else if (IsFinished) {
        // Taken by value, since a reference into the vector could dangle after the first
        // push_back.
        const FOLPoint first = m_nArrPts.front();
        m_nArrPts.push_back(first);
        m_nArrPts.push_back(first);
        m_nCurPt = -1;
    } else {
        m_nArrPts.insert(m_nArrPts.end(), 3, point);
        m_nCurPt = m_nPts() - 1;
    }
    ++nHandles;
    nCurHandle = nHandles;
}

void CDrawBezier::RemoveLastPoint()
{
    // Two points are node 0 and its control point, which stay.
    if (IsFinished || m_nPts() <= 2)
        return;
    // The last three points are the node and its two control points, so 8 points become 5 and the
    // 3n - 1 rule still holds.
    m_nArrPts.resize(m_nArrPts.size() - 3);
    --nHandles;
    nCurHandle = nHandles;
}

void CDrawBezier::setPoints(std::vector<FOLPoint> points, int handles, bool finished)
{
    // The counts are taken as given; pointsFitNodes is the check for data that may not match.
    m_nArrPts = std::move(points);
    nHandles = handles;
    IsFinished = finished;
    m_nCurPt = -1;
    nCurHandle = -1;
    // Comes after IsFinished is set, because GetBoundRect leaves out the last point of an open
    // path.
    RecalcBounds();
}

bool CDrawBezier::pointsFitNodes(int points, int handles, bool finished)
{
    // Three closed nodes need 7 points, two open ones need 5. The 64-bit product keeps a huge node
    // count from an archive from overflowing.
    if (finished)
        return handles >= 2 && static_cast<int64_t>(points) == 3 * static_cast<int64_t>(handles) - 2;
    return handles >= 1 && static_cast<int64_t>(points) == 3 * static_cast<int64_t>(handles) - 1;
}

// --- hit tests ----------------------------------------------------------------------------------

float CDrawBezier::hitHalfSide(int extra) const
{
    const CEnhancementCanvas* canvas = canvasOf(m_pDocument);
    const float zoom = zoomOf(canvas);
    const int h = canvas ? static_cast<int>(static_cast<float>(m_nSize) / zoom * 0.5f) : 3;
    return static_cast<float>(h + extra) / zoom;
}

// Nodes are counted from 1 here, so node i lies at 3i - 3 and its outgoing control point at 3i -
// 2. A miss clears the current point, while a live region returns before anything changes.
int CDrawBezier::getCtrlPt(const FOLPoint& point)
{
    if (isLiveRegion())
        return -1;
    const float half = hitHalfSide(1);
    for (int i = 1; i <= nHandles; ++i) {
        const int node = 3 * i - 3, control = 3 * i - 2;
        // A closing node has no outgoing control point to make current.
        if (!validIndex(control))
            break;
        if (inSquare(point, m_nArrPts[static_cast<size_t>(node)], half)) {
            m_nCurPt = control;
            nCurHandle = i;
            return control;
        }
    }
    m_nCurPt = -1;
    return -1;
}

// Unlike getCtrlPt, a miss leaves the current point as it was.
int CDrawBezier::getCurrentPt(const FOLPoint& point)
{
    if (isLiveRegion())
        return -1;
    const float half = hitHalfSide(3);
    for (int i = 1; i <= nHandles; ++i) {
        // The node is tried before its control points, so it wins when they lie on top of it, as
        // they do on a freshly added node. For i = 2 the order is 3, 2, 4. The first node has no
        // incoming control point; its -1 is skipped by validIndex, as is the missing outgoing one
        // of a closing node.
        for (const int index : {3 * i - 3, i > 1 ? 3 * i - 4 : -1, 3 * i - 2}) {
            if (!validIndex(index))
                continue;
            if (inSquare(point, m_nArrPts[static_cast<size_t>(index)], half)) {
                m_nCurPt = index;
                nCurHandle = i;
                return index;
            }
        }
    }
    return -1;
}

// Tests only the origin of the rectangle, not its size. The polygon runs straight through the
// stored points, control points included, so near the edge the answer can differ from the drawn
// curve.
bool CDrawBezier::intersects(const FOLRect& rect) const
{
    if (!IsFinished || m_nArrPts.size() < 3)
        return false;
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(m_nArrPts.size()));
    for (const FOLPoint& p : m_nArrPts)
        polygon << qp(p);
    return polygon.containsPoint(qp(rect.origin), Qt::WindingFill);
}

// --- node editing -----------------------------------------------------------------------------------

void CDrawBezier::AddPointBefore(const FOLPoint& point)
{
    const int hit = getCurrentPt(point);
    // Nodes lie at multiples of 3. Node 0 has no segment ending at it, and a hit on a control
    // point changes nothing.
    if (hit <= 0 || hit % 3 != 0)
        return;
    const FOLPoint& p0 = m_nArrPts[static_cast<size_t>(hit - 3)];
    const FOLPoint& p1 = m_nArrPts[static_cast<size_t>(hit - 2)];
    const FOLPoint& p2 = m_nArrPts[static_cast<size_t>(hit - 1)];
    const FOLPoint& p3 = m_nArrPts[static_cast<size_t>(hit)];
    const double t = 0.5, u = 1.0 - t;
    // Bernstein weights at t = 0.5: 0.125, 0.375, 0.375 and 0.125. With nodes at x = 0 and x = 10
    // and the control points on their nodes, x is 0.375 * 10 + 0.125 * 10 = 5.
    const double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
    const double x = b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x;
    const double y = b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y;
    // Computed before the insert, which invalidates the references p0 to p3. The fraction is cut
    // off, so the node lands on whole coordinates.
    const FOLPoint middle{static_cast<float>(std::trunc(x)), static_cast<float>(std::trunc(y))};
    // The three copies go in front of the hit node's incoming control point. With hit = 3 they
    // take indices 2 to 4, and the old incoming point and node move to 5 and 6.
    m_nArrPts.insert(m_nArrPts.begin() + (hit - 1), 3, middle);
    ++nHandles;
    nCurHandle = nHandles;
    // Without a current point burn draws no tangent lines.
    m_nCurPt = -1;
}

void CDrawBezier::RemoveNodeAt(const FOLPoint& point)
{
    const int hit = getCurrentPt(point);
    // Node 0 stays, and so does a closing node (it has no outgoing control point).
    if (hit <= 0 || hit % 3 != 0 || !validIndex(hit + 1))
        return;
    // Erases the incoming control point, the node and the outgoing one. The neighbours keep their
    // own control points, which now shape the joined segment, and 7 closed points become 4, still
    // 3n - 2 for two nodes.
    m_nArrPts.erase(m_nArrPts.begin() + (hit - 1), m_nArrPts.begin() + (hit + 2));
    --nHandles;
    m_nCurPt = -1;
    nCurHandle = -1;
}

// --- geometry -------------------------------------------------------------------------------------

FOLRect CDrawBezier::GetBoundRect() const
{
    // The last point of an open path is an outgoing control point that shapes no segment yet, so
    // it is left out. The other control points count, which makes the box contain the curve but
    // sometimes larger than it.
    const size_t count = IsFinished ? m_nArrPts.size() : (m_nArrPts.empty() ? 0 : m_nArrPts.size() - 1);
    if (count == 0)
        return FOLRect{};
    float minX = m_nArrPts[0].x, maxX = minX, minY = m_nArrPts[0].y, maxY = minY;
    for (size_t i = 1; i < count; ++i) {
        minX = std::min(minX, m_nArrPts[i].x);
        maxX = std::max(maxX, m_nArrPts[i].x);
        minY = std::min(minY, m_nArrPts[i].y);
        maxY = std::max(maxY, m_nArrPts[i].y);
    }
    return FOLMakeRect(minX, minY, maxX - minX, maxY - minY);
}

// Shifts the points by the difference between the two origins, so m_position has to match the
// points beforehand. The size of the rectangle does not scale the path.
void CDrawBezier::moveTo(const FOLRect& rect, CEnhancementCanvas* pView)
{
    if (m_blLock || rect == m_position)
        return;
    const float dx = rect.origin.x - m_position.origin.x, dy = rect.origin.y - m_position.origin.y;
    for (FOLPoint& p : m_nArrPts) {
        p.x += dx;
        p.y += dy;
    }
    m_position = rect;
    if (pView)
        pView->setNeedsDisplay();
    if (m_pDocument)
        m_pDocument->updateChangeCount(true);
}

QPainterPath CDrawBezier::painterPath(int count) const
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // A count beyond the stored points is cut down, so callers may pass a larger one.
    count = std::min(count, m_nPts());
    if (count <= 0)
        return path;
    path.moveTo(qp(m_nArrPts[0]));
    // Each step takes two control points and the next node, and the node just reached starts the
    // next segment. Seven points give segments at s = 0 and s = 3; leftover points that do not
    // complete a segment are ignored.
    for (int s = 0; s + 3 < count; s += 3)
        path.cubicTo(qp(m_nArrPts[static_cast<size_t>(s + 1)]), qp(m_nArrPts[static_cast<size_t>(s + 2)]),
                     qp(m_nArrPts[static_cast<size_t>(s + 3)]));
    return path;
}

// --- drawing ---------------------------------------------------------------------------------------

void CDrawBezier::drawBeziers(QPainter& painter, const QColor& colour, int count, float zoom, bool dashed) const
{
    QPen pen(colour);
    // Below zoom 1 the pen widens to stay visible: at 0.5 it is 2 units wide, from 1 upwards it
    // stays 1.
    pen.setWidthF(zoom < 1.0f ? kDefaultLineWidth / zoom : kDefaultLineWidth);
    if (dashed)
        pen.setDashPattern({5, 5, 5, 5});
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(painterPath(count));
    painter.restore();
}

void CDrawBezier::fillBezierPath(QPainter& painter, const QColor& colour) const
{
    painter.fillPath(painterPath(m_nPts()), colour);
}

void CDrawBezier::draw(CEnhancementCanvas* pView, QPainter& painter)
{
    burn(pView, painter, m_position);
}

void CDrawBezier::drawTangent(QPainter& painter, int node, int control, float zoom, int half)
{
    // Lets burn ask for a neighbour that may not exist, such as the outgoing control point of a
    // closing node.
    if (!validIndex(node) || !validIndex(control))
        return;
    const FOLPoint a = m_nArrPts[static_cast<size_t>(node)], b = m_nArrPts[static_cast<size_t>(control)];
    QPen pen(Qt::white);
    pen.setWidthF(kDefaultLineWidth / zoom);
    painter.setPen(pen);
    painter.drawLine(qp(a), qp(b));
    const float side = static_cast<float>(m_nSize) / zoom;
    painter.fillRect(QRectF(std::trunc(b.x) - half / zoom, std::trunc(b.y) - half / zoom, side, side), Qt::white);
    const float grow = 5.0f / zoom;
    // The box around the line with a margin of 5 / zoom on each side. Each tangent overwrites it,
    // so it describes the last one drawn.
    m_lastRect = FOLMakeRect(std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::fabs(a.x - b.x) + 2 * grow,
                             std::fabs(a.y - b.y) + 2 * grow);
}

void CDrawBezier::burn(CEnhancementCanvas* pView, QPainter& painter, const FOLRect& rect)
{
    CEnhancementContext& context = FOLEnhancementContext();
    const int mode = context.currentMode();
    // Correction regions are skipped in the lasso mode and cut-out shapes in the colour-correction
    // mode, before any photo is made.
    if (m_blColorCorrection && mode == kModeLasso)
        return;
    if (!m_blColorCorrection && mode == kModeColorCorrect)
        return;
    // The photo is made at the first draw that finds the region finished and live without one.
    // While m_pPhoto stays null, later draws try again.
    if (IsFinished && m_blColorCorrection && !m_pPhoto && m_blcanColorCorrect)
        createPhotoObjForCorrection();
    // The photo is a picture, drawn as it is; only the outline inverts what lies under it.
    if (m_pPhoto)
        m_pPhoto->burn(pView, painter, rect);
    // Checked after the photo is drawn, so hiding the selection removes the outline and handles
    // but keeps the correction visible.
    if (context.displayFlags() & kFlagHideSelection)
        return;
    if (m_nArrPts.empty())
        return;
    const float zoom = zoomOf(pView);
    nTrackerSize = 5;
    int half = 3;
    if (pView) {
        m_nSize = nTrackerSize;
        half = nTrackerSize / 2;
    }

    painter.save();
    // White drawn with the difference mode inverts what lies beneath, which keeps the handles
    // visible on light and dark pictures.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    if (m_nCurPt != -1 && nCurHandle != -1) {
        // Node 0 of an open path has only an outgoing control point, so one line is enough.
        if (m_nCurPt == 1 || (m_nCurPt == 0 && !IsFinished)) {
            drawTangent(painter, 0, 1, zoom, half);
        } else {
            // The handle counts from 1: handle 2 gives node 3, with lines to points 4 and 2.
            const int node = 3 * (nCurHandle - 1);
            drawTangent(painter, node, node + 1, zoom, half);
            // For node 0 of a closed path the incoming control point is the one appended on
            // closing, next to last in the run: index 5 of 7 points.
            if (nHandles > 1 && m_nCurPt != 0)
                drawTangent(painter, node, node - 1, zoom, half);
            else if (m_nCurPt == 0 && IsFinished)
                drawTangent(painter, node, m_nPts() - 2, zoom, half);
        }
    }
    painter.restore();

    if (nHandles > 0) {
        painter.save();
        if (IsFinished && mode == kModeColorCorrect) {
            drawBeziers(painter, Qt::green, m_nPts(), zoom, false);
        } else if (IsFinished) {
            // The mask view fills the shape at half opacity, black when inverted and white
            // otherwise; the normal view draws just the outline in the same colours.
            if (context.displayFlags() & kFlagMaskView)
                fillBezierPath(painter, QColor::fromRgbF(m_blIsInvert ? 0 : 1, m_blIsInvert ? 0 : 1,
                                                         m_blIsInvert ? 0 : 1, 0.5f));
            else
                drawBeziers(painter, m_blIsInvert ? Qt::black : Qt::white, m_nPts(), zoom, false);
        } else {
            // An unfinished path gets a ring around node 0, where it will close. Below zoom 1 the
            // ring grows in image units: a size of 5 becomes 10 at zoom 0.5.
            const FOLPoint n0 = m_nArrPts.front();
            float side = zoom >= 1.0f ? static_cast<float>(m_nSize) : static_cast<float>(m_nSize) / zoom;
            const float off = zoom >= 1.0f ? static_cast<float>(half) : static_cast<float>(half) / zoom;
            if (side <= 0)
                side = 2;
            QPen circle(mode == kModeColorCorrect ? Qt::magenta : Qt::green);
            circle.setWidthF(1.0f / zoom);
            painter.setPen(circle);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(n0.x - off, n0.y - off, side, side));
            drawBeziers(painter, mode == kModeColorCorrect ? Qt::green : Qt::magenta, m_nPts() - 1, zoom, false);
        }
        painter.restore();
    }
    // Has to stay last: draw passes m_position itself as rect, so an earlier refresh would change
    // the rectangle handed to the photo. AddPoint and the node edits do not update the bounds, so
    // they catch up here.
    RecalcBounds();
}

void CDrawBezier::drawTracker(CEnhancementCanvas* pView, QPainter& painter)
{
    CEnhancementContext& context = FOLEnhancementContext();
    if (context.displayFlags() & kFlagHideSelection)
        return;
    const int mode = context.currentMode();
    if ((mode == kModeLasso && m_blColorCorrection) || (mode == kModeColorCorrect && !m_blColorCorrection))
        return;
    nTrackerSize = 5;
    const int half = pView ? nTrackerSize / 2 : 3;
    const float zoom = zoomOf(pView);
    // A live region shows a dashed outline and no node squares, matching the hit tests, which
    // refuse it.
    if (mode == kModeColorCorrect && IsFinished && isLiveRegion())
        drawBeziers(painter, Qt::magenta, m_nPts(), zoom, true);
    const bool squares =
        IsFinished && (mode == kModeLasso || (mode == kModeColorCorrect && m_blColorCorrection && !m_blcanColorCorrect));
    if (!squares)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    const float side = static_cast<float>(nTrackerSize) / zoom;
    // Stops before the closing node, which is a copy of node 0. A second white square on the same
    // spot in difference mode would cancel the first.
    for (int k = 0; k <= nHandles - 2; ++k) {
        if (!validIndex(3 * k))
            break;
        const FOLPoint n = m_nArrPts[static_cast<size_t>(3 * k)];
        painter.fillRect(QRectF(n.x - half, n.y - half, side, side), Qt::white);
    }
    painter.restore();
}

// --- selection, copies, archive ---------------------------------------------------------------------

void CDrawBezier::onSelect() { regionSelected(); }

void CDrawBezier::onDeSelect() { regionDeselected(); }

std::unique_ptr<CDrawObj> CDrawBezier::clone(FOLMacEnhancementDocument*) const
{
    return std::make_unique<CDrawBezier>();
}

// The order of the fields is the format, and initWithCoder must read them in the same order. The
// current point, the photo and its settings are not stored.
void CDrawBezier::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.encodeInt32(m_nPts());
    for (const FOLPoint& p : m_nArrPts) {
        coder.encodeFloat(p.x);
        coder.encodeFloat(p.y);
    }
    coder.encodeInt32(IsFinished ? 1 : 0);
    coder.encodeInt32(m_blIsInvert ? 1 : 0);
    coder.encodeInt32(nHandles);
    coder.encodeInt32(m_blColorCorrection ? 1 : 0);
}

bool CDrawBezier::initWithCoder(FOLArchiveReader& coder)
{
    int32_t count = 0;
    if (!coder.decodeInt32(count) || count < 0 || count > kMaxPathPoints)
        return false;
    // Points are read one by one, so a count larger than the data fails at the data's end
    // instead of allocating for it.
    std::vector<FOLPoint> points;
    points.reserve(static_cast<size_t>(std::min(count, 4096)));
    for (int32_t i = 0; i < count; ++i) {
        FOLPoint p{};
        if (!coder.decodeFloat(p.x) || !coder.decodeFloat(p.y))
            return false;
        // The finite test is needed beside the limit, because a NaN compares false with any bound
        // and would pass.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kMaxCoordinate ||
            std::fabs(p.y) > kMaxCoordinate)
            return false;
        points.push_back(p);
    }
    int32_t finished = 0, invert = 0, handles = 0, correction = 0;
    if (!coder.decodeInt32(finished) || !coder.decodeInt32(invert) || !coder.decodeInt32(handles) ||
        !coder.decodeInt32(correction))
        return false;
    for (const int32_t flag : {finished, invert, correction})
        if (flag != 0 && flag != 1)
            return false;
    // Until this check passes, everything read sits in locals, so a refused record leaves the path
    // unchanged. Seven points with 3 nodes pass as finished and fail as open.
    if (!pointsFitNodes(count, handles, finished == 1))
        return false;
    // Everything else starts from the defaults, as a freshly made path.
    m_nCurPt = -1;
    nCurHandle = -1;
    m_nMode = 0;
    m_blcanColorCorrect = false;
    m_pPhoto.reset();
    m_PhotoFilter = image_filter_type{};
    m_PhotoTone = image_tone_type{};
    m_nArrPts = std::move(points);
    IsFinished = finished == 1;
    m_blIsInvert = invert == 1;
    nHandles = handles;
    m_blColorCorrection = correction == 1;
    return true;
}

// --- correction photo -------------------------------------------------------------------------------

bool CDrawBezier::createPhotoObjForCorrection()
{
    FOLMacCMBitmap* image = m_pDocument ? m_pDocument->mCMBitmap() : nullptr;
    // No image or no closed path means there is nothing to make, which does not count as a
    // failure.
    if (!image || !IsFinished || m_nArrPts.empty())
        return true;
    // The bounds of every point, kept inside the image.
    FOLRect all = GetBoundRect();
    const float w = static_cast<float>(image->pixelsWide()), h = static_cast<float>(image->pixelsHigh());
    const float x0 = std::clamp(all.origin.x, 0.0f, w), y0 = std::clamp(all.origin.y, 0.0f, h);
    // Using x0 and y0 as lower limits keeps the size from going negative. A path from -20 to 200
    // in an image 1000 wide gives 0 to 200; one wholly left of the image gives width 0 and ends at
    // the next test.
    const float x1 = std::clamp(FOLMaxX(all), x0, w), y1 = std::clamp(FOLMaxY(all), y0, h);
    const FOLRect bounds = FOLMakeRect(x0, y0, x1 - x0, y1 - y0);
    // Measured after clamping, so a large path that barely reaches into the image gets no photo
    // either.
    if (bounds.size.width <= 10 || bounds.size.height <= 10)
        return true;
    const QPainterPath path = painterPath(m_nPts());
    FOLRegionCrop crop;
    // The callback paints the shape in the crop's own coordinates. It holds path and bounds by
    // reference, so it must not be kept beyond this function.
    std::unique_ptr<FOLMacCMBitmap> region = FOLMakeRegionImage(
        *image, bounds,
        [&path, &bounds](QPainter& painter, const FOLRegionCrop& c) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            // Set before the translation, because ox and oy are relative to the crop. With a shape
            // starting at x = 200 and a crop at cx = 50, ox is 150, and the translation moves the
            // path's 200 to that same 150.
            painter.setClipRect(QRectF(c.ox, c.oy, bounds.size.width, bounds.size.height));
            painter.translate(-static_cast<double>(c.cx), -static_cast<double>(c.cy));
            painter.fillPath(path, QColor(255, 255, 255, 255));
        },
        &crop);
    if (!region)
        return false;
    // The region image is needed only for this call, which writes it to the file the photo refers
    // to; it is freed on return.
    return makeCorrectionPhoto(m_pDocument, *region, crop);
}
