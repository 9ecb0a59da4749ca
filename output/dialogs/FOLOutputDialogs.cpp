#include "FOLOutputDialogs.h"

#include "FOLMacDlgEmailController.h"
#include "FOLMacDlgExportController.h"
#include "FOLMainWindows.h"
#include "FOLMoviePoster.h"
#include "FOLScreenGeometry.h"
#include "FOLThumbListCtrl.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

class EmailDialogRole : public QObject, public FOLEmailDialogRole {
public:
    EmailDialogRole(FOLController& controller, QObject* parent) : QObject(parent), m_controller(controller) {}
    void runEmailPagesDialog() override
    {
        FOLMacDlgEmailController dialog(m_controller);
        dialog.exec();
    }

private:
    FOLController& m_controller;
};

} // namespace

void FOLOutputDialogs::install(FOLMainWindows& windows)
{
    windows.setEmailDialog(new EmailDialogRole(windows.controller(), &windows));
    // The slideshow lists show a movie by its first picture.
    FOLThumbListCtrl::setPosterFrameProvider([](const QString& movie) { return FOLMoviePosterFrame(movie); });
    // The export command opens the export and order dialog for the current page (or for no
    // page, the pending orders); the order side joins it when the ordering windows have
    // registered theirs.
    QPointer<FOLMainWindows> owner(&windows);
    // The dialog while it runs. Its modal loop keeps the pointer and the keys from the other
    // windows, not the menu bar's and the toolbar's actions (a menu bar the desktop shows, a
    // button's click): the export command then finds the dialog wherever the user left it,
    // behind the program's windows or minimised with them, and brings it forward.
    auto open = std::make_shared<QPointer<FOLMacDlgExportController>>();
    windows.controller().setExportDialogToFront([open] {
        FOLMacDlgExportController* dialog = *open;
        if (!dialog)
            return false;
        FOLRestoreMinimisedWindows();
        dialog->raise();
        dialog->activateWindow();
        return true;
    });
    windows.controller().setExportDialogOpener([owner, open](FOLDocument*) {
        if (!owner)
            return;
        {
            FOLMacDlgExportController dialog(owner->controller(), owner->roles().orderSide());
            *open = &dialog;
            dialog.exec();
        }
        if (!owner)
            return;
        if (FOLToolbarRole* toolbar = owner->roles().toolbar())
            toolbar->orderDialogClosed();
        // The basket's "Parent Album" and "add another album" closed the dialog for a
        // further album. Its flow runs from the event loop: it closes the album whose page
        // opened the dialog, and that page's view is still on the stack here.
        FOLController& controller = owner->controller();
        if (!controller.m_parentAlbumMode && !controller.blisAddmorePdt)
            return;
        QTimer::singleShot(0, &controller, [&controller] {
            if (controller.m_parentAlbumMode)
                controller.onShowParentAlbum();
            else if (controller.blisAddmorePdt)
                controller.newDocument();
            // Run or cancelled, the flow is over: later closes ask again as usual.
            controller.m_parentAlbumMode = false;
            controller.blisAddmorePdt = false;
        });
    });
}
