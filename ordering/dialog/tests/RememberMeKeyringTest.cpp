#include "FOLSecretStore.h"
#include "support/OrderDialogFixture.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>

// A keyring daemon of the test's own, on the session bus that ctest gives this program, with
// its files in the test's temporary folder: the remembered password goes there and nowhere
// else.
namespace {

class RememberMeKeyring : public OrderDialogFixture {
protected:
    // One daemon for the program: the secret service client keeps its connection to the
    // daemon it first found.
    static void SetUpTestSuite()
    {
        ensureApplication();
        if (!QDBusConnection::sessionBus().isConnected()) {
            s_problem = "no session bus";
            return;
        }
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets)) {
            s_problem = "a secret service of another owner runs on this bus";
            return;
        }
        s_home = new QTemporaryDir;
        const QString home = s_home->path();
        QDir().mkpath(home + "/run");
        QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_RUNTIME_DIR", home + "/run");
        s_keyring = new QProcess;
        s_keyring->setProcessEnvironment(env);
        s_keyring->setProgram("/usr/bin/gnome-keyring-daemon");
        s_keyring->setArguments({"--foreground", "--components=secrets", "--unlock"});
        s_keyring->start();
        if (!s_keyring->waitForStarted(5000)) {
            s_problem = "gnome-keyring-daemon cannot start";
            return;
        }
        // The keyring's own unlock password, read from its input.
        s_keyring->write("keyring-unlock");
        s_keyring->closeWriteChannel();
        QDeadlineTimer deadline(10000);
        while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets).value() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets).value())
            s_problem = "the keyring daemon did not take its bus name: " + s_keyring->readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        if (s_keyring) {
            s_keyring->terminate();
            if (!s_keyring->waitForFinished(5000))
                s_keyring->kill();
            s_keyring->waitForFinished(5000);
        }
        delete s_keyring;
        s_keyring = nullptr;
        delete s_home;
        s_home = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_problem.empty()) << s_problem;
        OrderDialogFixture::SetUp();
    }

    static constexpr const char* kSecrets = "org.freedesktop.secrets";
    static inline QProcess* s_keyring = nullptr;
    static inline QTemporaryDir* s_home = nullptr;
    static inline std::string s_problem;
};

TEST_F(RememberMeKeyring, StoreLookupAndClearByUser)
{
    QString error;
    ASSERT_TRUE(FOLSecretStore::store("anna@example.com", "pw&1", &error)) << error.toStdString();
    ASSERT_TRUE(FOLSecretStore::store("ben@example.com", "other", &error)) << error.toStdString();
    EXPECT_EQ(FOLSecretStore::lookup("anna@example.com").value_or("none"), "pw&1");
    ASSERT_TRUE(FOLSecretStore::store("anna@example.com", "pw&2", &error));
    EXPECT_EQ(FOLSecretStore::lookup("anna@example.com").value_or("none"), "pw&2");
    EXPECT_TRUE(FOLSecretStore::clear("anna@example.com"));
    EXPECT_FALSE(FOLSecretStore::lookup("anna@example.com").has_value());
    EXPECT_EQ(FOLSecretStore::lookup("ben@example.com").value_or("none"), "other");
    EXPECT_TRUE(FOLSecretStore::clear("nobody@example.com"));
}

TEST_F(RememberMeKeyring, SignInRemembersThePasswordInTheKeyringOnly)
{
    queueSession();
    queueReply(kLoginReply);
    queueReply(kUserInfoReply);
    fillSignIn("anna@example.com", "Kennwort-77", true);
    QSignalSpy stored(signIn.get(), &FOLOrderSignIn::rememberedPasswordStored);
    signIn->onSignInClick();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitFor([&] { return stored.size() == 1; }));
    EXPECT_TRUE(stored.at(0).at(0).toBool());
    EXPECT_EQ(FOLSecretStore::lookup("anna@example.com").value_or("none"), "Kennwort-77");
    EXPECT_FALSE(profileText().contains("Kennwort"));
    EXPECT_FALSE(logText().contains("Kennwort"));
    EXPECT_TRUE(logText().contains("<pwd>***********</pwd>"));

    // The next time the view fills name and password from the keyring.
    makeSignIn();
    QSignalSpy looked(signIn.get(), &FOLOrderSignIn::rememberedPasswordLookedUp);
    signIn->setNetReqRes();
    ASSERT_TRUE(waitFor([&] { return looked.size() == 1; }));
    EXPECT_TRUE(looked.at(0).at(0).toBool());
    EXPECT_EQ(signIn->otlSignInUserName->text(), "anna@example.com");
    EXPECT_EQ(signIn->otlSignInPassword->text(), "Kennwort-77");

    // Turning remember-me off deletes the secret.
    QSignalSpy forgotten(signIn.get(), &FOLOrderSignIn::rememberedPasswordForgotten);
    signIn->otlSignInRemPass->click();
    ASSERT_TRUE(waitFor([&] { return forgotten.size() == 1; }));
    EXPECT_FALSE(FOLSecretStore::lookup("anna@example.com").has_value());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
}

} // namespace
