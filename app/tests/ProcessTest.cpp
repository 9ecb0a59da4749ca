// The album designer as a process: one copy per application folder, the end on
// "terminateFOL", the settings written and a damaged settings file kept aside.
#include "support/AppTestSupport.h"

#include "CAppInfo.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLProfileStore.h"
#include "FOLInstanceBusName.h"
#include "FOLSingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class ProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "ProcessTest";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        m_root = m_dir.path().toStdString();
        m_app = m_root / "Folianto";
        AppTestSupport::copyApplicationFolder(m_app);
        if (!std::filesystem::exists(m_app / "Folianto"))
            GTEST_SKIP() << "the album designer is not built";
        ASSERT_FALSE(m_bus.address().isEmpty());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
        m_env.insert("XDG_CONFIG_HOME", QString::fromStdString((m_root / "config").string()));
        m_env.insert("XDG_RUNTIME_DIR", AppTestSupport::runtimeFolder(m_root));
        m_env.insert("QT_QPA_PLATFORM", AppTestSupport::offscreenPlatform(m_root, 1280, 1024));
        // The profile file the program writes once its work folder is fresh.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((m_root / "config").string()));
        m_profileFile = FOLProfileStore([] { return std::string(); }).filePath();
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("process-test")));
    }

    void TearDown() override
    {
        for (QProcess* p : {&m_first, &m_second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("process-test"));
    }

    void start(QProcess& process)
    {
        process.setProcessEnvironment(m_env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Without an album: an open page would ask its close question, which nobody here
        // can answer.
        process.start(QString::fromStdString((m_app / "Folianto").string()), QStringList());
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Until the first copy holds its name and has emptied its work folder (it then writes
    // the profile), or it ended.
    bool waitUntilRunning(QProcess& process)
    {
        // The name the other programs of the suite look for.
        const QString name = FOLInstanceBusName(QString::fromStdString(m_app.string()), QStringLiteral("Folianto"));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000 && process.state() == QProcess::Running) {
            if (m_connection->interface()->isServiceRegistered(name) && std::filesystem::exists(m_profileFile))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Posts "terminateFOL" until the program ends: a notification reaches only those who
    // observe it at that moment, and the program observes it once its start-up is through.
    bool terminateAndWait(QProcess& process)
    {
        FOLDistributedNotificationCenter poster(*m_connection);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            EXPECT_TRUE(poster.postNotificationName(QStringLiteral("terminateFOL"), QString(),
                                                    {{QStringLiteral("LabName"), QStringLiteral("Demo Lab")}}));
            if (process.waitForFinished(500))
                return true;
        }
        return false;
    }

    CAppInfo::ReadResult readSettings(CAppInfo& settings)
    {
        QFile file(QString::fromStdString(CAppInfo::settingsPath(m_app).string()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return settings.fromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    }

    QTemporaryDir m_dir;
    std::filesystem::path m_root;
    std::filesystem::path m_app;
    std::filesystem::path m_profileFile;
    AppTestSupport::PrivateBus m_bus;
    std::unique_ptr<QDBusConnection> m_connection;
    QProcessEnvironment m_env;
    QProcess m_first;
    QProcess m_second;
};

TEST_F(ProcessTest, SecondStartLeavesTheFirstAloneAndTerminateFOLEndsIt)
{
    start(m_first);
    ASSERT_TRUE(waitUntilRunning(m_first));
    const std::filesystem::path marker = m_app / "Temp" / "working-copy.tlb";
    { QFile f(QString::fromStdString(marker.string())); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }

    start(m_second);
    ASSERT_TRUE(m_second.waitForFinished(60000));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the running copy's work folder was not emptied";
    EXPECT_EQ(m_first.state(), QProcess::Running);

    ASSERT_TRUE(terminateAndWait(m_first));
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_first.exitCode(), 0);
    CAppInfo settings;
    EXPECT_EQ(readSettings(settings).taken, CAppInfo::kSettingsCount);
    EXPECT_FALSE(std::filesystem::exists(CAppInfo::damagedSettingsPath(m_app)));
}

TEST_F(ProcessTest, DamagedSettingsAreKeptAsideAndTheRunStartsAfresh)
{
    // The archive's list claims more bytes than the file holds.
    static const char bytes[] = "FOLA\x01\x00\x00\x0b\xff\xff\xff\x7f garbage";
    const QByteArray damaged(bytes, sizeof bytes - 1);
    {
        QFile f(QString::fromStdString(CAppInfo::settingsPath(m_app).string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    start(m_first);
    ASSERT_TRUE(waitUntilRunning(m_first));
    ASSERT_TRUE(terminateAndWait(m_first));
    EXPECT_EQ(m_first.exitCode(), 0);

    QFile aside(QString::fromStdString(CAppInfo::damagedSettingsPath(m_app).string()));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    CAppInfo settings;
    EXPECT_EQ(readSettings(settings).taken, CAppInfo::kSettingsCount);
    // Creation values: the default colours, what the gallery panel records when it opens on
    // the photo library, the preset the new-album wizard shown at start-up records, and the
    // title the template panel opens on.
    QStringList keys = settings.preferenceMap().keys();
    // The folder the settings were written in, so that a moved copy follows its own folders.
    EXPECT_EQ(QDir::cleanPath(settings.preferenceMap().value(QLatin1String(CAppInfo::kApplicationFolderKey)).toString()),
              QDir::cleanPath(QString::fromStdString(std::filesystem::absolute(m_app).string())));
    keys.removeOne(QLatin1String(CAppInfo::kApplicationFolderKey));
    for (const char* opened : {"Last Library", "LastSelectedDrawer", "NewCatPhotoPath", "LastSelIndex", "DlgAlbumDataLastSelIndex"})
        keys.removeOne(QString::fromLatin1(opened));
    EXPECT_EQ(keys.size(), 6) << "creation values: the default colours only: " << keys.join(' ').toStdString();
    EXPECT_EQ(settings.getLastTextInfo().m_nFontSize, 72.0f);
}

} // namespace
