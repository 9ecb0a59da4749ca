#pragma once
#include "BitmapImageRep.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <cstddef>
#include <cstdint>

// Canvas pixel (x, y) is picture pixel (x, y) counted from the picture's top-left corner.
// The bitmaps keep the picture's bottom row first; these helpers are the one place of the
// editor that turns a picture row into a storage row and back.

inline int FOLStorageRow(const BitmapImageRep& bitmap, int y) { return bitmap.pixelsHigh() - 1 - y; }

inline uint8_t* FOLPictureRow(BitmapImageRep& bitmap, int y)
{
    return bitmap.bitmapData() + static_cast<size_t>(FOLStorageRow(bitmap, y)) * bitmap.bytesPerRow();
}

inline const uint8_t* FOLPictureRow(const BitmapImageRep& bitmap, int y)
{
    return bitmap.bitmapData() + static_cast<size_t>(FOLStorageRow(bitmap, y)) * bitmap.bytesPerRow();
}

// Turns a painter over a view of the bitmap's own rows (FOLImageViewOfBitmap, storage
// order) so that it takes picture coordinates.
inline void FOLPaintInPictureCoordinates(QPainter& painter, const BitmapImageRep& bitmap)
{
    painter.setTransform(QTransform(1, 0, 0, -1, 0, bitmap.pixelsHigh()));
}
