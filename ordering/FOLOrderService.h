#pragma once
#include "FOLOrderDocuments.h"
#include "FOLOrderPrices.h"
#include "FOLOrderReply.h"
#include "FOLOrderRequest.h"

#include "CUpdateDownloader.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class FOLLogger;

// Where the service lives and who asks: texts of the lab configuration.
struct FOLOrderServiceConfig {
    QString serviceAddress;  // the requests are posted here
    QString labId;
    QString softwareId;
};

// The session with the lab's ordering service, as the order dialog keeps it.
struct FOLOrderSessionState {
    QString m_socid;
    QString m_valid_until;
    QString m_Dtdurl;
    QString m_upload_type;
    QString m_online_payment;
    QString m_Discount_Coupon;
    bool bPayValue = false;
    QString old_socid;          // the session of a pending order being sent again
    bool bPendingOrder = false; // old_socid stands for the session
    QString m_errorCode;
    QString m_errorText;
    bool bErrorCode = false;
    bool bNetConnection = false;
    bool bEnded = false;  // the end of m_socid was sent: the lab may refuse it from now on

    const QString& sessionId() const { return bPendingOrder ? old_socid : m_socid; }
};

// How an order goes up, from the upload-control reply.
struct FOLUploadAccess {
    QString supload_type;
    QString sftpurl;
    QString susername;
    QString spassword;
    bool bNoPayment = false;
    bool refused = false;  // the lab answered the last request with a refusal code
    QString refusalCode;   // that code
    QString refusalText;   // the lab's reason for that refusal, as the customer reads it
    bool notPaid = false;  // that refusal says the lab has no payment for the order
};

// The refusal says the lab has no payment for the order: the words of "IDS_UPLOAD_GATWAY"
// (in the string table's text or in English), whatever their case, spacing and closing
// stop. The lab has no code of its own for it, so no code alone says so.
bool FOLRefusedAsNotPaid(const FOLOrderReply& reply);

// One request's words in "Order.log" and how it is sent.
struct FOLOrderExchange {
    QString logName;    // "Inside <logName> ..." entries
    int timeoutSeconds = 60;
    int attempts = 1;
    QStringList maskedReplyElements;  // reply elements that reach the log only as asterisks
    bool alertFailure = true;         // a failed exchange is shown to the user
    bool personal = false;            // carries a password or the customer's data
};

// The session reply's content (session id, validity, DTD base, upload type, payment and
// coupon flags) into the state; the problem for the user when the session id or the DTD
// base is missing, else empty. log receives the entries for missing values.
QString FOLReadSessionContent(const FOLOrderReply& reply, FOLOrderSessionState& state,
                              const std::function<void(const QString&)>& log);
// The upload-control reply's content: the upload type and, for "F", the FTP access;
// false when any part of that access is missing.
bool FOLReadUploadAccess(const FOLOrderReply& reply, FOLUploadAccess& access,
                         const std::function<void(const QString&)>& log);

// Talks to the ordering service: frames and posts the requests, with their time-outs and
// attempts, on the event loop (the window never waits frozen), writes every step to
// "Order.log", and reads the status of each reply. Nothing here shows a window: errors
// for the user go to onAlert.
class FOLOrderService : public QObject {
    Q_OBJECT
public:
    FOLOrderService(FOLOrderServiceConfig config, FOLLogger& log, QObject* parent = nullptr);
    ~FOLOrderService() override;

    FOLOrderSessionState& state() { return m_state; }
    const FOLOrderSessionState& state() const { return m_state; }
    const FOLOrderServiceConfig& config() const { return m_config; }
    FOLLogger& log() { return *m_log; }
    // "Order.log" from now on: a service that outlives the window whose log it wrote.
    void setLog(FOLLogger& log) { m_log = &log; }

    // The longest any exchange waits, whatever its own time-out (0: its own).
    void setTimeoutLimitMs(int ms) { m_timeoutLimitMs = ms; }
    // The address the connectivity check asks; the service's own address unless set.
    void setConnectivityAddress(const QString& url) { m_connectivityAddress = url; }

    // A text for the user: the reply's error text or the transport's failure.
    std::function<void(const QString& text)> onAlert;

    // A request framed for this session: the session request's DTD base is the service's
    // "ord/dtd1.6/", every later one the session's "Dtdurl".
    FOLOrderRequest frame(const QString& root, int doctypeBreaks = 2) const;

    // Posts the request; reply is the text that arrived (UTF-8, not empty) or, after the
    // last failed attempt, nothing (the failure was alerted and logged).
    using ReplyHandler = std::function<void(const std::optional<QString>& reply)>;
    void send(const FOLOrderRequest& request, const FOLOrderExchange& how, ReplyHandler handler);
    // Reads the status of a reply into the state (code, error text, success flag); on
    // failure alerts the error text unless alertFailure is off. A reply that is no XML or
    // has no code is a failure.
    FOLOrderReply readStatus(const QString& reply, const QString& readerName, bool alertFailure = true);
    // What the customer is told of a refusal: the lab's error text, or its code.
    static QString refusalText(const FOLOrderReply& reply);

    // The connectivity check: reachable when the service gives any HTTP answer.
    void CheckNetConnection(std::function<void(bool reachable)> done);
    // The session request; done(true) only for a success reply with a session id and a
    // DTD base.
    void sessionRequest(std::function<void(bool ok)> done);
    void EndSessionRequest(std::function<void()> done = {});
    // The session this service opened (m_socid) is open: its end was not sent yet.
    bool holdsOpenSession() const { return !m_state.m_socid.isEmpty() && !m_state.bEnded; }
    // Ends the session this service opened, also while a pending order's session stands
    // for the others (EndSessionRequest then ends that one).
    void endOwnSession(std::function<void()> done = {});
    // Ends another session of the lab's: that of a pending order the user deleted.
    void endSessionWithId(const QString& id, std::function<void()> done = {}) { endSession(id, std::move(done)); }

    FOLOrderPrices& prices() { return m_prices; }

    // The price update: done(true) when the service priced the basket. On failure the
    // prices become restoreOnFailure (the catalogue's, or those last shown), and the
    // caller asks whether to go on with them.
    void PriceUpdateRequest(const std::vector<FOLBasketLine>& lines, const FOLShipAddress& ship,
                            const QStringList& restoreOnFailure, std::function<void(bool ok)> done);
    // The discount code: done(true) when the service accepted it; a refusal is alerted
    // unless alertRefusal is off (its text is then in state().m_errorText).
    void DiscountCoupenRequest(const std::vector<FOLBasketLine>& lines, FOLDecimal subtotal, const QString& code,
                               std::function<void(bool ok)> done, bool alertRefusal = true);
    // The address changes: their replies are read for the status, and a refusal alerted.
    void ChangeBillingRequest(const FOLAddressChange& address, std::function<void(bool ok)> done);
    void ChangeShipingRequest(const FOLAddressChange& address, std::function<void(bool ok)> done);

    // The upload-control request: done(true) when the service names how to upload and,
    // for an FTP upload ("F"), the address, user and password all arrived. Code "23"
    // succeeds with no payment due. A refusal, and an exchange that failed on its way, are
    // alerted unless alertRefusal is off; the refusal's reason is kept in
    // uploadAccess().refusalText, the failure's in lastFailure().
    void UploadOrderRequest(std::function<void(bool ok)> done, bool alertRefusal = true);
    // The order declaration, sent in this session (or the pending order's): done(true) when
    // the service declared the order (code "0", or "23" with no payment due) and named an
    // order id fit to keep it under.
    void OrderDeclarationUploadrequest(const FOLOrderDocument& order, std::function<void(bool ok)> done);
    const FOLDeclarationReply& declaration() const { return m_declaration; }
    // The order-finish request: the upload's status "T" or "F" for the order. A refusal is
    // alerted when alertRefusal is set, unless it is a refusal as unpaid; an unreadable
    // reply always is.
    void OrderFinishRequest(const QString& orderId, bool uploaded, std::function<void(bool ok)> done,
                            bool alertRefusal = true);
    // The lab answered the last order-finish request with a refusal code: that code, its
    // words, and whether they say the order is not paid.
    bool finishRefused() const { return m_finishRefused; }
    const QString& finishRefusalCode() const { return m_finishRefusalCode; }
    const QString& finishRefusal() const { return m_finishRefusal; }
    bool finishRefusedAsNotPaid() const { return m_finishNotPaid; }
    const FOLUploadAccess& uploadAccess() const { return m_upload; }

    // Cancels every exchange in flight; their handlers are not called.
    void cancelAll();
    // Cancels the exchanges in flight of that request (its root element), attempts to come
    // included; their handlers are not called.
    void cancel(const QString& root);
    // Cancels every exchange in flight but the ends of sessions, which go on to the lab
    // without calling back those who sent them (nor onAlert); done() comes once the last of
    // them was answered. False when no end was on its way.
    bool keepOnlyEnds(std::function<void()> done);

    // Why the last exchange that failed on its way failed (the transport's words), and
    // whether it was its time-out that ended it.
    const QString& lastFailure() const { return m_lastFailure; }
    bool lastFailureTimedOut() const { return m_lastFailureTimedOut; }

    // The service's address would carry passwords and customer data readable on the way:
    // plain http to another machine.
    bool sendsInClear() const;

private:
    struct Pending;
    void attempt(std::shared_ptr<Pending> pending);
    void endSession(const QString& id, std::function<void()> done);
    bool readSessionXML(const QString& reply);

    FOLOrderServiceConfig m_config;
    FOLLogger* m_log;
    FOLOrderSessionState m_state;
    FOLOrderPrices m_prices;
    FOLUploadAccess m_upload;
    FOLDeclarationReply m_declaration;
    CUpdateDownloader m_http;
    std::map<CUpdateDownloader::Id, std::shared_ptr<Pending>> m_pending;
    int m_timeoutLimitMs = 0;
    QString m_connectivityAddress;
    QString m_lastFailure;
    bool m_lastFailureTimedOut = false;
    bool m_finishNotPaid = false;
    bool m_finishRefused = false;
    QString m_finishRefusalCode;
    QString m_finishRefusal;
};
