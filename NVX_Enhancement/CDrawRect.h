#pragma once
#include "CCorrectionPhotoHolder.h"
#include "CDrawObj.h"

#include <functional>
#include <memory>
#include <string>

class CDrawPhoto;
class FOLMacCMBitmap;
class QPainter;

FOLRegionCrop FOLRegionCropFor(const FOLRect& position, int imageWidth, int imageHeight);

// The region image of a shape: a 32-bit bitmap of the crop whose colour is the document
// image under the crop and whose alpha is the shape (shape 2 an ellipse, else a rectangle
// whose last column is 0.99 opaque). Null when the crop leaves nothing.
std::unique_ptr<FOLMacCMBitmap> FOLMakeRegionImage(const FOLMacCMBitmap& image, const FOLRect& position, int nShape,
                                                   FOLRegionCrop* crop = nullptr);
// The same for any shape: drawShape paints the covered part white into the crop's picture
// (y downward, the crop's origin at 0, 0).
using FOLRegionShapePainter = std::function<void(QPainter& painter, const FOLRegionCrop& crop)>;
std::unique_ptr<FOLMacCMBitmap> FOLMakeRegionImage(const FOLMacCMBitmap& image, const FOLRect& position,
                                                   const FOLRegionShapePainter& drawShape, FOLRegionCrop* crop);

// A rectangle or ellipse region. In the colour-correction mode its inside is corrected
// through its correction photo; the background region covers the whole image. In the
// cut-out mode it is a shape of a selection file.
class CDrawRect : public CDrawObj, public CCorrectionPhotoHolder {
public:
    CDrawRect();
    ~CDrawRect() override;

    const char* className() const override { return "CDrawRect"; }

    void setmShape(int nShape) { m_nShape = nShape; }
    void setmblColorCorrection(unsigned char value) { m_blColorCorrection = value; }

    FOLRect GetBoundRect() const override;
    int getHandleCount() const override;
    FOLPoint getHandle(int nHandle) const override;
    std::string getHandleCursor(int nHandle) const override;
    bool intersects(const FOLRect& rect) const override;

    void draw(CEnhancementCanvas* pView, QPainter& painter) override;
    // Builds the photo when the correction is on and there is none, draws the corrected
    // inside, then the outline.
    void burn(CEnhancementCanvas* pView, QPainter& painter, const FOLRect& rect);
    void drawTracker(CEnhancementCanvas* pView, QPainter& painter) override;

    // The copy carries the settings the photo holds now (the photo itself is not copied).
    std::unique_ptr<CDrawObj> clone(FOLMacEnhancementDocument* document) const override;
    void retrieveData(const CDrawObj& other) override;
    void onSelect() override;
    void onDeSelect() override;

    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;

    // Writes the region image into the work folder and makes the correction photo over it.
    // False (no photo; the failure reported once) when the crop is empty or the file cannot
    // be written.
    bool createPhotoObjForCorrection();
    CDrawPhoto* correctionPhoto() const override { return m_pPhoto.get(); }

    int m_nShape = 0;  // 0 rectangle, 1 rounded rectangle, 2 ellipse, 3 and 4 lines
    char m_blMask = 0;
    char m_blIsInvert = 0;
    unsigned char m_blColorCorrection = 0;
    char m_blcanColorCorrect = 0;
    char m_bIsBg = 0;
};
