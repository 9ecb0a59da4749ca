#pragma once
#include <memory>

#include <QColor>
#include <QImage>

class BitmapImageRep;
class FOLMacCMBitmap;

// The one pair of conversions between the bitmap object (R,G,B(,A) bytes, the picture's
// bottom row first) and QImage (top row first). Nothing else in the tree converts between
// the two.

// 4 samples give Format_RGBA8888, or Format_RGBA8888_Premultiplied for a bitmap marked
// premultiplied; 3 samples Format_RGB888, 1 sample
// Format_Grayscale8. A FOLMacCMBitmap's resolution travels as dots per metre. A null
// QImage for an empty or unsupported bitmap.
QImage FOLImageFromBitmap(const BitmapImageRep& bitmap);

// A picture over the bitmap's own rows, without a copy, for drawing a large bitmap: it is
// upside down (row 0 is the bitmap's, the picture's bottom row), so it is drawn mirrored top
// to bottom. Valid while the bitmap keeps its pixel memory. Null as above.
QImage FOLImageViewOfBitmap(const BitmapImageRep& bitmap);
// The same view over a bitmap that may be painted on: painting writes the bitmap's rows.
QImage FOLImageViewOfBitmap(BitmapImageRep& bitmap);

// A 32-bit bitmap when the picture has an alpha channel (and bDropAlpha is false), else
// 24-bit, the colours as QImage's conversion to Format_RGB888 gives them; packed rows.
// The resolution comes from the dots per metre (96 when the picture has none). Null for a
// null picture.
std::unique_ptr<FOLMacCMBitmap> FOLBitmapFromImage(const QImage& image, bool bDropAlpha = false);

// A picture of this size and format in the pixel memory (huge pages for a large one),
// its pixels not initialised; the rows are laid out as QImage(w, h, format) lays them.
// Null when the memory is not there or the size is not a picture's.
QImage FOLNewImage(int w, int h, QImage::Format format);

// QImage::fill with the colour, the rows of a large 32-bit picture filled side by side on
// the thread pool.
void FOLFillImage(QImage& image, const QColor& colour);
