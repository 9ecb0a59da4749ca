#include "FOLNearestReduce.h"

#include "CxImageJPG.h"
#include "FOLMacCMBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Keeps of each decoded row the pixels the reduction samples, in the target rows that
// take that row. The rows arrive from the picture's top, the bitmap keeps the bottom row
// first: target rows are filled from the last one down.
class NearestRows : public CxRowWatcher {
public:
    explicit NearestRows(float factor) : m_factor(factor) {}

    bool begin(uint32_t width, uint32_t height, bool rgbOrder) override
    {
        // Refused pictures are the loader's to refuse (and to tell the user about).
        if (!rgbOrder || width == 0 || height == 0 || !FOLImageWithinSizeLimit(width, height))
            return false;
        const long w = FOLReducedSide(static_cast<int>(width), m_factor);
        const long h = FOLReducedSide(static_cast<int>(height), m_factor);
        // Every byte of the copy is written below (take() gives nothing otherwise), so it is
        // not cleared first. The new bitmap has already reset the thread's save state.
        auto target = std::make_unique<FOLMacCMBitmap>();
        if (!target->initWithGeometry(nullptr, static_cast<int>(w), static_cast<int>(h), 8, 3, false,
                                      static_cast<int>(w) * 3, 24, BitmapImageRep::ColorSpace::DeviceRGB,
                                      BitmapImageRep::Fill::Undefined))
            return false;
        m_target = std::move(target);
        m_height = height;
        m_rows = FOLNearestIndex(static_cast<int>(height), static_cast<int>(h));
        const FOLNearestIndex column(static_cast<int>(width), static_cast<int>(w));
        m_offsets.resize(static_cast<size_t>(w));
        for (long x = 0; x < w; ++x)
            m_offsets[static_cast<size_t>(x)] = static_cast<uint32_t>(column(static_cast<int>(x))) * 3;
        // The reduction never samples the last column, so every pixel but the copy's last has
        // a byte after it in the source row.
        m_fourBytes = w < 2 || m_offsets[static_cast<size_t>(w) - 2] + 4 <= uint64_t(width) * 3;
        m_next = static_cast<int>(h) - 1;
        return true;
    }

    void row(const uint8_t* pixels, uint32_t y) override
    {
        if (y >= m_height)
            return;
        const int sourceRow = static_cast<int>(m_height - 1 - y); // in the bitmap's order
        const size_t stride = static_cast<size_t>(m_target->bytesPerRow());
        const size_t last = m_offsets.size() - 1;
        for (; m_next >= 0 && m_rows(m_next) == sourceRow; --m_next) {
            uint8_t* target = m_target->bitmapData() + static_cast<size_t>(m_next) * stride;
            size_t x = 0;
            // Four bytes a pixel, the fourth overwritten by the next one: one move instead of
            // two, where the source row has the byte to spare.
            if (m_fourBytes)
                for (; x < last; ++x, target += 3)
                    std::memcpy(target, pixels + m_offsets[x], 4);
            for (; x <= last; ++x, target += 3)
                std::memcpy(target, pixels + m_offsets[x], 3);
        }
    }

    // The copy once every target row has been filled; null otherwise.
    std::unique_ptr<FOLMacCMBitmap> take() { return m_target && m_next < 0 ? std::move(m_target) : nullptr; }

private:
    float m_factor;
    std::unique_ptr<FOLMacCMBitmap> m_target;
    uint32_t m_height = 0;
    FOLNearestIndex m_rows{1, 1};
    std::vector<uint32_t> m_offsets;
    bool m_fourBytes = false;
    int m_next = -1; // the next target row to fill, counted in the bitmap's order
};

} // namespace

long FOLReducedSide(int side, float factor)
{
    return std::max(1L, static_cast<long>(static_cast<float>(side) * factor));
}

std::unique_ptr<FOLMacCMBitmap> FOLReduceJpeg(CxFile* file, float factor)
{
    if (!file || !(factor > 0.0f) || factor > 1.0f)
        return nullptr;
    NearestRows rows(factor);
    std::string error;
    if (!CxImageJPG::DecodeRows(file, rows, error))
        return nullptr;
    return rows.take();
}

std::unique_ptr<FOLMacCMBitmap> FOLReduceJpegFile(const std::string& path, float factor)
{
    // The loader reads a file by its name's format first; only a JPEG name is read as JPEG
    // before anything else.
    if (FOLMacCMBitmap::getImageFormat(path, false) != CXIMAGE_FORMAT_JPG)
        return nullptr;
    CxIOFile file;
    if (!file.Open(path.c_str(), "rb"))
        return nullptr;
    return FOLReduceJpeg(&file, factor);
}
