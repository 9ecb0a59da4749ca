#pragma once
#include "FOLGeometry.h"

#include <optional>

// The canvas's zoom steps: in by 1.25 while below 3.5, out by 1.25 while above 0.1 (so
// each limit is passed by one step); nothing when refused.
std::optional<float> FOLZoomIn(float zoom);
std::optional<float> FOLZoomOut(float zoom);
// The marching ants' dash period in image pixels: 4 at zoom 1 or more, else trunc(8 / zoom).
int FOLDashPeriod(float zoom);
// Shrinks one side of dest so that it has the source's aspect ratio.
void PersistRatio(const FOLSize& source, FOLSize& dest);
// The zoom that fits the image into the area: the fitted width over the image's, over 1.1.
float FOLFitZoom(const FOLSize& image, const FOLSize& area);
