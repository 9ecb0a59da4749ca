#pragma once
#include "FOLOrderUpload.h"
#include "FOLPendingOrders.h"
#include "ftpcontroller.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>

class FOLOrderService;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The size of an upload for the upload view: the total ("IDS_STR_TOTAL_SIZEIN…") or the
// part sent ("IDS_STR_UPLOAD_SIZEIN…") in KB, MB or GB, at most two decimals.
QString ByteToStringValue(double bytes, bool sent = false);

// What the upload view sends: an order folder in the folder "Order" of the application
// folder, and the order the lab declared for it.
struct FOLUploadOrder {
    QString orderFolderName;  // "Order_<date>"
    QString orderId;          // the declaration's order id
    // Set for a pending order sent again: the session the order was placed in, which its
    // upload-control, order-finish and end-session requests carry.
    std::optional<QString> pendingSession;
    // For a new order: its pending entry, written before anything goes up, so an upload
    // that does not finish can be sent again later.
    std::optional<FOLPendingOrder> pendingEntry;
    // The order's payment reached the lab's success page.
    bool paidOnline = false;
    // Nothing is owed for the order as far as this program knows: it was paid, the lab
    // asked no payment for it (a partner's order, one declared with nothing to pay, a lab
    // without online payment) or, for a pending order, it was kept as paid. Should the lab
    // still refuse it as unpaid, the customer is told that only the lab can clear it.
    bool owesNothing = false;
    // A pending order whose folder already arrived and was renamed on the server (its finish
    // was not confirmed): only the finish is sent again.
    bool arrived = false;
};

// A pending order sent again over the internet, from its entry: its folder, id and session.
FOLUploadOrder FOLPendingUpload(const FOLPendingOrder& order);

// The upload view (view10) of the order dialog: asks the ordering service how to upload the
// order, sends the order folder over FTP under its temporary name ("Uploading_…"), has it
// renamed when every file arrived, and tells the service the order is finished ("F", then
// "T"). The order's pending entry is removed only when the service confirmed the last
// finish. Nothing here blocks the window: the service answers on the event loop and the
// files go up on the upload controller's own thread.
//
// When the upload stops short (an error, a broken connection, no upload access) Retry and
// Cancel appear and the order stays pending; Retry completes the files already partly on
// the server instead of sending them again. A refusal as unpaid is the lab's to clear: the
// order stays pending, with no Retry; so is any refusal the lab repeats for an order that
// owes nothing. While the lab is asked where the order goes, Cancel
// ends the wait.
class FOLOrderUploadView : public QWidget {
    Q_OBJECT
public:
    FOLOrderUploadView(FOLOrderService& service, std::filesystem::path applicationFolder, QWidget* parent = nullptr);
    ~FOLOrderUploadView() override;

    // Starts the upload of an order (after a payment, for an order without payment, or for
    // a pending order). A pending order completes what an earlier upload left on the server.
    // Nothing while another upload of this view is under way.
    void start(const FOLUploadOrder& order);

    // The buttons (onOkUploadMsgClick:, onRetryUploadMsgClick:, onCancelUploadMsgClick:).
    void onOkUploadMsgClick();
    void onRetryUploadMsgClick();
    void onCancelUploadMsgClick();

    // A file is being transferred: the window should not close.
    bool isUploading() const;
    // The dialog's close check during a transfer: tells the user and answers false.
    bool stopUpload();
    // An exchange or the transfer runs: the window's close button is off.
    bool isBusy() const { return m_busy; }

    bool isUploadOrderSuccessfull() const { return m_upload.isUploadOrderSuccessfull(); }
    std::uint64_t dataToBeUploaded() const { return m_upload.dataToBeUploaded(); }
    // The upload controller (the lab configuration's port, the wait for a silent server).
    ftpcontroller& ftp() { return m_ftpCtrl; }

    // --- controls (tests reach them) ---------------------------------------------------------
    QLabel* otlUploadMsg = nullptr;           // main message
    QLabel* otlUploadMsgDownRight = nullptr;  // total size
    QLabel* otlUploadMsgDownLeft = nullptr;   // size sent
    QLabel* otlFileTrsfrText = nullptr;       // current file and its percentage
    QLabel* otlFolderBasedText = nullptr;     // file n of m
    QProgressBar* otlFileTrsfrInficatorr = nullptr;
    QProgressBar* otlFolderBasedIndicator = nullptr;
    QPushButton* otlUploadOk = nullptr;
    QPushButton* otlUploadRetry = nullptr;
    QPushButton* otlv10CUploadCancel = nullptr;
    QFrame* VerLine = nullptr;
    QFrame* HorLine = nullptr;

signals:
    // The order arrived whole, the lab confirmed it, and its pending entry is gone.
    void completed();
    // The upload stopped short (why, for the log); Retry and Cancel are shown and the order
    // stays pending.
    void failed(const QString& why);
    // The user gave up after a failure; the order stays pending. The dialog closes.
    void cancelled();
    // OK was pressed: the dialog closes.
    void closeRequested();
    void busyChanged(bool busy);

private:
    enum class Stage { Idle, Control, Check, Transfer, Finish, Done, Stopped };

    void UploadOrderRequest();
    void startOnlineorderUploadOnFTP();
    void OrderFinishRequest();
    void FTPFileUploadBegin(const QString& file);
    void FTPFileUploadProgress(const QString& file, int percent, std::uint64_t transferred);
    void uploadDone(bool complete);
    void stopped(const QString& message, const QString& why);
    // The lab refused the order as unpaid: the customer is told whom to ask, and the order
    // waits among the pending orders; asking again would meet the same refusal.
    void refusedAsUnpaid(const QString& labText);
    // The customer is told (the text of key, naming the order twice, then the lab's words)
    // that only the lab can clear the order: it waits among the pending orders, OK closes,
    // and no Retry is offered.
    void toldToAskTheLab(const char* key, const QString& labText, const QString& why);
    // Records the lab's refusal of a request; true when it is the one the lab gave the last
    // time for an order that owes nothing, which asking once more would only meet again.
    bool refusedAgain(const QString& request, const QString& code, const QString& labText);
    void setStage(Stage stage);
    void showButtons(bool ok, bool retry, bool cancel);
    void showProgress(bool bars, bool texts);
    void log(const QString& message, const QString& info = {});
    // Records the new order as pending, once.
    void writePendingEntry();

    FOLOrderService& m_service;
    std::filesystem::path m_appFolder;
    ftpcontroller m_ftpCtrl;
    FOLOrderUpload m_upload;
    FOLUploadOrder m_order;
    Stage m_stage = Stage::Idle;
    bool m_busy = false;
    bool m_accessKnown = false;  // the upload-control reply named the access
    bool m_arrived = false;      // the folder is on the server under its own name
    bool upload_Retry = false;
    bool m_entryWritten = false;
    QString m_lastError;
    QString m_lastRefusal;  // the lab's last refusal of this order: request, code and words
};
