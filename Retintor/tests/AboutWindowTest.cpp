/*
 * Asks one controller for its About window twice, checking the visible window's flags, picture and
 * version text after the first call and the widget's identity after the second.
 */
#include "FOLMac_Edtr_Controller.h"
#include "support/TestApplication.h"

#include "FOLApplicationFolder.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(EditorAboutWindow, ShowsTheProgramsPictureAndVersionAboveTheOtherWindows)
{
    TestApplication();
    // The built application folder: its string table names the picture.
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    FOLMac_Edtr_Controller controller;
    controller.onAbout();
    QWidget* about = controller.getAboutDialog();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->windowFlags() & Qt::WindowStaysOnTopHint);
    const auto* picture = about->findChild<QLabel*>("otlAboutImage");
    ASSERT_TRUE(picture);
    // A null pixmap measures 0 x 0, so a picture that failed to load fails here too.
    EXPECT_EQ(picture->pixmap().size(), QSize(360, 200));
    // Adjacent literals join at compile time, so the version macro must be a string literal.
    EXPECT_EQ(about->findChild<QLabel*>("otlVersion")->text(), "Ver " FOL_PROGRAM_VERSION);
    EXPECT_TRUE(GrabToPng(*about, "RetintorAbout"));
    // A second About reuses the one window.
    controller.onAbout();
    EXPECT_EQ(controller.getAboutDialog(), about);
}

} // namespace
