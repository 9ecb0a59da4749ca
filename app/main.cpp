#include "CDlgSlideShow.h"
#include "CDlgSlideShowPlay.h"
#include "FOLController.h"
#include "FOLDrawWindowController.h"
#include "FOLEffectsBoxController.h"
#include "FOLMainWindows.h"
#include "FOLProgram.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Every page opens in a page window with its canvas and rulers.
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    // The palettes (the effects box) and the slideshow generator and library.
    FOLMainWindows::setPanelInstaller([](FOLMainWindows& windows) {
        FOLEffectsBoxController::install(windows);
        CDlgSlideShow::install(windows);
        CDlgSlideShowPlay::install(windows);
    });
    return FOLRunFolianto(app, app.arguments());
}
