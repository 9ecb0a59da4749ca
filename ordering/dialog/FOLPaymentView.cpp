/*
 * Runs a payment form in an embedded web page and turns what the page reports into callbacks and
 * messages. showPaymentView arms the watcher and loads the form, and each finished load passes
 * through pageLoaded, which sorts out failed loads before the watcher judges the address. A timer
 * bounds each load. m_active ties these paths together: once the back button clears it, late page
 * events are ignored until the form is shown again.
 */
#include "FOLPaymentView.h"

#include "FOLLogger.h"
#include "FOLMac_Edtr_Alert.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {

QString localized(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

// The lab's page may not open windows of its own; resize requests are never acted on.
class FOLPaymentPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

FOLPaymentView::FOLPaymentView(FOLLogger& log, std::filesystem::path applicationFolder, QWidget* parent)
    : QWidget(parent), m_log(log), m_appFolder(std::move(applicationFolder))
{
    setObjectName(QStringLiteral("view09"));
    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(localized("IDS_STR_PAYMENT_INFO1"), this);
    info->setWordWrap(true);
    layout->addWidget(info);
    // The web engine cannot sandbox its pages as root and would end the whole program
    // there, order and all: as root it runs them without its sandbox, and says so.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        // Must be set before the profile and page below bring up the web engine, which reads it at
        // its start. A value already in the environment is left as it is.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        m_log.setLogMessage("Inside ShowPaymentView the program runs as root: the payment page runs without the web "
                            "engine's sandbox");
    }
    // A profile without a storage name keeps nothing on disk.
    m_profile = new QWebEngineProfile(this);
    otlWebView = new QWebEngineView(this);
    // The page is a child of the web view, so deleting the view in the destructor takes the page
    // along while the profile still exists.
    auto* page = new FOLPaymentPage(m_profile, otlWebView);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    otlWebView->setPage(page);
    otlWebView->setMinimumSize(480, 320);
    layout->addWidget(otlWebView, 1);
    auto* status = new QHBoxLayout;
    otlWebLoadDisplay = new QLabel(this);
    otlWebLoadProgressbar = new QProgressBar(this);
    otlWebLoadProgressbar->setRange(0, 100);
    otlWebLoadProgressbar->setTextVisible(false);
    otlWebLoadProgressbar->setMaximumWidth(200);
    otlBack = new QPushButton(localized("IDS_DLG_ORDER_BACK"), this);
    status->addWidget(otlWebLoadDisplay);
    status->addWidget(otlWebLoadProgressbar);
    status->addStretch(1);
    status->addWidget(otlBack);
    layout->addLayout(status);
    // Gives the label and bar their hidden idle state; both must exist by now.
    stopLoading();

    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        m_log.setLogMessage("Inside webView the payment page did not arrive in time ");
        // Only the load is ended here. Telling the user is left to pageLoaded, when the page
        // reports the end of the load.
        otlWebView->stop();
    });
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_log.setLogMessage("Inside webView didStartProvisionalLoadForFrame ");
        otlWebLoadDisplay->setText(localized("IDS_STR_LOADING"));
        otlWebLoadDisplay->show();
        otlWebLoadProgressbar->show();
    });
    connect(page, &QWebEnginePage::loadProgress, otlWebLoadProgressbar, &QProgressBar::setValue);
    // The address is read when the load ends, so after redirects it is the page finally reached,
    // not the form first asked for.
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) { pageLoaded(ok, page->url()); });
    // A page process that ends is a page that failed: the dialog and the order stay, and
    // the payment form is loaded again in a new process rather than leaving a blank view.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                // A regular exit is no failure, and after the back button nobody waits for the
                // page.
                if (status == QWebEnginePage::NormalTerminationStatus || !m_active)
                    return;
                m_log.setLogMessage("Inside webView the payment page's process ended: ", QString::number(code));
                stopLoading();
                loadFailed();
                // The reload waits for the next turn of the event loop, so it starts after this
                // handler has returned. m_active is checked again because the view may have been
                // left in between.
                QTimer::singleShot(0, this, [this] {
                    if (m_active)
                        loadForm();
                });
            });
    connect(otlBack, &QPushButton::clicked, this, [this] {
        // Left: whatever the page still loads or redirects to is no news any more.
        m_active = false;
        // Stopping can itself make the page report an ended load; with m_active already false,
        // pageLoaded drops it and no failure message appears.
        otlWebView->stop();
        stopLoading();
        if (onBack)
            onBack();
    });
    troubleshooter = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

FOLPaymentView::~FOLPaymentView()
{
    // The page must go before its profile.
    delete otlWebView;
    otlWebView = nullptr;
}

// Ends the waiting state for every way a load can end: arrived, failed, process gone or view left.
// The timer stops too, so it cannot fire for a load that is already over.
void FOLPaymentView::stopLoading()
{
    m_timeout.stop();
    otlWebLoadDisplay->hide();
    otlWebLoadProgressbar->hide();
    otlWebLoadProgressbar->setValue(0);
}

void FOLPaymentView::showPaymentView(const FOLPaymentAddresses& addresses)
{
    m_log.setLogMessage("Inside ShowPaymentView");
    m_active = true;
    // Comes before loadForm, which takes the form's address from the watcher. The reset also
    // forgets an earlier success, so a new order's payment can count.
    m_watcher.reset(addresses);
    loadForm();
}

void FOLPaymentView::loadForm()
{
    // Starting a running timer begins its time anew, so each load gets the full wait, 120000 ms or
    // two minutes unless set otherwise.
    m_timeout.start(m_timeoutMs);
    otlWebView->load(QUrl(m_watcher.addresses().sform_based_payment_url));
}

void FOLPaymentView::pageLoaded(bool ok, const QUrl& mainFrame)
{
    if (!m_active)
        return;
    stopLoading();
    // The log gets the address without query and user info, which may carry payment details; the
    // watcher below still gets the whole address.
    m_log.setLogMessage("Inside webView didFinishLoadForFrame ", mainFrame.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    if (!ok) {
        loadFailed();
        return;
    }
    // Checked before the watcher sees the load, so an end page reached without a declaration is
    // not counted as a payment.
    if (!bIsOrderDeclarationRuv) {
        if (onBack)
            onBack();
        return;
    }
    // Pages between the form and an end page give None and change nothing. A reload of the success
    // page gives None as well, so onSuccessful is called once per showPaymentView.
    switch (m_watcher.loadFinished(mainFrame)) {
    case FOLPaymentOutcome::Success:
        m_log.setLogMessage("Inside webView the payment succeeded ");
        payment = true;
        if (onSuccessful)
            onSuccessful();
        break;
    case FOLPaymentOutcome::Failure:
        m_log.setLogMessage("Inside webView the payment failed ");
        payment = false;
        onFailure();
        break;
    case FOLPaymentOutcome::None:
        break;
    }
}

void FOLPaymentView::loadFailed()
{
    m_log.setLogMessage("Inside webView didFailLoadWithError ");
    // The answer is the position of the button in the list: 0 for OK, 1 for Troubleshoot, 2 for
    // Cancel. Nothing is loaded again from here; only the handler for an ended page process does
    // that afterwards.
    const int answer = FOLMac_Edtr_Alert::run(this, localized("IDS_WEB_FAILURE_MSG"), {"OK", "Troubleshoot", "Cancel"},
                                              QStringLiteral("Error"));
    if (answer == 1 && troubleshooter) {
        const std::filesystem::path steps = m_appFolder / "WebViewSteps.html";
        troubleshooter(QUrl::fromLocalFile(QString::fromStdString(steps.string())));
    } else {
        m_log.setLogMessage("Inside webView the failed load was acknowledged ");
    }
}

void FOLPaymentView::onFailure()
{
    FOLMac_Edtr_Alert::run(this, localized("Failed"), {"OK"}, QStringLiteral("Error"));
    // Runs once the message is closed. The watcher keeps its addresses, so the next attempt is
    // judged against the same end pages.
    loadForm();
}
