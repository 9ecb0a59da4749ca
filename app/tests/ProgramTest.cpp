// The program's start-up in the test process: a 1280 x 1024 offscreen screen, a private
// session bus, a configuration folder and an application folder of the test's own.
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLProgram.h"
#include "FOLStringTable.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The callback handed to FOLRunFolianto sees the controller only while the program runs, so it
// copies what it finds into locals, and these are checked once the run has returned.
TEST(ProgramTest, StartsWithTheDemoAlbumAndEndsOnTerminateFOL)
{
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    const std::filesystem::path app = root / "Folianto";
    AppTestSupport::copyApplicationFolder(app);
    AppTestSupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // The environment has to be complete before the QApplication below is built: Qt picks its
    // platform plugin in that constructor, and a later QT_QPA_PLATFORM would be ignored.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
    qputenv("XDG_RUNTIME_DIR", AppTestSupport::runtimeFolder(root).toUtf8());
    qputenv("QT_QPA_PLATFORM", AppTestSupport::offscreenPlatform(root, 1280, 1024).toUtf8());
    FOLSetApplicationFolder(app);
    FOLStringTable::resetShared();
    QStringList alerts;
    // Each alert is answered with 0 and its text kept, so an unexpected one fails the test below
    // with its wording instead of waiting for a click.
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& informative, const QStringList&) {
        alerts << informative;
        return 0;
    });

    // QApplication keeps references to argc and argv, so both must outlive it.
    int argc = 1;
    char name[] = "Folianto";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const QString album = QString::fromStdString((app / "Demo Album" / "Demo.xlb").string());

    // No count can be -1, so a run that opens no album fails the checks below.
    int pages = -1, loaded = -1;
    bool shared = false;
    QString project;
    const int status = FOLRunFolianto(application, {QStringLiteral("Folianto"), album}, [&](FOLController& controller) {
        shared = CApplicationContext::shared() == &controller;
        if (CAlbumManager* open = controller.albumData()) {
            pages = open->getNoOfAlbumPages();
            loaded = open->getOpenDocumentCount();
            project = open->getProjectName();
        }
        // What an updater posts when it wants the album designer gone.
        FOLDistributedNotificationCenter poster;
        EXPECT_TRUE(poster.postNotificationName(QStringLiteral("terminateFOL"), QString(),
                                                {{QStringLiteral("LabName"), QStringLiteral("Demo Lab")}}));
        // Should the notification never come, the test ends instead of hanging.
        QTimer::singleShot(20000, &application, [&application] { application.exit(3); });
    });

    // The fallback timer exits with 3, so 0 also shows that the timer did not end the run.
    EXPECT_EQ(status, 0) << "ended by terminateFOL";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
    EXPECT_TRUE(shared);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(loaded, 1) << "the first page is open";
    EXPECT_EQ(project, "Demo");
    EXPECT_EQ(CApplicationContext::shared(), nullptr);

    // The settings were written at the end, and read whole.
    QFile file(QString::fromStdString(CAppInfo::settingsPath(app).string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    CAppInfo settings;
    const CAppInfo::ReadResult read =
        settings.fromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    EXPECT_EQ(read.taken, CAppInfo::kSettingsCount);
    EXPECT_EQ(settings.albumPgsGrp().count(), 4);
    EXPECT_TRUE(std::filesystem::is_directory(app / "Temp"));
    // The answerer refers to the local list of alerts, so it must not stay installed after the
    // test returns.
    FOLMac_Edtr_Alert::setAnswerer({});
}

} // namespace
