#pragma once
#include "CEffectRecord.h"

// Mask and opacity record of a page object (key PROP_ALPHA): a mask image file, a
// softness towards the border, a feather of the edge and the object's opacity.
class CAlphaData final : public CEffectRecord {
public:
    CAlphaData();  // starting values: no mask, opacity 100, softness 0, feather 0

    std::string m_strAlphaFileName;    // path of the mask image; empty: no mask
    int32_t m_iOpacity = 100;          // percent
    int32_t m_iSoftness = 0;
    int32_t m_iFeather = 0;
    bool m_bIsForPhoto = false;        // set by the drawing pipeline before each render
    // On export, how many pixels of the bitmap rendered stand for one pixel of the page
    // view's bitmap of the object (CPaintObj::exportToWorkingScale); 1 on the screen. Set by
    // the drawing pipeline before each render, so softness and feather keep their size.
    double m_dExportScale = 1.0;
    uint8_t m_byTransparency = 0;
    int32_t m_iDocVersion = 0;
    bool m_bAlphaDataChanged = true;   // cleared by the renderer
    bool m_bFlipObjectFlag = false;    // mirror the mask left to right
    // The mask file the last render could not read, empty when it read it. Kept apart
    // from the path, which stays as the user chose it; neither archived nor copied.
    std::string m_strUnreadableFile;

    // PROP_ALPHA_SOFTNESS, PROP_ALPHA_FEATHER, PROP_ALPHA_OPACITY; other ids are ignored.
    void setProperty(PaintPropertyId id, int value);
    // PROP_ALPHA_MASK_FILE; other ids are ignored.
    void setProperty(PaintPropertyId id, const std::string& strFileName);
    int getIntPropertyValue(PaintPropertyId id) const;           // 0 for other ids
    std::string getStringPropertyValue(PaintPropertyId id) const;  // empty for other ids

    bool checkForNullity() const;
    std::unique_ptr<CAlphaData> clone() const;
    void updateFlipObjectFlag() { m_bFlipObjectFlag = !m_bFlipObjectFlag; }
    bool getFlipObjectFlag() const { return m_bFlipObjectFlag; }

    PaintPropertyId recordKey() const override { return PROP_ALPHA; }
    bool isNeutral() const override { return checkForNullity(); }
    std::unique_ptr<CEffectRecord> cloneRecord() const override { return clone(); }
    // Order: mask path, opacity, softness, feather. The flags are not archived.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;
};
