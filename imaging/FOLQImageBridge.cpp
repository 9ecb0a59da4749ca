#include "FOLQImageBridge.h"
#include "FOLMacCMBitmap.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kInchesPerMetre = 0.0254;

QImage::Format imageFormatFor(const BitmapImageRep& bitmap)
{
    if (bitmap.bitsPerSample() != 8)
        return QImage::Format_Invalid;
    switch (bitmap.samplesPerPixel()) {
    case 4: return bitmap.isPremultiplied() ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888;
    case 3: return QImage::Format_RGB888;
    case 1: return QImage::Format_Grayscale8;
    default: return QImage::Format_Invalid;
    }
}

long dpiFromDotsPerMetre(int dotsPerMetre)
{
    return dotsPerMetre > 0 ? std::lround(dotsPerMetre * kInchesPerMetre) : 96;
}

int dotsPerMetreFromDpi(long dpi)
{
    return static_cast<int>(std::lround(dpi / kInchesPerMetre));
}

} // namespace

QImage FOLImageFromBitmap(const BitmapImageRep& bitmap)
{
    const QImage::Format format = imageFormatFor(bitmap);
    if (bitmap.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    const int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    QImage image(w, h, format);
    if (image.isNull())
        return QImage();
    const size_t rowBytes = static_cast<size_t>(w) * bitmap.samplesPerPixel();
    const uint8_t* src = bitmap.bitmapData();
    for (int y = 0; y < h; ++y) {
        // Bitmap row 0 is the picture's bottom row.
        const uint8_t* row = src + static_cast<size_t>(h - 1 - y) * bitmap.bytesPerRow();
        std::memcpy(image.scanLine(y), row, rowBytes);
    }
    if (auto* folBitmap = dynamic_cast<const FOLMacCMBitmap*>(&bitmap)) {
        image.setDotsPerMeterX(dotsPerMetreFromDpi(folBitmap->getXDpi()));
        image.setDotsPerMeterY(dotsPerMetreFromDpi(folBitmap->getYDpi()));
    }
    return image;
}

std::unique_ptr<FOLMacCMBitmap> FOLBitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format wanted = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    const QImage source = image.format() == wanted ? image : image.convertToFormat(wanted);
    if (source.isNull())
        return nullptr;
    const int w = source.width(), h = source.height();
    const int samples = alpha ? 4 : 3;
    const int rowBytes = w * samples;
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    if (!bitmap->createBitmapImageRep(nullptr, w, h, 8, samples, alpha, rowBytes, samples * 8))
        return nullptr;
    uint8_t* dst = bitmap->bitmapData();
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<size_t>(h - 1 - y) * rowBytes, source.constScanLine(y),
                    static_cast<size_t>(rowBytes));
    bitmap->setXDpi(dpiFromDotsPerMetre(image.dotsPerMeterX()));
    bitmap->setYDpi(dpiFromDotsPerMetre(image.dotsPerMeterY()));
    return bitmap;
}
