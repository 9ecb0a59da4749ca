// The album designer on the demo album imports the demo lab's content package from its
// menu's dialog: the border, mask and background land under their libraries' volume
// folders and the galleries list the new categories; the template lands below the
// templates folder and reads back as a page.
#include "CuFolderListBox.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawWindowController.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLMenuBars.h"
#include "FOLProgram.h"
#include "FOLSmallControls.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlUnarchiver.h"
#include "ImportTemplateDlgController.h"
#include "support/AppTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using G = FOLGalleryController;

// The gallery of the library shows the category; true when its list holds the file.
bool galleryLists(G& panel, int tag, const QString& category, const QString& file)
{
    panel.pressBtmParentButton(tag);
    FOLGallery* gallery = panel.currentGallery();
    CuFolderListBox* list = gallery->categoryList();
    int row = -1;
    for (int i = 0; i < list->count(); ++i) {
        list->setSelectedByIndex(i);
        if (list->selectedItemText() == category)
            row = i;
    }
    if (row < 0)
        return false;
    list->setSelectedByIndex(row);
    QSignalSpy listed(gallery->thumbList(), &FOLThumbListCtrl::listingDone);
    gallery->onSelchangeLstcategory();
    if (gallery->thumbList()->getTotalCount() == 0)
        listed.wait(20000);
    for (int i = 0; i < gallery->thumbList()->getTotalCount(); ++i)
        if (gallery->getItemText(i).endsWith(QLatin1Char('/') + file))
            return true;
    return false;
}

TEST(PackageImportSession, TheDemoPackageFillsTheLibrariesAndTheGalleries)
{
    QTemporaryDir dir;
    AppTestSupport::OwnRun run(dir.path().toStdString());
    ASSERT_FALSE(run.busAddress().isEmpty());
    qputenv("QT_QPA_PLATFORM", AppTestSupport::offscreenPlatform(dir.path().toStdString(), 1440, 1024).toUtf8());
    QStringList alerts;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return 0;
    });
    QString chooserStart;
    FOL_Mac_OpenPanel::setAnswerer([&](const QString& start, const QStringList&) {
        chooserStart = start;
        return start;
    });
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    FOLMainWindows::setPanelInstaller([](FOLMainWindows& windows) {
        FOLGalleryController::install(windows);
        ImportTemplateDlgController::install(windows);
    });
    int argc = 1;
    char name[] = "Folianto";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const QString album = QString::fromStdString((run.app() / "Demo Album" / "Demo.xlb").string());
    const QDir app(QString::fromStdString(run.app().string()));

    bool ran = false;
    FOLRunFolianto(application, {QStringLiteral("Folianto"), album}, [&](FOLController& controller) {
        ran = true;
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
        EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text(QStringLiteral("Import_sucess"))});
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

        G* panel = G::sharedGalleryController();
        EXPECT_TRUE(galleryLists(*panel, G::kBorders, QStringLiteral("Demo Gold"), QStringLiteral("Gold border.png")));
        EXPECT_TRUE(galleryLists(*panel, G::kMasks, QStringLiteral("Demo Gold"), QStringLiteral("Oval mask.png")));
        EXPECT_TRUE(galleryLists(*panel, G::kBackgrounds, QStringLiteral("Demo Gold"), QStringLiteral("Warm gradient.jpg")));
        controller.onQuitFOL();
    });
    EXPECT_TRUE(ran);
    FOLMainWindows::setPanelInstaller({});
    FOLController::setPageWindowFactory({});
    FOLMac_Edtr_Alert::setAnswerer({});
    FOL_Mac_OpenPanel::setAnswerer({});
}

} // namespace
