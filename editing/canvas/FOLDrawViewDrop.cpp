// Thumbnails dragged from the content lists onto the canvas: the drop highlight while the
// drag passes, and what the drop does by list, library and the object under the pointer.
#include "FOLDrawView.h"

#include "CAlbumManager.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLKeyTable.h"
#include "FOLMainWindows.h"
#include "FOLPictureGeometry.h"
#include "PaintPropertyId.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

#include <filesystem>

namespace {

// The values are compared with the controller's m_GalleryMode. The first two must also stay equal
// to m_nPaintImg, 0 for a photo and 1 for clip-art, because onDropImage compares a photo's kind
// directly with the library.
enum Library { kPhotos = 0, kClipArt = 1, kBorders = 2, kMasks = 3, kTextures = 4 };

FOLController* controller() { return FOLController::sharedController(); }

FOLWindowRoles* roles()
{
    // Null when the controller is missing or its windows are not a FOLMainWindows; callers have to
    // check.
    FOLController* c = controller();
    auto* windows = c ? dynamic_cast<FOLMainWindows*>(c->windows()) : nullptr;
    return windows ? &windows->roles() : nullptr;
}

FOLThumbListRole* list(FOLDragSource source)
{
    FOLWindowRoles* r = roles();
    return r ? r->dragSource(source) : nullptr;
}

int library()
{
    FOLController* c = controller();
    // Without a controller the photo library is assumed.
    return c ? c->m_GalleryMode : kPhotos;
}

bool contains(const FOLRect& r, const FOLPoint& p)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not. With x 0
    // and width 100, a point at 0 is inside and one at 100 is outside, so two pages that share an
    // edge never both claim a point.
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool isTemplateList(FOLDragSource s) { return s == FOLDragSource::SmallTemplate || s == FOLDragSource::BigTemplate; }
bool isGalleryList(FOLDragSource s) { return s == FOLDragSource::SmallGallery || s == FOLDragSource::BigGallery; }

// The front-most object under the point that the test accepts; null when none.
template <class Accept>
CPaintObj* frontMost(const FOLDocument& page, const FOLPoint& p, Accept accept)
{
    // The list runs from back to front, so it is searched from its end. The test uses the
    // rectangle in m_rcPosition, not the drawn outline.
    const FOLObjectList& objects = page.getObjects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (contains((*it)->m_rcPosition, p) && accept(it->get()))
            return it->get();
    return nullptr;
}

// Serves both as a test and as a cast. A null object gives null, so the result of frontMost can be
// passed straight in.
CPaintPhoto* photoOfKind(CPaintObj* object, int kind)
{
    auto* photo = dynamic_cast<CPaintPhoto*>(object);
    return photo && photo->m_nPaintImg == kind ? photo : nullptr;
}

// Borders and masks go on photos, titles and lines; texts, clip-art and shapes are passed over.
bool takesBorderOrMask(const CPaintObj* object)
{
    if (dynamic_cast<const CPaintText*>(object) || dynamic_cast<const CPaintShape*>(object))
        return false;
    const auto* photo = dynamic_cast<const CPaintPhoto*>(object);
    // What is not a photo by now, such as a line, is accepted; among photos only kind 1 is turned
    // away.
    return !photo || photo->m_nPaintImg != 1;
}

} // namespace

std::optional<FOLDragSource> FOLDrawView::dragSourceOf(const FOLCoverDrag& drag) const
{
    // Relies on the enumerators running from 0 to Count without gaps. Lists that do not exist are
    // skipped.
    for (int s = 0; s < int(FOLDragSource::Count); ++s)
        if (const FOLThumbListRole* l = list(FOLDragSource(s)); l && drag.from(l->thumbnailMatrix()))
            return FOLDragSource(s);
    return std::nullopt;
}

// --- while the drag passes ----------------------------------------------------------------------------

void FOLDrawView::clearDropHighlight()
{
    FOLDocument* document = folDocument();
    if (!document)
        return;
    // Only photos that carry the mark are repainted.
    for (const auto& object : document->getObjects())
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_bDragOnPhoto) {
            photo->m_bDragOnPhoto = false;
            InvalObj(photo);
        }
}

bool FOLDrawView::draggingUpdated(FOLDragSource source, const FOLPoint& p)
{
    FOLDocument* document = folDocument();
    if (!document || source == FOLDragSource::PageList)
        return false;
    // The two results are independent: a drop can be welcome with no photo highlighted, for
    // instance where it would place a new object.
    CPaintPhoto* highlight = nullptr;
    bool welcome = true;
    if (isTemplateList(source)) {
        // A template appends a page wherever it is dropped.
    } else if (source == FOLDragSource::Favourites) {
        // The inner call picks the object and the outer one turns it back into a photo. With no
        // photo there, the drop is still welcome and places a new one.
        highlight = photoOfKind(frontMost(*document, p, [](CPaintObj* o) { return photoOfKind(o, 0); }), 0);
    } else {
        CPaintObj* under = frontMost(*document, p, [](CPaintObj*) { return true; });
        auto* photo = dynamic_cast<CPaintPhoto*>(under);
        switch (library()) {
        case kPhotos:
        case kClipArt: {
            // The three branches below depend on their order: once the second has taken everything
            // that is not a photo, an object in the third must be one, so photo can be used there
            // without a null test.
            const int kind = library() == kPhotos ? 0 : 1;
            if (photo && photo->m_nPaintImg == kind) {
                highlight = photo;
            } else if (under && !photo) {
                // A text, line or shape over a photo of this kind: the drop gives the photo
                // behind it the picture. Over nothing else a new object would hide them.
                highlight = photoOfKind(
                    frontMost(*document, p, [](CPaintObj* o) { return dynamic_cast<CPaintPhoto*>(o) != nullptr; }), kind);
                // The search behind stops at the first photo of any kind. With clip-art dragged
                // over a text that lies on an ordinary photo, that photo is found, its kind 0 is
                // not 1, and the drop is refused even if clip-art lies further back.
                welcome = highlight != nullptr;
            } else if (under && !(photo->m_bSetAsBG || kind == 0)) {
                // Over a photo of another kind a new object would hide it, except over a
                // background photo, which takes clip-art.
                welcome = false;
            }
            break;
        }
        case kBorders:
        case kMasks:
            // A page without objects has nothing to take a border or mask.
            if (document->getObjects().empty()) {
                welcome = false;
            } else if (under && !takesBorderOrMask(under)) {
                // The drop passes over texts, shapes and clip-art to the object behind them.
                CPaintObj* behind = frontMost(*document, p, takesBorderOrMask);
                // A line behind makes the drop welcome but gives no highlight, since only photos
                // can show one.
                welcome = behind != nullptr;
                highlight = photoOfKind(behind, 0);
            } else if (photo && photo->m_nPaintImg == 0) {
                highlight = photo;
            }
            break;
        default:
            break;
        }
    }
    // Runs on every move of the drag, so only photos whose mark really changes are repainted:
    // usually none, or the one left and the one entered.
    for (const auto& object : document->getObjects())
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_bDragOnPhoto != (photo == highlight)) {
            photo->m_bDragOnPhoto = photo == highlight;
            InvalObj(photo);
        }
    return welcome;
}

// --- the drop ------------------------------------------------------------------------------------------

void FOLDrawView::onDropImage(FOLDragSource source, int index, const FOLPoint& p, bool commandKey)
{
    FOLDocument* document = folDocument();
    FOLController* c = controller();
    FOLThumbListRole* from = list(source);
    if (!document || !from)
        return;
    const FOLRect R = getBgRect();
    const bool inPage = contains(R, p);
    // Both controller flags are read here, before they are reset below, so each of them affects
    // one drop only.
    const bool fromTemplates = isTemplateList(source) || (c && c->m_blPhotoFrmTemplates);
    const bool fromFavourites = source == FOLDragSource::Favourites || (c && c->m_blPhotoFrmThumb);
    if (c)
        c->m_blPhotoFrmTemplates = c->m_blPhotoFrmThumb = false;
    // Done ahead of the branches, so that none of the early returns below leaves a photo marked.
    clearDropHighlight();

    if (fromTemplates) {
        if (!inPage) {
            setCursor(std::string("ARROW"));
            return;
        }
        from->appendPageFromItem(index, p);
        onUpdate(0, nullptr);
        return;
    }
    if (source == FOLDragSource::PageList)
        return;
    const QString path = from->getItemText(index);
    // Places a new object of the given kind. Outside the page only the cursor is restored; the
    // window is brought forward and the ruler markers are redrawn only if the placing succeeded.
    const auto placeAt = [&](const QString& kind) {
        if (!inPage) {
            setCursor(std::string("ARROW"));
            return;
        }
        if (creatPlacePhoto(path, kind, p)) {
            makeKeyWindow();
            setActive(true);
            redrawRulerMarkers();
        }
    };

    if (fromFavourites) {
        CPaintPhoto* target = photoOfKind(frontMost(*document, p, [](CPaintObj* o) { return photoOfKind(o, 0); }), 0);
        // A photo that reaches past the page edge can still be hit there; only a drop that would
        // need a new object has to fall inside the page.
        if (!target && !inPage) {
            setCursor(std::string("ARROW"));
            return;
        }
        std::error_code ec;
        // The error_code form does not throw. A path that cannot be examined counts as missing and
        // is looked for like one.
        if (std::filesystem::exists(path.toStdString(), ec)) {
            dropFavourite(path, target, p);
            return;
        }
        // A favourite whose file went away is looked for, and asked about, once the drag is
        // over; the photo it was dropped on takes the file located if it is still on the page.
        const std::weak_ptr<CPaintObj> onto = pageObjectOf(target);
        // The queued call runs from the event loop, after this handler has returned, and Qt
        // discards it if the view is destroyed first. The photo may be gone by then too, so it is
        // held weakly. The dropped flag is needed because an expired pointer and a drop on no
        // photo both come out as null.
        QMetaObject::invokeMethod(this, [this, path, onto, dropped = target != nullptr, p] {
            const QString file = locatedFavourite(path);
            if (file.isEmpty())
                return;
            auto* photo = dynamic_cast<CPaintPhoto*>(onto.lock().get());
            // Being alive is not enough, since something other than the page may still hold the
            // photo; it must also be on the page. If it is not, nothing happens, and no new photo
            // is placed in its stead.
            if (dropped && !pageObjectOf(photo))
                return;
            dropFavourite(file, photo, p);
        }, Qt::QueuedConnection);
        return;
    }
    if (!isGalleryList(source))
        return;

    const int mode = library();
    switch (mode) {
    case kPhotos:
    case kClipArt: {
        const QString& kind = mode == kPhotos ? kKindPhoto : kKindCliparts;
        // The command key forces a new object even over a photo that could take the picture.
        if ((m_selection.empty() && document->getObjects().empty()) || commandKey) {
            placeAt(kind);
            return;
        }
        auto* target = dynamic_cast<CPaintPhoto*>(
            frontMost(*document, p, [](CPaintObj* o) { return dynamic_cast<CPaintPhoto*>(o) != nullptr; }));
        // The front-most photo takes the picture only if its kind matches the library. An ordinary
        // photo dropped on clip-art compares 1 with 0, so it is placed as a new object on top.
        if (target && target->m_nPaintImg == mode) {
            if (recordEdit(target, [&] { return replaceDummyPhoto(target, path); })) {
                makeKeyWindow();
                m_bSelPhotoA = true;
            }
            onUpdate(0, nullptr);
        } else {
            placeAt(kind);
        }
        return;
    }
    case kBorders:
    case kMasks: {
        CPaintObj* target = frontMost(*document, p, takesBorderOrMask);
        // A border or mask that cannot be read would draw nothing: nothing is set.
        if (target && FOLPictureSizeOf(path.toStdString())) {
            // The change is made inside the callback so that recordEdit surrounds it. Only the
            // file's path is stored in the object.
            recordEdit(target, [&] {
                target->m_bValueChanged = true;
                target->setProperty(mode == kBorders ? PROP_FRAME_FILE : PROP_ALPHA_MASK_FILE, path.toStdString());
                return true;
            });
            select(target, false);
            makeKeyWindow();
            return;
        }
        // With no object to take it, or an unreadable file, the drop falls through to the common
        // ending and changes no property.
        break;
    }
    case kTextures:
        if (!inPage)
            return;
        {
            // Side is -1 for the left page and 1 for the right. It stays 0 when the album is not
            // panoramic or the point lies on neither page.
            int side = 0;
            const CAlbumManager* album = document->getAlbum();
            CCanvasData* canvas = document->getCanvasData();
            if (album && album->isPanaromic() && canvas)
                side = contains(canvas->getLeftPage(), p) ? -1 : contains(canvas->getRightPage(), p) ? 1 : 0;
            from->applyTextureItem(index, side);
        }
        break;
    default:
        break;
    }
    // The common ending, for textures, for borders and masks that were not applied, and for other
    // library values. The other paths have returned with their own updates.
    onUpdate(0, nullptr);
    setCursor(std::string("ARROW"));
    makeKeyWindow();
    setActive(true);
}

void FOLDrawView::dropFavourite(const QString& path, CPaintPhoto* target, const FOLPoint& p)
{
    if (target) {
        if (recordEdit(target, [&] { return replaceDummyPhoto(target, path); }))
            makeKeyWindow();
        // The photo is repainted even when the replacement did not succeed.
        InvalObj(target);
    } else if (creatPlacePhoto(path, kKindPhoto, p)) {
        makeKeyWindow();
        setActive(true);
        redrawRulerMarkers();
    }
}

// --- the platform's drag events -----------------------------------------------------------------------

void FOLDrawView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only items of the program's own lists come in; a drop is then judged where it would land.
    const std::optional<FOLCoverDrag> drag = FOLCoverDragOf(event->mimeData());
    // Where the item may land is not judged yet, because refusing here would keep the later move
    // events from coming.
    if (!drag || !dragSourceOf(*drag)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void FOLDrawView::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<FOLCoverDrag> drag = FOLCoverDragOf(event->mimeData());
    const std::optional<FOLDragSource> source = drag ? dragSourceOf(*drag) : std::nullopt;
    // Without a known source draggingUpdated is not called. Its answer holds for this point only,
    // so a drag refused over one object can be accepted again further on.
    if (source && draggingUpdated(*source, toPage(event->position())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FOLDrawView::dragLeaveEvent(QDragLeaveEvent* event)
{
    clearDropHighlight();
    event->accept();
}

void FOLDrawView::dropEvent(QDropEvent* event)
{
    const std::optional<FOLCoverDrag> drag = FOLCoverDragOf(event->mimeData());
    const std::optional<FOLDragSource> source = drag ? dragSourceOf(*drag) : std::nullopt;
    // This path never reaches onDropImage, which otherwise clears the highlight, so it has to be
    // cleared here.
    if (!source || *source == FOLDragSource::PageList) {
        clearDropHighlight();
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The position is converted to page coordinates, the same ones draggingUpdated was given, so
    // the drop finds the object that was highlighted.
    onDropImage(*source, drag->index, toPage(event->position()), (FOLMacFlagsFromQtModifiers(event->modifiers()) & kFOLCommandKeyMask) != 0);
}
