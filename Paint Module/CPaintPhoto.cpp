/*
 * Implements a page object that shows a photo and can crop it. getBitmap is the centre: it loads
 * either a reduced working copy for the screen or the file itself for export, records the
 * picture's size, rescales the crop when needed and hands over to cropPhotoBitmap, which turns and
 * cuts the bitmap. The crop rectangle is kept in pixels of the full photo with y running up, so it
 * is divided by the working factor before it is used on a reduced copy. Code that makes the
 * picture stale drops the bitmap and raises m_bValueChanged. The rest builds the crop-mode
 * overlay, draws the selection tracker, and copies the object for undo and for the archive, where
 * reading and writing must keep the same field order.
 */
#include "CPaintPhoto.h"

#include "CApplicationContext.h"
#include "CCommonInterface.h"
#include "CExportDetails.h"
#include "FOLArchiver.h"
#include "FOLQImageBridge.h"
#include "FOLStrokePieces.h"
#include "FOLUnits.h"
#include "I_UI_Object_Info_Updater.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <strings.h>

namespace {

constexpr const char* kCropMaskName = "CropMask.tlb";
// The overlay's strength where frame and mask hide the photo.
constexpr double kOverlayStrength = 0.6;

bool sameTextIgnoringCase(const std::string& a, const std::string& b)
{
    // Lengths are compared first because strcasecmp stops at a null byte and would not see text
    // behind one.
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::optional<FOLFileTime> modificationTime(const std::string& path)
{
    // With an error code, a missing or unreadable file ends in an empty result instead of an
    // exception.
    std::error_code error;
    const FOLFileTime stamp = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return stamp;
}

// A picture as the page shows it (top row first) with 4 samples, alpha opaque for RGB.
QImage rgbaPicture(const FOLMacCMBitmap& bitmap)
{
    return FOLImageFromBitmap(bitmap).convertToFormat(QImage::Format_RGBA8888);
}

std::shared_ptr<FOLMacCMBitmap> bitmapOf(const QImage& image)
{
    // Ownership moves from the unique pointer to a shared one; a failed conversion stays a null
    // pointer, which cropPhotoBitmap tests for.
    return std::shared_ptr<FOLMacCMBitmap>(FOLBitmapFromImage(image));
}

void encodeDate(FOLArchiveWriter& coder, const std::optional<FOLFileTime>& date)
{
    // The date goes out as the raw tick count of its clock, so it has to be read back with the
    // same clock and duration. A missing date is written as nil, which decodeDate recognises by
    // its type.
    if (date)
        coder.encodeInt64(static_cast<int64_t>(date->time_since_epoch().count()));
    else
        coder.encodeNil();
}

bool decodeDate(FOLArchiveReader& coder, std::optional<FOLFileTime>& date)
{
    // The type is looked at before anything is consumed, since nil and a number need different
    // decode calls.
    if (coder.nextType() == FOLArchiveType::Nil) {
        date.reset();
        return coder.decodeNil();
    }
    int64_t ticks = 0;
    // On failure the caller's date keeps its former value.
    if (!coder.decodeInt64(ticks))
        return false;
    date = FOLFileTime(FOLFileTime::duration(ticks));
    return true;
}

void encodeRect(FOLArchiveWriter& coder, const FOLRect& r)
{
    // The order x, y, width, height is the one decodeRect reads.
    coder.encodeFloat(r.origin.x);
    coder.encodeFloat(r.origin.y);
    coder.encodeFloat(r.size.width);
    coder.encodeFloat(r.size.height);
}

bool decodeRect(FOLArchiveReader& coder, FOLRect& r)
{
    // Reading stops at the first value that fails, which can leave the rectangle half filled, so
    // pass a local and not a member. NaN and infinite values are refused here, before they can
    // reach the crop arithmetic.
    return coder.decodeFloat(r.origin.x) && coder.decodeFloat(r.origin.y) && coder.decodeFloat(r.size.width) &&
           coder.decodeFloat(r.size.height) && std::isfinite(r.origin.x) && std::isfinite(r.origin.y) &&
           std::isfinite(r.size.width) && std::isfinite(r.size.height);
}

// A placeholder name for an object of this shape: horizontal unless it is taller than wide.
const char* placeholderName(const FOLRect& position)
{
    return position.size.width >= position.size.height ? "H.jpg" : "V.jpg";
}

} // namespace

CPaintPhoto::CPaintPhoto() = default;

CPaintPhoto::CPaintPhoto(const FOLRect& rect) : CPaintObj(rect)
{
    // The crop starts empty: it is measured in photo pixels, so the page rectangle given to the
    // base class would mean nothing in it.
    m_rcShapeRect = FOLRect{};
}

CPaintPhoto::~CPaintPhoto() = default;

void CPaintPhoto::setPhotoFileName(const std::string& path)
{
    // Setting the name neither loads the new photo nor drops the bitmap held here; that is left to
    // getBitmap and the checks further down.
    m_strPhotoFileName = path;
    notifyOutline();
}

bool CPaintPhoto::isPlaceholder() const
{
    // A photo counts as a placeholder purely by its path, compared without regard to case with the
    // two stock pictures.
    const CCommonInterface& common = g_CommonInterface();
    return sameTextIgnoringCase(m_strPhotoFileName, common.Get_H_Dummy_Path()) ||
           sameTextIgnoringCase(m_strPhotoFileName, common.Get_V_Dummy_Path());
}

int CPaintPhoto::workingFactor() const
{
    // A scale of 0.25 gives 4. A scale of 0 or below gives 1, which also avoids the division, and
    // a scale above 1 is held at 1, so callers can divide by the result.
    const float scale = g_ExportDetails().GetReductionFactor();
    // The scale is 1 / divisor in single precision: round back to the whole divisor.
    return scale > 0 ? std::max(1, static_cast<int>(std::lround(1.0f / scale))) : 1;
}

std::unique_ptr<FOLMacCMBitmap> CPaintPhoto::loadFullImage() const
{
    // Each call reads the file again at full size. The result can be null or empty, and callers
    // test for both.
    const std::string password = g_CommonInterface().GetLMCPassword();
    return FOLMacCMBitmap::fromFile(m_strPhotoFileName, password.c_str());
}

void CPaintPhoto::failFetch(const std::string& reason)
{
    // Both forms of the picture are cleared, so that an earlier photo is not left on show after a
    // failed load.
    setBmpImage(nullptr);
    setPImage(QImage());
    setLastError(reason + ": " + m_strPhotoFileName);
    std::cerr << lastError() << '\n';
}

// --- the bitmap ------------------------------------------------------------------------------------

bool CPaintPhoto::getBitmap(bool bExport, int iMapMode)
{
    setLastError({});
    // Factor from pixels of the loaded bitmap back to pixels of the full photo; it stays 1 for
    // export.
    int k = 1;
    m_dStandInScale = 0.0;
    if (!bExport) {
        k = workingFactor();
        std::unique_ptr<FOLMacCMBitmap> copy = g_ExportDetails().GetBitmap(m_strPhotoFileName);
        m_bExportImg = false;
        if (!copy || copy->isEmpty()) {
            failFetch("The image cannot be read");
            return false;
        }
        // The photo's own file is gone, yet a picture came: one that stands in for it (its
        // working-format twin, itself reduced) or the file found elsewhere. Either is measured
        // against the size recorded for the photo, so that the crop takes the same part and
        // the size the page keeps is the picture's, not the stand-in's.
        std::error_code ec;
        // Must be read before the size is overwritten further down. A recorded width of 4000 with
        // a loaded picture 1000 wide gives a scale of 4, which cropPhotoBitmap then uses in place
        // of workingFactor().
        const FOLSize recorded = m_structImgInfo.m_nImageSize;
        if (!std::filesystem::exists(m_strPhotoFileName, ec) && recorded.width > 0 && recorded.height > 0)
            m_dStandInScale = recorded.width / copy->pixelsWide();
        setBmpImage(std::shared_ptr<FOLMacCMBitmap>(std::move(copy)));
    } else {
        // An uncropped image far larger than it is shown is reduced to twice its shown size
        // before any effect runs; the decoder may take the first steps of that reduction.
        const FOLRect base = Normalized(m_rcBaseRect);
        // For a base rectangle of 300 by 200 the target is 600 by 400. The values stay long until
        // the range test below has shown that they fit an int.
        const long w = static_cast<long>(2 * base.size.width), h = static_cast<long>(2 * base.size.height);
        int fullWidth = 0, fullHeight = 0;
        std::unique_ptr<FOLMacCMBitmap> full;
        // A cropped photo must be loaded at full size, because export applies the crop rectangle
        // undivided. An uncropped one may come back smaller than the file, so the file's true size
        // is returned separately in fullWidth and fullHeight.
        if (m_iShape == 0 && w > 0 && h > 0 && w <= INT_MAX && h <= INT_MAX) {
            const std::string password = g_CommonInterface().GetLMCPassword();
            full = FOLMacCMBitmap::fromFileAtLeast(m_strPhotoFileName, password.c_str(), static_cast<int>(w),
                                                   static_cast<int>(h), fullWidth, fullHeight);
        } else if ((full = loadFullImage())) {
            fullWidth = full->pixelsWide();
            fullHeight = full->pixelsHigh();
        }
        m_bExportImg = true;
        if (!full || full->isEmpty()) {
            failFetch("The image cannot be read");
            return false;
        }
        // The file's own size decides whether to reduce, and the second test skips the work when
        // the decoder has already delivered exactly w by h. If the reduction fails, the larger
        // picture is kept.
        if (m_iShape == 0 && (fullWidth > 2 * base.size.width || fullHeight > 2 * base.size.height) &&
            (full->pixelsWide() != w || full->pixelsHigh() != h)) {
            if (std::unique_ptr<FOLMacCMBitmap> reduced = CCommonInterface::GetThumbnailImage(w, h, full.get()))
                full = std::move(reduced);
        }
        // The page view draws from the working copy of the same file; the rotation before
        // crop and the crop treat both alike, so their sizes keep this ratio.
        const CExportDetails& cache = g_ExportDetails();
        // The working side is derived from the file's full size, not from the reduced picture. If
        // a 6000 pixel side has a working side of 1500 and was reduced to 600 here, the ratio is
        // 0.4.
        const double sx = static_cast<double>(full->pixelsWide()) / cache.GetWorkingSide(fullWidth);
        const double sy = static_cast<double>(full->pixelsHigh()) / cache.GetWorkingSide(fullHeight);
        // The geometric mean makes one factor of two ratios that can differ slightly through
        // rounding.
        m_dExportToWorkingScale = std::sqrt(sx * sy);
        setBmpImage(std::shared_ptr<FOLMacCMBitmap>(std::move(full)));
    }
    // The platform picture is made once the effects are applied; a copy of the bare photo
    // here would only be thrown away.
    setPImage(QImage());

    // Flips go into the pixels before cropPhotoBitmap turns them. The order matters: mirroring
    // after the turn would equal turning the mirrored photo the other way, and the crop would then
    // cover a different part.
    if (m_iRotateAngelB4Crop != 0) {
        if (m_iFlipH)
            m_pBmpImage->rotateFlip(4);
        if (m_iFlipV)
            m_pBmpImage->rotateFlip(6);
    }
    // The size is kept in full photo pixels: a working copy 1000 wide with factor 4 records 4000.
    // It is taken before any turn or cut, so it describes the photo and not the cropped result.
    const FOLSize pictureSize = m_dStandInScale > 0
                                    ? m_structImgInfo.m_nImageSize
                                    : FOLSize{static_cast<float>(m_pBmpImage->pixelsWide() * k),
                                              static_cast<float>(m_pBmpImage->pixelsHigh() * k)};
    // resizeCropRect compares the new size with the one still stored in m_structImgInfo, so this
    // has to run before the fields below are replaced. Clearing the flag keeps the crop from being
    // scaled again on the next fetch.
    if (m_iShape != 0 && m_bUpdateCrpoRect) {
        if (m_structImgInfo.nHDPI != 0 || m_structImgInfo.nVDPI != 0)
            resizeCropRect(static_cast<int>(pictureSize.width), static_cast<int>(pictureSize.height));
        m_bUpdateCrpoRect = false;
    }
    m_structImgInfo.nHDPI = static_cast<float>(m_pBmpImage->getXDpi());
    m_structImgInfo.nVDPI = static_cast<float>(m_pBmpImage->getYDpi());
    m_structImgInfo.m_nImageSize = pictureSize;
    m_structImgInfo.m_ndepth = m_pBmpImage->getBitsPerPixel();
    // The result is not passed on: if the crop does not meet the picture, the bitmap stays uncut
    // and the fetch still returns true.
    if (m_iShape != 0)
        cropPhotoBitmap();
    return true;
}

std::unique_ptr<FOLMacCMBitmap> CPaintPhoto::applyRotationB4Crop(const FOLMacCMBitmap* bitmap) const
{
    // The input is left as it is; a new bitmap the size of the turned photo's bounding box is
    // returned, or null when there is nothing to turn or no room for the canvas.
    if (!bitmap || bitmap->isEmpty())
        return nullptr;
    const QImage source = rgbaPicture(*bitmap);
    const double w = source.width(), h = source.height();
    // A positive angle turns clockwise as shown, the way the rotation effect turns an
    // object on the page (y grows downward there, as down the picture's rows), so that crop
    // mode turns a photo the way the rotation panel does.
    const QTransform turn = QTransform().rotate(m_iRotateAngelB4Crop);
    const QRectF box = turn.mapRect(QRectF(0, 0, w, h));
    // A quarter turn of 400 by 300 can come out as 300.0000001 wide, which plain rounding up would
    // make 301; the small allowance removes that. A true fraction still rounds up: 100 by 100 at
    // 45 degrees measures 141.42 and gets 142.
    const int bw = std::max(1, static_cast<int>(std::ceil(box.width() - 1e-3)));
    const int bh = std::max(1, static_cast<int>(std::ceil(box.height() - 1e-3)));
    QImage canvas(bw, bh, QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull())
        return nullptr;
    // The corners that the turned photo does not reach stay transparent.
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the canvas before the
        // canvas is converted.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // These transforms act on the photo in reverse order: its centre moves to the origin, it
        // is turned there, and then it moves to the centre of the canvas.
        painter.translate(bw / 2.0, bh / 2.0);
        painter.rotate(m_iRotateAngelB4Crop);
        painter.translate(-w / 2.0, -h / 2.0);
        painter.drawImage(QPointF(0, 0), source);
    }
    QImage result = canvas.convertToFormat(QImage::Format_RGBA8888);
    // The canvas was created with a default resolution, so the photo's own has to be carried over.
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    return FOLBitmapFromImage(result);
}

bool CPaintPhoto::cropPhotoBitmap()
{
    // This replaces m_pBmpImage with the cut part, so it needs a freshly loaded bitmap; a second
    // call on the result would turn and cut it again. When it returns false the picture has not
    // been cut, though it may already be turned.
    if (!m_pBmpImage)
        return false;
    if (m_iRotateAngelB4Crop != 0) {
        if (std::unique_ptr<FOLMacCMBitmap> turned = applyRotationB4Crop(m_pBmpImage.get())) {
            setBmpImage(std::shared_ptr<FOLMacCMBitmap>(std::move(turned)));
        }
    }
    // Measured after the turn, because the crop rectangle refers to the turned picture.
    const float W = static_cast<float>(m_pBmpImage->pixelsWide()), H = static_cast<float>(m_pBmpImage->pixelsHigh());
    // Photo pixels per bitmap pixel. With a working factor of 4, a crop at x 400 and 800 wide
    // becomes x 100 and 200 wide on the working copy.
    const float d = m_bExportImg ? 1.0f : m_dStandInScale > 0 ? static_cast<float>(m_dStandInScale)
                                                              : static_cast<float>(workingFactor());
    const FOLRect C = FOLMakeRect(m_rcShapeRect.origin.x / d, m_rcShapeRect.origin.y / d,
                                  m_rcShapeRect.size.width / d, m_rcShapeRect.size.height / d);
    const float jx0 = std::max(C.origin.x, 0.0f), jy0 = std::max(C.origin.y, 0.0f);
    const float jx1 = std::min(C.origin.x + C.size.width, W), jy1 = std::min(C.origin.y + C.size.height, H);
    // Written as a negated test so that NaN is refused along with a crop lying wholly outside the
    // picture.
    if (!(jx1 > jx0 && jy1 > jy0))
        return false;
    // The offset of the picture inside the target. A crop starting at x -20 gives jx0 = 0 and ox =
    // 20, so 20 transparent columns come first; a crop starting inside gives 0.
    const int ox = std::abs(static_cast<int>(jx0 - C.origin.x));
    const int oy = std::abs(static_cast<int>(jy0 - C.origin.y));
    const int cw = static_cast<int>(C.size.width), ch = static_cast<int>(C.size.height);
    if (cw < 1 || ch < 1)
        return false;
    // A crop that covers the whole picture is no crop: with m_iShape at 0, later fetches skip the
    // cut, and export may load a reduced picture.
    if (cw == static_cast<int>(W) && ch == static_cast<int>(H) && static_cast<int>(C.origin.x) == 0 &&
        static_cast<int>(C.origin.y) == 0)
        m_iShape = 0;

    // Crop coordinates run up from the picture's lower edge; the picture's rows run down.
    // The part of the image inside the crop is copied pixel for pixel, so colours and alpha
    // pass unchanged; where the crop reaches beyond the image the result is transparent.
    const bool inside = C.origin.x >= 0 && C.origin.y >= 0 && C.origin.x + C.size.width <= W &&
                        C.origin.y + C.size.height <= H;
    // Three bytes per pixel are enough only when the crop stays inside; a margin beyond the
    // picture needs an alpha channel.
    const bool keepRgb = inside && m_pBmpImage->getBitsPerPixel() == 24;
    const QImage source = keepRgb ? FOLImageFromBitmap(*m_pBmpImage).convertToFormat(QImage::Format_RGB888)
                                  : rgbaPicture(*m_pBmpImage);
    QImage target(cw, ch, keepRgb ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    if (target.isNull() || source.isNull()) {
        setPImage(FOLImageFromBitmap(*m_pBmpImage));
        return false;
    }
    target.fill(Qt::transparent);
    const int bytes = keepRgb ? 3 : 4;
    // Both edges are cut to whole pixels separately. Edges at 10.6 and 50.2 give sx = 10 and jw =
    // 40, while the target is int(39.6) = 39 wide, so the copy below has to limit its width.
    const int sx = static_cast<int>(jx0), jw = static_cast<int>(jx1) - sx;
    const int sy0 = static_cast<int>(jy0), jh = static_cast<int>(jy1) - sy0;
    for (int row = 0; row < jh; ++row) {
        // With a picture 100 rows high, a crop 40 high starting at y 10 copies source row 89 to
        // target row 39 first, then works upward in both.
        const int sourceRow = static_cast<int>(H) - 1 - (sy0 + row);  // from the bottom
        const int targetRow = ch - 1 - (oy + row);
        if (sourceRow < 0 || sourceRow >= source.height() || targetRow < 0 || targetRow >= ch)
            continue;
        // The limit keeps the copy inside both the target row and the source row, whatever the
        // truncation above produced.
        const int width = std::min(jw, std::min(cw - ox, source.width() - sx));
        if (width <= 0)
            continue;
        std::memcpy(target.scanLine(targetRow) + static_cast<size_t>(ox) * bytes,
                    source.constScanLine(sourceRow) + static_cast<size_t>(sx) * bytes,
                    static_cast<size_t>(width) * bytes);
    }
    target.setDotsPerMeterX(source.dotsPerMeterX());
    target.setDotsPerMeterY(source.dotsPerMeterY());
    std::shared_ptr<FOLMacCMBitmap> cut = bitmapOf(target);
    if (!cut) {
        // Without a cut bitmap the whole picture is shown, and m_pBmpImage stays in place.
        setPImage(FOLImageFromBitmap(*m_pBmpImage));
        return false;
    }
    setBmpImage(cut);
    setPImage(FOLImageFromBitmap(*m_pBmpImage));
    return true;
}

void CPaintPhoto::resizeCropRect(int iNewWidth, int iNewHeight)
{
    // The stored size is the one the crop was made for, so call this before storing the new one.
    // Without an old size there is no ratio, and the crop stays as it is.
    const float W0 = m_structImgInfo.m_nImageSize.width, H0 = m_structImgInfo.m_nImageSize.height;
    if (W0 == 0 || H0 == 0)
        return;
    const float W1 = static_cast<float>(iNewWidth), H1 = static_cast<float>(iNewHeight);
    FOLRect& r = m_rcShapeRect;
    r.origin.x = r.origin.x * W1 / W0;
    r.origin.y = r.origin.y * H1 / H0;
    // The size is cut to whole pixels while the origin keeps its fraction: going from 4000 to 2000
    // wide, a crop 1001 wide becomes 500 and not 500.5.
    r.size.width = static_cast<float>(static_cast<int>(r.size.width / W0 * 100.0f * W1 / 100.0f));
    r.size.height = static_cast<float>(static_cast<int>(r.size.height / H0 * 100.0f * H1 / 100.0f));
}

void CPaintPhoto::updateFlippedShapeRect()
{
    const int W = static_cast<int>(m_structImgInfo.m_nImageSize.width);
    const int H = static_cast<int>(m_structImgInfo.m_nImageSize.height);
    FOLRect& r = m_rcShapeRect;
    // Mirrors the crop within the recorded picture size: in a picture 1000 wide, a crop 200 wide
    // at x 100 moves to x 700. The origin is worked out before the width is cut to a whole number,
    // so that it uses the exact width.
    if (m_iFlipH) {
        r.origin.x = static_cast<float>(W) - r.size.width - r.origin.x;
        r.size.width = static_cast<float>(static_cast<int>(r.size.width));
    }
    if (m_iFlipV) {
        r.origin.y = static_cast<float>(H) - r.size.height - r.origin.y;
        r.size.height = static_cast<float>(static_cast<int>(r.size.height));
    }
}

// --- crop-mode overlay ----------------------------------------------------------------------------------

std::filesystem::path CPaintPhoto::cropMaskPath()
{
    // Without an application context the path is relative, and so falls under the current
    // directory.
    CApplicationContext* context = CApplicationContext::shared();
    const std::filesystem::path folder = context ? context->getApplicationPath() : std::filesystem::path();
    return folder / "Temp" / kCropMaskName;
}

namespace {

// A frame or mask picture loaded with the image password and brought to the overlay's
// size; a frame made for the other orientation is turned a quarter first. Empty when the
// file cannot be read.
QImage overlaySource(const std::string& path, int width, int height, bool turnToFit)
{
    const std::string password = g_CommonInterface().GetLMCPassword();
    std::unique_ptr<FOLMacCMBitmap> bitmap = FOLMacCMBitmap::fromFile(path, password.c_str());
    if (!bitmap || bitmap->isEmpty())
        return QImage();
    if (turnToFit) {
        const bool portrait = bitmap->pixelsHigh() > bitmap->pixelsWide();
        const bool landscape = bitmap->pixelsWide() > bitmap->pixelsHigh();
        // A square picture or a square overlay is never turned, since neither counts as the other
        // orientation.
        if ((portrait && width > height) || (landscape && height > width)) {
            const QImage picture = rgbaPicture(*bitmap);
            const int W = picture.width();
            // Width and height swap, and pixel (x, y) goes to (y, W - 1 - x). The top right corner
            // lands at the top left, which is a quarter turn counterclockwise.
            QImage turned(picture.height(), W, QImage::Format_RGBA8888);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < W; ++x)
                    turned.setPixelColor(y, W - 1 - x, picture.pixelColor(x, y));
            bitmap = FOLBitmapFromImage(turned);
            if (!bitmap)
                return QImage();
        }
    }
    // createCropMaskImage reads the result by the same width and height, so the picture has to
    // have exactly that size.
    std::unique_ptr<FOLMacCMBitmap> sized = CCommonInterface::GetThumbnailImage(width, height, bitmap.get());
    return sized ? rgbaPicture(*sized) : QImage();
}

} // namespace

bool CPaintPhoto::createCropMaskImage(const FOLSize& size)
{
    std::string companion;
    const std::string frame = getStringPropertyValue(PROP_FRAME_FILE);
    // The frame's mask is looked for beside it under the same name: wood.png leads to wood.frm. If
    // that file does not exist, the object's alpha mask alone decides.
    if (!frame.empty())
        companion = std::filesystem::path(frame).replace_extension("frm").string();
    std::error_code error;
    if (!companion.empty() && !std::filesystem::exists(companion, error))
        companion.clear();
    const std::string mask = getStringPropertyValue(PROP_ALPHA_MASK_FILE);
    if (companion.empty() && (mask.empty() || !std::filesystem::exists(mask, error)))
        return false;
    // The overlay is built at a third of the given size, 300 by 200 for 900 by 600, which leaves a
    // ninth of the pixels to compute. Sides below 3 come to 0 and are refused.
    const float W3 = size.width / 3, H3 = size.height / 3;
    const int w = static_cast<int>(W3), h = static_cast<int>(H3);
    if (w <= 0 || h <= 0)
        return false;

    const QImage framePicture = companion.empty() ? QImage() : overlaySource(companion, w, h, true);
    const QImage maskPicture = mask.empty() ? QImage() : overlaySource(mask, w, h, false);
    // One readable picture is enough, so a mask that cannot be read does not prevent an overlay
    // made from the frame.
    if (framePicture.isNull() && maskPicture.isNull())
        return false;

    QImage overlay(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) {
        uchar* out = overlay.scanLine(y);
        const uchar* f = framePicture.isNull() ? nullptr : framePicture.constScanLine(y);
        const uchar* m = maskPicture.isNull() ? nullptr : maskPicture.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // The third byte of each pixel: where frame and mask let the photo show.
            const unsigned v = f && m ? (f[4 * x + 2] & m[4 * x + 2]) : f ? f[4 * x + 2] : m[4 * x + 2];
            // The colour is a constant magenta and only alpha varies. With v = 255 alpha is 0 and
            // the photo shows freely; with v = 0 it is 255 * 0.6 = 153.
            out[4 * x] = 255;
            out[4 * x + 1] = 0;
            out[4 * x + 2] = 255;
            out[4 * x + 3] = static_cast<uchar>(static_cast<int>((255.0 - v) * kOverlayStrength));
        }
    }
    std::unique_ptr<FOLMacCMBitmap> bitmap = FOLBitmapFromImage(overlay);
    if (!bitmap)
        return false;
    const std::filesystem::path target = cropMaskPath();
    std::filesystem::create_directories(target.parent_path(), error);
    // Errors of these two steps are not examined; the method's result comes from the save alone.
    std::filesystem::remove(target, error);
    return bitmap->saveImageToFile(target.string(), std::string("image/tlb"), 100, false);
}

// --- file checks ------------------------------------------------------------------------------------------

void CPaintPhoto::checkForModifiedFlag()
{
    // Anything but two matching times counts as a change, including a file whose time cannot be
    // read and a photo with no recorded time. The recorded time itself is not updated here.
    const std::optional<FOLFileTime> stamp = modificationTime(m_strPhotoFileName);
    if (stamp && m_tmModifiedTimeFlag && FOLSameFileTime(*stamp, *m_tmModifiedTimeFlag)) {
        m_bValueChanged = false;
        return;
    }
    setBmpImage(nullptr);
    m_bValueChanged = true;
}

void CPaintPhoto::checkImageExistenceOnDisk()
{
    std::error_code error;
    // A mask gone is drawn again too, so that it is looked for as the photo is.
    const std::string mask = getStringPropertyValue(PROP_ALPHA_MASK_FILE);
    // A missing mask does not end the check, because the photo still has to be looked for. The
    // flag is only ever raised here, so a change noted earlier survives.
    if (!mask.empty() && !std::filesystem::exists(mask, error)) {
        m_bValueChanged = true;
        setBmpImage(nullptr);
    }
    if (std::filesystem::exists(m_strPhotoFileName, error))
        return;
    m_bValueChanged = true;
    setBmpImage(nullptr);
    g_ExportDetails().RemoveWorkingBitmapEntries(this);
}

void CPaintPhoto::imageDataSerialization()
{
    if (isPlaceholder()) {
        setBmpImage(nullptr);
        std::unique_ptr<FOLMacCMBitmap> image = loadFullImage();
        if (!image || image->isEmpty())
            return;
        const float iw = static_cast<float>(image->pixelsWide()), ih = static_cast<float>(image->pixelsHigh());
        FOLSize box{iw, ih};
        // A rotated object takes its proportions from the unrotated base rectangle.
        const FOLRect reference = m_bRotation ? m_rcBaseRect : m_rcPosition;
        FOLPoint cut;
        CCommonInterface::PersistRatio(reference.size, box, cut);
        // The crop is centred. If the box for a 1200 by 800 picture comes back as 800 by 800, the
        // crop starts at x 200, y 0.
        m_rcShapeRect = FOLMakeRect((iw - box.width) * 0.5f, (ih - box.height) * 0.5f, box.width, box.height);
        m_iShape = 1;
        m_blResize = true;
        m_bValueChanged = true;
        // The crop was just measured on this very picture, so getBitmap must not scale it again.
        m_bUpdateCrpoRect = false;
        return;
    }
    // An outline of any of the three kinds asks for the object to be drawn again, even when the
    // file is unchanged.
    if (getIntPropertyValue(PROP_INNER_OUTLINE_SIZE) != 0 || getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE) != 0 ||
        getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE) != 0) {
        m_bValueChanged = true;
        m_bUpdateCrpoRect = false;
    }
}

bool CPaintPhoto::readWriteImageData(CxFile& file, bool bStore)
{
    const bool ok = CPaintObj::readWriteImageData(file, bStore);
    if (!bStore && !sameTextIgnoringCase(m_strPhotoFileName, "XXX")) {
        // The order matters: checkForModifiedFlag may lower m_bValueChanged, and
        // imageDataSerialization may then raise it again for a placeholder or an outline.
        checkForModifiedFlag();
        imageDataSerialization();
    }
    return ok;
}

// --- selection ------------------------------------------------------------------------------------------------

void CPaintPhoto::drawTracker(QPainter& painter, int trackerstate, float iZoomScale, int bShowTracker, int iDPI,
                              int iDocMode)
{
    if (trackerstate != 1 && trackerstate != 2)
        return;
    // Zoom is a divisor below, so zero and non-finite values are replaced by 1.
    const float zoom = iZoomScale == 0 || !std::isfinite(iZoomScale) ? 1.0f : iZoomScale;
    const int dpi = iDPI > 0 ? iDPI : 72;
    const int g = 10 * dpi / 72;
    // Half the side of a handle, with whole-number steps on the way. At 72 dpi and zoom 1, g is
    // 10, 475 / 72 gives 6 and s is 3; at zoom 0.5 s is 6, at zoom 2 it is 1. Handles thus shrink
    // in page units as the zoom grows.
    const int s = static_cast<int>((static_cast<int>(static_cast<float>(g) / zoom * 0.5f * 95.0f) / dpi) * 0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // White under this mode inverts what lies beneath, which keeps the tracker visible on light
    // and dark pictures.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    // Dashes of 5 screen pixels on and off.
    QPen pen = trackerPen(Qt::black, {5, 5});
    // Black under the difference blend leaves an opaque target unchanged, so the black strokes
    // below are made only for a target that is not opaque, where they add coverage for the white
    // dashes.
    const bool opaque = trackerTargetIsOpaque(painter);
    QPainterPath path;
    for (int handle = 1; handle <= 8; ++handle) {
        const FOLPoint c = getHandle(handle);
        const QRectF square(c.x - s, c.y - s, 2 * s, 2 * s);
        if (iDocMode != 1) {
            painter.fillRect(square, Qt::white);
        } else if (handle % 2 == 1) {
            // Black would vanish under the difference blend: crop corners are painted plainly.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.fillRect(square, Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
        }
        if (handle == 1) {
            path.moveTo(c.x, c.y);
        } else if (bShowTracker != 1) {
            // When bShowTracker is 1 the path keeps only its starting point, so the handles appear
            // without lines between them.
            path.lineTo(c.x, c.y);
            if (!opaque)
                FOLStrokeOnPaintingThread(painter, path, pen);
        }
    }
    path.closeSubpath();
    pen.setColor(Qt::white);
    FOLStrokeOnPaintingThread(painter, path, pen);
    painter.restore();
}

void CPaintPhoto::Select(bool b32Bit)
{
    CPhoto_Obj_Info_Updater updater;
    notifySelection(updater, true);
}

void CPaintPhoto::deSelect()
{
    CPhoto_Obj_Info_Updater updater;
    notifySelection(updater, false);
}

// --- undo copies and archive ---------------------------------------------------------------------------------------

std::unique_ptr<CPaintObj> CPaintPhoto::Clone1() const
{
    // A field that undo has to bring back must be handled both here and in retrieveData1, unless
    // the base class copies it.
    auto copy = std::make_unique<CPaintPhoto>();
    copyBaseDataTo(*copy);
    copy->m_iShape = m_iShape;
    copy->m_nPaintImg = m_nPaintImg;
    copy->setPhotoFileName(m_strPhotoFileName);
    copy->m_pOutlineGrPath = m_pOutlineGrPath;
    copy->m_pathAsGiven = m_pathAsGiven;
    copy->m_tmModifiedTimeFlag = m_tmModifiedTimeFlag;
    copy->m_bIsClipArt = m_bIsClipArt;
    copy->m_bSetAsBG = m_bSetAsBG;
    copy->m_structImgInfo = m_structImgInfo;
    copy->m_iRotateAngelB4Crop = m_iRotateAngelB4Crop;
    copy->m_rcBaseRectB4Crop = m_rcBaseRectB4Crop;
    copy->m_rcRectB4Crop = m_rcRectB4Crop;
    copy->m_rcBackupBaseRect = m_rcBackupBaseRect;
    return copy;
}

void CPaintPhoto::retrieveData1(const CPaintObj& clone)
{
    auto* photo = retrieveBaseData1<CPaintPhoto>(clone);
    if (!photo)
        return;
    m_bValueChanged = true;
    // The name is assigned directly, so the outline notice that setPhotoFileName sends does not go
    // out from here.
    m_strPhotoFileName = photo->m_strPhotoFileName;
    m_bRotation = photo->m_bRotation;
    m_rcPosition = photo->m_rcPosition;
    m_rcBaseRect = photo->m_rcBaseRect;
    m_rcShapeRect = photo->m_rcShapeRect;
    m_iShape = photo->m_iShape;
    m_iRotateAngelB4Crop = photo->m_iRotateAngelB4Crop;
    // The crop memory and the picture's size go with the picture window they belong to.
    m_rcBaseRectB4Crop = photo->m_rcBaseRectB4Crop;
    m_rcRectB4Crop = photo->m_rcRectB4Crop;
    m_rcBackupBaseRect = photo->m_rcBackupBaseRect;
    m_structImgInfo = photo->m_structImgInfo;
    m_bFlipObjectFlag = photo->m_bFlipObjectFlag;
    // The bitmap was cut for the former name and crop, so it is dropped and has to be fetched
    // again.
    setBmpImage(nullptr);
}

void CPaintPhoto::encodeWithCoder(FOLArchiveWriter& coder) const
{
    // The base class data comes first, then the fields in the order initWithCoder reads them.
    // Adding, removing or moving a field on one side alone shifts every value after it.
    CPaintObj::encodeWithCoder(coder);
    // In template mode an object with m_nPaintImg 0 is written with a placeholder path, no angle
    // before crop and empty rectangles for the crop memory. The object itself keeps its photo.
    const bool templateCopy = g_CommonInterface().IsTemplateMode() && m_nPaintImg == 0;
    if (templateCopy) {
        CApplicationContext* context = CApplicationContext::shared();
        const std::string folder = context ? context->getApplicationPath().string() : std::string();
        coder.encodeString(folder + "/" + placeholderName(m_rcPosition));
    } else {
        coder.encodeString(m_strPhotoFileName);
    }
    coder.encodeInt32(m_nPaintImg);
    coder.encodeBool(m_bIsClipArt);
    coder.encodeBool(m_bSetAsBG);
    encodeDate(coder, m_tmModifiedTimeFlag);
    coder.encodeInt32(m_structImgInfo.m_ndepth);
    coder.encodeFloat(m_structImgInfo.m_nImageSize.width);
    coder.encodeFloat(m_structImgInfo.m_nImageSize.height);
    coder.encodeFloat(m_structImgInfo.nHDPI);
    coder.encodeFloat(m_structImgInfo.nVDPI);
    coder.encodeInt32(m_iShape);
    encodeRect(coder, m_rcShapeRect);
    coder.encodeInt32(templateCopy ? 0 : m_iRotateAngelB4Crop);
    encodeRect(coder, templateCopy ? FOLRect{} : m_rcBaseRectB4Crop);
    encodeRect(coder, templateCopy ? FOLRect{} : m_rcBackupBaseRect);
}

bool CPaintPhoto::initWithCoder(FOLArchiveReader& coder)
{
    if (!CPaintObj::initWithCoder(coder))
        return false;
    std::string path;
    int32_t kind = 0, depth = 0, shape = 0, angle = 0;
    bool clipArt = false, background = false;
    std::optional<FOLFileTime> date;
    tagImageInfo info;
    FOLRect crop, baseB4, backup;
    // Everything is decoded into locals first, so a damaged archive leaves this class's own fields
    // untouched, although the base class part has already been read.
    if (!coder.decodeString(path) || !coder.decodeInt32(kind) || !coder.decodeBool(clipArt) ||
        !coder.decodeBool(background) || !decodeDate(coder, date) || !coder.decodeInt32(depth) ||
        !coder.decodeFloat(info.m_nImageSize.width) || !coder.decodeFloat(info.m_nImageSize.height) ||
        !coder.decodeFloat(info.nHDPI) || !coder.decodeFloat(info.nVDPI) || !coder.decodeInt32(shape) ||
        !decodeRect(coder, crop) || !coder.decodeInt32(angle) || !decodeRect(coder, baseB4) ||
        !decodeRect(coder, backup))
        return false;
    // The shape comes from m_rcPosition, so the base class has to be decoded before this. An
    // object 200 by 300 gets V.jpg, here without a folder.
    if (kind == 0 && path.empty())
        path = placeholderName(m_rcPosition);
    info.m_ndepth = depth;
    // No picture is loaded at this point; the bitmap comes with a later getBitmap.
    m_strPhotoFileName = path;
    m_nPaintImg = kind;
    m_bIsClipArt = clipArt;
    m_bSetAsBG = background;
    m_tmModifiedTimeFlag = date;
    m_structImgInfo = info;
    m_iShape = shape;
    m_rcShapeRect = crop;
    m_iRotateAngelB4Crop = angle;
    m_rcBaseRectB4Crop = baseB4;
    m_rcBackupBaseRect = backup;
    return true;
}
