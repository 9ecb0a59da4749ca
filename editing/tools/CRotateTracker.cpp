/*
 * Turns pointer positions into a rotation angle and draws the turned outline. SetPosition() comes
 * first, then the press, the moves and the release. The angle is measured against the pointer's
 * direction at the press, so grabbing the object off its axis does not make it jump.
 */
#include "CRotateTracker.h"

#include "FOLFontLookup.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

void CRotateTracker::SetPosition(const FOLRect& object, const FOLRect& base, int angle)
{
    m_rcObject = object;
    m_ptCenter = FOLPoint{object.origin.x + object.size.width / 2, object.origin.y + object.size.height / 2};
    // Only the size of base counts: 80 x 40 in an object at (0, 0, 100, 100) becomes (10, 30, 80,
    // 40).
    m_rcBase = FOLMakeRect(m_ptCenter.x - base.size.width / 2, m_ptCenter.y - base.size.height / 2, base.size.width,
                           base.size.height);
    m_nInitialAngle = angle;
    m_nStartAngle = 0;
}

void CRotateTracker::OnLButtonDown(unsigned long, const FOLPoint& p)
{
    m_nStartAngle = FOLPointerAngle(m_ptCenter, p);
}

void CRotateTracker::OnMouseMove(unsigned long, const FOLPoint& p)
{
    // Set by movement and not by the press, so a press alone draws nothing.
    m_bTracking = true;
    AngleCalculation(p, p);
}

void CRotateTracker::OnLButtonUp(unsigned long, const FOLPoint& p)
{
    AngleCalculation(p, p);
    m_bTracking = false;
}

void CRotateTracker::AngleCalculation(const FOLPoint&, const FOLPoint& p)
{
    m_nAngle = FOLTrackerAngle(m_ptCenter, p, m_nStartAngle, m_nInitialAngle);
}

void CRotateTracker::SetAngle(int delta)
{
    int n = (m_nInitialAngle + delta) % 360;
    if (n > 180)
        n -= 360;
    m_nAngle = n;
}

// Has to run after the angle changes and before Draw() or GetBoundRect(), which read the stored
// results.
void CRotateTracker::SetAllvalue()
{
    const std::vector<FOLPoint> corners = FOLRotatedCorners(m_rcObject, m_rcBase, m_nAngle);
    std::copy(corners.begin(), corners.end(), m_pRotatedCorners.begin());
    // The object rectangle already encloses the object at its initial angle, so it is turned by
    // the difference alone, whereas the unrotated base above takes the full angle.
    m_rcBound = FOLTurnedBound(m_rcObject, m_nAngle - m_nInitialAngle);
}

FOLRect CRotateTracker::GetBoundRect() const
{
    return FOLMakeRect(m_rcBound.minX, m_rcBound.minY, m_rcBound.maxX, m_rcBound.maxY);
}

void CRotateTracker::Draw(QPainter& painter, float zoomScale) const
{
    if (!m_bTracking)
        return;
    const double z = zoomScale > 0 ? zoomScale : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPolygonF outline;
    for (const FOLPoint& c : m_pRotatedCorners)
        outline << QPointF(c.x, c.y);
    QPen dashed(Qt::black, 1.0 / z);
    // Qt measures dashes in pen widths: 4 and 5 screen units at a pen one screen unit wide.
    dashed.setDashPattern({4.0, 5.0});
    dashed.setDashOffset(0);
    dashed.setCosmetic(false);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(outline);

    QFont font;
    if (FOLFontFamilyExists("Arial"))
        font = QFont(QStringLiteral("Arial"));
    else
        qWarning("Arial font is missing in system");
    // Zoom 2 gives 12; the lower limit of 1 keeps the size valid at very large zooms.
    font.setPixelSize(std::max(1, int(std::lround(24.0 / z))));
    QPainterPath text;
    text.addText(0, 0, font, QString::number(m_nAngle));
    // The number's box starts at the centre and reads upright.
    const QRectF box = text.boundingRect();
    // Text is laid out from its baseline, so the offset of its box is subtracted.
    text.translate(m_ptCenter.x - box.left(), m_ptCenter.y - box.top());
    painter.setPen(QPen(Qt::black, 1.0 / z));
    painter.setBrush(Qt::white);
    painter.drawPath(text);
    painter.restore();
}
