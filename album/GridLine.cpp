/*
 * Stretches a guide line across the canvas, strokes it dashed and tells whether a point lies on
 * it. Draw stores the ends and the band that hits tests, so after a change of position or canvas
 * the band stays at its old place until the next Draw with the grid shown.
 */
#include "GridLine.h"

#include "FOLArchiver.h"

#include <QPainter>
#include <QPen>

QColor GridLine::drawColor(bool picked, bool universal)
{
    if (picked)
        return Qt::red;
    return universal ? Qt::green : Qt::blue;
}

void GridLine::Draw(QPainter* painter, const FOLRect& bounds, float zoomScale, bool gridShown, bool picked,
                    bool universal)
{
    if (!gridShown)
        return;
    // Only the coordinates along the line come from the bounds; its position comes from the start
    // point. A vertical line at x 40 on a canvas 300 high gets a band from 35 to 45, 300 high.
    if (m_enumGridDirection == 0) {
        m_ptStartPoint = {bounds.origin.x, m_ptStartPoint.y};
        m_ptEndPoint = {bounds.origin.x + bounds.size.width, m_ptEndPoint.y};
        m_rcGridRect = FOLMakeRect(bounds.origin.x, m_ptStartPoint.y - 5, bounds.size.width, 10);
    } else {
        m_ptStartPoint = {m_ptStartPoint.x, bounds.origin.y};
        m_ptEndPoint = {m_ptStartPoint.x, bounds.origin.y + bounds.size.height};
        m_rcGridRect = FOLMakeRect(m_ptStartPoint.x - 5, bounds.origin.y, 10, bounds.size.height);
    }
    // The ends and band are stored by now, so a call without a painter still refreshes them.
    if (!painter)
        return;
    // A zoom of 0 or less counts as 1, which avoids dividing by zero. At zoom 2 the pen is 0.5
    // wide, with dashes of 2 and gaps of 2.5.
    const float zoom = zoomScale > 0 ? zoomScale : 1.0f;
    QPen pen(drawColor(picked, universal));
    pen.setWidthF(1.0 / zoom);
    // The dash pattern is in units of the pen width, which already carries the zoom.
    pen.setDashPattern({4.0, 5.0});
    pen.setDashOffset(0);
    painter->save();
    painter->setPen(pen);
    painter->drawLine(QPointF(m_ptStartPoint.x, m_ptStartPoint.y), QPointF(m_ptEndPoint.x, m_ptEndPoint.y));
    painter->restore();
}

bool GridLine::hits(FOLPoint point) const
{
    const FOLRect& r = m_rcGridRect;
    // A band from 35 to 45 contains 35 but not 45, and an empty band contains no point.
    return point.x >= r.origin.x && point.x < r.origin.x + r.size.width && point.y >= r.origin.y
        && point.y < r.origin.y + r.size.height;
}

void GridLine::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    coder.endObject();
}

bool GridLine::initWithCoder(FOLArchiveReader& coder)
{
    // The line is reset to its defaults only after a successful read; a failed one leaves it
    // unchanged.
    if (!coder.beginObject() || !coder.endObject())
        return false;
    *this = GridLine();
    return true;
}
