/*
 * Keeps colour stops sorted by position, evaluates them as a piecewise-linear colour, archives
 * them and paints them as axial, radial, rectangular and elliptical shadings. Stops enter through
 * addElement, whose ordering linearEvaluation and buildCGFunction rely on. A fill normalises its
 * rectangle, derives an axis, two circles or four bands from it, and has buildCGFunction turn the
 * stops into Qt stops while painting. Apart from the radial fill, painting ends in paintAxial,
 * reached directly or once per band through paintBands. A space transform lets the ellipse fills
 * do their geometry on a unit circle.
 */
#include "TEDrawGradient.h"

#include "FOLArchiver.h"
#include "FOLDeviceLayer.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <QImage>
#include <QPaintDevice>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

namespace {

constexpr float kPi = 3.14159265358979323846f;
// encodeWithCoder writes under these two keys and initWithCoder looks them up, so a changed
// spelling would make gradients already archived unreadable.
constexpr const char* kCountKey = "CTGradientElementCount";
constexpr const char* kElementsKey = "CTGradientElements";
constexpr const char* kNotKeyed = "Only supports NSKeyedArchiver coders";
// Two stops at one position make a step; Qt keeps only one stop per position, so the
// second goes this far after the first.
constexpr qreal kStepWidth = 1e-6;
// Corners this close past an axis end count as on it (float rounding of the axis).
constexpr qreal kAxisTolerance = 1e-4;

// Gives six decimals whatever the locale, for example 0.500000 for 0.5, because std::to_chars
// ignores the locale. The float positions passed here need at most 47 characters and so fit the
// buffer; a double too long for it comes back as nan.
std::string formatFixed(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("nan");
}

float unitValue(float v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0; // also maps NaN to 0
}

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The shading input of a point: 0 at the axis start, 1 at its end.
qreal axisInput(const QPointF& p, const QPointF& start, const QPointF& d, qreal length2)
{
    // Projects the point onto the axis. Dividing by the squared length makes up for d not being a
    // unit vector: with start (0, 0) and d (10, 0), the point (5, 7) gives 50 / 100 = 0.5.
    const QPointF v = p - start;
    return (v.x() * d.x() + v.y() * d.y()) / length2;
}

// The input changes linearly over the plane, so its extremes over a rectangle lie at corners, and
// testing the four corners covers the whole rectangle.
bool insideStrip(const QRectF& bounds, const QPointF& start, const QPointF& d, qreal length2)
{
    for (const QPointF& c : {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()}) {
        const qreal t = axisInput(c, start, d, length2);
        if (t < -kAxisTolerance || t > 1 + kAxisTolerance)
            return false;
    }
    return true;
}

// The area between the perpendiculars through both axis ends, wide enough to hold bounds.
QPainterPath stripPath(const QRectF& bounds, const QPointF& start, const QPointF& end)
{
    // The caller must make sure that start and end differ, since the normal is divided by the
    // distance between them; paintAxial does so before it calls this.
    const QPointF d = end - start;
    const qreal length = std::hypot(d.x(), d.y());
    const QPointF normal(-d.y() / length, d.x() / length);
    // No point of bounds is farther from start than the distance to the centre plus half the
    // diagonal, so this reach clears it on both sides. Bounds of 30 by 40 centred on start with an
    // axis of length 10 give 50 + 10 + 0 + 1 = 61.
    const qreal reach = std::hypot(bounds.width(), bounds.height()) + length +
                        std::hypot(bounds.center().x() - start.x(), bounds.center().y() - start.y()) + 1;
    QPainterPath strip;
    strip.addPolygon(QPolygonF({start + normal * reach, end + normal * reach, end - normal * reach,
                                start - normal * reach}));
    strip.closeSubpath();
    return strip;
}

// The ellipse as a polygon fine enough that no chord is visibly off the curve at the
// painter's scale; QPainterPath's own flattening is too coarse for small ellipses drawn large.
QPainterPath ellipsePolygon(const QPainter& painter, const QRectF& rect)
{
    const QTransform& device = painter.deviceTransform();
    // The root of the determinant is the mean enlargement from painter units to device pixels, so
    // the number of chords follows the size on the device, not the size in page units.
    const qreal scale = std::sqrt(std::fabs(device.determinant()));
    const qreal perimeter = kPi * (rect.width() + rect.height()) / 2 * (scale > 0 ? scale : 1);
    // About one chord for every two device pixels of an approximate perimeter. A 200 by 100
    // ellipse at scale 2 has a perimeter of about 942 and gets 471 chords; the limits keep tiny
    // ellipses round and huge ones affordable.
    const int count = static_cast<int>(std::clamp(perimeter / 2, 32.0, 4096.0));
    QPolygonF polygon;
    polygon.reserve(count + 1);
    const QPointF c = rect.center();
    const qreal rx = rect.width() / 2, ry = rect.height() / 2;
    for (int i = 0; i < count; ++i) {
        const qreal a = 2 * M_PI * i / count;
        polygon << QPointF(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(polygon);
    // The loop stops one step before the full turn, so closing the path supplies the last chord.
    path.closeSubpath();
    return path;
}

// Maps the corners from shading space to painter coordinates. Winding fill keeps an area filled
// that the outline goes round twice, where the odd-even rule would leave a hole.
QPainterPath polygonPath(const std::array<QPointF, 7>& points, const QTransform& space)
{
    QPolygonF polygon;
    for (const QPointF& p : points)
        polygon << space.map(p);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

} // namespace

// --- creation -------------------------------------------------------------------------------

TEDrawGradient TEDrawGradient::gradientWithBeginningColor(const QColor& beginning, const QColor& ending)
{
    TEDrawGradient gradient;
    gradient.addElement(elementFromColor(beginning, 0));
    gradient.addElement(elementFromColor(ending, 1));
    return gradient;
}

// Only the domain is shortened; the ending stop stays at 1. With fPosition 0.5 the shading
// therefore climbs to the halfway mix of the two colours and keeps it from there on.
TEDrawGradient TEDrawGradient::gradientWithBeginningColor(const QColor& beginning, const QColor& ending,
                                                          float fPosition)
{
    TEDrawGradient gradient = gradientWithBeginningColor(beginning, ending);
    gradient.m_Position = fPosition;
    return gradient;
}

// Goes through toRgb first so that a colour specified in another model, such as HSV, is read as
// red, green and blue too.
_TEGradientElement TEDrawGradient::elementFromColor(const QColor& color, float position)
{
    float r = 0, g = 0, b = 0, a = 0;
    color.toRgb().getRgbF(&r, &g, &b, &a);
    return _TEGradientElement{r, g, b, a, position};
}

// The position that is not a number marks "no such stop". addElement refuses such positions, so a
// stored stop can't be mistaken for this marker.
_TEGradientElement TEDrawGradient::missingElement()
{
    return _TEGradientElement{0, 0, 0, 0, std::numeric_limits<float>::quiet_NaN()};
}

// Stops hold their components unclamped, so values outside 0 to 1 are brought into range here, on
// the way to a QColor.
QColor TEDrawGradient::clampedColor(const std::array<float, 4>& rgba)
{
    return QColor::fromRgbF(unitValue(rgba[0]), unitValue(rgba[1]), unitValue(rgba[2]), unitValue(rgba[3]));
}

// --- stops ----------------------------------------------------------------------------------

bool TEDrawGradient::addElement(const _TEGradientElement& element)
{
    // Keeps m_elements sorted without ever re-sorting it. Adding 0.5 to stops at 0, 0.5, 0.5 and 1
    // puts the new one at index 3, after its equals, so the order of insertion decides which side
    // of a colour step a stop forms.
    const float position = element.position;
    if (std::isnan(position))
        return false;
    if (m_elements.empty() || position < m_elements.front().position) {
        m_elements.insert(m_elements.begin(), element);
        return true;
    }
    // After the last stop at or below the new position: equal positions keep their order.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        const bool last = i + 1 == m_elements.size();
        if (m_elements[i].position <= position && (last || m_elements[i + 1].position > position)) {
            m_elements.insert(m_elements.begin() + static_cast<std::ptrdiff_t>(i + 1), element);
            return true;
        }
    }
    m_elements.push_back(element);
    return true;
}

_TEGradientElement TEDrawGradient::removeElementAtIndex(unsigned index)
{
    if (index >= m_elements.size())
        return missingElement();
    const _TEGradientElement removed = m_elements[index];
    m_elements.erase(m_elements.begin() + index);
    return removed;
}

// Positions are compared exactly, so a value that differs by rounding finds nothing. Among stops
// at the same position the earliest inserted one goes first.
_TEGradientElement TEDrawGradient::removeElementAtPosition(float position)
{
    const auto it = std::find_if(m_elements.begin(), m_elements.end(),
                                 [position](const _TEGradientElement& e) { return e.position == position; });
    if (it == m_elements.end())
        return missingElement();
    const _TEGradientElement removed = *it;
    m_elements.erase(it);
    return removed;
}

// The pointer leads into the vector's storage and must not be kept across an insertion, a removal
// or an assignment to the gradient.
const _TEGradientElement* TEDrawGradient::elementAtIndex(unsigned index) const
{
    return index < m_elements.size() ? &m_elements[index] : nullptr;
}

// Works on the stop positions as stored and ignores m_Position; the shortened domain takes effect
// in buildCGFunction.
QColor TEDrawGradient::colorAtPosition(float position) const
{
    return clampedColor(linearEvaluation(position));
}

QColor TEDrawGradient::colorStopAtIndex(unsigned index) const
{
    const _TEGradientElement* e = elementAtIndex(index);
    if (!e)
        throw std::out_of_range("-[TEDrawGradient colorStopAtIndex:]: index (" + std::to_string(index) +
                                ") beyond bounds");
    return clampedColor({e->red, e->green, e->blue, e->alpha});
}

// This gradient stays unchanged. A position that is not a number is refused by addElement, and the
// result is then a plain copy.
TEDrawGradient TEDrawGradient::addColorStop(const QColor& color, float position) const
{
    TEDrawGradient copy = *this;
    copy.addElement(elementFromColor(color, position));
    return copy;
}

TEDrawGradient TEDrawGradient::removeColorStopAtPosition(float position) const
{
    TEDrawGradient copy = *this;
    // The removal reports a miss through the marker of missingElement, so testing the returned
    // position is enough to tell whether a stop was removed.
    if (std::isnan(copy.removeElementAtPosition(position).position))
        throw std::out_of_range("-[TEDrawGradient removeColorStopAtPosition:]: no such colorStop at position (" +
                                formatFixed(position) + ")");
    return copy;
}

TEDrawGradient TEDrawGradient::removeColorStopAtIndex(unsigned index) const
{
    TEDrawGradient copy = *this;
    if (std::isnan(copy.removeElementAtIndex(index).position))
        throw std::out_of_range("-[TEDrawGradient removeColorStopAtIndex:]: index (" + std::to_string(index) +
                                ") beyond bounds");
    return copy;
}

// Replaces each stop's own alpha instead of scaling it, so differences in transparency between the
// stops are lost in the copy.
TEDrawGradient TEDrawGradient::gradientWithAlphaComponent(float alpha) const
{
    TEDrawGradient copy = *this;
    for (_TEGradientElement& e : copy.m_elements)
        e.alpha = alpha;
    return copy;
}

// --- colour function ----------------------------------------------------------------------

std::array<float, 4> TEDrawGradient::linearEvaluation(float t) const
{
    return linearEvaluation(m_elements, t);
}

// Needs the stops in ascending order. With red 0 at 0.2 and red 1 at 0.6, t = 0.3 gives f = 0.1 /
// 0.4 = 0.25 and red 0.25.
std::array<float, 4> TEDrawGradient::linearEvaluation(const std::vector<_TEGradientElement>& elements, float t)
{
    if (elements.empty())
        return {0, 0, 0, 0};
    size_t left = 0, right = 1;
    // The strict comparison stops at the first of several stops sharing the position t. At a
    // colour step, t itself thus takes the earlier colour, and anything above it starts from the
    // later one.
    while (right < elements.size() && t > elements[right].position) {
        ++left;
        ++right;
    }
    const _TEGradientElement& l = elements[left];
    // With a single stop, or past the last one, there is no right neighbour; using the left stop
    // for both makes the tests below return its colour.
    const _TEGradientElement& r = right < elements.size() ? elements[right] : l;
    if (t <= l.position)
        return {l.red, l.green, l.blue, l.alpha};
    if (t >= r.position)
        return {r.red, r.green, r.blue, r.alpha};
    // The two returns above leave l.position < t < r.position for a numeric t, so the divisor is
    // above 0.
    const float f = (t - l.position) / (r.position - l.position);
    return {l.red + (r.red - l.red) * f, l.green + (r.green - l.green) * f, l.blue + (r.blue - l.blue) * f,
            l.alpha + (r.alpha - l.alpha) * f};
}

// For black at 0, white at 1 and m_Position 0.5 the result is black at 0, mid grey at 0.5 and mid
// grey at 1. Painting code gets its stops here, so the domain applies to all shadings alike.
QGradientStops TEDrawGradient::buildCGFunction() const
{
    // Inputs past the domain's end take its colour.
    const float end = m_Position >= 1 ? 1.0f : unitValue(m_Position);
    QGradientStops stops;
    // Keeps positions strictly rising: two stops at 0.5 become 0.5 and 0.500001. A stop pushed
    // beyond 1 by this is dropped.
    auto push = [&stops](qreal position, const std::array<float, 4>& rgba) {
        if (!stops.isEmpty() && position <= stops.last().first)
            position = stops.last().first + kStepWidth;
        if (position <= 1)
            stops.append(QGradientStop(position, clampedColor(rgba)));
    };
    // Stops outside the domain are left out, yet they still shape the colours at its ends, because
    // linearEvaluation sees the full list.
    for (const _TEGradientElement& e : m_elements) {
        if (!(e.position >= 0 && e.position <= end))
            continue;
        // A second stop at the domain's end is never reached: the function stops there.
        if (e.position == end && !stops.isEmpty() && stops.last().first >= end)
            continue;
        // Ensures a stop at 0 even when the first usable one comes later. With black at -1 and
        // white at 1, input 0 gets the mid grey between them.
        if (stops.isEmpty() && e.position > 0)
            push(0, linearEvaluation(0));
        push(e.position, {e.red, e.green, e.blue, e.alpha});
    }
    // No stop lies within the domain, or there are none at all. An empty gradient then becomes
    // fully transparent; given no stops, Qt would paint its default from black to white.
    if (stops.isEmpty())
        push(0, linearEvaluation(0));
    if (stops.last().first < end)
        push(end, linearEvaluation(end));
    // Carries the colour at the domain's end on to input 1, which makes the remainder flat.
    if (end < 1)
        push(1, linearEvaluation(end));
    return stops;
}

// --- archiving ------------------------------------------------------------------------------

bool TEDrawGradient::encodeWithCoder(FOLArchiveWriter& coder) const
{
    // The stop list is written but m_Position is not, so a gradient read back has the domain 0 to
    // 1. The error text is mutable so that this const method can report a failure.
    if (!coder.ok()) {
        m_strLastError = "the archive already failed: " + coder.error();
        return false;
    }
    coder.encodeInt32(kCountKey, static_cast<int32_t>(m_elements.size()));
    // The coder had no error before the count was written, so a failure at this point is put down
    // to a current object that does not take keys.
    if (!coder.ok()) {
        m_strLastError = kNotKeyed;
        return false;
    }
    // The floats carry no keys, so their order is the format: red, green, blue, alpha, position
    // for each stop, exactly as initWithCoder reads them.
    coder.beginObject(kElementsKey, FOLArchiveKind::Sequential);
    for (const _TEGradientElement& e : m_elements) {
        for (float v : {e.red, e.green, e.blue, e.alpha, e.position})
            coder.encodeFloat(v);
    }
    coder.endObject();
    if (!coder.ok()) {
        m_strLastError = coder.error();
        return false;
    }
    m_strLastError.clear();
    return true;
}

// Drops the stops read so far, so a failed decode never leaves half a gradient behind.
bool TEDrawGradient::failDecode(std::string message)
{
    m_elements.clear();
    m_strLastError = std::move(message);
    return false;
}

bool TEDrawGradient::initWithCoder(FOLArchiveReader& coder)
{
    *this = TEDrawGradient();
    // The gradient has been reset by now, so each failure below leaves it empty, and a success
    // leaves lastError() empty.
    if (!coder.ok() || coder.kind() != FOLArchiveKind::Keyed)
        return failDecode("the gradient archive is not keyed " + coder.error());
    int32_t count = -1;
    if (!coder.decodeInt32(kCountKey, count))
        return failDecode("the gradient archive has no stop count " + coder.error());
    if (count < 0)
        return failDecode("the gradient archive has a negative stop count");
    // A gradient without stops is valid, and its stop list is not opened at all.
    if (count == 0)
        return true;
    if (!coder.beginObject(kElementsKey))
        return failDecode("the gradient archive has no stops " + coder.error());
    // The count is not used to reserve memory. A count larger than the data ends at the first
    // float that can't be read.
    for (int32_t i = 0; i < count; ++i) {
        float v[5];
        for (float& value : v) {
            if (!coder.decodeFloat(value)) {
                // Closes the object opened above before leaving early, to keep beginObject and
                // endObject paired.
                coder.endObject();
                return failDecode("the gradient archive ends inside its stops " + coder.error());
            }
        }
        // addElement puts the stops in order again, so an archive with unsorted stops still yields
        // a sorted list, with equal positions in archive order.
        if (!addElement(_TEGradientElement{v[0], v[1], v[2], v[3], v[4]})) {
            coder.endObject();
            return failDecode("the gradient archive has a stop without a position");
        }
    }
    if (!coder.endObject())
        return failDecode("the gradient archive is damaged " + coder.error());
    return true;
}

// An empty vector means failure; the reason is then in lastError().
std::vector<uint8_t> TEDrawGradient::archivedData() const
{
    FOLArchiveWriter writer(FOLArchiveKind::Keyed);
    if (!encodeWithCoder(writer))
        return {};
    return writer.toBytes();
}

bool TEDrawGradient::initWithData(const std::vector<uint8_t>& data)
{
    FOLArchiveReader reader;
    if (!reader.fromBytes(data)) {
        *this = TEDrawGradient();
        return failDecode("the gradient archive is damaged: " + reader.error());
    }
    return initWithCoder(reader);
}

// --- geometry -------------------------------------------------------------------------------

TEDrawGradient::TEAxis TEDrawGradient::axialVector(const QRectF& rect, float angleDegrees)
{
    // The axis runs through the rectangle's centre, and the perpendiculars at its ends pass
    // through two opposite corners. A 100 by 50 rectangle gets length 100 at 0 degrees and 50 at
    // 90; a square of side 100 at 45 degrees gets about 141.4, its diagonal.
    const float x = static_cast<float>(rect.x()), y = static_cast<float>(rect.y());
    const float w = static_cast<float>(rect.width()), h = static_cast<float>(rect.height());
    const float r = angleDegrees * kPi / 180.0f;
    const float u = std::cos(r), v = std::sin(r);
    const float t = v / u;
    float dx = 0, dy = 0;
    // Both branches give the rectangle's extent along the axis, w·|u| + h·|v|; each stays
    // well conditioned on its side of 45 degrees.
    if (std::fabs(t) <= 1.0f) {
        const float length = w / std::fabs(u) + (h - w * std::fabs(t)) * std::fabs(v);
        dx = length * u;
        dy = length * v;
    } else {
        // Measuring the angle from the y axis swaps the roles of width and height and avoids
        // dividing by a cosine close to 0. The direction is unchanged, since (-v2, u2) equals (cos
        // r, sin r).
        const float r2 = r - kPi / 2;
        const float u2 = std::cos(r2), v2 = std::sin(r2);
        const float t2 = v2 / u2;
        const float length = h / std::fabs(u2) + (w - h * std::fabs(t2)) * std::fabs(v2);
        dx = -length * v2;
        dy = length * u2;
    }
    const float cx = x + w / 2, cy = y + h / 2;
    return TEAxis{QPointF(cx - dx / 2, cy - dy / 2), QPointF(cx + dx / 2, cy + dy / 2)};
}

// The end circle reaches the farther pair of edges, so the corners lie outside it; a 200 by 100
// rectangle gets radius 100.
TEDrawGradient::TERadius TEDrawGradient::radialVector(const QRectF& rect, int startRadius)
{
    const float w = static_cast<float>(rect.width()), h = static_cast<float>(rect.height());
    const float cx = static_cast<float>(rect.x()) + w / 2, cy = static_cast<float>(rect.y()) + h / 2;
    return TERadius{QPointF(cx, cy), static_cast<float>(startRadius), w < h ? h / 2 : w / 2};
}

// Splits the rectangle along its diagonals into four bands, each shaded from the centre to the
// middle of its edge. Neighbours agree along a diagonal: in a 100 by 100 rectangle at the origin,
// (25, 25) has input 0.5 in both the upper and the left band. Each outline is widened by o towards
// its neighbours and repeats its first point at the end.
TEDrawGradient::Bands TEDrawGradient::bandsFromCentre(const QRectF& rect, qreal o)
{
    const qreal x = rect.x(), y = rect.y(), X = x + rect.width(), Y = y + rect.height();
    const qreal cx = x + rect.width() / 2, cy = y + rect.height() / 2;
    const QPointF c(cx, cy);
    return Bands{{
        {c, {cx, y}, {{{cx + o, cy}, {X, y + o}, {X, y}, {x, y}, {x, y + o}, {cx - o, cy}, {cx + o, cy}}}},
        {c, {X, cy}, {{{cx, cy - o}, {X - o, y}, {X, y}, {X, Y}, {X - o, Y}, {cx, cy + o}, {cx, cy - o}}}},
        {c, {cx, Y}, {{{cx + o, cy}, {X, Y - o}, {X, Y}, {x, Y}, {x, Y - o}, {cx - o, cy}, {cx + o, cy}}}},
        {c, {x, cy}, {{{cx, cy + o}, {x + o, Y}, {x, Y}, {x, y}, {x + o, y}, {cx, cy - o}, {cx, cy + o}}}},
    }};
}

// The same four bands, but starting at the edges of a centred inner rectangle, whose own area
// stays unpainted. An outer 100 by 100 at the origin with an inner 40 by 40 shades its first band
// from (50, 30) to (50, 0). Inputs again match along the lines joining inner and outer corners,
// and the bands widen to an overlap of 2 at the outer edge.
TEDrawGradient::Bands TEDrawGradient::bandsBetween(const QRectF& outer, qreal w2, qreal h2)
{
    const qreal x = outer.x(), y = outer.y(), X = x + outer.width(), Y = y + outer.height();
    const qreal cx = x + outer.width() / 2, cy = y + outer.height() / 2;
    const qreal ix0 = cx - w2 / 2, ix1 = cx + w2 / 2, iy0 = cy - h2 / 2, iy1 = cy + h2 / 2;
    return Bands{{
        {{cx, iy0}, {cx, y}, {{{ix1, iy0}, {X, y + 2}, {X, y}, {x, y}, {x, y + 2}, {ix0, iy0}, {ix1, iy0}}}},
        {{ix1, cy}, {X, cy}, {{{ix1, iy0}, {X - 2, y}, {X, y}, {X, Y}, {X - 2, Y}, {ix1, iy1}, {ix1, iy0}}}},
        {{cx, iy1}, {cx, Y}, {{{ix1, iy1}, {X, Y - 2}, {X, Y}, {x, Y}, {x, Y - 2}, {ix0, iy1}, {ix1, iy1}}}},
        {{ix0, cy}, {x, cy}, {{{ix0, iy1}, {x + 2, Y}, {x, Y}, {x, y}, {x + 2, y}, {ix0, iy0}, {ix0, iy1}}}},
    }};
}

// --- painting -------------------------------------------------------------------------------

// Fills region (painter coordinates) with the axial shading whose axis is given in `space`
// coordinates; nothing beyond either end of the axis is painted.
void TEDrawGradient::paintAxial(QPainter& painter, const QPainterPath& region, const TEAxis& axis,
                                const QTransform& space) const
{
    // An angle that is not finite ends up as an axis that is not finite, and nothing is painted.
    if (!isFinite(axis.start) || !isFinite(axis.end) || region.isEmpty())
        return;
    const QPointF d = axis.end - axis.start;
    const qreal length2 = d.x() * d.x() + d.y() * d.y();
    bool invertible = false;
    const QTransform inverse = space.inverted(&invertible);
    // Written as a negation so that a length that is not a number is caught too. An axis without
    // length has no direction to shade along, and a space without an inverse can't be measured.
    if (!(length2 > 0) || !invertible)
        return;
    QPainterPath area = region;
    // The bounds are taken in shading space, because the axis and the strip are defined there
    // while region is in painter coordinates.
    const QRectF bounds = inverse.map(region).boundingRect();
    // A region that lies between the axis ends keeps its own outline and is spared the path
    // intersection.
    if (!insideStrip(bounds, axis.start, d, length2))
        area = region.intersected(space.map(stripPath(bounds, axis.start, axis.end)));
    QLinearGradient gradient(axis.start, axis.end);
    // Red, green, blue and alpha are interpolated separately, as linearEvaluation does. Qt's
    // default mode mixes premultiplied colours, which differs between stops of unequal alpha.
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    // Corners let through by kAxisTolerance may lie slightly past an end; padding gives them the
    // end colour.
    gradient.setSpread(QGradient::PadSpread);
    gradient.setStops(buildCGFunction());
    QBrush brush(gradient);
    // The brush gets the same transform as the band outlines, so the shading stretches with the
    // shape, for example from a circle to an ellipse.
    brush.setTransform(space);
    painter.fillPath(area, brush);
}

// The bands overlap so that no seam stays unpainted. Drawn straight onto the target, a
// translucent colour would be composited twice along every overlap and show as a line; so
// the bands go onto a layer where each replaces what it covers, and the layer is drawn once.
void TEDrawGradient::paintBands(QPainter& painter, const Bands& bands, const QPainterPath* clip,
                                const QTransform& space) const
{
    // All regions are worked out first, because the layer needs their common bounds before
    // anything is drawn on it.
    std::array<QPainterPath, 4> regions;
    QRectF bounds;
    for (size_t i = 0; i < bands.size(); ++i) {
        const QPainterPath polygon = polygonPath(bands[i].polygon, space);
        regions[i] = clip ? clip->intersected(polygon) : polygon;
        bounds |= regions[i].boundingRect();
    }
    FOLPaintOnDeviceLayer(painter, bounds, [&](QPainter& layer) {
        layer.setCompositionMode(QPainter::CompositionMode_Source);
        for (size_t i = 0; i < bands.size(); ++i)
            paintAxial(layer, regions[i], TEAxis{bands[i].from, bands[i].to}, space);
    });
}

// The rectangle is normalised, so a negative width or height paints the same area; an empty one
// paints nothing. The other fills treat their target rectangle likewise.
void TEDrawGradient::fillRect(QPainter& painter, const QRectF& rect, float angleDegrees) const
{
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath region;
    region.addRect(r);
    paintAxial(painter, region, axialVector(r, angleDegrees), QTransform());
    painter.restore();
}

void TEDrawGradient::drawSwatchInRect(QPainter& painter, const QRectF& rect) const
{
    fillRect(painter, rect, 45);
}

void TEDrawGradient::radialFillRect(QPainter& painter, const QRectF& rect, int startRadius) const
{
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return;
    TERadius circles = radialVector(r, startRadius);
    // A circle cannot have a negative radius: such a start is the centre.
    circles.startRadius = std::max(circles.startRadius, 0.0f);
    // Equal circles leave the shading without a ramp; a hair's difference gives the first
    // colour inside and the last outside, as the extended ends do.
    if (circles.endRadius == circles.startRadius)
        circles.endRadius += 1e-3f;
    // Qt puts input 0 on the focal circle and 1 on the centre circle, so the start circle is
    // passed as the focal one. For 200 by 100 with start radius 20 the end radius is 100, and a
    // point 60 from the centre gets (60 - 20) / (100 - 20) = 0.5.
    QRadialGradient gradient(circles.centre, circles.endRadius, circles.centre, circles.startRadius);
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    // Padding fills the inside of the start circle with the first colour and the corners beyond
    // the end circle with the last.
    gradient.setSpread(QGradient::PadSpread);
    gradient.setStops(buildCGFunction());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(r, QBrush(gradient));
    painter.restore();
}

void TEDrawGradient::rectanglGradientFillRect(QPainter& painter, const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBands(painter, bandsFromCentre(r, 2), nullptr, QTransform());
    painter.restore();
}

// Only the size of rect2 counts, not its position. An empty rect2 is accepted, unlike an empty
// rect.
void TEDrawGradient::rectanglGradientFillRect(QPainter& painter, const QRectF& rect, const QRectF& rect2) const
{
    const QRectF r = rect.normalized(), inner = rect2.normalized();
    if (r.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintBands(painter, bandsBetween(r, inner.width(), inner.height()), nullptr, QTransform());
    painter.restore();
}

// The four bands are laid over the square around the unit circle and cut to the ellipse. On the
// diagonals the circle is met at input 0.707, so the last colour is reached only at the four
// points where the ellipse touches the rectangle.
void TEDrawGradient::ellipsePathGradientFillRect(QPainter& painter, const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return;
    // Shading space: the ellipse is the unit circle.
    const QTransform space(r.width() / 2, 0, 0, r.height() / 2, r.center().x(), r.center().y());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Built after the painter's state is saved but in painter coordinates, since paintBands
    // intersects it with bands already mapped out of shading space.
    const QPainterPath ellipse = ellipsePolygon(painter, r);
    paintBands(painter, bandsFromCentre(QRectF(-1, -1, 2, 2), 0.01), &ellipse, space);
    painter.restore();
}

// The angle applies in the unit circle, so 45 degrees follows the rectangle's diagonal whatever
// its proportions. The axis spans the surrounding square: at 45 degrees it is 2.83 long and the
// circle covers only inputs 0.146 to 0.854, while at 0 degrees it covers the full range.
void TEDrawGradient::ellipseLinearGradientFillRect(QPainter& painter, const QRectF& rect, float angleDegrees) const
{
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return;
    const QTransform space(r.width() / 2, 0, 0, r.height() / 2, r.center().x(), r.center().y());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintAxial(painter, ellipsePolygon(painter, r), axialVector(QRectF(-1, -1, 2, 2), angleDegrees), space);
    painter.restore();
}

// Returns null for a size that is not positive and when the image can't be allocated.
std::unique_ptr<FOLMacCMBitmap> TEDrawGradient::swatchBitmap(int width, int height) const
{
    if (width <= 0 || height <= 0)
        return nullptr;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return nullptr;
    // A new QImage has undefined pixels, and translucent stops would let them show through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawSwatchInRect(painter, QRectF(0, 0, width, height));
    // Ends painting before the image is handed on, so that the painter no longer holds it.
    painter.end();
    return FOLBitmapFromImage(image);
}
