#include "FOLMacEnhancementController.h"

#include "FOLErrorSink.h"
#include "FOLMac_Edtr_Alert.h"

#include <QApplication>

namespace {
// Errors raised below the windows (the codecs) reach the user as the editor's alert.
class AlertSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override
    {
        FOLMac_Edtr_Alert::run(nullptr, QString::fromStdString(alert.informativeText.empty() ? alert.messageText
                                                                                           : alert.informativeText),
                               {"OK"}, QStringLiteral("Error"));
    }
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Deduzizivuz"));
    FOLSetErrorSink(std::make_shared<AlertSink>());
    FOLMacEnhancementController controller;
    switch (controller.start()) {
    case FOLMacEnhancementController::Start::AlreadyRunning:
        return 0;
    case FOLMacEnhancementController::Start::Failed:
        return 1;
    case FOLMacEnhancementController::Start::Running:
        break;
    }
    // Photos named on the command line are accepted and ignored: the photo stays.
    for (int i = 1; i < argc; ++i)
        controller.application_openFile(QString::fromLocal8Bit(argv[i]));
    // Quitting by the system's means asks as Back does.
    app.setQuitOnLastWindowClosed(false);
    return app.exec();
}
