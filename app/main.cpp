#include "CDlgSlideShow.h"
#include "CDlgSlideShowPlay.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDrawWindowController.h"
#include "FOLEffectsBoxController.h"
#include "FOLGalleryBoxes.h"
#include "FOLGalleryController.h"
#include "FOLMacColorPicker.h"
#include "FOLMainWindows.h"
#include "FOLOutputDialogs.h"
#include "FOLProgram.h"
#include "FOLToolbarController.h"
#include "ImportTemplateDlgController.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Every page opens in a page window with its canvas and rulers.
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    // The palettes (the toolbar, the gallery panel with its big window, the effects box), the
    // album setup (the new-album wizard, the storyboard), the output dialogs and the slideshow
    // generator and library, and the import of content packages.
    FOLMainWindows::setPanelInstaller([](FOLMainWindows& windows) {
        FOLToolbarController::install(windows);
        FOLGalleryController::install(windows);
        FOLInstallGalleryBoxes(*FOLGalleryController::sharedGalleryController());
        FOLEffectsBoxController::install(windows);
        FOLInstallAlbumSetup(windows);
        DlgAlbumPageController::setBorderColorChooser(
            [](const QColor& start) { return FOLChoosePlainColor("Border Color", 4, start); });
        FOLOutputDialogs::install(windows);
        CDlgSlideShow::install(windows);
        CDlgSlideShowPlay::install(windows);
        ImportTemplateDlgController::install(windows);
    });
    return FOLRunFolianto(app, app.arguments());
}
