/*
 * Stores the shadow's values by property id, copies them and streams them through an archive. Both
 * setters raise m_bShadowValueChanged, and CShadowEffectRenderer::applyShadow lowers it once the
 * bitmap is built. Clones and decoded records start from a new object, so they carry the flag
 * raised whatever its state in the source.
 */
#include "CShadowData.h"

#include "FOLArchiver.h"

CShadowData::CShadowData()
    : m_clShadowColor(preferenceColor("PreviousColorForShadow", folCalibratedColor(0, 0, 0)))
{
}

// Values go in unclamped; applyShadow limits depth, softness and opacity as it draws, so a stored
// depth of 150 stays 150 here but renders as 100.
void CShadowData::setProperty(PaintPropertyId id, int iValue)
{
    switch (id) {
    case PROP_SHADOW_DEPTH: m_iShadowDepth = iValue; break;
    case PROP_SHADOW_SOFTNESS: m_iShadowSoftness = iValue; break;
    case PROP_SHADOW_OPACITY: m_iShadowOpacity = iValue; break;
    case PROP_SHADOW_DIRECTION: m_iShadowDirection = iValue; break;
    default: break;
    }
    m_bShadowValueChanged = true;
}

void CShadowData::setProperty(PaintPropertyId id, const QColor& clValue)
{
    if (id == PROP_SHADOW_COLOR)
        m_clShadowColor = clValue;
    m_bShadowValueChanged = true;
}

int CShadowData::getIntPropertyValue(PaintPropertyId id) const
{
    switch (id) {
    case PROP_SHADOW_DEPTH: return m_iShadowDepth;
    case PROP_SHADOW_SOFTNESS: return m_iShadowSoftness;
    case PROP_SHADOW_OPACITY: return m_iShadowOpacity;
    case PROP_SHADOW_DIRECTION: return m_iShadowDirection;
    default: return 0;
    }
}

QColor CShadowData::getColorPropertyValue(PaintPropertyId id) const
{
    return id == PROP_SHADOW_COLOR ? m_clShadowColor : QColor();
}

bool CShadowData::checkForNullity() const
{
    const QColor& c = m_clShadowColor;
    // The isValid test matters because an invalid QColor also reads as red, green and blue 0 with
    // full alpha.
    const bool black = c.isValid() && c.redF() == 0 && c.greenF() == 0 && c.blueF() == 0 && c.alphaF() == 1;
    // Direction has to be 0 while a new record starts at 3, so a fresh record does not count as
    // neutral.
    return m_iShadowDepth == 0 && m_iShadowDirection == 0 && m_iShadowOpacity == 100 && m_iShadowSoftness == 0 &&
           black;
}

std::unique_ptr<CShadowData> CShadowData::clone() const
{
    auto copy = std::make_unique<CShadowData>();
    copy->m_iShadowDirection = m_iShadowDirection;
    copy->m_iShadowDepth = m_iShadowDepth;
    copy->m_iShadowOpacity = m_iShadowOpacity;
    copy->m_iShadowSoftness = m_iShadowSoftness;
    copy->m_clShadowColor = m_clShadowColor;
    return copy;
}

void CShadowData::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.encodeInt32(m_iShadowDirection);
    coder.encodeInt32(m_iShadowDepth);
    coder.encodeInt32(m_iShadowOpacity);
    coder.encodeInt32(m_iShadowSoftness);
    encodeColorObject(coder, m_clShadowColor);
}

bool CShadowData::initWithCoder(FOLArchiveReader& coder)
{
    // Decoding into a temporary leaves this record untouched when any field fails to read.
    CShadowData read;
    if (!coder.decodeInt32(read.m_iShadowDirection) || !coder.decodeInt32(read.m_iShadowDepth) ||
        !coder.decodeInt32(read.m_iShadowOpacity) || !coder.decodeInt32(read.m_iShadowSoftness) ||
        !decodeColorObject(coder, read.m_clShadowColor))
        return false;
    *this = read;
    return true;
}
