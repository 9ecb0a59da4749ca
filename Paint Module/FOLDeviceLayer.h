#pragma once
#include <functional>

class QPainter;
class QRectF;

// Runs `draw` on a transparent layer in the device's own pixels, covering `bounds` (the
// painter's units) as far as they lie on the device, then lays the layer on, one layer pixel
// on one device pixel, whatever the painter's transform and the device's pixel ratio. What
// `draw` paints meets only itself on the layer (a composition mode acts within it) before
// it meets what the device holds. `draw` gets an antialiasing painter whose transform maps
// the painter's units as the painter does. Nothing is drawn where the bounds miss the device.
// The layer covers only what the painter's clip leaves visible, widened by `margin` device
// pixels on every side (past the device's edges too) for a draw whose pixels depend on what
// lies near them.
void FOLPaintOnDeviceLayer(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& draw,
                           int margin = 0);
