// The outlines the compositor draws itself: an object's inner, outer and centre outline
// along its outline path placed in its output rectangle, the text variant that keeps the
// stroke inside or outside the glyphs, and the page border.
#include "CExportManager.h"

#include "COutLineData.h"
#include "CPaintObj.h"

#include <QPainter>

namespace {

QPen outlinePen(const QColor& color, float width)
{
    // Square corners and flat ends; Qt measures the mitre limit from the join point, so
    // half the usual 10 widths.
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(5);
    return pen;
}

} // namespace

QTransform CExportManager::outlinePlacement(const OutlineObject& obj, const FOLRect& rect, float sx, float sy,
                                            float tx, float ty)
{
    QTransform transform = QTransform::fromScale(sx, sy) * QTransform::fromTranslate(tx, ty);
    if (obj.angle != 0) {
        const QPointF centre(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
        transform *= QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(obj.angle) *
                     QTransform::fromTranslate(centre.x(), centre.y());
    }
    return transform;
}

void CExportManager::drawOutline(QPainter& painter, const QPainterPath& path, const OutlineObject& obj,
                                 const FOLRect& rect, COutLineData& outline, unsigned type, bool bFill)
{
    if (obj.isText) {
        painter.save();
        drawOutlineForText(painter, path, obj, rect, outline, type);
        painter.restore();
        return;
    }
    // Another type has no width: nothing is drawn rather than a hairline.
    if ((type != kInner && type != kOuter && type != kCentre) || obj.baseWidth == 0 || obj.wB4 <= 0 ||
        obj.hB4 <= 0 || path.isEmpty())
        return;
    const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const float t = float(outline.m_iOutline);
    const float s = w / obj.baseWidth;
    const float o = type == kCentre ? 0 : t * s;
    // A traced shape's outer outline is the band outside it, as on the page view.
    const bool outside = type == kOuter && obj.traced;
    const float grow = outside ? 0 : type == kInner ? -o : type == kOuter ? o : 0;
    const float shift = -grow / 2;
    const QTransform placement =
        outlinePlacement(obj, rect, (w + grow) / float(obj.wB4), (h + grow) / float(obj.hB4), x + shift, y + shift);
    const QColor color = outline.getPatternBrush(rect, false);
    if (!color.isValid())
        return;
    const QPainterPath placed = placement.map(path);
    if (outside) {
        COutLineData::paintOutsideBand(painter, placed, color, COutLineData::outerBand(int(t)) * s, bFill);
        return;
    }
    if (!bFill && obj.traced) {
        // A traced edge turns in small steps: its stroke is measured, so it has no holes.
        COutLineData::paintEdgeBand(painter, placed, color, COutLineData::strokeWidth(outline.m_iOutline, false, int(type)) * s);
        return;
    }
    painter.save();
    if (bFill)
        painter.fillPath(placed, color);
    else
        painter.strokePath(placed, outlinePen(color, COutLineData::strokeWidth(outline.m_iOutline, false, int(type)) * s));
    painter.restore();
}

void CExportManager::drawOutlineForText(QPainter& painter, const QPainterPath& path, const OutlineObject& obj,
                                        const FOLRect& rect, COutLineData& outline, unsigned type)
{
    if ((type != kInner && type != kOuter && type != kCentre) || obj.baseWidth == 0 || obj.wB4 <= 0 ||
        obj.hB4 <= 0 || path.isEmpty())
        return;
    const float w = rect.size.width, h = rect.size.height;
    const float s = w / obj.baseWidth;
    const float t = float(outline.m_iOutline);
    const QTransform placement =
        outlinePlacement(obj, rect, w / float(obj.wB4), h / float(obj.hB4), rect.origin.x, rect.origin.y);
    const QColor color = outline.getPatternBrush(rect, false);
    if (!color.isValid())
        return;
    const float width = COutLineData::strokeWidth(int(t), true, int(type)) * s;
    const QPainterPath placed = placement.map(path);
    // Round ends and joins, as the page view strokes a text's outlines.
    const QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (type == kCentre) {
        painter.strokePath(placed, pen);
        return;
    }
    if (type == kInner) {
        // Only the half of the stroke inside the glyphs remains.
        painter.setClipPath(placed, Qt::IntersectClip);
        painter.strokePath(placed, pen);
        return;
    }
    // Outer: what lay inside the glyphs is put back after the stroke, so only the half
    // outside remains.
    QImage* target = tempBMP ? tempBMP : dynamic_cast<QImage*>(painter.device());
    const QRectF bounds = placed.boundingRect();
    QImage under;
    QRect area;
    if (target) {
        area = painter.transform().mapRect(bounds).toAlignedRect().intersected(target->rect());
        under = target->copy(area);
    }
    painter.strokePath(placed, pen);
    if (under.isNull())
        return;
    painter.save();
    const QTransform toDevice = painter.transform();
    painter.resetTransform();
    painter.setClipPath(toDevice.map(placed), Qt::IntersectClip);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), under);
    painter.restore();
}

void CExportManager::drawOutLineForCanvas(QPainter& painter, const FOLRect& rect, const CPaintObj& obj,
                                          COutLineData& outline, unsigned type, bool bExport, float pageScale)
{
    if (type != kInner || !(pageScale > 0))
        return;
    const QColor color = outline.getPatternBrush(obj.m_rcPosition, bExport);
    // Stroked on the edge, so only its inner half lands on the page: the band the page
    // view shows, in output pixels.
    const float width = 2 * COutLineData::pageBorderBand(outline.m_iOutline) * pageScale;
    if (!color.isValid() || !(width > 0))
        return;
    QPainterPath border;
    border.addRect(QRectF(0, 0, rect.size.width, rect.size.height));
    painter.save();
    painter.strokePath(border, outlinePen(color, width));
    painter.restore();
}

QPainterPath CExportManager::flipGraphicsHorizontalPath(const QPainterPath& path, int width)
{
    return QTransform(-1, 0, 0, 1, width, 0).map(path);
}
