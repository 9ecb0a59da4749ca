#pragma once
#include "FOLGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FOLDocument;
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

// What the album knows that a page's previews depend on.
struct CPagePreviewOptions {
    int nPageIndex = -1;                // the page's index in its album; -1: asked of the page's album
    bool bUserDefinedPageSize = false;  // a page size the user defined has no spine
    int albumRepresentation = 0;        // the product's album representation code
    // The page file the JPEG preview is named after, when the block goes first to a
    // temporary file that replaces the page later; empty: the path written to.
    std::string previewPagePath;
    // When given, a preview picture that could not be saved is reported here instead of
    // failing the call (the page file and its block are what a save stands on).
    std::string* previewError = nullptr;
};

// After the page file at path was written (flag 1; any other flag does nothing and
// answers true): writes the 700 x 444 JPEG preview beside it, then appends the preview
// block with the 100 x 100 thumbnail (with a fold line on a spine page inside the album)
// and the page's size and resolution. pStripThumbnail, when given, receives a copy of the
// stored thumbnail in its own colours for the page strip. False, with error, when no
// thumbnail could be made, the disk is nearly full, the file cannot be written, or the
// preview picture could not be saved (the block is still written then).
bool writeThumbImageInDocFile(const FOLDocument& document, const std::string& path, int flag,
                              const CPagePreviewOptions& options, std::unique_ptr<FOLMacCMBitmap>* pStripThumbnail,
                              std::string& error);
