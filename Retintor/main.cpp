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
    // Photos named on the command line open like photos from the file manager.
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    // One editor per application folder: a second start hands its photos to the first.
    if (!controller.takeInstance(files))
        return 0;
    if (!controller.start())
        return 1;
    for (const QString& file : files)
        controller.openFile(file);
    return app.exec();
}
