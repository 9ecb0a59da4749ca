// The album designer on the demo album imports the demo lab's content package from its
// menu's dialog: the border, mask and background land under their libraries' volume
// folders and the galleries list the new categories; the template lands below the
// templates folder, reads back as a page and is offered at once by the template panel.
#include "CuFolderListBox.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawWindowController.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLSmallControls.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlUnarchiver.h"
#include "ImportTemplateDlgController.h"
#include "support/AppTestSupport.h"
#include "support/DemoCategory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using G = FOLGalleryController;

TEST(PackageImportSession, TheDemoPackageFillsTheLibrariesAndTheGalleries)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) {
                                                 FOLGalleryController::install(windows);
                                                 ImportTemplateDlgController::install(windows);
                                                 FOLTemplateController::install(windows);
                                             },
                                             1440, 1024});
    ASSERT_TRUE(session.ready());
    QString chooserStart;
    FOL_Mac_OpenPanel::setAnswerer([&](const QString& start, const QStringList&) {
        chooserStart = start;
        return start;
    });
    const QDir app(QString::fromStdString(session.app().string()));

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        EXPECT_TRUE(windows->menus().isRegistered("onImportTemplate:"));
        EXPECT_TRUE(windows->menus().validateCommand("onImportTemplate:").enabled);
        {
            ImportTemplateDlgController dialog;
            QSignalSpy listed(dialog.list(), &FOLThumbListCtrl::listingDone);
            dialog.findChild<QPushButton*>(QStringLiteral("otlSetPathBtn"))->click();
            ASSERT_TRUE(listed.count() > 0 || listed.wait(10000));
            QApplication::processEvents();
            EXPECT_EQ(chooserStart, app.filePath(QStringLiteral("ImportTemplate")));
            ASSERT_EQ(dialog.list()->getTotalCount(), 1);
            EXPECT_EQ(dialog.fieldText("otlVolume"), QStringLiteral("Demo Gold"));
            EXPECT_EQ(dialog.fieldText("otlFileName"), QStringLiteral("Demo Gold"));
            EXPECT_TRUE(QFile::exists(app.filePath(QStringLiteral("TempPackage/KSVPackage.jpg"))));
            // The dialog describing the demo package, kept for a look.
            QDir().mkpath(QStringLiteral("grabs"));
            dialog.grab().save(QStringLiteral("grabs/import-dialog-demo.png"));
            QSignalSpy ended(&dialog, &ImportTemplateDlgController::importEnded);
            dialog.findChild<QPushButton*>(QStringLiteral("otlStartStopBtn"))->click();
            ASSERT_TRUE(ended.wait(20000));
        }
        EXPECT_FALSE(QFile::exists(app.filePath(QStringLiteral("TempPackage"))));
        EXPECT_EQ(session.alerts(), QStringList{FOLMac_Edtr_Alert::text(QStringLiteral("Import_sucess"))});
        for (const char* file : {"Borders/Demo Gold/Gold border.png", "Masks/Demo Gold/Oval mask.png",
                                 "Backgrounds/Demo Gold/Warm gradient.jpg",
                                 "Templates/LUMIO Vistara/Demo Gold/Demo Gold.xtp"})
            EXPECT_TRUE(QFile::exists(app.filePath(QLatin1String(file)))) << file;
        FOLDocument page;
        std::string error;
        EXPECT_TRUE(FOLUnarchiver().unarchivePage(
            app.filePath(QStringLiteral("Templates/LUMIO Vistara/Demo Gold/Demo Gold.xtp")).toUtf8().constData(), &page,
            &error))
            << error;
        EXPECT_EQ(page.getObjects().size(), 3u);

        // The template panel lists the new title without being asked, and shows its template.
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        const int title = templates->titleList()->findText(QStringLiteral("LUMIO Vistara"));
        ASSERT_GE(title, 0) << templates->titleList()->count();
        templates->titleList()->setCurrentIndex(title);
        emit templates->titleList()->activated(title);
        EXPECT_EQ(templates->categoryList()->currentText(), QStringLiteral("Demo Gold"));
        QSignalSpy templateListed(templates->thumbListControl(), &FOLThumbListCtrl::listingDone);
        if (templates->thumbListControl()->getTotalCount() == 0)
            ASSERT_TRUE(templateListed.wait(10000));
        ASSERT_EQ(templates->thumbListControl()->getTotalCount(), 1);
        EXPECT_TRUE(templates->getItemText(0).endsWith(QStringLiteral("/Demo Gold.xtp")));

        G* panel = G::sharedGalleryController();
        EXPECT_TRUE(listedIndex(*panel, G::kBorders, QStringLiteral("Demo Gold"), QStringLiteral("Gold border.png")) >= 0);
        EXPECT_TRUE(listedIndex(*panel, G::kMasks, QStringLiteral("Demo Gold"), QStringLiteral("Oval mask.png")) >= 0);
        EXPECT_TRUE(listedIndex(*panel, G::kBackgrounds, QStringLiteral("Demo Gold"), QStringLiteral("Warm gradient.jpg")) >= 0);
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
    FOL_Mac_OpenPanel::setAnswerer({});
}

} // namespace
