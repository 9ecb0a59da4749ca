#include "CShadowEffectRenderer.h"

#include "CPaintObj.h"
#include "FOLQImageBridge.h"
#include "GBlur.h"

#include <QPainter>

#include <cmath>

int CShadowEffectRenderer::shadowMargin(int depth, int bitmapWidth, bool text)
{
    if (text)
        return depth;
    return static_cast<int>((static_cast<int64_t>(bitmapWidth) * (depth / 2)) / 100);
}

int CShadowEffectRenderer::blurAmount(int margin, int softness)
{
    return static_cast<int>((static_cast<int64_t>(margin) * softness) / 100);
}

FOLPoint CShadowEffectRenderer::directionOffset(int direction, int dw, int dh)
{
    const auto f = [](int v) { return static_cast<float>(v); };
    switch (direction) {
    case 1: return {f(-dw), 0};
    case 2: return {-dw * 0.5f, 0};
    case 3: return {0, 0};
    case 4: return {f(-dw), f(-(dh / 2))};
    case 5: return {0, f(-(dh / 2))};
    case 6: return {f(-dw), f(-dh)};
    case 7: return {f(-(dw / 2)), f(-dh)};
    case 8: return {0, f(-dh)};
    default: return {f(-(dw / 2)), f(-(dh / 2))};  // 0 and unknown codes: centred
    }
}

bool CShadowEffectRenderer::applyShadow(CShadowData& record, CEffectLayers& layers, const FOLBitmapPtr& bitmap,
                                        const FOLRect& /*position*/, const CPaintObj& object, bool drawImage,
                                        const std::optional<QPainterPath>& path, int rotation) const
{
    layers.shadow.reset();
    if (!bitmap || bitmap->isEmpty())
        return false;
    const int W = bitmap->pixelsWide(), H = bitmap->pixelsHigh();
    const float f = static_cast<float>(record.m_iShadowOpacity) / 100;
    const int d = shadowMargin(record.m_iShadowDepth, W, object.objectKind() == PaintObjectKind::Text);
    const int blur = blurAmount(d, record.m_iShadowSoftness);
    const int SW = W + 2 * d, SH = H + 2 * d;
    if (SW <= 0 || SH <= 0)
        return false;

    QImage shape(SW, SH, QImage::Format_RGBA8888_Premultiplied);
    if (shape.isNull())
        return false;
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QColor white(Qt::white);
        white.setAlphaF(f);
        if (drawImage) {
            painter.setOpacity(f);
            painter.drawImage(QRectF(d, d, W, H), FOLImageFromBitmap(*bitmap));
        } else if (path) {
            QPainterPath silhouette = *path;
            if (rotation == 0) {
                silhouette.translate(d, d);
            } else {
                // Centred by its bounds, origin included, so that a path not starting at
                // (0, 0) still turns about its own middle.
                const QRectF bounds = silhouette.boundingRect();
                silhouette.translate(SW / 2 - bounds.width() / 2 - bounds.x(), SH / 2 - bounds.height() / 2 - bounds.y());
                const QPointF centre(SW / 2, SH / 2);
                silhouette = (QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(rotation) *
                              QTransform::fromTranslate(centre.x(), centre.y()))
                                 .map(silhouette);
            }
            painter.fillPath(silhouette, white);
        } else {
            painter.fillRect(QRectF(d, d, W, H), white);  // the opacity holds here too
        }
    }
    if (blur != 0)
        GBlur(shape.bits(), SW, SH, blur, blur, static_cast<int>(shape.bytesPerLine()), 4);

    // The colour everywhere, the silhouette's alpha.
    shape.reinterpretAsFormat(QImage::Format_RGBA8888);
    const std::unique_ptr<FOLMacCMBitmap> mask = FOLBitmapFromImage(shape);
    FOLMacCMBitmap colour;
    if (!mask || !colour.createBitmapImageRep(nullptr, SW, SH, 8, 4, true, 4 * SW, 32))
        return false;
    const QColor& c = record.m_clShadowColor;
    const uint8_t rgba[4] = {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                             static_cast<uint8_t>(c.blue()), 255};
    for (int y = 0; y < SH; ++y) {
        uint8_t* row = colour.bitmapData() + static_cast<size_t>(y) * colour.bytesPerRow();
        for (int x = 0; x < SW; ++x)
            std::copy(rgba, rgba + 4, row + 4 * x);
    }
    std::unique_ptr<FOLMacCMBitmap> shadow;
    if (!SetMaskImage(colour, *mask, false, shadow))
        return false;
    FOLPremultiplyOnce(*shadow);
    layers.shadow = std::move(shadow);
    record.m_bShadowValueChanged = false;
    return true;
}

FOLRect CShadowEffectRenderer::getShadowRect(const CShadowData& record, const CEffectLayers& layers,
                                             const FOLRect& position, const FOLMacCMBitmap& bitmap) const
{
    float x = position.origin.x, y = position.origin.y;
    float w = position.size.width, h = position.size.height;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    const int W = bitmap.pixelsWide(), H = bitmap.pixelsHigh();
    if (W <= 0 || H <= 0)
        return FOLMakeRect(x, y, w, h);
    const FOLBitmapPtr& shadow = layers.shadow;
    const float sw = shadow ? static_cast<float>(shadow->pixelsWide()) : std::trunc(w);
    const float sh = shadow ? static_cast<float>(shadow->pixelsHigh()) : std::trunc(h);
    const float width = sw * w / W;
    const float height = sh * h / H;
    const FOLPoint offset = directionOffset(record.m_iShadowDirection, static_cast<int>(width - w),
                                            static_cast<int>(height - h));
    return FOLMakeRect(x + offset.x, y + offset.y, width, height);
}
