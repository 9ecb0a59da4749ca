// The canvas hands photos to the two editors beside the album designer and opens the
// slideshow dialog.
#include "FOLDrawView.h"

#include "FOLController.h"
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

// The controller hands over and remembers what it handed, for the editors' return.
void FOLDrawView::onLassoMode()
{
    if (FOLController* c = controller())
        c->onLassoMode(*this);
}

void FOLDrawView::onOpenWithRetintor()
{
    if (FOLController* c = controller())
        c->onOpenWithRetintor(*this);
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
