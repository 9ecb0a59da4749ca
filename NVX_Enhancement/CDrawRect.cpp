/*
 * Implements the shape region of the canvas and cuts the region image its colour correction works
 * on. When correction is switched on and no photo exists, burn calls createPhotoObjForCorrection,
 * which crops the document image around the shape with a margin, puts the shape into the alpha
 * channel and hands the result to makeCorrectionPhoto. From then on the photo holds the live
 * settings and is drawn beneath the outline, while the region's own records serve copies and undo.
 * m_nShape decides the outline, the handles and the mask: 2 is an ellipse and 0 a rectangle.
 */
#include "CDrawRect.h"

#include "CDrawPhoto.h"
#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLQImageBridge.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Image pixels added on each side of the shape, so that blur and feathering have surroundings to
// draw on.
constexpr float kCropMargin = 150.0f;
constexpr float kDefaultLineWidth = 1.0f;

// A float coordinate as a whole pixel, kept inside the int range.
int floorToInt(float v)
{
    return static_cast<int>(std::clamp(std::floor(static_cast<double>(v)), -1.0e9, 1.0e9));
}

// One axis of the crop: its start and length and the shape's offset inside it.
void cropAxis(float pos, float size, int imageSize, int& c, int& len, float& offset)
{
    // Three cases for where the crop begins. With size 200 in an image of 1000, pos 100 gives
    // start -50, so the crop begins at 0 and the shape lies 100 inside it; pos 900 gives start 750
    // and an offset of 150. A fraction in pos survives in the offset.
    const int start = floorToInt(pos - kCropMargin);
    if (start < 0) {
        c = 0;
        offset = pos;
    } else if (start > imageSize) {
        c = imageSize;
        offset = 0;
    } else {
        c = start;
        offset = pos - static_cast<float>(start);
    }
    len = std::max(floorToInt(size + 2 * kCropMargin), 0);
    // Cuts the length at the image's far edge: a start of 750 with length 500 in an image of 1000
    // leaves 250. A crop that begins at or past the edge ends up with length 0, which
    // FOLMakeRegionImage turns into null.
    if (static_cast<int64_t>(c) + len > imageSize)
        len = imageSize - c;
}

float zoomOf(const CEnhancementCanvas* canvas)
{
    const float z = canvas ? canvas->mZoomScale() : 1.0f;
    // Callers divide by the result, so a zero or negative zoom, like a missing canvas, counts as
    // 1.
    return z > 0 ? z : 1.0f;
}

} // namespace

FOLRegionCrop FOLRegionCropFor(const FOLRect& position, int imageWidth, int imageHeight)
{
    FOLRegionCrop crop;
    cropAxis(position.origin.x, position.size.width, imageWidth, crop.cx, crop.cw, crop.ox);
    cropAxis(position.origin.y, position.size.height, imageHeight, crop.cy, crop.ch, crop.oy);
    return crop;
}

std::unique_ptr<FOLMacCMBitmap> FOLMakeRegionImage(const FOLMacCMBitmap& image, const FOLRect& position, int nShape,
                                                   FOLRegionCrop* cropOut)
{
    return FOLMakeRegionImage(
        image, position,
        [&position, nShape](QPainter& painter, const FOLRegionCrop& crop) {
            const float w = position.size.width, h = position.size.height;
            // Shape 2 gets a smooth ellipse, whose edge pixels are partly transparent; every other
            // value is masked as a rectangle.
            if (nShape == 2) {
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(255, 255, 255, 255));
                painter.drawEllipse(QRectF(crop.ox, crop.oy, w, h));
            } else {
                // The rectangle is painted in two parts that together span the width: for a width
                // of 200, 199 columns are opaque and the last has alpha 0.99.
                painter.fillRect(QRectF(crop.ox, crop.oy, w - 1, h), QColor(255, 255, 255, 255));
                painter.fillRect(QRectF(crop.ox + w - 1, crop.oy, 1, h), QColor::fromRgbF(1, 1, 1, 0.99f));
            }
        },
        cropOut);
}

std::unique_ptr<FOLMacCMBitmap> FOLMakeRegionImage(const FOLMacCMBitmap& image, const FOLRect& position,
                                                   const FOLRegionShapePainter& drawShape, FOLRegionCrop* cropOut)
{
    const FOLRegionCrop crop = FOLRegionCropFor(position, image.pixelsWide(), image.pixelsHigh());
    // The crop is handed out before the checks below, so the caller receives it even when the
    // answer is null.
    if (cropOut)
        *cropOut = crop;
    if (crop.cw <= 0 || crop.ch <= 0)
        return nullptr;
    std::unique_ptr<FOLMacCMBitmap> part = FOLMacCMBitmap::cloneImage(image, FOLPixelRect{crop.cx, crop.cy, crop.cw, crop.ch});
    if (!part)
        return nullptr;

    // The shape, drawn as the canvas shows it (y downward), white where it covers.
    QImage shape(part->pixelsWide(), part->pixelsHigh(), QImage::Format_RGBA8888);
    if (shape.isNull())
        return nullptr;
    // A new QImage holds undefined pixels, so it is cleared first; what drawShape leaves untouched
    // stays at alpha 0.
    shape.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read, as Qt requires painting on an
        // image to be finished first.
        QPainter painter(&shape);
        drawShape(painter, crop);
    }
    std::unique_ptr<FOLMacCMBitmap> region = FOLBitmapFromImage(shape);
    // The copy loop below writes four bytes a pixel and walks both bitmaps with one pair of
    // indexes, so the layout and size must agree.
    if (!region || region->samplesPerPixel() != 4 || region->pixelsWide() != part->pixelsWide() ||
        region->pixelsHigh() != part->pixelsHigh())
        return nullptr;
    // The colour comes from the crop; both keep the same row order, each its own stride.
    const int srcBpp = part->bitsPerPixel() / 8;
    for (int y = 0; y < region->pixelsHigh(); ++y) {
        const uint8_t* src = part->bitmapData() + static_cast<size_t>(y) * part->bytesPerRow();
        uint8_t* dst = region->bitmapData() + static_cast<size_t>(y) * region->bytesPerRow();
        for (int x = 0; x < region->pixelsWide(); ++x, src += srcBpp, dst += 4) {
            // Only colour is copied; the fourth byte keeps the shape's coverage. Pixels outside
            // the shape therefore hold real image colour at alpha 0, which a later blur can mix in
            // at the edge.
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return region;
}

CDrawRect::CDrawRect()
{
    m_PhotoTone.IsGrayscale = true;
}

CDrawRect::~CDrawRect() = default;

FOLRect CDrawRect::GetBoundRect() const
{
    const float zoom = zoomOf(m_pDocument ? m_pDocument->canvas() : nullptr);
    // The margin covers outline and handles at the current zoom: 15 image pixels on each side at
    // zoom 0.5, and 6 at zoom 2.
    const float grow = 6.0f / zoom + 3.0f;
    return FOLMakeRect(m_position.origin.x - grow, m_position.origin.y - grow, m_position.size.width + 2 * grow,
                       m_position.size.height + 2 * grow);
}

int CDrawRect::getHandleCount() const
{
    // Shapes 3 and 4 have just two handles, at opposite corners: 1 at the bottom left, and 2,
    // which getHandle maps to the base's 5 at the top right.
    if (m_nShape == 3 || m_nShape == 4)
        return 2;
    return m_nShape == 1 ? 9 : 8;
}

FOLPoint CDrawRect::getHandle(int nHandle) const
{
    if ((m_nShape == 3 || m_nShape == 4) && nHandle == 2)
        nHandle = 5;
    return CDrawObj::getHandle(nHandle);
}

std::string CDrawRect::getHandleCursor(int nHandle) const
{
    if ((m_nShape == 3 || m_nShape == 4) && nHandle == 2)
        nHandle = 5;
    return CDrawObj::getHandleCursor(nHandle);
}

bool CDrawRect::intersects(const FOLRect& rect) const
{
    if (m_nShape == 0)
        return FOLIntersectsRect(rect, m_position);
    if (m_nShape == 2) {
        // Besides ruling out distant rectangles, this ensures that the position has a width and
        // height above zero, as rx and ry divide below.
        if (!FOLIntersectsRect(rect, m_position))
            return false;
        const double rx = m_position.size.width / 2.0, ry = m_position.size.height / 2.0;
        const double dx = (rect.origin.x - (m_position.origin.x + rx)) / rx;
        const double dy = (rect.origin.y - (m_position.origin.y + ry)) / ry;
        return dx * dx + dy * dy <= 1.0;
    }
    return false;
}

void CDrawRect::draw(CEnhancementCanvas* pView, QPainter& painter)
{
    if (pView)
        burn(pView, painter, m_position);
}

void CDrawRect::burn(CEnhancementCanvas* pView, QPainter& painter, const FOLRect& rect)
{
    // The photo is made at the first draw after the switch goes on. If that fails, m_pPhoto stays
    // null and the next draw tries again.
    if (m_blColorCorrection == 1 && m_blcanColorCorrect == 1 && !m_pPhoto)
        createPhotoObjForCorrection();
    if (m_pPhoto)
        m_pPhoto->burn(pView, painter, rect);
    // The flag hides only the outline; the correction above has already been drawn.
    if (FOLEnhancementContext().displayFlags() & kFlagHideSelection)
        return;
    const float zoom = zoomOf(pView);
    const QRectF r(m_position.origin.x, m_position.origin.y, m_position.size.width, m_position.size.height);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (m_nShape == 0) {
        const bool background = m_bIsBg != 0;
        QPen pen(background ? QColor(Qt::gray) : QColor(Qt::green));
        // Below zoom 1 the line is widened to stay one view pixel: at zoom 0.5 it is 2 image
        // pixels wide. From zoom 1 up, a green line stays one image pixel wide and grows with the
        // view, while the grey one keeps to one view pixel.
        pen.setWidthF(background || zoom < 1.0f ? kDefaultLineWidth / zoom : kDefaultLineWidth);
        painter.setPen(pen);
        painter.drawRect(r);
    } else if (m_nShape == 2) {
        QPen pen(Qt::green);
        pen.setWidthF(zoom < 1.0f ? kDefaultLineWidth / zoom : kDefaultLineWidth);
        painter.setPen(pen);
        painter.drawEllipse(r);
    }
    painter.restore();
}

void CDrawRect::drawTracker(CEnhancementCanvas* pView, QPainter& painter)
{
    CEnhancementContext& context = FOLEnhancementContext();
    if (context.displayFlags() & kFlagHideSelection)
        return;
    const int mode = context.currentMode();
    if (mode == kModeLasso && m_blColorCorrection == 1)
        return;
    if (mode == kModeColorCorrect && m_blColorCorrection == 0)
        return;
    // Set even in modes that draw nothing below, because hitTest sizes its handle squares from
    // this field as well.
    nTrackerSize = 5;
    if (mode != kModeColorCorrect)
        return;
    // Handles appear only while there is no photo; once there is one, a dashed outline takes their
    // place.
    if (!m_pPhoto) {
        CDrawObj::drawTracker(pView, painter);
        return;
    }
    const float zoom = zoomOf(pView);
    QPen pen(Qt::magenta);
    // Qt counts dash lengths in pen widths, so the dashes scale with the width set below.
    pen.setDashPattern({5, 5, 5, 5});
    pen.setDashOffset(0);
    pen.setWidthF(zoom < 1.0f ? kDefaultLineWidth / zoom : kDefaultLineWidth);
    pen.setCosmetic(false);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF r(m_position.origin.x, m_position.origin.y, m_position.size.width, m_position.size.height);
    if (m_nShape == 2)
        painter.drawEllipse(r);
    else
        painter.drawRect(r);
    painter.restore();
}

// The copy carries settings but no photo, so an undo copy holds no pixels. A field added here must
// be added to retrieveData too, or undo would not bring it back.
std::unique_ptr<CDrawObj> CDrawRect::clone(FOLMacEnhancementDocument*) const
{
    auto copy = std::make_unique<CDrawRect>();
    copy->copyBaseFields(*this);
    copy->m_blValueChanged = true;
    copy->m_nShape = m_nShape;
    copy->m_blMask = m_blMask;
    copy->m_blIsInvert = m_blIsInvert;
    copy->m_blColorCorrection = m_blColorCorrection;
    copy->m_blcanColorCorrect = m_blcanColorCorrect;
    copy->m_bIsBg = m_bIsBg;
    copy->m_PhotoFilter = m_PhotoFilter;
    copy->m_PhotoTone = m_PhotoTone;
    // While a photo holds the settings, the records are stale: the copy takes the photo's.
    if (m_pPhoto)
        m_pPhoto->createPhotoObjBackup(copy->m_PhotoFilter, copy->m_PhotoTone);
    return copy;
}

void CDrawRect::retrieveData(const CDrawObj& other)
{
    const auto* rect = dynamic_cast<const CDrawRect*>(&other);
    if (!rect)
        return;
    copyBaseFields(*rect);
    m_blValueChanged = true;
    m_nShape = rect->m_nShape;
    m_blMask = rect->m_blMask;
    m_blIsInvert = rect->m_blIsInvert;
    m_blColorCorrection = rect->m_blColorCorrection;
    m_blcanColorCorrect = rect->m_blcanColorCorrect;
    m_bIsBg = rect->m_bIsBg;
    m_PhotoFilter = rect->m_PhotoFilter;
    m_PhotoTone = rect->m_PhotoTone;
    // The switch's undo and redo: off puts the photo aside, on brings that same photo back
    // (the panel's edits refer to it), or builds a new one at the next draw.
    if (m_blColorCorrection == 1 && m_blcanColorCorrect == 1) {
        if (m_pPhoto) {
            // The records were just replaced, but the photo holds the settings in use, so they are
            // passed on and a rebuild is requested.
            m_pPhoto->takeSettings(m_PhotoFilter, m_PhotoTone);
            m_pPhoto->m_blValueChanged = true;
        } else {
            restorePhoto();
        }
    } else {
        parkPhoto();
    }
}

void CDrawRect::onSelect() { regionSelected(); }

void CDrawRect::onDeSelect() { regionDeselected(); }

void CDrawRect::encodeWithCoder(FOLArchiveWriter& coder) const
{
    CDrawObj::encodeWithCoder(coder);
    coder.encodeInt32(m_nShape);
}

// The base fields are read first, as they were written. If only the shape is missing or outside 0
// to 4, those fields have already been replaced, so an object that answered false no longer has
// its former state.
bool CDrawRect::initWithCoder(FOLArchiveReader& coder)
{
    int32_t shape = 0;
    if (!CDrawObj::initWithCoder(coder) || !coder.decodeInt32(shape) || shape < 0 || shape > 4)
        return false;
    // Fields that are not archived start from nothing, as after the platform's plain
    // initialisation: no tracker size, no settings.
    nTrackerSize = 0;
    m_PhotoFilter = image_filter_type{0, 0, 0, 0};
    m_PhotoTone = image_tone_type{};
    m_nShape = shape;
    return true;
}

bool CDrawRect::createPhotoObjForCorrection()
{
    FOLMacCMBitmap* image = m_pDocument ? m_pDocument->mCMBitmap() : nullptr;
    if (!image)
        return false;
    // Filled in by FOLMakeRegionImage and passed on with the region, because the region image is
    // larger than the shape and its place in the document image is known only from the crop.
    FOLRegionCrop crop;
    std::unique_ptr<FOLMacCMBitmap> region = FOLMakeRegionImage(*image, m_position, m_nShape, &crop);
    if (!region)
        return false;
    return makeCorrectionPhoto(m_pDocument, *region, crop);
}
