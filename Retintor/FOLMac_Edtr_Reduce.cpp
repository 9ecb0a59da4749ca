#include "FOLMac_Edtr_Reduce.h"

#include "FOLQImageBridge.h"
#include "FOLThreadPool.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// Byte offsets of red, green and blue in a pixel, and its size; none for other formats.
bool layoutOf(QImage::Format format, int& size, int& r, int& g, int& b)
{
    switch (format) {
    case QImage::Format_RGB888:
        size = 3, r = 0, g = 1, b = 2;
        return true;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        size = 4, r = 0, g = 1, b = 2;
        return true;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // 0xAARRGGBB words, little-endian in memory.
        size = 4, r = 2, g = 1, b = 0;
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    default:
        return false;
    }
}

} // namespace

int FOLEdtrReductionFor(QSize picture, QSize shown)
{
    if (shown.width() <= 0 || shown.height() <= 0)
        return 1;
    return std::max(1, std::min(picture.width() / shown.width(), picture.height() / shown.height()));
}

QImage FOLEdtrReducedPicture(const QImage& picture, int factor, bool upsideDown)
{
    if (picture.isNull() || factor < 2)
        return {};
    const int w = picture.width() / factor, h = picture.height() / factor;
    if (w < 1 || h < 1)
        return {};
    int size = 0, r = 0, g = 0, b = 0;
    if (!layoutOf(picture.format(), size, r, g, b)) {
        QImage upright = upsideDown ? picture.mirrored(false, true) : picture;
        return upright.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    }
    // Fresh pixel memory in large pages: touching a large picture's pages one by one
    // costs as much as the reduction.
    QImage out = FOLNewImage(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    uchar* const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const uchar* const inBits = picture.constBits();
    const qsizetype inStride = picture.bytesPerLine();
    const int rows = picture.height();
    const auto area = static_cast<unsigned>(factor * factor);
    const size_t rowBytes = static_cast<size_t>(picture.width()) * static_cast<size_t>(size);
    // A block's rows are summed byte by byte first, in 16 bits (a factor is at most a few
    // hundred; larger ones go in 32), then each block's columns.
    const bool narrow = factor <= 257;
    constexpr size_t kRowsPerPiece = 16;
    const size_t pieces = (static_cast<size_t>(h) + kRowsPerPiece - 1) / kRowsPerPiece;
    FOLThreadPool::shared().parallelFor(pieces, [&](size_t piece) {
        std::vector<uint16_t> narrowSums(narrow ? rowBytes : 0);
        std::vector<unsigned> wideSums(narrow ? 0 : rowBytes);
        const size_t last = std::min(static_cast<size_t>(h), (piece + 1) * kRowsPerPiece);
        for (size_t y = piece * kRowsPerPiece; y < last; ++y) {
            auto source = [&](int j) {
                const int row = static_cast<int>(y) * factor + j;
                return inBits + (upsideDown ? rows - 1 - row : row) * inStride;
            };
            auto columns = [&](auto* sums) {
                for (int j = 0; j < factor; ++j) {
                    const uchar* __restrict src = source(j);
                    auto* __restrict sum = sums;
                    if (j == 0)
                        for (size_t i = 0; i < rowBytes; ++i)
                            sum[i] = src[i];
                    else
                        for (size_t i = 0; i < rowBytes; ++i)
                            sum[i] = static_cast<std::remove_reference_t<decltype(sum[i])>>(sum[i] + src[i]);
                }
                auto* dst = reinterpret_cast<QRgb*>(outBits + static_cast<qsizetype>(y) * outStride);
                const auto* block = sums;
                for (int x = 0; x < w; ++x) {
                    unsigned red = 0, green = 0, blue = 0;
                    for (int i = 0; i < factor; ++i, block += size) {
                        red += block[r];
                        green += block[g];
                        blue += block[b];
                    }
                    dst[x] = qRgb(int(red / area), int(green / area), int(blue / area));
                }
            };
            if (narrow)
                columns(narrowSums.data());
            else
                columns(wideSums.data());
        }
    });
    return out;
}
