/*
 * Holds a rotation angle and copies or archives it as a single integer.
 */
#include "CRotationData.h"

#include "FOLArchiver.h"

void CRotationData::setProperty(PaintPropertyId id, int value)
{
    if (id == PROP_ROTATION_ANGLE)
        m_iRotateAngel = value;
}

int CRotationData::getIntPropertyValue(PaintPropertyId id) const
{
    return id == PROP_ROTATION_ANGLE ? m_iRotateAngel : 0;
}

std::unique_ptr<CRotationData> CRotationData::clone() const
{
    auto copy = std::make_unique<CRotationData>();
    copy->m_iRotateAngel = m_iRotateAngel;
    return copy;
}

void CRotationData::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.encodeInt32(m_iRotateAngel);
}

bool CRotationData::initWithCoder(FOLArchiveReader& coder)
{
    // Reading into a fresh record leaves this one untouched on failure. On success the whole
    // record is assigned, so the photo flag and document version return to their defaults.
    CRotationData read;
    if (!coder.decodeInt32(read.m_iRotateAngel))
        return false;
    *this = read;
    return true;
}
