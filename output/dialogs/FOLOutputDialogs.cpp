#include "FOLOutputDialogs.h"

#include "FOLMacDlgEmailController.h"
#include "FOLMainWindows.h"

namespace {

class EmailDialogRole : public QObject, public FOLEmailDialogRole {
public:
    EmailDialogRole(FOLController& controller, QObject* parent) : QObject(parent), m_controller(controller) {}
    void runEmailPagesDialog() override
    {
        FOLMacDlgEmailController dialog(m_controller);
        dialog.exec();
    }

private:
    FOLController& m_controller;
};

} // namespace

void FOLOutputDialogs::install(FOLMainWindows& windows)
{
    windows.setEmailDialog(new EmailDialogRole(windows.controller(), &windows));
}
