#pragma once
#include <QImage>
#include <QString>

// The first picture of a movie, for the slideshow lists' thumbnails, scaled down to fit
// maxSide by maxSide; null when the file holds no picture that can be decoded. Safe on any
// file and on any thread.
QImage FOLMoviePosterFrame(const QString& path, int maxSide = 256);
