/*
 * Runs the basket's check-out against the fixture's HTTP server, from the delivery-mode radio
 * buttons to the step it ends in. checkout() builds a new FOLOrderCheckout for each case and hooks
 * its callbacks to the fixture, so reported steps land in steps and payment questions are counted
 * and answered from answer. The server's replies have to be queued before run(), which starts the
 * check and waits until the flow is no longer busy. Steps, the question count and the received
 * requests add up over the cases of one test, so the tests read the last step and compare requests
 * with a count taken beforehand.
 */
#include "FOLOrderCheckout.h"
#include "support/OrderDialogFixture.h"

#include <QRadioButton>
#include <QTcpServer>

namespace {

using S = FOLCheckoutStep;

class CheckoutFlow : public OrderDialogFixture {
protected:
    // Were the window destroyed first, it would delete the flow as its child and the unique_ptr
    // would delete it a second time.
    void TearDown() override
    {
        flow.reset();  // before the window it is a child of
        OrderDialogFixture::TearDown();
    }
    // One setting serves all three modes, and iMode has to equal the number of enabled ones: disc
    // and folder without the upload give 2.
    FOLOrderCheckout& checkout(bool cd, bool net, bool other, const QString& setting = "0")
    {
        FOLDeliveryModes modes;
        modes.bCDMode = cd;
        modes.bNetMode = net;
        modes.bOtherMode = other;
        modes.iMode = int(cd) + int(net) + int(other);
        modes.sCDValue = modes.sNetValue = modes.sOtherValue = setting;
        flow = std::make_unique<FOLOrderCheckout>(*service, modes, window.get());
        flow->onStep = [this](S s) { steps.push_back(s); };
        flow->askPayment = [this] { ++asked; return answer; };
        row = flow->setRadioButton(window.get());
        return *flow;
    }
    // A flow that stays busy makes this false, so a hanging check-out fails the caller's
    // ASSERT_TRUE.
    bool run()
    {
        flow->onCheck();
        return waitFor([this] { return !flow->isBusy(); });
    }
    QStringList titles() const
    {
        QStringList out;
        for (QRadioButton* b : flow->cellArray)
            out << b->text();
        return out;
    }

    std::unique_ptr<FOLOrderCheckout> flow;
    QWidget* row = nullptr;
    std::vector<S> steps;
    int asked = 0;
    bool answer = true;
};

TEST_F(CheckoutFlow, RadioButtonsFollowTheCatalogue)
{
    checkout(false, true, false);
    EXPECT_EQ(titles(), QStringList{FOLMac_Edtr_Alert::text("Internet")});
    EXPECT_EQ(flow->selectedMode(), 1);
    checkout(true, false, true);
    EXPECT_EQ(titles(), (QStringList{"CD/DVD", FOLMac_Edtr_Alert::text("IDS_STR_SAVE_TO")}));
    // Without the upload the disc is preselected; with all three modes enabled the upload wins, as
    // the last check-out with modes shows.
    EXPECT_EQ(flow->selectedMode(), 0);
    row = flow->setRadioButton(window.get());  // built again: still two
    EXPECT_EQ(flow->cellArray.size(), 2);
    checkout(true, true, true);
    EXPECT_EQ(flow->selectedMode(), 1);

    // Without a mode there is nothing to choose and no check-out.
    checkout(false, false, false);
    EXPECT_EQ(row, nullptr);
    EXPECT_FALSE(flow->canCheckOut());
    // Called directly instead of through run(): the step is reported before onCheck returns, and
    // no request goes out.
    flow->onCheck();
    EXPECT_EQ(steps.back(), S::NoMode);
    EXPECT_TRUE(server.received().empty());
}

TEST_F(CheckoutFlow, ServiceUpAsksTheLabThenOpensASession)
{
    struct Case {
        bool cd, net;
        const char* setting;
        const char* sessionPayment;
        S step;
        bool payValue;
    };
    // An upload signs in whatever its setting; it is paid online wherever the session asks.
    for (const Case& c : {Case{false, true, "0", "Y", S::SignIn, true}, Case{false, true, "1", "Y", S::SignIn, true},
                          Case{false, true, "1", "N", S::SignIn, false}, Case{true, false, "1", "Y", S::SignIn, true},
                          Case{true, false, "1", "N", S::SummaryPriced, false},
                          Case{true, false, "0", "Y", S::SummaryPriced, false}}) {
        // For a disc both sides must want payment: setting "1" with the session's "Y" leads to the
        // sign-in, while "1" with "N" or "0" with "Y" goes straight to the priced summary.
        checkout(c.cd, c.net, false, c.setting);
        // Queued in the order the flow asks: the connectivity check first, then the session.
        server.queue("/svc/", QByteArray("<html>lab</html>"));
        queueReply(QByteArray(kSessionReply).replace("<online_payment>Y", QByteArray("<online_payment>") + c.sessionPayment));
        const size_t before = server.received().size();
        ASSERT_TRUE(run());
        EXPECT_EQ(steps.back(), c.step) << c.setting << c.sessionPayment;
        EXPECT_EQ(flow->bPayValue, c.payValue) << c.setting << c.sessionPayment;
        EXPECT_TRUE(flow->bNetConnection);
        ASSERT_EQ(server.received().size(), before + 2);
        // The connectivity check asks the lab's own service.
        EXPECT_EQ(server.received()[before].method, "GET");
        EXPECT_EQ(server.received()[before].path, "/svc/");
        EXPECT_TRUE(server.received()[before + 1].body.contains("session_request"));
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('|').toStdString();
}

TEST_F(CheckoutFlow, AFailedSessionStopsTheCheckOut)
{
    checkout(true, false, false, "1");
    server.queue("/svc/", QByteArray("<html>lab</html>"));
    queueReply("<r><s><c>9</c><errortext>Lab offline for maintenance</errortext></s></r>");
    ASSERT_TRUE(run());
    // The lab was reachable but refused the session, so the flow stops with the lab's own words
    // and does not fall back to the offline summary.
    EXPECT_EQ(steps.back(), S::Stopped);
    EXPECT_EQ(alerts, QStringList{"Lab offline for maintenance"});
}

TEST_F(CheckoutFlow, ServiceDownGoesOfflineOnlyWithoutPayment)
{
    // Listening briefly obtains a port that was free; once it is closed again, connections to it
    // are refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString dead = QStringLiteral("http://127.0.0.1:%1/svc/").arg(closed.serverPort());
    closed.close();
    service = std::make_unique<FOLOrderService>(FOLOrderServiceConfig{dead, "7", "12"}, *log);
    // The replacement service does not carry the fixture's alert handler, so it is set again here,
    // before checkout() hands the service to a flow.
    service->onAlert = [this](const QString& text) { alerts << text; };
    service->setTimeoutLimitMs(5000);
    struct Case {
        bool cd, net, other;
        const char* setting;
        bool answer;
        S step;
    };
    // Setting "0" goes offline and "1" meets the alert, both without a question. Only the two disc
    // cases with "2" ask, "No" going offline and "Yes" meeting the alert, which makes the count of
    // 2 below.
    for (const Case& c : {Case{false, false, true, "0", true, S::SummaryOffline}, Case{true, false, false, "1", true, S::NetworkAlert},
                          Case{true, false, false, "2", false, S::SummaryOffline}, Case{true, false, false, "2", true, S::NetworkAlert},
                          Case{false, true, false, "0", true, S::NetworkAlert},
                          Case{false, true, false, "2", true, S::NetworkAlert}}) {
        alerts.clear();
        answer = c.answer;
        checkout(c.cd, c.net, c.other, c.setting);
        ASSERT_TRUE(run());
        EXPECT_EQ(steps.back(), c.step) << c.setting;
        EXPECT_FALSE(flow->bNetConnection);
        EXPECT_EQ(alerts.size(), c.step == S::NetworkAlert ? 1 : 0) << c.setting;
    }
    // The upload that cannot reach the lab does not ask whether to pay online.
    EXPECT_EQ(asked, 2);
}

} // namespace
