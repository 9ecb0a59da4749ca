/*
 * Represents a straight line on the page as one diagonal of its position rectangle; a flip flag
 * selects which diagonal. Drawing, hit testing and dragging all work from that rectangle, and
 * dragging one end past the other turns the rectangle the right way round and toggles the flag.
 * The colour lives in a fill pattern owned by the line, while width and opacity are separate
 * numbers that are combined with it when drawing. Undo copies and the archive carry the pattern as
 * a copy of its own, so a line and its copies do not share one.
 */
#include "CPaintLine.h"

#include "CApplicationContext.h"
#include "CCommonInterface.h"
#include "CEffectRecord.h"
#include "CFillPatternSlots.h"
#include "FOLArchiver.h"
#include "I_UI_Object_Info_Updater.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

float currentZoom()
{
    CApplicationContext* context = CApplicationContext::shared();
    return context ? context->zoomScale() : 1.0f;
}

} // namespace

CPaintLine::CPaintLine()
{
    takeDefaults();
}

CPaintLine::CPaintLine(const FOLRect& rect) : CPaintObj(rect)
{
    takeDefaults();
}

CPaintLine::~CPaintLine() = default;

void CPaintLine::takeDefaults()
{
    m_enumFillType = FILL_TYPE_SOLID;
    m_iLineSize = 2;
    m_iLineOpacity = 100;
    m_bFlip = false;
    // The pattern has to exist before its colour is set, and its type must agree with
    // m_enumFillType. Black is the fallback handed to the preference lookup.
    m_pFillPattern = CFillPattern::makePatternForFillType(FILL_TYPE_SOLID);
    FOLFillSetColor(m_pFillPattern.get(),
                    CEffectRecord::preferenceColor("PrevOuterOutLineColor", folCalibratedColor(0, 0, 0)));
}

// --- values ------------------------------------------------------------------------------------

void CPaintLine::setLineProperty(PaintPropertyId id, int iValue)
{
    if (id == PROP_LINE_OPACITY)
        m_iLineOpacity = iValue;
    else if (id == PROP_LINE_SIZE)
        m_iLineSize = iValue;
}

int CPaintLine::getLineProperty(PaintPropertyId id) const
{
    if (id == PROP_LINE_OPACITY)
        return m_iLineOpacity;
    if (id == PROP_LINE_SIZE)
        return m_iLineSize;
    return 0;
}

QColor CPaintLine::getLineColor() const
{
    return FOLFillColor(m_pFillPattern.get());
}

FOLPoint CPaintLine::startPoint() const
{
    // For a rectangle at (10, 20) of 100 × 50, the line runs from (10, 70) to (110, 20) when
    // flipped and from (10, 20) to (110, 70) otherwise. The start is on the left edge in both
    // cases.
    const FOLRect& r = m_rcPosition;
    return effectiveFlip() ? FOLPoint{r.origin.x, r.origin.y + r.size.height} : r.origin;
}

FOLPoint CPaintLine::endPoint() const
{
    const FOLRect& r = m_rcPosition;
    return effectiveFlip() ? FOLPoint{r.origin.x + r.size.width, r.origin.y}
                           : FOLPoint{r.origin.x + r.size.width, r.origin.y + r.size.height};
}

// --- fill ----------------------------------------------------------------------------------------

void CPaintLine::setPatternTypeForFill(int fillType)
{
    m_enumFillType = fillType;
    // The new pattern replaces the old one with its colours or texture, so the type must be set
    // before the matching setPatternArgumentForFill call.
    m_pFillPattern = CFillPattern::makePatternForFillType(fillType);
}

void CPaintLine::setPatternArgumentForFill(const QColor& color)
{
    FOLFillSetColor(m_pFillPattern.get(), color);
}

void CPaintLine::setPatternArgumentForFill(int gradientMode, const QColor& color1, const QColor& color2, int bMode,
                                           int tWidth, int tHeight)
{
    FOLFillSetGradient(m_pFillPattern.get(), gradientMode, color1, color2, bMode, tWidth, tHeight);
}

void CPaintLine::setPatternArgumentForFill(const std::string& texturePath, int bMode, int tWidth, int tHeight)
{
    FOLFillSetTexture(m_pFillPattern.get(), texturePath, bMode, tWidth, tHeight);
}

// --- handles --------------------------------------------------------------------------------------

FOLPoint CPaintLine::getHandle(int nHandle) const
{
    // A line has two handles, numbered 1 and 2, which are mapped to the corners its diagonal
    // touches: 7 and 3, or 1 and 5 when flipped. Corners 1 and 3 lie at the larger y, 7 and 5 at
    // the smaller.
    if (nHandle == 1)
        return CPaintObj::getHandle(m_bFlip ? 1 : 7);
    if (nHandle == 2)
        return CPaintObj::getHandle(m_bFlip ? 5 : 3);
    return CPaintObj::getHandle(nHandle);
}

int CPaintLine::getHandleCursor(int nHandle) const
{
    return CPaintObj::getHandleCursor(nHandle == 2 ? 5 : nHandle);
}

int CPaintLine::hitTest(const FOLPoint& point, float iZoomScale, bool bRotateFlag, bool bSelected, int iDocumentMode,
                        int iDPI) const
{
    for (int end = 1; end <= 2; ++end) {
        const FOLRect square = getHandleRect(end, iZoomScale, iDPI, iDocumentMode);
        // The squares are half open: the left and lower borders belong to them, the opposite ones
        // do not. Where both squares overlap, the first end wins.
        if (point.x >= square.origin.x && point.x < square.origin.x + square.size.width &&
            point.y >= square.origin.y && point.y < square.origin.y + square.size.height)
            return end == 1 ? (m_bFlip ? 1 : 7) : (m_bFlip ? 5 : 3);
    }
    return 0;
}

bool CPaintLine::Intersects(const FOLRect& rect) const
{
    // The rectangle's origin alone is tested, with the tolerance for the current zoom.
    return containsPoint(rect.origin, currentZoom());
}

bool CPaintLine::containsPoint(const FOLPoint& point, float zoom) const
{
    // Without a page view the tolerance is that of 100 %.
    const float z = zoom > 0 && std::isfinite(zoom) ? zoom : 1.0f;
    // The tolerance is six units at 100 % and shrinks as the view is enlarged, to three at zoom 2,
    // so it stays the same size on screen.
    const float t = 1 / z + 5 / z;
    const float x = m_rcPosition.origin.x, y = m_rcPosition.origin.y;
    const float w = m_rcPosition.size.width, h = m_rcPosition.size.height;
    if (point.x < x || point.x > x + w)
        return false;
    // The distance is measured vertically, not at right angles to the line. With the line from (0,
    // 0) to (100, 50), point (40, 23) is 3 away from the expected height 20 and is hit at 100 %.
    if (z * w > 10) {
        const float slope = effectiveFlip() ? -h / w : h / w;
        const float y0 = effectiveFlip() ? y + h : y;
        return std::fabs((point.x - x) * slope - (point.y - y0)) <= t;
    }
    // A line at most 10 screen units wide is treated as vertical at its left edge, which avoids
    // dividing by a width at or near zero.
    return point.y >= y && point.y <= y + h && std::fabs(point.x - x) <= t;
}

void CPaintLine::moveTo(const FOLRect& rect)
{
    if (m_bLock || rect == m_rcPosition)
        return;
    // Invalidated once with the old rectangle and once with the new one, so both places are
    // covered. A locked line or an unchanged rectangle causes no repaint here.
    g_CommonInterface().InvalObj(this);
    m_rcPosition = rect;
    g_CommonInterface().InvalObj(this);
}

// Returns the number of the handle to go on dragging with, which differs from nHandle after the
// line has been turned over. Callers must use it for the next step.
int CPaintLine::moveHandleTo(int nHandle, const FOLPoint& point, float iZoomScale)
{
    if (m_bLock)
        return nHandle;
    int handle = nHandle == 2 ? 5 : nHandle;
    bool left = handle == 1 || handle == 7 || handle == 8;
    bool right = handle == 3 || handle == 4 || handle == 5;
    const bool top = handle == 1 || handle == 2 || handle == 3;
    const bool bottom = handle == 5 || handle == 6 || handle == 7;
    // A mirrored line has its ends on the other sides.
    if (m_bFlipObjectFlag)
        std::swap(left, right);
    float X = m_rcPosition.origin.x, Y = m_rcPosition.origin.y;
    float W = m_rcPosition.size.width, H = m_rcPosition.size.height;
    if (left) {
        // The right edge stays fixed, so the width is computed before X changes: X 10 and W 100
        // dragged to 30 give W 80 and X 30. The bottom case below does the same with Y.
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
    // Crossing the fixed end turns the line onto the other diagonal.
    if (W < 0) {
        // Brings the rectangle back to a positive width: X 10 with the right end dragged to -10
        // gives W -20, which becomes X -10 and W 20. Crossing in both directions toggles the flag
        // twice, so the diagonal stays the same.
        X += W;
        W = -W;
        handle = flipHandle(handle, true);
        m_bFlip = !m_bFlip;
    }
    if (H < 0) {
        Y += H;
        H = -H;
        handle = flipHandle(handle, false);
        m_bFlip = !m_bFlip;
    }
    moveTo(FOLMakeRect(X, Y, W, H));
    g_CommonInterface().InvalObj(this);
    if (CApplicationContext* context = CApplicationContext::shared()) {
        // A zoom of zero or less counts as 1, so the repaint margin cannot shrink or turn
        // negative.
        const float z = iZoomScale > 0 ? iZoomScale : 1.0f;
        context->setNeedsDisplayInRect(
            FOLMakeRect(X - 5 * z - 15, Y - 5 * z - 15, W + 5 * z + 30, H + 5 * z + 30));
    }
    return handle;
}

// --- drawing ------------------------------------------------------------------------------------------

bool CPaintLine::Burn(QPainter& painter, int iMapMode)
{
    QColor color = getLineColor();
    if (color.isValid()) {
        // The line's opacity replaces any alpha the colour had, 50 becoming 0.5, and the result is
        // stored back in the pattern, so getLineColor then returns it too. The opacity should lie
        // within 0 to 100, as setAlphaF takes 0 to 1.
        color.setAlphaF(static_cast<float>(m_iLineOpacity) / 100.0f);
        FOLFillSetColor(m_pFillPattern.get(), color);
    } else {
        color = folCalibratedColor(0, 0, 0);
    }
    const FOLPoint a = startPoint(), b = endPoint();
    QPainterPath path;
    path.moveTo(a.x, a.y);
    path.lineTo(b.x, b.y);
    QPen pen(color);
    // The stroke is four units wider than the stored size, so the default size 2 is drawn 6 wide.
    // The flat cap stops it exactly at the end points.
    pen.setWidthF(m_iLineSize + 4);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Save and restore keep the antialiasing hint from reaching whatever is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, pen);
    painter.restore();
    m_bValueChanged = false;
    return true;
}

void CPaintLine::Select(bool b32Bit)
{
    // The updater lives only for the duration of this call.
    CLine_Obj_Info_Updater updater;
    notifySelection(updater, true);
}

void CPaintLine::deSelect()
{
    CLine_Obj_Info_Updater updater;
    notifySelection(updater, false);
}

// --- undo copies and archive ----------------------------------------------------------------------------

std::unique_ptr<CPaintObj> CPaintLine::Clone1() const
{
    auto copy = std::make_unique<CPaintLine>();
    // The base data is copied first, so that the mirror flag cleared below is not overwritten by
    // it.
    copyBaseDataTo(*copy);
    // The mirror flag belongs to the page arrangement, not to the line.
    copy->m_bFlipObjectFlag = false;
    copy->m_enumFillType = m_enumFillType;
    copy->m_iLineSize = m_iLineSize;
    copy->m_iLineOpacity = m_iLineOpacity;
    copy->m_bFlip = m_bFlip;
    copy->m_pFillPattern = m_pFillPattern ? m_pFillPattern->Clone() : nullptr;
    return copy;
}

void CPaintLine::retrieveData1(const CPaintObj& clone)
{
    // When this yields no line, the line's own fields stay as they are. The pattern is cloned
    // again below, so the undo copy remains usable for another restore.
    auto* line = retrieveBaseData1<CPaintLine>(clone);
    if (!line)
        return;
    m_enumFillType = line->m_enumFillType;
    m_iLineSize = line->m_iLineSize;
    m_iLineOpacity = line->m_iLineOpacity;
    m_pFillPattern = line->m_pFillPattern ? line->m_pFillPattern->Clone() : nullptr;
    m_bFlip = line->m_bFlip;
}

void CPaintLine::encodeWithCoder(FOLArchiveWriter& coder) const
{
    // The base object's data comes first, then the line's fields; initWithCoder reads them back in
    // this same order.
    CPaintObj::encodeWithCoder(coder);
    coder.encodeInt32(m_enumFillType);
    coder.encodeInt32(m_iLineSize);
    coder.encodeInt32(m_iLineOpacity);
    coder.encodeBool(m_bFlip);
    FOLEncodeNestedPattern(coder, m_pFillPattern.get());
}

bool CPaintLine::initWithCoder(FOLArchiveReader& coder)
{
    if (!CPaintObj::initWithCoder(coder))
        return false;
    // Locals hold the line's own fields until all have been read, so these change together or not
    // at all. The base part has already been read by then.
    int32_t fillType = 0, size = 0, opacity = 0;
    bool flip = false;
    std::unique_ptr<CFillPattern> pattern;
    if (!coder.decodeInt32(fillType) || !coder.decodeInt32(size) || !coder.decodeInt32(opacity) ||
        !coder.decodeBool(flip) || !FOLDecodeNestedPattern(coder, pattern))
        return false;
    m_enumFillType = fillType;
    m_iLineSize = size;
    m_iLineOpacity = opacity;
    m_bFlip = flip;
    m_pFillPattern = std::move(pattern);
    return true;
}
