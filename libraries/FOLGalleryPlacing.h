#pragma once
#include <QString>

#include <vector>

class CPaintObj;
class FOLDrawView;

// What the galleries put on a page: library files placed by Add, by a double click and as
// the page background, and the removal of borders, masks and the background texture. Every
// change to one object or to the background is one undo step on the page.
namespace FOLGalleryPlacing {

// Library kinds (nThumbOpenMode).
enum Kind { kBackgrounds = 2, kPhotos = 3, kClipArt = 4, kMasks = 7, kBorders = 8 };

// One selected thumbnail: its index in the list and its file.
struct Item {
    int index;
    QString path;
};

// A photo or clip-art object that shows one of the two placeholder pictures ("H.jpg",
// "V.jpg" of the application folder; compared without regard to case).
bool isPlaceholder(const CPaintObj* object);

// The page's background (side -1 the left half, 1 the right half of a spread, 0 the whole
// page) shows the picture as a texture; photos lose their set-as-background mark. One undo
// step that also brings the marks back. False when there is no page.
bool setBackground(FOLDrawView& view, const QString& path, int side);
// The texture of the background (and, for side 0, of the right half) becomes white; one
// undo step. False, with nothing recorded, when neither has a texture.
bool removeBackground(FOLDrawView& view, int side);
// Every selected object, the last selected first, loses its border or mask; one undo step
// each. The number changed.
int removeBorderOrMask(FOLDrawView& view, bool border);

// Add: the thumbnails, in the order they were selected, go on the page by the library
// kind. Photos and clip-art: one thumbnail fills every selected frame of its kind; several
// fill the selected frames pairwise in selection order; thumbnails without a selected frame
// fill the page's placeholders of the kind in drawing order and then become new objects.
// Backgrounds, masks and borders use the first thumbnail (masks and borders go on every
// selected object but texts and clip-art). Answers the indexes used, in order: the caller
// deselects them.
std::vector<int> add(FOLDrawView& view, int kind, const std::vector<Item>& items, int side);

enum class Placed {
    Done,
    NotTaken,  // the only selected object cannot take the file ("DOC_ABSENT")
};
// A double click on one thumbnail. With passOverPictures (the big gallery), photos pass over
// selected clip-art and title pictures silently: they neither refuse nor count as objects
// that did not get the file.
Placed doubleClick(FOLDrawView& view, int kind, const QString& path, int side, bool passOverPictures = false);

} // namespace FOLGalleryPlacing
