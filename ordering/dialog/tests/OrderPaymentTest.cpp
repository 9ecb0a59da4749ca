// An order paid online, inside the real export and order dialog: the lab's service and its
// payment pages answer from 127.0.0.1, the payment page is the real web view.
#include "support/OrderSideFixture.h"

#include "FOLOrderSignIn.h"
#include "FOLOrderUploadView.h"
#include "FOLPaymentView.h"
#include "FOLuBitmapButton.h"
#include "FOLPendingOrders.h"
#include "FOLPendingOrdersView.h"
#include "support/FtpServer.h"

#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QDirIterator>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <unistd.h>

// The web engine's own library frees some of its objects with a size of another type and
// keeps some until the process ends; the checker cannot see into it, so those reports are
// switched off for this program only. fontconfig keeps its cache until the end too.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt6WebEngineCore\n"; }

namespace {

class OrderPaymentTest : public OrderSideFixture {
protected:
    static void SetUpTestSuite()
    {
        // The engine's sandbox refuses to run as root; tests only.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        OrderSideFixture::SetUpTestSuite();
    }
    // Check-out, sign-in and the summary of an internet order, then I agree with the
    // declaration of order 4711 and the payment page at /pay/form; returns on that page.
    void agreeToPaidOrder(int labFtpPort = 0)
    {
        writeLab(server.base() + "/svc/", labFtpPort);
        basketWithPricedAlbum();
        Dialog& d = dialog();
        if (m_beforeOrder)
            m_beforeOrder(d);
        order().otlOrderButton->click();
        chooseMode(text("Internet"));
        reply("<html>lab</html>");
        reply("<r><s><c>0</c></s><content><ocsid>S1</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl>"
              "<upload_type>F</upload_type><online_payment>Y</online_payment></content></r>");
        ASSERT_TRUE(checkOut());
        reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
        reply("<r><s><c>0</c></s><content><email>anna@example.com</email><fname>Anna</fname><lname>Berg</lname>"
              "</content></r>");
        reply("<r><s><c>0</c></s><content><orderproduct><product_id>1</product_id><updprice>12</updprice>"
              "</orderproduct></content></r>");
        order().signIn()->otlSignInUserName->setText("anna@example.com");
        order().signIn()->otlSignInPassword->setText("secret1");
        order().signIn()->otlSignIn->click();
        ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view02); })) << m_alerts.join('|').toStdString();
        reply("<r><s><c>0</c></s><content><order_id>4711</order_id><form_based_payment_url>" +
              (server.base() + "/pay/form").toUtf8() + "</form_based_payment_url><url_success>" +
              (server.base() + "/pay/ok").toUtf8() + "</url_success><url_failure>" +
              (server.base() + "/pay/fail").toUtf8() + "</url_failure></content></r>");
        order().summaryView()->otlIAgree->click();
        finishExport();
    }
    // I agree on the summary: order 4711 is declared and its payment page shown; Back from it
    // ends the session. Returns where the end of the session arrived among the lab's requests.
    int agreeThenBackFromPayment()
    {
        reply(declarationReply());
        order().summaryView()->otlIAgree->click();
        finishExport();
        EXPECT_TRUE(waitFor([&] { return m_dialog->isViewShown(Dialog::view09) && requestsOf("/pay/form") > 0; }, 60000));
        reply("<r><s><c>0</c></s></r>");
        order().paymentView()->otlBack->click();
        EXPECT_TRUE(
            waitFor([&] { return m_dialog->isViewShown(Dialog::view02) && arrivalOf("endsession_request") >= 0; }));
        return arrivalOf("endsession_request");
    }
    // Looks at the dialog as it opened, before the order begins.
    std::function<void(Dialog&)> m_beforeOrder;
    int requestsOf(const QString& path) const { return int(server.requests().count(path)); }
    // Where in the lab's requests the first one of that path, or whose body holds that
    // text, arrived; -1 for none.
    int arrivalOf(const QString& pathOrBody) const
    {
        const std::vector<LocalHttpServer::Request>& all = server.received();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].path == pathOrBody || QString::fromUtf8(all[i].body).contains(pathOrBody))
                return int(i);
        return -1;
    }
    // The payment form goes straight to the success page.
    void payingCustomer()
    {
        server.queue("/pay/form", page("<form>Card</form>", "location.href='/pay/ok';"));
        server.put("/pay/ok", page("<h1>Thank you</h1>"));
    }
    // The upload view has asked the lab how to upload and heard its answer.
    bool uploadAnswered()
    {
        return waitFor([&] {
            FOLOrderUploadView* v = order().uploadView();
            return v && !v->isBusy() && !side->isBusy() && arrivalOf("uploadctrl_request") >= 0;
        }, 60000);
    }
    QStringList declarations() const { return bodies().filter("orderdeclaration_request"); }
    static QByteArray refusal(const QByteArray& text) { return "<r><s><c>9</c><errortext>" + text + "</errortext></s></r>"; }
};

// Whether an upload is paid online is the lab's session answer, at every payment setting
// of the mode: an upload the lab asked payment for goes up only after the payment page
// reached its success page. Declining to pay now ("No" at setting 2) at such a lab is told
// and leaves the customer at the basket. The pending entry says the order owes nothing: it
// was paid, or the lab asked no payment.
struct UploadPayment {
    const char* name;
    const char* session;  // the session's online payment
    const char* setting;  // the upload's payment setting
    int answer;           // to paying online now, where asked: 0 Yes, 1 No
};

void PrintTo(const UploadPayment& u, std::ostream* out) { *out << u.name; }

class UploadPaymentTable : public OrderPaymentTest, public ::testing::WithParamInterface<UploadPayment> {};

TEST_P(UploadPaymentTable, TheLabsSessionDecidesAndNoUnpaidOrderGoesToALabThatAskedForPayment)
{
    const UploadPayment& c = GetParam();
    const bool asked = QString(c.setting) == "2";
    const bool labAsks = QString(c.session) == "Y";
    const bool declined = asked && c.answer == 1;
    setUploadSetting(c.setting);
    m_answers = {c.answer};
    Dialog& d = checkOutOnline(c.session);
    QStringList told;
    if (asked)
        told << text("IDS_MSG_MAKE_PAYMENT");
    if (labAsks && declined) {
        told << text("IDS_MSG_PAY_BEFORE_UPLOAD");
        EXPECT_EQ(m_alerts, told);
        EXPECT_TRUE(d.isViewShown(Dialog::view07));
        EXPECT_TRUE(order().basketView()->otlv7Ccheckout->isEnabled());
        EXPECT_EQ(order().lines().size(), 2u);
        ASSERT_TRUE(waitFor([&] { return !bodies().filter("endsession_request").isEmpty(); }));
        EXPECT_TRUE(bodies().filter("login_request").isEmpty());
        EXPECT_TRUE(pendingOrders().empty());
        return;
    }
    ASSERT_TRUE(d.isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts, told);
    signInAnna(priceReply());
    if (labAsks)
        payingCustomer();
    reply(declarationReply(labAsks));
    reply(refusal("Later"));
    m_alerts.clear();
    order().summaryView()->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(uploadAnswered()) << m_alerts.join('|').toStdString();
    EXPECT_EQ(order().paymentViewMade(), labAsks);
    if (labAsks) {
        ASSERT_GE(arrivalOf("/pay/ok"), 0);
        EXPECT_LT(arrivalOf("/pay/ok"), arrivalOf("uploadctrl_request"));
    }
    const std::vector<FOLPendingOrder> pending = pendingOrders();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(pending.front().payment);
}

INSTANTIATE_TEST_SUITE_P(
    OrderPaymentTest, UploadPaymentTable,
    ::testing::Values(UploadPayment{"LabAsksSetting0", "Y", "0", 0}, UploadPayment{"LabAsksSetting1", "Y", "1", 0},
                      UploadPayment{"LabAsksSetting2Yes", "Y", "2", 0}, UploadPayment{"LabAsksSetting2No", "Y", "2", 1},
                      UploadPayment{"NoPaymentSetting0", "N", "0", 0}, UploadPayment{"NoPaymentSetting1", "N", "1", 0},
                      UploadPayment{"NoPaymentSetting2Yes", "N", "2", 0}, UploadPayment{"NoPaymentSetting2No", "N", "2", 1}),
    [](const ::testing::TestParamInfo<UploadPayment>& info) { return std::string(info.param.name); });

// The declaration's reply through I agree: "0" is paid on its payment page (and without one
// the declaration failed); "23" has nothing to pay online and goes up at once, its payment
// addresses or not, and the upload-control "23" sends the order too.
struct DeclarationCase {
    const char* name;
    const char* code;
    bool pages;
};

void PrintTo(const DeclarationCase& c, std::ostream* out) { *out << c.name; }

class DeclarationReplies : public OrderPaymentTest, public ::testing::WithParamInterface<DeclarationCase> {};

TEST_P(DeclarationReplies, NothingToPayGoesUpWithoutThePaymentPage)
{
    const DeclarationCase& c = GetParam();
    const bool goesUp = QString(c.code) == "23";
    QTemporaryDir lab;
    FtpServer ftp(lab.path());
    ASSERT_NE(ftp.port(), 0);
    server.put("/pay/form", page("<form>Card</form>"));
    checkedOutOnline("Y");
    signInAnna(priceReply());
    reply(declarationReply(c.pages, c.code));
    if (goesUp) {
        reply(QByteArray(uploadControl(ftp.port())).replace("<c>0</c>", "<c>23</c>"));
        reply("<html>lab</html>");
        for (int i = 0; i < 3; ++i)
            reply("<r><s><c>0</c></s></r>");
    } else {
        reply("<r><s><c>0</c></s></r>");
    }
    m_alerts.clear();
    order().summaryView()->otlIAgree->click();
    finishExport();
    FOLOrderUploadView* upload = nullptr;
    if (goesUp) {
        ASSERT_TRUE(waitFor([&] {
            upload = order().uploadView();
            return upload && upload->otlUploadOk->isVisibleTo(upload);
        }, 60000)) << m_alerts.join('|').toStdString();
        EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
        const QString folder = m_dialog->m_strOrderFolderName;
        EXPECT_EQ(contents(lab.path() + "/" + folder), contents(app() + "/Order/" + folder));
        EXPECT_EQ(finishStatuses(), (QStringList{"F", "T"}));
    } else if (c.pages) {
        ASSERT_TRUE(waitFor([&] { return m_dialog->isViewShown(Dialog::view09) && requestsOf("/pay/form") > 0; }, 60000))
            << m_alerts.join('|').toStdString();
        EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    } else {
        ASSERT_TRUE(waitFor([&] { return !declarations().isEmpty() && !side->isBusy(); }));
        EXPECT_EQ(m_alerts, QStringList{text("IDS_ORDER_NO_PAYMENT_PAGE")});
        EXPECT_TRUE(m_dialog->isViewShown(Dialog::view02));
    }
    EXPECT_EQ(order().paymentViewMade(), !goesUp && c.pages);
    EXPECT_EQ(arrivalOf("uploadctrl_request") >= 0, goesUp);
}

INSTANTIATE_TEST_SUITE_P(OrderPaymentTest, DeclarationReplies,
                         ::testing::Values(DeclarationCase{"Code0WithPaymentPages", "0", true},
                                           DeclarationCase{"Code0WithoutPaymentPages", "0", false},
                                           DeclarationCase{"Code23WithPaymentPages", "23", true},
                                           DeclarationCase{"Code23WithoutPaymentPages", "23", false}),
                         [](const ::testing::TestParamInfo<DeclarationCase>& info) { return std::string(info.param.name); });

// The lab's answers to the upload control of a declared order, for a paying customer, a
// partner and an order the lab declared "23" (nothing due): a time-out names the transfer
// to the lab's server and that Retry goes on from there. Every other answer is told in the
// lab's words (or the connection's), offers Retry, and keeps the order pending as it is,
// owing nothing (paid, a partner's, nothing due); Retry asks the same session again and
// nothing is declared or paid anew. One order per customer: Retry leads from one answer to
// the next, so the pages are rendered once.
struct UploadControlCustomer {
    const char* name;
    const char* partner;
    const char* declaration;  // the declaration's reply code
};

void PrintTo(const UploadControlCustomer& c, std::ostream* out) { *out << c.name; }

class UploadControlReplies : public OrderPaymentTest, public ::testing::WithParamInterface<UploadControlCustomer> {};

TEST_P(UploadControlReplies, EveryRefusalIsToldInTheLabsWordsAndRetriedInTheSameSession)
{
    const UploadControlCustomer& c = GetParam();
    const bool paying = QString(c.partner) == "false" && QString(c.declaration) == "0";
    checkedOutOnline("Y");
    signInAnna(priceReply(), c.partner);
    // The form pays at once the first time; later the customer is seen to pay.
    payingCustomer();
    server.put("/pay/form", page("<form>Card</form>"));
    reply(declarationReply(true, c.declaration));
    LocalHttpServer::Resource cut;
    cut.hangUp = true;
    LocalHttpServer::Resource late{refusal("Too late")};
    late.delayMs = 4000;
    const QString maintenance = "Server maintenance until 14:00, please retry later";
    struct Row {
        const char* name;
        std::function<void()> lab;
        QString told;  // the alert's text (part of it); empty: the connection's own words
        int requests;  // upload-control requests the lab receives
    };
    const Row rows[] = {
        {"maintenance", [&] { reply("<r><s><c>5</c><errortext>" + maintenance.toUtf8() + "</errortext></s></r>"); },
         maintenance, 1},
        {"other code", [&] { reply("<r><s><c>7</c></s></r>"); }, "(code 7)", 1},
        {"cut connection", [&] {
             server.queue("/svc/", cut);
             server.queue("/svc/", cut);
         }, {}, 2},
        {"time-out", [&] {
             order().service().setTimeoutLimitMs(1000);
             server.queue("/svc/", late);
             server.queue("/svc/", late);
         }, text("IDS_MSG_UPLOAD_TIMEOUT"), 2},
    };
    bool agreed = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int controls = int(bodies().filter("uploadctrl_request").size());
        const int forms = requestsOf("/pay/form");
        row.lab();
        m_alerts.clear();
        const bool agreedBefore = agreed;
        if (!agreed) {
            order().summaryView()->otlIAgree->click();
            finishExport();
            agreed = true;
        } else {
            order().uploadView()->otlUploadRetry->click();
        }
        // The paying customer went through the form once, before the first answer.
        const int formsThen = forms + (paying && !agreedBefore ? 1 : 0);
        const auto answered = [&] {
            return !side->isBusy() && bodies().filter("uploadctrl_request").size() == controls + row.requests &&
                   requestsOf("/pay/form") == formsThen &&
                   order().uploadView()->otlUploadRetry->isVisibleTo(order().uploadView());
        };
        ASSERT_TRUE(waitFor(answered, 60000)) << m_alerts.join('|').toStdString();
        order().service().setTimeoutLimitMs(0);
        EXPECT_TRUE(bodies().filter("uploadctrl_request").last().contains("<ocsid>S1</ocsid>"));
        EXPECT_EQ(declarations().size(), 1);
        ASSERT_EQ(m_alerts.size(), 1) << m_alerts.join('|').toStdString();
        if (!row.told.isEmpty()) {
            EXPECT_TRUE(m_alerts.front().contains(row.told)) << m_alerts.front().toStdString();
            EXPECT_TRUE(order().uploadView()->otlUploadMsg->text().contains(row.told));
        }
        EXPECT_TRUE(m_dialog->isViewShown(Dialog::view10));
        const std::vector<FOLPendingOrder> pending = pendingOrders();
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending.front().id, "4711");
        EXPECT_TRUE(pending.front().payment);
    }
}

INSTANTIATE_TEST_SUITE_P(OrderPaymentTest, UploadControlReplies,
                         ::testing::Values(UploadControlCustomer{"Paying", "false", "0"},
                                           UploadControlCustomer{"Partner", "true", "0"},
                                           UploadControlCustomer{"NothingDue", "false", "23"}),
                         [](const ::testing::TestParamInfo<UploadControlCustomer>& info) {
                             return std::string(info.param.name);
                         });

// The lab refuses the upload of a declared order after the order's payment reached the
// success page, or of one the lab declared with nothing to pay ("23"): as not paid, in the
// words the program knows, or for a reason of its own in other words. The order waits among
// the pending orders, owing nothing, before the lab is asked where to upload it. A refusal as
// not paid tells the customer at once, by the order's number, that it was paid (or that no
// payment was asked) and to contact the lab; any other refusal is told in the lab's words
// with Retry, and the same refusal coming back tells them to contact the lab. Nothing is paid
// or declared again, no Retry asks for the same refusal once more, and OK leaves the order
// pending to be sent later.
struct NotPaid {
    const char* name;
    const char* declaration;  // "0": paid on the payment page; "23": nothing to pay
    const char* code;         // the refusal's code
    const char* words;        // the refusal's text; none: the program's own "not paid" text
    const char* told;         // the advice the customer is given in the end
    bool twice;               // the lab's own words first, Retry, then the same refusal again
};

void PrintTo(const NotPaid& c, std::ostream* out) { *out << c.name; }

class NotPaidRefusals : public OrderPaymentTest, public ::testing::WithParamInterface<NotPaid> {};

TEST_P(NotPaidRefusals, APaidOrNothingDueOrderWaitsPendingAndIsTakenUpWithTheLab)
{
    const NotPaid& c = GetParam();
    const bool paid = QString(c.declaration) == "0";
    checkedOutOnline("Y");
    signInAnna(priceReply("5.00"));
    payingCustomer();
    reply(declarationReply(true, c.declaration));
    // The lab takes a moment to answer where the order goes: the pending orders are looked
    // at meanwhile.
    const QByteArray words = c.words ? QByteArray(c.words) : text("IDS_UPLOAD_GATWAY").toUtf8();
    LocalHttpServer::Resource refused{"<r><s><c>" + QByteArray(c.code) + "</c><errortext>" + words + "</errortext></s></r>"};
    refused.delayMs = 1500;
    server.queue("/svc/", refused);
    if (c.twice)
        server.queue("/svc/", refused);
    m_alerts.clear();
    order().summaryView()->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return arrivalOf("uploadctrl_request") >= 0; }, 60000)) << m_alerts.join('|').toStdString();
    const std::vector<FOLPendingOrder> asked = pendingOrders();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().id, "4711");
    EXPECT_TRUE(asked.front().payment);

    ASSERT_TRUE(uploadAnswered()) << m_alerts.join('|').toStdString();
    FOLOrderUploadView* upload = order().uploadView();
    if (c.twice) {
        // The first time, the lab's reason is all there is to tell, and asking again may help.
        ASSERT_EQ(m_alerts.size(), 1) << m_alerts.join('|').toStdString();
        EXPECT_EQ(m_alerts.front().toStdString(), words.toStdString());
        ASSERT_TRUE(upload->otlUploadRetry->isVisibleTo(upload));
        EXPECT_TRUE(pendingHolds("4711"));
        m_alerts.clear();
        upload->otlUploadRetry->click();
        ASSERT_TRUE(waitFor([&] {
            return !upload->isBusy() && !side->isBusy() && bodies().filter("uploadctrl_request").size() == 2 &&
                   upload->otlUploadOk->isVisibleTo(upload);
        }, 60000)) << m_alerts.join('|').toStdString();
    }
    // Anything the refusal would set off (the payment page again, a new declaration) has
    // its moment to reach the lab.
    waitFor([] { return false; }, 1500);
    const QString told = FOLMac_Edtr_Alert::text(QLatin1String(c.told), "4711", "4711");
    ASSERT_EQ(m_alerts.size(), 1) << m_alerts.join('|').toStdString();
    EXPECT_TRUE(m_alerts.front().startsWith(told)) << m_alerts.front().toStdString();
    EXPECT_TRUE(m_alerts.front().contains(QString::fromUtf8(words)));
    EXPECT_TRUE(upload->otlUploadMsg->text().startsWith(told)) << upload->otlUploadMsg->text().toStdString();
    EXPECT_TRUE(m_dialog->isViewShown(Dialog::view10));
    EXPECT_FALSE(upload->otlUploadRetry->isVisibleTo(upload));
    EXPECT_TRUE(upload->otlUploadOk->isVisibleTo(upload));
    EXPECT_EQ(declarations().size(), 1);
    EXPECT_EQ(bodies().filter("uploadctrl_request").size(), c.twice ? 2 : 1);
    EXPECT_EQ(requestsOf("/pay/form"), paid ? 1 : 0);
    EXPECT_EQ(requestsOf("/pay/ok"), paid ? 1 : 0);
    EXPECT_TRUE(finishStatuses().isEmpty());

    upload->otlUploadOk->click();
    ASSERT_TRUE(waitFor([&] { return !m_dialog->isVisible(); }));
    const std::vector<FOLPendingOrder> after = pendingOrders();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.front().id, "4711");
    EXPECT_TRUE(after.front().payment);
}

INSTANTIATE_TEST_SUITE_P(
    OrderPaymentTest, NotPaidRefusals,
    ::testing::Values(
        NotPaid{"PaidRefusedInTheProgramsWords", "0", "9", nullptr, "IDS_MSG_UNPAID_PAID", false},
        NotPaid{"PaidRefusedInTheEnglishWordsOtherwiseWritten", "0", "31", " payment  NOT received. ", "IDS_MSG_UNPAID_PAID",
                false},
        NotPaid{"PaidRefusedTwiceInOtherWords", "0", "12", "The order has no payment yet", "IDS_MSG_REFUSED_AGAIN", true},
        NotPaid{"NothingDueRefusedInTheProgramsWords", "23", "9", nullptr, "IDS_MSG_UNPAID_NONE_ASKED", false},
        NotPaid{"NothingDueRefusedTwiceInOtherWords", "23", "7", "The order has no payment yet", "IDS_MSG_REFUSED_AGAIN",
                true}),
    [](const ::testing::TestParamInfo<NotPaid>& info) { return std::string(info.param.name); });

// Back from the payment page, the order goes on in a new session whose price update fails.
// Going on at the prices shown ("Yes"), the order keeps the shipping it was shown and is
// declared at the total seen, shipping included, with nothing more to say than what the
// lab did not send. Not going on ("No"), the summary keeps that total and shipping, nothing
// is declared, and the next I agree prices the order in that session before it declares it
// there, at the same figures. The same holds when the new session first refuses the bill-to
// change the customer made before Back: the summary comes back at the address the lab knows,
// with the shipping it showed, and only the customer's next I agree declares.
struct PriceFailure {
    const char* name;
    bool goOn;        // "Yes" to going on at the prices shown
    bool billRefused; // the bill-to changed before Back is refused when sent again
    bool shipTo = false; // the ship-to was changed before Back too, and is taken when sent again
};

void PrintTo(const PriceFailure& c, std::ostream* out) { *out << c.name; }

class PriceFailureAfterBack : public OrderPaymentTest, public ::testing::WithParamInterface<PriceFailure> {};

TEST_P(PriceFailureAfterBack, KeepsTheShippingShown)
{
    const PriceFailure& c = GetParam();
    server.put("/pay/form", page("<form>Card</form>"));
    Dialog& d = checkedOutOnline("Y");
    signInAnna(priceReply("5.00"));
    ASSERT_TRUE(order().summary().shipping);
    if (c.billRefused) {
        order().runSheet = [](QDialog& sheet) {
            auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
            if (s)
                s->otlEditAdd->setText(s->windowTitle() == text("IDS_STR_BILL_TO") ? "Lindenweg 7" : "Seeweg 3");
            return s != nullptr;
        };
        reply("<r><s><c>0</c></s></r>");
        order().summaryView()->otlEditBill->click();
        ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view02); }));
        if (c.shipTo) {
            reply("<r><s><c>0</c></s></r>");
            reply(priceReply("5.00"));
            order().summaryView()->otlShipEditBtn->click();
            ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view02); }));
        }
        order().runSheet = {};
    }
    const QString shown = FOLMoneyText(order().summary().netAmount);
    const int ended = agreeThenBackFromPayment();
    ASSERT_GE(ended, 0);

    reply("<r><s><c>0</c></s><content><ocsid>S2</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y</online_payment>"
          "<Discount_Coupon>Y</Discount_Coupon></content></r>");
    reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
    QStringList expected{"session_request", "login_request"};
    QStringList alerts;
    m_answers.clear();
    if (c.billRefused) {
        reply("<r><s><c>5</c><errortext>Address not known here</errortext></s></r>");
        expected << "BillingAddchange_request";
        alerts << "Address not known here";
        m_answers << 0;
        if (c.shipTo) {
            reply("<r><s><c>0</c></s></r>");
            expected << "ShipAddchange_request";
        }
    }
    reply("<r><s><c>5</c><errortext>No prices today</errortext></s></r>");
    expected << "priceupdate_request_1point5";
    alerts << text("IDS_PRICEUPDATE_ERROR_MSG");
    m_answers << (c.goOn ? 0 : 1);
    m_alerts.clear();
    order().summaryView()->otlIAgree->click();
    finishExport();
    const bool stopsAtTheSummary = !c.goOn || c.billRefused;
    if (stopsAtTheSummary) {
        ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view02) && m_alerts.size() == alerts.size(); }))
            << m_alerts.join('|').toStdString();
        EXPECT_EQ(m_alerts.join('|').toStdString(), alerts.join('|').toStdString());
        EXPECT_EQ(declarations().size(), 1);
        EXPECT_TRUE(order().summary().shipping);
        EXPECT_EQ(order().summaryView()->otlShipTextValue->text(), "5.00");
        EXPECT_EQ(FOLMoneyText(order().summary().netAmount).toStdString(), shown.toStdString());
        if (!c.goOn) {
            reply(priceReply("5.00"));
            expected << "priceupdate_request_1point5";
        }
        alerts.clear();
    }
    expected << "orderdeclaration_request";
    reply(declarationReply(true, "0", "4712"));
    m_alerts.clear();
    m_answers = {0};
    if (stopsAtTheSummary) {
        order().summaryView()->otlIAgree->click();
        finishExport();
    }
    ASSERT_TRUE(waitFor([&] { return declarations().size() == 2 && d.isViewShown(Dialog::view09); }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts.join('|').toStdString(), alerts.join('|').toStdString());
    EXPECT_TRUE(order().summary().shipping);
    EXPECT_EQ(FOLMoneyText(order().summary().netAmount).toStdString(), shown.toStdString());

    QStringList roots;
    static const QRegularExpression doctype("<!DOCTYPE (\\w+)");
    for (const QString& b : bodies().mid(ended + 1))
        roots << doctype.match(b).captured(1);
    EXPECT_EQ(roots, expected);
    EXPECT_TRUE(declarations().last().contains("<ocsid>S2</ocsid>"));
    if (c.billRefused) {
        // The lab keeps the bill-to it knows, and hears the ship-to the customer chose.
        EXPECT_FALSE(order().summaryView()->otlBillBlock->text().contains("Lindenweg 7"));
        EXPECT_FALSE(orderXml().contains("Lindenweg 7"));
        const QStringList ships = bodies().mid(ended + 1).filter("ShipAddchange_request");
        EXPECT_EQ(ships.size(), c.shipTo ? 1 : 0);
        if (c.shipTo)
            EXPECT_TRUE(ships.value(0).contains("Seeweg 3")) << ships.value(0).toStdString();
    }
    for (const QString& document : {declarations().last(), orderXml()}) {
        EXPECT_EQ(attributeOf(document, "order", "Shipping_Id"), "3");
        EXPECT_EQ(attributeOf(document, "order", "Shiping_name"), "Post");
        EXPECT_EQ(attributeOf(document, "order", "Shippingamount"), "5.00");
        EXPECT_EQ(attributeOf(document, "order", "Total"), shown);
    }
    EXPECT_TRUE(pendingOrders().empty());
}

INSTANTIATE_TEST_SUITE_P(OrderPaymentTest, PriceFailureAfterBack,
                         ::testing::Values(PriceFailure{"GoingOnAtThePricesShown", true, false},
                                           PriceFailure{"NotGoingOnThenPricedNextTime", false, false},
                                           PriceFailure{"BillToRefusedThenGoingOn", true, true},
                                           PriceFailure{"BillToRefusedThenNotGoingOn", false, true},
                                           PriceFailure{"BillToRefusedShipToTakenThenGoingOn", true, true, true}),
                         [](const ::testing::TestParamInfo<PriceFailure>& info) { return std::string(info.param.name); });

// Back from the payment page ends the session. What follows goes to a new one, as a whole
// order: a coupon entered after Back goes there once the customer signed in to it again,
// the order was priced and its first coupon redeemed there again; I agree declares in that
// session, with the summary's shipping id, name and amount together and its total.
TEST_F(OrderPaymentTest, AfterBackTheOrderGoesOnWholeInANewSignedInSession)
{
    server.put("/pay/form", page("<form>Card</form>"));
    Dialog& d = checkedOutOnline("Y");
    signInAnna(priceReply("5.00"));
    const auto discount = [](const char* percent) {
        return "<r><s><c>0</c></s><discount_type>Percentage</discount_type><content><orderproduct><product_id>1"
               "</product_id><product_type_id>2</product_type_id><pages>26</pages><price>12</price><discount>" +
               QByteArray(percent) + "</discount></orderproduct></content></r>";
    };
    FOLOrderSummaryView* summary = order().summaryView();
    summary->otlEnterCoupenCodeValue->setText("TEN");
    reply(discount("10"));
    summary->otlGetDiscount->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    const int ended = agreeThenBackFromPayment();
    ASSERT_GE(ended, 0);

    reply("<r><s><c>0</c></s><content><ocsid>S2</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y</online_payment>"
          "<Discount_Coupon>Y</Discount_Coupon></content></r>");
    reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
    reply(priceReply("5.00"));
    reply(discount("10"));
    reply(discount("20"));
    m_alerts.clear();
    summary->otlEnterCoupenCodeValue->setText("TWENTY");
    summary->otlGetDiscount->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy() && bodies().filter("Disc_Code_Request").size() >= 3; }))
        << bodies().mid(ended).join("\n----\n").toStdString();
    reply(declarationReply(true, "0", "4712"));
    summary->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return declarations().size() == 2 && d.isViewShown(Dialog::view09); }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();

    // What the lab received after the end of the first session, in order, all in the second.
    const QStringList after = bodies().mid(ended + 1);
    QStringList roots;
    static const QRegularExpression doctype("<!DOCTYPE (\\w+)");
    for (const QString& b : after)
        roots << doctype.match(b).captured(1);
    EXPECT_EQ(roots, (QStringList{"session_request", "login_request", "priceupdate_request_1point5",
                                  "Disc_Code_Request_1point6", "Disc_Code_Request_1point6", "orderdeclaration_request"}));
    for (qsizetype i = 1; i < after.size(); ++i)
        EXPECT_TRUE(after[i].contains("<ocsid>S2</ocsid>")) << after[i].left(300).toStdString();
    ASSERT_EQ(after.size(), 6);
    EXPECT_TRUE(after[1].contains("anna@example.com"));
    EXPECT_TRUE(after[3].contains(">TEN<"));
    EXPECT_TRUE(after[4].contains(">TWENTY<"));
    const QString total = FOLMoneyText(order().summary().netAmount);
    EXPECT_TRUE(order().summary().shipping);
    for (const QString& document : {after.last(), orderXml()}) {
        EXPECT_EQ(attributeOf(document, "order", "Shipping_Id"), "3");
        EXPECT_EQ(attributeOf(document, "order", "Shiping_name"), "Post");
        EXPECT_EQ(attributeOf(document, "order", "Shippingamount"), "5.00");
        EXPECT_EQ(attributeOf(document, "order", "Total"), total);
        EXPECT_EQ(attributeOf(document, "Disc_Code", "id"), "TWENTY");
    }
}

// After Back from the payment page the lab refuses the sign-in the dialog still holds: the
// customer is asked, signs in again, and the order goes on to its declaration at once in
// that session, which first hears the bill-to and ship-to addresses the customer changed
// in the session that ended.
TEST_F(OrderPaymentTest, AfterBackASecondSignInDeclaresTheOrderWithItsChangedAddresses)
{
    server.put("/pay/form", page("<form>Card</form>"));
    Dialog& d = checkedOutOnline("Y");
    signInAnna(priceReply("5.00"));
    order().runSheet = [](QDialog& sheet) {
        auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
        if (s) {
            s->otlEditAdd->setText(s->windowTitle() == text("IDS_STR_BILL_TO") ? "Lindenweg 7" : "Seeweg 3");
            s->otlEditCity->setText("Zurich");
        }
        return s != nullptr;
    };
    FOLOrderSummaryView* summary = order().summaryView();
    reply("<r><s><c>0</c></s></r>");
    summary->otlEditBill->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    reply("<r><s><c>0</c></s></r>");
    reply(priceReply("5.00"));
    summary->otlShipEditBtn->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view02); }));
    const int ended = agreeThenBackFromPayment();
    ASSERT_GE(ended, 0);

    // I agree: a new session, in which the lab refuses the sign-in the dialog holds.
    reply("<r><s><c>0</c></s><content><ocsid>S2</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y</online_payment>"
          "<Discount_Coupon>Y</Discount_Coupon></content></r>");
    reply("<r><s><c>9</c><errortext>Password expired</errortext></s></r>");
    m_alerts.clear();
    summary->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view05) && !side->isBusy(); }))
        << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts, QStringList{"Password expired"});

    // Signed in again, the order goes on with nothing more to press.
    reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
    reply("<r><s><c>0</c></s><content><email>anna@example.com</email><fname>Anna</fname><lname>Berg</lname>"
          "<Billadd1>Main St 1</Billadd1><Billcity>Bern</Billcity><Shipcity>Basel</Shipcity></content></r>");
    reply("<r><s><c>0</c></s></r>");
    reply("<r><s><c>0</c></s></r>");
    reply(priceReply("5.00"));
    reply(declarationReply(true, "0", "4712"));
    order().signIn()->otlSignInPassword->setText("secret2");
    order().signIn()->otlSignIn->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view09) && declarations().size() == 2; },
                        60000))
        << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts, QStringList{"Password expired"});

    const QStringList after = bodies().mid(ended + 1);
    QStringList roots;
    static const QRegularExpression doctype("<!DOCTYPE (\\w+)");
    for (const QString& b : after)
        roots << doctype.match(b).captured(1);
    EXPECT_EQ(roots, (QStringList{"session_request", "login_request", "login_request", "userinfo_request",
                                  "BillingAddchange_request", "ShipAddchange_request", "priceupdate_request_1point5",
                                  "orderdeclaration_request"}));
    for (qsizetype i = 1; i < after.size(); ++i)
        EXPECT_TRUE(after[i].contains("<ocsid>S2</ocsid>")) << after[i].left(300).toStdString();
    const QStringList bills = after.filter("BillingAddchange_request");
    const QStringList ships = after.filter("ShipAddchange_request");
    ASSERT_EQ(bills.size(), 1);
    ASSERT_EQ(ships.size(), 1);
    EXPECT_TRUE(bills.front().contains("Lindenweg 7")) << bills.front().toStdString();
    EXPECT_TRUE(ships.front().contains("Seeweg 3")) << ships.front().toStdString();
    EXPECT_TRUE(after.filter("priceupdate_request").value(0).contains("Zurich"));
    const QString xml = orderXml();
    EXPECT_TRUE(xml.contains("<Billadd1>Lindenweg 7</Billadd1>")) << xml.left(900).toStdString();
    EXPECT_TRUE(xml.contains("<Billcity>Zurich</Billcity>"));
    // The order's pages were saved once more for the second declaration; the first
    // declaration's folder is gone.
    EXPECT_EQ(QDir(app() + "/Order").entryList({"Order_*"}, QDir::Dirs).size(), 1);
}

// After Back from the payment page the lab refuses the sign-in the dialog holds, and the
// customer is asked to sign in again. The same customer goes on with the order as the lab
// received it: a bill-to change made after Back is on the summary, in the declaration and
// in "Order.xml"; a ship-to change on the summary and in the prices asked in the new
// session ("Order.xml" has no ship-to); and the coupon redeemed before counts, redeemed
// again in the new session.
// A different customer starts afresh: no coupon or discount of the first, and nothing of the
// first customer (address change, coupon, e-mail) reaches the lab in their session; the
// summary they see waits for their I agree, the export settings theirs again.
struct SecondSignIn {
    const char* name;
    bool sameCustomer;
    bool billTo;  // the bill-to is changed after Back (and asks for the sign-in)
    bool coupon;  // a coupon was redeemed before Back
    bool shipTo;  // the ship-to is changed after Back (and asks for the sign-in)
};

void PrintTo(const SecondSignIn& c, std::ostream* out) { *out << c.name; }

class SecondSignInTable : public OrderPaymentTest, public ::testing::WithParamInterface<SecondSignIn> {
protected:
    static QByteArray discount(const char* percent)
    {
        return "<r><s><c>0</c></s><discount_type>Percentage</discount_type><content><orderproduct><product_id>1"
               "</product_id><product_type_id>2</product_type_id><pages>26</pages><price>12</price><discount>" +
               QByteArray(percent) + "</discount></orderproduct></content></r>";
    }
};

TEST_P(SecondSignInTable, TheSameCustomerKeepsTheOrderAndAnotherStartsAfresh)
{
    const SecondSignIn& c = GetParam();
    server.put("/pay/form", page("<form>Card</form>"));
    Dialog& d = checkedOutOnline("Y");
    signInAnna(priceReply("5.00"));
    FOLOrderSummaryView* summary = order().summaryView();
    const FOLDecimal undiscounted = order().summary().netAmount;
    // The export settings as before I agree, to be the customer's again on a summary that
    // waits for the next I agree.
    const QString folderBefore = d.m_pExportPathTextField->text();
    ASSERT_TRUE(d.m_pExportPathTextField->isEnabled());
    if (c.coupon) {
        summary->otlEnterCoupenCodeValue->setText("TEN");
        reply(discount("10"));
        summary->otlGetDiscount->click();
        ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
        ASSERT_NE(order().summary().netAmount, undiscounted);
    }
    // Anna's comment to the lab goes with her order only.
    order().runSheet = [](QDialog& sheet) {
        auto* s = dynamic_cast<FOLOrderCommentSheet*>(&sheet);
        if (s)
            s->otlv7TOrderCmntTextField->setPlainText("call me at 079 555 12 12");
        return s != nullptr;
    };
    summary->otlv2COrderComment->click();
    order().runSheet = {};
    const FOLDecimal shown = order().summary().netAmount;
    const int ended = agreeThenBackFromPayment();
    ASSERT_GE(ended, 0);

    // A new session, in which the lab refuses the sign-in the dialog holds.
    reply("<r><s><c>0</c></s><content><ocsid>S2</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y</online_payment>"
          "<Discount_Coupon>Y</Discount_Coupon></content></r>");
    reply("<r><s><c>9</c><errortext>Password expired</errortext></s></r>");
    m_alerts.clear();
    if (c.billTo || c.shipTo) {
        order().runSheet = [](QDialog& sheet) {
            auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
            if (s) {
                s->otlEditAdd->setText("Lindenweg 7");
                s->otlEditCity->setText("Zurich");
            }
            return s != nullptr;
        };
        (c.billTo ? summary->otlEditBill : summary->otlShipEditBtn)->click();
    } else {
        summary->otlIAgree->click();
        finishExport();
    }
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view05) && !side->isBusy(); }))
        << m_alerts.join('|').toStdString();

    // Signed in again: the same customer, or another one.
    const int signedIn = int(bodies().size());
    reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
    if (c.sameCustomer) {
        reply("<r><s><c>0</c></s><content><email>anna@example.com</email><fname>Anna</fname><lname>Berg</lname>"
              "<Billadd1>Main St 1</Billadd1><Billcity>Bern</Billcity><Shipcity>Basel</Shipcity></content></r>");
        reply(priceReply("5.00"));
        if (c.coupon)
            reply(discount("10"));
        if (c.billTo)
            reply("<r><s><c>0</c></s></r>");
        else if (c.shipTo) {
            reply("<r><s><c>0</c></s></r>");
            reply(priceReply("5.00"));  // asked again for the new ship-to
        } else
            reply(declarationReply(true, "0", "4712"));
        order().signIn()->otlSignInPassword->setText("secret2");
    } else {
        reply("<r><s><c>0</c></s><content><email>bob@example.com</email><fname>Bob</fname><lname>Keller</lname>"
              "<Billadd1>Hauptgasse 2</Billadd1><Billcity>Thun</Billcity><Shipcity>Thun</Shipcity></content></r>");
        reply(priceReply("5.00"));
        order().signIn()->otlSignInUserName->setText("bob@example.com");
        order().signIn()->otlSignInPassword->setText("secret3");
    }
    order().signIn()->otlSignIn->click();
    ASSERT_TRUE(waitFor([&] {
        return !side->isBusy() && (d.isViewShown(Dialog::view02) || declarations().size() == 2);
    }, 60000)) << m_alerts.join('|').toStdString();
    if (declarations().size() < 2) {
        ASSERT_TRUE(d.isViewShown(Dialog::view02));
        if (c.sameCustomer && c.billTo)
            EXPECT_TRUE(summary->otlBillBlock->text().contains("Lindenweg 7")) << summary->otlBillBlock->text().toStdString();
        EXPECT_TRUE(d.m_pExportPathTextField->isEnabled()) << "the export settings stay greyed on the summary";
        EXPECT_EQ(d.m_pExportPathTextField->text().toStdString(), folderBefore.toStdString());
        // Nothing of this customer's order is saved yet.
        EXPECT_EQ(d.otlUploadSaveOrderText->text().toStdString(), std::string());
        reply(declarationReply(true, "0", "4712"));
        summary->otlIAgree->click();
        finishExport();
    }
    ASSERT_TRUE(waitFor([&] { return declarations().size() == 2 && d.isViewShown(Dialog::view09); }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts, QStringList{"Password expired"});

    // Everything after the end of the first session went to the second.
    const QStringList after = bodies().mid(ended + 1);
    for (qsizetype i = 1; i < after.size(); ++i)
        EXPECT_TRUE(after[i].contains("<ocsid>S2</ocsid>")) << after[i].left(300).toStdString();
    const QStringList second = bodies().mid(signedIn);
    const QString declaration = declarations().last();
    const QString xml = orderXml();
    if (c.sameCustomer) {
        const char* street = c.billTo ? "Lindenweg 7" : "Main St 1";
        EXPECT_TRUE(summary->otlBillBlock->text().contains(street)) << summary->otlBillBlock->text().toStdString();
        EXPECT_TRUE(xml.contains(QString("<Billadd1>%1</Billadd1>").arg(street))) << xml.left(900).toStdString();
        // The lab has the order's bill-to from the change sent in its session.
        EXPECT_EQ(second.filter("BillingAddchange_request").size(), c.billTo ? 1 : 0);
        if (c.billTo)
            EXPECT_TRUE(second.filter("BillingAddchange_request").value(0).contains("Lindenweg 7"));
        // The ship-to the lab took in the new session is the order's: on the summary and in
        // the prices the lab was asked last.
        EXPECT_EQ(second.filter("ShipAddchange_request").size(), c.shipTo ? 1 : 0);
        if (c.shipTo) {
            EXPECT_TRUE(second.filter("ShipAddchange_request").value(0).contains("Lindenweg 7"));
            EXPECT_TRUE(summary->otlShipBlock->text().contains("Lindenweg 7")) << summary->otlShipBlock->text().toStdString();
            EXPECT_TRUE(second.filter("priceupdate_request").last().contains("Zurich"));
        }
        EXPECT_EQ(second.filter("Disc_Code_Request").size(), c.coupon ? 1 : 0);
        EXPECT_EQ(order().summary().netAmount, shown);
        EXPECT_TRUE(declaration.contains("call me at 079 555 12 12")) << declaration.left(900).toStdString();
        EXPECT_TRUE(xml.contains("call me at 079 555 12 12")) << xml.left(900).toStdString();
        for (const QString& document : {declaration, xml}) {
            EXPECT_EQ(attributeOf(document, "Disc_Code", "id"), c.coupon ? "TEN" : "");
            EXPECT_EQ(attributeOf(document, "order", "Total"), FOLMoneyText(shown));
        }
        return;
    }
    // The other customer: nothing of Anna's in his session, no discount on his summary.
    for (const QString& b : second)
        for (const char* hers : {"anna@example.com", "Lindenweg", "Main St 1", ">TEN<", "call me at"})
            EXPECT_FALSE(b.contains(hers)) << hers << " in " << b.left(300).toStdString();
    EXPECT_TRUE(second.filter("Disc_Code_Request").isEmpty());
    EXPECT_TRUE(second.filter("BillingAddchange_request").isEmpty());
    EXPECT_TRUE(summary->otlEnterCoupenCodeValue->text().isEmpty());
    EXPECT_TRUE(summary->otlBillBlock->text().contains("Hauptgasse 2")) << summary->otlBillBlock->text().toStdString();
    EXPECT_EQ(order().summary().netAmount, undiscounted);
    for (const QString& document : {declaration, xml}) {
        EXPECT_EQ(attributeOf(document, "Disc_Code", "id"), "");
        EXPECT_EQ(attributeOf(document, "order", "Total"), FOLMoneyText(undiscounted));
        for (const char* hers : {"anna@example.com", "Lindenweg", "Main St 1", "call me at"})
            EXPECT_FALSE(document.contains(hers)) << hers;
    }
    EXPECT_TRUE(xml.contains("<Billadd1>Hauptgasse 2</Billadd1>")) << xml.left(900).toStdString();
    EXPECT_TRUE(xml.contains("bob@example.com"));
}

INSTANTIATE_TEST_SUITE_P(OrderPaymentTest, SecondSignInTable,
                         ::testing::Values(SecondSignIn{"SameCustomerBillTo", true, true, false, false},
                                           SecondSignIn{"SameCustomerCoupon", true, false, true, false},
                                           SecondSignIn{"SameCustomerBoth", true, true, true, false},
                                           SecondSignIn{"SameCustomerShipTo", true, false, false, true},
                                           SecondSignIn{"OtherCustomerBillTo", false, true, false, false},
                                           SecondSignIn{"OtherCustomerCoupon", false, false, true, false},
                                           SecondSignIn{"OtherCustomerBoth", false, true, true, false}),
                         [](const ::testing::TestParamInfo<SecondSignIn>& info) { return std::string(info.param.name); });

// Back from the payment page ends the order's session; a bill-to change after it opens a new
// one, in which the lab refuses the sign-in the dialog holds, and the customer signs in again
// there. Closing the dialog at the summary ends that session too: the lab hears the end of
// each session it gave out, once.
TEST_F(OrderPaymentTest, BackFromPaymentThenANewSignInEndsEachSessionOnceWhenTheDialogCloses)
{
    server.put("/pay/form", page("<form>Card</form>"));
    Dialog& d = checkedOutOnline("Y");
    signInAnna(priceReply());
    ASSERT_GE(agreeThenBackFromPayment(), 0);
    reply("<r><s><c>0</c></s><content><ocsid>S2</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y</online_payment>"
          "<Discount_Coupon>Y</Discount_Coupon></content></r>");
    reply(refusal("Password expired"));
    order().runSheet = [](QDialog& sheet) {
        auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
        if (s)
            s->otlEditCity->setText("Zurich");
        return s != nullptr;
    };
    order().summaryView()->otlEditBill->click();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view05) && !side->isBusy(); })) << m_alerts.join('|').toStdString();
    reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
    reply("<r><s><c>0</c></s><content><email>anna@example.com</email><fname>Anna</fname><lname>Berg</lname></content></r>");
    reply(priceReply());
    reply("<r><s><c>0</c></s></r>");  // the bill-to change
    order().signIn()->otlSignInPassword->setText("secret2");
    order().signIn()->otlSignIn->click();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view02) && !side->isBusy(); })) << m_alerts.join('|').toStdString();
    d.m_pCancelButton->click();
    ASSERT_TRUE(waitFor([&] { return !d.isVisible(); }));
    m_dialog.reset();
    const auto ends = [&](const char* id) {
        return bodies().filter("endsession_request").filter(QString("<ocsid>%1</ocsid>").arg(id)).size();
    };
    EXPECT_TRUE(waitFor([&] { return ends("S2") > 0; })) << bodies().filter("endsession_request").join("\n").toStdString();
    EXPECT_EQ(ends("S1"), 1);
    EXPECT_EQ(ends("S2"), 1);
}

// Back from the payment page: the order's pages are saved anew at the next I agree, so at
// the summary and after Change order the export settings are the customer's again, as they
// were before I agree, and the next dialog shows the customer's folder.
TEST_F(OrderPaymentTest, ChangeOrderAfterBackGivesTheExportSettingsBack)
{
    server.put("/pay/form", page("<form>Card</form>"));
    std::vector<std::pair<QWidget*, bool>> before;
    QString folderBefore;
    m_beforeOrder = [&](Dialog& d) {
        folderBefore = d.m_pExportPathTextField->text();
        QList<QWidget*> controls = d.m_pExportPathTextField->parentWidget()->findChildren<QWidget*>();
        controls << d.m_pThumbnailBox->findChildren<QWidget*>() << d.m_pViewerButton << d.m_pCancelButton;
        for (QWidget* w : controls)
            before.emplace_back(w, w->isEnabled());
    };
    agreeToPaidOrder();
    Dialog& d = *m_dialog;
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view09) && requestsOf("/pay/form") > 0; }, 60000));
    ASSERT_FALSE(d.m_pExportPathTextField->isEnabled());
    ASSERT_NE(d.m_pExportPathTextField->text(), folderBefore);
    reply("<r><s><c>0</c></s></r>");
    order().paymentView()->otlBack->click();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view02) && !side->isBusy(); }));
    // Already at the summary, and still after Change order.
    for (Dialog::View view : {Dialog::view02, Dialog::view07}) {
        if (view == Dialog::view07)
            order().summaryView()->otlChangeOrder->click();
        ASSERT_TRUE(d.isViewShown(view));
        EXPECT_EQ(d.m_pExportPathTextField->text(), folderBefore);
        ASSERT_FALSE(before.empty());
        for (const auto& [control, enabled] : before)
            EXPECT_EQ(control->isEnabled(), enabled) << control->metaObject()->className();
    }
    // The next dialog shows the customer's folder, not the order's.
    d.close();
    m_dialog.reset();
    EXPECT_EQ(dialog().m_pExportPathTextField->text(), folderBefore);
}

// One dialog, three check-outs: a partner signs in, a disc order is priced, a new customer
// signs up. Each price request and "Order.xml" holds only its own customer's data, the
// partner's coupon is not in the next check-out's field, and the partner's flag does not
// spare the new customer the payment page.
TEST_F(OrderPaymentTest, EachCustomerOfOneDialogSendsOnlyTheirOwnData)
{
    server.put("/pay/form", page("<form>Card</form>"));
    Dialog& d = checkedOutOnline("Y");
    signInAnna(priceReply(), "true");
    ASSERT_TRUE(bodies().filter("priceupdate_request").last().contains("Basel"));
    // Anna's coupon counts for her order only.
    order().summaryView()->otlEnterCoupenCodeValue->setText("TEN");
    reply("<r><s><c>0</c></s><discount_type>Percentage</discount_type><content><orderproduct><product_id>1"
          "</product_id><product_type_id>2</product_type_id><pages>26</pages><price>12</price><discount>10</discount>"
          "</orderproduct></content></r>");
    order().summaryView()->otlGetDiscount->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    ASSERT_EQ(order().summaryView()->otlEnterCoupenCodeValue->text(), "TEN");

    // A disc order of nobody signed in: priced at no one's address.
    order().summaryView()->otlChangeOrder->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));
    checkOutAgain("CD/DVD", "S2", "N", "Y", {priceReply(), "<r><s><c>0</c></s></r>"});
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view02) && !side->isBusy(); })) << m_alerts.join('|').toStdString();
    const QString discPrices = bodies().filter("priceupdate_request").last();
    EXPECT_FALSE(discPrices.contains("Basel")) << discPrices.toStdString();
    EXPECT_TRUE(order().summaryView()->otlEnterCoupenCodeValue->text().isEmpty());

    // Carla signs up and orders over the internet.
    order().summaryView()->otlChangeOrder->click();
    checkOutAgain(text("Internet"), "S3", "Y");
    ASSERT_TRUE(d.isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
    signUpCarla("S4", "Y");
    EXPECT_FALSE(bodies().filter("priceupdate_request").last().contains("Basel"));
    // Anna's session ended with the next check-out, and the check-out's session with the
    // sign-up that left it.
    const QStringList ends = bodies().filter("endsession_request");
    for (const char* session : {"<ocsid>S1</ocsid>", "<ocsid>S3</ocsid>"})
        EXPECT_FALSE(ends.filter(session).isEmpty()) << session;
    reply(declarationReply());
    order().summaryView()->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view09); }, 60000)) << m_alerts.join('|').toStdString();
    const QString xml = orderXml();
    for (const char* part : {"<name>Carla Rossi</name>", "<email>carla@example.com</email>", "<companyname></companyname>"})
        EXPECT_TRUE(xml.contains(part)) << part << "\n" << xml.left(700).toStdString();
    for (const char* part : {"anna@example.com", "Berg AG", "Basel"})
        EXPECT_FALSE(xml.contains(part)) << part;
}

TEST_F(OrderPaymentTest, SignedInCustomerDeclaresTheOrderAndAFailedPaymentShowsTheFormAgain)
{
    writeLab(server.base() + "/svc/");
    basketWithPricedAlbum();
    Dialog& d = dialog();
    order().otlOrderButton->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));
    chooseMode(text("Internet"));

    // The lab answers, a session is opened; an upload always signs in.
    reply("<html>lab</html>");
    reply("<r><s><c>0</c></s><content><ocsid>S1</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl>"
          "<upload_type>F</upload_type><online_payment>Y</online_payment><Discount_Coupon>Y</Discount_Coupon>"
          "</content></r>");
    ASSERT_TRUE(checkOut());
    ASSERT_TRUE(d.isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
    EXPECT_FALSE(order().paymentViewMade());
    grab(d, "OrderDialog_view05");

    reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
    reply("<r><s><c>0</c></s><content><email>anna@example.com</email><companyname>Berg AG</companyname>"
          "<fname>Anna</fname><mname/><lname>Berg</lname><Billadd1>Main St 1</Billadd1><Billcity>Bern</Billcity>"
          "<Billcountry>Switzerland</Billcountry><Billcounty_iso_code>CH</Billcounty_iso_code>"
          "<Shipcity>Basel</Shipcity></content></r>");
    // The service prices the first line at 12.00; the second keeps its catalogue price.
    reply("<r><s><c>0</c></s><content><orderproduct><product_id>1</product_id><updprice>12</updprice>"
          "</orderproduct></content></r>");
    FOLOrderSignIn* signIn = order().signIn();
    signIn->otlSignInUserName->setText("anna@example.com");
    signIn->otlSignInPassword->setText("secret1");
    signIn->otlSignIn->click();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view02); })) << m_alerts.join('|').toStdString();
    EXPECT_EQ(order().arrAddUpdatePrice.value(0), "12.00");
    EXPECT_EQ(column(2).first(), "12.00");
    EXPECT_EQ(column(6).first(), "28.56");  // 2 × 12.00 + 19 %
    FOLOrderSummaryView* summary = order().summaryView();
    EXPECT_TRUE(summary->otlBillBlock->text().contains("Anna Berg"));
    EXPECT_FALSE(summary->otlShipBlock->isHidden());
    EXPECT_TRUE(summary->otlShipBlock->text().contains("Basel"));
    EXPECT_FALSE(summary->otlEnterCoupenCodeValue->isHidden());
    grab(d, "OrderDialog_view02_online");

    // I agree: the pages are saved and rendered, then the order is declared.
    reply("<r><s><c>0</c></s><content><order_id>4711</order_id><form_based_payment_url>" +
          (server.base() + "/pay/form").toUtf8() + "</form_based_payment_url><url_success>" +
          (server.base() + "/pay/ok").toUtf8() + "</url_success><url_failure>" + (server.base() + "/pay/fail").toUtf8() +
          "</url_failure></content></r>");
    // The form sends the customer to the failure page once, then shows itself again.
    server.queue("/pay/form", page("<form>Card</form>", "location.href='/pay/fail?reason=declined';"));
    server.put("/pay/form", page("<form>Card</form>"));
    server.put("/pay/fail?reason=declined", page("<h1>Declined</h1>"));
    m_alerts.clear();
    summary->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view09); }, 60000)) << m_alerts.join('|').toStdString();
    ASSERT_TRUE(order().paymentViewMade());
    ASSERT_TRUE(waitFor([&] { return requestsOf("/pay/form") == 2; }, 60000)) << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts, QStringList{text("Failed")});
    EXPECT_TRUE(d.isViewShown(Dialog::view09));
    EXPECT_FALSE(order().paymentView()->payment);
    grab(d, "OrderDialog_view09");

    // The declaration went in the session, and "Order.xml" carries its order id and the
    // signed-in customer.
    const QStringList sent = bodies();
    ASSERT_FALSE(sent.filter("orderdeclaration_request").isEmpty());
    EXPECT_TRUE(sent.filter("orderdeclaration_request").first().contains("<ocsid>S1</ocsid>"));
    const QString xml = readAll(app() + "/Order/" + d.m_strOrderFolderName + "/Order.xml");
    EXPECT_TRUE(xml.contains("<ocsid order_id = \"4711\" ></ocsid>")) << xml.left(300).toStdString();
    EXPECT_TRUE(xml.contains("<name>Anna Berg</name>"));
    EXPECT_TRUE(xml.contains("<Billcounty_iso_code>CH</Billcounty_iso_code>"));
    EXPECT_TRUE(xml.contains("<companyname>Berg AG</companyname>"));
}

TEST_F(OrderPaymentTest, APaidOrderGoesUpIsRenamedFinishedAndLeavesThePendingOrders)
{
    QTemporaryDir lab;
    FtpServer ftp(lab.path());
    ASSERT_NE(ftp.port(), 0);
    server.queue("/pay/form", page("<form>Card</form>", "location.href='/pay/ok';"));
    server.put("/pay/ok", page("<h1>Thank you</h1>"));
    // The access names no port: the lab configuration's is the server's.
    agreeToPaidOrder(ftp.port());
    Dialog& d = *m_dialog;
    // Upload control, the connectivity check before the transfer, "F", "T", end of session.
    reply(uploadControl(0));
    reply("<html>lab</html>");
    reply("<r><s><c>0</c></s></r>");
    reply("<r><s><c>0</c></s></r>");
    reply("<r><s><c>0</c></s></r>");
    ASSERT_TRUE(waitFor([&] { return order().uploadView() != nullptr; }, 60000)) << m_alerts.join('|').toStdString();
    EXPECT_TRUE(d.isViewShown(Dialog::view10));
    FOLOrderUploadView* upload = order().uploadView();
    ASSERT_TRUE(waitFor([&] { return upload->otlUploadOk->isVisibleTo(upload); }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_TRUE(upload->isUploadOrderSuccessfull());
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    grab(d, "OrderDialog_view10_done");

    const QString folder = d.m_strOrderFolderName;
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(contents(lab.path() + "/" + folder), contents(app() + "/Order/" + folder));
    EXPECT_FALSE(contents(lab.path() + "/" + folder).empty());
    const QStringList commands = ftp.commands();
    EXPECT_TRUE(commands.contains("RNTO " + folder)) << commands.join("\n").toStdString();
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T"}));
    EXPECT_FALSE(pendingHolds("4711"));
    EXPECT_TRUE(bodies().filter("uploadctrl_request").first().contains("<ocsid>S1</ocsid>"));

    // OK closes the dialog.
    upload->otlUploadOk->click();
    EXPECT_TRUE(waitFor([&] { return !d.isVisible(); }));
}

TEST_F(OrderPaymentTest, AnUploadCutMidFileStaysPendingAndResumesFromThePendingOrders)
{
    QTemporaryDir lab;
    server.queue("/pay/form", page("<form>Card</form>", "location.href='/pay/ok';"));
    server.put("/pay/ok", page("<h1>Thank you</h1>"));
    QString folder;
    {
        FtpServer cutting(lab.path(), 60000);  // the data connection breaks after 60000 bytes
        ASSERT_NE(cutting.port(), 0);
        agreeToPaidOrder();
        reply(uploadControl(cutting.port()));
        reply("<html>lab</html>");
        const auto stopped = [&] {
            FOLOrderUploadView* v = order().uploadView();
            return v && v->otlUploadRetry->isVisibleTo(v);
        };
        ASSERT_TRUE(waitFor(stopped, 60000)) << m_alerts.join('|').toStdString();
        FOLOrderUploadView* upload = order().uploadView();
        EXPECT_TRUE(upload->otlv10CUploadCancel->isVisibleTo(upload));
        EXPECT_TRUE(pendingHolds("4711"));
        EXPECT_TRUE(finishStatuses().isEmpty());
        folder = m_dialog->m_strOrderFolderName;
        upload->otlv10CUploadCancel->click();
        EXPECT_TRUE(waitFor([&] { return !m_dialog->isVisible(); }));
    }
    EXPECT_TRUE(pendingHolds("4711"));
    const qint64 partly = bytesIn(lab.path());
    ASSERT_GT(partly, 0);
    m_dialog.reset();

    // Opened again for the pending orders: sign-in in a session of its own, then the list.
    side->setPendingOrderMode(true);
    Dialog& d = dialog();
    ASSERT_TRUE(side->isPendingOrder());
    EXPECT_TRUE(d.isViewShown(Dialog::view05));
    EXPECT_TRUE(order().signIn()->otlSignUpLink->isHidden());
    reply("<r><s><c>0</c></s><content><ocsid>S2</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl>"
          "<upload_type>F</upload_type><online_payment>Y</online_payment></content></r>");
    reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
    reply("<r><s><c>0</c></s><content><email>anna@example.com</email></content></r>");
    order().signIn()->otlSignInUserName->setText("anna@example.com");
    order().signIn()->otlSignInPassword->setText("secret1");
    order().signIn()->otlSignIn->click();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view12); })) << m_alerts.join('|').toStdString();
    FOLPendingOrdersView* pending = order().pendingOrdersView();
    ASSERT_EQ(pending->m_pPendingOrderTable->rowCount(), 1);
    EXPECT_EQ(pending->m_pPendingOrderTable->item(0, 1)->text(), "4711");
    grab(d, "OrderDialog_view12");

    FtpServer ftp(lab.path());
    ASSERT_NE(ftp.port(), 0);
    const qsizetype before = bodies().size();
    reply(uploadControl(ftp.port()));
    reply("<html>lab</html>");
    reply("<r><s><c>0</c></s></r>");
    reply("<r><s><c>0</c></s></r>");
    reply("<r><s><c>0</c></s></r>");
    pending->m_pPendingOrderTable->selectRow(0);
    for (QRadioButton* b : pending->cellArray)
        b->setChecked(b->text() == text("Internet"));
    m_alerts.clear();
    pending->otlUpload->click();
    EXPECT_TRUE(d.isViewShown(Dialog::view10));
    FOLOrderUploadView* upload = order().uploadView();
    ASSERT_TRUE(waitFor([&] { return upload->otlUploadOk->isVisibleTo(upload); }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    EXPECT_EQ(contents(lab.path() + "/" + folder), contents(app() + "/Order/" + folder));
    const QStringList commands = ftp.commands();
    EXPECT_EQ(commands.filter(QRegularExpression("^APPE ")).size(), 1) << commands.join("\n").toStdString();
    qint64 sent = 0;
    for (qint64 n : ftp.received())
        sent += n;
    EXPECT_EQ(sent, bytesIn(app() + "/Order/" + folder) - partly) << "what arrived before is not sent again";
    // The order goes on in the session it was placed in.
    const QStringList again = bodies().mid(before);
    ASSERT_FALSE(again.filter("uploadctrl_request").isEmpty());
    EXPECT_TRUE(again.filter("uploadctrl_request").first().contains("<ocsid>S1</ocsid>"));
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T"}));
    EXPECT_FALSE(QFile::exists(app() + "/PendingOrder.xml"));
}

// An online order left at its payment page, then a disc order in the same dialog: the disc
// order's "Order.xml" carries neither the first order's id nor its customer. The failure
// page the left payment page was on its way to raises nothing over the summary.
TEST_F(OrderPaymentTest, AnOrderLeftAtThePaymentPageLeavesNothingToTheNextOrder)
{
    server.queue("/pay/form", page("<form>Card</form>", "location.href='/pay/fail';"));
    LocalHttpServer::Resource failure = page("<h1>Declined</h1>");
    failure.holdAfter = 0;
    server.queue("/pay/fail", failure);
    agreeToPaidOrder();
    // The contact kept here (of this lab) is the one a disc order is billed to.
    for (const auto& [entry, value] : {std::pair{"Name", "Carla Rossi"}, {"Address", "Via Roma 5"}, {"City", "Lugano"}})
        m_controller->writeProfileString("CustomerContact", entry, value);
    Dialog& d = *m_dialog;
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view09) && requestsOf("/pay/fail") == 1; }, 60000))
        << m_alerts.join('|').toStdString();
    int loads = 0;
    QObject::connect(order().paymentView()->otlWebView, &QWebEngineView::loadFinished, [&] { ++loads; });
    reply("<r><s><c>0</c></s></r>");  // the end of the session
    m_alerts.clear();
    order().paymentView()->otlBack->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view02));
    server.release("/pay/fail");
    ASSERT_TRUE(waitFor([&] { return loads > 0; }, 60000));
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    EXPECT_TRUE(d.isViewShown(Dialog::view02));
    EXPECT_EQ(requestsOf("/pay/form"), 1);

    order().summaryView()->otlChangeOrder->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));
    chooseMode("CD/DVD");
    reply("<html>lab</html>");
    reply("<r><s><c>0</c></s><content><ocsid>S2</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y</online_payment>"
          "</content></r>");
    reply(priceReply());
    reply("<r><s><c>0</c></s></r>");
    ASSERT_TRUE(checkOut());
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view02) && !side->isBusy(); }))
        << m_alerts.join('|').toStdString();
    order().summaryView()->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view04); }, 60000)) << m_alerts.join('|').toStdString();
    const QString xml = orderXml();
    for (const char* part : {"<ocsid order_id = \"\" ></ocsid>", "<name>Carla Rossi</name>",
                             "<Billadd1>Via Roma 5</Billadd1>", "<companyname></companyname>", "<email></email>"})
        EXPECT_TRUE(xml.contains(part)) << part << "\n" << xml.left(600).toStdString();
}

// A folder order paid online ends its session; Back from the folder view shows the summary
// of that finished order, and I agree there goes on to its folder view again: the lab
// declared the order once and its payment page was paid once. Until it is delivered it
// waits in the pending orders; Change Order leaves it only when the customer says so, and
// the delivery of a new order leaves it waiting.
TEST_F(OrderPaymentTest, BackFromAPaidFolderOrderNeitherDeclaresNorPaysItAgain)
{
    payingCustomer();
    Dialog& d = signedInFolderOrder();
    reply(declarationReply());
    reply("<r><s><c>0</c></s></r>");  // the end of the paid order's session
    order().summaryView()->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view03) && !side->isBusy(); }, 60000))
        << m_alerts.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return !bodies().filter("endsession_request").filter("<ocsid>S1</ocsid>").isEmpty(); }));
    const QString declared = orderXml();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_alerts.clear();
        d.otlBackFromFolder->click();
        ASSERT_TRUE(d.isViewShown(Dialog::view02));
        FOLOrderSummaryView* summary = order().summaryView();
        // The paid order's basket and coupon no longer change; Change Order starts a new one.
        EXPECT_FALSE(summary->otlEnterCoupenCodeValue->isEnabled());
        EXPECT_TRUE(summary->otlChangeOrder->isEnabled());
        summary->otlIAgree->click();
        finishExport();
        EXPECT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view03); }))
            << m_alerts.join('|').toStdString();
    }
    EXPECT_EQ(declarations().size(), 1);
    EXPECT_EQ(requestsOf("/pay/form"), 1);
    // Nothing went to the lab after the paid order's session ended.
    EXPECT_EQ(bodies().filter(QRegularExpression("\\bsession_request")).size(), 1);
    EXPECT_TRUE(orderXml() == declared) << "Order.xml was written anew";

    // Until it is delivered the paid order waits in the pending orders, owing nothing.
    const QString paidFolder = app() + "/Order/" + d.m_strOrderFolderName;
    const auto paidOrderWaits = [&] {
        const std::vector<FOLPendingOrder> pending = pendingOrders();
        return pending.size() == 1 && pending.front().id == "4711" && pending.front().payment &&
               QFileInfo(pending.front().path) == QFileInfo(paidFolder) && QFileInfo(paidFolder + "/Order.xml").isFile();
    };
    EXPECT_TRUE(paidOrderWaits());
    // Change Order from its summary asks first; No keeps the paid order at its summary.
    d.otlBackFromFolder->click();
    FOLOrderSummaryView* summary = order().summaryView();
    m_alerts.clear();
    m_answers = {1};
    summary->otlChangeOrder->click();
    EXPECT_EQ(m_alerts, QStringList{text("IDS_MSG_PAID_ORDER_WAITS")});
    EXPECT_TRUE(d.isViewShown(Dialog::view02));
    // Yes: a new order of the basket, paid anew; the first one still waits to be delivered.
    summary->otlChangeOrder->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));
    payingCustomer();
    checkOutAgain(text("IDS_STR_SAVE_TO"), "S2", "Y");
    ASSERT_TRUE(d.isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
    signInAnna(priceReply());
    reply(declarationReply(true, "0", "4712"));
    reply("<r><s><c>0</c></s></r>");
    summary->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view03) && !side->isBusy(); }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_EQ(declarations().size(), 2);
    EXPECT_EQ(requestsOf("/pay/form"), 2);
    EXPECT_EQ(pendingOrders().size(), 2u);
    // Saved into a folder, the second order leaves the pending orders; the first one waits.
    const QString chosen = app() + "/Delivered";
    ASSERT_TRUE(QDir().mkpath(chosen));
    d.otlFilePathField->setText(chosen);
    d.otlExportButton->click();
    EXPECT_TRUE(d.m_orderCompleted);
    EXPECT_TRUE(paidOrderWaits());
}

// The program may run as root, where the web engine cannot sandbox its pages: the payment
// page still opens, and the log says how it runs.
class OrderPaymentAsRootTest : public OrderPaymentTest {
protected:
    static void SetUpTestSuite()
    {
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        OrderSideFixture::SetUpTestSuite();
    }
};

TEST_F(OrderPaymentAsRootTest, ThePaymentPageOfAProgramRunningAsRootOpens)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the program does not run as root here";
    server.put("/pay/form", page("<form>Card</form>"));
    agreeToPaidOrder();
    ASSERT_TRUE(waitFor([&] { return m_dialog->isViewShown(Dialog::view09) && requestsOf("/pay/form") >= 1; }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_TRUE(readAll(app() + "/Order/Order.log").contains("runs as root"));
    EXPECT_TRUE(m_dialog->isVisible());
}

} // namespace
