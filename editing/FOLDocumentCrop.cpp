// Crop mode of a page: the photo shows its whole picture under a crop rectangle; applying
// makes the rectangle the photo's frame and the part of the picture under it its window.
#include "FOLDocument.h"

#include "CEditAction.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLErrorSink.h"
#include "FOLPictureGeometry.h"
#include "FOLStringTable.h"
#include "FOLUnits.h"
#include "PaintPropertyId.h"

#include <QColor>

#include <algorithm>

namespace {

constexpr int kSolidFill = 0;
constexpr int kTextureFill = 2;
constexpr int kBrushNormal = 9022;
constexpr int kCropOverlayOpacity = 70;
// How many times the photo's frame a drawn crop may measure in width or height: over a photo 300
// wide, 1500 is accepted and 1600 (5.33 times) is refused.
constexpr float kLargestCrop = 5;

// The picture's pixels as crop mode measures them: turned by the rotation before crop.
std::optional<FOLSize> croppedPictureSize(const CPaintPhoto& photo, int turn)
{
    const std::optional<FOLSize> size = FOLPictureSizeOf(photo.getPhotoFileName());
    if (!size)
        return std::nullopt;
    return FOLTurnedPictureSize(*size, turn);
}

// Also false for the negative sizes that keptOnPicture gets from rectangles that do not overlap.
bool hasArea(const FOLRect& r) { return r.size.width > 0 && r.size.height > 0; }

// The crop frame within the picture: a part beside it would leave an empty strip in the
// photo. None for a frame wholly beside the picture, which would leave the photo empty.
std::optional<FOLRect> keptOnPicture(const FOLRect& frame, const FOLRect& picture)
{
    // A frame from -20 to 80 over a picture from 0 to 300 keeps 0 to 80. A frame from 310 to 400
    // gives 300 - 310 = -10, so none; one that merely touches the edge gives 0 and is none too.
    const float left = std::max(frame.origin.x, picture.origin.x);
    const float top = std::max(frame.origin.y, picture.origin.y);
    const float right = std::min(frame.origin.x + frame.size.width, picture.origin.x + picture.size.width);
    const float bottom = std::min(frame.origin.y + frame.size.height, picture.origin.y + picture.size.height);
    const FOLRect kept = FOLMakeRect(left, top, right - left, bottom - top);
    return hasArea(kept) ? std::optional<FOLRect>(kept) : std::nullopt;
}

} // namespace

// Two photo objects take part. The page's own photo P is stripped and widened for display, while
// its copy B, kept in m_Photo, holds the earlier properties. cancelCropMode copies B back, and
// updateCroppedPhoto starts from B before it writes the crop.
bool FOLDocument::changeToCropMode(CPaintPhoto* photo, int)
{
    if (m_nDocumentEditMode != kEditModeNormal || !photo || indexOf(photo) < 0)
        return false;
    // The picture is measured before the first change, so an unreadable one leaves the page in
    // normal mode and the photo untouched.
    const std::optional<FOLSize> picture = croppedPictureSize(*photo, photo->m_iRotateAngelB4Crop);
    if (!picture)
        return false;
    std::shared_ptr<CPaintPhoto> P;
    // The raw pointer is matched to the page's shared_ptr, so that m_CropPhoto shares ownership
    // with the page.
    for (const auto& o : m_objects)
        if (o.get() == photo)
            P = std::dynamic_pointer_cast<CPaintPhoto>(o);
    std::unique_ptr<CPaintObj> copy = P->Clone1();
    std::shared_ptr<CPaintPhoto> B(static_cast<CPaintPhoto*>(copy.release()));

    setEditMode(kEditModeCrop);
    if (m_pView)
        m_pView->setLastAction(nullptr);
    m_CropPhoto = P;
    m_Photo = B;
    rcB4Reset = B->m_rcBaseRect;
    // Kept aside because selectObjInCrop switches m_bLock during the mode; both ways out of it put
    // this value back.
    m_blIsPhotoLock = P->m_bLock;

    // The file name and rectangles are put back from B after the wipe, so they must follow it.
    // Later questions about mask and frame go to B.
    P->removeAllPropertiesOfObject(true);
    P->setPhotoFileName(B->getPhotoFileName());
    P->m_rcPosition = B->m_rcPosition;
    P->m_rcBaseRect = B->m_rcBaseRect;
    P->m_rcShapeRect = B->m_rcShapeRect;
    // The photo lies straight while it is cropped: its own rotation is dropped and its base
    // rectangle becomes its position. The rotation from before an earlier crop is another value
    // and is set again below.
    if (B->getIntPropertyValue(PROP_ROTATION_ANGLE) != 0) {
        P->setProperty(PROP_ROTATION_ANGLE, 0);
        P->m_bRotation = false;
        P->m_rcPosition = P->m_rcBaseRect;
    }
    if (B->m_iRotateAngelB4Crop != 0)
        P->m_bRotation = true;
    // The base rectangle from an earlier crop is scaled by the photo's resizing since then. A
    // backup of 200 x 100 and a base of 400 x 150 give sx 2 and sy 1.5, so a stored width of 300
    // becomes 600. The area test also prevents a division by zero.
    const FOLRect& backup = B->m_rcBackupBaseRect;
    if (hasArea(backup)) {
        const float sx = P->m_rcBaseRect.size.width / backup.size.width;
        const float sy = P->m_rcBaseRect.size.height / backup.size.height;
        const FOLRect& r = B->m_rcBaseRectB4Crop;
        P->m_rcBaseRect = FOLMakeRect(r.origin.x * sx, r.origin.y * sy, r.size.width * sx, r.size.height * sy);
    }
    if (B->m_iRotateAngelB4Crop != 0)
        P->setProperty(PROP_ROTATION_ANGLE, B->m_iRotateAngelB4Crop);
    P->m_bLock = true;
    P->m_bValueChanged = true;
    P->m_iShape = 0;

    // The overlay is built on the photo's frame before that frame is widened below, so it starts
    // out marking the present crop. Its opacity of 0 lasts until selectObjInCrop at the end.
    auto C = std::make_shared<CPaintShape>(P->m_rcPosition, false);
    C->setEnumShape(0);
    C->setProperty(PROP_ALPHA_OPACITY, 0);
    C->setProperty(PROP_CENTER_OUTLINE_SIZE, 0);
    m_CropRect = C;
    Add(C, false);
    if (m_pView) {
        m_pView->InvalObj(C.get());
        m_pView->select(C.get(), true);
    }

    if (B->m_iRotateAngelB4Crop == 0)
        P->updateFlippedShapeRect();
    B->m_bHorFlip = B->m_bVerFlip = false;
    P->m_rcPosition = FOLWidenToWholePicture(P->m_rcPosition, P->m_rcShapeRect, *picture);
    P->updateBaseRect();
    P->m_bValueChanged = true;
    P->setBmpImage(nullptr);
    if (m_pView)
        m_pView->InvalObj(P.get());

    // What the crop will cut: the frame's or mask's shape when the photo has one.
    const bool shaped = !B->getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty() ||
                        !B->getStringPropertyValue(PROP_FRAME_FILE).empty();
    // When no mask image can be made, a shaped photo gets the same translucent magenta overlay as
    // a plain one.
    if (shaped && B->createCropMaskImage(P->m_rcPosition.size)) {
        C->setPatternTypeForFill(kTextureFill);
        C->setPatternArgumentForFill(CPaintPhoto::cropMaskPath().string(), kBrushNormal, 0, 0);
    } else {
        C->setPatternTypeForFill(kSolidFill);
        C->setPatternArgumentForFill(QColor::fromRgbF(1, 0, 1, 150.0f / 255.0f));
    }
    selectObjInCrop(0);
    return true;
}

// One of the two objects is unlocked at a time: 0 frees the photo beneath the crop frame, another
// value frees the crop frame itself.
void FOLDocument::selectObjInCrop(int which)
{
    if (m_nDocumentEditMode != kEditModeCrop || !m_CropPhoto || !m_CropRect)
        return;
    CPaintPhoto* photo = m_CropPhoto.get();
    CPaintShape* crop = m_CropRect.get();
    if (which == 0) {
        crop->m_bLock = true;
        crop->setProperty(PROP_ALPHA_OPACITY, kCropOverlayOpacity);
        photo->m_bLock = false;
        if (m_pView) {
            m_pView->select(photo, false);
            m_pView->InvalObj(photo);
            m_pView->Deselect(crop);
        }
    } else {
        photo->m_bLock = true;
        crop->m_bLock = false;
        crop->setTransparency(kCropOverlayOpacity);
        if (m_pView) {
            m_pView->select(crop, false);
            m_pView->Deselect(photo);
        }
    }
    if (m_pView)
        m_pView->onUpdate(0, nullptr);
}

FOLDocument::CropResult FOLDocument::updateCroppedPhoto()
{
    if (m_nDocumentEditMode != kEditModeCrop || !m_CropPhoto || !m_CropRect || !m_Photo)
        return CropResult::NotInCropMode;
    // These local pointers keep both photos alive after the members are reset near the end.
    const std::shared_ptr<CPaintPhoto> P = m_CropPhoto;
    const std::shared_ptr<CPaintPhoto> B = m_Photo;
    // The photo's present angle, not the one crop mode began with. It is stored below as
    // m_iRotateAngelB4Crop, from which the next crop mode starts.
    const int angle = P->getIntPropertyValue(PROP_ROTATION_ANGLE);
    // Read before anything changes: a crop whose picture is gone is cancelled by the caller.
    const std::optional<FOLSize> picture = croppedPictureSize(*P, angle);
    if (!picture)
        return CropResult::Unreadable;

    if (m_pView)
        m_pView->select(nullptr, false);
    // Both rectangles are copied now, since retrieveData1 overwrites the photo and the overlay is
    // taken off the page.
    const FOLRect photoFrame = P->m_rcPosition;
    const FOLRect drawn = Normalized(m_CropRect->m_rcPosition);
    // A frame far larger than the picture, or wholly beside it, is refused as drawn; any
    // other is kept on it.
    const std::optional<FOLRect> onPicture = keptOnPicture(drawn, photoFrame);
    const bool tooLarge = drawn.size.width / photoFrame.size.width > kLargestCrop ||
                          drawn.size.height / photoFrame.size.height > kLargestCrop || !onPicture;
    const FOLRect crop = tooLarge ? drawn : *onPicture;
    Remove(m_CropRect.get());
    setEditMode(kEditModeNormal);

    const bool unchanged = rcB4Reset == P->m_rcBaseRectB4Crop && rcB4Reset == P->m_rcBackupBaseRect &&
                           P->m_iRotateAngelB4Crop == 0;
    CropResult result = unchanged ? CropResult::AppliedUnchanged : CropResult::Applied;
    std::optional<FOLRect> window = FOLCropWindow(photoFrame, crop, *picture);
    // A refused crop still ends crop mode: the photo takes the frame as drawn, with the whole
    // picture as its window.
    if (!window || tooLarge) {
        FOLReportError(FOLLocalizedString("IDS_MSG_SMALL_CROP"));
        result = CropResult::AppliedWhole;
        window = FOLMakeRect(0, 0, picture->width, picture->height);
    }
    // Must be read before retrieveData1 replaces it. Stored as m_rcBaseRectB4Crop, it gives the
    // next crop mode its widened base.
    const FOLRect widenedBase = P->m_rcBaseRect;

    // The undo step gives back the photo as it was before crop mode.
    P->retrieveData1(*B);
    // The action is made while the photo holds its restored state, and Do runs at the end, once
    // the crop is in place. Without a view there is no undo step.
    auto* action = m_pView ? new CEditAction(m_pView, 33021, P) : nullptr;
    if (m_pView)
        m_pView->setLastAction(action);
    P->m_rcRectB4Crop = photoFrame;
    P->m_rcBaseRectB4Crop = widenedBase;
    // The backup rectangle records the size at this crop; changeToCropMode divides the later base
    // size by it to find the scale.
    P->m_rcPosition = P->m_rcBaseRect = P->m_rcBackupBaseRect = crop;
    P->m_iShape = 1;
    P->m_bIsFlipped = false;
    P->m_bLock = m_blIsPhotoLock;
    m_blIsPhotoLock = false;
    P->m_bValueChanged = true;
    P->m_bUpdateCrpoRect = true;
    P->setBmpImage(nullptr);
    P->m_iRotateAngelB4Crop = angle;
    P->updateBaseRect();
    P->m_rcShapeRect = *window;
    if (angle == 0)
        P->updateFlippedShapeRect();
    P->m_bVerFlip = P->m_bHorFlip = false;
    m_Photo.reset();
    m_CropPhoto.reset();
    m_CropRect.reset();
    if (m_pView) {
        m_pView->select(P.get(), true);
        m_pView->InvalObj(P.get());
        action->Do();
        m_pView->onUpdate(0, nullptr);
        m_pView->makeKeyWindow();
    }
    return result;
}

// The way back without a crop: the properties come from B, the lock from m_blIsPhotoLock, and no
// undo action is created. Outside crop mode it does nothing.
void FOLDocument::cancelCropMode()
{
    if (m_nDocumentEditMode != kEditModeCrop)
        return;
    setEditMode(kEditModeNormal);
    if (m_CropRect)
        Remove(m_CropRect.get());
    if (m_CropPhoto && m_Photo) {
        m_CropPhoto->retrieveData1(*m_Photo);
        m_CropPhoto->m_bLock = m_blIsPhotoLock;
        m_CropPhoto->m_bValueChanged = true;
        if (m_pView)
            m_pView->select(m_CropPhoto.get(), false);
    }
    m_blIsPhotoLock = false;
    m_CropRect.reset();
    m_Photo.reset();
    m_CropPhoto.reset();
    if (m_pView)
        m_pView->onUpdate(0, nullptr);
}
