#pragma once
#include "CEffectRecord.h"

class CxFile;
struct CEffectLayers;

// One glow's parameters; the outer set has the same layout.
struct tagINNERGLOWPARAMETERS {
    uint8_t Opacity = 100;  // percent
    uint8_t Spread = 100;   // percent
    int32_t Size = 0;       // 0: no glow of this kind
    QColor GlowColor;

    bool operator==(const tagINNERGLOWPARAMETERS&) const = default;
};
using tagOUTERGLOWPARAMETERS = tagINNERGLOWPARAMETERS;

// Glow record of a page object (key PROP_GLOW): an inner and an outer glow. The glow
// renderers and their output bitmaps live apart from the record; the record keeps the
// current parameters, the parameters of the last render of each glow and the flag
// that asks for a new render.
class CGlowData final : public CEffectRecord {
public:
    // Sizes 0, spreads and opacities 100, colours from the preferences
    // "PreviousColorInnerGlow" and "PreviousColorOuterGlow", else blue and red; the
    // previous sets equal the current ones.
    CGlowData();

    tagINNERGLOWPARAMETERS m_stInnerGlowParameters;
    tagINNERGLOWPARAMETERS m_stPrevInnerGlowParameters;
    tagOUTERGLOWPARAMETERS m_stOuterGlowParameters;
    tagOUTERGLOWPARAMETERS m_stPrevOuterGlowParameters;
    uint8_t m_byGlowType_1IG_2OG = 0;
    uint8_t m_byCheckForReset_1IG_2OG = 0;  // last reset request; stored only
    bool m_bGlowValueChanged = true;

    // What getIntPropertyValue answers for PROP_GLOW_RESET: the reset is a request, not
    // a readable value, and the answer must never equal a request (the panel sends 1).
    static constexpr int kNoResetValue = -1;
    // The largest glow size the glow panel offers; an archive with a larger one is refused.
    static constexpr int kMaxGlowSize = 250;

    // Sizes store the value, spreads, opacities and the reset request its low byte;
    // every id, known or not, marks the glow for rendering.
    void setProperty(PaintPropertyId id, int value);
    // PROP_INNER_GLOW_COLOR, PROP_OUTER_GLOW_COLOR (an invalid colour is not taken);
    // every id marks the glow for rendering.
    void setProperty(PaintPropertyId id, const QColor& color);
    // Sizes, spreads and opacities; kNoResetValue for PROP_GLOW_RESET, 0 for other ids.
    int getIntPropertyValue(PaintPropertyId id) const;
    QColor getColorPropertyValue(PaintPropertyId id) const;  // invalid for other ids

    // Never neutral: a glow is switched off by its size.
    bool checkForNullity() const { return false; }
    // Current parameters and glow type; the previous sets stay at the copy's starting
    // values, so the copy renders both glows at its first draw.
    std::unique_ptr<CGlowData> clone() const;

    // The rendered glows in the object's side-file record, right after its own bitmap: an
    // inner block while the inner size is above 0, then an outer block likewise. A glow
    // without output is written as an empty block, so that the reader, which expects a
    // block whenever the size is above 0, stays in step whichever build wrote the file;
    // an empty block read leaves that layer as it was. Reading clears the changed flag.
    // False on a failed write or a damaged block (layers then left as they were).
    bool readWriteImageData(CxFile& file, bool blstore, CEffectLayers& layers);

    PaintPropertyId recordKey() const override { return PROP_GLOW; }
    bool isNeutral() const override { return checkForNullity(); }
    std::unique_ptr<CEffectRecord> cloneRecord() const override { return clone(); }
    // Per set, inner then outer: colour; opacity | spread << 8; size;
    // spread | (size & 0xff) << 24.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;
};
