#pragma once
#include "FOLCoverDrag.h"
#include "FOLGeometry.h"

#include <QString>

class QObject;

// The thumbnail lists whose items are dragged onto page canvases.
enum class FOLDragSource {
    SmallGallery,
    BigGallery,
    SmallTemplate,
    BigTemplate,
    PageList,
    Favourites,
    Count
};

// What a canvas asks of the list a drag came from; each list registers its role with the
// window roles when it exists.
class FOLThumbListRole {
public:
    virtual ~FOLThumbListRole() = default;
    // The widget drags start from: a drop's source is compared with it.
    virtual const QObject* thumbnailMatrix() const = 0;
    // getItemText: the file of the item at the index; empty when there is none.
    virtual QString getItemText(int index) const = 0;
    // A template dropped on the page at the page point: the list appends a page made from
    // the item, or lays the page (or the half of the spread the point lies on) out anew.
    virtual void appendPageFromItem(int index, const FOLPoint& pagePoint) {}
    // The gallery applies the texture item to the page, or to its left (-1) or right (1)
    // half of a spread (the page buttons, the item selected, Add pressed).
    virtual void applyTextureItem(int index, int side) {}
};

