/*
 * Keeps a region's correction photo in one of two slots, shown or put aside, while the filter and
 * tone records stay with the region. Dropping or parking moves the photo into the second slot,
 * restoring moves it back and loads it from the records. Making a new photo saves the region image
 * as a numbered file, fills in the photo and empties the second slot.
 */
#include "CCorrectionPhotoHolder.h"

#include "CDrawPhoto.h"
#include "CEnhancementContext.h"
#include "FOLMacCMBitmap.h"

#include <filesystem>
#include <string>
#include <system_error>

bool operator==(const FOLRegionCrop& a, const FOLRegionCrop& b)
{
    return a.cx == b.cx && a.cy == b.cy && a.cw == b.cw && a.ch == b.ch && a.ox == b.ox && a.oy == b.oy;
}

CCorrectionPhotoHolder::CCorrectionPhotoHolder() = default;
CCorrectionPhotoHolder::~CCorrectionPhotoHolder() = default;

void CCorrectionPhotoHolder::dropPhoto()
{
    // Without this test a second drop would go on to a null photo.
    if (!m_pPhoto)
        return;
    // The settings must be read out first, because parkPhoto leaves m_pPhoto null.
    m_pPhoto->createPhotoObjBackup(m_PhotoFilter, m_PhotoTone);
    parkPhoto();
}

void CCorrectionPhotoHolder::parkPhoto()
{
    if (!m_pPhoto)
        return;
    // Its pixels are built again from the region image when it comes back.
    m_pPhoto->releaseImage();
    // A photo parked earlier is destroyed here, so at most one is kept aside.
    m_pParkedPhoto = std::move(m_pPhoto);
}

bool CCorrectionPhotoHolder::restorePhoto()
{
    if (!m_pParkedPhoto)
        return false;
    // The move empties the second slot, so a second call in a row returns false.
    m_pPhoto = std::move(m_pParkedPhoto);
    m_pPhoto->takeSettings(m_PhotoFilter, m_PhotoTone);
    m_pPhoto->m_blValueChanged = true;
    return true;
}

bool CCorrectionPhotoHolder::makeCorrectionPhoto(FOLMacEnhancementDocument* document, FOLMacCMBitmap& region,
                                                 const FOLRegionCrop& crop)
{
    CEnhancementContext& context = FOLEnhancementContext();
    const std::filesystem::path folder = context.workFolder();
    // An error from creating the folder is not looked at here; it shows up as the failed save
    // below.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = (folder / (std::to_string(context.nextRegionImageNumber()) + ".tga")).string();
    if (!region.saveImageToFile(file, "image/targa", 100, false)) {
        if (!m_bFailureReported) {
            m_bFailureReported = true;
            context.reportError("The region image " + file + " could not be written: " + region.lastError());
        }
        return false;
    }
    m_bFailureReported = false;
    auto photo = std::make_unique<CDrawPhoto>();
    photo->m_position = FOLMakeRect(static_cast<float>(crop.cx), static_cast<float>(crop.cy),
                                    static_cast<float>(crop.cw), static_cast<float>(crop.ch));
    photo->m_szPhotoFileName = file;
    photo->m_bOwnsPhotoFile = true;
    photo->m_nImg = 0;
    photo->m_blLock = true;
    photo->m_pDocument = document;
    photo->takeSettings(m_PhotoFilter, m_PhotoTone);
    photo->m_blValueChanged = true;
    // The photo is handed over only once it is filled in, so the early return above leaves the
    // current one in place.
    m_pPhoto = std::move(photo);
    // A new photo of the region replaces whatever was put aside.
    m_pParkedPhoto.reset();
    return true;
}
