/*
 * Keeps the settings of an object's frame and gives access to them by property id. Path and
 * rotation are the archived part; the flip flag also survives cloning.
 */
#include "CPaintFrameData.h"

#include "FOLArchiver.h"

CPaintFrameData::CPaintFrameData() = default;

void CPaintFrameData::setProperty(PaintPropertyId id, int iValue)
{
    if (id == PROP_FRAME_ROTATE)
        m_iRotate = iValue;
}

void CPaintFrameData::setProperty(PaintPropertyId id, const std::string& strFileName)
{
    if (id == PROP_FRAME_FILE)
        m_strFrameFileName = strFileName;
}

int CPaintFrameData::getIntPropertyValue(PaintPropertyId id) const
{
    return id == PROP_FRAME_ROTATE ? m_iRotate : 0;
}

std::string CPaintFrameData::getStringPropertyValue(PaintPropertyId id) const
{
    return id == PROP_FRAME_FILE ? m_strFrameFileName : std::string();
}

bool CPaintFrameData::checkForNullity() const
{
    // The flip flag does not count: a record with just a flip is still neutral, while a rotation
    // without a path is not.
    return m_strFrameFileName.empty() && m_iRotate == 0;
}

std::unique_ptr<CPaintFrameData> CPaintFrameData::clone() const
{
    auto copy = std::make_unique<CPaintFrameData>();
    copy->m_strFrameFileName = m_strFrameFileName;
    copy->m_iRotate = m_iRotate;
    copy->m_bFlipObjectFlag = m_bFlipObjectFlag;
    return copy;
}

void CPaintFrameData::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.encodeString(m_strFrameFileName);
    coder.encodeInt32(m_iRotate);
}

bool CPaintFrameData::initWithCoder(FOLArchiveReader& coder)
{
    // Reading into a fresh record leaves this one untouched on failure. On success it is replaced
    // whole, so the unarchived flags return to their starting values.
    CPaintFrameData read;
    if (!decodeStringObject(coder, read.m_strFrameFileName) || !coder.decodeInt32(read.m_iRotate))
        return false;
    *this = read;
    return true;
}
