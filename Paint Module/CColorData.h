#pragma once
#include "CEffectRecord.h"

class FOLMacCMBitmap;

// Colour adjustment record of a page object (key PROP_COLOR): colour balance towards
// red, green and blue, brightness, contrast, gamma and a greyscale switch.
class CColorData final : public CEffectRecord {
public:
    CColorData() = default;  // all values 0

    int32_t m_iRed = 0;
    int32_t m_iGreen = 0;
    int32_t m_iBlue = 0;
    int32_t m_iBrightness = 0;
    int32_t m_iContrast = 0;
    int32_t m_iGamma = 0;
    int32_t m_iGrayScale = 0;
    int32_t m_iDocVersion = 0;
    bool m_bColorDataChanged = true;  // cleared once the record was applied to a bitmap

    // PROP_COLOR_RED to PROP_COLOR_GAMMA and PROP_COLOR_GRAYSCALE; others are ignored.
    void SetProperty(PaintPropertyId id, int iValue);
    int GetIntPropertyValue(PaintPropertyId id) const;  // 0 for other ids

    bool CheckForNullity() const;
    // The seven values; the copy's changed flag is set.
    std::unique_ptr<CColorData> Clone() const;

    // Prepares the colour balance curves; the drawing pipeline calls it before applying.
    void InitSMH();
    // Adjusts the bitmap in place (alpha and row padding untouched) and clears the changed
    // flag. False when the bitmap holds no 8-bit R,G,B pixels.
    bool ApplyColordata(FOLMacCMBitmap& bitmap);

    PaintPropertyId recordKey() const override { return PROP_COLOR; }
    bool isNeutral() const override { return CheckForNullity(); }
    std::unique_ptr<CEffectRecord> cloneRecord() const override { return Clone(); }
    // Order: red, green, blue, brightness, contrast, gamma, greyscale.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;
};
