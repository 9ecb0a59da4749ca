// The canvas's key equivalents and the keys it hands on to the panels beside it.
#include "FOLDrawView.h"

#include "FOLController.h"
#include "FOLKeyTable.h"
#include "FOLWindowRoles.h"

namespace {
FOLWindowRoles* windowRoles()
{
    FOLController* c = FOLController::sharedController();
    FOLControllerWindows* windows = c ? c->windows() : nullptr;
    return windows ? windows->windowRoles() : nullptr;
}
} // namespace

bool FOLDrawView::performKeyEquivalent(int macKeyCode, unsigned long flags)
{
    if (macKeyCode != kFOLKeyEqual || !(flags & kFOLCommandKeyMask))
        return false;
    // What the toolbar's zoom-in button does: the actual-size button goes off, the active
    // page zooms in, and its window becomes key.
    FOLWindowRoles* roles = windowRoles();
    if (FOLToolbarRole* toolbar = roles ? roles->toolbar() : nullptr;
        toolbar && toolbar->buttonState(FOLToolbarButton::ActualSize))
        toolbar->setButtonState(FOLToolbarButton::ActualSize, false);
    FOLController* c = FOLController::sharedController();
    FOLDocumentView* active = c ? c->activeView() : this;
    if (active)
        active->doZoomIn();
    makeKeyWindow();
    return true;
}

void FOLDrawView::forwardKeyToPanel(int macKeyCode, unsigned long flags)
{
    FOLWindowRoles* roles = windowRoles();
    if (!roles)
        return;
    if (macKeyCode == kFOLKeyF || macKeyCode == kFOLKeyQ) {
        if (FOLStoryBoardRole* storyBoard = roles->storyBoard())
            storyBoard->performKeyEquivalent(macKeyCode, flags);
    } else if (FOLGalleryRole* gallery = roles->gallery()) {
        gallery->performKeyEquivalent(macKeyCode, flags);
    }
}
