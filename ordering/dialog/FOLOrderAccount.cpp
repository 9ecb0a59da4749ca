/*
 * Builds the account requests as XML, sends them through the ordering service and copies what the
 * replies say into m_data, which the order dialog later reads for its addresses. The four requests
 * share one shape: a frame, the current session id, the fields, then a callback that ends in
 * done(bool). The session id is read while the request is built, so the session has to be opened
 * first. Sign-in, user information and sign-up replies pass through readReply, which lets a reader
 * touch the data only after a success status; the forgotten password reads its status itself.
 */
#include "FOLOrderAccount.h"

#include "FOLLogger.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLOrderService.h"

#include <tinyxml.h>

#include <QRegularExpression>

namespace {

// Replies that may echo what the customer typed reach the log masked.
const QStringList kMaskedReply = {"pwd", "password", "sec_answer"};

// The element's text when the element is there: empty text for an empty element; the
// field unchanged for a missing one.
void take(const TiXmlElement* first, const char* name, QString& field)
{
    // A missing element therefore keeps what an earlier reply or sign-up stored, while an empty
    // one clears it.
    if (const TiXmlElement* e = FOLNextNamed(first, name))
        field = FOLElementText(e);
}

// The same, but an empty element leaves the field unchanged too.
void takeText(const TiXmlElement* first, const char* name, QString& field)
{
    if (const TiXmlElement* e = FOLNextNamed(first, name); FOLHasText(e))
        field = FOLElementText(e);
}

// An empty ship-to element takes the bill-to value of its kind.
void takeShip(const TiXmlElement* first, const char* name, QString& field, const QString& billValue)
{
    // With a bill-to city of "Leeds", an empty Shipcity gives "Leeds", a filled one gives its own
    // text, and a missing one leaves the field alone.
    if (const TiXmlElement* e = FOLNextNamed(first, name))
        field = FOLHasText(e) ? FOLElementText(e) : billValue;
}

} // namespace

// Checks the form of the text only. The anchored pattern must cover the whole text, so a space
// before or after fails it. The last part of the domain has two to four letters: an ending in
// ".info" passes, one in ".museum" does not.
bool FOLOrderAccount::validateEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    return pattern.match(text).hasMatch();
}

// Answers through done: false when no reply came or the status was no success. The partner flag is
// already set when done runs. The callback holds this object's pointer, so the account must
// outlive the exchange; the order dialog cancels its exchanges before it goes.
void FOLOrderAccount::loginRequest(const QString& user, const QString& password, Done done)
{
    FOLOrderRequest request = m_service.frame("login_request");
    request.text("ocsid", m_service.state().sessionId()).text("login", user).secret("pwd", password);
    m_service.send(request, {"loginRequest", 60, 2, kMaskedReply, true, true}, [this, done](const std::optional<QString>& reply) {
        done(reply && readLoginResponseXML(*reply));
    });
}

// The parameter take hides the helper of the same name above. It runs before this returns, and not
// at all when the status is a failure, so a refused reply changes nothing through it.
bool FOLOrderAccount::readReply(const QString& reply, const QString& reader,
                                const std::function<void(const FOLOrderReply&)>& take)
{
    m_service.log().setLogMessage("Entered in " + reader);
    const FOLOrderReply r = m_service.readStatus(reply, reader);
    if (!r.success())
        return false;
    take(r);
    m_service.log().setLogMessage("Exiting from " + reader);
    return true;
}

bool FOLOrderAccount::readLoginResponseXML(const QString& reply)
{
    // Cleared before the status is looked at, so a refused reply cannot leave the flag of an
    // earlier customer. The order dialog skips the payment page for a partner, so a stale flag
    // would let an order through unpaid.
    m_data.bIsPartner = false;
    // Signing in keeps the service's addresses for the basket: only a sign-up takes the
    // form's (the register flag stays as the register click left it).
    return readReply(reply, "readLoginResponseXML", [this](const FOLOrderReply& r) {
        const TiXmlElement* content = r.content();
        const TiXmlElement* first = content ? content->FirstChildElement() : nullptr;
        // Goes by position, not by element name, and compares exactly: "True" or "1" counts as no
        // partner, as does a reply without content.
        m_data.bIsPartner = first && FOLElementText(first) == "true";
    });
}

void FOLOrderAccount::UserInfoRequest(Done done)
{
    FOLOrderRequest request = m_service.frame("userinfo_request");
    request.text("ocsid", m_service.state().sessionId());
    // A failed exchange stops the sign-in quietly.
    m_service.send(request, {"UserInfoRequest", 60, 1, kMaskedReply, false, true},
                   [this, done](const std::optional<QString>& reply) { done(reply && readUserInfoResponseXML(*reply)); });
}

bool FOLOrderAccount::readUserInfoResponseXML(const QString& reply)
{
    return readReply(reply, "readUserInfoResponseXML", [this](const FOLOrderReply& r) { readUserInfoContent(r); });
}

void FOLOrderAccount::readUserInfoContent(const FOLOrderReply& r)
{
    const TiXmlElement* content = r.content();
    const TiXmlElement* first = content ? content->FirstChildElement() : nullptr;
    // A success reply without elements still counts as read: the caller gets true and the account
    // data stays as it was.
    if (!first)
        return;
    FOLAccountData& d = m_data;
    // The first element is taken as the e-mail whatever it is called. Empty text keeps the address
    // known so far.
    if (FOLHasText(first))
        d.m_BillEmail = FOLElementText(first);
    take(first, "companyname", d.sUserInfo_company_name);
    take(first, "sec_question", d.sUserInfo_sec_question);
    take(first, "sec_answer", d.sUserInfo_sec_answer);
    take(first, "title", d.sUserInfo_title);
    take(first, "fname", d.sUserInfo_fname);
    take(first, "mname", d.sUserInfo_mname);
    take(first, "subscribe", d.sUserInfo_subscribe);
    // The contact name is rebuilt only when the reply has a last name element. It joins the stored
    // fields, so a first name missing from this reply comes from an earlier one. "Ann ", "" and
    // "Lee" give "Ann Lee", without a double space for the empty middle name.
    if (FOLNextNamed(first, "lname")) {
        take(first, "lname", d.sUserInfo_lname);
        // The lab prints this on the parcel: the names need their spaces.
        QStringList names;
        for (const QString& part : {d.sUserInfo_fname, d.sUserInfo_mname, d.sUserInfo_lname})
            if (!part.trimmed().isEmpty())
                names << part.trimmed();
        d.sShipcontactname = names.join(QLatin1Char(' '));
    }
    // Pairs the two copies of a bill-to value in m_data. Both are written together, and neither
    // when the element is missing or empty, so this reader cannot make them differ.
    struct Bill {
        const char* name;
        QString* shown;
        QString* kept;
    };
    for (const Bill& b : {Bill{"Billadd1", &d.m_BillAdd, &d.sBilladd1}, Bill{"Billcity", &d.m_BillCity, &d.sBillcity},
                          Bill{"Billstate", &d.m_BillState, &d.sBillstate}, Bill{"Billzipcode", &d.m_Billzip, &d.sBillzipcode},
                          Bill{"Billphone", &d.m_BillPhone, &d.sBillphone}, Bill{"Billmobile", &d.m_BillMobile, &d.sBillmobile},
                          Bill{"Billcountry", &d.m_BillCountry, &d.sBillcountry}}) {
        if (const TiXmlElement* e = FOLNextNamed(first, b.name); FOLHasText(e))
            *b.shown = *b.kept = FOLElementText(e);
    }
    // Unlike the fax below, an empty second address line does not clear the one stored.
    takeText(first, "Billadd2", d.sBilladd2);
    take(first, "Billfax", d.sBillfax);
    take(first, "Billcounty_iso_code", d.sBillcountry_iso_code);
    // The ship-to fields have to come after the bill-to ones: an empty element copies the bill-to
    // value as it stands at that moment, and read earlier it would copy the previous customer's or
    // none.
    takeShip(first, "Shipadd1", d.sShipadd1, d.sBilladd1);
    takeShip(first, "Shipadd2", d.sShipadd2, d.sBilladd2);
    takeShip(first, "Shipcity", d.sShipcity, d.sBillcity);
    takeShip(first, "Shipstate", d.sShipstate, d.sBillstate);
    takeShip(first, "Shipcountry", d.sShipcountry, d.sBillcountry);
    takeShip(first, "Shipcountry_iso_code", d.sShipcountry_iso_code, d.sBillcountry_iso_code);
    takeShip(first, "Shipzipcode", d.sShipzipcode, d.sBillzipcode);
    takeShip(first, "Shipphoneno", d.sShipphoneno, d.sBillphone);
    takeShip(first, "ShipMobile", d.sShipmobile, d.sBillmobile);
    take(first, "Shipfax", d.sShipfax);
}

void FOLOrderAccount::signUpRequestResponse(const FOLSignUpForm& f, Done done)
{
    FOLOrderRequest request = m_service.frame("useradd_request");
    // Stored before the request goes out, so it stays even if the sign-up is refused.
    m_data.sShipcountry = f.country;
    // The one address of the form is sent twice, as bill-to and as ship-to, and the user name
    // serves as the e-mail too.
    request.text("ocsid", m_service.state().sessionId())
        .text("name", f.name)
        .text("username", f.userName)
        .secret("password", f.password)
        // The form has no company field: the element stays empty rather than carry the country.
        .value("companyname", QString())
        .value("title", QString())
        .value("fname", QString())
        .value("mname", QString())
        .value("lname", QString())
        .text("Billadd1", f.address)
        .value("Billadd2", QString())
        .text("Billcity", f.city)
        .text("Billstate", f.state)
        .text("Billcountry", f.country)
        .text("Billcounty_iso_code", f.countryIso)
        .value("Bllcountry_id", "1")
        .text("Billzipcode", f.zip)
        .text("Billphone", f.phone)
        .value("Billfax", QString())
        .text("Billmobile", f.mobile)
        .value("subscribe", QString())
        .text("email", f.userName)
        .value("active", "Y")
        .text("Shipadd1", f.address)
        .value("Shipadd2", QString())
        .text("Shipcity", f.city)
        .text("Shipstate", f.state)
        .text("Shipcountry", f.country)
        .text("Shipcountry_iso_code", f.countryIso)
        .text("Shipzipcode", f.zip)
        .text("Shipphoneno", f.phone)
        .value("Shipfax", QString())
        .text("Shipmobile", f.mobile)
        .text("Shipcontactname", f.name)
        .value("Sec_question", QString())
        .value("Sec_answer", QString());
    m_service.send(request, {"signUpRequestResponse", 60, 2, kMaskedReply, true, true},
                   [this, done](const std::optional<QString>& reply) { done(reply && readUserAddResponseXML(*reply)); });
}

bool FOLOrderAccount::readUserAddResponseXML(const QString& reply)
{
    // Nothing of the reply is stored; the order dialog takes a new customer's address from the
    // form. The notice is given before done runs, so the user is told before the caller goes on.
    return readReply(reply, "readUserAddResponseXML", [this](const FOLOrderReply&) {
        if (onInform)
            onInform(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_DLGREGISTERCLIENT_MSGSUCCESS")));
    });
}

// Uses readStatus directly instead of readReply, because the reply's text is needed after a
// success as well as its status.
void FOLOrderAccount::ForgotPasswordRequest(const QString& email, Done done)
{
    FOLOrderRequest request = m_service.frame("forgotpassword_request");
    request.text("ocsid", m_service.state().sessionId()).text("login", email);
    m_service.send(request, {"ForgotPasswordRequest", 60, 1, kMaskedReply, true, true}, [this, done](const std::optional<QString>& reply) {
        if (!reply) {
            done(false);
            return;
        }
        // The service's message is shown whatever the code; a refusal through the alert.
        const FOLOrderReply r = m_service.readStatus(*reply, "ForgotPasswordRequest");
        // On success the error text field carries the service's message, which goes to onInform;
        // without a text or a handler, the result reaches the caller through done alone.
        if (r.success() && r.hasErrorText() && onInform)
            onInform(r.errorText());
        done(r.success());
    });
}
