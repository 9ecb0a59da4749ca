#include "COutLineData.h"

#include "CFillPattern.h"
#include "FOLArchiver.h"
#include "FOLDeviceLayer.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

COutLineData::COutLineData() = default;

COutLineData::COutLineData(int outlineType) : m_iOutlineType(outlineType) {}

COutLineData::~COutLineData() = default;

float COutLineData::strokeWidth(int thickness, bool text, int outlineType)
{
    if (thickness <= 0)
        return float(std::max(thickness, 0));
    const float width = float(thickness) + 5;
    return text && outlineType != 103 ? 2 * width : width;
}

float COutLineData::pageBorderBand(int thickness)
{
    return thickness > 0 ? float(thickness) / 2 + strokeWidth(thickness, false, 101) / 2 : 0;
}

namespace {

// The squared distance along one row or column from each cell to the nearest cell whose
// value is 0, given the squared distances f found so far (the lower envelope of parabolas).
void distanceAlong(const float* f, int n, float* d, int* v, float* z)
{
    constexpr float kEnds = 1e30f;
    const auto meet = [f](int q, int p) {
        return ((f[q] + float(q) * float(q)) - (f[p] + float(p) * float(p))) / (2.0f * float(q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -kEnds;
    z[1] = kEnds;
    for (int q = 1; q < n; ++q) {
        float s = meet(q, v[k]);
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kEnds;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < float(q))
            ++k;
        const float dq = float(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// The squared distance from each pixel of the coverage to the nearest pixel that the shape
// covers at least half (toShape), or that it covers less than half (the other way).
std::vector<float> squaredDistances(const QImage& coverage, bool toShape)
{
    const int W = coverage.width(), H = coverage.height();
    std::vector<float> dist(size_t(W) * size_t(H));
    for (int y = 0; y < H; ++y) {
        const uchar* row = coverage.constScanLine(y);
        for (int x = 0; x < W; ++x)
            dist[size_t(y) * size_t(W) + size_t(x)] = (row[x] >= 128) == toShape ? 0.0f : 1e20f;
    }
    const size_t longest = static_cast<size_t>(std::max(W, H));
    std::vector<float> f(longest), d(longest), z(longest + 1);
    std::vector<int> v(longest);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y)
            f[size_t(y)] = dist[size_t(y) * size_t(W) + size_t(x)];
        distanceAlong(f.data(), H, d.data(), v.data(), z.data());
        for (int y = 0; y < H; ++y)
            dist[size_t(y) * size_t(W) + size_t(x)] = d[size_t(y)];
    }
    for (int y = 0; y < H; ++y) {
        float* row = dist.data() + size_t(y) * size_t(W);
        std::copy(row, row + W, f.begin());
        distanceAlong(f.data(), W, row, v.data(), z.data());
    }
    return dist;
}

// Paints, on a layer in device pixels, every pixel the given share of which `share` answers
// from its distances to the shape placed: measured, not stroked. A stroke many pixels wide
// along a traced edge that turns back on itself in small steps (a soft mask's edge, turned,
// at print resolution) leaves holes where its own turns cancel out, and nicks in its outer
// edge; a distance has neither. `share` gets the pixel's coverage by the shape (0…1), its
// distance from the shape's edge outside it and inside it (each 0 on the other side; a
// pixel next to the edge lies half a pixel from it), and the layer's pixels per painter unit.
void paintByDistance(QPainter& painter, const QPainterPath& placed, const QColor& color, float reach, bool inside,
                     const std::function<float(float covered, float out, float in, float scale)>& share)
{
    // A pixel's distance depends on the shape up to `reach` away, past the page's edge and the
    // clip too: the layer reaches that far beyond what shows, or the band thins along them.
    const float deviceScale = float(std::sqrt(std::abs(painter.deviceTransform().determinant())));
    const int margin = int(std::ceil(reach * deviceScale)) + 2;
    FOLPaintOnDeviceLayer(painter, placed.boundingRect().adjusted(-reach, -reach, reach, reach), [&](QPainter& drawn) {
        const QPaintDevice* layer = drawn.device();
        const int W = layer ? layer->width() : 0, H = layer ? layer->height() : 0;
        if (W < 1 || H < 1)
            return;
        const QTransform toLayer = drawn.transform();
        const float scale = float(std::sqrt(std::abs(toLayer.determinant())));
        QImage coverage(W, H, QImage::Format_Alpha8);
        QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
        if (coverage.isNull() || out.isNull())
            return;
        coverage.fill(0);
        {
            QPainter cover(&coverage);
            cover.setRenderHint(QPainter::Antialiasing);
            cover.setTransform(toLayer);
            cover.fillPath(placed, Qt::black);
        }
        const std::vector<float> outside = squaredDistances(coverage, true);
        const std::vector<float> within = inside ? squaredDistances(coverage, false) : std::vector<float>();
        const QRgb rgb = color.rgba();
        const float r = float(qRed(rgb)), g = float(qGreen(rgb)), b = float(qBlue(rgb)), a = float(qAlpha(rgb)) / 255.0f;
        for (int y = 0; y < H; ++y) {
            const uchar* covered = coverage.constScanLine(y);
            auto* pixel = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < W; ++x) {
                const size_t at = size_t(y) * size_t(W) + size_t(x);
                const float o = std::max(std::sqrt(outside[at]) - 0.5f, 0.0f);
                const float i = inside ? std::max(std::sqrt(within[at]) - 0.5f, 0.0f) : 0.0f;
                const float part = std::clamp(share(float(covered[x]) / 255.0f, o, i, scale), 0.0f, 1.0f) * a;
                pixel[x] = qRgba(int(r * part + 0.5f), int(g * part + 0.5f), int(b * part + 0.5f), int(255 * part + 0.5f));
            }
        }
        drawn.resetTransform();
        drawn.drawImage(QPointF(0, 0), out);
    }, margin);
}

} // namespace

void COutLineData::paintOutsideBand(QPainter& painter, const QPainterPath& placed, const QColor& color, float band,
                                    bool withInside)
{
    if (!painter.device() || placed.isEmpty() || !(band > 0) || !color.isValid())
        return;
    paintByDistance(painter, placed, color, band, false, [&](float covered, float out, float, float scale) {
        // The band's outer edge is smoothed over one pixel. The colour replaces the shape's
        // edge rather than covering it again, so a translucent outline stays even.
        const float reached = std::clamp(band * scale - out + 0.5f, 0.0f, 1.0f);
        return withInside ? std::max(reached, covered) : reached * (1.0f - covered);
    });
}

void COutLineData::paintEdgeBand(QPainter& painter, const QPainterPath& placed, const QColor& color, float width)
{
    if (!painter.device() || placed.isEmpty() || !(width > 0) || !color.isValid())
        return;
    paintByDistance(painter, placed, color, width / 2, true, [&](float, float out, float in, float scale) {
        // Half the width on either side of the edge, each side smoothed over one pixel.
        const float half = width / 2 * scale;
        return std::clamp(half - out + 0.5f, 0.0f, 1.0f) * std::clamp(half - in + 0.5f, 0.0f, 1.0f);
    });
}

float COutLineData::outerBand(int thickness)
{
    // The page border's band, mirrored: the same stroke on an edge moved by half the thickness.
    return pageBorderBand(thickness);
}

PaintPropertyId COutLineData::keyForOutlineType(int outlineType)
{
    switch (outlineType) {
    case 1: return PROP_CENTER_OUTLINE;
    case 2: return PROP_INNER_OUTLINE;
    case 3: return PROP_OUTER_OUTLINE;
    default: return 0;
    }
}

int COutLineData::outlineTypeForKey(PaintPropertyId key)
{
    switch (key) {
    case PROP_CENTER_OUTLINE: return 1;
    case PROP_INNER_OUTLINE: return 2;
    case PROP_OUTER_OUTLINE: return 3;
    default: return 0;
    }
}

void COutLineData::setProperty(PaintPropertyId id, int value)
{
    switch (id) {
    case PROP_INNER_OUTLINE_SIZE:
    case PROP_OUTER_OUTLINE_SIZE:
    case PROP_CENTER_OUTLINE_SIZE: m_iOutline = value; break;
    case PROP_INNER_OUTLINE_OPACITY:
    case PROP_OUTER_OUTLINE_OPACITY:
    case PROP_CENTER_OUTLINE_OPACITY: m_iOutlineOpacity = value; break;
    default: break;
    }
    m_bOutlineValueChanged = true;
}

int COutLineData::getIntPropertyValue(PaintPropertyId id) const
{
    switch (id) {
    case PROP_INNER_OUTLINE_SIZE:
    case PROP_OUTER_OUTLINE_SIZE:
    case PROP_CENTER_OUTLINE_SIZE: return m_iOutline;
    case PROP_INNER_OUTLINE_OPACITY:
    case PROP_OUTER_OUTLINE_OPACITY:
    case PROP_CENTER_OUTLINE_OPACITY: return m_iOutlineOpacity;
    default: return 0;
    }
}

QColor COutLineData::getColorPropertyValue(PaintPropertyId) const
{
    if (!m_pFillPattern)
        return m_iOutlineType == 1 ? folCalibratedColor(0, 0, 1) : QColor();
    if (auto* solid = dynamic_cast<const CSolidFillPattern*>(m_pFillPattern.get()))
        return solid->m_clSolidColor;
    if (auto* gradient = dynamic_cast<const CGradientFillPattern*>(m_pFillPattern.get()))
        return gradient->m_nscGradient1;
    return QColor();  // a texture has a file, not a colour
}

QColor COutLineData::getPatternBrush(const FOLRect&, bool)
{
    if (!m_pFillPattern) {
        auto solid = std::make_unique<CSolidFillPattern>();
        switch (m_iOutlineType) {
        case 1: solid->m_clSolidColor = preferenceColor("PrevCenterOutLineColor", folCalibratedColor(0, 0, 1)); break;
        case 2: solid->m_clSolidColor = folCalibratedColor(1, 0, 0); break;
        case 3: solid->m_clSolidColor = folCalibratedColor(0, 1, 0); break;
        default: solid->m_clSolidColor = QColor(); break;
        }
        m_pFillPattern = std::move(solid);
        m_enumFillType = FILL_TYPE_SOLID;
        m_bOutlineValueChanged = true;
    }
    auto* solid = dynamic_cast<CSolidFillPattern*>(m_pFillPattern.get());
    if (m_enumFillType != FILL_TYPE_SOLID || m_iOutlineOpacity < 0 || !solid)
        return QColor();
    const QColor& c = solid->m_clSolidColor;
    const bool has = c.isValid();
    // An opacity above 100 would be no colour at all; the panels never send one.
    const float alpha = std::min(1.0f, static_cast<float>(m_iOutlineOpacity) / 100.0f);
    solid->m_clSolidColor = folCalibratedColor(has ? c.redF() : 0, has ? c.greenF() : 0, has ? c.blueF() : 0, alpha);
    return solid->m_clSolidColor;
}

void COutLineData::setFillPattern(std::unique_ptr<CFillPattern> pattern)
{
    m_pFillPattern = std::move(pattern);
}

std::unique_ptr<COutLineData> COutLineData::clone() const
{
    auto copy = std::make_unique<COutLineData>(m_iOutlineType);
    copy->m_iOutline = m_iOutline;
    copy->m_iOutlineOpacity = m_iOutlineOpacity;
    copy->m_enumFillType = m_enumFillType;
    if (m_pFillPattern)
        copy->m_pFillPattern = m_pFillPattern->Clone();
    return copy;
}

void COutLineData::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.encodeInt32(m_iOutline);
    coder.encodeInt32(m_iOutlineOpacity);
    coder.encodeInt32(m_enumFillType);
    coder.encodeInt32(m_iOutlineType);
    if (m_pFillPattern)
        m_pFillPattern->encodeWithCoder(coder);
}

bool COutLineData::initWithCoder(FOLArchiveReader& coder)
{
    int32_t thickness = 0, opacity = 0, fillType = 0, outlineType = 0;
    if (!coder.decodeInt32(thickness) || !coder.decodeInt32(opacity) || !coder.decodeInt32(fillType) ||
        !coder.decodeInt32(outlineType) || outlineType < 0 || outlineType > 3)
        return false;
    // A record archived without a pattern ends here; it decodes without one instead
    // of reading past its own values.
    std::unique_ptr<CFillPattern> pattern;
    if (!coder.atEnd()) {
        pattern = CFillPattern::makePatternForFillType(fillType);
        if (pattern && !pattern->initWithCoder(coder))
            return false;
    }
    m_iOutline = thickness;
    m_iOutlineOpacity = opacity;
    m_enumFillType = fillType;
    m_iOutlineType = outlineType;
    m_pFillPattern = std::move(pattern);
    m_bOutlineValueChanged = false;  // a decoded record starts from a zeroed one
    return true;
}
