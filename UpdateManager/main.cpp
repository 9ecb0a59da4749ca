// Nuvello (content updates, mode 1) and Nuvaro (program updates, mode 0): the same
// program, told apart by the build constant. The one argument ("temp") is ignored.
#include "UpdateController.h"

#include "FOLErrorSink.h"
#include "FOLStringTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#ifndef FOL_UPDATER_MODE
#error "FOL_UPDATER_MODE must be 1 (Nuvello) or 0 (Nuvaro)"
#endif

namespace {
// The lab configuration reader's alerts, shown as the modal alert.
class AlertSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override
    {
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(alert.messageText),
                        QString::fromStdString(alert.informativeText), QMessageBox::Ok);
        if (!alert.defaultButton.empty())
            box.button(QMessageBox::Ok)->setText(QString::fromStdString(alert.defaultButton));
        box.exec();
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    FOLSetErrorSink(std::make_shared<AlertSink>());
    UpdateController controller(FOL_UPDATER_MODE);
    controller.awakeFromNib();
    const int status = app.exec();
    FOLSetErrorSink(nullptr);
    return status;
}
