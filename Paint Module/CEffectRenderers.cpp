/*
 * Holds the process-wide renderer set and moves bitmaps to and from a side file. Drawing code
 * takes a shared pointer to the current set under a mutex and then uses the set without the lock.
 * Writing and reading mirror each other: 32-bit pixels are stored premultiplied and come back
 * marked so, which keeps a later premultiply call from scaling them again.
 */
#include "CEffectRenderers.h"

#include "CxFile.h"
#include "FOLMacCMBitmap.h"

#include <array>
#include <cstring>

#include <mutex>

namespace {

constexpr size_t kSideHeaderSize = 20;

void putInt32(uint8_t* p, int32_t value)
{
    // Shifting the unsigned form gives the same byte order on every machine: 800 is 0x320 and is
    // stored as 20 03 00 00 in hex.
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

int32_t getInt32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Guards only the swap of the installed set; the sets themselves are immutable.
std::mutex& rendererLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const CEffectRenderers>& installedSet()
{
    // Starting with an empty set means current() returns a usable pointer even before the first
    // install.
    static std::shared_ptr<const CEffectRenderers> set = std::make_shared<const CEffectRenderers>();
    return set;
}
} // namespace

std::shared_ptr<const CEffectRenderers> CEffectRenderers::current()
{
    std::lock_guard<std::mutex> guard(rendererLock());
    // The pointer is copied while the lock is held; the copy keeps its set alive if another one is
    // installed meanwhile.
    return installedSet();
}

void CEffectRenderers::install(CEffectRenderers renderers)
{
    auto set = std::make_shared<const CEffectRenderers>(std::move(renderers));
    std::lock_guard<std::mutex> guard(rendererLock());
    installedSet() = std::move(set);
}

void FOLPremultiplyOnce(BitmapImageRep& bitmap)
{
    if (bitmap.isEmpty() || bitmap.samplesPerPixel() != 4 || bitmap.bitsPerSample() != 8 || bitmap.isPremultiplied())
        return;
    const int width = bitmap.pixelsWide();
    const int height = bitmap.pixelsHigh();
    const size_t stride = static_cast<size_t>(bitmap.bytesPerRow());
    uint8_t* data = bitmap.bitmapData();
    for (int y = 0; y < height; ++y) {
        uint8_t* pixel = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x, pixel += 4) {
            const unsigned alpha = pixel[3];
            // Alpha itself is not scaled. A sample of 200 at alpha 128 gives 25600 / 255, stored
            // as 100.
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<uint8_t>(pixel[c] * alpha / 255);
        }
    }
    bitmap.setPremultiplied(true);
}

bool FOLWriteSideFileBitmap(CxFile& file, const FOLMacCMBitmap* bitmap)
{
    std::array<uint8_t, kSideHeaderSize> header{};
    if (!bitmap || bitmap->isEmpty())
        return file.WriteExact(header.data(), header.size());
    // Declared outside the block because bitmap may point to this copy until the rows are written;
    // the caller's bitmap is const and stays straight.
    std::unique_ptr<FOLMacCMBitmap> premultiplied;
    if (bitmap->samplesPerPixel() == 4 && !bitmap->isPremultiplied()) {
        premultiplied = std::make_unique<FOLMacCMBitmap>(*bitmap);
        FOLPremultiplyOnce(*premultiplied);
        bitmap = premultiplied.get();
    }
    const int bpp = bitmap->getBitsPerPixel();
    putInt32(&header[0], bitmap->pixelsWide());
    putInt32(&header[4], bitmap->pixelsHigh());
    putInt32(&header[8], bitmap->bytesPerRow());
    putInt32(&header[12], bpp);
    header[16] = bpp > 24 ? 1 : 0;
    const size_t rows = static_cast<size_t>(bitmap->bytesPerRow()) * static_cast<size_t>(bitmap->pixelsHigh());
    return file.WriteExact(header.data(), header.size()) && file.WriteExact(bitmap->bitmapData(), rows);
}

bool FOLReadSideFileBitmap(CxFile& file, FOLBitmapPtr& bitmap)
{
    bitmap.reset();
    std::array<uint8_t, kSideHeaderSize> header{};
    if (!file.ReadExact(header.data(), header.size()))
        return false;
    const int32_t width = getInt32(&header[0]);
    if (width == 0)
        return true;
    const int32_t height = getInt32(&header[4]);
    const int32_t bytesPerRow = getInt32(&header[8]);
    const int32_t bpp = getInt32(&header[12]);
    const bool alpha = header[16] != 0;
    // Any depth other than 32 gives 3 here for the moment; the next check refuses all but 24 and
    // 32.
    const int samples = bpp == 32 ? 4 : 3;
    if (width < 0 || height <= 0 || (bpp != 24 && bpp != 32) || header[16] != (bpp > 24 ? 1 : 0) || header[17] ||
        header[18] || header[19])
        return false;
    // Rows may be padded but not short: 100 pixels of 32 bits need at least 400 bytes. This also
    // refuses a negative row length.
    if (static_cast<int64_t>(bytesPerRow) < static_cast<int64_t>(width) * samples)
        return false;
    // The 64-bit product of two 32-bit numbers can't overflow, so a huge size in the header fails
    // the comparison with the bytes left before any bitmap is allocated.
    const int64_t rows = static_cast<int64_t>(bytesPerRow) * height;
    if (rows > file.Remaining())
        return false;
    auto read = std::make_shared<FOLMacCMBitmap>();
    // The order matters: the buffer must exist and be large enough before the rows are read into
    // it.
    if (!read->createBitmapImageRep(nullptr, width, height, 8, samples, alpha, bytesPerRow, bpp) ||
        read->dataSize() < static_cast<size_t>(rows) || !file.ReadExact(read->bitmapData(), static_cast<size_t>(rows)))
        return false;
    read->setPremultiplied(samples == 4);
    // The caller's pointer is set only now, so every failure above leaves it null from the reset
    // at the start.
    bitmap = std::move(read);
    return true;
}
