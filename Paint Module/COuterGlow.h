#pragma once
#include "CArgb2DImage.h"
#include "CEffectRenderers.h"
#include "CGlowData.h"

#include <QImage>
#include <QPainterPath>

class CPaintObj;
struct FOLGlowSizes;

// Renders one outer glow: a halo in the glow colour whose alpha falls off from the
// object's edge outward, drawn behind the object. It works on the object bitmap enlarged by
// a transparent margin on every side and answers a bitmap of that enlarged size. One
// instance serves one render; the output belongs to the caller.
class COuterGlow {
public:
    // The glow for the enlarged bitmap (the object bitmap at (margin, margin)):
    // premultiplied 32-bit RGBA of the enlarged size, or null when it cannot be made. The
    // path (the object's outline in the pixels of its bitmap before rotation) is
    // transformed in place. On export the band's fixed part is scaled as the inner glow's.
    FOLBitmapPtr applyOuterGlow(const FOLMacCMBitmap& enlarged, const tagOUTERGLOWPARAMETERS& param,
                                const CPaintObj& obj, QPainterPath& path, int hB4Rot, int wB4Rot, bool bExport,
                                int incrSize);

    // As the inner glow, but the band is o + 3 with o = (internal × (100 − Spread)) / 100
    // in integers, and the blur never exceeds the margin.
    static FOLGlowSizes sizesFor(int referenceWidth, int referenceHeight, const tagOUTERGLOWPARAMETERS& param,
                                 int margin, double edgeScale = 1.0);
    // The margin around the object bitmap: ceil(half the smaller side before rotation).
    static int marginFor(int hB4Rot, int wB4Rot);

private:
    void constructOuterGlowBitmap(QImage& output);
    void constructImageForGBlur(uint8_t* band, int stride);
    void constructAlphaLayer(QImage& layer);

    int m_uiHeight = 0;
    int m_uiWidth = 0;
    tagOUTERGLOWPARAMETERS m_stOuterGlowParameters;
    QImage m_pInputBitmap;            // working copy during one render
    CArgb2DImage m_pInputBitmapData;  // the glow mask
    const CPaintObj* m_pObj = nullptr;
    QPainterPath* m_pOuterOutline = nullptr;
    int m_iOutlineSize = 0;
    int m_iIncrementSize = 0;
    int m_iSizeInternal = 0;
    int m_iSigma = 0;
    int m_iBmpHeightB4Rotation = 0;
    int m_iBmpWidthB4Rotation = 0;
    bool m_bShaped = false;
};
