/*
 * Turns a page object's glow settings into bitmaps and works out where the outer one lies on the
 * page. applyGlow picks the sets to render and hands them to applyInnerGlow and applyOuterGlow,
 * which fetch the outline and store the result in the layers. The outer one first pads the object
 * bitmap, since its glow reaches past the object's edges. getOuterGlowRect reads the stored outer
 * layer, so its answer depends on what was last put there.
 */
#include "CGlowEffectRenderer.h"

#include "CInnerGlow.h"
#include "COuterGlow.h"
#include "CPaintObj.h"
#include "FOLQImageBridge.h"

#include <QPainter>

namespace {

// Renders the set again when it changed since its last render, and takes it as the last.
bool takeChangedSet(tagINNERGLOWPARAMETERS& previous, const tagINNERGLOWPARAMETERS& current)
{
    if (previous == current)
        return false;
    // Taken over before the render runs, so a set whose render gives up early still counts as the
    // last one.
    previous = current;
    return true;
}

// What the renderers take of a set: the size within the panel's range.
tagINNERGLOWPARAMETERS guarded(const tagINNERGLOWPARAMETERS& parameters)
{
    // The clamp works on a copy: a size of 300 renders as 250 but stays 300 in the record.
    tagINNERGLOWPARAMETERS set = parameters;
    set.Size = CInnerGlow::guardedSize(set.Size);
    return set;
}

} // namespace

void CGlowEffectRenderer::applyGlow(CGlowData& record, CEffectLayers& layers, const FOLMacCMBitmap& bitmap,
                                    const CPaintObj& object, int hB4Rot, int wB4Rot, bool fExport) const
{
    const tagINNERGLOWPARAMETERS& inner = record.m_stInnerGlowParameters;
    const tagOUTERGLOWPARAMETERS& outer = record.m_stOuterGlowParameters;
    // Both comparisons run before anything is decided, because each also updates its previous set.
    // If the inner size goes from 20 to 30 and the outer set is unchanged, the inner glow alone
    // renders; a further call without changes renders both.
    const bool innerChanged = takeChangedSet(record.m_stPrevInnerGlowParameters, inner);
    const bool outerChanged = takeChangedSet(record.m_stPrevOuterGlowParameters, outer);
    const bool renderAll = !innerChanged && !outerChanged;
    if ((innerChanged || renderAll) && inner.Size > 0)
        applyInnerGlow(inner, layers, bitmap, object, hB4Rot, wB4Rot, fExport);
    if ((outerChanged || renderAll) && outer.Size > 0)
        applyOuterGlow(outer, layers, bitmap, object, hB4Rot, wB4Rot, fExport);
    record.m_bGlowValueChanged = false;
}

void CGlowEffectRenderer::applyInnerGlow(const tagINNERGLOWPARAMETERS& parameters, CEffectLayers& layers,
                                         const FOLMacCMBitmap& bitmap, const CPaintObj& object, int hB4Rot,
                                         int wB4Rot, bool bExport)
{
    std::optional<QPainterPath> path = object.getPath();
    if (!path)
        return;
    if (!parameters.GlowColor.isValid()) {
        layers.innerGlow.reset();
        return;
    }
    CInnerGlow glow;
    layers.innerGlow = glow.applyInnerGlow(bitmap, guarded(parameters), object, *path, hB4Rot, wB4Rot, bExport);
}

void CGlowEffectRenderer::applyOuterGlow(const tagINNERGLOWPARAMETERS& parameters, CEffectLayers& layers,
                                         const FOLMacCMBitmap& bitmap, const CPaintObj& object, int hB4Rot,
                                         int wB4Rot, bool bExport)
{
    std::optional<QPainterPath> path = object.getPath();
    if (!path)
        return;
    if (!parameters.GlowColor.isValid()) {
        layers.outerGlow.reset();
        return;
    }
    // The same margin pads all four sides and goes to the render, so both agree on where the
    // object sits.
    const int margin = COuterGlow::marginFor(hB4Rot, wB4Rot);
    const FOLBitmapPtr enlarged = constructExpandedInputBitmapForOuterGlow(bitmap, margin, margin);
    if (!enlarged)
        return;
    COuterGlow glow;
    layers.outerGlow =
        glow.applyOuterGlow(*enlarged, guarded(parameters), object, *path, hB4Rot, wB4Rot, bExport, margin);
}

FOLBitmapPtr CGlowEffectRenderer::constructExpandedInputBitmapForOuterGlow(const FOLMacCMBitmap& source, int incW,
                                                                           int incH)
{
    const QImage picture = FOLImageFromBitmap(source);
    if (picture.isNull() || incW < 0 || incH < 0)
        return nullptr;
    const bool premultiplied = picture.format() == QImage::Format_RGBA8888_Premultiplied;
    QImage enlarged(picture.width() + 2 * incW, picture.height() + 2 * incH,
                    premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    if (enlarged.isNull())
        return nullptr;
    enlarged.fill(Qt::transparent);
    {
        QPainter painter(&enlarged);
        // Source mode copies pixels with their alpha instead of blending them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(incW, incH), picture);
    }
    // Relabels the bytes without converting them; they are still premultiplied, which the flag set
    // below records.
    if (premultiplied)
        enlarged.reinterpretAsFormat(QImage::Format_RGBA8888);
    FOLBitmapPtr bitmap = FOLBitmapFromImage(enlarged);
    if (bitmap)
        bitmap->setPremultiplied(premultiplied);
    return bitmap;
}

FOLRect CGlowEffectRenderer::getOuterGlowRect(const CGlowData& /*record*/, const CEffectLayers& layers,
                                              const FOLRect& position, const FOLMacCMBitmap& bitmap) const
{
    const float w = position.size.width, h = position.size.height;
    const int W = bitmap.pixelsWide(), H = bitmap.pixelsHigh();
    if (W <= 0 || H <= 0)
        return position;
    const FOLBitmapPtr& glow = layers.outerGlow;
    const float GW = glow ? static_cast<float>(glow->pixelsWide()) : 0.0f;
    const float GH = glow ? static_cast<float>(glow->pixelsHigh()) : 0.0f;
    // A 200 pixel wide bitmap shown 100 wide with a 280 pixel wide glow gives a width of 140 and
    // moves the origin left by 20. Without a glow layer the result is an empty rectangle at the
    // object's centre.
    const float width = GW * w / W;
    const float height = GH * h / H;
    return FOLMakeRect(position.origin.x + (width - w) * -0.5f, position.origin.y + (height - h) * -0.5f, width,
                       height);
}
