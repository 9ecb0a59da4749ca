#pragma once
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

class Brush;
class CPaintObj;
class QPainter;

// The canvas fill painter: paints the inside of a rectangle, an inscribed ellipse or a
// rounded rectangle into a painter with a brush of the pattern manager. The brush's class
// says what to draw; a gradient brush's drawing mode picks the gradient operation.
//
// Every fill leaves the painter's clip, transform and render hints as it found them; a
// solid fill leaves the painter's brush set to its colour. The fills answer false only
// for a missing brush or a brush of no known class; a texture brush without a bitmap or a
// gradient brush with a drawing mode outside 0 to 5 draws nothing.
class FOLMac_DrawCanvas {
public:
    bool fillRectangle(QPainter& context, const Brush* brush, const QRectF& rect) const;
    bool fillEllipse(QPainter& context, const Brush* brush, const QRectF& rect) const;
    // The rounded rectangle in rect with the corner radii of cornerRadii(); the shape passes
    // its roundness handle as roundedness.
    bool fillRoundRectPath(QPainter& context, const Brush* brush, const QRectF& rect, const QPointF& roundedness,
                           const CPaintObj& shapeObject) const;

    // The corner radii for rect: |maxX − roundedness.x| and |minY − roundedness.y| of the
    // shape's position rectangle (page units), scaled by the ratio of rect to the shape's
    // base rectangle, from which the shape's bitmap is made. So a corner keeps its size
    // relative to the shape whether the bitmap is the reduced screen copy or full size.
    static QPointF cornerRadii(const QRectF& rect, const QPointF& roundedness, const CPaintObj& shapeObject);

    // A copy of path element by element; empty for a path without elements.
    static std::optional<QPainterPath> quartzPath(const QPainterPath& path);

private:
    enum class Outline { Rectangle, Ellipse, RoundedRectangle };
    bool fill(QPainter& context, const Brush* brush, const QRectF& rect, Outline outline,
              const QPainterPath& path) const;
};

// A rounded rectangle: radii are cut to half the sides (negative ones count as 0), then
// move to (x + xr, y), along the minimum-y edge, the corner to (x + w, y + yr), along the
// maximum-x edge, the corner to (x + w − xr, y + h), along the maximum-y edge, the corner
// to (x, y + h − yr), along the minimum-x edge and the corner back to the start. Corners
// are cubic curves with the control offset 0.5522848 × radius. Segments of zero length
// (radii of half a side) are not stored: the path keeps the same outline without them.
QPainterPath bezierPathWithRoundRect(const QRectF& rect, float xRadius, float yRadius);
