#include "FOLController.h"
#include "FOLDrawWindowController.h"
#include "FOLEffectsBoxController.h"
#include "FOLMainWindows.h"
#include "FOLProgram.h"
#include "FOLToolbarController.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Every page opens in a page window with its canvas and rulers.
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    // The palettes: the toolbar and the effects box.
    FOLMainWindows::setPanelInstaller([](FOLMainWindows& windows) {
        FOLToolbarController::install(windows);
        FOLEffectsBoxController::install(windows);
    });
    return FOLRunFolianto(app, app.arguments());
}
