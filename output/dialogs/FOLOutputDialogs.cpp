#include "FOLOutputDialogs.h"

#include "FOLMacDlgEmailController.h"
#include "FOLMacDlgExportController.h"
#include "FOLMainWindows.h"
#include "FOLMoviePoster.h"
#include "FOLThumbListCtrl.h"

#include <QPointer>
#include <QTimer>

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
    windows.controller().setExportDialogOpener([owner](FOLDocument*) {
        if (!owner)
            return;
        {
            FOLMacDlgExportController dialog(owner->controller(), owner->roles().orderSide());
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
