#pragma once
#include "CReleaseDescription.h"
#include "CUpdateDownloader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

class FOLLinkTextField;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QWidget;

// The address the window's web link opens: the setting "WebAddress" of the user's
// "Folianto/Updater" preferences, by default the maker's site.
QUrl UpdateWebAddress();

// The updater: one program built twice. Mode 1 (Nuvello) updates the lab's content,
// mode 0 (Nuvaro) the programs. It reads the address Folianto leaves in
// "Updater/UpdateXMLPath.xml", fetches the release description, offers a newer release,
// downloads its files, and on Finish stops the suite's programs, installs and restarts them.
class UpdateController : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Checking, NoUpdate, UpdateAvailable, Downloading, Downloaded, Installed, Failed };

    // `init`: empty lists, the build mode, and the temporary folder of the build removed.
    explicit UpdateController(int buildMode, QObject* parent = nullptr);
    ~UpdateController() override;

    void setMode(int buildMode);
    int getMode() const { return mode; }

    // Builds the window, titles it and its labels, then reads the hand-over file.
    void awakeFromNib();

    std::filesystem::path applicationFolder() const;
    std::filesystem::path temporaryFolder() const;
    std::filesystem::path statusFilePath() const;

    // Idle limit of each transfer and the wait for unzip (shorter in tests).
    void setTimeouts(int transferIdleSeconds, int unpackMs);

    Outcome outcome() const { return m_outcome; }
    bool isManualRun() const;
    const QString& releaseVersion() const { return m_sID; }
    const std::optional<QString>& installedVersion() const { return productVersion; }
    const QString& downloadFolderAddress() const { return downloadFileLink; }
    const QStringList& filesToDownload() const { return arrayOfDowloadfile; }
    double totalDownloadSize() const { return m_TotalDownloadsize; }
    const QStringList& programsToStop() const { return terminateApps; }
    const QStringList& programsToStart() const { return launchapps; }
    QWidget* panel() const { return otlPanel; }

    // Actions of the window's buttons.
    void onNextButtonClk();
    void onFinishBtnClk();
    void onCancelButtonClk();

protected:
    // The Cancel confirmation; true for "OK".
    virtual bool confirmCancel();
    // Ends the program (the event loop) with the exit status.
    virtual void terminate(int exitStatus);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel();
    void getURLXmlPath();
    void bringToFront(bool requestAttention);
    void startUpdateConnection(const std::string& url);
    void endUpdateConnection();
    void startDescriptionDownload();
    void descriptionDidFinish();
    void getAvailableVersion();
    void getXmlData();
    void presentConnectionError();
    void presentDownloadError();
    void presentDownloadSuccess();
    void startUpdateDownload(const QString& name, const std::string& url);
    void endUpdateDownload();
    void fileDidReceiveData(std::size_t length);
    void fileDidFinish(CUpdateDownloader::Id id, const CUpdateDownloader::Result& result);
    bool setDowloadcontentWithRefPath(std::string& error);
    void showFinishOnly(const char* statusKey);
    QString labName() const;

    // Outlets.
    QWidget* progressPanel = nullptr;
    QProgressBar* progressIndicator = nullptr;
    QLabel* progressField = nullptr;
    QLabel* errorField = nullptr;
    QPushButton* otlButton = nullptr;
    QPushButton* otlNextButton = nullptr;
    QWidget* otlDownloadView = nullptr;
    QWidget* otlChkUpdateView = nullptr;
    QScrollArea* otlDownloadImgView = nullptr;
    QLabel* otldownloadingText = nullptr;
    QLabel* otlPercentofDownload = nullptr;
    QLabel* otlEstimateTime = nullptr;
    QLabel* otlRetrieveFile = nullptr;
    QPushButton* otlFinishBtn = nullptr;
    QProgressBar* otlFileTrsfrInficatorr = nullptr;
    QWidget* otlPanel = nullptr;
    QLabel* otlCdownload = nullptr;
    QLabel* otlCdownloadPross = nullptr;
    FOLLinkTextField* otlCNorvaneonline = nullptr;
    QMenu* otlTmenufile = nullptr;
    QAction *otlTSave = nullptr, *otlTsaveas = nullptr, *otlTclose = nullptr, *otlTupdateapp = nullptr,
            *otlTreverttosave = nullptr, *otlTabout = nullptr, *otlThide = nullptr, *otlTshowall = nullptr,
            *otlThideother = nullptr, *otlTquit = nullptr, *otlTpreference = nullptr;
    QPushButton* otlTCancel = nullptr;

    // State.
    std::optional<QString> productVersion;
    QString m_sID;
    float chkPercent = 0;
    QString xmlFilePath;
    QString downloadFileLink;
    std::string urlText;
    std::filesystem::path downloadPath;
    QString downloadAppFile;
    std::uint64_t downloadBytes = 0;
    bool open = true;
    double m_TotalDownloadsize = 0;
    QStringList arrayOfDowloadfile;
    std::optional<QString> indicator;
    QStringList terminateApps;
    QStringList launchapps;
    int mode = 0;

    CUpdateDownloader m_downloader;
    CUpdateDownloader::Id m_connection = 0;
    CUpdateDownloader::Id m_descriptionDownload = 0;
    std::map<CUpdateDownloader::Id, QString> m_fileDownloads;
    std::set<QString> m_completed;
    CReleaseDescription m_release;
    QElapsedTimer m_downloadClock;
    Outcome m_outcome = Outcome::Checking;
    int m_unpackTimeoutMs = 120000;
    bool m_quitting = false;
};
