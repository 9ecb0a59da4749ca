#pragma once
#include "CArgb2DImage.h"
#include "CEffectRenderers.h"
#include "CGlowData.h"

#include <QImage>
#include <QPainterPath>

#include <functional>

class CPaintObj;

// What one glow render derives from the glow's size and spread and the object's size.
struct FOLGlowSizes {
    int sizeInternal = 0;   // the glow size in pixels
    float outlineSize = 0;  // width of the edge band in pixels
    int sigma = 0;          // blur radius; 0 for no blur
};

// Renders one inner glow: a halo in the glow colour whose alpha falls off from the
// object's edge toward its inside, as large as the object bitmap. One instance serves one
// render; the output belongs to the caller. Also holds what the outer glow shares with it:
// the rule for transparency-shaped objects and the fitting of the outline into a turned
// bitmap.
class CInnerGlow {
public:
    // The glow of the object bitmap for the parameters: premultiplied 32-bit RGBA of the
    // bitmap's size, or null when it cannot be made. The path (the object's outline in the
    // pixels of its bitmap before rotation, y downward) is transformed in place. The export
    // flag scales the band's fixed part by the object's exportToWorkingScale.
    FOLBitmapPtr applyInnerGlow(const FOLMacCMBitmap& bitmap, const tagINNERGLOWPARAMETERS& parameters,
                                const CPaintObj& obj, QPainterPath& path, int hB4Rot, int wB4Rot, bool bExport);

    // Internal size trunc(Size / 2.5 / 100 × ceil(min side / 2)); band t + 3 with
    // t = (internal × (100 − Spread)) / 100, or 5 when t is not above 1; blur
    // (Spread × internal) / 100. The fixed 3 and 5 are pixels of the page view's bitmap:
    // edgeScale is how many pixels of this bitmap stand for one of them, so that the band
    // is as wide on the page in print as on screen.
    static FOLGlowSizes sizesFor(int referenceWidth, int referenceHeight, const tagINNERGLOWPARAMETERS& parameters,
                                 double edgeScale = 1.0);
    // The band's edgeScale: the object's exportToWorkingScale on export, 1 on screen.
    static double edgeScaleFor(const CPaintObj& obj, bool bExport);
    // A glow size as the renderers take it: the glow panel's range 0 to 250.
    static int guardedSize(int size);
    // A photo or clip-art without outline whose picture has its own transparency (32-bit
    // image, softness, feather, blur, skew, frame or mask): its glow follows that
    // transparency rather than its outline.
    static bool isTransparencyShaped(const CPaintObj& obj);
    static bool isOutlined(const CPaintObj& obj);
    // Fits an outline of the unturned bitmap (wB4Rot × hB4Rot) into the bitmap turned by
    // angle degrees: stretched to the base rectangle's aspect, turned, and moved so that
    // the turned bitmap's bounds start at (0, 0).
    static void applyRotation(QPainterPath& path, const CPaintObj& obj, int angle, int wB4Rot, int hB4Rot);
    // A straight RGBA copy of the bitmap (a 24-bit one opaque), top row first.
    static QImage workingCopy(const FOLMacCMBitmap& bitmap);
    // The glow layer of a render: a transparent w x h picture that construct draws into,
    // as a premultiplied bitmap; null when the picture cannot be made.
    static FOLBitmapPtr glowLayer(int w, int h, const std::function<void(QImage&)>& construct);
    // Colour bytes of a glow colour: trunc(component × 255).
    static void colourBytes(const QColor& colour, uint8_t rgb[3]);

private:
    void constructInnerGlowBitmap(QImage& output);
    void constructImageForGBlur(uint8_t* band, int stride);
    void constructAlphaLayer(QImage& layer);

    int m_uiHeight = 0;
    int m_uiWidth = 0;
    tagINNERGLOWPARAMETERS m_stInnerGlowParameters;
    QImage m_pInputBitmap;           // working copy during one render
    CArgb2DImage m_pInputBitmapData;  // the glow mask
    const CPaintObj* m_pObj = nullptr;
    QPainterPath* m_pInnerOutline = nullptr;
    float m_iOutlineSize = 0;
    int m_iSizeInternal = 0;
    int m_iSigma = 0;
    int m_iBmpHeightB4Rotation = 0;
    int m_iBmpWidthB4Rotation = 0;
    bool m_bShaped = false;
};
