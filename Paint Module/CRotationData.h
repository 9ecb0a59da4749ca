#pragma once
#include "CEffectRecord.h"

// Rotation record of a page object (key PROP_ROTATION): a whole number of degrees,
// counter-clockwise in the y-up page space.
class CRotationData final : public CEffectRecord {
public:
    CRotationData() = default;  // angle 0

    int32_t m_iRotateAngel = 0;
    bool m_bIsForPhoto = false;  // set by the drawing pipeline before each use
    int32_t m_iDocVersion = 0;

    void setProperty(PaintPropertyId id, int value);   // PROP_ROTATION_ANGLE only
    int getIntPropertyValue(PaintPropertyId id) const;  // the angle for PROP_ROTATION_ANGLE, else 0

    bool checkForNullity() const { return m_iRotateAngel == 0; }
    std::unique_ptr<CRotationData> clone() const;

    PaintPropertyId recordKey() const override { return PROP_ROTATION; }
    bool isNeutral() const override { return checkForNullity(); }
    std::unique_ptr<CEffectRecord> cloneRecord() const override { return clone(); }
    // One integer: the angle.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;
};
