#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "FOLMacCMBitmap.h"

// The photo editor's view of the bitmap object: format ids 1 to 7 only (the editor writes
// and reads no QVZ), and a pixel-count limit on every load whatever the format.
namespace FOLMac_Edtr_Bitmap {

inline constexpr uint64_t kMaxPixels = 8000ull * 5335ull; // 42,680,000

// 1 BMP, 2 GIF, 3 JPEG, 4 PNG, 5 TIFF, 6 TGA, 7 TLB; 0 for anything else.
uint32_t getImageFormatForExt(const std::string& extension);
// bExtension true: a MIME type (tried as an extension when it is none); false: a path.
uint32_t getImageFormat(const std::string& text, bool bExtension);

// More pixels than 8000 × 5335, counted in 64 bits.
bool overSizeLimit(uint64_t width, uint64_t height);

// Reads a photo with the image password. JPEG and TIFF photos have no size limit; a
// picture of another format over the limit is refused with the alert "IMG_MAX_LIMIT_ERR"
// before its pixels are decoded when its header tells the size, and after decoding
// otherwise. A photo too large for the memory left gets the same alert. Null when nothing
// could be read; `refused` then tells whether the alert was given already. `watcher` is
// shown the rows as they are decoded (see CxRowWatcher).
std::unique_ptr<FOLMacCMBitmap> fromFile(const std::string& path, bool* refused = nullptr,
                                         CxRowWatcher* watcher = nullptr);

// Writes the bitmap (unchanged by the write) in the format of `formatPath`'s extension
// at the given quality, with encode option 0 and the image password.
bool saveImageToPath(const FOLMacCMBitmap& bitmap, const std::string& target, const std::string& formatPath,
                     int quality = 100);

} // namespace FOLMac_Edtr_Bitmap
