#pragma once
#include "CEffectRecord.h"

// Frame record of a page object (key PROP_FRAME): a frame image laid over the object,
// with a companion mask file of the same name and the extension "frm".
class CPaintFrameData final : public CEffectRecord {
public:
    CPaintFrameData();  // starting values: no frame, rotation 0

    std::string m_strFrameFileName;  // path of the frame image; empty: no frame
    int32_t m_iRotate = 0;           // kept, copied and archived; rendering decides the turn itself
    bool m_bIsForPhoto = false;      // set by the drawing pipeline before each render
    int32_t m_iDocVersion = 0;
    bool m_bFlipObjectFlag = false;  // mirror the frame left to right
    // The frame (or companion mask) file the last render could not read, empty when it
    // read them. Kept apart from the path; neither archived nor copied.
    std::string m_strUnreadableFile;

    // PROP_FRAME_ROTATE; other ids are ignored.
    void setProperty(PaintPropertyId id, int iValue);
    // PROP_FRAME_FILE; other ids are ignored.
    void setProperty(PaintPropertyId id, const std::string& strFileName);
    int getIntPropertyValue(PaintPropertyId id) const;           // 0 for other ids
    std::string getStringPropertyValue(PaintPropertyId id) const;  // empty for other ids

    bool checkForNullity() const;
    std::unique_ptr<CPaintFrameData> clone() const;
    void updateFlipObjectFlag() { m_bFlipObjectFlag = !m_bFlipObjectFlag; }
    bool getFlipObjectFlag() const { return m_bFlipObjectFlag; }

    PaintPropertyId recordKey() const override { return PROP_FRAME; }
    bool isNeutral() const override { return checkForNullity(); }
    std::unique_ptr<CEffectRecord> cloneRecord() const override { return clone(); }
    // Order: frame path, rotation. The flags are not archived.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;
};
