#pragma once
#include "FOLGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FOLMacCMBitmap;

// The preview block that follows a page file's XML: a 40-byte bitmap information header
// for the 100 x 100 thumbnail, its rows (3 bytes a pixel, blue, green, red, packed, as the
// bitmap holds them), a second header with the page's size and resolution, the 8-byte
// offset of the block from the start of the file and the tag "TAL_PRJ_13" with a zero
// byte. All numbers little-endian.
inline constexpr int kPagePreviewThumbSize = 100;
inline constexpr int kPagePreviewTrailerNumber = 13;

// The block for a 100 x 100 24-bit thumbnail of a page canvasSize pixels large at dpi,
// to be appended at offset. Empty for a thumbnail of another size or depth. The thumbnail
// itself is not changed.
std::vector<uint8_t> FOLPagePreviewTrailerBlock(const FOLMacCMBitmap& thumbnail, const FOLSize& canvasSize, int dpi,
                                                uint64_t offset);

// Appends the block to the page file at path. False, with error, when the thumbnail does
// not fit the block or the file cannot be opened or written; the file is then cut back to
// what it held before, so the page's XML stays whole.
bool FOLAppendPagePreviewTrailer(const std::string& path, const FOLMacCMBitmap& thumbnail, const FOLSize& canvasSize,
                                 int dpi, std::string& error);

// A copy of the thumbnail with a vertical fold line down its middle (dark grey, one pixel),
// from y = 14 to height - 14 with a cover page, else from 0; the thumbnail a spread shows.
std::unique_ptr<FOLMacCMBitmap> FOLThumbnailWithFoldLine(const FOLMacCMBitmap& thumbnail, bool hasCoverPage);
