#pragma once
#include <QString>

class QWidget;

// Shows a finished slideshow: a movie in the desktop's program for movies (through xdg-open),
// a player bundle with its own player. Returns at once; when nothing shows it, the user is
// told why and where the slideshow lies, in an alert over `parent` while that still stands.
void FOLShowSlideShow(const QString& path, bool movie, QWidget* parent = nullptr);
