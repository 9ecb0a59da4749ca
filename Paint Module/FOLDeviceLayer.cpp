#include "FOLDeviceLayer.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

void FOLPaintOnDeviceLayer(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& draw,
                           int margin)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return;
    // The device transform holds the pixel ratio. A widget gives its size in units, an
    // image and a pixmap theirs in pixels.
    const QTransform toDevice = painter.deviceTransform();
    const bool sizedInPixels = device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap;
    const qreal ratio = sizedInPixels ? 1 : device->devicePixelRatioF();
    QRect visible(0, 0, qRound(device->width() * ratio), qRound(device->height() * ratio));
    if (painter.hasClipping())
        visible &= toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect();
    const QRect area =
        toDevice.mapRect(bounds).toAlignedRect().intersected(visible.adjusted(-margin, -margin, margin, margin));
    if (visible.isEmpty() || area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    {
        QPainter drawn(&layer);
        drawn.setRenderHint(QPainter::Antialiasing);
        drawn.setTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
        draw(drawn);
    }
    painter.save();
    // The painter's clip is kept in device terms and still applies.
    painter.setWorldTransform(QTransform::fromTranslate(area.x(), area.y()) * toDevice.inverted() *
                              painter.worldTransform());
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}
