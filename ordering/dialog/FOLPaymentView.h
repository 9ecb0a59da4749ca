#pragma once
#include "FOLPaymentAddresses.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>

class FOLLogger;
class QLabel;
class QProgressBar;
class QPushButton;
class QWebEngineProfile;
class QWebEngineView;

// The payment view (view09): the lab's payment form in a web view inside the dialog. The
// page's scripts reach nothing of the dialog (no web channel), cannot open windows or resize
// the dialog, and keep no cookies beyond the dialog (a private profile). Each finished load
// is compared with the end pages the order declaration named: a success continues the order
// once; a failure is told and the form shown again; a page that cannot be loaded offers the
// troubleshooting page "WebViewSteps.html" of the application folder.
class FOLPaymentView : public QWidget {
    Q_OBJECT
public:
    FOLPaymentView(FOLLogger& log, std::filesystem::path applicationFolder, QWidget* parent = nullptr);
    ~FOLPaymentView() override;

    // Shows the form of these addresses (showPaymentView).
    void showPaymentView(const FOLPaymentAddresses& addresses);
    // Loads the form again, as after a failed payment.
    void loadForm();

    // What the web view reports when a load ends: whether it arrived and the main frame's
    // address at that moment.
    void pageLoaded(bool ok, const QUrl& mainFrame);

    // The order declaration completed; without it a finished load goes back.
    bool bIsOrderDeclarationRuv = false;
    // The payment succeeded.
    bool payment = false;

    std::function<void()> onSuccessful;  // the order goes on (upload-control request and so on)
    std::function<void()> onBack;        // the back button, or a load before the declaration
    // Opens the troubleshooting page; the desktop's browser unless a test sets it.
    std::function<void(const QUrl&)> troubleshooter;

    void setLoadTimeoutMs(int ms) { m_timeoutMs = ms; }
    QWebEngineView* otlWebView = nullptr;
    QLabel* otlWebLoadDisplay = nullptr;
    QProgressBar* otlWebLoadProgressbar = nullptr;
    QPushButton* otlBack = nullptr;
    const FOLPaymentWatcher& watcher() const { return m_watcher; }

private:
    void onFailure();
    void loadFailed();
    void stopLoading();

    FOLLogger& m_log;
    std::filesystem::path m_appFolder;
    QWebEngineProfile* m_profile = nullptr;
    FOLPaymentWatcher m_watcher;
    QTimer m_timeout;
    int m_timeoutMs = 120000;
    bool m_active = false;  // shown and not left by the back button
};
