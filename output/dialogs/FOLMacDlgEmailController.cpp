/*
 * Exports the selected album pages as image files and hands them to the desktop's mail program.
 * Send checks the fields, makes a mail folder and starts the controller's export, which reports
 * progress to this dialog while it runs. The finished files arrive in onThreadCompleteEMail, are
 * passed on in the background, and onMailsHandedOver deals with the outcome. The dialog must
 * outlive both stages, so closing is refused during either; m_bHandingOver marks the second.
 * m_chosenPages keeps the original selection, because exported pages are deselected along the way
 * and have to be restored if nothing is sent.
 */
#include "FOLMacDlgEmailController.h"

#include "CAlbumManager.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMailRules.h"
#include "FOLOutputDialogParts.h"
#include "FOLResolutionControls.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QVBoxLayout>

// The position in this table is also the combo box row and the number saved as MailExportFileType,
// so reordering the entries would change what a stored setting means. Index 5, for instance, gives
// image/png and the extension png.
const FOLMacDlgEmailController::FileType FOLMacDlgEmailController::kFileTypes[7] = {
    {"*.JPG", "image/jpeg", "jpg"}, {"*.BMP", "image/bmp", "bmp"},   {"*.GIF", "image/gif", "gif"},
    {"*.TIF", "image/tiff", "tif"}, {"*.TGA", "image/targa", "tga"}, {"*.PNG", "image/png", "png"},
    {"*.TLB", "image/tlb", "tlb"},
};

namespace {

QString localized(const char* key) { return FOLOutputText(key); }

} // namespace

// Builds the controls, then loads the settings and shows them, and fills the page list last. The
// clock is a member function object, so the time used for naming mail folders can be replaced.
FOLMacDlgEmailController::FOLMacDlgEmailController(FOLController& controller, QWidget* parent)
    : QDialog(parent), m_controller(controller), m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("FOLDlgEMail"));
    setWindowTitle(localized("IDS_EMAIL_TITLE"));
    setModal(true);
    FOLOutputGreyBackground(this);

    auto* main = new QHBoxLayout(this);
    m_pThumbnailBox = new QGroupBox(localized("IDS_EMAIL_PAGES"), this);
    m_pThumbnailBox->setFixedWidth(260);
    m_pThumbnailBox->setMinimumHeight(420);
    main->addWidget(m_pThumbnailBox);

    auto* right = new QVBoxLayout;
    main->addLayout(right, 1);
    auto* form = new QFormLayout;
    otlTo = new QLineEdit(this);
    otlCc = new QLineEdit(this);
    otlBcc = new QLineEdit(this);
    otlSubject = new QLineEdit(this);
    otlNotes = new QTextEdit(this);
    otlNotes->setAcceptRichText(false);
    otlNotes->setMinimumHeight(90);
    form->addRow(localized("IDS_EMAIL_TO"), otlTo);
    form->addRow(localized("IDS_EMAIL_CC"), otlCc);
    form->addRow(localized("IDS_EMAIL_BCC"), otlBcc);
    form->addRow(localized("IDS_EMAIL_SUBJECT"), otlSubject);
    form->addRow(localized("IDS_EMAIL_NOTES"), otlNotes);
    right->addLayout(form);

    auto* settings = new QGroupBox(localized("IDS_EMAIL_SETTINGS"), this);
    auto* settingsLayout = new QVBoxLayout(settings);
    m_resolution = new FOLResolutionControls(m_nDPI, FOLResolutionControls::OffValue::AllOff, settings);
    settingsLayout->addWidget(m_resolution);
    auto* typeRow = new QHBoxLayout;
    m_pExportFileTypeButton = new QComboBox(settings);
    for (const FileType& t : kFileTypes)
        m_pExportFileTypeButton->addItem(localized(t.key));
    m_pWaterMarkButton = new QCheckBox(localized("IDS_EMAIL_PHOTO_NUMBERS"), settings);
    typeRow->addWidget(new QLabel(localized("IDS_EMAIL_FILE_TYPE"), settings));
    typeRow->addWidget(m_pExportFileTypeButton);
    typeRow->addStretch(1);
    typeRow->addWidget(m_pWaterMarkButton);
    settingsLayout->addLayout(typeRow);
    right->addWidget(settings);

    m_pPageProgressText = new QLabel(this);
    m_pPageProgressBar = new QProgressBar(this);
    m_pTotalProgressText = new QLabel(this);
    m_pTotalProgressBar = new QProgressBar(this);
    for (QProgressBar* bar : {m_pPageProgressBar, m_pTotalProgressBar}) {
        bar->setTextVisible(false);
        bar->setValue(0);
    }
    right->addWidget(m_pPageProgressText);
    right->addWidget(m_pPageProgressBar);
    right->addWidget(m_pTotalProgressText);
    right->addWidget(m_pTotalProgressBar);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    otlSendMail = FOLOutputTextButton(QStringLiteral("EmailSend"), localized("IDS_EMAIL_SEND"), this, 96);
    m_pStopExportButton = FOLOutputTextButton(QStringLiteral("EmailStop"), localized("IDS_EMAIL_STOP"), this, 96);
    m_pCancelButton = FOLOutputTextButton(QStringLiteral("EmailClose"), localized("IDS_EMAIL_CLOSE"), this, 96);
    buttons->addWidget(otlSendMail);
    buttons->addWidget(m_pStopExportButton);
    buttons->addWidget(m_pCancelButton);
    right->addLayout(buttons);

    connect(otlSendMail, &QAbstractButton::clicked, this, [this] { doSendMail(); });
    connect(m_pStopExportButton, &QAbstractButton::clicked, this, [this] { onStartStop(); });
    connect(m_pCancelButton, &QAbstractButton::clicked, this, [this] { doCloseWindow(); });
    // Keeps m_nFilters equal to the chosen row, so exportPages can use it without asking the combo
    // box.
    connect(m_pExportFileTypeButton, &QComboBox::currentIndexChanged, this, [this](int i) { m_nFilters = i; });

    // Mail folders of earlier days were read by the mail program long ago; recent ones may
    // still be attached by a draft.
    FOLClearMailFolders(emailRoot());
    // Must come before the lines below, which show the loaded file type and resolution in their
    // controls.
    readSettings();
    m_pExportFileTypeButton->setCurrentIndex(m_nFilters);
    m_pStopExportButton->setHidden(true);
    m_resolution->selectForValue();
    m_resolution->onCustomDPIButtonClick();
    // The page being edited is saved before the list of pages is filled from the album.
    if (FOLDocument* page = m_controller.getActiveDoc()) {
        std::string error;
        page->onFileSave(error);
    }
    fillPageList();
    m_pWaterMarkButton->setChecked(true);
    resize(820, 560);
}

// Clears the controller's pointer only if it still names this dialog; one set since by another
// export window must survive.
FOLMacDlgEmailController::~FOLMacDlgEmailController()
{
    if (m_controller.m_Exporthwnd == this)
        m_controller.m_Exporthwnd = nullptr;
}

QString FOLMacDlgEmailController::emailRoot() const
{
    return FOLMailFoldersRoot(QString::fromStdString(m_controller.getApplicationPath().string()));
}

int FOLMacDlgEmailController::alert(const QString& key, const QStringList& buttons)
{
    return FOLMac_Edtr_Alert::runError(this, key, buttons);
}

void FOLMacDlgEmailController::readSettings()
{
    const QVariant dpi = m_controller.getPrefrenceInfo("MailDPI");
    // Only a missing preference gets the default of 50, which is stored at once; a stored value is
    // taken as it is and checked later by clampValue.
    if (dpi.isValid()) {
        m_nDPI = dpi.toInt();
    } else {
        m_nDPI = 50;
        m_controller.setPrefrenceInfo("MailDPI", 50);
    }
    m_nFilters = m_controller.getPrefrenceInfo("MailExportFileType").toInt();
    // The number indexes kFileTypes, so one outside 0 to 6 is replaced by the first type. A
    // missing preference converts to 0 as well.
    if (m_nFilters < 0 || m_nFilters >= int(std::size(kFileTypes)))
        m_nFilters = 0;
    m_blCenterLine = m_controller.getProfileInt("Preferences", "FoldMark", 0) != 0;
    m_nFoldSize = m_controller.getProfileInt("Preferences", "FoldMarkSize", 5);
    m_szFilePath = QString::fromStdString(
        m_controller.getProfileString("Preferences", "ExportPath", m_controller.getApplicationPath().string()));
}

void FOLMacDlgEmailController::fillPageList()
{
    m_ctrl = FOLOutputPageList(m_pThumbnailBox, 0xA10, m_controller.albumData());
}

// These three answer as for an empty list while there is no m_ctrl, so doSendMail then stops with
// its message about zero files.
int FOLMacDlgEmailController::listCount() const { return m_ctrl ? m_ctrl->itemCount() : 0; }
bool FOLMacDlgEmailController::isItemSelected(int item) const { return m_ctrl && m_ctrl->isItemSelected(item); }
int FOLMacDlgEmailController::getSelectedItemCount() const { return m_ctrl ? m_ctrl->getSelectedItemCount() : 0; }

// Switches the input controls for the export and the hand-over. Both progress texts are cleared
// whichever way it is called, so a status message has to be set after this call, and Close is
// disabled along with the rest.
void FOLMacDlgEmailController::setControls(bool enabled)
{
    if (m_ctrl)
        m_ctrl->setViewEnabled(enabled);
    m_resolution->setGroupEnabled(enabled);
    m_pExportFileTypeButton->setEnabled(enabled);
    m_pCancelButton->setEnabled(enabled);
    m_pPageProgressText->clear();
    m_pTotalProgressText->clear();
    for (QLineEdit* field : {otlTo, otlCc, otlBcc, otlSubject})
        field->setEnabled(enabled);
    m_pWaterMarkButton->setEnabled(enabled);
    otlNotes->setReadOnly(!enabled);
    otlSendMail->setEnabled(enabled);
}

// Checks everything the user can correct before any folder is made: at least one recipient in any
// of the three fields, at least one page, valid addresses. An empty subject is filled in and does
// not stop the mail.
void FOLMacDlgEmailController::doSendMail()
{
    if (otlTo->text().isEmpty() && otlCc->text().isEmpty() && otlBcc->text().isEmpty()) {
        alert(QStringLiteral("IDS_MAIL_NO_RECIPIENT"));
        return;
    }
    if (getSelectedItemCount() < 1) {
        alert(QStringLiteral("IDS_DLGEMAIL_ZEROFILES"));
        return;
    }
    // The validation returns the key of the message to show, or an empty string when all three
    // fields are acceptable.
    const QString invalid = FOLEMailValidation(otlTo->text(), otlCc->text(), otlBcc->text());
    if (!invalid.isEmpty()) {
        alert(invalid);
        return;
    }
    if (otlSubject->text().isEmpty())
        otlSubject->setText(FOLMailSubject(QString()));
    // Set before onStartStop, because the export begins inside that call.
    m_controller.oFlagExportEmail = true;
    m_controller.m_blWaterMarkOn = m_pWaterMarkButton->isChecked();
    // The desktop's mail program is reached through xdg-email: without it nothing is sent.
    if (!m_handOff.isAvailable()) {
        alert(QStringLiteral("IDS_NO_MAIL_TOOL"));
        return;
    }
    onStartStop();
}

// Serves both Send and Stop: while an export runs it only asks for cancellation, otherwise it
// starts a new one. The resolution is checked before the folder is created, so a refused value
// leaves no empty folder behind.
void FOLMacDlgEmailController::onStartStop()
{
    if (m_controller.isExportProcessRunning()) {
        m_controller.cancelExport();
        return;
    }
    if (!m_resolution->clampValue()) {
        alert(QStringLiteral("IDS_DLGEXPORT_MSG1"));
        return;
    }
    strDirPath = FOLCreateMailFolder(emailRoot(), m_clock());
    if (strDirPath.isEmpty()) {
        alert(QStringLiteral("IDS_MSG_EMAILCONTL"));
        return;
    }
    exportPages();
}

// Stores the settings, locks the controls and starts the export with this dialog as its receiver.
// The folder in strDirPath must exist by then.
void FOLMacDlgEmailController::exportPages()
{
    m_controller.setPrefrenceInfo("MailDPI", m_nDPI);
    m_controller.setPrefrenceInfo("MailExportFileType", m_nFilters);
    m_controller.writeProfileInt("Preferences", "FoldMark", m_blCenterLine ? 1 : 0);
    m_controller.writeProfileInt("Preferences", "ExportDPI", m_nDPI);
    m_controller.writeProfileInt("Preferences", "FoldMarkSize", m_nFoldSize);
    m_controller.writeProfileString("Preferences", "ExportPath", m_szFilePath.toStdString());
    m_blShouldExport = true;
    const FileType& type = kFileTypes[size_t(m_nFilters)];
    m_szFileType = QString::fromLatin1(type.mime);
    szExt = QString::fromLatin1(type.ext);
    setControls(false);
    // Taken before the export starts, since onUpdateProgressBar deselects pages as they are
    // finished. With pages 0, 2 and 5 chosen and page 0 already done, a stop can still bring back
    // all three.
    m_chosenPages.clear();
    for (int i = 0; i < listCount(); ++i)
        if (isItemSelected(i))
            m_chosenPages.push_back(i);
    m_controller.m_nDlgForExport = 2;
    m_controller.m_Exporthwnd = this;
    m_controller.exportPages(this);
    if (!m_controller.isExportProcessRunning()) {
        // Refused (another export runs): the dialog is usable again and its folder unused.
        QDir(strDirPath).removeRecursively();
        strDirPath.clear();
        setControls(true);
    }
}

// The maximum is at least 1 because Qt shows a range of 0 to 0 as a busy indicator instead of an
// empty bar.
void FOLMacDlgEmailController::setPageProgressMaximum(int maximum)
{
    m_pPageProgressBar->setRange(0, std::max(1, maximum));
    m_pPageProgressBar->setValue(0);
}

// Exactly one of Stop and Send is visible at a time.
void FOLMacDlgEmailController::showStopButton(bool stopShown)
{
    m_pStopExportButton->setHidden(!stopShown);
    otlSendMail->setHidden(stopShown);
}

// Codes 1 and 3 both move the page bar on by one; other codes are ignored. Code 1 also resets the
// other bar, while code 3 takes the list entry given by value off the selection, with -1 standing
// for no entry.
void FOLMacDlgEmailController::onUpdateProgressBar(int value, int code)
{
    if (code == 1) {
        m_pTotalProgressBar->setValue(0);
        m_pPageProgressBar->setValue(m_pPageProgressBar->value() + 1);
    } else if (code == 3) {
        if (value != -1 && m_ctrl)
            m_ctrl->deSelectSingleItem(value);
        m_pPageProgressBar->setValue(m_pPageProgressBar->value() + 1);
    }
}

// Starts a new count of nSteps on m_pTotalProgressBar, while the text goes to the label above the
// other bar.
void FOLMacDlgEmailController::onPageProgress(int nSteps, const QString& szStatus, const QString& szCount)
{
    m_pTotalProgressBar->setRange(0, std::max(1, nSteps));
    m_pTotalProgressBar->setValue(0);
    m_pPageProgressText->setText(szStatus + szCount);
}

// Brings the dialog back to its idle state when the export ends. The list is enabled before the
// selection is restored, and only b equal to 1 restores it.
void FOLMacDlgEmailController::onUpdateExport(int a, int b)
{
    showStopButton(false);
    m_pPageProgressBar->setValue(0);
    m_pTotalProgressBar->setValue(0);
    setControls(true);
    // Stopped: nothing goes out, so the pages the export took off the list are chosen again
    // and Send sends the whole choice.
    if (b == 1 && m_ctrl)
        m_ctrl->selectItems(m_chosenPages);
}

// Copies the mail fields into one message and starts the hand-over of the exported files. It
// returns before the mails are out; the result comes to onMailsHandedOver.
void FOLMacDlgEmailController::onThreadCompleteEMail(const QStringList& files)
{
    FOLMailMessage fields;
    fields.to = otlTo->text();
    fields.cc = otlCc->text();
    fields.bcc = otlBcc->text();
    fields.subject = otlSubject->text();
    fields.body = otlNotes->toPlainText();
    m_controller.marrFilePathArray.clear();
    // The mails are handed over while the program goes on. The dialog says so with its
    // controls off; Close stays, and closes the window once the mail program has the mail.
    m_bHandingOver = true;
    m_bCloseWhenHandedOver = false;
    setControls(false);
    // setControls has just disabled Close; it is enabled again so that the user can ask for
    // closing, which refuseToClose remembers until the hand-over ends.
    m_pCancelButton->setEnabled(true);
    FOLSendPageMails(
        m_handOff, fields, files,
        [this] {
            // Button 0 is Yes, so the callback returns true only if the user agrees.
            return FOLMac_Edtr_Alert::ask(this, localized("IDS_CONFIRM_FOLDER_BREAK"),
                                          {QStringLiteral("Yes"), QStringLiteral("No")}) == 0;
        },
        this, [this](const FOLMailOutcome& outcome) { onMailsHandedOver(outcome); }, kFOLMailLimitMB,
        [this](int mail, int count) {
            // Once closing has been requested, the label says that the window closes afterwards,
            // and later progress must not overwrite that. The numbered text is used only for more
            // than one mail.
            if (!m_bCloseWhenHandedOver)
                m_pPageProgressText->setText(
                    count > 1 ? FOLMac_Edtr_Alert::text(QStringLiteral("IDS_EMAIL_HANDING_OVER"),
                                                        QString::number(mail), QString::number(count))
                              : localized("IDS_EMAIL_STARTING_MAILER"));
        });
}

// Ends the hand-over and decides by outcome whether the dialog stays open, closes or asks.
void FOLMacDlgEmailController::onMailsHandedOver(const FOLMailOutcome& outcome)
{
    m_bHandingOver = false;
    setControls(true);
    // Copied and reset before the switch. m_bHandingOver is already false as well; otherwise the
    // close calls below would be turned away by refuseToClose.
    const bool closing = m_bCloseWhenHandedOver;
    m_bCloseWhenHandedOver = false;
    // Nothing went out: the pages are chosen again, so that Send can be pressed once more.
    if (outcome.kind != FOLMailOutcome::Kind::Sent && m_ctrl)
        m_ctrl->selectItems(m_chosenPages);
    switch (outcome.kind) {
    case FOLMailOutcome::Kind::Sent:
        break;
    case FOLMailOutcome::Kind::Declined:
        // The user declined, so no mail refers to the rendered pages and their folder can go. The
        // dialog stays open even if closing had been requested.
        QDir(strDirPath).removeRecursively();
        strDirPath.clear();
        return;
    case FOLMailOutcome::Kind::Oversized:
    case FOLMailOutcome::Kind::Unreadable:
        // Names the file that stopped the mail. The dialog stays open, so that another selection,
        // resolution or file type can be tried.
        FOLMac_Edtr_Alert::run(this, localized("IDS_MESSAGE_NOT_SENT") + QLatin1Char('\n') + outcome.file, {"OK"},
                               QStringLiteral("Error"));
        return;
    case FOLMailOutcome::Kind::HandOffFailed: {
        // One sentence for the user; what the mail tool said is there for whoever asks.
        QString details = outcome.error;
        if (!outcome.output.isEmpty())
            details += QStringLiteral("\n\n") + outcome.output;
        // The rendered pages stay in their folder: the user may attach them by hand.
        FOLMac_Edtr_Alert::runWithDetails(
            this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_FAILED_SEND_KEPT"), QDir::toNativeSeparators(strDirPath)),
            details, {"OK"}, QStringLiteral("Error"), FOLMac_Edtr_Alert::Style::Critical);
        // A close requested earlier is honoured only after the message, which tells the user where
        // the pages are.
        if (closing)
            close();
        return;
    }
    }
    // The folder stays: the mail program reads the attachments after xdg-email has
    // returned, and a draft may attach them later. Dialogs of the next days clear it.
    if (closing) {
        // The user has already chosen to leave, so the question about another mail is skipped.
        close();
        return;
    }
    if (FOLMac_Edtr_Alert::ask(this, localized("IDS_CONFIRM_SENT"), {QStringLiteral("Yes"), QStringLiteral("No")}) == 0)
        reInitializeUI();
    else
        close();
}

// Prepares the dialog for another mail. The folder path is only forgotten, not deleted, and the
// resolution and file type stay as they were.
void FOLMacDlgEmailController::reInitializeUI()
{
    for (QLineEdit* field : {otlTo, otlCc, otlBcc, otlSubject})
        field->clear();
    otlNotes->clear();
    strDirPath.clear();
}

// During an export the button only cancels and the window stays; it has to be pressed again once
// the export has ended.
void FOLMacDlgEmailController::doCloseWindow()
{
    if (m_controller.isExportProcessRunning()) {
        m_controller.cancelExport();
        return;
    }
    close();
}

// The common test for all ways of closing; true means that the window must stay. A running export
// is cancelled and the wish to close is not kept, whereas during a hand-over it is kept and
// carried out by onMailsHandedOver when the mails are out or the mail tool has failed.
bool FOLMacDlgEmailController::refuseToClose()
{
    // The export writes into this dialog's folder and reports to it: it is stopped first.
    if (m_controller.isExportProcessRunning()) {
        m_controller.cancelExport();
        return true;
    }
    // The mails being handed over report to this dialog: it closes once they have.
    if (m_bHandingOver) {
        m_bCloseWhenHandedOver = true;
        // One request is enough, so the button is turned off until the hand-over reports back.
        m_pCancelButton->setEnabled(false);
        m_pPageProgressText->setText(localized("IDS_EMAIL_CLOSE_AFTER_HANDOFF"));
        return true;
    }
    return false;
}

// Qt calls this for Escape without sending a close event first, so the test in closeEvent alone
// would not catch it.
void FOLMacDlgEmailController::reject()
{
    // Escape acts as the close button does.
    if (!refuseToClose())
        QDialog::reject();
}

void FOLMacDlgEmailController::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, also when the request comes from the window's own
    // frame.
    if (refuseToClose()) {
        event->ignore();
        return;
    }
    // The base class calls reject for a visible dialog, so refuseToClose runs a second time; with
    // nothing running it again answers false.
    QDialog::closeEvent(event);
}
