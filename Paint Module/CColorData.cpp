/*
 * Stores seven integer adjustment values and handles them through one table of member pointers,
 * which the null test, cloning, writing and reading walk in the same order. Property ids reach the
 * same members through a separate switch. The pixel work goes to a CColorAdjust built from the
 * values at the time of the call.
 */
#include "CColorData.h"

#include "CColorAdjust.h"
#include "FOLArchiver.h"

namespace {
// The seven values in their archive order.
int32_t CColorData::* const kColorValues[] = {
    &CColorData::m_iRed,     &CColorData::m_iGreen, &CColorData::m_iBlue,     &CColorData::m_iBrightness,
    &CColorData::m_iContrast, &CColorData::m_iGamma, &CColorData::m_iGrayScale,
};

// A null member pointer stands for an id that has no value here; both property accessors test for
// it before dereferencing.
int32_t CColorData::* valueForId(PaintPropertyId id)
{
    switch (id) {
    case PROP_COLOR_RED: return &CColorData::m_iRed;
    case PROP_COLOR_GREEN: return &CColorData::m_iGreen;
    case PROP_COLOR_BLUE: return &CColorData::m_iBlue;
    case PROP_COLOR_BRIGHTNESS: return &CColorData::m_iBrightness;
    case PROP_COLOR_CONTRAST: return &CColorData::m_iContrast;
    case PROP_COLOR_GAMMA: return &CColorData::m_iGamma;
    case PROP_COLOR_GRAYSCALE: return &CColorData::m_iGrayScale;
    default: return nullptr;
    }
}
}  // namespace

void CColorData::SetProperty(PaintPropertyId id, int iValue)
{
    if (auto field = valueForId(id))
        this->*field = iValue;
}

int CColorData::GetIntPropertyValue(PaintPropertyId id) const
{
    auto field = valueForId(id);
    return field ? this->*field : 0;
}

bool CColorData::CheckForNullity() const
{
    for (auto field : kColorValues)
        if (this->*field != 0)
            return false;
    return true;
}

std::unique_ptr<CColorData> CColorData::Clone() const
{
    // Only the table's members are copied, so the copy keeps the default document version 0 and a
    // set changed flag.
    auto copy = std::make_unique<CColorData>();
    for (auto field : kColorValues)
        copy.get()->*field = this->*field;
    return copy;
}

void CColorData::encodeWithCoder(FOLArchiveWriter& coder) const
{
    for (auto field : kColorValues)
        coder.encodeInt32(this->*field);
}

bool CColorData::initWithCoder(FOLArchiveReader& coder)
{
    // Values are read into a fresh record, so a failure at the fourth value, say, leaves this one
    // untouched. Success also puts the document version and changed flag back to their defaults.
    CColorData read;
    for (auto field : kColorValues)
        if (!coder.decodeInt32(read.*field))
            return false;
    *this = read;
    return true;
}

void CColorData::InitSMH()
{
    CColorAdjust::InitSMH();
}

bool CColorData::ApplyColordata(FOLMacCMBitmap& bitmap)
{
    // A fresh adjuster per call: no lookup is shared with another thread's application.
    CColorAdjust adjust({m_iRed, m_iGreen, m_iBlue, m_iBrightness, m_iContrast, m_iGamma, m_iGrayScale});
    const bool applied = adjust.ApplyColordata(bitmap);
    m_bColorDataChanged = false;
    return applied;
}
