#pragma once
#include <initializer_list>

class QLineEdit;
class QWidget;

// The editor's palettes hold number fields among buttons and sliders. The palette itself
// takes the keys when it becomes active or is clicked where no control is, so that the menu
// keys (undo and redo above all) act on the document whichever palette the user used last;
// a field takes the undo and redo keys only while it has typed text of its own to undo or
// redo.
void FOLKeepPaletteKeysForTheDocument(QWidget* palette, std::initializer_list<QLineEdit*> fields);
