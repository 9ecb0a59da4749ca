// Crop mode from the canvas: the crop button's click, Return's apply, Escape's cancel, and
// which of the photo and the crop rectangle is edited.
#include "FOLDrawView.h"

#include "CDrawTool.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLWindowRoles.h"

namespace {
FOLController* controller() { return FOLController::sharedController(); }

// Whichever way crop mode starts or ends, the gallery switches the other windows.
void announceCropMode(bool cropping)
{
    FOLController* c = controller();
    FOLControllerWindows* windows = c ? c->windows() : nullptr;
    FOLWindowRoles* roles = windows ? windows->windowRoles() : nullptr;
    if (FOLGalleryRole* gallery = roles ? roles->gallery() : nullptr)
        gallery->cropModeChanged(cropping);
}
} // namespace

bool FOLDrawView::onUpdateCrop() const
{
    const FOLDocument* document = folDocument();
    if (!document || document->getEditMode() != FOLDocument::kEditModeNormal || m_selection.empty())
        return false;
    for (const CPaintObj* object : m_selection)
        if (!dynamic_cast<const CPaintPhoto*>(object))
            return false;
    return true;
}

void FOLDrawView::onCrop()
{
    FOLDocument* document = folDocument();
    if (!document)
        return;
    if (document->getEditMode() == FOLDocument::kEditModeCrop) {
        const int answer = FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text(QStringLiteral("CROP_MSG")),
                                                  {QStringLiteral("Yes"), QStringLiteral("No")});
        if (answer == 0)
            applyCrop();
        else
            onCancelEdit();
        return;
    }
    auto* photo = dynamic_cast<CPaintPhoto*>(lastSelectedObject());
    if (!photo || (photo->m_nPaintImg != 0 && photo->m_nPaintImg != 1)) {
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("CROP_SELECT"));
        return;
    }
    if (!document->changeToCropMode(photo, 1)) {
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_FILENOT_FOUND"));
        return;
    }
    // The picture and the frame are taken and moved with the selection tool, whatever tool
    // was chosen before: no other tool draws in crop mode.
    CDrawTool::setDrawShape(kShapeSelect);
    // Nothing chosen from the crop menu yet.
    m_blMenu = -1;
    if (FOLController* c = controller())
        c->m_blLassoVisble = false;
    announceCropMode(true);
    makeKeyWindow();
}

void FOLDrawView::onExitCrop() { onCrop(); }

bool FOLDrawView::applyCrop()
{
    FOLDocument* document = folDocument();
    if (!document)
        return false;
    FOLController* c = controller();
    switch (document->updateCroppedPhoto()) {
    case FOLDocument::CropResult::NotInCropMode:
        return false;
    case FOLDocument::CropResult::Unreadable:
        // Nothing of the crop can be shown: the photo goes back to how it was.
        FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_MSG_CROP_UNREADABLE"));
        cancelCropMode();
        return false;
    case FOLDocument::CropResult::Applied:
        if (c)
            c->bCropApplied = true;
        break;
    case FOLDocument::CropResult::AppliedWhole:
        if (c)
            c->bCropApplied = false;
        break;
    case FOLDocument::CropResult::AppliedUnchanged:
        break;
    }
    announceCropMode(false);
    return true;
}

void FOLDrawView::cancelCropMode()
{
    FOLDocument* document = folDocument();
    if (!document || document->getEditMode() != FOLDocument::kEditModeCrop)
        return;
    document->cancelCropMode();
    announceCropMode(false);
}

void FOLDrawView::onCancelEdit()
{
    CDrawTool::setDrawShape(0);
    setCursor(std::string("ARROW"));
    cancelCropMode();
}

void FOLDrawView::selectObjInCrop(int which)
{
    if (FOLDocument* document = folDocument())
        document->selectObjInCrop(which);
}

void FOLDrawView::takeCropFrameAtItsCorner(const FOLPoint& p)
{
    FOLDocument* document = folDocument();
    CPaintPhoto* photo = document ? document->m_CropPhoto.get() : nullptr;
    CPaintShape* crop = document ? document->m_CropRect.get() : nullptr;
    // Only while the photo is edited with the selection tool, and not when the press starts
    // the photo's rotation; a photo the user chose from the crop menu keeps its corners.
    if (!photo || !crop || photo->m_bLock || !crop->m_bLock || rotateFlag() || !isSelected(photo) ||
        CDrawTool::c_drawShape() != kShapeSelect || m_blMenu == 1)
        return;
    // The selection tool's own hit test of a selected object's handles.
    constexpr int kHitTestDPI = 300;
    const auto handleAt = [&](const CPaintObj& object) { return object.hitTest(p, m_zoomScale, false, true, 0, kHitTestDPI); };
    // Both handles answer there only when the photo's frame meets the crop frame at that
    // corner: the user sees one corner, the crop frame's, and means to crop.
    if (handleAt(*crop) != 0 && handleAt(*photo) != 0)
        selectObjInCrop(1);
}

void FOLDrawView::onSelectPhotoInCrop()
{
    m_blMenu = 1;
    selectObjInCrop(0);
}

void FOLDrawView::onSelectCropInCrop()
{
    m_blMenu = 0;
    selectObjInCrop(1);
}
