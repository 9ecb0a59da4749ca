/*
 * Fills rectangles, ellipses and rounded rectangles with a solid, texture or gradient brush. Each
 * public fill builds the path of its outline and hands it to one common routine, which chooses by
 * the brush's actual class. That routine paints the path, uses it as a clip, or leaves the shape
 * to the gradient. Rounded rectangles first need their radii converted from the object's page
 * units to bitmap pixels. The result tells whether the brush was of a known kind, not whether
 * anything was painted.
 */
#include "FOLMac_DrawCanvas.h"
#include "FOLUnits.h"

#include "CFillPattern.h"
#include "CPaintObj.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"
#include "TEDrawGradient.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Angles of the axial drawing modes 0 to 3.
constexpr float kAxialAngles[] = {0.0f, 90.0f, 54.0f, 134.0f};
// Modes below this one index kAxialAngles, so the table needs an entry for each of them.
constexpr int32_t kFirstAtCentre = 4;
constexpr int32_t kSecondAtCentre = 5;

// One axis of cornerRadii: page units to bitmap pixels by the bitmap's own ratio.
double pixelsPerUnit(double bitmapSide, float baseSide, float positionSide)
{
    // A bitmap 200 pixels wide for a base 50 units wide gives 4 pixels per unit. The position's
    // side serves only when the base side is 0, and with both at 0 the units pass as pixels, which
    // avoids a division by zero.
    if (baseSide != 0)
        return bitmapSide / std::fabs(baseSide);
    if (positionSide != 0)
        return bitmapSide / std::fabs(positionSide);
    return 1.0;
}

void fillGradient(QPainter& context, const GradientBrush& brush, const QRectF& rect, bool ellipse)
{
    const int32_t mode = brush.modeOfDrawing();
    // An unknown mode draws nothing and must stop here, before it could index the angle table.
    if (mode < 0 || mode > kSecondAtCentre)
        return;
    // Mode 5 puts the brush's second colour at the centre, where the shading starts.
    const TEDrawGradient gradient =
        mode == kSecondAtCentre
            ? TEDrawGradient::gradientWithBeginningColor(brush.gradientColor2(), brush.gradientColor1())
            : TEDrawGradient::gradientWithBeginningColor(brush.gradientColor1(), brush.gradientColor2());
    if (mode >= kFirstAtCentre) {
        if (ellipse)
            gradient.ellipsePathGradientFillRect(context, rect);
        else
            gradient.rectanglGradientFillRect(context, rect);
        return;
    }
    if (ellipse)
        gradient.ellipseLinearGradientFillRect(context, rect, kAxialAngles[mode]);
    else
        gradient.fillRect(context, rect, kAxialAngles[mode]);
}

void fillTexture(QPainter& context, const TextureBrush& brush, const QRectF& rect, const QPainterPath* clip)
{
    // Without a bitmap, or with one that gives no image, nothing is drawn, yet the caller still
    // reports the brush as handled.
    const auto& bitmap = brush.getTextureImageRep();
    if (!bitmap)
        return;
    const QImage image = FOLImageFromBitmap(*bitmap);
    if (image.isNull())
        return;
    context.save();
    context.setRenderHint(QPainter::SmoothPixmapTransform);
    context.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps a clip the caller has already set; replacing it would let the texture
    // spill out of it.
    if (clip)
        context.setClipPath(*clip, Qt::IntersectClip);
    // Width and height scale separately: a 100 x 50 image in a 300 x 300 rectangle grows 3 times
    // across and 6 times down.
    context.drawImage(rect, image);
    context.restore();
}

} // namespace

bool FOLMac_DrawCanvas::fillRectangle(QPainter& context, const Brush* brush, const QRectF& rect) const
{
    // Only a solid brush uses this path; textures and gradients work from the rectangle itself.
    QPainterPath path;
    path.addRect(rect);
    return fill(context, brush, rect, Outline::Rectangle, path);
}

bool FOLMac_DrawCanvas::fillEllipse(QPainter& context, const Brush* brush, const QRectF& rect) const
{
    QPainterPath path;
    path.addEllipse(rect);
    return fill(context, brush, rect, Outline::Ellipse, path);
}

bool FOLMac_DrawCanvas::fillRoundRectPath(QPainter& context, const Brush* brush, const QRectF& rect,
                                          const QPointF& roundedness, const CPaintObj& shapeObject) const
{
    const QPointF radii = cornerRadii(rect, roundedness, shapeObject);
    const QPainterPath rounded =
        bezierPathWithRoundRect(rect, static_cast<float>(radii.x()), static_cast<float>(radii.y()));
    const std::optional<QPainterPath> path = quartzPath(rounded);
    return fill(context, brush, rect, Outline::RoundedRectangle, path ? *path : QPainterPath());
}

// The roundedness is a point in page units, not a pair of radii. The radii are its distances from
// the position's origin.x + width and from its origin.y. With origin.x 10, width 100 and a point
// at x 90, the distance is 20; a rectangle 200 pixels wide over a base of 100 doubles it to 40.
// Radii too large for the rectangle are cut down later, when the path is built.
QPointF FOLMac_DrawCanvas::cornerRadii(const QRectF& rect, const QPointF& roundedness, const CPaintObj& shapeObject)
{
    const FOLRect position = Normalized(shapeObject.m_rcPosition);
    const FOLRect base = Normalized(shapeObject.m_rcBaseRect);
    const double xr = std::fabs(position.origin.x + position.size.width - roundedness.x());
    const double yr = std::fabs(position.origin.y - roundedness.y());
    return {xr * pixelsPerUnit(std::fabs(rect.width()), base.size.width, position.size.width),
            yr * pixelsPerUnit(std::fabs(rect.height()), base.size.height, position.size.height)};
}

bool FOLMac_DrawCanvas::fill(QPainter& context, const Brush* brush, const QRectF& rect, Outline outline,
                             const QPainterPath& path) const
{
    // A null brush fails each of these casts and ends at the final return.
    if (auto* solid = dynamic_cast<const SolidBrush*>(brush)) {
        context.save();
        context.setRenderHint(QPainter::Antialiasing);
        context.fillPath(path, solid->solidColor());
        context.restore();
        // Set after the restore, the colour stays in the painter when the call ends; inside the
        // saved part it would be undone.
        context.setBrush(solid->solidColor());
        return true;
    }
    if (auto* texture = dynamic_cast<const TextureBrush*>(brush)) {
        // The whole texture is stretched over the rectangle; other outlines clip it.
        fillTexture(context, *texture, rect, outline == Outline::Rectangle ? nullptr : &path);
        return true;
    }
    if (auto* gradient = dynamic_cast<const GradientBrush*>(brush)) {
        // The gradient is drawn over the full rectangle and the clip cuts off the corners, so the
        // colours run as they would in a plain rectangle.
        if (outline == Outline::RoundedRectangle) {
            context.save();
            context.setRenderHint(QPainter::Antialiasing);
            context.setClipPath(path, Qt::IntersectClip);
            fillGradient(context, *gradient, rect, false);
            context.restore();
        } else {
            fillGradient(context, *gradient, rect, outline == Outline::Ellipse);
        }
        return true;
    }
    return false;
}

std::optional<QPainterPath> FOLMac_DrawCanvas::quartzPath(const QPainterPath& path)
{
    const int count = path.elementCount();
    if (count <= 0)
        return std::nullopt;
    QPainterPath copy;
    // A new path starts with the odd-even rule, so the source's rule has to be carried over for
    // overlapping parts to fill alike.
    copy.setFillRule(path.fillRule());
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            copy.moveTo(e.x, e.y);
        } else if (e.isLineTo()) {
            copy.lineTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < count) {
            // A curve's element holds the first control point; the second control point and
            // the end point follow as data elements.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            copy.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
            // Together with the loop's own step this passes all three elements of the curve: one
            // at index 2 is followed by index 5. A curve lacking its two data elements is left
            // out.
            i += 2;
        }
    }
    return copy;
}

QPainterPath bezierPathWithRoundRect(const QRectF& r, float xRadius, float yRadius)
{
    // A rectangle with negative sides is turned round first; otherwise half its width would be
    // negative and the radius limits below would fail.
    const QRectF rect = r.normalized();
    const float x = static_cast<float>(rect.x()), y = static_cast<float>(rect.y());
    const float w = static_cast<float>(rect.width()), h = static_cast<float>(rect.height());
    // A negative radius would turn the corners inside out.
    float xr = std::max(xRadius, 0.0f), yr = std::max(yRadius, 0.0f);
    // A radius stops at half the side: 70 on a width of 100 becomes 50, and the straight part
    // shrinks to nothing instead of running backwards.
    if (w * 0.5f <= xr)
        xr = w * 0.5f;
    if (h * 0.5f <= yr)
        yr = h * 0.5f;
    // These are the ends of the straight sides. With x 0, width 100 and radius 20 the top side
    // runs from 20 to 80.
    const float ix = x + xr, ix2 = x + w - xr, iy = y + yr, iy2 = y + h - yr;
    // Each control point lies this share of the radius beyond the end of a straight side, in line
    // with it, so side and corner join without a kink.
    const float k = 0.5522848f;

    QPainterPath path;
    // The outline starts at the left end of the top side and goes round by way of the right side.
    // With radii of 0 the curves shrink to points and plain corners remain.
    path.moveTo(ix, y);
    path.lineTo(ix2, y);
    path.cubicTo(ix2 + k * xr, y, x + w, iy - k * yr, x + w, iy);
    path.lineTo(x + w, iy2);
    path.cubicTo(x + w, iy2 + k * yr, ix2 + k * xr, y + h, ix2, y + h);
    path.lineTo(ix, y + h);
    path.cubicTo(ix - k * xr, y + h, x, iy2 + k * yr, x, iy2);
    path.lineTo(x, iy);
    path.cubicTo(x, iy - k * yr, ix - k * xr, y, ix, y);
    path.closeSubpath();
    return path;
}
