// Handles, hit testing, moving and resizing by handle, the selection frame and the effect
// flags the palettes show: what every page object shares once it is selected.
#include "CPaintObj.h"

#include "CApplicationContext.h"
#include "CCommonInterface.h"
#include "FOLStrokePieces.h"
#include "FOLUnits.h"
#include "I_UI_Object_Info_Updater.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The unselected hit test of every page object: its left and top (y + h) edges belong to
// it, its right and bottom edges do not.
bool containsForHit(const FOLRect& r, const FOLPoint& p)
{
    // A point at (0, 10) hits a rectangle from (0, 0) to (10, 10), while (10, 0) misses on both
    // axes. A rectangle with no width or no height is never hit, and a negative size must be
    // normalized by the caller first.
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y > r.origin.y &&
           p.y <= r.origin.y + r.size.height;
}

// Used for handle squares. Here the low edges count and the high ones do not, so the y rule is the
// reverse of containsForHit.
bool squareContains(const FOLRect& r, const FOLPoint& p)
{
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

// Handles 1 to 8 run around the frame from the top left: even numbers sit at the middle of a side,
// odd ones at a corner.
bool isEdgeHandle(int nHandle)
{
    return nHandle == 2 || nHandle == 4 || nHandle == 6 || nHandle == 8;
}

bool isCornerHandle(int nHandle)
{
    return nHandle == 1 || nHandle == 3 || nHandle == 5 || nHandle == 7;
}

// Handle sizes are divided by the zoom, so a zero, infinite or NaN zoom has to be replaced before
// it reaches them.
float zoomOrOne(float zoom)
{
    return zoom == 0 || !std::isfinite(zoom) ? 1.0f : zoom;
}

// A page without resolution would divide by zero; it is treated as screen resolution.
int dpiOrScreen(int dpi)
{
    return dpi > 0 ? dpi : 72;
}

} // namespace

// --- handles ------------------------------------------------------------------------------------

FOLPoint CPaintObj::baseHandle(int nHandle) const
{
    // The y axis points up: y is the bottom edge and y + h the top one, so handles 1 to 3 lie
    // above the object and 5 to 7 below it.
    const float x = m_rcPosition.origin.x, y = m_rcPosition.origin.y;
    const float w = m_rcPosition.size.width, h = m_rcPosition.size.height;
    const float midX = x + w / 2, midY = y + h / 2;
    // A line running along the other diagonal has its side handles on the far side.
    const bool lineFlipped = objectKind() == PaintObjectKind::Line && m_bFlipObjectFlag;
    switch (nHandle) {
    // Handles normally stand 4 units outside the frame. For a flipped line the left and right
    // handles swap sides and lose that horizontal gap, but keep the vertical one.
    case 1: return {lineFlipped ? x + w : x - 4, y + h + 4};
    case 2: return {midX, y + h + 4};
    case 3: return {lineFlipped ? x : x + w + 4, y + h + 4};
    case 4: return {lineFlipped ? x : x + w + 4, midY};
    case 5: return {lineFlipped ? x : x + w + 4, y - 4};
    case 6: return {midX, y - 4};
    case 7: return {lineFlipped ? x + w : x - 4, y - 4};
    case 8: return {lineFlipped ? x + w : x - 4, midY};
    // A number outside 1 to 8, such as the ninth handle, lands on the centre of the object.
    default: return {midX, midY};
    }
}

FOLPoint CPaintObj::getHandle(int nHandle) const
{
    return baseHandle(nHandle);
}

float CPaintObj::handleHalfSide(float s) const
{
    // An object at least 400 units wide or high gets handle squares eight times larger. The
    // absolute value lets a rectangle with negative size pass the same test.
    const float w = std::fabs(m_rcPosition.size.width), h = std::fabs(m_rcPosition.size.height);
    return (w >= 400 || h >= 400) ? 4 * s : 0.5f * s;
}

FOLRect CPaintObj::getHandleRect(int nHandle, float iZoomScale, int iDPI, int iDocumentMode) const
{
    const float zoom = zoomOrOne(iZoomScale);
    const int dpi = dpiOrScreen(iDPI);
    // The product dpi * 10 / 72 is an integer division. At 72 dpi and zoom 1 this gives 10 * 0.5 *
    // 95 / 72, about 6.6, so an ordinary handle is about 6.6 units wide. Dividing by the zoom
    // keeps its size on screen roughly constant.
    const float s = static_cast<float>(dpi * 10 / 72) / zoom * 0.5f * 95.0f / static_cast<float>(dpi);
    // Document mode 1 uses a fixed half side of 2 * s, whatever the size of the object.
    const float half = iDocumentMode == 1 ? 2 * s : handleHalfSide(s);
    const FOLPoint c = getHandle(nHandle);
    return FOLMakeRect(c.x - half, c.y - half, 2 * half, 2 * half);
}

int CPaintObj::hitTest(const FOLPoint& point, float iZoomScale, bool bRotateFlag, bool bSelected, int iDocumentMode,
                       int iDPI) const
{
    // The stored size may be negative, and the containment test would then never match.
    const FOLRect position = Normalized(m_rcPosition);
    if (!bSelected)
        return containsForHit(position, point) ? 1 : 0;
    // Once selected, the body wins over any handle square that reaches into it. The result 0
    // therefore stands for both the body and a complete miss, while an unselected object answers 1
    // for its body.
    if (containsForHit(position, point))
        return 0;
    return firstHandleAt(point, iZoomScale, iDPI, iDocumentMode);
}

int CPaintObj::firstHandleAt(const FOLPoint& point, float iZoomScale, int iDPI, int iDocumentMode) const
{
    // Where squares overlap, as on a very small object, the lowest handle number wins.
    for (int handle = 1; handle <= getHandleCount(); ++handle) {
        // Document mode 1 offers the corners alone, which also rules out any handle numbered above
        // 8.
        if (iDocumentMode == 1 && !isCornerHandle(handle))
            continue;
        if (squareContains(getHandleRect(handle, iZoomScale, iDPI, iDocumentMode), point))
            return handle;
    }
    return 0;
}

bool CPaintObj::Intersects(const FOLRect& rect) const
{
    const FOLRect r = Normalized(rect), s = Normalized(m_rcPosition);
    if (r.size.width <= 0 || r.size.height <= 0 || s.size.width <= 0 || s.size.height <= 0)
        return false;
    // The comparisons are strict, so rectangles that merely share an edge do not intersect.
    return r.origin.x < s.origin.x + s.size.width && s.origin.x < r.origin.x + r.size.width &&
           r.origin.y < s.origin.y + s.size.height && s.origin.y < r.origin.y + r.size.height;
}

bool CPaintObj::inRect(const FOLRect& rect) const
{
    const FOLRect r = Normalized(rect), p = Normalized(m_rcPosition);
    // Shared edges count as inside here, unlike in Intersects, and an object without width or
    // height can still be contained.
    return p.origin.x >= r.origin.x && p.origin.y >= r.origin.y &&
           p.origin.x + p.size.width <= r.origin.x + r.size.width &&
           p.origin.y + p.size.height <= r.origin.y + r.size.height;
}

int CPaintObj::flipHandle(int nHandle, bool horizontal)
{
    // Each table maps a handle to its mirror image and is its own inverse: horizontally 1 and 3
    // swap, vertically 1 and 7 do, and handles on the mirror axis map to themselves. Index 0 is
    // filler so that handle numbers index directly.
    static constexpr int kHorizontal[9] = {0, 3, 2, 1, 8, 7, 6, 5, 4};
    static constexpr int kVertical[9] = {0, 7, 6, 5, 4, 3, 2, 1, 8};
    if (nHandle < 1 || nHandle > 8)
        return 0;
    return horizontal ? kHorizontal[nHandle] : kVertical[nHandle];
}

// --- moving and resizing ------------------------------------------------------------------------

void CPaintObj::moveTo(const FOLRect& rect)
{
    if (m_bLock || !m_pBmpImage)
        return;
    // This call must come before the rectangle changes, so that it still sees the object at its
    // old place.
    g_CommonInterface().InvalObj(this);
    m_rcPosition = rect;
    updateBaseRect();
    // A handle drag redraws once its resize step is done.
    if (!m_bFromMoveHandleTo)
        g_CommonInterface().InvalObj(this);
}

bool CPaintObj::hasRotationOrSkew() const
{
    return getIntPropertyValue(PROP_ROTATION_ANGLE) != 0 || getIntPropertyValue(PROP_SKEW_DELTA_X) != 0 ||
           getIntPropertyValue(PROP_SKEW_DELTA_Y) != 0;
}

// Records the sizes before a resize step. moveHandleTo needs them for the proportion and for
// scaling the base rectangle, so this has to run before m_rcPosition changes. The flag set here
// also holds back the second InvalObj in moveTo.
void CPaintObj::beginHandleMove()
{
    m_bFromMoveHandleTo = true;
    m_bTrackerStart = false;
    m_iOldWidth = m_rcPosition.size.width;
    m_iOldHeight = m_rcPosition.size.height;
    m_iOldBaseRectWidth = m_rcBaseRect.size.width;
    m_iOldBaseRectHeight = m_rcBaseRect.size.height;
}

int CPaintObj::moveHandleTo(int nHandle, const FOLPoint& point, float iZoomScale)
{
    if (m_bLock)
        return nHandle;
    beginHandleMove();
    CApplicationContext* context = CApplicationContext::shared();
    const bool symmetric = context && context->isShiftKeyDown();

    // A side handle changes one dimension alone, which would break a kept proportion, and it is
    // refused for a rotated or skewed object too. getHandleCursor applies the same condition, so
    // keep the two in step.
    if (isEdgeHandle(nHandle) && (hasRotationOrSkew() || g_CommonInterface().IsProportionChecked()))
        return nHandle;

    const float x = m_rcPosition.origin.x, y = m_rcPosition.origin.y;
    const float w = m_rcPosition.size.width, h = m_rcPosition.size.height;
    const float px = point.x, py = point.y;
    // A flat object has no proportion to keep: its width then stays as it is.
    const bool hasRatio = m_iOldHeight != 0 && std::isfinite(m_iOldWidth / m_iOldHeight);
    // The proportion comes from the size at the start of this step, not from the start of the
    // whole drag.
    const float r = hasRatio ? m_iOldWidth / m_iOldHeight : 0;
    auto widthFor = [&](float H) { return hasRatio ? H * r : w; };
    float X = x, Y = y, W = w, H = h;
    // Any other number, including the ninth handle, resizes like the top left corner.
    const int handle = (nHandle >= 1 && nHandle <= 8) ? nHandle : 1;
    switch (handle) {
    case 1:
    case 3:
        // With Shift the centre stays put. Take a 200 by 100 object at (0, 0) with the pointer at
        // y = 120: Y becomes -20, H 140, W 280 and X -40, so the centre is still (100, 50).
        if (symmetric) {
            Y = y - (py - (y + h));
            H = py - Y;
            W = widthFor(H);
            X = x - (W - w) / 2;
        } else {
            // Corners follow the pointer's y alone and derive the width from it. For a 200 by 100
            // object at (0, 0) and y = 150, H is 150 and W 300. Handle 1 then sets X to -100,
            // which keeps the right edge at 200.
            H = py - y;
            W = widthFor(H);
            X = handle == 1 ? x - (W - w) : x;
        }
        break;
    case 5:
    case 7:
        if (symmetric) {
            Y = py;
            H = h + 2 * (y - py);
            W = widthFor(H);
            X = x - (W - w) / 2;
        } else {
            // The bottom corners keep the top edge fixed: with the same object and y = -20, H is
            // 120 and Y is -20, so the top remains at 100.
            H = h + (y - py);
            W = widthFor(H);
            X = handle == 7 ? x - (W - w) : x;
            Y = y - (H - h);
        }
        break;
    case 2:
        if (symmetric) {
            Y = y - (py - (y + h));
            H = py - Y;
        } else {
            H = py - y;
        }
        break;
    case 6:
        // The bottom edge follows the pointer. The height grows by the distance moved, or by twice
        // that with Shift, so that the top edge moves equally far the other way.
        Y = py;
        H = symmetric ? h + 2 * (y - py) : h + (y - py);
        break;
    case 4:
        if (symmetric) {
            X = x - (px - (x + w));
            W = px - X;
        } else {
            W = px - x;
        }
        break;
    case 8:
        // Same scheme as handle 6, on the left edge: without Shift the right edge stays where it
        // was.
        X = px;
        W = symmetric ? w + 2 * (x - px) : w + (x - px);
        break;
    default: break;
    }

    g_CommonInterface().InvalObj(this);
    // Neither side may fall below a fifth of the bitmap's pixel size: a bitmap 500 pixels wide
    // refuses any width under 100. This also stops a drag past the opposite edge, where the size
    // turns negative.
    if (m_pBmpImage && (W < m_pBmpImage->pixelsWide() / 5 || H < m_pBmpImage->pixelsHigh() / 5))
        return nHandle;
    const FOLRect wanted = FOLMakeRect(X, Y, W, H);
    moveTo(wanted);
    // moveTo can decline the change, for instance without a bitmap, and the base rectangle must
    // then stay as it is. Being set after moveTo, the value below replaces the one from
    // updateBaseRect.
    if (m_rcPosition == wanted) {
        if (m_bRotation && m_iOldWidth != 0 && m_iOldHeight != 0) {
            // The base rectangle of a rotated object scales with its frame and stays centred in
            // it. If the frame grows from 200 by 100 to 300 by 150, a base of 160 by 80 becomes
            // 240 by 120, inset by 30 and 15.
            const float bw = W * m_iOldBaseRectWidth / m_iOldWidth, bh = H * m_iOldBaseRectHeight / m_iOldHeight;
            m_rcBaseRect = FOLMakeRect(X + (W - bw) / 2, Y + (H - bh) / 2, bw, bh);
        } else if (!m_bRotation) {
            m_rcBaseRect = wanted;
        }
    }
    return nHandle;
}

// --- cursors ---------------------------------------------------------------------------------------

int CPaintObj::getHandleCursor(int nHandle) const
{
    // The lock is tested first, so even a locked text object shows the lock cursor.
    if (m_bLock)
        return kLockCursor;
    if (objectKind() == PaintObjectKind::Text || nHandle < 1 || nHandle > 8)
        return kArrowCursor;
    if (isEdgeHandle(nHandle) && (hasRotationOrSkew() || g_CommonInterface().IsProportionChecked()))
        return kDenyCursor;
    // Opposite handles share a cursor: 0 and 1 for the two diagonals, 2 for top and bottom, 3 for
    // the left and right sides.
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

// Rotation has a separate cursor for each corner, and other handles get the arrow.
int CPaintObj::getRotationCursor(int nHandle) const
{
    switch (nHandle) {
    case 1: return 4;
    case 3: return 5;
    case 5: return 6;
    case 7: return 7;
    default: return kArrowCursor;
    }
}

// --- the selection frame ------------------------------------------------------------------------------

bool CPaintObj::trackerTargetIsOpaque(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device && device->devType() == QInternal::Widget;
}

QPen CPaintObj::trackerPen(const QColor& colour, const QList<qreal>& dashes)
{
    // Cosmetic and one pixel wide: the raster engine steps such a pen along the frame
    // itself instead of building the dashes as an outline and filling it, and the frame
    // keeps its screen width at every zoom.
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    pen.setDashPattern(dashes);
    return pen;
}

void CPaintObj::drawTracker(QPainter& painter, int trackerstate, float iZoomScale, int bShowTracker, int iDPI,
                            int iDocMode)
{
    if (trackerstate != 1 && trackerstate != 2)
        return;
    const float z = zoomOrOne(iZoomScale);
    const int dpi = dpiOrScreen(iDPI);
    const int g = dpi * 10 / 72;
    // The cast drops the fraction before the scaling by 95 / dpi. At 72 dpi and zoom 1, g is 10
    // and o is 5 * 95 / 72 = 6, so q is 3 and the squares are 6 units wide.
    const int o = static_cast<int>(static_cast<float>(g) / z * 0.5f) * 95 / dpi;
    const int q = o / 2;
    auto square = [&](const FOLPoint& c) { return QRectF(c.x - q, c.y - q, 2 * q, 2 * q); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Difference keeps the frame visible on any background.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    // The ninth handle exists only for objects that report more than eight, and it is left out
    // once rotation data is present.
    if (getHandleCount() > 8 && !m_pRotationData)
        painter.fillRect(square(getHandle(9)), Qt::white);
    // Dashes of 4 screen pixels on and 5 off.
    QPen pen = trackerPen(Qt::black, {4, 5});
    // In Difference mode black leaves an opaque pixel unchanged but makes a transparent one
    // opaque. The black strokes in the loop therefore matter for images and other targets, and can
    // be skipped on a widget.
    const bool opaque = trackerTargetIsOpaque(painter);
    QPainterPath path;
    for (int handle = 1; handle <= 8; ++handle) {
        const FOLPoint c = getHandle(handle);
        if (objectKind() != PaintObjectKind::Text)
            painter.fillRect(square(c), Qt::white);
        if (handle == 1) {
            // With bShowTracker equal to 1 the path never gets beyond this point, so the squares
            // appear without a frame.
            path.moveTo(c.x, c.y);
        } else if (bShowTracker != 1) {
            path.lineTo(c.x, c.y);
            if (!opaque)
                FOLStrokeOnPaintingThread(painter, path, pen);
        }
    }
    // Adds the side from handle 8 back to handle 1.
    path.closeSubpath();
    // White inverts what lies beneath it. Where a dash crosses a handle square the pixels are
    // inverted twice and return to their former colour, so the dash stays visible there.
    pen.setColor(Qt::white);
    FOLStrokeOnPaintingThread(painter, path, pen);
    painter.restore();
    (void)iDocMode;
}

// --- effect flags ----------------------------------------------------------------------------------------

void CPaintObj::onSelectUpdateUI(I_UI_Object_Info_Updater& updater)
{
    // An outline counts as in use when it departs from full opacity or has a nonzero m_iOutline.
    // The groups below follow the same idea: a flag is set when some value differs from its
    // neutral setting.
    auto outlineInUse = [](const std::shared_ptr<COutLineData>& outline) {
        return outline && (outline->m_iOutlineOpacity < 100 || outline->m_iOutline != 0);
    };
    updater.m_bOutline =
        outlineInUse(m_pCenterOutlineData) || outlineInUse(m_pInnerOutlineData) || outlineInUse(m_pOuterOutlineData);

    if (m_pGlowData) {
        const auto& in = m_pGlowData->m_stInnerGlowParameters;
        const auto& out = m_pGlowData->m_stOuterGlowParameters;
        updater.m_bGlow = in.Size != 0 || out.Size != 0 || in.Spread <= 99 || out.Spread <= 99 || in.Opacity <= 99 ||
                          out.Opacity <= 99;
    } else {
        updater.m_bGlow = false;
    }

    const bool maskFilter = m_pAlphaData && (m_pAlphaData->m_iSoftness != 0 || m_pAlphaData->m_iFeather != 0 ||
                                             m_pAlphaData->m_iOpacity <= 99);
    const bool blurFilter = m_pBlurSharpData && m_pBlurSharpData->m_iBlurSharp != 0;
    updater.m_bFilter = maskFilter || blurFilter;

    // Flips decide the flag only when neither rotation nor skew data exists. If either object is
    // there with all values at zero, the flag is false even for a flipped object.
    if (m_pRotationData || m_pSkewPerspectiveObj)
        updater.m_bRotate = (m_pRotationData && m_pRotationData->m_iRotateAngel != 0) ||
                            (m_pSkewPerspectiveObj &&
                             (m_pSkewPerspectiveObj->getDeltaX() != 0 || m_pSkewPerspectiveObj->getDeltaY() != 0));
    else
        updater.m_bRotate = m_iFlipH || m_iFlipV;

    // Direction 3 is the neutral value here, so any other direction marks the shadow as used even
    // at zero depth.
    updater.m_bShadow = m_pShadowData && (m_pShadowData->m_iShadowDepth != 0 || m_pShadowData->m_iShadowSoftness != 0 ||
                                          m_pShadowData->m_iShadowOpacity <= 99 ||
                                          m_pShadowData->m_iShadowDirection != 3);
    updater.m_bColor = m_pColorData && !m_pColorData->CheckForNullity();
    // Objects of other kinds leave this flag as they found it, which is why deselection has to
    // clear it.
    if (objectKind() == PaintObjectKind::Shape)
        updater.m_bShapeOpacity = getIntPropertyValue(PROP_ALPHA_OPACITY) != 0;
    // Alpha data takes precedence: when it exists with an empty file name, the frame is not
    // consulted.
    if (m_pAlphaData)
        updater.m_bMaskOrFrame = !m_pAlphaData->m_strAlphaFileName.empty();
    else
        updater.m_bMaskOrFrame = m_pFrameData && !m_pFrameData->m_strFrameFileName.empty();

    // Shape opacity and the mask or frame flag do not count as applied properties. m_bReserved is
    // only read here, so its value comes from the updater as passed in.
    m_bPropertyApplied = updater.m_bOutline || updater.m_bGlow || updater.m_bFilter || updater.m_bReserved ||
                         updater.m_bRotate || updater.m_bShadow || updater.m_bColor;
}

void CPaintObj::onDeSelectUpdateUI(I_UI_Object_Info_Updater& updater)
{
    // m_bMaskOrFrame is left alone and is set afresh by the next selection. The object's own
    // m_bPropertyApplied also keeps its last result.
    updater.m_bOutline = updater.m_bGlow = updater.m_bFilter = updater.m_bReserved = false;
    updater.m_bRotate = updater.m_bShadow = updater.m_bColor = updater.m_bShapeOpacity = false;
}

void CPaintObj::notifySelection(I_UI_Object_Info_Updater& updater, bool bSelect)
{
    if (bSelect) {
        // The flags are filled in before the enter or leave call, so a handler that reads them
        // sees the new state.
        onSelectUpdateUI(updater);
        updater.On_Object_Enter(this);
    } else {
        onDeSelectUpdateUI(updater);
        updater.On_Object_Leave(this);
    }
}
