/*
 * Keeps a page's zoom, widget size and scroll position in step. Zoom commands and a new page size
 * end in updateFrame, which resizes the view, centres the scroll bars and then announces the
 * change. The coordinate helpers build their transform afresh from the current widget size and
 * zoom, so there is no cached state to invalidate.
 */
#include "FOLZoomView.h"

#include "FOLZoomMath.h"

#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

FOLZoomView::FOLZoomView(QWidget* parent) : QWidget(parent) {}

QScrollArea* FOLZoomView::scrollArea() const
{
    // The widget's direct parent is normally the scroll area's viewport, so the search climbs
    // further up.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    }
    return nullptr;
}

FOLSize FOLZoomView::visibleAreaSize() const
{
    if (QScrollArea* area = scrollArea())
        return FOLSize{float(area->viewport()->width()), float(area->viewport()->height())};
    // Without a scroll area the view measures itself, so its frame can grow but not shrink.
    return FOLSize{float(width()), float(height())};
}

void FOLZoomView::setDocumentSize(const FOLSize& size)
{
    m_documentSize = size;
    doZoomFitToScreen();
}

bool FOLZoomView::canZoomIn() const { return FOLZoomMath::canZoomIn(m_zoomScale); }
bool FOLZoomView::canZoomOut() const { return FOLZoomMath::canZoomOut(m_zoomScale); }

void FOLZoomView::doZoomIn()
{
    // At the limit nothing runs; setZoomScale would otherwise recentre the scroll position and
    // emit geometryChanged for an unchanged zoom.
    if (canZoomIn())
        setZoomScale(FOLZoomMath::zoomedIn(m_zoomScale));
}

void FOLZoomView::doZoomOut()
{
    if (canZoomOut())
        setZoomScale(FOLZoomMath::zoomedOut(m_zoomScale));
}

void FOLZoomView::doZoomActualSize() { setZoomScale(1.0f); }

void FOLZoomView::doZoomFitToScreen()
{
    QScrollArea* area = scrollArea();
    // The scrollers would take room from the area the page is fitted into.
    if (area) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_zoomScale = FOLZoomMath::fitZoom(m_documentSize, visibleAreaSize());
    updateFrame();
    if (area) {
        // Restored after updateFrame, since that call measures the visible area again and must see
        // the same size as fitZoom did.
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void FOLZoomView::setZoomScale(float zoom)
{
    m_zoomScale = zoom;
    updateFrame();
}

void FOLZoomView::updateFrame()
{
    const FOLRect frame = FOLZoomMath::frameFor(m_documentSize, m_zoomScale, visibleAreaSize());
    resize(int(std::ceil(frame.size.width)), int(std::ceil(frame.size.height)));
    // A larger view starts centred on the area.
    if (QScrollArea* area = scrollArea()) {
        // Runs after the resize because the range depends on the view's size; a maximum of 5 gives
        // 3.
        area->horizontalScrollBar()->setValue((area->horizontalScrollBar()->maximum() + 1) / 2);
        area->verticalScrollBar()->setValue((area->verticalScrollBar()->maximum() + 1) / 2);
    }
    update();
    emit geometryChanged();
}

QTransform FOLZoomView::pageTransform() const
{
    QTransform t;
    // Points are scaled first, then moved to the middle: in an 800 x 600 view at zoom 2, page
    // point (10, 5) lands on (420, 310).
    t.translate(width() / 2.0, height() / 2.0);
    t.scale(m_zoomScale, m_zoomScale);
    return t;
}

FOLPoint FOLZoomView::toPage(const QPointF& viewPoint) const
{
    // Needs a zoom other than zero, as the transform has no inverse otherwise.
    const QPointF p = pageTransform().inverted().map(viewPoint);
    return FOLPoint{float(p.x()), float(p.y())};
}

QRectF FOLZoomView::toView(const FOLRect& r) const
{
    return pageTransform().mapRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
}

FOLRect FOLZoomView::pageBounds() const
{
    const QRectF r = pageTransform().inverted().mapRect(QRectF(rect()));
    return FOLMakeRect(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
}

FOLRect FOLZoomView::visiblePageRect() const
{
    QRectF visible = rect();
    if (QScrollArea* area = scrollArea()) {
        // The viewport's corner in view coordinates; the intersection then drops whatever part of
        // the viewport lies outside the view.
        const QPoint topLeft = mapFrom(area->viewport(), QPoint(0, 0));
        visible = QRectF(topLeft, area->viewport()->size()).intersected(QRectF(rect()));
    }
    const QRectF r = pageTransform().inverted().mapRect(visible);
    return FOLMakeRect(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
}
