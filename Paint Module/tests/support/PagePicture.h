#pragma once
#include "MarkedPhoto.h"
#include "CPaintObj.h"
#include "FOLQImageBridge.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// A white picture of a page of width × height page pixels, drawn at zoom by draw with the
// origin at the page's centre, as the page view and the export lay a page out.
inline QImage pagePicture(int width, int height, float zoom, const std::function<void(QPainter&)>& draw)
{
    QImage image(static_cast<int>(width * zoom), static_cast<int>(height * zoom), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(zoom, zoom);
    painter.translate(width / 2.0, height / 2.0);
    draw(painter);
    return image;
}

// A page of width x height page pixels, its origin at the centre, as the page view draws
// the objects at the given zoom on white.
inline QImage PageViewPicture(const std::vector<std::unique_ptr<CPaintObj>>& objects, int width, int height,
                              float zoom)
{
    return pagePicture(width, height, zoom, [&](QPainter& painter) {
        for (const auto& object : objects)
            EXPECT_TRUE(object->Draw(painter));
    });
}

// Whether each colour channel of the pixel is within tolerance of the expected colour.
inline bool NearColour(QRgb pixel, const QColor& expected, int tolerance = 40)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Draws an object's export rendering into its position. Text keeps no platform image of
// its bitmap; its colours carry its alpha.
inline void drawExportRendering(QPainter& painter, const CObjectRendering& r)
{
    QImage image = r.image;
    if (image.isNull()) {
        image = FOLImageFromBitmap(*r.bitmap);
        if (r.bitmap->isPremultiplied())
            image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    painter.drawImage(QRectF(r.position.origin.x, r.position.origin.y, r.position.size.width, r.position.size.height),
                      image);
}
