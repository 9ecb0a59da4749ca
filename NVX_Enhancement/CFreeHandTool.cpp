/*
 * Collects pointer positions from press to release and paints the enclosed polygon into the
 * document's selection image. The modifier keys at the press decide whether the image is cleared
 * first, added to or cut from, and a key pressed during the drag can still change that choice. On
 * release the polygon is burned in before the document updates its outlines, and the canvas is
 * told last, once the selection is complete. An empty point list means that no lasso is in
 * progress.
 */
#include "CFreeHandTool.h"

#include "CEnhancementCanvas.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLPictureRows.h"

#include "FOLKeyTable.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <QPainter>
#include <QPolygonF>

#include <cstring>

namespace {
FOLMacCMBitmap* selectionImageOf(CEnhancementCanvas* pView)
{
    FOLMacEnhancementDocument* document = pView ? pView->enhancementDocument() : nullptr;
    if (!document)
        return nullptr;
    // Makes the selection image on first use, so callers get null only without a document or when
    // no new image comes back.
    return document->mBmpSelImage() ? document->mBmpSelImage() : document->newSelectionImage();
}
} // namespace

CFreeHandTool::CFreeHandTool()
    : CDrawTool(kDrawFreehand)
{
}

void CFreeHandTool::showModeCursor(CEnhancementCanvas* pView) const
{
    pView->setCursor(m_nMode == 1 ? "Free_Hand_Add" : m_nMode == 2 ? "Free_Hand_Del" : "Free_Hand");
}

void CFreeHandTool::setModeFromFlags(CEnhancementCanvas* pView, unsigned long flags)
{
    // Shift wins when both keys are held: Shift with Option gives mode 1, Option alone mode 2.
    m_nMode = (flags & kFOLShiftKeyMask) ? 1 : (flags & kFOLAlternateKeyMask) ? 2 : 0;
    showModeCursor(pView);
}

void CFreeHandTool::onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    if (pView->marchingAntsRunning())
        pView->stopMarchingAnts();
    setModeFromFlags(pView, event.modifierFlags);
    m_ptrSelImage = selectionImageOf(pView);
    // Only a plain lasso starts from zero; with Shift or Option the earlier selection must survive
    // for the polygon to be added to or taken from it.
    if (m_nMode == 0 && m_ptrSelImage && m_ptrSelImage->bitmapData())
        std::memset(m_ptrSelImage->bitmapData(), 0, m_ptrSelImage->dataSize());
    m_SelPts.clear();
    m_SelPts.push_back(point);
    m_firstpt = point;
}

void CFreeHandTool::onMouseDrag(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint& point)
{
    if (m_SelPts.empty())
        return;
    m_SelPts.push_back(point);
    plotPoints(pView);
    showModeCursor(pView);
}

void CFreeHandTool::plotPoints(CEnhancementCanvas* pView)
{
    pView->setLassoTrail(m_SelPts);
}

void CFreeHandTool::onLButtonUp(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint& point)
{
    if (m_SelPts.empty())
        return;
    pView->m_SelCount = 0;
    pView->m_SelShift = 0;
    pView->setLassoTrail({});
    // Two collected points enclose nothing and count as a click; three become four with the
    // release point. A plain click therefore leaves the selection empty, as the press cleared it.
    if (m_SelPts.size() > 2)
        m_SelPts.push_back(point);
    else
        m_SelPts.clear();
    updateSelImage(pView);
    m_SelPts.clear();
    if (FOLMacEnhancementDocument* document = pView->enhancementDocument())
        document->updateSelPts(pView);
    pView->selectionProduced();
}

void CFreeHandTool::updateSelImage(CEnhancementCanvas* pView)
{
    m_ptrSelImage = selectionImageOf(pView);
    if (!m_ptrSelImage || m_SelPts.size() < 3)
        return;
    QImage view = FOLImageViewOfBitmap(*m_ptrSelImage);
    if (view.isNull())
        return;
    QPolygonF polygon;
    polygon.reserve(int(m_SelPts.size()));
    for (const FOLPoint& p : m_SelPts)
        polygon << QPointF(p.x, p.y);
    QPainter painter(&view);
    FOLPaintInPictureCoordinates(painter, *m_ptrSelImage);
    // Without antialiasing a painted pixel is fully black or white, so the tracing meets no
    // half-selected edge.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_nMode == 2 ? Qt::black : Qt::white);
    painter.drawPolygon(polygon, Qt::OddEvenFill);
}

void CFreeHandTool::onKeyDown(CEnhancementCanvas* pView, const FOLToolEvent& event)
{
    setModeFromFlags(pView, event.modifierFlags);
}

void CFreeHandTool::onKeyUp(CEnhancementCanvas* pView, const FOLToolEvent& event)
{
    if (event.keyCode == kFOLKeyTab) {
        m_nMode = 0;
        pView->setCursor("Free_Hand");
    }
    CDrawTool::onKeyUp(pView, event);
}
