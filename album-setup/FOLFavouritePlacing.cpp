/*
 * Puts a favourite picture on the page shown in a view. The selection is checked first and the
 * path is resolved after it, so a selection without a photo frame costs no file lookup. With a
 * selection, its photo frames are filled and nothing else is tried; without one, the page's
 * objects are searched in order for a placeholder, and a new photo is the last resort.
 */
#include "FOLFavouritePlacing.h"

#include "CEditAction.h"
#include "CPaintPhoto.h"
#include "FOLCanvasDrawing.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

CPaintPhoto* photoFrame(CPaintObj* object)
{
    auto* photo = dynamic_cast<CPaintPhoto*>(object);
    return photo && photo->m_nPaintImg == 0 ? photo : nullptr;
}

// One undo step: the frame shows the picture.
bool fillFrame(FOLDrawView& view, CPaintPhoto* frame, const QString& path)
{
    std::shared_ptr<CPaintObj> shared = view.sharedObject(frame);
    if (!shared)
        return false;
    // The action is made and registered before the picture changes. A failed replacement clears
    // the view's pointer to it before the unique_ptr frees it; on success release() gives up
    // ownership and the action is run.
    auto action = std::make_unique<CEditAction>(&view, 33021, shared);
    view.setLastAction(action.get());
    if (!view.replaceDummyPhoto(frame, path)) {
        view.setLastAction(nullptr);
        return false;
    }
    view.InvalObj(frame);
    action.release()->Do();
    return true;
}

} // namespace

bool FOLPlaceFavourite(FOLDrawView& view, const QString& favourite)
{
    FOLDocument* page = view.folDocument();
    if (!page)
        return false;
    // A selection without a photo frame takes no favourite: nothing to look for.
    if (!view.selection().empty() &&
        std::none_of(view.selection().begin(), view.selection().end(), [](CPaintObj* o) { return photoFrame(o); }))
        return false;
    const QString path = view.locatedFavourite(favourite);
    if (path.isEmpty())
        return false;
    std::vector<CPaintPhoto*> frames;
    for (CPaintObj* object : view.selection())
        if (CPaintPhoto* frame = photoFrame(object))
            frames.push_back(frame);
    if (!view.selection().empty()) {
        bool placed = false;
        // The call stands left of the ||, so one frame's success does not keep the next from being
        // filled.
        for (CPaintPhoto* frame : frames)
            placed = fillFrame(view, frame, path) || placed;
        return placed;
    }
    if (!page->getObjects().empty())
        for (const auto& object : page->getObjects())
            if (CPaintPhoto* frame = photoFrame(object.get()); frame && FOLCanvasDrawing::isPlaceholder(*frame))
                return fillFrame(view, frame, path);
    return view.creatPlacePhoto(path, FOLDrawView::kKindPhoto) != nullptr;
}
