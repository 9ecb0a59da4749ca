#pragma once
// The order side inside the real export and order dialog, on the demo album of a copy of
// the application folder with the demo lab's catalogue; the lab's service answers from
// 127.0.0.1 or not at all.
#include "support/DemoAlbumFixture.h"

#include "FOLBasketView.h"
#include "FOLMacDlgExportController.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderService.h"
#include "FOLOrderSide.h"
#include "FOLOrderSignIn.h"
#include "FOLOrderSummaryView.h"
#include "FOLPendingOrders.h"
#include "FOLPendingOrdersView.h"
#include "MagnataWriter.h"
#include "support/LocalHttpServer.h"
#include "support/OrderLab.h"
#include "support/TestEventLoop.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTcpServer>

#include <algorithm>

using Dialog = FOLMacDlgExportController;

class OrderSideFixture : public DemoAlbumFixture, public OrderLab {
protected:
    void SetUp() override
    {
        DemoAlbumFixture::SetUp();
        ASSERT_TRUE(server.listen());
        side = std::make_unique<FOLOrderSide>(*m_controller);
    }
    void closeDialog() override
    {
        m_dialog.reset();
        side.reset();
    }

    // The lab's service at address (by default one where nothing answers), and the port of
    // its FTP server when it names one.
    void writeLab(const QString& address, int ftpPort = 0)
    {
        const auto records = MagnataRecordsFor(labRecords(address.toStdString(), ftpPort));
        ASSERT_TRUE(WriteMagnataFile(m_app / "Magnata.sys", records));
    }
    static QString deadAddress()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const QString address = QStringLiteral("http://127.0.0.1:%1/svc/").arg(closed.serverPort());
        closed.close();
        return address;
    }

    // An album copied from the demo album, already in the basket with a catalogue price;
    // by default named "Second", a "Linen 20 x 20" book.
    QString basketWithPricedAlbum(bool accessories = false, const QString& name = "Second",
                                  const QString& productType = "Linen 20 x 20")
    {
        const QString from = app() + "/Demo Album/Demo";
        const QString to = app() + "/Demo Album/" + name;
        QDir().mkpath(to);
        for (const QString& f : QDir(from).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(from + "/" + f, to + "/" + f));
        EXPECT_TRUE(QFile::copy(album("Demo"), album(name)));
        FOLBasketLine l;
        l.entryName = "Mac_01122026_090000";
        l.name = name;
        l.path = album(name);
        l.category = "Photo Books";
        l.product = "Linen";
        l.productMode = "1";
        l.productType = productType;
        l.configIndex = "1";
        l.coverIndex = "2";
        l.tax = "19";
        l.taxName = "VAT";
        l.unit = "2";
        l.quantity = "2";
        l.basePrice = "40.00";
        l.amount = "80.00";
        l.currency = "EUR";
        l.pageHeight = l.pageWidth = "200.00";
        l.coverWidth = l.coverHeight = "0.00";
        l.totalPages = l.activePages = "26";
        // The demo lab's photo book cover 1 offers packaging.
        l.accessoriesAvailable = accessories;
        if (accessories)
            l.productMode = l.coverIndex = "1";
        EXPECT_EQ(FOLBasketFile((m_app / "MyBasket.xml")).createBasketXml(l), FOLBasketFile::Result::Done);
        return album(name);
    }

    Dialog& dialog()
    {
        m_dialog = std::make_unique<Dialog>(*m_controller, side.get());
        m_dialog->setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); });
        m_dialog->show();
        QApplication::processEvents();
        return *m_dialog;
    }
    FOLOrderDialog& order() { return *side->dialog(); }

    template <typename Condition>
    // Generous: an export of the album's pages by the renderer can take a minute on a loaded
    // machine, and a condition met returns at once.
    bool waitFor(Condition done, int ms = 60000)
    {
        return FOLTestEventLoop::runUntil(done, ms);
    }
    void chooseMode(const QString& title)
    {
        for (QRadioButton* b : order().checkout()->cellArray)
            if (b->text() == title)
                b->setChecked(true);
    }
    bool checkOut()
    {
        order().basketView()->otlv7Ccheckout->click();
        return waitFor([this] { return !order().checkout()->isBusy() && !side->isBusy(); });
    }
    QStringList column(int c) const
    {
        QStringList out;
        QTableWidget* t = side->dialog()->summaryView()->otlAddOrdertable;
        for (int r = 0; r < t->rowCount(); ++r)
            out << t->item(r, c)->text();
        return out;
    }

    // --- an online order ------------------------------------------------------------------
    // The basket of a priced album and the open one, checked out over the internet with a
    // session of those payment and coupon flags; returns on the sign-in view.
    Dialog& checkedOutOnline(const char* onlinePayment, const char* coupons = "Y")
    {
        Dialog& d = checkOutOnline(onlinePayment, coupons);
        EXPECT_TRUE(d.isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
        return d;
    }
    // The same, wherever the check-out goes.
    Dialog& checkOutOnline(const char* onlinePayment, const char* coupons = "Y")
    {
        writeLab(server.base() + "/svc/");
        basketWithPricedAlbum();
        Dialog& d = dialog();
        order().otlOrderButton->click();
        checkOutAgain(text("Internet"), "S1", onlinePayment, coupons);
        return d;
    }
    // Checks out the basket shown by that mode in a session of that id and payment flag; the
    // lab's next replies follow the session's.
    void checkOutAgain(const QString& mode, const char* session, const char* onlinePayment, const char* coupons = "Y",
                       const QList<QByteArray>& then = {})
    {
        chooseMode(mode);
        endOfLiveSession();
        reply("<html>lab</html>");
        reply(QString("<r><s><c>0</c></s><content><ocsid>%1</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl>"
                      "<upload_type>F</upload_type><online_payment>%2</online_payment>"
                      "<Discount_Coupon>%3</Discount_Coupon></content></r>")
                  .arg(session, onlinePayment, coupons)
                  .toUtf8());
        for (const QByteArray& r : then)
            reply(r);
        EXPECT_TRUE(checkOut());
    }
    // A folder order of the basket, to be paid online ("pay online now?": Yes), Anna signed
    // in; returns on the summary.
    Dialog& signedInFolderOrder()
    {
        writeLab(server.base() + "/svc/");
        basketWithPricedAlbum();
        Dialog& d = dialog();
        order().otlOrderButton->click();
        checkOutAgain(text("IDS_STR_SAVE_TO"), "S1", "Y");
        EXPECT_TRUE(d.isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
        signInAnna(priceReply());
        return d;
    }
    // The lab's catalogue sets the upload's payment setting.
    void setUploadSetting(const char* setting)
    {
        const QString catalogue = app() + "/Config/software_config.xml";
        QString config = readAll(catalogue);
        ASSERT_TRUE(config.contains("<B9002>1</B9002>"));
        config.replace("<B9002>1</B9002>", QString("<B9002>%1</B9002>").arg(setting));
        QFile file(catalogue);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(config.toUtf8());
    }
    // The service's prices: the first line at 12.00 and, when given, a shipping method.
    static QByteArray priceReply(const char* shipping = nullptr)
    {
        QByteArray r = "<r><s><c>0</c></s><content><orderproduct><product_id>1</product_id><updprice>12</updprice>"
                       "</orderproduct>";
        if (shipping)
            r += QByteArray("<Shipping_Method><method><id>3</id><Name>Post</Name><Total>") + shipping +
                 "</Total></method></Shipping_Method>";
        return r + "</content></r>";
    }
    // Signs in as Anna Berg of Bern, the service pricing the basket with that reply; returns
    // on the summary.
    void signInAnna(const QByteArray& prices, const char* partner = "false")
    {
        reply(QString("<r><s><c>0</c></s><content><partner>%1</partner></content></r>").arg(partner).toUtf8());
        reply("<r><s><c>0</c></s><content><email>anna@example.com</email><companyname>Berg AG</companyname>"
              "<fname>Anna</fname><mname/><lname>Berg</lname><Billadd1>Main St 1</Billadd1><Billcity>Bern</Billcity>"
              "<Billcountry>Switzerland</Billcountry><Billcounty_iso_code>CH</Billcounty_iso_code>"
              "<Shipcity>Basel</Shipcity></content></r>");
        reply(prices);
        order().signIn()->otlSignInUserName->setText("anna@example.com");
        order().signIn()->otlSignInPassword->setText("secret1");
        order().signIn()->otlSignIn->click();
        EXPECT_TRUE(waitFor([&] { return m_dialog->isViewShown(Dialog::view02) && !side->isBusy(); }))
            << m_alerts.join('|').toStdString();
    }
    // From the sign-in view, Carla Rossi of Lugano signs up in a session of that id and
    // payment flag, the service pricing the basket; returns on the summary.
    void signUpCarla(const char* session, const char* onlinePayment)
    {
        FOLOrderSignIn* signIn = order().signIn();
        signIn->otlSignUpLink->click();
        EXPECT_TRUE(m_dialog->isViewShown(Dialog::view06));
        signIn->otlSignUpName->setText("Carla Rossi");
        signIn->otlSignUpAddress->setText("Via Roma 5");
        signIn->otlSignUpCity->setText("Lugano");
        signIn->otlSignUpZip->setText("6900");
        signIn->otlSignUpCountry->setCurrentIndex(std::max(0, signIn->otlSignUpCountry->findText("Switzerland")));
        signIn->otlSignUpUserName->setText("carla@example.com");
        signIn->otlSignUpPassword->setText("secret1");
        signIn->otlSignUpVerifyPassword->setText("secret1");
        endOfLiveSession();
        reply(QString("<r><s><c>0</c></s><content><ocsid>%1</ocsid><Dtdurl>D/</Dtdurl><online_payment>%2</online_payment>"
                      "<Discount_Coupon>Y</Discount_Coupon></content></r>")
                  .arg(session, onlinePayment)
                  .toUtf8());
        reply("<r><s><c>0</c></s><content><user>ok</user></content></r>");
        reply(priceReply());
        signIn->otlRegister->click();
        EXPECT_TRUE(waitFor([&] { return m_dialog->isViewShown(Dialog::view02) && !side->isBusy(); }))
            << m_alerts.join('|').toStdString();
    }
    // The declaration of order 4711 (or that id) with the payment addresses when given.
    QByteArray declarationReply(bool paymentPages = true, const char* code = "0", const char* id = "4711") const
    {
        QByteArray r = QByteArray("<r><s><c>") + code + "</c></s><content><order_id>" + id + "</order_id>";
        if (paymentPages)
            r += "<form_based_payment_url>" + (server.base() + "/pay/form").toUtf8() + "</form_based_payment_url><url_success>" +
                 (server.base() + "/pay/ok").toUtf8() + "</url_success><url_failure>" +
                 (server.base() + "/pay/fail").toUtf8() + "</url_failure>";
        return r + "</content></r>";
    }
    // The attribute of the first element of that name in a document ("" when none).
    static QString attributeOf(const QString& document, const QString& element, const QString& attribute)
    {
        const qsizetype at = document.indexOf("<" + element + " ");
        if (at < 0)
            return {};
        const QString tag = document.mid(at, document.indexOf('>', at) - at);
        const QRegularExpression value(" " + attribute + "\\s*=\\s*\"([^\"]*)\"");
        const QRegularExpressionMatch m = value.match(tag);
        return m.hasMatch() ? m.captured(1) : QString();
    }
    // The summary table's rows that hold basket lines.
    int lineRows() const { return int(side->dialog()->lines().size()); }
    QString orderXml() const { return readAll(app() + "/Order/" + m_dialog->m_strOrderFolderName + "/Order.xml"); }
    QString declarationSent() const { return bodies().filter("orderdeclaration_request").value(0); }
    // I agree on the summary: the lab declares the order without payment pages and puts its
    // upload off ("Later"); returns once the order's documents are written.
    void agreeAndLeaveTheUploadForLater()
    {
        reply(declarationReply(false));
        reply("<r><s><c>9</c><errortext>Later</errortext></s></r>");
        side->dialog()->summaryView()->otlIAgree->click();
        finishExport();
        ASSERT_TRUE(waitFor([&] { return !orderXml().isEmpty() && !side->isBusy(); })) << m_alerts.join('|').toStdString();
    }

    // --- the lab's side of an upload ------------------------------------------------------
    void reply(const QByteArray& body) { server.queue("/svc/", body); }
    // A new session (a check-out, a sign-up) first ends the one the dialog still holds: the
    // lab's answer to that end, when there is one to end.
    void endOfLiveSession()
    {
        if (!side->dialog())
            return;
        const FOLOrderSessionState& s = order().service().state();
        if (!s.m_socid.isEmpty() && !s.bEnded && !s.bPendingOrder)
            reply("<r><s><c>0</c></s></r>");
    }
    QStringList bodies() const { return OrderLab::bodies(server); }
    QStringList finishStatuses() const { return OrderLab::finishStatuses(server); }
    std::vector<FOLPendingOrder> pendingOrders() const
    {
        return FOLPendingOrders(m_app / "PendingOrder.xml").readPendingOrder();
    }
    bool pendingHolds(const QString& id) const { return OrderLab::pendingHolds(m_app / "PendingOrder.xml", id); }

    // --- pending orders -------------------------------------------------------------------
    // An order folder exported before into the folder "Order": its description and one page
    // of the given size in an album folder. Answers its path.
    QString exportedOrder(const QString& name, int size = 4000)
    {
        const QString folder = app() + "/Order/" + name;
        EXPECT_TRUE(QDir().mkpath(folder + "/Mac_01122026_090000"));
        const std::pair<QString, QByteArray> files[] = {{"/Order.xml", "<order/>"},
                                                         {"/Mac_01122026_090000/page1.qvz", pageBytes(size, size)}};
        for (const auto& [file, bytes] : files) {
            QFile f(folder + file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        return folder;
    }
    void writePending(const QString& id, const QString& folder)
    {
        ASSERT_TRUE(FOLPendingOrders(m_app / "PendingOrder.xml")
                        .createxmlPendingOrder({id, folder, "S1", true, "Second", "Photo Books", "Linen",
                                                "Linen 20 x 20", "80.00", "01/12/2026 09:00:00"}));
    }
    // The dialog opened from the toolbar's pending-order button, signed in in a session of
    // its own; returns on the pending orders.
    Dialog& pendingOrdersDialog()
    {
        side->setPendingOrderMode(true);
        Dialog& d = dialog();
        EXPECT_TRUE(d.isViewShown(Dialog::view05));
        reply("<r><s><c>0</c></s><content><ocsid>S2</ocsid><Dtdurl>D/</Dtdurl></content></r>");
        reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
        reply("<r><s><c>0</c></s><content><email>anna@example.com</email></content></r>");
        order().signIn()->otlSignInUserName->setText("anna@example.com");
        order().signIn()->otlSignInPassword->setText("secret1");
        order().signIn()->otlSignIn->click();
        EXPECT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view12); })) << m_alerts.join('|').toStdString();
        return d;
    }
    // Sends the pending order of a row again by the mode of that title.
    void sendPending(int row, const QString& modeTitle)
    {
        FOLPendingOrdersView* pending = order().pendingOrdersView();
        pending->m_pPendingOrderTable->selectRow(row);
        for (QRadioButton* b : pending->cellArray)
            b->setChecked(b->text() == modeTitle);
        pending->otlUpload->click();
    }

    LocalHttpServer server;
    std::unique_ptr<FOLOrderSide> side;
    std::unique_ptr<Dialog> m_dialog;
};

