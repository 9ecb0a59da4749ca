#pragma once
#include "CEffectRecord.h"
#include "FOLGeometry.h"

// Skew and perspective record of a page object (key PROP_SKEW_PERSPECTIVE): the
// object turned about its vertical axis by delta X and about its horizontal axis by
// delta Y, in degrees. The renderer keeps its camera and planes to itself.
class CSkewPerspective final : public CEffectRecord {
public:
    CSkewPerspective() = default;  // both deltas 0, no reference size

    int32_t m_iDeltaX = 0;
    int32_t m_iDeltaY = 0;
    // The object's position size at the last render; 0 until the first.
    int32_t m_OldMPosWidth = 0;
    int32_t m_OldMPosHeight = 0;

    void setDeltaX(int iDeltaX) { m_iDeltaX = iDeltaX; }
    int getDeltaX() const { return m_iDeltaX; }
    void setDeltaY(int iDeltaY) { m_iDeltaY = iDeltaY; }
    int getDeltaY() const { return m_iDeltaY; }

    // Shrinks dest to the aspect ratio of source; remainder receives what was taken off.
    static void persistRatio(const FOLSize& source, FOLSize& dest, FOLPoint& remainder);

    bool checkForNullity() const { return m_iDeltaX == 0 && m_iDeltaY == 0; }
    // The two deltas only; the reference size is taken at every render.
    std::unique_ptr<CSkewPerspective> clone() const;

    PaintPropertyId recordKey() const override { return PROP_SKEW_PERSPECTIVE; }
    bool isNeutral() const override { return checkForNullity(); }
    std::unique_ptr<CEffectRecord> cloneRecord() const override { return clone(); }
    // Order: delta X, delta Y.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;
};
