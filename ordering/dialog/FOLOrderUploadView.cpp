/*
 * Takes one order through its upload and shows the progress: it asks the lab for access, checks
 * that the lab can be reached, sends the order folder by FTP and then asks the lab to finish the
 * order. The steps are asynchronous and share m_stage; each reply first checks that its stage is
 * still current, so late answers after a cancel are dropped. A run ends as completed, as stopped
 * with Retry and Cancel, or as stopped for the lab with just OK. m_accessKnown and m_arrived
 * record how far the order got, so that Retry resumes there. The pending-order file is written
 * before the first request and its entry removed once the lab confirms.
 */
#include "FOLOrderUploadView.h"

#include "FOLLogger.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLOrderService.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// For texts without placeholders; those with values to insert call FOLMac_Edtr_Alert::text()
// directly.
QString localized(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

QFrame* separator(QFrame::Shape shape, const char* name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Turns a byte count into a localized size text, starting at KB. For example, 1572864 bytes are
// 1536 KB, at least 1024, so they become 1.5 MB. Zero gives 0 KB. The sent flag picks between the
// wording for the amount sent and for the total.
QString ByteToStringValue(double bytes, bool sent)
{
    // unit indexes both arrays, so each needs its KB, MB and GB keys in this order.
    static const char* const totalKeys[] = {"IDS_STR_TOTAL_SIZEINKB", "IDS_STR_TOTAL_SIZEINMB", "IDS_STR_TOTAL_SIZEINGB"};
    static const char* const sentKeys[] = {"IDS_STR_UPLOAD_SIZEINKB", "IDS_STR_UPLOAD_SIZEINMB", "IDS_STR_UPLOAD_SIZEINGB"};
    double value = bytes / 1024;
    int unit = 0;
    // Stops at GB, the last key; larger sizes just give a larger number of GB. The test is on the
    // unrounded value, so 1048575 bytes stay in KB and are rounded to 1024 KB.
    while (unit < 2 && value >= 1024) {
        value /= 1024;
        ++unit;
    }
    // At most two decimals, and none that are zero: 1.5, 1, 0.25.
    const double hundredths = std::round(value * 100);
    // Decided on the rounded hundredths, not on the raw value: 1.999 becomes 200 and shows as 2,
    // 1.5 becomes 150 and needs one decimal, 0.25 becomes 25 and needs two.
    const int decimals = std::fmod(hundredths, 100) == 0 ? 0 : std::fmod(hundredths, 10) == 0 ? 1 : 2;
    const QString number = QLocale().toString(hundredths / 100, 'f', decimals);
    return FOLMac_Edtr_Alert::text(QString::fromLatin1((sent ? sentKeys : totalKeys)[unit]), number);
}

// Turns a stored pending order into an upload. The folder name is the last part of the stored
// path, which must not end in a slash or the name comes out empty. No pending entry is passed
// along, so start() writes none for an order that is already on file.
FOLUploadOrder FOLPendingUpload(const FOLPendingOrder& order)
{
    FOLUploadOrder upload{QFileInfo(order.path).fileName(), order.id, order.sessionId, std::nullopt};
    // An order marked as arrived makes start() skip the transfer and send just the finish.
    upload.arrived = order.uploaded;
    // Decides which text an unpaid refusal gets and whether a repeated refusal ends the retries.
    upload.owesNothing = order.payment;
    return upload;
}

// Builds the page with progress and buttons hidden and connects the transfer's callbacks; nothing
// is sent until start(). m_upload works through m_ftpCtrl, so the address and login set on
// m_ftpCtrl later apply to the transfer.
FOLOrderUploadView::FOLOrderUploadView(FOLOrderService& service, std::filesystem::path applicationFolder, QWidget* parent)
    : QWidget(parent), m_service(service), m_appFolder(std::move(applicationFolder)), m_upload(m_ftpCtrl)
{
    setObjectName(QStringLiteral("view10"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(localized("IDS_STR_UPLOADODER_LABEL"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    auto* notice = new QLabel(localized("IDS_STR_UPLOAD_DLG"), this);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    HorLine = separator(QFrame::HLine, "HorLine", this);
    layout->addWidget(HorLine);

    otlUploadMsg = new QLabel(this);
    otlUploadMsg->setWordWrap(true);
    layout->addWidget(otlUploadMsg);
    otlFolderBasedText = new QLabel(this);
    otlFolderBasedText->setWordWrap(true);
    layout->addWidget(otlFolderBasedText);
    // No range is set here: the bar runs without an end while the lab is awaited and later counts
    // files.
    otlFolderBasedIndicator = new QProgressBar(this);
    otlFolderBasedIndicator->setTextVisible(false);
    layout->addWidget(otlFolderBasedIndicator);
    otlFileTrsfrText = new QLabel(this);
    layout->addWidget(otlFileTrsfrText);
    otlFileTrsfrInficatorr = new QProgressBar(this);
    otlFileTrsfrInficatorr->setRange(0, 100);
    otlFileTrsfrInficatorr->setTextVisible(false);
    layout->addWidget(otlFileTrsfrInficatorr);

    auto* sizes = new QHBoxLayout;
    // The left label shows the amount sent so far, the right one the total.
    otlUploadMsgDownLeft = new QLabel(this);
    otlUploadMsgDownRight = new QLabel(this);
    otlUploadMsgDownRight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VerLine = separator(QFrame::VLine, "VerLine", this);
    sizes->addWidget(otlUploadMsgDownLeft, 1);
    sizes->addWidget(VerLine);
    sizes->addWidget(otlUploadMsgDownRight, 1);
    layout->addLayout(sizes);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    otlUploadRetry = new QPushButton(localized("IDS_TOOLTIP_REUPLOAD"), this);
    otlUploadRetry->setToolTip(localized("IDS_TOOLTIP_REUPLOAD"));
    otlv10CUploadCancel = new QPushButton(localized("IDS_TOOLTIP_CANCEL"), this);
    otlv10CUploadCancel->setToolTip(localized("IDS_TOOLTIP_CANCEL"));
    otlUploadOk = new QPushButton(localized("OK"), this);
    buttons->addStretch(1);
    buttons->addWidget(otlUploadRetry);
    buttons->addWidget(otlv10CUploadCancel);
    buttons->addWidget(otlUploadOk);
    layout->addLayout(buttons);
    connect(otlUploadOk, &QPushButton::clicked, this, &FOLOrderUploadView::onOkUploadMsgClick);
    connect(otlUploadRetry, &QPushButton::clicked, this, &FOLOrderUploadView::onRetryUploadMsgClick);
    connect(otlv10CUploadCancel, &QPushButton::clicked, this, &FOLOrderUploadView::onCancelUploadMsgClick);

    showProgress(false, false);
    showButtons(false, false, false);

    m_upload.onBegin = [this](const QString& file) { FTPFileUploadBegin(file); };
    m_upload.onProgress = [this](const QString& file, int percent, std::uint64_t transferred) {
        FTPFileUploadProgress(file, percent, transferred);
    };
    // The text is kept because uploadDone() and a failed connect use it as the reason they report.
    m_upload.onError = [this](const QString& error) {
        m_lastError = error;
        log("Inside FTPFileUploadReceivedError ", error);
    };
    m_upload.onDone = [this](bool complete) { uploadDone(complete); };
}

// Sets the stage directly instead of through setStage(), so that no busyChanged goes out from a
// view being destroyed. The transfer callbacks check the stage and do nothing while the members
// are torn down; replies from the service are covered by their QPointer.
FOLOrderUploadView::~FOLOrderUploadView()
{
    // Whatever still arrives for this view is dropped.
    m_stage = Stage::Idle;
    m_upload.onDone = {};
}

// Tests for null, not for empty: an info that is empty but not null is still logged as a second
// argument.
void FOLOrderUploadView::log(const QString& message, const QString& info)
{
    if (info.isNull())
        m_service.log().setLogMessage(message);
    else
        m_service.log().setLogMessage(message, info);
}

// Emits busyChanged just when the busy state flips: Control to Check is silent, Transfer to
// Stopped emits false. Both members are updated before the signal, so a slot that calls start() at
// once is not turned away by an old m_busy.
void FOLOrderUploadView::setStage(Stage stage)
{
    m_stage = stage;
    const bool busy = stage == Stage::Control || stage == Stage::Check || stage == Stage::Transfer ||
                      stage == Stage::Finish;
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged(busy);
    }
}

// Sets the complete state of the three buttons; each call replaces the one before.
void FOLOrderUploadView::showButtons(bool ok, bool retry, bool cancel)
{
    otlUploadOk->setVisible(ok);
    otlUploadOk->setEnabled(ok);
    otlUploadRetry->setVisible(retry);
    otlv10CUploadCancel->setVisible(cancel);
}

// Switches the two bars and the four texts as groups. otlUploadMsg is not among them and stays
// visible, since it carries the outcome.
void FOLOrderUploadView::showProgress(bool bars, bool texts)
{
    otlFileTrsfrInficatorr->setVisible(bars);
    otlFolderBasedIndicator->setVisible(bars);
    otlFolderBasedText->setVisible(texts);
    otlFileTrsfrText->setVisible(texts);
    otlUploadMsgDownLeft->setVisible(texts);
    otlUploadMsgDownRight->setVisible(texts);
}

// Starts a new order, or returns without a word while another one is busy. What an earlier order
// left behind is reset first, because the later steps and Retry decide by these members.
void FOLOrderUploadView::start(const FOLUploadOrder& order)
{
    if (m_busy)
        return;
    m_order = order;
    m_accessKnown = false;
    m_arrived = false;
    upload_Retry = false;
    m_lastError.clear();
    m_lastRefusal.clear();
    FOLOrderSessionState& state = m_service.state();
    // The service's session state is shared with the requests made below, so it is set before
    // them. For an order without a pending session old_socid keeps its former value and
    // bPendingOrder is false.
    state.bPendingOrder = order.pendingSession.has_value();
    if (order.pendingSession)
        state.old_socid = *order.pendingSession;
    otlUploadMsg->setText(localized(order.pendingSession ? "IDS_STR_UPLOAD_DLG_MSG2" : "IDS_STR_UPLOAD_DLG_MSG1"));
    otlUploadMsgDownLeft->clear();
    otlUploadMsgDownRight->clear();
    otlFileTrsfrText->clear();
    showProgress(false, false);
    showButtons(false, false, false);
    // Reset for each order, or the entry of a second order sent from the same view would be
    // skipped.
    m_entryWritten = false;
    // Whatever the lab answers from now on, the order can be sent again later.
    writePendingEntry();
    if (order.arrived) {
        // Everything is on the server under its own name already; sending it again would
        // meet that folder. The lab only has to hear that the order is finished.
        log("Inside UploadPendingOrder the order folder arrived before, only the finish is sent ", order.orderId);
        // Set before the request, so that a Retry after a failed finish sends the finish again and
        // not the files.
        m_arrived = true;
        OrderFinishRequest();
        return;
    }
    UploadOrderRequest();
}

// Writes the entry at most once per start(), and none for an order that carries no entry. The flag
// is set before the write, so a failed write is not repeated. The failure is shown, but the upload
// goes on: what is lost is the entry for sending the order again later.
void FOLOrderUploadView::writePendingEntry()
{
    if (m_entryWritten || !m_order.pendingEntry)
        return;
    m_entryWritten = true;
    std::string error;
    if (!FOLPendingOrders(m_appFolder / "PendingOrder.xml").createxmlPendingOrder(*m_order.pendingEntry, &error)) {
        log("Inside createxmlPendingOrder failed: ", QString::fromStdString(error));
        FOLMac_Edtr_Alert::run(this, FOLMac_Edtr_Alert::text("IDS_MSG_PENDING_NOT_WRITTEN", QString::fromStdString(error)),
                               {"OK"}, QStringLiteral("Error"));
    }
}

// First step: asks the lab for the upload access. The reply leads on to the transfer, to a stop
// with Retry or to a stop for the lab.
void FOLOrderUploadView::UploadOrderRequest()
{
    setStage(Stage::Control);
    // The lab may take two long tries to answer: the view says it waits for it, and Cancel
    // ends the wait.
    otlFolderBasedText->setText(localized("IDS_MSG_UPLOAD_WAITING_LAB"));
    otlFolderBasedText->show();
    // A range of 0 to 0 makes the bar run without an end, as there is nothing to count yet.
    otlFolderBasedIndicator->setRange(0, 0);
    otlFolderBasedIndicator->show();
    showButtons(false, false, true);
    // The view can be gone when the answer comes. The QPointer is null then, whereas a captured
    // this would dangle.
    QPointer<FOLOrderUploadView> self(this);
    // The service alerts a failed exchange and incomplete access; a refusal is told here,
    // as what it is.
    m_service.UploadOrderRequest(
        [self](bool ok) {
            // A cancel sets the stage to Idle, so an answer that arrives after it ends here.
            if (!self || self->m_stage != Stage::Control)
                return;
            FOLOrderUploadView& v = *self;
            v.showProgress(false, false);
            v.showButtons(false, false, false);
            const FOLUploadAccess& access = v.m_service.uploadAccess();
            // The order of the tests matters: an unpaid refusal is also a refusal, and in the next
            // branch it would be offered a Retry that cannot clear it.
            if (!ok && access.refused && access.notPaid) {
                v.refusedAsUnpaid(access.refusalText);
                return;
            }
            if (!ok && access.refused) {
                // Any other refusal is the lab's reason: the order waits as it is, and Retry
                // asks again, until the lab says the same once more.
                const QString labText = access.refusalText;
                // refusedAgain() also remembers this refusal, so call it once per reply; a second
                // call would find the text it has just stored.
                if (v.refusedAgain(QStringLiteral("uploadctrl"), access.refusalCode, labText)) {
                    v.toldToAskTheLab("IDS_MSG_REFUSED_AGAIN", labText, "the lab refused the upload again: " + labText);
                    return;
                }
                FOLMac_Edtr_Alert::run(&v, labText, {"OK"}, QStringLiteral("Error"));
                v.stopped(localized("IDS_MSG_UPLOADFAIL") + "\n\n" + labText, "the lab refused the upload: " + labText);
                return;
            }
            if (!ok) {
                const QString failure = v.m_service.lastFailure();
                if (v.m_service.lastFailureTimedOut()) {
                    // The transport's own words name neither what timed out nor what to do.
                    const QString told = localized("IDS_MSG_UPLOAD_TIMEOUT");
                    FOLMac_Edtr_Alert::run(&v, told, {"OK"}, QStringLiteral("Error"));
                    v.stopped(told, "the upload request timed out: " + failure);
                    return;
                }
                // An empty text means there is nothing to add here, so no second, blank alert
                // opens; the page still shows the stop.
                if (!failure.isEmpty())
                    FOLMac_Edtr_Alert::run(&v, failure, {"OK"}, QStringLiteral("Error"));
                v.stopped(localized("IDS_MSG_UPLOADFAIL"), QStringLiteral("the service named no upload access"));
                return;
            }
            // From here on Retry skips this request and uses the access the service holds.
            v.m_accessKnown = true;
            v.startOnlineorderUploadOnFTP();
        },
        false);
}

// Picks the text by what is known of the payment, in this order: paid online, payment still open,
// a resent order that owes nothing, a new order for which no payment was asked. For example, an
// order not paid online, with owesNothing and a pending session, gets IDS_MSG_UNPAID_NOTHING_OWED.
void FOLOrderUploadView::refusedAsUnpaid(const QString& labText)
{
    // Nothing here can pay the order again, nor should: it was paid, or no payment was
    // asked for it. Only the lab can clear it.
    const char* key = m_order.paidOnline    ? "IDS_MSG_UNPAID_PAID"
                      : !m_order.owesNothing ? "IDS_MSG_UNPAID_ASK_LAB"
                      : m_order.pendingSession ? "IDS_MSG_UNPAID_NOTHING_OWED"
                                               : "IDS_MSG_UNPAID_NONE_ASKED";
    toldToAskTheLab(key, labText, "the lab refused the order as unpaid: " + labText);
}

// Ends a run that a retry cannot help. Unlike stopped(), it leaves just the OK button, so the
// order can go on from here only through a new start(). The customer reads the told text with the
// lab's words; why goes to the log and to failed().
void FOLOrderUploadView::toldToAskTheLab(const char* key, const QString& labText, const QString& why)
{
    // The customer asks the lab by the order's number (named twice: what the lab refuses,
    // and what to ask it about).
    const QString number = m_order.orderId;
    const QString told = FOLMac_Edtr_Alert::text(key, number, QString(number)) + "\n\n" + labText;
    log("Inside startOnlineorderUploadOnFTP the upload stopped for the lab to clear order " + number + ": ", why);
    FOLMac_Edtr_Alert::run(this, told, {"OK"}, QStringLiteral("Error"));
    otlUploadMsg->setText(told);
    showProgress(false, false);
    VerLine->show();
    HorLine->show();
    showButtons(true, false, false);
    setStage(Stage::Stopped);
    emit failed(why);
}

// Tells whether the lab has just repeated itself. Request, code and text are compared together, so
// the same words for the upload and for the finish count as different refusals. The first refusal
// gives false, an identical one after Retry true, and a different one in between starts over. An
// order that is neither paid online nor free of debt gets false each time and so keeps its Retry.
bool FOLOrderUploadView::refusedAgain(const QString& request, const QString& code, const QString& labText)
{
    const QString refusal = request + '\n' + code + '\n' + labText;
    const bool again = refusal == m_lastRefusal;
    // Stored after the comparison, or each refusal would equal itself. start() clears it but Retry
    // does not, since the repeat could not be noticed otherwise.
    m_lastRefusal = refusal;
    return again && (m_order.paidOnline || m_order.owesNothing);
}

// Second step: checks the connection, logs in and starts the transfer. Retry enters here directly
// when the access is known, which is why the access is read from the service again and tested
// below.
void FOLOrderUploadView::startOnlineorderUploadOnFTP()
{
    log("Inside startOnlineorderUploadOnFTP ", m_order.orderFolderName);
    setStage(Stage::Check);
    QPointer<FOLOrderUploadView> self(this);
    m_service.CheckNetConnection([self](bool reachable) {
        if (!self || self->m_stage != Stage::Check)
            return;
        FOLOrderUploadView& v = *self;
        if (!reachable) {
            FOLMac_Edtr_Alert::run(&v, localized("IDS_MSG_UPLOAD1") + "\n\n" + localized("IDS_MSG_UPLOAD2"), {"OK"},
                                   QStringLiteral("Error"));
            v.stopped(localized("IDS_MSG_UPLOAD"), QStringLiteral("the lab cannot be reached"));
            return;
        }
        const FOLUploadAccess& access = v.m_service.uploadAccess();
        if (access.susername.isEmpty() || access.spassword.isEmpty()) {
            // Without this, Retry would come back here with the same empty login instead of asking
            // the lab again.
            v.m_accessKnown = false;
            v.stopped(localized("IDS_MSG_UPLOADFAIL"), QStringLiteral("no FTP user name or password"));
            return;
        }
        v.m_ftpCtrl.setUplUrl(access.sftpurl);
        v.m_ftpCtrl.setUserName(access.susername);
        v.m_ftpCtrl.setUplUrlPassword(access.spassword);
        // Cleared so that a failed connect does not report the error of an earlier attempt.
        v.m_lastError.clear();
        if (!v.m_ftpCtrl.connect()) {
            FOLMac_Edtr_Alert::run(&v, v.m_lastError, {"OK"}, QStringLiteral("Error"));
            v.stopped(localized("IDS_MSG_UPLOADFAIL"), v.m_lastError);
            return;
        }
        const std::filesystem::path folder = v.m_appFolder / "Order" / v.m_order.orderFolderName.toStdString();
        // A retry and a pending order complete what an earlier attempt left on the server.
        const bool resume = v.upload_Retry || v.m_order.pendingSession.has_value();
        if (!v.m_upload.start(folder, resume)) {
            // The connection is already open at this point and has to be closed, as no transfer
            // will follow to end it.
            v.m_ftpCtrl.disConnect();
            const QString path = QString::fromStdString(folder.string());
            v.stopped(FOLMac_Edtr_Alert::text("IDS_MSG_ORDER_FOLDER_MISSING", path), "no order folder " + path);
            return;
        }
        // Set once the transfer has started. Begin, progress and done callbacks are ignored in any
        // other stage, so they have no effect before this line.
        v.setStage(Stage::Transfer);
        v.VerLine->hide();
        v.HorLine->hide();
        v.otlFolderBasedIndicator->setRange(0, v.m_upload.fileCount());
        v.otlFolderBasedIndicator->setValue(0);
        v.otlFileTrsfrInficatorr->setValue(0);
        v.otlUploadMsgDownRight->setText(ByteToStringValue(double(v.m_upload.dataToBeUploaded())));
        v.otlUploadMsgDownLeft->setText(ByteToStringValue(0, true));
        // The counts appear with the first file, unless a retry shows them already.
        v.showProgress(true, v.upload_Retry);
        // Has to follow showProgress(), which has just shown both bars: on a first attempt the
        // folder bar is hidden again until FTPFileUploadBegin() shows it.
        v.otlFolderBasedIndicator->setVisible(v.upload_Retry);
        v.log("Inside startOnlineorderUploadOnFTP dataToBeUploaded: ", QString::number(v.m_upload.dataToBeUploaded()));
    });
}

// Counts the files by the bar's own value. With three files the first call moves it from 0 to 1
// and the caption gets 1 and 3. The value is capped at the maximum, so extra begin calls cannot
// count past the total.
void FOLOrderUploadView::FTPFileUploadBegin(const QString& file)
{
    if (m_stage != Stage::Transfer)
        return;
    otlFolderBasedIndicator->setValue(std::min(otlFolderBasedIndicator->value() + 1, otlFolderBasedIndicator->maximum()));
    otlFolderBasedIndicator->show();
    otlFolderBasedText->setText(FOLMac_Edtr_Alert::text("IDS_MSG_UPLOAD_CAPTION",
                                                        QString::number(otlFolderBasedIndicator->value()),
                                                        QString::number(otlFolderBasedIndicator->maximum())));
    otlFolderBasedText->show();
    otlFileTrsfrText->setText(file + "... 0%");
    otlFileTrsfrText->show();
    otlFileTrsfrInficatorr->setValue(0);
}

// percent belongs to the current file and drives the lower bar; transferred goes into the left
// label, beside the total on the right.
void FOLOrderUploadView::FTPFileUploadProgress(const QString& file, int percent, std::uint64_t transferred)
{
    if (m_stage != Stage::Transfer)
        return;
    otlFileTrsfrText->setText(file + "..." + QString::number(percent) + " % ");
    otlUploadMsgDownLeft->setText(ByteToStringValue(double(transferred), true));
    otlUploadMsgDownLeft->show();
    otlUploadMsgDownRight->show();
    // The bar last: whoever watches it sees the texts of the same moment.
    otlFileTrsfrInficatorr->setValue(percent);
}

// Third step: a complete transfer leads on to the finish, a broken one to stopped() with the last
// error as the reason. After a cancel the stage is no longer Transfer, so the end of the aborted
// transfer is not reported as a failure.
void FOLOrderUploadView::uploadDone(bool complete)
{
    if (m_stage != Stage::Transfer)
        return;
    if (!complete) {
        stopped(localized("IDS_MSG_UPLOADFAIL"), m_lastError.isEmpty() ? QStringLiteral("the connection ended") : m_lastError);
        return;
    }
    log("Inside FTPFileUploadFinished the order folder arrived and was renamed ", m_order.orderFolderName);
    // From now on Retry sends the finish alone, even if marking the entry below fails; that
    // failure is just logged.
    m_arrived = true;
    // Should the finish not be confirmed, the pending order is only finished when it is
    // sent again: its folder is on the server under its own name now.
    std::string error;
    if (!FOLPendingOrders(m_appFolder / "PendingOrder.xml").markUploaded(m_order.orderId, &error))
        log("Inside FTPFileUploadFinished the pending order was not marked as arrived: ", QString::fromStdString(error));
    otlFileTrsfrText->clear();
    OrderFinishRequest();
}

// Last step: two requests in a row, with the stage checked after each. The result of the first is
// ignored and the second is sent either way. Retry runs both again.
void FOLOrderUploadView::OrderFinishRequest()
{
    setStage(Stage::Finish);
    QPointer<FOLOrderUploadView> self(this);
    // "F" and then "T": only the reply to the second decides whether the order is done.
    m_service.OrderFinishRequest(m_order.orderId, false, [self](bool) {
        if (!self || self->m_stage != Stage::Finish)
            return;
        self->m_service.OrderFinishRequest(self->m_order.orderId, true, [self](bool ok) {
            if (!self || self->m_stage != Stage::Finish)
                return;
            FOLOrderUploadView& v = *self;
            // Tested in the same order as the replies to the upload request: unpaid, any other
            // refusal, then a failed exchange.
            if (!ok && v.m_service.finishRefusedAsNotPaid()) {
                v.refusedAsUnpaid(v.m_service.finishRefusal());
                return;
            }
            if (!ok && v.m_service.finishRefused()) {
                // The lab's reason, with Retry, until the lab says the same once more.
                const QString labText = v.m_service.finishRefusal();
                if (v.refusedAgain(QStringLiteral("orderfinish"), v.m_service.finishRefusalCode(), labText)) {
                    v.toldToAskTheLab("IDS_MSG_REFUSED_AGAIN", labText, "the lab refused the finish again: " + labText);
                    return;
                }
                FOLMac_Edtr_Alert::run(&v, labText, {"OK"}, QStringLiteral("Error"));
                v.stopped(localized("IDS_MSG_ORDERFINISH_FAIL"), "the lab refused the finish: " + labText);
                return;
            }
            if (!ok) {
                const QString failure = v.m_service.lastFailure();
                if (v.m_service.lastFailureTimedOut()) {
                    const QString told = localized("IDS_MSG_ORDERFINISH_TIMEOUT");
                    FOLMac_Edtr_Alert::run(&v, told, {"OK"}, QStringLiteral("Error"));
                    v.stopped(told, "the order-finish request timed out: " + failure);
                    return;
                }
                // An unreadable reply was told by the service; a lost connection is told here.
                if (!failure.isEmpty())
                    FOLMac_Edtr_Alert::run(&v, failure, {"OK"}, QStringLiteral("Error"));
                v.stopped(localized("IDS_MSG_ORDERFINISH_FAIL"), QStringLiteral("the lab did not confirm the order"));
                return;
            }
            std::string error;
            // A failure here is shown but does not undo the success: the lab has confirmed the
            // order, so the run still ends as completed.
            if (!FOLPendingOrders(v.m_appFolder / "PendingOrder.xml").deleteOrderDetail(v.m_order.orderId, &error)) {
                v.log("Inside deleteOrderDetail failed: ", QString::fromStdString(error));
                FOLMac_Edtr_Alert::run(&v, FOLMac_Edtr_Alert::text("IDS_MSG_PENDING_NOT_REMOVED", QString::fromStdString(error)),
                                       {"OK"}, QStringLiteral("Error"));
            }
            // Asked for just after a confirmed finish; the paths that stop do not end the session.
            v.m_service.EndSessionRequest();
            v.otlUploadMsg->setText(localized("MSG_ORDER_COMPLETED"));
            v.showProgress(false, false);
            v.VerLine->show();
            v.HorLine->show();
            v.showButtons(true, false, false);
            // Set before completed(), so busyChanged(false) has gone out and a slot of completed()
            // may call start().
            v.setStage(Stage::Done);
            v.log("Inside OrderFinishRequest the order is complete ", v.m_order.orderId);
            emit v.completed();
        }, false);
    });
}

// Ends a run that can be tried again, with Retry and Cancel. message is for the page, why for the
// log and failed(). m_accessKnown and m_arrived stay as they are, because Retry chooses its entry
// point by them. The stage is set before failed(), so a slot finds the view no longer busy.
void FOLOrderUploadView::stopped(const QString& message, const QString& why)
{
    otlUploadMsg->setText(message);
    showProgress(false, false);
    VerLine->show();
    HorLine->show();
    showButtons(false, true, true);
    setStage(Stage::Stopped);
    log("Inside startOnlineorderUploadOnFTP the upload stopped: ", why);
    emit failed(why);
}

// Resumes at the furthest step reached. After a failed finish just the finish is sent; after a
// broken transfer the access is reused and the folder completed; after a refused access request
// the lab is asked again. m_arrived is tested first because m_accessKnown is usually true by then
// as well, and would send the files again.
void FOLOrderUploadView::onRetryUploadMsgClick()
{
    if (m_stage != Stage::Stopped)
        return;
    log("Inside onRetryUploadMsgClick");
    otlUploadMsg->setText(localized("IDS_STR_UPLOAD_DLG_MSG1"));
    showButtons(false, false, false);
    // Makes the next transfer resume what is on the server and show its counts from the beginning.
    upload_Retry = true;
    m_lastError.clear();
    if (m_arrived)
        OrderFinishRequest();
    else if (m_accessKnown)
        startOnlineorderUploadOnFTP();
    else
        UploadOrderRequest();
}

// Ends the run at the customer's wish, during the wait for the lab or after a stop. The pending
// entry is not touched, so the order can be sent later.
void FOLOrderUploadView::onCancelUploadMsgClick()
{
    // The lab's answer that is still awaited no longer counts, nor does its second try.
    if (m_stage == Stage::Control)
        m_service.cancel(QStringLiteral("uploadctrl_request"));
    // Comes after the test above, which needs the old stage, and before stopUpload(), so that
    // callbacks from the ending transfer are ignored.
    setStage(Stage::Idle);
    // The order is kept, not lost: a piece of information, not a failure.
    FOLMac_Edtr_Alert::inform(this, localized("IDS_STR_UPLOAD_FAILED"), {"OK"}, QStringLiteral("OSDLX"));
    log("Inside onCancelUploadMsgClick");
    m_ftpCtrl.stopUpload();
    emit cancelled();
}

void FOLOrderUploadView::onOkUploadMsgClick()
{
    emit closeRequested();
}

// Narrower than the busy state: false while the lab is asked, the connection checked or the finish
// awaited.
bool FOLOrderUploadView::isUploading() const
{
    return m_stage == Stage::Transfer;
}

// Shows the alert and returns false; stage and transfer are left as they are. Ending the transfer
// is done in onCancelUploadMsgClick().
bool FOLOrderUploadView::stopUpload()
{
    FOLMac_Edtr_Alert::run(this, localized("IDS_MSG_UPLOADCANCEL"), {"Ok"}, QStringLiteral("Error"));
    return false;
}
