/*
 * Holds, copies and archives the two numbers of a blur or sharpen record, keeping values as given
 * without a range check.
 */
#include "CBlurSharpData.h"

#include "FOLArchiver.h"

void CBlurSharpData::setProperty(PaintPropertyId id, int val)
{
    if (id == PROP_BLUR_SHARP_AMOUNT)
        m_iBlurSharp = val;
    else if (id == PROP_BLUR_TYPE)
        m_iBlurType = val;
}

int CBlurSharpData::getIntPropertyValue(PaintPropertyId id) const
{
    if (id == PROP_BLUR_SHARP_AMOUNT)
        return m_iBlurSharp;
    if (id == PROP_BLUR_TYPE)
        return m_iBlurType;
    return 0;
}

std::unique_ptr<CBlurSharpData> CBlurSharpData::clone() const
{
    auto copy = std::make_unique<CBlurSharpData>();
    copy->m_iBlurType = m_iBlurType;
    copy->m_iBlurSharp = m_iBlurSharp;
    return copy;
}

void CBlurSharpData::encodeWithCoder(FOLArchiveWriter& coder) const
{
    // initWithCoder reads in this same order, so the two must change together.
    coder.encodeInt32(m_iBlurType);
    coder.encodeInt32(m_iBlurSharp);
}

bool CBlurSharpData::initWithCoder(FOLArchiveReader& coder)
{
    // Decoding into a temporary leaves this record unchanged when either value cannot be read.
    CBlurSharpData read;
    if (!coder.decodeInt32(read.m_iBlurType) || !coder.decodeInt32(read.m_iBlurSharp))
        return false;
    *this = read;
    return true;
}
