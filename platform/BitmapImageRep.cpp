#include "BitmapImageRep.h"

#include <cstring>
#include <limits>

bool BitmapImageRep::initWithGeometry(const uint8_t* source, int pixelsWide, int pixelsHigh, int bitsPerSample,
                                      int samplesPerPixel, bool hasAlpha, int bytesPerRow, int bitsPerPixel,
                                      ColorSpace space, Fill fill)
{
    *this = BitmapImageRep();
    if (pixelsWide <= 0 || pixelsHigh <= 0 || bitsPerSample != 8 || samplesPerPixel < 1 || samplesPerPixel > 4)
        return false;
    if (bitsPerPixel != bitsPerSample * samplesPerPixel)
        return false;
    if (static_cast<int64_t>(bytesPerRow) < static_cast<int64_t>(pixelsWide) * samplesPerPixel)
        return false;
    uint64_t bytes = static_cast<uint64_t>(bytesPerRow) * static_cast<uint64_t>(pixelsHigh);
    if (bytes > std::numeric_limits<size_t>::max() / 2)
        return false;
    m_data.resize(static_cast<size_t>(bytes));
    if (source)
        std::memcpy(m_data.data(), source, static_cast<size_t>(bytes));
    else if (fill == Fill::Zero)
        std::memset(m_data.data(), 0, static_cast<size_t>(bytes));
    m_width = pixelsWide;
    m_height = pixelsHigh;
    m_bitsPerSample = bitsPerSample;
    m_samplesPerPixel = samplesPerPixel;
    m_hasAlpha = hasAlpha;
    m_bytesPerRow = bytesPerRow;
    m_bitsPerPixel = bitsPerPixel;
    m_colorSpace = space;
    m_sizeWidth = pixelsWide;
    m_sizeHeight = pixelsHigh;
    return true;
}
