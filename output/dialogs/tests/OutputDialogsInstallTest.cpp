// The program's installation of the output dialogs: the e-mail command is enabled through
// its role, and the export command opens the export and order dialog.
#include "WindowTestApplication.h"
#include "support/AppTestSupport.h"

#include "FOLController.h"
#include "FOLMainWindows.h"
#include "FOLOutputDialogs.h"
#include "FOLThumbListCtrl.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(OutputDialogsInstall, TheCommandsReachTheDialogs)
{
    WindowTestApplication();
    QTemporaryDir dir;
    const std::filesystem::path app = std::filesystem::path(dir.path().toStdString()) / "Folianto";
    std::unique_ptr<FOLController> controller = AppTestSupport::startedController(app);
    ASSERT_TRUE(controller);
    FOLMainWindows windows(*controller);
    controller->setWindows(&windows);
    windows.installMenuBar(true);
    EXPECT_FALSE(windows.menus().isRegistered("onEmailPagesClick:"));
    FOLOutputDialogs::install(windows);
    EXPECT_NE(windows.roles().emailDialog(), nullptr);
    EXPECT_TRUE(windows.menus().isRegistered("onEmailPagesClick:"));
    EXPECT_TRUE(windows.menus().isRegistered("onExportClick:"));
    EXPECT_TRUE(bool(FOLThumbListCtrl::posterFrameProvider()));  // movies show their first picture
    FOLThumbListCtrl::setPosterFrameProvider(nullptr);
    windows.setEmailDialog(nullptr);
    controller->setWindows(nullptr);
}
