/*
 * Runs the exchanges with the ordering service: a request method builds its document with frame(),
 * passes it to send(), and its handler later gets the reply text or nullopt. The session request
 * comes first, since its reply supplies the session id and the DTD address that later requests
 * use. Exchanges under way wait in m_pending under their transport id until onFinished retries
 * them or delivers the result. Handlers store what they read in m_state, m_prices, m_upload and
 * m_declaration before calling done. Despite its name, m_state.bErrorCode is true after success.
 */
#include "FOLOrderService.h"

#include "FOLLogger.h"
#include "FOLStringTable.h"
#include "FOLXmlFile.h"

#include <QTimer>
#include <QUrl>

#include <tinyxml.h>

#include <algorithm>

// What one exchange needs until it ends, held by shared_ptr so that it survives its removal from
// m_pending during delivery or a retry. Either handler or raw is set; with raw, the logging, retry
// and failure steps are skipped.
struct FOLOrderService::Pending {
    QString root;
    std::string body;
    FOLOrderExchange how;
    int attemptsLeft = 0;
    ReplyHandler handler;
    std::function<void(const CUpdateDownloader::Result&)> raw;  // the connectivity check
};

FOLOrderService::FOLOrderService(FOLOrderServiceConfig config, FOLLogger& log, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_log(&log)
{
    // The one place where results arrive. An id without an entry belongs to a cancelled exchange,
    // and its result is dropped.
    m_http.onFinished = [this](CUpdateDownloader::Id id, const CUpdateDownloader::Result& r) {
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        std::shared_ptr<Pending> p = it->second;
        // Removed before any handler runs, since a handler may send or cancel and so change
        // m_pending, and keepOnlyEnds() relies on the finished exchange no longer being counted.
        m_pending.erase(it);
        if (p->raw) {
            p->raw(r);
            return;
        }
        const QString text = QString::fromUtf8(r.body);
        m_log->setLogMessage("Inside " + p->how.logName + " serverDataString Content::",
                            FOLMaskReplyForLog(text, p->how.maskedReplyElements));
        // The validity check takes a C string and so ends at the first NUL; the search covers a
        // NUL anywhere in the body, which would otherwise hide what follows it.
        const bool utf8 = FOLIsValidUtf8(r.body.c_str()) && r.body.find('\0') == std::string::npos;
        if (r.ok && utf8 && !r.body.empty()) {
            p->handler(text);
            return;
        }
        // Only a failed transfer or an unusable body is retried; a refusal by the service is
        // readable text and went to the handler above. With two attempts, the first failure leaves
        // 1 and sends again, the second leaves 0 and is reported.
        if (--p->attemptsLeft > 0) {
            attempt(p);
            return;
        }
        const QString error = !r.error.empty() ? QString::fromStdString(r.error)
                              : !utf8          ? QStringLiteral("The reply is not UTF-8 text.")
                                               : QStringLiteral("The service sent an empty reply.");
        // Set before the alert and the handler, so both can already ask why the exchange failed.
        m_lastFailure = error;
        m_lastFailureTimedOut = r.timedOut;
        m_log->setLogMessage("Inside " + p->how.logName + " failed: ", error);
        // The transport's own words for a time-out name neither the lab nor what to do.
        if (onAlert && p->how.alertFailure)
            onAlert(r.timedOut ? QString::fromStdString(FOLLocalizedString("IDS_MSG_SERVICE_TIMEOUT")) : error);
        p->handler(std::nullopt);
    };
}

FOLOrderService::~FOLOrderService() = default;

// The session request takes its DTD from the service address, because m_Dtdurl is only filled from
// that request's reply. The path is added without a separator, so the configured address has to
// end in a slash.
FOLOrderRequest FOLOrderService::frame(const QString& root, int doctypeBreaks) const
{
    const QString base = root == "session_request" ? m_config.serviceAddress + "ord/dtd1.6/" : m_state.m_Dtdurl;
    return FOLOrderRequest(root, base, doctypeBreaks);
}

namespace {

// The refusal names the lab setting's address, also where the string table lacks the text.
QString notSecureText(const QString& address)
{
    QString text = QString::fromStdString(FOLLocalizedString("IDS_ORDER_SERVICE_NOT_SECURE"));
    if (text.contains(QLatin1String("%1")))
        return text.replace(QLatin1String("%1"), address);
    return text + " (" + address + ")";
}

} // namespace

// A scheme other than https counts as clear, and so does an address without one, such as a bare
// host name, because QUrl then finds no host to compare.
bool FOLOrderService::sendsInClear() const
{
    const QUrl url(m_config.serviceAddress.trimmed());
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return false;
    // What goes to this machine itself never travels.
    const QString host = url.host();
    return !(host == QLatin1String("localhost") || host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1"));
}

// Starts an exchange; the handler gets the reply text, or nullopt after the last failure. It can
// run before send() returns, when the address is refused or the transport does not start, so
// callers must have their state ready before the call. A cancelled exchange never calls it.
void FOLOrderService::send(const FOLOrderRequest& request, const FOLOrderExchange& how, ReplyHandler handler)
{
    m_lastFailure.clear();
    m_lastFailureTimedOut = false;
    if (how.personal && sendsInClear()) {
        m_log->setLogMessage("Inside " + how.logName + " refused: the service address is not https: ",
                            m_config.serviceAddress);
        if (onAlert)
            onAlert(notSecureText(m_config.serviceAddress));
        m_state.bErrorCode = false;
        handler(std::nullopt);
        return;
    }
    auto p = std::make_shared<Pending>();
    p->root = request.root();
    // Rendered once here, so a retry sends exactly the same bytes and later changes to the request
    // have no effect.
    p->body = request.document().toStdString();
    p->how = how;
    // At least one attempt is made, even if the exchange asks for zero.
    p->attemptsLeft = std::max(1, how.attempts);
    p->handler = std::move(handler);
    // A success flag left from an earlier reply must not stand for this one.
    m_state.bErrorCode = false;
    m_log->setLogMessage("Inside " + how.logName + " Request Content of XMLString", request.logDocument());
    attempt(p);
}

void FOLOrderService::attempt(std::shared_ptr<Pending> p)
{
    m_log->setLogMessage("Inside " + p->how.logName + " " + p->root + " Before ");
    CHttpRequest r;
    r.url = m_config.serviceAddress.toStdString();
    r.post = true;
    r.body = p->body;
    r.timeoutMs = p->how.timeoutSeconds * 1000;
    // The limit can only shorten the wait: 60 seconds become 60000 ms, which a limit of 5000 cuts
    // to 5000 and a limit of 90000 leaves alone. Zero or less means no limit.
    if (m_timeoutLimitMs > 0)
        r.timeoutMs = std::min(r.timeoutMs, m_timeoutLimitMs);
    const CUpdateDownloader::Id id = m_http.send(r);
    if (id) {
        // The entry is made only once the id is known, so the transport must report through
        // onFinished after send() has returned; an earlier result would find no entry and be
        // dropped.
        m_pending.emplace(id, std::move(p));
        return;
    }
    // The transport did not take the request. This ends the exchange at once, whatever attempts
    // are left, and onFinished will not come for it.
    const QString error = "Cannot reach " + m_config.serviceAddress;
    m_lastFailure = error;
    m_lastFailureTimedOut = false;
    m_log->setLogMessage("Inside " + p->how.logName + " failed: ", error);
    if (onAlert && p->how.alertFailure)
        onAlert(error);
    p->handler(std::nullopt);
}

// Reads the status part shared by the replies and records it in m_state. The parsed reply is
// returned in every case, so the caller can tell a refusal with a code from an unreadable reply.
// m_errorCode and m_errorText change only when the reply brings a new value, so they may still
// hold those of an earlier reply; bErrorCode is set anew each time.
FOLOrderReply FOLOrderService::readStatus(const QString& reply, const QString& readerName, bool alertFailure)
{
    m_state.bErrorCode = false;
    FOLOrderReply r = FOLOrderReply::read(reply.toStdString());
    if (!r.parsed())
        m_log->setLogMessage("Inside " + readerName + " reply can't Load. ", QString::fromStdString(r.parseError()));
    if (r.hasCode()) {
        m_state.m_errorCode = r.code();
        m_state.bErrorCode = r.success();
    }
    if (r.success())
        return r;
    if (r.hasErrorText())
        m_state.m_errorText = r.errorText();
    else
        m_log->setLogMessage("Null Error Text in " + readerName);
    if (alertFailure && onAlert)
        onAlert(refusalText(r));
    return r;
}

// Takes the best explanation at hand: the service's own words, else the code, else that the reply
// is unreadable. A reply with code 7 and no errortext gives "The service refused the request (code
// 7)."
QString FOLOrderService::refusalText(const FOLOrderReply& r)
{
    return r.hasErrorText() ? r.errorText()
           : r.hasCode()    ? QStringLiteral("The service refused the request (code %1).").arg(r.code())
                            : QStringLiteral("The service's reply cannot be read.");
}

// Asks whether the lab answers at all. It bypasses send(), so it is neither logged nor retried,
// raises no alert and leaves the last failure as it was.
void FOLOrderService::CheckNetConnection(std::function<void(bool)> done)
{
    auto p = std::make_shared<Pending>();
    p->raw = [this, done](const CUpdateDownloader::Result& r) {
        // The ordering address need not answer a GET (405 and the like): any HTTP answer
        // shows the lab is there.
        m_state.bNetConnection = r.httpStatus > 0;
        done(m_state.bNetConnection);
    };
    CHttpRequest r;
    r.url = (m_connectivityAddress.isEmpty() ? m_config.serviceAddress : m_connectivityAddress).toStdString();
    // A redirect is already an HTTP answer, so there is no need to follow it, and the status
    // judged is that of the address asked.
    r.followRedirects = false;
    r.timeoutMs = 60000;
    if (m_timeoutLimitMs > 0)
        r.timeoutMs = std::min(r.timeoutMs, m_timeoutLimitMs);
    const CUpdateDownloader::Id id = m_http.send(r);
    if (!id) {
        // No exchange began, so raw will never run and done has to be called here.
        m_state.bNetConnection = false;
        done(false);
        return;
    }
    m_pending.emplace(id, std::move(p));
}

void FOLOrderService::sessionRequest(std::function<void(bool)> done)
{
    FOLOrderRequest request = frame("session_request");
    request.value("lab_id", CompareString(m_config.labId))
        .value("soft_name", "Folianto")
        .value("soft_version", "7.0")
        .text("soft_id", m_config.softwareId.trimmed());
    // The reply is tested first, so a failed exchange reports false without an attempt to read it.
    send(request, {"sessionRequest", 60, 2, {}}, [this, done](const std::optional<QString>& reply) {
        done(reply && readSessionXML(*reply));
    });
}

// Accepts a session only if the status is a success and the content names both a session id and a
// DTD address. Only then is bEnded cleared.
bool FOLOrderService::readSessionXML(const QString& reply)
{
    m_log->setLogMessage("inside readSessionXML Entered in readXML(). ");
    const FOLOrderReply r = readStatus(reply, "readSessionXML");
    if (!r.success())
        return false;
    const QString problem =
        FOLReadSessionContent(r, m_state, [this](const QString& entry) { m_log->setLogMessage(entry); });
    m_log->setLogMessage("Exiting readSessionXML");
    if (problem.isEmpty()) {
        m_state.bEnded = false;
        // The shipping an earlier session priced is not this session's.
        m_prices.bShipMethod = false;
        m_prices.sShipping_Method_ID.clear();
        m_prices.sShipping_Method_Name.clear();
        m_prices.sShipping_Method_Total.clear();
        m_prices.sshpingcharge.clear();
        return true;
    }
    // readStatus() has already marked the reply a success, so the flag is taken back when the
    // content proves unusable, and the alert it did not raise is raised here.
    m_state.bErrorCode = false;
    if (onAlert)
        onAlert(problem);
    return false;
}

// With an order pending, the end request still goes out but the session is not marked as ended.
// The mark is set before the answer and stays if the exchange fails.
void FOLOrderService::EndSessionRequest(std::function<void()> done)
{
    if (!m_state.bPendingOrder)
        m_state.bEnded = true;
    endSession(m_state.sessionId(), std::move(done));
}

// Differs from EndSessionRequest() in two ways: it marks the session as ended even with an order
// pending, and it names m_socid itself instead of asking sessionId().
void FOLOrderService::endOwnSession(std::function<void()> done)
{
    m_state.bEnded = true;
    endSession(m_state.m_socid, std::move(done));
}

// done runs whether or not the service answered, so callers learn that the attempt is over, not
// that it succeeded.
void FOLOrderService::endSession(const QString& id, std::function<void()> done)
{
    FOLOrderRequest request = frame("endsession_request");
    request.text("ocsid", id);
    // The reply is only logged, and a failure shows nothing.
    send(request, {"EndSessionRequest", 60, 1, {}, false}, [done](const std::optional<QString>&) {
        if (done)
            done();
    });
}

// Prepares for shutdown: other exchanges are cancelled without their handlers being called, alerts
// stop, and end requests may finish. Returns whether any are left. If it returns false, done will
// never be called and the caller has to go on by itself.
bool FOLOrderService::keepOnlyEnds(std::function<void()> done)
{
    onAlert = nullptr;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        Pending& p = *it->second;
        if (p.root != QLatin1String("endsession_request")) {
            // The loop's iterator is still in use here, so the transport must not call onFinished
            // from within cancel().
            m_http.cancel(it->first);
            it = m_pending.erase(it);
            continue;
        }
        // Whoever asked for the end is going: the reply is only logged.
        p.handler = [this, done](const std::optional<QString>&) {
            // The finished exchange has already left m_pending, so with two ends under way the
            // first finds one entry and does nothing, and the second finds none and schedules
            // done.
            if (m_pending.empty() && done)
                QTimer::singleShot(0, this, done);
        };
        ++it;
    }
    return !m_pending.empty();
}

void FOLOrderService::cancelAll()
{
    // Cleared first, so a result that the transport still reports while cancelling finds no entry
    // and reaches no handler.
    m_pending.clear();
    m_http.cancelAll();
}

// Drops every exchange whose document has this root. Their handlers are not called, so whoever
// cancels must also settle what waited for them. A connectivity check has an empty root and is not
// matched by a request's name.
void FOLOrderService::cancel(const QString& root)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second->root != root) {
            ++it;
            continue;
        }
        m_log->setLogMessage("Inside " + it->second->how.logName + " cancelled");
        m_http.cancel(it->first);
        it = m_pending.erase(it);
    }
}

// The text decides, not the code. It is compared with the localized message and with a fixed
// English one, so an English reply is also recognized under another language.
bool FOLRefusedAsNotPaid(const FOLOrderReply& reply)
{
    if (!reply.hasCode() || reply.success())
        return false;
    if (!reply.hasErrorText())
        return false;
    // Evens out letter case, runs of white space and closing marks: "Payment  not received!" and
    // "payment not received." both become "payment not received".
    const auto plain = [](QString text) {
        text = text.simplified().toLower();
        while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')))
            text.chop(1);
        return text;
    };
    const QString said = plain(reply.errorText());
    return said == plain(QString::fromStdString(FOLLocalizedString("IDS_UPLOAD_GATWAY"))) ||
           said == plain(QStringLiteral("Payment not received"));
}

void FOLOrderService::PriceUpdateRequest(const std::vector<FOLBasketLine>& lines, const FOLShipAddress& ship,
                                         const QStringList& restoreOnFailure, std::function<void(bool)> done)
{
    FOLOrderRequest request = frame("priceupdate_request_1point5", 1);
    FOLBuildPriceUpdate(request, m_state.sessionId(), ship, lines);
    // The lines are captured by value, so the reply is matched with the lines that were sent even
    // if the basket changes meanwhile.
    send(request, {"PriceUpdateRequest", 60, 1, {}}, [this, lines, restoreOnFailure, done](const std::optional<QString>& reply) {
        m_log->setLogMessage("Entered in readPriceUpdateResponseXML. ");
        if (reply) {
            const FOLOrderReply r = readStatus(*reply, "readPriceUpdateResponseXML", false);
            if (r.success()) {
                FOLReadPriceUpdate(r, lines, m_prices);
                m_log->setLogMessage("Exiting from readPriceUpdateResponseXML ");
                done(true);
                return;
            }
        }
        // No prices from the service: the order goes on, if at all, with known ones.
        m_state.bErrorCode = false;
        // Reached after a failed exchange and after a refusal alike. The caller's list replaces
        // the prices, so it must hold the ones to go on with.
        m_prices.arrAddUpdatePrice = restoreOnFailure;
        done(false);
    });
}

void FOLOrderService::DiscountCoupenRequest(const std::vector<FOLBasketLine>& lines, FOLDecimal subtotal,
                                            const QString& code, std::function<void(bool)> done, bool alertRefusal)
{
    FOLOrderRequest request = frame("Disc_Code_Request_1point6");
    // Built with the prices held at this moment, so a price update meant to count has to be
    // finished before this call.
    FOLBuildDiscountRequest(request, m_state.sessionId(), subtotal, code, lines, m_prices.arrAddUpdatePrice);
    const std::size_t count = lines.size();
    send(request, {"DiscountCoupenRequest", 60, 1, {}}, [this, count, done, alertRefusal](const std::optional<QString>& reply) {
        m_log->setLogMessage("Entered in readDiscountResponseXML. ");
        // Cleared before the outcome is known, so a failed or refused code leaves no discount of
        // an earlier one behind.
        m_prices.arrAddDiscountPercent.clear();
        m_prices.arrAddDiscountAmount.clear();
        if (!reply) {
            done(false);
            return;
        }
        const FOLOrderReply r = readStatus(*reply, "readDiscountResponseXML", alertRefusal);
        if (r.success()) {
            FOLReadDiscount(r, count, m_prices);
            m_log->setLogMessage("Exiting from readDiscountResponseXML ");
        }
        done(r.success());
    });
}

void FOLOrderService::ChangeBillingRequest(const FOLAddressChange& address, std::function<void(bool)> done)
{
    FOLOrderRequest request = frame("BillingAddchange_request");
    FOLBuildBillingChange(request, m_state.sessionId(), address);
    // Marked as personal because it carries an address, so send() refuses it when sendsInClear()
    // holds, and done then gets false.
    send(request, {"ChangeBillingRequest", 60, 1, {}, true, true}, [this, done](const std::optional<QString>& reply) {
        done(reply && readStatus(*reply, "ChangeBillingRequest").success());
    });
}

void FOLOrderService::ChangeShipingRequest(const FOLAddressChange& address, std::function<void(bool)> done)
{
    FOLOrderRequest request = frame("ShipAddchange_request");
    FOLBuildShippingChange(request, m_state.sessionId(), address);
    send(request, {"ChangeShipingRequest", 60, 1, {}, true, true}, [this, done](const std::optional<QString>& reply) {
        done(reply && readStatus(*reply, "ChangeShipingRequest").success());
    });
}

void FOLOrderService::UploadOrderRequest(std::function<void(bool)> done, bool alertRefusal)
{
    // Emptied before sending, so that after an exchange without a reply these fields do not
    // describe an earlier refusal.
    m_upload.refused = false;
    m_upload.refusalCode.clear();
    m_upload.refusalText.clear();
    m_upload.notPaid = false;
    FOLOrderRequest request = frame("uploadctrl_request");
    request.text("ocsid", m_state.sessionId());
    // The reply brings the upload password, so that element is masked before the reply is logged.
    send(request, {"UploadOrderRequest", 120, 2, {"password"}, alertRefusal, true}, [this, done, alertRefusal](const std::optional<QString>& reply) {
        if (!reply) {
            done(false);
            return;
        }
        m_state.bErrorCode = false;
        // Each reply says anew whether this order has anything to pay.
        m_upload.bNoPayment = false;
        FOLOrderReply r = FOLOrderReply::read(reply->toStdString());
        // Tested before readStatus(), which takes only "0" for success and would report "23" as a
        // refusal. Here "23" is accepted and means there is nothing to pay.
        if (r.hasCode() && r.code() == "23") {
            m_upload.bNoPayment = true;
            m_state.m_errorCode = r.code();
        } else {
            r = readStatus(*reply, "readUploadTypeResponseXML", alertRefusal);
            if (!r.success()) {
                // Only a reply with a code counts as a refusal. An unreadable reply leaves refused
                // false but still gets a refusalText, so the caller can tell the two apart.
                m_upload.refused = r.hasCode();
                m_upload.refusalCode = r.hasCode() ? r.code() : QString();
                m_upload.refusalText = refusalText(r);
                m_upload.notPaid = FOLRefusedAsNotPaid(r);
                done(false);
                return;
            }
        }
        // Needed for "23", which has not passed through readStatus() and would otherwise leave the
        // flag false.
        m_state.bErrorCode = true;
        const bool complete =
            FOLReadUploadAccess(r, m_upload, [this](const QString& entry) { m_log->setLogMessage(entry); });
        if (!complete) {
            // Without the access nothing can go up: not a success.
            m_state.bErrorCode = false;
            if (onAlert)
                onAlert(QStringLiteral("The service named no complete upload access."));
        }
        done(complete);
    });
}

void FOLOrderService::OrderDeclarationUploadrequest(const FOLOrderDocument& order, std::function<void(bool)> done)
{
    // Works on a copy, because the session id and the shipping defaults are filled in here and the
    // caller's order must stay as it is.
    FOLOrderDocument o = order;
    o.sessionId = m_state.sessionId();
    o.applyShippingDefaults();
    m_log->setLogMessage("Inside OrderDeclarationUploadrequest m_socid: ", o.sessionId);
    FOLOrderRequest request = frame("orderdeclaration_request", 3);
    FOLBuildOrderDeclaration(request, o);
    send(request, {"OrderDeclarationUploadrequest", 50, 2, {}, true, true}, [this, done](const std::optional<QString>& reply) {
        m_log->setLogMessage("Entered in readOrderDeclarationXML. ");
        if (!reply) {
            done(false);
            return;
        }
        const FOLOrderReply r = FOLOrderReply::read(reply->toStdString());
        // "23": declared, with nothing to pay online.
        const bool noPayment = r.hasCode() && r.code() == "23";
        // The order of the tests matters: "23" must skip readStatus(), which would raise an alert
        // and count it as refused.
        if (!noPayment && !readStatus(*reply, "readOrderDeclarationXML").success()) {
            done(false);
            return;
        }
        // Each reply stands alone: nothing of an earlier declaration is taken for this one.
        FOLDeclarationReply read;
        if (!FOLReadOrderDeclaration(r, read, [this](const QString& entry) { m_log->setLogMessage(entry); })) {
            m_state.bErrorCode = false;
            if (onAlert)
                onAlert(QStringLiteral("The service declared the order without a usable order id."));
            done(false);
            return;
        }
        read.bNoPayment = noPayment;
        // Stored only after the whole reply has been accepted. After a failure m_declaration still
        // holds the previous one, so callers must go by the value given to done.
        m_declaration = read;
        m_state.m_errorCode = r.code();
        m_state.bErrorCode = true;
        m_log->setLogMessage("Exiting from Inside readOrderDeclarationXML.");
        done(true);
    });
}

void FOLOrderService::OrderFinishRequest(const QString& orderId, bool uploaded, std::function<void(bool)> done,
                                         bool alertRefusal)
{
    FOLOrderRequest request = frame("orderfinish_request_1point6");
    request.text("ocsid", m_state.sessionId()).text("order_id", orderId).value("upload_status", uploaded ? "T" : "F");
    // A failed exchange is told by the upload view, which knows what Retry then does.
    m_finishNotPaid = false;
    m_finishRefused = false;
    m_finishRefusalCode.clear();
    m_finishRefusal.clear();
    send(request, {"OrderFinishRequest", 60, 1, {}, false}, [this, done, alertRefusal](const std::optional<QString>& reply) {
        if (!reply) {
            done(false);
            return;
        }
        // A refusal as unpaid is told by the caller, with what the customer can do about it.
        const FOLOrderReply r = FOLOrderReply::read(reply->toStdString());
        // Worked out before readStatus(), because it decides whether that call may raise an alert.
        m_finishNotPaid = FOLRefusedAsNotPaid(r);
        if (r.hasCode() && !r.success()) {
            m_finishRefused = true;
            m_finishRefusalCode = r.code();
            m_finishRefusal = refusalText(r);
        }
        // With alertRefusal false, a refusal with code 7 stays silent, while a reply without a
        // code still alerts. A refusal as unpaid never alerts here, whatever the flag says.
        const bool alert = (alertRefusal || !r.hasCode()) && !m_finishNotPaid;
        done(readStatus(*reply, "readOrderFinishResponseXML", alert).success());
    });
}

// Returns an empty string when the session can be used, otherwise the text to show. The id is the
// content's first child, whatever its name; the other fields are found by name among the siblings
// after it. State is written as the fields are read, so part of it may have changed even when a
// problem is returned.
QString FOLReadSessionContent(const FOLOrderReply& reply, FOLOrderSessionState& state,
                              const std::function<void(const QString&)>& log)
{
    const TiXmlElement* content = reply.content();
    const TiXmlElement* id = content ? content->FirstChildElement() : nullptr;
    if (!FOLHasText(id)) {
        log(" ocsid is Null");
        return QStringLiteral("The service opened no session.");
    }
    state.m_socid = FOLElementText(id);
    struct Field {
        const char* name;
        QString* target;
        const char* missing;
    };
    const Field fields[] = {
        {"valid_until", &state.m_valid_until, " Validity of order is Null"},
        {"Dtdurl", &state.m_Dtdurl, " Dtdurl is Null"},
        {"upload_type", &state.m_upload_type, " upload_type is Null"},
        {"online_payment", &state.m_online_payment, " Online_payment is Null"},
        {"Discount_Coupon", &state.m_Discount_Coupon, " Discount_Coupon is Null"},
    };
    bool dtd = false;
    for (const Field& f : fields) {
        const TiXmlElement* e = FOLNextNamed(id, f.name);
        // An absent field is passed over without a log entry and keeps its earlier value; a field
        // that is present but empty is logged and keeps it too.
        if (!e)
            continue;
        if (!FOLHasText(e)) {
            log(f.missing);
            continue;
        }
        *f.target = FOLElementText(e);
        // Only an exact "Y" turns payment on; "y" or "Yes" turns it off.
        if (f.target == &state.m_online_payment)
            state.bPayValue = *f.target == "Y";
        if (f.target == &state.m_Dtdurl)
            dtd = true;
    }
    // Without the DTD base no later request could name its document type.
    return dtd ? QString() : QStringLiteral("The service sent no document type address.");
}

// Only type "F" needs an address and credentials; any other type, also an empty one, is complete
// at once and leaves those three fields untouched.
bool FOLReadUploadAccess(const FOLOrderReply& reply, FOLUploadAccess& access,
                         const std::function<void(const QString&)>& log)
{
    const TiXmlElement* content = reply.content();
    const TiXmlElement* type = content ? content->FirstChildElement() : nullptr;
    access.supload_type = FOLElementText(type);
    if (access.supload_type != "F")
        return true;
    const TiXmlElement* upload = FOLNextNamed(type, "upload");
    const TiXmlElement* url = upload ? upload->FirstChildElement("ftpurl") : nullptr;
    // Each lookup starts from the element found before it, so the order must be ftpurl, username,
    // password. Without ftpurl, the other two count as missing as well.
    const TiXmlElement* user = FOLNextNamed(url, "username");
    const TiXmlElement* password = FOLNextNamed(user, "password");
    struct Field {
        const TiXmlElement* element;
        QString* target;
        const char* missing;
    };
    const Field fields[] = {{url, &access.sftpurl, "\n Read Upload Type Response: Ftpurl is Missing !"},
                            {user, &access.susername, "\n Read Upload Type Response: Username is Missing !"},
                            {password, &access.spassword, "\n Read Upload Type Response: Password is Missing !"}};
    bool complete = true;
    // Goes on after a gap so that the log names each missing part. A missing part keeps its
    // earlier value, so access may be used only when true is returned.
    for (const Field& f : fields) {
        if (FOLHasText(f.element)) {
            *f.target = FOLElementText(f.element);
        } else {
            log(f.missing);
            complete = false;
        }
    }
    return complete;
}
