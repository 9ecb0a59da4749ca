#pragma once
#include "FOLOrderAccount.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

class FOLOrderService;
class FOLProfileStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The account views of the order dialog: sign-in (view05) with remember-me, sign-up (view06)
// with auto-fill and the country list, and the forgotten password (view08). The password
// the user asks to be remembered is kept in the desktop's secret service; the profile keeps
// the user name and the flag only. While an exchange waits, the views' controls are
// disabled and the window stays drawn.
class FOLOrderSignIn : public QObject {
    Q_OBJECT
public:
    enum class Shown { SignIn, SignUp, ForgotPassword };

    FOLOrderSignIn(FOLOrderService& service, FOLOrderAccount& account, FOLProfileStore& profile,
                   std::filesystem::path applicationFolder, QWidget* parent);

    QWidget* signInView() const { return m_signIn; }    // view05
    QWidget* signUpView() const { return m_signUp; }    // view06
    QWidget* forgotView() const { return m_forgot; }    // view08

    // The owner shows the asked view (and hides the others).
    std::function<void(Shown)> onShow;
    // Sign-in or sign-up accepted: the order goes on (prices, summary). The owner calls
    // finished() when its steps are done, so the views take input again.
    std::function<void()> onSignedIn;
    std::function<void()> onRegistered;
    // The sign-in view's back button.
    std::function<void()> onBack;

    // A pending order is sent again: no sign-up link and no back button, a new session for
    // each sign-in.
    void setPendingOrderMode(bool pending);
    // Prepares and shows the sign-in view: the remembered name and, from the secret
    // service, its password.
    void setNetReqRes();

    void onSignInClick();
    void onRegisterClick();
    void onRememberMeClick();
    void onAutoFillClick();
    void onSignUpClick();
    void onSignUpBackClick();
    void onForgetPasswordClick();
    void onGetPasswordClick();
    void onBackForgotPasswordClick();

    // Loads "CountryList/countrylist.xml" into the sign-up form's country list; false when
    // the file cannot be read.
    bool getCountryXmlData();
    QString getCountryIsoRegister() const;
    // The first problem of the sign-up form as its string-table key; empty when it is fit.
    static QString signUpFormProblem(const FOLSignUpForm& form, const QString& verifyPassword);

    bool isBusy() const { return m_busy > 0; }
    // A new session (a pending order's sign-in, a forgotten password) first ends the one the
    // service holds open, so the lab keeps none open behind the order dialog.
    bool endsHeldSession = false;
    // Marks the end of the owner's steps after onSignedIn or onRegistered.
    void finished() { setBusy(false); }

    // --- controls (tests reach them) ---------------------------------------------------------
    QLineEdit* otlSignInUserName = nullptr;
    QLineEdit* otlSignInPassword = nullptr;
    QCheckBox* otlSignInRemPass = nullptr;
    QPushButton* otlSignIn = nullptr;
    QPushButton* otlSignUpLink = nullptr;
    QPushButton* otlForgotLink = nullptr;
    QPushButton* otlSignInBack = nullptr;
    QLineEdit* otlSignUpName = nullptr;
    QLineEdit* otlSignUpAddress = nullptr;
    QLineEdit* otlSignUpCity = nullptr;
    QLineEdit* otlSignUpState = nullptr;
    QComboBox* otlSignUpCountry = nullptr;
    QLineEdit* otlSignUpZip = nullptr;
    QLineEdit* otlSignUpMobile = nullptr;
    QLineEdit* otlSignUpPhone = nullptr;
    QLineEdit* otlSignUpUserName = nullptr;
    QLineEdit* otlSignUpPassword = nullptr;
    QLineEdit* otlSignUpVerifyPassword = nullptr;
    QCheckBox* otlSignUpAutoFill = nullptr;
    QPushButton* otlRegister = nullptr;
    QPushButton* otlSignUpBack = nullptr;
    QLineEdit* otlView08Email = nullptr;
    QPushButton* otlGetPassword = nullptr;
    QPushButton* otlForgotBack = nullptr;

signals:
    // The remembered password was looked up (filled in or not); the secret service was
    // asked to keep or forget it.
    void rememberedPasswordLookedUp(bool found);
    void rememberedPasswordStored(bool ok);
    void rememberedPasswordForgotten(bool ok);
    // An exchange began, or the last one waiting was answered (isBusy).
    void busyChanged(bool busy);

public:
    // The sign-up form as typed, with the chosen country's code.
    FOLSignUpForm signUpForm() const;
    QStringList arrCountryName;
    QStringList arrCountryIso;
    int iRember = 0;

private:
    void buildSignIn(QWidget* parent);
    void buildSignUp(QWidget* parent);
    void buildForgot(QWidget* parent);
    void setBusy(bool busy);
    void alertKey(const char* key);
    void signInChain();
    void inNewSession(std::function<void(bool ok)> done);
    void registerInNewSession(const FOLSignUpForm& form);
    void rememberAfterSignIn();
    QString profileText(const char* section, const char* entry) const;
    void dropStoredPassword();

    FOLOrderService& m_service;
    FOLOrderAccount& m_account;
    FOLProfileStore& m_profile;
    std::filesystem::path m_appFolder;
    QWidget* m_parent;
    QWidget* m_signIn = nullptr;
    QWidget* m_signUp = nullptr;
    QWidget* m_forgot = nullptr;
    bool m_pending = false;
    int m_busy = 0;
    bool m_secretFailureLogged = false;
};
