/*
 * Runs the sign-in, sign-up and forgotten-password views against a scripted ordering service. A
 * test queues the replies in the order in which the requests will come, fills the fields, calls
 * the click handler and lets settle() run the chain to its end. It then compares the root elements
 * and bodies the server received with the alerts, the account data, the profile and the log. A
 * reply that is queued too few or out of order would answer the wrong request, so the queue has to
 * follow the chain exactly.
 */
#include "support/OrderDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

// This program has no secret service: the session bus it is given leads nowhere, so the
// sign-in must go on and remember nothing, without an alert.
static const bool kNoBus = [] {
    // Runs while the program's static objects are set up, before main, so the variable is in place
    // before any test can make something connect to the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/folianto-no-bus");
    return true;
}();

namespace {

using Shown = FOLOrderSignIn::Shown;

class SignIn : public OrderDialogFixture {};

TEST(SignInRules, EmailAddressesAndSignUpForm)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // The last part of the host may have three or four letters here ("com", "info"), while one
    // letter ("c") and six ("museum") are refused. The text is not trimmed first: a blank at the
    // end makes the address invalid.
    for (const Case& c : {Case{"anna@example.com", true}, Case{"a.b+c@mail.example.info", true},
                          Case{"anna@example.c", false}, Case{"anna@example.museum", false},
                          Case{"anna.example.com", false}, Case{"anna@example.com ", false}, Case{"", false}})
        EXPECT_EQ(FOLOrderAccount::validateEmail(c.text), c.valid) << c.text;

    FOLSignUpForm good;
    good.name = "Anna";
    good.zip = "3000";
    good.userName = "anna@example.com";
    good.password = "secret1";
    EXPECT_EQ(FOLOrderSignIn::signUpFormProblem(good, "secret1"), "");
    struct Broken {
        std::function<void(FOLSignUpForm&, QString&)> change;
        const char* key;
    };
    // Each entry spoils one thing in a valid form. The length case sets the password and its
    // repetition both to "12345", because otherwise the comparison of the two would report its own
    // problem first.
    const std::vector<Broken> broken = {
        {[](FOLSignUpForm&, QString& v) { v = "other1"; }, "IDS_ENTER_CHECK_PASSWORD"},
        {[](FOLSignUpForm& f, QString&) { f.name.clear(); }, "IDS_SIGNUP_NAME"},
        {[](FOLSignUpForm& f, QString&) { f.zip.clear(); }, "IDS_SIGNUP_ZIP"},
        {[](FOLSignUpForm& f, QString&) { f.userName.clear(); }, "IDS_SIGNUP_USERNAME"},
        {[](FOLSignUpForm& f, QString& v) { f.password = v = "12345"; }, "IDS_ENTER_VERIFY_PASSWORDLENGTH"},
        {[](FOLSignUpForm& f, QString&) { f.userName = "anna"; }, "IDS_SIGNUP_VALID_EMAIL_ID"},
    };
    for (const Broken& b : broken) {
        // A fresh copy for each entry, so that one broken field does not carry over into the next
        // case.
        FOLSignUpForm f = good;
        QString verify = "secret1";
        b.change(f, verify);
        EXPECT_EQ(FOLOrderSignIn::signUpFormProblem(f, verify), b.key);
    }
}

TEST_F(SignIn, FormErrorsSendNothing)
{
    // An empty name and a name that is no email address have different messages, so both are
    // tried; neither may reach the server.
    fillSignIn("", "x", false);
    signIn->onSignInClick();
    fillSignIn("anna", "x", false);
    signIn->onSignInClick();
    EXPECT_EQ(alerts, (QStringList{FOLMac_Edtr_Alert::text("IDS_STR_SIGNIN_INFO1"),
                                   FOLMac_Edtr_Alert::text("IDS_SIGNUP_VALID_EMAIL_ID")}));
    EXPECT_TRUE(server.received().empty());
}

TEST_F(SignIn, ChainOpensSessionSignsInAndReadsTheCustomer)
{
    // The account data starts with old values, so the checks below prove that signing in replaces
    // them and does not merely leave a default.
    account->data().bRegisterClk = true;  // left from an earlier sign-up
    account->data().sShipcity = "Old";
    queueSession();
    // The replies are queued as the chain asks for them: session, login, user information. The
    // login reply is held back for 300 ms, so the chain really has to wait in the middle.
    LocalHttpServer::Resource lateLogin{kLoginReply};
    lateLogin.delayMs = 300;
    server.queue("/svc/", lateLogin);
    queueReply(kUserInfoReply);
    fillSignIn("anna@example.com", "p&ss<1>", false);
    signIn->onSignInClick();
    // While the service is asked the views take no input, and a second click sends nothing.
    EXPECT_FALSE(signIn->signInView()->isEnabled());
    signIn->onSignInClick();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(signIn->signInView()->isEnabled());
    EXPECT_EQ(signedIn, 1);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
    // One request of each kind: had the second click gone through, a further request would stand
    // here and would have used up a reply meant for the chain.
    EXPECT_EQ(roots(), (QStringList{"session_request", "login_request", "userinfo_request"}));
    // Request 1 is the login. It carries the session id S1 from the session reply, and the
    // password is escaped for XML: "p&ss<1>" goes out as "p&amp;ss&lt;1&gt;".
    EXPECT_TRUE(body(1).contains("<ocsid>S1</ocsid>\n<login>anna@example.com</login>\n<pwd>p&amp;ss&lt;1&gt;</pwd>"))
        << body(1).toStdString();
    // Signing in never makes the basket take the form's address.
    const FOLAccountData& d = account->data();
    EXPECT_FALSE(d.bRegisterClk);
    EXPECT_FALSE(d.bIsPartner);
    EXPECT_EQ(d.m_BillEmail, "anna@example.com");
    EXPECT_EQ(d.sUserInfo_company_name, "Berg AG");
    EXPECT_EQ(d.sShipcontactname, "Anna Berg");  // no middle name: one space
    EXPECT_EQ(d.m_BillCity, "Bern");
    EXPECT_EQ(d.sShipcity, "Bern");  // empty element: the bill-to city
    EXPECT_EQ(d.sShipcountry_iso_code, "");  // no element: unchanged
    EXPECT_EQ(d.sBillcountry_iso_code, "CH");
    // The password reaches neither the log nor the profile.
    EXPECT_FALSE(logText().contains("p&amp;ss")) << logText().toStdString();
    // Seven stars for the seven characters typed, not for the 17 of the escaped form.
    EXPECT_TRUE(logText().contains("<pwd>*******</pwd>")) << logText().toStdString();
    EXPECT_FALSE(profileText().contains("ss<1>"));
}

TEST_F(SignIn, RefusedLoginShowsTheServiceMessageAndTheNextClickTriesAgain)
{
    queueSession();
    // A code other than 0 in <c> means that the service refused, and its errortext is shown to the
    // customer word for word.
    queueReply("<r><s><c>7</c><errortext>Wrong password for anna</errortext></s></r>");
    fillSignIn("anna@example.com", "bad", false);
    signIn->onSignInClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts, QStringList{"Wrong password for anna"});
    EXPECT_EQ(signedIn, 0);
    EXPECT_TRUE(signIn->otlSignIn->isEnabled());

    // The session stays open: the next click signs in at once.
    queueReply("<r><s><c>0</c></s><content><partner>true</partner></content></r>");
    queueReply(kUserInfoReply);
    signIn->onSignInClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(signedIn, 1);
    // One session request for two login requests: a refused login does not close the session.
    EXPECT_EQ(roots(), (QStringList{"session_request", "login_request", "login_request", "userinfo_request"}));
    EXPECT_TRUE(account->data().bIsPartner);
}

TEST_F(SignIn, FailedSessionOrUnreadableReplyStopsTheChain)
{
    queueReply("<r><s><c>3</c><errortext>Lab closed</errortext></s></r>");
    fillSignIn("anna@example.com", "pw", false);
    signIn->onSignInClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(roots(), QStringList{"session_request"});
    EXPECT_EQ(alerts, QStringList{"Lab closed"});

    // The first click got no session, so the second one starts with the session request again and
    // needs a session reply before the login reply.
    queueSession();
    queueReply("not xml at all");
    signIn->onSignInClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(signedIn, 0);
    // One request from the first click, then a session and a login request from the second; the
    // user information is not asked for after an unreadable login reply.
    EXPECT_EQ(roots().size(), 3);
    EXPECT_EQ(alerts.size(), 2);
}

TEST_F(SignIn, RememberMeWithoutSecretServiceKeepsNameAndFlagOnly)
{
    // A profile from an earlier version held the password in the clear.
    profile->writeProfileString("SignIn", "Password", "old-secret");
    queueSession();
    queueReply(kLoginReply);
    queueReply(kUserInfoReply);
    fillSignIn("anna@example.com", "pw-1234", true);
    // The spy has to be attached before the click, or the signal could pass unseen.
    QSignalSpy stored(signIn.get(), &FOLOrderSignIn::rememberedPasswordStored);
    signIn->onSignInClick();
    ASSERT_TRUE(settle());
    // Storing the password is reported by a signal of its own, so it is awaited separately after
    // the chain has settled.
    ASSERT_TRUE(waitFor([&] { return stored.size() == 1; }));
    EXPECT_FALSE(stored.at(0).at(0).toBool());
    EXPECT_EQ(profile->getProfileInt("SignIn", "RememberPass", 0), 1);
    EXPECT_EQ(profile->getProfileString("SignIn", "UserName", ""), "anna@example.com");
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
    EXPECT_EQ(logText().count("could not be kept in the secret service"), 1);

    // Shown again: the name is there, the password is not, and the old one is gone.
    makeSignIn();
    // makeSignIn() has replaced the object, so the new one needs a spy of its own.
    QSignalSpy looked(signIn.get(), &FOLOrderSignIn::rememberedPasswordLookedUp);
    signIn->setNetReqRes();
    ASSERT_TRUE(waitFor([&] { return looked.size() == 1; }));
    EXPECT_TRUE(signIn->otlSignInRemPass->isChecked());
    EXPECT_EQ(signIn->otlSignInUserName->text(), "anna@example.com");
    EXPECT_EQ(signIn->otlSignInPassword->text(), "");
    // The default "none" tells an entry that was deleted from one that was merely emptied.
    EXPECT_EQ(profile->getProfileString("SignIn", "Password", "none"), "none");
    EXPECT_FALSE(profileText().contains("old-secret"));
    EXPECT_FALSE(profileText().contains("pw-1234"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Shown::SignIn);

    // Turning it off keeps the name but not the flag; the view then fills nothing.
    signIn->otlSignInRemPass->click();
    // The default is 1 here, so the 0 must really have been written; a missing entry would fail
    // the check.
    EXPECT_EQ(profile->getProfileInt("SignIn", "RememberPass", 1), 0);
    EXPECT_EQ(profile->getProfileString("SignIn", "UserName", ""), "anna@example.com");
    makeSignIn();
    signIn->setNetReqRes();
    EXPECT_FALSE(signIn->otlSignInRemPass->isChecked());
    EXPECT_EQ(signIn->otlSignInUserName->text(), "");
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(SignIn, PendingOrderModeHasNoSignUpOrBackAndOpensItsOwnSession)
{
    // A session id left from elsewhere. The first request below must still be a session request,
    // so this id is not reused in pending order mode.
    service->state().m_socid = "OLD";
    signIn->setPendingOrderMode(true);
    signIn->setNetReqRes();
    EXPECT_TRUE(signIn->otlSignUpLink->isHidden());
    EXPECT_TRUE(signIn->otlSignInBack->isHidden());
    queueSession();
    queueReply(kLoginReply);
    queueReply(kUserInfoReply);
    fillSignIn("anna@example.com", "pw", false);
    signIn->onSignInClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(signedIn, 1);
    EXPECT_EQ(roots().first(), "session_request");
    // The end of the chain gives the views their input back, but the back button must stay off in
    // this mode.
    EXPECT_FALSE(signIn->otlSignInBack->isEnabled());
}

TEST_F(SignIn, SignUpSendsTheFormWithTheChosenCountry)
{
    QDir().mkpath(dir.path() + "/CountryList");
    QFile list(dir.path() + "/CountryList/countrylist.xml");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Three entries, of which the last has no name and is left out, so the box holds two. The
    // Labdefault attribute decides the first choice: Switzerland is selected although Austria
    // comes first.
    list.write("<list><content><c><country_name>Austria</country_name><country_iso_code>AT</country_iso_code></c>"
               "<c><country_name Labdefault=\"Switzerland\">Switzerland</country_name><country_iso_code>CH</country_iso_code></c>"
               "<c><country_name/><country_iso_code>XX</country_iso_code></c></content></list>");
    list.close();
    profile->writeProfileString("CustomerContact", "Name", "Anna & Co");
    profile->writeProfileString("CustomerContact", "Country", "Austria");
    profile->writeProfileString("CustomerContact", "Zip", "1010");
    profile->writeProfileString("CustomerContact", "Email", "anna@example.com");
    signIn->onSignUpClick();
    EXPECT_EQ(shown.back(), Shown::SignUp);
    EXPECT_EQ(signIn->otlSignUpCountry->count(), 2);
    EXPECT_EQ(signIn->otlSignUpCountry->currentText(), "Switzerland");
    // Auto-fill copies the contact from the profile and picks its country by name, which replaces
    // the list's default. The passwords are typed in by the test afterwards.
    signIn->otlSignUpAutoFill->click();
    EXPECT_EQ(signIn->otlSignUpName->text(), "Anna & Co");
    EXPECT_EQ(signIn->otlSignUpCountry->currentText(), "Austria");
    signIn->otlSignUpPassword->setText("geheim&1");
    signIn->otlSignUpVerifyPassword->setText("geheim&1");

    queueSession();
    queueReply("<r><s><c>0</c></s></r>");
    signIn->onRegisterClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(registered, 1);
    EXPECT_TRUE(account->data().bRegisterClk);
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("IDS_DLGREGISTERCLIENT_MSGSUCCESS")});
    ASSERT_EQ(roots(), (QStringList{"session_request", "useradd_request"}));
    const QString sent = body(1);
    // The form has one address, which is sent both as bill-to and as ship-to. The country code AT
    // comes from the list entry for Austria, and an empty company is sent as an empty element.
    for (const char* part : {"<name>Anna &amp; Co</name>", "<password>geheim&amp;1</password>", "<companyname></companyname>",
                             "<Billcountry>Austria</Billcountry>", "<Billcounty_iso_code>AT</Billcounty_iso_code>",
                             "<Shipcountry_iso_code>AT</Shipcountry_iso_code>", "<Billzipcode>1010</Billzipcode>",
                             "<email>anna@example.com</email>", "<Shipcontactname>Anna &amp; Co</Shipcontactname>"})
        EXPECT_TRUE(sent.contains(part)) << part;
    EXPECT_FALSE(logText().contains("geheim"));

    // Auto-fill off empties the fields and keeps the country.
    signIn->otlSignUpAutoFill->click();
    EXPECT_EQ(signIn->otlSignUpName->text(), "");
    EXPECT_EQ(signIn->otlSignUpCountry->currentText(), "Austria");
}

TEST_F(SignIn, SignUpWithAFailedSessionSendsNoAccount)
{
    signIn->otlSignUpName->setText("Anna");
    signIn->otlSignUpZip->setText("1010");
    signIn->otlSignUpUserName->setText("anna@example.com");
    signIn->otlSignUpPassword->setText("geheim1");
    signIn->otlSignUpVerifyPassword->setText("geheim1");
    queueReply("<r><s><c>2</c><errortext>No session</errortext></s></r>");
    signIn->onRegisterClick();
    ASSERT_TRUE(settle());
    // The form is valid, so the refused session alone stops the chain before useradd_request.
    EXPECT_EQ(roots(), QStringList{"session_request"});
    EXPECT_EQ(registered, 0);
    EXPECT_EQ(alerts, QStringList{"No session"});
}

TEST_F(SignIn, ForgottenPasswordShowsTheServiceMessage)
{
    fillSignIn("anna@example.com", "", false);
    signIn->onForgetPasswordClick();
    EXPECT_EQ(shown.back(), Shown::ForgotPassword);
    // The name typed in the sign-in view is carried over, so it need not be entered again.
    EXPECT_EQ(signIn->otlView08Email->text(), "anna@example.com");

    queueSession();
    queueReply("<r><s><c>1</c><errortext>Unknown address</errortext></s></r>");
    signIn->onGetPasswordClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts, QStringList{"Unknown address"});
    // Code 1 keeps the view open for another try; code 0 below shows its message too, but then
    // leads back to the sign-in.
    EXPECT_EQ(shown.back(), Shown::ForgotPassword);

    queueSession();
    queueReply("<r><s><c>0</c><errortext>Password sent</errortext></s></r>");
    signIn->onGetPasswordClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts.last(), "Password sent");
    EXPECT_EQ(shown.back(), Shown::SignIn);
    // Each try opened its own session, so the requests are session, password, session, password,
    // and index 3 is the second password request.
    EXPECT_TRUE(body(3).contains("<login>anna@example.com</login>"));

    // A reply that is no XML is a failure, shown, and the view stays.
    queueSession();
    // The text contains "errorcode>0", which a plain search could take for success; it must count
    // as unreadable.
    queueReply("errorcode>0<errorcode errortext>x<errortext");
    const size_t before = shown.size();
    signIn->onGetPasswordClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown.size(), before);
    // One alert for each of the three tries.
    EXPECT_EQ(alerts.size(), 3);
}

} // namespace

namespace {

// Each view as the dialog shows it, saved for looking at.
TEST_F(SignIn, ViewsAreDrawnForLooking)
{
    signIn->setNetReqRes();
    signIn->otlSignInUserName->setText("anna@example.com");
    signIn->otlSignInPassword->setText("secret");
    signIn->otlSignUpName->setText("Anna Berg");
    signIn->otlSignUpCountry->addItem("Switzerland");
    struct View {
        QWidget* widget;
        const char* name;
    };
    for (const View& v : {View{signIn->signInView(), "signin"}, View{signIn->signUpView(), "signup"},
                          View{signIn->forgotView(), "forgotpassword"}}) {
        // Without a parent the view becomes a window of its own, which can be sized and grabbed
        // alone. setParent hides a widget, so show() has to follow it.
        v.widget->setParent(nullptr);
        v.widget->resize(560, 420);
        v.widget->show();
        // Lets the pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(GrabWindowToPng(*v.widget, QStringLiteral("orderdialog_") + v.name));
        v.widget->hide();
        // Back to the fixture's window, as the view was before the loop.
        v.widget->setParent(window.get());
    }
}

} // namespace
