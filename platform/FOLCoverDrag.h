#pragma once
// The one drag format of the program's thumbnail lists, written by every list and read by
// every place a list item may be dropped (page canvas, page strip): type "Cover" holding the
// dragged item's index ("INDEX") and the list it came from. The list is named in the data
// itself, so a drop tells where it came from whoever delivers it.
#include <QtGlobal>

#include <memory>
#include <optional>

class QMimeData;
class QObject;

extern const char* const kFOLCoverMimeType;

struct FOLCoverDrag {
    int index = -1;
    // The list's grid the drag started from; compared by identity, never used as a pointer.
    quintptr source = 0;
    // Whether the drag came from this grid.
    bool from(const QObject* grid) const { return grid && source == reinterpret_cast<quintptr>(grid); }
};

// The drag data of the item at the index of the grid.
std::unique_ptr<QMimeData> FOLCoverMimeData(int index, const QObject* grid);
// The drag a "Cover" drop carries; nothing for other drags, a damaged payload, or a drag that
// another process started (its list cannot be named here).
std::optional<FOLCoverDrag> FOLCoverDragOf(const QMimeData* data);
