#pragma once
#include "CEffectRenderers.h"

struct tagINNERGLOWPARAMETERS;

// The inner and outer glow of a page object: decides from the glow record which glow to
// render again, prepares the enlarged bitmap the outer glow needs, runs CInnerGlow and
// COuterGlow, and places the outer glow centred on the object.
class CGlowEffectRenderer final : public CGlowRenderer {
public:
    // A glow set renders again when its size, opacity, spread or colour differs from its
    // last render; when neither did (the object's picture, outline or turn changed) both
    // render again. Each only while its size is above 0. A glow whose size went to 0
    // keeps its last output. Clears the record's changed flag.
    void applyGlow(CGlowData& record, CEffectLayers& layers, const FOLMacCMBitmap& bitmap, const CPaintObj& object,
                   int hB4Rot, int wB4Rot, bool fExport) const override;
    // The object's rectangle grown in proportion to the outer glow bitmap, sharing its
    // centre.
    FOLRect getOuterGlowRect(const CGlowData& record, const CEffectLayers& layers, const FOLRect& position,
                             const FOLMacCMBitmap& bitmap) const override;

    // One glow each into its layer; without an outline path the layer stays as it was. A
    // set without colour renders no glow and drops its layer.
    static void applyInnerGlow(const tagINNERGLOWPARAMETERS& parameters, CEffectLayers& layers,
                               const FOLMacCMBitmap& bitmap, const CPaintObj& object, int hB4Rot, int wB4Rot,
                               bool bExport);
    static void applyOuterGlow(const tagINNERGLOWPARAMETERS& parameters, CEffectLayers& layers,
                               const FOLMacCMBitmap& bitmap, const CPaintObj& object, int hB4Rot, int wB4Rot,
                               bool bExport);
    // A transparent 32-bit bitmap incW and incH pixels larger on each side than the
    // source, with the source drawn unscaled at (incW, incH); keeps the source's
    // premultiplied form. Null when it cannot be made.
    static FOLBitmapPtr constructExpandedInputBitmapForOuterGlow(const FOLMacCMBitmap& source, int incW, int incH);
};
