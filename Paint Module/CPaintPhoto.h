#pragma once
#include "CPaintObj.h"

#include <filesystem>
#include <optional>
#include <string>

// What is known of a photo's image file: its full size in pixels, its resolution and depth.
struct tagImageInfo {
    FOLSize m_nImageSize;  // of the full image
    float nHDPI = 0;
    float nVDPI = 0;
    int32_t m_ndepth = 0;  // 24 or 32
};

// A page object showing an image file: a photo, a piece of clip-art or a title. On screen
// it draws from the working copy of the working-bitmap cache, on export from the full file
// read with the image password. A crop cuts a rectangle of the image (in full-size image
// pixels, origin at the image's lower-left corner, y up), optionally after turning the
// image by a whole number of degrees (the rotation before crop).
class CPaintPhoto : public CPaintObj {
public:
    CPaintPhoto();                             // init
    explicit CPaintPhoto(const FOLRect& rect); // initWithPosRect:
    ~CPaintPhoto() override;

    PaintObjectKind objectKind() const override { return PaintObjectKind::Photo; }
    int paintImageKind() const override { return m_nPaintImg; }
    int getRotationBeforeCrop() const override { return m_iRotateAngelB4Crop; }
    std::string workingBitmapSourcePath() const override { return m_strPhotoFileName; }
    // Set by the export's getBitmap: the file's pixels it kept per pixel of the working copy.
    double exportToWorkingScale() const override { return m_dExportToWorkingScale; }

    const std::string& getPhotoFileName() const { return m_strPhotoFileName; }
    void setPhotoFileName(const std::string& path);
    void setPhotoModifiedDate(std::optional<FOLFileTime> date) { m_tmModifiedTimeFlag = date; }
    std::optional<FOLFileTime> getPhotoModifiedDate() const { return m_tmModifiedTimeFlag; }

    // --- bitmap and crop -----------------------------------------------------------------------
    // The working copy (screen) or the full file (export), flipped for a rotation before
    // crop, with the crop rescaled and applied. False, with no bitmap and lastError()
    // naming the file, when the image cannot be read: nothing stale is ever drawn or exported in its place.
    bool getBitmap(bool bExport, int iMapMode) override;
    bool cropPhotoBitmap();
    // The bitmap turned by the rotation before crop about its centre onto its bounding box.
    std::unique_ptr<FOLMacCMBitmap> applyRotationB4Crop(const FOLMacCMBitmap* bitmap) const;
    void resizeCropRect(int iNewWidth, int iNewHeight);
    void updateFlippedShapeRect();
    // The crop-mode overlay "CropMask.tlb" in the application folder's "Temp", a third of
    // the crop frame's size: magenta where the frame or mask hides the photo.
    bool createCropMaskImage(const FOLSize& size);
    static std::filesystem::path cropMaskPath();

    void checkForModifiedFlag();
    void checkImageExistenceOnDisk();
    void imageDataSerialization();
    bool readWriteImageData(CxFile& file, bool bStore) override;

    // --- selection -------------------------------------------------------------------------------
    // Crop mode shows black corner squares only.
    void drawTracker(QPainter& painter, int trackerstate, float iZoomScale, int bShowTracker, int iDPI,
                     int iDocMode) override;
    void Select(bool b32Bit) override;
    void deSelect() override;

    // --- undo copies and archive ----------------------------------------------------------------------
    std::unique_ptr<CPaintObj> Clone1() const override;
    void retrieveData1(const CPaintObj& clone) override;
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;

    // --- fields ------------------------------------------------------------------------------------------
    std::string m_strPhotoFileName;
    bool m_bIsClipArt = false;
    bool m_bDragOnPhoto = false;
    bool m_blastOnPhoto = false;
    bool m_bSetAsBG = false;
    std::optional<FOLFileTime> m_tmModifiedTimeFlag;
    bool m_bUpdateCrpoRect = false;
    int32_t m_iShape = 0;              // 0 uncropped, 1 cropped
    int32_t m_iRotateAngelB4Crop = 0;  // degrees, counter-clockwise as the page shows it
    FOLRect m_rcBaseRectB4Crop;
    FOLRect m_rcRectB4Crop;
    FOLRect m_rcBackupBaseRect;
    bool m_bHorFlip = false;
    bool m_bVerFlip = false;
    bool m_blResize = false;
    tagImageInfo m_structImgInfo;
    int32_t m_nPaintImg = 0;  // 0 photo, 1 clip-art, 2 title

private:
    double m_dExportToWorkingScale = 1.0;
    // Recorded picture pixels per pixel of the picture drawn in the place of a missing file
    // (its working-format twin); 0 while the photo's own file, or a copy of it, is drawn.
    double m_dStandInScale = 0.0;

    bool isPlaceholder() const;
    int workingFactor() const;
    std::unique_ptr<FOLMacCMBitmap> loadFullImage() const;
    void failFetch(const std::string& reason);
};
