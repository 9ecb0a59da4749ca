#include "FOLMac_Edtr_Reduce.h"

#include "FOLQImageBridge.h"
#include "FOLThreadPool.h"

#include <algorithm>
#include <cstdint>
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

// A block's rows are summed byte by byte first, in 16 bits up to a factor of 257 and in
// 32 above, then each block's columns.
template <typename Sum>
void addRow(Sum* __restrict sums, const uchar* __restrict row, size_t bytes, bool first)
{
    if (first)
        for (size_t i = 0; i < bytes; ++i)
            sums[i] = row[i];
    else
        for (size_t i = 0; i < bytes; ++i)
            sums[i] = static_cast<Sum>(sums[i] + row[i]);
}

// Divides a block's sum by its area with a multiplication: for sums up to 255 × area and an
// area below 2^16 it gives exactly the quotient rounded down, at a fraction of a division's
// cost, which three times a pixel would otherwise be most of the work.
struct AreaDivider {
    explicit AreaDivider(unsigned area)
        : m_area(area)
        , m_exact(area < 65536u)
        , m_inverse(((uint64_t(1) << 40) + area - 1) / area)
    {
    }
    unsigned operator()(unsigned sum) const
    {
        return m_exact ? static_cast<unsigned>((uint64_t(sum) * m_inverse) >> 40) : sum / m_area;
    }
    unsigned m_area;
    bool m_exact;
    uint64_t m_inverse;
};

template <typename Sum>
void writeBlocks(const Sum* block, QRgb* out, int width, int factor, int size, int r, int g, int b)
{
    const AreaDivider divide(static_cast<unsigned>(factor * factor));
    for (int x = 0; x < width; ++x) {
        unsigned red = 0, green = 0, blue = 0;
        for (int i = 0; i < factor; ++i, block += size) {
            red += block[r];
            green += block[g];
            blue += block[b];
        }
        out[x] = qRgb(int(divide(red)), int(divide(green)), int(divide(blue)));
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
    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(factor) * static_cast<size_t>(size);
    const bool narrow = factor <= 257;
    constexpr size_t kRowsPerPiece = 16;
    const size_t pieces = (static_cast<size_t>(h) + kRowsPerPiece - 1) / kRowsPerPiece;
    FOLThreadPool::shared().parallelFor(pieces, [&](size_t piece) {
        std::vector<uint16_t> narrowSums(narrow ? rowBytes : 0);
        std::vector<unsigned> wideSums(narrow ? 0 : rowBytes);
        const size_t last = std::min(static_cast<size_t>(h), (piece + 1) * kRowsPerPiece);
        for (size_t y = piece * kRowsPerPiece; y < last; ++y) {
            auto* dst = reinterpret_cast<QRgb*>(outBits + static_cast<qsizetype>(y) * outStride);
            auto blockRow = [&](auto* sums) {
                for (int j = 0; j < factor; ++j) {
                    const int row = static_cast<int>(y) * factor + j;
                    addRow(sums, inBits + (upsideDown ? rows - 1 - row : row) * inStride, rowBytes, j == 0);
                }
                writeBlocks(sums, dst, w, factor, size, r, g, b);
            };
            if (narrow)
                blockRow(narrowSums.data());
            else
                blockRow(wideSums.data());
        }
    });
    return out;
}

FOLEdtrReducingRows::FOLEdtrReducingRows(QSize box)
    : m_box(box)
{
}

bool FOLEdtrReducingRows::begin(uint32_t width, uint32_t height, bool rgbOrder)
{
    m_copy = QImage();
    m_rowsDone = 0;
    if (m_box.width() <= 0 || m_box.height() <= 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    const QSize picture(static_cast<int>(width), static_cast<int>(height));
    // The fitted photo is 1 / factor of it or more along both sides.
    m_factor = std::max(picture.width() / m_box.width(), picture.height() / m_box.height());
    // Sixteen-bit sums hold a block of up to 257 × 257 bytes.
    if (m_factor < 2 || m_factor > 257)
        return false;
    m_copy = FOLNewImage(picture.width() / m_factor, picture.height() / m_factor, QImage::Format_RGB32);
    if (m_copy.isNull())
        return false;
    m_red = rgbOrder ? 0 : 2;
    m_blue = rgbOrder ? 2 : 0;
    m_sums.assign(static_cast<size_t>(m_copy.width()) * static_cast<size_t>(m_factor) * 3, 0);
    return true;
}

void FOLEdtrReducingRows::row(const uint8_t* pixels, uint32_t y)
{
    const int line = static_cast<int>(y / static_cast<uint32_t>(m_factor));
    if (m_copy.isNull() || line >= m_copy.height())
        return;
    const int inBlock = static_cast<int>(y % static_cast<uint32_t>(m_factor));
    // Rows come in order; one out of order spoils the copy.
    if (line * m_factor + inBlock != m_rowsDone) {
        m_copy = QImage();
        return;
    }
    addRow(m_sums.data(), pixels, m_sums.size(), inBlock == 0);
    if (inBlock == m_factor - 1)
        writeBlocks(m_sums.data(), reinterpret_cast<QRgb*>(m_copy.scanLine(line)), m_copy.width(), m_factor, 3, m_red,
                    1, m_blue);
    ++m_rowsDone;
}

QImage FOLEdtrReducingRows::take(int* factor)
{
    QImage copy;
    if (!m_copy.isNull() && m_rowsDone == m_copy.height() * m_factor)
        copy = m_copy;
    m_copy = QImage();
    m_sums = {};
    if (factor)
        *factor = copy.isNull() ? 0 : m_factor;
    return copy;
}
