// The size and position panel in the album designer on the demo album: View > Size and
// Position shows it, it reads the selected photo in the ruler's unit and its typed values
// move and resize the photo.
#include "CAppInfo.h"
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLMacInfoPanelController.h"
#include "FOLMainWindows.h"
#include "support/AppTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Creates the folder when it is missing and adds the extension, so "size-panel" gives
// grabs/size-panel.png.
QString grabPath(const char* name)
{
    // FOL_TEST_APP_DIR has to be a string literal, as the compiler joins it to the text after it.
    const QString folder = QStringLiteral(FOL_TEST_APP_DIR "/../grabs");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
}

// The steps share one photo and one panel and build on each other: the readings in inches and
// centimetres leave the photo alone, the width typed later doubles it, and the refresh after that
// relies on the doubled size.
TEST(SizePanel, ShowsTheSelectedPhotoInTheRulersUnitAndAppliesTypedValues)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { FOLInstallAlbumSetup(windows); }});
    ASSERT_TRUE(session.ready());

    // A failed ASSERT leaves only this lambda, so the exit at its end is then not reached.
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(windows && page);
        FOLMenuBars& menus = windows->menus();
        // File > Open reaches the open-album window.
        EXPECT_TRUE(menus.validate(menus.commandAction("onOpenAlbumMenuClick:")).enabled);
        auto* view = static_cast<FOLDrawView*>(page->drawView());
        CPaintPhoto* photo = nullptr;
        // Takes the first photo without rotation; the test of !photo keeps later ones from
        // replacing it.
        for (const auto& object : page->getObjects())
            if (!photo && object->objectKind() == PaintObjectKind::Photo && !object->m_bRotation)
                photo = static_cast<CPaintPhoto*>(object.get());
        ASSERT_NE(photo, nullptr);
        // At 300 DPI, 300 canvas units make one inch, so the 600 x 300 rectangle below reads 2.00
        // x 1.00 inches or 5.08 x 2.54 cm.
        page->getCanvasData()->setDPI(300);
        photo->m_rcPosition = FOLMakeRect(-150, -150, 600, 300);
        photo->updateBaseRect();
        view->select(photo, false);

        FOLMacInfoPanelController* panel = FOLMacInfoPanelController::sharedInfoPanelController();
        menus.perform(menus.commandAction("onViewInfoWindowONOFF:"));
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(controller.oFlagOpen);
        EXPECT_TRUE(menus.validate(menus.commandAction("onViewInfoWindowONOFF:")).checked);

        CLastRulerInfo& ruler = controller.appInfo().lastRuler();
        const struct {
            unsigned mode;
            bool centre;
            const char *x, *y, *w, *h;
        } shown[] = {
            {1, true, "-1.27", "-1.27", "5.08", "2.54"},  // centimetres from the centre
            {0, false, "1.50", "1.00", "2.00", "1.00"},   // inches from the edge (1200 x 900 canvas)
            {0, true, "-0.50", "-0.50", "2.00", "1.00"},
        };
        // The rectangle is stored relative to the canvas centre. From the edge, x is -150 + 1200 /
        // 2 = 450 units or 1.50 inches, and y is -150 + 900 / 2 = 300 units or 1.00 inch.
        page->getCanvasData()->setCanvasSize(FOLSize{1200, 900});
        for (const auto& s : shown) {
            ruler.nMode = s.mode;
            ruler.bl0FromCenter = s.centre;
            // A size close to the remembered one is kept as shown, so zeros here make each row
            // read the photo anew in its own unit.
            panel->oldWidth = panel->oldHeight = 0;
            panel->setInitialValues(0, 0);
            EXPECT_EQ(panel->otlXField->text(), QLatin1String(s.x)) << s.mode << s.centre;
            EXPECT_EQ(panel->otlYField->text(), QLatin1String(s.y)) << s.mode << s.centre;
            EXPECT_EQ(panel->otlWField->text(), QLatin1String(s.w)) << s.mode << s.centre;
            EXPECT_EQ(panel->otlHField->text(), QLatin1String(s.h)) << s.mode << s.centre;
        }
        // Applying the unchanged fields from the edge leaves the photo where it was.
        ruler.bl0FromCenter = false;
        panel->setInitialValues(0, 0);
        panel->onOK();
        EXPECT_NEAR(photo->m_rcPosition.origin.x, -150, 0.5);
        EXPECT_NEAR(photo->m_rcPosition.origin.y, -150, 0.5);

        // Centimetres: with proportions kept, 10.16 wide makes 5.08 high and the photo twice
        // its size.
        ruler.nMode = 1;
        ruler.bl0FromCenter = true;
        // The unit has changed from inches, so the remembered sizes are cleared before the fields
        // are filled again.
        panel->oldWidth = panel->oldHeight = 0;
        panel->setInitialValues(0, 0);
        panel->otlProportionSwitch->setChecked(true);
        panel->otlWField->setText(QStringLiteral("10.16"));
        panel->onChangeWidth(true);
        EXPECT_EQ(panel->otlHField->text(), QStringLiteral("5.08"));
        // 10.16 cm / 2.54 x 300 = 1200 units, and 5.08 cm gives 600.
        EXPECT_NEAR(photo->m_rcPosition.size.width, 1200, 1);
        EXPECT_NEAR(photo->m_rcPosition.size.height, 600, 1);
        // A refresh that finds a size within 0.3 of the one shown keeps it.
        panel->oldWidth = 10.0f;
        // The photo is 10.16 wide, only 0.16 away from 10.00, so the field shows the remembered
        // value.
        panel->setInitialValues(0, 0);
        EXPECT_EQ(panel->otlWField->text(), QStringLiteral("10.00"));
        // Out-of-range values are clamped.
        panel->otlProportionSwitch->setChecked(false);
        panel->otlWField->setText(QStringLiteral("1234"));
        panel->onChangeWidth(false);
        EXPECT_EQ(panel->otlWField->text(), QStringLiteral("999.99"));
        panel->otlXField->setText(QStringLiteral("-2000"));
        panel->m_Min = -1000.99f;
        panel->m_Max = 1000.99f;
        // The limits have to be set before this call: the field is held between m_Min and m_Max,
        // so -2000 becomes -1000.99.
        panel->validateForRange(panel->otlXField);
        EXPECT_EQ(panel->otlXField->text(), QStringLiteral("-1000.99"));
        panel->setInitialValues(0, 0);
        panel->grab().save(grabPath("size-panel"));

        // The command is a toggle, so performing it a second time hides the panel and clears the
        // flag.
        menus.perform(menus.commandAction("onViewInfoWindowONOFF:"));
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(controller.oFlagOpen);
        EXPECT_TRUE(session.alerts().isEmpty()) << session.alerts().join(" | ").toStdString();
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}

} // namespace
