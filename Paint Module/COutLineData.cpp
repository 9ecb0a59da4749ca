#include "COutLineData.h"

#include "CFillPattern.h"
#include "FOLArchiver.h"
#include "FOLDeviceLayer.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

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

void COutLineData::paintOutsideBand(QPainter& painter, const QPainterPath& placed, const QColor& color, float band,
                                    bool withInside)
{
    if (!painter.device() || placed.isEmpty() || !(band > 0) || !color.isValid())
        return;
    // Drawn apart in the device's own pixels, then laid on: a stroke twice the band wide
    // with round joins, centred on the edge, reaches the band's width out in every
    // direction; the shape's inside is then cut out of it (or filled in), each edge
    // smoothed by its own drawing.
    FOLPaintOnDeviceLayer(painter, placed.boundingRect().adjusted(-band, -band, band, band), [&](QPainter& drawn) {
        drawn.strokePath(placed, QPen(color, 2 * band, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The colour replaces the stroke's inner half rather than covering it again, so a
        // translucent outline stays even.
        drawn.setCompositionMode(withInside ? QPainter::CompositionMode_Source : QPainter::CompositionMode_DestinationOut);
        drawn.fillPath(placed, withInside ? color : QColor(Qt::black));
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
