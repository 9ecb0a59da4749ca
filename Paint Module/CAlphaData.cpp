/*
 * Keeps a page object's mask path and three integer settings, and moves them between property ids,
 * copies and archives. Writing and reading must visit the fields in the same order.
 */
#include "CAlphaData.h"

#include "FOLArchiver.h"

CAlphaData::CAlphaData() = default;

void CAlphaData::setProperty(PaintPropertyId id, int value)
{
    // Values are stored unclamped; the renderer limits them when drawing, so an opacity of 150
    // reads back as 150 but draws as 100.
    switch (id) {
    case PROP_ALPHA_SOFTNESS: m_iSoftness = value; break;
    case PROP_ALPHA_FEATHER: m_iFeather = value; break;
    case PROP_ALPHA_OPACITY: m_iOpacity = value; break;
    default: break;
    }
}

void CAlphaData::setProperty(PaintPropertyId id, const std::string& strFileName)
{
    if (id == PROP_ALPHA_MASK_FILE)
        m_strAlphaFileName = strFileName;
}

int CAlphaData::getIntPropertyValue(PaintPropertyId id) const
{
    switch (id) {
    case PROP_ALPHA_SOFTNESS: return m_iSoftness;
    case PROP_ALPHA_FEATHER: return m_iFeather;
    case PROP_ALPHA_OPACITY: return m_iOpacity;
    default: return 0;
    }
}

std::string CAlphaData::getStringPropertyValue(PaintPropertyId id) const
{
    return id == PROP_ALPHA_MASK_FILE ? m_strAlphaFileName : std::string();
}

bool CAlphaData::checkForNullity() const
{
    // The flip flag is not consulted, so a mirrored record without a mask still counts as neutral.
    return m_strAlphaFileName.empty() && m_iOpacity == 100 && m_iSoftness == 0 && m_iFeather == 0;
}

std::unique_ptr<CAlphaData> CAlphaData::clone() const
{
    // Fields not assigned below keep their starting values, so the copy begins marked as changed,
    // with export scale 1.
    auto copy = std::make_unique<CAlphaData>();
    copy->m_strAlphaFileName = m_strAlphaFileName;
    copy->m_iOpacity = m_iOpacity;
    copy->m_iSoftness = m_iSoftness;
    copy->m_iFeather = m_iFeather;
    copy->m_bFlipObjectFlag = m_bFlipObjectFlag;  // the for-photo flag is the pipeline's to set
    return copy;
}

void CAlphaData::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.encodeString(m_strAlphaFileName);
    coder.encodeInt32(m_iOpacity);
    coder.encodeInt32(m_iSoftness);
    coder.encodeInt32(m_iFeather);
}

bool CAlphaData::initWithCoder(FOLArchiveReader& coder)
{
    // Decoding into a temporary leaves this record untouched when a read fails halfway. Success
    // also resets the unarchived fields, including the flip flag.
    CAlphaData read;
    if (!decodeStringObject(coder, read.m_strAlphaFileName) || !coder.decodeInt32(read.m_iOpacity) ||
        !coder.decodeInt32(read.m_iSoftness) || !coder.decodeInt32(read.m_iFeather))
        return false;
    *this = read;
    return true;
}
