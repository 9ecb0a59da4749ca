#pragma once
#include <QString>

class QWidget;

// Shows a finished slideshow: a movie in the desktop's program for movies (through xdg-open),
// a player bundle with its own player. Returns at once; when nothing shows it, the user is
// told why and where the slideshow lies, in an alert over `parent` while that still stands.
void FOLShowSlideShow(const QString& path, bool movie, QWidget* parent = nullptr);

// Opens `path` in the desktop's program for its kind (through xdg-open, given `target`: the
// path or its URL). Returns at once; when no program is there for it (noProgramKey) or the
// program could not show it (notShownKey), the user is told, the keys' texts given the path.
void FOLOpenWithDesktopProgram(const QString& target, const QString& path, QWidget* parent, const char* noProgramKey,
                               const char* notShownKey);
