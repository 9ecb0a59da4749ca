#pragma once
#include "FOLExportRequester.h"
#include "FOLMailHandOff.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class FOLController;
class FOLResolutionControls;
class FOLThumbListCtrl;
class FOLuBitmapButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTextEdit;

// The e-mail dialog: the open album's pages rendered by the controller's export worker
// into a mail folder of their own, checked against the 5 MB limit, grouped into mails and
// handed to the desktop's mail program. Modal; a new one for each run of the command.
class FOLMacDlgEmailController : public QDialog, public FOLExportRequester {
    Q_OBJECT
public:
    // The file types of the menu, in its order.
    struct FileType {
        const char* key;
        const char* mime;
        const char* ext;
    };
    static const FileType kFileTypes[7];

    explicit FOLMacDlgEmailController(FOLController& controller, QWidget* parent = nullptr);
    ~FOLMacDlgEmailController() override;

    // The mail tool (xdg-email by default) and the clock that names mail folders.
    void setHandOff(FOLMailHandOff handOff) { m_handOff = std::move(handOff); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The actions.
    void doSendMail();
    void onStartStop();
    void doCloseWindow();
    void reInitializeUI();
    void setControls(bool enabled);

    // FOLExportRequester
    int listCount() const override;
    bool isItemSelected(int item) const override;
    int getSelectedItemCount() const override;
    int exportDPI() const override { return m_nDPI; }
    QString fileType() const override { return m_szFileType; }
    QString fileExtension() const override { return szExt; }
    QString exportFolder() const override { return strDirPath; }
    void setPageProgressMaximum(int maximum) override;
    void showStopButton(bool stopShown) override;
    void onUpdateProgressBar(int value, int code) override;
    void onPageProgress(int nSteps, const QString& szStatus, const QString& szCount) override;
    void onUpdateExport(int a, int b) override;
    void onThreadCompleteEMail(const QStringList& files) override;

    // What tests and the grabs reach.
    QLineEdit* otlTo = nullptr;
    QLineEdit* otlCc = nullptr;
    QLineEdit* otlBcc = nullptr;
    QLineEdit* otlSubject = nullptr;
    QTextEdit* otlNotes = nullptr;
    FOLThumbListCtrl* m_ctrl = nullptr;
    FOLResolutionControls* m_resolution = nullptr;
    QComboBox* m_pExportFileTypeButton = nullptr;
    QCheckBox* m_pWaterMarkButton = nullptr;
    FOLuBitmapButton* otlSendMail = nullptr;
    FOLuBitmapButton* m_pStopExportButton = nullptr;
    FOLuBitmapButton* m_pCancelButton = nullptr;
    QProgressBar* m_pPageProgressBar = nullptr;
    QLabel* m_pPageProgressText = nullptr;
    QProgressBar* m_pTotalProgressBar = nullptr;
    QLabel* m_pTotalProgressText = nullptr;
    const QString& mailFolder() const { return strDirPath; }
    int m_nDPI = 50;

    // Escape: as the close button, refused (or cancelling the export) while a run goes on.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void readSettings();
    void fillPageList();
    void exportPages();
    QString emailRoot() const;
    int alert(const QString& key, const QStringList& buttons = {QStringLiteral("OK")});
    void onMailsHandedOver(const FOLMailOutcome& outcome);
    // While an export or a hand-off runs the dialog stays: an export is asked to stop, and
    // during a hand-off the dialog says it closes once the mail program has the mail.
    bool refuseToClose();

    FOLController& m_controller;
    FOLMailHandOff m_handOff;
    std::function<QDateTime()> m_clock;
    bool m_blCenterLine = false;
    int m_nFoldSize = 5;
    int m_nFilters = 0;
    bool m_blShouldExport = false;
    bool m_bHandingOver = false;
    bool m_bCloseWhenHandedOver = false;  // Close was asked for during the hand-off
    QString m_szFileType;
    QString m_szFilePath;
    QString szExt;
    QString strDirPath;
    QGroupBox* m_pThumbnailBox = nullptr;
    // The pages chosen for the run under way: the export takes each off the list as it is
    // written, and a run that sends nothing gives the choice back.
    std::vector<int> m_chosenPages;
};
