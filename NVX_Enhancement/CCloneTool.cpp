/*
 * Paints by copying pixels from a private copy of the picture into the document's bitmap through a
 * soft round brush. An image has to be set and a source point chosen with an Alt press before a
 * stroke can start. Press and drag each lay one dab and add its area to m_UpdateRect; the release
 * turns that area into one undo action, which also brings the private copy up to date. The cursor
 * outline follows m_lastpoint, so the handlers mark its area for redrawing around each change.
 */
#include "CCloneTool.h"

#include "CCloneAction.h"
#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "FOLPictureRows.h"

#include "FOLKeyTable.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "TEDrawGradient.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
std::function<void(int)>& sizeApplier()
{
    static std::function<void(int)> applier;
    return applier;
}

// Rounds down below zero too: -0.5 gives -1, where a plain cast would give 0.
int whole(float v) { return int(std::floor(v)); }

FOLRect unionRect(const FOLRect& a, const FOLRect& b)
{
    const float x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
    const float x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return FOLMakeRect(x0, y0, x1 - x0, y1 - y0);
}
} // namespace

CCloneTool::CCloneTool()
    : CDrawTool(kDrawClone)
{
}

CCloneTool::~CCloneTool() = default;

// The handler is shared by all clone tools. It has to store the size in the tool itself, since
// changeBrushSizeFromKeys then leaves m_nBrushSize alone.
void CCloneTool::setSizeApplier(std::function<void(int)> applier) { sizeApplier() = std::move(applier); }

void CCloneTool::initTool()
{
    m_BrushAlpha = QImage();
    m_MainImgFrom.reset();
    m_IsSelectedClone = false;
    m_IsSelectedPaint = false;
    m_blStrokeMade = false;
    m_blIsBrushChanging = false;
    m_nKeyCnt = 0;
}

// The target is the document's own bitmap, only borrowed. The source is a separate copy, so the
// dabs of a stroke do not pick up pixels painted by earlier dabs of the same stroke.
void CCloneTool::setImage(FOLMacCMBitmap* documentBitmap)
{
    m_MainImgTo = documentBitmap;
    m_MainImgFrom = documentBitmap ? std::make_unique<FOLMacCMBitmap>(*documentBitmap) : nullptr;
}

void CCloneTool::setFromBmp(const FOLMacCMBitmap& bitmap) { m_MainImgFrom = std::make_unique<FOLMacCMBitmap>(bitmap); }

void CCloneTool::makeBrushAlpha(int width, int height)
{
    m_BrushAlpha = QImage();
    if (width <= 0 || height <= 0)
        return;
    QImage drawn(width, height, QImage::Format_RGBA8888_Premultiplied);
    drawn.fill(Qt::transparent);
    if (m_nOpacity > 0) {
        // k is the width of the soft rim and r0 the radius where it starts: size 40 with softness
        // 50 gives 10 for both. Softness 0 still gets a rim of 1.
        int k = int(m_nSoftness / 100.0f * float(width) / 2.0f);
        if (k == 0)
            k = 1;
        const int r0 = int(float(width) / 2.0f - float(k));
        QPainter painter(&drawn);
        const TEDrawGradient gradient = TEDrawGradient::gradientWithBeginningColor(
            QColor::fromRgbF(1, 1, 1, float(m_nOpacity) / 100.0f), QColor::fromRgbF(0, 0, 0, 0));
        gradient.radialFillRect(painter, QRectF(0, 0, width, height), r0);
    }
    // The weight of a pixel is the grey level of white drawn at its alpha.
    m_BrushAlpha = QImage(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        const uchar* src = drawn.constScanLine(y);
        uchar* dst = m_BrushAlpha.scanLine(y);
        for (int x = 0; x < width; ++x)
            dst[x] = src[x * 4];
    }
}

int CCloneTool::brushWeight(int x, int y) const
{
    if (m_BrushAlpha.isNull() || x < 0 || y < 0 || x >= m_BrushAlpha.width() || y >= m_BrushAlpha.height())
        return 0;
    return m_BrushAlpha.constScanLine(y)[x];
}

void CCloneTool::drawCloneBmp(CEnhancementCanvas* pView, const FOLPoint& p, const FOLPoint& q)
{
    if (!m_IsEnabled || !m_MainImgFrom || !m_MainImgTo)
        return;
    FOLMacCMBitmap& from = *m_MainImgFrom;
    FOLMacCMBitmap& to = *m_MainImgTo;
    const int w = to.pixelsWide(), h = to.pixelsHigh();
    // A source point outside the picture gives no dab.
    if (p.x < 0 || p.y < 0 || p.x >= float(from.pixelsWide()) || p.y >= float(from.pixelsHigh()))
        return;
    // A null brush has width 0, so this also builds the first one.
    if (m_BrushAlpha.width() != m_nBrushSize)
        makeBrushAlpha(m_nBrushSize, m_nBrushSize);
    const int s = m_nBrushSize;
    const int px = whole(p.x) - s / 2, py = whole(p.y) - s / 2;
    const int qx = whole(q.x) - s / 2, qy = whole(q.y) - s / 2;
    // The painted square: the destination cut to the picture, and to where the source
    // square has pixels.
    const int i0 = std::max({0, -qx, -px}), j0 = std::max({0, -qy, -py});
    // With qx 90 in a 100-pixel picture i1 is at most 10, and with px -6 the loop starts at 6 or
    // later, so both squares stay inside their bitmaps.
    const int i1 = std::min({s, w - qx, from.pixelsWide() - px}), j1 = std::min({s, h - qy, from.pixelsHigh() - py});
    // Set even when the dab is empty, so the caller sees a zero size, which updatePaintRect
    // ignores.
    m_CurrentRect = FOLMakeRect(float(qx + i0), float(qy + j0), float(std::max(0, i1 - i0)), float(std::max(0, j1 - j0)));
    if (i1 <= i0 || j1 <= j0)
        return;
    const size_t fromBpp = size_t(from.bitsPerPixel() / 8), toBpp = size_t(to.bitsPerPixel() / 8);
    for (int j = j0; j < j1; ++j) {
        const uint8_t* src = FOLPictureRow(from, py + j);
        uint8_t* dst = FOLPictureRow(to, qy + j);
        const uchar* weights = m_BrushAlpha.constScanLine(j);
        for (int i = i0; i < i1; ++i) {
            const int m = weights[i];
            if (m == 0)
                continue;
            // Source 200 over 100 with weight 128 gives 100 + 50 = 150. The two parts are at most
            // m and 255 - m, so the sum fits in a byte. A fourth byte in the target is left as it
            // was.
            const uint8_t* c = src + size_t(px + i) * fromBpp;
            uint8_t* d = dst + size_t(qx + i) * toBpp;
            // The dab is premultiplied by the brush and laid over the old pixel.
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t(c[k] * m / 255 + (d[k] * (255 - m) + 127) / 255);
        }
    }
    pView->imageChangedInRect(m_CurrentRect);
}

void CCloneTool::updatePaintRect(const FOLRect& rect)
{
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return;
    // The first dab replaces the empty start rectangle; a union with its origin at -1 would
    // stretch the area to the picture's corner.
    if (m_UpdateRect.size.width <= 0 || m_UpdateRect.size.height <= 0) {
        m_UpdateRect = rect;
        return;
    }
    const FOLRect united = unionRect(m_UpdateRect, rect);
    if (united.size.width > 0 && united.size.height > 0)
        m_UpdateRect = united;
}

// Keeps the offset between clone point and paint point: clone (100, 50), paint (200, 80) and
// pointer (210, 85) give (110, 55).
FOLPoint CCloneTool::currentSource() const
{
    return FOLPoint{m_ClonePoint.x - (m_PaintPoint.x - m_lastpoint.x), m_ClonePoint.y - (m_PaintPoint.y - m_lastpoint.y)};
}

void CCloneTool::onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    if (m_blIsBrushChanging)
        return;
    clearPreviousCursor(pView);
    if (!m_MainImgFrom)
        return;
    const bool option = event.modifierFlags & kFOLAlternateKeyMask;
    if (option) {
        m_ClonePoint = point;
        m_IsSelectedClone = true;
        makeBrushAlpha(m_nBrushSize, m_nBrushSize);
        m_PaintPoint = FOLPoint{0, 0};
        // Forgets the earlier strokes, so that even an aligned stroke starts exactly at the new
        // source point.
        m_blStrokeMade = false;
        return;
    }
    if (!m_IsSelectedClone) {
        const QString text = QStringLiteral("%1 %2 %3").arg(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SELECT_CLONE_MSG")),
                                                           QStringLiteral("\n"),
                                                           FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ALTCLK_MSG")));
        FOLEnhancementContext().reportError(text.toStdString());
        return;
    }
    if (!m_IsEnabled)
        return;
    // Aligned strokes keep the offset of the one before: with clone (100, 50) and paint (200, 80),
    // a press at (230, 80) moves the clone point to (130, 50). This must run before m_PaintPoint
    // is overwritten. Unaligned strokes start again from the same source point.
    if (m_blAlign && m_blStrokeMade) {
        m_ClonePoint.x -= m_PaintPoint.x - point.x;
        m_ClonePoint.y -= m_PaintPoint.y - point.y;
    }
    m_PaintPoint = point;
    m_lastpoint = point;
    m_blStrokeMade = true;
    m_IsSelectedPaint = true;
    m_UpdateRect = FOLRect{{-1, -1}, {0, 0}};
    drawCloneBmp(pView, m_ClonePoint, point);
    updatePaintRect(m_CurrentRect);
    pView->setNeedsDisplay();
}

void CCloneTool::onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    if (!m_IsEnabled)
        return;
    clearPreviousCursor(pView);
    if (m_IsSelectedPaint) {
        const FOLPoint source{m_ClonePoint.x - (m_PaintPoint.x - point.x), m_ClonePoint.y - (m_PaintPoint.y - point.y)};
        m_CurrentRect = FOLRect{};
        drawCloneBmp(pView, source, point);
        updatePaintRect(m_CurrentRect);
    }
    if (m_MainImgFrom && (event.modifierFlags & kFOLAlternateKeyMask))
        pView->setCursor("Clone");
    // The outline's area is marked around the old position above and around the new one below, so
    // both are redrawn.
    m_lastpoint = point;
    clearPreviousCursor(pView);
}

void CCloneTool::onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    if (!m_IsEnabled)
        return;
    clearPreviousCursor(pView);
    // A stroke whose release never arrived ends without being recorded.
    m_IsSelectedPaint = false;
    m_lastpoint = point;
    clearPreviousCursor(pView);
    if (event.modifierFlags & kFOLAlternateKeyMask)
        pView->setCursor("Clone");
}

void CCloneTool::onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint&)
{
    if (!m_IsEnabled || !m_IsSelectedPaint)
        return;
    m_IsSelectedPaint = false;
    updateFromBitmap(pView);
    m_UpdateRect = FOLRect{};
    pView->setNeedsDisplay();
}

void CCloneTool::updateFromBitmap(CEnhancementCanvas* pView)
{
    if (!m_MainImgFrom || !m_MainImgTo)
        return;
    FOLPixelRect rect{whole(m_UpdateRect.origin.x), whole(m_UpdateRect.origin.y), int(m_UpdateRect.size.width),
                      int(m_UpdateRect.size.height)};
    // A stroke that painted nothing (opacity 0, all outside) is still one step.
    if (rect.width <= 0 || rect.height <= 0)
        rect = FOLPixelRect{0, 0, 1, 1};
    // Built while the source still holds the picture before the stroke, which the action needs for
    // its undo patch. The canvas gets the pointer and nothing here deletes it.
    auto* action = new CCloneAction(pView, kActionClone, *m_MainImgFrom, *m_MainImgTo, rect);
    pView->setLastAction(action);
    action->Do();
}

void CCloneTool::changeBrushSizeFromKeys(CEnhancementCanvas* pView, int size)
{
    // Stays set until a bracket key is released and blocks presses meanwhile.
    m_blIsBrushChanging = true;
    clearPreviousCursor(pView);
    if (sizeApplier())
        sizeApplier()(size);
    else
        m_nBrushSize = size;
    // The marked area depends on the brush size, so it is marked once with the old size and once
    // with the new.
    clearPreviousCursor(pView);
}

void CCloneTool::onKeyDown(CEnhancementCanvas* pView, const FOLToolEvent& event)
{
    if (!m_IsEnabled || m_IsSelectedPaint)
        return;
    // Auto-repeat raises the count and with it the step: from 50 the right bracket gives 51, 53,
    // 56 when each size is applied as asked.
    ++m_nKeyCnt;
    switch (event.keyCode) {
    case kFOLKeyLeftBracket:
        changeBrushSizeFromKeys(pView, std::max(5, m_nBrushSize - m_nKeyCnt));
        break;
    case kFOLKeyRightBracket:
        changeBrushSizeFromKeys(pView, std::min(1000, m_nBrushSize + m_nKeyCnt));
        break;
    case kFOLKey1:
        pView->setCursor("Clone");
        break;
    case kFOLKeyU:
        if (m_nKeyCnt == 1)
            clearPreviousCursor(pView);
        break;
    default:
        break;
    }
}

void CCloneTool::onKeyUp(CEnhancementCanvas* pView, const FOLToolEvent& event)
{
    if (!m_IsEnabled)
        return;
    if (event.keyCode == kFOLKey1)
        pView->setCursor("ARROW");
    m_nKeyCnt = 0;
    if (event.keyCode == kFOLKeyLeftBracket || event.keyCode == kFOLKeyRightBracket) {
        m_blIsBrushChanging = false;
        // The brush is rebuilt once on release rather than at each repeat.
        makeBrushAlpha(m_nBrushSize, m_nBrushSize);
    }
}

void CCloneTool::onCancel(CEnhancementCanvas* pView) { clearPreviousCursor(pView); }

void CCloneTool::drawCursor(QPainter& painter, float zoom, const FOLPoint& pt) const
{
    if (!m_IsEnabled)
        return;
    const float r = float(m_nBrushSize / 2);
    painter.save();
    // Difference with white inverts what is underneath, and dividing the pen width by the zoom
    // keeps the line equally thin at any zoom.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.0 / double(zoom > 0 ? zoom : 1.0f)));
    painter.drawEllipse(QPointF(pt.x, pt.y), r, r);
    painter.restore();
}

void CCloneTool::drawPlus(QPainter& painter, float zoom, const FOLPoint& pt)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(QPen(Qt::white, 2.0 / double(zoom > 0 ? zoom : 1.0f)));
    painter.drawLine(QPointF(pt.x - 10, pt.y), QPointF(pt.x + 10, pt.y));
    painter.drawLine(QPointF(pt.x, pt.y - 10), QPointF(pt.x, pt.y + 10));
    painter.restore();
}

void CCloneTool::clearPreviousCursor(CEnhancementCanvas* pView) const
{
    // Twice the circle's diameter: size 50 has a radius of 25 and marks 100 units, leaving room
    // for the outline.
    const float side = 4.0f * float(m_nBrushSize / 2);
    pView->setNeedsDisplayInRect(FOLMakeRect(m_lastpoint.x - side / 2, m_lastpoint.y - side / 2, side, side));
    // The source cross belongs to a running stroke, so its area is marked only then.
    if (m_IsSelectedPaint) {
        const float cross = 60.0f / (pView->mZoomScale() > 0 ? pView->mZoomScale() : 1.0f);
        const FOLPoint source = currentSource();
        pView->setNeedsDisplayInRect(FOLMakeRect(source.x - cross / 2, source.y - cross / 2, cross, cross));
    }
}
