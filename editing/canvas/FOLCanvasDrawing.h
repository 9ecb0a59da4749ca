#pragma once
#include "FOLGeometry.h"

#include <QString>

#include <optional>

class CPaintPhoto;
class QPainter;

// The pieces of the page drawing that are plain rules: the pixel-quality value of a photo
// and its level, the placeholder test, the caption, and the markers drawn over photos.
namespace FOLCanvasDrawing {

// Q = trunc(W x H / (trunc(w) x trunc(h)) x 300) for W x H pixels of the picture shown in
// a frame of w x h page pixels (W and H truncated). Nothing for a frame whose truncated area
// is 0 (there is nothing to print, and no division).
std::optional<int> qualityValue(double pictureWidth, double pictureHeight, float frameWidth, float frameHeight);
// The photo's Q from the pixels of its picture (the whole picture or its crop window), not
// from its working copy, whose size follows the user's "WorkingBitmapSize"; 0 without a
// working bitmap (the picture could not be read).
std::optional<int> qualityOf(const CPaintPhoto& photo);

// Quality levels of the template panel's indicator: 0 no selection, 1 best .. 5 worst;
// nothing for a negative Q.
std::optional<int> qualityLevel(int q);
enum class Warning { None, Orange, Red };
Warning warningFor(int q);
// The tool tips of the two warnings.
QString warningToolTip(Warning warning);

// A photo (image kind 0) that shows one of the two placeholder pictures of the application
// folder (paths compared without regard to case).
bool isPlaceholder(const CPaintPhoto& photo);

// "project : page -- description", the project cut to 50 characters and "...".
QString caption(const QString& project, const QString& page, const QString& description);

// The numbered disc at the centre of a placeholder: a white disc of 36/zoom across and the
// number in Arial of 18/zoom + 10.
void drawPlaceholderNumber(QPainter& painter, const FOLPoint& centre, int number, float zoom);
// The warning sign centred on a photo, in fixed page units. The white triangle's bounds
// (where the tool tip lives).
FOLRect warningSignArea(const FOLPoint& centre);
// All the sign paints: the red triangle and its shadow.
FOLRect warningSignBounds(const FOLPoint& centre);
void drawWarningSign(QPainter& painter, const FOLPoint& centre, Warning warning);

} // namespace FOLCanvasDrawing
