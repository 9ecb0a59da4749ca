#pragma once
// Thin strokes that stay on the painting thread.
//
// Qt's raster engine hands a batch of 96 spans or more to its worker threads and waits for
// them, and a one-pixel cosmetic pen makes one span per pixel: a long selection frame was
// split across threads on every repaint of a drag, and under load that wait cost far more
// than the stroke itself. Stroking the path once per clip rectangle, each holding fewer
// pixels than that, paints exactly the same pixels: the stroker walks the whole path every
// time (so dashes run on and joins are those of one stroke) and the clip only drops what
// lies outside the rectangle. The rectangles do not overlap, so a difference blend never
// sees a pixel twice.
#include <QList>
#include <QPolygonF>
#include <QRect>

#include <vector>

class QPainter;
class QPainterPath;
class QPen;

// The smallest batch Qt splits across its threads.
constexpr int kFOLThreadedSpanBatch = 96;

// Disjoint rectangles of `area` (integer painter units) that together hold every pixel a
// one-pixel pen with the dash pattern `dashes` paints along the `outline` polygons (painter
// units), each holding fewer than kFOLThreadedSpanBatch of them. `pixelsPerUnit` is the
// device pixels per painter unit along a line (the device pixel ratio; 2 more with
// antialiasing). Rectangles without any of the outline are left out.
std::vector<QRect> FOLStrokePieces(const QList<QPolygonF>& outline, const QList<qreal>& dashes, const QRect& area,
                                   double pixelsPerUnit = 1);

// QPainter::strokePath, in pieces when the pen is a thin cosmetic one whose stroke would
// otherwise be handed to Qt's threads. Other pens are stroked at once.
void FOLStrokeOnPaintingThread(QPainter& painter, const QPainterPath& path, const QPen& pen);
