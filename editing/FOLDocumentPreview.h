#pragma once
// The previews a page save leaves: the JPEG beside the page file and the preview block
// appended to it.
#include <memory>
#include <string>

class FOLDocument;
class FOLMacCMBitmap;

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

// The 100 x 100 thumbnail a save would store for the page as it is now (with the fold line
// on a spine page inside the album), made without writing anything; null when none could
// be made.
std::unique_ptr<FOLMacCMBitmap> FOLPageThumbnail(const FOLDocument& document, const CPagePreviewOptions& options);
