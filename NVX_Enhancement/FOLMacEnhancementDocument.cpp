/*
 * Holds the photo being edited, the draw objects over it and the selection mask, and reports
 * changes to a canvas it does not own. A loaded photo is brought to 24 bits and sets the
 * document's size. The mask is traced into regions, and those regions can become closed paths in
 * the object list. Selection files are decoded completely before the list is touched, so a bad
 * file adds nothing. Wherever objects are removed, the canvas has to drop its selection pointers
 * before the objects are destroyed.
 */
#include "FOLMacEnhancementDocument.h"

#include "CDrawBezier.h"
#include "CDrawObj.h"
#include "CDrawPhoto.h"
#include "CDrawRect.h"
#include "CEnhancementActions.h"
#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "CUndoManager.h"
#include "FOLArchiver.h"
#include "FOLMacCMBitmap.h"

#include <algorithm>
#include <cstring>

UMNotifyFn gUMDefaultNotifier = UMCmdTargetNotifier;

namespace {
// The documents alive, so the notifier tells only its own kind of target.
std::vector<FOLMacEnhancementDocument*>& liveDocuments()
{
    // A function-local static is built on first use, so a document created during static
    // initialisation still finds the list ready.
    static std::vector<FOLMacEnhancementDocument*> documents;
    return documents;
}
} // namespace

void UMCmdTargetNotifier(void* target, UMNotificationData& data)
{
    // The target is only compared as an address until it is found in the list. A notification for
    // a document already destroyed, or for another kind of target, is therefore ignored instead of
    // dereferenced.
    auto& documents = liveDocuments();
    auto it = std::find(documents.begin(), documents.end(), static_cast<FOLMacEnhancementDocument*>(target));
    if (it != documents.end())
        (*it)->updateChangeCount(data.dirty);
}

FOLMacEnhancementDocument::FOLMacEnhancementDocument()
{
    // Listed before registering, so a notification sent during registration would already find
    // this document.
    liveDocuments().push_back(this);
    registerUndoTarget();
}

FOLMacEnhancementDocument::~FOLMacEnhancementDocument()
{
    // The history goes first, while the objects its actions were built on still exist.
    if (gUndoManager && gUndoManager->FindActionManager(this)) {
        gUndoManager->ClearTarget(this);
        gUndoManager->RemoveTarget(this);
    }
    // The canvas must let go of its selection and last action before m_objects frees what they
    // point to. This also means a canvas that dies earlier has to be unset through
    // setCanvas(nullptr).
    if (m_pCanvas) {
        m_pCanvas->removeAllSelObj();
        m_pCanvas->setLastAction(nullptr);
    }
    m_objects.clear();
    // Delisted last, so a notification sent while the history is cleared can still reach
    // updateChangeCount.
    auto& documents = liveDocuments();
    documents.erase(std::remove(documents.begin(), documents.end(), this), documents.end());
}

void FOLMacEnhancementDocument::registerUndoTarget()
{
    if (gUndoManager)
        gUndoManager->RegisterTarget(this, kEnhancementUndoCapacity, gUMDefaultNotifier);
}

bool FOLMacEnhancementDocument::initWithPhoto(const std::string& path)
{
    // The name is stored only after the load succeeds, so a failure keeps the old name together
    // with the old image.
    if (!LoadBgImage(path))
        return false;
    m_docName = path;
    return true;
}

bool FOLMacEnhancementDocument::LoadBgImage(const std::string& path)
{
    std::unique_ptr<FOLMacCMBitmap> bitmap = FOLMacCMBitmap::fromCompressedFile(path, FOLImagePassword().c_str());
    if (!bitmap || bitmap->isEmpty())
        return false;
    // The conversion works on the local bitmap. If it yields null, the document still holds its
    // previous image and size.
    if (bitmap->getBitsPerPixel() == 32) {
        bitmap = stripAlphaData(*bitmap);
        if (!bitmap)
            return false;
    }
    setmBitamp(std::move(bitmap));
    return true;
}

std::unique_ptr<FOLMacCMBitmap> FOLMacEnhancementDocument::stripAlphaData(const FOLMacCMBitmap& bitmap)
{
    return FOLMacCMBitmap::convert32to24(bitmap);
}

void FOLMacEnhancementDocument::setmBitamp(const FOLMacCMBitmap& bitmap)
{
    setmBitamp(std::make_unique<FOLMacCMBitmap>(bitmap));
}

void FOLMacEnhancementDocument::setmBitamp(std::unique_ptr<FOLMacCMBitmap> bitmap)
{
    m_mCMBitmap = std::move(bitmap);
    // The size is read from the member because the parameter is empty after the move. A null
    // bitmap resets the size to zero.
    m_size = m_mCMBitmap ? FOLSize{static_cast<float>(m_mCMBitmap->pixelsWide()),
                                   static_cast<float>(m_mCMBitmap->pixelsHigh())}
                         : FOLSize{};
}

void FOLMacEnhancementDocument::setmBmpSelImage(std::unique_ptr<FOLMacCMBitmap> bitmap)
{
    m_ptrBmpSelImage = std::move(bitmap);
    // Regions are outlines of the mask, so they go when the mask goes. With a new mask they stay
    // as they were until updateSelPts traces again.
    if (!m_ptrBmpSelImage)
        m_selRgnManager.eraseAll();
}

FOLMacCMBitmap* FOLMacEnhancementDocument::newSelectionImage()
{
    const FOLMacCMBitmap* image = m_mCMBitmap.get();
    if (!image)
        return nullptr;
    // The mask is requested with the image's own dimensions, row length and pixel size. It is
    // built aside, so a failed allocation returns null and leaves the current mask in place.
    auto mask = std::make_unique<FOLMacCMBitmap>();
    if (!mask->createBitmapImageRep(nullptr, image->pixelsWide(), image->pixelsHigh(), 8, image->samplesPerPixel(),
                                    image->hasAlpha(), image->bytesPerRow(), image->bitsPerPixel()))
        return nullptr;
    setmBmpSelImage(std::move(mask));
    return m_ptrBmpSelImage.get();
}

bool FOLMacEnhancementDocument::invertSelection(CEnhancementCanvas* canvas)
{
    // Three bytes are written per pixel below, so a mask under 24 bits is refused. The test is on
    // traced regions: a painted mask that has not been traced counts as no selection.
    if (m_selRgnManager.empty() || !m_ptrBmpSelImage || m_ptrBmpSelImage->bitsPerPixel() < 24)
        return false;
    FOLMacCMBitmap& mask = *m_ptrBmpSelImage;
    const size_t bpp = size_t(mask.bitsPerPixel() / 8);
    for (int row = 0; row < mask.pixelsHigh(); ++row) {
        // Each row starts from bytesPerRow, because a row may be longer than its pixels.
        uint8_t* p = mask.bitmapData() + size_t(row) * mask.bytesPerRow();
        // The first byte alone decides, and it is read before anything is written: 200,10,0
        // becomes 0,0,0 and 0,90,90 becomes 255,255,255. A fourth byte is left alone.
        for (int x = 0; x < mask.pixelsWide(); ++x, p += bpp)
            p[0] = p[1] = p[2] = p[0] ? 0 : 255;
    }
    // The regions are dropped here because updateSelPts does nothing outside the lasso mode, and
    // outlines of the old mask must not survive the inversion.
    m_selRgnManager.eraseAll();
    if (canvas && canvas->marchingAntsRunning())
        canvas->stopMarchingAnts();
    updateSelPts(canvas);
    if (canvas)
        canvas->selectionProduced();
    return true;
}

void FOLMacEnhancementDocument::updateSelPts(CEnhancementCanvas*)
{
    CEnhancementContext& context = FOLEnhancementContext();
    if (context.currentMode() != kModeLasso)
        return;
    if (m_ptrBmpSelImage)
        m_selRgnManager.traceSelectionImage(*m_ptrBmpSelImage);
    else
        m_selRgnManager.eraseAll();
    // An empty result is reported too, so listeners also learn that the selection has gone.
    context.selectionTraced(!m_selRgnManager.empty());
}

void FOLMacEnhancementDocument::updateChangeCount(bool changeDone)
{
    // Repeated notifications with the same state stop here, so the callback runs only on a real
    // change. The flag is stored first, so the callback reads the new value.
    if (m_bEdited == changeDone)
        return;
    m_bEdited = changeDone;
    if (onEditedChanged)
        onEditedChanged(m_bEdited);
}

CDrawObj* FOLMacEnhancementDocument::objectAtIndex(size_t index) const
{
    return index < m_objects.size() ? m_objects[index].get() : nullptr;
}

CDrawObj* FOLMacEnhancementDocument::addDrawObject(std::unique_ptr<CDrawObj> object)
{
    return insertObject(std::move(object), m_objects.size());
}

CDrawObj* FOLMacEnhancementDocument::insertObject(std::unique_ptr<CDrawObj> object, size_t index)
{
    if (!object)
        return nullptr;
    CDrawObj* raw = object.get();
    raw->setDocument(this);
    // The index is clamped: with 3 objects, index 9 inserts at 3, which is the top of the drawing
    // order. The raw pointer was taken earlier because the unique_ptr is empty after this move.
    m_objects.insert(m_objects.begin() + static_cast<long>(std::min(index, m_objects.size())), std::move(object));
    invalidateObject(raw);
    return raw;
}

std::unique_ptr<CDrawObj> FOLMacEnhancementDocument::removeObject(CDrawObj* object)
{
    // Only this method protects the background; removeObjectAtIndex and removeAllObj take it out
    // as well. A null object passes the cast and ends as index -1.
    if (auto* rect = dynamic_cast<CDrawRect*>(object); rect && rect->m_bIsBg)
        return nullptr;
    const long index = indexOfObject(object);
    // Deselecting comes before the index test, so an object that is not in the list still leaves
    // the canvas's selection.
    if (m_pCanvas && object)
        m_pCanvas->removeSelObject(object);
    if (index < 0)
        return nullptr;
    return removeObjectAtIndex(static_cast<size_t>(index));
}

std::unique_ptr<CDrawObj> FOLMacEnhancementDocument::removeObjectAtIndex(size_t index)
{
    if (index >= m_objects.size())
        return nullptr;
    // Moved out before the erase, so the erase destroys an empty pointer and the object is alive
    // for the canvas and the caller. Later objects move down by one index.
    std::unique_ptr<CDrawObj> object = std::move(m_objects[index]);
    m_objects.erase(m_objects.begin() + static_cast<long>(index));
    if (m_pCanvas)
        m_pCanvas->removeSelObject(object.get());
    return object;
}

void FOLMacEnhancementDocument::removeAllObj()
{
    if (m_pCanvas)
        m_pCanvas->removeAllSelObj();
    m_objects.clear();
}

CDrawObj* FOLMacEnhancementDocument::objectAt(const FOLPoint& point) const
{
    const FOLRect probe = FOLMakeRect(point.x, point.y, 1, 1);
    // Searched from the back because the last object is drawn on top.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if ((*it)->intersects(probe))
            return it->get();
    return nullptr;
}

long FOLMacEnhancementDocument::indexOfObject(const CDrawObj* object) const
{
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].get() == object)
            return static_cast<long>(i);
    return -1;
}

void FOLMacEnhancementDocument::invalidateObject(CDrawObj* object)
{
    if (m_pCanvas)
        m_pCanvas->invalidateObject(object);
}

void FOLMacEnhancementDocument::updateColorCorrectObj()
{
    if (!m_pCanvas)
        return;
    // The loop runs over its own copy, since the calls inside it go back to the canvas and may
    // alter its selection.
    const std::vector<CDrawObj*> selection = m_pCanvas->m_selection();
    for (CDrawObj* object : selection) {
        // An unfinished action is closed before a rectangle's edit replaces it as the canvas's
        // last action.
        if (CMAction* pending = m_pCanvas->lastAction(); pending && !pending->IsFinished())
            pending->Finish();
        if (auto* path = dynamic_cast<CDrawBezier*>(object); path && path->m_blColorCorrection) {
            // A path's switch is not undoable.
            path->m_blcanColorCorrect = !path->m_blcanColorCorrect;
            if (path->m_blcanColorCorrect) {
                m_pCanvas->onBezierMessage(1, 0);
                path->createPhotoObjForCorrection();
            } else {
                path->dropPhoto();
            }
        }
        auto* rect = dynamic_cast<CDrawRect*>(object);
        if (rect && rect->m_blColorCorrection && !rect->m_bIsBg) {
            // Keep this order: the action is built while the region still has its old values, and
            // Do and Finish run once the new ones are set.
            auto* action = new CEditAction(m_pCanvas, kActionEdit, rect);
            m_pCanvas->setLastAction(action);
            // Switching on clears grayscale, creates the photo object and locks the region.
            // Switching off drops the photo and unlocks it, but does not restore grayscale.
            rect->m_blcanColorCorrect = rect->m_blcanColorCorrect ? 0 : 1;
            if (rect->m_blcanColorCorrect) {
                rect->m_PhotoTone.IsGrayscale = false;
                m_pCanvas->onBezierMessage(1, 0);
                rect->createPhotoObjForCorrection();
                rect->m_blLock = true;
            } else {
                rect->dropPhoto();
                rect->m_blLock = false;
            }
            action->Do();
            action->Finish();
        }
        object->onSelect();
    }
    m_pCanvas->setNeedsDisplay();
}

bool FOLMacEnhancementDocument::invertSelection()
{
    if (!m_ptrBmpSelImage || m_selRgnManager.empty())
        return false;
    FOLMacCMBitmap& mask = *m_ptrBmpSelImage;
    const int step = mask.bitsPerPixel() / 8;
    // Limits the write to the pixel's own bytes: an 8-bit mask changes 1 byte, a 24-bit one 3, and
    // a 32-bit one 3 with the fourth kept.
    const int samples = std::min(step, 3);
    for (int y = 0; y < mask.pixelsHigh(); ++y) {
        uint8_t* p = mask.bitmapData() + static_cast<size_t>(y) * static_cast<size_t>(mask.bytesPerRow());
        for (int x = 0; x < mask.pixelsWide(); ++x, p += step)
            std::memset(p, p[0] != 0 ? 0 : 255, static_cast<size_t>(samples));
    }
    // Unlike the overload taking a canvas, this one does not trace again. Until the mask is
    // traced, a further call finds no region and returns false.
    m_selRgnManager.eraseAll();
    return true;
}

int FOLMacEnhancementDocument::convertToBezier()
{
    int made = 0;
    for (const CSelRegion& region : m_selRgnManager.regions()) {
        // An outline that yields no path is skipped and not counted in the result.
        std::unique_ptr<CDrawBezier> path = FOLPathFromOutline(region.points());
        if (!path)
            continue;
        CDrawObj* added = addDrawObject(std::move(path));
        ++made;
        invalidateObject(added);
    }
    // Cleared only after the loop, which walks these same regions.
    m_selRgnManager.eraseAll();
    if (m_pCanvas)
        m_pCanvas->clearSelection();
    if (m_ptrBmpSelImage) {
        auto empty = std::make_unique<FOLMacCMBitmap>();
        const int w = m_ptrBmpSelImage->pixelsWide(), h = m_ptrBmpSelImage->pixelsHigh();
        // The new mask has three bytes per pixel whatever the old one had, so 100 pixels ask for
        // 300 bytes a row. Clearing uses the bitmap's actual row length, which covers any padding.
        // If creation fails, the old mask stays.
        if (empty->createBitmapImageRep(nullptr, w, h, 8, 3, false, w * 3, 24)) {
            std::memset(empty->bitmapData(), 0, static_cast<size_t>(empty->bytesPerRow()) * static_cast<size_t>(h));
            m_ptrBmpSelImage = std::move(empty);
        }
    }
    return made;
}

bool FOLMacEnhancementDocument::saveLSOFile(const std::filesystem::path& path, int maskVer, std::string* error)
{
    // An empty list succeeds without a file. A list in which nothing qualifies still writes one,
    // holding just the version text.
    if (m_objects.empty())
        return true;
    FOLArchiveWriter coder;
    coder.beginObject(); // the list
    coder.encodeString(maskVer == 1 ? kMaskVersionText : kLassoVersionText);
    for (const auto& object : m_objects) {
        // Closed paths and shapes; open paths, the background and correction layers never.
        const auto* rect = dynamic_cast<const CDrawRect*>(object.get());
        const auto* path = dynamic_cast<const CDrawBezier*>(object.get());
        // A rectangle is judged by its background flag alone. Anything else must be a finished
        // path, so an object of neither class is skipped.
        if (rect ? rect->m_bIsBg != 0 : !(path && path->IsFinished))
            continue;
        // The class name goes ahead of the object's block because decodeSelection needs it to
        // choose what to construct.
        coder.encodeString(object->className());
        coder.beginObject();
        object->encodeWithCoder(coder);
        coder.endObject();
    }
    coder.endObject();
    if (!coder.writeFile(path)) {
        if (error)
            *error = coder.error().empty() ? "cannot write " + path.string() : coder.error();
        return false;
    }
    return true;
}

bool FOLMacEnhancementDocument::decodeSelection(const std::vector<uint8_t>& bytes,
                                                std::vector<std::unique_ptr<CDrawObj>>& objects,
                                                std::string* versionText, std::string* reason)
{
    // Every failure empties the output, so a caller never sees the objects decoded before the
    // damage.
    auto fail = [&](std::string why) {
        objects.clear();
        if (reason)
            *reason = std::move(why);
        return false;
    };
    FOLArchiveReader coder;
    if (!coder.fromBytes(bytes))
        return fail(coder.error());
    if (!coder.beginObject())
        return fail("the file holds no list");
    std::string version;
    // The text is handed to the caller; how the objects are decoded does not depend on it.
    if (!coder.decodeString(version))
        return fail("the list does not start with a version text");
    if (versionText)
        *versionText = version;
    while (!coder.atEnd()) {
        // Checked before each further object, so a list of exactly 100000 loads and one more entry
        // makes it fail.
        if (objects.size() >= kSelectionFileMaxObjects)
            return fail("the file holds more objects than a selection can");
        std::string className;
        if (!coder.decodeString(className))
            return fail("an object without its class name");
        std::unique_ptr<CDrawObj> object;
        if (className == "CDrawRect")
            object = std::make_unique<CDrawRect>();
        else if (className == "CDrawBezier")
            object = std::make_unique<CDrawBezier>();
        else
            return fail("an object of the unknown class \"" + className + "\"");
        if (!coder.beginObject() || !object->initWithCoder(coder) || !coder.endObject())
            return fail("a damaged " + className);
        objects.push_back(std::move(object));
    }
    // The reader must also be at its end once the list is closed, so data following the list is
    // refused.
    if (!coder.endObject() || !coder.atEnd())
        return fail("the list is damaged");
    return true;
}

bool FOLMacEnhancementDocument::loadLSOFile(const std::filesystem::path& path, std::string* error)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    bool readable = false;
    {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // The size is checked before the buffer is allocated, so an oversized file costs no
        // memory. A short read counts as unreadable.
        if (!ec && size <= kFOLArchiveMaxFileSize) {
            bytes.resize(static_cast<size_t>(size));
            if (FILE* f = std::fopen(path.c_str(), "rb")) {
                readable = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
                std::fclose(f);
            }
        }
    }
    std::vector<std::unique_ptr<CDrawObj>> objects;
    if (!readable)
        reason = "the file cannot be read";
    if (!readable || !decodeSelection(bytes, objects, nullptr, &reason)) {
        if (error)
            *error = path.string() + ": " + reason;
        return false;
    }
    // Decoding has succeeded in full by now; the document changes only from here on.
    const int mode = FOLEnhancementContext().currentMode();
    for (auto& object : objects) {
        if (auto* path = dynamic_cast<CDrawBezier*>(object.get())) {
            // Loaded paths arrive locked and rectangles unlocked. The flags are set before
            // addDrawObject, which already asks the canvas to redraw the object.
            path->m_blLock = true;
            path->m_blColorCorrection = mode != kModeLasso;
            addDrawObject(std::move(object));
            continue;
        }
        auto* rect = dynamic_cast<CDrawRect*>(object.get());
        if (!rect)
            continue;
        rect->m_blLock = false;
        rect->setmblColorCorrection(mode != kModeLasso ? 1 : 0);
        addDrawObject(std::move(object));
    }
    FOLEnhancementContext().selectionFileLoaded(mode);
    return true;
}
