#pragma once
#include <QImage>
#include <QSize>

// A reduced, upright copy of a picture for showing it, made in one pass: each factor x
// factor block of pixels is averaged into one (the last incomplete blocks are left out),
// as Format_RGB32. `upsideDown`: the picture's rows run from its bottom (a view of a
// bitmap's rows). Pictures of formats other than RGB888 and the 32-bit RGBA and RGB ones
// are scaled by Qt. Null for a factor below 2 or a null picture.
QImage FOLEdtrReducedPicture(const QImage& picture, int factor, bool upsideDown);

// The largest whole factor that keeps a reduced copy of `picture` at least `shown` large.
int FOLEdtrReductionFor(QSize picture, QSize shown);
