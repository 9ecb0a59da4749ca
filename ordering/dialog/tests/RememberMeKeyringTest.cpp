#include "FOLSecretStore.h"
#include "support/OrderDialogFixture.h"
#include "support/SecretServiceDaemon.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>

// A keyring daemon of the test's own, with its files in the test's temporary folder: the
// remembered password goes there and nowhere else. The daemon takes the secret service's
// name on the session bus, so this program needs a bus of its own.
namespace {

class RememberMeKeyring : public OrderDialogFixture {
protected:
    // One daemon for the program: the secret service client keeps its connection to the
    // daemon it first found.
    static void SetUpTestSuite()
    {
        ensureApplication();
        s_home = new QTemporaryDir;
        s_keyring = new SecretServiceDaemon(s_home->path());
    }
    static void TearDownTestSuite()
    {
        delete s_keyring;
        s_keyring = nullptr;
        delete s_home;
        s_home = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_keyring->problem().isEmpty()) << s_keyring->problem().toStdString();
        OrderDialogFixture::SetUp();
    }

    static inline SecretServiceDaemon* s_keyring = nullptr;
    static inline QTemporaryDir* s_home = nullptr;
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
