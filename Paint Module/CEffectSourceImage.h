#pragma once
#include "FOLMacCMBitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The image files effects are made from (masks, frames and their companion masks): on
// export the full file, read with the image password; on screen the reduced working copy.
// Null when the file cannot be read.
std::unique_ptr<FOLMacCMBitmap> FOLLoadEffectSource(const std::string& path, bool bExport);

// Records in a record's unreadable-file field that path could not be read (an empty path:
// that everything was read). A file is written to the log once, when it first fails, not
// on every redraw; the export names it in its error.
void FOLNoteUnreadableSource(std::string& unreadableFile, const std::string& path);

// Gives every fully transparent pixel of a straight (not premultiplied) 32-bit bitmap the
// colour of the nearest pixel that is not transparent; alpha is left as it is. A blur of
// the colours, or an alpha that grows past the picture's edge (a feather), then mixes in
// the picture's own colours instead of the black that transparent pixels hold. Other
// bitmaps, and bitmaps without a transparent or without a visible pixel, are left alone.
void FOLBleedColours(FOLMacCMBitmap& bitmap);

// One 8-bit grey value weighted by another: a × b / 255.
inline uint8_t FOLMulDiv255(unsigned a, unsigned b)
{
    return static_cast<uint8_t>(a * b / 255);
}

// Row y of a bitmap, as its bytes per row place it.
inline uint8_t* FOLEffectRow(BitmapImageRep& bitmap, int y)
{
    return bitmap.bitmapData() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.bytesPerRow());
}
inline const uint8_t* FOLEffectRow(const BitmapImageRep& bitmap, int y)
{
    return bitmap.bitmapData() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.bytesPerRow());
}
