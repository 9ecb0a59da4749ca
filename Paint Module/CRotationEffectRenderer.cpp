#include "CRotationEffectRenderer.h"

#include "CRotationData.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A turn by angle degrees about centre, in the page view's orientation (the one the
// pipeline turns outlines with).
QTransform turnAbout(const QPointF& centre, int angle)
{
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(angle) *
           QTransform::fromTranslate(centre.x(), centre.y());
}

// A picture as a 32-bit bitmap in the form the input had: straight colours, or (from a
// premultiplied picture) premultiplied ones marked so; with the source's resolution.
FOLBitmapPtr bitmapInInputsForm(QImage picture, const FOLMacCMBitmap& input, const QImage& source)
{
    const bool premultiplied = input.isPremultiplied();
    if (premultiplied)
        picture.reinterpretAsFormat(QImage::Format_RGBA8888);  // keep the colours as painted
    else
        picture = picture.convertToFormat(QImage::Format_RGBA8888);
    picture.setDotsPerMeterX(source.dotsPerMeterX());
    picture.setDotsPerMeterY(source.dotsPerMeterY());
    std::unique_ptr<FOLMacCMBitmap> result = FOLBitmapFromImage(picture);
    if (!result)
        return nullptr;
    result->setPremultiplied(premultiplied);
    return FOLBitmapPtr(std::move(result));
}

// Draws source into target through transform on a transparent canvas of size. Null when
// the canvas cannot be made.
FOLBitmapPtr drawTurned(const FOLMacCMBitmap& input, const QImage& source, const QSize& size,
                        const QTransform& transform, const QRectF& target)
{
    QImage canvas(size, QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull())
        return nullptr;
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setTransform(transform);
        // Turned pictures are sampled pixel by pixel; a 24-bit picture is read much faster
        // from 32-bit opaque pixels, which sample to the same values.
        const QImage sampled =
            source.format() == QImage::Format_RGB888 ? source.convertToFormat(QImage::Format_RGBX8888) : source;
        painter.drawImage(target, sampled, QRectF(sampled.rect()));
    }
    return bitmapInInputsForm(std::move(canvas), input, source);
}

// A turn by whole quarters moves whole pixels: no sampling, so every colour arrives as it
// was.
FOLBitmapPtr quarterTurned(const FOLMacCMBitmap& input, const QImage& source, int angle)
{
    QImage turned = source.transformed(QTransform().rotate(angle), Qt::FastTransformation);
    if (turned.isNull())
        return nullptr;
    return bitmapInInputsForm(std::move(turned), input, source);
}

// The bitmap's picture; null for a missing or empty bitmap.
QImage pictureOf(const FOLBitmapPtr& bitmap)
{
    return bitmap && !bitmap->isEmpty() ? FOLImageFromBitmap(*bitmap) : QImage();
}

// A turned bitmap made: the object now covers its turned base rectangle. Nothing made
// leaves the position as it was.
FOLBitmapPtr placed(FOLBitmapPtr turned, FOLRect& position, const FOLRect& baseRect, int angle)
{
    if (turned)
        position = CRotationEffectRenderer::turnedBounds(baseRect, angle);
    return turned;
}

// Whole pixels holding a turned side: a fraction left by rounding noise does not add a
// pixel, any real one does.
int coveringPixels(double side)
{
    return std::max(1, static_cast<int>(std::ceil(side - 1e-3)));
}

// The stretch that gives the bitmap the base rectangle's proportions: one side kept, the
// other stretched or shrunk. A degenerate base or bitmap keeps the bitmap as it is.
QPointF aspectCorrection(double W, double H, double bw, double bh)
{
    double sx = 1.0, sy = 1.0;
    if (bh >= bw)
        sy = bh / (H * bw / W);
    else
        sx = bw / (W * bh / H);
    if (!std::isfinite(sx) || !(sx > 0))
        sx = 1.0;
    if (!std::isfinite(sy) || !(sy > 0))
        sy = 1.0;
    return {sx, sy};
}

} // namespace

FOLRect CRotationEffectRenderer::turnedBounds(const FOLRect& rect, int angle)
{
    const double radians = angle * std::numbers::pi / 180.0;
    const double u = std::fabs(std::cos(radians)), v = std::fabs(std::sin(radians));
    const double w = rect.size.width, h = rect.size.height;
    const double cx = rect.origin.x + w / 2, cy = rect.origin.y + h / 2;
    const double tw = w * u + h * v, th = w * v + h * u;
    return FOLMakeRect(static_cast<float>(cx - tw / 2), static_cast<float>(cy - th / 2), static_cast<float>(tw),
                       static_cast<float>(th));
}

FOLBitmapPtr CRotationEffectRenderer::applyRotation(const CRotationData& record, const FOLBitmapPtr& bitmap,
                                                    FOLRect& position, const FOLRect& baseRect) const
{
    const QImage source = pictureOf(bitmap);
    if (source.isNull())
        return nullptr;
    const double W = source.width(), H = source.height();
    const QPointF stretch = aspectCorrection(W, H, baseRect.size.width, baseRect.size.height);
    const int angle = record.m_iRotateAngel;
    if (angle % 90 == 0 && stretch == QPointF(1, 1))
        return placed(quarterTurned(*bitmap, source, angle), position, baseRect, angle);
    const QRectF b1(0, 0, W * stretch.x(), H * stretch.y());
    const QTransform turn = turnAbout(b1.center(), angle);
    const QRectF b2 = turn.mapRect(b1);
    const QSize size(coveringPixels(b2.width()), coveringPixels(b2.height()));
    // Centred in its whole pixels, so a fraction added by the rounding is shared by both sides.
    const QTransform shift = QTransform::fromTranslate(-b2.x() + (size.width() - b2.width()) / 2,
                                                       -b2.y() + (size.height() - b2.height()) / 2);
    return placed(drawTurned(*bitmap, source, size, turn * shift, b1), position, baseRect, angle);
}

FOLBitmapPtr CRotationEffectRenderer::applyRotationForText(const CRotationData& record, const FOLBitmapPtr& bitmap,
                                                           FOLRect& position, const FOLRect& baseRect) const
{
    const QImage source = pictureOf(bitmap);
    if (source.isNull())
        return nullptr;
    const QRectF picture(source.rect());
    // Placed by its extent, so the centre of the turn does not move the result.
    const QTransform turn = turnAbout(QPointF(baseRect.size.width / 2, baseRect.size.height / 2), record.m_iRotateAngel);
    const QRectF extent = turn.mapRect(picture);
    const QSize size(std::max(1, static_cast<int>(extent.width())), std::max(1, static_cast<int>(extent.height())));
    return placed(drawTurned(*bitmap, source, size, turn * QTransform::fromTranslate(-extent.x(), -extent.y()), picture),
                  position, baseRect, record.m_iRotateAngel);
}
