#pragma once
#include <QString>
#include <QStringList>

class QFileDialog;

// The file filter of the open panels that locate a missing photo and a backup: a format
// pop-up with "(*.<ext>)" and "All Files (*.*)", and the files the panel shows for it.

// The file types of a pop-up item: item 0 names its extension between "(*." and ")"
// (JPEG and TIFF stand for both spellings); any other item shows all files ("").
QStringList FOLAllowedFileTypes(int itemIndex, const QString& itemTitle);

// Whether the panel shows a path: folders always; every file when there are no types or
// the first is ""; otherwise files whose extension is one of the types, compared without
// regard to case (a photo named ".Jpg" is a JPEG like any other).
bool FOLPanelShouldShowFilename(const QString& path, bool isFolder, const QStringList& allowedTypes);

// setupFormatAccessory: the panel's format list becomes the two items for ext, the first
// selected, and the panel shows only what FOLPanelShouldShowFilename lets through.
void FOLSetupFormatAccessory(QFileDialog& panel, const QString& ext);
