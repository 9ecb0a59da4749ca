#pragma once
#include "FOLBasket.h"
#include "FOLCountryList.h"
#include "FOLDeliveryModes.h"
#include "FOLOrderDocuments.h"
#include "FOLOrderPrices.h"
#include "FOLOrderService.h"
#include "FOLOrderSideRole.h"
#include "FOLOrderSummary.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FOLAccessoryView;
class FOLBasketView;
class FOLController;
class FOLLogger;
class FOLMainWindows;
class FOLOrderAccount;
class FOLOrderCheckout;
class FOLOrderService;
class FOLOrderSignIn;
class FOLOrderSummaryView;
class FOLOrderUploadView;
class FOLPaymentView;
class FOLPendingOrdersView;
struct FOLPendingOrder;
class QDialog;
class QPushButton;

// One order dialog's order side: the album's order button, the basket, check-out with the
// delivery modes, sign-in and sign-up, the summary with prices and addresses, I agree, and
// after the pages are saved the declaration, "Order.xml" and the payment page. It lives as
// long as the dialog and owns the order state of that dialog; its views sit in the
// dialog's own views.
class FOLOrderDialog : public QObject {
    Q_OBJECT
public:
    FOLOrderDialog(FOLController& controller, FOLOrderExportSide& host);
    ~FOLOrderDialog() override;

    // --- the road of an order ------------------------------------------------------------------
    // The album view's order button: the open album joins the basket, which is shown.
    void onOrderProcessClk();
    void onCheckOutClk();
    void showMyOrderView();
    void onIAgreeClick();
    void onChangeOrderClick();
    void onEditBillToClick();
    void onEditShipToClick();
    void onCommentOrderClick();
    void onGetDiscountClick();
    void onclickPlus(int line);
    void onclickMinus(int line);
    void onclickDelete(int line);
    void onclickAddproduct();
    void onParentAlbumClicked(int line);
    // The accessory view of a line; OK stores its choices with the line.
    void onAccessoriesClick(int line);
    void onSignInBackClick();
    // Back from the payment page, the folder or the disc view: the summary again, the
    // basket kept; its pages are saved anew at I agree, with the settings shown again.
    void backToSummary();

    bool createOrderXml();
    // Sets the declared order's id in the "Order.xml" of the order folder; nothing when the
    // file cannot be read.
    bool writeOrderId();
    bool orderProcess();
    // The order is declared and, where due, paid: the upload of the order folder begins.
    void startUpload();

    // --- pending orders ----------------------------------------------------------------------
    // The dialog was opened for the pending orders: the customer signs in, then the list of
    // pending orders is shown.
    void showPendingOrders();
    // An order of that list goes again: over the internet (1) its upload resumes; to a disc
    // (0) or a folder (2) the export side delivers its folder.
    void sendAgain(const FOLPendingOrder& order, int mode);
    // The pending order sent again, or the declared order, was burned or saved: it leaves
    // the pending orders.
    void deletePendingOrder();
    bool isPendingOrder() const { return m_pending; }
    // The session this dialog opened and has not ended, which the lab would keep open once
    // the dialog is gone; none while a pending order still goes up in it later.
    std::optional<FOLOrderSessionState> sessionLeftOpen() const;
    // The dialog is going: its service, when it still carries ends of sessions to the lab,
    // for the caller to keep until they are answered (done() then); every other exchange is
    // dropped. Null when no end is on its way.
    std::unique_ptr<FOLOrderService> takeEndsOnTheirWay(std::function<void()> done);
    FOLPendingOrdersView* pendingOrdersView() const { return m_pendingView; }

    // --- state the Parts name (tests read it) ------------------------------------------------
    const std::vector<FOLBasketLine>& lines() const { return m_lines; }
    const FOLOrderSummary& summary() const { return m_summary; }
    const FOLDeliveryModes& modes() const { return m_modes; }
    FOLOrderService& service() { return *m_service; }
    const FOLOrderService& service() const { return *m_service; }
    bool paymentViewMade() const { return m_payment != nullptr; }
    void setOrderFolder(int line, const QString& folder);
    std::vector<FOLOrderAlbum> basketLines() const;
    int deliveryMode() const { return m_mode; }

    int m_mode = -1;
    bool bPayValue = false;
    bool bNetConnection = false;
    bool m_orderSaved = false;
    QStringList arrAddUpdatePrice;
    QStringList arrAddOrderPath;
    QString orderCmnt;
    QString sorder_id;
    FOLBasketAddress m_bill;
    FOLBasketAddress m_ship;
    QString m_BillName;

    QPushButton* otlOrderButton = nullptr;
    FOLBasketView* basketView() const { return m_basketView; }
    FOLAccessoryView* accessoryView() const { return m_accessoryView; }
    FOLOrderSummaryView* summaryView() const { return m_summaryView; }
    FOLOrderSignIn* signIn() const { return m_signIn; }
    FOLOrderCheckout* checkout() const { return m_checkout.get(); }
    FOLPaymentView* paymentView() const { return m_payment; }
    FOLOrderUploadView* uploadView() const { return m_upload; }
    bool isUploading() const;
    bool stopUpload();
    // An exchange with the lab's service waits (check-out, sign-in, prices, declaration,
    // the upload's requests): the window stays open until it is answered.
    bool isBusy() const;
    // The address sheets and the comment sheet are run through this; tests answer them.
    // (sheet, returns accepted)
    std::function<bool(QDialog&)> runSheet;

private:
    QWidget* window() const;
    std::filesystem::path appFolder() const;
    void alertKey(const char* key);
    void log(const QString& text, const QString& second = {});
    bool readBasketXML();
    // Stores a line's new quantity; a failed write is told.
    void writeQuantity(int line, int quantity);
    void refreshBasketView();
    void onCheckoutStep(int step);
    void afterSignIn();
    // Asks the lab for the prices, then fills the summary; when the lab gives none and the
    // customer will not go on at the known prices, refused runs instead. With keepShown the
    // same order goes on in a new session: without new prices, the shipping shown stands too.
    void priceUpdateThenSummary(bool endSession, std::function<void()> refused = {}, std::function<void()> after = {},
                                bool keepShown = false);
    FOLCustomerContact contact() const;
    void writeContact(const FOLAddressChange& a);
    QString currency() const;
    FOLOrderDocument orderDocument() const;
    // Declares the order in the current session, then pays it online (payOnline, unless the
    // lab says nothing is due) or sends it on.
    void declare(bool payOnline);
    // The order was not declared (refused, no payment page, "Order.xml" not written, its new
    // session refused or priced anew): the summary as before I agree.
    void notDeclared();
    // Runs then in a session the lab keeps. When the order's session ended (Back from the
    // payment page, a failed declaration) a new one is opened first: the customer signed
    // in again (with the sign-in the dialog holds, else asked), the order priced again,
    // its coupon redeemed again or dropped with a word, and the summary shown anew. With
    // sameFigures, then runs only when that summary's total is the one shown before;
    // otherwise the customer looks at the new one. A failed step leaves the summary; where
    // the lab stopped the order there (its new session refused, a new total, its prices or
    // an address change refused), stopped runs after.
    void inLiveSession(std::function<void()> then, bool sameFigures, std::function<void()> stopped = {});
    // The order priced in the session now open and its coupon redeemed again, then done; the
    // prices refused and the customer not going on at the known ones, stopped.
    void repriceAndRedeem(std::function<void()> done, std::function<void()> stopped = {}, bool keepShown = false);
    // The lab gave no new prices and the customer did not go on at the known ones: the
    // summary shows again what it showed, shipping and coupon included, and the order is
    // priced again before it goes further.
    void keepShownSummary();
    void setBillTo(const FOLAddressChange& a);
    void setShipTo(const FOLAddressChange& a);
    // Sends the order's bill-to and ship-to changes to the session now open, then done; one
    // refused, the order priced anew without it, then stopped.
    void resendAddressChanges(std::function<void()> done, std::function<void()> stopped = {});
    // The pages were saved: a folder of an earlier save of this dialog's order goes, unless
    // the lab has that order (paid, sent up or delivered) or a pending order needs it.
    void replaceEarlierSave();
    // Whether the order goes on when an earlier order of the same basket waits among the
    // pending orders with nothing left to pay: the customer is asked.
    bool orderAgainAgreed();
    // The summary read-only under its wait notice, and the order declared.
    void declareFromSummary(bool payOnline);
    void showPaymentView();
    // Payment done or not due: the upload (mode 1) or the delivery view.
    void paid();
    void noPayment();
    // The declared order as the pending orders keep it.
    FOLPendingOrder pendingEntry() const;
    // The upload view, made when first needed, shown.
    FOLOrderUploadView* showUploadView();
    bool loadCountries();
    void busy(bool on);
    // Tells the dialog when isBusy() changed: its Close button is off while the lab is asked.
    void reportBusy();

    FOLController& m_controller;
    FOLOrderExportSide& m_host;
    std::unique_ptr<FOLOrderService> m_service;
    std::unique_ptr<FOLOrderAccount> m_account;
    std::unique_ptr<FOLOrderCheckout> m_checkout;
    FOLOrderSignIn* m_signIn = nullptr;
    FOLBasketView* m_basketView = nullptr;
    FOLAccessoryView* m_accessoryView = nullptr;
    int m_accessoryLine = -1;
    FOLOrderSummaryView* m_summaryView = nullptr;
    FOLPaymentView* m_payment = nullptr;  // made when first shown
    FOLOrderUploadView* m_upload = nullptr;  // made when first shown
    FOLPendingOrdersView* m_pendingView = nullptr;  // pending-order mode only
    bool m_pending = false;
    FOLBasketFile m_basket;
    std::vector<FOLBasketLine> m_lines;
    FOLDeliveryModes m_modes;
    FOLCountryList m_countries;
    FOLOrderSummary m_summary;
    QString m_coupon;
    bool m_discountApplied = false;  // the lab accepted m_coupon
    bool m_summaryDiscounts = false; // the summary shown counted the coupon's discounts
    std::vector<FOLDiscount> m_summaryLineDiscounts;
    QString m_summaryShipId, m_summaryShipName, m_summaryShipTotal;  // the shipping the summary counted
    bool m_noNewPrices = false;  // the last price update gave none, and the order went on at the known ones
    // The open session gave the order no prices and the customer did not go on at the known
    // ones: it is priced again before anything else is asked of the lab.
    bool m_unpriced = false;
    std::optional<FOLOrderPrices> m_shownState;  // the prices and shipping the summary showed last
    QString m_couponSession;  // the session in which m_coupon was redeemed
    bool m_signedIn = false;         // this order's customer signed in or up
    QString m_customer;              // ... with this user name
    FOLBasketAddress m_accountBill, m_accountShip;  // the customer's addresses as the lab has them
    QString m_accountBillName;
    // The addresses the customer changed for this order and the lab accepted.
    std::optional<FOLAddressChange> m_billChange, m_shipChange;
    std::function<void()> m_resume;  // the order's next step, waiting for a new sign-in
    std::function<void()> m_resumeStopped;  // where the lab stops it after that sign-in
    QString m_savedFolder;           // the order folder of the last save
    bool m_savedFolderKept = false;  // the lab has the order of that folder
    bool m_paid = false;             // the declared order's payment reached the success page
    bool m_owesPayment = false;      // the declared order is paid online (not a partner's, not "23")
    bool m_delivering = false;       // the declared (and paid) order goes to its disc or folder
    QStringList m_shownPrices;       // the line prices the summary showed last
    bool m_busy = false;  // the summary's and the order process's exchanges
    bool m_reportedBusy = false;
    bool m_going = false;  // being destroyed
};

// The order side as the program registers it: it makes one FOLOrderDialog for each export
// and order dialog and lets it go with the dialog.
class FOLOrderSide : public QObject, public FOLOrderSideRole {
    Q_OBJECT
public:
    FOLOrderSide(FOLController& controller, QObject* parent = nullptr);
    ~FOLOrderSide() override;

    // Registers the order side with the program's windows.
    static void install(FOLMainWindows& windows);
    // The order side of the open dialog; null while none is open.
    FOLOrderDialog* dialog() const { return m_dialog.get(); }
    // Called with each new order side (tests answer its sheets and reach its views).
    static void setDialogHook(std::function<void(FOLOrderDialog&)> hook);

    std::vector<FOLOrderAlbum> basketLines() const override;
    void setOrderFolder(int line, const QString& folder) override;
    int deliveryMode() const override;
    // The toolbar's pending-order button opens the next dialog for the pending orders; the
    // mode ends with that dialog.
    void setPendingOrderMode(bool pending) { m_pendingMode = pending; }
    bool isPendingOrder() const override { return m_pendingMode; }
    bool createOrderXml() override;
    bool orderProcess() override;
    void DeletePendingOrder() override;
    void setExportSide(FOLOrderExportSide* side) override;
    bool isUploading() const override { return m_dialog && m_dialog->isUploading(); }
    bool stopUpload() override { return !m_dialog || m_dialog->stopUpload(); }
    bool isBusy() const override { return m_dialog && m_dialog->isBusy(); }
    bool backToSummary() override;

private:
    // Ends the session a closing dialog left open; its exchange outlives the dialog.
    void endSessionOf(const FOLOrderDialog& dialog);

    FOLController& m_controller;
    std::unique_ptr<FOLOrderDialog> m_dialog;
    std::unique_ptr<FOLLogger> m_log;  // "Order.log" for the exchanges that outlive a dialog
    // The services of closed dialogs whose ends of sessions are still on their way.
    std::vector<std::unique_ptr<FOLOrderService>> m_ending;
    bool m_pendingMode = false;
};
