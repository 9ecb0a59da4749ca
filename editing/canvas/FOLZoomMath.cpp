/*
 * Stateless arithmetic: one group of functions steps or fits a zoom, frameFor turns that zoom into
 * a frame, and rulerStep and markInset scale the ruler marks. fitZoom relies on persistRatio, so
 * both reject sizes that are zero or negative before dividing.
 */
#include "FOLZoomMath.h"

#include <algorithm>
#include <cmath>

namespace FOLZoomMath {

bool canZoomIn(float zoom) { return 100.0f * zoom < 200.0f; }
bool canZoomOut(float zoom) { return 100.0f * zoom > 5.0f; }
float zoomedIn(float zoom) { return canZoomIn(zoom) ? zoom * kZoomStep : zoom; }
float zoomedOut(float zoom) { return canZoomOut(zoom) ? zoom / kZoomStep : zoom; }

FOLSize persistRatio(const FOLSize& source, FOLSize dest)
{
    if (source.width <= 0 || source.height <= 0 || dest.width <= 0 || dest.height <= 0)
        return dest;
    const double rs = double(source.height) / source.width;
    const double rd = double(dest.height) / dest.width;
    // A 400 x 200 source in a 300 x 300 dest has ratios 0.5 and 1, so the height drops to 150;
    // equal ratios leave dest as it is.
    if (rs > rd)
        dest.width = std::trunc(dest.height / rs);
    else if (rs < rd)
        dest.height = std::trunc(rs * dest.width);
    return dest;
}

float fitZoom(const FOLSize& document, const FOLSize& area)
{
    if (document.width <= 0 || document.height <= 0 || area.width <= 0 || area.height <= 0)
        return 1.0f;
    const FOLSize d = persistRatio(document, area);
    return float(d.width / document.width / 1.1);
}

FOLRect frameFor(const FOLSize& document, float zoom, const FOLSize& area)
{
    const double w = std::max<double>(area.width, document.width * zoom);
    const double h = std::max<double>(area.height, document.height * zoom);
    return FOLMakeRect((area.width - w) / 2, (area.height - h) / 2, w, h);
}

RulerStep rulerStep(double pageExtent, double pagePixels, int dpi, unsigned unitMode)
{
    RulerStep r;
    if (pageExtent <= 0 || pagePixels <= 0 || dpi <= 0)
        return r;
    const double f = unitMode == 0 ? 1.0 : 2.54;
    // 600 pixels at 300 dpi are 2 inches; drawn 200 points long, a tenth of an inch takes 10
    // points.
    r.step = pageExtent / (pagePixels / dpi) / 10.0 / f;
    if (r.step < 7.0) {
        r.k = int(7.0 / r.step);
        r.step *= r.k;
    }
    return r;
}

double markInset(int counter)
{
    if (counter == 0 || counter == 10)
        return 0;
    return counter == 5 ? 9 : 13;
}

} // namespace FOLZoomMath
