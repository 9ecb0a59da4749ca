/*
 * Puts pictures chosen in a library onto a page: as its background, into photo or clip-art frames,
 * as new objects, or as the border or mask file of selected objects. The entry points pick their
 * targets from the view's selection. Frame fills and border or mask changes then go through edit,
 * and background changes through BackgroundAction. Both routes keep one order: build the action,
 * hand it to the view, change the page, then call Do. New objects are left to the view's
 * creatPlacePhoto.
 */
#include "FOLGalleryPlacing.h"

#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CEditAction.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLDrawView.h"
#include "PaintPropertyId.h"

#include <deque>
#include <memory>

namespace FOLGalleryPlacing {

namespace {

// Gives the object as a picture only when it is of the wanted image kind, 0 for photos and 1 for
// clip-art as the callers pass it. Null, text and shapes all give null, so callers need no type
// check of their own.
CPaintPhoto* frameOf(CPaintObj* object, int imageKind)
{
    auto* photo = dynamic_cast<CPaintPhoto*>(object);
    return photo && photo->m_nPaintImg == imageKind ? photo : nullptr;
}

// The background change with the photos' set-as-background marks, which the canvas copy
// of the background action does not hold: undo and redo bring both back.
class BackgroundAction : public CChangeBGAction {
public:
    // The marks are read here as the state before the step, so the action must be built before any
    // photo is touched. The two false values are placeholders until Do fills in the state after.
    BackgroundAction(FOLDrawView& view, CCanvasData* canvas)
        : CChangeBGAction(&view, 33021, canvas)
    {
        for (const auto& object : view.folDocument()->getObjects())
            if (auto photo = std::dynamic_pointer_cast<CPaintPhoto>(object))
                m_marks.push_back({photo, photo->m_bSetAsBG, photo->m_bValueChanged, false, false});
    }
    void Do() override
    {
        // Do changes no mark; it only records what the caller has already set. A mark changed
        // after Do would be lost on redo.
        for (Mark& m : m_marks)
            if (auto photo = m.photo.lock()) {
                m.afterBG = photo->m_bSetAsBG;
                m.afterChanged = photo->m_bValueChanged;
            }
        CChangeBGAction::Do();
    }
    void Undo() override
    {
        CChangeBGAction::Undo();
        apply(false);
    }
    void Redo() override
    {
        CChangeBGAction::Redo();
        apply(true);
    }

private:
    struct Mark {
        // Held weakly because the action can outlive the photo on the page; a photo that is gone
        // is skipped by Do and apply.
        std::weak_ptr<CPaintPhoto> photo;
        bool beforeBG, beforeChanged, afterBG, afterChanged;
    };
    void apply(bool after)
    {
        for (const Mark& m : m_marks)
            if (auto photo = m.photo.lock()) {
                photo->m_bSetAsBG = after ? m.afterBG : m.beforeBG;
                photo->m_bValueChanged = after ? m.afterChanged : m.beforeChanged;
            }
    }
    std::vector<Mark> m_marks;
};

// One undoable change of an object; nothing is recorded when the change fails.
template <class Change>
bool edit(FOLDrawView& view, CPaintObj* object, Change change)
{
    // An object for which the view has no shared pointer is refused before an action exists, so
    // neither the page nor the view's last action changes.
    std::shared_ptr<CPaintObj> shared = view.sharedObject(object);
    if (!shared)
        return false;
    auto action = std::make_unique<CEditAction>(&view, 33021, shared);
    view.setLastAction(action.get());
    if (!change()) {
        // The action is still owned by the unique_ptr and dies on return, so the view must drop
        // its pointer first or it would be left dangling.
        view.setLastAction(nullptr);
        return false;
    }
    action.release()->Do();
    view.InvalObj(object);
    return true;
}

// Whether the picture went in is decided by replaceDummyPhoto; when it refuses, edit records no
// step and the drag flag keeps its value.
bool fill(FOLDrawView& view, CPaintPhoto* frame, const QString& path)
{
    return edit(view, frame, [&] {
        if (!view.replaceDummyPhoto(frame, path))
            return false;
        frame->m_bDragOnPhoto = false;
        return true;
    });
}

// Sets or removes a border or mask by the same route: removal is a call with an empty path. It
// fails only when edit finds no shared object.
bool setEffectFile(FOLDrawView& view, CPaintObj* object, bool border, const QString& path)
{
    return edit(view, object, [&] {
        object->m_bValueChanged = true;
        object->setProperty(border ? PROP_FRAME_FILE : PROP_ALPHA_MASK_FILE, path.toStdString());
        return true;
    });
}

const QString& objectType(int kind) { return kind == kClipArt ? FOLDrawView::kKindCliparts : FOLDrawView::kKindPhoto; }

// The first placeholder frame of the image kind in drawing order; null when none is left.
CPaintPhoto* firstPlaceholder(FOLDrawView& view, int imageKind)
{
    // The list is searched afresh on each call, so a frame that has just been filled no longer
    // matches and the next placeholder comes up.
    for (const auto& object : view.folDocument()->getObjects())
        if (CPaintPhoto* frame = frameOf(object.get(), imageKind); frame && isPlaceholder(frame))
            return frame;
    return nullptr;
}

// Placeholders first, then new objects.
void placeRest(FOLDrawView& view, int kind, std::deque<Item>& items, std::vector<int>& used)
{
    const int imageKind = kind == kClipArt ? 1 : 0;
    // With two placeholders and three items, the first two items fill the frames and the third is
    // left for the loop below, which makes a new object of it.
    while (!items.empty()) {
        CPaintPhoto* frame = firstPlaceholder(view, imageKind);
        if (!frame)
            break;
        fill(view, frame, items.front().path);
        used.push_back(items.front().index);
        items.pop_front();
        // A picture that cannot be read leaves the placeholder: do not offer it again.
        if (isPlaceholder(frame))
            break;
    }
    for (const Item& item : items) {
        view.creatPlacePhoto(item.path, objectType(kind));
        used.push_back(item.index);
    }
    items.clear();
}

// Text and clip-art take no border or mask; shapes, lines and photos do.
bool takesEffectOnAdd(const CPaintObj* object)
{
    if (dynamic_cast<const CPaintText*>(object))
        return false;
    const auto* photo = dynamic_cast<const CPaintPhoto*>(object);
    return !photo || photo->m_nPaintImg != 1;
}

// Stricter than takesEffectOnAdd: lines and shapes are refused here as well.
bool takesEffectOnDoubleClick(const CPaintObj* object)
{
    if (dynamic_cast<const CPaintText*>(object) || dynamic_cast<const CPaintLine*>(object) ||
        dynamic_cast<const CPaintShape*>(object))
        return false;
    const auto* photo = dynamic_cast<const CPaintPhoto*>(object);
    return !photo || photo->m_nPaintImg != 1;
}

} // namespace

// A frame counts as a placeholder when its file is one of the two dummy pictures, compared without
// regard to case. An unset dummy path is passed over, since it would otherwise match every photo
// that has no file name.
bool isPlaceholder(const CPaintObj* object)
{
    const auto* photo = dynamic_cast<const CPaintPhoto*>(object);
    if (!photo)
        return false;
    const QString file = QString::fromStdString(photo->getPhotoFileName());
    for (const std::string& placeholder : {g_CommonInterface().Get_H_Dummy_Path(), g_CommonInterface().Get_V_Dummy_Path()})
        if (!placeholder.empty() && file.compare(QString::fromStdString(placeholder), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool setBackground(FOLDrawView& view, const QString& path, int side)
{
    FOLDocument* page = view.folDocument();
    CCanvasData* canvas = page ? page->getCanvasData() : nullptr;
    if (!canvas || path.isEmpty())
        return false;
    auto action = std::make_unique<BackgroundAction>(view, canvas);
    view.setLastAction(action.get());
    // Everything the step changes happens before Do, which records the state after it.
    for (const auto& object : page->getObjects())
        if (CPaintPhoto* photo = frameOf(object.get(), 0)) {
            // Only photos lose the mark; clip-art has image kind 1 and is not touched.
            // BackgroundAction has already noted the old values.
            photo->m_bValueChanged = true;
            photo->m_bSetAsBG = false;
        }
    canvas->initializeRightRectForPage(side);
    canvas->setPatternTypeForFill(2);
    canvas->setPatternArgumentForFill(path.toStdString(), 9022, 0, 0);
    canvas->setShapeModifiedFlag(true);
    // Side 0 leaves no separate right half, so the one picture fills the whole canvas. It has to
    // go before Do, like the other changes of this step.
    if (side == 0 && canvas->getShapeObjRight())
        canvas->releaseRightRect();
    action.release()->Do();
    view.onUpdate(0, nullptr);
    view.setButtonStates();
    return true;
}

bool removeBackground(FOLDrawView& view, int side)
{
    FOLDocument* page = view.folDocument();
    CCanvasData* canvas = page ? page->getCanvasData() : nullptr;
    if (!canvas)
        return false;
    const bool main = canvas->getFillTypeOf(-1) == 2;
    const bool right = canvas->getShapeObjRight() && canvas->getFillTypeOf(1) == 2;
    // With no picture fill on either part the function leaves before building an action, so no
    // empty undo step arises.
    if (!main && !right)
        return false;
    auto action = std::make_unique<BackgroundAction>(view, canvas);
    view.setLastAction(action.get());
    const QColor white = QColor::fromRgbF(1, 1, 1, 1);
    if (canvas->getFillType() == 2) {
        canvas->setPatternTypeForFill(0);
        canvas->setPatternArgumentForFill(white);
        canvas->setShapeModifiedFlag(true);
    }
    // The right half is whitened only for side 0; for another side just the canvas's current fill
    // is cleared above.
    if (side == 0 && right) {
        CPaintShape* half = canvas->getShapeObjRight();
        half->setPatternTypeForFill(0);
        half->setPatternArgumentForFill(white);
        half->m_bValueChanged = true;
    }
    action.release()->Do();
    view.onUpdate(0, nullptr);
    view.setButtonStates();
    return true;
}

// Every selected object gets its own undo step, last selected first. The count covers each object
// whose property was set, even one that had no border or mask before.
int removeBorderOrMask(FOLDrawView& view, bool border)
{
    const std::vector<CPaintObj*> selection = view.selection();
    int changed = 0;
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        if (setEffectFile(view, *it, border, QString()))
            ++changed;
    view.setButtonStates();
    return changed;
}

// Returns the list indexes of the items handled, so that the caller can tell them from the rest.
// Backgrounds, masks and borders use only the first item.
std::vector<int> add(FOLDrawView& view, int kind, const std::vector<Item>& items, int side)
{
    std::vector<int> used;
    if (!view.folDocument() || items.empty())
        return used;
    switch (kind) {
    case kBackgrounds:
        setBackground(view, items.front().path, side);
        used.push_back(items.front().index);
        break;
    case kPhotos:
    case kClipArt: {
        const int imageKind = kind == kClipArt ? 1 : 0;
        std::vector<CPaintPhoto*> frames;
        for (CPaintObj* object : view.selection())
            if (CPaintPhoto* frame = frameOf(object, imageKind))
                frames.push_back(frame);
        std::deque<Item> rest(items.begin(), items.end());
        // One picture goes into every selected frame, and its index is reported once. Several
        // pictures are dealt out one per frame: three pictures on two frames leave the third to
        // placeRest, while two pictures on three frames leave the last frame as it was.
        if (!frames.empty() && items.size() == 1) {
            for (CPaintPhoto* frame : frames)
                fill(view, frame, items.front().path);
            used.push_back(items.front().index);
            rest.clear();
        } else {
            for (CPaintPhoto* frame : frames) {
                if (rest.empty())
                    break;
                fill(view, frame, rest.front().path);
                used.push_back(rest.front().index);
                rest.pop_front();
            }
        }
        placeRest(view, kind, rest, used);
        if (kind == kPhotos)
            view.m_bSelPhotoA = true;
        break;
    }
    case kMasks:
    case kBorders: {
        const std::vector<CPaintObj*> selection = view.selection();
        for (auto it = selection.rbegin(); it != selection.rend(); ++it)
            if (takesEffectOnAdd(*it))
                setEffectFile(view, *it, kind == kBorders, items.front().path);
        used.push_back(items.front().index);
        view.setButtonStates();
        break;
    }
    default:
        break;
    }
    view.update();
    return used;
}

// NotTaken is returned before anything on the page has changed. Without a page the answer is Done
// and nothing happens.
Placed doubleClick(FOLDrawView& view, int kind, const QString& path, int side, bool passOverPictures)
{
    FOLDocument* page = view.folDocument();
    if (!page)
        return Placed::Done;
    const std::vector<CPaintObj*> selection = view.selection();
    switch (kind) {
    case kBackgrounds:
        setBackground(view, path, side);
        break;
    case kPhotos:
    case kClipArt: {
        const int imageKind = kind == kClipArt ? 1 : 0;
        if (selection.empty()) {
            if (CPaintPhoto* frame = firstPlaceholder(view, imageKind))
                fill(view, frame, path);
            else
                view.creatPlacePhoto(path, objectType(kind));
            break;
        }
        // With passOverPictures set, clip-art in the selection is ignored when a photo is placed.
        // If that leaves no object to consider, counted stays false and no new photo is made.
        const auto passedOver = [&](CPaintObj* object) {
            auto* picture = dynamic_cast<CPaintPhoto*>(object);
            return passOverPictures && kind == kPhotos && picture && picture->m_nPaintImg != 0;
        };
        // A clip-art object alone cannot take a photo.
        if (kind == kPhotos && selection.size() == 1 && frameOf(selection.front(), 1) && !passOverPictures)
            return Placed::NotTaken;
        bool lastTook = false, counted = false;
        for (CPaintObj* object : selection) {
            if (passedOver(object))
                continue;
            counted = true;
            CPaintPhoto* frame = frameOf(object, imageKind);
            lastTook = frame && fill(view, frame, path);
        }
        // The last object considered decides: if it is a text, or its fill fails, the picture is
        // placed as a new object too.
        if (!lastTook && counted)
            view.creatPlacePhoto(path, objectType(kind));
        if (kind == kPhotos)
            view.m_bSelPhotoA = true;
        break;
    }
    case kMasks:
    case kBorders: {
        // An empty path does nothing here, so a double click never strips a border or mask;
        // removeBorderOrMask does that.
        if (selection.empty() || path.isEmpty())
            break;
        if (selection.size() == 1 && !takesEffectOnDoubleClick(selection.front()))
            return Placed::NotTaken;
        // In a mixed selection the unsuitable objects are skipped; only a single unsuitable object
        // gives NotTaken.
        for (auto it = selection.rbegin(); it != selection.rend(); ++it)
            if (takesEffectOnDoubleClick(*it))
                setEffectFile(view, *it, kind == kBorders, path);
        view.setButtonStates();
        break;
    }
    default:
        break;
    }
    view.update();
    return Placed::Done;
}

} // namespace FOLGalleryPlacing
