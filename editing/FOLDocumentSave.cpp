#include "FOLDocument.h"

#include "FOLPagePreviewTrailer.h"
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
        !writeThumbImageInDocFile(*this, temporary, 1, options, nullptr, error)) {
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

    // Only a page safely on disk counts as saved: its history ends here, and only then is
    // it clean. A failed save above keeps both, so the user can still undo or save again.
    clearUndoStacks();
    markSavedState();
    m_blIsFirst = false;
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
