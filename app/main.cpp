/*
 * Creates the Qt application before the windows, then runs Folianto.
 */
#include "FOLProgram.h"
#include "FOLProgramWindows.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FOLInstallProgramWindows();
    return FOLRunFolianto(app, app.arguments());
}
