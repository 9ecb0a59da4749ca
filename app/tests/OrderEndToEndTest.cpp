// Ordering from end to end in the album designer, offscreen, with the program's own windows:
// the demo album ordered from the export and order dialog, which the toolbar opens. Offline,
// while the lab's service cannot be reached, the order goes out as a disc image. Online, the
// lab's service, its payment pages and its FTP server answer from 127.0.0.1, a keyring of
// the test's own keeps the remembered password, and the payment page is the real web view.
#include "support/AppTestSupport.h"
#include "support/FtpServer.h"
#include "support/LocalHttpServer.h"
#include "support/OrderLab.h"
#include "support/SecretServiceDaemon.h"
#include "support/TestEventLoop.h"
#include "support/UnreachableService.h"

#include "FOLBasket.h"
#include "FOLBasketView.h"
#include "FOLController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacDlgExportController.h"
#include "FOLMainWindows.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderSide.h"
#include "FOLOrderSignIn.h"
#include "FOLOrderSummaryView.h"
#include "FOLOrderUploadView.h"
#include "FOLPaymentView.h"
#include "FOLPendingOrders.h"
#include "FOLPendingOrdersView.h"
#include "FOLProgramWindows.h"
#include "FOLSecretStore.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"
#include "MagnataWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

// The web engine's own library frees some of its objects with a size of another type and
// keeps some until the process ends; the checker cannot see into it, so those reports are
// switched off for this program only. fontconfig keeps its cache until the end too.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt6WebEngineCore\n"; }

namespace {

using Dialog = FOLMacDlgExportController;

constexpr const char* kUser = "anna@example.com";
constexpr const char* kPassword = "Kennwort-77";

using FOLTestEventLoop::runUntil;

// Saves a grab of the window under build/test/grabs, to be looked at.
void grab(QWidget& window, const char* name)
{
    QApplication::processEvents();
    const QString out = QString::fromStdString(
        (std::filesystem::path(FOL_TEST_APP_DIR).parent_path() / "grabs" / (std::string(name) + ".png")).string());
    QDir().mkpath(QFileInfo(out).path());
    EXPECT_TRUE(window.grab().save(out));
}

class OrderEndToEnd : public ::testing::Test, public OrderLab {
protected:
    static void SetUpTestSuite()
    {
        // The engine's sandbox refuses to run as root; tests only.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    }
    void SetUp() override
    {
        ASSERT_TRUE(session.ready());
        FOLInstallProgramWindows();
        ASSERT_TRUE(AppTestSupport::renderLabPagesAt(session.app()));
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(QDir().mkpath(labRoot()));
    }

    // The lab configuration: the lab's service at address and, when given, its FTP port.
    void writeLab(const std::string& address, int ftpPort = 0)
    {
        ASSERT_TRUE(WriteMagnataFile(session.app() / "Magnata.sys", MagnataRecordsFor(labRecords(address, ftpPort))));
    }
    void writeLab() { writeLab((server.base() + "/svc/").toStdString()); }

    // Runs the program on the demo album; drive opens its dialogs. The run ends after drive.
    void runFolianto(const std::function<void(FOLMainWindows&)>& drive)
    {
        const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
            auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
            ASSERT_TRUE(windows);
            m_side = dynamic_cast<FOLOrderSide*>(windows->roles().orderSide());
            m_profileFile = QString::fromStdString(controller.profileStore().filePath().string());
            ASSERT_TRUE(m_side) << "the order side is not registered";
            drive(*windows);
            session.application().exit(::testing::Test::HasFailure() ? 1 : 0);
        });
        ASSERT_TRUE(ran);
    }
    static FOLToolbarController& toolbar() { return *FOLToolbarController::sharedToolbarController(); }
    // Clicks a toolbar button that opens the export and order dialog; body drives the dialog
    // once it is up. A dialog left open (a failed assertion) is closed, so the run goes on.
    void clickOpeningDialog(QAbstractButton* button, const std::function<void(Dialog&, FOLOrderDialog&)>& body)
    {
        bool opened = false;
        // A timer of this call's own: should no dialog come up, it goes with the call.
        QTimer up;
        up.setSingleShot(true);
        QObject::connect(&up, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<Dialog*>(modal);
            FOLOrderDialog* order = m_side->dialog();
            opened = dialog && order;
            if (opened)
                body(*dialog, *order);
            if (modal && modal->isVisible())
                modal->close();
        });
        ASSERT_TRUE(button->isEnabled());
        up.start(0);
        button->click();
        ASSERT_TRUE(opened) << "no export and order dialog came up";
    }
    void openOrderDialog(const std::function<void(Dialog&, FOLOrderDialog&)>& body)
    {
        clickOpeningDialog(toolbar().button(FOLToolbarController::Export), body);
    }

    // --- the lab's service -------------------------------------------------------------------
    void reply(const QByteArray& body) { server.queue("/svc/", body); }
    // The lab's payment form: one button over the whole page that takes the customer to
    // target.
    void payForm(const QByteArray& target)
    {
        server.put("/pay/form", page("<button style='position:fixed;left:0;top:0;width:100%;height:100%;font-size:40px'"
                                     " onclick=\"location.href='" + target + "'\">Pay now</button>"));
    }
    static QByteArray sessionReply(const char* id)
    {
        return QByteArray("<r><s><c>0</c></s><content><ocsid>") + id +
               "</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl><upload_type>F</upload_type>"
               "<online_payment>Y</online_payment><Discount_Coupon>Y</Discount_Coupon></content></r>";
    }
    static QByteArray ok() { return "<r><s><c>0</c></s></r>"; }
    // The upload: its access, the connectivity check, "F", "T" and the end of the session.
    void queueUpload(int port)
    {
        reply(uploadControl(port));
        reply("<html>lab</html>");
        reply(ok());
        reply(ok());
        reply(ok());
    }
    int requestsOf(const QString& path) const { return int(server.requests().count(path)); }
    QStringList bodies() const { return OrderLab::bodies(server); }
    QStringList finishStatuses() const { return OrderLab::finishStatuses(server); }
    bool pendingHolds(const QString& id) const
    {
        return OrderLab::pendingHolds(session.app() / "PendingOrder.xml", id);
    }
    QString labRoot() const { return session.scratchPath(QStringLiteral("lab")); }
    QString orderFolder(const Dialog& d) const { return session.appPath("Order/" + d.m_strOrderFolderName); }
    QString alerts() const { return session.alerts().join(" | "); }

    // --- the customer's steps ----------------------------------------------------------------
    // The order button, Internet, check-out: the lab answers and opens a session; the
    // sign-in is shown.
    void checkOutOnline(Dialog& d, FOLOrderDialog& order)
    {
        order.otlOrderButton->click();
        ASSERT_TRUE(d.isViewShown(Dialog::view07));
        for (QRadioButton* b : order.checkout()->cellArray)
            if (b->text() == FOLMac_Edtr_Alert::text("Internet"))
                b->click();
        reply("<html>lab</html>");
        reply(sessionReply("S1"));
        order.basketView()->otlv7Ccheckout->click();
        ASSERT_TRUE(runUntil([&] { return d.isViewShown(Dialog::view05); }, 60000)) << alerts().toStdString();
    }
    // Name and password typed, remember-me as asked; the lab accepts them and prices the
    // album at 12.00: the summary is shown.
    void signIn(Dialog& d, FOLOrderDialog& order, bool remember)
    {
        FOLOrderSignIn* s = order.signIn();
        s->otlSignInUserName->clear();
        QTest::keyClicks(s->otlSignInUserName, kUser);
        QTest::keyClicks(s->otlSignInPassword, kPassword);
        if (s->otlSignInRemPass->isChecked() != remember)
            s->otlSignInRemPass->click();
        for (const QByteArray& r : signInReplies())
            reply(r);
        s->otlSignIn->click();
        ASSERT_TRUE(runUntil([&] { return d.isViewShown(Dialog::view02); }, 60000)) << alerts().toStdString();
    }
    // I agree: the pages are saved and rendered, the lab declares order 4711, and its
    // payment form is shown in the dialog.
    void agreeAndShowPaymentForm(Dialog& d, FOLOrderDialog& order)
    {
        reply("<r><s><c>0</c></s><content><order_id>4711</order_id><form_based_payment_url>" +
              (server.base() + "/pay/form").toUtf8() + "</form_based_payment_url><url_success>" +
              (server.base() + "/pay/ok").toUtf8() + "</url_success><url_failure>" +
              (server.base() + "/pay/fail").toUtf8() + "</url_failure></content></r>");
        order.summaryView()->otlIAgree->click();
        ASSERT_TRUE(runUntil([&] { return d.isViewShown(Dialog::view09); }, 240000)) << alerts().toStdString();
        ASSERT_TRUE(formShown(order, 1));
    }
    // The web view shows more than its blank white: the page has been drawn.
    static bool drawn(QWebEngineView* view)
    {
        const QImage image = view->grab().toImage();
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    }
    // The form arrived for the nth time, its load ended and it has been drawn.
    bool formShown(FOLOrderDialog& order, int nth)
    {
        return runUntil(
            [&] {
                FOLPaymentView* v = order.paymentView();
                return v && requestsOf("/pay/form") == nth && v->otlWebLoadProgressbar->isHidden() &&
                       v->otlWebView->url().path() == "/pay/form" && drawn(v->otlWebView);
            },
            60000);
    }
    // The customer clicks the form's button. The engine may take a moment after drawing the
    // page before it routes input to it, so the click is repeated until the page it leads to
    // was asked for.
    bool clickPay(FOLOrderDialog& order, const QString& target)
    {
        QWebEngineView* view = order.paymentView()->otlWebView;
        QDeadlineTimer deadline(30000);
        do {
            QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
            QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
            if (runUntil([&] { return requestsOf(target) > 0; }, 1000))
                return true;
        } while (!deadline.hasExpired());
        return false;
    }
    // The upload view's progress, grabbed once mid-way.
    void grabUploadMidway(Dialog& d)
    {
        m_midway = false;
        // The upload view is made when it is first shown; its bars are watched from then.
        m_uploadWatch = std::make_unique<ChildWatch>(d.orderView(10), [this, &d](QObject* child) {
            auto* upload = qobject_cast<FOLOrderUploadView*>(child);
            if (!upload)
                return;
            // The view sets the file bar after its texts: a grab on its change shows them
            // together.
            QProgressBar* bar = upload->otlFileTrsfrInficatorr;
            QObject::connect(bar, &QProgressBar::valueChanged, upload, [this, &d, upload](int file) {
                const int files = upload->otlFolderBasedIndicator->value();
                // Part of a file sent, or (for small files) a later file of several begun.
                if (m_midway || !upload->isUploading() ||
                    !((file > 0 && file < 100) || (files > 1 && files < upload->otlFolderBasedIndicator->maximum())))
                    return;
                m_midway = true;
                grab(d, "OrderEndToEnd_upload_midway");
            });
        });
    }
    bool uploadEnded(FOLOrderDialog& order, bool completed)
    {
        return runUntil(
            [&] {
                FOLOrderUploadView* v = order.uploadView();
                return v && (completed ? v->otlUploadOk : v->otlUploadRetry)->isVisibleTo(v);
            },
            60000);
    }

    // Calls back with every child a widget gets.
    class ChildWatch : public QObject {
    public:
        ChildWatch(QWidget* watched, std::function<void(QObject*)> onChild) : m_onChild(std::move(onChild))
        {
            watched->installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded)
                m_onChild(static_cast<QChildEvent*>(event)->child());
            return false;
        }

    private:
        std::function<void(QObject*)> m_onChild;
    };

    AppTestSupport::FoliantoSession session{{}};
    LocalHttpServer server;
    FOLOrderSide* m_side = nullptr;
    QString m_profileFile;
    std::unique_ptr<ChildWatch> m_uploadWatch;
    bool m_midway = false;
};

TEST_F(OrderEndToEnd, ServiceUnreachableDiscWithoutPaymentGoesOutAtBasePrices)
{
    // The lab's service lives where nothing answers.
    const std::string dead = unreachableServiceUrl();
    ASSERT_FALSE(dead.empty());
    writeLab(dead);

    // A second album waits in the basket at its catalogue price (the program's start empties
    // the basket, so it is put there once the program runs).
    FOLBasketLine priced;
    ASSERT_NO_FATAL_FAILURE(secondAlbumInBasket(session.demoAlbum(), priced));

    QString orderFolder;
    const QString iso = session.scratchPath(QStringLiteral("Order.iso"));
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        auto* side = dynamic_cast<FOLOrderSide*>(windows->roles().orderSide());
        ASSERT_TRUE(side) << "the order side is not registered";
        ASSERT_EQ(FOLBasketFile(session.app() / "MyBasket.xml").createBasketXml(priced), FOLBasketFile::Result::Done);
        controller.writeProfileString("CustomerContact", "Name", "Anna Berg");
        controller.writeProfileString("CustomerContact", "City", "Bern");
        QTimer::singleShot(0, &controller, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                auto* dialog = qobject_cast<Dialog*>(modal);
                EXPECT_TRUE(dialog) << modal->metaObject()->className();
                FOLOrderDialog* order = side->dialog();
                if (dialog && order) {
                    order->otlOrderButton->click();
                    EXPECT_TRUE(dialog->isViewShown(Dialog::view07));
                    for (QRadioButton* b : order->checkout()->cellArray)
                        if (b->text() == QLatin1String("CD/DVD"))
                            b->setChecked(true);
                    order->basketView()->otlv7Ccheckout->click();
                    EXPECT_TRUE(runUntil([&] { return dialog->isViewShown(Dialog::view02); }, 30000))
                        << session.alerts().join(" | ").toStdString();
                    // The catalogue's prices: 40.00 + 19 % for the album that waited.
                    QTableWidget* table = order->summaryView()->otlAddOrdertable;
                    EXPECT_EQ(table->item(0, 2)->text(), "40.00");
                    EXPECT_EQ(table->item(0, 6)->text(), "47.60");
                    order->summaryView()->otlIAgree->click();
                    EXPECT_TRUE(runUntil([&] { return dialog->isViewShown(Dialog::view04); }, 240000))
                        << session.alerts().join(" | ").toStdString();
                    orderFolder = session.appPath("Order/" + dialog->m_strOrderFolderName);
                    // The disc view's first entry makes a disc image of the order folder.
                    dialog->setSavePanel([&](const QString&, const QString&) { return iso; });
                    EXPECT_EQ(dialog->m_pDeviceName->currentIndex(), 0);
                    dialog->m_pBurnbtn->click();
                    EXPECT_TRUE(dialog->m_orderCompleted) << session.alerts().join(" | ").toStdString();
                }
                if (modal->isVisible())
                    modal->close();
            }
            session.application().exit(::testing::Test::HasFailure() ? 1 : 0);
        });
        windows->menus().perform(windows->menus().commandAction("onExportClick:"));
    });
    ASSERT_TRUE(ran);
    ASSERT_FALSE(orderFolder.isEmpty());
    const QString xml = readAll(orderFolder + "/Order.xml");
    EXPECT_TRUE(xml.contains("<name>Anna Berg</name>")) << xml.left(400).toStdString();
    EXPECT_EQ(xml.count("<orderproduct "), 2);
    // 40.00 + 19 % for the album that waited, and the open demo album at its catalogue price
    // (9.95 + 19 %).
    EXPECT_TRUE(xml.contains("totalamount=\"47.60\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("Total=\"59.44\"")) << xml.toStdString();
    QStringList pages;
    for (QDirIterator it(orderFolder, {QStringLiteral("*.qvz")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        pages << it.next();
    EXPECT_FALSE(pages.isEmpty());
    // The disc image holds the order folder with its description.
    EXPECT_GT(QFileInfo(iso).size(), 0);
    QFile image(iso);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_TRUE(image.readAll().contains("<orderdeclaration_request>"));
    // Closing the dialog after the order let the basket go.
    EXPECT_FALSE(QFileInfo::exists(session.appPath(QStringLiteral("MyBasket.xml"))));
    EXPECT_TRUE(session.alerts().filter(QStringLiteral("rror")).isEmpty()) << session.alerts().join(" | ").toStdString();
}

TEST_F(OrderEndToEnd, RememberedSignInDiscountPaymentUploadRenameAndFinish)
{
    SecretServiceDaemon keyring(session.scratchPath(QStringLiteral("keyring")));
    ASSERT_TRUE(keyring.problem().isEmpty()) << keyring.problem().toStdString();
    FtpServer ftp(labRoot());
    ASSERT_NE(ftp.port(), 0);
    writeLab();
    payForm("/pay/ok");
    server.put("/pay/ok", page("<h1>Thank you</h1>"));

    QString folder, local;
    runFolianto([&](FOLMainWindows&) {
        openOrderDialog([&](Dialog& d, FOLOrderDialog& order) {
            ASSERT_NO_FATAL_FAILURE(checkOutOnline(d, order));
            ASSERT_NO_FATAL_FAILURE(signIn(d, order, true));
            QTableWidget* table = order.summaryView()->otlAddOrdertable;
            EXPECT_EQ(table->item(0, 2)->text(), "12.00");
            EXPECT_EQ(table->item(0, 5)->text(), "0.00");

            // A coupon of 10 % on the album.
            reply("<r><s><c>0</c></s><discount_type>Percentage</discount_type><content><orderproduct>"
                  "<product_id>1</product_id><discount>10</discount></orderproduct></content></r>");
            QLineEdit* coupon = order.summaryView()->otlEnterCoupenCodeValue;
            ASSERT_TRUE(coupon->isVisibleTo(&d));
            QTest::keyClicks(coupon, "WINTER10");
            order.summaryView()->otlGetDiscount->click();
            ASSERT_TRUE(runUntil([&] { return table->item(0, 5)->text() != "0.00"; }, 60000)) << alerts().toStdString();
            // 12.00 less 10 % is 10.80, plus 19 % tax.
            EXPECT_EQ(table->item(0, 5)->text(), "1.20");
            EXPECT_EQ(table->item(0, 6)->text(), "12.85");
            grab(d, "OrderEndToEnd_summary_discount");
            // The summary fits its view: the coupon row lies below the table, hiding none of
            // its lines.
            FOLOrderSummaryView* summary = order.summaryView();
            EXPECT_LE(summary->minimumSizeHint().height(), summary->height());
            EXPECT_LT(table->geometry().bottom(), coupon->geometry().top());

            ASSERT_NO_FATAL_FAILURE(agreeAndShowPaymentForm(d, order));
            grab(d, "OrderEndToEnd_payment");
            queueUpload(ftp.port());
            grabUploadMidway(d);
            ASSERT_TRUE(clickPay(order, "/pay/ok"));
            ASSERT_TRUE(uploadEnded(order, true)) << alerts().toStdString();
            EXPECT_TRUE(d.isViewShown(Dialog::view10));
            EXPECT_TRUE(m_midway) << "the upload was never seen mid-way";
            folder = d.m_strOrderFolderName;
            local = orderFolder(d);
            EXPECT_FALSE(pendingHolds("4711"));
            order.uploadView()->otlUploadOk->click();
            EXPECT_TRUE(runUntil([&] { return !d.isVisible(); }, 30000));
        });
        // Nothing is pending: the toolbar's pending-order button is off again.
        EXPECT_FALSE(toolbar().otlPendingButton()->isEnabled());
    });
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(session.alerts().isEmpty()) << alerts().toStdString();

    // The order folder arrived whole under its own name, then the lab was told "F" and "T".
    EXPECT_EQ(contents(labRoot() + "/" + folder), contents(local));
    EXPECT_FALSE(contents(local).empty());
    EXPECT_TRUE(ftp.commands().contains("RNTO " + folder)) << ftp.commands().join("\n").toStdString();
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T"}));
    EXPECT_FALSE(QFile::exists(session.appPath("PendingOrder.xml")));

    // The coupon went with the declaration and into "Order.xml".
    const QStringList declarations = bodies().filter("orderdeclaration_request");
    ASSERT_EQ(declarations.size(), 1);
    EXPECT_TRUE(declarations.first().contains("WINTER10")) << declarations.first().toStdString();
    const QString xml = readAll(local + "/Order.xml");
    EXPECT_TRUE(xml.contains("<ocsid order_id = \"4711\" ></ocsid>")) << xml.left(300).toStdString();
    EXPECT_TRUE(xml.contains("WINTER10"));

    // The password is in the keyring, nowhere in the profile or the order log.
    EXPECT_EQ(FOLSecretStore::lookup(kUser).value_or("none"), kPassword);
    const QString profile = readAll(m_profileFile);
    EXPECT_TRUE(profile.contains(kUser)) << "the name is remembered in the profile";
    EXPECT_FALSE(profile.contains(kPassword));
    const QString log = readAll(session.appPath("Order/Order.log"));
    EXPECT_TRUE(log.contains("<pwd>***********</pwd>"));
    EXPECT_FALSE(log.contains(kPassword));
    EXPECT_FALSE(log.contains("s3cret")) << "the FTP password of the upload access";
}

TEST_F(OrderEndToEnd, AnUploadCutMidFileStaysPendingAndResumesFromTheToolbarsPendingOrders)
{
    SecretServiceDaemon keyring(session.scratchPath(QStringLiteral("keyring")));
    ASSERT_TRUE(keyring.problem().isEmpty()) << keyring.problem().toStdString();
    FtpServer cutting(labRoot(), 60000);  // the data connection breaks after 60000 bytes
    ASSERT_NE(cutting.port(), 0);
    writeLab();
    payForm("/pay/ok");
    server.put("/pay/ok", page("<h1>Thank you</h1>"));

    QString folder, local;
    qint64 partly = 0;
    QStringList resumed, commands;
    QList<qint64> sent;
    runFolianto([&](FOLMainWindows&) {
        openOrderDialog([&](Dialog& d, FOLOrderDialog& order) {
            ASSERT_NO_FATAL_FAILURE(checkOutOnline(d, order));
            ASSERT_NO_FATAL_FAILURE(signIn(d, order, true));
            ASSERT_NO_FATAL_FAILURE(agreeAndShowPaymentForm(d, order));
            reply(uploadControl(cutting.port()));
            reply("<html>lab</html>");
            ASSERT_TRUE(clickPay(order, "/pay/ok"));
            ASSERT_TRUE(uploadEnded(order, false)) << alerts().toStdString();
            FOLOrderUploadView* upload = order.uploadView();
            EXPECT_TRUE(upload->otlv10CUploadCancel->isVisibleTo(upload));
            EXPECT_FALSE(upload->otlUploadOk->isVisibleTo(upload));
            EXPECT_TRUE(pendingHolds("4711"));
            EXPECT_TRUE(finishStatuses().isEmpty());
            grab(d, "OrderEndToEnd_upload_stopped");
            folder = d.m_strOrderFolderName;
            local = orderFolder(d);
            upload->otlv10CUploadCancel->click();
            EXPECT_TRUE(runUntil([&] { return !d.isVisible(); }, 30000));
        });
        if (::testing::Test::HasFatalFailure())
            return;
        partly = bytesIn(labRoot());
        ASSERT_GT(partly, 0);
        EXPECT_TRUE(pendingHolds("4711"));

        // Reopened from the toolbar's pending-order button: a session of its own, the
        // remembered sign-in, the list; the order goes again over the internet.
        FtpServer ftp(labRoot());
        ASSERT_NE(ftp.port(), 0);
        reply(sessionReply("S2"));
        reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
        reply("<r><s><c>0</c></s><content><email>anna@example.com</email></content></r>");
        clickOpeningDialog(toolbar().otlPendingButton(), [&](Dialog& d, FOLOrderDialog& order) {
            ASSERT_TRUE(order.isPendingOrder());
            EXPECT_TRUE(d.isViewShown(Dialog::view05));
            FOLOrderSignIn* s = order.signIn();
            EXPECT_TRUE(s->otlSignUpLink->isHidden());
            // The name from the profile, the password from the keyring.
            ASSERT_TRUE(runUntil([&] { return s->otlSignInPassword->text() == kPassword; }, 30000));
            EXPECT_EQ(s->otlSignInUserName->text(), kUser);
            EXPECT_TRUE(s->otlSignInRemPass->isChecked());
            s->otlSignIn->click();
            ASSERT_TRUE(runUntil([&] { return d.isViewShown(Dialog::view12); }, 60000)) << alerts().toStdString();
            FOLPendingOrdersView* pending = order.pendingOrdersView();
            QTableWidget* table = pending->m_pPendingOrderTable;
            ASSERT_EQ(table->rowCount(), 1);
            EXPECT_EQ(table->item(0, 1)->text(), "4711");
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 1)).center());
            for (QRadioButton* b : pending->cellArray)
                if (b->text() == FOLMac_Edtr_Alert::text("Internet"))
                    b->click();
            grab(d, "OrderEndToEnd_pending_orders");
            queueUpload(ftp.port());
            const qsizetype before = bodies().size();
            pending->otlUpload->click();
            ASSERT_TRUE(uploadEnded(order, true)) << alerts().toStdString();
            resumed = bodies().mid(before);
            commands = ftp.commands();
            sent = ftp.received();
            order.uploadView()->otlUploadOk->click();
            EXPECT_TRUE(runUntil([&] { return !d.isVisible(); }, 30000));
        });
        EXPECT_FALSE(toolbar().otlPendingButton()->isEnabled());
    });
    ASSERT_FALSE(folder.isEmpty());

    // What had arrived was completed, not sent again, and the folder is whole.
    EXPECT_EQ(contents(labRoot() + "/" + folder), contents(local));
    EXPECT_EQ(commands.filter(QRegularExpression("^APPE ")).size(), 1) << commands.join("\n").toStdString();
    qint64 total = 0;
    for (qint64 n : sent)
        total += n;
    EXPECT_EQ(total, bytesIn(local) - partly);
    // The order went on in the session it was placed in, and was finished there.
    ASSERT_FALSE(resumed.filter("uploadctrl_request").isEmpty());
    EXPECT_TRUE(resumed.filter("uploadctrl_request").first().contains("<ocsid>S1</ocsid>"));
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T"}));
    EXPECT_FALSE(QFile::exists(session.appPath("PendingOrder.xml")));
}

TEST_F(OrderEndToEnd, AFailedPaymentIsToldAndTheFormShownAgain)
{
    writeLab();
    payForm("/pay/fail?reason=declined");
    server.put("/pay/fail?reason=declined", page("<h1>Declined</h1>"));
    runFolianto([&](FOLMainWindows&) {
        openOrderDialog([&](Dialog& d, FOLOrderDialog& order) {
            ASSERT_NO_FATAL_FAILURE(checkOutOnline(d, order));
            ASSERT_NO_FATAL_FAILURE(signIn(d, order, false));
            ASSERT_NO_FATAL_FAILURE(agreeAndShowPaymentForm(d, order));
            ASSERT_TRUE(clickPay(order, "/pay/fail?reason=declined"));
            ASSERT_TRUE(formShown(order, 2)) << alerts().toStdString();
            EXPECT_EQ(session.alerts(), QStringList{FOLMac_Edtr_Alert::text("Failed")});
            EXPECT_TRUE(d.isViewShown(Dialog::view09));
            EXPECT_FALSE(order.paymentView()->payment);
            EXPECT_EQ(order.uploadView(), nullptr);
            grab(d, "OrderEndToEnd_payment_failed");
        });
    });
    // Nothing went up and nothing waits: the order was never paid.
    EXPECT_TRUE(bodies().filter("uploadctrl_request").isEmpty());
    EXPECT_FALSE(QFile::exists(session.appPath("PendingOrder.xml")));
}

} // namespace
