#pragma once
#include "FOLGeometry.h"

// The arithmetic of the page view's zoom and of its rulers, apart from any widget so that
// the steps can be checked number by number.
namespace FOLZoomMath {

// Zoom steps: in and out by a factor of 1.25, allowed while below 200 % and above 5 %.
constexpr float kZoomStep = 1.25f;
bool canZoomIn(float zoom);
bool canZoomOut(float zoom);
float zoomedIn(float zoom);   // the zoom itself when it cannot grow
float zoomedOut(float zoom);  // the zoom itself when it cannot shrink

// Shrinks dest to source's aspect ratio (whole points on the side that shrinks); a size
// with a zero side leaves dest unchanged.
FOLSize persistRatio(const FOLSize& source, FOLSize dest);

// The zoom that fits a document into an area: the area fitted to the document's aspect
// ratio, then 1/1.1 of it, so that the page fills about 91 % of the area. 1 for an empty
// document or area.
float fitZoom(const FOLSize& document, const FOLSize& area);

// The view's frame in its scroll area (W x H): at least the area, at least the document
// at this zoom, centred on the area when larger.
FOLRect frameFor(const FOLSize& document, float zoom, const FOLSize& area);

// One ruler's scale: the step between two drawn marks in ruler points and how much the
// number grows from one numbered mark to the next.
struct RulerStep {
    double step = 0;  // drawn distance between marks
    int k = 1;        // marks are thinned by this factor
};
// pageExtent: the page's side in ruler points (zoom included); pagePixels: the same side
// in page pixels; dpi: the page's resolution; unitMode: 0 inches, else centimetres.
// A tenth of an inch or a millimetre, thinned until marks are at least 7 points apart.
RulerStep rulerStep(double pageExtent, double pagePixels, int dpi, unsigned unitMode);

// The marks of one ruler run from the zero at origin towards direction (+1 or -1) while
// inside [low, high): each mark's position, its counter (0, 1 .. 10, 1 ..) and the
// number shown at counters 0 and 10.
struct RulerMark {
    double position = 0;
    int counter = 0;
    int number = 0;
};
template <class Visit>
void forEachRulerMark(double origin, double step, int k, int direction, double low, double high, Visit visit)
{
    if (step <= 0)
        return;
    int counter = 0;
    int number = 0;
    for (double p = origin; direction > 0 ? p < high : p > low; p += direction * step) {
        if (counter == 10)
            number += k;
        if ((direction > 0 && p >= low) || (direction < 0 && p < high))
            visit(RulerMark{p, counter, number});
        counter = counter == 10 ? 1 : counter + 1;
    }
}

// How long a mark is drawn from the ruler's outer edge for its counter: whole width for 0
// and 10, 9 points short for 5, 13 short for the others.
double markInset(int counter);

} // namespace FOLZoomMath
