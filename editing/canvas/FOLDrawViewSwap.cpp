// Photos outside crop mode: the whole picture again, two photos' pictures exchanged, the
// rotation reset and the start of a turn at the rotation handle. Every change is one undo
// step per object.
#include "FOLDrawView.h"

#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CSelectTool.h"
#include "FOLController.h"
#include "FOLPictureGeometry.h"
#include "PaintPropertyId.h"

#include <QString>

namespace {
FOLController* controller() { return FOLController::sharedController(); }

// The test is exact: any whole angle other than 0 counts as turned.
bool angled(const CPaintObj& object) { return object.getIntPropertyValue(PROP_ROTATION_ANGLE) != 0; }

// A null object fails the cast and gives false, so callers may pass one. A photo whose m_nPaintImg
// is not 0 is refused as well.
bool isPhoto(const CPaintObj* object)
{
    const auto* photo = dynamic_cast<const CPaintPhoto*>(object);
    return photo && photo->m_nPaintImg == 0;
}
} // namespace

// Only the first selected object decides. A photo with a shape qualifies even when locked; one
// without a shape must be unlocked while the controller's bCropApplied is set.
bool FOLDrawView::onUpdateResetCrop() const
{
    const auto* photo = m_selection.empty() ? nullptr : dynamic_cast<const CPaintPhoto*>(m_selection.front());
    const FOLController* c = controller();
    return photo && (photo->m_iShape != 0 || (!photo->m_bLock && c && c->bCropApplied));
}

void FOLDrawView::onResetCrop()
{
    FOLDocument* document = folDocument();
    if (!document || document->getEditMode() != FOLDocument::kEditModeNormal || m_selection.empty())
        return;
    FOLController* c = controller();
    // The loop runs over a copy, so a selection that changes during the edits cannot invalidate
    // the iteration.
    const std::vector<CPaintObj*> selection = m_selection;
    for (CPaintObj* object : selection) {
        auto* photo = dynamic_cast<CPaintPhoto*>(object);
        if (!photo)
            continue;
        recordEdit(photo, [&] {
            // An empty window means there is no frame to widen; then only the crop fields below
            // are cleared.
            const FOLRect window = photo->m_rcShapeRect;
            if (window.size.width > 0 || window.size.height > 0) {
                // The whole picture at the scale it is shown at; a picture that cannot be
                // measured is left as it is rather than stretched into the frame.
                const std::optional<FOLSize> size = FOLPictureSizeOf(photo->getPhotoFileName());
                // Leaving here comes before the first assignment, so the photo keeps its frame,
                // window and flips.
                if (!size)
                    return false;
                const FOLSize picture = FOLTurnedPictureSize(*size, photo->m_iRotateAngelB4Crop);
                // For a turned photo the widening must start from the base rectangle, not from
                // m_rcPosition. The angle itself stays, and m_bRotation is set again further down.
                if (angled(*photo)) {
                    photo->m_bRotation = false;
                    photo->m_rcPosition = photo->m_rcBaseRect;
                }
                // This runs while the flip flags still hold their values; the next line clears
                // them.
                if (photo->m_iRotateAngelB4Crop == 0)
                    photo->updateFlippedShapeRect();
                photo->m_bVerFlip = photo->m_bHorFlip = false;
                photo->m_rcPosition = FOLWidenToWholePicture(photo->m_rcPosition, photo->m_rcShapeRect, picture);
                photo->updateBaseRect();
            }
            // The window and the angle before the crop are cleared only now, because the measuring
            // and widening above read them.
            photo->m_rcShapeRect = FOLRect{};
            photo->m_iShape = 0;
            photo->m_rcBackupBaseRect = FOLRect{};
            photo->m_iRotateAngelB4Crop = 0;
            if (angled(*photo))
                photo->m_bRotation = true;
            photo->notifyOutline();
            photo->setBmpImage(nullptr);
            photo->m_bValueChanged = true;
            // onUpdateResetCrop reads this flag, so an unlocked photo without a shape no longer
            // enables the command.
            if (c)
                c->bCropApplied = false;
            InvalObj(photo);
            return true;
        });
    }
    onUpdate(0, nullptr);
}

bool FOLDrawView::onUpdateEditSwapPhotos() const
{
    if (m_selection.size() != 2 || !isPhoto(m_selection[0]) || !isPhoto(m_selection[1]))
        return false;
    const auto& a = static_cast<const CPaintPhoto*>(m_selection[0])->getPhotoFileName();
    const auto& b = static_cast<const CPaintPhoto*>(m_selection[1])->getPhotoFileName();
    // Names that differ only in case count as the same picture: "A.jpg" and "a.JPG" leave the
    // command disabled.
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) != 0;
}

void FOLDrawView::onEditSwapPhotos()
{
    if (m_selection.size() != 2 || !isPhoto(m_selection[0]))
        return;
    auto* a = static_cast<CPaintPhoto*>(m_selection[0]);
    auto* b = dynamic_cast<CPaintPhoto*>(m_selection[1]);
    if (!b)
        return;
    // Both names are copied before either photo changes. With one.jpg in a and two.jpg in b, b
    // takes one.jpg first, and a still gets two.jpg from the copy rather than b's new name.
    const QString pathA = QString::fromStdString(a->getPhotoFileName());
    const QString pathB = QString::fromStdString(b->getPhotoFileName());
    // Both pictures are measured first: half a swap is no swap.
    if (!FOLPictureSizeOf(pathA.toStdString()) || !FOLPictureSizeOf(pathB.toStdString()))
        return;
    recordEdit(b, [&] { return replaceDummyPhoto(b, pathA); });
    recordEdit(a, [&] { return replaceDummyPhoto(a, pathB); });
    InvalObj(a);
    InvalObj(b);
}

// One turned object anywhere in the selection is enough; an empty selection gives false.
bool FOLDrawView::onUpdateResetRotation() const
{
    for (const CPaintObj* object : m_selection)
        if (angled(*object))
            return true;
    return false;
}

void FOLDrawView::onCropResetRotation()
{
    if (!folDocument() || m_selection.empty())
        return;
    const std::vector<CPaintObj*> selection = m_selection;
    // Each selected object gets its own undo step, whatever its type, and those already at angle 0
    // are marked as changed too.
    for (CPaintObj* object : selection)
        recordEdit(object, [object] {
            object->m_bRotation = true;
            object->setProperty(PROP_ROTATION_ANGLE, 0);
            object->m_bValueChanged = true;
            return true;
        });
    onUpdate(0, nullptr);
}

void FOLDrawView::onSetRotationMode()
{
    // A turn needs exactly one object, and a line cannot be turned this way.
    if (m_selection.size() != 1 || dynamic_cast<CPaintLine*>(m_selection.front()))
        return;
    CPaintObj* object = m_selection.front();
    m_bOnlineRot = false;
    // A turned object whose base rectangle has no width takes its present position as the base
    // before the turn begins.
    if (angled(*object) && object->m_rcBaseRect.size.width == 0)
        object->m_rcBaseRect = object->m_rcPosition;
    // The turn's undo step keeps the object as it was before the turn began.
    if (FOLBeginRotationMode(*this))
        object->m_bRotation = true;
}
