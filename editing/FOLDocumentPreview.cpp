// The previews a page save leaves: the JPEG beside the page file and the preview block
// appended to it.
#include "FOLDocumentPreview.h"

#include "CExportManager.h"
#include "FOLDocument.h"
#include "FOLMacCMBitmap.h"
#include "FOLPagePreviewTrailer.h"

#include <filesystem>
#include <system_error>

namespace {

// What is left on the album's volume below which a page save warns.
constexpr double kDiskFullBytes = 249030;

// A side that carries the alignment code but has zero width does not count, so neither the
// thumbnail nor the JPEG treats it as a spine.
bool isSpineSide(const CDisplaySides& side)
{
    return side.getDispSidesAlignment() == 5 && side.getDispSidesWidth() > 0;
}

bool isDiskFull(const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    // The error is tested first because a failed query fills the fields with the largest possible
    // value, which would pass for plenty of room. A volume that cannot be queried therefore counts
    // as full, as does one with exactly the limit left.
    return error || double(space.available) <= kDiskFullBytes;
}

} // namespace

namespace {

// The thumbnail a save stores for the page drawn from objects: a spine side inside the
// album shows the fold; the cover, and the first and last pages of an album whose first
// page lies on the right, do not.
std::unique_ptr<FOLMacCMBitmap> storedThumbnail(const FOLDocument& document, const CPageObjects& objects,
                                                const CPagePreviewOptions& options)
{
    const CCanvasData* canvas = document.getCanvasData();
    if (!canvas)
        return nullptr;
    // Without an album there is no cover, no right-hand first page and index 0, so neither
    // exclusion below applies and the sides alone decide about the fold.
    const CAlbumManager* album = document.getAlbum();
    const bool cover = album && album->hasCoverPage();
    const bool firstRight = album && album->isFirstPagePosInRight();
    const int pages = album ? album->noOfPages() : 0;
    // N counts the indexes in use, so N - 1 is the last one. A panoramic album puts two pages on
    // one index: 10 pages, first on the right, with a cover, give 5 + 1 + 1 = 7 and a last index
    // of 6. Without the panorama the same album gives 10 + 1 = 11.
    const int N = (album && album->isPanaromic() ? pages / 2 + (firstRight ? 1 : 0) : pages) + (cover ? 1 : 0);
    const int idx = options.nPageIndex >= 0 ? options.nPageIndex : album ? album->getIndex(&document) : 0;
    CExportManager manager;
    std::unique_ptr<FOLMacCMBitmap> thumbnail = manager.createThumbnailImage({100, 100}, objects, *canvas, false, false);
    if (!thumbnail)
        return nullptr;
    bool folded = false;  // the last side decides
    // A cover takes index 0 and moves the first page to index 1, hence the shifted comparison.
    for (const std::shared_ptr<CDisplaySides>& side : document.displaySides())
        folded = side && isSpineSide(*side) && !(cover && idx == 0) &&
                 !(firstRight && (idx == (cover ? 1 : 0) || idx == N - 1));
    if (!folded)
        return thumbnail;
    // If drawing the fold fails, the plain thumbnail is still good enough to store.
    std::unique_ptr<FOLMacCMBitmap> withFold = FOLThumbnailWithFoldLine(*thumbnail, cover);
    return withFold ? std::move(withFold) : std::move(thumbnail);
}

} // namespace

std::unique_ptr<FOLMacCMBitmap> FOLPageThumbnail(const FOLDocument& document, const CPagePreviewOptions& options)
{
    return storedThumbnail(document, CExportManager::pageObjectsOf(document), options);
}

// The JPEG comes first, but its failure is only held in previewError until the block has been
// appended. A missing thumbnail or a full disk ends the call before the page file is touched.
bool writeThumbImageInDocFile(const FOLDocument& document, const std::string& path, int flag,
                              const CPagePreviewOptions& options, std::unique_ptr<FOLMacCMBitmap>* pStripThumbnail,
                              std::string& error)
{
    error.clear();
    if (flag != 1)
        return true;
    const CCanvasData* canvas = document.getCanvasData();
    if (!canvas) {
        error = "The page has no canvas to preview.";
        return false;
    }
    const CAlbumManager* album = document.getAlbum();
    const bool cover = album && album->hasCoverPage();
    const bool firstRight = album && album->isFirstPagePosInRight();
    const int pages = album ? album->noOfPages() : 0;
    const int idx = options.nPageIndex >= 0 ? options.nPageIndex : album ? album->getIndex(&document) : 0;

    bool spine = false;  // the last side decides
    // Unlike the fold, this flag ignores where the page lies in the album; createJPGImage gets the
    // position separately through placement.
    for (const std::shared_ptr<CDisplaySides>& side : document.displaySides())
        spine = side && isSpineSide(*side) && !options.bUserDefinedPageSize;

    // Collected once, so the thumbnail and the JPEG are drawn from the same objects.
    const CPageObjects objects = CExportManager::pageObjectsOf(document);
    const std::unique_ptr<FOLMacCMBitmap> chosen = storedThumbnail(document, objects, options);
    CExportManager manager;
    CPreviewPlacement placement;
    placement.noOfPages = pages;
    placement.isPanaromic = album && album->isPanaromic();
    placement.hasCoverPage = cover;
    placement.isFirstPagePosInRight = firstRight;
    placement.pageIndex = idx;
    placement.albumRepresentation = options.albumRepresentation;
    std::string previewError;
    manager.createJPGImage({700, 444}, objects, *canvas, false, false, spine, placement,
                           options.previewPagePath.empty() ? path : options.previewPagePath, previewError);

    if (!chosen) {
        error = "No thumbnail of the page could be made.";
        return false;
    }
    // The album's own folder decides which volume is measured; the folder of the written file
    // stands in when there is no album or its path is empty.
    const std::filesystem::path folder =
        album && !album->get_LBM_ParentPath().isEmpty() ? std::filesystem::path(album->get_LBM_ParentPath().toStdString())
                                                        : std::filesystem::path(path).parent_path();
    if (isDiskFull(folder)) {
        error = "The disk is full: the preview of \"" + path + "\" could not be written.";
        return false;
    }

    FOLSize size;
    canvas->getCanvasSize(size, idx);
    if (!FOLAppendPagePreviewTrailer(path, *chosen, size, canvas->getDPI(), error))
        return false;
    // Handed out only once the block is in the file, and as a separate copy, so the caller may
    // change its pixels freely. On an earlier return the caller's pointer keeps what it held.
    if (pStripThumbnail)
        *pStripThumbnail = std::make_unique<FOLMacCMBitmap>(*chosen);
    if (previewError.empty())
        return true;
    if (options.previewError) {
        *options.previewError = previewError;
        return true;
    }
    error = previewError;
    return false;
}
