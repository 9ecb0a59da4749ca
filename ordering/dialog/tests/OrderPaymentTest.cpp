// An order paid online, inside the real export and order dialog: the lab's service and its
// payment pages answer from 127.0.0.1, the payment page is the real web view.
#include "support/OrderSideFixture.h"

#include "FOLOrderSignIn.h"
#include "FOLOrderUploadView.h"
#include "FOLPaymentView.h"
#include "FOLPendingOrders.h"
#include "FOLPendingOrdersView.h"
#include "support/FtpServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QDirIterator>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <map>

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
    int requestsOf(const QString& path) const { return int(server.requests().count(path)); }
};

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
