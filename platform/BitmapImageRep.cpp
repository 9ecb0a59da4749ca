/*
 * Sets up a bitmap's pixels by copying, filling or adopting a block. Both entry points reset the
 * object, check the geometry, obtain the pixels and record the geometry last, so a refusal leaves
 * an empty bitmap with no old offset or premultiplied state.
 */
#include "BitmapImageRep.h"

#include <cstring>
#include <limits>

namespace {

bool geometryIsValid(int pixelsWide, int pixelsHigh, int bitsPerSample, int samplesPerPixel, int bytesPerRow,
                     int bitsPerPixel)
{
    if (pixelsWide <= 0 || pixelsHigh <= 0 || bitsPerSample != 8 || samplesPerPixel < 1 || samplesPerPixel > 4)
        return false;
    // The range check above keeps this product at 32 or less.
    if (bitsPerPixel != bitsPerSample * samplesPerPixel)
        return false;
    // Rows may be padded: 100 pixels of 3 samples need at least 300 bytes, and 304 also passes.
    // Passing proves bytesPerRow positive, which the unsigned cast below relies on.
    if (static_cast<int64_t>(bytesPerRow) < static_cast<int64_t>(pixelsWide) * samplesPerPixel)
        return false;
    const uint64_t bytes = static_cast<uint64_t>(bytesPerRow) * static_cast<uint64_t>(pixelsHigh);
    return bytes <= std::numeric_limits<size_t>::max() / 2;
}

} // namespace

bool BitmapImageRep::setGeometry(int pixelsWide, int pixelsHigh, int bitsPerSample, int samplesPerPixel,
                                 bool hasAlpha, int bytesPerRow, int bitsPerPixel, ColorSpace space)
{
    m_width = pixelsWide;
    m_height = pixelsHigh;
    m_bitsPerSample = bitsPerSample;
    m_samplesPerPixel = samplesPerPixel;
    m_hasAlpha = hasAlpha;
    m_bytesPerRow = bytesPerRow;
    m_bitsPerPixel = bitsPerPixel;
    m_colorSpace = space;
    // One point a pixel, replacing any earlier setSize.
    m_sizeWidth = pixelsWide;
    m_sizeHeight = pixelsHigh;
    return true;
}

bool BitmapImageRep::initWithGeometry(const uint8_t* source, int pixelsWide, int pixelsHigh, int bitsPerSample,
                                      int samplesPerPixel, bool hasAlpha, int bytesPerRow, int bitsPerPixel,
                                      ColorSpace space, Fill fill)
{
    *this = BitmapImageRep();
    if (!geometryIsValid(pixelsWide, pixelsHigh, bitsPerSample, samplesPerPixel, bytesPerRow, bitsPerPixel))
        return false;
    const size_t bytes = static_cast<size_t>(bytesPerRow) * static_cast<size_t>(pixelsHigh);
    // The allocator leaves new bytes uninitialised, so Fill::Zero needs its own memset and
    // Fill::Undefined costs no pass.
    m_data.resize(bytes);
    if (source)
        std::memcpy(m_data.data(), source, bytes);
    else if (fill == Fill::Zero)
        std::memset(m_data.data(), 0, bytes);
    return setGeometry(pixelsWide, pixelsHigh, bitsPerSample, samplesPerPixel, hasAlpha, bytesPerRow, bitsPerPixel,
                       space);
}

bool BitmapImageRep::adoptBitmapData(PixelBlock&& block, size_t offset, int pixelsWide, int pixelsHigh,
                                     int bitsPerSample, int samplesPerPixel, bool hasAlpha, int bytesPerRow,
                                     int bitsPerPixel, ColorSpace space)
{
    *this = BitmapImageRep();
    if (!geometryIsValid(pixelsWide, pixelsHigh, bitsPerSample, samplesPerPixel, bytesPerRow, bitsPerPixel))
        return false;
    const size_t bytes = static_cast<size_t>(bytesPerRow) * static_cast<size_t>(pixelsHigh);
    // Testing offset first keeps the unsigned subtraction from wrapping. With 100 bytes and offset
    // 54, 46 remain, so a 50-byte picture is refused.
    if (offset > block.size() || block.size() - offset < bytes)
        return false;
    // Moved only after every check, so the caller keeps a refused block.
    m_data = std::move(block);
    m_offset = offset;
    return setGeometry(pixelsWide, pixelsHigh, bitsPerSample, samplesPerPixel, hasAlpha, bytesPerRow, bitsPerPixel,
                       space);
}
