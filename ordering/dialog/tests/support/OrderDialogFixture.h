/*
 * Puts a sign-in view on a plain widget and connects it to a real order service, account and
 * profile store, whose far end is a local HTTP server playing queued replies. A test queues
 * replies, fills the form, triggers the view and lets the event loop run until the view is no
 * longer busy. It then checks what was recorded: alerts, views shown, sign-in and registration
 * counts, request bodies, and the log and profile files.
 */
#pragma once
#include "FOLLogger.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLOrderAccount.h"
#include "FOLOrderService.h"
#include "FOLOrderSignIn.h"
#include "FOLProfileStore.h"
#include "WindowTestApplication.h"
#include "support/LocalHttpServer.h"
#include "support/TestEventLoop.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The account views on a window of their own, talking to a scripted lab service on
// 127.0.0.1, with a profile, "Order.log" and an application folder in a temporary folder.
// Alerts are answered and recorded.
class OrderDialogFixture : public ::testing::Test {
protected:
    static void ensureApplication() { WindowTestApplication(); }

    void SetUp() override
    {
        // Qt needs its application object before the first QWidget is constructed, so this comes
        // ahead of the window.
        ensureApplication();
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs, so
        // it must cope with pointers that are still null.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listen());
        // The answerer is static and captures this fixture, so TearDown has to replace it before
        // the fixture is gone. Each alert is answered with 0.
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& shown) {
            alerts << shown.informative;
            return 0;
        });
        log = std::make_unique<FOLLogger>(path() / "Order.log");
        profile = std::make_unique<FOLProfileStore>([] { return std::string("7Lab"); }, path() / "config");
        // The address comes from the server, so the server must already be listening. The service
        // also refers to the log, which therefore has to exist first.
        service = std::make_unique<FOLOrderService>(FOLOrderServiceConfig{server.base() + "/svc/", "7", "12"}, *log);
        service->onAlert = [this](const QString& text) { alerts << text; };
        service->setTimeoutLimitMs(5000);
        account = std::make_unique<FOLOrderAccount>(*service);
        window = std::make_unique<QWidget>();
        makeSignIn();
    }
    void TearDown() override
    {
        // The view was given a raw pointer to the window, so it goes first.
        signIn.reset();
        window.reset();
        FOLMac_Edtr_Alert::setFullAnswerer({});
    }

    // Can be called again within a test to replace the view. The new view is built before the old
    // one is destroyed, and the recorded lists and counts carry on.
    void makeSignIn()
    {
        signIn = std::make_unique<FOLOrderSignIn>(*service, *account, *profile, path(), window.get());
        signIn->onShow = [this](FOLOrderSignIn::Shown s) { shown.push_back(s); };
        signIn->onSignedIn = [this] {
            ++signedIn;
            signIn->finished();
        };
        signIn->onRegistered = [this] {
            ++registered;
            signIn->finished();
        };
    }

    std::filesystem::path path() const { return std::filesystem::path(dir.path().toStdString()); }

    template <typename Condition>
    // Generous: an export of the album's pages by the renderer can take a minute on a loaded
    // machine, and a condition met returns at once.
    bool waitFor(Condition done, int ms = 60000)
    {
        return FOLTestEventLoop::runUntil(done, ms);
    }
    // Runs the event loop until every request the views sent has been answered.
    bool settle() { return waitFor([this] { return !signIn->isBusy(); }); }

    // A file that can't be opened gives an empty string, just as an empty file does.
    static QString readAll(const std::filesystem::path& file)
    {
        QFile f(QString::fromStdString(file.string()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString logText() const { return readAll(path() / "Order.log"); }
    QString profileText() const { return readAll(profile->filePath()); }
    // The bodies the service received, in order, by their root element.
    QStringList roots() const
    {
        QStringList out;
        for (const LocalHttpServer::Request& r : server.received()) {
            const QString body = QString::fromUtf8(r.body);
            const int open = body.indexOf(QLatin1String("<!DOCTYPE "));
            // The marker is 10 characters long, so "<!DOCTYPE abc SYSTEM" found at 0 is cut from
            // position 10 and yields "abc". A body without it adds an empty string, keeping the
            // indexes in step with body().
            out << (open < 0 ? QString() : body.mid(open + 10).section(QLatin1Char(' '), 0, 0));
        }
        return out;
    }
    // Counts from 0, and i must be below the number of requests received.
    QString body(int i) const { return QString::fromUtf8(server.received().at(size_t(i)).body); }

    void queueReply(const QByteArray& reply) { server.queue("/svc/", reply); }
    void queueSession() { queueReply(kSessionReply); }
    void fillSignIn(const QString& user, const QString& password, bool remember)
    {
        signIn->otlSignInUserName->setText(user);
        signIn->otlSignInPassword->setText(password);
        signIn->otlSignInRemPass->setChecked(remember);
    }

    static constexpr const char* kSessionReply =
        "<r><s><c>0</c></s><content><ocsid>S1</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl>"
        "<upload_type>F</upload_type><online_payment>Y</online_payment><Discount_Coupon>Y</Discount_Coupon></content></r>";
    static constexpr const char* kLoginReply = "<r><s><c>0</c></s><content><partner>false</partner></content></r>";
    static constexpr const char* kUserInfoReply =
        "<r><s><c>0</c></s><content><email>anna@example.com</email><companyname>Berg AG</companyname>"
        "<fname>Anna</fname><mname/><lname>Berg</lname><Billadd1>Main St 1</Billadd1><Billcity>Bern</Billcity>"
        "<Billcountry>Switzerland</Billcountry><Billcounty_iso_code>CH</Billcounty_iso_code>"
        "<Shipcity/></content></r>";

    // Members are destroyed in reverse order, so the account goes before the service, the service
    // before the log, and the temporary folder last.
    QTemporaryDir dir;
    LocalHttpServer server;
    std::unique_ptr<FOLLogger> log;
    std::unique_ptr<FOLProfileStore> profile;
    std::unique_ptr<FOLOrderService> service;
    std::unique_ptr<FOLOrderAccount> account;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<FOLOrderSignIn> signIn;
    QStringList alerts;
    std::vector<FOLOrderSignIn::Shown> shown;
    int signedIn = 0;
    int registered = 0;
};
