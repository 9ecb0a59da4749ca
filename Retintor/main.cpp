#include "FOLMac_Edtr_Controller.h"

#include "FOLErrorSink.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// Errors raised below the windows (the bitmap's size limit, the codecs) reach the user as
// the editor's modal alert.
class AlertSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override
    {
        QMessageBox box(alert.style == FOLAlertStyle::Critical ? QMessageBox::Critical : QMessageBox::Warning,
                        QString::fromStdString(alert.messageText), QString::fromStdString(alert.messageText));
        box.setInformativeText(QString::fromStdString(alert.informativeText));
        box.addButton(QString::fromStdString(alert.defaultButton.empty() ? "OK" : alert.defaultButton),
                      QMessageBox::AcceptRole);
        box.exec();
    }
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FOLSetErrorSink(std::make_shared<AlertSink>());
    FOLMac_Edtr_Controller controller;
    if (!controller.start())
        return 1;
    // Photos named on the command line open like photos from the file manager.
    for (int i = 1; i < argc; ++i)
        controller.openFile(QString::fromLocal8Bit(argv[i]));
    return app.exec();
}
