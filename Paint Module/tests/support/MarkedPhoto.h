#pragma once
#include <QColor>
#include <QImage>

// 240 x 160, grey, red top-left quarter, yellow bar along the right edge, blue bar along
// the bottom: every turn or mirror shows.
inline QImage MarkedPhoto()
{
    QImage image(240, 160, QImage::Format_RGB888);
    image.fill(QColor(128, 128, 128));
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            if (x < 120 && y < 80)
                image.setPixelColor(x, y, Qt::red);
            else if (x >= 220)
                image.setPixelColor(x, y, Qt::yellow);
            else if (y >= 140)
                image.setPixelColor(x, y, Qt::blue);
        }
    return image;
}
