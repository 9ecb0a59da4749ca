/*
 * Draws a filled rectangle, rounded rectangle or ellipse into a bitmap of its own and handles its
 * resizing, undo copies and archiving. The fill lives twice, as a pattern object and as a recorded
 * type number; the type setter replaces both, and the value setters then write into the new
 * pattern, so the type must come first. getBitmap sizes the image by bitmapScale and has paintFill
 * turn the pattern into a brush. Changes that make the cached bitmap outdated set m_bValueChanged
 * or drop the bitmap. Handle drags end in moveTo, which may refuse a rectangle, so callers compare
 * m_rcPosition afterwards.
 */
#include "CPaintShape.h"
#include "FOLUnits.h"

#include "CApplicationContext.h"
#include "CCommonInterface.h"
#include "CEffectRecord.h"
#include "CFillPatternSlots.h"
#include "CPatternManager.h"
#include "FOLArchiver.h"
#include "FOLMac_DrawCanvas.h"
#include "FOLQImageBridge.h"
#include "I_UI_Object_Info_Updater.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

namespace {

// Used without an application context, and in place of a preference of zero or less.
constexpr int kDefaultWorkingDivisor = 3;
// A page background is the largest object, so its screen bitmap has a quarter of each side, a
// sixteenth of the pixels.
constexpr float kBackgroundScale = 0.25f;
// The canvas fill painter's map mode for object bitmaps.
constexpr int kBitmapMapMode = 8;
// Object bitmaps larger than this on a side are not attempted.
constexpr float kMaxBitmapSide = 32767.0f;

// Pixels of a bitmap side of the given length: a sliver still gets one pixel, so that the
// object keeps a bitmap to move and resize.
int bitmapSide(float length)
{
    // The range test comes before the cast because converting a non-finite or huge float to int is
    // undefined. A length of 0.4 gives 1 pixel, 133.3 gives 133, and NaN gives 1.
    return std::isfinite(length) && length < kMaxBitmapSide ? std::max(1, static_cast<int>(length)) : 1;
}

// Handles 1 to 8 run round the frame: odd numbers are corners, even ones the middles of the edges.
bool isEdgeHandle(int nHandle)
{
    return nHandle == 2 || nHandle == 4 || nHandle == 6 || nHandle == 8;
}

// May be null, so callers check the result before using it.
CApplicationContext* app()
{
    return CApplicationContext::shared();
}

QVariant preference(const char* key)
{
    CApplicationContext* context = app();
    // An invalid QVariant stands for "no application context", which lets callers fall back just
    // as they do for an invalid preference.
    return context ? context->getPrefrenceInfo(key) : QVariant();
}

int preferenceInt(const char* key, int fallback)
{
    // The fallback covers both a missing value and one that does not convert to a number; a stored
    // 0 is a real answer and is kept.
    const QVariant value = preference(key);
    bool ok = false;
    const int number = value.isValid() ? value.toInt(&ok) : 0;
    return ok ? number : fallback;
}

// The part of a half-size background's bitmap it fills: the left half and one pixel
// more, which the right half covers. Without it the smoothing of the scaled-up screen
// bitmap blends the last filled column with the empty one beside it, and the paper
// shows through where the halves meet.
QRectF leftHalfOf(int width, int height)
{
    // For a width of 101 the half is 50.5, rounded up to 51, plus one makes 52. The minimum keeps
    // a bitmap 1 pixel wide from getting a rectangle of 2.
    return QRectF(0, 0, std::min(double(width), std::ceil(0.5 * width) + 1), height);
}

void invalidate(const CPaintObj* object)
{
    g_CommonInterface().InvalObj(object);
}

} // namespace

// --- life ------------------------------------------------------------------------------------

CPaintShape::CPaintShape(const FOLRect& rect, bool IsForCanvas) : CPaintObj(rect), m_bIsForCanvas(IsForCanvas)
{
    // A page background gets neither opacity nor outline here, only the fill below.
    if (!IsForCanvas) {
        setProperty(PROP_ALPHA_OPACITY, 100);
        setOuterOutLineData(std::make_shared<COutLineData>(COutLineData::outlineTypeForKey(PROP_OUTER_OUTLINE)));
        setPatternTypeForOutline(PROP_OUTER_OUTLINE, FILL_TYPE_SOLID);
        setProperty(PROP_OUTER_OUTLINE_SIZE, 1);
        setPatternArgumentForOutline(PROP_OUTER_OUTLINE,
                                     CEffectRecord::preferenceColor("PrevOuterOutLineColor", folCalibratedColor(0, 0, 0)));
    }
    // The setters reached from here are virtual, but during construction they resolve to this
    // class's own versions.
    takeFillFromPreferences();
}

CPaintShape::CPaintShape(bool bIsForCanvas) : m_bIsForCanvas(bIsForCanvas)
{
    // No pattern exists after this constructor, although the recorded type already says solid.
    // Whoever uses it must supply the pattern, as Clone1 and initWithCoder do.
    if (!bIsForCanvas) {
        setProperty(PROP_ALPHA_OPACITY, 100);
        setOuterOutLineData(std::make_shared<COutLineData>(COutLineData::outlineTypeForKey(PROP_OUTER_OUTLINE)));
    }
}

CPaintShape::~CPaintShape() = default;

// A new shape starts with the fill the user chose last; reading the choices never changes them.
void CPaintShape::takeFillFromPreferences()
{
    const QColor red = folCalibratedColor(1, 0, 0);
    // In each case the type is set before the values: setting it creates the empty pattern that
    // the value setters fill.
    switch (preferenceInt("PrevFillModeForSHAPES", FILL_TYPE_SOLID)) {
    case FILL_TYPE_SOLID:
        setPatternTypeForFill(FILL_TYPE_SOLID);
        setPatternArgumentForFill(CEffectRecord::preferenceColor("PrevSoildColorForSHAPES", red));
        break;
    case FILL_TYPE_GRADIENT:
        setPatternTypeForFill(FILL_TYPE_GRADIENT);
        setPatternArgumentForFill(preferenceInt("PrevGradientFillTypeForSHAPES", GRADIENT_HORIZONTAL),
                                  CEffectRecord::preferenceColor("PrevStartColorForSHAPES", red),
                                  CEffectRecord::preferenceColor("PrevEndColorForSHAPES", folCalibratedColor(0, 0, 1)),
                                  BRUSH_MODE_NORMAL, 0, 0);
        break;
    case FILL_TYPE_TEXTURE: {
        const QVariant path = preference("PrevTextureFileNameInShapes");
        // Without a remembered texture path the shape starts solid black, not with a texture
        // pattern that names no file.
        if (path.isValid()) {
            setPatternTypeForFill(FILL_TYPE_TEXTURE);
            setPatternArgumentForFill(path.toString().toStdString(), BRUSH_MODE_NORMAL, 0, 0);
        } else {
            setPatternTypeForFill(FILL_TYPE_SOLID);
            setPatternArgumentForFill(folCalibratedColor(0, 0, 0));
        }
        break;
    }
    default: break;  // an unknown mode leaves the shape without a fill
    }
}

// --- fill ------------------------------------------------------------------------------------

void CPaintShape::setPatternTypeForFill(int fillType)
{
    // The pattern is replaced even when the type stays the same, so colours, gradient mode or
    // texture path set earlier are lost and must be set again.
    m_enumFillType = fillType;
    m_pFillPattern = CFillPattern::makePatternForFillType(fillType);
}

void CPaintShape::setPatternArgumentForFill(const QColor& color)
{
    FOLFillSetColor(m_pFillPattern.get(), color);
}

void CPaintShape::setPatternArgumentForFill(const std::string& texturePath)
{
    // Does nothing unless the current pattern is a texture, so a path can't end up in a solid or
    // gradient fill.
    if (auto* texture = dynamic_cast<CTextureFillPattern*>(m_pFillPattern.get()))
        texture->setTextureFileName(texturePath);
}

void CPaintShape::setPatternArgumentForFill(int gradientMode, const QColor& color1, const QColor& color2, int bMode,
                                            int tWidth, int tHeight)
{
    FOLFillSetGradient(m_pFillPattern.get(), gradientMode, color1, color2, bMode, tWidth, tHeight);
}

void CPaintShape::setPatternArgumentForFill(const std::string& texturePath, int bMode, int tWidth, int tHeight)
{
    FOLFillSetTexture(m_pFillPattern.get(), texturePath, bMode, tWidth, tHeight);
}

int CPaintShape::getFillType() const
{
    // Asks the pattern itself, so the answer can differ from m_enumFillType after setFillType or
    // setFillPattern, which change only one of the two.
    return m_pFillPattern ? m_pFillPattern->fillType() : -1;
}

QColor CPaintShape::getShapeSolidColor() const
{
    return FOLFillColor(m_pFillPattern.get());
}

QColor CPaintShape::getShapeGradientStartColor() const
{
    // The solid colour and the gradient start share the pattern's first slot, so one getter serves
    // both.
    return getShapeSolidColor();
}

QColor CPaintShape::getShapeGradientEndColor() const
{
    auto* gradient = dynamic_cast<const CGradientFillPattern*>(m_pFillPattern.get());
    return gradient ? gradient->m_nscGradient2 : QColor();
}

int CPaintShape::getShapeGradientFillMode() const
{
    auto* gradient = dynamic_cast<const CGradientFillPattern*>(m_pFillPattern.get());
    return gradient ? gradient->m_iFillMode : 0;
}

std::string CPaintShape::getShapeStringPropertyValue(PaintPropertyId id) const
{
    auto* texture = dynamic_cast<const CTextureFillPattern*>(m_pFillPattern.get());
    // Pattern class and recorded type must both say texture. An empty result therefore also means
    // that the two disagree, and readWriteImageData relies on that.
    if (id != PROP_TEXTURE_FILE || !texture || m_enumFillType != FILL_TYPE_TEXTURE)
        return {};
    return texture->m_strTextureFileName;
}

void CPaintShape::copyFillPatternDataFrom(const CPaintObj& source)
{
    auto* shape = dynamic_cast<const CPaintShape*>(&source);
    if (!shape || shape == this)
        return;
    // The pattern is cloned because each shape owns its own; a later colour change in one must not
    // show in the other.
    m_pFillPattern = shape->m_pFillPattern ? shape->m_pFillPattern->Clone() : nullptr;
    // The recorded type goes with the pattern, so that the two never tell different stories.
    m_enumFillType = shape->m_enumFillType;
}

void CPaintShape::updateFlipShapeFlag()
{
    if (m_pFillPattern)
        m_pFillPattern->UpdateFlipShapeFillingFlag();
}

void CPaintShape::replaceFillWithSolid(const QColor& color)
{
    // This order matters: the new solid pattern must exist before it can take the colour.
    setPatternTypeForFill(FILL_TYPE_SOLID);
    setPatternArgumentForFill(color);
}

QColor CPaintShape::fallbackColor() const
{
    // White looks like blank paper for a background; an ordinary shape in white could vanish on
    // the page, black stays visible.
    return m_bIsForCanvas ? QColor::fromRgbF(1, 1, 1, 1) : folCalibratedColor(0, 0, 0);
}

// --- drawing ------------------------------------------------------------------------------------

float CPaintShape::bitmapScale(bool bExport, bool bIsForCanvas)
{
    // Export is tested first, so a page background is exported at full size too, not at its
    // quarter scale.
    if (bExport)
        return 1.0f;
    if (bIsForCanvas)
        return kBackgroundScale;
    CApplicationContext* context = app();
    int divisor = context ? context->getProfileInt("Preferences", "WorkingBitmapSize", kDefaultWorkingDivisor)
                          : kDefaultWorkingDivisor;
    // Zero would divide by zero and a negative value mirror the size.
    if (divisor <= 0)
        divisor = kDefaultWorkingDivisor;
    // A setting of 4 gives 0.25: a shape 400 units wide is drawn on screen into 100 pixels.
    return 1.0f / static_cast<float>(divisor);
}

double CPaintShape::exportToWorkingScale() const
{
    // The ratio comes from the whole-pixel sides, not from the nominal scale. A background of 402
    // by 300 has a screen copy of 100 by 75, so the ratios are 4.02 and 4.
    const FOLRect base = Normalized(m_rcBaseRect);
    const float screen = bitmapScale(false, m_bIsForCanvas);
    const double sx = static_cast<double>(bitmapSide(base.size.width)) / bitmapSide(screen * base.size.width);
    const double sy = static_cast<double>(bitmapSide(base.size.height)) / bitmapSide(screen * base.size.height);
    // The geometric mean makes one factor out of two slightly different ones; 4.02 and 4 give
    // about 4.01.
    const double scale = std::sqrt(sx * sy);
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

QSize CPaintShape::bitmapPixelSize(bool bExport) const
{
    const float scale = bitmapScale(bExport, m_bIsForCanvas);
    const FOLRect base = Normalized(m_rcBaseRect);
    const float fw = scale * base.size.width, fh = scale * base.size.height;
    // The limit applies to the scaled size. A background 40000 wide passes on screen, at 10000
    // pixels, but is refused for export. The default QSize counts as empty, which getBitmap takes
    // as failure.
    if (!std::isfinite(fw) || !std::isfinite(fh) || fw > kMaxBitmapSide || fh > kMaxBitmapSide)
        return QSize();
    return QSize(bitmapSide(fw), bitmapSide(fh));
}

bool CPaintShape::picturesItsFillAlone() const
{
    // Alpha data that exists but reports nullity changes no pixels, so it doesn't count as an
    // effect. The other effect objects count as soon as they exist.
    const bool alpha = m_pAlphaData && !m_pAlphaData->checkForNullity();
    return !m_iFlipH && !m_iFlipV && !m_pColorData && !m_pBlurSharpData && !alpha && !m_pFrameData &&
           !m_pSkewPerspectiveObj && !m_pRotationData;
}

void CPaintShape::paintFill(QPainter& painter, int width, int height, bool bExport) const
{
    const FOLMac_DrawCanvas gr;
    const CPatternManager manager;
    const FOLRect area = FOLMakeRect(0, 0, static_cast<float>(width), static_cast<float>(height));
    std::unique_ptr<Brush> brush =
        manager.GetPatternBrush(area, m_pFillPattern.get(), m_enumFillType, bExport, kBitmapMapMode);
    // A texture that cannot be loaded paints nothing; a page would show a hole.
    const auto* texture = dynamic_cast<const TextureBrush*>(brush.get());
    // Only a background is tested for a missing texture image; an ordinary shape keeps its brush
    // and may stay empty.
    if (m_bIsForCanvas && texture && !texture->getTextureImageRep())
        brush.reset();
    if (!brush) {
        // Painted plain this time only: the stored fill stays the user's, so a texture that
        // is merely out of reach (an unplugged disk) shows again once it is back.
        CSolidFillPattern plain;
        plain.setSolidColor(fallbackColor());
        brush = manager.GetPatternBrush(area, &plain, FILL_TYPE_SOLID, true, kBitmapMapMode);
    }

    // The fill is painted as into a bitmap of its own, whatever the caller's painter does.
    painter.save();
    // With smoothing off the edges are hard, whatever hints the caller had set; the restore at the
    // end gives those back.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRectF rect(0, 0, width, height);
    switch (m_enumShape) {
    case SHAPE_RECTANGLE:
        // The half-size flag has an effect only on a background; an ordinary rectangle fills its
        // whole bitmap even if the flag is set.
        gr.fillRectangle(painter, brush.get(), m_bIsForCanvas && m_blIsHalfSize ? leftHalfOf(width, height) : rect);
        break;
    case SHAPE_ROUND_RECTANGLE: {
        // The handle comes in page coordinates, derived from m_rcPosition, while rect is in bitmap
        // pixels; the shape is passed along as well.
        const FOLPoint handle = getHandle(kRoundnessHandle);
        gr.fillRoundRectPath(painter, brush.get(), rect, QPointF(handle.x, handle.y), *this);
        break;
    }
    case SHAPE_ELLIPSE: gr.fillEllipse(painter, brush.get(), rect); break;
    default: break;  // kinds 3, 4 and unknown ones keep the empty bitmap
    }
    painter.restore();
}

std::optional<QColor> CPaintShape::opaqueFillColour(bool bExport) const
{
    // Ellipses, rounded corners and the half-size background leave pixels unfilled, so one colour
    // can't describe them. Gradients and textures are excluded by the recorded type.
    if (!picturesItsFillAlone() || m_enumShape != SHAPE_RECTANGLE || (m_bIsForCanvas && m_blIsHalfSize) ||
        m_enumFillType != FILL_TYPE_SOLID)
        return std::nullopt;
    // The brush comes from the same manager as in paintFill, so both agree on the colour. A solid
    // colour doesn't depend on the area, so one pixel is enough.
    const std::unique_ptr<Brush> brush = CPatternManager().GetPatternBrush(
        FOLMakeRect(0, 0, 1, 1), m_pFillPattern.get(), m_enumFillType, bExport, kBitmapMapMode);
    const auto* solid = dynamic_cast<const SolidBrush*>(brush.get());
    // No brush, an invalid colour or any translucency gives no answer, and the caller has to paint
    // with paintFill. Alpha 254 is already too little.
    if (!solid || !solid->solidColor().isValid() || solid->solidColor().alpha() != 255)
        return std::nullopt;
    return solid->solidColor();
}

bool CPaintShape::getBitmap(bool bExport, int iMapMode)
{
    // The old images go first, so each early return below leaves the shape without a bitmap
    // instead of with an outdated one.
    setBmpImage(nullptr);
    setBmpCanvasImage(nullptr);

    const QSize size = bitmapPixelSize(bExport);
    if (size.isEmpty())
        return false;
    QImage image = FOLNewImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    // New image memory isn't cleared. Whatever the fill doesn't cover, such as the corners round
    // an ellipse or the whole of kinds 3 and 4, must end up transparent.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted; the pixels must not be
        // read while painting is still active.
        QPainter painter(&image);
        paintFill(painter, size.width(), size.height(), bExport);
    }

    // Painting uses premultiplied colours, while the stored image and bitmap both take straight
    // alpha, so the conversion is done once for the two.
    const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    std::unique_ptr<FOLMacCMBitmap> bitmap = FOLBitmapFromImage(straight);
    if (!bitmap)
        return false;
    setPImage(straight);
    setBmpImage(std::shared_ptr<FOLMacCMBitmap>(std::move(bitmap)));
    return true;
}

bool CPaintShape::readWriteImageData(CxFile& file, bool bStore)
{
    // The base class result is returned in every case. Problems with the texture change the shape
    // but don't make the read fail.
    const bool ok = CPaintObj::readWriteImageData(file, bStore);
    if (bStore || m_enumFillType != FILL_TYPE_TEXTURE)
        return ok;
    // With a texture path the cached bitmap is checked against the file; without one the fill is
    // replaced below.
    if (!getShapeStringPropertyValue(PROP_TEXTURE_FILE).empty()) {
        checkForModifiedFlag();
        return ok;
    }
    // A texture fill without a texture cannot be drawn: the shape falls back to a plain
    // fill of its own. The user's fill choices for new shapes stay as they are.
    replaceFillWithSolid(fallbackColor());
    setProperty(PROP_ALPHA_OPACITY, 100);
    // Any bitmap just read belonged to the lost texture, so it is dropped and the shape marked as
    // changed.
    setBmpImage(nullptr);
    m_bValueChanged = true;
    return ok;
}

void CPaintShape::checkForModifiedFlag()
{
    std::error_code error;
    const std::filesystem::path path(getShapeStringPropertyValue(PROP_TEXTURE_FILE));
    // This overload reports a missing or unreadable file through error instead of throwing.
    const FOLFileTime stamp = std::filesystem::last_write_time(path, error);
    // The cached bitmap is kept only if the file can be read, a date was recorded and the two
    // match. In all other cases the bitmap is dropped. The recorded date itself isn't updated
    // here.
    if (!error && m_tmModifiedTimeFlagForTextureFile && FOLSameFileTime(*m_tmModifiedTimeFlagForTextureFile, stamp)) {
        m_bValueChanged = false;
        return;
    }
    setBmpImage(nullptr);
    m_bValueChanged = true;
}

// --- handles ------------------------------------------------------------------------------------

int CPaintShape::getHandleCount() const
{
    // The ninth is the roundness handle, on top of the eight of the frame.
    return m_enumShape == SHAPE_ROUND_RECTANGLE ? 9 : 8;
}

FOLPoint CPaintShape::getHandle(int nHandle) const
{
    if (m_enumShape == SHAPE_ROUND_RECTANGLE && nHandle == kRoundnessHandle) {
        // The handle sits one corner radius in from the right and lower edges. With x from 100 to
        // 300, a lower edge at 50 and roundness 40 by 20, it is at (280, 60).
        const FOLRect r = Normalized(m_rcPosition);
        return {static_cast<float>(r.origin.x + r.size.width - 0.5 * m_ptRoundness.x()),
                static_cast<float>(r.origin.y + 0.5 * m_ptRoundness.y())};
    }
    if ((m_enumShape == 3 || m_enumShape == 4) && nHandle == 2)
        return baseHandle(5);
    return baseHandle(nHandle);
}

float CPaintShape::handleHalfSide(float s) const
{
    if (m_enumShape != SHAPE_ROUND_RECTANGLE)
        return CPaintObj::handleHalfSide(s);
    const float w = std::fabs(m_rcPosition.size.width), h = std::fabs(m_rcPosition.size.height);
    // Both sides must be under 400 for the larger handle; a shape of 300 by 500 gets half of s.
    return (w < 400 && h < 400) ? 4 * s : 0.5f * s;
}

int CPaintShape::getHandleCursor(int nHandle) const
{
    // On a locked shape the roundness handle can't be dragged, so its special cursor isn't offered
    // and the base class decides.
    if (!m_bLock && m_enumShape == SHAPE_ROUND_RECTANGLE && nHandle == kRoundnessHandle)
        return kRoundnessCursor;
    return CPaintObj::getHandleCursor(nHandle);
}

int CPaintShape::hitTest(const FOLPoint& point, float iZoomScale, bool bRotateFlag, bool bSelected,
                         int iDocumentMode, int iDPI) const
{
    // The roundness handle answers even inside the shape, unless a corner square is met first.
    if (bSelected && m_enumShape == SHAPE_ROUND_RECTANGLE &&
        firstHandleAt(point, iZoomScale, iDPI, iDocumentMode) == kRoundnessHandle)
        return kRoundnessHandle;
    return CPaintObj::hitTest(point, iZoomScale, bRotateFlag, bSelected, iDocumentMode, iDPI);
}

bool CPaintShape::Intersects(const FOLRect& rect) const
{
    // The frame test comes first: a plain rectangle needs nothing more, and the other kinds only
    // narrow its answer.
    if (!CPaintObj::Intersects(rect))
        return false;
    if (m_enumShape == SHAPE_RECTANGLE)
        return true;
    if (m_enumShape != SHAPE_ROUND_RECTANGLE && m_enumShape != SHAPE_ELLIPSE)
        return false;
    const FOLRect r = Normalized(m_rcPosition);
    const double a = r.size.width / 2.0, b = r.size.height / 2.0;
    const double dx = (rect.origin.x - (r.origin.x + a)) / a;
    const double dy = (rect.origin.y - (r.origin.y + b)) / b;
    return dx * dx + dy * dy <= 1.0;
}

// --- moving and resizing --------------------------------------------------------------------------

void CPaintShape::moveTo(const FOLRect& rect)
{
    if (m_bLock)
        return;
    // Refuses a rectangle under a fifth of the bitmap's size on either side, which keeps a drag
    // from collapsing the shape. With a bitmap 100 pixels wide, a width of 19 is refused and 20
    // accepted. Without a bitmap there is no lower limit.
    if (m_pBmpImage && (m_pBmpImage->pixelsWide() / 5 > std::fabs(rect.size.width) ||
                        m_pBmpImage->pixelsHigh() / 5 > std::fabs(rect.size.height)))
        return;
    // Invalidated before and after the change, so that both the old and the new place are redrawn.
    invalidate(this);
    m_rcPosition = rect;
    updateBaseRect();
    invalidate(this);
}

int CPaintShape::moveHandleTo(int nHandle, const FOLPoint& point, float iZoomScale)
{
    if (m_bLock)
        return nHandle;
    beginHandleMove();
    // On a turned or skewed shape the roundness can't be dragged; the handle is returned and the
    // shape stays as it is.
    if (nHandle == kRoundnessHandle && m_enumShape == SHAPE_ROUND_RECTANGLE)
        return hasRotationOrSkew() ? nHandle : moveRoundnessHandle(point);
    if (nHandle < 1 || nHandle > 8)
        return nHandle;
    // A turned or skewed shape resizes like any object: corners keep the proportions.
    if (hasRotationOrSkew())
        return CPaintObj::moveHandleTo(nHandle, point, iZoomScale);
    return resizeByHandle(nHandle, point);
}

int CPaintShape::moveRoundnessHandle(const FOLPoint& point)
{
    const FOLRect r = Normalized(m_rcPosition);
    const float minX = r.origin.x, minY = r.origin.y, w = r.size.width, h = r.size.height;
    float x = point.x;
    // Past the right edge the handle stops 10 units inside it, and it can't go left of the middle,
    // where the roundness equals the full width. The y value below is limited in the same way,
    // from the lower edge up to mid-height.
    if (point.x >= minX + w - 1)
        x = minX + w - 10;
    else if (point.x < minX + 0.5f * w)
        x = minX + 0.5f * w;
    float y = point.y <= minY + 1 ? minY + 10 : std::min(point.y, minY + 0.5f * h);
    // The inverse of getHandle. With the right edge at 300 and the lower one at 50, a point at
    // (280, 60) gives a roundness of 40 by 20, which puts the handle back at (280, 60).
    m_ptRoundness = QPointF(2.0 * (minX + w - x), 2.0 * (y - minY));
    // The corners are part of the bitmap.
    m_bValueChanged = true;
    invalidate(this);
    return kRoundnessHandle;
}

int CPaintShape::resizeByHandle(int nHandle, const FOLPoint& point)
{
    // An edge handle changes one dimension alone, which would break the proportions the user asked
    // to keep.
    if (isEdgeHandle(nHandle) && g_CommonInterface().IsProportionChecked())
        return nHandle;
    float X = m_rcPosition.origin.x, Y = m_rcPosition.origin.y;
    float W = m_rcPosition.size.width, H = m_rcPosition.size.height;
    const bool left = nHandle == 1 || nHandle == 7 || nHandle == 8;
    const bool right = nHandle == 3 || nHandle == 4 || nHandle == 5;
    const bool top = nHandle == 1 || nHandle == 2 || nHandle == 3;
    const bool bottom = nHandle == 5 || nHandle == 6 || nHandle == 7;
    if (left) {
        // The width is computed from the old X, so it must come before X is overwritten; the right
        // edge stays put. With X 100 and W 200, a drag to 150 gives X 150 and W 150.
        W = X + W - point.x;
        X = point.x;
    }
    if (right)
        W = point.x - X;
    if (top)
        H = point.y - Y;
    if (bottom) {
        // Y is the lower edge, with y pointing up. A lower handle therefore moves Y and keeps the
        // upper edge, while an upper handle changes only the height.
        H = Y + H - point.y;
        Y = point.y;
    }
    int handle = nHandle;
    // A negative width means the dragged edge crossed the opposite one. With X 100 and W 200,
    // dragging the right edge to 60 gives W -40, which becomes X 60 and W 40, and the drag goes on
    // with the mirrored handle.
    if (W < 0) {
        X += W;
        W = -W;
        handle = flipHandle(handle, true);
    }
    if (H < 0) {
        Y += H;
        H = -H;
        handle = flipHandle(handle, false);
    }
    const FOLRect wanted = FOLMakeRect(X, Y, W, H);
    moveTo(wanted);
    // A refused resize keeps the rectangle, so the drag goes on with the handle it had.
    return m_rcPosition == wanted ? handle : nHandle;
}

void CPaintShape::Select(bool b32Bit)
{
    // Select and deSelect differ only in the flag passed on; the updater is a local that lives for
    // this one call.
    CShape_Obj_Info_Updater updater;
    notifySelection(updater, true);
}

void CPaintShape::deSelect()
{
    CShape_Obj_Info_Updater updater;
    notifySelection(updater, false);
}

// --- undo copies and archive ------------------------------------------------------------------------

std::unique_ptr<CPaintObj> CPaintShape::Clone1() const
{
    // This constructor reads no fill preferences, so the copy's fill comes only from this shape.
    // The pattern is cloned below, so later edits to the live shape don't reach the undo copy.
    auto copy = std::make_unique<CPaintShape>(m_bIsForCanvas);
    copyBaseDataTo(*copy);
    copy->m_ptRoundness = m_ptRoundness;
    copy->m_enumFillType = m_enumFillType;
    copy->m_enumShape = m_enumShape;
    copy->m_pFillPattern = m_pFillPattern ? m_pFillPattern->Clone() : nullptr;
    copy->m_bFlipObjectFlag = m_bFlipObjectFlag;
    copy->m_blIsHalfSize = m_blIsHalfSize;
    copy->m_tmModifiedTimeFlagForTextureFile = m_tmModifiedTimeFlagForTextureFile;
    // The page file keeps the transparency, so an undo must give it back too.
    copy->m_Transparency = m_Transparency;
    return copy;
}

void CPaintShape::retrieveData1(const CPaintObj& clone)
{
    // A null result leaves the shape's own fields below untouched.
    auto* shape = retrieveBaseData1<CPaintShape>(clone);
    if (!shape)
        return;
    // Cloned again instead of moved, so the undo copy keeps its pattern and can be used another
    // time.
    m_pFillPattern = shape->m_pFillPattern ? shape->m_pFillPattern->Clone() : nullptr;
    m_enumFillType = shape->m_enumFillType;
    m_enumShape = shape->m_enumShape;
    m_ptRoundness = shape->m_ptRoundness;
    m_Transparency = shape->m_Transparency;
    m_bFlipObjectFlag = shape->m_bFlipObjectFlag;
    m_blIsHalfSize = shape->m_blIsHalfSize;
    m_tmModifiedTimeFlagForTextureFile = shape->m_tmModifiedTimeFlagForTextureFile;
}

void CPaintShape::encodeWithCoder(FOLArchiveWriter& coder) const
{
    // The order of the values is the format: initWithCoder reads them in exactly this sequence, so
    // a change here needs the same change there.
    CPaintObj::encodeWithCoder(coder);
    coder.encodeFloat(static_cast<float>(m_ptRoundness.x()));
    coder.encodeFloat(static_cast<float>(m_ptRoundness.y()));
    coder.encodeInt32(m_enumFillType);
    coder.encodeInt32(m_Transparency);
    coder.encodeInt32(m_enumShape);
    coder.encodeBool(m_blIsHalfSize);
    coder.encodeBool(m_bIsForCanvas);
    // The date is either a 64-bit tick count or a nil; the reader looks at the type of the next
    // value to tell which.
    if (m_tmModifiedTimeFlagForTextureFile)
        coder.encodeInt64(static_cast<int64_t>(m_tmModifiedTimeFlagForTextureFile->time_since_epoch().count()));
    else
        coder.encodeNil();
    // The pattern's own class, which may differ from the recorded fill type; then the
    // pattern itself, last, since its archive may end with an optional Bool.
    const int32_t patternType = m_pFillPattern ? m_pFillPattern->fillType() : -1;
    coder.encodeInt32(patternType);
    // Without a pattern the number is -1 and nothing follows it, so the null pointer is never
    // used.
    if (patternType >= FILL_TYPE_SOLID)
        m_pFillPattern->encodeWithCoder(coder);
}

bool CPaintShape::initWithCoder(FOLArchiveReader& coder)
{
    if (!CPaintObj::initWithCoder(coder))
        return false;
    // Everything is read into locals first, so a damaged archive leaves this class's own fields as
    // they were; the base values have been read by then.
    float rx = 0, ry = 0;
    int32_t fillType = 0, transparency = 0, kind = 0, patternType = -1;
    bool half = false, forCanvas = false;
    std::optional<FOLFileTime> date;
    // Non-finite roundness is rejected here because getHandle would carry it straight into the
    // handle's position.
    if (!coder.decodeFloat(rx) || !coder.decodeFloat(ry) || !std::isfinite(rx) || !std::isfinite(ry) ||
        !coder.decodeInt32(fillType) || !coder.decodeInt32(transparency) || !coder.decodeInt32(kind) ||
        !coder.decodeBool(half) || !coder.decodeBool(forCanvas))
        return false;
    if (coder.nextType() == FOLArchiveType::Nil) {
        if (!coder.decodeNil())
            return false;
    } else {
        int64_t ticks = 0;
        if (!coder.decodeInt64(ticks))
            return false;
        date = FOLFileTime(FOLFileTime::duration(ticks));
    }
    // The number selects the class that reads the remaining values, so one outside -1 to
    // FILL_TYPE_TEXTURE fails the load before any pattern is made.
    if (!coder.decodeInt32(patternType) || patternType < -1 || patternType > FILL_TYPE_TEXTURE)
        return false;
    std::unique_ptr<CFillPattern> pattern = CFillPattern::makePatternForFillType(patternType);
    // For -1 there is no pattern and nothing more to read; the shape is then restored without one.
    if (pattern && !pattern->initWithCoder(coder))
        return false;

    // From here on nothing can fail, so the fields change together or not at all.
    m_ptRoundness = QPointF(rx, ry);
    m_enumFillType = fillType;
    m_Transparency = transparency;
    m_enumShape = kind;
    m_blIsHalfSize = half;
    m_bIsForCanvas = forCanvas;
    m_tmModifiedTimeFlagForTextureFile = date;
    m_pFillPattern = std::move(pattern);
    return true;
}
