/*
 * Runs the order service against a local HTTP server and checks what it sends, how it reads the
 * replies and what the customer and the log get to see. Most tests first open a session, since
 * later requests carry its id and its DTD base. A test queues the replies, starts a request and
 * turns the event loop until the callback fires; after that it looks at the received bodies, the
 * service's state, the collected alerts and the log file.
 */
#include "FOLOrderService.h"

#include "FOLLogger.h"
#include "support/LocalHttpServer.h"
#include "support/TestEventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A complete session reply. Of its fields the session id and the DTD base are required;
// SessionFailuresStopCheckOut takes each of them away in turn.
const char* const kSessionReply = "<r><s><c>0</c></s><content><ocsid>S1</ocsid><valid_until>soon</valid_until>"
                                  "<Dtdurl>D/</Dtdurl><upload_type>F</upload_type><online_payment>Y</online_payment>"
                                  "<Discount_Coupon>N</Discount_Coupon></content></r>";

class OrderService : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLTestEventLoop::ensureApplication();
        ASSERT_TRUE(server.listen());
        log = std::make_unique<FOLLogger>(std::filesystem::path(dir.path().toStdString()) / "Order.log");
        // The blanks around 12 are deliberate: the golden session request settles what is sent for
        // a value configured like this.
        service = std::make_unique<FOLOrderService>(
            FOLOrderServiceConfig{server.base() + "/svc/", "7", " 12\t"}, *log);
        service->onAlert = [this](const QString& text) { alerts << text; };
        service->setTimeoutLimitMs(3000);
    }

    // Takes done by reference because the callback changes it while the loop runs. On a time-out
    // the ASSERT leaves only this helper; the test is marked as failed but goes on.
    void wait(const bool& done)
    {
        ASSERT_TRUE(FOLTestEventLoop::runUntil([&] { return done; }, 10000));
    }
    // The reply goes to the end of the queue, so replies a test has queued before this call are
    // served first.
    bool openSession(const QByteArray& reply)
    {
        server.queue("/svc/", reply);
        bool done = false, ok = false;
        service->sessionRequest([&](bool result) { done = true; ok = result; });
        wait(done);
        return ok;
    }
    QString logText() const
    {
        QFile f(dir.path() + "/Order.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    LocalHttpServer server;
    std::unique_ptr<FOLLogger> log;
    // Built with the logger and the server's address, and declared after both so that it is
    // destroyed first.
    std::unique_ptr<FOLOrderService> service;
    QStringList alerts;
};

TEST_F(OrderService, SessionRequestArrivesAsItsGoldenAndFillsTheSession)
{
    ASSERT_TRUE(openSession(kSessionReply));
    ASSERT_EQ(server.received().size(), 1u);
    QFile golden(QStringLiteral(FOL_TEST_SOURCE_DIR "/golden/session_request.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The server's address is filled in at run time. The golden expects it without the slash that
    // ends the configured address.
    const QByteArray expected = golden.readAll().replace("@SERVICE@", (server.base() + "/svc").toUtf8());
    EXPECT_EQ(server.received()[0].method, "POST");
    EXPECT_EQ(server.received()[0].body, expected);
    const FOLOrderSessionState& s = service->state();
    EXPECT_TRUE(s.bErrorCode);
    EXPECT_EQ(s.m_socid, "S1");
    EXPECT_EQ(s.m_valid_until, "soon");
    EXPECT_EQ(s.m_Dtdurl, "D/");
    EXPECT_EQ(s.m_upload_type, "F");
    EXPECT_TRUE(s.bPayValue);
    EXPECT_EQ(s.m_Discount_Coupon, "N");
    EXPECT_TRUE(alerts.isEmpty());
    // Later requests name their document type under the session's base.
    EXPECT_TRUE(service->frame("login_request").document().contains("SYSTEM \"D/login_request.dtd\""));
}

// Each failure raises exactly one alert, whatever its cause. A null alert means that its wording
// is not checked, because the reply brings no error text of its own. The same service is used
// throughout, so the flag has to be false again after each case.
TEST_F(OrderService, SessionFailuresStopCheckOut)
{
    struct Case {
        const char* name;
        QByteArray reply;
        const char* alert;
    };
    const Case cases[] = {
        {"error code", "<r><s><c>3</c><errortext>Closed today</errortext></s></r>", "Closed today"},
        {"code 00", "<r><s><c>00</c><errortext>x</errortext></s></r>", "x"},
        {"no session id", "<r><s><c>0</c></s><content><ocsid/><Dtdurl>D/</Dtdurl></content></r>", nullptr},
        {"no DTD base", "<r><s><c>0</c></s><content><ocsid>S9</ocsid></content></r>", nullptr},
        {"not XML", "Service Unavailable", nullptr},
        {"no code", "<r><s/><content><ocsid>S9</ocsid><Dtdurl>D/</Dtdurl></content></r>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        EXPECT_FALSE(openSession(c.reply));
        EXPECT_FALSE(service->state().bErrorCode);
        ASSERT_EQ(alerts.size(), 1);
        if (c.alert)
            EXPECT_EQ(alerts[0], c.alert);
    }
}

TEST_F(OrderService, AFailedExchangeIsSentOnceMoreWhereTwoAttemptsAreAllowed)
{
    // An earlier success must not stand for a failed request.
    ASSERT_TRUE(openSession(kSessionReply));
    // An empty body counts as a failed exchange, so the request goes out twice with the same
    // bytes: one request from opening the session plus two make three. The customer gets a single
    // alert for both attempts.
    server.queue("/svc/", QByteArray());
    server.queue("/svc/", QByteArray());
    bool done = false, ok = true;
    service->sessionRequest([&](bool result) { done = true; ok = result; });
    wait(done);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(service->state().bErrorCode);
    ASSERT_EQ(server.received().size(), 3u);
    EXPECT_EQ(server.received()[1].body, server.received()[2].body);
    EXPECT_EQ(alerts.size(), 1);

    // A reply after the time-out counts as none; the second attempt gets through.
    LocalHttpServer::Resource late{kSessionReply};
    // The delay of 2000 ms is far beyond the 300 ms limit set below, so the first attempt is given
    // up and the second takes the next reply. The reply that openSession adds stays in the queue,
    // which is why the count goes from 3 to 5 only.
    late.delayMs = 2000;
    server.queue("/svc/", late);
    server.queue("/svc/", QByteArray(kSessionReply));
    service->setTimeoutLimitMs(300);
    EXPECT_TRUE(openSession(kSessionReply));
    EXPECT_EQ(server.received().size(), 5u);
}

TEST_F(OrderService, EndSessionFailsQuietlyAndUsesThePendingOrdersSession)
{
    ASSERT_TRUE(openSession(kSessionReply));
    // With an order pending, the session to end is the old one and not S1, and its id is escaped
    // like other text. The document type still comes from the current session's base. The callback
    // carries no result, and the server's 500 raises no alert.
    service->state().bPendingOrder = true;
    service->state().old_socid = "OLD<1>";
    server.queue("/svc/", LocalHttpServer::Resource{"", 500});
    bool done = false;
    service->EndSessionRequest([&] { done = true; });
    wait(done);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(server.received().back().body.contains("<ocsid>OLD&lt;1&gt;</ocsid>"));
    EXPECT_TRUE(server.received().back().body.contains("SYSTEM \"D/endsession_request.dtd\""));
}

// The check asks the ordering address, which need not answer a GET: any HTTP answer shows
// the lab is there; only no answer at all is no network.
TEST_F(OrderService, ConnectivityCountsAnyHttpAnswerAsReachable)
{
    const std::pair<int, bool> cases[] = {{200, true}, {302, true}, {404, true}, {405, true}, {500, true}};
    for (const auto& [status, reachable] : cases) {
        SCOPED_TRACE(status);
        server.queue("/svc/", LocalHttpServer::Resource{"", status});
        // Starts as the opposite of what is expected, so the check passes only if the callback has
        // really set it.
        bool done = false, result = !reachable;
        service->CheckNetConnection([&](bool r) { done = true; result = r; });
        wait(done);
        EXPECT_EQ(result, reachable);
        EXPECT_EQ(service->state().bNetConnection, reachable);
    }
    // The connection is dropped without any HTTP answer, the one case here that counts as no
    // network.
    LocalHttpServer::Resource hangUp;
    hangUp.hangUp = true;
    server.queue("/svc/", hangUp);
    bool done = false, result = true;
    service->CheckNetConnection([&](bool r) { done = true; result = r; });
    wait(done);
    EXPECT_FALSE(result);
}

// The prices passed as shown come back whenever the exchange fails. In the priced case the first
// line takes the reply's 12 as 12.00, while the second, for which the reply has no element, falls
// back to its base price of 30.00 and not to the shown 29.00.
TEST_F(OrderService, PriceUpdateFailuresRestoreTheGivenPrices)
{
    ASSERT_TRUE(openSession(kSessionReply));
    std::vector<FOLBasketLine> lines(2);
    lines[0].configIndex = lines[1].configIndex = "1";
    lines[0].pages = lines[1].pages = "20";
    lines[0].basePrice = "10.00";
    lines[1].basePrice = "30.00";
    const QStringList shown{"11.00", "29.00"};
    struct Case {
        const char* name;
        LocalHttpServer::Resource reply;
        QStringList expected;
    };
    const Case cases[] = {
        {"refused", LocalHttpServer::Resource{"<r><s><c>5</c><errortext>no</errortext></s></r>"}, shown},
        {"no reply", LocalHttpServer::Resource{""}, shown},
        {"priced", LocalHttpServer::Resource{"<r><s><c>0</c></s><content><orderproduct><product_id>1</product_id>"
                                             "<updprice>12</updprice></orderproduct></content></r>"},
         {"12.00", "30.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        server.queue("/svc/", c.reply);
        bool done = false, ok = false;
        service->PriceUpdateRequest(lines, {"A", "B", "C", "D"}, shown, [&](bool r) { done = true; ok = r; });
        wait(done);
        // Only the priced case expects anything but the shown prices, so this comparison doubles
        // as the expected result.
        EXPECT_EQ(ok, c.expected != shown);
        EXPECT_EQ(service->state().bErrorCode, ok);
        EXPECT_EQ(service->prices().arrAddUpdatePrice, c.expected);
    }
    EXPECT_TRUE(server.received().back().body.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE priceupdate_request_1point5 SYSTEM "
        "\"D/priceupdate_request_1point5.dtd\">\n<priceupdate_request_1point5>\n<ocsid>S1</ocsid>\n"));
}

TEST_F(OrderService, ARefusedDiscountOrAddressIsShownAndFails)
{
    ASSERT_TRUE(openSession(kSessionReply));
    server.queue("/svc/", "<r><s><c>9</c><errortext>Unknown code</errortext></s></r>");
    bool done = false, ok = true;
    service->DiscountCoupenRequest({FOLBasketLine{}}, FOLDecimal::fromText("10"), "BAD", [&](bool r) { done = true; ok = r; });
    wait(done);
    EXPECT_FALSE(ok);
    EXPECT_EQ(alerts, QStringList({"Unknown code"}));
    EXPECT_TRUE(service->prices().arrAddDiscountPercent.isEmpty());

    server.queue("/svc/", "<r><s><c>4</c><errortext>Bad zip</errortext></s></r>");
    // Without this reset the wait below would return at once, before the second reply has arrived.
    done = false;
    service->ChangeShipingRequest({}, [&](bool r) { done = true; ok = r; });
    wait(done);
    EXPECT_FALSE(ok);
    EXPECT_EQ(alerts.last(), "Bad zip");
}

TEST_F(OrderService, TheLogHoldsEveryStepWithoutSecrets)
{
    ASSERT_TRUE(openSession(kSessionReply));
    FOLOrderRequest login = service->frame("login_request");
    login.text("username", "ann").secret("password", "hunter2");
    server.queue("/svc/", "<r><s><c>0</c></s><content><password>hunter2</password><sec_answer>Rex</sec_answer></content></r>");
    bool done = false;
    // The names at the end of the options are the reply elements to mask in the log. The request
    // needs no such list, since secret() has already marked its password.
    service->send(login, {"LoginRequest", 60, 2, {"password", "sec_answer"}}, [&](const std::optional<QString>& reply) {
        // Set before the assertion, which on failure leaves only this lambda; otherwise the wait
        // would run into its time-out as well.
        done = true;
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->contains("hunter2"));  // the reader still gets the reply as it came
    });
    wait(done);
    EXPECT_TRUE(server.received().back().body.contains("<password>hunter2</password>"));
    const QString text = logText();
    EXPECT_FALSE(text.contains("hunter2"));
    EXPECT_FALSE(text.contains("Rex"));
    // An unreadable log would come back as empty text and pass the two checks above, so these also
    // show that the steps were written. One asterisk stands for each character, seven for the
    // password and three for the answer.
    EXPECT_TRUE(text.contains("<password>*******</password>"));
    EXPECT_TRUE(text.contains("Inside sessionRequest Request Content of XMLString<?xml"));
    EXPECT_TRUE(text.contains("<sec_answer>***</sec_answer>"));
}

// Upload type F needs the address, the user name and the password together; if one is missing the
// request fails although its code is 0. Type D succeeds without any of them. Code 23 is a success
// too, and sets bNoPayment.
TEST_F(OrderService, UploadControlNeedsTheWholeFtpAccess)
{
    ASSERT_TRUE(openSession(kSessionReply));
    const char* access = "<upload><ftpurl>ftp://lab:2121</ftpurl><username>u</username><password>pw9</password></upload>";
    struct Case {
        const char* name;
        std::string reply;
        bool ok;
        bool noPayment;
    };
    const Case cases[] = {
        {"complete", std::string("<r><s><c>0</c></s><content><type>F</type>") + access + "</content></r>", true, false},
        {"no payment due", std::string("<r><s><c>23</c></s><content><type>F</type>") + access + "</content></r>", true, true},
        {"no password", "<r><s><c>0</c></s><content><type>F</type><upload><ftpurl>x</ftpurl><username>u</username>"
                        "</upload></content></r>", false, false},
        {"no access at all", "<r><s><c>0</c></s><content><type>F</type></content></r>", false, false},
        {"another way up", "<r><s><c>0</c></s><content><type>D</type></content></r>", true, false},
        {"refused", "<r><s><c>7</c><errortext>Gateway</errortext></s></r>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case, so that access data from one reply cannot fill a gap in the
        // next. Copying the state hands it the open session without another session request.
        FOLOrderService fresh({server.base() + "/svc/", "7", "12"}, *log);
        fresh.state() = service->state();
        server.queue("/svc/", QByteArray::fromStdString(c.reply));
        bool done = false, ok = !c.ok;
        fresh.UploadOrderRequest([&](bool r) { done = true; ok = r; });
        wait(done);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(fresh.state().bErrorCode, c.ok);
        EXPECT_EQ(fresh.uploadAccess().bNoPayment, c.noPayment);
        if (c.ok && fresh.uploadAccess().supload_type == "F") {
            EXPECT_EQ(fresh.uploadAccess().sftpurl, "ftp://lab:2121");
            EXPECT_EQ(fresh.uploadAccess().spassword, "pw9");
        }
    }
    // The new services write to the fixture's log, so this one check covers all the cases.
    EXPECT_FALSE(logText().contains("pw9"));
}

TEST_F(OrderService, OrderFinishSendsTheUploadsStatus)
{
    ASSERT_TRUE(openSession(kSessionReply));
    // The status is T after a completed upload and F otherwise. Either way the request itself
    // succeeds, and a reply without a content element is enough for that.
    for (const bool uploaded : {false, true}) {
        server.queue("/svc/", "<r><s><c>0</c></s></r>");
        bool done = false, ok = false;
        service->OrderFinishRequest("4711", uploaded, [&](bool r) { done = true; ok = r; });
        wait(done);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(server.received().back().body.endsWith(
            QByteArray("<order_id>4711</order_id>\n<upload_status>") + (uploaded ? "T" : "F") +
            "</upload_status>\n</orderfinish_request_1point6>"));
    }
}

// Passwords and customer data never go to a plain http service on another machine: the
// customer is told which lab setting stands in the way, and nothing is sent.
TEST_F(OrderService, CustomerDataIsNotSentToAPlainHttpServiceAddress)
{
    struct Case {
        const char* address;
        bool refused;
    };
    // The scheme is recognised in capitals too, and a numeric address with a port is treated like
    // a host name. The https address is only classified: the loop moves on before any request, so
    // the test contacts no outside host.
    for (const Case& c : {Case{"http://lab.example.org/ord/", true}, Case{"HTTP://10.0.0.7:8080/ord/", true},
                          Case{"https://lab.example.org/ord/", false}}) {
        SCOPED_TRACE(c.address);
        FOLOrderService remote(FOLOrderServiceConfig{c.address, "7", "12"}, *log);
        QStringList shown;
        remote.onAlert = [&](const QString& text) { shown << text; };
        EXPECT_EQ(remote.sendsInClear(), c.refused);
        if (!c.refused)
            continue;
        bool done = false, ok = true;
        remote.ChangeBillingRequest({}, [&](bool result) { done = true; ok = result; });
        // Checked without turning the event loop: the refusal calls back before
        // ChangeBillingRequest returns, so callers must be ready for that.
        EXPECT_TRUE(done);
        EXPECT_FALSE(ok);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(c.address)) << shown[0].toStdString();
    }
    // The tests' own service on this machine is no such address.
    EXPECT_FALSE(service->sendsInClear());
}

} // namespace
