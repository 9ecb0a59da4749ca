#include "FOLProgram.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return FOLRunFolianto(app, app.arguments());
}
