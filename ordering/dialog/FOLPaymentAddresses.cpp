/*
 * Turns a loaded page's address into a payment outcome. The watcher passes each finished load to
 * the classifier and keeps the one piece of state, whether a success was already reported.
 */
#include "FOLPaymentAddresses.h"

namespace {

bool reached(const QUrl& shown, const QUrl& reference)
{
    if (!reference.isValid() || reference.host().isEmpty() || reference.scheme().isEmpty())
        return false;
    // QUrl keeps scheme and host in lower case; paths compare as written.
    return shown.scheme() == reference.scheme() && shown.host() == reference.host() &&
           shown.port(-1) == reference.port(-1) &&
           shown.path(QUrl::FullyEncoded) == reference.path(QUrl::FullyEncoded);
}

} // namespace

FOLPaymentOutcome FOLClassifyPaymentAddress(const QUrl& shown, const FOLPaymentAddresses& a)
{
    if (a.surl_success.isEmpty() || a.surl_failure.isEmpty())
        return FOLPaymentOutcome::None;
    const QUrl success(a.surl_success, QUrl::StrictMode);
    const QUrl failure(a.surl_failure, QUrl::StrictMode);
    if (reached(success, failure))
        return FOLPaymentOutcome::None;
    if (reached(shown, success))
        return FOLPaymentOutcome::Success;
    if (reached(shown, failure))
        return FOLPaymentOutcome::Failure;
    return FOLPaymentOutcome::None;
}

FOLPaymentOutcome FOLPaymentWatcher::loadFinished(const QUrl& mainFrame)
{
    if (m_paid)
        return FOLPaymentOutcome::None;
    const FOLPaymentOutcome outcome = FOLClassifyPaymentAddress(mainFrame, m_addresses);
    // Only a success is remembered; a failure leaves the watcher open for another try.
    if (outcome == FOLPaymentOutcome::Success)
        m_paid = true;
    return outcome;
}
