#pragma once
#include "EnhancementSettings.h"

#include <memory>

class CDrawPhoto;
class FOLMacCMBitmap;
class FOLMacEnhancementDocument;

// Where a region's region image is cut from the document image: the crop (the shape with
// a margin of 150 pixels, kept inside the image) and the shape's offset inside it.
struct FOLRegionCrop {
    int cx = 0, cy = 0, cw = 0, ch = 0;
    float ox = 0, oy = 0;
};
bool operator==(const FOLRegionCrop& a, const FOLRegionCrop& b);

// What a correction region (rectangle, ellipse or path) keeps of its correction: the photo
// it shows its inside through while the correction is on, and the settings, which outlast
// the photo. Only the region's shape is its own.
class CCorrectionPhotoHolder {
public:
    // Drops the photo after writing its settings back into the records. The photo is kept
    // aside: undoing the switch brings back the very photo the panel's edits belong to.
    void dropPhoto();
    // Puts the photo aside as it is, the records untouched.
    void parkPhoto();
    // The photo put aside is the region's photo again, with the records' settings; false
    // when there is none.
    bool restorePhoto();

    std::unique_ptr<CDrawPhoto> m_pPhoto;
    image_filter_type m_PhotoFilter{};
    image_tone_type m_PhotoTone{};

protected:
    CCorrectionPhotoHolder();
    ~CCorrectionPhotoHolder();
    CCorrectionPhotoHolder(const CCorrectionPhotoHolder&) = delete;
    CCorrectionPhotoHolder& operator=(const CCorrectionPhotoHolder&) = delete;

    // Writes the region image into the work folder and makes the photo over it: the crop's
    // rectangle, locked, the region's settings. False, the photo unchanged, when the file
    // cannot be written: reported once until a write succeeds again.
    bool makeCorrectionPhoto(FOLMacEnhancementDocument* document, FOLMacCMBitmap& region, const FOLRegionCrop& crop);

private:
    std::unique_ptr<CDrawPhoto> m_pParkedPhoto;
    bool m_bFailureReported = false;
};
