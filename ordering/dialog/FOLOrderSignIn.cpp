/*
 * Builds the sign-in, sign-up and forgotten-password views and runs the exchanges behind them. A
 * click handler checks its input, raises the busy count and obtains a session, then passes the
 * typed values to the account object; the answers come back through callbacks, which start the
 * next step or lower the count again. After an accepted sign-in or registration the count stays
 * raised until the owner calls finished(). The handlers share the account data, the service's
 * session state and the pending flag. The profile holds the remembered name and flag, and the
 * secret store holds the password, which is stored only after a login has succeeded.
 */
#include "FOLOrderSignIn.h"

#include "FOLLogger.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLOrderService.h"
#include "FOLProfileStore.h"
#include "FOLSecretStore.h"
#include "FOLXmlFile.h"

#include <tinyxml.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

// The point size is scaled from the label's own font, so headings follow the application font: 10
// pt becomes 12 pt.
QLabel* heading(const char* key, QWidget* parent)
{
    auto* label = new QLabel(localized(key), parent);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    label->setFont(bold);
    return label;
}

QLabel* note(const char* key, QWidget* parent)
{
    auto* label = new QLabel(localized(key), parent);
    label->setWordWrap(true);
    return label;
}

// A button that looks like a link: blue, underlined, sized to its title.
QPushButton* linkButton(const char* key, QWidget* parent)
{
    auto* button = new QPushButton(localized(key), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #1a4fd6; text-decoration: underline; border: none; "
                                         "padding: 0; text-align: left; }"));
    button->setToolTip(localized(key));
    return button;
}

// The object name equals the member name, so an edit can be found by name as well as through its
// pointer. The widths are defaults for a one-column form; buildSignUp lowers the minimum for its
// two columns.
QLineEdit* field(QWidget* parent, const char* name, bool password = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(220);
    edit->setMaximumWidth(360);
    return edit;
}

// Profile section shared by the reads, the writes and the clean-up in dropStoredPassword; they
// must all use the same name, or the clean-up would miss the section the others use.
constexpr const char* kSignIn = "SignIn";

} // namespace

// The views are built hidden from no one: the owner decides which one is seen through onShow. The
// three build steps must come first, because setBusy and setPendingOrderMode use the controls
// without checking for null.
FOLOrderSignIn::FOLOrderSignIn(FOLOrderService& service, FOLOrderAccount& account, FOLProfileStore& profile,
                               std::filesystem::path applicationFolder, QWidget* parent)
    : QObject(parent), m_service(service), m_account(account), m_profile(profile),
      m_appFolder(std::move(applicationFolder)), m_parent(parent)
{
    buildSignIn(parent);
    buildSignUp(parent);
    buildForgot(parent);
    // The order side is the album designer's: its messages carry its name.
    if (!m_account.onInform)
        m_account.onInform = [parent](const QString& text) {
            FOLMac_Edtr_Alert::inform(parent, text, {"OK"}, QStringLiteral("OSDLX"));
        };
}

void FOLOrderSignIn::buildSignIn(QWidget* parent)
{
    m_signIn = new QWidget(parent);
    m_signIn->setObjectName(QStringLiteral("view05"));
    auto* layout = new QVBoxLayout(m_signIn);
    layout->addWidget(heading("IDS_LAB_RXPORT_SETTING_LOGIN", m_signIn));
    layout->addWidget(note("IDS_STR_SIGNIN_INFO1", m_signIn));
    auto* form = new QFormLayout;
    otlSignInUserName = field(m_signIn, "otlSignInUserName");
    otlSignInPassword = field(m_signIn, "otlSignInPassword", true);
    form->addRow(localized("IDS_STR_USER_NAME"), otlSignInUserName);
    form->addRow(localized("IDS_STR_PASSWORD"), otlSignInPassword);
    otlSignInRemPass = new QCheckBox(localized("IDS_STR_REMEMBER_ME_ON_SYSTEM"), m_signIn);
    form->addRow(QString(), otlSignInRemPass);
    layout->addLayout(form);
    auto* links = new QHBoxLayout;
    otlForgotLink = linkButton("IDS_STR_LNK_FORGOT_PASSWORD", m_signIn);
    otlSignUpLink = linkButton("IDS_STR_SIGN_UP", m_signIn);
    links->addWidget(otlForgotLink);
    links->addSpacing(24);
    links->addWidget(otlSignUpLink);
    links->addStretch(1);
    layout->addLayout(links);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    otlSignInBack = new QPushButton(localized("IDS_DLG_ORDER_BACK"), m_signIn);
    otlSignInBack->setToolTip(localized("IDS_TOOLTIP_BACK_TO_SIGN_IN"));
    otlSignIn = new QPushButton(localized("IDS_STR_SIGN_IN"), m_signIn);
    otlSignIn->setDefault(true);
    buttons->addWidget(otlSignInBack);
    buttons->addStretch(1);
    buttons->addWidget(otlSignIn);
    layout->addLayout(buttons);
    // The handlers take their input from the controls and not from signal arguments, so they can
    // also be called directly, without a click.
    connect(otlSignIn, &QPushButton::clicked, this, [this] { onSignInClick(); });
    connect(otlSignInPassword, &QLineEdit::returnPressed, this, [this] { onSignInClick(); });
    // The clicked signal comes from the user's action and not from setChecked. This lets
    // setNetReqRes restore the box without running onRememberMeClick, which would write the
    // profile again or forget the stored password.
    connect(otlSignInRemPass, &QCheckBox::clicked, this, [this] { onRememberMeClick(); });
    connect(otlForgotLink, &QPushButton::clicked, this, [this] { onForgetPasswordClick(); });
    connect(otlSignUpLink, &QPushButton::clicked, this, [this] { onSignUpClick(); });
    // The callback is tested at the moment of the click, so the owner may set onBack after
    // construction or leave it empty.
    connect(otlSignInBack, &QPushButton::clicked, this, [this] {
        if (onBack)
            onBack();
    });
}

void FOLOrderSignIn::buildSignUp(QWidget* parent)
{
    m_signUp = new QWidget(parent);
    m_signUp->setObjectName(QStringLiteral("view06"));
    auto* layout = new QVBoxLayout(m_signUp);
    layout->addWidget(heading("IDS_STR_SIGN_UP", m_signUp));
    layout->addWidget(note("IDS_STR_SIGNUP_INFO1", m_signUp));
    otlSignUpAutoFill = new QCheckBox(localized("IDS_AUTO_FILL_FROM_REGISTRY"), m_signUp);
    layout->addWidget(otlSignUpAutoFill);
    auto* columns = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    otlSignUpName = field(m_signUp, "otlSignUpName");
    otlSignUpAddress = field(m_signUp, "otlSignUpAddress");
    otlSignUpCity = field(m_signUp, "otlSignUpCity");
    otlSignUpState = field(m_signUp, "otlSignUpState");
    // The list stays empty here; getCountryXmlData fills it when the view is opened.
    otlSignUpCountry = new QComboBox(m_signUp);
    otlSignUpCountry->setObjectName(QStringLiteral("otlSignUpCountry"));
    otlSignUpZip = field(m_signUp, "otlSignUpZip");
    otlSignUpMobile = field(m_signUp, "otlSignUpMobile");
    otlSignUpPhone = field(m_signUp, "otlSignUpPhone");
    otlSignUpUserName = field(m_signUp, "otlSignUpUserName");
    otlSignUpPassword = field(m_signUp, "otlSignUpPassword", true);
    otlSignUpVerifyPassword = field(m_signUp, "otlSignUpVerifyPassword", true);
    // Two form columns stand side by side, so the minimum width of 220 given by field() is lowered
    // to 150.
    for (QLineEdit* e : {otlSignUpName, otlSignUpAddress, otlSignUpCity, otlSignUpState, otlSignUpZip, otlSignUpMobile,
                         otlSignUpPhone, otlSignUpUserName, otlSignUpPassword, otlSignUpVerifyPassword})
        e->setMinimumWidth(150);
    left->addRow(localized("IDS_LBL_NAME"), otlSignUpName);
    left->addRow(localized("IDS_LBL_ADDRESS"), otlSignUpAddress);
    left->addRow(localized("IDS_LBL_CITY"), otlSignUpCity);
    left->addRow(localized("IDS_LBL_STATE"), otlSignUpState);
    left->addRow(localized("IDS_LBL_COUNTRY"), otlSignUpCountry);
    left->addRow(localized("IDS_LBL_ZIP"), otlSignUpZip);
    right->addRow(localized("IDS_LBL_MOBILE"), otlSignUpMobile);
    right->addRow(localized("IDS_LBL_TEL"), otlSignUpPhone);
    right->addRow(localized("IDS_STR_EMAIL_USERNAME"), otlSignUpUserName);
    right->addRow(localized("IDS_STR_PASSWORD"), otlSignUpPassword);
    right->addRow(localized("IDS_LBL_VERIFY_PWD"), otlSignUpVerifyPassword);
    columns->addLayout(left);
    columns->addSpacing(12);
    columns->addLayout(right);
    layout->addLayout(columns);
    layout->addWidget(note("IDS_STR_SIGNUP_INFO2", m_signUp));
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    otlSignUpBack = new QPushButton(localized("IDS_DLG_ORDER_BACK"), m_signUp);
    otlRegister = new QPushButton(localized("IDS_TOOLTIP_REGISTER"), m_signUp);
    otlRegister->setToolTip(localized("IDS_TOOLTIP_REGISTER"));
    buttons->addWidget(otlSignUpBack);
    buttons->addStretch(1);
    buttons->addWidget(otlRegister);
    layout->addLayout(buttons);
    connect(otlSignUpAutoFill, &QCheckBox::clicked, this, [this] { onAutoFillClick(); });
    connect(otlRegister, &QPushButton::clicked, this, [this] { onRegisterClick(); });
    connect(otlSignUpBack, &QPushButton::clicked, this, [this] { onSignUpBackClick(); });
}

void FOLOrderSignIn::buildForgot(QWidget* parent)
{
    m_forgot = new QWidget(parent);
    m_forgot->setObjectName(QStringLiteral("view08"));
    auto* layout = new QVBoxLayout(m_forgot);
    layout->addWidget(heading("IDS_STR_LNK_FORGOT_PASSWORD", m_forgot));
    layout->addWidget(note("IDS_LEFT_MSG_FORGOT_PASSWORD", m_forgot));
    layout->addWidget(note("IDS_STR_SEND_PWD_TO", m_forgot));
    auto* form = new QFormLayout;
    // The row is labelled as the user name but the text is checked as an e-mail address: the same
    // value serves as both in this dialog.
    otlView08Email = field(m_forgot, "otlView08Email");
    form->addRow(localized("IDS_STR_USER_NAME"), otlView08Email);
    layout->addLayout(form);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    otlForgotBack = new QPushButton(localized("IDS_DLG_ORDER_BACK"), m_forgot);
    otlGetPassword = new QPushButton(localized("IDS_TOOLTIP_GET_PASSWORD"), m_forgot);
    otlGetPassword->setToolTip(localized("IDS_TOOLTIP_GET_PASSWORD"));
    buttons->addWidget(otlForgotBack);
    buttons->addStretch(1);
    buttons->addWidget(otlGetPassword);
    layout->addLayout(buttons);
    connect(otlGetPassword, &QPushButton::clicked, this, [this] { onGetPasswordClick(); });
    connect(otlForgotBack, &QPushButton::clicked, this, [this] { onBackForgotPasswordClick(); });
}

// Counts the waiting exchanges instead of keeping a flag, so that nested calls balance. Two calls
// with true give 1 and 2; the first false gives 1 and the views stay disabled, the second gives 0
// and enables them. Each true needs one matching false on every path, failures included, or the
// views stay locked.
void FOLOrderSignIn::setBusy(bool busy)
{
    const bool was = isBusy();
    // The count stops at zero, so a finished() without a running exchange does no harm to the next
    // one: 0 stays 0 and the next true gives 1.
    m_busy = busy ? m_busy + 1 : std::max(0, m_busy - 1);
    const bool enabled = m_busy == 0;
    for (QWidget* view : {m_signIn, m_signUp, m_forgot})
        view->setEnabled(enabled);
    // Qt keeps a child that was disabled by itself disabled when its parent is enabled again, so
    // the back button needs its own call. In pending mode it stays off whatever the count is.
    if (enabled && !m_pending)
        otlSignInBack->setEnabled(true);
    if (m_pending)
        otlSignInBack->setEnabled(false);
    // Emitted only when the state flips between idle and busy: going from 1 to 2 or from 2 to 1 is
    // silent.
    if (isBusy() != was)
        emit busyChanged(isBusy());
}

void FOLOrderSignIn::alertKey(const char* key) { FOLMac_Edtr_Alert::runError(m_parent, QString::fromLatin1(key)); }

QString FOLOrderSignIn::profileText(const char* section, const char* entry) const
{
    return QString::fromStdString(m_profile.getProfileString(section, entry, ""));
}

// The flag does more than hide controls: onSignInClick reads it to force a new session, and
// setBusy reads it to keep the back button off.
void FOLOrderSignIn::setPendingOrderMode(bool pending)
{
    m_pending = pending;
    otlSignUpLink->setHidden(pending);
    otlSignInBack->setHidden(pending);
    otlSignInBack->setEnabled(!pending);
}

// The common way back to the sign-in view, used by both back handlers and after a successful
// password request. The view is shown at once; the password arrives later through the lookup's
// callback.
void FOLOrderSignIn::setNetReqRes()
{
    // Only the value 1 counts as on; a missing entry or another number is read as 0.
    iRember = m_profile.getProfileInt(kSignIn, "RememberPass", 0) == 1 ? 1 : 0;
    otlSignInRemPass->setChecked(iRember == 1);
    // With the flag off the name and password edits are left as they are. With it on, the stored
    // name replaces whatever was typed.
    if (iRember == 1) {
        const QString user = profileText(kSignIn, "UserName");
        otlSignInUserName->setText(user);
        if (!user.isEmpty()) {
            FOLSecretStore::lookupAsync(this, user, [this, user](const std::optional<QString>& password, const QString&) {
                // The user may have typed meanwhile: only an untouched form is filled.
                const bool fill = password && otlSignInUserName->text() == user && otlSignInPassword->text().isEmpty();
                if (fill)
                    otlSignInPassword->setText(*password);
                // Reports whether the form was filled, not whether the store had a password: it is
                // false as well when one was found but the user had already typed a password or
                // another name.
                emit rememberedPasswordLookedUp(fill);
            });
        }
    }
    dropStoredPassword();
    otlForgotLink->setText(localized("IDS_STR_LNK_FORGOT_PASSWORD"));
    otlSignUpLink->setText(localized("IDS_STR_SIGN_UP"));
    // Passes the current mode back in, to bring the link and the back button in line with it each
    // time the view is shown.
    setPendingOrderMode(m_pending);
    otlSignInUserName->setFocus();
    if (onShow)
        onShow(Shown::SignIn);
}

// A profile written by an earlier version may hold the password in the clear: it goes.
void FOLOrderSignIn::dropStoredPassword()
{
    std::vector<FOLProfileStore::Section> sections = m_profile.sections();
    bool changed = false;
    for (FOLProfileStore::Section& s : sections) {
        // Section names are compared without regard to case, and the loop does not stop at the
        // first match, so repeated sections are covered too.
        if (QString::fromStdString(s.name).compare(kSignIn, Qt::CaseInsensitive) != 0)
            continue;
        const auto before = s.entries.size();
        std::erase_if(s.entries, [](const auto& e) { return e.first == "Password"; });
        changed = changed || s.entries.size() != before;
    }
    // The sections are written back only when an entry was really removed; otherwise the profile
    // is not touched by merely showing the view.
    if (changed)
        m_profile.writeSections(sections);
}

// Switching on saves the flag and the name at once, but no password. Switching off saves the flag
// and clears the secrets, while the stored name stays in the profile, where setNetReqRes ignores
// it as long as the flag is 0.
void FOLOrderSignIn::onRememberMeClick()
{
    iRember = otlSignInRemPass->isChecked() ? 1 : 0;
    m_profile.writeProfileInt(kSignIn, "RememberPass", iRember);
    if (iRember == 1) {
        // The password is kept once the service accepted it (rememberAfterSignIn).
        m_profile.writeProfileString(kSignIn, "UserName", otlSignInUserName->text().toStdString());
        return;
    }
    // Turning it off forgets the password of the remembered name and of the typed one.
    QStringList users = {profileText(kSignIn, "UserName"), otlSignInUserName->text()};
    // QString() compares equal to an empty text, so a missing stored name and an empty edit both
    // drop out. Stored A with typed B gives two requests, A with A gives one, and two empty names
    // give none. The signal comes once per request, so it may come twice or not at all.
    users.removeAll(QString());
    users.removeDuplicates();
    for (const QString& user : users)
        FOLSecretStore::clearAsync(this, user, [this](bool ok, const QString&) { emit rememberedPasswordForgotten(ok); });
}

// Called by signInChain after the login was accepted, so a mistyped password never reaches the
// store. The edits can be read here because the views have been disabled since the check in
// onSignInClick.
void FOLOrderSignIn::rememberAfterSignIn()
{
    if (!otlSignInRemPass->isChecked())
        return;
    const QString user = otlSignInUserName->text();
    m_profile.writeProfileInt(kSignIn, "RememberPass", 1);
    m_profile.writeProfileString(kSignIn, "UserName", user.toStdString());
    // The keyring may ask the user first (its own prompt); the sign-in goes on meanwhile.
    FOLSecretStore::storeAsync(this, user, otlSignInPassword->text(), [this](bool ok, const QString& error, bool refused) {
        // Without a secret service nothing is remembered; the log says why, once.
        if (!ok && !m_secretFailureLogged) {
            m_secretFailureLogged = true;
            m_service.log().setLogMessage("Remember me: the password could not be kept in the secret service: ", error);
        }
        emit rememberedPasswordStored(ok);
        // The keyring refused (its prompt cancelled): the user asked for it to be kept and
        // would find the password missing next time without a word.
        if (!ok && refused)
            FOLMac_Edtr_Alert::run(m_parent, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_STR_REMEMBER_PASSWORD_FAILED"), error),
                                   {QStringLiteral("OK")}, QStringLiteral("Error"), FOLMac_Edtr_Alert::Style::Warning);
    });
}

// Checks the input, clears the account, then makes sure of a session before the login is sent.
// Failed checks return before the account, the profile or the busy count is changed.
void FOLOrderSignIn::onSignInClick()
{
    // The button and the Enter key in the password edit both lead here, so a second call during an
    // exchange has to end without effect.
    if (isBusy())
        return;
    const QString user = otlSignInUserName->text();
    if (user.isEmpty() || otlSignInPassword->text().isEmpty()) {
        alertKey("IDS_STR_SIGNIN_INFO1");
        return;
    }
    if (!FOLOrderAccount::validateEmail(user)) {
        alertKey("IDS_SIGNUP_VALID_EMAIL_ID");
        return;
    }
    // Each sign-in starts from an empty account: nothing of an earlier customer of this
    // dialog goes with this one. Signing in never takes the form's address for the basket.
    m_account.data() = FOLAccountData();
    // Written before the exchange, so the choice is kept even when the sign-in fails.
    m_profile.writeProfileInt(kSignIn, "RememberPass", otlSignInRemPass->isChecked() ? 1 : 0);
    setBusy(true);
    // A pending order always opens a session of its own; an order goes on in the session of
    // its check-out, or opens one when there is none.
    if (m_pending || m_service.state().m_socid.isEmpty() || m_service.state().bEnded) {
        inNewSession([this](bool ok) {
            if (ok)
                signInChain();
            else
                setBusy(false);
        });
        return;
    }
    signInChain();
}

// Asks for a session and hands its result to done. A held session is ended first only if the owner
// set endsHeldSession and the service really holds one; the new request then starts in the
// callback of the end, so the two never overlap. The caller has raised the busy count and must
// lower it when done receives false.
void FOLOrderSignIn::inNewSession(std::function<void(bool ok)> done)
{
    if (endsHeldSession && m_service.holdsOpenSession()) {
        m_service.endOwnSession([this, done] { m_service.sessionRequest(done); });
        return;
    }
    m_service.sessionRequest(std::move(done));
}

// Needs an open session and a raised busy count. It runs login, then the user information, then
// onSignedIn, each started by the success of the one before. A failure at either request lowers
// the count once and leaves the view open for another try.
void FOLOrderSignIn::signInChain()
{
    m_account.loginRequest(otlSignInUserName->text(), otlSignInPassword->text(), [this](bool ok) {
        if (!ok) {
            setBusy(false);
            return;
        }
        // Starts the storing without waiting for it, and before the user information is asked for,
        // so the password may be kept even if that next request fails.
        rememberAfterSignIn();
        m_account.UserInfoRequest([this](bool ok) {
            if (!ok) {
                setBusy(false);
                return;
            }
            // With an owner attached the views stay disabled while it goes on with the order,
            // until it calls finished(). Without one nobody would lower the count, so it is done
            // here.
            if (onSignedIn)
                onSignedIn();
            else
                setBusy(false);
        });
    });
}

// Copies the edits into a plain value that the later callbacks can carry. The repeated password is
// not part of it; onRegisterClick passes that to signUpFormProblem separately.
FOLSignUpForm FOLOrderSignIn::signUpForm() const
{
    FOLSignUpForm f;
    f.name = otlSignUpName->text();
    f.address = otlSignUpAddress->text();
    f.city = otlSignUpCity->text();
    f.state = otlSignUpState->text();
    f.country = otlSignUpCountry->currentText();
    f.countryIso = getCountryIsoRegister();
    f.zip = otlSignUpZip->text();
    f.mobile = otlSignUpMobile->text();
    f.phone = otlSignUpPhone->text();
    f.userName = otlSignUpUserName->text();
    f.password = otlSignUpPassword->text();
    return f;
}

// The order of the checks decides which message is seen, as only the first problem is returned.
// The form is not touched and no request is made.
QString FOLOrderSignIn::signUpFormProblem(const FOLSignUpForm& f, const QString& verify)
{
    // Two empty passwords are equal and pass this check; they are caught further down as a missing
    // password.
    if (f.password != verify)
        return QStringLiteral("IDS_ENTER_CHECK_PASSWORD");
    if (f.name.isEmpty())
        return QStringLiteral("IDS_SIGNUP_NAME");
    if (f.zip.isEmpty())
        return QStringLiteral("IDS_SIGNUP_ZIP");
    if (f.userName.isEmpty())
        return QStringLiteral("IDS_SIGNUP_USERNAME");
    if (f.password.isEmpty())
        return QStringLiteral("IDS_SIGNUP_PASSWORD");
    // At least six characters are needed: "abcde" is turned down, "abcdef" goes on to the next
    // check.
    if (f.password.size() <= 5)
        return QStringLiteral("IDS_ENTER_VERIFY_PASSWORDLENGTH");
    if (verify.isEmpty())
        return QStringLiteral("IDS_SIGNUP_VERIFY_PASSWORD");
    if (!FOLOrderAccount::validateEmail(f.userName))
        return QStringLiteral("IDS_SIGNUP_VALID_EMAIL_ID");
    return {};
}

void FOLOrderSignIn::onRegisterClick()
{
    if (isBusy())
        return;
    // The form is copied once and that copy is both checked and sent, so what is registered is
    // exactly what was validated.
    const FOLSignUpForm form = signUpForm();
    const QString problem = signUpFormProblem(form, otlSignUpVerifyPassword->text());
    if (!problem.isEmpty()) {
        FOLMac_Edtr_Alert::runError(m_parent, problem);
        return;
    }
    // A new customer: nothing of one signed in before goes with this account.
    m_account.data() = FOLAccountData();
    // Has to follow the reset above, which would otherwise wipe the flag.
    m_account.data().bRegisterClk = true;
    setBusy(true);
    // The new customer gets a session of their own; the one this dialog held ends first.
    const FOLOrderSessionState& state = m_service.state();
    // Only a session that was opened, has not ended and does not belong to a pending order is
    // ended here; in the other cases the new one is requested directly.
    if (!state.m_socid.isEmpty() && !state.bEnded && !state.bPendingOrder) {
        m_service.EndSessionRequest([this, form] { registerInNewSession(form); });
        return;
    }
    registerInNewSession(form);
}

// The form comes in by reference but is captured by value, since the caller's copy is gone by the
// time the answer arrives. The busy count is already raised: it is lowered on failure or when no
// owner listens, and otherwise by finished().
void FOLOrderSignIn::registerInNewSession(const FOLSignUpForm& form)
{
    m_service.sessionRequest([this, form](bool ok) {
        if (!ok) {
            setBusy(false);
            return;
        }
        m_account.signUpRequestResponse(form, [this](bool ok) {
            if (ok && onRegistered)
                onRegistered();
            else
                setBusy(false);
        });
    });
}

// Ticking copies the contact from the profile over the edits; unticking empties the same edits,
// including text typed by hand. The passwords are left alone in both cases.
void FOLOrderSignIn::onAutoFillClick()
{
    const bool on = otlSignUpAutoFill->isChecked();
    auto contact = [this, on](const char* entry) { return on ? profileText("CustomerContact", entry) : QString(); };
    otlSignUpName->setText(contact("Name"));
    otlSignUpAddress->setText(contact("Address"));
    otlSignUpCity->setText(contact("City"));
    otlSignUpState->setText(contact("State"));
    // The country changes only when ticked and when the stored name is in the list, matched
    // exactly by findText. An unknown name leaves the present choice, and unticking does not reset
    // it.
    if (on) {
        const int index = otlSignUpCountry->findText(contact("Country"));
        if (index >= 0)
            otlSignUpCountry->setCurrentIndex(index);
    }
    otlSignUpZip->setText(contact("Zip"));
    otlSignUpMobile->setText(contact("Mobile"));
    otlSignUpPhone->setText(contact("Tel"));
    otlSignUpUserName->setText(contact("Email"));
}

// Keeps the combo box and the two arrays in step: position i stands for the same country in all
// three. getCountryIsoRegister depends on this, so items must not be sorted, added or removed in
// one of them alone.
bool FOLOrderSignIn::getCountryXmlData()
{
    arrCountryName.clear();
    arrCountryIso.clear();
    otlSignUpCountry->clear();
    TiXmlDocument document;
    std::string error;
    // The three lists were emptied before the loading, so after a failure no country is left from
    // an earlier load and the code comes out empty.
    if (!FOLLoadXmlFile(document, m_appFolder / "CountryList" / "countrylist.xml", false, &error)) {
        m_service.log().setLogMessage("Inside getCountryXmlData the country list can't Load. ", QString::fromStdString(error));
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* content = root ? root->FirstChildElement("content") : nullptr;
    QString labDefault;
    for (const TiXmlElement* c = content ? content->FirstChildElement() : nullptr; c; c = c->NextSiblingElement()) {
        const TiXmlElement* name = c->FirstChildElement("country_name");
        if (!FOLHasText(name))
            continue;
        const QString text = FOLElementText(name);
        // Names are unique in the file; a repeated one keeps its first place.
        if (arrCountryName.contains(text))
            continue;
        arrCountryName << text;
        arrCountryIso << FOLElementText(FOLNextNamed(name, "country_iso_code"));
        otlSignUpCountry->addItem(text);
        // The attribute holds the name of the country to select, not a mark on its own entry: the
        // value "France" on another country's entry still selects France. If several entries carry
        // it, the last one read counts.
        if (const char* d = name->Attribute("Labdefault"))
            labDefault = QString::fromUtf8(d);
    }
    // A default that is not in the list gives -1, and the combo box keeps the selection it made
    // itself, the first item added.
    const int index = otlSignUpCountry->findText(labDefault);
    if (index >= 0)
        otlSignUpCountry->setCurrentIndex(index);
    return true;
}

QString FOLOrderSignIn::getCountryIsoRegister() const
{
    const int index = otlSignUpCountry->currentIndex();
    // The range check covers an empty list, where currentIndex is -1, and yields an empty code
    // instead of reading outside the array.
    const QString iso = index >= 0 && index < arrCountryIso.size() ? arrCountryIso[index] : QString();
    m_service.log().setLogMessage("Inside getCountryIsoRegister Array string :  ", iso);
    return iso;
}

void FOLOrderSignIn::onSignUpClick()
{
    // The list is read anew at each opening, so a country chosen earlier gives way to the default.
    // The view is shown even if the loading failed.
    getCountryXmlData();
    if (onShow)
        onShow(Shown::SignUp);
    otlSignUpName->setFocus();
}

// Going back prepares the sign-in view again from the profile, so with remember-me on a typed name
// is replaced by the stored one.
void FOLOrderSignIn::onSignUpBackClick() { setNetReqRes(); }

void FOLOrderSignIn::onForgetPasswordClick()
{
    // Carries the name typed at sign-in over, so the user need not enter it twice; an empty one
    // clears the edit.
    otlView08Email->setText(otlSignInUserName->text());
    if (onShow)
        onShow(Shown::ForgotPassword);
}

// Unlike a sign-in, this never goes on in the session of a check-out: it always asks for a new one
// through inNewSession. The address is copied before the requests start.
void FOLOrderSignIn::onGetPasswordClick()
{
    if (isBusy())
        return;
    const QString email = otlView08Email->text();
    if (!FOLOrderAccount::validateEmail(email)) {
        alertKey("IDS_SIGNUP_VALID_EMAIL_ID");
        return;
    }
    setBusy(true);
    inNewSession([this, email](bool ok) {
        if (!ok) {
            setBusy(false);
            return;
        }
        m_account.ForgotPasswordRequest(email, [this](bool ok) {
            // Lowered before the view is changed: setNetReqRes sets the focus, which Qt does not
            // give to a disabled edit. When the request fails the view stays, with the address
            // still in place for another try.
            setBusy(false);
            if (ok)
                setNetReqRes();
        });
    });
}

void FOLOrderSignIn::onBackForgotPasswordClick() { setNetReqRes(); }
