#pragma once
#include "CEffectRecord.h"

// Drop-shadow record of a page object (key PROP_SHADOW). The shadow bitmap and its
// placement belong to the shadow renderer; the record keeps the values and the flag
// that says the bitmap must be built again.
class CShadowData final : public CEffectRecord {
public:
    // Starting values: depth 0, softness 0, opacity 100, direction 3 and the colour of
    // the preference "PreviousColorForShadow", else black.
    CShadowData();

    int32_t m_iShadowDirection = 3;  // 0 to 8; codes above 8 act as 0
    int32_t m_iShadowOpacity = 100;  // percent
    int32_t m_iShadowSoftness = 0;   // percent of the depth
    QColor m_clShadowColor;
    int32_t m_iDocVersion = 0;
    int32_t m_iShadowDepth = 0;
    bool m_bShadowValueChanged = true;

    // PROP_SHADOW_DEPTH, _SOFTNESS, _OPACITY, _DIRECTION store the value; every id
    // marks the shadow for rebuilding.
    void setProperty(PaintPropertyId id, int iValue);
    // PROP_SHADOW_COLOR stores the colour; every id marks the shadow for rebuilding.
    void setProperty(PaintPropertyId id, const QColor& clValue);
    int getIntPropertyValue(PaintPropertyId id) const;      // 0 for other ids
    QColor getColorPropertyValue(PaintPropertyId id) const;  // invalid for other ids

    // Depth 0, softness 0, opacity 100, direction 0 and opaque black.
    bool checkForNullity() const;
    std::unique_ptr<CShadowData> clone() const;

    PaintPropertyId recordKey() const override { return PROP_SHADOW; }
    bool isNeutral() const override { return checkForNullity(); }
    std::unique_ptr<CEffectRecord> cloneRecord() const override { return clone(); }
    // Order: direction, depth, opacity, softness, colour.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;
};
