#pragma once
#include "CEffectRecord.h"

// The Gaussian blur type, the only one that does anything and the start value.
inline constexpr int32_t BLUR_TYPE_GAUSSIAN = 9991;

// Blur or sharpen record of a page object (key PROP_BLUR_SHARP): below zero the amount
// blurs, above zero it sharpens.
class CBlurSharpData final : public CEffectRecord {
public:
    CBlurSharpData() = default;  // type 9991, amount 0

    int32_t m_iBlurType = BLUR_TYPE_GAUSSIAN;
    int32_t m_iBlurSharp = 0;

    // PROP_BLUR_SHARP_AMOUNT sets the amount, PROP_BLUR_TYPE the type; others are ignored.
    void setProperty(PaintPropertyId id, int val);
    int getIntPropertyValue(PaintPropertyId id) const;  // 0 for other ids

    bool checkForNullity() const { return m_iBlurType == BLUR_TYPE_GAUSSIAN && m_iBlurSharp == 0; }
    std::unique_ptr<CBlurSharpData> clone() const;

    PaintPropertyId recordKey() const override { return PROP_BLUR_SHARP; }
    bool isNeutral() const override { return checkForNullity(); }
    std::unique_ptr<CEffectRecord> cloneRecord() const override { return clone(); }
    // Order: type, amount.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;
};
