/*
 * Keeps one page's object list, edit mode and guide lines in step with the canvas view, the album
 * and the undo manager, each of which may be absent. Objects sit in drawing order, so hit testing
 * walks the list backwards. The edit mode is the shared switch: it decides which objects can be
 * hit, which menu actions run and how deep undo goes, and crossing into or out of crop mode
 * empties the history. Guide lines are not stored here; they go through the page's album entry,
 * which also remembers the current one.
 */
#include "FOLDocument.h"

#include "CApplicationContext.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CUndoManager.h"
#include "GridLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The preferences window keeps the level within 1 to 10; a profile edited by hand is held
// to the same range, since the undo stacks cannot hold fewer than one step.
long profileUndoLevel()
{
    CApplicationContext* context = CApplicationContext::shared();
    if (!context)
        return FOLDocument::kDefaultUndoLevel;
    const int level = context->getProfileInt("Preferences", "UndoLevel", FOLDocument::kDefaultUndoLevel);
    // A stored 0 becomes 1 and a stored 50 becomes 10.
    return std::clamp(level, 1, FOLDocument::kMaxUndoLevel);
}

// What stays usable while a photo is cropped: viewing, guides, rulers and the crop
// commands themselves.
constexpr std::array<std::string_view, 16> kCropModeActions = {
    "onZoomIn:",        "onZoomOut:",           "onZoomActual:",        "onZoomFitToScreen:",
    "onClkImageInformation:", "onShowGridLine:", "onShowSafeArea:",     "onShowTracker:",
    "onToggleRuler:",   "onScaleZeroAtCenter:", "onScaleRulerInInches:", "onScaleRulerInCms:",
    "onSelectPhotoInCrop:", "onSelectCropInCrop:", "onCropResetRotation:", "onExitCrop:",
};

} // namespace

FOLDocument::FOLDocument()
    : m_undoCapacity(profileUndoLevel())
{
    m_objects.reserve(2);
    registerUndoTarget();
}

// The view lets go first, while the object is still in the list; removeObjectFromList works in the
// opposite order.
bool FOLDocument::Remove(const CPaintObj* object)
{
    const int at = indexOf(object);
    if (at >= 0) {
        // Keep the object alive until the view has let go of it too.
        const std::shared_ptr<CPaintObj> keep = m_objects[static_cast<size_t>(at)];
        if (m_pView)
            m_pView->Remove(keep.get());
        // The index is looked up again because the view's call may have changed the list; erasing
        // at the old index could then take out a different object.
        const int now = indexOf(object);
        if (now >= 0)
            m_objects.erase(m_objects.begin() + now);
    }
    return true;
}

bool FOLDocument::removeObjectFromList(const CPaintObj* object)
{
    const int at = indexOf(object);
    if (at >= 0) {
        // Once erased, the list no longer owns the object, so this reference keeps the pointer
        // given to Deselect valid.
        const std::shared_ptr<CPaintObj> keep = m_objects[static_cast<size_t>(at)];
        m_objects.erase(m_objects.begin() + at);
        if (m_pView)
            m_pView->Deselect(keep.get());
    }
    return true;
}

// `last` is an exclusive bound and must not exceed the number of objects. With last = 3, the
// object at index 1 yields the one at index 2, while the object at index 2 yields null.
CPaintObj* FOLDocument::findObjectAfter(const CPaintObj* object, unsigned last) const
{
    const int at = indexOf(object);
    // Compared as signed 64-bit, so last = 0 gives a bound of -1 instead of wrapping round to a
    // huge unsigned value.
    if (at < 0 || static_cast<long long>(at) >= static_cast<long long>(last) - 1)
        return nullptr;
    return m_objects[static_cast<size_t>(at) + 1].get();
}

CPaintObj* FOLDocument::objectAt(const FOLPoint& point) const
{
    const FOLRect probe = FOLMakeRect(point.x, point.y, 1, 1);
    // Crop mode shows only the photo being cropped and its frame: nothing else is there to
    // be pressed.
    const bool crop = m_nDocumentEditMode == kEditModeCrop;
    // Later objects are drawn over earlier ones, so the reverse walk finds the frontmost hit
    // first.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        CPaintObj* object = it->get();
        if (crop && object != m_CropPhoto.get() && object != m_CropRect.get())
            continue;
        if (!object->Intersects(probe))
            continue;
        // On page 0 an object not marked for all pages is passed over, and the search goes on to
        // those behind it.
        if (object->m_bForAllPages || m_nCurrentPage != 0)
            return object;
    }
    return nullptr;
}

int FOLDocument::getNoOfPhotos() const
{
    return static_cast<int>(std::count_if(m_objects.begin(), m_objects.end(), [](const std::shared_ptr<CPaintObj>& o) {
        return o->objectKind() == PaintObjectKind::Photo && o->paintImageKind() == 0;
    }));
}

void FOLDocument::setEditMode(int mode)
{
    // Steps taken while cropping cannot be undone outside it, nor the other way round.
    const bool cropSwitch = (mode == kEditModeCrop) != (m_nDocumentEditMode == kEditModeCrop);
    m_nDocumentEditMode = mode;
    // Leaving crop mode reads the profile afresh, so the page picks up an undo level changed since
    // it was created.
    m_undoCapacity = mode == kEditModeCrop ? kCropUndoCapacity : profileUndoLevel();
    if (cropSwitch)
        dropUndoHistory();
    if (CUndoManager* undo = undoManager())
        undo->SetStackCapacity(this, m_undoCapacity);
}

FOLPoint FOLDocument::getImageOrigin() const
{
    if (!m_pCanvasData)
        return {};
    // Dividing as float keeps the half pixel of an odd size: a width of 801 gives -400.5.
    return {-static_cast<float>(m_pCanvasData->getWidth()) / 2, -static_cast<float>(m_pCanvasData->getHeight()) / 2};
}

FOLSize FOLDocument::pageCanvasSize() const
{
    FOLSize size;
    // A page in no album asks with index -1; without canvas data the size stays as FOLSize
    // initialises it.
    if (m_pCanvasData)
        m_pCanvasData->getCanvasSize(size, m_pAlbum ? m_pAlbum->getIndex(this) : -1);
    return size;
}

void FOLDocument::computePageSize()
{
    if (!m_pCanvasData || !m_pView)
        return;
    const FOLSize size = pageCanvasSize();
    m_pCanvasData->setCanvasRect(m_pView->getBgRect());
    m_pView->setPageSize(size);
}

bool FOLDocument::validateMenuItem(const std::string& action) const
{
    if (m_nDocumentEditMode != kEditModeCrop)
        return true;
    // The match is exact, trailing colon included, so a new command stays disabled in crop mode
    // until it is added to the table.
    return std::find(kCropModeActions.begin(), kCropModeActions.end(), action) != kCropModeActions.end();
}

CActiveAlbumPage* FOLDocument::albumEntry() const
{
    if (!m_pAlbum)
        return nullptr;
    // The index is looked up on each call rather than stored, so it stays right when the album's
    // pages are reordered.
    const int index = m_pAlbum->getIndex(this);
    return m_pAlbum->isValidIdx(index) ? m_pAlbum->getActiveAlbumPage(index).get() : nullptr;
}

bool FOLDocument::addGridLine(std::shared_ptr<GridLine> line)
{
    CActiveAlbumPage* entry = albumEntry();
    if (!entry || !line)
        return false;
    // Taken before the move, which leaves `line` null.
    GridLine* current = line.get();
    entry->addActivePageGridLine(std::move(line));
    entry->setCurrentActiveGridLine(current);
    return true;
}

bool FOLDocument::removeGridLine()
{
    CActiveAlbumPage* entry = albumEntry();
    if (!entry)
        return false;
    entry->removePageGridLine(entry->currentActiveGridLine());
    const int count = entry->getPageGridLinesCount();
    // With lines A, B and C and B current, C becomes current; once the last line is gone, the
    // current line is null.
    entry->setCurrentActiveGridLine(count > 0 ? entry->getGridLineObject(count - 1).get() : nullptr);
    return true;
}

// The page's own lines are searched before the album-wide ones. Removal may destroy the line, so
// afterwards the pointer is only compared, not dereferenced.
bool FOLDocument::removeGridLine(const GridLine* line)
{
    CActiveAlbumPage* entry = albumEntry();
    if (!entry || !line)
        return false;
    bool removed = false;
    for (int i = 0; i < entry->getPageGridLinesCount() && !removed; ++i) {
        if (entry->getGridLineObject(i).get() == line) {
            entry->removePageGridLineIndex(i);
            removed = true;
        }
    }
    if (!removed && isAlbumGridLine(line)) {
        m_pAlbum->removeAlbumGridLine(line);
        removed = true;
    }
    // A missing current line is also replaced. The replacement comes from the page's own lines,
    // even when the removed line was album-wide.
    if (removed && (entry->currentActiveGridLine() == line || !entry->currentActiveGridLine())) {
        const int count = entry->getPageGridLinesCount();
        entry->setCurrentActiveGridLine(count > 0 ? entry->getGridLineObject(count - 1).get() : nullptr);
    }
    return removed;
}

bool FOLDocument::addAlbumGridLine(std::shared_ptr<GridLine> line)
{
    CActiveAlbumPage* entry = albumEntry();
    if (!entry || !line)
        return false;
    GridLine* current = line.get();
    // The album is known to exist here, since albumEntry returns null without one.
    m_pAlbum->addAlbumGridLine(std::move(line));
    entry->setCurrentActiveGridLine(current);
    return true;
}

bool FOLDocument::isAlbumGridLine(const GridLine* line) const
{
    if (!m_pAlbum || !line)
        return false;
    for (int i = 0; i < m_pAlbum->getAlbumGridLinesCount(); ++i)
        if (m_pAlbum->getGridLineObject(i).get() == line)
            return true;
    return false;
}

void FOLDocument::clearDocData()
{
    m_objects.clear();
    m_TempObjs.clear();
    m_Photo.reset();
    m_CropPhoto.reset();
    m_CropRect.reset();
    m_ObjPosition = 0;
    setEditMode(kEditModeNormal);
    // Needed as well as setEditMode, which drops the history only when crop mode is left;
    // otherwise a page in normal mode would keep actions for objects it no longer has.
    dropUndoHistory();
    // The page lost its objects outside the history: no undo depth is its file any more.
    m_bUndoReachesSaved = false;
}
