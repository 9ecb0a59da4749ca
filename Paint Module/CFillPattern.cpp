#include "CFillPattern.h"

#include "CEffectRecord.h"
#include "FOLArchiver.h"

std::unique_ptr<CFillPattern> CFillPattern::makePatternForFillType(int32_t fillType)
{
    switch (fillType) {
    case FILL_TYPE_SOLID: return std::make_unique<CSolidFillPattern>();
    case FILL_TYPE_GRADIENT: return std::make_unique<CGradientFillPattern>();
    case FILL_TYPE_TEXTURE: return std::make_unique<CTextureFillPattern>();
    default: return nullptr;
    }
}

void CFillPattern::copyBaseTo(CFillPattern& copy) const
{
    copy.m_iBrushMode = m_iBrushMode;
    copy.m_iTiledHeight = m_iTiledHeight;
    copy.m_iTiledWidth = m_iTiledWidth;
}

std::unique_ptr<CFillPattern> CFillPattern::Clone() const
{
    auto copy = std::make_unique<CFillPattern>();
    copyBaseTo(*copy);
    return copy;
}

void CFillPattern::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.encodeInt32(m_iBrushMode);
    coder.encodeInt32(m_iTiledHeight);
    coder.encodeInt32(m_iTiledWidth);
}

bool CFillPattern::decodeBase(FOLArchiveReader& coder)
{
    m_bFlipFillingFlag = false;
    return coder.decodeInt32(m_iBrushMode) && coder.decodeInt32(m_iTiledHeight) && coder.decodeInt32(m_iTiledWidth);
}

bool CFillPattern::initWithCoder(FOLArchiveReader& coder)
{
    CFillPattern read;
    if (!read.decodeBase(coder))
        return false;
    *this = read;
    return true;
}

std::unique_ptr<CFillPattern> CSolidFillPattern::Clone() const
{
    auto copy = std::make_unique<CSolidFillPattern>();
    copyBaseTo(*copy);
    copy->m_clSolidColor = m_clSolidColor;
    return copy;
}

void CSolidFillPattern::encodeWithCoder(FOLArchiveWriter& coder) const
{
    CFillPattern::encodeWithCoder(coder);
    CEffectRecord::encodeColorObject(coder, m_clSolidColor);
}

bool CSolidFillPattern::initWithCoder(FOLArchiveReader& coder)
{
    CSolidFillPattern read;
    if (!read.decodeBase(coder) || !CEffectRecord::decodeColorObject(coder, read.m_clSolidColor))
        return false;
    *this = read;
    return true;
}

void CGradientFillPattern::setGradientColors(const std::vector<QColor>& colors)
{
    if (colors.size() > 0)
        m_nscGradient1 = colors[0];
    if (colors.size() > 1)
        m_nscGradient2 = colors[1];
}

std::unique_ptr<CFillPattern> CGradientFillPattern::Clone() const
{
    auto copy = std::make_unique<CGradientFillPattern>();
    copyBaseTo(*copy);
    copy->m_nscGradient1 = m_nscGradient1;
    copy->m_nscGradient2 = m_nscGradient2;
    copy->m_iFillMode = m_iFillMode;
    return copy;
}

void CGradientFillPattern::encodeWithCoder(FOLArchiveWriter& coder) const
{
    CFillPattern::encodeWithCoder(coder);
    coder.encodeInt32(m_iFillMode);
    CEffectRecord::encodeColorObject(coder, m_nscGradient1);
    CEffectRecord::encodeColorObject(coder, m_nscGradient2);
}

bool CGradientFillPattern::initWithCoder(FOLArchiveReader& coder)
{
    CGradientFillPattern read;
    if (!read.decodeBase(coder) || !coder.decodeInt32(read.m_iFillMode) ||
        !CEffectRecord::decodeColorObject(coder, read.m_nscGradient1) ||
        !CEffectRecord::decodeColorObject(coder, read.m_nscGradient2))
        return false;
    *this = read;
    return true;
}

std::unique_ptr<CFillPattern> CTextureFillPattern::Clone() const
{
    auto copy = std::make_unique<CTextureFillPattern>();
    copyBaseTo(*copy);
    copy->m_strTextureFileName = m_strTextureFileName;
    return copy;
}

void CTextureFillPattern::encodeWithCoder(FOLArchiveWriter& coder) const
{
    CFillPattern::encodeWithCoder(coder);
    coder.encodeString(m_strTextureFileName);
}

bool CTextureFillPattern::initWithCoder(FOLArchiveReader& coder)
{
    CTextureFillPattern read;
    if (!read.decodeBase(coder) || !CEffectRecord::decodeStringObject(coder, read.m_strTextureFileName))
        return false;
    *this = read;
    return true;
}
