/*
 * Saves a changed page to its own album file and finds the picture files of a page that are gone.
 * FOLTakePageFiles copies the file names out of the page model, and FOLIsValidDoc then works on
 * that copy alone, not on the page. Its findings leave through the return value, the log callbacks
 * in check and check.missingFile.
 */
#include "FOLDocument.h"

#include "CPaintPhoto.h"
#include "PaintPropertyId.h"

#include <filesystem>

bool FOLDocument::onFileSave(std::string& error)
{
    // Crop mode and an unmodified page also answer true, so true does not prove that a file was
    // written.
    if (m_nDocumentEditMode != kEditModeNormal || !m_bModified)
        return true;
    const int index = m_pAlbum ? m_pAlbum->getIndex(this) : -1;
    if (index < 0) {
        error = "The page belongs to no album and cannot be saved there.";
        return false;
    }
    // The page's own entry names its file, whichever page the album shows now: a page
    // never writes itself over another page's file.
    return saveDocument(m_pAlbum->getAbsolutePathOfPage(index).toStdString(), error);
}

FOLPageFiles FOLTakePageFiles(const FOLPageModel& page)
{
    FOLPageFiles files;
    for (const auto& object : page.getObjects()) {
        if (!object || object->objectKind() != PaintObjectKind::Photo)
            continue;
        const auto& photo = static_cast<const CPaintPhoto&>(*object);
        files.photos.push_back({photo.getPhotoFileName(), photo.m_nPaintImg,
                                photo.getStringPropertyValue(PROP_ALPHA_MASK_FILE),
                                photo.getStringPropertyValue(PROP_FRAME_FILE)});
    }
    return files;
}

bool FOLIsValidDoc(const FOLPageFiles& files, const std::string& pageName, FOLPageCheck& check)
{
    bool missing = false;
    const std::string report = check.reportFolder + "/" + pageName + ".inf";
    const bool reporting = check.exportDialogMode == 1;
    if (reporting && check.pageLog)
        check.pageLog(report, pageName, "w");
    const auto present = [](const std::string& file) {
        std::error_code ec;
        return !file.empty() && std::filesystem::exists(file, ec);
    };
    // A missing file makes the page invalid even with exportOn off. That switch governs just the
    // log and missingFile, which ends up naming the last missing file found.
    const auto reportMissing = [&](const char* label, const char* kind, const std::string& file) {
        missing = true;
        if (!check.exportOn)
            return;
        if (check.exportLog)
            check.exportLog(std::string(label) + file);
        check.missingFile = file + kind;
    };
    int number = 0;
    for (const FOLPageFiles::Photo& photo : files.photos) {
        // An empty name counts as missing here, while an empty mask or frame below means the photo
        // has none. With a paintImg other than 0 or 1 the gap is passed over.
        if (!present(photo.file)) {
            if (photo.paintImg == 1)
                reportMissing("Brushes     :- ", " (Brushes)", photo.file);
            else if (photo.paintImg == 0)
                reportMissing("Photo     :- ", " (Photo)", photo.file);
        } else if (photo.paintImg == 0 && reporting && check.waterMarkOn && check.pageLog) {
            // The number counts logged photos: if the second of three is missing, the third is
            // listed as 2.
            check.pageLog(report, std::to_string(++number) + " : " + std::filesystem::path(photo.file).stem().string(),
                          "a");
        }
        if (!photo.mask.empty() && !present(photo.mask))
            reportMissing("Alphashapes     :- ", " (Alphashapes)", photo.mask);
        if (!photo.frame.empty() && !present(photo.frame))
            reportMissing("Frame     :- ", " (Frame)", photo.frame);
    }
    return !missing;
}
