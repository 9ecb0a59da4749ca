// An updater's "terminateFOL" that arrives while the album designer is still starting.
// A program of its own, so that its session bus is private from the first connection.
#include "support/AppTestSupport.h"

#include "FOLController.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLMac_Edtr_Alert.h"
#include "support/TestEventLoop.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Posts "terminateFOL" from another connection while the splash shows, that is before
// start-up has registered for the notification; optionally runs the event loop there,
// as an alert during start-up would.
class PostingWindows : public FOLControllerWindows {
public:
    PostingWindows(const QString& busAddress, bool spinLoop) : m_address(busAddress), m_spin(spinLoop) {}
    void showSplashScreen() override
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("updater"));
        FOLDistributedNotificationCenter updater(bus);
        posted = updater.postNotificationName(QStringLiteral("terminateFOL"), QString(),
                                              {{QStringLiteral("LabName"), QStringLiteral("Demo Lab")}});
        if (m_spin) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 300)
                FOLTestEventLoop::turn();
        }
    }
    bool posted = false;

private:
    QString m_address;
    bool m_spin;
};

TEST(EarlyTerminateTest, ATerminateFOLPostedDuringStartUpEndsTheRunAfterIt)
{
    QTemporaryDir dir;
    AppTestSupport::OwnRun run(dir.path().toStdString());
    ASSERT_FALSE(run.busAddress().isEmpty());
    const std::filesystem::path& app = run.app();
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    int argc = 1;
    char name[] = "Folianto";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

    for (bool spinDuringStart : {false, true}) {
        FOLController controller(AppTestSupport::controllerOptions(app));
        PostingWindows windows(run.busAddress(), spinDuringStart);
        controller.setWindows(&windows);
        int ended = 0;
        QObject::connect(&controller, &FOLController::terminated, [&] { ++ended; });

        ASSERT_EQ(controller.start(), FOLController::StartResult::Running);
        EXPECT_TRUE(windows.posted);
        EXPECT_EQ(ended, 0) << "nothing ends while start-up runs";
        QEventLoop loop;
        QObject::connect(&controller, &FOLController::terminated, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // instead of hanging
        if (!ended)
            loop.exec();
        EXPECT_EQ(ended, 1) << "spin during start-up: " << spinDuringStart;
        EXPECT_TRUE(std::filesystem::exists(app / "settings.cfg"));
        std::filesystem::remove(app / "settings.cfg");
        controller.setWindows(nullptr);
    }
    FOLMac_Edtr_Alert::setAnswerer({});
}

} // namespace
