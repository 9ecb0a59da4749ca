#pragma once
#include "CPaintObj.h"
#include "FOLQImageBridge.h"

#include <QColor>
#include <QImage>
#include <QPainter>

// Grey, with a red block over the top-left quarter of each side, as the picture is shown.
inline QImage markedPicture(int w, int h, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(w, h, format);
    image.fill(Qt::gray);
    QPainter(&image).fillRect(0, 0, w / 4, h / 4, Qt::red);
    return image;
}

inline FOLBitmapPtr bitmapOf(const QImage& image)
{
    return FOLBitmapPtr(FOLBitmapFromImage(image));
}

// A bitmap, or an object's bitmap, as a picture of straight RGBA; null for none.
inline QImage pictureOf(const FOLBitmapPtr& bitmap)
{
    return bitmap ? FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGBA8888) : QImage();
}

inline QImage pictureOf(const CPaintObj& obj)
{
    return pictureOf(obj.m_pBmpImage);
}
