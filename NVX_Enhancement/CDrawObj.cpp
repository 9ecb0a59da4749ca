/*
 * Gives canvas objects their shared behaviour: handle geometry, hit testing, dragging, and reading
 * and writing the common archive fields. Hit testing and tracker drawing both take their squares
 * from getHandleRect, which builds on the virtual getHandle, so a derived class that changes its
 * handle points changes both together. A handle number from hitTest fits moveHandleTo, which works
 * out a new rectangle and passes it to moveTo, where m_position is replaced and the document
 * marked as changed. A locked object answers no hit and ignores both kinds of move.
 */
#include "CDrawObj.h"

#include "CDrawPhoto.h"
#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "FOLArchiver.h"
#include "FOLMacEnhancementDocument.h"

#include <QColor>
#include <QPainter>

#include <array>
#include <cmath>

namespace {
// Bounds the origin and size read from an archive, in image pixels; exactly 1.0e6 is still
// accepted.
constexpr float kMaxCoordinate = 1.0e6f;
} // namespace

bool FOLPointInRect(const FOLPoint& p, const FOLRect& r)
{
    return p.x >= r.origin.x && p.x < FOLMaxX(r) && p.y >= r.origin.y && p.y < FOLMaxY(r);
}

bool FOLIntersectsRect(const FOLRect& a, const FOLRect& b)
{
    // Written as !(x > 0) so that a NaN size counts as empty too. Rectangles that only share an
    // edge do not intersect, because the comparisons below are strict.
    if (!(a.size.width > 0) || !(a.size.height > 0) || !(b.size.width > 0) || !(b.size.height > 0))
        return false;
    return a.origin.x < FOLMaxX(b) && b.origin.x < FOLMaxX(a) && a.origin.y < FOLMaxY(b) && b.origin.y < FOLMaxY(a);
}

CDrawObj::CDrawObj() = default;
CDrawObj::~CDrawObj() = default;

FOLRect CDrawObj::GetBoundRect() const
{
    return m_position;
}

int CDrawObj::getHandleCount() const
{
    return 8;
}

// Handles run from the bottom left corner along the bottom, up the right side and back over the
// top, since y grows downward. For a position at (10, 20) of 100 by 40, handle 1 is (10, 60),
// handle 4 is (110, 40) and handle 7 is (10, 20).
FOLPoint CDrawObj::getHandle(int nHandle) const
{
    const double x = m_position.origin.x, y = m_position.origin.y;
    const double maxX = x + m_position.size.width, maxY = y + m_position.size.height;
    const double midX = x + m_position.size.width * 0.5, midY = y + m_position.size.height * 0.5;
    double hx = x, hy = maxY;
    switch (nHandle) {
    case 2: hx = midX; hy = maxY; break;
    case 3: hx = maxX; hy = maxY; break;
    case 4: hx = maxX; hy = midY; break;
    case 5: hx = maxX; hy = y; break;
    case 6: hx = midX; hy = y; break;
    case 7: hx = x; hy = y; break;
    case 8: hx = x; hy = midY; break;
    default: break; // 1 and any other: (x, maxY)
    }
    return FOLPoint{static_cast<float>(hx), static_cast<float>(hy)};
}

FOLRect CDrawObj::getHandleRect(int nHandle, const CEnhancementCanvas* pView) const
{
    float zoom = pView ? pView->mZoomScale() : 1.0f;
    // A zoom of zero would divide below. With a tracker size of 25 and zoom 2, g is 6.25, so the
    // square is 12.5 image pixels wide and starts 3.125 up and left of the point.
    if (zoom == 0.0f)
        zoom = 1.0f;
    const float g = static_cast<float>(nTrackerSize) / zoom * 0.5f;
    const FOLPoint h = getHandle(nHandle);
    return FOLMakeRect(h.x - g / 2, h.y - g / 2, 2 * g, 2 * g);
}

std::string CDrawObj::getHandleCursor(int nHandle) const
{
    switch (nHandle) {
    case 1: case 5: return "Arrow_Left_Dg";
    case 2: case 6: return "Arrow_Ver";
    case 3: case 7: return "Arrow_Right_Dg";
    case 4: case 8: return "Arrow_Hori";
    default: return {};
    }
}

int CDrawObj::flipHandle(int nHandle, bool horizontal)
{
    // Indexed by handle number, with entry 0 as filler. A horizontal flip swaps 1 with 3, 4 with 8
    // and 5 with 7; a vertical flip swaps 1 with 7, 2 with 6 and 3 with 5. Handles in the middle
    // of the flipped axis keep their number.
    static constexpr std::array<int, 9> kHorizontal{0, 3, 2, 1, 8, 7, 6, 5, 4};
    static constexpr std::array<int, 9> kVertical{0, 7, 6, 5, 4, 3, 2, 1, 8};
    if (nHandle < 1 || nHandle > 8)
        return nHandle;
    return horizontal ? kHorizontal[static_cast<size_t>(nHandle)] : kVertical[static_cast<size_t>(nHandle)];
}

int CDrawObj::hitTest(const FOLPoint& point, const CEnhancementCanvas* pView, bool bSelected) const
{
    if (m_blLock)
        return 0;
    if (bSelected) {
        // Handles are tried in rising order, so where squares overlap on a small object the lowest
        // number wins.
        const int count = getHandleCount();
        for (int n = 1; n <= count; ++n)
            if (FOLPointInRect(point, getHandleRect(n, pView)))
                return n;
        return 0;
    }
    return FOLPointInRect(point, m_position) ? 1 : 0;
}

bool CDrawObj::intersects(const FOLRect& rect) const
{
    return !m_blLock && FOLIntersectsRect(rect, m_position);
}

void CDrawObj::moveTo(const FOLRect& rect, CEnhancementCanvas* pView)
{
    // A call that changes nothing returns here, so it does not mark the document as changed.
    if (m_blLock || rect == m_position)
        return;
    if (pView)
        pView->invalidateObject(this);
    m_position = rect;
    if (m_pDocument)
        m_pDocument->updateChangeCount(true);
}

int CDrawObj::moveHandleTo(int nHandle, const FOLPoint& point, CEnhancementCanvas* pView)
{
    if (m_blLock)
        return nHandle;
    FOLRect r = m_position;
    const float maxX = FOLMaxX(m_position), maxY = FOLMaxY(m_position);
    const float px = point.x, py = point.y;
    switch (nHandle) {
    case 2: r.size.height = py - r.origin.y; break;
    case 3: r.size.width = px - r.origin.x; r.size.height = py - r.origin.y; break;
    case 4: r.size.width = px - r.origin.x; break;
    case 5: r.size.width = px - r.origin.x; r.origin.y = py; r.size.height = maxY - py; break;
    case 6: r.origin.y = py; r.size.height = maxY - py; break;
    case 7: r.origin.x = px; r.size.width = maxX - px; r.origin.y = py; r.size.height = maxY - py; break;
    case 8: r.origin.x = px; r.size.width = maxX - px; break;
    default: r.origin.x = px; r.size.width = maxX - px; r.size.height = py - r.origin.y; break;
    }
    // Dragging past the opposite edge gives a negative size, which is turned into a positive one
    // here. With x 10 and width 100, handle 4 dragged to -20 gives width -30, then x -20, width 30
    // and handle 8. A corner can flip on both axes: 3 becomes 1, then 7.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
        nHandle = flipHandle(nHandle, true);
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
        nHandle = flipHandle(nHandle, false);
    }
    moveTo(r, pView);
    return nHandle;
}

void CDrawObj::draw(CEnhancementCanvas*, QPainter&) {}

void CDrawObj::drawTracker(CEnhancementCanvas* pView, QPainter& painter)
{
    painter.save();
    // Difference with white inverts what lies beneath, so the handles stand out on dark and light
    // images alike.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    const int count = getHandleCount();
    for (int n = 1; n <= count; ++n) {
        const FOLRect r = getHandleRect(n, pView);
        painter.fillRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), Qt::white);
    }
    painter.restore();
}

// Derived classes call this from clone() and retrieveData(). The alive token is left out on
// purpose of identity: it belongs to one object and must not follow its fields.
void CDrawObj::copyBaseFields(const CDrawObj& other)
{
    m_position = other.m_position;
    m_pDocument = other.m_pDocument;
    m_startArrowSize = other.m_startArrowSize;
    m_endArrowSize = other.m_endArrowSize;
    m_startArrow = other.m_startArrow;
    m_endArrow = other.m_endArrow;
    m_iVersion = other.m_iVersion;
    m_bPen = other.m_bPen;
    m_bBrush = other.m_bBrush;
    m_nSize = other.m_nSize;
    nTrackerSize = other.nTrackerSize;
    m_blLock = other.m_blLock;
    m_blVisible = other.m_blVisible;
    m_penWidth = other.m_penWidth;
}

std::unique_ptr<CDrawObj> CDrawObj::clone(FOLMacEnhancementDocument*) const
{
    return std::make_unique<CDrawObj>();
}

void CDrawObj::retrieveData(const CDrawObj&) {}

void CDrawObj::onSelect() {}

void CDrawObj::onDeSelect() {}

// The photo reports itself first, so the region is the last object reported as selected.
void CDrawObj::regionSelected()
{
    if (CDrawPhoto* photo = correctionPhoto())
        photo->onSelect();
    FOLEnhancementContext().objectSelected(this);
}

void CDrawObj::regionDeselected()
{
    if (CDrawPhoto* photo = correctionPhoto())
        photo->onDeSelect();
}

// Height is written before width. The archive is sequential, so initWithCoder must read the same
// fields in the same order.
void CDrawObj::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.encodeFloat(m_position.origin.x);
    coder.encodeFloat(m_position.origin.y);
    coder.encodeFloat(m_position.size.height);
    coder.encodeFloat(m_position.size.width);
    coder.encodeInt32(m_state);
    coder.encodeInt32(m_Transparency);
    coder.encodeInt32(m_nPage);
    coder.encodeInt32(m_nRotateAngle);
    coder.encodeInt32(m_blPrintFlag);
}

// Values are decoded into locals and checked before the first assignment, so a false answer leaves
// the fields as they were.
bool CDrawObj::initWithCoder(FOLArchiveReader& coder)
{
    int32_t state = 0, transparency = 0, page = 0, angle = 0, print = 0;
    FOLRect r{};
    if (!coder.decodeFloat(r.origin.x) || !coder.decodeFloat(r.origin.y) || !coder.decodeFloat(r.size.height) ||
        !coder.decodeFloat(r.size.width) || !coder.decodeInt32(state) || !coder.decodeInt32(transparency) ||
        !coder.decodeInt32(page) || !coder.decodeInt32(angle) || !coder.decodeInt32(print))
        return false;
    // A selection file is outside input: a position no image has, or a value its field
    // cannot hold, marks the file as damaged.
    for (const float v : {r.origin.x, r.origin.y, r.size.width, r.size.height})
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
            return false;
    // Refuses what the narrow fields would wrap: a state of 256 would otherwise be stored as 0.
    if (r.size.width < 0 || r.size.height < 0 || state < 0 || state > 255 || transparency < 0 ||
        transparency > 255 || print < -128 || print > 127)
        return false;
    m_position = r;
    m_state = static_cast<unsigned char>(state);
    m_Transparency = static_cast<unsigned char>(transparency);
    m_nPage = page;
    m_nRotateAngle = angle;
    m_blPrintFlag = static_cast<char>(print);
    return true;
}
