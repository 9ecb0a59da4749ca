// The outline paths of page objects: the path along which an object's outlines are
// stroked and from which its glows and shadow start.
#include "COutLineData.h"

#include "CBoundryMaker.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLMac_DrawCanvas.h"
#include "FOLMacCMBitmap.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool skewed(const CPaintObj& object)
{
    return object.getIntPropertyValue(PROP_SKEW_DELTA_X) != 0 || object.getIntPropertyValue(PROP_SKEW_DELTA_Y) != 0;
}

bool outlined(const CPaintObj& object)
{
    return object.getIntPropertyValue(PROP_INNER_OUTLINE_SIZE) != 0 ||
           object.getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE) != 0 ||
           object.getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE) != 0;
}

bool masked(const CPaintObj& object)
{
    return !object.getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty();
}

} // namespace

bool COutLineData::outlineTracedFromAlpha(const CPaintObj& object)
{
    switch (object.objectKind()) {
    case PaintObjectKind::Photo:
        // A masked photo is outlined along its mask's shape, as its glow and shadow are; a
        // skewed photo's path becomes its warped rectangle.
        return (masked(object) || !outlined(object)) && !skewed(object);
    case PaintObjectKind::Text: return skewed(object);
    case PaintObjectKind::Shape:
        return skewed(object) || masked(object) || !object.getStringPropertyValue(PROP_FRAME_FILE).empty();
    default: return false;
    }
}

std::optional<QPainterPath> COutLineData::prepareOutlinePath(const FOLMacCMBitmap& bitmap, const CPaintObj& object,
                                                             int width, int height)
{
    const bool smooth = object.outlineDrawnEnlarged(width, height);
    switch (object.objectKind()) {
    case PaintObjectKind::Photo:
        return outlined(object) && !masked(object) ? prepareOutlinePathBasedOnRect(width, height)
                                                   : prepareOutlinePathBasedOnAlphaLayer(bitmap, smooth);
    case PaintObjectKind::Text: {
        if (skewed(object))
            return prepareOutlinePathBasedOnAlphaLayer(bitmap, smooth);
        // Laid out anew, then mirrored within the bitmap as the bitmap already is, so that
        // outlines follow a flipped text.
        const std::optional<QPainterPath> glyphs =
            static_cast<const CPaintText&>(object).glyphPathInBitmap(width, height);
        if (!glyphs)
            return QPainterPath();
        QTransform mirror;
        if (object.m_iFlipH)
            mirror = QTransform(-1, 0, 0, 1, width, 0);
        if (object.m_iFlipV)
            mirror *= QTransform(1, 0, 0, -1, 0, height);
        return mirror.map(*glyphs);
    }
    case PaintObjectKind::Shape:
        if (outlineTracedFromAlpha(object))
            return prepareOutlinePathBasedOnAlphaLayer(bitmap, smooth);
        return prepareOutlinePathBasedOnPath(static_cast<const CPaintShape&>(object), width, height);
    default:
        return std::nullopt;
    }
}

QPainterPath COutLineData::prepareOutlinePathBasedOnRect(int width, int height)
{
    QPainterPath path;
    path.addRect(0, 0, width, height);
    return path;
}

QPainterPath COutLineData::prepareOutlinePathBasedOnPath(const CPaintShape& shape, int width, int height)
{
    const QRectF rect(0, 0, width, height);
    QPainterPath path;
    switch (shape.getEnumShape()) {
    case SHAPE_RECTANGLE: path.addRect(rect); break;
    case SHAPE_ROUND_RECTANGLE: {
        // The corners the shape paints itself with, so that the outline follows them.
        const FOLPoint handle = shape.getHandle(kRoundnessHandle);
        const QPointF radii = FOLMac_DrawCanvas::cornerRadii(rect, QPointF(handle.x, handle.y), shape);
        path = bezierPathWithRoundRect(rect, static_cast<float>(radii.x()), static_cast<float>(radii.y()));
        break;
    }
    case SHAPE_ELLIPSE: path.addEllipse(rect); break;
    default: break;
    }
    return path;
}

std::unique_ptr<FOLMacCMBitmap> COutLineData::maskImageFromImage(const BitmapImageRep& bitmap)
{
    if (bitmap.bitsPerPixel() != 32 || bitmap.samplesPerPixel() != 4 || !bitmap.bitmapData())
        return nullptr;
    const int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    auto mask = std::make_unique<FOLMacCMBitmap>();
    if (!mask->initWithGeometry(nullptr, w, h, 8, 1, false, w, 8, BitmapImageRep::ColorSpace::CalibratedWhite))
        return nullptr;
    const uint8_t* source = bitmap.bitmapData();
    uint8_t* target = mask->bitmapData();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = source + static_cast<size_t>(y) * bitmap.bytesPerRow();
        uint8_t* out = target + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = row[4 * x + 3];
    }
    return mask;
}

namespace {

// One point of a chain's smoothed outline: the middle of a straight run of the traced
// boundary, or a corner between two runs that are both longer than one pixel step.
struct OutlinePoint {
    QPointF at;
    bool corner;
};

// A closed chain of traced edges as the points its smoothed outline is drawn through. A run
// of one step belongs to a staircase (an edge at a slant), so the corners at its ends are
// not kept: only the middles of the runs, which lie on the slanted edge.
std::vector<OutlinePoint> outlinePoints(const std::vector<QPointF>& chain)
{
    // Collinear edges are merged into runs, whose starts are the chain's true corners.
    const size_t n = chain.size();
    std::vector<QPointF> starts;
    for (size_t i = 0; i < n; ++i) {
        const QPointF before = chain[i] - chain[(i + n - 1) % n], after = chain[(i + 1) % n] - chain[i];
        const bool straight = (before.x() == 0 && after.x() == 0 && before.y() * after.y() > 0) ||
                              (before.y() == 0 && after.y() == 0 && before.x() * after.x() > 0);
        if (!straight)
            starts.push_back(chain[i]);
    }
    const size_t runs = starts.size();
    std::vector<OutlinePoint> points;
    auto length = [&](size_t j) {
        const QPointF d = starts[(j + 1) % runs] - starts[j];
        return std::abs(d.x()) + std::abs(d.y());
    };
    for (size_t j = 0; j < runs; ++j) {
        if (length((j + runs - 1) % runs) > 2 && length(j) > 2)
            points.push_back({starts[j], true});
        points.push_back({(starts[j] + starts[(j + 1) % runs]) / 2, false});
    }
    // The middles still wander by fractions of a pixel where the runs' lengths vary; each
    // is drawn a little toward its neighbours, twice (the corners stay).
    const size_t m = points.size();
    for (int pass = 0; pass < 2 && m > 2; ++pass) {
        std::vector<OutlinePoint> eased = points;
        for (size_t i = 0; i < m; ++i)
            if (!points[i].corner)
                eased[i].at = (points[(i + m - 1) % m].at + 2 * points[i].at + points[(i + 1) % m].at) / 4;
        points = std::move(eased);
    }
    return points;
}

// The chain drawn as one closed curve: straight to each kept corner, and round each other
// point as a quadratic curve from the middle before it to the middle after it, so that a
// staircase becomes the smooth edge it stands for and the curve never leaves the points'
// polygon.
void addSmoothChain(QPainterPath& path, std::vector<OutlinePoint> points)
{
    if (points.size() < 3)
        return;
    const auto corner = std::find_if(points.begin(), points.end(), [](const OutlinePoint& p) { return p.corner; });
    const size_t m = points.size();
    if (corner == points.end()) {
        path.moveTo((points[m - 1].at + points[0].at) / 2);
        for (size_t i = 0; i < m; ++i)
            path.quadTo(points[i].at, (points[i].at + points[(i + 1) % m].at) / 2);
        path.closeSubpath();
        return;
    }
    std::rotate(points.begin(), corner, points.end());
    path.moveTo(points[0].at);
    for (size_t i = 1; i <= m; ++i) {
        const OutlinePoint& p = points[i % m];
        const OutlinePoint& next = points[(i + 1) % m];
        if (p.corner) {
            if (points[i - 1].corner)
                path.lineTo(p.at);
            continue;  // after a curve the position is this corner already
        }
        path.quadTo(p.at, next.corner ? next.at : (p.at + next.at) / 2);
    }
    path.closeSubpath();
}

} // namespace

QPainterPath COutLineData::prepareOutlinePathBasedOnAlphaLayer(const BitmapImageRep& bitmap, bool smooth)
{
    const int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    if (bitmap.bitsPerPixel() == 24)
        return prepareOutlinePathBasedOnRect(w, h);
    const std::unique_ptr<FOLMacCMBitmap> mask = maskImageFromImage(bitmap);
    if (!mask)
        return QPainterPath();
    CBoundryMaker maker;
    int groups = 0;
    const std::vector<_BoundSeg> chains =
        maker.sort_boundary(maker.find_mask_boundary(mask.get(), BoundarySeg_Rect, 0, 0, w, h), groups);
    // The mask's first row is the picture's bottom row, so y turns round. Every chain is
    // one closed subpath, so strokes join at its corners and fills cover what it encloses.
    QPainterPath path;
    std::vector<QPointF> chain;
    for (const _BoundSeg& s : chains) {
        if (!s.isSeparator()) {
            if (chain.empty())
                chain.emplace_back(s.x1, h - s.y1);
            chain.emplace_back(s.x2, h - s.y2);
            continue;
        }
        if (chain.size() > 1 && chain.back() == chain.front())
            chain.pop_back();
        if (smooth) {
            addSmoothChain(path, outlinePoints(chain));
        } else if (!chain.empty()) {
            path.moveTo(chain.front());
            for (size_t i = 1; i < chain.size(); ++i)
                path.lineTo(chain[i]);
            path.closeSubpath();
        }
        chain.clear();
    }
    return path;
}
