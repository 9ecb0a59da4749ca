// The export and order dialog's order views on a real X11 desktop (Xvfb and openbox, started
// and ended by the test), walked as a user would in the album designer with all its windows:
// each view comes on top, raised and focused by the window manager, lies whole on the screen
// with nothing of it cut off, and each sheet stays above the dialog it belongs to. The lab's
// service and its payment pages answer from 127.0.0.1. The remembered password goes to a
// keyring daemon of the test's own whose keyring is locked: its own prompt asks for the
// keyring's password over the dialog and is answered with real keys.
#include "../../panels/controls/tests/support/XDesktop.h"
#include "support/AppTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/OrderLab.h"
#include "support/SecretServiceDaemon.h"

#include "FOLAccessoryView.h"
#include "FOLBasket.h"
#include "FOLBasketView.h"
#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLDummyWindowController.h"
#include "FOLMacDlgExportController.h"
#include "FOLMainWindows.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderSide.h"
#include "FOLOrderSignIn.h"
#include "FOLOrderSummaryView.h"
#include "FOLPaymentView.h"
#include "FOLPendingOrders.h"
#include "FOLPendingOrdersView.h"
#include "FOLProgramWindows.h"
#include "FOLScreenGeometry.h"
#include "FOLSecretStore.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"
#include "MagnataWriter.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <optional>

// The web engine's own library frees some of its objects with a size of another type and
// keeps some until the process ends; the checker cannot see into it, so those reports are
// switched off for this program only. fontconfig keeps its cache until the end too.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt6WebEngineCore\n"; }

namespace {

using namespace XDesktop;
using Dialog = FOLMacDlgExportController;

void screenshot(const QString& name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-order-%1.png").arg(name));
}

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("none");
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return name + (w->windowTitle().isEmpty() ? QString() : " \"" + w->windowTitle() + "\"");
}

QString describe(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The program's windows the window manager shows now.
QList<QWidget*> shownWindows()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            out << w;
    return out;
}

// The window lies above every other window of the program; empty when it does, else why not.
QString belowOwnWindow(QWidget* window)
{
    const QList<quint64> ids = stacking();
    const qsizetype mine = ids.indexOf(xid(window));
    if (mine < 0)
        return QStringLiteral("not managed");
    for (QWidget* other : shownWindows())
        if (other != window && ids.indexOf(xid(other)) > mine)
            return "below " + describe(other);
    return {};
}

// Why the window is not where a user expects a window just opened: above the program's
// other windows, the window manager's active one, and with its frame whole on the screen.
// Empty when it is.
QString notOnTop(QWidget* window)
{
    if (QString below = belowOwnWindow(window); !below.isEmpty())
        return below;
    if (activeWindow() != xid(window)) {
        QString active = QString::number(activeWindow(), 16);
        for (QWidget* other : shownWindows())
            if (xid(other) == activeWindow())
                active = describe(other);
        return "not focused; the active window is " + active;
    }
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(window->frameGeometry()))
        return "frame " + describe(window->frameGeometry()) + " not within the screen " + describe(screen);
    return {};
}

// The keyring's prompt (a window of another program) on the screen; 0 when none shows.
quint64 keyringPrompt()
{
    const QStringList ids = run("xdotool", {"search", "--onlyvisible", "--classname", "gcr-prompter"}).split('\n', Qt::SkipEmptyParts);
    return ids.isEmpty() ? 0 : ids.last().trimmed().toULongLong();
}

// Why the keyring's prompt is not where it must be while it asks: above every window of the
// program and active. Empty when it is.
QString promptNotOnTop(quint64 prompt)
{
    const QList<quint64> ids = stacking();
    const qsizetype at = ids.indexOf(prompt);
    if (at < 0)
        return QStringLiteral("not managed");
    for (QWidget* w : shownWindows())
        if (ids.indexOf(xid(w)) > at)
            return "below " + describe(w);
    if (activeWindow() != prompt)
        return "not focused; the active window is " + QString::number(activeWindow(), 16);
    return {};
}

// Waits for the keyring's prompt, checks it lies on top and active while the sign-in goes on
// to `next` behind it, then answers it with keys as a user would ("+Name" a key by name).
void answerKeyringPrompt(Dialog* dialog, Dialog::View next, const QStringList& keys, const QString& what)
{
    quint64 prompt = 0;
    QString why = QStringLiteral("no prompt");
    EXPECT_TRUE(waitFor([&] { return (prompt = keyringPrompt()) && (why = promptNotOnTop(prompt)).isEmpty(); }, kPatience))
        << what.toStdString() << ": " << why.toStdString();
    // The program does not wait for the keyring: the dialog goes on (and draws) meanwhile, and
    // its next view does not take the prompt's place.
    EXPECT_TRUE(waitFor([&] { return dialog->isViewShown(next); }, kPatience)) << what.toStdString() << ": the sign-in stopped";
    settle();
    EXPECT_EQ(promptNotOnTop(prompt).toStdString(), std::string()) << what.toStdString() << " once the dialog went on";
    // Behind the prompt the dialog stays in front of the program's panels and page window.
    QString below;
    EXPECT_TRUE(waitFor([&] { return (below = belowOwnWindow(dialog)).isEmpty(); }, kPatience))
        << "the dialog while " << what.toStdString() << " asks: " << below.toStdString();
    screenshot(what);
    for (const QString& key : keys)
        run("xdotool", key.startsWith('+') ? QStringList{"key", key.mid(1)} : QStringList{"type", key});
    EXPECT_TRUE(waitFor([&] { return !keyringPrompt(); }, kPatience)) << what.toStdString() << " stays";
}

// The controls of a window that a user sees cut off: reaching out of their parent, or
// smaller than the least their text needs. What sits in a scrolling area may do the first.
QStringList clipped(QWidget* window)
{
    QStringList out;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (c->isWindow() || !c->isVisibleTo(window))
            continue;
        bool scrolled = false;
        for (QWidget* p = c->parentWidget(); p && p != window; p = p->parentWidget())
            scrolled = scrolled || qobject_cast<QAbstractScrollArea*>(p);
        if (scrolled)
            continue;
        const QWidget* parent = c->parentWidget();
        if (!parent->rect().contains(c->geometry()))
            out << describe(c) + " " + describe(c->geometry()) + " out of " + describe(parent) + " " + describe(parent->rect());
        else if ((qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c)) &&
                 (c->width() < c->minimumSizeHint().width() || c->height() < c->minimumSizeHint().height()))
            out << describe(c) + " \"" + (qobject_cast<QLabel*>(c) ? qobject_cast<QLabel*>(c)->text()
                                                                   : qobject_cast<QAbstractButton*>(c)->text()) +
                       "\" squeezed to " + describe(c->geometry());
    }
    return out;
}

// A window (or a sheet) just shown: on top, focused, whole; then its picture of the desktop.
void expectOnTop(QWidget* window, const QString& what)
{
    ASSERT_TRUE(window && window->isVisible()) << what.toStdString() << " not shown";
    QString why;
    EXPECT_TRUE(waitFor([&] { return (why = notOnTop(window)).isEmpty(); }, kPatience)) << what.toStdString() << ": " << why.toStdString();
    settle();
    EXPECT_EQ(clipped(window).join(QStringLiteral("; ")).toStdString(), std::string()) << what.toStdString();
    screenshot(what);
}

// A click where the window shows under no other window of the program; then `upper` must
// still lie above it.
void clickBelow(QWidget* lower, QWidget* upper, const QString& what)
{
    const QString missed = clickUncovered(lower);
    ASSERT_EQ(missed.toStdString(), std::string()) << "a click on " << describe(lower).toStdString();
    EXPECT_TRUE(waitFor([&] { return isAbove(upper, lower); }, kPatience)) << what.toStdString() << " after a click on "
                                                                          << describe(lower).toStdString();
}

// Runs open(), which shows a modal window, and check() on that window once it is up.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& check)
{
    QWidget* before = QApplication::activeModalWidget();
    QTimer::singleShot(0, [check, before] {
        QWidget* modal = nullptr;
        const bool shown = waitFor(
            [&] { return (modal = QApplication::activeModalWidget()) && modal != before && modal->isVisible(); }, kPatience);
        EXPECT_TRUE(shown) << "the modal window never showed";
        if (shown)
            check(modal);
    });
    open();
}

// The export and order dialog a command opened, once it runs; null when it never does.
Dialog* runningDialog()
{
    Dialog* dialog = nullptr;
    waitFor([&] { return (dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())); }, kPatience);
    return dialog;
}

// Whatever stops a walk through the dialog, it closes at the end and the command that opened
// it returns.
auto closesAtTheEnd(Dialog* dialog)
{
    const QPointer<Dialog> closing(dialog);
    return qScopeGuard([closing] {
        if (closing && closing->isVisible())
            QTimer::singleShot(0, closing, [closing] { closing->close(); });
    });
}

LocalHttpServer::Resource page(const QByteArray& body)
{
    LocalHttpServer::Resource r;
    r.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Pay</title></head><body>" + body + "</body></html>";
    r.contentType = "text/html; charset=utf-8";
    return r;
}

constexpr const char* kSession =
    "<r><s><c>0</c></s><content><ocsid>S1</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl>"
    "<upload_type>F</upload_type><online_payment>Y</online_payment><Discount_Coupon>Y</Discount_Coupon></content></r>";
constexpr const char* kLogin = "<r><s><c>0</c></s><content><partner>false</partner></content></r>";
constexpr const char* kUserInfo =
    "<r><s><c>0</c></s><content><email>anna@example.com</email><fname>Anna</fname><lname>Berg</lname>"
    "<Billadd1>Main St 1</Billadd1><Billcity>Bern</Billcity><Billcountry>Switzerland</Billcountry>"
    "<Billcounty_iso_code>CH</Billcounty_iso_code></content></r>";

// The program on an X server of the test's own, the lab's pages rendered and its windows
// installed; the test is skipped where no desktop can be started.
class OrderDesktop : public ::testing::Test {
protected:
    // The X server's screen, "<width>x<height>x<depth>".
    virtual QString screen() const { return QStringLiteral("1280x1024x24"); }
    void SetUp() override
    {
        if (const QString why = desktop.start(screen()); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_EQ(startProgram().toStdString(), std::string());
    }

    Desktop desktop;
    std::optional<AppTestSupport::FoliantoSession> running;

private:
    QString startProgram();
};

// Empty when the program is ready, else what is wrong.
QString OrderDesktop::startProgram()
{
    // The engine's sandbox refuses to run as root; tests only.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // No OpenGL from the X server: the drivers it would load stay behind at the end, out of
    // the leak checker's sight. The page is drawn in software.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    qputenv("QT_QUICK_BACKEND", "software");
    running.emplace(AppTestSupport::FoliantoSession::Setup{{}, {}, 1280, 1024, 0, "xcb"});
    if (!running->ready())
        return QStringLiteral("the private bus did not start");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return "the program runs on " + QGuiApplication::platformName();
    if (!AppTestSupport::renderLabPagesAt(running->app()))
        return QStringLiteral("the lab's pages were not rendered");
    FOLInstallProgramWindows();
    return {};
}

TEST_F(OrderDesktop, EveryOrderViewAndSheetComesOnTopFocusedAndWhole)
{
    AppTestSupport::FoliantoSession& session = *running;
    // Every frame the program's windows show, also for a moment, lies inside the available
    // area and below the menu bar.
    FrameRecorder frames;

    // The keyring, locked; its prompt shows on the test's display.
    SecretServiceDaemon keyring(session.scratchPath(QStringLiteral("keyring")));
    ASSERT_EQ(keyring.problem().toStdString(), std::string());
    ASSERT_EQ(keyring.showPromptsOn(qEnvironmentVariable("DISPLAY")).toStdString(), std::string());
    ASSERT_EQ(keyring.lock().toStdString(), std::string());

    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(WriteMagnataFile(session.app() / "Magnata.sys",
                                 MagnataRecordsFor(OrderLab::labRecords((server.base() + "/svc/").toStdString()))));
    const auto reply = [&](const QByteArray& body) { server.queue("/svc/", body); };
    // The program ends a session when it is done with it, at a moment of its own (a dialog
    // closing ends the session it held); that end must not take a reply scripted for the
    // requests that follow.
    server.answerBodiesHolding("/svc/", "endsession_request", LocalHttpServer::Resource{"<r><s><c>0</c></s></r>"});
    // What the lab was asked, in order, for a failure's message.
    const auto asked = [&] {
        QStringList roots;
        static const QRegularExpression root(QStringLiteral("([a-z_0-9]+_request[a-z_0-9]*)"));
        for (const LocalHttpServer::Request& r : server.received())
            if (const QRegularExpressionMatch m = root.match(QString::fromUtf8(r.body)); m.hasMatch())
                roots << m.captured(1);
        return roots.join(QStringLiteral(", ")).toStdString();
    };

    // A line that offers accessories waits in the basket (the program's start empties the
    // basket, so it is put there once the program runs).
    // A copy of the demo album: the open album replaces a line of its own.
    FOLBasketLine waiting;
    ASSERT_NO_FATAL_FAILURE(OrderLab::secondAlbumInBasket(session.demoAlbum(), waiting));
    waiting.coverIndex = QStringLiteral("1");
    waiting.configIndex = QStringLiteral("1");
    waiting.taxName = QStringLiteral("VAT");
    waiting.unit = QStringLiteral("2");
    waiting.currency = QStringLiteral("EUR");
    waiting.pageHeight = waiting.pageWidth = QStringLiteral("200.00");
    waiting.coverWidth = waiting.coverHeight = QStringLiteral("0.00");
    waiting.totalPages = waiting.activePages = QStringLiteral("26");
    waiting.accessoriesAvailable = true;

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        auto* side = dynamic_cast<FOLOrderSide*>(windows->roles().orderSide());
        ASSERT_TRUE(side) << "the order side is not registered";
        ASSERT_EQ(FOLBasketFile(session.app() / "MyBasket.xml").createBasketXml(waiting), FOLBasketFile::Result::Done);
        QWidget* backdrop = windows->backdrop();
        QWidget* pageWindow = controller.documentController().windowOf(controller.getActiveDoc());
        ASSERT_TRUE(pageWindow);
        EXPECT_TRUE(waitFor([&] { return isAbove(pageWindow, backdrop); }, kPatience)) << "page window above the backdrop";

        // --- an order, from the album view to the upload ------------------------------------
        QTimer::singleShot(0, &controller, [&] {
            Dialog* dialog = runningDialog();
            FOLOrderDialog* order = side->dialog();
            ASSERT_TRUE(dialog && order);
            const auto close = closesAtTheEnd(dialog);
            const auto view = [&](Dialog::View v, const QString& what) {
                EXPECT_TRUE(waitFor([&] { return dialog->isViewShown(v); }, kPatience)) << what.toStdString() << " never shown "
                                                                                     << session.alerts().join(" | ").toStdString();
                expectOnTop(dialog, what);
            };
            view(Dialog::view01, QStringLiteral("album-view"));
            // A click on the page window or the backdrop does not bury the modal dialog.
            clickBelow(pageWindow, dialog, QStringLiteral("the dialog"));
            clickBelow(backdrop, dialog, QStringLiteral("the dialog"));

            order->otlOrderButton->click();
            view(Dialog::view07, QStringLiteral("basket"));
            ASSERT_FALSE(order->basketView()->rows().empty());
            QPushButton* accessories = order->basketView()->rows().front().accessories;
            ASSERT_TRUE(accessories);
            accessories->click();
            view(Dialog::view11, QStringLiteral("accessories"));
            order->accessoryView()->otlCancel->click();
            view(Dialog::view07, QStringLiteral("basket-again"));

            // Check-out over the internet: the sign-in, its sign-up and forgotten-password views.
            for (QRadioButton* b : order->checkout()->cellArray)
                if (b->text() == QLatin1String("Internet"))
                    b->setChecked(true);
            reply("<html>lab</html>");
            reply(kSession);
            order->basketView()->otlv7Ccheckout->click();
            view(Dialog::view05, QStringLiteral("sign-in"));
            FOLOrderSignIn* signIn = order->signIn();
            signIn->otlSignUpLink->click();
            view(Dialog::view06, QStringLiteral("sign-up"));
            signIn->otlSignUpBack->click();
            view(Dialog::view05, QStringLiteral("sign-in-again"));
            signIn->otlForgotLink->click();
            view(Dialog::view08, QStringLiteral("forgotten-password"));
            signIn->otlForgotBack->click();
            view(Dialog::view05, QStringLiteral("sign-in-before-signing-in"));

            reply(kLogin);
            reply(kUserInfo);
            reply("<r><s><c>0</c></s><content><orderproduct><product_id>1</product_id><updprice>12</updprice>"
                  "</orderproduct></content></r>");
            signIn->otlSignInUserName->setText(QStringLiteral("anna@example.com"));
            signIn->otlSignInPassword->setText(QStringLiteral("secret1"));
            if (!signIn->otlSignInRemPass->isChecked())
                signIn->otlSignInRemPass->click();
            QSignalSpy stored(signIn, &FOLOrderSignIn::rememberedPasswordStored);
            signIn->otlSignIn->click();
            // Remembering the password asks the keyring's password first.
            answerKeyringPrompt(dialog, Dialog::view02, {SecretServiceDaemon::keyringPassword(), QStringLiteral("+Return")},
                                QStringLiteral("keyring-prompt"));
            EXPECT_TRUE(waitFor([&] { return stored.size() == 1; }, kPatience));
            EXPECT_TRUE(!stored.isEmpty() && stored.at(0).at(0).toBool()) << session.alerts().join(" | ").toStdString();
            EXPECT_EQ(FOLSecretStore::lookup(QStringLiteral("anna@example.com")).value_or("none").toStdString(), "secret1");
            // The dialog is in front again and active.
            view(Dialog::view02, QStringLiteral("summary"));

            // The summary's sheets: above the dialog, focused, and still above it after a
            // click on the dialog.
            const auto sheet = [&](const std::function<void()>& open, const QString& what) {
                whileModal(open, [&](QWidget* s) {
                    expectOnTop(s, what);
                    EXPECT_TRUE(dialog->frameGeometry().intersects(s->frameGeometry()))
                        << what.toStdString() << " " << describe(s->frameGeometry()).toStdString() << " away from the dialog "
                        << describe(dialog->frameGeometry()).toStdString();
                    clickBelow(dialog, s, what);
                    screenshot(what + QStringLiteral("-after-click"));
                    s->close();
                });
                EXPECT_TRUE(waitFor([&] { return notOnTop(dialog).isEmpty(); }, kPatience))
                    << "the dialog after " << what.toStdString() << ": " << notOnTop(dialog).toStdString();
            };
            sheet([&] { order->onEditBillToClick(); }, QStringLiteral("bill-to-sheet"));
            sheet([&] { order->onEditShipToClick(); }, QStringLiteral("ship-to-sheet"));
            sheet([&] { order->onCommentOrderClick(); }, QStringLiteral("comment-sheet"));

            // I agree: the pages are saved and rendered, the order declared, the payment page
            // shown.
            reply("<r><s><c>0</c></s><content><order_id>4711</order_id><form_based_payment_url>" +
                  (server.base() + "/pay/form").toUtf8() + "</form_based_payment_url><url_success>" +
                  (server.base() + "/pay/ok").toUtf8() + "</url_success><url_failure>" +
                  (server.base() + "/pay/fail").toUtf8() + "</url_failure></content></r>");
            server.put("/pay/form", page("<h1>Demo Lab</h1><form>Card number <input name='card'></form>"));
            server.put("/pay/ok", page("<h1>Thank you</h1>"));
            order->summaryView()->otlIAgree->click();
            EXPECT_TRUE(waitFor([&] { return dialog->isViewShown(Dialog::view09); }, 240000))
                << session.alerts().join(" | ").toStdString();
            FOLPaymentView* payment = order->paymentView();
            ASSERT_TRUE(payment);
            EXPECT_TRUE(waitFor([&] { return payment->otlWebView->url().path() == "/pay/form" && payment->otlWebLoadDisplay->isHidden(); },
                                kPatience));
            view(Dialog::view09, QStringLiteral("payment-page"));
        });
        EXPECT_TRUE(windows->menus().perform(windows->menus().commandAction("onExportClick:")));
        EXPECT_TRUE(waitFor([&] { return !QApplication::activeModalWidget(); }, kPatience));

        // --- the pending orders, from the toolbar (the dialog closed on the payment page) --
        if (!::testing::Test::HasFatalFailure()) {
            QTimer::singleShot(0, &controller, [&] {
                Dialog* dialog = runningDialog();
                FOLOrderDialog* order = side->dialog();
                ASSERT_TRUE(dialog && order);
                const auto close = closesAtTheEnd(dialog);
                EXPECT_TRUE(waitFor([&] { return dialog->isViewShown(Dialog::view05); }, kPatience));
                expectOnTop(dialog, QStringLiteral("pending-sign-in"));
                // The password remembered at the order's sign-in fills the form.
                FOLOrderSignIn* signIn = order->signIn();
                EXPECT_TRUE(signIn->otlSignInRemPass->isChecked());
                EXPECT_TRUE(waitFor([&] { return signIn->otlSignInPassword->text() == QLatin1String("secret1"); }, kPatience));
                reply(kSession);
                reply(kLogin);
                reply(kUserInfo);
                signIn->otlSignInUserName->setText(QStringLiteral("anna@example.com"));
                signIn->otlSignInPassword->setText(QStringLiteral("secret1"));
                // The keyring locked again; this time its prompt is cancelled.
                EXPECT_EQ(keyring.lock().toStdString(), std::string());
                QSignalSpy stored(signIn, &FOLOrderSignIn::rememberedPasswordStored);
                const qsizetype alertsBefore = session.alerts().size();
                signIn->otlSignIn->click();
                answerKeyringPrompt(dialog, Dialog::view12, {QStringLiteral("+Escape")}, QStringLiteral("keyring-prompt-cancelled"));
                EXPECT_TRUE(waitFor([&] { return stored.size() == 1; }, kPatience)) << "the lab was asked: " << asked();
                EXPECT_TRUE(!stored.isEmpty() && !stored.at(0).at(0).toBool());
                // The user is told, and stays signed in.
                EXPECT_TRUE(waitFor([&] { return session.alerts().size() > alertsBefore; }, kPatience));
                EXPECT_TRUE(session.alerts().join(" | ").contains("could not be remembered")) << session.alerts().join(" | ").toStdString();
                EXPECT_TRUE(dialog->isViewShown(Dialog::view12));
                expectOnTop(dialog, QStringLiteral("pending-orders"));
            });
            // As the toolbar's pending-order button opens it.
            side->setPendingOrderMode(true);
            controller.openExportDialog();
            side->setPendingOrderMode(false);
        }
        settle();
        EXPECT_TRUE(waitFor([&] { return isAbove(pageWindow, backdrop); }, kPatience)) << "page window at the end";
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(frames.report().toStdString(), std::string()) << "misplaced window frames";
}

// With the order dialog open, the order command finds it wherever the user left it: behind
// the page window, or minimised with its frame's button. File > Order of the installed menu
// bar and the toolbar's order button bring that dialog forward, on top and active, and never
// open a second one.
TEST_F(OrderDesktop, FileOrderAndTheToolbarsOrderButtonBringTheOpenDialogForward)
{
    AppTestSupport::FoliantoSession& session = *running;
    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(WriteMagnataFile(session.app() / "Magnata.sys",
                                 MagnataRecordsFor(OrderLab::labRecords((server.base() + "/svc/").toStdString()))));

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        FOLMenuBars& menus = windows->menus();
        QAction* fileOrder = menus.commandAction("onExportClick:");
        QMenu* file = menus.menu("otl_menufile");
        ASSERT_TRUE(fileOrder && file && file->actions().contains(fileOrder)) << "File > Order is not in the installed menu bar";
        FOLToolbarController* toolbar = FOLToolbarController::sharedToolbarController();
        ASSERT_TRUE(toolbar && toolbar->button(FOLToolbarController::Export));
        QAbstractButton* orderButton = toolbar->button(FOLToolbarController::Export);
        QWidget* pageWindow = controller.documentController().windowOf(controller.getActiveDoc());
        ASSERT_TRUE(pageWindow);

        struct Command {
            const char* name;
            std::function<void()> run;
        };
        const Command commands[] = {
            {"file-order", [&] { fileOrder->trigger(); }},
            {"toolbar-order-button", [&] { orderButton->click(); }},
        };
        enum class Away { BehindThePageWindow, Minimised };
        const auto hidden = [](const QWidget* w) {
            return run("xprop", {"-id", QString::number(xid(w)), "_NET_WM_STATE"}).contains("_NET_WM_STATE_HIDDEN");
        };

        QTimer::singleShot(0, &controller, [&] {
            Dialog* dialog = runningDialog();
            ASSERT_TRUE(dialog);
            const auto close = closesAtTheEnd(dialog);
            expectOnTop(dialog, QStringLiteral("order-dialog"));
            for (const Away away : {Away::BehindThePageWindow, Away::Minimised})
                for (const Command& command : commands) {
                    const QString row = QString::fromLatin1(away == Away::Minimised ? "minimised-" : "behind-") + command.name;
                    SCOPED_TRACE(row.toStdString());
                    if (away == Away::BehindThePageWindow) {
                        // The user clicks the page window: a window manager that lets it come
                        // over the dialog leaves the dialog behind it (openbox keeps a modal
                        // dialog above the windows it belongs with).
                        ASSERT_EQ(clickUncovered(pageWindow).toStdString(), std::string());
                    } else {
                        // The frame the window manager draws: Qt's own may not know it yet for
                        // a dialog shown again.
                        const QPoint iconify = titleBarPoint(dialog->geometry().marginsAdded(FOLShownDecorations(dialog)),
                                                             dialog->geometry().top(), static_cast<int>(FrameButton::Iconify));
                        ASSERT_TRUE(pointer(moveTo(iconify) + QStringList{"click", "1"}));
                        ASSERT_TRUE(waitFor([&] { return hidden(dialog); }, kPatience)) << "the dialog did not minimise";
                    }
                    screenshot(row + QStringLiteral("-before"));
                    // A second dialog the command opens runs a modal loop of its own: it is
                    // counted and closed, so that the command returns.
                    int seconds = 0;
                    QTimer watch;
                    QObject::connect(&watch, &QTimer::timeout, [&] {
                        for (QWidget* w : QApplication::topLevelWidgets())
                            if (qobject_cast<Dialog*>(w) && w != dialog && w->isVisible()) {
                                ++seconds;
                                w->close();
                            }
                    });
                    watch.start(50);
                    command.run();
                    QString why;
                    EXPECT_TRUE(waitFor([&] { return !hidden(dialog) && (why = notOnTop(dialog)).isEmpty(); }, kPatience))
                        << "the dialog was not brought forward: " << (hidden(dialog) ? "minimised" : why.toStdString());
                    watch.stop();
                    EXPECT_EQ(seconds, 0) << "a second dialog opened";
                    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
                    settle();
                    screenshot(row);
                }
        });
        EXPECT_TRUE(menus.perform(fileOrder));
        EXPECT_TRUE(waitFor([&] { return !QApplication::activeModalWidget(); }, kPatience));

        // The dialog opened for the pending orders stays theirs when their button is clicked
        // again: it comes forward, still at their sign-in.
        auto* side = dynamic_cast<FOLOrderSide*>(windows->roles().orderSide());
        ASSERT_TRUE(side);
        ASSERT_TRUE(FOLPendingOrders(session.app() / "PendingOrder.xml")
                        .createxmlPendingOrder({"4711", session.appPath(QStringLiteral("Order/Order_01122026_090000")), "S1",
                                                true, "Demo", "Photo Books", "Linen", "Linen 20 x 20", "80.00",
                                                "01/12/2026 09:00:00"}));
        QAbstractButton* pendingButton = toolbar->otlPendingButton();
        QTimer::singleShot(0, &controller, [&] {
            Dialog* dialog = runningDialog();
            ASSERT_TRUE(dialog);
            const auto close = closesAtTheEnd(dialog);
            ASSERT_TRUE(waitFor([&] { return dialog->isViewShown(Dialog::view05); }, kPatience));
            ASSERT_TRUE(side->isPendingOrder());
            pendingButton->click();
            QString why;
            EXPECT_TRUE(waitFor([&] { return (why = notOnTop(dialog)).isEmpty(); }, kPatience)) << why.toStdString();
            EXPECT_EQ(QApplication::activeModalWidget(), dialog);
            EXPECT_TRUE(side->isPendingOrder()) << "the pending orders' dialog left their mode";
            EXPECT_TRUE(dialog->isViewShown(Dialog::view05));
        });
        pendingButton->click();
        EXPECT_TRUE(waitFor([&] { return !QApplication::activeModalWidget(); }, kPatience));
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}

// The first sign-in view of a check-out, on a screen of 1024 x 768 and of 1600 x 1000: the
// dialog opens it with Back and Sign In whole in the sight of the area its views scroll in.
class OrderDesktopScreens : public OrderDesktop, public ::testing::WithParamInterface<const char*> {
protected:
    QString screen() const override { return QString::fromLatin1(GetParam()); }
};

TEST_P(OrderDesktopScreens, TheFirstSignInViewShowsBackAndSignInAtFirstSight)
{
    AppTestSupport::FoliantoSession& session = *running;
    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(WriteMagnataFile(session.app() / "Magnata.sys",
                                 MagnataRecordsFor(OrderLab::labRecords((server.base() + "/svc/").toStdString()))));
    server.answerBodiesHolding("/svc/", "endsession_request", LocalHttpServer::Resource{"<r><s><c>0</c></s></r>"});
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        auto* side = dynamic_cast<FOLOrderSide*>(windows->roles().orderSide());
        ASSERT_TRUE(side);
        QTimer::singleShot(0, &controller, [&] {
            Dialog* dialog = runningDialog();
            FOLOrderDialog* order = side->dialog();
            ASSERT_TRUE(dialog && order);
            const auto close = closesAtTheEnd(dialog);
            order->otlOrderButton->click();
            ASSERT_TRUE(waitFor([&] { return dialog->isViewShown(Dialog::view07); }, kPatience));
            for (QRadioButton* b : order->checkout()->cellArray)
                if (b->text() == QLatin1String("Internet"))
                    b->setChecked(true);
            server.queue("/svc/", "<html>lab</html>");
            server.queue("/svc/", kSession);
            order->basketView()->otlv7Ccheckout->click();
            ASSERT_TRUE(waitFor([&] { return dialog->isViewShown(Dialog::view05); }, kPatience))
                << session.alerts().join(" | ").toStdString();
            const QString what = QStringLiteral("first-sign-in-") + screen();
            expectOnTop(dialog, what);
            QWidget* sight = dialog->m_viewsScroll->viewport();
            for (QAbstractButton* b : {static_cast<QAbstractButton*>(order->signIn()->otlSignInBack),
                                       static_cast<QAbstractButton*>(order->signIn()->otlSignIn)}) {
                const QRect at(b->mapTo(sight, QPoint(0, 0)), b->size());
                EXPECT_TRUE(b->isVisible() && sight->rect().contains(at))
                    << b->text().toStdString() << " " << describe(at).toStdString() << " out of the sight "
                    << describe(sight->rect()).toStdString();
            }
        });
        EXPECT_TRUE(windows->menus().perform(windows->menus().commandAction("onExportClick:")));
        EXPECT_TRUE(waitFor([&] { return !QApplication::activeModalWidget(); }, kPatience));
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(OrderDesktop, OrderDesktopScreens, ::testing::Values("1024x768x24", "1600x1000x24"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QString::fromLatin1(info.param).section('x', 0, 1).toStdString();
                         });

} // namespace
