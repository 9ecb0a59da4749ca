#include "CShadowEffectRenderer.h"

#include "CPaintObj.h"
#include "FOLQImageBridge.h"
#include "GBlur.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The alpha the painter gives a pixel of each alpha value (its colour does not change it)
// of a picture in this format drawn at this opacity over transparency, as the silhouette
// is drawn: one drawing of every value.
std::array<uint8_t, 256> alphaLevelsAt(float opacity, QImage::Format format)
{
    const bool opaque = format == QImage::Format_RGB888;
    QImage probe(opaque ? 1 : 256, 1, format);
    for (int a = 0; a < probe.width(); ++a) {
        uchar* p = probe.scanLine(0) + (opaque ? 3 : 4) * a;
        const uchar colour = format == QImage::Format_RGBA8888_Premultiplied ? uchar(a) : uchar(255);
        p[0] = p[1] = p[2] = colour;
        if (!opaque)
            p[3] = uchar(a);
    }
    QImage drawn(probe.size(), QImage::Format_RGBA8888_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(opacity);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(probe.size())), probe);
    }
    std::array<uint8_t, 256> levels{};
    for (int a = 0; a < 256; ++a)
        levels[static_cast<size_t>(a)] = drawn.constScanLine(0)[4 * (opaque ? 0 : a) + 3];
    return levels;
}

// The silhouette (the picture drawn at the opacity, its outline filled, or its rectangle)
// painted into an SW × SH picture with a margin of d, its alpha into alpha. Only the
// alpha makes the shadow (the colour is the record's), so only the alpha is kept.
bool paintSilhouette(std::vector<uint8_t>& alpha, int SW, int SH, int d, int W, int H, float f,
                     const FOLMacCMBitmap& bitmap, bool drawImage, const std::optional<QPainterPath>& path,
                     int rotation)
{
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
            painter.drawImage(QRectF(d, d, W, H), FOLImageFromBitmap(bitmap));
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
    for (int y = 0; y < SH; ++y) {
        const uchar* row = shape.constScanLine(y);
        uint8_t* out = alpha.data() + static_cast<size_t>(y) * SW;
        for (int x = 0; x < SW; ++x)
            out[x] = row[4 * x + 3];
    }
    return true;
}

} // namespace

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
    // Depth, softness and opacity within the shadow panel's ranges (0 to 100, 0 to 200 and
    // 0 to 100), so that a damaged value can ask neither for a giant bitmap nor for a blur
    // beyond reason.
    const float f = static_cast<float>(std::clamp(record.m_iShadowOpacity, 0, 100)) / 100;
    const int depth = std::clamp(record.m_iShadowDepth, 0, kMaxShadowDepth);
    const bool text = object.objectKind() == PaintObjectKind::Text;
    int d = shadowMargin(depth, W, text);
    // A text's margin counts in page pixels; its export bitmap may be drawn at a finer scale.
    if (text)
        d = static_cast<int>(std::lround(d * object.exportToWorkingScale()));
    const int blur = blurAmount(d, std::clamp(record.m_iShadowSoftness, 0, kMaxShadowSoftness));
    const int SW = W + 2 * d, SH = H + 2 * d;
    if (SW <= 0 || SH <= 0)
        return false;

    std::vector<uint8_t> alpha(static_cast<size_t>(SW) * SH);
    const int samples = bitmap->samplesPerPixel();
    if (drawImage && bitmap->bitsPerSample() == 8 && (samples == 3 || samples == 4)) {
        // The picture drawn at the opacity, straight into the alpha plane: each pixel's
        // alpha becomes the level the painter gives it. An opaque picture's silhouette is
        // its rectangle at one level.
        const std::array<uint8_t, 256> levels = alphaLevelsAt(
            f, samples == 3 ? QImage::Format_RGB888
                            : bitmap->isPremultiplied() ? QImage::Format_RGBA8888_Premultiplied
                                                        : QImage::Format_RGBA8888);
        for (int y = 0; y < H; ++y) {
            uint8_t* out = alpha.data() + static_cast<size_t>(y + d) * SW + d;
            if (samples == 3) {
                std::memset(out, levels[255], static_cast<size_t>(W));
                continue;
            }
            // Bitmap row 0 is the picture's bottom row.
            const uint8_t* row = bitmap->bitmapData() + static_cast<size_t>(H - 1 - y) * bitmap->bytesPerRow();
            for (int x = 0; x < W; ++x)
                out[x] = levels[row[4 * x + 3]];
        }
    } else if (!paintSilhouette(alpha, SW, SH, d, W, H, f, *bitmap, drawImage, path, rotation)) {
        return false;
    }
    if (blur != 0)
        GBlur(alpha.data(), SW, SH, blur, blur, SW, 1);

    // The colour everywhere, the silhouette's alpha; the bitmap's first row is the
    // picture's bottom row.
    auto shadow = std::make_unique<FOLMacCMBitmap>();
    if (!shadow->createBitmapImageRep(nullptr, SW, SH, 8, 4, true, 4 * SW, 32))
        return false;
    const QColor& c = record.m_clShadowColor;
    const uint8_t red = static_cast<uint8_t>(c.red()), green = static_cast<uint8_t>(c.green()),
                  blue = static_cast<uint8_t>(c.blue());
    for (int y = 0; y < SH; ++y) {
        uint8_t* row = shadow->bitmapData() + static_cast<size_t>(y) * shadow->bytesPerRow();
        const uint8_t* a = alpha.data() + static_cast<size_t>(SH - 1 - y) * SW;
        for (int x = 0; x < SW; ++x) {
            row[4 * x] = red;
            row[4 * x + 1] = green;
            row[4 * x + 2] = blue;
            row[4 * x + 3] = a[x];
        }
    }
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
