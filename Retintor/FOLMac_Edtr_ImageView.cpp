/*
 * Shows a picture at the photo's size times the zoom factor and scrolls it inside an enclosing
 * scroll area. Zoom calls end in setZoomRatio, which resizes the widget and restores the scroll
 * position; painting then picks its source through shownCopy. That is a cached reduced copy when
 * the picture is at least twice the widget's size both ways, otherwise the picture itself. The
 * cache can come from a peer view or a ready-made reduced picture, and it holds for one picture at
 * one widget size.
 */
#include "FOLMac_Edtr_ImageView.h"
#include "FOLMac_Edtr_Geometry.h"
#include "FOLMac_Edtr_Reduce.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

FOLMac_Edtr_ImageView::FOLMac_Edtr_ImageView(bool graphicView, QWidget* parent)
    : QWidget(parent)
    , m_graphicView(graphicView)
{
    // Key events go to the focused widget, so a click on the view is what lets it receive the
    // space bar.
    setFocusPolicy(Qt::ClickFocus);
}

void FOLMac_Edtr_ImageView::setImage(const QImage& image, bool upsideDown, QSize photoSize)
{
    m_image = image;
    // Both copies were made from the former picture and would show it again if kept.
    // setReducedCopy therefore has to follow setImage, not precede it.
    m_shown = QImage();
    m_shownFor = QSize();
    m_reduced = QImage();
    m_upsideDown = upsideDown;
    m_photoSize = photoSize.isValid() ? photoSize : image.size();
    scaleFrameBy(m_scaleZoom);
    update();
}

void FOLMac_Edtr_ImageView::scaleFrameBy(float factor)
{
    const QSize size(std::max(1, static_cast<int>(std::lround(m_photoSize.width() * factor))),
                     std::max(1, static_cast<int>(std::lround(m_photoSize.height() * factor))));
    resize(size);
    update();
}

void FOLMac_Edtr_ImageView::setZoomRatio(float factor)
{
    // The point of the picture at the middle of the view stays there.
    QScrollArea* area = scrollArea();
    auto middle = [&](QScrollBar* bar, int viewport, int size) {
        return size > viewport ? (bar->value() + viewport / 2.0) / size : 0.5;
    };
    QPointF centre(0.5, 0.5);
    // Taken before the resize, while bars and widget still agree. With a width of 1000, a viewport
    // of 400 and the bar at 100, the middle is 0.3; at width 2000 the bar is then set to 0.3 *
    // 2000 - 200 = 400.
    if (area)
        centre = QPointF(middle(area->horizontalScrollBar(), area->viewport()->width(), width()),
                         middle(area->verticalScrollBar(), area->viewport()->height(), height()));
    m_scaleZoom = factor;
    scaleFrameBy(factor);
    if (area) {
        area->horizontalScrollBar()->setValue(static_cast<int>(std::lround(centre.x() * width() - area->viewport()->width() / 2.0)));
        area->verticalScrollBar()->setValue(static_cast<int>(std::lround(centre.y() * height() - area->viewport()->height() / 2.0)));
    }
}

void FOLMac_Edtr_ImageView::DoZoomIn(float step)
{
    // The limit is tested before the step, so the result may pass it: from 15.0 a step of 1.25
    // leads to 18.75, and the next call does nothing.
    if (m_scaleZoom * 100 < 1600)
        setZoomRatio(m_scaleZoom * step);
}

void FOLMac_Edtr_ImageView::DoZoomOut(float step)
{
    if (m_scaleZoom * 100 > 10)
        setZoomRatio(m_scaleZoom / step);
}

void FOLMac_Edtr_ImageView::DoZoomActualSize(float factor) { setZoomRatio(factor); }

QScrollArea* FOLMac_Edtr_ImageView::scrollArea() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    return nullptr;
}

void FOLMac_Edtr_ImageView::DoZoomFitToScreen(float)
{
    if (QScrollArea* area = scrollArea())
        DoZoomFitToScreenForSize(area->viewport()->size());
}

void FOLMac_Edtr_ImageView::DoZoomFitToScreenForSize(QSizeF size)
{
    // Fitting and DoZoomActualSize go straight to setZoomRatio, so the limits of the step methods
    // do not apply to them.
    setZoomRatio(FOLMac_Edtr_Geometry::fitFactor(m_photoSize, size));
}

bool FOLMac_Edtr_ImageView::sharesPictureWith(const FOLMac_Edtr_ImageView* other) const
{
    // Copies of a QImage share their pixels until one is written to, so an equal address and size
    // mean the same picture without comparing pixels.
    return other && !m_image.isNull() && other->m_image.constBits() == m_image.constBits()
           && other->m_image.size() == m_image.size();
}

const QImage& FOLMac_Edtr_ImageView::shownCopy()
{
    // For a 6000 x 4000 picture in a 1000 x 700 view this is min(6, 5) = 5, giving a 1200 x 800
    // copy that Qt still scales down slightly.
    const int factor = FOLEdtrReductionFor(m_image.size(), size());
    if (factor < 2) {
        m_shown = QImage();
        m_shownFor = QSize();
        return m_shown;
    }
    if (!m_shown.isNull() && m_shownFor == size())
        return m_shown;
    m_shown = QImage();  // the old copy goes before the new one is made
    const bool shared = sharesPictureWith(m_peer);
    // Sources are tried from cheapest to dearest: the peer's finished copy, a reduced picture,
    // then the full one. Here only a reference to the pixels is taken.
    if (shared && !m_peer->m_shown.isNull() && m_peer->m_shownFor == size()) {
        m_shown = m_peer->m_shown;
    } else {
        const QImage& reduced = m_reduced.isNull() && shared ? m_peer->m_reduced : m_reduced;
        if (!reduced.isNull() && reduced.width() >= width() && reduced.height() >= height()) {
            // Reduced pictures are upright already, hence no flip. From 3000 x 2000 to a 1000 x
            // 700 view the remaining factor is 2.
            const int rest = FOLEdtrReductionFor(reduced.size(), size());
            m_shown = rest < 2 ? reduced : FOLEdtrReducedPicture(reduced, rest, false);
        } else {
            m_shown = FOLEdtrReducedPicture(m_image, factor, m_upsideDown);
        }
    }
    m_shownFor = size();
    return m_shown;
}

void FOLMac_Edtr_ImageView::setReducedCopy(const QImage& reduced) { m_reduced = reduced; }

void FOLMac_Edtr_ImageView::keepPictureIn(const QImage& image)
{
    // setImage clears the cache, but the pixels shown are the same and the size does not change,
    // so the copy is put back afterwards. The larger reduced picture is not kept.
    const QImage shown = m_shown;
    const QSize shownFor = m_shownFor;
    setImage(image, false, m_photoSize);
    m_shown = shown;
    m_shownFor = shownFor;
}

// The link runs one way and is a plain pointer: the other view needs its own call, and the peer
// has to outlive this view's painting or be replaced by null.
void FOLMac_Edtr_ImageView::shareCopiesWith(FOLMac_Edtr_ImageView* other) { m_peer = other; }

void FOLMac_Edtr_ImageView::hideEvent(QHideEvent* event)
{
    // A picture not on screen needs no copy for the screen.
    m_shown = QImage();
    m_shownFor = QSize();
    QWidget::hideEvent(event);
}

void FOLMac_Edtr_ImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        // Only what is to be drawn is read: a picture shown much smaller than it is comes
        // from its reduced copy, a larger one from the part of it in the exposed area.
        const QRect exposed = event->rect() & rect();
        if (const QImage& shown = shownCopy(); !shown.isNull()) {
            painter.drawImage(QRectF(rect()), shown);
        } else if (!exposed.isEmpty()) {
            const double sx = double(m_image.width()) / width(), sy = double(m_image.height()) / height();
            // In the picture's own rows: from its bottom when it is upside down.
            const double top = m_upsideDown ? height() - exposed.y() - exposed.height() : exposed.y();
            const QRectF source(exposed.x() * sx, top * sy, exposed.width() * sx, exposed.height() * sy);
            painter.save();
            if (m_upsideDown) {
                painter.translate(0, height());
                painter.scale(1, -1);
            }
            painter.drawImage(QRectF(exposed.x(), top, exposed.width(), exposed.height()), m_image, source);
            painter.restore();
        }
    }
    if (m_graphicView) {
        QPen pen(QColor::fromRgbF(0.3f, 0.5f, 0.8f));
        pen.setWidthF(5.0);
        painter.setPen(pen);
        painter.drawRect(rect());
    }
}

void FOLMac_Edtr_ImageView::keyPressEvent(QKeyEvent* event)
{
    // A held key sends repeated press and release events; skipping those keeps the panning state
    // and the cursor steady until the real release.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_bIsSpaceBarPressed = true;
        setCursor(Qt::OpenHandCursor);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FOLMac_Edtr_ImageView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_bIsSpaceBarPressed = false;
        setCursor(Qt::ArrowCursor);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void FOLMac_Edtr_ImageView::mousePressEvent(QMouseEvent* event)
{
    QScrollArea* area = scrollArea();
    if (!m_bIsSpaceBarPressed || !area)
        return;
    // Screen coordinates are needed because scrolling moves this widget under the pointer, which
    // would shift positions measured in the widget.
    startPt = event->globalPosition().toPoint();
    startOrigin = QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}

void FOLMac_Edtr_ImageView::mouseMoveEvent(QMouseEvent* event)
{
    QScrollArea* area = scrollArea();
    if (!m_bIsSpaceBarPressed || !area || !(event->buttons() & Qt::LeftButton))
        return;
    // The offset is measured from the press, not from the last move, so rounding or a bar at its
    // end builds up no drift. Moving 30 right takes a bar from 200 to 170.
    const QPoint d = event->globalPosition().toPoint() - startPt;
    area->horizontalScrollBar()->setValue(startOrigin.x() - d.x());
    area->verticalScrollBar()->setValue(startOrigin.y() - d.y());
}
