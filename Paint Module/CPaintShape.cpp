#include "CPaintShape.h"
#include "FOLUnits.h"

#include "CApplicationContext.h"
#include "CCommonInterfacePage.h"
#include "CEffectRecord.h"
#include "CPatternManager.h"
#include "FOLArchiver.h"
#include "FOLMac_DrawCanvas.h"
#include "FOLQImageBridge.h"

#include <QPainter>

#include <climits>
#include <cmath>
#include <filesystem>

namespace {

constexpr int kDefaultWorkingDivisor = 3;
constexpr float kBackgroundScale = 0.25f;
// The canvas fill painter's map mode for object bitmaps.
constexpr int kBitmapMapMode = 8;
// Object bitmaps larger than this on a side are not attempted.
constexpr float kMaxBitmapSide = 32767.0f;

// The unselected hit test of every page object: left and top (y + h) edges belong to it.
bool containsForHit(const FOLRect& r, const FOLPoint& p)
{
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y > r.origin.y &&
           p.y <= r.origin.y + r.size.height;
}

bool squareContains(const FOLRect& r, const FOLPoint& p)
{
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool intersects(const FOLRect& a, const FOLRect& b)
{
    const FOLRect r = Normalized(a), s = Normalized(b);
    if (r.size.width <= 0 || r.size.height <= 0 || s.size.width <= 0 || s.size.height <= 0)
        return false;
    return r.origin.x < s.origin.x + s.size.width && s.origin.x < r.origin.x + r.size.width &&
           r.origin.y < s.origin.y + s.size.height && s.origin.y < r.origin.y + r.size.height;
}

bool isEdgeHandle(int nHandle)
{
    return nHandle == 2 || nHandle == 4 || nHandle == 6 || nHandle == 8;
}

CApplicationContext* app()
{
    return CApplicationContext::shared();
}

QVariant preference(const char* key)
{
    CApplicationContext* context = app();
    return context ? context->getPrefrenceInfo(key) : QVariant();
}

int preferenceInt(const char* key, int fallback)
{
    const QVariant value = preference(key);
    bool ok = false;
    const int number = value.isValid() ? value.toInt(&ok) : 0;
    return ok ? number : fallback;
}

void invalidate(const CPaintObj* object)
{
    CCommonInterfacePage::InvalObj(object);
}

} // namespace

// --- life ------------------------------------------------------------------------------------

CPaintShape::CPaintShape(const FOLRect& rect, bool IsForCanvas) : CPaintObj(rect), m_bIsForCanvas(IsForCanvas)
{
    if (!IsForCanvas) {
        setProperty(PROP_ALPHA_OPACITY, 100);
        setOuterOutLineData(std::make_shared<COutLineData>(COutLineData::outlineTypeForKey(PROP_OUTER_OUTLINE)));
        setPatternTypeForOutline(PROP_OUTER_OUTLINE, FILL_TYPE_SOLID);
        setProperty(PROP_OUTER_OUTLINE_SIZE, 1);
        setPatternArgumentForOutline(PROP_OUTER_OUTLINE,
                                     CEffectRecord::preferenceColor("PrevOuterOutLineColor", folCalibratedColor(0, 0, 0)));
    }
    takeFillFromPreferences();
}

CPaintShape::CPaintShape(bool bIsForCanvas) : m_bIsForCanvas(bIsForCanvas)
{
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
    m_enumFillType = fillType;
    m_pFillPattern = CFillPattern::makePatternForFillType(fillType);
}

void CPaintShape::setPatternArgumentForFill(const QColor& color)
{
    if (auto* solid = dynamic_cast<CSolidFillPattern*>(m_pFillPattern.get()))
        solid->setSolidColor(color);
    else if (auto* gradient = dynamic_cast<CGradientFillPattern*>(m_pFillPattern.get()))
        gradient->m_nscGradient1 = color;
}

void CPaintShape::setPatternArgumentForFill(const std::string& texturePath)
{
    if (auto* texture = dynamic_cast<CTextureFillPattern*>(m_pFillPattern.get()))
        texture->setTextureFileName(texturePath);
}

void CPaintShape::setPatternArgumentForFill(int gradientMode, const QColor& color1, const QColor& color2, int bMode,
                                            int tWidth, int tHeight)
{
    auto* gradient = dynamic_cast<CGradientFillPattern*>(m_pFillPattern.get());
    if (!gradient)
        return;
    gradient->m_iBrushMode = bMode;
    if (bMode == BRUSH_MODE_TILED) {
        gradient->m_iTiledWidth = tWidth;
        gradient->m_iTiledHeight = tHeight;
    }
    gradient->setGradientColors({color1, color2});
    gradient->m_iFillMode = gradientMode;
}

void CPaintShape::setPatternArgumentForFill(const std::string& texturePath, int bMode, int tWidth, int tHeight)
{
    auto* texture = dynamic_cast<CTextureFillPattern*>(m_pFillPattern.get());
    if (!texture)
        return;
    texture->m_iBrushMode = bMode;
    if (bMode == BRUSH_MODE_TILED) {
        texture->m_iTiledWidth = tWidth;
        texture->m_iTiledHeight = tHeight;
    }
    texture->setTextureFileName(texturePath);
}

int CPaintShape::getFillType() const
{
    return m_pFillPattern ? m_pFillPattern->fillType() : -1;
}

QColor CPaintShape::getShapeSolidColor() const
{
    if (auto* solid = dynamic_cast<const CSolidFillPattern*>(m_pFillPattern.get()))
        return solid->m_clSolidColor;
    if (auto* gradient = dynamic_cast<const CGradientFillPattern*>(m_pFillPattern.get()))
        return gradient->m_nscGradient1;
    return QColor();
}

QColor CPaintShape::getShapeGradientStartColor() const
{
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
    if (id != PROP_TEXTURE_FILE || !texture || m_enumFillType != FILL_TYPE_TEXTURE)
        return {};
    return texture->m_strTextureFileName;
}

void CPaintShape::copyFillPatternDataFrom(const CPaintObj& source)
{
    auto* shape = dynamic_cast<const CPaintShape*>(&source);
    if (!shape || shape == this)
        return;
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
    setPatternTypeForFill(FILL_TYPE_SOLID);
    setPatternArgumentForFill(color);
}

QColor CPaintShape::fallbackColor() const
{
    return m_bIsForCanvas ? QColor::fromRgbF(1, 1, 1, 1) : folCalibratedColor(0, 0, 0);
}

// --- drawing ------------------------------------------------------------------------------------

float CPaintShape::bitmapScale(bool bExport, bool bIsForCanvas)
{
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
    return 1.0f / static_cast<float>(divisor);
}

bool CPaintShape::getBitmap(bool bExport, int iMapMode)
{
    setBmpImage(nullptr);
    setBmpCanvasImage(nullptr);

    const float scale = bitmapScale(bExport, m_bIsForCanvas);
    const FOLRect base = Normalized(m_rcBaseRect);
    const float fw = scale * base.size.width, fh = scale * base.size.height;
    if (!std::isfinite(fw) || !std::isfinite(fh) || fw > kMaxBitmapSide || fh > kMaxBitmapSide)
        return false;
    // A sliver still gets one pixel, so that the object keeps a bitmap to move and resize.
    const int width = std::max(1, static_cast<int>(fw));
    const int height = std::max(1, static_cast<int>(fh));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);

    const FOLMac_DrawCanvas gr;
    const CPatternManager manager;
    const FOLRect area = FOLMakeRect(0, 0, static_cast<float>(width), static_cast<float>(height));
    std::unique_ptr<Brush> brush =
        manager.GetPatternBrush(area, m_pFillPattern.get(), m_enumFillType, bExport, kBitmapMapMode);
    if (!brush) {
        replaceFillWithSolid(fallbackColor());
        brush = manager.GetPatternBrush(area, m_pFillPattern.get(), m_enumFillType, true, kBitmapMapMode);
    }

    {
        QPainter painter(&image);
        const QRectF rect(0, 0, width, height);
        switch (m_enumShape) {
        case SHAPE_RECTANGLE:
            gr.fillRectangle(painter, brush.get(),
                             m_bIsForCanvas && m_blIsHalfSize ? QRectF(0, 0, 0.5 * width, height) : rect);
            break;
        case SHAPE_ROUND_RECTANGLE: {
            const FOLPoint handle = getHandle(kRoundnessHandle);
            gr.fillRoundRectPath(painter, brush.get(), rect, QPointF(handle.x, handle.y), *this);
            break;
        }
        case SHAPE_ELLIPSE: gr.fillEllipse(painter, brush.get(), rect); break;
        default: break;  // kinds 3, 4 and unknown ones keep the empty bitmap
        }
    }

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
    const bool ok = CPaintObj::readWriteImageData(file, bStore);
    if (bStore || m_enumFillType != FILL_TYPE_TEXTURE)
        return ok;
    if (!getShapeStringPropertyValue(PROP_TEXTURE_FILE).empty()) {
        checkForModifiedFlag();
        return ok;
    }
    // A texture fill without a texture cannot be drawn: the shape falls back to a plain
    // fill of its own. The user's fill choices for new shapes stay as they are.
    replaceFillWithSolid(fallbackColor());
    setProperty(PROP_ALPHA_OPACITY, 100);
    setBmpImage(nullptr);
    m_bValueChanged = true;
    return ok;
}

void CPaintShape::checkForModifiedFlag()
{
    std::error_code error;
    const std::filesystem::path path(getShapeStringPropertyValue(PROP_TEXTURE_FILE));
    const FOLFileTime stamp = std::filesystem::last_write_time(path, error);
    if (!error && m_tmModifiedTimeFlagForTextureFile && *m_tmModifiedTimeFlagForTextureFile == stamp) {
        m_bValueChanged = false;
        return;
    }
    setBmpImage(nullptr);
    m_bValueChanged = true;
}

// --- handles ------------------------------------------------------------------------------------

int CPaintShape::getHandleCount() const
{
    return m_enumShape == SHAPE_ROUND_RECTANGLE ? 9 : 8;
}

FOLPoint CPaintShape::baseHandle(int nHandle) const
{
    const float x = m_rcPosition.origin.x, y = m_rcPosition.origin.y;
    const float w = m_rcPosition.size.width, h = m_rcPosition.size.height;
    const float midX = x + w / 2, midY = y + h / 2;
    switch (nHandle) {
    case 1: return {x - 4, y + h + 4};
    case 2: return {midX, y + h + 4};
    case 3: return {x + w + 4, y + h + 4};
    case 4: return {x + w + 4, midY};
    case 5: return {x + w + 4, y - 4};
    case 6: return {midX, y - 4};
    case 7: return {x - 4, y - 4};
    case 8: return {x - 4, midY};
    default: return {midX, midY};
    }
}

FOLPoint CPaintShape::getHandle(int nHandle) const
{
    if (m_enumShape == SHAPE_ROUND_RECTANGLE && nHandle == kRoundnessHandle) {
        const FOLRect r = Normalized(m_rcPosition);
        return {static_cast<float>(r.origin.x + r.size.width - 0.5 * m_ptRoundness.x()),
                static_cast<float>(r.origin.y + 0.5 * m_ptRoundness.y())};
    }
    if ((m_enumShape == 3 || m_enumShape == 4) && nHandle == 2)
        return baseHandle(5);
    return baseHandle(nHandle);
}

FOLRect CPaintShape::getHandleRect(int nHandle, float iZoomScale, int iDPI, int iDocumentMode) const
{
    const float zoom = iZoomScale == 0 ? 1.0f : iZoomScale;
    // A page without resolution would divide by zero; it is drawn at screen resolution.
    const int dpi = iDPI > 0 ? iDPI : 72;
    const float s = static_cast<float>(dpi * 10 / 72) / zoom * 0.5f * 95.0f / static_cast<float>(dpi);
    const float w = std::fabs(m_rcPosition.size.width), h = std::fabs(m_rcPosition.size.height);
    float half;
    if (iDocumentMode == 1)
        half = 2 * s;
    else if (m_enumShape == SHAPE_ROUND_RECTANGLE)
        half = (w < 400 && h < 400) ? 4 * s : 0.5f * s;
    else
        half = (w >= 400 || h >= 400) ? 4 * s : 0.5f * s;
    const FOLPoint c = getHandle(nHandle);
    return FOLMakeRect(c.x - half, c.y - half, 2 * half, 2 * half);
}

int CPaintShape::getHandleCursor(int nHandle) const
{
    if (m_bLock)
        return kLockCursor;
    if (m_enumShape == SHAPE_ROUND_RECTANGLE && nHandle == kRoundnessHandle)
        return kRoundnessCursor;
    if (nHandle < 1 || nHandle > 8)
        return kArrowCursor;
    if (isEdgeHandle(nHandle) && (hasRotationOrSkew() || g_CommonInterface().IsProportionChecked()))
        return kDenyCursor;
    switch (nHandle) {
    case 1:
    case 5: return 0;
    case 3:
    case 7: return 1;
    case 2:
    case 6: return 2;
    default: return 3;
    }
}

int CPaintShape::hitTest(const FOLPoint& point, float iZoomScale, bool bRotateFlag, bool bSelected,
                         int iDocumentMode, int iDPI) const
{
    const FOLRect position = Normalized(m_rcPosition);
    if (!bSelected)
        return containsForHit(position, point) ? 1 : 0;
    for (int handle = 1; handle <= getHandleCount(); ++handle) {
        if (!squareContains(getHandleRect(handle, iZoomScale, iDPI, iDocumentMode), point))
            continue;
        // A corner square overlapping the shape leaves the inside to moving the shape.
        if (handle == kRoundnessHandle || !containsForHit(position, point))
            return handle;
        return 0;
    }
    return 0;
}

bool CPaintShape::Intersects(const FOLRect& rect) const
{
    if (!intersects(rect, m_rcPosition))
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

int CPaintShape::flipHandle(int nHandle, bool horizontal)
{
    static constexpr int kHorizontal[9] = {0, 3, 2, 1, 8, 7, 6, 5, 4};
    static constexpr int kVertical[9] = {0, 7, 6, 5, 4, 3, 2, 1, 8};
    if (nHandle < 1 || nHandle > 8)
        return 0;
    return horizontal ? kHorizontal[nHandle] : kVertical[nHandle];
}

// --- moving and resizing --------------------------------------------------------------------------

void CPaintShape::moveTo(const FOLRect& rect)
{
    if (m_bLock)
        return;
    if (m_pBmpImage && (m_pBmpImage->pixelsWide() / 5 > std::fabs(rect.size.width) ||
                        m_pBmpImage->pixelsHigh() / 5 > std::fabs(rect.size.height)))
        return;
    invalidate(this);
    m_rcPosition = rect;
    updateBaseRect();
    invalidate(this);
}

bool CPaintShape::hasRotationOrSkew() const
{
    return getIntPropertyValue(PROP_ROTATION_ANGLE) != 0 || getIntPropertyValue(PROP_SKEW_DELTA_X) != 0 ||
           getIntPropertyValue(PROP_SKEW_DELTA_Y) != 0;
}

int CPaintShape::moveHandleTo(int nHandle, const FOLPoint& point, float iZoomScale)
{
    if (m_bLock)
        return nHandle;
    m_bFromMoveHandleTo = true;
    m_bTrackerStart = false;
    m_iOldWidth = m_rcPosition.size.width;
    m_iOldHeight = m_rcPosition.size.height;
    m_iOldBaseRectWidth = m_rcBaseRect.size.width;
    m_iOldBaseRectHeight = m_rcBaseRect.size.height;
    if (nHandle == kRoundnessHandle && m_enumShape == SHAPE_ROUND_RECTANGLE)
        return hasRotationOrSkew() ? nHandle : moveRoundnessHandle(point);
    if (nHandle < 1 || nHandle > 8)
        return nHandle;
    if (hasRotationOrSkew())
        return resizeLikeAnyObject(nHandle, point);
    return resizeByHandle(nHandle, point);
}

int CPaintShape::moveRoundnessHandle(const FOLPoint& point)
{
    const FOLRect r = Normalized(m_rcPosition);
    const float minX = r.origin.x, minY = r.origin.y, w = r.size.width, h = r.size.height;
    float x = point.x;
    if (point.x >= minX + w - 1)
        x = minX + w - 10;
    else if (point.x < minX + 0.5f * w)
        x = minX + 0.5f * w;
    float y = point.y <= minY + 1 ? minY + 10 : std::min(point.y, minY + 0.5f * h);
    m_ptRoundness = QPointF(2.0 * (minX + w - x), 2.0 * (y - minY));
    // The corners are part of the bitmap.
    m_bValueChanged = true;
    invalidate(this);
    return kRoundnessHandle;
}

int CPaintShape::resizeByHandle(int nHandle, const FOLPoint& point)
{
    if (isEdgeHandle(nHandle) && g_CommonInterface().IsProportionChecked())
        return nHandle;
    float X = m_rcPosition.origin.x, Y = m_rcPosition.origin.y;
    float W = m_rcPosition.size.width, H = m_rcPosition.size.height;
    const bool left = nHandle == 1 || nHandle == 7 || nHandle == 8;
    const bool right = nHandle == 3 || nHandle == 4 || nHandle == 5;
    const bool top = nHandle == 1 || nHandle == 2 || nHandle == 3;
    const bool bottom = nHandle == 5 || nHandle == 6 || nHandle == 7;
    if (left) {
        W = X + W - point.x;
        X = point.x;
    }
    if (right)
        W = point.x - X;
    if (top)
        H = point.y - Y;
    if (bottom) {
        H = Y + H - point.y;
        Y = point.y;
    }
    int handle = nHandle;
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

// The resize of every page object, which a rotated or skewed shape keeps: corners keep the
// proportions the object had when the step began, edges do nothing.
int CPaintShape::resizeLikeAnyObject(int nHandle, const FOLPoint& point)
{
    if (isEdgeHandle(nHandle))
        return nHandle;
    const float x = m_rcPosition.origin.x, y = m_rcPosition.origin.y;
    const float w = m_rcPosition.size.width, h = m_rcPosition.size.height;
    const float r = m_iOldHeight != 0 ? m_iOldWidth / m_iOldHeight : 1.0f;
    float H = (nHandle == 1 || nHandle == 3) ? point.y - y : h + (y - point.y);
    float W = H * r;
    float X = (nHandle == 3 || nHandle == 5) ? x : x - (W - w);
    float Y = (nHandle == 1 || nHandle == 3) ? y : y - (H - h);
    invalidate(this);
    if (m_pBmpImage && (W < m_pBmpImage->pixelsWide() / 5 || H < m_pBmpImage->pixelsHigh() / 5))
        return nHandle;
    const FOLRect wanted = FOLMakeRect(X, Y, W, H);
    moveTo(wanted);
    if (m_bRotation && m_iOldWidth != 0 && m_iOldHeight != 0) {
        const float bw = W * m_iOldBaseRectWidth / m_iOldWidth, bh = H * m_iOldBaseRectHeight / m_iOldHeight;
        m_rcBaseRect = FOLMakeRect(X + (W - bw) / 2, Y + (H - bh) / 2, bw, bh);
    } else if (!m_bRotation) {
        m_rcBaseRect = wanted;
    }
    return nHandle;
}

// --- undo copies and archive ------------------------------------------------------------------------

std::unique_ptr<CPaintObj> CPaintShape::Clone1() const
{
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
    if (&clone == this)
        return;
    removeAllPropertiesOfObject(true);
    m_MapWordToObProperties.clear();
    CPaintObj::retrieveData1(clone);
    auto* shape = dynamic_cast<const CPaintShape*>(&clone);
    if (!shape)
        return;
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
    CPaintObj::encodeWithCoder(coder);
    coder.encodeFloat(static_cast<float>(m_ptRoundness.x()));
    coder.encodeFloat(static_cast<float>(m_ptRoundness.y()));
    coder.encodeInt32(m_enumFillType);
    coder.encodeInt32(m_Transparency);
    coder.encodeInt32(m_enumShape);
    coder.encodeBool(m_blIsHalfSize);
    coder.encodeBool(m_bIsForCanvas);
    if (m_tmModifiedTimeFlagForTextureFile)
        coder.encodeInt64(static_cast<int64_t>(m_tmModifiedTimeFlagForTextureFile->time_since_epoch().count()));
    else
        coder.encodeNil();
    // The pattern's own class, which may differ from the recorded fill type; then the
    // pattern itself, last, since its archive may end with an optional Bool.
    const int32_t patternType = m_pFillPattern ? m_pFillPattern->fillType() : -1;
    coder.encodeInt32(patternType);
    if (patternType >= FILL_TYPE_SOLID)
        m_pFillPattern->encodeWithCoder(coder);
}

bool CPaintShape::initWithCoder(FOLArchiveReader& coder)
{
    if (!CPaintObj::initWithCoder(coder))
        return false;
    float rx = 0, ry = 0;
    int32_t fillType = 0, transparency = 0, kind = 0, patternType = -1;
    bool half = false, forCanvas = false;
    std::optional<FOLFileTime> date;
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
    if (!coder.decodeInt32(patternType) || patternType < -1 || patternType > FILL_TYPE_TEXTURE)
        return false;
    std::unique_ptr<CFillPattern> pattern = CFillPattern::makePatternForFillType(patternType);
    if (pattern && !pattern->initWithCoder(coder))
        return false;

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
