// The canvas hands photos to the two editors beside the album designer and opens the
// slideshow dialog.
#include "FOLDrawView.h"

#include "CPaintPhoto.h"
#include "FOLController.h"
#include "FOLEditorHandOver.h"
#include "FOLErrorSink.h"
#include "FOLMainWindows.h"

namespace {
FOLController* controller() { return FOLController::sharedController(); }

FOLSlideShowDialogRole* slideShowDialog()
{
    FOLController* c = controller();
    auto* windows = c ? dynamic_cast<FOLMainWindows*>(c->windows()) : nullptr;
    return windows ? windows->roles().slideShowDialog() : nullptr;
}
} // namespace

void FOLDrawView::onLassoMode()
{
    if (m_selection.empty())
        return;
    CPaintObj* last = m_selection.back();
    // The editor works on the photo's file; the page is saved first so that what the
    // editor hands back lands on the page as the user left it.
    if (FOLDocument* document = folDocument()) {
        std::string error;
        if (!document->onFileSave(error))
            FOLReportError(error);
    }
    auto* photo = dynamic_cast<CPaintPhoto*>(last);
    FOLController* c = controller();
    if (!photo || !c)
        return;
    c->setViewEnh(this, this);
    const auto outcome = FOLEditorHandOver::openInDeduzizivuz(
        c->getApplicationPath(), QString::fromStdString(photo->getPhotoFileName()));
    if (outcome == FOLEditorHandOver::Outcome::Started)
        c->m_bIsEnhancementRunning = true;
}

void FOLDrawView::onOpenWithRetintor()
{
    FOLController* c = controller();
    if (!c)
        return;
    QStringList photos;
    for (const CPaintObj* object : m_selection)
        if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object); photo && photo->m_nPaintImg == 0)
            photos << QString::fromStdString(photo->getPhotoFileName());
    if (FOLEditorHandOver::openInRetintor(c->getApplicationPath(), photos) == FOLEditorHandOver::Outcome::Started)
        c->setViewEnh(this, this);
}

bool FOLDrawView::onUpdatePrepareSlides() const
{
    const FOLDocument* document = folDocument();
    return slideShowDialog() && !(document && document->getEditMode() != FOLDocument::kEditModeNormal);
}

void FOLDrawView::onPrepareSlides()
{
    if (!onUpdatePrepareSlides())
        return;
    slideShowDialog()->runSlideShowDialog();
}
