#pragma once
#include <QString>
#include <QUrl>

// The payment form and its two end pages, as the order declaration named them.
struct FOLPaymentAddresses {
    QString sform_based_payment_url;
    QString surl_success;
    QString surl_failure;
};

enum class FOLPaymentOutcome { None, Success, Failure };

// Where the payment stands when the web view shows this address: an end page is reached when
// scheme, host, port and path are those of its reference (a query or fragment may follow;
// the path compares exactly). Both end addresses must be known and differ, else nothing
// counts; a success page that is also the failure page cannot be told apart.
FOLPaymentOutcome FOLClassifyPaymentAddress(const QUrl& shown, const FOLPaymentAddresses& addresses);

// Sees the loads of one payment: a success counts once, whatever reloads follow; failures
// count each time, until a success.
class FOLPaymentWatcher {
public:
    explicit FOLPaymentWatcher(FOLPaymentAddresses addresses = {}) : m_addresses(std::move(addresses)) {}
    void reset(FOLPaymentAddresses addresses)
    {
        m_addresses = std::move(addresses);
        m_paid = false;
    }
    const FOLPaymentAddresses& addresses() const { return m_addresses; }
    // The outcome a finished load brings; None once the payment succeeded.
    FOLPaymentOutcome loadFinished(const QUrl& mainFrame);
    bool paid() const { return m_paid; }

private:
    FOLPaymentAddresses m_addresses;
    bool m_paid = false;
};
