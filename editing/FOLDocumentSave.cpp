#include "FOLDocument.h"

#include "CApplicationContext.h"
#include "FOLDocumentPreview.h"
#include "FOLMacCMBitmap.h"
#include "FOLXmlArchiver.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// A file beside the page for the save in progress; it replaces the page only when whole.
std::string temporaryPathFor(const std::string& path)
{
    std::filesystem::path temporary(path);
    std::string name(1, '.');
    name.append(temporary.filename().string()).append(".saving-").append(std::to_string(::getpid()));
    temporary.replace_filename(name);
    return temporary.string();
}

} // namespace

bool FOLDocument::writePageFile(const std::string& path, std::string& error,
                                std::unique_ptr<FOLMacCMBitmap>* stripThumbnail) const
{
    if (m_nDocumentEditMode != kEditModeNormal) {
        error = "The page cannot be saved while a photo is being cropped.";
        return false;
    }
    if (!m_pCanvasData) {
        error = "The page has no canvas to save.";
        return false;
    }
    // XML and preview block go to a temporary file beside the page, which replaces it only
    // once both are written: a failed save leaves the previous page as it was. The ".jpg"
    // preview is named after the page itself.
    const std::string temporary = temporaryPathFor(path);
    CPagePreviewOptions options;
    options.previewPagePath = path;
    std::string previewError;
    options.previewError = &previewError;
    std::error_code ec;
    if (!FOLArchiver().archivePage(temporary, this, &error) ||
        !writeThumbImageInDocFile(*this, temporary, 1, options, stripThumbnail, error)) {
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
    if (!previewError.empty())
        std::fprintf(stderr, "%s\n", previewError.c_str());  // the page itself is saved
    return true;
}

bool FOLDocument::saveTemplateCopy(const std::string& path, std::string& error)
{
    // The page is written as a template; it stays what it was: its history, its own page
    // file and its unsaved state are untouched.
    const bool wasTemplate = m_blTemplateFlag;
    m_blTemplateFlag = true;
    const bool written = writePageFile(path, error, nullptr);
    m_blTemplateFlag = wasTemplate;
    return written;
}

bool FOLDocument::saveDocument(const std::string& path, std::string& error)
{
    std::unique_ptr<FOLMacCMBitmap> stripThumbnail;
    if (!writePageFile(path, error, &stripThumbnail))
        return false;

    // Only a page safely on disk counts as saved: its history ends here, and only then is
    // it clean. A failed save above keeps both, so the user can still undo or save again.
    clearUndoStacks();
    markSavedState();

    // The lists show the thumbnail as the file stores it, blue byte first; the swap is
    // made in this copy, so nothing the page or the file writer keeps changes colour.
    if (stripThumbnail && stripThumbnail->bitmapData())
        FOLMacCMBitmap::swapRAndBComponents(stripThumbnail->bitmapData(), stripThumbnail->pixelsWide(),
                                            stripThumbnail->pixelsHigh(), stripThumbnail->bytesPerRow(),
                                            stripThumbnail->hasAlpha());
    const QString savedPath = QString::fromStdString(path);
    updatePageThumb(savedPath, stripThumbnail.get());
    refreshStoryBoardAfterSave(path, false);

    m_blIsFirst = false;
    m_blTemplateFlag = false;
    m_fileURL = savedPath;
    return true;
}

void FOLDocument::refreshStoryBoardAfterSave(const std::string& path, bool bMakeNewThumb) const
{
    CApplicationContext* app = CApplicationContext::shared();
    if (!app || !m_pAlbum || app->isTemplateMode())
        return;
    const int index = m_pAlbum->getIndex(this);
    const std::shared_ptr<CActiveAlbumPage> entry = m_pAlbum->getActiveAlbumPage(index);
    if (!entry)
        return;
    // A page the strip does not show yet (a new entry, or after a save made elsewhere a
    // page never saved here) gets its cell when the strip is built again.
    if (bMakeNewThumb ? m_blIsFirst : entry->isNew())
        return;
    app->refreshStoryBoardPage(path, index, bMakeNewThumb);
}

bool FOLDocument::onSaveDocument(const QString& path, bool second)
{
    if (second) {
        // Saved elsewhere: only what the page strip shows follows, made anew from the file.
        // The strip cell is this page's, whichever page is active. A page with unsaved
        // changes was saved by nobody: the album must not take it for saved and mark it
        // clean, or the changes would be lost without a question.
        if (m_bModified)
            return false;
        refreshStoryBoardAfterSave(path.toStdString(), true);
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
