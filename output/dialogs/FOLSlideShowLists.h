#pragma once
#include <QString>

class FOLThumbListCtrl;
class QWidget;

// The thumbnail list of the slideshow dialogs, filling the host: 100 x 100 thumbnails on
// grey, white captions, a one-pixel grey border, cache "_thumbs"; the style bits and the
// accepted extensions are the dialog's.
FOLThumbListCtrl* FOLCreateSlideShowList(QWidget* host, unsigned style, const QString& extensions);
