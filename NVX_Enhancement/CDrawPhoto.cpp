/*
 * Builds the corrected picture of one region and composes it onto the canvas or into a bitmap.
 * Drawing and burning both pass through ensureBuilt, which runs createPhotoObject when pImg is
 * missing or m_blValueChanged is set, so code that changes a setting must set that flag to see it
 * take effect. A build reads the region file, makes the mask, blurs or sharpens, applies the tone
 * settings and premultiplies. The canvas draws from a cached QImage of the result, while burnInto
 * blends pImg byte by byte. FOLFlattenLayers applies the photos of a whole document to a copy of
 * its image.
 */
#include "CDrawPhoto.h"

#include "CDrawBezier.h"

#include "CBlurSharpEffectRenderer.h"
#include "CDrawRect.h"
#include "CEffectRenderers.h"
#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLPictureRows.h"
#include "FOLQImageBridge.h"
#include "GBlur.h"

#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The over-composition of one premultiplied pixel onto a destination pixel.
inline uint8_t over(uint8_t src, uint8_t dst, unsigned inverseAlpha)
{
    // The source is already multiplied by its alpha, so only the destination is scaled; adding 127
    // rounds the division. With src 100, dst 200 and alpha 128, inverseAlpha is 127 and the result
    // is 100 + 25527 / 255 = 200. The cap keeps a sum over 255 from wrapping.
    return static_cast<uint8_t>(std::min(255u, src + (dst * inverseAlpha + 127u) / 255u));
}

} // namespace

CDrawPhoto::CDrawPhoto() = default;

CDrawPhoto::~CDrawPhoto()
{
    // Only the owner removes the region file, so destroying a copy leaves it for the others. The
    // error_code form of remove reports a failure through ec instead of throwing out of the
    // destructor.
    if (m_bOwnsPhotoFile && !m_szPhotoFileName.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_szPhotoFileName, ec);
    }
}

void CDrawPhoto::releaseImage()
{
    pImg.reset();
    m_shown = QImage();
    m_blValueChanged = true;
}

void CDrawPhoto::draw(CEnhancementCanvas* pView, QPainter& painter)
{
    burn(pView, painter, m_position);
}

bool CDrawPhoto::ensureBuilt()
{
    if (!pImg || m_blValueChanged) {
        // The flag is cleared before the build, but a failed build leaves pImg null, so the next
        // call tries again. m_bFailureReported keeps those repeats from reporting an error at each
        // draw, and a successful build rearms it.
        m_blValueChanged = false;
        if (!createPhotoObject()) {
            if (!m_bFailureReported) {
                m_bFailureReported = true;
                FOLEnhancementContext().reportError(m_strLastError);
            }
            return false;
        }
        m_bFailureReported = false;
    }
    return pImg != nullptr;
}

void CDrawPhoto::burn(CEnhancementCanvas* pView, QPainter& painter, const FOLRect& rect)
{
    if (!ensureBuilt())
        return;
    if (m_blIsExport) {
        FOLMacCMBitmap* image = m_pDocument ? m_pDocument->mCMBitmap() : nullptr;
        if (!image)
            return;
        // Composing goes into a copy, and the document receives it only when burnInto succeeded.
        FOLMacCMBitmap flattened(*image);
        if (burnInto(flattened))
            m_pDocument->setmBitamp(flattened);
        return;
    }
    // The region image covers the photo's own rectangle (the shape with its margin), not
    // the shape's.
    (void)rect;
    // The cached image must match pImg: createPhotoObject, releaseImage and retrieveData clear the
    // two together, and other code that replaces pImg has to do the same.
    if (m_shown.isNull())
        m_shown = FOLImageFromBitmap(*pImg);
    painter.drawImage(QRectF(m_position.origin.x, m_position.origin.y, m_position.size.width, m_position.size.height),
                      m_shown);
}

bool CDrawPhoto::burnInto(FOLMacCMBitmap& image)
{
    // The loop below reads and writes single bytes for red, green and blue, so images with another
    // sample depth or fewer than three samples are refused.
    if (!ensureBuilt() || image.isEmpty() || image.bitsPerSample() != 8 || image.samplesPerPixel() < 3)
        return false;
    const int W = image.pixelsWide(), H = image.pixelsHigh();
    const int w = pImg->pixelsWide(), h = pImg->pixelsHigh();
    // The fraction of the position is dropped here, because the blend places whole pixels.
    const int left = static_cast<int>(m_position.origin.x), top = static_cast<int>(m_position.origin.y);
    const int dbpp = image.bitsPerPixel() / 8;
    for (int r = 0; r < h; ++r) {
        const int py = top + r;
        // Rows outside the image are skipped, as are columns below, so a photo reaching over an
        // edge is clipped.
        if (py < 0 || py >= H)
            continue;
        const uint8_t* src = FOLPictureRow(std::as_const(*pImg), r);
        uint8_t* dst = FOLPictureRow(image, py);
        for (int c = 0; c < w; ++c) {
            const int px = left + c;
            if (px < 0 || px >= W)
                continue;
            const uint8_t* s = src + static_cast<size_t>(c) * 4;
            uint8_t* d = dst + static_cast<size_t>(px) * dbpp;
            // An alpha of 255 gives 0 here, so the photo's pixel replaces the image's; an alpha of
            // 0 gives 255 and keeps the image's pixel.
            const unsigned inverse = 255u - s[3];
            d[0] = over(s[0], d[0], inverse);
            d[1] = over(s[1], d[1], inverse);
            d[2] = over(s[2], d[2], inverse);
            if (dbpp == 4)
                d[3] = over(s[3], d[3], inverse);
        }
    }
    return true;
}

bool CDrawPhoto::createPhotoObject()
{
    // The old result goes first, so a failure at a later step leaves pImg null rather than showing
    // outdated settings.
    pImg.reset();
    m_shown = QImage();
    m_strLastError.clear();
    std::shared_ptr<FOLMacCMBitmap> work(
        FOLMacCMBitmap::fromCompressedFile(m_szPhotoFileName, FOLImagePassword().c_str()));
    if (!work || work->isEmpty()) {
        m_strLastError = "The region image " + m_szPhotoFileName + " could not be read";
        const std::string why = FOLMacCMBitmap::lastLoadError();
        if (!why.empty())
            m_strLastError += ": " + why;
        return false;
    }
    const int w = work->pixelsWide(), h = work->pixelsHigh();
    // The mask is made from the bitmap as loaded, before the steps below alter or replace it, so
    // the shape comes from the file's own alpha.
    std::unique_ptr<BitmapImageRep> mask = processAlphaLayer(*work);
    if (work->bitsPerPixel() != 32) {
        std::shared_ptr<FOLMacCMBitmap> wide(FOLMacCMBitmap::convert24Bppto32Bpp(*work, true, w, h));
        work = std::move(wide);
    }
    if (!mask || !work) {
        m_strLastError = "Not enough memory to correct the region image " + m_szPhotoFileName;
        return false;
    }
    // The sign of m_nSharp picks the effect: -8 passes 8 to GBlur for both directions, 8 sharpens,
    // and 0 does neither. If sharpening gives nothing, the build goes on with the unsharpened
    // bitmap.
    if (m_nSharp < 0)
        GBlur(work->bitmapData(), w, h, -m_nSharp, -m_nSharp, work->bytesPerRow(), 4);
    else if (m_nSharp > 0)
        applySharpness(work);

    std::unique_ptr<FOLMacCMBitmap> combined = FOLMacCMBitmap::setMaskImage(*work, *mask);
    if (!combined) {
        m_strLastError = "Not enough memory to correct the region image " + m_szPhotoFileName;
        return false;
    }
    // The tone pipeline reads packed rows; a padded working bitmap is packed first.
    const uint8_t* stock = work->bitmapData();
    std::vector<uint8_t> packed;
    // Checked only after sharpening, which may have put another bitmap with another stride in
    // place of the working one. When rows are already packed, stock points straight into work,
    // which must then live until processBitmap is done.
    if (work->bytesPerRow() != w * 4) {
        packed.resize(static_cast<size_t>(w) * 4 * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(packed.data() + static_cast<size_t>(y) * w * 4,
                        work->bitmapData() + static_cast<size_t>(y) * work->bytesPerRow(), static_cast<size_t>(w) * 4);
        stock = packed.data();
    }
    // Colours are computed from work and written into combined, whose alpha holds the mask. The
    // output rows may be padded, so the bytes left at the end of each row are passed along.
    processBitmap(combined->bitmapData(), stock, w, h, combined->bytesPerRow() - w * 4, 4);
    work.reset();
    // Premultiplying comes last, because the tone settings must act on the full colours; over()
    // and burnInto rely on the premultiplied form.
    FOLPremultiplyOnce(*combined);
    pImg = std::move(combined);
    return true;
}

std::unique_ptr<BitmapImageRep> CDrawPhoto::processAlphaLayer(const BitmapImageRep& image) const
{
    const int w = image.pixelsWide(), h = image.pixelsHigh();
    std::unique_ptr<BitmapImageRep> mask;
    if (image.bitsPerPixel() == 32) {
        mask = FOLMacCMBitmap::maskImageFromImage(image, 0);
    } else {
        mask = std::make_unique<BitmapImageRep>();
        if (!mask->initWithGeometry(nullptr, w, h, 8, 1, false, w, 8, BitmapImageRep::ColorSpace::CalibratedWhite))
            return nullptr;
        for (int y = 0; y < h; ++y)
            std::memset(mask->bitmapData() + static_cast<size_t>(y) * mask->bytesPerRow(), 255, static_cast<size_t>(w));
    }
    if (!mask)
        return nullptr;
    // All three channels of the shape's mask carry the same value, so one channel blurred
    // gives what three would.
    if (m_nFeather != 0)
        GBlur(mask->bitmapData(), w, h, m_nFeather, m_nFeather, mask->bytesPerRow(), 1);
    // Scaling follows the feathering, so the softened edge fades in the same proportion as the
    // inside. The table drops fractions: at opacity 50, 255 becomes 127. A negative opacity counts
    // as 0, and 100 or more leaves the mask alone.
    if (m_nOpacity <= 99) {
        const float factor = static_cast<float>(std::max(m_nOpacity, 0)) / 100.0f;
        uint8_t table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = static_cast<uint8_t>(static_cast<float>(v) * factor);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = mask->bitmapData() + static_cast<size_t>(y) * mask->bytesPerRow();
            for (int x = 0; x < w; ++x)
                row[x] = table[row[x]];
        }
    }
    return mask;
}

bool CDrawPhoto::applySharpness(std::shared_ptr<FOLMacCMBitmap>& work) const
{
    if (!work || m_nSharp <= 0)
        return false;
    FOLBitmapPtr sharpened = CBlurSharpEffectRenderer::applyGaussianSharp(*work, CBlurSharpEffectRenderer::sharpness(m_nSharp));
    if (!sharpened)
        return false;
    work = std::move(sharpened);
    return true;
}

CColorAdjustValues CDrawPhoto::toneValues() const
{
    CColorAdjustValues v;
    v.red = m_nRed;
    v.green = m_nGreen;
    v.blue = m_nBlue;
    v.brightness = m_nBrightness;
    v.contrast = m_nContrast;
    v.gamma = m_nGamma;
    v.grayScale = m_nGrayscale;
    return v;
}

// The adjuster is made anew from the current settings on each call, so no tone state carries over
// between builds.
void CDrawPhoto::processBitmap(uint8_t* out, const uint8_t* stock, int width, int height, int nOffset, int nCol) const
{
    CColorAdjust adjust(toneValues());
    adjust.ProcessBitmapData(out, stock, width, height, nOffset, nCol);
}

// The counterpart of takeSettings: a setting added to one must be added to the other, or it is
// lost when a region's records and its photo exchange values. Blur carries the signed m_nSharp,
// and grayscale passes as a flag, so a value of 5 comes back as 1.
void CDrawPhoto::createPhotoObjBackup(image_filter_type& filter, image_tone_type& tone) const
{
    filter.Softness = m_nSoftness;
    filter.Blur = m_nSharp;
    filter.Opacity = m_nOpacity;
    filter.Feather = m_nFeather;
    tone.brightness = m_nBrightness;
    tone.contrast = m_nContrast;
    tone.gama = m_nGamma;
    tone.red = m_nRed;
    tone.green = m_nGreen;
    tone.blue = m_nBlue;
    tone.IsGrayscale = m_nGrayscale != 0;
}

void CDrawPhoto::takeSettings(const image_filter_type& filter, const image_tone_type& tone)
{
    m_nSharp = filter.Blur;
    m_nSoftness = filter.Softness;
    m_nFeather = filter.Feather;
    m_nOpacity = filter.Opacity;
    m_nRed = tone.red;
    m_nGreen = tone.green;
    m_nBlue = tone.blue;
    m_nBrightness = tone.brightness;
    m_nContrast = tone.contrast;
    m_nGamma = tone.gama;
    m_nGrayscale = tone.IsGrayscale ? 1 : 0;
}

void CDrawPhoto::copySettings(const CDrawPhoto& other)
{
    m_nSharp = other.m_nSharp;
    m_nFeather = other.m_nFeather;
    m_nOpacity = other.m_nOpacity;
    m_nBrightness = other.m_nBrightness;
    m_nContrast = other.m_nContrast;
    m_nGamma = other.m_nGamma;
    m_nRed = other.m_nRed;
    m_nGreen = other.m_nGreen;
    m_nBlue = other.m_nBlue;
    m_nGrayscale = other.m_nGrayscale;
    m_nSoftness = other.m_nSoftness;
    m_blIsExport = other.m_blIsExport;
}

// The copy shares the region file by name but does not own it, and it carries no pixels, so it
// builds its own from that file when first drawn.
std::unique_ptr<CDrawObj> CDrawPhoto::clone(FOLMacEnhancementDocument*) const
{
    auto copy = std::make_unique<CDrawPhoto>();
    copy->copyBaseFields(*this);
    copy->copySettings(*this);
    copy->m_szPhotoFileName = m_szPhotoFileName;
    copy->m_blValueChanged = true;
    return copy;
}

void CDrawPhoto::retrieveData(const CDrawObj& other)
{
    const auto* photo = dynamic_cast<const CDrawPhoto*>(&other);
    if (!photo)
        return;
    copyBaseFields(*photo);
    copySettings(*photo);
    // The pixels belong to the former settings and are dropped. The photo keeps its own file name,
    // so the next build starts from the same region image as before.
    pImg.reset();
    m_shown = QImage();
    m_blValueChanged = true;
}

void CDrawPhoto::onSelect()
{
    FOLEnhancementContext().objectSelected(this);
}

void CDrawPhoto::onDeSelect()
{
    FOLEnhancementContext().objectDeselected(this);
}

std::unique_ptr<FOLMacCMBitmap> FOLFlattenLayers(FOLMacEnhancementDocument& document)
{
    const FOLMacCMBitmap* image = document.mCMBitmap();
    if (!image)
        return nullptr;
    // Layers are burnt into this copy one after another, so where regions overlap, a later object
    // is composed over the result of the earlier ones.
    auto flattened = std::make_unique<FOLMacCMBitmap>(*image);
    for (const auto& object : document.getObjects()) {
        // A region switched on but not drawn yet has no photo: it gets one now.
        if (auto* rect = dynamic_cast<CDrawRect*>(object.get());
            rect && rect->m_blColorCorrection == 1 && rect->m_blcanColorCorrect == 1 && !rect->m_pPhoto)
            rect->createPhotoObjForCorrection();
        if (auto* path = dynamic_cast<CDrawBezier*>(object.get());
            path && path->IsFinished && path->isLiveRegion() && !path->m_pPhoto)
            path->createPhotoObjForCorrection();
        // Asked only after the two steps above, which may have just given the object its photo.
        // Objects without a photo add nothing.
        CDrawPhoto* photo = object->correctionPhoto();
        if (!photo)
            continue;
        photo->m_blIsExport = true;
        photo->burnInto(*flattened);
        photo->m_blIsExport = false;
    }
    return flattened;
}
