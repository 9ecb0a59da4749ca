/*
 * Builds a halo by stroking the object's outline as a white band, merging it with the object's
 * silhouette, blurring the sum and turning the result into the alpha of the glow colour.
 * applyOuterGlow first fills the members that the private steps read, then hands the drawing to
 * CInnerGlow::glowLayer through a callback. Inside it the path is brought into the enlarged
 * bitmap's pixels before the stroke and silhouette are drawn from it. One buffer serves as both
 * band input and final output.
 */
#include "COuterGlow.h"

#include "CEffectSourceImage.h"
#include "CInnerGlow.h"
#include "CPaintObj.h"
#include "FOLQImageBridge.h"
#include "GBlur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

FOLGlowSizes COuterGlow::sizesFor(int referenceWidth, int referenceHeight, const tagOUTERGLOWPARAMETERS& param,
                                  int margin, double edgeScale)
{
    FOLGlowSizes sizes;
    const double half = std::ceil(std::min(referenceWidth, referenceHeight) * 0.5);
    // With a guarded size of 50 and a 400 × 300 reference, half is 150 and the internal size 30.
    // Spread 40 then divides it into o = 18, a band of 21 at edge scale 1, and a sigma of 12 if
    // the margin allows it.
    sizes.sizeInternal = static_cast<int>(CInnerGlow::guardedSize(param.Size) / 2.5 / 100 * half);
    const int o = (sizes.sizeInternal * (100 - param.Spread)) / 100;
    // At edge scale 1 an o of 2 also gives 5, so the width does not jump where the fixed minimum
    // takes over.
    sizes.outlineSize = static_cast<float>(o > 1 ? o + 3 * edgeScale : 5 * edgeScale);
    sizes.sigma = std::min(margin, (param.Spread * sizes.sizeInternal) / 100);
    return sizes;
}

int COuterGlow::marginFor(int hB4Rot, int wB4Rot)
{
    const int side = std::min(hB4Rot, wB4Rot);
    // Rounded up, so a smaller side of 101 gives 51; an empty or negative side gives no margin.
    return side > 0 ? static_cast<int>(std::ceil(side * 0.5)) : 0;
}

FOLBitmapPtr COuterGlow::applyOuterGlow(const FOLMacCMBitmap& enlarged, const tagOUTERGLOWPARAMETERS& param,
                                        const CPaintObj& obj, QPainterPath& path, int hB4Rot, int wB4Rot,
                                        bool bExport, int incrSize)
{
    m_pInputBitmap = CInnerGlow::workingCopy(enlarged);
    if (m_pInputBitmap.isNull())
        return nullptr;
    m_uiWidth = m_pInputBitmap.width();
    m_uiHeight = m_pInputBitmap.height();
    m_stOuterGlowParameters = param;
    // The object and path are borrowed, not copied, so both must outlive the render.
    m_pObj = &obj;
    m_pOuterOutline = &path;
    m_iBmpHeightB4Rotation = hB4Rot;
    m_iBmpWidthB4Rotation = wB4Rot;
    m_iIncrementSize = incrSize;
    m_bShaped = CInnerGlow::isTransparencyShaped(obj);
    int referenceWidth = m_uiWidth, referenceHeight = m_uiHeight;
    // A rotated object is measured by its box before rotation plus margins, so the reference does
    // not vary with the angle: 200 × 100 gives a margin of 50 and a reference of 300 × 200.
    if (obj.getIntPropertyValue(PROP_ROTATION_ANGLE) != 0) {
        const int m = marginFor(hB4Rot, wB4Rot);
        referenceWidth = wB4Rot + 2 * m;
        referenceHeight = hB4Rot + 2 * m;
    }
    const FOLGlowSizes sizes =
        sizesFor(referenceWidth, referenceHeight, param, incrSize, CInnerGlow::edgeScaleFor(obj, bExport));
    m_iSizeInternal = sizes.sizeInternal;
    m_iOutlineSize = static_cast<int>(std::lround(sizes.outlineSize));
    m_iSigma = sizes.sigma;

    FOLBitmapPtr result = CInnerGlow::glowLayer(m_uiWidth, m_uiHeight, [this](QImage& output) { constructOuterGlowBitmap(output); });
    m_pInputBitmap = QImage();
    return result;
}

void COuterGlow::constructOuterGlowBitmap(QImage& output)
{
    output.fill(Qt::transparent);
    const int angle = m_pObj->getIntPropertyValue(PROP_ROTATION_ANGLE);
    if (angle != 0)
        CInnerGlow::applyRotation(*m_pOuterOutline, *m_pObj, angle, m_iBmpWidthB4Rotation, m_iBmpHeightB4Rotation);
    // Shifted only after the rotation, which works with the size before rotation and knows nothing
    // of the margin. The caller's path keeps both changes, so reusing it for another render would
    // apply them twice.
    m_pOuterOutline->translate(m_iIncrementSize, m_iIncrementSize);
    {
        // No clip: the band straddles the outline, half of it outside.
        QPainter painter(&output);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(*m_pOuterOutline, QPen(Qt::white, m_iOutlineSize));
    }
    constructImageForGBlur(output.bits(), static_cast<int>(output.bytesPerLine()));
}

void COuterGlow::constructAlphaLayer(QImage& layer)
{
    if (m_bShaped) {
        const bool clearObject = m_pObj->getIntPropertyValue(PROP_ALPHA_OPACITY) == 0;
        for (int y = 0; y < m_uiHeight; ++y) {
            const uint8_t* in = m_pInputBitmap.constScanLine(y);
            uint8_t* out = layer.scanLine(y);
            for (int x = 0; x < m_uiWidth; ++x) {
                // Alpha 13 and up counts as object, the same threshold at which the traced outline
                // runs.
                const uint8_t v = clearObject || in[4 * x + 3] > 12 ? 255 : 0;
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = out[4 * x + 3] = v;
            }
        }
        return;
    }
    // A new QImage holds undefined pixels, so it must be cleared before the fill; the path is
    // already rotated and shifted here.
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(*m_pOuterOutline, Qt::white);
}

void COuterGlow::constructImageForGBlur(uint8_t* band, int stride)
{
    const bool outlined = CInnerGlow::isOutlined(*m_pObj);
    const bool fullOpacity = m_pObj->getIntPropertyValue(PROP_ALPHA_OPACITY) == 100;
    CArgb2DImage alpha;
    alpha.initWithValues(m_uiHeight, m_uiWidth, CArgb2DImage::kAlphaOnly);
    alpha.BYTEToARGB(m_pInputBitmap.bits(), static_cast<int>(m_pInputBitmap.bytesPerLine()), 1);
    QImage layer(m_uiWidth, m_uiHeight, QImage::Format_RGBA8888);
    if (layer.isNull())
        return;  // the output stays the white band
    constructAlphaLayer(layer);

    // The mask is the object's shape before the band is added to it.
    m_pInputBitmapData.initWithValues(m_uiHeight, m_uiWidth, CArgb2DImage::kAlphaOnly);
    for (int y = 0; y < m_uiHeight; ++y) {
        uint8_t* l = layer.scanLine(y);
        const uint8_t* b = band + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uint8_t* mask = m_pInputBitmapData.Alpha(y);
        for (int x = 0; x < m_uiWidth; ++x) {
            mask[x] = l[4 * x];
            // Any trace of band alpha becomes full white, so the band's antialiased rim enters the
            // blur as solid.
            if (b[4 * x + 3])
                l[4 * x] = l[4 * x + 1] = l[4 * x + 2] = l[4 * x + 3] = 255;
        }
    }
    if (m_stOuterGlowParameters.Size != 0 && m_iSigma != 0)
        GBlur(layer.bits(), m_uiWidth, m_uiHeight, m_iSigma, m_iSigma, static_cast<int>(layer.bytesPerLine()), 4);

    uint8_t rgb[3];
    CInnerGlow::colourBytes(m_stOuterGlowParameters.GlowColor, rgb);
    const auto f = static_cast<float>(m_stOuterGlowParameters.Opacity / 100.0);
    for (int y = 0; y < m_uiHeight; ++y) {
        const uint8_t* l = layer.constScanLine(y);
        uint8_t* out = band + static_cast<size_t>(y) * static_cast<size_t>(stride);
        const uint8_t* mask = m_pInputBitmapData.Alpha(y);
        const uint8_t* a = alpha.Alpha(y);
        for (int x = 0; x < m_uiWidth; ++x) {
            const uint8_t z = l[4 * x];
            int glow = z;
            // The mask fades the glow by coverage: 255 removes it, 0 keeps it whole, and an
            // antialiased edge pixel keeps a part.
            if (outlined)
                glow = FOLMulDiv255(z, 255 - mask[x]);  // nothing inside the outline
            else if (!fullOpacity)
                glow = z >= a[x] ? z - a[x] : 0;  // only what the object's own alpha lets through
            out[4 * x] = rgb[0];
            out[4 * x + 1] = rgb[1];
            out[4 * x + 2] = rgb[2];
            out[4 * x + 3] = static_cast<uint8_t>(static_cast<int>(glow * f));
        }
    }
}
