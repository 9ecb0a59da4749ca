#pragma once
#include <QString>

class QWidget;

// Opens `path` in the desktop's program for its kind (through xdg-open, given `target`: the
// path or its URL). Returns at once; when no program is there for it (noProgramKey) or the
// program could not show it (notShownKey), the user is told, the keys' texts given the path.
void FOLOpenWithDesktopProgram(const QString& target, const QString& path, QWidget* parent, const char* noProgramKey,
                               const char* notShownKey);

// The error alert of a file that did not show: the key's text given the file's path, over
// `parent` while that still stands.
void FOLTellNotShown(QWidget* parent, const char* key, const QString& path);
