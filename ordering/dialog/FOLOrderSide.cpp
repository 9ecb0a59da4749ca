#include "FOLOrderSide.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "FOLAccessoryCatalogue.h"
#include "FOLAccessoryView.h"
#include "FOLBasketProduct.h"
#include "FOLBasketView.h"
#include "FOLController.h"
#include "FOLLogger.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLOrderAccount.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderDocuments.h"
#include "FOLOrderService.h"
#include "FOLOrderSignIn.h"
#include "FOLOrderSummaryView.h"
#include "FOLOrderUploadView.h"
#include "FOLPaymentView.h"
#include "FOLPendingOrders.h"
#include "FOLPendingOrdersView.h"
#include "FOLXmlFile.h"
#include "NVX_ReadSysLib.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <tinyxml.h>

#include <algorithm>

namespace {

QString localized(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

std::function<void(FOLOrderDialog&)>& dialogHook()
{
    static std::function<void(FOLOrderDialog&)> hook;
    return hook;
}

// The lab's service, as the lab configuration names it.
FOLOrderServiceConfig serviceConfig(const std::filesystem::path& appFolder)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(appFolder / "Magnata.sys", ec))
        RSYS999(appFolder / "Magnata.sys");
    return {QString::fromStdU16String(G540699()), QString::fromStdU16String(G590199()),
            QString::fromStdU16String(G49FMAC())};
}

// Puts a view into one of the dialog's views, filling it.
void host(QWidget* view, QWidget* content)
{
    if (!view->layout()) {
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    content->setParent(view);
    view->layout()->addWidget(content);
    // The dialog's views share one place, as wide as the widest view needs; its height
    // follows the view shown.
    if (QWidget* views = view->parentWidget())
        views->setMinimumWidth(std::max(views->minimumWidth(), content->minimumSizeHint().width()));
}

enum View {
    kSummary = 2,
    kSignIn = 5,
    kSignUp = 6,
    kBasket = 7,
    kForgot = 8,
    kPayment = 9,
    kUpload = 10,
    kAccessories = 11,
    kPendingOrders = 12
};

} // namespace

// --- FOLOrderDialog --------------------------------------------------------------------------------------

FOLOrderDialog::FOLOrderDialog(FOLController& controller, FOLOrderExportSide& host_)
    : m_controller(controller), m_host(host_),
      m_basket(controller.getApplicationPath() / "MyBasket.xml")
{
    log(QStringLiteral("Inside FOLMacDlgExportController initializeOrder Method"));
    QWidget* dialog = window();
    m_service = std::make_unique<FOLOrderService>(serviceConfig(appFolder()), m_host.orderLog());
    m_service->onAlert = [this](const QString& text) { FOLMac_Edtr_Alert::run(window(), text, {"OK"}, "Error"); };
    m_account = std::make_unique<FOLOrderAccount>(*m_service);
    runSheet = [](QDialog& sheet) { return sheet.exec() == QDialog::Accepted; };

    // The order button on the album view.
    otlOrderButton = new QPushButton(localized("IDS_TOOLTIP_ORDER_NOW"));
    otlOrderButton->setObjectName(QStringLiteral("otlOrderButton"));
    otlOrderButton->setToolTip(localized("IDS_TOOLTIP_ORDER_NOW"));
    m_host.addToAlbumView(otlOrderButton);
    connect(otlOrderButton, &QPushButton::clicked, this, [this] { onOrderProcessClk(); });

    // The basket.
    m_basketView = new FOLBasketView(QString::fromStdU16String(G590099()));
    host(m_host.orderView(kBasket), m_basketView);
    m_basketView->onPlus = [this](int line) { onclickPlus(line); };
    m_basketView->onMinus = [this](int line) { onclickMinus(line); };
    m_basketView->onDelete = [this](int line) { onclickDelete(line); };
    m_basketView->onParentAlbum = [this](int line) { onParentAlbumClicked(line); };
    m_basketView->onAccessories = [this](int line) { onAccessoriesClick(line); };
    m_accessoryView = new FOLAccessoryView;
    host(m_host.orderView(kAccessories), m_accessoryView);
    m_accessoryView->onOk = [this] {
        const int line = m_accessoryLine;
        m_accessoryLine = -1;
        if (m_accessoryView->changed() && line >= 0 && line < int(m_lines.size())) {
            // A new choice is charged per album at the amount the accessory view showed for
            // it (a per-page accessory: its price for each page); earlier choices keep theirs.
            const std::vector<FOLBasketAccessory> stored = m_basket.readAccessoryFromMybasket(line);
            std::vector<FOLBasketAccessory> choices = m_accessoryView->choices();
            for (FOLBasketAccessory& c : choices)
                if (std::find(stored.begin(), stored.end(), c) == stored.end())
                    c.price = c.amount;
            std::string error;
            if (m_basket.writeAccessorytoBasketxml(line, choices, m_lines[size_t(line)].currency,
                                                   &error) != FOLBasketFile::Result::Done)
                FOLMac_Edtr_Alert::run(window(), localized("IDS_BASKET_NOT_WRITTEN") + "\n" +
                                                     QString::fromStdString(error), {"OK"}, "Error");
        }
        onSignInBackClick();
    };
    m_accessoryView->onCancel = [this] {
        // The basket keeps the line's earlier accessories.
        m_accessoryLine = -1;
        onSignInBackClick();
    };
    m_basketView->onCheckOut = [this] { onCheckOutClk(); };
    m_basketView->onAddProduct = [this] { onclickAddproduct(); };

    // Sign-in, sign-up, forgotten password.
    m_signIn = new FOLOrderSignIn(*m_service, *m_account, m_controller.profileStore(), appFolder(), dialog);
    host(m_host.orderView(kSignIn), m_signIn->signInView());
    host(m_host.orderView(kSignUp), m_signIn->signUpView());
    host(m_host.orderView(kForgot), m_signIn->forgotView());
    m_signIn->onShow = [this](FOLOrderSignIn::Shown s) {
        m_host.showOrderView(s == FOLOrderSignIn::Shown::SignIn ? kSignIn
                             : s == FOLOrderSignIn::Shown::SignUp ? kSignUp
                                                                 : kForgot);
    };
    m_signIn->endsHeldSession = true;
    m_signIn->onSignedIn = [this] { afterSignIn(); };
    m_signIn->onRegistered = [this] { afterSignIn(); };
    m_signIn->onBack = [this] { onSignInBackClick(); };
    connect(m_signIn, &FOLOrderSignIn::busyChanged, this, [this] { reportBusy(); });

    // The summary.
    m_summaryView = new FOLOrderSummaryView;
    host(m_host.orderView(kSummary), m_summaryView);
    m_summaryView->onIAgree = [this] { onIAgreeClick(); };
    m_summaryView->onChangeOrder = [this] { onChangeOrderClick(); };
    m_summaryView->onEditBill = [this] { onEditBillToClick(); };
    m_summaryView->onEditShip = [this] { onEditShipToClick(); };
    m_summaryView->onComment = [this] { onCommentOrderClick(); };
    m_summaryView->onGetDiscount = [this] { onGetDiscountClick(); };
    // The payment view is made when it is first shown: most dialogs never need the web engine.

    log(QStringLiteral("Exiting FOLMacDlgExportController initializeOrder Method "));
}

FOLOrderDialog::~FOLOrderDialog()
{
    // The window is going: what the cancelled exchanges end is no news for it.
    m_going = true;
    if (m_service)
        m_service->cancelAll();
    // The views sit in the dialog's window, which outlives this side by a moment: they go
    // now, with the sign-in and its pending keyring answers, since they reach into this
    // side's service and account.
    delete m_payment;
    delete m_summaryView;
    delete m_basketView;
    delete m_accessoryView;
    delete m_signIn;
    if (m_controller.blisAddmorePdt || m_controller.m_parentAlbumMode)
        return;
    // The basket lives as long as the dialog, unless the customer went to add an album.
    QFile::remove(QString::fromStdString(m_basket.file().string()));
}

QWidget* FOLOrderDialog::window() const { return m_host.dialogWindow(); }

std::filesystem::path FOLOrderDialog::appFolder() const { return m_controller.getApplicationPath(); }

void FOLOrderDialog::alertKey(const char* key) { FOLMac_Edtr_Alert::runError(window(), QString::fromLatin1(key)); }

void FOLOrderDialog::log(const QString& text, const QString& second)
{
    if (second.isNull())
        m_host.orderLog().setLogMessage(text);
    else
        m_host.orderLog().setLogMessage(text, second);
}

QString FOLOrderDialog::currency() const
{
    for (const FOLBasketLine& l : m_lines)
        if (!l.currency.isEmpty())
            return l.currency;
    return CAlbumConfigData::sharedInstance().GetCurrency();
}

void FOLOrderDialog::busy(bool on)
{
    m_busy = on;
    m_basketView->setUpdating(on);
    m_summaryView->setWaiting(on);
    reportBusy();
}

void FOLOrderDialog::reportBusy()
{
    const bool now = isBusy();
    if (m_going || now == m_reportedBusy)
        return;
    m_reportedBusy = now;
    m_host.orderBusyChanged(now);
}

// --- basket ----------------------------------------------------------------------------------------------

bool FOLOrderDialog::readBasketXML()
{
    std::string error;
    std::optional<std::vector<FOLBasketLine>> lines = m_basket.readBasketXML(&error);
    if (!lines) {
        log(QStringLiteral("Inside readBasketXML the basket was not read: "), QString::fromStdString(error));
        m_lines.clear();
        return false;
    }
    m_lines = std::move(*lines);
    // The basket may have changed: its pages are saved again before the order goes on, so
    // the order folder holds exactly its lines.
    arrAddOrderPath.clear();
    m_orderSaved = false;
    log(QStringLiteral("Successfully Readed BasketXML"));
    return true;
}

void FOLOrderDialog::refreshBasketView()
{
    m_basketView->setLines(m_lines, currency());
}

void FOLOrderDialog::onOrderProcessClk()
{
    log(QStringLiteral("Inside OrderProcessClk Method"));
    const CAlbumManager* album = m_controller.albumData();
    if (!album) {
        alertKey("IDS_EXPORT_EMPTY_BASKET");
        return;
    }
    FOLNewBasketLine input;
    input.entryName = QStringLiteral("Mac_") + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyy_HHmmss"));
    input.userDefinedSize = CAlbumSetupState::sharedInstance().m_blUserDefined;
    for (int i = 0; i < album->getNoOfAlbumPages(); ++i)
        input.pageFiles << album->getPagePath(i, QStringLiteral(".xpg"));
    const FOLBasketLine line =
        FOLBasketLineForAlbum(CAlbumConfigData::sharedInstance(), *album, input, m_service->prices());
    std::string error;
    if (m_basket.createBasketXml(line, &error) != FOLBasketFile::Result::Done) {
        log(QStringLiteral("Inside createBasketXml the basket was not written: "), QString::fromStdString(error));
        FOLMac_Edtr_Alert::run(window(), localized("IDS_BASKET_NOT_WRITTEN") + "\n" + QString::fromStdString(error),
                               {"OK"}, "Error");
        return;
    }
    readBasketXML();
    if (!m_modes.readConfigXML(appFolder()))
        log(QStringLiteral("Inside readConfigXML the catalogue was not read"));
    else
        log(QStringLiteral("Successfully Readed ConfigXML"));
    m_checkout = std::make_unique<FOLOrderCheckout>(*m_service, m_modes, window());
    m_checkout->onStep = [this](FOLCheckoutStep step) { onCheckoutStep(int(step)); };
    connect(m_checkout.get(), &FOLOrderCheckout::busyChanged, this, [this](bool on) { busy(on); });
    m_basketView->setModeButtons(m_checkout->setRadioButton(m_basketView));
    refreshBasketView();
    log(QStringLiteral("Successfully Created TableList View"));
    m_host.showOrderView(kBasket);
    m_controller.blisAddmorePdt = false;
    m_controller.m_parentAlbumMode = false;
    log(QStringLiteral("Successfully setted RadioButtons and Exiting onOrderProcessClk Method"));
}

void FOLOrderDialog::onclickPlus(int line)
{
    if (line < 0 || line >= int(m_lines.size()))
        return;
    const int quantity = m_lines[size_t(line)].quantity.toInt() + 1;
    writeQuantity(line, quantity);
    readBasketXML();
    refreshBasketView();
}

void FOLOrderDialog::onclickMinus(int line)
{
    if (line < 0 || line >= int(m_lines.size()))
        return;
    const int quantity = m_lines[size_t(line)].quantity.toInt();
    if (quantity <= 1)
        return;
    writeQuantity(line, quantity - 1);
    readBasketXML();
    refreshBasketView();
}

void FOLOrderDialog::writeQuantity(int line, int quantity)
{
    std::string error;
    if (m_basket.writetobasketxml(line, QString::number(quantity), FOLBasketLineAmount(m_lines[size_t(line)], quantity),
                                  &error) != FOLBasketFile::Result::Done)
        FOLMac_Edtr_Alert::run(window(), localized("IDS_BASKET_NOT_WRITTEN") + "\n" + QString::fromStdString(error),
                               {"OK"}, "Error");
}

void FOLOrderDialog::onclickDelete(int line)
{
    if (line < 0 || line >= int(m_lines.size()))
        return;
    if (FOLMac_Edtr_Alert::run(window(), localized("IDS_BASKET_MSG_DELETE"), {"Yes", "No"}, "OSDLX",
                               FOLMac_Edtr_Alert::Style::Informational) != 0)
        return;
    std::string error;
    if (m_basket.deleteAddProduct(line, &error) != FOLBasketFile::Result::Done) {
        FOLMac_Edtr_Alert::run(window(), localized("IDS_BASKET_NOT_WRITTEN") + "\n" + QString::fromStdString(error),
                               {"OK"}, "Error");
        return;
    }
    readBasketXML();
    refreshBasketView();
}

void FOLOrderDialog::onclickAddproduct()
{
    // The dialog closes and the program starts a new album; the basket stays for it.
    m_controller.blisAddmorePdt = true;
    m_controller.m_parentAlbumMode = false;
    m_host.closeDialog();
}

void FOLOrderDialog::onParentAlbumClicked(int line)
{
    if (line < 0 || line >= int(m_lines.size()))
        return;
    m_controller.m_parentAlbumMode = true;
    m_controller.m_sBackupProjectPath = m_lines[size_t(line)].path;
    m_host.closeDialog();
}

void FOLOrderDialog::onAccessoriesClick(int line)
{
    if (line < 0 || line >= int(m_lines.size()))
        return;
    const FOLBasketLine& l = m_lines[size_t(line)];
    m_accessoryLine = line;
    const QString images = QString::fromStdString((appFolder() / "Config").string()) + QLatin1Char('/') +
                           CAlbumConfigData::GetProductModeFolderStr(l.productMode.toInt()) +
                           QStringLiteral("/Accessories");
    // A per-page accessory is counted for the line's own album.
    m_accessoryView->open(FOLReadAccessoryCategories(appFolder(), l.productMode, l.coverIndex), images, l.currency,
                          l.totalPages.toInt(), m_basket.readAccessoryFromMybasket(line));
    m_host.showOrderView(kAccessories);
}

void FOLOrderDialog::onSignInBackClick()
{
    // An order that waited for the customer to sign in again goes no further.
    m_resume = {};
    m_resumeStopped = {};
    readBasketXML();
    refreshBasketView();
    m_host.showOrderView(kBasket);
}

// --- check-out -------------------------------------------------------------------------------------------

void FOLOrderDialog::onCheckOutClk()
{
    if (!m_checkout || !m_checkout->canCheckOut())
        return;
    // A new check-out is a new order: nothing of an order declared or discounted before
    // (and perhaps abandoned) goes with it.
    sorder_id.clear();
    m_coupon.clear();
    m_discountApplied = false;
    m_signedIn = false;
    m_account->data() = FOLAccountData();
    m_paid = false;
    m_owesPayment = false;
    m_delivering = false;
    m_bill = FOLBasketAddress();
    m_ship = FOLBasketAddress();
    m_BillName.clear();
    m_shownPrices.clear();
    m_shownState.reset();
    m_unpriced = false;
    m_couponSession.clear();
    m_billChange.reset();
    m_shipChange.reset();
    m_customer.clear();
    m_resume = {};
    m_resumeStopped = {};
    // A coupon of an earlier check-out no longer counts: its field shows none.
    m_summaryView->otlEnterCoupenCodeValue->clear();
    // The session this dialog still holds (a customer signed in, then Change Order) ends
    // before the new check-out opens its own.
    const FOLOrderSessionState& state = m_service->state();
    if (!state.m_socid.isEmpty() && !state.bEnded && !state.bPendingOrder) {
        busy(true);
        m_service->EndSessionRequest([this] {
            busy(false);
            m_checkout->onCheck();
        });
        return;
    }
    m_checkout->onCheck();
}

void FOLOrderDialog::onCheckoutStep(int step)
{
    m_mode = m_checkout->m_mode;
    bPayValue = m_checkout->bPayValue;
    bNetConnection = m_checkout->bNetConnection;
    switch (FOLCheckoutStep(step)) {
    case FOLCheckoutStep::SignIn:
        m_signIn->setNetReqRes();
        m_host.showOrderView(kSignIn);
        break;
    case FOLCheckoutStep::SummaryPriced:
        priceUpdateThenSummary(true);
        break;
    case FOLCheckoutStep::SummaryOffline:
        // Nothing reaches the lab: the catalogue's prices stand.
        arrAddUpdatePrice = FOLBasePrices(m_lines);
        showMyOrderView();
        break;
    case FOLCheckoutStep::NoMode:
    case FOLCheckoutStep::NetworkAlert:
    case FOLCheckoutStep::PayFirst:
    case FOLCheckoutStep::Stopped:
        break;
    }
}

void FOLOrderDialog::priceUpdateThenSummary(bool endSession, std::function<void()> refused,
                                           std::function<void()> after, bool keepShown)
{
    busy(true);
    m_noNewPrices = false;
    const FOLShipAddress ship{m_ship.city, m_ship.state, m_ship.country, m_ship.zip};
    // A refill after the summary was shown falls back to the prices it showed.
    const QStringList fallback = m_shownPrices.isEmpty() ? FOLBasePrices(m_lines) : m_shownPrices;
    m_service->PriceUpdateRequest(m_lines, ship, fallback, [this, endSession, refused, after, keepShown](bool ok) {
        arrAddUpdatePrice = m_service->prices().arrAddUpdatePrice;
        m_unpriced = false;
        const auto show = [this, after] {
            busy(false);
            showMyOrderView();
            if (after)
                after();
        };
        if (!ok) {
            // The customer decides whether the order goes on at the prices known here.
            busy(false);
            const bool goOn = FOLMac_Edtr_Alert::run(window(), localized("IDS_PRICEUPDATE_ERROR_MSG"),
                                                     {localized("YES"), localized("NO")}, "Error") == 0;
            log(goOn ? QStringLiteral("Inside readPriceUpdateResponseXML YES Button Clicked ")
                     : QStringLiteral("Inside readPriceUpdateResponseXML NO Button Clicked"));
            if (!goOn) {
                if (endSession)
                    m_service->EndSessionRequest();
                else
                    m_unpriced = true;
                if (refused)
                    refused();
                return;
            }
            m_noNewPrices = true;
            // The order goes on as it was shown: a new session knows no shipping of the one
            // before, and the lab named none now, so the shipping shown stands with the prices.
            if (keepShown && !m_shownPrices.isEmpty()) {
                FOLOrderPrices& prices = m_service->prices();
                prices.bShipMethod = m_summary.shipping;
                prices.sShipping_Method_ID = m_summaryShipId;
                prices.sShipping_Method_Name = m_summaryShipName;
                prices.sShipping_Method_Total = m_summaryShipTotal;
            }
            busy(true);
        }
        if (endSession)
            m_service->EndSessionRequest(show);
        else
            show();
    });
}

void FOLOrderDialog::afterSignIn()
{
    if (m_pending) {
        // A pending order goes up in the session it was placed in: the sign-in's own
        // session has done its work and ends before the list is shown.
        const auto showList = [this] {
            m_signIn->finished();
            m_host.showOrderView(kPendingOrders);
        };
        if (m_service->holdsOpenSession())
            m_service->endOwnSession(showList);
        else
            showList();
        return;
    }
    const FOLAccountData& a = m_account->data();
    const QString user = a.bRegisterClk ? m_signIn->signUpForm().userName : m_signIn->otlSignInUserName->text();
    // Asked to sign in again for an order on its way: the same customer's order goes on,
    // with the addresses they gave it; anyone else begins anew at the summary.
    const std::function<void()> resume = std::exchange(m_resume, {});
    const std::function<void()> stopped = std::exchange(m_resumeStopped, {});
    const bool sameOrder = resume && m_signedIn && user.compare(m_customer, Qt::CaseInsensitive) == 0;
    const FOLBasketAddress customerBill{QString(), a.sBilladd1, a.sBilladd2, a.sBillcity, a.sBillstate,
                                        a.sBillcountry, a.sBillcountry_iso_code, a.sBillzipcode, a.sBillphone,
                                        a.sBillfax, a.sBillmobile};
    const FOLBasketAddress customerShip{a.sShipcontactname, a.sShipadd1, a.sShipadd2, a.sShipcity, a.sShipstate,
                                        a.sShipcountry, a.sShipcountry_iso_code, a.sShipzipcode, a.sShipphoneno,
                                        a.sShipfax, a.sShipmobile};
    if (a.bRegisterClk) {
        // Just signed up: the service knows no more of the customer than the form said, so
        // the form's address is both where the order is billed and where it goes.
        const FOLSignUpForm f = m_signIn->signUpForm();
        const FOLBasketAddress formAddress{f.name, f.address, QString(), f.city, f.state, f.country,
                                           f.countryIso, f.zip, f.phone, QString(), f.mobile};
        m_bill = formAddress;
        m_bill.contactName.clear();
        m_ship = formAddress;
        m_BillName = f.name;
        m_account->data().m_BillEmail = f.userName;
    } else {
        m_bill = customerBill;
        m_ship = customerShip;
        m_BillName = (a.sUserInfo_fname + " " + a.sUserInfo_lname).trimmed();
    }
    m_accountBill = m_bill;
    m_accountShip = m_ship;
    m_accountBillName = m_BillName;
    if (sameOrder) {
        if (m_billChange)
            setBillTo(*m_billChange);
        if (m_shipChange)
            setShipTo(*m_shipChange);
    } else {
        m_billChange.reset();
        m_shipChange.reset();
        // Another customer: no coupon or discount of the one before counts for them, nor
        // is it redeemed in their session; the comment was the first customer's words.
        m_coupon.clear();
        m_couponSession.clear();
        orderCmnt.clear();
        m_discountApplied = false;
        // Nor does the summary shown to the one before stand for theirs.
        m_shownState.reset();
        m_summaryView->otlEnterCoupenCodeValue->clear();
        FOLOrderPrices& prices = m_service->prices();
        prices.arrAddDiscountPercent.clear();
        prices.arrAddDiscountAmount.clear();
        prices.sdiscount.clear();
        prices.sdiscount_type.clear();
    }
    m_customer = user;
    m_signedIn = true;
    std::string error;
    if (m_basket.writeuserinfotobasketxml(m_bill, m_ship, {}, &error) != FOLBasketFile::Result::Done) {
        log(QStringLiteral("Inside writeuserinfotobasketxml the basket was not written: "), QString::fromStdString(error));
        FOLMac_Edtr_Alert::run(window(), localized("IDS_BASKET_NOT_WRITTEN") + "\n" + QString::fromStdString(error),
                               {"OK"}, "Error");
    }
    const QStringList savedPages = arrAddOrderPath;
    const bool saved = m_orderSaved;
    readBasketXML();
    m_signIn->finished();
    if (sameOrder) {
        // The same albums: the pages saved for the order stand.
        arrAddOrderPath = savedPages;
        m_orderSaved = saved;
        resendAddressChanges([this, resume, stopped] { repriceAndRedeem(resume, stopped, true); }, stopped);
        return;
    }
    // Pages saved for an order that does not go on are saved anew at the next I agree: the
    // export settings are the customer's again meanwhile.
    if (saved)
        m_host.orderUnsaved();
    // A coupon of this order counted in an earlier session is redeemed in this one too.
    repriceAndRedeem([] {});
}

void FOLOrderDialog::setBillTo(const FOLAddressChange& a)
{
    m_BillName = a.name;
    m_bill.add1 = a.address;
    m_bill.city = a.city;
    m_bill.state = a.state;
    m_bill.country = a.country;
    m_bill.isoCode = a.isoCode;
    m_bill.zip = a.zip;
    m_bill.phone = a.phone;
    m_bill.mobile = a.mobile;
}

void FOLOrderDialog::setShipTo(const FOLAddressChange& a)
{
    m_ship = FOLBasketAddress{a.name, a.address, m_ship.add2, a.city, a.state, a.country,
                              a.isoCode, a.zip, a.phone, m_ship.fax, a.mobile};
}

void FOLOrderDialog::resendAddressChanges(std::function<void()> done, std::function<void()> stopped)
{
    // The lab hears an order's addresses in the session it is declared in: the changes the
    // customer made in an earlier one are sent again. One the lab refuses now is not the
    // order's: the summary shows, priced anew, the address the lab knows. Without new prices
    // it keeps the shipping it showed, as every other road back to it does.
    const auto refused = [this, stopped] {
        const std::function<void()> stop = stopped ? stopped : [] {};
        repriceAndRedeem(stop, stop, true);
    };
    // The ship-to goes to the lab whatever became of the bill-to: a bill-to refused does not
    // make the ship-to the customer chose any less theirs.
    const auto ship = [this, refused](std::function<void()> then) {
        if (!m_shipChange) {
            then();
            return;
        }
        busy(true);
        m_service->ChangeShipingRequest(*m_shipChange, [this, then, refused](bool ok) {
            if (ok) {
                then();
                return;
            }
            m_shipChange.reset();
            m_ship = m_accountShip;
            refused();
        });
    };
    if (!m_billChange) {
        ship(done);
        return;
    }
    busy(true);
    m_service->ChangeBillingRequest(*m_billChange, [this, ship, done, refused](bool ok) {
        if (ok) {
            ship(done);
            return;
        }
        m_billChange.reset();
        m_bill = m_accountBill;
        m_BillName = m_accountBillName;
        ship(refused);
    });
}

// --- summary ---------------------------------------------------------------------------------------------

FOLCustomerContact FOLOrderDialog::contact() const
{
    const auto entry = [this](const char* name) {
        return QString::fromStdString(m_controller.getProfileString("CustomerContact", name, ""));
    };
    return {entry("Name"), entry("Address"), entry("City"), entry("State"),
            entry("Country"), entry("Zip"),  entry("Mobile"), entry("Tel")};
}

void FOLOrderDialog::showMyOrderView()
{
    m_host.hideViews();
    m_summaryView->setInputEnabled(true);
    const QString terms = QString::fromStdString((appFolder() / "Terms.txt").string());
    QFile file(terms);
    if (file.open(QIODevice::ReadOnly)) {
        m_summaryView->setTerms(QString::fromUtf8(file.readAll()));
    } else {
        m_summaryView->setTerms({});
        alertKey("IDS_TXT_NOTFOUND");
    }

    const FOLOrderPrices& prices = m_service->prices();
    // Coupons count only where the session lets them.
    const bool coupons = m_service->state().m_Discount_Coupon == QLatin1String("Y");
    if (m_signedIn) {
        m_summaryView->setBillTo(FOLAddressLabelsOf(m_bill, m_BillName));
        m_summaryView->setShipTo(FOLAddressLabelsOf(m_ship, m_BillName), true);
        m_summaryView->setCouponShown(coupons);
    } else {
        // A lab without online payment bills the contact the customer keeps here, with the
        // code of its country.
        if (m_countries.countries.empty())
            if (std::optional<FOLCountryList> list = FOLReadCountryList(appFolder() / "CountryList" / "countrylist.xml"))
                m_countries = std::move(*list);
        const FOLCustomerContact c = contact();
        m_BillName = c.name;
        m_bill = FOLBasketAddress{QString(), c.address, QString(), c.city, c.state, c.country,
                                  m_countries.isoCodeOf(c.country), c.zip, c.tel, QString(), c.mobile};
        m_summaryView->setBillTo(FOLAddressLabelsOf(m_bill, c.name));
        m_summaryView->setShipTo({}, false);
        m_summaryView->setCouponShown(false);
    }

    FOLSummaryInput in;
    in.lines = m_lines;
    in.linePrices = arrAddUpdatePrice;
    m_shownPrices = arrAddUpdatePrice;
    const QStringList& values = prices.arrAddDiscountPercent;
    const QStringList& types = prices.arrAddDiscountAmount;
    for (qsizetype i = 0; i < values.size(); ++i)
        in.lineDiscounts.push_back({values[i], types.value(i)});
    in.couponEnabled = coupons && m_signedIn;
    // An accepted code counts at every filling until another code is refused.
    in.discountApplied = m_discountApplied;
    if (const CAlbumManager* album = m_controller.albumData()) {
        const bool userDefined = CAlbumSetupState::sharedInstance().m_blUserDefined;
        in.albumPageCount = FOLSummaryPageCount(*album, userDefined);
    }
    if (!m_lines.empty()) {
        const FOLBasketLine& current = m_lines.back();
        in.albumProductType = current.productType;
        in.albumPrice = arrAddUpdatePrice.value(qsizetype(m_lines.size()) - 1, current.basePrice);
        in.albumQuantity = current.quantity;
        in.albumTax = current.tax;
        in.userProduct = current.productMode == QLatin1String("5");
    }
    in.albumDiscount = {prices.sdiscount, prices.sdiscount_type};
    // The lab's shipping charge is listed, and counted in the total, whenever it named one.
    in.shipMethod = prices.bShipMethod;
    in.shippingTotal = prices.sShipping_Method_Total;
    in.shippingLabel = localized("IDS_STR_SHIPPING_AMOUNT");
    in.totalLabel = localized("IDS_STR_TOTAL");
    m_summary = FOLMakeOrderSummary(in);
    m_shownState = prices;
    // The shipping the summary counts is declared whole: its id and name with its amount.
    m_summaryShipId = m_summary.shipping ? prices.sShipping_Method_ID : QString();
    m_summaryShipName = m_summary.shipping ? prices.sShipping_Method_Name : QString();
    m_summaryShipTotal = m_summary.shipping ? prices.sShipping_Method_Total : QString();
    m_summaryDiscounts = in.couponEnabled && in.discountApplied;
    m_summaryLineDiscounts = in.lineDiscounts;
    m_summaryView->setShipping(m_summary.shipping, FOLMoneyText(m_summary.shippingTotal));
    m_summaryView->setSummary(m_summary, currency());
    m_host.showOrderView(kSummary);
}

void FOLOrderDialog::keepShownSummary()
{
    log(QStringLiteral("Inside keepShownSummary the summary keeps the figures it showed"));
    if (m_shownState) {
        m_service->prices() = *m_shownState;
        arrAddUpdatePrice = m_shownPrices;
    }
    m_unpriced = true;
    showMyOrderView();
}

void FOLOrderDialog::backToSummary()
{
    log(QStringLiteral("Inside backToSummary the order goes back to its summary"));
    if (m_delivering) {
        // The lab has this order, declared and paid: its summary is shown as it was ordered,
        // and I agree goes on to its delivery, never to a second declaration or payment.
        // Change Order begins a new order.
        showMyOrderView();
        m_summaryView->setInputEnabled(false);
        m_summaryView->otlIAgree->setEnabled(true);
        m_summaryView->otlChangeOrder->setEnabled(true);
        return;
    }
    arrAddOrderPath.clear();
    m_orderSaved = false;
    m_host.orderUnsaved();
    showMyOrderView();
}

void FOLOrderDialog::onChangeOrderClick()
{
    // A paid order not yet delivered is left only when the customer says so; it waits in the
    // pending orders.
    if (m_delivering && FOLMac_Edtr_Alert::run(window(), localized("IDS_MSG_PAID_ORDER_WAITS"), {"Yes", "No"}, "OSDLX",
                                               FOLMac_Edtr_Alert::Style::Informational) != 0)
        return;
    readBasketXML();
    refreshBasketView();
    m_host.showOrderView(kBasket);
}

bool FOLOrderDialog::loadCountries()
{
    std::string error;
    std::optional<FOLCountryList> list = FOLReadCountryList(appFolder() / "CountryList" / "countrylist.xml", &error);
    if (!list) {
        log(QStringLiteral("Inside getCountryXmlData the country list was not read: "), QString::fromStdString(error));
        alertKey("IDS_ORDER_MSG_COUNTRY");
        return false;
    }
    m_countries = std::move(*list);
    return true;
}

void FOLOrderDialog::writeContact(const FOLAddressChange& a)
{
    const std::pair<const char*, QString> entries[] = {{"Name", a.name},  {"Address", a.address}, {"City", a.city},
                                                       {"State", a.state}, {"Country", a.country}, {"Zip", a.zip},
                                                       {"Mobile", a.mobile}, {"Tel", a.phone}};
    for (const auto& [entry, value] : entries)
        if (!m_controller.writeProfileString("CustomerContact", entry, value.toStdString()))
            log(QStringLiteral("Inside billToOk the contact was not stored: "), QString::fromLatin1(entry));
}

void FOLOrderDialog::onEditBillToClick()
{
    loadCountries();
    FOLAddressSheet sheet(localized("IDS_STR_BILL_TO"), m_countries, window());
    sheet.setValues({m_BillName, m_bill.add1, m_bill.city, m_bill.state, m_bill.country, m_bill.isoCode, m_bill.zip,
                     m_bill.phone, m_bill.mobile});
    if (!runSheet(sheet))
        return;
    const FOLAddressChange a = sheet.values();
    const QString earlierName = m_BillName;
    const FOLBasketAddress earlier = m_bill;
    setBillTo(a);
    m_summaryView->setBillTo(FOLAddressLabelsOf(m_bill, m_BillName));
    if (m_signedIn) {
        // A bill-to the lab did not take, or never heard of, is not the order's.
        const auto keepEarlier = [this, earlierName, earlier] {
            m_BillName = earlierName;
            m_bill = earlier;
            m_summaryView->setBillTo(FOLAddressLabelsOf(m_bill, m_BillName));
        };
        inLiveSession([this, a, keepEarlier] {
            busy(true);
            m_service->ChangeBillingRequest(a, [this, a, keepEarlier](bool ok) {
                busy(false);
                // An address the lab took goes to any later session of this order too; one it
                // refused (its alert was shown) is not the order's. A sign-in asked for on the
                // way set the customer's own address again: the order's is the one sent.
                if (ok) {
                    m_billChange = a;
                    setBillTo(a);
                    m_summaryView->setBillTo(FOLAddressLabelsOf(m_bill, m_BillName));
                    return;
                }
                keepEarlier();
            });
        }, false, keepEarlier);
    } else {
        writeContact(a);
    }
}

void FOLOrderDialog::onEditShipToClick()
{
    loadCountries();
    FOLAddressSheet sheet(localized("IDS_STR_SHIP_TO"), m_countries, window());
    sheet.setValues({m_ship.contactName, m_ship.add1, m_ship.city, m_ship.state, m_ship.country, m_ship.isoCode,
                     m_ship.zip, m_ship.phone, m_ship.mobile});
    if (!runSheet(sheet))
        return;
    const FOLAddressChange a = sheet.values();
    inLiveSession([this, a] {
        const FOLBasketAddress earlier = m_ship;
        setShipTo(a);
        busy(true);
        // The new address may change shipping: the prices are asked for again and shown.
        m_service->ChangeShipingRequest(a, [this, a, earlier](bool ok) {
            if (ok) {
                m_shipChange = a;
                // Without new prices the summary keeps its figures, with the ship-to the lab
                // now has.
                priceUpdateThenSummary(false, [this] { keepShownSummary(); });
                return;
            }
            // Refused (its alert was shown): the order keeps the address the lab knows.
            m_ship = earlier;
            busy(false);
            showMyOrderView();
        });
    }, false);
}

void FOLOrderDialog::onCommentOrderClick()
{
    FOLOrderCommentSheet sheet(orderCmnt, window());
    if (runSheet(sheet))
        orderCmnt = sheet.comment();
}

void FOLOrderDialog::onGetDiscountClick()
{
    const QString code = m_summaryView->otlEnterCoupenCodeValue->text();
    inLiveSession([this, code] {
        busy(true);
        m_service->DiscountCoupenRequest(m_lines, m_summary.subtotal, code, [this, code](bool ok) {
            busy(false);
            // A refused code is not sent with the order, and its field is emptied.
            m_discountApplied = ok;
            m_coupon = ok ? code : QString();
            m_couponSession = ok ? m_service->state().m_socid : QString();
            if (!ok)
                m_summaryView->otlEnterCoupenCodeValue->clear();
            showMyOrderView();
        });
    }, false);
}

// --- I agree and the order process -----------------------------------------------------------------

bool FOLOrderDialog::orderAgainAgreed()
{
    // Only a declaration reaches the lab as an order of its own.
    const bool declares = m_mode == 1 || (bPayValue && m_summary.netAmount > FOLDecimal());
    if (!declares || m_lines.empty())
        return true;
    const FOLBasketLine& album = m_lines.back();
    for (const FOLPendingOrder& p : FOLPendingOrders(appFolder() / "PendingOrder.xml").readPendingOrder()) {
        if (!p.payment || p.name != album.name || p.product != album.product || p.productType != album.productType)
            continue;
        // Another customer's order of the same albums is not this customer's to order again.
        // An entry that does not say who ordered it may be theirs.
        if (!p.customer.isEmpty() && p.customer.compare(m_customer, Qt::CaseInsensitive) != 0)
            continue;
        log(QStringLiteral("Inside onIAgreeClick an order of this basket waits among the pending orders: "), p.id);
        return FOLMac_Edtr_Alert::run(window(), FOLPendingOrderAgainQuestion(p), {"Yes", "No"}, "OSDLX",
                                      FOLMac_Edtr_Alert::Style::Question) == 0;
    }
    return true;
}

void FOLOrderDialog::onIAgreeClick()
{
    // An order of this basket the lab has, paid or owing nothing, is not ordered and paid a
    // second time unless the customer means to.
    if (!m_delivering && !orderAgainAgreed())
        return;
    m_summaryView->setInputEnabled(false);
    if (m_delivering) {
        // Back from the delivery of an order the lab has: the same order's delivery again.
        m_host.deliver(m_mode);
        return;
    }
    m_host.showOrderView(kSummary);
    if (m_orderSaved) {
        // The pages of this order are saved already: on with the order, without saving
        // them again.
        if (!orderProcess())
            m_host.deliver(m_mode);
        return;
    }
    // The pages are saved and rendered; createOrderXml and orderProcess follow.
    m_host.saveOrder(m_mode);
}

void FOLOrderDialog::setOrderFolder(int line, const QString& folder)
{
    while (arrAddOrderPath.size() <= line)
        arrAddOrderPath << QString();
    arrAddOrderPath[line] = folder;
}

std::vector<FOLOrderAlbum> FOLOrderDialog::basketLines() const
{
    std::vector<FOLOrderAlbum> out;
    for (size_t i = 0; i < m_lines.size(); ++i)
        out.push_back({m_lines[i].path, m_lines[i].name, arrAddOrderPath.value(qsizetype(i))});
    return out;
}

FOLOrderDocument FOLOrderDialog::orderDocument() const
{
    FOLOrderDocument o;
    o.sessionId = m_service->state().sessionId();
    o.orderId = sorder_id;
    o.comment = orderCmnt;
    o.coupon = m_summaryDiscounts ? m_coupon : QString();
    // The documents carry the figures the summary showed: its lines, the shipping it
    // listed and its total.
    FOLSetOrderFigures(o, m_summary, m_lines, m_summaryDiscounts ? m_summaryLineDiscounts : std::vector<FOLDiscount>{});
    o.shippingId = m_summaryShipId;
    o.shippingName = m_summaryShipName;
    o.applyShippingDefaults();
    CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    o.taxName = m_lines.empty() ? QString() : m_lines.back().taxName;
    o.tax = m_lines.empty() ? QString() : m_lines.back().tax;
    o.coverUnit = m_lines.empty() ? chosen.GetPageUnit() : m_lines.back().unit.toInt();
    o.currency = currency();
    o.billName = m_BillName;
    o.bill = m_bill;
    // The signed-in customer's account, or for an order without online payment the contact
    // kept here: never a mix of an earlier sign-in and this order's customer.
    const QString contactEmail = QString::fromStdString(m_controller.getProfileString("CustomerContact", "Email", ""));
    if (m_signedIn) {
        o.companyName = m_account->data().sUserInfo_company_name;
        o.email = m_account->data().m_BillEmail.isEmpty() ? contactEmail : m_account->data().m_BillEmail;
    } else {
        o.email = contactEmail;
    }
    o.softwareVersion = QString::fromStdString(m_controller.applicationVersion());
    o.labId = m_service->config().labId;
    for (size_t i = 0; i < o.products.size(); ++i)
        o.products[i].orderPath = arrAddOrderPath.value(qsizetype(i));
    return o;
}

bool FOLOrderDialog::createOrderXml()
{
    std::string error;
    const FOLOrderDocument order = orderDocument();
    if (!FOLWriteOrderXml(order, &error)) {
        log(QStringLiteral("Inside createOrderXml catch Case"), QString::fromStdString(error));
        FOLMac_Edtr_Alert::run(window(), "Error: " + QString::fromStdString(error), {"OK"}, "Error");
        return false;
    }
    log(QStringLiteral("Inside createOrderXml Order XML File Path:: "),
        QFileInfo(order.products.front().orderPath).absolutePath() + "/Order.xml");
    m_orderSaved = true;
    return true;
}

bool FOLOrderDialog::writeOrderId()
{
    const QString orderFolder = QFileInfo(arrAddOrderPath.value(0)).absolutePath();
    if (arrAddOrderPath.value(0).isEmpty())
        return false;
    const std::filesystem::path file = (orderFolder + "/Order.xml").toStdString();
    TiXmlDocument document;
    if (!FOLLoadXmlFile(document, file, false))
        return false;
    TiXmlElement* root = document.RootElement();
    if (TiXmlElement* ocsid = root ? root->FirstChildElement("ocsid") : nullptr) {
        ocsid->Clear();
        ocsid->SetAttribute("order_id", sorder_id.toStdString());
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    std::string error;
    if (!FOLWriteFileSafely(file.string(), printer.CStr(), &error)) {
        log(QStringLiteral("Inside writeOrderId Order.xml was not written: "), QString::fromStdString(error));
        return false;
    }
    return true;
}

bool FOLOrderDialog::orderProcess()
{
    log(QStringLiteral("Inside FOLMacDlgExportController OrderPrecess Method"));
    m_orderSaved = true;
    replaceEarlierSave();
    const bool payOnline = bPayValue && m_summary.netAmount > FOLDecimal();
    if (!payOnline && m_mode != 1) {
        // A disc or a folder: the export side delivers it, and the lab hears nothing more of
        // it; a session still open for it (signed in, nothing left to pay) ends.
        const FOLOrderSessionState& state = m_service->state();
        if (!state.m_socid.isEmpty() && !state.bEnded && !state.bPendingOrder)
            m_service->EndSessionRequest();
        return false;
    }
    // The declaration may take up to two of its time-outs: the summary stays in view,
    // greyed out under the wait notice, until the lab answers.
    m_host.showOrderView(kSummary);
    busy(true);
    // The session this summary was made in may have ended (Back from the payment page, a
    // failed declaration): the order is then declared in a new one, as a whole order.
    // Stopped on its way there, the order is not declared: its pages are saved anew at the
    // next I agree.
    inLiveSession([this] { declareFromSummary(bPayValue && m_summary.netAmount > FOLDecimal()); }, true,
                  [this] { notDeclared(); });
    return true;
}

void FOLOrderDialog::replaceEarlierSave()
{
    const QString page = arrAddOrderPath.value(0);
    if (page.isEmpty())
        return;
    const QString folder = QFileInfo(page).absolutePath();
    if (folder == m_savedFolder)
        return;
    const QString earlier = std::exchange(m_savedFolder, folder);
    if (std::exchange(m_savedFolderKept, false) || earlier.isEmpty())
        return;
    // Only an order folder of "Order", and none that a pending order still goes up from.
    const QFileInfo info(earlier);
    const QString orders = QString::fromStdString((appFolder() / "Order").string());
    if (!info.fileName().startsWith(QLatin1String("Order_")) ||
        QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QFileInfo(orders).absoluteFilePath()))
        return;
    for (const FOLPendingOrder& p : FOLPendingOrders(appFolder() / "PendingOrder.xml").readPendingOrder())
        if (QFileInfo(p.path).fileName() == info.fileName())
            return;
    if (QDir(earlier).removeRecursively())
        log(QStringLiteral("Inside orderProcess the order's new pages replace its earlier folder: "), earlier);
    else
        log(QStringLiteral("Inside orderProcess the order's earlier folder could not be removed: "), earlier);
}

void FOLOrderDialog::declareFromSummary(bool payOnline)
{
    // The summary stays in view, read-only under the wait notice, until the lab answers.
    m_summaryView->setInputEnabled(false);
    m_host.showOrderView(kSummary);
    busy(true);
    declare(payOnline);
}

void FOLOrderDialog::inLiveSession(std::function<void()> then, bool sameFigures, std::function<void()> stopped)
{
    if (!m_service->state().bEnded && !m_unpriced) {
        then();
        return;
    }
    const FOLDecimal shownTotal = m_summary.netAmount;
    // After the summary is filled in the new session: on when it shows what it showed.
    const auto goOn = [this, then, sameFigures, shownTotal, stopped] {
        busy(false);
        if (sameFigures && m_summary.netAmount != shownTotal) {
            log(QStringLiteral("Inside inLiveSession the order's total changed: "), FOLMoneyText(m_summary.netAmount));
            // Said as it happened: priced anew, or left at the known prices without new ones.
            FOLMac_Edtr_Alert::inform(window(), localized(m_noNewPrices ? "IDS_MSG_ORDER_NOT_REPRICED" : "IDS_MSG_ORDER_REPRICED"),
                                      {"OK"}, "OSDLX");
            if (stopped)
                stopped();
            return;
        }
        then();
    };
    if (!m_service->state().bEnded) {
        // The order was not priced in this session: it is, before the lab hears more of it.
        log(QStringLiteral("Inside inLiveSession the order is priced again in its session"));
        repriceAndRedeem(goOn, stopped, true);
        return;
    }
    log(QStringLiteral("Inside inLiveSession the session ended: a new one is opened for the order"));
    busy(true);
    m_service->sessionRequest([this, goOn, stopped](bool ok) {
        if (!ok) {
            // Its alert was shown: the summary as it was, to try again.
            busy(false);
            showMyOrderView();
            if (stopped)
                stopped();
            return;
        }
        if (!m_signedIn) {
            repriceAndRedeem(goOn, stopped, true);
            return;
        }
        // The lab knows the customer in this session only once they signed in to it.
        const bool signedUp = m_account->data().bRegisterClk;
        const QString user = signedUp ? m_signIn->signUpForm().userName : m_signIn->otlSignInUserName->text();
        const QString password = signedUp ? m_signIn->signUpForm().password : m_signIn->otlSignInPassword->text();
        if (user.isEmpty() || password.isEmpty()) {
            // Nothing to sign in with: the customer is asked, and the order goes on once
            // they signed in.
            busy(false);
            m_resume = goOn;
            m_resumeStopped = stopped;
            m_signIn->setNetReqRes();
            m_host.showOrderView(kSignIn);
            return;
        }
        m_account->loginRequest(user, password, [this, goOn, stopped](bool ok) {
            if (!ok) {
                // Refused (its alert was shown): the customer signs in again, and the order
                // goes on then.
                busy(false);
                m_resume = goOn;
                m_resumeStopped = stopped;
                m_signIn->setNetReqRes();
                m_host.showOrderView(kSignIn);
                return;
            }
            resendAddressChanges([this, goOn, stopped] { repriceAndRedeem(goOn, stopped, true); }, stopped);
        });
    });
}

void FOLOrderDialog::repriceAndRedeem(std::function<void()> done, std::function<void()> stopped, bool keepShown)
{
    const auto redeem = [this, done] {
        if (!m_discountApplied || m_coupon.isEmpty() || m_couponSession == m_service->state().m_socid) {
            done();
            return;
        }
        // The coupon counted in the session that ended: the new one redeems it again, or
        // the order goes on without it and the customer is told.
        busy(true);
        const QString code = m_coupon;
        m_service->state().m_errorText.clear();
        m_service->DiscountCoupenRequest(
            m_lines, m_summary.subtotal, code,
            [this, code, done](bool ok) {
                busy(false);
                if (ok) {
                    m_couponSession = m_service->state().m_socid;
                } else {
                    m_discountApplied = false;
                    m_coupon.clear();
                    m_couponSession.clear();
                    m_summaryView->otlEnterCoupenCodeValue->clear();
                    QString note = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_MSG_COUPON_DROPPED"), code);
                    if (const QString lab = m_service->state().m_errorText; !lab.isEmpty())
                        note += "\n\n" + lab;
                    FOLMac_Edtr_Alert::inform(window(), note, {"OK"}, "OSDLX");
                }
                showMyOrderView();
                done();
            },
            false);
    };
    // Without new prices, and the customer not going on at the known ones: the summary as
    // it was shown.
    priceUpdateThenSummary(
        false,
        [this, stopped] {
            keepShownSummary();
            if (stopped)
                stopped();
        },
        redeem, keepShown);
}

void FOLOrderDialog::declare(bool payOnline)
{
    m_service->OrderDeclarationUploadrequest(orderDocument(), [this, payOnline](bool ok) {
        busy(false);
        // A newly declared order is unpaid.
        m_paid = false;
        if (!ok) {
            // The declaration's alert was shown: back to the summary, the order unchanged.
            m_service->EndSessionRequest();
            notDeclared();
            return;
        }
        const FOLDeclarationReply& d = m_service->declaration();
        // A partner, or a declaration with nothing to pay online ("23"), goes up without the
        // payment page.
        const bool payHere = payOnline && !m_account->data().bIsPartner && !d.bNoPayment;
        m_owesPayment = payHere;
        if (payHere && (d.paymentUrl.isEmpty() || d.successUrl.isEmpty() || d.failureUrl.isEmpty())) {
            // Without its payment page and end pages the order cannot be paid: the
            // declaration failed.
            log(QStringLiteral("Inside OrderDeclarationUploadrequest the reply named no payment page"));
            alertKey("IDS_ORDER_NO_PAYMENT_PAGE");
            m_service->EndSessionRequest();
            notDeclared();
            return;
        }
        sorder_id = d.orderId;
        if (!createOrderXml()) {
            notDeclared();
            return;
        }
        if (!payHere)
            paid();
        else
            showPaymentView();
    });
}

void FOLOrderDialog::notDeclared()
{
    // As after Back: the summary as before I agree, its pages saved anew at the next one, so
    // the export settings are the customer's again meanwhile.
    arrAddOrderPath.clear();
    m_orderSaved = false;
    m_host.orderUnsaved();
    m_summaryView->setInputEnabled(true);
    m_host.showOrderView(kSummary);
}

void FOLOrderDialog::showPaymentView()
{
    if (!m_payment) {
        m_payment = new FOLPaymentView(m_host.orderLog(), appFolder());
        host(m_host.orderView(kPayment), m_payment);
        m_payment->onSuccessful = [this] {
            m_paid = true;
            paid();
        };
        m_payment->onBack = [this] {
            m_service->EndSessionRequest();
            backToSummary();
        };
    }
    const FOLDeclarationReply& d = m_service->declaration();
    m_payment->bIsOrderDeclarationRuv = true;
    m_host.showOrderView(kPayment);
    m_payment->showPaymentView({d.paymentUrl, d.successUrl, d.failureUrl});
}

void FOLOrderDialog::paid()
{
    // An upload goes on with the service; a disc or a folder is delivered here, and the lab
    // hears nothing more of it in this session.
    if (m_mode == 1) {
        noPayment();
        return;
    }
    m_delivering = true;
    m_savedFolderKept = true;
    // The lab has the order: it waits in the pending orders until it is burnt or saved, so
    // nothing of it is lost if the dialog closes first or the customer orders anew.
    std::string error;
    if (!FOLPendingOrders(appFolder() / "PendingOrder.xml").createxmlPendingOrder(pendingEntry(), &error))
        log(QStringLiteral("Inside paid the order was not recorded as pending: "), QString::fromStdString(error));
    m_service->EndSessionRequest();
    m_host.deliver(m_mode);
}

void FOLOrderDialog::noPayment() { startUpload(); }

bool FOLOrderDialog::isUploading() const { return m_upload && m_upload->isUploading(); }

bool FOLOrderDialog::stopUpload() { return !isUploading() || m_upload->stopUpload(); }

bool FOLOrderDialog::isBusy() const
{
    return m_busy || (m_checkout && m_checkout->isBusy()) || m_signIn->isBusy() || (m_upload && m_upload->isBusy());
}

FOLPendingOrder FOLOrderDialog::pendingEntry() const
{
    FOLPendingOrder pending;
    pending.id = sorder_id;
    pending.path = QFileInfo(arrAddOrderPath.value(0)).absolutePath();
    pending.sessionId = m_service->state().sessionId();
    // Nothing is owed: its payment reached the lab's success page, or none was due (a
    // partner's order, one the lab declared with nothing to pay, a lab without payment).
    pending.payment = m_paid || !m_owesPayment;
    if (!m_lines.empty()) {
        pending.name = m_lines.back().name;
        pending.category = m_lines.back().category;
        pending.product = m_lines.back().product;
        pending.productType = m_lines.back().productType;
    }
    pending.price = FOLMoneyText(m_summary.netAmount);
    pending.customer = m_customer;
    pending.delivery = m_mode;
    pending.charged = m_paid;
    pending.date = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return pending;
}

void FOLOrderDialog::startUpload()
{
    const QString orderFolder = QFileInfo(arrAddOrderPath.value(0)).absolutePath();
    log(QStringLiteral("Inside startUpload the order goes up: "), sorder_id);
    // The lab has this order: a later save in this dialog leaves its folder.
    m_savedFolderKept = true;
    // The order waits in the pending orders until its upload has finished; the upload view
    // writes the entry before it asks the lab anything, so a paid order is never lost.
    FOLUploadOrder upload{QFileInfo(orderFolder).fileName(), sorder_id, std::nullopt, pendingEntry()};
    upload.paidOnline = m_paid;
    upload.owesNothing = m_paid || !m_owesPayment;
    showUploadView()->start(upload);
}

FOLOrderUploadView* FOLOrderDialog::showUploadView()
{
    if (!m_upload) {
        m_upload = new FOLOrderUploadView(*m_service, appFolder());
        // An FTP address without a port goes to the lab configuration's.
        if (const int port = G550899(); port > 0)
            m_upload->ftp().setDefaultPort(port);
        host(m_host.orderView(kUpload), m_upload);
        // Closing the window ends this side and its views: never from inside the view's own
        // signal.
        connect(m_upload, &FOLOrderUploadView::closeRequested, this, [this] { m_host.closeDialog(); },
                Qt::QueuedConnection);
        connect(m_upload, &FOLOrderUploadView::cancelled, this, [this] { m_host.closeDialog(); },
                Qt::QueuedConnection);
        connect(m_upload, &FOLOrderUploadView::failed, this,
                [this](const QString& why) { log(QStringLiteral("Inside startUpload the order stays pending: "), why); });
        connect(m_upload, &FOLOrderUploadView::busyChanged, this, [this] { reportBusy(); });
    }
    m_host.showOrderView(kUpload);
    return m_upload;
}

// --- pending orders --------------------------------------------------------------------------------------

void FOLOrderDialog::showPendingOrders()
{
    log(QStringLiteral("Inside If Condition i.e. PendingOrder Button from Toolbar has been Clicked "));
    m_pending = true;
    if (!m_modes.readConfigXML(appFolder()))
        log(QStringLiteral("Inside readConfigXML the catalogue was not read"));
    m_pendingView = new FOLPendingOrdersView(appFolder(), m_modes);
    host(m_host.orderView(kPendingOrders), m_pendingView);
    connect(m_pendingView, &FOLPendingOrdersView::sendAgain, this,
            [this](const FOLPendingOrder& order, int mode) { sendAgain(order, mode); });
    connect(m_pendingView, &FOLPendingOrdersView::deleted, this, [this](const FOLPendingOrder& order) {
        // The lab kept the order's session open for its upload: the order is gone, so is that.
        if (order.sessionId.isEmpty())
            return;
        log(QStringLiteral("Inside DeletePendingOrder the deleted order's session ends: "), order.id);
        m_service->endSessionWithId(order.sessionId);
    });
    m_pendingView->readPendingOrder();
    m_signIn->setPendingOrderMode(true);
    m_signIn->setNetReqRes();
    m_host.hideViews();
    m_host.showOrderView(kSignIn);
}

void FOLOrderDialog::sendAgain(const FOLPendingOrder& order, int mode)
{
    sorder_id = order.id;
    m_mode = mode;
    const QString folderName = QFileInfo(order.path).fileName();
    log(QStringLiteral("Inside UploadPendingOrder the order goes again: "), order.id);
    if (mode == 1) {
        // The entry stays as it is; the completed upload removes it.
        showUploadView()->start(FOLPendingUpload(order));
        return;
    }
    m_host.deliverPendingOrder(mode, folderName, order.name);
}

std::unique_ptr<FOLOrderService> FOLOrderDialog::takeEndsOnTheirWay(std::function<void()> done)
{
    m_going = true;
    if (!m_service->keepOnlyEnds(std::move(done)))
        return nullptr;
    return std::move(m_service);
}

std::optional<FOLOrderSessionState> FOLOrderDialog::sessionLeftOpen() const
{
    const FOLOrderSessionState& state = m_service->state();
    if (!m_service->holdsOpenSession())
        return std::nullopt;
    // A pending order placed in it goes up in it later, and only its completed upload ends it.
    for (const FOLPendingOrder& p : FOLPendingOrders(appFolder() / "PendingOrder.xml").readPendingOrder())
        if (p.sessionId == state.m_socid)
            return std::nullopt;
    return state;
}

void FOLOrderDialog::deletePendingOrder()
{
    if (sorder_id.isEmpty())
        return;
    if (m_pendingView) {
        m_pendingView->deleteOrderDetail(sorder_id);
        return;
    }
    // The declared order that waited for its disc or folder has it now.
    if (m_delivering) {
        std::string error;
        if (!FOLPendingOrders(appFolder() / "PendingOrder.xml").deleteOrderDetail(sorder_id, &error))
            log(QStringLiteral("Inside DeletePendingOrder the delivered order stays listed: "), QString::fromStdString(error));
    }
}

// --- FOLOrderSide ----------------------------------------------------------------------------------------

FOLOrderSide::FOLOrderSide(FOLController& controller, QObject* parent) : QObject(parent), m_controller(controller) {}

FOLOrderSide::~FOLOrderSide()
{
    // The ends still on their way go before the log they write to.
    qDeleteAll(findChildren<FOLOrderService*>(Qt::FindDirectChildrenOnly));
    m_ending.clear();
}

void FOLOrderSide::endSessionOf(const FOLOrderDialog& dialog)
{
    const std::optional<FOLOrderSessionState> open = dialog.sessionLeftOpen();
    if (!open)
        return;
    if (!m_log)
        m_log = std::make_unique<FOLLogger>(FOLOrderLogPath(m_controller.getApplicationPath()));
    auto* ending = new FOLOrderService(dialog.service().config(), *m_log, this);
    ending->state() = *open;
    ending->endOwnSession([ending] { ending->deleteLater(); });
}

void FOLOrderSide::install(FOLMainWindows& windows)
{
    auto* side = new FOLOrderSide(windows.controller(), &windows);
    windows.roles().setOrderSide(side);
    // The toolbar's pending-order button: the dialog opens for the pending orders, also
    // while no album is open (their pages were exported before), and the mode ends with it.
    // A dialog open already only comes forward, in the mode it was opened in.
    FOLController& controller = windows.controller();
    windows.menus().registerCommand(
        "onPendingOrders:",
        [side, &controller](QAction*) {
            const bool openMode = side->isPendingOrder();
            side->setPendingOrderMode(true);
            controller.openExportDialog(true);
            side->setPendingOrderMode(openMode);
        },
        [](const FOLMenuState&) { return FOLMenuAnswer{}; });
}

void FOLOrderSide::setDialogHook(std::function<void(FOLOrderDialog&)> hook) { dialogHook() = std::move(hook); }

void FOLOrderSide::setExportSide(FOLOrderExportSide* side)
{
    // The lab keeps no session open behind a closed dialog, and hears the ends already on
    // their way.
    if (m_dialog) {
        endSessionOf(*m_dialog);
        if (!m_log)
            m_log = std::make_unique<FOLLogger>(FOLOrderLogPath(m_controller.getApplicationPath()));
        auto kept = std::make_shared<const FOLOrderService*>(nullptr);
        std::unique_ptr<FOLOrderService> ending = m_dialog->takeEndsOnTheirWay([this, kept] {
            QTimer::singleShot(0, this, [this, kept] {
                std::erase_if(m_ending, [&kept](const std::unique_ptr<FOLOrderService>& s) { return s.get() == *kept; });
            });
        });
        if (ending) {
            *kept = ending.get();
            ending->setLog(*m_log);
            m_ending.push_back(std::move(ending));
        }
    }
    m_dialog.reset();
    if (!side) {
        m_pendingMode = false;
        return;
    }
    m_dialog = std::make_unique<FOLOrderDialog>(m_controller, *side);
    if (m_pendingMode)
        m_dialog->showPendingOrders();
    if (dialogHook())
        dialogHook()(*m_dialog);
}

std::vector<FOLOrderAlbum> FOLOrderSide::basketLines() const
{
    return m_dialog ? m_dialog->basketLines() : std::vector<FOLOrderAlbum>{};
}

void FOLOrderSide::setOrderFolder(int line, const QString& folder)
{
    if (m_dialog)
        m_dialog->setOrderFolder(line, folder);
}

int FOLOrderSide::deliveryMode() const { return m_dialog ? m_dialog->deliveryMode() : -1; }

void FOLOrderSide::DeletePendingOrder()
{
    if (m_dialog)
        m_dialog->deletePendingOrder();
}

bool FOLOrderSide::createOrderXml() { return m_dialog && m_dialog->createOrderXml(); }

bool FOLOrderSide::orderProcess() { return m_dialog && m_dialog->orderProcess(); }

bool FOLOrderSide::backToSummary()
{
    if (!m_dialog || m_dialog->isPendingOrder())
        return false;
    m_dialog->backToSummary();
    return true;
}
