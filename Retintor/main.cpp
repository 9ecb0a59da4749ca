#include "FOLMac_Edtr_Controller.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FOLMac_Edtr_Controller controller;
    if (!controller.start())
        return 1;
    return app.exec();
}
