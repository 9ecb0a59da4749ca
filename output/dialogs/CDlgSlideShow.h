#pragma once
#include "FOLExportRequester.h"
#include "FOLSlideShowMovie.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

class FOLController;
class FOLSlideShowSoundPlayer;
class FOLMainWindows;
class FOLThumbListCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTemporaryDir;

// The slideshow generator: the open album's pages, chosen in a thumbnail list, rendered
// by the export worker into frames and made into a movie (or a player bundle) in the save
// folder. Runs modally; the movie is encoded on a thread of its own, the dialog waiting
// with its controls disabled.
class CDlgSlideShow : public QDialog, public FOLExportRequester {
    Q_OBJECT
public:
    explicit CDlgSlideShow(FOLController& controller, QWidget* parent = nullptr);
    ~CDlgSlideShow() override;

    // Registers the dialog with the main windows: the generate command opens a new one.
    static void install(FOLMainWindows& windows);

    // The save-folder and file choosers; tests answer them. A file chooser gets the start
    // path, the filter entries and the filter index (which it may change); an empty
    // answer is a cancel.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
    using FileChooser = std::function<QString(QWidget* parent, const QString& start, const QStringList& filters, int& filter)>;
    static void setChoosers(FolderChooser folder, FileChooser file);

    // --- the export worker's requester ----------------------------------------------------
    int listCount() const override;
    bool isItemSelected(int item) const override;
    int getSelectedItemCount() const override;
    int exportDPI() const override { return m_nDPI; }
    QString fileType() const override { return m_szFileType; }
    QString fileExtension() const override { return szExt; }
    QString exportFolder() const override { return m_szFilePath; }
    void setGenerateEnabled(bool enabled) override;
    void setTitle(const QString& title) override { setWindowTitle(title); }
    void onUpdateProgressBar(int handled, const QString& text) override;
    void onUpdateExport(int a, int b) override;
    void onCancel() override;
    int getssMovieState() const override;
    QString getSSPath() const override;
    void whenSlideShowBuilt(std::function<void()> then) override;

    // --- user actions -----------------------------------------------------------------------
    void btnMainExePathClk();
    void btnAudioPathClk() { chooseOptionFile(kAudio); }
    void btnFirstPagePathClk() { chooseOptionFile(kCover); }
    void btnLastPagePathClk() { chooseOptionFile(kThanks); }
    void onChkAudio() { optionChecked(kAudio); }
    void onChkCoverPG() { optionChecked(kCover); }
    void onChkThankuPG() { optionChecked(kThanks); }
    void chkWaterMarkClk();
    void btnStartStopClk();
    // Plays or stops the chosen audio file (the preview toggle).
    void btnAudioPlayStopClk();

    // A generation (frames or slideshow) is under way.
    bool isRunning() const;
    // The slideshow is being built from the frames.
    bool isBuilding() const { return m_building; }

    // The last build's outcome (tests, the report).
    const FOLSlideShowMovieResult& lastResult() const { return m_lastResult; }

    QString m_szExePath;
    QString m_szAudioPath;
    QString m_szFirstpagePath;
    QString m_szLastPagePath;
    QString szAlbumName;
    QString szClientURL;

signals:
    // The slideshow was built (or failed) and the dialog is idle again.
    void generationEnded(bool made);

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    enum Option { kAudio, kCover, kThanks, kOptionCount };
    struct OptionControls {
        QCheckBox* check = nullptr;
        QLineEdit* field = nullptr;
        QPushButton* browse = nullptr;
        QString* path = nullptr;
        const char* pathKey = nullptr;
        const char* filterKey = nullptr;
        const char* defaultFolder = nullptr;
        int filterIndex = 0;
    };

    void buildWindow();
    void awakeFromNib();
    void setInitialValues();
    bool validateData();
    void setControls(bool enabled);
    void finalProcess();
    void insertInfo(const QString& folder);
    void saveSlideShowSettings();
    static bool checkForValidPath(const QString& path);
    void chooseOptionFile(Option option);
    void optionChecked(Option option);
    void setOption(Option option, const QString& path);
    QString defaultFolder(Option option) const;
    void createSlideShowMovie();
    void createSlideShowBundle();
    // "SS_Thumb.vls": the cover, else the first selected page, 100 x 100 in the layout of
    // the page preview trailer; empty when there is no thumbnail.
    std::vector<uint8_t> getPageThumbnailImage(int firstPage) const;
    void startBuild(std::function<FOLSlideShowMovieResult()> build);
    void movieDone(const FOLSlideShowMovieResult& result);
    void joinBuilder();
    bool mayClose();

    FOLController& m_controller;
    OptionControls m_options[kOptionCount];
    QLineEdit* m_references = nullptr;
    QLineEdit* m_saveIn = nullptr;
    QPushButton* m_BrowsePath = nullptr;
    QCheckBox* m_blWaterMark = nullptr;
    QLineEdit* m_ClientURL = nullptr;
    QRadioButton* ssModeMov = nullptr;
    QRadioButton* ssModeApp = nullptr;
    QPushButton* m_GenSS = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* playStopAudio = nullptr;
    std::unique_ptr<FOLSlideShowSoundPlayer> soundFile;
    QProgressBar* m_prsMainBar = nullptr;
    QLabel* m_prsMainBarText = nullptr;
    QWidget* thumbView = nullptr;
    FOLThumbListCtrl* m_ListCtrl = nullptr;

    QString m_szFilePath;
    QString m_szFileType;
    QString szExt;
    int m_nDPI = 72;
    bool m_blShouldExport = true;
    bool m_blStop = false;
    int nListCount = 0;
    int nTotalPages = 0;
    double m_progress = 0;
    std::vector<int> m_selection;  // the pages selected when the generation started

    std::unique_ptr<QTemporaryDir> m_work;  // the frames' folder under "Temp"
    std::thread m_builder;
    bool m_building = false;
    FOLSlideShowMovieResult m_lastResult;
    std::function<void()> m_whenBuilt;
};
