#pragma once
#include "CColorAdjust.h"
#include "CDrawObj.h"
#include "FOLMacCMBitmap.h"
#include "EnhancementSettings.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

class BitmapImageRep;

// The correction photo of one region: the region's settings, the path of the region image
// the region wrote, and, once built, the corrected region bitmap (32-bit, premultiplied)
// whose alpha is the region's shape, feathered and scaled by the opacity. Each build starts
// again from the region image file, so settings never accumulate.
class CDrawPhoto : public CDrawObj {
public:
    CDrawPhoto();
    ~CDrawPhoto() override;

    const char* className() const override { return "CDrawPhoto"; }

    void draw(CEnhancementCanvas* pView, QPainter& painter) override;
    // Builds when needed, then draws the corrected bitmap over its own rectangle (rect, the
    // region's, is not used).
    void burn(CEnhancementCanvas* pView, QPainter& painter, const FOLRect& rect);
    // Builds when needed, then composes the corrected bitmap over the image at the
    // position's origin (rows stepped by each bitmap's stride). False when nothing was built.
    bool burnInto(FOLMacCMBitmap& image);

    // The build: pImg from the region image file and the settings. False (pImg null,
    // lastError() says why) when the region image cannot be read.
    bool createPhotoObject();
    // The shape's mask: the alpha bytes of a 32-bit image (255 for any other), feathered
    // with GBlur and scaled by the opacity. One 8-bit sample a pixel, rows of the width.
    std::unique_ptr<BitmapImageRep> processAlphaLayer(const BitmapImageRep& image) const;
    // Replaces the working bitmap by its sharpened copy (m_nSharp / 50); false when the
    // sharpen gave nothing (the bitmap is then kept).
    bool applySharpness(std::shared_ptr<FOLMacCMBitmap>& work) const;
    // The tone pipeline from packed R,G,B,x source pixels into the output's R,G,B bytes.
    void processBitmap(uint8_t* out, const uint8_t* stock, int width, int height, int nOffset, int nCol) const;
    CColorAdjustValues toneValues() const;

    void createPhotoObjBackup(image_filter_type& filter, image_tone_type& tone) const;
    // Takes the settings of the records (what a region hands its new photo).
    void takeSettings(const image_filter_type& filter, const image_tone_type& tone);

    int getHandleCount() const override { return 8; }
    int hitTest(const FOLPoint&, const CEnhancementCanvas*, bool) const override { return 0; }
    bool intersects(const FOLRect&) const override { return false; }
    void drawTracker(CEnhancementCanvas*, QPainter&) override {}

    std::unique_ptr<CDrawObj> clone(FOLMacEnhancementDocument* document) const override;
    void retrieveData(const CDrawObj& other) override;
    void onSelect() override;
    void onDeSelect() override;

    const std::string& lastError() const { return m_strLastError; }
    // Lets go of the built pixels; the next draw builds them again.
    void releaseImage();

    std::unique_ptr<FOLMacCMBitmap> pImg;
    std::string m_szPhotoFileName;
    int m_nImg = 0;
    int m_nSharp = 0;
    int m_nFeather = 0;
    int m_nOpacity = 100;
    int m_nBrightness = 0;
    int m_nContrast = 0;
    int m_nGamma = 0;
    int m_nRed = 0;
    int m_nGreen = 0;
    int m_nBlue = 0;
    int m_nGrayscale = 0;
    int m_nSoftness = 0;
    bool m_blIsExport = false;
    // The region image in the work folder is this photo's own (not a copy's) and goes with it.
    bool m_bOwnsPhotoFile = false;

private:
    // Builds when pImg is missing or a setting changed; false when there is still nothing.
    bool ensureBuilt();
    void copySettings(const CDrawPhoto& other);

    std::string m_strLastError;
    bool m_bFailureReported = false;
    QImage m_shown; // pImg as the canvas draws it, made once per build
};

// The document image with every correction layer burnt in, in the document's object order,
// as a new bitmap; the document's own image is not changed, so saving twice burns the
// corrections once. Null without an image.
class FOLMacEnhancementDocument;
std::unique_ptr<FOLMacCMBitmap> FOLFlattenLayers(FOLMacEnhancementDocument& document);
