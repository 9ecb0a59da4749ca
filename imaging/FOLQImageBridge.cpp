#include "FOLQImageBridge.h"
#include "FOLMacCMBitmap.h"
#include "FOLPixelMemory.h"
#include "FOLThreadPool.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// Runs body(first row, rows) over bands of about 128 KB of rows on the thread pool.
template <typename Body>
void forBands(int h, int rowBytes, const Body& body)
{
    const int bandRows = std::max(1, (1 << 17) / std::max(1, rowBytes));
    const size_t bands = (static_cast<size_t>(h) + bandRows - 1) / bandRows;
    FOLThreadPool::shared().parallelFor(bands, [&](size_t band) {
        const int y0 = int(band) * bandRows;
        body(y0, std::min(bandRows, h - y0));
    });
}

// A premultiplied row into R, G, B bytes, as QImage's conversion to Format_RGB888 gives
// them: opaque pixels as they are, the others unpremultiplied.
void premultipliedRowToRgbPlain(const QRgb* src, uint8_t* dst, int from, int w)
{
    for (int x = from; x < w; ++x) {
        QRgb p = src[x];
        if (qAlpha(p) != 255)
            p = qUnpremultiply(p);
        dst[3 * x] = uint8_t(qRed(p));
        dst[3 * x + 1] = uint8_t(qGreen(p));
        dst[3 * x + 2] = uint8_t(qBlue(p));
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four opaque pixels at a time, their bytes reordered by one shuffle; a group with any
// pixel that is not opaque goes the plain way.
__attribute__((target("ssse3"))) void premultipliedRowToRgbSsse3(const QRgb* src, uint8_t* dst, int w)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    int x = 0;
    // The 16-byte store writes 4 bytes past the group's 12, into the next two pixels of
    // the row, which the next group or the plain tail writes again.
    for (; x + 6 <= w; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha)) != 0xffff) {
            premultipliedRowToRgbPlain(src, dst, x, x + 4);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x), _mm_shuffle_epi8(v, order));
    }
    premultipliedRowToRgbPlain(src, dst, x, w);
}
#endif

void premultipliedRowToRgb(const uchar* row, uint8_t* dst, int w)
{
    const auto* src = reinterpret_cast<const QRgb*>(row);
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        premultipliedRowToRgbSsse3(src, dst, w);
        return;
    }
#endif
    premultipliedRowToRgbPlain(src, dst, 0, w);
}

} // namespace

void FOLFillImage(QImage& image, const QColor& colour)
{
    if (image.isNull() || image.depth() != 32 || image.sizeInBytes() < (qsizetype(1) << 21)) {
        image.fill(colour);
        return;
    }
    // The pixel value exactly as QImage's own fill converts the colour to the format.
    QImage one(1, 1, image.format());
    one.fill(colour);
    const uint32_t value = *reinterpret_cast<const uint32_t*>(one.constBits());
    const int w = image.width();
    uchar* bits = image.bits();  // detaches here, not in the workers
    const qsizetype stride = image.bytesPerLine();
    forBands(image.height(), w * 4, [&](int y0, int rows) {
        for (int y = y0; y < y0 + rows; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(bits + y * stride), w, value);
    });
}

QImage FOLNewImage(int w, int h, QImage::Format format)
{
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    if (w <= 0 || h <= 0 || bits <= 0 || w > (INT_MAX - 31) / bits)
        return QImage();
    const qsizetype bytesPerLine = (qsizetype(w) * bits + 31) / 32 * 4;
    if (qsizetype(h) > std::numeric_limits<qsizetype>::max() / bytesPerLine)
        return QImage();
    const size_t bytes = size_t(bytesPerLine) * size_t(h);
    struct Pixels {
        void* block;
        size_t bytes;
    };
    auto* pixels = new Pixels{FOLAllocatePixels(bytes), bytes};
    if (!pixels->block) {
        delete pixels;
        return QImage();
    }
    QImage image(
        static_cast<uchar*>(pixels->block), w, h, bytesPerLine, format,
        [](void* info) {
            auto* p = static_cast<Pixels*>(info);
            FOLFreePixels(p->block, p->bytes);
            delete p;
        },
        pixels);
    if (image.isNull()) {
        FOLFreePixels(pixels->block, pixels->bytes);
        delete pixels;
    }
    return image;
}

QImage FOLImageFromBitmap(const BitmapImageRep& bitmap)
{
    const QImage::Format format = imageFormatFor(bitmap);
    if (bitmap.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    const int w = bitmap.pixelsWide(), h = bitmap.pixelsHigh();
    QImage image = FOLNewImage(w, h, format);
    if (image.isNull())
        return QImage();
    const size_t rowBytes = static_cast<size_t>(w) * bitmap.samplesPerPixel();
    const uint8_t* src = bitmap.bitmapData();
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    forBands(h, int(rowBytes), [&](int y0, int rows) {
        for (int y = y0; y < y0 + rows; ++y) {
            // Bitmap row 0 is the picture's bottom row.
            const uint8_t* row = src + static_cast<size_t>(h - 1 - y) * bitmap.bytesPerRow();
            std::memcpy(bits + y * bytesPerLine, row, rowBytes);
        }
    });
    if (auto* folBitmap = dynamic_cast<const FOLMacCMBitmap*>(&bitmap)) {
        image.setDotsPerMeterX(dotsPerMetreFromDpi(folBitmap->getXDpi()));
        image.setDotsPerMeterY(dotsPerMetreFromDpi(folBitmap->getYDpi()));
    }
    return image;
}

QImage FOLImageViewOfBitmap(const BitmapImageRep& bitmap)
{
    const QImage::Format format = imageFormatFor(bitmap);
    if (bitmap.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    return QImage(bitmap.bitmapData(), bitmap.pixelsWide(), bitmap.pixelsHigh(), bitmap.bytesPerRow(), format);
}

QImage FOLImageViewOfBitmap(BitmapImageRep& bitmap)
{
    const QImage::Format format = imageFormatFor(bitmap);
    if (bitmap.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    return QImage(bitmap.bitmapData(), bitmap.pixelsWide(), bitmap.pixelsHigh(), bitmap.bytesPerRow(), format);
}

std::unique_ptr<FOLMacCMBitmap> FOLBitmapFromImage(const QImage& image, bool bDropAlpha)
{
    if (image.isNull())
        return nullptr;
    const bool alpha = image.hasAlphaChannel() && !bDropAlpha;
    const QImage::Format wanted = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    const int w = image.width(), h = image.height();
    const int samples = alpha ? 4 : 3;
    const int rowBytes = w * samples;
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    // Every byte is written below: the rows are not cleared first.
    if (!bitmap->initWithGeometry(nullptr, w, h, 8, samples, alpha, rowBytes, samples * 8,
                                  BitmapImageRep::ColorSpace::DeviceRGB, BitmapImageRep::Fill::Undefined))
        return nullptr;
    uint8_t* dst = bitmap->bitmapData();
    auto rowOut = [&](int y) { return dst + static_cast<size_t>(h - 1 - y) * rowBytes; };
    if (image.format() == wanted || image.colorCount() > 0) {
        // A palette picture converts whole (a band of it would lose its colour table).
        const QImage source = image.format() == wanted ? image : image.convertToFormat(wanted);
        if (source.isNull())
            return nullptr;
        forBands(h, rowBytes, [&](int y0, int rows) {
            for (int y = y0; y < y0 + rows; ++y)
                std::memcpy(rowOut(y), source.constScanLine(y), static_cast<size_t>(rowBytes));
        });
    } else if (image.format() == QImage::Format_ARGB32_Premultiplied && !alpha) {
        // The page composition's case.
        forBands(h, w * 4, [&](int y0, int rows) {
            for (int y = y0; y < y0 + rows; ++y)
                premultipliedRowToRgb(image.constScanLine(y), rowOut(y), w);
        });
    } else {
        // Converted band by band straight into the bitmap's rows: a large picture is not
        // converted into a second full-size picture first. The bands are small enough
        // for the conversion to stay in the cache and on the band's own thread.
        std::atomic<bool> failed{false};
        forBands(h, w * 4, [&](int y0, int rows) {
            const QImage part(image.constScanLine(y0), w, rows, image.bytesPerLine(), image.format());
            const QImage converted = part.convertToFormat(wanted);
            if (converted.isNull()) {
                failed = true;
                return;
            }
            for (int y = 0; y < rows; ++y)
                std::memcpy(rowOut(y0 + y), converted.constScanLine(y), static_cast<size_t>(rowBytes));
        });
        if (failed)
            return nullptr;
    }
    bitmap->setXDpi(dpiFromDotsPerMetre(image.dotsPerMeterX()));
    bitmap->setYDpi(dpiFromDotsPerMetre(image.dotsPerMeterY()));
    return bitmap;
}
