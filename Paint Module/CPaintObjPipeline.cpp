// The drawing pipeline of page objects: the subclass paints the bare object, the effects
// are applied in a fixed order, the glow layers are composed, and the screen path draws
// shadow, glows, outlines and the object into the page view's painter.
#include "CPaintObj.h"

#include "CApplicationContext.h"
#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CxFile.h"
#include "FOLQImageBridge.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

constexpr int kOutlineInner = 101;
constexpr int kOutlineOuter = 102;
constexpr int kOutlineCentre = 103;
constexpr int kScreenMapMode = 8;

QRectF toQRect(const FOLRect& r)
{
    return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

// A turn by angle degrees about the rectangle's centre; identity for 0.
QTransform rotationAboutCentre(const FOLRect& rect, int angle)
{
    if (angle == 0)
        return QTransform();
    const QPointF centre = toQRect(rect).center();
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(angle) *
           QTransform::fromTranslate(centre.x(), centre.y());
}

bool isEmptyRect(const FOLRect& r)
{
    return !(r.size.width > 0) || !(r.size.height > 0);
}

// The smallest rectangle holding both; an empty rectangle adds nothing.
FOLRect unionRect(const FOLRect& a, const FOLRect& b)
{
    if (isEmptyRect(b))
        return a;
    if (isEmptyRect(a))
        return b;
    const float x0 = std::min(a.origin.x, b.origin.x);
    const float y0 = std::min(a.origin.y, b.origin.y);
    const float x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return FOLMakeRect(x0, y0, x1 - x0, y1 - y0);
}

// Glow and shadow layers always carry premultiplied colours, marked or not.
QImage premultipliedImage(const FOLMacCMBitmap& bitmap)
{
    QImage image = FOLImageFromBitmap(bitmap);
    if (image.format() == QImage::Format_RGBA8888)
        image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
    return image;
}

// The raster engine's own pixel format: an image in it is scaled and blended by the
// engine's direct routines, where an RGB888 or RGBA8888 one goes through its generic
// per-pixel path (converting every pixel, and spread over worker threads) at each repaint.
QImage inScreenFormat(const QImage& image)
{
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A layer painted premultiplied, kept as such (no round trip through straight colours).
FOLBitmapPtr premultipliedBitmap(QImage layer)
{
    layer.reinterpretAsFormat(QImage::Format_RGBA8888);
    FOLBitmapPtr bitmap = FOLBitmapFromImage(layer);
    if (bitmap)
        bitmap->setPremultiplied(true);
    return bitmap;
}

} // namespace

// ---------------------------------------------------------------------------------------
// premultiplication and the platform image

void CPaintObj::wrapPlatformImage(const std::shared_ptr<FOLMacCMBitmap>& bitmap)
{
    m_wrapped = {};
    if (!bitmap) {
        pImage = QImage();
        return;
    }
    pImage = FOLImageFromBitmap(*bitmap);  // premultiplied format when the bitmap is
    m_wrapped = {bitmap, bitmap->bitmapData(), bitmap->pixelsWide(), bitmap->pixelsHigh(), bitmap->isPremultiplied()};
}

bool CPaintObj::wrapsPlatformImageOf(const std::shared_ptr<FOLMacCMBitmap>& bitmap) const
{
    return bitmap && !pImage.isNull() && m_wrapped.bitmap.lock() == bitmap && m_wrapped.pixels == bitmap->bitmapData() &&
           m_wrapped.width == bitmap->pixelsWide() && m_wrapped.height == bitmap->pixelsHigh() &&
           m_wrapped.premultiplied == bitmap->isPremultiplied();
}

const QImage& CPaintObj::screenLayer(ScreenLayer& slot, const FOLBitmapPtr& bitmap, bool premultipliedColours)
{
    const WrappedBitmap& k = slot.source;
    const bool same = bitmap && !slot.image.isNull() && k.bitmap.lock() == bitmap && k.pixels == bitmap->bitmapData() &&
                      k.width == bitmap->pixelsWide() && k.height == bitmap->pixelsHigh() &&
                      k.premultiplied == bitmap->isPremultiplied();
    if (!same) {
        slot = {};
        if (bitmap) {
            slot.image = inScreenFormat(premultipliedColours ? premultipliedImage(*bitmap) : FOLImageFromBitmap(*bitmap));
            slot.source = {bitmap, bitmap->bitmapData(), bitmap->pixelsWide(), bitmap->pixelsHigh(),
                           bitmap->isPremultiplied()};
        }
    }
    return slot.image;
}

const QImage& CPaintObj::screenFormOfPImage()
{
    if (pImage.isNull() || m_screenLayers.pImageKey != pImage.cacheKey()) {
        m_screenLayers.pImageScreen = inScreenFormat(pImage);
        m_screenLayers.pImageKey = pImage.cacheKey();
    }
    return m_screenLayers.pImageScreen;
}

void CPaintObj::preMultiply()
{
    if (!m_pBmpImage || m_pBmpImage->getBitsPerPixel() != 32)
        return;
    FOLPremultiplyOnce(*m_pBmpImage);
    if (objectKind() != PaintObjectKind::Text)
        wrapPlatformImage(m_pBmpImage);
}

void CPaintObj::replaceBitmap(std::shared_ptr<FOLMacCMBitmap> bitmap)
{
    if (bitmap)
        setBmpImage(std::move(bitmap));
}

bool CPaintObj::hasOutlineOrGlow() const
{
    return m_pCenterOutlineData || m_pInnerOutlineData || m_pOuterOutlineData || m_pGlowData;
}

bool CPaintObj::outlinePathWanted() const
{
    return (m_bOutlineValueChanged || !m_pOutlineGrPath) && hasOutlineOrGlow();
}

// ---------------------------------------------------------------------------------------
// rebuilding the object bitmap

bool CPaintObj::createBitmapOfObject(bool bExport, int iMapMode)
{
    const std::shared_ptr<const CEffectRenderers> renderers = CEffectRenderers::current();
    m_strLastError.clear();
    if (!bExport)
        return rebuildObjectBitmap(*renderers, false, iMapMode);

    m_exportRendering = CObjectRendering{};
    if (const char* effect = missingEffectRenderer(*renderers)) {
        m_strLastError = std::string("The ") + effect + " effect cannot be rendered: this program has no renderer for it.";
        return false;
    }
    // The export renders into a state of its own, starting from the object's geometry,
    // and the page view's caches are put back untouched afterwards.
    PipelineState state;
    state.rendering.position = m_rcPosition;
    state.rendering.baseRect = m_rcBaseRect;
    state.bRotation = m_bRotation;
    state.bOutlineValueChanged = hasOutlineOrGlow();  // the export traces its own outline
    exchangePipelineState(state);
    m_bTracingForExport = true;
    const bool built = rebuildObjectBitmap(*renderers, true, iMapMode);
    m_bTracingForExport = false;
    exchangePipelineState(state);
    if (!built) {
        if (m_strLastError.empty())
            m_strLastError = "The object's picture could not be made.";
        return false;
    }
    m_exportRendering = std::move(state.rendering);
    return true;
}

void CPaintObj::exchangePipelineState(PipelineState& other)
{
    std::swap(m_pBmpImage, other.rendering.bitmap);
    std::swap(pImage, other.rendering.image);
    m_wrapped = {};
    std::swap(m_effectLayers, other.rendering.layers);
    std::swap(m_rcPosition, other.rendering.position);
    std::swap(m_rcBaseRect, other.rendering.baseRect);
    std::swap(m_pOutlineGrPath, other.rendering.path);
    std::swap(m_iBmpWidth_B4_Rotation, other.rendering.iBmpWidth_B4_Rotation);
    std::swap(m_iBmpHeight_B4_Rotation, other.rendering.iBmpHeight_B4_Rotation);
    std::swap(m_pBmpCanvasImage, other.canvasImage);
    std::swap(iImageBPP, other.iImageBPP);
    std::swap(m_bRotation, other.bRotation);
    std::swap(m_bOutlineValueChanged, other.bOutlineValueChanged);
}

const char* CPaintObj::missingEffectRenderer(const CEffectRenderers& renderers) const
{
    if (m_pBlurSharpData && !renderers.blurSharp)
        return "blur or sharpen";
    if (m_pAlphaData && !m_pAlphaData->checkForNullity() && !renderers.mask)
        return "mask and opacity";
    if (m_pFrameData && !renderers.frame)
        return "frame";
    if (m_pSkewPerspectiveObj && !renderers.skew)
        return "skew and perspective";
    if (m_pRotationData && !renderers.rotation)
        return "rotation";
    const bool glow = m_pGlowData && (m_pGlowData->m_stInnerGlowParameters.Size > 0 ||
                                      m_pGlowData->m_stOuterGlowParameters.Size > 0);
    if (glow && !renderers.glow)
        return "glow";
    if ((anyOutlineSize() || glow) && !renderers.outline)
        return "outline";
    if (m_pShadowData && m_pShadowData->m_iShadowDepth != 0 && !renderers.shadow)
        return "shadow";
    return nullptr;
}

bool CPaintObj::rebuildObjectBitmap(const CEffectRenderers& renderers, bool bExport, int iMapMode)
{
    m_pBmpImage.reset();  // 1
    m_pBmpCanvasImage.reset();
    // 2. An object that cannot be painted is an error on both paths: an export must not go
    // on as if the page were complete.
    if (!getBitmap(bExport, iMapMode) || !m_pBmpImage || m_pBmpImage->isEmpty()) {
        m_pBmpImage.reset();
        return false;
    }
    applyBitmapEffects(renderers, bExport);  // 3 to 11
    // A mask or frame file the export could not read: no page goes to the lab without it.
    // The page view draws on without it, and the record keeps its path.
    if (bExport && !m_strLastError.empty()) {
        m_pBmpImage.reset();
        return false;
    }
    applyGeometryEffects(renderers);         // 12 to 15
    if (objectKind() != PaintObjectKind::Text) {  // 16
        if (m_pBmpImage->getBitsPerPixel() == 32)
            FOLPremultiplyOnce(*m_pBmpImage);
        wrapPlatformImage(m_pBmpImage);
    }
    if (!bExport)
        refreshSelectionLook();  // 17: the page view's look, never the export's
    return true;
}

void CPaintObj::applyBitmapEffects(const CEffectRenderers& renderers, bool bExport)
{
    const PaintObjectKind kind = objectKind();
    const bool photo = kind == PaintObjectKind::Photo;
    const bool text = kind == PaintObjectKind::Text;
    iImageBPP = m_pBmpImage->getBitsPerPixel();  // 3
    if (!(photo && getRotationBeforeCrop() != 0)) {  // 4
        if (m_iFlipH)
            m_pBmpImage->rotateFlip(4);
        if (m_iFlipV)
            m_pBmpImage->rotateFlip(6);
    }
    if (m_pColorData) {  // 5
        m_pColorData->InitSMH();
        m_pColorData->ApplyColordata(*m_pBmpImage);
    }
    if (m_pBlurSharpData && renderers.blurSharp)  // 6
        replaceBitmap(renderers.blurSharp->applyBlurSharp(*m_pBlurSharpData, m_pBmpImage, bExport,
                                                          bExport ? exportToWorkingScale() : 1.0));
    if (m_pAlphaData) {  // 7
        m_pAlphaData->m_bIsForPhoto = photo || text;
        m_pAlphaData->m_dExportScale = bExport ? exportToWorkingScale() : 1.0;
        if (m_pBmpImage->pixelsWide() > 0 && m_pBmpImage->pixelsHigh() > 0 && renderers.mask)
            replaceBitmap(renderers.mask->processAlpha(*m_pAlphaData, m_pBmpImage, bExport));
        if (bExport && !m_pAlphaData->m_strUnreadableFile.empty())
            m_strLastError = "The mask file \"" + m_pAlphaData->m_strUnreadableFile + "\" cannot be read.";
    }
    // The path is traced when it has changed or is missing (a text read from a page, a
    // clone), whenever an outline or glow needs it.
    if (!m_pSkewPerspectiveObj && !m_pFrameData && outlinePathWanted())  // 8
        detectOutline();
    if (text && m_pAlphaData && m_pAlphaData->m_iOpacity < 100 && renderers.mask)  // 9
        renderers.mask->applyOpacity(*m_pAlphaData, m_pBmpImage);
    if (m_pFrameData) {  // 10
        m_pFrameData->m_bIsForPhoto = photo;
        if (renderers.frame)
            replaceBitmap(renderers.frame->applyFrame(*m_pFrameData, m_pBmpImage, bExport));
        if (bExport && !m_pFrameData->m_strUnreadableFile.empty())
            m_strLastError = "The frame file \"" + m_pFrameData->m_strUnreadableFile + "\" cannot be read.";
    }
    // 11. Step 8 clears the flag when it traced, so this traces after a frame or a skew. A
    // skewed text or shape is traced once it is warped (step 12).
    const bool tracedWhenWarped = m_pSkewPerspectiveObj && (text || kind == PaintObjectKind::Shape);
    if (outlinePathWanted() && !tracedWhenWarped) {
        m_iBmpWidth_B4_Rotation = m_pBmpImage->pixelsWide();
        m_iBmpHeight_B4_Rotation = m_pBmpImage->pixelsHigh();
        detectOutline();
    }
}

void CPaintObj::applyGeometryEffects(const CEffectRenderers& renderers)
{
    const PaintObjectKind kind = objectKind();
    const bool text = kind == PaintObjectKind::Text;
    if (m_pSkewPerspectiveObj) {  // 12
        const bool traced = hasOutlineOrGlow();
        const bool textOutline = traced && (text || kind == PaintObjectKind::Shape);
        const bool photoOutline = traced && kind == PaintObjectKind::Photo;
        if (renderers.skew) {
            replaceBitmap(renderers.skew->applySkewPerspective(*m_pSkewPerspectiveObj, m_pBmpImage, m_rcPosition,
                                                               m_rcBaseRect, m_pOutlineGrPath, textOutline,
                                                               photoOutline));
            // A text or shape is outlined along its warped letters or shape, traced from
            // the warped bitmap, not along the unwarped ones.
            if (textOutline)
                detectOutline();
        }
        m_bOutlineValueChanged = false;
        if (!text)
            updateBaseRect();
    }
    if (text) {  // 13
        if (m_iFlipH)
            flipGraphicsHorizontalPath();
        if (m_iFlipV)
            flipGraphicsPath();
        if (m_pBmpImage->getBitsPerPixel() == 32)
            FOLPremultiplyOnce(*m_pBmpImage);
    }
    if (m_pRotationData) {  // 14
        m_pRotationData->m_bIsForPhoto = kind == PaintObjectKind::Photo;
        m_iBmpWidth_B4_Rotation = m_pBmpImage->pixelsWide();
        m_iBmpHeight_B4_Rotation = m_pBmpImage->pixelsHigh();
        if (renderers.rotation)
            replaceBitmap(text ? renderers.rotation->applyRotationForText(*m_pRotationData, m_pBmpImage,
                                                                          m_rcPosition, m_rcBaseRect)
                               : renderers.rotation->applyRotation(*m_pRotationData, m_pBmpImage, m_rcPosition,
                                                                   m_rcBaseRect));
        if (m_bRotation && m_pRotationData->m_iRotateAngel == 0)
            m_bRotation = false;
    }
    if (kind == PaintObjectKind::Shape && getIntPropertyValue(PROP_ROTATION_ANGLE) == 0)  // 15
        m_bRotation = false;
}

void CPaintObj::refreshSelectionLook()
{
    // The page view's selection look is refreshed only for an object the active page
    // view has selected, and never by the export worker or in crop mode.
    CApplicationContext* context = CApplicationContext::shared();
    if (!context || context->isExportRunning() || context->editMode() == 1 || !context->isSelected(this))
        return;
    bool b32Bit = true;
    const int opacity = getIntPropertyValue(PROP_ALPHA_OPACITY);
    if (objectKind() == PaintObjectKind::Photo && paintImageKind() == 0 && m_pBmpImage)
        b32Bit = iImageBPP == 32 || m_pBmpImage->getBitsPerPixel() == 32 || opacity < 100;
    else if (objectKind() == PaintObjectKind::Shape)
        b32Bit = opacity != 0;
    m_bIsImage32Bit = b32Bit;
    Select(b32Bit);
}

void CPaintObj::detectOutline()
{
    const std::shared_ptr<const CEffectRenderers> renderers = CEffectRenderers::current();
    if (!m_pBmpImage || !renderers->outline)
        return;
    m_iBmpHeight_B4_Rotation = m_pBmpImage->pixelsHigh();
    m_iBmpWidth_B4_Rotation = m_pBmpImage->pixelsWide();
    m_pOutlineGrPath.reset();
    m_pOutlineGrPath = renderers->outline->prepareOutlinePath(*m_pBmpImage, *this, m_iBmpWidth_B4_Rotation,
                                                              m_iBmpHeight_B4_Rotation);
    m_bOutlineValueChanged = false;
}

bool CPaintObj::outlineDrawnEnlarged(int bitmapWidth, int bitmapHeight) const
{
    const float outputPerPagePixel = m_bTracingForExport ? m_fOutlineExportScale : 1;
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || !(outputPerPagePixel > 0))
        return false;
    const double drawn = std::max(std::abs(m_rcBaseRect.size.width) / bitmapWidth,
                                  std::abs(m_rcBaseRect.size.height) / bitmapHeight) * outputPerPagePixel;
    // A pixel's width short of its own size still shows its steps.
    return std::isfinite(drawn) && drawn * std::max(bitmapWidth, bitmapHeight) >= std::max(bitmapWidth, bitmapHeight) - 1;
}

void CPaintObj::updateBaseRect()
{
    if (!m_bRotation) {
        m_rcBaseRect = m_rcPosition;
        return;
    }
    m_rcBaseRect.origin.x = m_rcPosition.origin.x + (m_rcPosition.size.width - m_rcBaseRect.size.width) / 2;
    m_rcBaseRect.origin.y = m_rcPosition.origin.y + (m_rcPosition.size.height - m_rcBaseRect.size.height) / 2;
}

// ---------------------------------------------------------------------------------------
// the layered bitmap

bool CPaintObj::constructLayeredCanvasBitmapOfObject(bool bExport, int iMapMode)
{
    const std::shared_ptr<const CEffectRenderers> renderers = CEffectRenderers::current();
    if (!m_pBmpImage)
        return true;
    if (!m_pGlowData)
        applyLayerOpacity(*renderers);
    else
        composeGlowLayers(*renderers);
    return true;
}

// The layered bitmap is the object bitmap; with an opacity below 100 a faded copy of it,
// so that a later rebuild of the layers does not fade the object bitmap a second time.
void CPaintObj::applyLayerOpacity(const CEffectRenderers& renderers)
{
    m_pBmpCanvasImage = m_pBmpImage;
    if (!m_pAlphaData || m_pAlphaData->m_iOpacity > 99 || !renderers.mask)
        return;
    auto faded = std::make_shared<FOLMacCMBitmap>(*m_pBmpImage);  // keeps the premultiplied mark
    renderers.mask->applyOpacity(*m_pAlphaData, faded);
    if (!faded)
        return;
    m_pBmpCanvasImage = faded;
    if (faded->getBitsPerPixel() == 32) {
        FOLPremultiplyOnce(*faded);
        if (objectKind() != PaintObjectKind::Text)
            wrapPlatformImage(faded);
    }
}

void CPaintObj::composeGlowLayers(const CEffectRenderers& renderers)
{
    CGlowData& glow = *m_pGlowData;
    if (glow.m_bGlowValueChanged && renderers.glow)
        renderers.glow->applyGlow(glow, m_effectLayers, *m_pBmpImage, *this, m_pOutlineGrPath,
                                  m_iBmpHeight_B4_Rotation, m_iBmpWidth_B4_Rotation, false);
    const float opacityFactor = m_pFrameData ? 1.0f : getIntPropertyValue(PROP_ALPHA_OPACITY) / 100.0f;
    int d = 0;
    const FOLBitmapPtr& outer = m_effectLayers.outerGlow;
    if (glow.m_stOuterGlowParameters.Size != 0 && outer && !outer->isEmpty()) {
        d = static_cast<int>(std::ceil(std::min(m_iBmpWidth_B4_Rotation, m_iBmpHeight_B4_Rotation) * 0.5));
        QImage layer(outer->pixelsWide(), outer->pixelsHigh(), QImage::Format_RGBA8888_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        painter.drawImage(QPointF(0, 0), premultipliedImage(*outer));
        painter.setOpacity(opacityFactor);
        painter.drawImage(QPointF(d, d), FOLImageFromBitmap(*m_pBmpImage));
        painter.end();
        m_pBmpCanvasImage = premultipliedBitmap(std::move(layer));
    } else {
        // No outer glow, or the glow renderer gave none: the object alone, so that it is
        // still drawn.
        applyLayerOpacity(renderers);
    }
    const FOLBitmapPtr& inner = m_effectLayers.innerGlow;
    if (glow.m_stInnerGlowParameters.Size == 0 || !inner || inner->isEmpty() || !m_pBmpCanvasImage)
        return;
    // Drawn into a copy: the layered bitmap may be the object bitmap itself.
    QImage layer = FOLImageFromBitmap(*m_pBmpCanvasImage).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&layer);
    if (d != 0)
        painter.drawImage(QPointF(d, d), premultipliedImage(*inner));
    else
        painter.drawImage(QRectF(0, 0, m_pBmpImage->pixelsWide(), m_pBmpImage->pixelsHigh()),
                          premultipliedImage(*inner));
    painter.end();
    m_pBmpCanvasImage = premultipliedBitmap(std::move(layer));
}

// ---------------------------------------------------------------------------------------
// drawing on screen

bool CPaintObj::Draw(QPainter& painter)
{
    painter.save();
    clippCanvasArea(painter);
    const bool drawn = Burn(painter, kScreenMapMode);
    painter.restore();
    return drawn;
}

bool CPaintObj::clippCanvasArea(QPainter& painter) const
{
    CApplicationContext* context = CApplicationContext::shared();
    CCanvasData* canvas = context ? context->currentCanvas() : nullptr;
    const FOLRect rect = canvas ? canvas->getCanvasRect() : FOLRect{};
    painter.setClipRect(toQRect(rect), Qt::IntersectClip);
    return true;
}

bool CPaintObj::Burn(QPainter& painter, int iMapMode)
{
    const std::shared_ptr<const CEffectRenderers> renderers = CEffectRenderers::current();
    const bool text = objectKind() == PaintObjectKind::Text;
    if (m_bValueChanged || !m_pBmpImage) {  // 1
        m_bValueChanged = false;
        dropScreenLayers();
        if (!createBitmapOfObject(false, iMapMode))
            return false;
        if (m_pShadowData)
            m_pShadowData->m_bShadowValueChanged = true;
    } else if (!wrapsPlatformImageOf(m_pBmpImage)) {
        wrapPlatformImage(m_pBmpImage);
    }
    if (!text && (!m_pBmpCanvasImage || (m_pGlowData && m_pGlowData->m_bGlowValueChanged))) {  // 2
        m_screenLayers.canvas = {};
        constructLayeredCanvasBitmapOfObject(false, iMapMode);
        g_CommonInterface().InvalObj(this);
    }
    const int innerGlow = m_pGlowData ? m_pGlowData->m_stInnerGlowParameters.Size : 0;
    const int outerGlow = m_pGlowData ? m_pGlowData->m_stOuterGlowParameters.Size : 0;
    if (text && m_pGlowData && m_pGlowData->m_bGlowValueChanged && (innerGlow || outerGlow) && renderers->glow) {  // 3
        m_screenLayers.outerGlow = m_screenLayers.innerGlow = {};
        renderers->glow->applyGlow(*m_pGlowData, m_effectLayers, *m_pBmpImage, *this, m_pOutlineGrPath,
                                   m_iBmpHeight_B4_Rotation,
                                   m_iBmpWidth_B4_Rotation, false);
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    drawShadow(painter, *renderers);  // 4
    if (text && outerGlow && m_effectLayers.outerGlow && renderers->glow)  // 5
        painter.drawImage(toQRect(renderers->glow->getOuterGlowRect(*m_pGlowData, m_effectLayers, m_rcPosition,
                                                                     *m_pBmpImage)),
                          screenLayer(m_screenLayers.outerGlow, m_effectLayers.outerGlow, true));
    if (objectKind() == PaintObjectKind::Photo) {  // 6: the shape under the photo
        if (m_pInnerOutlineData && getIntPropertyValue(PROP_INNER_OUTLINE_SIZE))
            drawOutlineOf(painter, m_pInnerOutlineData, PROP_INNER_OUTLINE_SIZE, kOutlineInner, true);
        else if (m_pCenterOutlineData && getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE))
            drawOutlineOf(painter, m_pCenterOutlineData, PROP_CENTER_OUTLINE_SIZE, kOutlineCentre, true);
        else if (m_pOuterOutlineData && getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE))
            drawOutlineOf(painter, m_pOuterOutlineData, PROP_OUTER_OUTLINE_SIZE, kOutlineOuter, true);
    }
    if (text)  // 7
        drawOutlineOf(painter, m_pOuterOutlineData, PROP_OUTER_OUTLINE_SIZE, kOutlineOuter, true);
    drawObjectImage(painter, *renderers);  // 8
    if (text && innerGlow && m_effectLayers.innerGlow)  // 9
        painter.drawImage(toQRect(m_rcPosition), screenLayer(m_screenLayers.innerGlow, m_effectLayers.innerGlow, true));
    drawOutlineOf(painter, m_pInnerOutlineData, PROP_INNER_OUTLINE_SIZE, kOutlineInner, false);  // 10
    if (!text)  // 11
        drawOutlineOf(painter, m_pOuterOutlineData, PROP_OUTER_OUTLINE_SIZE, kOutlineOuter, false);
    drawOutlineOf(painter, m_pCenterOutlineData, PROP_CENTER_OUTLINE_SIZE, kOutlineCentre, false);  // 12
    painter.restore();
    return true;
}

void CPaintObj::drawShadow(QPainter& painter, const CEffectRenderers& renderers)
{
    if (!m_pShadowData)
        return;
    const int depth = m_pShadowData->m_iShadowDepth;
    if (m_pShadowData->m_bShadowValueChanged) {
        m_screenLayers.shadow = {};
        if (depth == 0) {
            m_effectLayers.shadow.reset();  // deleteShadowBitmap
        } else if (renderers.shadow) {
            const bool anyOutline = getIntPropertyValue(PROP_INNER_OUTLINE_SIZE) ||
                                    getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE) ||
                                    getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE);
            const bool drawImage = objectKind() == PaintObjectKind::Text || !anyOutline;
            renderers.shadow->applyShadow(*m_pShadowData, m_effectLayers, m_pBmpImage, m_rcPosition, *this, drawImage,
                                          m_pOutlineGrPath, getIntPropertyValue(PROP_ROTATION_ANGLE));
        }
    }
    if (depth != 0 && m_effectLayers.shadow && renderers.shadow && m_pBmpImage)
        painter.drawImage(toQRect(renderers.shadow->getShadowRect(*m_pShadowData, m_effectLayers, m_rcPosition,
                                                                  *m_pBmpImage)),
                          screenLayer(m_screenLayers.shadow, m_effectLayers.shadow, true));
}

void CPaintObj::drawObjectImage(QPainter& painter, const CEffectRenderers& renderers)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !bMDrag);
    bMDrag = false;
    if (objectKind() == PaintObjectKind::Text) {
        painter.drawImage(toQRect(m_rcPosition), screenLayer(m_screenLayers.text, m_pBmpImage, false));
        return;
    }
    if (!m_pBmpCanvasImage)
        return;
    const QImage& image = m_pBmpCanvasImage == m_pBmpImage && !pImage.isNull()
                              ? screenFormOfPImage()
                              : screenLayer(m_screenLayers.canvas, m_pBmpCanvasImage, false);
    FOLRect target = m_rcPosition;
    // The glow layer is larger than the object only when an outer glow was composed in.
    if (m_pGlowData && m_pGlowData->m_stOuterGlowParameters.Size && m_effectLayers.outerGlow && renderers.glow &&
        m_pBmpCanvasImage != m_pBmpImage)
        target = renderers.glow->getOuterGlowRect(*m_pGlowData, m_effectLayers, m_rcPosition, *m_pBmpImage);
    painter.drawImage(toQRect(target), image);
}

void CPaintObj::drawOutlineOf(QPainter& painter, const std::shared_ptr<COutLineData>& record, PaintPropertyId sizeId,
                              int outlinetype, bool bFill)
{
    if (!record || getIntPropertyValue(sizeId) == 0 || record->getIntPropertyValue(sizeId) == 0)
        return;
    if (!m_pOutlineGrPath)
        detectOutline();
    if (!m_pOutlineGrPath)
        return;
    const QPainterPath path = *m_pOutlineGrPath;
    drawOutline(painter, path, *record, outlinetype, bFill);
}

void CPaintObj::drawOutline(QPainter& painter, const QPainterPath& path, COutLineData& outline, int outlinetype,
                            bool bFill)
{
    if (objectKind() == PaintObjectKind::Text) {
        drawTextOutline(painter, path, outline, outlinetype);
        return;
    }
    // The path is in the pixels of the bitmap before rotation; without that size there is
    // no scale to the page.
    if (m_iBmpWidth_B4_Rotation <= 0 || m_iBmpHeight_B4_Rotation <= 0)
        return;
    const int t = outline.m_iOutline;
    const float x = m_rcBaseRect.origin.x, y = m_rcBaseRect.origin.y;
    const float w = m_rcBaseRect.size.width, h = m_rcBaseRect.size.height;
    // A traced shape need not fill its rectangle, so growing it about the rectangle would
    // not move its edge out evenly: its outer outline is the band outside it instead.
    const bool outside = outlinetype == kOutlineOuter && COutLineData::outlineTracedFromAlpha(*this);
    const float grow = outside ? 0 : outlinetype == kOutlineOuter ? t : outlinetype == kOutlineInner ? -t : 0;
    const float shift = outside ? 0 : outlinetype == kOutlineOuter ? -(t / 2) : outlinetype == kOutlineInner ? t / 2.0f : 0;
    QTransform transform = QTransform::fromScale((w + grow) / m_iBmpWidth_B4_Rotation,
                                                 (h + grow) / m_iBmpHeight_B4_Rotation);
    transform *= QTransform::fromTranslate(x + shift, y + shift);
    transform *= rotationAboutCentre(m_rcBaseRect, getIntPropertyValue(PROP_ROTATION_ANGLE));
    const QColor color = outline.getPatternBrush(m_rcBaseRect, false);
    if (!color.isValid())
        return;
    const QPainterPath mapped = transform.map(path);
    if (outside) {
        COutLineData::paintOutsideBand(painter, mapped, color, COutLineData::outerBand(t), bFill);
        return;
    }
    if (!bFill && COutLineData::outlineTracedFromAlpha(*this)) {
        // A traced edge turns in small steps: its stroke is measured, so it has no holes.
        COutLineData::paintEdgeBand(painter, mapped, color, COutLineData::strokeWidth(t, false, outlinetype));
        return;
    }
    painter.save();
    if (bFill) {
        painter.fillPath(mapped, color);
    } else {
        // Mitre joins and flat ends, the path default these outlines were drawn with. That
        // default limits a mitre to 10 stroke widths from tip to inner corner; Qt measures
        // from the join point, so half of it.
        QPen pen(color, COutLineData::strokeWidth(t, false, outlinetype), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(5);
        painter.strokePath(mapped, pen);
    }
    painter.restore();
}

void CPaintObj::drawTextOutline(QPainter& painter, const QPainterPath& path, COutLineData& outline, int outlinetype)
{
    if (outlinetype != kOutlineInner && outlinetype != kOutlineOuter && outlinetype != kOutlineCentre)
        return;
    QTransform transform = QTransform::fromTranslate(m_rcBaseRect.origin.x, m_rcBaseRect.origin.y);
    transform *= rotationAboutCentre(m_rcBaseRect, getIntPropertyValue(PROP_ROTATION_ANGLE));
    const QColor color = outline.getPatternBrush(m_rcBaseRect, false);
    if (!color.isValid())
        return;
    const int t = outline.m_iOutline;
    const float width = COutLineData::strokeWidth(t, true, outlinetype);
    const QPainterPath mapped = transform.map(path);
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.save();
    if (outlinetype == kOutlineInner) {
        painter.setClipPath(mapped, Qt::IntersectClip);  // only the inner half shows
    } else if (outlinetype == kOutlineOuter) {
        // Only the outer half shows: clip to everything but the glyphs.
        QPainterPath outside;
        outside.addRect(mapped.boundingRect().adjusted(-width, -width, width, width));
        painter.setClipPath(outside.subtracted(mapped), Qt::IntersectClip);
    }
    painter.strokePath(mapped, pen);
    painter.restore();
}

// ---------------------------------------------------------------------------------------
// paint rectangle and caches

FOLRect CPaintObj::getObjPaintRect() const
{
    const std::shared_ptr<const CEffectRenderers> renderers = CEffectRenderers::current();
    FOLRect extra{};
    if (m_pShadowData && m_effectLayers.shadow && renderers->shadow && m_pBmpImage)
        extra = renderers->shadow->getShadowRect(*m_pShadowData, m_effectLayers, m_rcPosition, *m_pBmpImage);
    else if (!m_pShadowData && !m_pCenterOutlineData && !m_pOuterOutlineData && !m_pGlowData)
        return m_rcPosition;
    if (m_pGlowData && m_effectLayers.outerGlow && renderers->glow && m_pBmpImage)
        extra = unionRect(extra, renderers->glow->getOuterGlowRect(*m_pGlowData, m_effectLayers, m_rcPosition,
                                                                    *m_pBmpImage));
    int grow = 0;
    if (m_pCenterOutlineData && m_pCenterOutlineData->m_iOutline > 0)
        grow = std::max(grow, (m_pCenterOutlineData->m_iOutline + 5) / 2);
    if (m_pOuterOutlineData && m_pOuterOutlineData->m_iOutline > 0)
        grow = std::max(grow, m_pOuterOutlineData->m_iOutline + 5);
    FOLRect rect = m_rcPosition;
    if (m_pCenterOutlineData || m_pOuterOutlineData)
        rect = FOLMakeRect(rect.origin.x - grow, rect.origin.y - grow, rect.size.width + 2 * grow,
                           rect.size.height + 2 * grow);
    return unionRect(rect, extra);
}

void CPaintObj::deleteBitmapImages(bool bWithShadow)
{
    m_pBmpImage.reset();
    pImage = QImage();
    dropScreenLayers();
    if (bWithShadow && m_pShadowData)
        m_effectLayers.shadow.reset();
}

void CPaintObj::checkForAlphaFrameModifiedFlag()
{
    // A file that cannot be dated any more (moved, deleted) counts as changed.
    auto changed = [](const std::string& path, const std::optional<FOLFileTime>& stored) {
        if (!stored)
            return false;
        std::error_code error;
        const FOLFileTime now = std::filesystem::last_write_time(path, error);
        return error || !FOLSameFileTime(now, *stored);
    };
    const bool frameChanged = m_pFrameData && changed(m_pFrameData->m_strFrameFileName, m_tmFrameModifiedTimeFlag);
    const bool maskChanged = m_pAlphaData && changed(m_pAlphaData->m_strAlphaFileName, m_tmAlphaModifiedTimeFlag);
    if (frameChanged || maskChanged) {
        m_pBmpImage.reset();
        m_bValueChanged = true;
    } else {
        m_bValueChanged = false;
    }
    if (m_pFrameData && m_pFrameData->checkForNullity()) {
        setPaintFrameData(nullptr);
        m_bValueChanged = true;
    }
    if (m_pAlphaData && m_pAlphaData->checkForNullity()) {
        setAlphaData(nullptr);
        m_bValueChanged = true;
    }
}

// ---------------------------------------------------------------------------------------
// the side-file record

bool CPaintObj::readWriteImageData(CxFile& file, bool bStore)
{
    return bStore ? writeImageData(file) : readImageData(file);
}

bool CPaintObj::storesBitmapInSideFile() const
{
    if (!m_pBmpImage || m_pBmpImage->isEmpty() || m_pBmpImage->pixelsWide() == 0)
        return false;
    if (objectKind() != PaintObjectKind::Shape)
        return true;
    if (isForCanvas())
        return getFillType() == 2;
    return getIntPropertyValue(PROP_BLUR_SHARP_AMOUNT) || getIntPropertyValue(PROP_ALPHA_FEATHER) ||
           getIntPropertyValue(PROP_ALPHA_SOFTNESS);
}

bool CPaintObj::writeImageData(CxFile& file)
{
    if (!storesBitmapInSideFile())
        return FOLWriteSideFileBitmap(file, nullptr);
    if (!FOLWriteSideFileBitmap(file, m_pBmpImage.get()))
        return false;
    // The glow blocks are the record's own, written whether or not this build renders
    // glows, so that every build reads the file alike.
    return !m_pGlowData || m_pGlowData->readWriteImageData(file, true, m_effectLayers);
}

bool CPaintObj::readImageData(CxFile& file)
{
    // A damaged record neither allocates nor reads past the file, and the object then
    // keeps what it had.
    FOLBitmapPtr bitmap;
    if (!FOLReadSideFileBitmap(file, bitmap))
        return false;
    if (!bitmap)
        return true;  // no bitmap stored: the cache stays as it is
    if (m_pGlowData) {
        CEffectLayers layers = m_effectLayers;
        if (!m_pGlowData->readWriteImageData(file, false, layers))
            return false;
        m_effectLayers = layers;
        m_pGlowData->m_bGlowValueChanged = true;
    }
    setBmpImage(bitmap);
    if (objectKind() != PaintObjectKind::Text)
        wrapPlatformImage(m_pBmpImage);
    checkForAlphaFrameModifiedFlag();
    if (m_pShadowData)
        m_pShadowData->m_bShadowValueChanged = true;
    if (m_pInnerOutlineData || m_pOuterOutlineData)
        m_bOutlineValueChanged = true;
    return true;
}
