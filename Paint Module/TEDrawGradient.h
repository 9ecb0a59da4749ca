#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QGradient>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class FOLArchiveReader;
class FOLArchiveWriter;
class FOLMacCMBitmap;
class QPainter;
class QTransform;

// One colour stop: calibrated RGB components and alpha (0 to 1) and a position.
struct _TEGradientElement {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    float position = 0;
};

// The gradient of the page objects, the page view, the toolbar skin and the export
// compositor: colour stops ordered by position, a colour function that interpolates
// linearly between them, and shadings painted through a QPainter.
//
// Every gradient owns its stops and colour domain, so gradients built on different
// threads never see each other; one instance is used by one thread at a time.
//
// Coordinates are those of the painter: with page coordinates y grows downward on
// screen, so "the minimum-y edge" is the upper edge of what the page view shows.
// Every painting operation saves the painter's state and restores it, so its clips,
// transforms and brushes do not outlast the call.
class TEDrawGradient {
public:
    // The two ends of an axial shading: the first stop at start, the last at end.
    struct TEAxis {
        QPointF start;
        QPointF end;
    };
    // A radial shading: both circles around centre, the first stop on the inner one.
    struct TERadius {
        QPointF centre;
        float startRadius = 0;
        float endRadius = 0;
    };

    // An empty gradient over the domain 0 to 1.
    TEDrawGradient() = default;

    // Two stops: beginning at 0, ending at 1.
    static TEDrawGradient gradientWithBeginningColor(const QColor& beginning, const QColor& ending);
    // The same with the colour domain 0 to fPosition: a shading input beyond fPosition
    // takes the colour at fPosition.
    static TEDrawGradient gradientWithBeginningColor(const QColor& beginning, const QColor& ending, float fPosition);

    TEDrawGradient copyWithZone() const { return *this; }

    // --- stops ---------------------------------------------------------------------------
    // Inserts a copy after every stop of a lower or equal position. A stop whose position
    // is not a number has no place in the order and is refused (false).
    bool addElement(const _TEGradientElement& element);
    // The removed stop, or colour 0, 0, 0, 0 with a position that is not a number.
    _TEGradientElement removeElementAtIndex(unsigned index);
    _TEGradientElement removeElementAtPosition(float position);
    // Null past the end.
    const _TEGradientElement* elementAtIndex(unsigned index) const;
    size_t elementCount() const { return m_elements.size(); }

    QColor colorAtPosition(float position) const;
    // Throws std::out_of_range past the end.
    QColor colorStopAtIndex(unsigned index) const;

    // Copies of this gradient with one stop more or less; the removals throw
    // std::out_of_range when there is no such stop.
    TEDrawGradient addColorStop(const QColor& color, float position) const;
    TEDrawGradient removeColorStopAtPosition(float position) const;
    TEDrawGradient removeColorStopAtIndex(unsigned index) const;
    // A copy whose stops all have the given alpha.
    TEDrawGradient gradientWithAlphaComponent(float alpha) const;

    // The piecewise-linear colour function: red, green, blue, alpha at t. Before the first
    // stop the first colour, after the last the last colour; no stops give 0, 0, 0, 0.
    std::array<float, 4> linearEvaluation(float t) const;
    static std::array<float, 4> linearEvaluation(const std::vector<_TEGradientElement>& elements, float t);

    // The colour function over the shading input 0 to 1 (the domain applied) as Qt
    // gradient stops, to be interpolated component by component.
    QGradientStops buildCGFunction() const;

    // --- archiving (keyed) -------------------------------------------------------------------
    // Writes the stops into the coder's current keyed object. False, with lastError(), for
    // a coder whose current object is not keyed.
    bool encodeWithCoder(FOLArchiveWriter& coder) const;
    // Replaces this gradient by the one in the coder's current keyed object. False, with
    // lastError() and no stops, for a missing or damaged gradient.
    bool initWithCoder(FOLArchiveReader& coder);
    // A whole archive holding only this gradient, and its reader.
    std::vector<uint8_t> archivedData() const;
    bool initWithData(const std::vector<uint8_t>& data);
    const std::string& lastError() const { return m_strLastError; }

    // --- painting ----------------------------------------------------------------------------
    // Axial shading at angleDegrees (0: minimum-x edge to maximum-x edge, 90: minimum-y
    // edge to maximum-y edge) whose ends touch the rectangle's two extreme corners.
    void fillRect(QPainter& painter, const QRectF& rect, float angleDegrees) const;
    void drawSwatchInRect(QPainter& painter, const QRectF& rect) const;
    // Radial shading around the rectangle's centre from startRadius to half the longer side,
    // extended on both sides, clipped to the rectangle.
    void radialFillRect(QPainter& painter, const QRectF& rect, int startRadius) const;
    // The first stop at the centre, the last on the four edges.
    void rectanglGradientFillRect(QPainter& painter, const QRectF& rect) const;
    // A band from an inner rectangle of rect2's size, centred in rect, to rect's edges.
    void rectanglGradientFillRect(QPainter& painter, const QRectF& rect, const QRectF& rect2) const;
    // The first stop at the centre, the last where the inscribed ellipse touches the edges.
    void ellipsePathGradientFillRect(QPainter& painter, const QRectF& rect) const;
    // The axial shading of fillRect, computed for the ellipse as if it were the unit circle.
    void ellipseLinearGradientFillRect(QPainter& painter, const QRectF& rect, float angleDegrees) const;

    // A swatch (the 45 degree shading over the whole bitmap) as a 32-bit bitmap.
    std::unique_ptr<FOLMacCMBitmap> swatchBitmap(int width, int height) const;

    // The geometry behind fillRect and radialFillRect.
    static TEAxis axialVector(const QRectF& rect, float angleDegrees);
    static TERadius radialVector(const QRectF& rect, int startRadius);

private:
    struct Band {
        QPointF from;
        QPointF to;
        std::array<QPointF, 7> polygon;
    };
    using Bands = std::array<Band, 4>;
    static Bands bandsFromCentre(const QRectF& rect, qreal overlap);
    static Bands bandsBetween(const QRectF& outer, qreal innerWidth, qreal innerHeight);

    void paintBands(QPainter& painter, const Bands& bands, const QPainterPath* clip, const QTransform& space) const;
    void paintAxial(QPainter& painter, const QPainterPath& region, const TEAxis& axis, const QTransform& space) const;
    static QColor clampedColor(const std::array<float, 4>& rgba);
    static _TEGradientElement elementFromColor(const QColor& color, float position);
    static _TEGradientElement missingElement();
    bool failDecode(std::string message);

    std::vector<_TEGradientElement> m_elements;
    // The colour function's domain is 0 to m_Position.
    float m_Position = 1.0f;
    mutable std::string m_strLastError;
};
