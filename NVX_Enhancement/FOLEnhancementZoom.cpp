/*
 * Holds the arithmetic of the canvas zoom, free of any widget state.
 */
#include "FOLEnhancementZoom.h"

std::optional<float> FOLZoomIn(float zoom)
{
    if (zoom * 100.0f >= 350.0f)
        return std::nullopt;
    return zoom * 1.25f;
}

std::optional<float> FOLZoomOut(float zoom)
{
    if (!(zoom * 100.0f > 10.0f))
        return std::nullopt;
    return zoom / 1.25f;
}

int FOLDashPeriod(float zoom)
{
    // Zero, negative and NaN zooms end here too, before the division.
    if (zoom >= 1.0f || !(zoom > 0.0f))
        return 4;
    return static_cast<int>(8.0f / zoom);
}

void PersistRatio(const FOLSize& source, FOLSize& dest)
{
    if (!(source.width > 0) || !(dest.width > 0))
        return;
    const float r = source.height / source.width;
    const float d = dest.height / dest.width;
    if (r > d)
        dest.width = dest.height / r;
    else if (r < d)
        dest.height = r * dest.width;
}

float FOLFitZoom(const FOLSize& image, const FOLSize& area)
{
    if (!(image.width > 0) || !(image.height > 0))
        return 1.0f;
    FOLSize dest = area;
    PersistRatio(image, dest);
    // A 200 x 100 image in a 110 x 110 area gives dest 110 x 55, then 110 / 200 / 1.1 = 0.5.
    return static_cast<float>(static_cast<double>(dest.width) / image.width / 1.1);
}
