/*
 * Tests how the payment page tells a paid order from a failed one. The two plain tests call the
 * address classifier and the watcher directly, without a window. The fixture's tests load scripted
 * pages from a local HTTP server into the web engine: each prepares the pages, calls
 * showPaymentView and runs the event loop until a counter, an alert or the server's request list
 * shows how far the page got. Alerts are recorded and answered by the fixture's own handler, so
 * none of them waits for a click.
 */
#include "FOLLogger.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLPaymentView.h"
#include "WindowTestApplication.h"
#include "support/LocalHttpServer.h"
#include "support/OrderLab.h"
#include "support/TestEventLoop.h"

#include <QProgressBar>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <sys/types.h>

#include <gtest/gtest.h>

// The web engine's own library frees some of its objects with a size of another type and
// keeps some until the process ends; the checker cannot see into it, so those reports are
// switched off for this program only. fontconfig keeps its cache until the end too.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt6WebEngineCore\n"; }

namespace {

TEST(PaymentAddresses, EndPagesMatchBySchemeHostPortAndPath)
{
    const FOLPaymentAddresses a{"https://pay.example.com/form", "https://pay.example.com/shop/ok",
                                "https://pay.example.com/shop/fail"};
    struct Case {
        const char* shown;
        FOLPaymentOutcome outcome;
    };
    using O = FOLPaymentOutcome;
    // Query and fragment are ignored and the host may differ in case, but scheme, port and path
    // must match exactly: "/shop/OK" and "/shop/okay" are None, and so is port 8443 against the
    // implied 443. "/shop/ok/../fail" must not be folded into "/shop/fail", which would make it a
    // Failure. An end address that appears inside the query of another host does not count either.
    for (const Case& c : {Case{"https://pay.example.com/shop/ok", O::Success},
                          Case{"https://pay.example.com/shop/ok?order=7&tx=1", O::Success},
                          Case{"https://PAY.example.com/shop/ok#done", O::Success},
                          Case{"https://pay.example.com/shop/fail?reason=declined", O::Failure},
                          Case{"https://pay.example.com/shop/OK", O::None},
                          Case{"https://pay.example.com/shop/okay", O::None},
                          Case{"https://pay.example.com/shop/ok/../fail", O::None},
                          Case{"https://pay.example.com/shop", O::None},
                          Case{"http://pay.example.com/shop/ok", O::None},
                          Case{"https://pay.example.com:8443/shop/ok", O::None},
                          Case{"https://pay.example.com.evil.test/shop/ok", O::None},
                          Case{"https://evil.test/shop/ok?https://pay.example.com/shop/ok", O::None},
                          Case{"https://pay.example.com/form", O::None}})
        EXPECT_EQ(FOLClassifyPaymentAddress(QUrl(c.shown), a), c.outcome) << c.shown;

    // Without both end addresses, or with one address for both, nothing counts.
    for (const FOLPaymentAddresses& unknown :
         {FOLPaymentAddresses{a.sform_based_payment_url, a.surl_success, ""},
          FOLPaymentAddresses{a.sform_based_payment_url, "", a.surl_failure},
          FOLPaymentAddresses{a.sform_based_payment_url, a.surl_success, a.surl_success + "?x=1"}})
        EXPECT_EQ(FOLClassifyPaymentAddress(QUrl(a.surl_success), unknown), O::None);
}

// The watcher keeps state from one load to the next: a failure is reported at each arrival,
// because the customer may try again, while the first success sets paid() and silences both end
// pages. The loads fail, fail, ok, ok, fail give Failure, Failure, Success, None, None.
TEST(PaymentAddresses, ASuccessCountsOnceAndFailuresUntilThen)
{
    FOLPaymentWatcher w({"https://p.test/form", "https://p.test/ok", "https://p.test/fail"});
    EXPECT_EQ(w.loadFinished(QUrl("https://p.test/fail")), FOLPaymentOutcome::Failure);
    EXPECT_EQ(w.loadFinished(QUrl("https://p.test/fail")), FOLPaymentOutcome::Failure);
    EXPECT_EQ(w.loadFinished(QUrl("https://p.test/ok")), FOLPaymentOutcome::Success);
    EXPECT_TRUE(w.paid());
    EXPECT_EQ(w.loadFinished(QUrl("https://p.test/ok")), FOLPaymentOutcome::None);
    EXPECT_EQ(w.loadFinished(QUrl("https://p.test/fail")), FOLPaymentOutcome::None);
    // The addresses are the same as before, so it is the reset itself that clears paid().
    w.reset({"https://p.test/form", "https://p.test/ok", "https://p.test/fail"});
    EXPECT_FALSE(w.paid());
}

// The view with the web engine, on pages served from 127.0.0.1.
class PaymentView : public ::testing::Test, public OrderLab {
protected:
    static void SetUpTestSuite()
    {
        // The engine's sandbox refuses to run as root; tests only.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
        // Qt takes this attribute into account only if it is set before the application object
        // exists, and the engine reads the two variables above when it starts, so
        // WindowTestApplication() comes last.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        WindowTestApplication();
    }
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test's body, so no test runs
        // without its folder or server.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listen());
        // The handler returns the value "answer" has when the alert appears, so a test can change
        // it between two loads. It captures this fixture, which is why TearDown takes it away
        // again.
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& shown) {
            alerts << shown.informative;
            alertButtons << shown.buttons;
            return answer;
        });
        log = std::make_unique<FOLLogger>(std::filesystem::path(dir.path().toStdString()) / "Order.log");
        view = std::make_unique<FOLPaymentView>(*log, std::filesystem::path(dir.path().toStdString()));
        view->troubleshooter = [this](const QUrl& url) { opened << url; };
        view->onSuccessful = [this] { ++successes; };
        view->onBack = [this] { ++backs; };
        // Without this flag a load ends in onBack, as the last test shows.
        view->bIsOrderDeclarationRuv = true;
        view->resize(640, 480);
        view->show();
        server.put("/pay/ok", page("<h1>Thank you</h1>"));
        server.put("/pay/fail", page("<h1>Declined</h1>"));
        // The server is given this page under its path with the query, apart from the plain
        // "/pay/fail" above.
        server.put("/pay/fail?reason=declined", page("<h1>Declined</h1>"));
    }
    void TearDown() override
    {
        // The view goes first, while the log it was built on, the server and the alert handler are
        // still there.
        view.reset();
        FOLMac_Edtr_Alert::setFullAnswerer({});
    }

    FOLPaymentAddresses addresses() const
    {
        return {server.base() + "/pay/form", server.base() + "/pay/ok", server.base() + "/pay/fail"};
    }
    template <typename Condition>
    bool waitFor(Condition done, int ms = 30000)
    {
        return FOLTestEventLoop::runUntil(done, ms);
    }
    int requestsOf(const QString& path) const { return int(server.requests().count(path)); }

    // Members are destroyed in reverse order, so the folder and the server declared here outlive
    // the log and the view.
    QTemporaryDir dir;
    LocalHttpServer server;
    std::unique_ptr<FOLLogger> log;
    std::unique_ptr<FOLPaymentView> view;
    QStringList alerts;
    QList<QStringList> alertButtons;
    QList<QUrl> opened;
    // Index of the button that answers an alert: in the load failure alert 0 is "OK" and 1 is
    // "Troubleshoot".
    int answer = 0;
    int successes = 0;
    int backs = 0;
};

TEST_F(PaymentView, FormLeadsToTheSuccessPageOnceAndNoScriptReachesTheDialog)
{
    // The form tries a window of its own, then goes to the success page; the success page
    // reloads itself once more.
    server.put("/pay/form", page("<form>Card</form>", "window.open('/popup'); window.resizeTo(10, 10);"
                                                      "setTimeout(function(){ location.href='/pay/ok?tx=7'; }, 50);"));
    server.put("/pay/ok?tx=7", page("<h1>Thank you</h1>", "if (!location.hash) location.replace('/pay/ok?tx=7#again');"));
    view->showPaymentView(addresses());
    ASSERT_TRUE(waitFor([&] { return successes == 1; }));
    // The fragment shows that the success page was reached a second time. Without this wait the
    // count below could be checked too early to notice a second success.
    ASSERT_TRUE(waitFor([&] { return view->otlWebView->url().hasFragment(); }, 5000));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(view->payment);
    EXPECT_EQ(requestsOf("/popup"), 0);
    // Without a web channel the page's scripts have no C++ object they could call.
    EXPECT_EQ(view->otlWebView->page()->webChannel(), nullptr);
    EXPECT_EQ(view->size(), QSize(640, 480));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
    EXPECT_TRUE(view->otlWebLoadProgressbar->isHidden());
    EXPECT_TRUE(GrabWindowToPng(*view, "orderdialog_payment"));
}

TEST_F(PaymentView, FailurePageAlertsAndShowsTheFormAgain)
{
    // The queued page answers the first request and leads to the failure page; the page set with
    // put answers the next one, so the form does not fail again in a loop.
    server.queue("/pay/form", page("<form>Card</form>", "location.href='/pay/fail?reason=declined';"));
    server.put("/pay/form", page("<form>Card</form>"));
    view->showPaymentView(addresses());
    ASSERT_TRUE(waitFor([&] { return requestsOf("/pay/form") == 2; }));
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("Failed")});
    EXPECT_FALSE(view->payment);
    EXPECT_EQ(successes, 0);
}

TEST_F(PaymentView, AFailedLoadOffersTheTroubleshootingPageEachTime)
{
    // Listening and closing again yields a port number on which nothing answers, so the load fails
    // without any outside host.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString dead = QStringLiteral("http://127.0.0.1:%1/pay/form").arg(closed.serverPort());
    closed.close();
    answer = 1;  // "Troubleshoot"
    view->showPaymentView({dead, server.base() + "/pay/ok", server.base() + "/pay/fail"});
    ASSERT_TRUE(waitFor([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts[0], FOLMac_Edtr_Alert::text("IDS_WEB_FAILURE_MSG"));
    EXPECT_EQ(alertButtons[0], (QStringList{"OK", "Troubleshoot", "Cancel"}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.path() + "/WebViewSteps.html"));
    answer = 0;
    // Loads the same dead address again. With the answer 0 the alert comes once more, but no
    // second page is opened.
    view->loadForm();
    ASSERT_TRUE(waitFor([&] { return alerts.size() == 2; }));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(successes + backs, 0);
}

// The page's process dies under the payment form: after the alert the form is loaded
// again in a new process, rather than leaving a blank view.
TEST_F(PaymentView, APageProcessThatDiesLoadsTheFormAgain)
{
    server.put("/pay/form", page("<form>Card</form>"));
    view->showPaymentView(addresses());
    // The request reaches the server before the page is drawn, so the hidden progress bar is
    // awaited too; the load is then over and the process to be killed is the form's.
    ASSERT_TRUE(waitFor([&] { return requestsOf("/pay/form") == 1 && view->otlWebLoadProgressbar->isHidden(); }));
    const qint64 pid = view->otlWebView->page()->renderProcessPid();
    // Must hold before the kill below: kill() with pid 0 would signal the test's own process
    // group.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return requestsOf("/pay/form") == 2; })) << alerts.join('|').toStdString();
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("IDS_WEB_FAILURE_MSG")});
    // The pid is 0 while no page process runs, so a new one is awaited before the two are
    // compared.
    ASSERT_TRUE(waitFor([&] { return view->otlWebView->page()->renderProcessPid() > 0; }));
    EXPECT_NE(view->otlWebView->page()->renderProcessPid(), pid);
    EXPECT_EQ(successes + backs, 0);
}

TEST_F(PaymentView, ALoadBeforeTheDeclarationGoesBack)
{
    view->bIsOrderDeclarationRuv = false;
    server.put("/pay/form", page("<form>Card</form>"));
    view->showPaymentView(addresses());
    ASSERT_TRUE(waitFor([&] { return backs == 1; }));
    EXPECT_EQ(successes, 0);
}

} // namespace
