// Pictures onto the page: new photos and clip-art, new pictures for photo frames, the
// background photo, frames typed into the size panel, proportional sizes and the page
// snapshot. Pictures are measured in pixels from their headers; nothing is loaded whole.
#include "FOLDrawView.h"

#include "CAddAction.h"
#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CEditAction.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLMacCMBitmap.h"
#include "FOLPictureGeometry.h"
#include "FOLWindowRoles.h"
#include "GridLine.h"
#include "PaintPropertyId.h"

#include <QPainter>

#include <cmath>
#include <filesystem>

const QString FOLDrawView::kKindPhoto = QStringLiteral("Photo");
const QString FOLDrawView::kKindCliparts = QStringLiteral("Cliparts");
const QString FOLDrawView::kKindTitles = QStringLiteral("Titles");

namespace {

FOLController* controller() { return FOLController::sharedController(); }

void setKind(CPaintPhoto& photo, const QString& kind)
{
    if (kind == FOLDrawView::kKindPhoto)
        photo.m_nPaintImg = 0;
    else if (kind == FOLDrawView::kKindCliparts)
        photo.m_nPaintImg = 1;
    else if (kind == FOLDrawView::kKindTitles)
        photo.m_nPaintImg = 2;
}

// The picture changed: its working copy and cut are made again when it is next drawn.
void pictureChanged(CPaintPhoto& photo)
{
    photo.setBmpImage(nullptr);
    photo.m_bValueChanged = true;
}

float truncated(float v) { return std::trunc(v); }

bool usable(float v) { return std::isfinite(v); }

// The size of a picture that may go on the page. One the loaders would refuse for its size is
// refused here, before anything on the page changes; the user is told at each command.
std::optional<FOLSize> placeablePictureSize(const QString& path)
{
    std::optional<FOLSize> picture = FOLPictureSizeOf(path.toStdString());
    if (picture && !FOLPictureFileWithinSizeLimit(path.toStdString(), true))
        picture.reset();
    return picture;
}

} // namespace

// --- helpers shared by the placing, crop and swap commands ----------------------------------------

std::shared_ptr<CPaintObj> FOLDrawView::pageObjectOf(const CPaintObj* object) const
{
    FOLDocument* document = folDocument();
    if (!document || !object)
        return nullptr;
    for (const auto& o : document->getObjects())
        if (o.get() == object)
            return o;
    return nullptr;
}

bool FOLDrawView::recordEdit(CPaintObj* object, const std::function<bool()>& change)
{
    std::shared_ptr<CPaintObj> shared = pageObjectOf(object);
    if (!shared)
        return false;
    // Made before the change, so that it keeps the object as it was; dropped unrecorded
    // when the change does not happen. It becomes the pending action only once the change
    // is made: a failed change leaves an earlier pending action (a turn under way) pending,
    // and Do completes that earlier action before this one enters the history.
    auto action = std::make_unique<CEditAction>(this, 33021, shared);
    if (!change())
        return false;
    CEditAction* done = action.release();
    done->Do();
    setLastAction(done);
    return true;
}

// --- new objects --------------------------------------------------------------------------------------

CPaintPhoto* FOLDrawView::creatPlacePhoto(const QString& path, const QString& kind)
{
    return placeNewPhoto(path, kind, nullptr);
}

CPaintPhoto* FOLDrawView::creatPlacePhoto(const QString& path, const QString& kind, const FOLPoint& ptPos)
{
    return placeNewPhoto(path, kind, &ptPos);
}

CPaintPhoto* FOLDrawView::placeNewPhoto(const QString& path, const QString& kind, const FOLPoint* dropPoint)
{
    if (!folDocument())
        return nullptr;
    const std::optional<FOLSize> picture = placeablePictureSize(path);
    if (!picture)
        return nullptr;
    auto photo = std::make_shared<CPaintPhoto>(FOLRect{});
    photo->setPhotoFileName(path.toStdString());
    photo->m_structImgInfo.m_nImageSize = *picture;
    FOLRect frame = FOLPlacedFrame(getBgRect(), *picture);
    if (dropPoint)
        frame.origin = FOLDropOrigin(*dropPoint, frame.size, m_zoomScale);
    setKind(*photo, kind);
    photo->m_rcPosition = frame;
    photo->m_rcBaseRect = frame;
    photo->m_iOldWidth = photo->m_iOldBaseRectWidth = frame.size.width;
    photo->m_iOldHeight = photo->m_iOldBaseRectHeight = frame.size.height;
    photo->setBmpImage(nullptr);
    auto* action = new CAddAction(this, 33009, photo);
    action->Do();
    setLastAction(action);
    action->Finish();
    select(photo.get(), false);
    photo->m_bDragOnPhoto = false;
    InvalObj(photo.get());
    return photo.get();
}

// --- favourites whose files went away ---------------------------------------------------------------

QString FOLDrawView::locatedFavourite(const QString& path)
{
    FOLController* c = controller();
    const std::string file = path.toStdString();
    std::error_code ec;
    if (!c || file.empty() || std::filesystem::exists(file, ec))
        return path;
    constexpr int kPhoto = 2;
    bool twin = false;
    std::string found = c->searchImageFile(file, kPhoto, &twin);
    // The working-format twin is a reduced copy: never the picture a page is given; nor is a
    // remembered find that went away in turn.
    if (twin || !std::filesystem::exists(found, ec))
        found.clear();
    CAlbumManager* album = c->albumData();
    if (found.empty()) {
        // Asked for by the user's own placing, also when a page's question about it was
        // declined before.
        if (!c->canAskForMissingFiles())
            return {};
        bool unlisted = false;
        const QString chosen = c->askForMissingFile(file, unlisted);
        // The question takes one use of the file from the album's list, as the pages' own
        // question does: the pages that name the file keep it until they take the file chosen.
        if (album && unlisted)
            album->addToFileList(path, true);
        if (chosen.isEmpty())
            return {};
        found = chosen.toStdString();
        c->relocateOnOpenPages(file, found);
        c->relocateOnClosedPages(file, found);
    }
    // A find that is not remembered (below the application folder) moves the favourite too.
    if (album)
        c->relocateFavourite(*album, path, QString::fromStdString(found));
    return QString::fromStdString(found);
}

// --- new pictures for existing photos -------------------------------------------------------------------

bool FOLDrawView::replaceDummyPhoto(CPaintPhoto* photo, const QString& path)
{
    if (!photo)
        return false;
    const std::optional<FOLSize> picture = placeablePictureSize(path);
    if (!picture)
        return false;
    FOLController* c = controller();
    photo->setPhotoFileName(path.toStdString());
    photo->m_structImgInfo.m_nImageSize = *picture;
    const bool angled = photo->getIntPropertyValue(PROP_ROTATION_ANGLE) != 0;
    const FOLSize frame = angled && !photo->m_bRotation ? photo->m_rcPosition.size : photo->m_rcBaseRect.size;
    if (c && c->m_GalleryMode == 1 && photo->m_nPaintImg == 1) {
        // Clip-art shown in its library keeps its centre and takes the picture's own size.
        const FOLRect& old = photo->m_rcPosition;
        const float cx = old.origin.x + old.size.width / 2, cy = old.origin.y + old.size.height / 2;
        const float hw = truncated(picture->width / 2), hh = truncated(picture->height / 2);
        photo->m_rcShapeRect = FOLRect{};
        photo->m_iShape = 0;
        photo->m_rcBaseRect = photo->m_rcPosition = FOLMakeRect(cx - hw, cy - hh, 2 * hw, 2 * hh);
    } else {
        photo->m_rcShapeRect = FOLPictureWindow(frame, *picture);
        photo->m_iShape = 1;
    }
    photo->m_iRotateAngelB4Crop = 0;
    photo->m_rcBackupBaseRect = FOLRect{};
    if (c)
        c->bCropApplied = false;
    photo->m_bDragOnPhoto = false;
    pictureChanged(*photo);
    InvalObj(photo);
    if (FOLDocument* document = folDocument())
        document->updateChangeCount(FOLDocument::kChangeDone);
    return true;
}

bool FOLDrawView::setPhotoSize(CPaintPhoto* photo, const QString& path, float width, float height, float left,
                               float top, const QString& kind)
{
    const float w = truncated(width), h = truncated(height), l = truncated(left), t = truncated(top);
    if (!photo || !(w > 0 && h > 0) || !usable(l) || !usable(t))
        return false;
    // The picture is measured before anything changes: an unreadable one keeps the old.
    const std::optional<FOLSize> picture = placeablePictureSize(path);
    if (!picture)
        return false;
    photo->setBmpImage(nullptr);
    photo->setPhotoFileName(path.toStdString());
    photo->m_structImgInfo.m_nImageSize = *picture;
    const bool several = m_selection.size() > 1;
    FOLRect& pos = photo->m_rcPosition;
    FOLRect& base = photo->m_rcBaseRect;
    if (photo->m_bRotation) {
        const float dx = (w - base.size.width) / 2, dy = (h - base.size.height) / 2;
        pos = FOLMakeRect(pos.origin.x - dx, pos.origin.y - dy, pos.size.width + 2 * dx, pos.size.height + 2 * dy);
        base = several ? FOLMakeRect(base.origin.x, base.origin.y, w, h) : FOLMakeRect(l, t, w, h);
    } else {
        if (base.size.width == 0)
            base = pos;
        const float dx = (w - pos.size.width) / 2, dy = (h - pos.size.height) / 2;
        base = FOLMakeRect(base.origin.x - dx, base.origin.y - dy, base.size.width + 2 * dx, base.size.height + 2 * dy);
        pos = several ? FOLMakeRect(pos.origin.x, pos.origin.y, w, h) : FOLMakeRect(l, t, w, h);
    }
    photo->updateBaseRect();
    photo->m_rcShapeRect = FOLRefitPictureWindow(photo->m_rcShapeRect, FOLSize{w, h}, *picture);
    photo->m_iShape = 1;
    photo->m_blResize = false;
    pictureChanged(*photo);
    if (FOLDocument* document = folDocument())
        document->updateChangeCount(FOLDocument::kChangeDone);
    return true;
}

// --- background photo -------------------------------------------------------------------------------------

bool FOLDrawView::setPhotoAsBG(const QString& path, const QString& kind)
{
    FOLDocument* document = folDocument();
    CCanvasData* canvas = document ? document->getCanvasData() : nullptr;
    if (!canvas)
        return false;
    const std::optional<FOLSize> picture = placeablePictureSize(path);
    if (!picture)
        return false;
    const FOLPoint origin = document->getImageOrigin();
    const FOLRect frame = FOLMakeRect(origin.x, origin.y, float(canvas->getWidth()), float(canvas->getHeight()));
    const FOLRect window = FOLPictureWindow(frame.size, *picture);
    bool found = false;
    const FOLObjectList objects = document->getObjects();
    for (const auto& object : objects) {
        auto* photo = dynamic_cast<CPaintPhoto*>(object.get());
        if (!photo || photo->m_nPaintImg != 0 || !photo->m_bSetAsBG)
            continue;
        found = true;
        recordEdit(photo, [&] {
            photo->setPhotoFileName(path.toStdString());
            photo->m_structImgInfo.m_nImageSize = *picture;
            photo->m_iShape = 1;
            photo->m_blResize = false;
            photo->m_rcPosition = frame;
            photo->m_rcShapeRect = window;
            pictureChanged(*photo);
            const std::vector<CPaintObj*> one{photo};
            onUpdate(1, &one);
            return true;
        });
    }
    if (found)
        return true;
    auto photo = std::make_shared<CPaintPhoto>(frame);
    photo->m_rcBaseRect = frame;
    photo->m_rcShapeRect = window;
    photo->m_iShape = 1;
    setKind(*photo, kind);
    photo->m_bLock = true;
    photo->setPhotoFileName(path.toStdString());
    photo->m_structImgInfo.m_nImageSize = *picture;
    photo->m_bSetAsBG = true;
    auto* action = new CAddHeadAction(this, 33055, photo);
    action->Do();
    setLastAction(action);
    action->Finish();
    pictureChanged(*photo);
    document->updateChangeCount(FOLDocument::kChangeDone);
    const std::vector<CPaintObj*> one{photo.get()};
    onUpdate(1, &one);
    return true;
}

// --- the size and position panel ---------------------------------------------------------------------

namespace {

FOLInfoPanelRole* infoPanel(const FOLController* c)
{
    FOLWindowRoles* roles = c && c->windows() ? c->windows()->windowRoles() : nullptr;
    return roles ? roles->infoPanel() : nullptr;
}

} // namespace

bool FOLDrawView::isInfoPanelOpen() const
{
    const FOLInfoPanelRole* panel = infoPanel(controller());
    return panel && panel->isInfoPanelOpen();
}

void FOLDrawView::showPointInInfoPanel(const FOLPoint& point)
{
    if (FOLInfoPanelRole* panel = infoPanel(controller()); panel && panel->isInfoPanelOpen())
        panel->showPointInInfoPanel(point.x, point.y);
}

void FOLDrawView::refreshInfoPanel()
{
    if (FOLInfoPanelRole* panel = infoPanel(controller()); panel && panel->isInfoPanelOpen())
        panel->refreshInfoPanel();
}

void FOLDrawView::onUpdatePhoto(int, int)
{
    FOLController* c = controller();
    FOLDocument* document = folDocument();
    if (!c || !document || !c->oFlagOk)
        return;
    const float x = c->fX, y = c->fY, w = c->fWidth, h = c->fHeight;
    // Every value is checked before anything changes: a frame of no area or a value that
    // is not a number leaves every object as it was.
    if (!(w > 0 && h > 0) || !usable(w) || !usable(h) || !usable(x) || !usable(y))
        return;
    const bool single = m_selection.size() == 1;
    const std::vector<CPaintObj*> selection = m_selection;
    for (CPaintObj* object : selection) {
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object)) {
            const QString file = QString::fromStdString(photo->getPhotoFileName());
            recordEdit(photo, [&] { return setPhotoSize(photo, file, w, h, x, y, kKindPhoto); });
        } else if (dynamic_cast<CPaintShape*>(object) || dynamic_cast<CPaintText*>(object)) {
            recordEdit(object, [&] {
                FOLRect& target = object->m_bRotation ? object->m_rcBaseRect : object->m_rcPosition;
                target = FOLMakeRect(single ? x : target.origin.x, single ? y : target.origin.y, w, h);
                object->updateBaseRect();
                object->m_bValueChanged = true;
                return true;
            });
        }
        object->notifyOutline();
    }
    // The panel shows the current guide line only while no object is selected; a frame typed
    // for objects leaves the guide lines where they are.
    if (CActiveAlbumPage* entry = selection.empty() ? pageEntry() : nullptr)
        if (GridLine* line = entry->currentActiveGridLine()) {
            line->setGirddLine_Start_Point(FOLPoint{x, y});
            line->setGirddLine_End_Point(FOLPoint{x, y});
        }
    onUpdate(0, nullptr);
}

// --- proportional size ----------------------------------------------------------------------------------

bool FOLDrawView::onUpdateProByWidth() const
{
    const FOLDocument* document = folDocument();
    if (m_selection.empty() || (document && document->getEditMode() == FOLDocument::kEditModeCrop))
        return false;
    for (const CPaintObj* object : m_selection) {
        const auto* photo = dynamic_cast<const CPaintPhoto*>(object);
        if (!photo)
            continue;
        // In proportion: the frame's height within 5 pixels of its width's in the picture's
        // proportions.
        const std::optional<FOLSize> picture = FOLPictureSizeOf(photo->getPhotoFileName());
        if (!picture)
            continue;
        const int expected = int(picture->height / picture->width * photo->m_rcPosition.size.width);
        if (std::abs(expected - int(photo->m_rcPosition.size.height)) > 5)
            return true;
    }
    return false;
}

void FOLDrawView::onProByWidth()
{
    const std::vector<CPaintObj*> selection = m_selection;
    for (CPaintObj* object : selection) {
        auto* photo = dynamic_cast<CPaintPhoto*>(object);
        if (!photo)
            continue;
        const std::optional<FOLSize> picture = FOLPictureSizeOf(photo->getPhotoFileName());
        const float W = truncated(photo->m_rcPosition.size.width), H = truncated(photo->m_rcPosition.size.height);
        if (!picture || W <= 0 || H <= 0)
            continue;
        const FOLSize size = FOLProportionalFrame(photo->m_rcPosition.size, *picture);
        if (size == FOLSize{W, H})
            continue;
        recordEdit(photo, [&] {
            photo->m_rcPosition.size = size;
            photo->updateBaseRect();
            FOLRect& base = photo->m_rcBaseRect;
            const float bw = truncated(base.size.width * size.width / W);
            const float bh = truncated(base.size.height * size.height / H);
            base = FOLMakeRect(base.origin.x + (base.size.width - bw) / 2, base.origin.y + (base.size.height - bh) / 2,
                               bw, bh);
            photo->updateBaseRect();
            photo->m_bValueChanged = true;
            return true;
        });
    }
    onUpdate(0, nullptr);
}

// --- snapshot -----------------------------------------------------------------------------------------

QImage FOLDrawView::getImage()
{
    FOLController* c = controller();
    const bool grid = c && c->m_blShowGridLine, safe = c && c->m_blShowSafeArea;
    const float zoom = m_zoomScale;
    const std::vector<CPaintObj*> selection = m_selection;
    if (c)
        c->m_blShowGridLine = c->m_blShowSafeArea = false;
    m_selection.clear();
    doZoomFitToScreen();
    const FOLRect page = getBgRect();
    const QSize size(std::max(1, int(std::lround(page.size.width * m_zoomScale))),
                     std::max(1, int(std::lround(page.size.height * m_zoomScale))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(m_zoomScale, m_zoomScale);
        painter.translate(-page.origin.x, -page.origin.y);
        drawPage(painter, page);
    }
    if (c) {
        c->m_blShowGridLine = grid;
        c->m_blShowSafeArea = safe;
    }
    m_selection = selection;
    setZoomScale(zoom);
    updateFrame();
    update();
    return image;
}
