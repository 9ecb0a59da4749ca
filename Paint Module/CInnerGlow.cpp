/*
 * Makes an inner glow by painting white where the glow starts, blurring that and using the
 * brightness as the alpha of one flat colour. applyInnerGlow keeps the inputs and derived sizes in
 * members, from which the construct methods read them, so those methods depend on its having set
 * them first. constructInnerGlowBitmap strokes the edge band; constructImageForGBlur joins it with
 * the area outside the object, blurs, masks and writes the pixels. glowLayer wraps this with
 * allocation and premultiplying.
 */
#include "CInnerGlow.h"

#include "CEffectSourceImage.h"
#include "CPaintObj.h"
#include "FOLQImageBridge.h"
#include "GBlur.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

FOLGlowSizes CInnerGlow::sizesFor(int referenceWidth, int referenceHeight, const tagINNERGLOWPARAMETERS& parameters,
                                  double edgeScale)
{
    FOLGlowSizes sizes;
    // For a 400 x 300 bitmap, size 50 and spread 40, half is 150 and the internal size 30; t is 30
    // * 60 / 100 = 18, so the band is 21 wide at edge scale 1, and sigma is 12. At the largest
    // size, 250, the internal size reaches half the shorter side.
    const double half = std::ceil(std::min(referenceWidth, referenceHeight) * 0.5);
    sizes.sizeInternal = static_cast<int>(guardedSize(parameters.Size) / 2.5 / 100 * half);
    const float t = static_cast<float>(sizes.sizeInternal * (100 - parameters.Spread)) / 100;
    const auto edge = static_cast<float>(edgeScale);
    sizes.outlineSize = t > 1 ? t + 3 * edge : 5 * edge;
    // Integer division: a spread of 30 with an internal size of 3 gives 0, which means no blur.
    sizes.sigma = (parameters.Spread * sizes.sizeInternal) / 100;
    return sizes;
}

double CInnerGlow::edgeScaleFor(const CPaintObj& obj, bool bExport)
{
    const double scale = bExport ? obj.exportToWorkingScale() : 1.0;
    // A scale that is zero, negative or not finite would spoil the band width, so it counts as 1.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

int CInnerGlow::guardedSize(int size)
{
    return std::clamp(size, 0, CGlowData::kMaxGlowSize);
}

bool CInnerGlow::isOutlined(const CPaintObj& obj)
{
    return obj.getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE) || obj.getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE) ||
           obj.getIntPropertyValue(PROP_INNER_OUTLINE_SIZE);
}

bool CInnerGlow::isTransparencyShaped(const CPaintObj& obj)
{
    // An outline takes precedence: an outlined photo follows its path even if its picture has
    // transparency.
    if (obj.objectKind() != PaintObjectKind::Photo || isOutlined(obj))
        return false;
    return obj.iImageBPP == 32 || obj.getIntPropertyValue(PROP_ALPHA_SOFTNESS) ||
           obj.getIntPropertyValue(PROP_ALPHA_FEATHER) || obj.getIntPropertyValue(PROP_BLUR_SHARP_AMOUNT) ||
           obj.getIntPropertyValue(PROP_SKEW_DELTA_X) || obj.getIntPropertyValue(PROP_SKEW_DELTA_Y) ||
           !obj.getStringPropertyValue(PROP_FRAME_FILE).empty() ||
           !obj.getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty();
}

void CInnerGlow::applyRotation(QPainterPath& path, const CPaintObj& obj, int angle, int wB4Rot, int hB4Rot)
{
    const float bw = obj.getBaseRect().size.width;
    const float bh = obj.getBaseRect().size.height;
    const float wB = static_cast<float>(wB4Rot), hB = static_cast<float>(hB4Rot);
    float sx = 1, sy = 1;
    if (bw > 0 && bh > 0 && wB > 0 && hB > 0) {
        // One axis is stretched until the aspects match: a 200 x 200 bitmap with a base rectangle
        // of 400 x 200 gets sx = 2. Equal aspects give a factor of 1.
        if (bh < bw)
            sx = bw / (wB * bh / hB);
        else
            sy = bh / (bw * hB / wB);
    }
    // Qt applies the left factor first, so the stretch happens along the unturned axes; the other
    // order would distort the turned shape.
    const QTransform turn = QTransform::fromScale(sx, sy) * QTransform().rotate(angle);
    // The bounds come from the whole bitmap rectangle, not the path, so an outline that stops
    // short of the bitmap's edges keeps its distance from them.
    const QRectF bounds = turn.mapRect(QRectF(0, 0, wB, hB));
    path = turn.map(path).translated(-bounds.topLeft());
}

QImage CInnerGlow::workingCopy(const FOLMacCMBitmap& bitmap)
{
    return FOLImageFromBitmap(bitmap).convertToFormat(QImage::Format_RGBA8888);
}

void CInnerGlow::colourBytes(const QColor& colour, uint8_t rgb[3])
{
    rgb[0] = static_cast<uint8_t>(static_cast<float>(colour.redF()) * 255.0f);
    rgb[1] = static_cast<uint8_t>(static_cast<float>(colour.greenF()) * 255.0f);
    rgb[2] = static_cast<uint8_t>(static_cast<float>(colour.blueF()) * 255.0f);
}

FOLBitmapPtr CInnerGlow::applyInnerGlow(const FOLMacCMBitmap& bitmap, const tagINNERGLOWPARAMETERS& parameters,
                                        const CPaintObj& obj, QPainterPath& path, int hB4Rot, int wB4Rot,
                                        bool bExport)
{
    m_pInputBitmap = workingCopy(bitmap);
    if (m_pInputBitmap.isNull())
        return nullptr;
    m_uiWidth = m_pInputBitmap.width();
    m_uiHeight = m_pInputBitmap.height();
    m_stInnerGlowParameters = parameters;
    m_pObj = &obj;
    m_pInnerOutline = &path;
    m_iBmpHeightB4Rotation = hB4Rot;
    m_iBmpWidthB4Rotation = wB4Rot;
    m_bShaped = isTransparencyShaped(obj);
    const bool turned = obj.getIntPropertyValue(PROP_ROTATION_ANGLE) != 0;
    // The proportional part of the band follows the bitmap's size already; its fixed part
    // is scaled to the export's bitmap.
    const double edge = edgeScaleFor(obj, bExport);
    // Turning enlarges the bitmap: 400 x 300 at 45 degrees needs about 495 x 495. Measuring the
    // size before rotation keeps the glow from growing with the angle.
    const FOLGlowSizes sizes =
        turned ? sizesFor(wB4Rot, hB4Rot, parameters, edge) : sizesFor(m_uiWidth, m_uiHeight, parameters, edge);
    m_iSizeInternal = sizes.sizeInternal;
    m_iOutlineSize = sizes.outlineSize;
    m_iSigma = sizes.sigma;

    FOLBitmapPtr result = glowLayer(m_uiWidth, m_uiHeight, [this](QImage& output) { constructInnerGlowBitmap(output); });
    m_pInputBitmap = QImage();
    return result;
}

FOLBitmapPtr CInnerGlow::glowLayer(int w, int h, const std::function<void(QImage&)>& construct)
{
    QImage output(w, h, QImage::Format_RGBA8888);
    if (output.isNull())
        return nullptr;
    // The new picture's memory is uninitialised, so construct has to fill it before drawing. It
    // leaves straight colour and alpha, which are premultiplied afterwards.
    construct(output);
    FOLBitmapPtr result = FOLBitmapFromImage(output);
    if (result)
        FOLPremultiplyOnce(*result);
    return result;
}

void CInnerGlow::constructInnerGlowBitmap(QImage& output)
{
    output.fill(Qt::transparent);
    const int angle = m_pObj->getIntPropertyValue(PROP_ROTATION_ANGLE);
    if (angle != 0)
        applyRotation(*m_pInnerOutline, *m_pObj, angle, m_iBmpWidthB4Rotation, m_iBmpHeightB4Rotation);
    {
        QPainter painter(&output);
        painter.setRenderHint(QPainter::Antialiasing);
        // A shaped object may have its visible edge away from the outline, so its stroke stays
        // unclipped and the object's alpha limits the glow later.
        if (!m_bShaped)
            painter.setClipPath(*m_pInnerOutline);
        // The stroke is twice the band: the clip keeps the half inside the outline.
        painter.strokePath(*m_pInnerOutline, QPen(Qt::white, 2 * m_iOutlineSize));
    }
    constructImageForGBlur(output.bits(), static_cast<int>(output.bytesPerLine()));
}

void CInnerGlow::constructAlphaLayer(QImage& layer)
{
    if (m_bShaped) {
        const bool opaqueObject = m_pObj->getIntPropertyValue(PROP_ALPHA_OPACITY) != 0;
        for (int y = 0; y < m_uiHeight; ++y) {
            const uint8_t* in = m_pInputBitmap.constScanLine(y);
            uint8_t* out = layer.scanLine(y);
            for (int x = 0; x < m_uiWidth; ++x) {
                // White marks where the glow comes from: alpha 12 still counts as outside, 13 as
                // object. With an opacity property of 0 the layer is black throughout.
                const uint8_t v = opaqueObject && in[4 * x + 3] <= 12 ? 255 : 0;
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = v;
                out[4 * x + 3] = 255;
            }
        }
        return;
    }
    layer.fill(Qt::white);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(*m_pInnerOutline);
    painter.fillPath(*m_pInnerOutline, Qt::black);
}

void CInnerGlow::constructImageForGBlur(uint8_t* band, int stride)
{
    const bool outlined = isOutlined(*m_pObj);
    CArgb2DImage alpha;
    alpha.initWithValues(m_uiHeight, m_uiWidth, CArgb2DImage::kAlphaOnly);
    alpha.BYTEToARGB(m_pInputBitmap.bits(), static_cast<int>(m_pInputBitmap.bytesPerLine()), 1);
    QImage layer(m_uiWidth, m_uiHeight, QImage::Format_RGBA8888);
    if (layer.isNull())
        return;  // the output stays the white band
    constructAlphaLayer(layer);

    // The mask is taken before the band whitens the layer's outside.
    m_pInputBitmapData.initWithValues(m_uiHeight, m_uiWidth, CArgb2DImage::kAlphaOnly);
    for (int y = 0; y < m_uiHeight; ++y) {
        uint8_t* l = layer.scanLine(y);
        const uint8_t* b = band + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uint8_t* mask = m_pInputBitmapData.Alpha(y);
        const uint8_t* a = alpha.Alpha(y);
        for (int x = 0; x < m_uiWidth; ++x) {
            // Outlined objects get a mask with the path's smooth edge; for others it is all or
            // nothing, and the comparison with the object's alpha below brings soft edges back.
            mask[x] = outlined ? static_cast<uint8_t>(255 - l[4 * x]) : (a[x] ? 255 : 0);
            // A pixel the band touches even partly becomes fully white, as a source for the blur.
            if (b[4 * x + 3])
                l[4 * x] = l[4 * x + 1] = l[4 * x + 2] = 255;
        }
    }
    if (m_stInnerGlowParameters.Size != 0 && m_iSigma != 0)
        GBlur(layer.bits(), m_uiWidth, m_uiHeight, m_iSigma, m_iSigma, static_cast<int>(layer.bytesPerLine()), 4);

    uint8_t rgb[3];
    colourBytes(m_stInnerGlowParameters.GlowColor, rgb);
    const auto f = static_cast<float>(m_stInnerGlowParameters.Opacity / 100.0);
    for (int y = 0; y < m_uiHeight; ++y) {
        const uint8_t* l = layer.constScanLine(y);
        uint8_t* out = band + static_cast<size_t>(y) * static_cast<size_t>(stride);
        const uint8_t* mask = m_pInputBitmapData.Alpha(y);
        const uint8_t* a = alpha.Alpha(y);
        for (int x = 0; x < m_uiWidth; ++x) {
            // A layer value of 200 at opacity 60 gives 120.
            const auto v = static_cast<uint8_t>(static_cast<int>(l[4 * x] * f));
            // Mask and layer combine by multiplication, as the mask renderer's do, so soft
            // values stay soft where they meet.
            uint8_t glow = FOLMulDiv255(mask[x], v);
            // Keeps the glow no more opaque than the object's own pixel: with v at 120 and an
            // object alpha of 40, the result is 40.
            if (!outlined && a[x] < v)
                glow = a[x];
            // The band buffer is also the output, so this overwrites the white stroke, which was
            // last needed before the blur.
            out[4 * x] = rgb[0];
            out[4 * x + 1] = rgb[1];
            out[4 * x + 2] = rgb[2];
            out[4 * x + 3] = glow;
        }
    }
}
