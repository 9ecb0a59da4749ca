#pragma once
#include <QString>

#include <functional>

class FOLOrderService;
class FOLOrderReply;

// The customer as the service knows them: e-mail, personal data, bill-to and ship-to.
struct FOLAccountData {
    QString m_BillEmail;
    QString sUserInfo_company_name, sUserInfo_sec_question, sUserInfo_sec_answer, sUserInfo_title, sUserInfo_fname,
        sUserInfo_mname, sUserInfo_lname, sUserInfo_subscribe;
    QString sBilladd1, sBilladd2, sBillcity, sBillstate, sBillcountry, sBillcountry_iso_code, sBillzipcode, sBillphone,
        sBillfax, sBillmobile;
    QString m_BillAdd, m_BillCity, m_BillState, m_BillCountry, m_Billzip, m_BillPhone, m_BillMobile;
    QString sShipcontactname, sShipadd1, sShipadd2, sShipcity, sShipstate, sShipcountry, sShipcountry_iso_code,
        sShipzipcode, sShipphoneno, sShipmobile, sShipfax;
    bool bIsPartner = false;
    // The basket takes the customer's address from the sign-up form while this is set, and
    // from the service's user information otherwise.
    bool bRegisterClk = false;
};

// The sign-up form as typed.
struct FOLSignUpForm {
    QString name, address, city, state, country, countryIso, zip, mobile, phone, userName, password;
};

// The account requests of the ordering service: sign-in, user information, sign-up and the
// forgotten password, with their replies read into the account data. Failures reach the
// service's alert with the service's own message.
class FOLOrderAccount {
public:
    explicit FOLOrderAccount(FOLOrderService& service) : m_service(service) {}

    FOLAccountData& data() { return m_data; }
    const FOLAccountData& data() const { return m_data; }

    using Done = std::function<void(bool ok)>;
    void loginRequest(const QString& user, const QString& password, Done done);
    void UserInfoRequest(Done done);
    void signUpRequestResponse(const FOLSignUpForm& form, Done done);
    // The service mails the password; done(true) when it says so. Its message is shown
    // whatever the code.
    void ForgotPasswordRequest(const QString& email, Done done);

    bool readLoginResponseXML(const QString& reply);
    bool readUserInfoResponseXML(const QString& reply);
    bool readUserAddResponseXML(const QString& reply);

    // A text for the user that is no failure (sign-up accepted, password sent).
    std::function<void(const QString& text)> onInform;

    static bool validateEmail(const QString& text);

private:
    // Reads a reply's status; on success hands it to take. Failures are alerted.
    bool readReply(const QString& reply, const QString& reader, const std::function<void(const FOLOrderReply&)>& take);
    void readUserInfoContent(const FOLOrderReply& reply);

    FOLOrderService& m_service;
    FOLAccountData m_data;
};
