#include "FOLRuler.h"

#include "CAppInfo.h"
#include "CCanvasData.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLStringTable.h"
#include "FOLZoomMath.h"

#include <QPainter>

CLastRulerInfo& FOLRulerSettings()
{
    if (FOLController* controller = FOLController::sharedController())
        return controller->appInfo().lastRuler();
    static CLastRulerInfo defaults;
    return defaults;
}

FOLRuler::FOLRuler(Qt::Orientation orientation, FOLDrawView* view, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_view(view)
{
    updateThickness();
}

void FOLRuler::updateThickness()
{
    if (m_orientation == Qt::Horizontal) {
        setFixedHeight(kThickness);
        return;
    }
    setFixedWidth(FOLRulerSettings().nMode == 2 ? kThickness + 10 : kThickness);
}

void FOLRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(64, 64, 64));
    drawRulerCode(painter);
}

void FOLRuler::drawRulerCode(QPainter& painter)
{
    FOLDocument* document = m_view ? m_view->folDocument() : nullptr;
    CCanvasData* canvas = document ? document->getCanvasData() : nullptr;
    if (!canvas)
        return;
    const CLastRulerInfo& settings = FOLRulerSettings();
    const QRectF b = rect();
    const FOLSize c = document->pageCanvasSize();
    const FOLPoint origin = document->getImageOrigin();
    // The image origin and the page size in ruler points.
    QPointF o = mapFromGlobal(m_view->mapToGlobal(m_view->pageTransform().map(QPointF(origin.x, origin.y))));
    const double zoom = m_view->zoomScale();
    const QSizeF z(c.width * zoom, c.height * zoom);
    if (settings.bl0FromCenter)
        o += QPointF(z.width() / 2, z.height() / 2);
    const bool vertical = m_orientation == Qt::Vertical;
    const int dpi = canvas->getDPI();
    const FOLZoomMath::RulerStep s = vertical ? FOLZoomMath::rulerStep(z.height(), c.height, dpi, settings.nMode)
                                              : FOLZoomMath::rulerStep(z.width(), c.width, dpi, settings.nMode);
    painter.fillRect(b, settings.lBgColor);
    const double start = vertical ? o.y() : o.x();
    const double low = vertical ? b.top() : b.left();
    const double high = vertical ? b.bottom() + 1 : b.right() + 1;
    auto mark = [&](const FOLZoomMath::RulerMark& m) {
        painter.setPen(settings.lLineColor);
        const double inset = FOLZoomMath::markInset(m.counter);
        if (vertical)
            painter.drawLine(QPointF(b.right(), m.position), QPointF(b.left() + inset, m.position));
        else
            painter.drawLine(QPointF(m.position, b.bottom()), QPointF(m.position, b.top() + inset));
        if (m.counter == 0 || m.counter == 10) {
            painter.setPen(settings.lTextColor);
            QFont font = painter.font();
            font.setPixelSize(9);
            painter.setFont(font);
            const QString text = QString::number(m.number);
            if (vertical)
                painter.drawText(QRectF(b.left(), m.position, b.width(), 12), Qt::AlignLeft | Qt::AlignTop, text);
            else
                painter.drawText(QRectF(m.position + 5, b.top(), 40, 12), Qt::AlignLeft | Qt::AlignTop, text);
        }
    };
    FOLZoomMath::forEachRulerMark(start, s.step, s.k, +1, low, high, mark);
    FOLZoomMath::forEachRulerMark(start, s.step, s.k, -1, low, high, mark);
    if (!vertical) {
        painter.setPen(Qt::white);
        const QString unit = QString::fromStdString(FOLLocalizedString(settings.nMode == 0 ? "in" : "cm"));
        painter.drawText(QRectF(b.left(), b.top() + 9, 30, 12), Qt::AlignLeft | Qt::AlignTop, unit);
    }
}
