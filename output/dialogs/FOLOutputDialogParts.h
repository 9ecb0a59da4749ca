#pragma once
#include <QString>

class CAlbumManager;
class FOLPageModel;
class FOLThumbListCtrl;
class FOLuBitmapButton;
class QWidget;

// What the e-mail and the export dialogs are both made of.

// The text of a string-table key.
QString FOLOutputText(const char* key);
// The dialogs' grey background (0.74), with disabled labels still readable on it.
void FOLOutputGreyBackground(QWidget* window);
// A push button drawn from a strip of the program's own, with a label.
FOLuBitmapButton* FOLOutputTextButton(const QString& name, const QString& label, QWidget* parent, int width);
// A page list in the box: 100 by 100 thumbnails of the list style, one item a page of the
// album in order (its preview, or its page file when it has none), every item selected.
FOLThumbListCtrl* FOLOutputPageList(QWidget* box, unsigned style, const CAlbumManager* album);
// The page as it is now: the open page document, else the page read from its file into
// fromFile (which must outlive the answer); null when neither is there.
const FOLPageModel* FOLOutputPageNow(CAlbumManager& album, int index, FOLPageModel& fromFile);
