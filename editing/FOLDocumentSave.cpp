#include "FOLDocument.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CDisplaySides.h"
#include "CExportManager.h"
#include "FOLMacCMBitmap.h"
#include "FOLPagePreviewTrailer.h"
#include "FOLXmlArchiver.h"

#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int kSpineAlignment = 5;
constexpr FOLSize kPreviewSize{700, 444};

bool isSpineSide(const CDisplaySides& side)
{
    return side.getDispSidesAlignment() == kSpineAlignment && side.getDispSidesWidth() > 0;
}

// The album's page count as the page strip counts it.
int stripPageCount(const CAlbumManager& album)
{
    int pages = album.noOfPages();
    if (album.isPanaromic())
        pages = pages / 2 + (album.getAlbumFirstPgPosition() ? 1 : 0);
    return pages + (album.hasCoverPage() ? 1 : 0);
}

// Whether the stored thumbnail shows a fold line: a spine side shows one except on the
// cover and on the lone first and last pages of a book whose first page lies on the right.
bool thumbnailWithFoldLine(const CDisplaySidesList& sides, const CAlbumManager* album, int index)
{
    bool fold = false;
    const bool cover = album && album->hasCoverPage();
    const bool firstRight = album && album->getAlbumFirstPgPosition();
    const int last = album ? stripPageCount(*album) - 1 : -1;
    for (const auto& side : sides) {
        if (!side || !isSpineSide(*side)) {
            fold = false;
            continue;
        }
        const bool lone = (cover && index == 0) || (firstRight && index == (cover ? 1 : 0)) ||
                          (firstRight && index == last);
        fold = !lone;
    }
    return fold;
}

// A file beside the page for the save in progress; it replaces the page only when whole.
std::string temporaryPathFor(const std::string& path)
{
    const std::filesystem::path p(path);
    return (p.parent_path() / ("." + p.filename().string() + ".saving-" + std::to_string(::getpid()))).string();
}

} // namespace

bool FOLDocument::saveDocument(const std::string& path, std::string& error)
{
    if (m_nDocumentEditMode != kEditModeNormal) {
        error = "The page cannot be saved while a photo is being cropped.";
        return false;
    }
    if (!m_pCanvasData) {
        error = "The page has no canvas to save.";
        return false;
    }
    const int index = m_pAlbum ? m_pAlbum->getIndex(this) : -1;
    CPageObjects objects;
    for (const auto& object : m_objects)
        objects.push_back(object.get());

    // The preview picture is made first, so a page whose block fails still gets a fresh one.
    CExportManager compositor;
    std::unique_ptr<FOLMacCMBitmap> thumbnail =
        compositor.createThumbnailImage(FOLSize{kPagePreviewThumbSize, kPagePreviewThumbSize}, objects,
                                        *m_pCanvasData, false, false);
    CPreviewPlacement placement;
    if (m_pAlbum) {
        placement.noOfPages = m_pAlbum->noOfPages();
        placement.isPanaromic = m_pAlbum->isPanaromic();
        placement.hasCoverPage = m_pAlbum->hasCoverPage();
        placement.isFirstPagePosInRight = m_pAlbum->getAlbumFirstPgPosition();
        placement.pageIndex = index;
    }
    bool align = false;
    for (const auto& side : m_listDisplaySidesDoc)
        align = side && isSpineSide(*side);
    std::string previewError;
    const bool previewWritten = compositor.createJPGImage(kPreviewSize, objects, *m_pCanvasData, false, false, align,
                                                          placement, path, previewError);
    if (!thumbnail) {
        error = "The preview of the page \"" + path + "\" could not be made.";
        return false;
    }
    std::unique_ptr<FOLMacCMBitmap> folded;
    if (thumbnailWithFoldLine(m_listDisplaySidesDoc, m_pAlbum, index))
        folded = FOLThumbnailWithFoldLine(*thumbnail, m_pAlbum && m_pAlbum->hasCoverPage());
    const FOLMacCMBitmap& stored = folded ? *folded : *thumbnail;

    // XML and block go to a temporary file beside the page, which replaces it only once
    // both are written: a failed save leaves the previous page as it was.
    const std::string temporary = temporaryPathFor(path);
    FOLSize canvasSize;
    m_pCanvasData->getCanvasSize(canvasSize, -1);
    std::error_code ec;
    if (!FOLArchiver().archivePage(temporary, this, &error) ||
        !FOLAppendPagePreviewTrailer(temporary, stored, canvasSize, m_pCanvasData->getDPI(), error)) {
        std::filesystem::remove(temporary, ec);
        if (error.find(path) == std::string::npos)
            error = "The page \"" + path + "\" could not be saved: " + error;
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = "The page \"" + path + "\" could not be saved: " + ec.message();
        return false;
    }
    if (!previewWritten)
        std::fprintf(stderr, "%s\n", previewError.c_str());

    // Only a page safely on disk counts as saved.
    m_blIsFirst = false;
    m_bModified = false;
    m_blTemplateFlag = false;
    m_fileURL = QString::fromStdString(path);
    return true;
}

bool FOLDocument::onSaveDocument(const QString& path, bool second)
{
    if (second) {
        // Saved elsewhere: only what the page strip shows follows.
        m_blTemplateFlag = false;
        return true;
    }
    std::string error;
    return saveDocument(path.toStdString(), error);
}

bool FOLDocument::customSave(const QString& path, std::string& error)
{
    return !m_bModified || saveDocument(path.toStdString(), error);
}
