/*
 * Keeps the settings of an inner and an outer glow, and moves them to and from archives and their
 * rendered layers to and from a side file. New objects take their colours from the preferences;
 * the setters then limit values and mark the glow as changed. Inner comes before outer in both the
 * archive and the side file, and the reading side relies on that order. The side file is
 * interpreted by the current sizes, so the settings must be in place before the layers are read.
 */
#include "CGlowData.h"

#include "CEffectRenderers.h"

#include "FOLArchiver.h"

#include <algorithm>

namespace {
// A preference colour is taken apart and made again as a calibrated colour.
QColor glowColor(const char* key, const QColor& fallback)
{
    const QColor c = CEffectRecord::preferenceColor(key, fallback);
    return folCalibratedColor(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

// Packs opacity and spread into one word, and spread and the low byte of the size into another.
// Opacity 75, spread 10 and size 20 give 75 + 10 * 256 = 2635, then 20, then 10 + 20 * 16777216 =
// 335544330. decodeSet uses only the lowest byte of each packed word and takes the size from the
// integer between them.
void encodeSet(FOLArchiveWriter& coder, const tagINNERGLOWPARAMETERS& set)
{
    // Unsigned, because a size byte of 128 or more reaches the top bit when shifted by 24.
    const uint32_t size = static_cast<uint32_t>(set.Size);
    CEffectRecord::encodeColorObject(coder, set.GlowColor);
    coder.encodeInt32(static_cast<int32_t>(set.Opacity | uint32_t(set.Spread) << 8));
    coder.encodeInt32(set.Size);
    coder.encodeInt32(static_cast<int32_t>(set.Spread | (size & 0xffu) << 24));
}

// A set without colour or with a size outside the glow panel's range is damaged: it
// would render nothing sensible, and a huge size would overflow the glow's arithmetic.
bool decodeSet(FOLArchiveReader& coder, tagINNERGLOWPARAMETERS& set)
{
    int32_t opacityWord = 0;
    int32_t spreadWord = 0;
    if (!CEffectRecord::decodeColorObject(coder, set.GlowColor) || !set.GlowColor.isValid() ||
        !coder.decodeInt32(opacityWord) || !coder.decodeInt32(set.Size) || !coder.decodeInt32(spreadWord))
        return false;
    if (set.Size < 0 || set.Size > CGlowData::kMaxGlowSize)
        return false;
    // The upper bytes are masked off before the limit applies: 2635 gives 75, and a low byte of
    // 200 gives 100.
    set.Opacity = static_cast<uint8_t>(std::min(opacityWord & 0xff, 100));
    set.Spread = static_cast<uint8_t>(std::min(spreadWord & 0xff, 100));
    return true;
}
}  // namespace

CGlowData::CGlowData()
{
    m_stInnerGlowParameters.GlowColor = glowColor("PreviousColorInnerGlow", folCalibratedColor(0, 0, 1));
    m_stOuterGlowParameters.GlowColor = glowColor("PreviousColorOuterGlow", folCalibratedColor(1, 0, 0));
    m_stPrevInnerGlowParameters = m_stInnerGlowParameters;
    m_stPrevOuterGlowParameters = m_stOuterGlowParameters;
}

void CGlowData::setProperty(PaintPropertyId id, int value)
{
    const auto lowByte = static_cast<uint8_t>(value & 0xff);
    // Spread and opacity are percentages and the size is held to the glow panel's range:
    // a page file's 200 % would otherwise wrap into a faint ring when turned into bytes.
    const auto percent = static_cast<uint8_t>(std::clamp(value, 0, 100));
    const int size = std::clamp(value, 0, kMaxGlowSize);
    // Cleared on every integer property, whatever its id; the colour setter leaves the glow type
    // alone.
    m_byGlowType_1IG_2OG = 0;
    switch (id) {
    case PROP_INNER_GLOW_SIZE: m_stInnerGlowParameters.Size = size; break;
    case PROP_INNER_GLOW_SPREAD: m_stInnerGlowParameters.Spread = percent; break;
    case PROP_INNER_GLOW_OPACITY: m_stInnerGlowParameters.Opacity = percent; break;
    case PROP_OUTER_GLOW_SIZE: m_stOuterGlowParameters.Size = size; break;
    case PROP_OUTER_GLOW_SPREAD: m_stOuterGlowParameters.Spread = percent; break;
    case PROP_OUTER_GLOW_OPACITY: m_stOuterGlowParameters.Opacity = percent; break;
    case PROP_GLOW_RESET: m_byCheckForReset_1IG_2OG = lowByte; break;
    default: break;
    }
    m_bGlowValueChanged = true;
}

void CGlowData::setProperty(PaintPropertyId id, const QColor& color)
{
    // No colour is no value: the glow keeps its colour, so that its archive stays readable.
    if (!color.isValid()) {
        m_bGlowValueChanged = true;
        return;
    }
    if (id == PROP_INNER_GLOW_COLOR)
        m_stInnerGlowParameters.GlowColor = color;
    else if (id == PROP_OUTER_GLOW_COLOR)
        m_stOuterGlowParameters.GlowColor = color;
    m_bGlowValueChanged = true;
}

int CGlowData::getIntPropertyValue(PaintPropertyId id) const
{
    switch (id) {
    case PROP_INNER_GLOW_SIZE: return m_stInnerGlowParameters.Size;
    case PROP_INNER_GLOW_SPREAD: return m_stInnerGlowParameters.Spread;
    case PROP_INNER_GLOW_OPACITY: return m_stInnerGlowParameters.Opacity;
    case PROP_OUTER_GLOW_SIZE: return m_stOuterGlowParameters.Size;
    case PROP_OUTER_GLOW_SPREAD: return m_stOuterGlowParameters.Spread;
    case PROP_OUTER_GLOW_OPACITY: return m_stOuterGlowParameters.Opacity;
    // The reset is only ever written: a reader gets this fixed value, not the stored byte.
    case PROP_GLOW_RESET: return kNoResetValue;
    default: return 0;
    }
}

QColor CGlowData::getColorPropertyValue(PaintPropertyId id) const
{
    if (id == PROP_INNER_GLOW_COLOR)
        return m_stInnerGlowParameters.GlowColor;
    if (id == PROP_OUTER_GLOW_COLOR)
        return m_stOuterGlowParameters.GlowColor;
    return QColor();
}

// Takes over the two sets and the glow type. The previous sets, the reset byte and the change mark
// stay as the constructor leaves them.
std::unique_ptr<CGlowData> CGlowData::clone() const
{
    auto copy = std::make_unique<CGlowData>();
    copy->m_stInnerGlowParameters = m_stInnerGlowParameters;
    copy->m_stOuterGlowParameters = m_stOuterGlowParameters;
    copy->m_byGlowType_1IG_2OG = m_byGlowType_1IG_2OG;
    return copy;
}

void CGlowData::encodeWithCoder(FOLArchiveWriter& coder) const
{
    encodeSet(coder, m_stInnerGlowParameters);
    encodeSet(coder, m_stOuterGlowParameters);
}

bool CGlowData::initWithCoder(FOLArchiveReader& coder)
{
    CGlowData read;
    if (!decodeSet(coder, read.m_stInnerGlowParameters) || !decodeSet(coder, read.m_stOuterGlowParameters))
        return false;
    // The previous sets follow the loaded ones, or they would still hold the preference colours
    // from the constructor.
    read.m_stPrevInnerGlowParameters = read.m_stInnerGlowParameters;
    read.m_stPrevOuterGlowParameters = read.m_stOuterGlowParameters;
    *this = read;
    return true;
}

bool CGlowData::readWriteImageData(CxFile& file, bool blstore, CEffectLayers& layers)
{
    // Nothing in the file says which layers it holds; a size above 0 stands for a stored layer.
    // With inner size 0 and outer size 12 only the outer bitmap is written or read, so reading
    // needs the same sizes as writing.
    const bool inner = m_stInnerGlowParameters.Size > 0;
    const bool outer = m_stOuterGlowParameters.Size > 0;
    if (blstore)
        return (!inner || FOLWriteSideFileBitmap(file, layers.innerGlow.get())) &&
               (!outer || FOLWriteSideFileBitmap(file, layers.outerGlow.get()));
    FOLBitmapPtr innerRead, outerRead;
    // Both bitmaps are read into locals first. If the outer one fails, the inner one is dropped
    // too and the layers stay untouched.
    if ((inner && !FOLReadSideFileBitmap(file, innerRead)) || (outer && !FOLReadSideFileBitmap(file, outerRead)))
        return false;
    if (innerRead)
        layers.innerGlow = std::move(innerRead);
    if (outerRead)
        layers.outerGlow = std::move(outerRead);
    // The layers now come from the file, so no change is pending. Storing returns earlier and
    // leaves the mark as it was.
    m_bGlowValueChanged = false;
    return true;
}
