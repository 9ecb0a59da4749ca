#pragma once
// The program tests' photo: grey with a red "F" in its top-left corner (stem 10..21 ×
// 10..69, top arm to x 49, middle arm 34..43 to x 39), so that anything flipped or mirrored
// shows.
#include <QColor>
#include <QImage>
#include <QPainter>

inline QImage FPhoto()
{
    QImage image(240, 160, QImage::Format_RGB888);
    image.fill(QColor(90, 120, 160));
    QPainter painter(&image);
    painter.fillRect(10, 10, 12, 60, QColor(200, 40, 30));
    painter.fillRect(10, 10, 40, 12, QColor(200, 40, 30));
    painter.fillRect(10, 34, 30, 10, QColor(200, 40, 30));
    painter.end();
    return image;
}
