#pragma once
#include "CAppInfo.h"
#include "CApplicationContext.h"
#include "FOLLayoutFlags.h"
#include "FOLProfileStore.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAlbumManager;
class FOLDocument;
class FOLDocumentController;
class FOLDocumentView;
class FOLSingleInstance;
class QWidget;

// The controller's own windows, which live above the model: the splash, the grey
// backdrop with its menu bars, and the layout of every window. The window side
// registers one; without it these steps do nothing.
class FOLControllerWindows {
public:
    virtual ~FOLControllerWindows() = default;
    virtual void showSplashScreen() {}
    virtual void closeSplashScreen() {}
    // The backdrop window (FOLDummyWindowController): shown, and its lab-name view shown
    // while no album is open.
    virtual void showBackdrop() {}
    virtual void showLabNameOnWindow() {}
    // otlMainMenu while an album page is open, otlMenu while no album is.
    virtual void installMenuBar(bool albumOpen) {}
    virtual void setAllMenuTitle() {}
    virtual void reArrangeWindows() {}
    // The full-screen layout of the windows, entered and left.
    virtual void fullScreenModeOn() {}
    virtual void fullScreenModeOff() {}
    // A second start of the program asked this one to come forward.
    virtual void bringForward() {}
    // The selection's side of the palettes (the effects box).
    virtual void objectInfoEnter(const I_UI_Object_Info_Updater& updater, CPaintObj* object) {}
    virtual void objectInfoLeave(const I_UI_Object_Info_Updater& updater, CPaintObj* object) {}
    virtual void effectsBoxDeselect() {}
};

// Makes the page window of a page document just opened; the window shows the page
// through the document's view until the window goes. The program registers the page
// windows it has; without one, pages open without a window.
using FOLPageWindowFactory = std::function<std::unique_ptr<QWidget>(FOLDocument& document)>;

// What saving an album needs of the windows: the save panel of an unnamed album, which
// saves the album under the name chosen. False when the user cancelled it.
using FOLSaveAsPanel = std::function<bool(CAlbumManager& album)>;

// The album designer's application controller: start-up and shutdown, the profile store
// and the application settings, the open album and the close of an album, the memory
// guard over loaded pages, the library categories from the content folders, and the
// application context every model part asks.
class FOLController : public QObject, public CApplicationContext {
    Q_OBJECT
public:
    struct Options {
        // Empty: the folder of the program (FOLApplicationFolder()).
        std::filesystem::path applicationFolder;
        // Empty: the user's configuration folder.
        std::filesystem::path profileFolder;
        // The screen must be at least 1024 x 768.
        bool checkScreen = true;
        // Empty: the size of the main screen.
        QSize screenSize;
        // One running copy per application folder (a name on the session bus).
        bool singleInstance = true;
    };

    // How a start ended.
    enum class StartResult {
        Running,         // the program runs
        Refused,         // the screen or the product catalogue refused the start (exit 1)
        AlreadyRunning,  // another copy runs in this application folder and came forward (exit 0)
    };

    explicit FOLController(Options options);
    FOLController();
    ~FOLController() override;

    // At least 1024 x 768 pixels.
    static bool isScreenLargeEnough(const QSize& size) { return size.width() >= 1024 && size.height() >= 768; }

    // The installed controller, or null.
    static FOLController* sharedController();

    // --- start-up and shutdown -------------------------------------------------------------
    // init, initInstance, the splash and the notifications; installs this controller as
    // the application context.
    StartResult start();
    // The second stage: lab file, catalogue, application mode, placeholders, undo manager,
    // content folders, work folder, working-copy numbering, presets. False when the
    // product catalogue cannot be read.
    bool initInstance();
    // Launching done: the backdrop is shown and the splash closed; the old basket is
    // deleted.
    void applicationDidFinishLaunching();
    // Opens an album file as the open-album dialog's OK does (its first page). False,
    // with an alert, when it cannot be opened.
    bool openAlbumFile(const QString& path);
    // The quit question: false keeps the program running.
    bool applicationShouldTerminate();
    // Writes the settings and marks the open pages unchanged.
    void applicationWillTerminate();
    // "terminateFOL" and the Quit command: asks, and ends the event loop when allowed.
    void onQuitFOL();

    // --- windows -----------------------------------------------------------------------------
    void setWindows(FOLControllerWindows* windows) { m_windows = windows; }  // not owned
    FOLControllerWindows* windows() const { return m_windows; }
    void setSaveAsPanel(FOLSaveAsPanel panel) { m_saveAsPanel = std::move(panel); }
    // The page windows of every controller made after this call (the program sets it once).
    static void setPageWindowFactory(FOLPageWindowFactory factory);
    static const FOLPageWindowFactory& pageWindowFactory();
    const FOLSaveAsPanel& saveAsPanel() const { return m_saveAsPanel; }

    // --- settings ----------------------------------------------------------------------------
    CAppInfo& appInfo() { return m_AppInfo; }
    FOLProfileStore& profileStore() { return m_profile; }
    void defaultColorSettingForBG() { m_AppInfo.defaultColorSettingForBG(); }
    void defaultColorSetting() { m_AppInfo.defaultColorSetting(); }
    void defaultColorSettingForShadow() { m_AppInfo.defaultColorSettingForShadow(); }
    void defaultColorSettingForShapeFill() { m_AppInfo.defaultColorSettingForShapeFill(); }
    void defaultColorSettingForTextFill() { m_AppInfo.defaultColorSettingForTextFill(); }

    // --- content folders into categories -----------------------------------------------------
    void updateAllCategoriesForPath(const QString& path);
    void createEntries(const QString& path, const QString& type, int kind, bool createSelf);
    void updatePresets(int n);

    // --- the album ---------------------------------------------------------------------------
    CAlbumManager* albumData() const { return m_ptrAlbumData.get(); }
    void setAlbumData(std::unique_ptr<CAlbumManager> album);
    FOLDocumentController& documentController() { return *m_documents; }
    FOLDocument* getActiveDoc() const;
    // Closes the open album, asking what has to be asked; the answer is in
    // m_blShouldClosealbum and m_bSaveAs.
    void closeAlbum();
    // Loads album page i into a new page document.
    void openPage(int index);
    // With three or more loaded pages, closes the loaded page farthest from the active one
    // on the side that holds more of them; a changed page is saved first, and a page whose
    // save fails stays open.
    void closeDocWhenVirtualMemoryIsLow();
    bool isAlbumSaveRequired() const;
    // FOLDocument::kChangeDone or kChangeCleared for every loaded page.
    void setModifiedFlagOfAlbum(int changeType);
    // The close-all callback of an album's close.
    void documentControllerDidCloseAll(bool allClosed);
    // Saves the album and its changed pages (the save panel first for an unnamed album);
    // false when the user cancelled the save panel or a file could not be written
    // (FOLSaveAlbumCommand).
    bool saveAlbum();

    const QString& getDocName() const { return m_szDocName; }
    void setDocName(const QString& name) { m_szDocName = name; }
    void setProjectDescription(const QString& description) { m_strDescription = description; }
    const QString& projectDescription() const { return m_strDescription; }

    // --- services ------------------------------------------------------------------------------
    // The found path of the first search record whose recorded path is exactly path; "".
    std::string findInFileVector(const std::string& path) const;
    void addSearchRecord(const std::string& recorded, const std::string& found);
    // The work folder "Temp": in profile "Talbrook"/"ConfigPath", else the application folder.
    std::filesystem::path workFolder();

    // --- CApplicationContext --------------------------------------------------------------------
    std::filesystem::path getApplicationPath() const override { return m_applicationFolder; }
    std::string GetLMCPassword() const override;
    int getProfileInt(const std::string& section, const std::string& entry, int defaultVal) override;
    bool writeProfileInt(const std::string& section, const std::string& entry, int value) override;
    std::string getProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultString) override;
    bool writeProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    QVariant getPrefrenceInfo(const std::string& key) const override;
    void setPrefrenceInfo(const std::string& key, const QVariant& value) override;
    std::string browseImageFile(const std::string& path, int flag, FOLSize size, const std::string& tempFileName,
                                bool isProjectLoading) override;
    bool isExportRunning() const override { return m_blExportOn; }
    bool isPageSizeExport() const override { return bExportIsOn; }
    bool isTemplateMode() const override { return m_blIsTemplateMode; }
    bool isChangeModeForFlip() const override { return false; }
    bool isAlbumOpen() const override;
    int currentAlbumIndex() const override { return m_nCurrentAlbIdx; }
    bool hasCoverPage() const override;
    bool isProportionChecked() const override { return false; }
    int coverPageWidth() const override;
    int coverPageHeight() const override;
    int albumOutlineWidth() const override;
    QColor albumOutlineColor() const override;
    std::string applicationVersion() const override;
    bool isParentAlbumMode() const override { return m_parentAlbumMode; }
    bool isNewPage() const override { return m_blIsNew; }
    bool isPageInfoModified() const override { return m_blModifyPageInfo; }
    std::string getPageExt() const override;
    // The active page's canvas answers; neutral values without a page or its window.
    CCanvasData* currentCanvas() override;
    float zoomScale() const override;
    int editMode() const override;
    bool isViewActive() const override;
    bool isSelected(const CPaintObj* object) const override;
    void setNeedsDisplayInRect(const FOLRect& rect) override;
    // Selections reach the palettes through the controller's windows.
    void objectInfoEnter(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override;
    void objectInfoLeave(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override;
    void effectsBoxDeselect() override;
    // The active page document's view, or null.
    FOLDocumentView* activeView() const;
    // The open album's used-file list follows the undo actions; nothing without an album.
    void updateFilListFromUndoManager(const CPaintObj* oldObj, const CPaintObj* newObj, bool blDelete) override;
    void updateFilListFromUndoManager(const std::string& strAdd, const std::string& strRemove) override;

    // --- state (the names the menus and commands read) ------------------------------------------
    int m_nCurrentAlbIdx = 0;
    bool m_blIsNew = false;
    bool m_bSaveAs = true;
    bool m_blShouldClosealbum = true;
    bool m_blIsTemplateMode = false;
    bool m_bISThumbPreview = false;
    bool m_blModifyPageInfo = false;
    bool blisAddmorePdt = false;
    bool m_parentAlbumMode = false;
    bool m_bIsEnhancementRunning = false;
    bool m_blExportOn = false;
    bool bExportIsOn = false;
    bool m_blShowTracker = true;
    bool m_blShowGridLine = false;
    bool m_blShowSafeArea = false;
    // The panels shown and full-screen mode, which the window layout reads and writes.
    FOLLayoutFlags m_layoutFlags;
    int m_Control = 2;
    QStringList g_ImportAlbumList;

signals:
    // The run is over (quit accepted): the program's event loop ends.
    void terminated();

private:
    void emptyWorkFolder();
    void copyPlaceholderPhotos();
    void registerNotifications();
    void listenForTerminateFOL();
    void storeLastAlbumPage();
    void closeDown(char variant);

    std::filesystem::path m_applicationFolder;
    Options m_options;
    FOLProfileStore m_profile;
    CAppInfo m_AppInfo;
    std::unique_ptr<CAlbumManager> m_ptrAlbumData;
    std::unique_ptr<FOLDocumentController> m_documents;
    std::unique_ptr<FOLSingleInstance> m_instance;
    FOLControllerWindows* m_windows = nullptr;
    FOLSaveAsPanel m_saveAsPanel;
    QString m_szDocName;
    QString m_strDescription;
    std::vector<std::pair<std::string, std::string>> m_ScanFileVector;
    std::vector<int> m_observers;
    bool m_terminating = false;
    int m_terminateToken = 0;
    bool m_terminateRegistered = false;
    bool m_terminateHeardEarly = false;
};
