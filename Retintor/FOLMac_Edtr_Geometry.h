#pragma once
#include <QRect>
#include <QSizeF>
#include <vector>

// The zoom steps and window placement of the photo editor, apart from any widget so the
// numbers can be checked. Rectangles are in Qt's screen coordinates (y grows downward);
// `visible` is the screen's available area and `toolbarHeight` the toolbar window's height.
namespace FOLMac_Edtr_Geometry {

inline constexpr float kZoomStep = 1.25f;

// The graphic view: in while factor × 100 < 1600, out while factor × 100 > 10.
float graphicZoomIn(float factor);
float graphicZoomOut(float factor);
// The before and after sides: in while factor × 100 < 300, out while > 10.
float sideZoomIn(float factor);
float sideZoomOut(float factor);
// The zoom read-out of the graphic view, per cent, rounded and kept within 10..1600.
int zoomPercent(float factor);

// The factor that fits an image of size `image` into `area`: a relatively taller image keeps
// a 10-point margin on the width; a relatively wider one fills the width.
float fitFactor(QSizeF image, QSizeF area);

// Toolbar across the top, background below it, photo windows right of a 310-point column.
QRect toolbarFrame(const QRect& visible, int toolbarHeight);
QRect backgroundFrame(const QRect& visible, int toolbarHeight);
QRect photoWindowFrame(const QRect& visible, int toolbarHeight);
// A zoomed (maximised) photo window: all of the area below the toolbar and right of the
// column, so that its title bar, the menus and the pages stay within reach.
QRect zoomedFrame(const QRect& visible, int toolbarHeight);

// Tile: columns of equal width below the toolbar and right of the column, the last columns
// one window taller.
// A window is never made smaller than `least` (its least frame): where the columns or rows
// would be, fewer columns of more rows are tiled, and the windows beyond them cascade.
std::vector<QRect> tileFrames(int count, const QRect& visible, int toolbarHeight, QSize least = QSize());
// Cascade: slots 22 points apart right of the column, wrapping after 8; the current document
// (last) takes the slot after the others.
std::vector<QRect> cascadeFrames(int count, const QRect& visible, int toolbarHeight);

} // namespace FOLMac_Edtr_Geometry
